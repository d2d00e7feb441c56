// Who hosts the game is agreed, not decided alone. A guest that lost its
// host takes the host's place only when it is next in line and another
// player lost the host too, or when nobody else is left; a machine that lost
// its host, or a host that lost every other player, asks the others where
// the game is before it acts, and follows the host they agreed on, or learns
// that its seat was given away and ends its copy of the game. Views of who
// hosts go straight from player to player (MP_PG_HOST_VIEW): the host that
// relays everything else is the one that fell silent.
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpPreGame.h"

namespace {
// A view counts this long after it came (real seconds); a machine that lost
// its game sends its view again every kAskSeconds.
const double kViewFreshSeconds = 12.0;
const double kAskSeconds = 2.0;
// A player this machine has tried this long to reach in vain (a whole
// connection attempt) counts as unreachable (real seconds).
const double kUnreachableSeconds = 6.0;
// A machine that lost its game and finds it nowhere ends its copy after
// this long, on the engine clock and in real time.
const double kLostGameSeconds = 120.0;
const double kLostGameRealSeconds = 60.0;

EngUInt16 Bit(int player) { return static_cast<EngUInt16>(1u << player); }
const EngUInt16 kAllPlayers = static_cast<EngUInt16>((1u << MP_PG_MAX_PLAYERS) - 1);
}  // namespace

char MpPgReadHostView(const unsigned char* data, EngUInt32 length, MpPgHostView* out, const char** why) {
  const char* reason = nullptr;
  if (!data || !out || length != MP_PG_HOST_VIEW_SIZE) {
    reason = "Bad length (hv).";
  } else {
    const signed char sender = static_cast<signed char>(data[0]);
    const signed char host = static_cast<signed char>(data[1]);
    const EngUInt16 left = static_cast<EngUInt16>((data[4] << 8) | data[5]);
    const EngUInt16 unreachable = static_cast<EngUInt16>((data[6] << 8) | data[7]);
    if (sender < 0 || sender >= MP_PG_MAX_PLAYERS || host < 0 || host >= MP_PG_MAX_PLAYERS) {
      reason = "Bad player (hv).";
    } else if (data[2] > 1 || data[3] > 1) {
      reason = "Bad flag (hv).";
    } else if ((left | unreachable) & ~kAllPlayers) {
      reason = "Bad players mask (hv).";
    } else {
      out->sender = sender;
      out->host = host;
      out->lost = static_cast<char>(data[2]);
      out->answer = static_cast<char>(data[3]);
      out->left = left;
      out->unreachable = unreachable;
      return 1;
    }
  }
  if (why) *why = reason;
  return 0;
}

void MpPgWriteHostView(const MpPgHostView& view, unsigned char out[MP_PG_HOST_VIEW_SIZE]) {
  out[0] = static_cast<unsigned char>(view.sender);
  out[1] = static_cast<unsigned char>(view.host);
  out[2] = static_cast<unsigned char>(view.lost ? 1 : 0);
  out[3] = static_cast<unsigned char>(view.answer ? 1 : 0);
  out[4] = static_cast<unsigned char>(view.left >> 8);
  out[5] = static_cast<unsigned char>(view.left);
  out[6] = static_cast<unsigned char>(view.unreachable >> 8);
  out[7] = static_cast<unsigned char>(view.unreachable);
}

char MpPreGameControl::HasLostHost() const {
  return !hosting_ && local_reconnecting_ && host_player_ >= 0 && host_player_ < num_players_ &&
         host_player_ < MP_PG_MAX_PLAYERS && !left_[host_player_] && !LinkUp(host_player_);
}

char MpPreGameControl::HasLostRoom() const {
  if (!hosting_ || num_players_ <= 0) return 0;
  int others = 0;
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    if (p == local_player_ || left_[p]) continue;
    if (disconnect_time_[p] == 0) return 0;
    others++;
  }
  // With one other player left, that one's loss is the only one's: the
  // host gives its seat away as before.
  return others >= 2;
}

char MpPreGameControl::IsOutOfTouch() const {
  if (hosting_) return HasLostRoom();
  return local_reconnecting_ && host_player_ >= 0 && host_player_ < num_players_ &&
         host_player_ < MP_PG_MAX_PLAYERS && !left_[host_player_];
}

char MpPreGameControl::MayGiveUpPlayer(int player) const {
  // A host that lost its room and is back in touch gives nobody up before a
  // player says it still follows it: the one it hears again may have come
  // back to say that another hosts now.
  if (AwaitsWordSinceRoomRegained(RealNow())) return 0;
  // Another player still answers this host as its host (a link alone may be
  // one a player made to ask where the game is).
  int others = 0;
  for (int q = 0; q < num_players_ && q < MP_PG_MAX_PLAYERS; q++) {
    if (q == local_player_ || q == player || left_[q]) continue;
    others++;
    if (disconnect_time_[q] == 0) return 1;
  }
  return others == 0;
}

char MpPreGameControl::AwaitsWordSinceRoomRegained(double real) const {
  return hosting_ && room_regained_real_ != 0 && real - room_regained_real_ < kLostGameRealSeconds;
}

EngUInt16 MpPreGameControl::LeftMask() const {
  EngUInt16 mask = 0;
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    if (left_[p]) mask |= Bit(p);
  }
  return mask;
}

EngUInt16 MpPreGameControl::UnreachableMask(double real) const {
  EngUInt16 mask = 0;
  if (HasLostHost()) mask |= Bit(host_player_);
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    if (p == local_player_ || left_[p] || reach_since_real_[p] == 0) continue;
    if (real - reach_since_real_[p] >= kUnreachableSeconds && !LinkUp(p)) mask |= Bit(p);
  }
  return mask;
}

const MpPgHostView* MpPreGameControl::FreshView(int player, double real) const {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) return nullptr;
  const PlayerView& v = views_[player];
  if (v.real == 0 || real - v.real > kViewFreshSeconds) return nullptr;
  return &v.view;
}

char MpPreGameControl::PlayerAddress(int player, MpBaseAddress* out) const {
  MpBaseResetAddress(out);
  if (player < 0 || player >= num_players_ || player >= MP_PG_MAX_PLAYERS) return 0;
  // The host knows each player's address as it saw its connection; a guest
  // knows the one the host handed out in the player's details.
  if (hosting_ && extra_address_[player].ip[0]) {
    *out = extra_address_[player];
  } else {
    const MpPgPlayerDetails& d = details_[player];
    if (!d.address[0] || d.port == 0) return 0;
    char ip[sizeof(d.address)];
    memcpy(ip, d.address, sizeof(ip));
    ip[sizeof(ip) - 1] = 0;
    MpBaseSetAddressIP(out, ip);
    MpBaseSetAddressPort(out, d.port, 1);
  }
  return MpBaseIsAddressOk(out);
}

char MpPreGameControl::SendHostView(int player, char answer) {
  if (!network_ || !peer_.net || player < 0 || player >= num_players_ || player >= MP_PG_MAX_PLAYERS ||
      player == local_player_) {
    return 0;
  }
  MpPgHostView v;
  v.sender = static_cast<signed char>(local_player_);
  v.host = static_cast<signed char>(host_player_);
  v.lost = hosting_ ? HasLostRoom() : HasLostHost();
  v.answer = answer;
  v.left = LeftMask();
  v.unreachable = UnreachableMask(RealNow());
  unsigned char frame[MP_PG_FRAME_HEADER + MP_PG_HOST_VIEW_SIZE] = {MP_PG_FRAME_BYTE, MP_PG_HOST_VIEW,
                                                                     MP_PG_DIRECTION_BETWEEN_PLAYERS, 0};
  MpPgWriteHostView(v, frame + MP_PG_FRAME_HEADER);
  MpBasePeerID* id = !hosting_ && player == host_player_ ? &host_peer_id_ : &peer_ids_[player];
  if (!MpBaseSendMessageFromPeerToPeer(&peer_, id, frame, sizeof(frame), 1, 0)) {
    DebugNote(0, "MPPG> Could not send this machine's view of who hosts to player %d.", player);
    return 0;
  }
  return 1;
}

void MpPreGameControl::TellViewToLinkedPlayers() {
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    if (p != local_player_ && !left_[p] && LinkUp(p)) SendHostView(p, 0);
  }
}

void MpPreGameControl::AskWhereTheGameIs(double real) {
  for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    // A guest reconnects to its own host in the watch's step for it.
    if (p == local_player_ || left_[p] || (!hosting_ && p == host_player_)) continue;
    if (LinkUp(p)) {
      reach_since_real_[p] = 0;
      SendHostView(p, 1);
      continue;
    }
    if (reach_since_real_[p] == 0) reach_since_real_[p] = real;
    MpBaseAddress address;
    if (network_ && PlayerAddress(p, &address)) MpBaseConnectPeer(&peer_, &address);
  }
}

char MpPreGameControl::IncomingHostView(char sender, const unsigned char* data, EngUInt32 length) {
  MpPgHostView v;
  const char* why = nullptr;
  if (!MpPgReadHostView(data, length, &v, &why)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", why);
    return 0;
  }
  if (!set_up_ || num_players_ <= 0 || local_player_ < 0 || local_player_ >= num_players_) {
    DebugNote(0, "MPPG> A view of who hosts came before the room knew its players.");
    return 0;
  }
  if (v.sender != sender || sender == local_player_ || sender >= num_players_ || v.host >= num_players_ ||
      ((v.left | v.unreachable) >> num_players_) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad view of who hosts from player %d (s:%d, h:%d).", sender, v.sender, v.host);
    return 0;
  }
  const double real = RealNow();
  DebugInfo("MPPG> Player %d's view: host %d%s, left %03x, unreachable %03x.", sender, v.host,
            v.lost ? " lost" : "", v.left, v.unreachable);
  {
    EngMutexLock lock(mutex_);
    views_[static_cast<int>(sender)].view = v;
    views_[static_cast<int>(sender)].real = real;
  }
  if (v.answer) SendHostView(sender, 0);
  if (local_departure_state_) return 1;
  const char regained = AwaitsWordSinceRoomRegained(real);
  // A player who follows this host again: the host's game is the game.
  if (regained && v.host == local_player_ && !(v.left & Bit(local_player_))) {
    DebugInfo("MPPG> Player %d still follows this host.", sender);
    room_regained_real_ = 0;
  }
  const char lost = IsOutOfTouch() || regained;
  const int host = host_player_;
  // A view ahead of this machine's: another host, and this machine's host
  // gone, as the others agreed.
  const char ahead = v.host != host && (v.left & Bit(host)) && !(LeftMask() & Bit(v.host));
  // The host this machine follows may say its seat was given away; once
  // this machine lost its game, so may a view ahead of it, or one from a
  // player who still hears the same host.
  if ((v.left & Bit(local_player_)) &&
      (sender == host || (lost && (ahead || (v.host == host && !v.lost))))) {
    SeatGivenAway(sender);
    return 1;
  }
  if (!hosting_ && lost && ahead) {
    FollowHost(v);
    return 1;
  }
  if (!hosting_ && HasLostHost()) TakeHostsPlaceIfAgreed(eng_main_current_time, real);
  return 1;
}

void MpPreGameControl::SeatGivenAway(int by) {
  DebugInfo("MPPG> Player %d says this machine's seat was given away: leaving.", by);
  seat_given_away_ = 1;
  LocalPlayerLeft(MP_PG_LEFT_DISCONNECTED_GAME, 0, nullptr, nullptr);
}

void MpPreGameControl::FollowHost(const MpPgHostView& view) {
  const int old = host_player_;
  DebugInfo("MPPG> Player %d says host %d left and player %d hosts: following it.", view.sender, old, view.host);
  {
    EngMutexLock lock(mutex_);
    local_reconnecting_ = 0;
    local_disconnect_time_ = next_local_reconnect_ = 0;
    MarkLeftLocked(old, MP_PG_LEFT_DISCONNECTED_GAME);
  }
  agreed_host_ = view.host;
  RecoverFromPlayerLeft(static_cast<char>(old), MP_PG_LEFT_DISCONNECTED_GAME);
  // The others the view knows gone, each taken over in turn after the host.
  for (int k = 1; k < num_players_; k++) {
    const int q = (old + k) % num_players_;
    if (q == local_player_ || left_[q] || !(view.left & Bit(q))) continue;
    {
      EngMutexLock lock(mutex_);
      MarkLeftLocked(q, MP_PG_LEFT_DISCONNECTED_GAME);
    }
    RecoverFromPlayerLeft(static_cast<char>(q), MP_PG_LEFT_DISCONNECTED_GAME);
  }
  // At once: the new host's next messages may come in the same pump.
  if (pending_host_change_ >= 0) {
    const int n = pending_host_change_;
    pending_host_change_ = -1;
    DoChangeServer(static_cast<char>(n));
  }
  // The game is found: the wait for the new host is a wait of its own.
  lost_since_ = lost_since_real_ = 0;
}

char MpPreGameControl::TakeHostsPlaceIfAgreed(double now, double real) {
  const int host = host_player_, me = local_player_;
  if (!HasLostHost() || me < 0 || me >= num_players_) return 0;
  const EngUInt16 unreachable = UnreachableMask(real);
  // Next in line: every player between the host and this one has left or
  // cannot be reached.
  EngUInt16 skipped = 0;
  for (int k = 1; k < num_players_; k++) {
    const int q = (host + k) % num_players_;
    if (q == me) break;
    if (left_[q]) continue;
    if (!(unreachable & Bit(q))) return 0;
    skipped |= Bit(q);
  }
  // The others' word: a player who still hears the host holds the game
  // where it is; one who lost it too (and cannot reach the skipped ones
  // either) confirms the loss.
  int others = 0, confirmed = 0;
  for (int q = 0; q < num_players_; q++) {
    if (q == me || q == host || left_[q] || (skipped & Bit(q))) continue;
    others++;
    const MpPgHostView* v = FreshView(q, real);
    if (!v || v->host != host) continue;
    if (!v->lost) return 0;
    if ((v->unreachable & skipped) == skipped) confirmed++;
  }
  const char waited = Lasted(lost_since_, lost_since_real_, GiveUpSeconds());
  if (others == 0) {
    // Nobody else is left: the host's loss is the only one's to judge, once
    // the whole wait is over and unless this machine was away itself.
    if (skipped || !waited || LostAccessRecently(now)) return 0;
    DebugInfo("MPPG> Host %d is lost and nobody else is left: taking its place.", host);
  } else {
    if (confirmed == 0 || (confirmed < others && !waited)) return 0;
    DebugInfo("MPPG> Host %d is lost to %d of the %d other players too: taking its place.", host, confirmed, others);
  }
  {
    EngMutexLock lock(mutex_);
    local_reconnecting_ = 0;
    local_disconnect_time_ = next_local_reconnect_ = 0;
    MarkLeftLocked(host, MP_PG_LEFT_DISCONNECTED_GAME);
  }
  agreed_host_ = static_cast<signed char>(me);
  declare_left_ = skipped;
  RecoverFromPlayerLeft(static_cast<char>(host), MP_PG_LEFT_DISCONNECTED_GAME);
  return 1;
}

int MpPreGameControl::HostLostToOthersToo(double real) const {
  if (!HasLostHost()) return -1;
  const int host = host_player_;
  char confirmed = 0;
  for (int q = 0; q < num_players_ && q < MP_PG_MAX_PLAYERS; q++) {
    const MpPgHostView* v = q == local_player_ || left_[q] ? nullptr : FreshView(q, real);
    if (v && v->host == host && v->lost) confirmed = 1;
  }
  if (!confirmed) return -1;
  const EngUInt16 unreachable = UnreachableMask(real);
  for (int k = 1; k < num_players_; k++) {
    const int q = (host + k) % num_players_;
    if (q == local_player_ || (!left_[q] && !(unreachable & Bit(q)))) return q;
  }
  return -1;
}

char MpPreGameControl::AgreeTick(double now, double real) {
  const char lost = IsOutOfTouch();
  if (!lost) {
    if (lost_since_ != 0) {
      DebugInfo("MPPG> In touch with the game again.");
      if (hosting_) {
        // Whether the game went on without this host is the others' word:
        // it asks the players it hears again.
        room_regained_real_ = real;
        next_view_ask_ = 0;
      }
    }
    lost_since_ = lost_since_real_ = 0;
    if (AwaitsWordSinceRoomRegained(real) && real >= next_view_ask_) {
      next_view_ask_ = real + kAskSeconds;
      for (int p = 0; p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
        if (p != local_player_ && !left_[p] && disconnect_time_[p] == 0) SendHostView(p, 1);
      }
    }
    for (double& t : reach_since_real_) t = 0;
    told_unreachable_ = 0;
    return 0;
  }
  if (lost_since_ == 0) {
    lost_since_ = now;
    lost_since_real_ = real;
    next_view_ask_ = 0;
    if (hosting_) {
      DebugInfo("MPPG> Every other player is lost: asking them where the game is.");
    } else {
      DebugInfo("MPPG> Host %d is lost: asking the others where the game is.", host_player_);
    }
  }
  if (!hosting_ && TakeHostsPlaceIfAgreed(now, real)) return 1;
  // The waits for an answer: a guest whose link to its host is up waits for
  // the host (a slow link is not a lost one).
  const char waits = hosting_ || HasLostHost();
  const char waited = waits && Lasted(lost_since_, lost_since_real_, GiveUpSeconds());
  if (waited && LostAccessRecently(now)) {
    // This machine was away itself (asleep, stopped, offline) and nobody
    // has told it where the game is: it does not wait the whole bound.
    DebugInfo("MPPG> Local player lost internet recently so making local quit.");
    LocalPlayerLeft(hosting_ ? MP_PG_LEFT_DISCONNECTED_GAME : MP_PG_LEFT_DISCONNECTED_HOST, 0, nullptr, nullptr);
    return 1;
  }
  if (waits && now - lost_since_ >= kLostGameSeconds && real - lost_since_real_ >= kLostGameRealSeconds) {
    DebugInfo("MPPG> Nobody knows where the game is: leaving.");
    LocalPlayerLeft(hosting_ ? MP_PG_LEFT_DISCONNECTED_GAME : MP_PG_LEFT_DISCONNECTED_HOST, 0, nullptr, nullptr);
    return 1;
  }
  const EngUInt16 unreachable = UnreachableMask(real);
  if (waits && (real >= next_view_ask_ || unreachable != told_unreachable_)) {
    next_view_ask_ = real + kAskSeconds;
    told_unreachable_ = unreachable;
    AskWhereTheGameIs(real);
  }
  return 0;
}
