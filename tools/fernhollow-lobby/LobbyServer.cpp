#include "LobbyServer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A text slot of a received message as a string, when it ends inside its
// slot and holds only printable characters (bytes 32 and up, Latin-1).
bool TextField(const char* slot, size_t slot_size, std::string* out) {
  if (!MpsTextIsTerminated(slot, slot_size)) return false;
  const size_t n = strnlen(slot, slot_size);
  for (size_t i = 0; i < n; i++)
    if (static_cast<unsigned char>(slot[i]) < 32 || slot[i] == 127) return false;
  out->assign(slot, n);
  return true;
}
template <size_t N>
bool TextField(const char (&slot)[N], std::string* out) {
  return TextField(slot, N, out);
}

bool IsDottedAddressOrEmpty(const std::string& text) {
  if (text.empty()) return true;
  MpNetSystemAddress a;
  return a.FromString(text.c_str());
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

LobbyServer::LobbyServer(const LobbyServerConfig& config, LobbyServerTransport* transport, LogFunction log)
    : config_(config), transport_(transport), log_(std::move(log)) {}

void LobbyServer::Log(const char* fmt, ...) {
  if (!log_) return;
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  log_(line);
}

void LobbyServer::Refuse(const Connection& c, const char* what, const char* why) {
  counters_.refused++;
  char address[MPNET_ADDRESS_TEXT_SIZE];
  Log("Refused %s from %s [%s]: %s.", what, c.address.ToString(true, address, sizeof(address)),
      c.state == 2 ? c.login.name.c_str() : "not logged in", why);
}

bool LobbyServer::Send(const MpNetGuid& to, const void* data, size_t length) {
  counters_.sent++;
  return transport_ && transport_->Send(to, data, length);
}

LobbyServer::ScopeKey LobbyServer::ScopeOf(const Login& login) {
  ScopeKey key = login.network_program;
  key += '\n';
  key += login.room;
  key += '\n';
  key += static_cast<char>('0' + login.game_type % 100);
  return key;
}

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
  Connection& c = connections_[guid];
  // A GUID that connects again starts afresh: its old login ends first.
  if (c.state == 2) RemoveLogin(guid, c, "connected again");
  c = Connection();
  c.address = address;
  c.last_heard = now;
  c.budget = config_.messages_per_second * 2.0;
  c.budget_time = now;
  char text[MPNET_ADDRESS_TEXT_SIZE];
  if (config_.verbose) Log("Connection from %s.", address.ToString(true, text, sizeof(text)));
}

void LobbyServer::OnDisconnected(const MpNetGuid& guid, const char* why, double) {
  auto it = connections_.find(guid);
  if (it == connections_.end()) return;
  if (it->second.state == 2) RemoveLogin(guid, it->second, why);
  connections_.erase(it);
}

bool LobbyServer::TakeFromBudget(Connection& c, double now) {
  const double rate = config_.messages_per_second;
  c.budget = std::min(rate * 2.0, c.budget + (now - c.budget_time) * rate);
  c.budget_time = now;
  if (c.budget >= 1.0) {
    c.budget -= 1.0;
    return true;
  }
  counters_.refused++;
  if (now - c.last_budget_log >= 1.0) {
    c.last_budget_log = now;
    char text[MPNET_ADDRESS_TEXT_SIZE];
    Log("Too many messages from %s: dropping them.", c.address.ToString(true, text, sizeof(text)));
  }
  return false;
}

void LobbyServer::OnMessage(const MpNetGuid& guid, const MpNetSystemAddress&, const unsigned char* data,
                            size_t length, double now) {
  auto it = connections_.find(guid);
  if (it == connections_.end() || !data || length == 0) return;
  Connection& c = it->second;
  counters_.messages++;
  if (!TakeFromBudget(c, now)) return;
  c.last_heard = now;
  if (data[0] < ID_USER_PACKET_ENUM) return;
  const unsigned char number = static_cast<unsigned char>(data[0] - MPS_WIRE_OFFSET);
  // The handlers read, and relay, the message with byte 0 as its number.
  message_.assign(data, data + length);
  message_[0] = number;
  data = message_.data();
  if (config_.verbose) Log("Message %s (%zu bytes).", MpSystemGetFhServerMessageNumberAsString(number), length);
  switch (number) {
    case FHS_INIT_REQUEST:
      HandleInit(guid, c, data, length);
      return;
    case FHS_LOGIN_V6:
      if (c.state != 0) return Refuse(c, "LOGIN_V6", "already logged in or being checked");
      HandleLogin(guid, c, data, length, now);
      return;
    default:
      break;
  }
  if (c.state != 2) return Refuse(c, MpSystemGetFhServerMessageNumberAsString(number), "not logged in");
  HandleLoggedIn(guid, c, number, data, length, now);
}

// ---- login

void LobbyServer::HandleInit(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsInitMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "INIT_REQUEST", "bad size");
  m.number = FHS_INIT_RESPONSE;
  m.zero = 0;
  Send(guid, &m, sizeof(m));
}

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

void LobbyServer::HandleLogin(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length,
                              double now) {
  FhsLoginV6Msg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOGIN_V6", "bad size");
  const MpUserID user_id = m.user_id.Get();
  Login l;
  std::string empty;
  if (!TextField(m.program_name, &l.program_name) || !TextField(m.network_program_name, &l.network_program) ||
      !TextField(m.user_name, &l.name) || !TextField(m.room, &l.room) || !TextField(m.country_code, &l.country) ||
      !TextField(m.extra_user_info, &l.extra_info) || !TextField(m.empty_text, &empty) ||
      !TextField(m.external_public_ip, &l.external_ip) || !TextField(m.local_public_ip, &l.local_public_ip) ||
      !TextField(m.lan_ip, &l.lan_ip) || !TextField(m.stun_ip, &l.stun_ip) || !TextField(m.guid, &l.guid_text) ||
      !TextField(m.system_address, &l.system_address)) {
    Refuse(c, "LOGIN_V6", "a text does not end in its slot");
    return Reject(guid, user_id, FHS_REJECT_TEXT, "Invalid login request.");
  }
  if (user_id == 0 || user_id == MPS_SERVER_USER_ID || l.name.empty() || l.program_name.empty() ||
      l.network_program.empty() || l.country.size() > 2 ||
      !IsDottedAddressOrEmpty(l.external_ip) || !IsDottedAddressOrEmpty(l.local_public_ip) ||
      !IsDottedAddressOrEmpty(l.lan_ip) || !IsDottedAddressOrEmpty(l.stun_ip)) {
    Refuse(c, "LOGIN_V6", "a field is empty or malformed");
    return Reject(guid, user_id, FHS_REJECT_TEXT, "Invalid login request.");
  }
  // The sender's GUID is the peer layer's; the text must name the same one.
  MpNetGuid claimed;
  if (!claimed.FromString(l.guid_text.c_str()) || claimed != guid) {
    Refuse(c, "LOGIN_V6", "the GUID is not the sender's");
    return Reject(guid, user_id, FHS_REJECT_TEXT, "Invalid login request.");
  }
  const LobbyProgram* program = nullptr;
  for (const LobbyProgram& p : config_.programs)
    if (p.name == l.network_program) program = &p;
  if (!program) {
    Log("Login of [%s] for unknown game [%s] refused.", l.name.c_str(), l.network_program.c_str());
    return Reject(guid, user_id, FHS_REJECT_UNKNOWN_GAME, "");
  }
  if (m.version.Get() < program->min_version) {
    Log("Login of [%s] with version %u refused (at least %u).", l.name.c_str(), m.version.Get(),
        program->min_version);
    return Reject(guid, user_id, FHS_REJECT_OLD_VERSION, "");
  }
  l.game_type = m.game_type;
  if (l.game_type != 2 && l.game_type != 3 && l.game_type != 10 && !(l.game_type == 4 && config_.test_games)) {
    Log("Login of [%s] for game type %d refused.", l.name.c_str(), l.game_type);
    return Reject(guid, user_id, FHS_REJECT_TEXT, "This game type is not played on this server.");
  }
  for (const auto& other : connections_) {
    const Connection& o = other.second;
    if (o.state == 2 && SameName(o.login.name, l.name) && o.login.network_program == l.network_program) {
      Log("Login of [%s]: already logged in.", l.name.c_str());
      return Reject(guid, user_id, FHS_REJECT_ALREADY_IN, "");
    }
  }
  if (NumLogins() >= config_.max_logins) {
    Log("Login of [%s] refused: the server is full (%d).", l.name.c_str(), config_.max_logins);
    return Reject(guid, user_id, FHS_REJECT_TEXT, "The server is full. Please try again later.");
  }
  l.user_id = user_id;
  l.platform = m.platform;
  l.lan_port = m.port.Get();
  l.stun_port = m.stun_port.Get();
  l.system_port = m.system_port.Get();
  char ip[MPNET_ADDRESS_TEXT_SIZE];
  l.net_ip = c.address.ToString(false, ip, sizeof(ip));
  l.net_port = c.address.GetPort();
  c.login = l;
  FinishLogin(guid, c, now);
}

void LobbyServer::FinishLogin(const MpNetGuid& guid, Connection& c, double now) {
  Login& l = c.login;
  // The verified flag is the account service's to give; a login's own
  // claim is not taken.
  l.verified = 0;
  l.table_id = NewTableId();
  if (l.table_id == 0) {
    c.state = 0;
    return Reject(guid, l.user_id, FHS_REJECT_TEXT, "The server is full. Please try again later.");
  }
  table_ids_[l.table_id] = guid;
  c.state = 2;
  c.last_heard = now;
  c.next_keep_alive = now + config_.keep_alive_interval;
  counters_.logins++;

  // LOGIN_ACCEPTED with the news and the notice.
  std::vector<unsigned char> texts;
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
  Log("Login [%s] (%u:%u) from %s, game type %d, room [%s], %d online there.", l.name.c_str(), l.table_id,
      l.user_id, c.address.ToString(true, address, sizeof(address)), l.game_type, l.room.c_str(),
      static_cast<int>(scopes_[scope].size()) + 1);
  FhsPlayerRecord record;
  FillRecord(l, &record);
  record.number = FHS_PLAYER_JOINED;
  Broadcast(scope, &record, sizeof(record), nullptr);
  scopes_[scope].push_back(guid);
  if (!config_.welcome.empty()) SendSystemLine(guid, config_.welcome.c_str());
}

EngUInt16 LobbyServer::NewTableId() {
  for (int tries = 0; tries < 65535; tries++) {
    const EngUInt16 id = next_table_id_;
    next_table_id_ = static_cast<EngUInt16>(next_table_id_ == 65535 ? 1 : next_table_id_ + 1);
    if (table_ids_.find(id) == table_ids_.end()) return id;
  }
  return 0;
}

void LobbyServer::RemoveLogin(const MpNetGuid& guid, Connection& c, const char* why) {
  Login& l = c.login;
  const ScopeKey scope = ScopeOf(l);
  Log("Logout [%s] (%u:%u): %s.", l.name.c_str(), l.table_id, l.user_id, why);
  std::vector<MpNetGuid>& members = scopes_[scope];
  members.erase(std::remove(members.begin(), members.end(), guid), members.end());
  if (members.empty()) scopes_.erase(scope);
  RemovePlayerFromGames(guid, l);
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
  c.state = 0;
  c.login = Login();
}

void LobbyServer::Tick(double now) {
  std::vector<MpNetGuid> silent;
  for (auto& it : connections_) {
    Connection& c = it.second;
    if (now - c.last_heard > config_.silence_limit) {
      silent.push_back(it.first);
      continue;
    }
    if (c.state == 2 && now >= c.next_keep_alive) {
      c.next_keep_alive = now + config_.keep_alive_interval;
      FhsKeepAliveMsg k;
      k.number = FHS_KEEP_ALIVE;
      k.zero = 0;
      k.table_id.Set(c.login.table_id);
      k.user_id.Set(c.login.user_id);
      Send(it.first, &k, sizeof(k));
    }
  }
  for (const MpNetGuid& guid : silent) {
    auto it = connections_.find(guid);
    Connection& c = it->second;
    if (c.state == 2) {
      // The LOGOUT makes a client that still hears us log in again.
      FhsLogoutMsg m;
      m.number = FHS_LOGOUT_V3_TO_V6;
      m.zero = 0;
      m.table_id.Set(c.login.table_id);
      m.user_id.Set(c.login.user_id);
      Send(guid, &m, sizeof(m));
      RemoveLogin(guid, c, "no messages for too long");
    }
    if (transport_) transport_->Close(guid);
    connections_.erase(it);
  }
}

// ---- logged in

bool LobbyServer::IsOwnIds(const Connection& c, EngUInt16 table_id, MpUserID user_id) const {
  return c.state == 2 && c.login.table_id == table_id && c.login.user_id == user_id;
}

const MpNetGuid* LobbyServer::FindInScope(const ScopeKey& scope, EngUInt16 table_id, MpUserID user_id) const {
  auto t = table_ids_.find(table_id);
  if (t == table_ids_.end()) return nullptr;
  auto c = connections_.find(t->second);
  if (c == connections_.end() || c->second.state != 2 || c->second.login.user_id != user_id ||
      ScopeOf(c->second.login) != scope)
    return nullptr;
  return &c->first;
}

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
    default:
      return Refuse(c, MpSystemGetFhServerMessageNumberAsString(number), "not a message for the server");
  }
}

void LobbyServer::FillRecord(const Login& l, FhsPlayerRecord* r) const {
  memset(r, 0, sizeof(*r));
  r->table_id.Set(l.table_id);
  r->user_id.Set(l.user_id);
  MpsWriteText(r->name, l.name.c_str());
  MpsWriteText(r->country_code, l.country.c_str());
  MpsWriteText(r->extra_info, l.extra_info.c_str());
  r->platform = l.platform;
  MpsWriteText(r->net_ip, l.net_ip.c_str());
  r->net_port.Set(l.net_port);
  MpsWriteText(r->external_public_ip, l.external_ip.c_str());
  MpsWriteText(r->local_public_ip, l.local_public_ip.c_str());
  MpsWriteText(r->lan_ip, l.lan_ip.c_str());
  r->lan_port.Set(l.lan_port);
  MpsWriteText(r->stun_ip, l.stun_ip.c_str());
  r->stun_port.Set(l.stun_port);
  r->level.Set(l.level);
  r->verified = l.verified;
  MpsWriteText(r->extra_text, l.extra_text.c_str());
  MpsWriteText(r->guid, l.guid_text.c_str());
  MpsWriteText(r->system_address, l.system_address.c_str());
  r->system_port.Set(l.system_port);
}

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
    Log("List of [%s] asks for another scope [%s:%s:%d]: its own is listed.", c.login.name.c_str(), program.c_str(),
        room.c_str(), m.game_type);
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
  std::deque<double>& times = c.login.chat_times;
  while (!times.empty() && now - times.front() >= config_.chat_window) times.pop_front();
  if (static_cast<int>(times.size()) >= config_.chat_lines_per_window) {
    Refuse(c, "CHAT_TEXT", "too many lines");
    return SendSystemLine(guid, "You are sending chat lines too quickly. Please wait a moment.");
  }
  times.push_back(now);
  counters_.chat_lines++;
  if (config_.verbose) Log("Chat [%s]: %s", c.login.name.c_str(), text.c_str());
  MpsWriteText(m.text, text.c_str());
  Broadcast(ScopeOf(c.login), &m, sizeof(m), nullptr);
}

// ---- games

LobbyServer::Game* LobbyServer::GameOfCreator(const ScopeKey& scope, const MpNetGuid& creator) {
  auto it = games_.find(scope);
  if (it == games_.end()) return nullptr;
  for (Game& g : it->second)
    if (g.creator == creator) return &g;
  return nullptr;
}

void LobbyServer::GamesChanged(const ScopeKey& scope) {
  const unsigned char m = FHS_LOBBY_GAMES_UPDATED;
  Broadcast(scope, &m, 1, nullptr);
}

void LobbyServer::HandleGetGames(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyGetGamesListMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_GET_GAMES_LIST", "bad size");
  if (!IsOwnIds(c, m.table_id.Get(), m.user_id.Get())) return Refuse(c, "LOBBY_GET_GAMES_LIST", "not the sender's ids");
  static const std::vector<Game> kNone;
  auto it = games_.find(ScopeOf(c.login));
  const std::vector<Game>& games = it == games_.end() ? kNone : it->second;
  std::vector<unsigned char> message(sizeof(FhsLobbyGamesListHeader));
  FhsLobbyGamesListHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LOBBY_GAMES_LIST;
  h.count.Set(static_cast<EngUInt16>(games.size()));
  memcpy(message.data(), &h, sizeof(h));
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
    g.slots.push_back(GameSlot{c.login.table_id, c.login.user_id, 1});
    games_[scope].push_back(g);
    r.result = FHS_CREATE_GAME_OK;
    Log("Game [%s] created by [%s].", name.c_str(), c.login.name.c_str());
  }
  Send(guid, &r, sizeof(r));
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
  std::vector<GameSlot> slots;
  for (size_t i = 0; i < p; i++) {
    FhsLobbyGamePlayerRecord r;
    memcpy(&r, data + sizeof(h) + i * sizeof(r), sizeof(r));
    const GameSlot s{r.table_id.Get(), r.user_id.Get(), r.status};
    if (i == 0) {
      if (!IsOwnIds(c, s.table_id, s.user_id)) return Refuse(c, "LOBBY_UPDATE_GAME", "the first player is not the creator");
    } else if (s.status < 1 || s.status > 10) {
      return Refuse(c, "LOBBY_UPDATE_GAME", "a status out of range");
    } else if (!FindInScope(scope, s.table_id, s.user_id)) {
      // A player who has just left stays out of the list.
      if (config_.verbose) Log("Update of [%s] names player %u:%u, who is not online.", name.c_str(), s.table_id, s.user_id);
      continue;
    }
    bool twice = false;
    for (const GameSlot& o : slots) twice = twice || o.table_id == s.table_id;
    if (twice) return Refuse(c, "LOBBY_UPDATE_GAME", "a player appears twice");
    slots.push_back(s);
  }
  slots[0].status = 1;
  g->slots = slots;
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
  Log("Game [%s] of [%s] ended.", name.c_str(), c.login.name.c_str());
  std::vector<Game>& games = games_[scope];
  games.erase(games.begin() + (g - games.data()));
  if (games.empty()) games_.erase(scope);
  GamesChanged(scope);
}

void LobbyServer::RemovePlayerFromGames(const MpNetGuid& guid, const Login& l) {
  const ScopeKey scope = ScopeOf(l);
  auto it = games_.find(scope);
  if (it == games_.end()) return;
  std::vector<Game>& games = it->second;
  bool changed = false;
  for (size_t i = 0; i < games.size();) {
    Game& g = games[i];
    if (g.creator == guid) {
      Log("Game [%s] of [%s] ended with its creator's login.", g.name.c_str(), l.name.c_str());
      games.erase(games.begin() + static_cast<long>(i));
      changed = true;
      continue;
    }
    const size_t before = g.slots.size();
    g.slots.erase(std::remove_if(g.slots.begin() + 1, g.slots.end(),
                                 [&](const GameSlot& s) { return s.table_id == l.table_id; }),
                  g.slots.end());
    changed = changed || g.slots.size() != before;
    i++;
  }
  if (games.empty()) games_.erase(it);
  if (changed) GamesChanged(scope);
}

// ---- joins

void LobbyServer::HandleJoinRequest(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinRequestMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_REQUEST", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_REQUEST", "not the sender's ids");
  // Through the server only a game's creator invites.
  const ScopeKey scope = ScopeOf(c.login);
  if (m.from_host != 1 || !GameOfCreator(scope, guid)) return Refuse(c, "LOBBY_JOIN_REQUEST", "the sender hosts no game");
  const MpNetGuid* target = FindInScope(scope, m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_REQUEST", "no such player in the sender's scope");
  Send(*target, &m, sizeof(m));
}

void LobbyServer::HandleJoinResult(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinResultMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_RESULT", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_RESULT", "not the sender's ids");
  const MpNetGuid* target = FindInScope(ScopeOf(c.login), m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_RESULT", "no such player in the sender's scope");
  Send(*target, &m, sizeof(m));
}

void LobbyServer::HandleJoinForward(const MpNetGuid& guid, Connection& c, const unsigned char* data, size_t length) {
  FhsLobbyJoinForwardMsg m;
  if (!MpsReadExact(data, length, &m)) return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "bad size");
  if (!IsOwnIds(c, m.sender_table_id.Get(), m.sender_user_id.Get()))
    return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "not the sender's ids");
  const MpNetGuid* target = FindInScope(ScopeOf(c.login), m.target_table_id.Get(), m.target_user_id.Get());
  if (!target || *target == guid) return Refuse(c, "LOBBY_JOIN_FORWARD_V6", "no such player in the sender's scope");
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
  Send(*target, &p, sizeof(p));
}
