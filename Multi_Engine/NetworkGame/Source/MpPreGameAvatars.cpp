// The avatar exchange of the pre-game room: the host gathers every player's
// picture in 10,000-byte parts, then serves each player from its copies;
// every picture received is written to the cache folder, and a cached file of
// the announced size and digest is used instead of a transfer.
//
// What a peer sends is checked before it is used: a picture's part count must
// be its size divided by 10,000 rounded up, each part must have exactly its
// length, the cache file's name is made here (never the peer's text) with an
// extension of png, jpg or tga, and the file must lie in the cache folder
// once its path is resolved. The host relays details and parts only from
// their owner (or from its own player, who answers from the host's copies).
#include <sys/stat.h>
#include <tomcrypt.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AccountAvatar.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "MpPreGame.h"
#include "PrefFolder.h"

namespace {
// How long a sent request may stay unanswered before AvatarsTick puts the player back to ASK and
// sends again.
const double kAvatarRequestSeconds = 5.0;
// Spacing of the two polls in AvatarsTick: a client asking whether the host has the pictures, and
// the host asking who is still missing some.
const double kAvatarReportSeconds = 2.0;
// Message lengths in bytes. The length alone tells V1 from V2 in requests and details. V2 details
// are the 16 bytes of V1 plus a 16-byte MD5; a part starts with 8 bytes: owner, requester, part
// number, a zero, then the length in big-endian order.
enum { WANT_V1 = 5, WANT_V2 = 13, DETAILS_V1 = 16, DETAILS_V2 = 32, PART_HEAD = 8 };

// The cache's picture types; the extension is compared without regard to case.
const char* SupportedExtension(const char* extension) {
  static const char* const kTypes[] = {"png", "jpg", "tga"};
  if (!extension) return nullptr;
  for (const char* t : kTypes) {
    // The length is tested first, so the three index reads stay inside the string. The casts
    // matter because tolower is undefined for negative char values.
    if (strlen(extension) == 3 && tolower(static_cast<unsigned char>(extension[0])) == t[0] &&
        tolower(static_cast<unsigned char>(extension[1])) == t[1] &&
        tolower(static_cast<unsigned char>(extension[2])) == t[2]) {
      // Gives back the table's own lower-case string, so "PNG" becomes "png" and the caller has
      // nothing to free.
      return t;
    }
  }
  return nullptr;
}

// lstat looks at the entry itself, so a symbolic link is not a regular file here even when it
// points to one.
bool IsRegularFile(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}
// With lstat a link counts as existing even if its target is gone, so leftovers of that kind are
// found and deleted too.
bool PathExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}
}  // namespace

// 25,000 bytes give 2 + 1 = 3 parts, 20,000 give 2 and 0 gives 0. Adding the remainder test after
// the division, rather than rounding up before it, cannot overflow for sizes near the top of the
// range.
EngUInt32 MpPgAvatarPartCount(EngUInt32 size) {
  return size / MP_PG_AVATAR_PART_SIZE + (size % MP_PG_AVATAR_PART_SIZE ? 1 : 0);
}

// For 25,000 bytes parts 0 and 1 are 10,000 long, part 2 is 25,000 - 20,000 = 5,000, and part 3 or
// above gives 0. Sender and receiver both use this, so they agree on where the parts are cut.
EngUInt32 MpPgAvatarPartLength(EngUInt32 size, EngUInt32 part) {
  const EngUInt32 count = MpPgAvatarPartCount(size);
  if (part >= count) return 0;
  if (part + 1 < count) return MP_PG_AVATAR_PART_SIZE;
  return size - part * MP_PG_AVATAR_PART_SIZE;
}

// Builds a bare file name, without folder. Game types 2 and 3 use the MD5 of the owner's name in
// hex, which keeps odd characters in a name out of the path; the other types use the profile
// number and the seat. On failure the result is 0 and, if there is a buffer, an empty string in
// it.
char MpPgAvatarCacheFileName(char game_type, const char* owner_name, int profile_number, int seat,
                             const char* extension, char* out, size_t size) {
  if (!out || size == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  out[0] = 0;
  const char* ext = SupportedExtension(extension);
  if (!ext) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar file type not accepted [%.8s].", extension ? extension : "");
    return 0;
  }
  int n;
  if (game_type == 2 || game_type == 3) {
    if (!owner_name || !owner_name[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No player name.");
      return 0;
    }
    unsigned char digest[16];
    memset(digest, 0, sizeof(digest));
    // At most 64 bytes of the name are hashed, so two names that differ only after that share one
    // cache file.
    MpPreGameControl_GetMd5HashOfData(owner_name, static_cast<EngUInt32>(strnlen(owner_name, 64)), digest);
    // 32 hex digits and the end mark. Each snprintf writes two digits and a zero at 2 * i, and the
    // next one overwrites that zero.
    char hex[33];
    for (int i = 0; i < 16; i++) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    n = snprintf(out, size, "%s.%s", hex, ext);
  } else {
    n = snprintf(out, size, "Avatar_%d_%d.%s", profile_number, seat, ext);
  }
  // snprintf returns the length it wanted to write, so a value of size or more means the name was
  // cut. A cut name could lose its extension or match another file, so it is emptied.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Name too long.");
    out[0] = 0;
    return 0;
  }
  return 1;
}

// On bad input, a length of 0 included, the digest is left as it was; callers clear their buffer
// beforehand so that it has defined contents.
void MpPreGameControl_GetMd5HashOfData(const void* data, EngUInt32 length, unsigned char digest[16]) {
  if (!data || length == 0 || !digest) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  hash_state md;
  md5_init(&md);
  md5_process(&md, static_cast<const unsigned char*>(data), length);
  md5_done(&md, digest);
}

// --- Set-up and release ----------------------------------------------------------

void MpPreGameControl::AvatarsOnCreation() { memset(avatars_, 0, sizeof(avatars_)); }

// Frees the picture bytes and, if path_too is set, the path. Status, state, part counts and
// texture keep their values, so the caller must set those that no longer fit. Calling it twice is
// harmless because the pointers are cleared.
void MpPreGameControl::AvatarsReleaseRecord(MpPgPlayerAvatar* a, char path_too) {
  if (a->data) EngFree(a->data, 0, __PRETTY_FUNCTION__);
  a->data = nullptr;
  a->data_size = 0;
  if (path_too) {
    if (a->file_path) EngFree(a->file_path, 0, __PRETTY_FUNCTION__);
    a->file_path = nullptr;
  }
}

// Returns the exchange to its starting state. It frees through the pointers in avatars_, so
// AvatarsOnCreation must have zeroed them before the first call. The picture source and cache
// folder from AvatarsSetSources are kept.
void MpPreGameControl::AvatarsInitVars() {
  for (auto& a : avatars_) {
    // The owned memory has to go before the memset, which would otherwise wipe the last pointers
    // to it.
    AvatarsReleaseRecord(&a, 1);
    delete a.texture;
    memset(&a, 0, sizeof(a));
  }
  server_got_all_avatars_ = 0;
  server_avatar_version_ = 0;
  got_all_avatars_ = 0;
  memset(avatar_request_time_, 0, sizeof(avatar_request_time_));
  next_server_avatar_check_ = 0;
  all_players_got_avatars_ = 0;
  memset(player_got_avatars_, 0, sizeof(player_got_avatars_));
  next_players_avatar_check_ = 0;
  avatars_finished_ = 0;
  graphics_request_ = 0;
}

// Keeps own copies of both strings and stores an empty string as null. A null picture means the
// local player has none; a null cache folder makes AvatarsCacheFolder fall back to the preferences
// folder. The old copies are freed first, so the arguments must not point into them.
void MpPreGameControl::AvatarsSetSources(const char* local_picture, unsigned char blend_type, const char* cache_folder,
                                         int profile_number) {
  if (avatar_local_picture_) EngFree(avatar_local_picture_, 0, __PRETTY_FUNCTION__);
  if (avatar_cache_folder_) EngFree(avatar_cache_folder_, 0, __PRETTY_FUNCTION__);
  avatar_local_picture_ =
      local_picture && local_picture[0] ? EngMallocStringFromString(local_picture, 0, __PRETTY_FUNCTION__) : nullptr;
  avatar_cache_folder_ =
      cache_folder && cache_folder[0] ? EngMallocStringFromString(cache_folder, 0, __PRETTY_FUNCTION__) : nullptr;
  avatar_local_blend_ = blend_type;
  avatar_profile_number_ = profile_number;
}

// Drops the picture bytes but keeps the file paths, so AvatarsCreateGraphics can still load the
// textures from disk.
void MpPreGameControl::AvatarsFreeData() {
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) AvatarsReleaseRecord(&avatars_[p], 0);
}

void MpPreGameControl::AvatarsExit() {
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) AvatarsReleaseRecord(&avatars_[p], 1);
}

// --- The local picture -------------------------------------------------------------

char MpPreGameControl::AvatarsFillOurAvatarDetailsIfNeeded() {
  // A result of 0 means just that the local seat is invalid. Having no usable picture is a normal
  // outcome: it returns 1 with status -1. Status is 0 while nothing is known, 1 with a picture and
  // -1 without.
  if (local_player_ < 0 || local_player_ >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad local player num  %d (%d).", local_player_, MP_PG_MAX_PLAYERS);
    return 0;
  }
  MpPgPlayerAvatar& a = avatars_[local_player_];
  // The file is looked at once; later calls keep the first outcome, whether good or bad.
  if (a.status != 0) return 1;
  const char* path = avatar_local_picture_;
  const char* ext = path ? strrchr(path, '.') : nullptr;
  // The slash test catches a dot that belongs to a folder: for "/a.b/picture" the last dot gives
  // ".b/picture", which is no extension.
  if (!path || !ext || !ext[1] || strchr(ext, '/') || EngFileGetFileSize(path, 0) == 0) {
    a.status = -1;
    return 1;
  }
  ext++;
  if (!SupportedExtension(ext) || strlen(ext) > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar file type not accepted [%.8s].", ext);
    a.status = -1;
    return 1;
  }
  // Too big a picture is not read at all.
  if (MpPgAvatarPartCount(EngFileGetFileSize(path, 0)) > MP_PG_AVATAR_MAX_PARTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar data too large (%d).",
                  static_cast<int>(MpPgAvatarPartCount(EngFileGetFileSize(path, 0))));
    a.status = -1;
    return 1;
  }
  EngUInt32 size = 0;
  unsigned char* data = reinterpret_cast<unsigned char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  if (!data || size == 0) {
    if (data) EngFree(data, 0, __PRETTY_FUNCTION__);
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read avatar data.");
    a.status = -1;
    return 1;
  }
  const EngUInt32 parts = MpPgAvatarPartCount(size);
  // Counted again from the bytes really read, since the file can change between the size query and
  // the read.
  if (parts > MP_PG_AVATAR_MAX_PARTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar data too large (%d).", static_cast<int>(parts));
    EngFree(data, 0, __PRETTY_FUNCTION__);
    a.status = -1;
    return 1;
  }
  AvatarsReleaseRecord(&a, 1);
  // For the local player this is the path of the source picture itself, not of a copy in the cache
  // folder.
  a.file_path = EngMallocStringFromString(path, 0, __PRETTY_FUNCTION__);
  a.part_count = static_cast<unsigned char>(parts);
  a.status = 1;
  snprintf(a.extension, sizeof(a.extension), "%s", SupportedExtension(ext));
  a.blend_type = avatar_local_blend_;
  a.data = data;
  a.data_size = size;
  // next_part equal to part_count means that no part is missing.
  a.next_part = a.part_count;
  return 1;
}

// --- The tick ------------------------------------------------------------------------

void MpPreGameControl::AvatarsSetDone(int player, char clear_flag) {
  // DONE means settled, with or without a picture; status and the avatar flag tell which.
  // AvatarsTick skips players in this state.
  avatars_[player].state = MP_PG_AVATAR_STATE_DONE;
  if (clear_flag) details_[player].avatar = 0;
  UpdateButtons(1);
}

void MpPreGameControl::AvatarsGraphicsRequest(int player) {
  // 0 is no request, player + 2 names one player, and 1 stands for more than one request. Player 0
  // gives 2; if player 3 follows before the value is reset, it becomes 1. The offset of 2 keeps
  // seat 0 apart from the first two values.
  graphics_request_ = graphics_request_ ? 1 : static_cast<char>(player + 2);
}

// Asks the host for the next thing missing from this owner: the details while status is 0,
// afterwards part next_part. One call requests one item, so a picture of 3 parts takes at least
// four requests. Returns 0 if nothing went out.
char MpPreGameControl::AvatarsSendRequest(int owner) {
  MpPgPlayerAvatar& a = avatars_[owner];
  unsigned char request[WANT_V2];
  memset(request, 0, sizeof(request));
  request[0] = static_cast<unsigned char>(local_player_);
  request[1] = static_cast<unsigned char>(owner);
  request[4] = 255;
  if (a.status == 0) {
    request[2] = 1;
    request[3] = 0;
  } else {
    // No part is left to ask for, yet the player is not settled. Stepping back by one, say from 3
    // of 3 to 2, makes the next tick ask for the last part again.
    if (a.next_part >= a.part_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar was not created.");
      if (a.next_part > 0) a.next_part--;
      return 0;
    }
    request[2] = 0;
    request[3] = a.next_part;
  }
  // The host sends this request to itself and can settle the version on its own; a client learns
  // it from the length of a WANT_AVATAR_C message.
  if (hosting_ && server_avatar_version_ == 0) server_avatar_version_ = 2;
  const double now = eng_main_current_time;
  if (debug_avatars_) {
    DebugInfo("MPPG %.1f > Sending WANT_AVATAR (sv:%d) for pl %d to server [pr:%d pan: %d do:%d pn:%d].", now,
              server_avatar_version_, owner, request[0], request[1], request[2], request[3]);
  }
  // The answer may come inside the send (on the host): the state is set first.
  a.state = MP_PG_AVATAR_STATE_ASKED;
  avatar_request_time_[owner] = now + kAvatarRequestSeconds;
  char sent = 0;
  if (server_avatar_version_ == 2) {
    sent = MessagesSendMessageToServer(MP_PG_WANT_AVATAR_S, request, WANT_V2, 0);
  } else {
    // An unknown version gets both forms of the request below, so a host of either kind finds one
    // it can read.
    if ((server_avatar_version_ == 0 && !hosting_) || server_avatar_version_ < 0 || server_avatar_version_ > 2) {
      DebugNote(0, "MPPG %.1f > Warning server avatar version is %d.", now, server_avatar_version_);
    }
    sent = MessagesSendMessageToServer(MP_PG_WANT_AVATAR_S, request, WANT_V2, 0);
    // The send stands left of the || so that it runs even if the first one succeeded; one success
    // is enough.
    sent = MessagesSendMessageToServer(MP_PG_WANT_AVATAR_S, request, WANT_V1, 0) || sent;
  }
  // State is put back only if it is still ASKED, because an answer handled during the send may
  // already have moved it on. Going back to ASK lets the next tick retry without waiting out the
  // five seconds.
  if (!sent && a.state == MP_PG_AVATAR_STATE_ASKED) a.state = MP_PG_AVATAR_STATE_ASK;
  return sent;
}

// Drives the exchange and returns 1 until it is over, then 0. The host collects at once; a client
// waits until the host reports that it has the pictures, then fetches them. After that the host
// stays until the remaining players have reported theirs or left.
char MpPreGameControl::AvatarsTick() {
  const double now = eng_main_current_time;
  if ((hosting_ || server_got_all_avatars_) && !got_all_avatars_ && num_players_ >= 1) {
    // Taken as true until an unsettled player clears it. A player settled during this pass still
    // clears it, so completion is noticed on the next tick, when the loop finds nothing to do.
    got_all_avatars_ = 1;
    for (int i = 0; i < num_players_; i++) {
      MpPgPlayerAvatar& a = avatars_[i];
      if (a.state >= MP_PG_AVATAR_STATE_DONE) continue;
      got_all_avatars_ = 0;
      if (a.state == MP_PG_AVATAR_STATE_ASKED) {
        // The request is still within its time. Past it the state drops to ASK and the code below
        // sends again in this same pass.
        if (now < avatar_request_time_[i]) continue;
        DebugNote(0, "MPPG %.1f > No avatar received for player %d.", now, i);
        a.state = MP_PG_AVATAR_STATE_ASK;
      }
      if (a.state == MP_PG_AVATAR_STATE_NONE) {
        // The avatar flag in the player's details decides whether there is a picture to ask for;
        // without it the player is settled at once.
        if (details_[i].avatar) {
          a.state = MP_PG_AVATAR_STATE_ASK;
        } else {
          AvatarsSetDone(i, 0);
          continue;
        }
      }
      // The local picture comes from disk through AvatarsFillOurAvatarDetailsIfNeeded, which has
      // to run before this point; with status still 0 the seat would be settled without a graphics
      // request.
      if (i == local_player_) {
        if (a.status == 1) AvatarsGraphicsRequest(i);
        AvatarsSetDone(i, 0);
      } else if (left_[i]) {
        // Nobody is left to answer for this player, so the flag is cleared and the wait ends.
        AvatarsSetDone(i, 1);
      } else if (a.status == -1) {
        // Status -1 comes from details that named no picture or were refused. Settling here keeps
        // one bad picture from holding up the room.
        DebugErrorAlt(__PRETTY_FUNCTION__, "Did not get avatar for player %d.", i);
        AvatarsSetDone(i, 1);
      } else {
        AvatarsSendRequest(i);
      }
    }
    if (!got_all_avatars_) return 1;
    if (debug_avatars_) DebugInfo("MPPG %.1f > Got all players avatars.", now);
    UpdateButtons(1);
    // Sent once on completion, because got_all_avatars_ now keeps the tick out of this block. If
    // it is lost, the host's poll further down gets the answer again.
    const unsigned char report[2] = {static_cast<unsigned char>(local_player_), 1};
    MessagesSendMessageToServer(MP_PG_CLIENT_GOT_AVATARS_S, report, 2, 0);
    if (hosting_) {
      if (debug_avatars_) DebugInfo("MPPG %.1f > Telling all clients that server got all avatars.", now);
      // The loop includes the host's own seat: server_got_all_avatars_ is set by the handler of
      // this message, on the host as on a client.
      for (int j = 0; j < num_players_; j++) {
        const unsigned char m[2] = {static_cast<unsigned char>(j), 1};
        MessagesSendMessageFromServerToPlayer(static_cast<char>(j), MP_PG_SERVER_GOT_AVATARS_C, m, 2);
      }
    }
  }
  if (server_got_all_avatars_) {
    if (!got_all_avatars_) return 1;
    // A client is finished with its own set complete. The host goes on, since others may still be
    // fetching from its copies.
    if (!hosting_ || all_players_got_avatars_) {
      avatars_finished_ = 1;
      return 0;
    }
    if (now >= next_players_avatar_check_) {
      next_players_avatar_check_ = now + kAvatarReportSeconds;
      // Assumed true and cleared by a player who has neither reported nor left. When it holds,
      // this call still returns 1 and the next tick finishes.
      all_players_got_avatars_ = 1;
      for (int j = 0; j < num_players_; j++) {
        if (player_got_avatars_[j]) continue;
        if (left_[j]) {
          // A player who left counts as served, otherwise the host would wait for a report that
          // cannot come.
          player_got_avatars_[j] = 1;
          continue;
        }
        if (debug_avatars_) DebugInfo("MPPG %.1f > Waiting for client %d to get all avatars.", now, j);
        const unsigned char m[2] = {static_cast<unsigned char>(j), 255};
        MessagesSendMessageFromServerToPlayer(static_cast<char>(j), MP_PG_DID_CLIENT_GET_AVATARS_C, m, 2);
        all_players_got_avatars_ = 0;
      }
      if (all_players_got_avatars_) UpdateButtons(1);
    }
    return 1;
  }
  // Reached while the host has not yet reported its set complete. The poll covers a lost
  // SERVER_GOT_AVATARS message.
  if (now >= next_server_avatar_check_) {
    next_server_avatar_check_ = now + kAvatarReportSeconds;
    if (debug_avatars_) DebugInfo("MPPG %.1f > Waiting for server to get avatars.", now);
    const unsigned char m = static_cast<unsigned char>(local_player_);
    MessagesSendMessageToServer(MP_PG_DID_SERVER_GET_AVATARS_S, &m, 1, 0);
  }
  return 1;
}

// --- Requests and answers ------------------------------------------------------------

char MpPreGameControl::AvatarsServerGotWantAvatarMessage(char sender, const void* data, EngUInt32 length) {
  // The version is read from the length: 5 bytes are V1 and 13 are V2. Byte 0 is the requester, 1
  // the owner, 2 is 1 for details or 0 for a part, and 3 is the part number.
  if (length != WANT_V1 && length != WANT_V2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (wa).");
    return 0;
  }
  const unsigned char* m = static_cast<const unsigned char*>(data);
  // Read as signed, a byte such as 255 becomes -1 and fails the range test below.
  const signed char requester = static_cast<signed char>(m[0]), owner = static_cast<signed char>(m[1]);
  if (requester < 0 || requester >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player_requesting (wa,%d).", requester);
    return 0;
  }
  if (owner < 0 || owner >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player_avatar_needed (wa,%d).", owner);
    return 0;
  }
  if (requester == owner) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d requesting his/her own avatar.", requester);
    return 0;
  }
  // A player may ask in its own name alone, as the answer is sent to the seat named in the
  // request.
  if (sender != requester) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player problem (wa) (%d != %d).", sender, requester);
    return 0;
  }
  const char version = length == WANT_V2 ? 2 : 1;
  const double now = eng_main_current_time;
  const MpPgPlayerAvatar& a = avatars_[static_cast<int>(owner)];
  // Once settled on the host, the request is answered from the host's copies and the owner is not
  // troubled again.
  if (a.state == MP_PG_AVATAR_STATE_DONE) {
    if (debug_avatars_) {
      DebugInfo("MPPG %.1f > Server sending avatar of player %d that player %d needs (fp:%d).", now, owner, requester,
                sender);
    }
    return AvatarsDoSendAvatarToPlayer(m, version);
  }
  // While the host lacks the picture, just its own player may ask, and that request goes on to the
  // owner. Other players are refused; they are expected to wait for SERVER_GOT_AVATARS.
  if (sender != local_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Server does not have avatar for player %d yet (pr:%d).", owner, sender);
    return 0;
  }
  if (debug_avatars_) {
    DebugInfo("MPPG %.1f > Server needs avatar [V%d] of player %d [%d:%d:%d/%d].", now, version, owner, a.state,
              a.status, a.next_part, a.part_count);
  }
  unsigned char forward[WANT_V2];
  memset(forward, 0, sizeof(forward));
  memcpy(forward, m, WANT_V1);
  // V2 has to go first. A client that takes V2 remembers the version and ignores the V1 that
  // follows; in the other order it would answer both.
  if (!MessagesSendMessageFromServerToPlayer(owner, MP_PG_WANT_AVATAR_C, forward, WANT_V2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not forward WANT_AVATAR V2 to player %d.", owner);
  }
  if (!MessagesSendMessageFromServerToPlayer(owner, MP_PG_WANT_AVATAR_C, forward, WANT_V1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not forward WANT_AVATAR V1 to player %d.", owner);
  }
  return 1;
}

// Runs at the owner of the picture. The length of the request also reveals the host's version,
// which is kept for this player's own later requests.
char MpPreGameControl::AvatarsClientGotWantAvatarMessage(char sender, const void* data, EngUInt32 length) {
  const unsigned char* m = static_cast<const unsigned char*>(data);
  char version;
  if (length == WANT_V2) {
    server_avatar_version_ = 2;
    version = 2;
  } else if (length == WANT_V1) {
    // The host sends both forms, so this V1 is the twin of a V2 request already answered;
    // returning 1 treats it as handled.
    if (server_avatar_version_ == 2) {
      if (debug_avatars_) {
        DebugInfo("MPPG %.1f > Ignoring WANT_AVATAR_C V1 message [%d,%d] as server is V2.", eng_main_current_time,
                  static_cast<signed char>(m[1]), static_cast<signed char>(m[0]));
      }
      return 1;
    }
    server_avatar_version_ = 1;
    version = 1;
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (wa).");
    return 0;
  }
  if (debug_avatars_) {
    DebugInfo("MPPG %.1f > Client: Server wants avatar of player %d that player %d needs (fp:%d).",
              eng_main_current_time, static_cast<signed char>(m[1]), static_cast<signed char>(m[0]), sender);
  }
  return AvatarsDoSendAvatarToPlayer(m, version);
}

// Answers a details or part request, on the owner's machine or on the host from its copies.
// Despite the name the answer goes to the host, which relays it to the requester.
char MpPreGameControl::AvatarsDoSendAvatarToPlayer(const unsigned char* request, char version) {
  if (!request) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  const signed char requester = static_cast<signed char>(request[0]), owner = static_cast<signed char>(request[1]);
  if (requester < 0 || requester >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player requesting num %d (%d).", requester, num_players_);
    return 0;
  }
  if (owner < 0 || owner >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player needed num %d (%d).", owner, num_players_);
    return 0;
  }
  // A client can speak for its own picture alone; the host may answer for other seats because it
  // holds copies.
  if (!hosting_ && owner != local_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player needed not local player num %d (%d).", local_player_, owner);
    return 0;
  }
  const double now = eng_main_current_time;
  // The answer is copied into this buffer under the lock and sent after the lock is released. On
  // the host the send can run the receiving handlers, which take the same mutex.
  std::vector<unsigned char> out;
  {
    EngMutexLock lock(mutex_);
    if (!lock.IsLocked()) return 0;
    const MpPgPlayerAvatar& a = avatars_[static_cast<int>(owner)];
    // Nothing is known about this picture yet. For our own seat that means the local details were
    // never filled in; for another seat no answer is sent and the requester's time limit brings a
    // new request.
    if (a.status == 0) {
      if (owner == local_player_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Our avatar not setup.");
        return 0;
      }
      if (debug_avatars_) {
        DebugInfo("MPPG %.1f > Do not have avatar of player %d to send to player %d.", now, owner, requester);
      }
      return 1;
    }
    if (request[2] == 1) {
      // Zero-filled, so for a player without a picture size and part count stay 0, which the
      // receiver reads as "no avatar".
      out.assign(version == 2 ? DETAILS_V2 : DETAILS_V1, 0);
      out[0] = static_cast<unsigned char>(owner);
      out[1] = static_cast<unsigned char>(requester);
      if (a.status == 1) {
        if (a.data_size == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar exists but has no data size.");
        // Size goes to bytes 4 to 7, part count to 8, blend type to 9, extension to 10 to 13 and,
        // in V2, the digest to 16 to 31. AvatarsDoIncomingAvatarDetailsMessage reads the same
        // positions, so both must change together.
        MpPgWriteBE32(&out[4], a.data_size);
        out[8] = a.part_count;
        out[9] = a.blend_type;
        // Four bytes hold the three letters and the end mark, since the stored extension comes
        // from the supported list.
        memcpy(&out[10], a.extension, 4);
        if (version == 2 && a.data && a.data_size) MpPreGameControl_GetMd5HashOfData(a.data, a.data_size, &out[16]);
      }
    } else {
      if (a.status != 1 || !a.data || a.data_size == 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Do not have an avatar for player %d.", owner);
        return 1;
      }
      const EngUInt32 part = request[3];
      if (part >= a.part_count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad part num %u (%d).", part, a.part_count);
        return 0;
      }
      // For part 2 of a 25,000-byte picture the offset is 20,000 and the length 5,000, which makes
      // a message of 5,008 bytes.
      const EngUInt32 offset = part * MP_PG_AVATAR_PART_SIZE;
      if (offset >= a.data_size) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error (%u >= %u).", offset, a.data_size);
        return 1;
      }
      const EngUInt32 n = MpPgAvatarPartLength(a.data_size, part);
      if (n > MP_PG_AVATAR_PART_SIZE) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error 2 (%u > %d).", n, MP_PG_AVATAR_PART_SIZE);
        return 1;
      }
      out.assign(PART_HEAD + n, 0);
      out[0] = static_cast<unsigned char>(owner);
      out[1] = static_cast<unsigned char>(requester);
      out[2] = static_cast<unsigned char>(part);
      MpPgWriteBE32(&out[4], n);
      memcpy(&out[PART_HEAD], a.data + offset, n);
    }
  }
  if (request[2] == 1) {
    if (debug_avatars_) {
      DebugInfo("MPPG %.1f > Sent avatar details V%d for player %d to server that player %d wants.", now, version,
                owner, requester);
    }
    if (!MessagesSendMessageToServer(MP_PG_AVATAR_DETAILS_S, out.data(), static_cast<EngUInt32>(out.size()), 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send avatar details V%d for player %d that player %d wants to server.",
                    version, owner, requester);
    }
    return 1;
  }
  if (MessagesSendMessageToServer(MP_PG_AVATAR_PART_S, out.data(), static_cast<EngUInt32>(out.size()), 1)) {
    if (debug_avatars_) {
      DebugInfo("MPPG %.1f > Sent avatar %d part_num %d to server (%d).", now, owner, request[3], requester);
    }
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send avatar %d part_num %d to server (%d).", owner, request[3],
                  requester);
  }
  return 1;
}

// --- The host's relays ---------------------------------------------------------------

// The host passes details and parts on to the requester unchanged. Only the
// owner speaks for its picture; the host's own player answers from the
// host's copies.
char MpPreGameControl::AvatarsRelayToRequester(char sender, const void* data, EngUInt32 length, unsigned char number,
                                               const char* what) {
  const unsigned char* m = static_cast<const unsigned char*>(data);
  const signed char owner = static_cast<signed char>(m[0]), requester = static_cast<signed char>(m[1]);
  // Owner and requester are read without a length test here; both callers have already made sure
  // that the message is longer than two bytes.
  if (sender != owner && sender != local_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player problem (%s) (%d != %d).", what, sender, owner);
    return 0;
  }
  if (requester < 0 || requester >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", requester, num_players_);
    return 0;
  }
  const bool part = number == MP_PG_AVATAR_PART_C;
  if (part ? debug_messages_ : debug_avatars_) {
    DebugInfo("MPPG %.1f > Server: Forwarding %s of player %d to player %d (fp:%d).", eng_main_current_time,
              part ? "AVATAR_PART" : "AVATAR_DETAILS", owner, requester, sender);
  }
  if (!MessagesSendMessageFromServerToPlayer(requester, number, data, length)) {
    // A failed forward is logged and still counts as handled; the requester asks again when its
    // time limit runs out.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not forward %s to player %d.", part ? "AVATAR_PART" : "AVATAR_DETAILS",
                  requester);
  }
  return 1;
}

char MpPreGameControl::AvatarsIncomingAvatarDetailsMessageAtServer(char sender, const void* data, EngUInt32 length) {
  if (length != DETAILS_V1 && length != DETAILS_V2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (ad).");
    return 0;
  }
  return AvatarsRelayToRequester(sender, data, length, MP_PG_AVATAR_DETAILS_C, "ad");
}

char MpPreGameControl::AvatarsIncomingAvatarPartMessageAtServer(char sender, const void* data, EngUInt32 length) {
  // A part must carry at least one byte of picture after its head. The exact length is checked by
  // the receiver, which knows the picture's size.
  if (length <= PART_HEAD) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (avp).");
    return 0;
  }
  return AvatarsRelayToRequester(sender, data, length, MP_PG_AVATAR_PART_C, "avp");
}

// --- Taking in details and parts ---------------------------------------------------------

char MpPreGameControl::AvatarsClientGotAvatarDetailsMessageFromServer(char, const void* data, EngUInt32 length) {
  if (length != DETAILS_V1 && length != DETAILS_V2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message (ad).");
    return 0;
  }
  const char version = length == DETAILS_V2 ? 2 : 1;
  if (!AvatarsDoIncomingAvatarDetailsMessage(static_cast<const unsigned char*>(data), version)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not process message (ad v%d).", version);
    return 0;
  }
  return 1;
}

// Starts a fresh record for the owner. A V2 digest is first compared with the cached file; if that
// matches, the player is settled without a transfer, otherwise the state becomes ASK and
// AvatarsTick requests part 0.
char MpPreGameControl::AvatarsDoIncomingAvatarDetailsMessage(const unsigned char* d, char version) {
  const signed char owner = static_cast<signed char>(d[0]);
  if (owner < 0 || owner >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", owner, num_players_);
    return 0;
  }
  const double now = eng_main_current_time;
  const EngUInt32 size = MpPgReadBE32(d + 4);
  const unsigned char parts = d[8];
  if (debug_avatars_) DebugInfo("MPPG %.1f > Incoming avatar details V%d from pl %d (parts:%d).", now, version, owner, parts);
  char extension[5];
  memcpy(extension, d + 10, 4);
  // The sender's four bytes need not contain an end mark, so one is added before they are used as
  // a string.
  extension[4] = 0;
  EngMutexLock lock(mutex_);
  if (!lock.IsLocked()) return 0;
  MpPgPlayerAvatar& a = avatars_[static_cast<int>(owner)];
  AvatarsReleaseRecord(&a, 1);
  // With a part count of 0, a late part of an earlier picture fails the range test in
  // AvatarsIncomingAvatarPartMessage until the new details are accepted.
  a.part_count = 0;
  a.next_part = 0;
  if (parts == 0 || size == 0) {
    // State is not changed here. AvatarsTick sees the -1 and settles the player once the time of
    // the pending request has passed.
    a.status = -1;
    if (debug_avatars_) DebugInfo("MPPG %.1f > No avatar exists for pl %d.", now, owner);
    return 1;
  }
  // The sender chooses the size, so it is limited before memory is allocated for it.
  if (size > MP_PG_AVATAR_MAX_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data size %u too big (%d).", size, MP_PG_AVATAR_MAX_SIZE);
    a.status = -1;
    return 1;
  }
  // The part count must follow from the size, or parts would be copied
  // outside the block.
  if (parts != MpPgAvatarPartCount(size)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad part count %d for size %u of pl %d.", parts, size, owner);
    a.status = -1;
    return 0;
  }
  if (!SupportedExtension(extension)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar file type not accepted [%s] for pl %d.", extension, owner);
    a.status = -1;
    return 0;
  }
  a.data = static_cast<unsigned char*>(EngMalloc(size, __PRETTY_FUNCTION__, 1));
  if (!a.data) {
    a.status = -1;
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory to store avatar of pl %d.", owner);
    return 1;
  }
  memset(a.data, 0, size);
  a.data_size = size;
  a.part_count = parts;
  a.blend_type = d[9];
  // Stored in the list's spelling, and before the file name is made below, because
  // AvatarsSetAvatarFilenameForPlayer reads it from the record.
  snprintf(a.extension, sizeof(a.extension), "%s", SupportedExtension(extension));
  a.status = 1;
  memset(a.digest, 0, sizeof(a.digest));
  a.has_digest = 0;
  if (version == 2) {
    memcpy(a.digest, d + 16, sizeof(a.digest));
    a.has_digest = 1;
    if (AvatarsSetAvatarFilenameForPlayer(owner)) {
      const char* path = a.file_path;
      if (IsRegularFile(path)) {
        if (debug_avatars_ > 1) DebugInfo("MPPG %.1f > Avatar file exists for player %d.", now, owner);
        // The size must match first: the read below takes size bytes into a block of just that
        // length.
        if (EngFileGetFileSize(path, 0) == size) {
          if (debug_avatars_ > 1) {
            DebugInfo("MPPG %.1f > Avatar file same size for player %d [%u KB].", now, owner, size / 1024);
          }
          unsigned char digest[16];
          memset(digest, 0, sizeof(digest));
          if (EngFileOpenReadAndClose(path, 0, a.data, size)) MpPreGameControl_GetMd5HashOfData(a.data, size, digest);
          if (memcmp(digest, a.digest, sizeof(digest)) == 0) {
            // The cached file stands for a finished transfer. The path stays set, which also makes
            // any late parts be ignored.
            a.next_part = a.part_count;
            AvatarsGraphicsRequest(owner);
            a.state = MP_PG_AVATAR_STATE_DONE;
            if (debug_avatars_) DebugInfo("MPPG %.1f > Have avatar for player %d from before.", now, owner);
            update_buttons_later_ = 1;
            return 1;
          }
        }
      }
      // Whatever lies at this path is not the announced picture: its size or digest differs, it
      // could not be read, or it is not a regular file.
      if (PathExists(path)) {
        if (debug_avatars_) DebugInfo("MPPG %.1f > Deleting older avatar picture for pl %d.", now, owner);
        EngFileDelete(path, 1);
        // The failed comparison may have left bytes of the old file in the block.
        memset(a.data, 0, size);
      }
      // A set file_path means "picture already here" to AvatarsIncomingAvatarPartMessage. Left in
      // place, it would make that method ignore the parts about to be requested.
      EngFree(a.file_path, 0, __PRETTY_FUNCTION__);
      a.file_path = nullptr;
    }
  }
  if (debug_avatars_) DebugInfo("MPPG %.1f > Requesting first part of avatar for pl %d.", now, owner);
  a.state = MP_PG_AVATAR_STATE_ASK;
  update_buttons_later_ = 1;
  return 1;
}

// Takes parts strictly in order and one per request. After the last one it checks the digest,
// makes the cache path, writes the file and asks for the graphics. Details must have come before,
// as they supply the block and the part count.
char MpPreGameControl::AvatarsIncomingAvatarPartMessage(const void* data, EngUInt32 length) {
  const unsigned char* m = static_cast<const unsigned char*>(data);
  // The length test comes before the subtraction, which would wrap around for messages shorter
  // than the head.
  if (!m || length <= PART_HEAD || length - PART_HEAD != MpPgReadBE32(m + 4)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in message.");
    return 0;
  }
  const EngUInt32 n = length - PART_HEAD;
  const signed char owner = static_cast<signed char>(m[0]), requester = static_cast<signed char>(m[1]);
  const unsigned char part = m[2];
  if (owner < 0 || owner >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", owner, num_players_);
    return 0;
  }
  if (requester != local_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar %d part is not for us (%d != %d).", owner, requester, local_player_);
    return 0;
  }
  const double now = eng_main_current_time;
  EngMutexLock lock(mutex_);
  if (!lock.IsLocked()) return 0;
  MpPgPlayerAvatar& a = avatars_[static_cast<int>(owner)];
  // The path is set when the picture is complete, so this is a late or repeated part.
  if (a.file_path) {
    DebugNote(0, "Ignoring data for part_num %d as have avatar already.", part);
    return 1;
  }
  if (debug_avatars_ > 1) {
    DebugInfo("MPPG %.1f > Incoming part_num %d of %d of avatar %d (size:%u).", now, part, a.part_count, owner, n);
  }
  if (part >= a.part_count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad avatar part for player %d (%u,%d,%d).", owner, n, part, a.part_count);
    return 0;
  }
  // Each part has exactly its length: 10,000 bytes, the rest for the last.
  const EngUInt32 expected = MpPgAvatarPartLength(a.data_size, part);
  if (n != expected) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad avatar part length for player %d (%u != %u, part %d).", owner, n, expected,
                  part);
    return 0;
  }
  // A request repeated after its time limit can bring the same part twice. The second copy no
  // longer matches next_part and is dropped without counting as an error.
  if (part != a.next_part) {
    DebugNote(0, "Ignoring data for part_num %d as expecting part %d.", part, a.next_part);
    return 1;
  }
  if (!a.data || !a.extension[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error (%s).", a.extension);
    return 1;
  }
  // The checks above keep this inside the block: part 2 of 25,000 bytes starts at 20,000 and its
  // 5,000 bytes end exactly at the block's end.
  memcpy(a.data + static_cast<size_t>(part) * MP_PG_AVATAR_PART_SIZE, m + PART_HEAD, n);
  a.next_part++;
  if (a.next_part < a.part_count) {
    // AvatarsTick sees ASK and requests the following part.
    a.state = MP_PG_AVATAR_STATE_ASK;
    return 1;
  }
  char ok = 1;
  // V1 details bring no digest, so there is nothing to compare for them.
  if (a.has_digest) {
    unsigned char digest[16];
    memset(digest, 0, sizeof(digest));
    MpPreGameControl_GetMd5HashOfData(a.data, a.data_size, digest);
    if (memcmp(digest, a.digest, sizeof(digest)) != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar of player %d does not match its checksum.", owner);
      ok = 0;
    }
  }
  if (ok) ok = AvatarsSetAvatarFilenameForPlayer(owner);
  if (ok) {
    // The old entry is removed first, so the picture is written to a new file.
    if (PathExists(a.file_path)) EngFileDelete(a.file_path, 0);
    ok = EngFileOpenWriteAndClose(a.file_path, 0, a.data, a.data_size);
  }
  if (ok) {
    AvatarsGraphicsRequest(owner);
    a.state = MP_PG_AVATAR_STATE_DONE;
    if (debug_avatars_) DebugInfo("MPPG %.1f > Got avatar for player %d.", now, owner);
    update_buttons_later_ = 1;
    return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create avatar for P%d.", owner);
  // The checksum, the name or the write failed. A partly written file must not stay, and the
  // player is settled without a picture so that the exchange can still end.
  if (a.file_path && PathExists(a.file_path)) EngFileDelete(a.file_path, 0);
  AvatarsReleaseRecord(&a, 1);
  details_[static_cast<int>(owner)].avatar = 0;
  a.state = MP_PG_AVATAR_STATE_DONE;
  return 1;
}

// --- The cache path ----------------------------------------------------------------------

char MpPreGameControl::AvatarsCacheFolder(char* out, size_t size) {
  const char* folder = avatar_cache_folder_;
  // The fallback when AvatarsSetSources gave no folder.
  if (!folder) folder = PrefFolderGetSubSubFolder("Avatars", "Online", 1);
  if (!folder || !EngFileDirectoryExists(folder)) return 0;
  // Resolving links here gives the one spelling that AvatarsSetAvatarFilenameForPlayer later
  // compares as text. realpath allocates with malloc, so its result goes to free and not to
  // EngFree.
  char* real = realpath(folder, nullptr);
  if (!real) return 0;
  const int n = snprintf(out, size, "%s", real);
  free(real);
  // A path that did not fit is reported as failure, since a cut path would name another folder.
  return n > 0 && static_cast<size_t>(n) < size;
}

// Sets the record's file_path to the cache file for this player and drops the previous path first,
// so after a failure past the seat check it is null. The extension must already be in the record.
// Both callers hold mutex_.
char MpPreGameControl::AvatarsSetAvatarFilenameForPlayer(char player) {
  if (!game_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  MpPgPlayerAvatar& a = avatars_[static_cast<int>(player)];
  if (a.file_path) EngFree(a.file_path, 0, __PRETTY_FUNCTION__);
  a.file_path = nullptr;
  char folder[PATH_MAX];
  if (!AvatarsCacheFolder(folder, sizeof(folder))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No avatar cache folder.");
    return 0;
  }
  char name[96];
  const MpPgPlayerDetails& d = details_[static_cast<int>(player)];
  // One byte longer than the field, because a name that fills d.name completely may have no end
  // mark.
  char owner_name[sizeof(d.name) + 1];
  memcpy(owner_name, d.name, sizeof(d.name));
  owner_name[sizeof(d.name)] = 0;
  if (!MpPgAvatarCacheFileName(game_type_, owner_name, avatar_profile_number_, player, a.extension, name,
                               sizeof(name))) {
    return 0;
  }
  const std::string path = std::string(folder) + "/" + name;
  // The file must lie in the cache folder once resolved: its folder resolves
  // to the cache folder and the file is not a link to somewhere else.
  char* parent = realpath((path.substr(0, path.rfind('/'))).c_str(), nullptr);
  const bool inside = parent && strcmp(parent, folder) == 0 && !strchr(name, '/');
  free(parent);
  struct stat st;
  // A link at this path is removed, which deletes the link and not its target, so a later write
  // creates a file in the folder itself. If it cannot be removed the path is refused.
  if (!inside || (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) != 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar file not in the cache folder [%s].", path.c_str());
    return 0;
  }
  a.file_path = EngMallocStringFromString(path.c_str(), 0, __PRETTY_FUNCTION__);
  return a.file_path ? 1 : 0;
}

// --- Reports -----------------------------------------------------------------------------

char MpPreGameControl::AvatarsIncomingDidServerGetAvatarsMessage(char sender, const unsigned char* data) {
  // The sender must name itself, as the reply goes to that seat. No length is passed in, so the
  // caller must ensure that the byte is there.
  if (static_cast<signed char>(data[0]) != sender) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Server> DID_SERVER_GET_AVATAR from player %d but has player %d.", sender,
                  static_cast<signed char>(data[0]));
    return 0;
  }
  if (debug_avatars_) {
    DebugInfo("MPPG %.1f > Server: Replying to DID_SERVER_GET_AVATAR message [%d] to player %d.", eng_main_current_time,
              got_all_avatars_, sender);
  }
  // Reports the present value, which may be 0; the client then keeps waiting and polls again.
  const unsigned char m[2] = {static_cast<unsigned char>(sender), static_cast<unsigned char>(got_all_avatars_)};
  MessagesSendMessageFromServerToPlayer(sender, MP_PG_SERVER_GOT_AVATARS_C, m, 2);
  return 1;
}

char MpPreGameControl::AvatarsClientGotServerGotAvatarsMessageFromServer(char, const void* data, EngUInt32 length) {
  const unsigned char* m = static_cast<const unsigned char*>(data);
  if (length != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (sga).");
    return 0;
  }
  if (static_cast<signed char>(m[0]) != local_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got SERVER_GOT_AVATARS msg for %d but we are player %d.",
                  static_cast<signed char>(m[0]), local_player_);
    return 0;
  }
  const double now = eng_main_current_time;
  server_got_all_avatars_ = m[1] ? 1 : 0;
  update_buttons_later_ = 1;
  if (debug_avatars_) DebugInfo("MPPG %.1f > Client: SERVER_GOT_AVATARS: %d", now, m[1]);
  for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
    MpPgPlayerAvatar& a = avatars_[p];
    // Settled players are kept. The rest go back to NONE, which drops a pending request and lets
    // AvatarsTick decide afresh from the avatar flag.
    if (a.state > MP_PG_AVATAR_STATE_ASKED) continue;
    a.state = MP_PG_AVATAR_STATE_NONE;
    if (!debug_avatars_ || p >= num_players_) continue;
    if (m[1]) {
      DebugInfo("MPPG %.1f > Going to ask for avatar of player %d now", now, p);
    } else {
      DebugInfo("MPPG %.1f > Waiting some more before asking for avatar of player %d.", now, p);
    }
  }
  return 1;
}

char MpPreGameControl::AvatarsIncomingClientGotAvatarsMessage(char sender, const unsigned char* data) {
  const signed char p = static_cast<signed char>(data[0]);
  if (p != sender || p < 0 || p >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Msg from player %d but has player %d.", sender, p);
    return 0;
  }
  // A report of 0 leaves the player on the list that the host's poll in AvatarsTick goes through.
  player_got_avatars_[static_cast<int>(p)] = data[1] ? 1 : 0;
  if (debug_avatars_) DebugInfo("MPPG %.1f > Server: Client %d GOT_AVATARS: %d.", eng_main_current_time, p, data[1]);
  return 1;
}

// The content of the question is not read; the answer gives our own seat and whether our set is
// complete at this moment.
char MpPreGameControl::AvatarsIncomingDidClientGetAvatarsMessage(char, const unsigned char*) {
  if (debug_avatars_) {
    DebugInfo("MPPG %.1f > Client: Sending CLIENT_GOT_AVATAR [%d,%d]", eng_main_current_time, local_player_,
              got_all_avatars_);
  }
  const unsigned char m[2] = {static_cast<unsigned char>(local_player_), static_cast<unsigned char>(got_all_avatars_)};
  MessagesSendMessageToServer(MP_PG_CLIENT_GOT_AVATARS_S, m, 2, 0);
  return 1;
}

// --- Graphics ---------------------------------------------------------------------------

char MpPreGameControl::AvatarsCreateGraphics(char player) {
  char ok = 1;
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    // A negative number means all players, otherwise just that seat is rebuilt.
    if (player >= 0 && p != player) continue;
    MpPgPlayerAvatar& a = avatars_[p];
    delete a.texture;
    a.texture = nullptr;
    // Without an OpenGL device there is nothing to make; the file stays.
    if (!a.file_path || eng_main_device_type != 1) continue;
    a.texture = new EngTexture();
    // If loading fails, the path is given up along with the texture, so later calls skip this
    // player and GetPlayerAvatarFile returns null. The loop goes on, and the result is 0 if one
    // picture failed.
    if (!Account_LoadAvatarTextureToTexture(a.file_path, a.blend_type, a.texture)) {
      delete a.texture;
      a.texture = nullptr;
      EngFree(a.file_path, 0, __PRETTY_FUNCTION__);
      a.file_path = nullptr;
      ok = 0;
    }
  }
  if (debug_avatars_) DebugInfo("MPPG %.1f > Avatars: Created Graphics [%d]", eng_main_current_time, ok);
  return ok;
}

void MpPreGameControl::AvatarsDestroyGraphics(char player) {
  if (!IsOk()) return;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
    if (player >= 0 && p != player) continue;
    MpPgPlayerAvatar& a = avatars_[p];
    if (!a.texture) continue;
    delete a.texture;
    a.texture = nullptr;
    if (a.status != 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Avatar %d does not exist. but has tex.", p);
  }
  if (debug_avatars_) DebugInfo("MPPG %.1f > Avatars: Destroyed Graphics", eng_main_current_time);
}

// The callback gets 1 after the textures are made, so it can already use them.
char MpPreGameControl::CreateGraphics(char player) {
  const char ok = AvatarsCreateGraphics(player);
  if (cb_.graphics) cb_.graphics(this, 1, cb_context_);
  return ok;
}

void MpPreGameControl::DestroyGraphics(char player) {
  // Called with 0 while the textures still exist, so a user of GetPlayerAvatar can let go of its
  // pointer before it becomes invalid.
  if (cb_.graphics) cb_.graphics(this, 0, cb_context_);
  AvatarsDestroyGraphics(player);
}

EngTexture* MpPreGameControl::GetPlayerAvatar(char n) {
  if (n < 0 || n >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d.", n);
    return nullptr;
  }
  // The texture still belongs to the record: it may be null, and the pointer is invalid once the
  // graphics are created again or destroyed.
  return avatars_[static_cast<int>(n)].texture;
}

const char* MpPreGameControl::GetPlayerAvatarFile(char n) {
  if (n < 0 || n >= num_players_) return nullptr;
  const MpPgPlayerAvatar& a = avatars_[static_cast<int>(n)];
  // Null until the player is settled with a picture. The string belongs to the record and must not
  // be freed or kept beyond its release.
  return a.state == MP_PG_AVATAR_STATE_DONE && a.status == 1 ? a.file_path : nullptr;
}
