// The room's message transport: the frame, sending to the host and from the
// host (local deliveries inside the send), the pump, routing, and the host's
// and a player's handlers of the room's own messages.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngZlib.h"
#include "MpDirectGame.h"
#include "MpNetAddressBudget.h"
#include "MpPreGame.h"

namespace {

// Indexed by number minus 71, so entry 0 is number 71 and CHAT_S, entry 16, is number 87. The
// order must follow the message numbers exactly. The nullptr entries keep the places of numbers
// without a name, such as 96 to 99; MessageNameCB treats those like numbers outside the table.
const char* const kMessageNames[] = {
    "WANT_INITIAL_MSG_S",       "PLAYER_IN_MENUS_S",      "WANT_PLAYER_DETAILS_S",
    "PLAYER_DETAILS_S",         "DID_SERVER_GET_AVATARS_S", "WANT_AVATAR_S",
    "AVATAR_DETAILS_S",         "AVATAR_PART_S",          "CLIENT_GOT_AVATARS_S",
    "WANT_SERVER_VARS_S",       "WANT_PLAYER_SETTINGS_S", "PLAYER_SETTINGS_S",
    "RESUME_GAME_TURN_RESPONSE_S", "WANT_RESUME_GAME_DATA_S", "RESUME_GAME_DATA_S",
    "CANCEL_RESUME_GAME_S",     "CHAT_S",                 "START_BUTTON_S",
    "PING_S",                   "GAME_SUSPENDED_S",       "GAME_END_REQUEST_S",
    "GAME_ENDED_S",             "PLAYER_LEAVE_REQUEST_S", "PLAYER_LEFT_S",
    "HOST_VIEW",                nullptr,                  nullptr,
    nullptr,                    nullptr,                  "INITIAL_MSG_C",
    "WANT_PLAYER_DETAILS_C",    "PLAYER_DETAILS_C",       "WANT_AVATAR_C",
    "AVATAR_DETAILS_C",         "AVATAR_PART_C",          "SERVER_GOT_AVATARS_C",
    "DID_CLIENT_GET_AVATARS_C", "SERVER_VARS_C",          "WANT_PLAYER_SETTINGS_C",
    "PLAYER_SETTINGS_C",        "RESUME_GAME_TURN_C",     "WANT_RESUME_GAME_DATA_C",
    "RESUME_GAME_DATA_C",       "RESUME_GAME_READY_C",    "CANCEL_RESUME_GAME_C",
    "CHAT_C",                   "START_BUTTON_C",         "START_GAME_C",
    "PING_C",                   "GAME_SUSPENDED_C",       "GAME_END_REQUEST_C",
    "GAME_ENDED_C",             "PLAYER_LEAVE_REQUEST_C", nullptr,
    "PLAYER_LEFT_C",            "IN_GAME",                "NOT_IN_GAME",
};
// Catches a missing or extra entry (71 to 127 makes 57), but not two entries that changed places.
static_assert(sizeof(kMessageNames) / sizeof(kMessageNames[0]) == 127 - 71 + 1, "one name per number");

// How a room message's length is checked: exactly, at least, more than.
enum LengthRule { EXACT, AT_LEAST, MORE_THAN };
// One row for a message number: the rule, the length it compares with, and the text handed back
// for the log when the rule fails.
struct LengthCheck {
  unsigned char number;
  LengthRule rule;
  EngUInt32 length;
  const char* why;
};
// The handlers read fixed bytes straight from the payload and rely on these rows for it. The
// player settings handlers, for example, read a 32-bit size at byte 4, which is why their rows ask
// for at least 8. A number without a row passes with whatever length it has, so its handler has to
// judge the length itself. Change a row together with the handlers that read the message.
const LengthCheck kLengthChecks[] = {
    {MP_PG_PLAYER_IN_MENUS_S, EXACT, 1, "Bad length (pim)."},
    {MP_PG_WANT_PLAYER_DETAILS_S, EXACT, 1, "Bad length (wpd)."},
    {MP_PG_PLAYER_DETAILS_S, EXACT, MP_PG_PLAYER_DETAILS_MESSAGE_SIZE, "Bad size in message (pd)."},
    {MP_PG_DID_SERVER_GET_AVATARS_S, EXACT, 1, "Bad size in message (dsga)."},
    {MP_PG_CLIENT_GOT_AVATARS_S, EXACT, 2, "Bad size in message (cga)."},
    {MP_PG_AVATAR_PART_S, MORE_THAN, 8, "Bad size in message (avp)."},
    {MP_PG_WANT_SERVER_VARS_S, EXACT, 0, "Bad length (wsv)."},
    {MP_PG_WANT_PLAYER_SETTINGS_S, EXACT, 2, "Bad length (wps)."},
    {MP_PG_PLAYER_SETTINGS_S, AT_LEAST, 8, "Bad length (ps)."},
    {MP_PG_RESUME_GAME_TURN_RESPONSE_S, EXACT, 2, "Bad length (rgtr)."},
    {MP_PG_RESUME_GAME_DATA_S, AT_LEAST, 8, "Bad length (rgg)."},
    {MP_PG_CANCEL_RESUME_GAME_S, EXACT, 3, "Bad length (crg)."},
    {MP_PG_CHAT_S, MORE_THAN, 5, "Bad chat message."},
    {MP_PG_START_BUTTON_S, EXACT, 1, "Bad length (sm)."},
    {MP_PG_PING_S, EXACT, 1, "Bad length (ping)."},
    {MP_PG_GAME_SUSPENDED_S, EXACT, 2, "Bad length (gs)."},
    {MP_PG_GAME_END_REQUEST_S, EXACT, 3, "Bad length (ger)."},
    {MP_PG_GAME_ENDED_S, EXACT, 1, "Bad length (ge)."},
    {MP_PG_PLAYER_LEAVE_REQUEST_S, EXACT, 3, "Bad length (plr)."},
    {MP_PG_PLAYER_LEFT_S, EXACT, 2, "Bad length (pl)."},
    {MP_PG_HOST_VIEW, EXACT, MP_PG_HOST_VIEW_SIZE, "Bad length (hv)."},
    {MP_PG_INITIAL_MSG_C, EXACT, 1, "Bad length (im)."},
    {MP_PG_WANT_PLAYER_DETAILS_C, EXACT, 1, "Bad length (wpd)."},
    {MP_PG_PLAYER_DETAILS_C, EXACT, MP_PG_PLAYER_DETAILS_MESSAGE_SIZE, "Bad size in message (pd)."},
    {MP_PG_AVATAR_PART_C, MORE_THAN, 8, "Bad size in message (avp)."},
    {MP_PG_DID_CLIENT_GET_AVATARS_C, EXACT, 2, "Bad size in message (dcga)."},
    {MP_PG_SERVER_VARS_C, AT_LEAST, 4, "Bad size in message (sv)."},
    {MP_PG_WANT_PLAYER_SETTINGS_C, EXACT, 2, "Bad length (wps)."},
    {MP_PG_PLAYER_SETTINGS_C, AT_LEAST, 8, "Bad size in message (ps)."},
    {MP_PG_RESUME_GAME_TURN_C, EXACT, 2, "Bad length (rgr)."},
    {MP_PG_CANCEL_RESUME_GAME_C, EXACT, 3, "Bad length (rgr)."},
    {MP_PG_RESUME_GAME_DATA_C, MORE_THAN, 8, "Bad length (rgd)."},
    {MP_PG_CHAT_C, MORE_THAN, 5, "Bad chat message."},
    {MP_PG_START_BUTTON_C, EXACT, 1, "Bad length (sm)."},
    {MP_PG_START_GAME_C, EXACT, 0, "Bad length (sg)."},
    {MP_PG_PING_C, EXACT, 1, "Bad length (ping)."},
    {MP_PG_GAME_SUSPENDED_C, EXACT, 2, "Bad length (gs)."},
    {MP_PG_GAME_END_REQUEST_C, EXACT, 3, "Bad length (ger)."},
    {MP_PG_GAME_ENDED_C, EXACT, 1, "Bad length (ge)."},
    {MP_PG_PLAYER_LEAVE_REQUEST_C, EXACT, 3, "Bad length (plr)."},
    {MP_PG_PLAYER_LEFT_C, EXACT, 2, "Bad length (pl)."},
    {MP_PG_IN_GAME, EXACT, 1, "Bad size in message (ig)."},
    {MP_PG_NOT_IN_GAME, EXACT, 1, "Bad size in message (nig)."},
};


// A chat message: sender, recipient, excluded player, a zero byte, the text
// length (16 bits, big-endian), the text and its terminator.
struct ChatMessage {
  // Signed, so that a byte of 0xFF reads back as -1, which stands for everyone in the recipient
  // and for nobody in the excluded player. The text points into the message itself and is valid
  // just as long as that buffer.
  signed char sender, to, except;
  const char* text;
};
// Accepts a message only when its stated text length accounts for the whole payload. "hi" has n =
// 2 and so needs 6 + 2 + 1 = 9 bytes, with the zero at byte 8. Empty text is refused, which makes
// 8 bytes the shortest chat message. The output is written only on success.
bool ReadChat(const unsigned char* data, EngUInt32 length, ChatMessage* out) {
  if (!data || length <= 5) return false;
  const EngUInt32 n = (static_cast<EngUInt32>(data[4]) << 8) | data[5];
  // The length comparison has to stand first: it proves that byte 6 + n lies inside the payload
  // before that byte is read.
  if (n + 7 != length || data[6 + n] != 0 || n == 0) return false;
  out->sender = static_cast<signed char>(data[0]);
  out->to = static_cast<signed char>(data[1]);
  out->except = static_cast<signed char>(data[2]);
  out->text = reinterpret_cast<const char*>(data + 6);
  return true;
}

// The numbers that carry the player they are about in byte 0 and that a
// guest may send only about itself.
bool IsOwnSeatMessage(unsigned char number) {
  // Details, chat and the two vote requests are not in this list because their own cases in the
  // host's handler compare the sender, with exceptions of their own. A number added here needs a
  // row in kLengthChecks that guarantees at least one byte, as the caller reads byte 0.
  switch (number) {
    case MP_PG_PLAYER_IN_MENUS_S:
    case MP_PG_PLAYER_SETTINGS_S:
    case MP_PG_START_BUTTON_S:
    case MP_PG_GAME_SUSPENDED_S:
    case MP_PG_PLAYER_LEFT_S:
    case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
    case MP_PG_CANCEL_RESUME_GAME_S:
      return true;
    default: return false;
  }
}
}  // namespace

// Works byte by byte, so the pointer needs no alignment and the machine's byte order does not
// matter; the caller must have checked that four bytes are there. The bytes 00 00 01 2C give 300.
// The casts keep the shift by 24 out of signed arithmetic.
EngUInt32 MpPgReadBE32(const unsigned char* p) {
  return (static_cast<EngUInt32>(p[0]) << 24) | (static_cast<EngUInt32>(p[1]) << 16) |
         (static_cast<EngUInt32>(p[2]) << 8) | p[3];
}

// The inverse of MpPgReadBE32: 300 is stored as 00 00 01 2C. Exactly four bytes are written.
void MpPgWriteBE32(unsigned char* p, EngUInt32 v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The first row with the number decides, and a number without a row is accepted. The text is set
// only on failure, so a caller may read it only after a result of 0.
char MpPgCheckMessageLength(unsigned char number, EngUInt32 length, const char** why) {
  for (const LengthCheck& c : kLengthChecks) {
    if (c.number != number) continue;
    // For a limit of 8, EXACT takes 8 alone, AT_LEAST takes 8 and up, and MORE_THAN starts at 9.
    const bool ok = c.rule == EXACT ? length == c.length : c.rule == AT_LEAST ? length >= c.length : length > c.length;
    if (!ok && why) *why = c.why;
    return ok ? 1 : 0;
  }
  return 1;
}

// Splits a received packet into the four header bytes and the payload, without copying: the
// payload points into the packet and dies with it. A packet that is just a header is valid and
// gives a payload length of 0. On a result of 0 no output has been touched, so the caller must not
// read them.
char MpPgReadFrame(const unsigned char* data, size_t length, unsigned char* number, unsigned char* direction,
                   unsigned char* compressed, const unsigned char** payload, EngUInt32* payload_length) {
  // The upper limit keeps the payload length from being cut when it is narrowed to 32 bits below.
  if (!data || length < MP_PG_FRAME_HEADER || length > 0xFFFFFFFFu) return 0;
  // The senders in this code write the plain frame byte, while a received packet is expected to
  // carry it with MPBASE_MSG_NUM_OFFSET added. The two sides must not be made equal here.
  if (data[0] != MP_PG_FRAME_BYTE + MPBASE_MSG_NUM_OFFSET) return 0;
  if (data[2] != MP_PG_DIRECTION_TO_HOST && data[2] != MP_PG_DIRECTION_FROM_HOST &&
      data[2] != MP_PG_DIRECTION_BETWEEN_PLAYERS) {
    return 0;
  }
  *number = data[1];
  *direction = data[2];
  *compressed = data[3];
  *payload = data + MP_PG_FRAME_HEADER;
  *payload_length = static_cast<EngUInt32>(length - MP_PG_FRAME_HEADER);
  return 1;
}

// Tries the room's table, then the game's own name callback for numbers below the room's range,
// and last a made-up text. That text lives in the member buffer message_name_, so the next call
// that has to make one up overwrites it; copy the result if it must last.
const char* MpPreGameControl::MessageNameCB(unsigned char number) {
  if (number >= 71 && number <= 127 && kMessageNames[number - 71]) return kMessageNames[number - 71];
  if (number < MP_PG_FIRST_ROOM_MESSAGE && message_name_cb_) return message_name_cb_(number, messages_context_);
  if (number < MP_PG_FIRST_ROOM_MESSAGE) {
    snprintf(message_name_, sizeof(message_name_), "Game_%d", number);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown user message %d.", number);
    snprintf(message_name_, sizeof(message_name_), "?_%d", number);
  }
  return message_name_;
}

// --- Sending -------------------------------------------------------------------------

char MpPreGameControl::MessagesSendMessageToServer(unsigned char number, const void* payload, EngUInt32 length,
                                                   char compress) {
  // Message numbers take seven bits: 127 is the highest that either sending method lets through.
  if (number >= 128) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (!payload && length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data [%s]", MessageNameCB(number));
    return 0;
  }
  // A host passes as soon as the room is set up, since its messages stay on this machine. A guest
  // with a network also needs a working peer. A guest without a network gets past this test and is
  // stopped before the frame is built.
  if (!set_up_ || (!hosting_ && (network_ && !MpBaseIsPeerOk(&peer_)))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup [%s]", MessageNameCB(number));
    return 0;
  }
  // Declared out here because payload may point into it until the message has been delivered or
  // copied into the frame.
  std::vector<unsigned char> deflated;
  char compressed = 0;
  if (compress && payload && length) {
    // Data that does not shrink can come out slightly larger than it went in, so the buffer gets a
    // tenth more plus 64 bytes: 1000 bytes of payload get room for 1164. The call then replaces
    // room with the size really used.
    unsigned int room = length + length / 10 + 64;
    deflated.resize(room);
    if (!EngZlibDeflateData(payload, length, deflated.data(), &room, -1, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not compress data [%s]", MessageNameCB(number));
      return 0;
    }
    deflated.resize(room);
    if (debug_messages_) {
      DebugInfo("MPPG> Compressed msg %s from %u to %u (%.1f%%).", MessageNameCB(number), length, room,
                (static_cast<double>(length) - room) * 100.0 / length);
    }
    payload = deflated.data();
    length = room;
    compressed = 1;
  } else if (compress) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "No data to compress [%s]", MessageNameCB(number));
  }
  // On the host nothing goes over the network: the handler runs inside this call, and its result
  // decides the return value. Whatever the handler sends in turn has gone out before this returns,
  // so callers should not hold mutex_ or rely on state the handler may change.
  if (hosting_) {
    if (!IncomingMessage(nullptr, 1, static_cast<char>(local_player_), number, payload, length, compressed)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send msg %s to ourself.", MessageNameCB(number));
      return 0;
    }
    if (debug_messages_ > 1) DebugInfo("MPPG> Client sent message %s to ourself.", MessageNameCB(number));
    return 1;
  }
  if (!network_ || !peer_.net) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No client");
    return 0;
  }
  // Byte 0 is the frame byte, 1 the number, 2 the direction, 3 the compressed flag, and the
  // payload follows. One spare zero byte is allocated after it but not sent: the send below passes
  // length + 4.
  std::vector<unsigned char> frame(length + 5, 0);
  frame[0] = MP_PG_FRAME_BYTE;
  frame[1] = number;
  frame[2] = MP_PG_DIRECTION_TO_HOST;
  frame[3] = compressed;
  if (length) memcpy(frame.data() + 4, payload, length);
  if (!MpBaseSendMessageFromPeerToPeer(&peer_, &host_peer_id_, frame.data(), length + 4, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send message to server [%s].", MessageNameCB(number));
    return 0;
  }
  if (debug_messages_ > 1) DebugInfo("MPPG> Client sent message %s to server.", MessageNameCB(number));
  return 1;
}

// Hands a message to this machine's own handlers in place of a network send, marked as coming from
// the local player and not compressed. Once the local player has left, the message is dropped and
// that counts as success, so a broadcast does not fail over it.
char MpPreGameControl::DeliverToSelf(char to_host, unsigned char number, const void* payload, EngUInt32 length) {
  if (left_[local_player_]) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Not sending message %s to ourself as we have left the game.",
                 MessageNameCB(number));
    return 1;
  }
  if (debug_messages_ > 1) DebugInfo("MPPG> Server sent message to its own player");
  if (!IncomingMessage(nullptr, to_host, static_cast<char>(local_player_), number, payload, length, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send msg %s to ourself.", MessageNameCB(number));
    return 0;
  }
  return 1;
}

// A negative recipient means everyone who has not left, and except takes one player out of that.
// With a single recipient except is not looked at.
char MpPreGameControl::MessagesDoSendMessageFromServerToPlayers(char to, char except, unsigned char number,
                                                                const void* payload, EngUInt32 length) {
  if (number >= 128) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  // Just the upper end is tested, because negative values are the broadcast case below.
  if (to >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d [%s].", to, MessageNameCB(number));
    return 0;
  }
  if (!payload && length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data  [%s].", MessageNameCB(number));
    return 0;
  }
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup  [%s].", MessageNameCB(number));
    return 0;
  }
  // Comes before the test of left_ further down, because DeliverToSelf makes that test itself and
  // answers 1, where a remote player who has left gives 0.
  if (to == local_player_) return DeliverToSelf(0, number, payload, length);
  std::vector<unsigned char> frame(length + 4, 0);
  frame[0] = MP_PG_FRAME_BYTE;
  frame[1] = number;
  frame[2] = MP_PG_DIRECTION_FROM_HOST;
  // Messages from the host go out uncompressed on this path, so the flag is a plain 0.
  frame[3] = 0;
  if (length) memcpy(frame.data() + 4, payload, length);
  auto send_to = [&](int p) -> char {
    if (!network_ || !peer_.net) return 0;
    return MpBaseSendMessageFromPeerToPeer(&peer_, &peer_ids_[p], frame.data(), length + 4, 1, 0);
  };
  if (to < 0) {
    // The result of a broadcast is that of the local delivery alone. A player who cannot be
    // reached is at most logged, so one dropped link does not make the broadcast fail. With four
    // players, host 0, except 2 and player 3 gone, the message goes to 0 locally and to 1 by
    // network, and the answer is what player 0's handler returned.
    char local_result = 1;
    for (int p = 0; p < num_players_; p++) {
      if (p == except || left_[p]) continue;
      if (p == local_player_) {
        // The host's handler runs in the middle of the loop. If it broadcasts something itself,
        // players with higher numbers get that second message before this one.
        local_result = DeliverToSelf(0, number, payload, length);
      } else if (!send_to(p) && debug_messages_) {
        DebugNote(0, "MPPG> Could not send message %s to player %d", MessageNameCB(number), p);
      }
    }
    if (debug_messages_ > 1) DebugInfo("MPPG> Server sent message %s to all other players", MessageNameCB(number));
    return local_result;
  }
  if (left_[static_cast<int>(to)]) {
    DebugNote(0, "Not sending message %s to player %d as player has left.", MessageNameCB(number), to);
    return 0;
  }
  if (!send_to(to)) {
    // A failed send to a player already known to be disconnected is expected and earns a note; to
    // a player thought to be connected it is an error. The caller gets 0 in both cases.
    if (disconnect_time_[static_cast<int>(to)] != 0.0) {
      DebugNote(0, "MPPG> Could not send message %s to disconnected player %d", MessageNameCB(number), to);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send message %s to player %d", MessageNameCB(number), to);
    }
    return 0;
  }
  if (debug_messages_ > 1) DebugInfo("MPPG> Server sent message %s to player %d", MessageNameCB(number), to);
  return 1;
}

// Builds a chat message and sends it to the host, which passes it on to everyone. The recipient
// and the excluded player travel inside the message and are applied by the receiving side, in
// ProcessClientIncomingChatMessage.
char MpPreGameControl::SendChatTextToAllPlayers(char system, char to, char except, const char* text) {
  if (local_player_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No local player.");
    return 0;
  }
  if (!text || !text[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No text.");
    return 0;
  }
  // While a request to end the game or to leave is open, a line of exactly one letter, y or n in
  // either case, is taken as the local player's vote and is not shown as chat. "yes" is still
  // chat, and system lines are not looked at. If both requests are open, the vote goes to the
  // request to end the game.
  if (!system && (end_request_open_ || leave_request_open_) && text[1] == 0 &&
      (text[0] == 'Y' || text[0] == 'y' || text[0] == 'N' || text[0] == 'n')) {
    const char agree = (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
    if (end_request_open_) return LocalPlayerRequestingGameEnd(1, agree);
    return LocalPlayerRequestingToLeaveGame(1, agree);
  }
  // Text beyond MP_PG_CHAT_MAX_TEXT is cut off without a report. The length has to fit the 16-bit
  // field written below.
  size_t n = strnlen(text, MP_PG_CHAT_MAX_TEXT);
  // Six header bytes, the text and one terminator: "hello" makes 5 + 7 = 12 bytes. Filling with
  // zeros supplies both byte 3 and the terminator, which ReadChat insists on.
  std::vector<unsigned char> msg(n + 7, 0);
  msg[0] = static_cast<unsigned char>(system ? MP_PG_SYSTEM_SENDER : local_player_);
  msg[1] = static_cast<unsigned char>(to);
  msg[2] = static_cast<unsigned char>(except);
  msg[4] = static_cast<unsigned char>(n >> 8);
  msg[5] = static_cast<unsigned char>(n);
  memcpy(msg.data() + 6, text, n);
  if (debug_messages_) DebugInfo("MPPG> Sending chat text [p:%d] [%s] to server.", local_player_, msg.data() + 6);
  if (!MessagesSendMessageToServer(MP_PG_CHAT_S, msg.data(), static_cast<EngUInt32>(msg.size()), 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send chat message to server.");
    return 0;
  }
  return 1;
}

char MpPreGameControl::SendChatTextCB(const char* text) { return SendChatTextToAllPlayers(0, -1, -1, text); }

char MpPreGameControl::SendServerVarsToPlayer(char player) {
  if (!cb_.server_vars) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback setup.");
    return 0;
  }
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not server.");
    return 0;
  }
  // Answers 1 although nothing was sent, so a caller cannot take success as proof that the player
  // has the vars.
  if (!all_details_) {
    if (debug_messages_) DebugInfo("Not sending server vars as do not have all players' details.");
    return 1;
  }
  EngUInt32 size = 0;
  // The same callback works in both directions: with 1 it returns a block and its size, with 0, in
  // IncomingServerVars, it is given one. The returned block belongs to this method, which releases
  // it with EngFree as soon as it is copied.
  void* block = cb_.server_vars(this, 1, nullptr, &size, cb_context_);
  if (!block) return 0;
  // The size goes in front of the block, and the receiver checks it against the message length: a
  // block of 20 bytes makes a message of 24.
  std::vector<unsigned char> msg(4 + size);
  MpPgWriteBE32(msg.data(), size);
  memcpy(msg.data() + 4, block, size);
  EngFree(block, 0, __PRETTY_FUNCTION__);
  if (debug_messages_) DebugInfo("MPPG> Sending server vars to player %d.", player);
  if (!MessagesSendMessageFromServerToPlayer(player, MP_PG_SERVER_VARS_C, msg.data(),
                                             static_cast<EngUInt32>(msg.size()))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send server vars message to player %d.", player);
    return 0;
  }
  return 1;
}

// Copies the settings into a message under the lock and sends after letting it go. On the host the
// send runs all the way to IncomingPlayerSettings, which takes mutex_ itself and replaces this
// very entry.
char MpPreGameControl::SendLocalPlayerSettingsToServer() {
  if (local_player_ < 0 || local_player_ >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No local player.");
    return 0;
  }
  std::vector<unsigned char> msg;
  {
    EngMutexLock lock(mutex_);
    const MpPgPlayerSettings& s = settings_[local_player_];
    // Empty settings are valid and make a message of just the 8 header bytes. Only a size without
    // data is refused.
    if (s.size && !s.data) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No settings.");
      return 0;
    }
    // Byte 0 is the player, bytes 1 to 3 stay zero, bytes 4 to 7 hold the size, and the data
    // starts at 8; 10 bytes of settings make 18 in all.
    msg.assign(8 + s.size, 0);
    msg[0] = static_cast<unsigned char>(local_player_);
    MpPgWriteBE32(msg.data() + 4, s.size);
    if (s.size) memcpy(msg.data() + 8, s.data, s.size);
  }
  if (debug_messages_) DebugInfo("MPPG> Sending settings message [p:%d] to server.", local_player_);
  return MessagesSendMessageToServer(MP_PG_PLAYER_SETTINGS_S, msg.data(), static_cast<EngUInt32>(msg.size()), 0);
}

// Sends what this machine knows about its own player. Rating, previous rating and port stay 0
// here; the host puts in its own values when the message arrives.
char MpPreGameControl::SendLocalPlayerDetails() {
  unsigned char msg[MP_PG_PLAYER_DETAILS_MESSAGE_SIZE];
  memset(msg, 0, sizeof(msg));
  msg[0] = static_cast<unsigned char>(local_player_);
  MpPgPlayerDetails d;
  memset(&d, 0, sizeof(d));
  // Numbers of more than one byte travel in network byte order, and the receiver turns them back.
  // A new wide field in the struct needs the same treatment in each place that sends or reads it.
  d.player_id = htonl(static_cast<EngUInt32>(local_player_id_));
  d.user_id = htons(local_user_id_);
  // Stops one byte short of the field, so the zero from the memset remains as terminator.
  memcpy(d.name, local_user_name_, sizeof(d.name) - 1);
  memcpy(d.country_code, local_country_, sizeof(d.country_code));
  d.platform = local_platform_;
  // Has to run before the next line, which reads the avatar status that this call may fill in.
  AvatarsFillOurAvatarDetailsIfNeeded();
  d.avatar = local_player_ >= 0 && local_player_ < MP_PG_MAX_PLAYERS && avatars_[local_player_].status == 1 ? 2 : 0;
  MpBaseAddress own;
  // Without a network the address is not filled, so it has to be in its reset state before it is
  // copied.
  MpBaseResetAddress(&own);
  if (network_) MpBaseFillAddressFromPeersAddress(&own, &peer_);
  memcpy(d.address, own.ip, sizeof(d.address) - 1);
  if (network_) own_guid_.ToString(d.guid, sizeof(d.guid));
  memcpy(msg + 4, &d, sizeof(d));
  if (debug_messages_) DebugInfo("Client> Sending details message [p:%d, %d] to server.", local_player_, local_player_id_);
  return MessagesSendMessageToServer(MP_PG_PLAYER_DETAILS_S, msg, sizeof(msg), 0);
}

// --- Receiving ---------------------------------------------------------------------------

int MpPreGameControl::GetPlayerNumberFromGUID(const MpNetGuid& guid, char allow_own, char report) {
  // The order of the tests matters: this machine's own GUID first, then for a guest the host's,
  // then the table of seats. The scan covers the whole table and ignores left_, so a player who
  // has left is still recognised as long as its GUID is there. Callers must therefore check the
  // result against num_players_ and left_ where that matters. -1 means no player.
  if (!MpNetIsGuidValid(guid)) return -1;
  if (guid == own_guid_) {
    if (allow_own) return local_player_;
    DebugNote(0, "MPPG> Got our own peer data.");
    return -1;
  }
  if (!hosting_ && guid == host_peer_id_.guid) {
    if (host_player_ < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Bad server num %d.", host_player_);
    return host_player_;
  }
  for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
    if (MpNetIsGuidValid(peer_ids_[p].guid) && peer_ids_[p].guid == guid) return p;
  }
  char text[MPNET_GUID_TEXT_SIZE];
  if (report) DebugNote(0, "MPPG> Unknown GUID [%s].", guid.ToString(text, sizeof(text)));
  return -1;
}

void MpPreGameControl::CloseConnectionOf(const MpNetGuid& guid) {
  MpBasePeerID id;
  MpBaseSetPeerIDFromGuid(&id, guid);
  if (MpBaseIsPeerOk(&peer_)) MpBaseDisconnectPeerFromPeer(&peer_, &id, 0);
}

// Deals with connections that belong to no player and returns 1 when the packet is used up. On 0
// the caller goes on with it as a player's packet.
char MpPreGameControl::HandleStrangerPacket(const MpNetPacket* packet) {
  const unsigned char id = packet->data[0];
  const MpNetGuid& from = packet->guid;
  if (id == ID_NEW_INCOMING_CONNECTION) {
    // A known GUID is a player coming back, which HandlePacket treats as a reconnection.
    if (GetPlayerNumberFromGUID(from, 0, 0) >= 0) return 0;
    // The room seats nobody new: the connection is a stranger's until it
    // goes, however it speaks.
    if (!strangers_.Add(from, packet->systemAddress, RealNow())) CloseConnectionOf(from);
    return 1;
  }
  // From here on the packet comes from a connection that was put on the waiting list earlier;
  // everything else is left to the caller.
  if (!strangers_.IsWaiting(from)) return 0;
  if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) {
    strangers_.Remove(from);
    return 1;
  }
  // Messages of the network library itself are swallowed while the connection waits; they are no
  // reason to close it.
  if (id < ID_USER_PACKET_ENUM) return 1;
  if (MpDirectGameReadJoin(packet->data, packet->length)) {
    // A guest of a direct game that has started: it is told and goes (or
    // is closed in time).
    DebugInfo("MPPG> A join came after the start: the room is full.");
    // The stranger stays on the list after the answer, so that it can read the answer and go by
    // itself. If it does not, the pump closes it when its time is up.
    MpDirectGameAnswerJoin(&peer_, from, MP_DIRECT_FULL);
    return 1;
  }
  char text[MPNET_ADDRESS_TEXT_SIZE];
  // Limits just the log line for an address; the connection is closed whether or not the line is
  // written.
  if (MpNetWarningAllowed(packet->systemAddress.GetBinaryAddressHostOrder(), "a message from no player"))
    DebugWarning(__PRETTY_FUNCTION__, "MPPG> Message %d from %s, who is no player of the room: connection closed.", id,
                 packet->systemAddress.ToString(true, text, sizeof(text)));
  strangers_.Remove(from);
  CloseConnectionOf(from);
  return 1;
}

// Runs the periodic work, then handles packets until none is waiting. It returns -1 when the peer
// is gone while another player is present, and otherwise the result of the last packet handled, so
// a single event in a batch cannot be read from it.
signed char MpPreGameControl::MessagesGetMessages() {
  if (!network_ || !MpBaseIsPeerOk(&peer_)) {
    if (!network_) {
      // Without a network there is nothing to receive, but the periodic work must go on for a game
      // played on this machine alone.
      MessagesGetMessagesTick();
      return 0;
    }
    if (IsAnotherPlayerPresent()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No client anymore.");
      return -1;
    }
    return 0;
  }
  MessagesGetMessagesTick();
  // Closes the strangers whose waiting time has run out; this happens on each pump, whether or not
  // packets come in.
  for (const MpNetGuid& g : strangers_.Expired(RealNow())) CloseConnectionOf(g);
  signed char result = 0;
  // Tested again for each packet, because a handler may shut the peer down.
  while (peer_.net) {
    MpNetPacket* packet = peer_.net->Receive();
    if (!packet) break;
    result = HandlePacket(packet);
    // The payload handed to the handlers points into this packet, so whatever they want to keep
    // must have been copied by now. The call is made on the class, so it works even if the handler
    // has just removed the peer.
    MpNetPeer::DeallocatePacket(packet);
    if (!peer_.net) {
      DebugNote(0, "MPPG> No peer anymore.");
      break;
    }
  }
  return result;
}

// Sorts one packet: strangers first, then the connection events of the network library, then the
// room's frames. The result is -1 for a lost connection, 1 for a frame that was passed on, and 0
// for the rest. The 1 does not say that the handler accepted the message.
signed char MpPreGameControl::HandlePacket(const MpNetPacket* packet) {
  if (!packet || !packet->data || packet->length == 0) return 0;
  char g[MPNET_GUID_TEXT_SIZE], a[MPNET_ADDRESS_TEXT_SIZE];
  packet->guid.ToString(g, sizeof(g));
  packet->systemAddress.ToString(true, a, sizeof(a));
  const unsigned char id = packet->data[0];
  if (HandleStrangerPacket(packet)) return 0;
  switch (id) {
    case ID_CONNECTION_REQUEST_ACCEPTED:
      if (!hosting_ && packet->guid == host_peer_id_.guid) {
        // Counted for each accepted link to the host, even when no reconnection was under way.
        host_link_renewals_++;
        if (local_reconnecting_) {
          DebugInfo("MPPG> Local player (%d) reconnected.", local_player_);
          // The state of the lost link is cleared as a whole under the lock: the reconnecting
          // flag, its times and the missed pings, with a new deadline for the host. If some of it
          // stayed behind, the watch would go on counting from the old loss.
          EngMutexLock lock(mutex_);
          local_reconnecting_ = 0;
          local_disconnect_time_ = next_local_reconnect_ = 0;
          ArmHostDeadline();
          missed_host_pings_ = 0;
        } else {
          DebugNote(0, "MPPG> Not expecting a reconnection.");
        }
      } else if (lost_since_ != 0) {
        // A player this machine reached while it asks where the game is.
        const int p = GetPlayerNumberFromGUID(packet->guid, 0);
        if (p >= 0 && p < num_players_ && p != local_player_) SendHostView(p, 1);
      } else {
        DebugNote(0, "MPPG> Unexpected connection request accepted [%s] [%s].", g, a);
      }
      return 0;
    case ID_CONNECTION_ATTEMPT_FAILED: DebugInfo("MPPG> Unexpected connection attempt failed [%s] [%s].", g, a); return 0;
    case ID_NEW_INCOMING_CONNECTION: {
      if (!hosting_) return 0;
      const int p = GetPlayerNumberFromGUID(packet->guid, 0);
      // Unknown GUIDs have already been taken out by HandleStrangerPacket, so p is a seat here. A
      // seat that is in play and not given away is taken back, even if the loss of its old link
      // was not noticed yet.
      if (p >= 0 && p != host_player_ && p < num_players_ && !left_[p]) {
        DebugInfo("MPPG> Got re-connect for player %d.", p);
        if (disconnect_time_[p] == 0.0) DebugNote(0, "MPPG> Player %d was not disconnected.", p);
        DebugInfo("MPPG> Player %d reconnected.", p);
        MessasgesPlayerHasBeenReconnected(static_cast<char>(p));
      } else if (p < num_players_ && p != host_player_) {
        // What remains for this branch is a seat marked as left: the player is told and does not
        // get the seat back.
        AnswerDepartedPlayer(p);
      } else {
        DebugNote(0, "MPPG> Unexpected connect from %d [%s] [%s].", p, g, a);
      }
      return 0;
    }
    case ID_NO_FREE_INCOMING_CONNECTIONS: DebugInfo("MPPG> The server is full."); return 0;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST: {
      // Our peer layer reports silence as a lost connection; both mean the
      // other side is gone for now, and the watch decides what follows.
      DebugInfo("MPPG> Received Disconnect from [%s] [%s].", g, a);
      // Here the own GUID is allowed and gives the local player's number, unlike in the other
      // lookups of this method, so that the case of the local player below can be told apart.
      const int p = GetPlayerNumberFromGUID(packet->guid, 1);
      if (p < 0) {
        DebugNote(0, "Unexpected disconnect %d [%s] [%s].", p, g, a);
        return -1;
      }
      if (p == local_player_) {
        if (!hosting_) MessagesLocalPlayerWasDisconnected();
        else DebugNote(0, "Local player disconnected but is host.");
        return -1;
      }
      DebugInfo("MPPG> Player %d disconnected.", p);
      // For a guest just the link to the host carries the game, so the loss of another link is
      // logged and nothing more.
      if (!hosting_) {
        if (p == host_player_) {
          DebugInfo("MPPG> Server has been disconnected.");
          MessagesLocalPlayerWasDisconnected();
        } else {
          // A link made to ask another player where the game is.
          DebugInfo("MPPG> The link to player %d is closed (host %d).", p, host_player_);
        }
      } else if (p == host_player_) {
        DebugInfo("MPPG> Got disconnect for server player %d.", p);
      } else {
        MessagesAPlayerHasBeenDisconnected(static_cast<char>(p));
      }
      return -1;
    }
    default: break;
  }
  unsigned char number, direction, compressed;
  const unsigned char* payload;
  EngUInt32 length;
  if (!MpPgReadFrame(packet->data, packet->length, &number, &direction, &compressed, &payload, &length)) {
    if (id == MP_PG_FRAME_BYTE + MPBASE_MSG_NUM_OFFSET && packet->length >= 2 && packet->data[1] == 8) {
      DebugNote(0, "MPPG> Ignoring MPS START GAME message.");
    } else if (id == MP_PG_FRAME_BYTE + MPBASE_MSG_NUM_OFFSET) {
      DebugNote(0, "MPPG> Unexpected message [%d,%d].", packet->length >= 2 ? packet->data[1] : -1,
                packet->length >= 3 ? packet->data[2] : -1);
    } else if (id < ID_USER_PACKET_ENUM) {
      DebugNote(0, "MPPG> Unexpected message (%s)", MpNetMessageIdName(id));
    } else {
      DebugNote(0, "MPPG> Unexpected or invalid user message (%d)", id - MPBASE_MSG_NUM_OFFSET);
    }
    return 0;
  }
  // The own GUID is not allowed, so a frame that seems to come from this machine counts as unknown
  // and is dropped. Local deliveries do not come through here.
  const int sender = GetPlayerNumberFromGUID(packet->guid, 0);
  if (sender < 0) {
    DebugNote(0, "MPPG> Message received from unknown player [%s] [%s].", g, a);
    return 0;
  }
  // A view of who hosts goes from any player to any other, the departed
  // ones included (a machine that lost its seat learns so this way).
  if (direction == MP_PG_DIRECTION_BETWEEN_PLAYERS || number == MP_PG_HOST_VIEW) {
    // The number and the direction must go together: a host view in another direction, another
    // message between players, or a compressed view is refused.
    if (direction != MP_PG_DIRECTION_BETWEEN_PLAYERS || number != MP_PG_HOST_VIEW || compressed) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Message %d from player %d in direction %d.", number, sender, direction);
      return 0;
    }
    // Goes straight to the handler without IncomingMessage and so without the length table; the
    // handler gets the length as it arrived.
    IncomingHostView(static_cast<char>(sender), payload, length);
    return 1;
  }
  // The sender's role must fit the direction: frames to the host reach a
  // host, frames from the host come from the host's GUID.
  if (direction == MP_PG_DIRECTION_TO_HOST && !hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not hosting (msg %d from player %d).", number, sender);
    return 0;
  }
  if (direction == MP_PG_DIRECTION_FROM_HOST && (hosting_ || sender != host_player_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Message %d from player %d who is not the host.", number, sender);
    return 0;
  }
  // A player whose seat was given away is not heard any more; it is told.
  if (direction == MP_PG_DIRECTION_TO_HOST && sender != local_player_ && sender < MP_PG_MAX_PLAYERS && left_[sender]) {
    AnswerDepartedPlayer(sender);
    return 0;
  }
  IncomingMessage(&packet->guid, direction == MP_PG_DIRECTION_TO_HOST ? 1 : 0, static_cast<char>(sender), number,
                  payload, length, compressed);
  return 1;
}

// The common entry for messages from the network and for those a machine delivers to itself. It
// unpacks the payload if needed, then chooses between the running game's callback and the room's
// own handlers. to_host says in which role this machine gets the message: a host handles both
// kinds, a guest those from the host.
char MpPreGameControl::IncomingMessage(const MpNetGuid*, char to_host, char player, unsigned char number,
                                       const void* payload, EngUInt32 length, char compressed) {
  unsigned char* inflated = nullptr;
  if (compressed) {
    if (!payload || !length) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No data to decompress.");
      return 0;
    }
    EngUInt32 n = 0;
    inflated = EngZlibInflateData(payload, length, &n, 0);
    // The size is known only after unpacking, so a result that is too large is released here and
    // refused.
    if (!inflated || n > MP_PG_MAX_INFLATED) {
      if (inflated) EngFree(inflated, 0, __PRETTY_FUNCTION__);
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not uncompress data.");
      return 0;
    }
    payload = inflated;
    length = n;
  }
  const unsigned char* data = static_cast<const unsigned char*>(payload);
  char result = 0;
  // There must be no return between here and the end of the switch, or the unpacked buffer would
  // not be released.
  switch (number) {
    // These go to the room's handlers even while a game is running, because pings, suspending,
    // leaving and the votes to end concern the room and not the game's rules.
    case MP_PG_PING_S: case MP_PG_GAME_SUSPENDED_S: case MP_PG_GAME_END_REQUEST_S: case MP_PG_PLAYER_LEAVE_REQUEST_S:
    case MP_PG_PLAYER_LEFT_S: case MP_PG_PING_C: case MP_PG_GAME_SUSPENDED_C: case MP_PG_GAME_END_REQUEST_C:
    case MP_PG_PLAYER_LEAVE_REQUEST_C: case MP_PG_PLAYER_LEFT_C:
      result = to_host ? IncomingMessageForServer(player, number, data, length)
                       : IncomingMessageForClient(player, number, data, length);
      break;
    case MP_PG_HOST_VIEW: result = IncomingHostView(player, data, length); break;
    case MP_PG_GAME_ENDED_S: case MP_PG_GAME_ENDED_C:
      // The game's screen has to go before the room handles the end. return_to_screen is expected
      // to remove the game's callback on the way; if the callback is still there afterwards, that
      // is logged and the message is handled all the same.
      if (messages_cb_ && !to_host) {
        if (cb_.return_to_screen) {
          cb_.return_to_screen(this, cb_context_);
        } else {
          DebugErrorAlt(__PRETTY_FUNCTION__, "No return to screen cb setup.");
        }
        if (messages_cb_) DebugErrorAlt(__PRETTY_FUNCTION__, "Messages cb still setup.");
      }
      result = to_host ? IncomingMessageForServer(player, number, data, length)
                       : IncomingMessageForClient(player, number, data, length);
      break;
    default:
      // While a game has its callback set, it gets the remaining numbers, room messages included.
      // Without one the room handles them.
      if (messages_cb_) {
        MpPgMessageInfo info = {static_cast<signed char>(player), number, data, length};
        result = messages_cb_(to_host, MP_PG_MESSAGE_TYPE_USER, &info, messages_context_);
        if (result) {
          // The room's handlers that would note a sign of life are passed over on this branch, so
          // it is noted here, and only for a message the game accepted. Messages a machine sends
          // to itself do not count.
          if (to_host && hosting_ && player != local_player_) MessagesServerGotAValidMessageFromClient(player);
          if (!to_host && !hosting_) MessagesClientGotAValidMessage();
        }
      } else {
        result = to_host ? IncomingMessageForServer(player, number, data, length)
                         : IncomingMessageForClient(player, number, data, length);
      }
      break;
  }
  if (inflated) EngFree(inflated, 0, __PRETTY_FUNCTION__);
  return result;
}

// The host's side: checks the sender, the length and the seat, then answers, relays to everyone or
// hands the message to the avatar and resume code. Most relays are sent back to the player they
// came from as well, and that echo is what changes the player's own state.
char MpPreGameControl::IncomingMessageForServer(char player, unsigned char number, const unsigned char* data,
                                                EngUInt32 length) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not hosting");
    return 0;
  }
  const char* why = nullptr;
  // Must come before the seat check, which reads byte 0: each number that IsOwnSeatMessage names
  // has a row asking for at least one byte.
  if (!MpPgCheckMessageLength(number, length, &why)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", why);
    return 0;
  }
  // Only the host's own player speaks for other seats.
  const bool from_host_player = player == local_player_;
  if (IsOwnSeatMessage(number) && !from_host_player && static_cast<signed char>(data[0]) != player) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player num problem (%s) (%d != %d).", MessageNameCB(number),
                  static_cast<signed char>(data[0]), player);
    return 0;
  }
  switch (number) {
    case MP_PG_WANT_INITIAL_MSG_S: {
      if (debug_messages_) DebugInfo("Sending initial message to player %d.", player);
      const unsigned char n = static_cast<unsigned char>(num_players_);
      return MessagesSendMessageFromServerToPlayer(player, MP_PG_INITIAL_MSG_C, &n, 1);
    }
    case MP_PG_PLAYER_IN_MENUS_S: {
      MessagesServerGotAValidMessageFromClient(player);
      EngMutexLock lock(mutex_);
      // A player still in the menus cannot have answered, so a pending question is forgotten.
      // Details that have already been received are kept.
      if (details_[static_cast<int>(player)].state == MP_PG_STATE_ASKED) details_[static_cast<int>(player)].state = 0;
      return 1;
    }
    case MP_PG_WANT_PLAYER_DETAILS_S: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= num_players_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player %d (wpd).", p);
        return 0;
      }
      MessagesServerGotAValidMessageFromClient(player);
      // The host does not have these details yet, so it asks the player they belong to. The one
      // who asked gets no direct answer now; the details reach it through the broadcast once they
      // arrive.
      if (details_[p].state < MP_PG_STATE_RECEIVED) {
        const unsigned char n = static_cast<unsigned char>(p);
        return MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_DETAILS_C, &n, 1);
      }
      unsigned char msg[MP_PG_PLAYER_DETAILS_MESSAGE_SIZE];
      memset(msg, 0, sizeof(msg));
      msg[0] = static_cast<unsigned char>(p);
      MpPgPlayerDetails d;
      {
        EngMutexLock lock(mutex_);
        // The host's own figures for ratings, and for the address where it has one, replace what
        // the player reported. An empty extra address leaves the reported one in place.
        details_[p].rating = extra_rating_[p];
        details_[p].previous_rating = extra_previous_rating_[p];
        if (extra_address_[p].ip[0]) {
          memcpy(details_[p].address, extra_address_[p].ip, sizeof(details_[p].address));
          details_[p].port = extra_address_[p].port;
        }
        // A copy is taken under the lock, and the byte order is changed in the copy alone; the
        // stored details stay in the machine's own order.
        d = details_[p];
      }
      d.state = MP_PG_STATE_COMPLETE;
      d.player_id = htonl(d.player_id);
      d.user_id = htons(d.user_id);
      d.rating = htons(d.rating);
      d.previous_rating = htons(d.previous_rating);
      d.port = htons(d.port);
      memcpy(msg + 4, &d, sizeof(d));
      return MessagesSendMessageFromServerToPlayer(player, MP_PG_PLAYER_DETAILS_C, msg, sizeof(msg));
    }
    case MP_PG_PLAYER_DETAILS_S:
      if (!from_host_player && static_cast<signed char>(data[0]) != player) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Player num problem (pd) (%d != %d).", static_cast<signed char>(data[0]),
                      player);
        return 0;
      }
      return MessagesProcessIncomingPlayerDetailsMessage(1, data, length);
    case MP_PG_WANT_SERVER_VARS_S: return SendServerVarsToPlayer(player);
    case MP_PG_DID_SERVER_GET_AVATARS_S: return AvatarsIncomingDidServerGetAvatarsMessage(player, data);
    case MP_PG_WANT_AVATAR_S: return AvatarsServerGotWantAvatarMessage(player, data, length);
    case MP_PG_AVATAR_DETAILS_S: return AvatarsIncomingAvatarDetailsMessageAtServer(player, data, length);
    case MP_PG_AVATAR_PART_S: return AvatarsIncomingAvatarPartMessageAtServer(player, data, length);
    case MP_PG_CLIENT_GOT_AVATARS_S: return AvatarsIncomingClientGotAvatarsMessage(player, data);
    case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
    case MP_PG_RESUME_GAME_DATA_S:
    case MP_PG_CANCEL_RESUME_GAME_S: return ResumeIncomingMessageForServer(player, number, data, length);
    case MP_PG_WANT_PLAYER_SETTINGS_S: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= num_players_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player %d (wps).", p);
        return 0;
      }
      if (debug_messages_) {
        DebugInfo("Server> Sending want player settings [p: %d] from player %d to player %d.", p, player, p);
      }
      // Goes to the player whose settings are wanted, with the asker in the second byte. The
      // settings then come back through the host as a broadcast, so the others receive them too.
      const unsigned char msg[2] = {static_cast<unsigned char>(p), static_cast<unsigned char>(player)};
      return MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_SETTINGS_C, msg, 2);
    }
    case MP_PG_PLAYER_SETTINGS_S: {
      const EngUInt32 size = MpPgReadBE32(data + 4);
      // The size in the message must agree with the real length before the payload is relayed: 18
      // bytes need a stated size of 10. The limit spares the guests a message that they would
      // refuse.
      if (size > MP_PG_MAX_SETTINGS || length != 8 + size) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (ps2) (%u != %u + %u (%u).", length, 8u, size, length);
        return 0;
      }
      return MessagesSendMessageFromServerToPlayer(-1, MP_PG_PLAYER_SETTINGS_C, data, length);
    }
    case MP_PG_CHAT_S: return ProcessServerChatMessage(player, data, length);
    case MP_PG_START_BUTTON_S: {
      if (!MessagesSendMessageFromServerToPlayer(-1, MP_PG_START_BUTTON_C, data, 1)) return 0;
      char line[128];
      snprintf(line, sizeof(line), "%s started.", details_[static_cast<int>(player)].name);
      // The line takes the whole way of a chat message through the host's own handlers, and by
      // then the button message has already been sent.
      SendChatTextToAllPlayers(1, -1, -1, line);
      return 1;
    }
    case MP_PG_PING_S: return IncomingPing(1, player, data);
    case MP_PG_GAME_SUSPENDED_S: return MessagesSendMessageFromServerToPlayer(-1, MP_PG_GAME_SUSPENDED_C, data, 2);
    case MP_PG_GAME_END_REQUEST_S:
    case MP_PG_PLAYER_LEAVE_REQUEST_S: {
      const signed char subject = static_cast<signed char>(data[0]), voter = static_cast<signed char>(data[1]);
      // A vote counts for the sender itself. The exception is a voter of -1, allowed when the
      // subject is the sender: from player 2, the pair (0, 2) passes, and so does (2, -1), while
      // (1, -1) is refused. The host's player may send all of these.
      if (!from_host_player && voter != player && !(voter == -1 && subject == player)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Player num problem (%s) (%d,%d != %d).", MessageNameCB(number), subject,
                      voter, player);
        return 0;
      }
      return MessagesSendMessageFromServerToPlayer(
          -1, number == MP_PG_GAME_END_REQUEST_S ? MP_PG_GAME_END_REQUEST_C : MP_PG_PLAYER_LEAVE_REQUEST_C, data, 3);
    }
    case MP_PG_GAME_ENDED_S:
      if (!from_host_player) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Game ended from player %d, not the host.", player);
        return 0;
      }
      return MessagesSendMessageFromServerToPlayer(-1, MP_PG_GAME_ENDED_C, data, 1);
    case MP_PG_PLAYER_LEFT_S: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= num_players_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", p);
        return 0;
      }
      DebugInfo("Server> Sending player left message [p:%d, r:%d] to all players...", p, data[1]);
      return MessagesSendMessageFromServerToPlayer(-1, MP_PG_PLAYER_LEFT_C, data, 2);
    }
    case MP_PG_NOT_IN_GAME:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Got unknown user message %d from player %d.", number, player);
      return 0;
    default: break;
  }
  if (number < MP_PG_FIRST_ROOM_MESSAGE) {
    // A game message can overtake the start on this machine. It shows that the other side is
    // already playing, so the start is brought forward and the message kept for
    // DeliverEarlyGameMessages. In other states it is dropped, yet answered with 1.
    if (start_state_ == 1 || start_state_ == 2) {
      if (start_state_ == 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Got game message while starting game. Trying to start.");
      start_state_ = 2;
      KeepEarlyGameMessage(1, player, number, data, length);
    } else {
      DebugNote(0, "Ignoring game msg %d from player %d (sg:%d).", number, player, start_state_);
    }
    return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Got unknown user message %d from player %d.", number, player);
  return 0;
}

// The player's side, which also runs on the host for messages it sends to itself. That is why the
// signs of life from the host are noted only when this machine is not hosting.
char MpPreGameControl::IncomingMessageForClient(char player, unsigned char number, const unsigned char* data,
                                                EngUInt32 length) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  // Until the first message has brought the number of players, the range checks below have nothing
  // to compare with, so everything else is ignored. MessagesTick keeps asking for it.
  if (waiting_initial_ && number != MP_PG_INITIAL_MSG_C) {
    if (debug_messages_) DebugInfo("MPPG> Ignoring message %s as still waiting for initial message.", MessageNameCB(number));
    return 0;
  }
  const char* why = nullptr;
  if (!MpPgCheckMessageLength(number, length, &why)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", why);
    return 0;
  }
  switch (number) {
    case MP_PG_INITIAL_MSG_C: {
      if (!waiting_initial_) {
        DebugInfo("Client> Ignoring initial message from server %d.", player);
        return 1;
      }
      const int n = static_cast<signed char>(data[0]);
      // The own seat must exist in the announced room: with 2 players a local player number of 2
      // is refused, since seats count from 0. The waiting goes on after a refusal.
      if (n < 1 || n > MP_PG_MAX_PLAYERS || local_player_ >= n) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d (%d).", n, local_player_);
        return 0;
      }
      {
        EngMutexLock lock(mutex_);
        waiting_initial_ = 0;
        num_players_ = n;
      }
      if (!hosting_) MessagesClientGotAValidMessage();
      if (started_cb_) {
        DebugInfo("MPPG> Game has started ok.");
        MPS_GAME_HAS_STARTED_CB cb = started_cb_;
        // Cleared before the call, so the callback runs once even if it leads back into this code.
        started_cb_ = nullptr;
        cb(1, started_context_);
      }
      DebugInfo("Client> Got initial message [np:%d] from server %d.", n, player);
      return 1;
    }
    case MP_PG_WANT_PLAYER_DETAILS_C:
      if (static_cast<signed char>(data[0]) != local_player_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "WANT_PLAYER_DETAILS_C: Num %d != %d", static_cast<signed char>(data[0]),
                      local_player_);
        return 0;
      }
      if (!hosting_) MessagesClientGotAValidMessage();
      return SendLocalPlayerDetails();
    case MP_PG_PLAYER_DETAILS_C: return MessagesProcessIncomingPlayerDetailsMessage(0, data, length);
    case MP_PG_SERVER_VARS_C: return IncomingServerVars(data, length);
    case MP_PG_WANT_AVATAR_C: return AvatarsClientGotWantAvatarMessage(player, data, length);
    case MP_PG_AVATAR_DETAILS_C: return AvatarsClientGotAvatarDetailsMessageFromServer(player, data, length);
    case MP_PG_AVATAR_PART_C: return AvatarsIncomingAvatarPartMessage(data, length);
    case MP_PG_SERVER_GOT_AVATARS_C: return AvatarsClientGotServerGotAvatarsMessageFromServer(player, data, length);
    case MP_PG_DID_CLIENT_GET_AVATARS_C: return AvatarsIncomingDidClientGetAvatarsMessage(player, data);
    case MP_PG_RESUME_GAME_TURN_C:
    case MP_PG_WANT_RESUME_GAME_DATA_C:
    case MP_PG_RESUME_GAME_DATA_C:
    case MP_PG_RESUME_GAME_READY_C:
    case MP_PG_CANCEL_RESUME_GAME_C: return ResumeIncomingMessageForClient(number, data, length);
    case MP_PG_WANT_PLAYER_SETTINGS_C:
      if (static_cast<signed char>(data[0]) != local_player_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "WANT_PLAYER_SETTINGS_C: Num %d != %d", static_cast<signed char>(data[0]),
                      local_player_);
        return 0;
      }
      if (!hosting_) MessagesClientGotAValidMessage();
      LocalPlayerSettingsUpdated(1);
      return 1;
    case MP_PG_PLAYER_SETTINGS_C: return IncomingPlayerSettings(data, length);
    case MP_PG_CHAT_C: return ProcessClientIncomingChatMessage(data, length);
    case MP_PG_START_BUTTON_C: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= num_players_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pn %d (%d).", p, num_players_);
        return 0;
      }
      if (debug_messages_) DebugInfo("Client> START_BUTTON: pl %d.", p);
      EngMutexLock lock(mutex_);
      // The button counts as pressed only when the host's message is back, for the own player as
      // well; start_pressed_ covers the time in between.
      started_[p] = 1;
      if (p == local_player_) start_pressed_ = 0;
      update_buttons_later_ = 1;
      return 1;
    }
    case MP_PG_START_GAME_C:
      // The host starts only once every player pressed Start; its word may
      // come in the same batch as the last START_BUTTON, before our own tick
      // has seen that everyone started, or after our wait for it ran out and
      // Start was pressed again.
      if (start_state_ == 1 ||
          (start_state_ == 0 && (start_time_ != 0 || HasPlayerStarted(local_player_) || start_pressed_))) {
        DebugInfo("Client> START_GAME:");
        // Only marks that the game may start. Nothing is started inside the handler.
        start_state_ = 2;
        return 1;
      }
      DebugErrorAlt(__PRETTY_FUNCTION__, "Got start game but state is %d.", start_state_);
      return 0;
    case MP_PG_PING_C: return IncomingPing(0, player, data);
    case MP_PG_GAME_SUSPENDED_C: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= num_players_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", p);
        return 0;
      }
      DebugInfo("Client> Got game suspended message [p:%d, s:%d].", p, data[1]);
      return GameWasSuspended(p, data[1] ? 1 : 0, 1, 0, nullptr, nullptr);
    }
    case MP_PG_GAME_END_REQUEST_C:
      return GameEndRequest(static_cast<char>(data[0]), static_cast<char>(data[1]), static_cast<char>(data[2]));
    case MP_PG_PLAYER_LEAVE_REQUEST_C:
      return PlayerLeaveRequest(static_cast<char>(data[0]), static_cast<char>(data[1]), static_cast<char>(data[2]));
    case MP_PG_GAME_ENDED_C: return GameEnded(static_cast<char>(data[0]), 1);
    case MP_PG_PLAYER_LEFT_C: {
      const signed char p = static_cast<signed char>(data[0]);
      if (p < 0 || p >= MP_PG_MAX_PLAYERS) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", p);
        return 0;
      }
      return PlayerLeft(p, static_cast<MpPgPlayerLeftReason>(data[1]), 1, 0, nullptr, nullptr);
    }
    case MP_PG_IN_GAME: return ProcessInGameMessage(static_cast<char>(data[0]));
    case MP_PG_NOT_IN_GAME:
      DebugNote(0, "Client> Ignoring NOT_IN_GAME message. pl %d (%d).", static_cast<signed char>(data[0]), player);
      return 1;
    default: break;
  }
  if (number < MP_PG_FIRST_ROOM_MESSAGE) {
    // The host is playing already, which proves the start as well as START_GAME would. The message
    // is kept, so that the first move is not lost while this machine is still on its way. If this
    // player has not started, the host is told so and the message is dropped.
    if (start_state_ != 0 || start_time_ != 0 || EveryoneStartedWithUs()) {
      DebugNote(0, "Client> Starting game as got game message from opponent.");
      start_state_ = 2;
      KeepEarlyGameMessage(0, player, number, data, length);
    } else {
      const unsigned char n = static_cast<unsigned char>(local_player_);
      MessagesSendMessageToServer(MP_PG_NOT_IN_GAME, &n, 1, 0);
      DebugNote(0, "Ignoring game msg %d from player %d (sg:%d).", number, player, start_state_);
    }
    return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Got unknown user message %d from player %d.", number, player);
  return 0;
}

// Used in both directions. The host stores a player's details, corrects them and relays them to
// everyone; a guest stores what the host relays.
char MpPreGameControl::MessagesProcessIncomingPlayerDetailsMessage(char to_host, const unsigned char* data,
                                                                   EngUInt32 length) {
  if (length != MP_PG_PLAYER_DETAILS_MESSAGE_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (pd).");
    return 0;
  }
  const signed char p = static_cast<signed char>(data[0]);
  if (p < 0 || p >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", p, num_players_);
    return 0;
  }
  if (started_cb_) {
    // Details are as good a sign of a running room as the initial message, so whichever comes
    // first reports the start, and the cleared pointer keeps the other one quiet.
    DebugInfo("MPPG> Game has started ok.");
    MPS_GAME_HAS_STARTED_CB cb = started_cb_;
    started_cb_ = nullptr;
    cb(1, started_context_);
  }
  MpPgPlayerDetails in;
  // Copied out because the payload need not be aligned for the struct. The texts come from another
  // machine, so each gets a terminator before it is used as a string.
  memcpy(&in, data + 4, sizeof(in));
  in.name[sizeof(in.name) - 1] = 0;
  in.address[sizeof(in.address) - 1] = 0;
  in.guid[sizeof(in.guid) - 1] = 0;
  unsigned char relay[MP_PG_PLAYER_DETAILS_MESSAGE_SIZE];
  {
    EngMutexLock lock(mutex_);
    if (!lock.IsLocked()) return 0;
    MpPgPlayerDetails& d = details_[p];
    if (d.state >= 3) {
      if (debug_messages_) DebugInfo("MPPG> Already have details for player %d (filled:%d).", p, d.state);
      // The first details win, and later ones do not overwrite them. A guest is finished here; the
      // host goes on and relays what it has stored, which helps players who missed the first
      // broadcast.
      if (!to_host) return 1;
    } else {
      const signed char state = d.state;
      d = in;
      // The sender's state byte means nothing on this machine. The own one is put back at once and
      // raised to RECEIVED when the entry is complete.
      d.state = state;
      d.player_id = ntohl(d.player_id);
      d.user_id = ntohs(d.user_id);
      d.rating = ntohs(d.rating);
      d.previous_rating = ntohs(d.previous_rating);
      d.port = ntohs(d.port);
      if (hosting_) {
        // Ratings come from the host's own data, so what a player claims about itself does not
        // reach the others.
        d.rating = extra_rating_[p];
        d.previous_rating = extra_previous_rating_[p];
        if (extra_address_[p].ip[0]) {
          memcpy(d.address, extra_address_[p].ip, sizeof(d.address));
          d.port = extra_address_[p].port;
        }
      }
      d.state = MP_PG_STATE_RECEIVED;
      if (debug_messages_) DebugInfo("MPPG> Server got details for player %d.", p);
    }
    MpNetGuid g = UNASSIGNED_RAKNET_GUID;
    if (g.FromString(d.guid) && MpNetIsGuidValid(g) && g != peer_ids_[p].guid) {
      // A GUID from the details is used only for a seat that has none. A different one for a seat
      // that is already bound is logged and the old one stays, since messages are matched to
      // players by it.
      if (!MpNetIsGuidValid(peer_ids_[p].guid)) {
        MpBaseSetPeerIDFromGuid(&peer_ids_[p], g);
      } else if (!(hosting_ && g == own_guid_)) {
        char a[MPNET_GUID_TEXT_SIZE];
        DebugErrorAlt(__PRETTY_FUNCTION__, "GUID problem for P%d (%s != %s)", p, d.guid,
                      peer_ids_[p].guid.ToString(a, sizeof(a)));
      }
    }
    if (hosting_) {
      // Built from a copy while the lock is held, so the relay matches the stored entry and the
      // stored numbers keep the machine's byte order.
      MpPgPlayerDetails out = d;
      out.state = 0;
      out.player_id = htonl(out.player_id);
      out.user_id = htons(out.user_id);
      out.rating = htons(out.rating);
      out.previous_rating = htons(out.previous_rating);
      out.port = htons(out.port);
      memset(relay, 0, sizeof(relay));
      relay[0] = static_cast<unsigned char>(p);
      memcpy(relay + 4, &out, sizeof(out));
    }
  }
  if (hosting_ && to_host) {
    if (debug_messages_) DebugInfo("MPPG> Server sending details for player %d to everyone.", p);
    // Sent after the lock is released: the host's own copy comes back into this same method and
    // locks again. It ends there, because that second call has to_host 0 and does not relay.
    MessagesSendMessageFromServerToPlayer(-1, MP_PG_PLAYER_DETAILS_C, relay, sizeof(relay));
  }
  return 1;
}

char MpPreGameControl::IncomingServerVars(const unsigned char* data, EngUInt32 length) {
  const EngUInt32 size = MpPgReadBE32(data);
  // A huge size cannot slip through by wrapping round: 0xFFFFFFFF plus 4 gives 3, while the length
  // table has already asked for at least 4.
  if (length != 4 + size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (sv2).");
    return 0;
  }
  if (!cb_.server_vars) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback setup.");
    return 0;
  }
  EngUInt32 n = size;
  // The host's own copy is the source of the block: it takes nothing back.
  server_vars_refused_ = 0;
  if (!hosting_) cb_.server_vars(this, 0, data + 4, &n, cb_context_);
  if (server_vars_refused_) {
    server_vars_refused_ = 0;
    DebugErrorAlt(__PRETTY_FUNCTION__, "The game refused the host's server vars.");
    return 0;
  }
  if (debug_messages_) DebugInfo("MPPG> Incoming server vars.");
  EngMutexLock lock(mutex_);
  // Set only after the game has taken the block. The buttons depend on it, so they are marked for
  // an update too.
  server_vars_received_ = 1;
  update_buttons_later_ = 1;
  return 1;
}

char MpPreGameControl::IncomingPlayerSettings(const unsigned char* data, EngUInt32 length) {
  const EngUInt32 size = MpPgReadBE32(data + 4);
  if (size > MP_PG_MAX_SETTINGS || length != 8 + size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (ps2).");
    return 0;
  }
  const signed char p = static_cast<signed char>(data[0]);
  if (p < 0 || p >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", p, num_players_);
    return 0;
  }
  // The copy is made before the old settings are touched and outside the lock. If there is no
  // memory, the old settings stay valid. Size 0 gives a null pointer with size 0, which
  // SendLocalPlayerSettingsToServer accepts as empty settings.
  unsigned char* copy = size ? static_cast<unsigned char*>(EngMalloc(size, __PRETTY_FUNCTION__, 0)) : nullptr;
  if (size && !copy) return 0;
  if (size) memcpy(copy, data + 8, size);
  EngMutexLock lock(mutex_);
  MpPgPlayerSettings& s = settings_[p];
  // The entry owns its data, so the old block is released here, under the lock that readers also
  // take.
  if (s.data) EngFree(s.data, 0, __PRETTY_FUNCTION__);
  s.data = copy;
  s.size = size;
  s.state = MP_PG_STATE_RECEIVED;
  if (debug_messages_) DebugInfo("Client> PLAYER_SETTINGS: pl %d (%d)", p, size);
  return 1;
}

char MpPreGameControl::ProcessServerChatMessage(char player, const void* data, EngUInt32 length) {
  if (!hosting_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not host.");
    return 0;
  }
  ChatMessage chat;
  if (!ReadChat(static_cast<const unsigned char*>(data), length, &chat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, data ? "Bad length." : "No data.");
    return 0;
  }
  // A player speaks only as itself; system lines come from the host alone.
  if (chat.sender != player && !(chat.sender == MP_PG_SYSTEM_SENDER && player == local_player_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Chat from player %d as %d.", player, chat.sender);
    return 0;
  }
  if (debug_messages_) DebugInfo("Server> Sending chat message [p: %d] to all players...", chat.sender);
  // The message goes to everyone unchanged, even one meant for a single player; each receiver
  // decides from the recipient and excluded bytes whether to show it.
  const char ok = MessagesSendMessageFromServerToPlayer(-1, MP_PG_CHAT_C, data, length);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  EngMutexLock lock(mutex_);
  // The log holds whole messages, headers included, one directly after another. A reader finds the
  // next one from the text length in bytes 4 and 5, plus 7. The message is logged even if the send
  // reported a failure.
  chat_log_.insert(chat_log_.end(), bytes, bytes + length);
  chat_log_count_++;
  return ok;
}

char MpPreGameControl::ProcessClientIncomingChatMessage(const void* data, EngUInt32 length) {
  ChatMessage chat;
  if (!ReadChat(static_cast<const unsigned char*>(data), length, &chat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length.");
    return 0;
  }
  // Has to come before the name is looked up, since the sender is used as an index into details_.
  if (chat.sender != MP_PG_SYSTEM_SENDER && (chat.sender < 0 || chat.sender >= num_players_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pn %d (%d).", chat.sender, num_players_);
    return 0;
  }
  if (chat.to != -1 && chat.to != local_player_) {
    DebugNote(0, "Client> Ignoring chat message from server meant for player %d.", chat.to);
    return 1;
  }
  if (chat.except == local_player_) {
    DebugNote(0, "Client> Ignoring chat message from server.");
    return 1;
  }
  if (debug_messages_) DebugInfo("Client> Got chat message [%d] from server: [%s].", chat.sender, chat.text);
  if (chat.sender == MP_PG_SYSTEM_SENDER) {
    // The same system line twice in a row is shown once. A line from a player resets this: of "A",
    // "A", a player's "hi" and "A", the screen gets "A", "hi", "A".
    if (strcmp(last_system_line_, chat.text) == 0) return 1;
    ShowChatLine(nullptr, chat.text);
  } else {
    ShowChatLine(details_[chat.sender].name, chat.text);
  }
  return 1;
}

void MpPreGameControl::ShowChatLine(const char* name, const char* text) {
  if (!name) {
    strncpy(last_system_line_, text, sizeof(last_system_line_) - 1);
  } else {
    last_system_line_[0] = 0;
  }
  if (chat_line_cb_) chat_line_cb_(this, name, text, chat_line_context_);
}

char MpPreGameControl::SetupUserMessageCallbacks(MP_PG_MESSAGES_CB cb, MP_PG_GET_MESSAGE_NAME_CB name_cb,
                                                 void* context) {
  // Callbacks can be set only once the start state has passed 1, but removing them with a null
  // callback works at any time. That matters at the end of a game, when the room must get its
  // messages back.
  if (cb && start_state_ <= 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game not started.");
    return 0;
  }
  messages_cb_ = cb;
  message_name_cb_ = name_cb;
  messages_context_ = context;
  return 1;
}

// Answers room messages that reach a machine whose game is running. A request for the server vars
// is served by the host as usual; other messages tell the host that the sender is not in the game
// yet.
char MpPreGameControl::ProcessIncomingMessageWhilePlaying(char to_host, char player, unsigned char number,
                                                          const void*, EngUInt32) {
  // Gets no answer, since an answer to IN_GAME would be another IN_GAME.
  if (number == MP_PG_IN_GAME) return 1;
  if (number == MP_PG_WANT_SERVER_VARS_S && to_host && hosting_) {
    DebugNote(0, "MPPG> (Playing) Sending SERVER_VARS to player %d.", player);
    return SendServerVarsToPlayer(player);
  }
  DebugNote(0, "MPPG> (Playing) Got msg %s from player %d.", MessageNameCB(number), player);
  // Only the host answers: its IN_GAME starts a guest that is late to the
  // game. A guest still at the table when its host is back in the room
  // (the game just over) asks the host again once it is in the room too;
  // an answer would reach a host that cannot use it.
  if (!hosting_) return 1;
  const unsigned char n = static_cast<unsigned char>(local_player_);
  return MessagesSendMessageFromServerToPlayer(player, MP_PG_IN_GAME, &n, 1);
}

namespace {
// What a machine keeps of the game messages that come before its own start.
const size_t kEarlyGameMessagesMax = 64;
// Works together with the limit on the number of messages; whichever is reached first counts. The
// sum covers payload bytes, 262144 at most.
const size_t kEarlyGameBytesMax = 256 * 1024;
}  // namespace

// Copies the payload, because the packet or unpacked buffer it points into is released right after
// the handler returns. A message over a limit is dropped with an error: with 262000 bytes held,
// one of 144 bytes still fits and one of 200 does not.
void MpPreGameControl::KeepEarlyGameMessage(char to_host, char player, unsigned char number,
                                            const unsigned char* data, EngUInt32 length) {
  if (early_game_messages_.size() >= kEarlyGameMessagesMax || early_game_bytes_ + length > kEarlyGameBytesMax) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many game messages before the start: dropping %d from player %d.", number,
                  player);
    return;
  }
  early_game_messages_.push_back({to_host, player, number, std::vector<unsigned char>(data, data + length)});
  early_game_bytes_ += length;
}

// Hands the kept messages to the game in the order they came. The game's callback must be set
// before this is called: the list is emptied first, and without a callback its messages are gone.
void MpPreGameControl::DeliverEarlyGameMessages() {
  std::vector<EarlyGameMessage> early;
  // The list is taken over as a whole, so a callback that leads to new kept messages does not
  // disturb the loop.
  early.swap(early_game_messages_);
  early_game_bytes_ = 0;
  for (const EarlyGameMessage& m : early) {
    // A message handled before may have ended the game.
    if (!messages_cb_) break;
    if (debug_messages_) DebugInfo("MPPG> Game message %d from player %d, kept until the start.", m.number, m.player);
    MpPgMessageInfo info = {static_cast<signed char>(m.player), m.number, m.data.data(),
                            static_cast<EngUInt32>(m.data.size())};
    messages_cb_(m.to_host, MP_PG_MESSAGE_TYPE_USER, &info, messages_context_);
  }
}

void MpPreGameControl::DropEarlyGameMessages() {
  early_game_messages_.clear();
  // The byte count belongs to the list and must be reset with it, or later messages would be
  // refused too early.
  early_game_bytes_ = 0;
}

char MpPreGameControl::ProcessInGameMessage(char player) {
  if (player < 0 || player >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", player, num_players_);
    return 0;
  }
  DebugInfo("MPPG> Got IN_GAME message: pl %d [sg:%d sgt:%f]", player, start_state_, start_time_);
  // The other side is playing, so this machine follows if its own start is under way or everyone,
  // this player included, has pressed Start. Otherwise the message only shows that the sender is
  // ready, and it is marked as started once its details are complete.
  if (start_state_ == 1 || (start_state_ == 0 && (start_time_ != 0 || EveryoneStartedWithUs()))) {
    DebugInfo("MPPG> Starting game soon...");
    start_state_ = 2;
  } else if (all_details_ && details_[static_cast<int>(player)].state >= MP_PG_STATE_COMPLETE) {
    EngMutexLock lock(mutex_);
    started_[static_cast<int>(player)] = 1;
    update_buttons_later_ = 1;
  }
  return 1;
}

void MpPreGameControl::MessagesTick() {
  // Asks the host for the initial message once a second until it arrives: a request at time 10.0
  // allows the next at 11.0. The time is set before sending, so a failed send also waits its
  // second. On the host the answer comes inside the send and ends the waiting.
  if (!waiting_initial_ || eng_main_current_time < next_initial_request_) return;
  next_initial_request_ = eng_main_current_time + 1.0;
  if (debug_messages_) DebugInfo("Client> Sending WANT_INITIAL_MSG to server.");
  MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0);
}
