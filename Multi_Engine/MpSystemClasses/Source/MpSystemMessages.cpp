/*
 * Moves the lobby protocol's texts and login messages between fixed byte slots and ordinary C
 * strings and structs. The bounded text helpers come first; the login builder fills every text
 * slot through MpsWriteText, and the reader of an accepted login takes its texts through
 * MpsReadText. That reader compares the declared lengths with the message size before it follows
 * them. The functions share no changing state, only a constant table of names.
 */
#include "MpSystemMessages.h"

#include "EngMath.h"

namespace {

// Names of 71 to 126; null where a number has none.
const char* const kNames[56] = {
    "LOGOUT_V3_TO_V6",          // 71
    nullptr,                    // 72
    "LIST_RESPONSE_V3to6",      // 73
    "CHAT_TEXT",                // 74
    "GET_PLAYER_DETAILS",       // 75
    "PLAYER_DETAILS",           // 76
    nullptr, nullptr, nullptr,  // 77-79
    "LOBBY_GET_GAMES_LIST",     // 80
    "LOBBY_GAMES_LIST",         // 81
    "LOBBY_CREATE_GAME",        // 82
    "LOBBY_CREATE_GAME_RESULT", // 83
    "LOBBY_UPDATE_GAME",        // 84
    "LOBBY_GAMES_UPDATED",      // 85
    "LOBBY_END_GAME",           // 86
    "LOBBY_JOIN_REQUEST",       // 87
    "LOBBY_JOIN_RESULT",        // 88
    nullptr, nullptr,           // 89-90
    "LOGIN_V6",                 // 91
    "LIST_V6",                  // 92
    "LOBBY_JOIN_FORWARD_V6",    // 93
    "PEER_JOIN_V6",             // 94
    "LOGIN_TICKET",             // 95
    "LOBBY_GAME_STARTED",       // 96
    "LOBBY_GAME_ID",            // 97
    "EXTERNAL_MESSAGE",         // 98
    "DEBUG",                    // 99
    nullptr,                    // 100
    "INIT_REQUEST",             // 101
    "INIT_RESPONSE",            // 102
    nullptr,                    // 103
    "LOGIN_ACCEPTED",           // 104
    "LOGIN_REJECTED",           // 105
    nullptr,                    // 106
    "PLAYER_JOINED",            // 107
    "PLAYER_LEFT",              // 108
    "REQUEST_CONNECT",          // 109
    "GOT_REQUEST_CONNECT",      // 110
    "CONNECTION_REQUESTED",     // 111
    "CONNECTION_RESPONSE",      // 112
    nullptr, nullptr, nullptr,  // 113-115
    "KEEP_ALIVE",               // 116
    "JOIN",                     // 117
    nullptr,                    // 118
    "PAYLOAD",                  // 119
    "GOT_PAYLOAD",              // 120
    "JOIN_DONE",                // 121
    "FINAL_CONNECT",            // 122
    nullptr, nullptr, nullptr,  // 123-125
    "JOIN_COMPLETE",            // 126
};

}  // namespace

const char* MpSystemGetFhServerMessageNumberAsString(int number) {
  // Keeps the index inside the table: 71 maps to entry 0 and 126 to entry 55. A number added to
  // the protocol needs its entry at this same offset.
  if (number < 71 || number > 126) return "???";
  const char* name = kNames[number - 71];
  return name ? name : "???";
}

size_t MpsReadText(char* out, size_t size, const char* slot, size_t slot_size) {
  if (!out || size == 0) return 0;
  // The search for the terminator stops at slot_size, so an unterminated slot counts as full. A
  // null slot reads as an empty text.
  size_t n = slot ? strnlen(slot, slot_size) : 0;
  // size is at least 1 here, so size - 1 cannot wrap. A full 64-byte slot read into 20 bytes gives
  // n = 19, and the terminator goes to out[19].
  if (n > size - 1) n = size - 1;
  if (n) memcpy(out, slot, n);
  out[n] = 0;
  return n;
}

char MpsTextIsTerminated(const char* slot, size_t slot_size) {
  return slot && memchr(slot, 0, slot_size) != nullptr;
}

void MpsWriteText(char* slot, size_t slot_size, const char* text) {
  if (!slot || slot_size == 0) return;
  // Clearing the whole slot first supplies both the terminator and the padding, and keeps old
  // memory contents from travelling with the message.
  memset(slot, 0, slot_size);
  if (!text) return;
  // Leaves the last byte zero: a 3-byte country code slot takes at most two characters.
  size_t n = strnlen(text, slot_size - 1);
  memcpy(slot, text, n);
}

bool MpsIsHex32(const char* slot, size_t slot_size) {
  // The terminator must sit at index 32 exactly; an earlier zero fails the digit test below. A
  // larger slot is accepted, and its bytes after the terminator are not looked at.
  if (!slot || slot_size < MPS_HEX32_SIZE || slot[MPS_HEX32_SIZE - 1] != 0) return false;
  for (int i = 0; i < MPS_HEX32_SIZE - 1; i++)
    if (!((slot[i] >= '0' && slot[i] <= '9') || (slot[i] >= 'a' && slot[i] <= 'f'))) return false;
  return true;
}

bool MpsIsTicketText(const char* slot, size_t slot_size) {
  // The loop below stops only at a zero or a bad character and has no bound of its own, so the
  // terminator must be confirmed first. An empty text is refused.
  if (!slot || slot_size == 0 || !MpsTextIsTerminated(slot, slot_size) || !slot[0]) return false;
  for (size_t i = 0; slot[i]; i++)
    if (!((slot[i] >= '0' && slot[i] <= '9') || (slot[i] >= 'a' && slot[i] <= 'f') || slot[i] == '.')) return false;
  return true;
}

void MpsBuildLoginV6(const MpsLoginV6Fields& f, FhsLoginV6Msg* m) {
  // The fields not set below, zero and empty_text, go out as zeros because of this.
  memset(m, 0, sizeof(*m));
  m->number = FHS_LOGIN_V6;
  m->game_type = f.game_type;
  MpsWriteText(m->program_name, f.program_name);
  MpsWriteText(m->network_program_name, f.network_program_name);
  m->platform = f.platform;
  // 2.82 gives 2820. The 16-bit field holds versions up to 65.535.
  m->version.Set(static_cast<EngUInt16>(EngMathRound(f.version * 1000.0f)));
  m->user_id.Set(f.user_id);
  MpsWriteText(m->user_name, f.user_name);
  // Worked out from the game type; the caller has no field to set it with.
  m->ranked = (f.game_type == 2 || f.game_type == 3 || f.game_type == 4) ? 1 : 0;
  MpsWriteText(m->room, f.room);
  MpsWriteText(m->country_code, f.country_code);
  m->port.Set(f.port);
  MpsWriteText(m->external_public_ip, f.external_public_ip);
  MpsWriteText(m->local_public_ip, f.local_public_ip);
  MpsWriteText(m->lan_ip, f.lan_ip);
  MpsWriteText(m->stun_ip, f.stun_ip);
  m->stun_port.Set(f.stun_port);
  MpsWriteText(m->extra_user_info, f.extra_user_info);
  m->verified = f.verified;
  MpsWriteText(m->guid, f.guid);
  MpsWriteText(m->system_address, f.system_address);
  m->system_port.Set(f.system_port);
  m->load_count.Set(f.load_count);
}

namespace {

// A text of length n (with its terminator) at p: taken when its last byte
// is 0.
bool TakeText(const unsigned char* p, size_t n, char* out, size_t size) {
  // n counts the terminator, so a lone zero byte is a valid empty text, while a length of 0 is
  // refused. A zero earlier in the text ends the copy there.
  if (n == 0 || p[n - 1] != 0) return false;
  MpsReadText(out, size, reinterpret_cast<const char*>(p), n);
  return true;
}

}  // namespace

char MpsReadLoginAccepted(const unsigned char* data, size_t length, MpsLoginAccepted* out, size_t* expected) {
  // A message shorter than the header returns before expected is written, so a caller that logs it
  // must give it a value beforehand.
  if (!data || !out || length < sizeof(FhsLoginAcceptedMsg)) return 0;
  FhsLoginAcceptedMsg h;
  memcpy(&h, data, sizeof(h));
  const size_t n = h.news_length.Get(), a = h.notice_lengths[0].Get(), b = h.notice_lengths[1].Get(),
               c = h.notice_lengths[2].Get();
  // Each length is at most 65535, so the sum cannot overflow. Lengths of 20, 10, 0 and 5 want 80 +
  // 35 = 115 bytes.
  const size_t want = sizeof(h) + n + a + b + c;
  if (expected) *expected = want;
  // Every offset used below relies on this exact match. Up to here out is unchanged, so a refused
  // message leaves the caller's record as it was.
  if (length != want) return 0;
  *out = MpsLoginAccepted();
  out->table_id = h.table_id.Get();
  out->user_id = h.user_id.Get();
  const unsigned char* p = data + sizeof(h);
  if (n > 0) {
    // News that is present but empty counts as a problem too. The login still succeeds, only
    // without its news.
    out->has_news = TakeText(p, n, out->news, sizeof(out->news)) && p[0] != 0;
    if (!out->has_news) {
      out->news[0] = 0;
      out->news_problem = true;
    }
  }
  // Steps over the news by its declared length even when its text was refused, so that the notice
  // is still found.
  p += n;
  // A notice_kind of zero or below, or an empty first length, means no notice: the other two texts
  // are ignored and no problem is reported.
  if (a > 0 && h.notice_kind > 0) {
    bool ok = TakeText(p, a, out->notice[0], sizeof(out->notice[0]));
    if (ok && b > 0 && !TakeText(p + a, b, out->notice[1], sizeof(out->notice[1]))) {
      ok = false;  // a bad second text drops the first too
    }
    // The offset comes from the declared lengths, so with b = 0 the third text starts right after
    // the first. A length of 0 is allowed here and leaves that text empty.
    if (ok && c > 0 && !TakeText(p + a + b, c, out->notice[2], sizeof(out->notice[2]))) ok = false;
    if (ok && out->notice[0][0]) {
      out->has_notice = true;
      out->notice_kind = h.notice_kind;
    } else {
      out->notice_problem = true;
      // Texts that passed before the bad one are already copied, so all three are cleared: a
      // notice arrives whole or not at all.
      out->notice[0][0] = out->notice[1][0] = out->notice[2][0] = 0;
    }
  }
  // Answers 1 even with a problem flag set, as the ids are valid without the texts.
  return 1;
}
