/*
 * Runs the lobby on a set of maps that connection events, messages and a regular Tick change; each
 * of these entry points sets now_ first, because the helpers read it. A connection is in state 0
 * until HandleLogin and FinishLogin bring it to state 2, and only then do its messages reach
 * HandleLoggedIn. FinishLogin enters a login in several indexes, which RemoveLogin must undo
 * before Forget drops the connection. Lists, chat, games and joins stay within a scope: one
 * program, room and game type. A started game goes from HandleGameStarted to the account service,
 * comes back through Tick to GameRecorded, and is then confirmed by its players in
 * HandleGameConfirmed.
 */
#include "LobbyServer.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "TextFile.h"

namespace {

// A text slot of a received message as a string, when it ends inside its
// slot and holds only printable characters (bytes 32 and up, Latin-1).
bool TextField(const char* slot, size_t slot_size, std::string* out) {
  // This comes first so that strnlen finds an end inside the slot. On a refusal out keeps what it
  // held.
  if (!MpsTextIsTerminated(slot, slot_size)) return false;
  const size_t n = strnlen(slot, slot_size);
  // The cast matters where char is signed: a Latin-1 letter such as 0xE9 would read as -23 and be
  // refused as a control character. Because line breaks are refused here, "\n" can separate the
  // parts of the keys built from these texts.
  for (size_t i = 0; i < n; i++)
    if (static_cast<unsigned char>(slot[i]) < 32 || slot[i] == 127) return false;
  out->assign(slot, n);
  return true;
}
// Takes the size from the array's type, so a message field cannot be read with the wrong length. A
// slot inside a raw buffer is only a pointer and needs the form above, as in HandleGameStarted.
template <size_t N>
bool TextField(const char (&slot)[N], std::string* out) {
  return TextField(slot, N, out);
}

// The addresses in a login are optional, so an empty one passes; one that is given must parse.
bool IsDottedAddressOrEmpty(const std::string& text) {
  if (text.empty()) return true;
  MpNetSystemAddress a;
  return a.FromString(text.c_str());
}

// Latin-1 characters that show nothing or move nothing: the C1 controls,
// the no-break space and the soft hyphen (what UTF-8's invisible characters
// read as, too).
bool IsInvisible(unsigned char c) { return c < 32 || (c >= 127 && c <= 160) || c == 173; }

// A lobby game's slot status for a player connected to its creator.
const unsigned char kSlotConnected = 8;

// These types need a login verified by a ticket, and only their games can have a recorded start.
// Type 10, which HandleLogin takes as well, is not among them.
bool IsOnlineRoom(unsigned char game_type) { return game_type == 2 || game_type == 3 || game_type == 4; }

// 32 lowercase hexadecimal digits from the system's random source.
std::string NewGameId() {
  // getrandom may return fewer bytes than asked for, hence the loop. When it fails the id is
  // empty, and HandleGameStarted then leaves the game unrecorded.
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof(bytes)) {
    const ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
    if (n <= 0) return std::string();
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string gid;
  for (unsigned char b : bytes) {
    // The high half of the byte comes first, so 0x3F becomes "3f" and 16 bytes make 32 digits.
    gid += kHex[b >> 4];
    gid += kHex[b & 15];
  }
  return gid;
}

const char* const kRejectInvalid = "Invalid login request.";
const char* const kRejectNoAccounts = "Online games are not available on this server.";
const char* const kRejectTicket = "Your account could not be checked. Please sign in again.";
const char* const kRejectAccountName = "This name does not belong to your account.";
const char* const kRejectOwnedName = "This name belongs to an online account. Please sign in to use it.";
const char* const kRejectLookAlike = "Your account's name looks like another account's, which owns it here.";
const char* const kGaveWay = "The owner of the account of your name has logged in: you were logged out.";
// How long a recorded start waits for its other players' word: they start
// within the host's wait for them (15 s) and the hand-over.
const double kStartConfirmSeconds = 120.0;
const int kKeepAlivesPerTick = 64;

// Seconds since the Unix epoch, which ticket expiry is measured in. The time passed to the
// handlers as now is not used for tickets; config_.unix_clock can take this function's place.
double WallClock() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// transport, log and accounts may each be null or empty: the code tests them before use. The store
// of used tickets is the one the configuration gives, or else the server's own. One given from
// outside is only pointed to, so it must outlive the server.
LobbyServer::LobbyServer(const LobbyServerConfig& config, LobbyServerTransport* transport, LogFunction log,
                         LobbyAccountService* accounts)
    : config_(config),
      transport_(transport),
      log_(std::move(log)),
      accounts_(accounts),
      used_tickets_(config.used_tickets ? config.used_tickets : &own_used_tickets_),
      message_budgets_(config.messages_per_second, config.messages_per_second * 2.0),
      refusal_log_(1, config.log_interval),
      event_log_(config.log_lines_per_interval, config.log_interval) {}

// Not limited in number, so it serves lines that are rare or that a limiter has let through
// already. Text beyond 1023 characters is cut off.
void LobbyServer::Log(const char* fmt, ...) {
  if (!log_) return;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  log_(line);
}

// Limits the lines by address, so that one busy address cannot fill the log; ReportLeftOut later
// tells how many were left out. The limit is judged by now_, which the calling event must have
// set.
void LobbyServer::LogAbout(const MpNetSystemAddress& address, const char* fmt, ...) {
  if (!log_ || !event_log_.Allow(address.GetBinaryAddressHostOrder(), now_)) return;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  log_(line);
}

// The refusal is counted even when its line is left out of the log. A name is shown only in state
// 2, since before that the connection has no accepted login. Returns nothing, so a handler can
// refuse and leave in one statement.
void LobbyServer::Refuse(const Connection& c, const char* what, const char* why) {
  counters_.refused++;
  char note[160];
  snprintf(note, sizeof(note), "%s: %s", what, why);
  if (!refusal_log_.Allow(c.address.GetBinaryAddressHostOrder(), now_, note)) return;
  char address[MPNET_ADDRESS_TEXT_SIZE];
  Log("Refused %s from %s [%s]: %s.", what, c.address.ToString(true, address, sizeof(address)),
      c.state == 2 ? c.login.name.c_str() : "not logged in", why);
}

void LobbyServer::FlushLog(double now) { ReportLeftOut(now, true); }

// Writes through Log and not LogAbout: the report on lines left out must not itself fall under the
// limit it reports on.
void LobbyServer::ReportLeftOut(double now, bool all) {
  const double interval = config_.log_interval;
  refusal_log_.Flush(now, [&](std::uint32_t a, long n, double, const std::string& last) {
    Log("Refused %ld more messages from %s in the last %.0f s (the last: %s).", n, MpNetAddressText(a).c_str(),
        interval, last.c_str());
  }, all);
  event_log_.Flush(now, [&](std::uint32_t a, long n, double, const std::string&) {
    Log("Left %ld more lines about %s out of the log in the last %.0f s.", n, MpNetAddressText(a).c_str(), interval);
  }, all);
}

// Counts attempts, including those made without a transport, for which the result is false.
bool LobbyServer::Send(const MpNetGuid& to, const void* data, size_t length) {
  counters_.sent++;
  return transport_ && transport_->Send(to, data, length);
}

// Adds up the scopes, so it is right only while each login stands in exactly one scope's list.
// FinishLogin adds it there and RemoveLogin takes it out.
int LobbyServer::NumLogins() const {
  int n = 0;
  for (const auto& s : scopes_) n += static_cast<int>(s.second.size());
  return n;
}

int LobbyServer::NumGames() const {
  int n = 0;
  for (const auto& s : games_) n += static_cast<int>(s.second.size());
  return n;
}

// ---- connections

void LobbyServer::OnConnected(const MpNetGuid& guid, const MpNetSystemAddress& address, double now) {
  // Set before anything else, because RemoveLogin, Refuse and LogAbout below all read now_.
  now_ = now;
  auto old = connections_.find(guid);
  if (old != connections_.end()) {
    // A GUID that connects again starts afresh: its old login ends first.
    if (old->second.state == 2) RemoveLogin(guid, old->second, "connected again");
    // The old connection gives its place back before the address is counted. With a limit of 3 and
    // 3 held, this one included, the count falls to 2 and the GUID gets in again.
    Forget(old);
  }
  int& held = connections_of_address_[address.GetBinaryAddressHostOrder()];
  // With a limit of 4 the fourth connection finds 3 held and is taken, and the fifth finds 4 and
  // is refused. A refused one is never entered in connections_, so a later OnDisconnected for it
  // finds nothing and gives no place back.
  if (held >= config_.max_connections_per_address) {
    Connection refused;
    refused.address = address;
    char why[64];
    snprintf(why, sizeof(why), "the address holds %d connections already", held);
    Refuse(refused, "a connection", why);
    if (transport_) transport_->Close(guid);
    return;
  }
  held++;
  Connection& c = connections_[guid];
  c.address = address;
  c.last_heard = now;
  // Both times must be set before ScheduleCheck, which works out the first check from them.
  c.login_due = now + config_.login_seconds;
  ScheduleCheck(guid, c);
  char text[MPNET_ADDRESS_TEXT_SIZE];
  if (config_.verbose) LogAbout(address, "Connection from %s.", address.ToString(true, text, sizeof(text)));
}

// Gives the address its place back and drops the entry at zero, so that the map holds only
// addresses with connections. A login has to be removed first, since RemoveLogin still needs the
// connection. The iterator is invalid afterwards.
void LobbyServer::Forget(std::map<MpNetGuid, Connection>::iterator it) {
  auto held = connections_of_address_.find(it->second.address.GetBinaryAddressHostOrder());
  if (held != connections_of_address_.end() && --held->second <= 0) connections_of_address_.erase(held);
  connections_.erase(it);
}

// Puts the connection's next check into checks_ at the earlier of two times: the end of its
// allowed silence, and its next keep-alive or, without a login, its login deadline. Last heard at
// 100 with a limit of 60 and a keep-alive due at 130, it is checked at 130.
void LobbyServer::ScheduleCheck(const MpNetGuid& guid, Connection& c) {
  // A message heard later only moves the silence on: the entry then comes
  // early, and Tick puts the next in.
  const double at = std::min(c.last_heard + config_.silence_limit, c.state == 2 ? c.next_keep_alive : c.login_due);
  // A check_seq of 0 means that no entry is waiting. An entry that comes at the same time or
  // earlier will do, and keeping it avoids one more entry for each call.
  if (c.check_seq != 0 && c.check_at <= at) return;
  // An entry already in the queue is not taken out when an earlier one replaces it. The new number
  // makes the old entry stale, and Tick skips it when it comes up.
  c.check_seq = ++last_check_seq_;
  c.check_at = at;
  checks_.push(Check{at, c.check_seq, guid});
}

// A GUID that is not known is ignored, for instance one that Tick has closed and forgotten, or one
// that was refused when it connected.
void LobbyServer::OnDisconnected(const MpNetGuid& guid, const char* why, double now) {
  now_ = now;
  auto it = connections_.find(guid);
  if (it == connections_.end()) return;
  if (it->second.state == 2) RemoveLogin(guid, it->second, why);
  Forget(it);
}

bool LobbyServer::TakeFromBudget(Connection& c, double now) {
  // The budget is the address's, so that reconnecting does not renew it.
  if (message_budgets_.Take(c.address.GetBinaryAddressHostOrder(), now)) return true;
  Refuse(c, "a message", "over the address's message budget");
  return false;
}

void LobbyServer::OnMessage(const MpNetGuid& guid, const MpNetSystemAddress&, const unsigned char* data,
                            size_t length, double now) {
  now_ = now;
  auto it = connections_.find(guid);
  if (it == connections_.end() || !data || length == 0) return;
  Connection& c = it->second;
  counters_.messages++;
  // Charged before the number is looked at, so that unknown and malformed messages use up the
  // address's budget too.
  if (!TakeFromBudget(c, now)) return;
  // Numbers below this one belong to the peer layer and are dropped without a refusal.
  if (data[0] < ID_USER_PACKET_ENUM) return;
  const unsigned char number = static_cast<unsigned char>(data[0] - MPS_WIRE_OFFSET);
  // The handlers read, and relay, the message with byte 0 as its number.
  message_.assign(data, data + length);
  message_[0] = number;
  // From here data points into message_, which the next message overwrites, so a handler must not
  // keep the pointer.
  data = message_.data();
  if (config_.verbose)
    LogAbout(c.address, "Message %s (%zu bytes).", MpSystemGetFhServerMessageNumberAsString(number), length);
  // Only a message the server takes is a sign of life: a stranger's
  // refused ones (a KEEP_ALIVE before any login) keep nothing open.
  const std::uint64_t refusals = Refusals();
  switch (number) {
    case FHS_INIT_REQUEST:
      HandleInit(guid, c, data, length);
      break;
    case FHS_LOGIN_TICKET:
      if (c.state != 0) return Refuse(c, "LOGIN_TICKET", "already logged in");
      HandleTicket(c, data, length);
      break;
    case FHS_LOGIN_V6:
      if (c.state != 0) return Refuse(c, "LOGIN_V6", "already logged in");
      HandleLogin(guid, c, data, length, now);
      break;
    default:
      if (c.state != 2) return Refuse(c, MpSystemGetFhServerMessageNumberAsString(number), "not logged in");
      HandleLoggedIn(guid, c, number, data, length, now);
      break;
  }
  // c is still valid after a LOGOUT, because RemoveLogin puts the connection back to state 0
  // without erasing it. A handler must not call Forget on its own connection, or this line would
  // write to an entry that is gone.
  if (Refusals() == refusals) c.last_heard = now;
}

// ---- login

void LobbyServer::HandleInit(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsInitMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "INIT_REQUEST", "bad size");
  // The reply is the request itself with these two fields set, so whatever else it carries goes
  // back to the client as it came. It is answered in any state.
  m.number = FHS_INIT_RESPONSE;
  m.zero = 0;
  Send(guid, &m, sizeof(m));
}

void LobbyServer::HandleTicket(Connection& c, const unsigned char* data, size_t length) {
  FhsLoginTicketMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOGIN_TICKET", "bad size");
  // Only the size and the form are checked here. A second ticket replaces the first, and
  // HandleLogin takes it from the connection and clears it.
  if (!MpsIsTicketText(m.ticket, sizeof(m.ticket))) return Refuse(c, "LOGIN_TICKET", "not a ticket");
  // Checked with the login it serves.
  c.ticket = m.ticket;
}

// The user id is passed in because a rejected connection has no login to take it from. The
// connection stays open in its state, so the client may try again until its login deadline.
void LobbyServer::Reject(const MpNetGuid& guid, MpUserID user_id, FhsLoginRejectedReason reason, const char* text) {
  counters_.rejections++;
  FhsLoginRejectedMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOGIN_REJECTED;
  m.user_id.Set(user_id);
  m.reason = static_cast<unsigned char>(reason);
  MpsWriteText(m.text, text);
  Send(guid, &m, sizeof(m));
}

// The key holds the program but not the room: a name can be logged in once for each program,
// whatever the room. The pointer leads into names_ and is invalid once that entry is erased, which
// GiveWay does.
const MpNetGuid* LobbyServer::NameInUse(const std::string& program, const std::string& skeleton) const {
  auto it = names_.find(program + "\n" + skeleton);
  return it == names_.end() ? nullptr : &it->second;
}

// Tells whether the ticket serves, and spends it if so. out is already filled when the second step
// fails, so only the result may decide whether it is used. The name is needed for the log alone.
bool LobbyServer::CheckTicket(const Connection& c, const std::string& ticket, const std::string& name,
                              LobbyTicket* out) {
  const double unix_now = config_.unix_clock ? config_.unix_clock() : WallClock();
  const char* why = nullptr;
  if (!LobbyCheckTicket(ticket, config_.ticket_key, unix_now, out, &why)) {
    LogAbout(c.address, "Login of [%s]: its ticket was refused (%s).", name.c_str(), why);
    return false;
  }
  // A ticket serves one login: its nonce is kept until it expires.
  if (!used_tickets_->Use(LobbyUsedTicket{out->nonce, out->expires}, unix_now, &why)) {
    LogAbout(c.address, "Login of [%s]: its ticket was refused (%s).", name.c_str(), why);
    return false;
  }
  return true;
}

// Keeps a limited number of names, with the key of each in both owned_names_ and owned_order_.
// When full it drops the one first entered; a renewal does not move a name back. With room for
// two, the calls A, B, A, C drop A.
void LobbyServer::RememberOwnedName(const std::string& key, std::int64_t account_id) {
  auto it = owned_names_.find(key);
  if (it != owned_names_.end()) {
    it->second = account_id;
    return;
  }
  // The test for an empty queue ends the loop should the limit be 0; the new name is then still
  // stored.
  while (!owned_order_.empty() && owned_names_.size() >= config_.max_owned_names) {
    owned_names_.erase(owned_order_.front());
    owned_order_.pop_front();
  }
  owned_names_[key] = account_id;
  owned_order_.push_back(key);
}

void LobbyServer::GiveWay(const MpNetGuid& guid, const char* owner) {
  auto it = connections_.find(guid);
  if (it == connections_.end() || it->second.state != 2) return;
  Connection& c = it->second;
  LogAbout(c.address, "Login [%s] gives way to the account's owner [%s].", c.login.name.c_str(), owner);
  SendSystemLine(guid, kGaveWay);
  // The LOGOUT makes the client log in again, which is then refused.
  SendLogout(guid, c);
  // Must come last: it clears the login whose ids SendLogout puts into its message, and takes the
  // player out of the scope. The connection itself stays open.
  RemoveLogin(guid, c, "gave way to the account's owner");
}

// Builds the login in a local Login, step by step, and copies it into the connection only at the
// end, so a rejection on the way leaves no half-made login. What touches other players or the
// server's memory of names waits until the checks here have passed.
void LobbyServer::HandleLogin(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length,
                              double now) {
  FhsLoginV6Msg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOGIN_V6", "bad size");
  const MpUserID user_id = m.user_id.Get();
  // A ticket serves the login that follows it, whatever becomes of that.
  const std::string ticket = c.ticket;
  c.ticket.clear();
  Login l;
  std::string empty;
  if (!TextField(m.program_name, &l.program_name) || !TextField(m.network_program_name, &l.network_program) ||
      !TextField(m.user_name, &l.name) || !TextField(m.room, &l.room) || !TextField(m.country_code, &l.country) ||
      !TextField(m.extra_user_info, &l.extra_info) || !TextField(m.empty_text, &empty) ||
      !TextField(m.external_public_ip, &l.external_ip) || !TextField(m.local_public_ip, &l.local_public_ip) ||
      !TextField(m.lan_ip, &l.lan_ip) || !TextField(m.stun_ip, &l.stun_ip) || !TextField(m.guid, &l.guid_text) ||
      !TextField(m.system_address, &l.system_address)) {
    Refuse(c, "LOGIN_V6", "a text does not end in its slot");
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectInvalid);
  }
  // Surrounding spaces are no part of a name; a name must show all it holds.
  const size_t first = l.name.find_first_not_of(' ');
  // In "  Ann Lee " the first other character is at 2 and the last at 8, so 8 + 1 - 2 = 7
  // characters stay: "Ann Lee". A name of spaces alone becomes empty and is refused with the empty
  // fields below.
  l.name = first == std::string::npos ? std::string() : l.name.substr(first, l.name.find_last_not_of(' ') + 1 - first);
  bool visible = true;
  // Stricter than TextField, which lets through a no-break space or a soft hyphen: two names could
  // then look the same and differ only in what nobody sees.
  for (unsigned char ch : l.name) visible = visible && !IsInvisible(ch);
  if (!visible) {
    Refuse(c, "LOGIN_V6", "the name holds an invisible character");
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectInvalid);
  }
  // The server's own user id is refused because SendSystemLine marks its chat lines with it, and a
  // player under that id would appear to speak for the server. The country may be empty or up to
  // two characters.
  if (user_id == 0 || user_id == MPS_SERVER_USER_ID || l.name.empty() || l.program_name.empty() ||
      l.network_program.empty() || l.country.size() > 2 ||
      !IsDottedAddressOrEmpty(l.external_ip) || !IsDottedAddressOrEmpty(l.local_public_ip) ||
      !IsDottedAddressOrEmpty(l.lan_ip) || !IsDottedAddressOrEmpty(l.stun_ip)) {
    Refuse(c, "LOGIN_V6", "a field is empty or malformed");
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectInvalid);
  }
  // The sender's GUID is the peer layer's; the text must name the same one.
  MpNetGuid claimed;
  // FillRecord passes this text on to the other players, so it has to name the GUID this
  // connection really has.
  if (!claimed.FromString(l.guid_text.c_str()) || claimed != guid) {
    Refuse(c, "LOGIN_V6", "the GUID is not the sender's");
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectInvalid);
  }
  const LobbyProgram* program = nullptr;
  for (const LobbyProgram& p : config_.programs)
    if (p.name == l.network_program) program = &p;
  if (!program) {
    LogAbout(c.address, "Login of [%s] for unknown game [%s] refused.", l.name.c_str(), l.network_program.c_str());
    return Reject(guid, user_id, FHS_REJECT_UNKNOWN_GAME, "");
  }
  if (m.version.Get() < program->min_version) {
    LogAbout(c.address, "Login of [%s] with version %u refused (at least %u).", l.name.c_str(), m.version.Get(),
             program->min_version);
    return Reject(guid, user_id, FHS_REJECT_OLD_VERSION, "");
  }
  l.game_type = m.game_type;
  // Type 4 passes only when the configuration allows test games. The types let through here are
  // also the ones for which FinishLogin makes the last character of the scope.
  if (l.game_type != 2 && l.game_type != 3 && l.game_type != 10 && !(l.game_type == 4 && config_.test_games)) {
    LogAbout(c.address, "Login of [%s] for game type %d refused.", l.name.c_str(), l.game_type);
    return Reject(guid, user_id, FHS_REJECT_TEXT, "This game type is not played on this server.");
  }
  const bool online = IsOnlineRoom(l.game_type);
  // Without a key no ticket can be checked, and an online room takes no login without one, so
  // there is no point in going on.
  if (online && config_.ticket_key.empty()) {
    LogAbout(c.address, "Login of [%s] to an online room refused: no key for lobby tickets.", l.name.c_str());
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectNoAccounts);
  }
  // The verified flag is the ticket's to give; a login's own claim is not
  // taken. A private room takes a login whose ticket does not serve as an
  // unverified one.
  l.verified = 0;
  // The name's skeleton, made once: the name shown may become the account's
  // stored name, which has the same.
  l.skeleton = LobbyNameSkeleton(l.name);
  LobbyTicket t;
  // The order of the conditions keeps CheckTicket from being called without a ticket or a key.
  // Once it is called and succeeds the ticket is spent, even if the login is rejected further
  // down.
  if (!ticket.empty() && !config_.ticket_key.empty() && CheckTicket(c, ticket, l.name, &t)) {
    // The account's name as stored is the name shown.
    const std::string stored = EngTextUtf8ToLatin1(t.name);
    // The stored name must leave room for its terminator and share the skeleton of the name typed.
    // Someone who types "B0b" for the account name "Bob" therefore gets in and is shown as "Bob",
    // and l.skeleton need not be made again.
    bool fits = !stored.empty() && stored.size() < MPS_NAME_SIZE && LobbyNameSkeleton(stored) == l.skeleton;
    for (unsigned char ch : stored) fits = fits && !IsInvisible(ch);
    if (fits) {
      l.name = stored;
      l.verified = 1;
      l.account_id = t.account_id;
      // Two different flags: l.verified says that a ticket served this login, while owned_name
      // takes over the ticket's own verified flag and decides who may claim the name below.
      l.owned_name = t.verified;
    } else if (online) {
      LogAbout(c.address, "Login of [%s] refused: the account's name [%s] does not fit it.", l.name.c_str(),
               stored.c_str());
      return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectAccountName);
    }
  }
  if (online && !l.verified) {
    LogAbout(c.address, "Login of [%s] to an online room refused: %s.", l.name.c_str(),
             ticket.empty() ? "no lobby ticket" : "its ticket does not serve");
    return Reject(guid, user_id, FHS_REJECT_TEXT, kRejectTicket);
  }
  // A name an account owns is that account's: anyone else's login under it
  // (by its skeleton) is refused, whatever ticket it has.
  if (!l.owned_name) {
    auto owned = owned_names_.find(l.skeleton);
    // A login without a serving ticket is refused here, and so is one of another account. A
    // verified login of the same account passes, even if its ticket does not mark the name as
    // owned.
    if (owned != owned_names_.end() && (!l.verified || owned->second != l.account_id)) {
      LogAbout(c.address, "Login of [%s] refused: the name of account %lld.", l.name.c_str(),
               static_cast<long long>(owned->second));
      return Reject(guid, user_id, FHS_REJECT_TEXT, l.verified ? kRejectLookAlike : kRejectOwnedName);
    }
  }
  // The owner takes its name back from a login of anyone else under it.
  const MpNetGuid* holder = NameInUse(l.network_program, l.skeleton);
  // The holder is certain to be in connections_, because RemoveLogin clears its entry in names_
  // before the connection can be forgotten. The lookup therefore adds no empty connection.
  const Login* held = holder ? &connections_[*holder].login : nullptr;
  // Only an owner displaces a login, and only one that is unverified or of another account; a
  // second login of the same account is turned away as already in. The GUID is copied because
  // GiveWay erases the entry that holder points to.
  const MpNetGuid gives_way = held && l.owned_name && (!held->verified || held->account_id != l.account_id)
                                  ? *holder
                                  : UNASSIGNED_RAKNET_GUID;
  if (holder && !MpNetIsGuidValid(gives_way)) {
    LogAbout(c.address, "Login of [%s]: [%s] is logged in.", l.name.c_str(), held->name.c_str());
    return Reject(guid, user_id, FHS_REJECT_ALREADY_IN, "");
  }
  // The login that is about to give way does not count. With a limit of 100 and 100 logged in, an
  // owner taking its name back counts 99 and gets in, while anyone else is refused.
  if (NumLogins() - (MpNetIsGuidValid(gives_way) ? 1 : 0) >= config_.max_logins) {
    LogAbout(c.address, "Login of [%s] refused: the server is full (%d).", l.name.c_str(), config_.max_logins);
    return Reject(guid, user_id, FHS_REJECT_TEXT, "The server is full. Please try again later.");
  }
  // Done only after the checks above, so that nobody is logged out for the sake of a login that is
  // then turned away by them. It also frees the name before FinishLogin enters it again.
  if (MpNetIsGuidValid(gives_way)) GiveWay(gives_way, l.name.c_str());
  if (l.owned_name) RememberOwnedName(l.skeleton, l.account_id);
  l.user_id = user_id;
  l.platform = m.platform;
  l.lan_port = m.port.Get();
  l.stun_port = m.stun_port.Get();
  l.system_port = m.system_port.Get();
  char ip[MPNET_ADDRESS_TEXT_SIZE];
  // The address the server itself sees, without the port. The other addresses in the login are the
  // client's own statements; HandleJoinForward passes on both kinds.
  l.net_ip = c.address.ToString(false, ip, sizeof(ip));
  l.net_port = c.address.GetPort();
  c.login = l;
  FinishLogin(guid, c, now);
}

// Only answers to a start are used, recognised by their entry in started_. The requests
// HandleGameConfirmed makes take numbers from the same counter but have no entry there, so their
// answers are dropped.
void LobbyServer::TakeAccountAnswers(double) {
  if (!accounts_) return;
  for (const LobbyAccountService::Answer& a : accounts_->TakeAnswers())
    if (started_.count(a.request)) GameRecorded(a);
}

// Makes the checked login a live one. It gets a table id, is entered in the indexes that
// RemoveLogin later clears, receives its acceptance and is then announced to its scope. A
// rejection is possible only at the start, before anything is entered.
void LobbyServer::FinishLogin(const MpNetGuid& guid, Connection& c, double now) {
  Login& l = c.login;
  l.table_id = NewTableId();
  if (l.table_id == 0) {
    c.state = 0;
    return Reject(guid, l.user_id, FHS_REJECT_TEXT, "The server is full. Please try again later.");
  }
  table_ids_[l.table_id] = guid;
  c.state = 2;
  l.scope = l.network_program;
  // TextField refuses line breaks, so the separator cannot occur in a program or room name, and
  // "ab" with "c" cannot give the same scope as "a" with "bc".
  l.scope += '\n';
  l.scope += l.room;
  l.scope += '\n';
  // One character for each type: 2, 3 and 4 give their digits, and 10 gives ':', the character
  // after '9'. The same program and room with another game type is thus a scope of its own.
  l.scope += static_cast<char>('0' + l.game_type % 100);
  const std::uint32_t from = c.address.GetBinaryAddressHostOrder();
  // Uses the skeleton and not the name, so that logging in again under a look-alike spelling such
  // as "B0b" for "Bob" finds the same chat budget.
  l.chat_key = MpNetAddressText(from) + "\n" + l.skeleton;
  names_[l.network_program + "\n" + l.skeleton] = guid;
  logins_of_address_[from]++;
  c.last_heard = now;
  // Logins that come together (a restart brings every player back at
  // once) get their first keep-alives spread over the second half of the
  // interval, and so keep them spread: a thousand answers at one moment
  // hold up everyone's chat.
  const double golden = 0.6180339887498949;
  // The fractional part of the id times the golden ratio, which puts neighbouring ids far apart.
  // Ids 1, 2 and 3 give about 0.62, 0.24 and 0.85, so their first keep-alives come after about
  // 0.81, 0.62 and 0.93 of the interval.
  const double phase = l.table_id * golden - static_cast<int>(l.table_id * golden);
  c.next_keep_alive = now + config_.keep_alive_interval * (0.5 + 0.5 * phase);
  ScheduleCheck(guid, c);
  counters_.logins++;

  // LOGIN_ACCEPTED with the news and the notice.
  std::vector<unsigned char> texts;
  // Appends a text and returns its length with the terminator: "Hi" gives 3, an empty text adds
  // nothing and gives 0. Texts are cut at 1000 bytes. The message gives only lengths, so the calls
  // must follow the order of the length fields: the news, then the three notices.
  auto add = [&texts](const std::string& text) -> EngUInt16 {
    if (text.empty()) return 0;
    const size_t n = std::min<size_t>(text.size(), 1000);
    texts.insert(texts.end(), text.begin(), text.begin() + static_cast<long>(n));
    texts.push_back(0);
    return static_cast<EngUInt16>(n + 1);
  };
  FhsLoginAcceptedMsg h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LOGIN_ACCEPTED;
  h.table_id.Set(l.table_id);
  h.user_id.Set(l.user_id);
  h.news_length.Set(add(config_.news));
  if (config_.notice_kind > 0 && !config_.notice[0].empty()) {
    h.notice_kind = static_cast<signed char>(config_.notice_kind);
    for (int i = 0; i < 3; i++) h.notice_lengths[i].Set(add(config_.notice[i]));
  }
  std::vector<unsigned char> message(sizeof(h) + texts.size());
  memcpy(message.data(), &h, sizeof(h));
  if (!texts.empty()) memcpy(message.data() + sizeof(h), texts.data(), texts.size());
  Send(guid, message.data(), message.size());

  const ScopeKey scope = ScopeOf(l);
  char address[MPNET_ADDRESS_TEXT_SIZE];
  // The 1 is for this player, who enters the scope's list only after the announcement below.
  LogAbout(c.address, "Login [%s] (%u:%u) from %s, game type %d, room [%s]%s, %d online there.", l.name.c_str(),
           l.table_id, l.user_id, c.address.ToString(true, address, sizeof(address)), l.game_type, l.room.c_str(),
           l.verified ? ", verified" : "", static_cast<int>(scopes_[scope].size()) + 1);
  FhsPlayerRecord record;
  FillRecord(l, &record);
  record.number = FHS_PLAYER_JOINED;
  // Sent before the newcomer joins the list, so that the others hear of it and it gets no
  // announcement of itself.
  Broadcast(scope, &record, sizeof(record), nullptr);
  scopes_[scope].push_back(guid);
  if (!config_.welcome.empty()) SendSystemLine(guid, config_.welcome.c_str());
}

// Hands out the ids 1 to 65535 in turn and goes back to 1 after 65535. It never wraps to 0, which
// here means that no id is free. Going round, rather than taking the lowest free id, keeps a
// departed player's id out of use for as long as possible.
EngUInt16 LobbyServer::NewTableId() {
  // As many tries as there are ids, so each is looked at once before the server counts as full.
  for (int tries = 0; tries < 65535; tries++) {
    const EngUInt16 id = next_table_id_;
    next_table_id_ = static_cast<EngUInt16>(next_table_id_ == 65535 ? 1 : next_table_id_ + 1);
    if (table_ids_.find(id) == table_ids_.end()) return id;
  }
  return 0;
}

void LobbyServer::SendLogout(const MpNetGuid& guid, const Connection& c) {
  FhsLogoutMsg m;
  m.number = FHS_LOGOUT_V3_TO_V6;
  m.zero = 0;
  m.table_id.Set(c.login.table_id);
  m.user_id.Set(c.login.user_id);
  Send(guid, &m, sizeof(m));
}

// Undoes what FinishLogin entered and ends what hangs on the login: its games, its joins and the
// details it waits for. The connection stays in state 0 with a new login deadline. Whatever needs
// the login's ids, such as a LOGOUT to the client, must be sent before the call.
void LobbyServer::RemoveLogin(const MpNetGuid& guid, Connection& c, const char* why) {
  Login& l = c.login;
  const ScopeKey scope = ScopeOf(l);
  LogAbout(c.address, "Logout [%s] (%u:%u): %s.", l.name.c_str(), l.table_id, l.user_id, why);
  std::vector<MpNetGuid>& members = scopes_[scope];
  // The player leaves the scope first, so the broadcasts below, of changed games and of its
  // departure, no longer go to it. If the scope is then empty its entry goes, and Broadcast finds
  // nobody.
  members.erase(std::remove(members.begin(), members.end(), guid), members.end());
  if (members.empty()) scopes_.erase(scope);
  RemovePlayerFromGames(guid, l);
  CloseJoins(guid);
  FhsPlayerLeftMsg left;
  left.number = FHS_PLAYER_LEFT;
  left.zero = 0;
  left.table_id.Set(l.table_id);
  left.user_id.Set(l.user_id);
  Broadcast(scope, &left, sizeof(left), nullptr);
  // Nobody waits for a departed player's details any more.
  for (auto& other : connections_) {
    std::vector<MpNetGuid>& askers = other.second.login.details_askers;
    askers.erase(std::remove(askers.begin(), askers.end(), guid), askers.end());
  }
  table_ids_.erase(l.table_id);
  auto named = names_.find(l.network_program + "\n" + l.skeleton);
  // The entry is erased only while it still names this connection, so that a name now held by
  // another login stays taken.
  if (named != names_.end() && named->second == guid) names_.erase(named);
  auto logins = logins_of_address_.find(c.address.GetBinaryAddressHostOrder());
  if (logins != logins_of_address_.end() && --logins->second <= 0) logins_of_address_.erase(logins);
  c.state = 0;
  // l refers to this login, so it must not be read before this point as anything but the old one,
  // nor used after it.
  c.login = Login();
  // A connection that logged out has the same while to log in again.
  c.login_due = now_ + config_.login_seconds;
  ScheduleCheck(guid, c);
}

// Does the work that depends on time: it takes the account service's answers, lets old starts,
// joins and chat times lapse, reports lines left out of the log, and works through the connection
// checks that are due.
void LobbyServer::Tick(double now) {
  now_ = now;
  TakeAccountAnswers(now);
  for (auto it = recorded_.begin(); it != recorded_.end();)
    it = now >= it->second.expiry ? recorded_.erase(it) : std::next(it);
  for (auto it = joins_.begin(); it != joins_.end();)
    it = now - it->second.last_step >= config_.join_seconds ? joins_.erase(it) : std::next(it);
  if (now >= next_sweep_) {
    next_sweep_ = now + config_.log_interval;
    message_budgets_.Sweep(now);
    // The last time in each queue is the newest line. Once that has left the window the whole
    // queue counts for nothing and the entry can go, which keeps players who have left from
    // filling the map.
    for (auto it = chat_times_.begin(); it != chat_times_.end();)
      it = it->second.empty() || now - it->second.back() >= config_.chat_window ? chat_times_.erase(it)
                                                                                  : std::next(it);
    for (auto it = address_chat_times_.begin(); it != address_chat_times_.end();)
      it = it->second.empty() || now - it->second.back() >= config_.chat_window ? address_chat_times_.erase(it)
                                                                                  : std::next(it);
  }
  // The counts of lines left out are reported within a second of their
  // interval's end: a look every tick went over every address's entry.
  if (now >= next_report_) {
    next_report_ = now + 1.0;
    ReportLeftOut(now, false);
  }
  // Connections are only noted inside the loop and dealt with after it, so that neither checks_
  // nor connections_ gains or loses entries of theirs while the queue is worked through.
  std::vector<MpNetGuid> silent, again;
  int keep_alives = 0;
  while (!checks_.empty() && checks_.top().at <= now) {
    const Check due = checks_.top();
    checks_.pop();
    auto it = connections_.find(due.guid);
    // Skips entries that outlived their connection and entries that an earlier check has replaced.
    if (it == connections_.end() || it->second.check_seq != due.seq) continue;
    Connection& c = it->second;
    // The entry has just been taken out. Left as it was, the number would make ScheduleCheck
    // believe that a check is still waiting, and the connection would never be looked at again.
    c.check_seq = 0;
    if (now - c.last_heard > config_.silence_limit) {
      silent.push_back(it->first);
      continue;
    }
    if (c.state != 2 && now >= c.login_due) {
      char text[MPNET_ADDRESS_TEXT_SIZE];
      LogAbout(c.address, "Connection from %s closed: no login within %.0f s.",
               c.address.ToString(true, text, sizeof(text)), config_.login_seconds);
      silent.push_back(it->first);
      continue;
    }
    // Should many be due at once, a few ticks take them, a little later.
    if (c.state == 2 && now >= c.next_keep_alive && keep_alives < kKeepAlivesPerTick) {
      // With 200 keep-alives due at once, four ticks send 64, 64, 64 and 8. Those over the limit
      // keep their due time and come up again at the next tick.
      keep_alives++;
      c.next_keep_alive = now + config_.keep_alive_interval;
      FhsKeepAliveMsg k;
      k.number = FHS_KEEP_ALIVE;
      k.zero = 0;
      k.table_id.Set(c.login.table_id);
      k.user_id.Set(c.login.user_id);
      Send(it->first, &k, sizeof(k));
    }
    again.push_back(it->first);
  }
  // After the loop: one still due (over the tick's keep-alives) is the next tick's.
  for (const MpNetGuid& guid : again) {
    auto it = connections_.find(guid);
    if (it != connections_.end()) ScheduleCheck(guid, it->second);
  }
  for (const MpNetGuid& guid : silent) {
    auto it = connections_.find(guid);
    Connection& c = it->second;
    if (c.state == 2) {
      // The LOGOUT makes a client that still hears us log in again.
      SendLogout(guid, c);
      RemoveLogin(guid, c, "no messages for too long");
    }
    // The transport must not call OnDisconnected from within Close, because that would erase the
    // entry that Forget is about to use. A later call finds nothing and does nothing.
    if (transport_) transport_->Close(guid);
    Forget(it);
  }
}

// ---- logged in

bool LobbyServer::IsOwnIds(const Connection& c, EngUInt16 table_id, MpUserID user_id) const {
  // Handlers compare the ids in a message with those of the connection it came on, so that a
  // player can speak only for itself.
  return c.state == 2 && c.login.table_id == table_id && c.login.user_id == user_id;
}

// Finds a player by table id and gives null when the user id or the scope differs. The user id is
// compared because table ids are used again: an old message could otherwise reach whoever has the
// id now. The result points to a key of connections_ and stays valid while that connection does.
const MpNetGuid* LobbyServer::FindInScope(const ScopeKey& scope, EngUInt16 table_id, MpUserID user_id) const {
  auto t = table_ids_.find(table_id);
  if (t == table_ids_.end()) return nullptr;
  auto c = connections_.find(t->second);
  if (c == connections_.end() || c->second.state != 2 || c->second.login.user_id != user_id ||
      ScopeOf(c->second.login) != scope)
    return nullptr;
  return &c->first;
}

// Only logged-in connections get here. The client's own ids are checked in each handler and not at
// this point, because every message type carries them in a different place.
void LobbyServer::HandleLoggedIn(const MpNetGuid& guid, Connection& c, unsigned char number,
                                 const unsigned char* data, size_t length, double now) {
  switch (number) {
    case FHS_KEEP_ALIVE: {
      FhsKeepAliveMsg m;
      if (!MpsReadExact(data, length, &m)) return Refuse(c, "KEEP_ALIVE", "bad size");
      if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "KEEP_ALIVE", "not the sender's ids");
      return;  // the time is already noted
    }
    case FHS_LOGOUT_V3_TO_V6: {
      FhsLogoutMsg m;
      if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOGOUT", "bad size");
      // The client clears its table id before it sends.
      if (m.user_id.Get() != c.login.user_id || (m.table_id.Get() != 0 && m.table_id.Get() != c.login.table_id))
        return Refuse(c, "LOGOUT", "not the sender's ids");
      return RemoveLogin(guid, c, "logged out");
    }
    case FHS_LIST_V6:
      return HandleList(guid, c, data, length);
    case FHS_GET_PLAYER_DETAILS:
      return HandleGetDetails(guid, c, data, length);
    case FHS_PLAYER_DETAILS:
      return HandleDetails(guid, c, data, length);
    case FHS_CHAT_TEXT:
      return HandleChat(guid, c, data, length, now);
    case FHS_LOBBY_GET_GAMES_LIST:
      return HandleGetGames(guid, c, data, length);
    case FHS_LOBBY_CREATE_GAME:
      return HandleCreateGame(guid, c, data, length);
    case FHS_LOBBY_UPDATE_GAME:
      return HandleUpdateGame(guid, c, data, length);
    case FHS_LOBBY_END_GAME:
      return HandleEndGame(guid, c, data, length);
    case FHS_LOBBY_JOIN_REQUEST:
      return HandleJoinRequest(guid, c, data, length);
    case FHS_LOBBY_JOIN_RESULT:
      return HandleJoinResult(guid, c, data, length);
    case FHS_LOBBY_JOIN_FORWARD_V6:
      return HandleJoinForward(guid, c, data, length);
    case FHS_LOBBY_GAME_STARTED:
      return HandleGameStarted(guid, c, data, length);
    case FHS_LOBBY_GAME_ID:
      return HandleGameConfirmed(guid, c, data, length);
    default:
      return Refuse(c, MpSystemGetFhServerMessageNumberAsString(number), "not a message for the server");
  }
}

// Leaves the record's number at 0, as the entries of a list have it; FinishLogin sets it when it
// sends a record as a message by itself.
void LobbyServer::FillRecord(const Login& l, FhsPlayerRecord* r) const {
  // A player's addresses go only to the players of a join it is part of
  // (PEER_JOIN_V6); the record everyone in the scope gets leaves them empty.
  memset(r, 0, sizeof(*r));
  r->table_id.Set(l.table_id);
  r->user_id.Set(l.user_id);
  MpsWriteText(r->name, l.name.c_str());
  MpsWriteText(r->country_code, l.country.c_str());
  MpsWriteText(r->extra_info, l.extra_info.c_str());
  r->platform = l.platform;
  r->level.Set(l.level);
  r->verified = l.verified;
  MpsWriteText(r->extra_text, l.extra_text.c_str());
  MpsWriteText(r->guid, l.guid_text.c_str());
}

// A scope without an entry is no error: RemoveLogin relies on it when the last player has left.
void LobbyServer::Broadcast(const ScopeKey& scope, const void* data, size_t length, const MpNetGuid* except) {
  auto it = scopes_.find(scope);
  if (it == scopes_.end()) return;
  for (const MpNetGuid& g : it->second)
    if (!except || g != *except) Send(g, data, length);
}

void LobbyServer::HandleList(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsListV6Msg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LIST_V6", "bad size");
  std::string program, room;
  if (!TextField(m.program_name, &program) || !TextField(m.room, &room)) return Refuse(c, "LIST_V6", "bad text");
  // A login lists its own scope only.
  if (program != c.login.network_program || room != c.login.room || m.game_type != c.login.game_type)
    LogAbout(c.address, "List of [%s] asks for another scope [%s:%s:%d]: its own is listed.", c.login.name.c_str(),
             program.c_str(), room.c_str(), m.game_type);
  // The scope holds at least the player who asks, so the lookup makes no new entry, and the player
  // finds itself in the list as well.
  const std::vector<MpNetGuid>& members = scopes_[ScopeOf(c.login)];
  std::vector<unsigned char> message(sizeof(FhsListResponseHeader) + members.size() * sizeof(FhsPlayerRecord));
  FhsListResponseHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LIST_RESPONSE_V3TO6;
  h.count.Set(static_cast<EngUInt32>(members.size()));
  memcpy(message.data(), &h, sizeof(h));
  size_t at = sizeof(h);
  for (const MpNetGuid& g : members) {
    FhsPlayerRecord r;
    FillRecord(connections_[g].login, &r);
    memcpy(message.data() + at, &r, sizeof(r));
    at += sizeof(r);
  }
  Send(guid, message.data(), message.size());
}

// The subject stands as the sender too, so the answer looks the same whether the server had the
// details or the player was asked for them. Only the first two bytes are ever set by
// HandleDetails.
void LobbyServer::SendDetails(const MpNetGuid& to, const Login& subject) {
  unsigned char message[MPS_PLAYER_DETAILS_SENT_SIZE];
  memset(message, 0, sizeof(message));
  FhsPlayerDetailsHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_PLAYER_DETAILS;
  h.sender_table_id.Set(subject.table_id);
  h.sender_user_id.Set(subject.user_id);
  h.subject_table_id.Set(subject.table_id);
  h.subject_user_id.Set(subject.user_id);
  h.length.Set(MPS_PLAYER_DETAILS_DATA_SIZE);
  memcpy(message, &h, sizeof(h));
  memcpy(message + sizeof(h), subject.details, MPS_PLAYER_DETAILS_DATA_SIZE);
  Send(to, message, sizeof(message));
}

void LobbyServer::HandleGetDetails(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsGetPlayerDetailsMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "GET_PLAYER_DETAILS", "bad size");
  if (!IsOwnIds(c, m.asker_table_id.Get(), m.asker_user_id.Get()))
    return Refuse(c, "GET_PLAYER_DETAILS", "not the sender's ids");
  const MpNetGuid* subject = FindInScope(ScopeOf(c.login), m.subject_table_id.Get(), m.subject_user_id.Get());
  if (!subject) return Refuse(c, "GET_PLAYER_DETAILS", "no such player in the sender's scope");
  Login& s = connections_[*subject].login;
  // Details the server holds are answered at once; otherwise the subject is
  // asked and the asker waits for its answer.
  if (s.has_details) return SendDetails(guid, s);
  if (std::find(s.details_askers.begin(), s.details_askers.end(), guid) == s.details_askers.end())
    s.details_askers.push_back(guid);
  // The asker's message is passed on as it came, its ids having been checked above. The player's
  // answer reaches HandleDetails, which serves those waiting.
  Send(*subject, &m, sizeof(m));
}

void LobbyServer::HandleDetails(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsPlayerDetailsHeader h;
  if (!data || length < sizeof(h)) return Refuse(c, "PLAYER_DETAILS", "too short");
  memcpy(&h, data, sizeof(h));
  const size_t n = h.length.Get();
  if (n != MPS_PLAYER_DETAILS_DATA_SIZE || length < sizeof(h) + n) return Refuse(c, "PLAYER_DETAILS", "bad length");
  if (!IsOwnIds(c, h.sender_table_id.Get(), h.sender_user_id.Get()) ||
      !IsOwnIds(c, h.subject_table_id.Get(), h.subject_user_id.Get()))
    return Refuse(c, "PLAYER_DETAILS", "not the sender's own details");
  const unsigned char status = data[sizeof(h)], available = data[sizeof(h) + 1];
  if (status < 1 || status > 4 || available > 1) return Refuse(c, "PLAYER_DETAILS", "values out of range");
  Login& l = c.login;
  // The first details count as a change whatever they are. The broadcast that follows then also
  // answers the players in details_askers, who are all in this scope.
  const bool changed = !l.has_details || l.details[0] != status || l.details[1] != available;
  l.has_details = true;
  l.details[0] = status;
  l.details[1] = available;
  if (changed) {
    // Everyone in the scope learns the change.
    const auto it = scopes_.find(ScopeOf(l));
    if (it != scopes_.end())
      for (const MpNetGuid& g : it->second)
        if (g != guid) SendDetails(g, l);
  } else {
    for (const MpNetGuid& g : l.details_askers)
      if (g != guid) SendDetails(g, l);
  }
  l.details_askers.clear();
}

// A chat line under the server's user id and table id 0. HandleLogin accepts no player with that
// user id, so clients can tell the two apart.
void LobbyServer::SendSystemLine(const MpNetGuid& to, const char* text) {
  FhsChatTextMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_CHAT_TEXT;
  m.user_id.Set(MPS_SERVER_USER_ID);
  MpsWriteText(m.text, text);
  Send(to, &m, sizeof(m));
}

void LobbyServer::HandleChat(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length,
                             double now) {
  FhsChatTextMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "CHAT_TEXT", "bad size");
  if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "CHAT_TEXT", "not the sender's ids");
  std::string text;
  if (!TextField(m.text, &text) || text.empty()) return Refuse(c, "CHAT_TEXT", "bad text");
  // Each player's chat budget, kept by its address and name so that
  // reconnecting does not renew it, and one for the address that grows with
  // the players logged in from it: the players behind one router do not
  // spend each other's lines.
  const std::uint32_t address = c.address.GetBinaryAddressHostOrder();
  std::deque<double>& times = chat_times_[c.login.chat_key];
  std::deque<double>& shared = address_chat_times_[address];
  // Times are added in order, so the oldest is in front and the loop can stop at the first one
  // that is still inside the window.
  for (std::deque<double>* t : {&times, &shared})
    while (!t->empty() && now - t->front() >= config_.chat_window) t->pop_front();
  const auto logins = logins_of_address_.find(address);
  const int players = logins == logins_of_address_.end() ? 1 : logins->second;
  // Say a player has 10 lines, an address at least 20 and at most 100. One player then has an
  // address limit of 20, five have 50, and twelve, who would come to 120, have 100.
  const int address_lines = std::min(config_.chat_lines_per_address_max,
                                     std::max(config_.chat_lines_per_address, config_.chat_lines_per_window * players));
  if (static_cast<int>(times.size()) >= config_.chat_lines_per_window ||
      static_cast<int>(shared.size()) >= address_lines) {
    Refuse(c, "CHAT_TEXT", "too many lines");
    return SendSystemLine(guid, "You are sending chat lines too quickly. Please wait a moment.");
  }
  // Only lines that go out are counted. A refused one adds no time, so trying again too early does
  // not make the wait longer.
  times.push_back(now);
  shared.push_back(now);
  counters_.chat_lines++;
  if (config_.verbose) LogAbout(c.address, "Chat [%s]: %s", c.login.name.c_str(), text.c_str());
  MpsWriteText(m.text, text.c_str());
  // Nobody is left out, so the sender gets its own line back with the others.
  Broadcast(ScopeOf(c.login), &m, sizeof(m), nullptr);
}

// ---- games

LobbyServer::Game* LobbyServer::GameOfCreator(const ScopeKey& scope, const MpNetGuid& creator) {
  // HandleCreateGame allows a creator one game in a scope, so the first match is the only one. The
  // pointer leads into the scope's vector and is invalid once a game is added to it or erased.
  auto it = games_.find(scope);
  if (it == games_.end()) return nullptr;
  for (Game& g : it->second)
    if (g.creator == creator) return &g;
  return nullptr;
}

// Tells the scope, the creator included, only that something changed. The list itself is given by
// HandleGetGames to those who ask.
void LobbyServer::GamesChanged(const ScopeKey& scope) {
  const unsigned char m = FHS_LOBBY_GAMES_UPDATED;
  Broadcast(scope, &m, 1, nullptr);
}

void LobbyServer::HandleGetGames(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyGetGamesListMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_GET_GAMES_LIST", "bad size");
  if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "LOBBY_GET_GAMES_LIST", "not the sender's ids");
  static const std::vector<Game> kNone;
  // Looked up with find, so that asking for a list does not leave an empty entry for the scope in
  // games_.
  auto it = games_.find(ScopeOf(c.login));
  const std::vector<Game>& games = it == games_.end() ? kNone : it->second;
  std::vector<unsigned char> message(sizeof(FhsLobbyGamesListHeader));
  FhsLobbyGamesListHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LOBBY_GAMES_LIST;
  h.count.Set(static_cast<EngUInt16>(games.size()));
  memcpy(message.data(), &h, sizeof(h));
  // Each game is a header followed directly by one record for each of its slots; num_players tells
  // the reader where the next header begins.
  for (const Game& g : games) {
    FhsLobbyGameEntryHeader e;
    memset(&e, 0, sizeof(e));
    MpsWriteText(e.name, g.name.c_str());
    e.kind = g.kind;
    e.num_players.Set(static_cast<EngUInt16>(g.slots.size()));
    const unsigned char* eb = reinterpret_cast<const unsigned char*>(&e);
    message.insert(message.end(), eb, eb + sizeof(e));
    for (const GameSlot& s : g.slots) {
      FhsLobbyGamePlayerRecord p;
      p.table_id.Set(s.table_id);
      p.user_id.Set(s.user_id);
      p.status = s.status;
      p.unused = 0;
      const unsigned char* pb = reinterpret_cast<const unsigned char*>(&p);
      message.insert(message.end(), pb, pb + sizeof(p));
    }
  }
  Send(guid, message.data(), message.size());
}

// Once the size and the ids are right the client gets a result in every case, also when the game
// is refused, so that it is not left waiting.
void LobbyServer::HandleCreateGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyCreateGameMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_CREATE_GAME", "bad size");
  if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "LOBBY_CREATE_GAME", "not the sender's ids");
  FhsLobbyCreateGameResultMsg r;
  r.number = FHS_LOBBY_CREATE_GAME_RESULT;
  std::string name;
  const ScopeKey scope = ScopeOf(c.login);
  if (!TextField(m.name, &name) || name.empty()) {
    Refuse(c, "LOBBY_CREATE_GAME", "bad name");
    r.result = FHS_CREATE_GAME_REFUSED;
  } else if (GameOfCreator(scope, guid)) {
    Refuse(c, "LOBBY_CREATE_GAME", "already hosts a game");
    r.result = FHS_CREATE_GAME_REFUSED;
  } else if (static_cast<int>(games_[scope].size()) >= config_.max_games_per_scope) {
    Refuse(c, "LOBBY_CREATE_GAME", "too many games");
    r.result = FHS_CREATE_GAME_ERROR;
  } else {
    Game g;
    g.name = name;
    g.creator = guid;
    // The creator takes slot 0 with status 1. Slot 0 stays the creator's for the life of the game,
    // and RemovePlayerFromGames counts on that.
    g.slots.push_back(GameSlot{c.login.table_id, c.login.user_id, 1});
    games_[scope].push_back(g);
    r.result = FHS_CREATE_GAME_OK;
    LogAbout(c.address, "Game [%s] created by [%s].", name.c_str(), c.login.name.c_str());
  }
  Send(guid, &r, sizeof(r));
  // The creator gets its own result first, and the news of the changed list after it.
  if (r.result == FHS_CREATE_GAME_OK) GamesChanged(scope);
}

void LobbyServer::HandleUpdateGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyUpdateGameHeader h;
  if (!data || length < sizeof(h)) return Refuse(c, "LOBBY_UPDATE_GAME", "too short");
  memcpy(&h, data, sizeof(h));
  const size_t p = h.num_players.Get();
  // Clients read a games-list entry of more than 10 players as broken.
  if (p < 1 || p > 10 || length != sizeof(h) + p * sizeof(FhsLobbyGamePlayerRecord))
    return Refuse(c, "LOBBY_UPDATE_GAME", "bad size or player count");
  std::string name;
  if (!TextField(h.name, &name)) return Refuse(c, "LOBBY_UPDATE_GAME", "bad name");
  const ScopeKey scope = ScopeOf(c.login);
  Game* g = GameOfCreator(scope, guid);
  if (!g || g->name != name) return Refuse(c, "LOBBY_UPDATE_GAME", "not the creator of that game");
  // The new slots are gathered apart from the game, so an update refused half-way through leaves
  // the game as it was.
  std::vector<GameSlot> slots;
  for (size_t i = 0; i < p; i++) {
    FhsLobbyGamePlayerRecord r;
    memcpy(&r, data + sizeof(h) + i * sizeof(r), sizeof(r));
    const GameSlot s{r.table_id.Get(), r.user_id.Get(), r.status};
    // The first player must be the creator. Its status is not looked at, since it is set to 1
    // below in any case.
    if (i == 0) {
      if (!IsOwnIds(c, s.table_id, s.user_id)) return Refuse(c, "LOBBY_UPDATE_GAME", "the first player is not the creator");
    } else if (s.status < 1 || s.status > 10) {
      return Refuse(c, "LOBBY_UPDATE_GAME", "a status out of range");
    } else if (!FindInScope(scope, s.table_id, s.user_id)) {
      // A player who has just left stays out of the list.
      if (config_.verbose)
        LogAbout(c.address, "Update of [%s] names player %u:%u, who is not online.", name.c_str(), s.table_id,
                 s.user_id);
      continue;
    }
    bool twice = false;
    for (const GameSlot& o : slots) twice = twice || o.table_id == s.table_id;
    if (twice) return Refuse(c, "LOBBY_UPDATE_GAME", "a player appears twice");
    slots.push_back(s);
  }
  slots[0].status = 1;
  g->slots = slots;
  // A player the creator lists as connected whose join the server relayed
  // becomes one of the game's accepted players; one it no longer lists is
  // none.
  std::vector<MpNetGuid> accepted;
  for (size_t i = 1; i < slots.size(); i++) {
    const MpNetGuid* player = FindInScope(scope, slots[i].table_id, slots[i].user_id);
    if (!player) continue;
    // A player once accepted stays so while the creator lists it, whatever its status and even
    // after its join has lapsed. A new one needs the connected status and a join that is open now.
    // One dropped from the list has to join again.
    const bool was = std::find(g->accepted.begin(), g->accepted.end(), *player) != g->accepted.end();
    if (was || (slots[i].status == kSlotConnected && FindJoin(guid, *player))) accepted.push_back(*player);
  }
  g->accepted = accepted;
  GamesChanged(scope);
}

void LobbyServer::HandleEndGame(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyEndGameMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_END_GAME", "bad size");
  if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "LOBBY_END_GAME", "not the sender's ids");
  std::string name;
  const ScopeKey scope = ScopeOf(c.login);
  Game* g = GameOfCreator(scope, guid);
  if (!TextField(m.name, &name) || !g || g->name != name) return Refuse(c, "LOBBY_END_GAME", "not the creator of that game");
  LogAbout(c.address, "Game [%s] of [%s] ended.", name.c_str(), c.login.name.c_str());
  // No invitation or join of the creator may outlast its game, or it could let a player into the
  // creator's next one.
  CloseJoins(guid);
  std::vector<Game>& games = games_[scope];
  // g points into this same vector, which has not changed since the lookup, so the difference
  // gives the game's index. g is invalid afterwards.
  games.erase(games.begin() + (g - games.data()));
  if (games.empty()) games_.erase(scope);
  GamesChanged(scope);
}

// Ends the games the player created and takes it out of the others in its scope. RemoveLogin calls
// it after taking the player off the scope's list, so the message about changed games goes to
// those who remain.
void LobbyServer::RemovePlayerFromGames(const MpNetGuid& guid, const Login& l) {
  const ScopeKey scope = ScopeOf(l);
  auto it = games_.find(scope);
  if (it == games_.end()) return;
  std::vector<Game>& games = it->second;
  bool changed = false;
  for (size_t i = 0; i < games.size();) {
    Game& g = games[i];
    if (g.creator == guid) {
      LogAbout(connections_[guid].address, "Game [%s] of [%s] ended with its creator's login.", g.name.c_str(),
               l.name.c_str());
      // The next game moves into place i, so the loop goes on without counting up; otherwise that
      // game would be skipped.
      games.erase(games.begin() + static_cast<long>(i));
      changed = true;
      continue;
    }
    const size_t before = g.slots.size();
    // Starts behind slot 0, the creator's. There is one in every game, because HandleCreateGame
    // fills it and HandleUpdateGame refuses an update without players.
    g.slots.erase(std::remove_if(g.slots.begin() + 1, g.slots.end(),
                                 [&](const GameSlot& s) { return s.table_id == l.table_id; }),
                  g.slots.end());
    g.accepted.erase(std::remove(g.accepted.begin(), g.accepted.end(), guid), g.accepted.end());
    changed = changed || g.slots.size() != before;
    i++;
  }
  if (games.empty()) games_.erase(it);
  if (changed) GamesChanged(scope);
}

// ---- joins

LobbyServer::Join* LobbyServer::FindJoin(const MpNetGuid& creator, const MpNetGuid& player) {
  // The order of the key matters: the creator comes first. A join past its time counts as gone
  // even if Tick has not erased it yet: with a limit of 30 and its last step at 100, it is open at
  // 129.9 and not at 130.
  auto it = joins_.find(JoinKey(creator.g, player.g));
  return it == joins_.end() || now_ - it->second.last_step >= config_.join_seconds ? nullptr : &it->second;
}

const LobbyServer::Join* LobbyServer::FindJoin(const MpNetGuid& creator, const MpNetGuid& player) const {
  auto it = joins_.find(JoinKey(creator.g, player.g));
  return it == joins_.end() || now_ - it->second.last_step >= config_.join_seconds ? nullptr : &it->second;
}

void LobbyServer::OpenJoin(const MpNetGuid& creator, const MpNetGuid& player) {
  // Makes the join, or gives an existing one its full time again.
  joins_[JoinKey(creator.g, player.g)].last_step = now_;
}

void LobbyServer::CloseJoins(const MpNetGuid& guid) {
  for (auto it = joins_.begin(); it != joins_.end();)
    it = it->first.first == guid.g || it->first.second == guid.g ? joins_.erase(it) : std::next(it);
}

// Looks both ways round, because the caller need not know which of the two is the creator. It goes
// by the time passed in and not by now_.
bool LobbyServer::JoinIsOpen(const MpNetGuid& a, const MpNetGuid& b, double now) const {
  for (const JoinKey& k : {JoinKey(a.g, b.g), JoinKey(b.g, a.g)}) {
    auto it = joins_.find(k);
    if (it != joins_.end() && now - it->second.last_step < config_.join_seconds) return true;
  }
  return false;
}

void LobbyServer::HandleJoinRequest(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinRequestMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_REQUEST", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_REQUEST", "not the sender's ids");
  // Through the server only a game's creator invites.
  const ScopeKey scope = ScopeOf(c.login);
  // A player without a game of its own cannot invite; it reaches a creator with a forward, which
  // HandleJoinForward takes.
  if (m.from_host != 1 || !GameOfCreator(scope, guid)) return Refuse(c, "LOBBY_JOIN_REQUEST", "the sender hosts no game");
  const MpNetGuid* target = FindInScope(scope, m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_REQUEST", "no such player in the sender's scope");
  // The invitation starts the join between the creator and the player.
  OpenJoin(guid, *target);
  Send(*target, &m, sizeof(m));
}

void LobbyServer::HandleJoinResult(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinResultMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_RESULT", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_RESULT", "not the sender's ids");
  const MpNetGuid* target = FindInScope(ScopeOf(c.login), m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_RESULT", "no such player in the sender's scope");
  // A result answers a join between the two, and ends it.
  const MpNetGuid to = *target;
  // Either side may send the result, so the join is looked for both ways round. Without one, a
  // result from a player who was never invited would be passed on.
  if (!FindJoin(guid, to) && !FindJoin(to, guid)) return Refuse(c, "LOBBY_JOIN_RESULT", "no join between them");
  // Only one of the two keys need exist; erasing one that does not is harmless.
  joins_.erase(JoinKey(guid.g, to.g));
  joins_.erase(JoinKey(to.g, guid.g));
  Send(to, &m, sizeof(m));
}

void LobbyServer::HandleJoinForward(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinForwardMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "not the sender's ids");
  const ScopeKey scope = ScopeOf(c.login);
  const MpNetGuid* target = FindInScope(scope, m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "no such player in the sender's scope");
  const MpNetGuid to = *target;
  // Tests only the creator's side. A player who sends its forward again comes to the next case,
  // which renews the join, while a creator's forward does not lengthen it.
  if (FindJoin(guid, to)) {
    // A creator's forward within its join: relayed, the join unchanged.
  } else if (GameOfCreator(scope, to) && !GameOfCreator(scope, guid)) {
    // A player's forward to a game's creator is the player's join: it
    // starts the join (or keeps it open).
    OpenJoin(to, guid);
  } else {
    return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "no join between them");
  }
  // What the other side learns comes from the stored login and not from this message. It includes
  // net_ip and net_port, the address the server saw, beside those the client gave at login.
  const Login& l = c.login;
  FhsPeerJoinMsg p;
  memset(&p, 0, sizeof(p));
  p.number = FHS_PEER_JOIN_V6;
  p.sender_table_id.Set(l.table_id);
  p.sender_user_id.Set(l.user_id);
  MpsWriteText(p.net_ip, l.net_ip.c_str());
  p.net_port.Set(l.net_port);
  MpsWriteText(p.external_public_ip, l.external_ip.c_str());
  MpsWriteText(p.local_public_ip, l.local_public_ip.c_str());
  MpsWriteText(p.lan_ip, l.lan_ip.c_str());
  p.lan_port.Set(l.lan_port);
  MpsWriteText(p.stun_ip, l.stun_ip.c_str());
  p.stun_port.Set(l.stun_port);
  Send(to, &p, sizeof(p));
}

// ---- a started game
//
// The one interface between this start record and the web service's rule for
// ranked results is written down once, in the web service's results module
// (tools/fernhollow-web/fhweb/results.py, "Ranked games"): a lobby game
// starts once, every seat a human whose login this server verified as that
// account, the creator and every player it accepted each named in its seat;
// the service records it, and this server gives that game its id.

void LobbyServer::HandleGameStarted(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyGameStartedHeader h;
  if (!data || length < sizeof(h)) return Refuse(c, "LOBBY_GAME_STARTED", "too short");
  memcpy(&h, data, sizeof(h));
  if (h.count < 1 || h.count > MPS_MAX_GAME_PLAYERS || length != sizeof(h) + h.count * size_t(MPS_NAME_SIZE))
    return Refuse(c, "LOBBY_GAME_STARTED", "bad size or player count");
  std::string name;
  const ScopeKey scope = ScopeOf(c.login);
  Game* g = GameOfCreator(scope, guid);
  if (!TextField(h.name, &name) || !g || g->name != name)
    return Refuse(c, "LOBBY_GAME_STARTED", "not the creator of that game");
  const Login& host = c.login;
  if (!IsOnlineRoom(host.game_type)) return Refuse(c, "LOBBY_GAME_STARTED", "not an online room");
  // The mark is set near the end, once nothing more can fail here. A start turned down before
  // that, for a missing player say, can be reported again.
  if (g->start_recorded) return Refuse(c, "LOBBY_GAME_STARTED", "the game's start was recorded already");
  // Every player named must be a verified login of the scope: the creator,
  // or a player whose join the server relayed and the creator accepted.
  StartedGame started;
  nlohmann::json players = nlohmann::json::array();
  const std::vector<MpNetGuid>& members = scopes_[scope];
  for (int i = 0; i < h.count; i++) {
    std::string player;
    const char* slot = reinterpret_cast<const char*>(data + sizeof(h) + static_cast<size_t>(i) * MPS_NAME_SIZE);
    if (!TextField(slot, MPS_NAME_SIZE, &player)) return Refuse(c, "LOBBY_GAME_STARTED", "a name does not end in its slot");
    const MpNetGuid* who = nullptr;
    for (const MpNetGuid& m : members)
      if (connections_[m].login.name == player) who = &m;
    // Each test relies on the one before it: who is null only in the first case. The creator
    // itself needs no entry among the accepted players.
    const char* why = !who ? "a player who is not online"
                      : std::find(started.players.begin(), started.players.end(), *who) != started.players.end()
                          ? "a player named twice"
                      : !connections_[*who].login.verified ? "a player who is not verified"
                      : *who != guid && std::find(g->accepted.begin(), g->accepted.end(), *who) == g->accepted.end()
                          ? "a player who did not join through the lobby"
                          : nullptr;
    if (why) {
      LogAbout(c.address, "Game [%s] of [%s] started with %s ([%s]): it is not ranked.", name.c_str(),
               host.name.c_str(), why, player.c_str());
      // Counted here and not through Refuse, because the line above has already told the log why.
      counters_.refused++;
      return;
    }
    // players and accounts are filled side by side, so the same index is the same seat in both;
    // HandleGameConfirmed finds the account by it.
    started.players.push_back(*who);
    const Login& l = connections_[*who].login;
    started.accounts.emplace_back(l.account_id, l.name);
    players.push_back({{"id", l.account_id}, {"un", EngTextLatin1ToUtf8(l.name)}});
  }
  // Every player of the lobby game sits in it, the creator too: a start that
  // leaves one out is not the game they joined.
  std::vector<MpNetGuid> joined = g->accepted;
  // Together the two loops demand exactly the joined players. With A as creator and B and C
  // accepted, the list A, B, C passes; A, B fails here for want of C, and A, B, D failed above on
  // D.
  joined.push_back(guid);
  for (const MpNetGuid& m : joined) {
    if (std::find(started.players.begin(), started.players.end(), m) == started.players.end()) {
      LogAbout(c.address, "Game [%s] of [%s] started without its player [%s]: it is not ranked.", name.c_str(),
               host.name.c_str(), connections_[m].login.name.c_str());
      counters_.refused++;
      return;
    }
  }
  if (!accounts_) {
    LogAbout(c.address, "Game [%s] of [%s] started: no account service, it is not ranked.", name.c_str(),
             host.name.c_str());
    return;
  }
  started.gid = NewGameId();
  if (started.gid.empty()) {
    Log("Game [%s] of [%s] started: no game id could be made (getrandom), it is not ranked.", name.c_str(),
        host.name.c_str());
    return;
  }
  started.game_name = name;
  started.creator_name = host.name;
  started.host_table_id = host.table_id;
  started.creator = guid;
  // From now on a second report of this game is refused, whatever the web service answers.
  g->start_recorded = true;
  // The creator's word on the start; the others give theirs as they start.
  const nlohmann::json body = {{"gid", started.gid},
                               {"pr", EngTextLatin1ToUtf8(host.network_program)},
                               {"rn", EngTextLatin1ToUtf8(host.room)},
                               {"gt", host.game_type},
                               {"by", host.account_id},
                               {"players", players}};
  const std::uint64_t request = next_request_++;
  // The entry is how TakeAccountAnswers knows the answer to this request, so it is made before the
  // request goes out.
  started_[request] = started;
  // With replace, the JSON library puts a substitute character for bytes that are not valid UTF-8;
  // its default would throw an exception.
  accounts_->GameStarted(request, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// LOBBY_GAME_ID from a player of a recorded start, sent back as its game
// starts: that player's own word that it started the game the creator
// reported, passed on to the web service once.
void LobbyServer::HandleGameConfirmed(const MpNetGuid& guid, Connection& c, const unsigned char* data,
                                      size_t length) {
  FhsLobbyGameIdMsg m;
  if (!MpsReadExact(data, length, &m) || !MpsIsHex32(m.gid, sizeof(m.gid)) ||
      !MpsTextIsTerminated(m.name, sizeof(m.name)))
    return Refuse(c, "LOBBY_GAME_ID", "bad size or text");
  auto it = recorded_.find(m.gid);
  if (it == recorded_.end()) return Refuse(c, "LOBBY_GAME_ID", "no recorded start awaits that game id");
  RecordedStart& r = it->second;
  // A seat equal to the number of players means that the sender was not found among them, which
  // the test below uses.
  size_t seat = r.game.players.size();
  for (size_t i = 0; i < r.game.players.size(); i++)
    if (r.game.players[i] == guid) seat = i;
  if (seat == r.game.players.size() || r.confirmed[seat] || m.host_table_id.Get() != r.game.host_table_id ||
      r.game.game_name != m.name)
    return Refuse(c, "LOBBY_GAME_ID", "not a player of that game, or said already");
  // Set before the word is passed on, so a second message from the same player is refused and the
  // service hears from each player once.
  r.confirmed[seat] = true;
  if (accounts_) {
    const nlohmann::json body = {{"gid", r.game.gid},
                                 {"id", r.game.accounts[seat].first},
                                 {"un", EngTextLatin1ToUtf8(r.game.accounts[seat].second)}};
    accounts_->GameJoined(next_request_++, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  Log("Game [%s] of [%s]: [%s] confirmed its start.", r.game.game_name.c_str(), r.game.creator_name.c_str(),
      r.game.accounts[seat].second.c_str());
  // The last player's word ends the wait. r and it are invalid after the erase, which is why the
  // log line comes first.
  if (std::find(r.confirmed.begin(), r.confirmed.end(), false) == r.confirmed.end()) recorded_.erase(it);
}

void LobbyServer::GameRecorded(const LobbyAccountService::Answer& a) {
  // A copy, because the entry is erased on the next line while the game's data is needed to the
  // end.
  const StartedGame g = started_[a.request];
  started_.erase(a.request);
  if (!a.ok) {
    Log("Game [%s] of [%s] started, but the web service did not record it (%s): it is not ranked.",
        g.game_name.c_str(), g.creator_name.c_str(), a.why.c_str());
    return;
  }
  counters_.games_started++;
  Log("Game [%s] of [%s] started with %zu players: game id %s.", g.game_name.c_str(), g.creator_name.c_str(),
      g.players.size(), g.gid.c_str());
  RecordedStart& r = recorded_[g.gid];
  r.game = g;
  r.confirmed.assign(g.players.size(), false);
  // The creator's seat counts as confirmed from the start, since its report was its word. A game
  // of four therefore waits for three messages.
  for (size_t i = 0; i < g.players.size(); i++) r.confirmed[i] = g.players[i] == g.creator;
  // After this time Tick drops the entry, and a player who confirms later is refused.
  r.expiry = now_ + kStartConfirmSeconds;
  FhsLobbyGameIdMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOBBY_GAME_ID;
  m.host_table_id.Set(g.host_table_id);
  MpsWriteText(m.name, g.game_name.c_str());
  MpsWriteText(m.gid, g.gid.c_str());
  // The id goes to every player still logged in, the creator included. One who has logged out in
  // the meantime is passed over, and its seat stays unconfirmed.
  for (const MpNetGuid& p : g.players) {
    auto it = connections_.find(p);
    if (it != connections_.end() && it->second.state == 2) Send(p, &m, sizeof(m));
  }
}
