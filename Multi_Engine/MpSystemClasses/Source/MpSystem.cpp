/*
 * Keeps one player logged in at the lobby server over a peer connection: it checks the user's
 * record, connects, exchanges INIT, sends a ticket and LOGIN, and then takes in the server's
 * packets at each tick. ControlSetup must come before ControlLoginUser, and Tick must run
 * regularly afterwards, since it receives packets, notices a silent server and starts
 * reconnections. Incoming packets go from DoMessagesTick through TickProcessEvent to the handler
 * for their number, which is the wire byte less MPS_WIRE_OFFSET. state_, login_level_, connected_
 * and table_id_ together describe the login, and the logout functions reset them. Login and the
 * loading of the player list block while they wait.
 */
#include "MpSystem.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AccountRequests.h"
#include "AccountSession.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngInternet.h"
#include "EngMainClock.h"
#include "EngMiscSleep.h"
#include "MpNetNatPunchthrough.h"
#include "MpSystemHelloWatch.h"
#include "MpSystemJoinSearch.h"
#include "MpSystemServerSetting.h"
#include "Platform.h"

// These three hold dotted IPv4 text, at most 15 characters and a terminator; an empty string means
// the address is not known. The external one also serves as a cache: the web script is asked only
// while it is empty.
char mps_external_public_ip[16];
char mps_local_public_ip[16];
char mps_local_lan_ip[16];

namespace {

EngUInt16 mps_lobby_server_port = 0;  // 0: the settings file's port
std::atomic<char> mps_get_ip_debug{0};  // the address discovery's log lines
// Applied separately to the INIT answer and to the LOGIN answer, so one attempt can spend 8
// seconds connecting and then twice 6 seconds waiting.
const double kLoginWaitSeconds = 6.0;
const double kConnectWaitSeconds = 8.0;
// A failed relogin waits this long, and each further failure doubles the wait up to the maximum:
// 5, 10, 20, 40, 80, 80 seconds.
const double kReconnectFirstDelay = 5.0;
const double kReconnectMaxDelay = 80.0;

// Seconds on the steady clock, which does not jump when the system time is set. Only differences
// between two readings mean anything; the blocking waits use it so that the engine clock's speed
// does not change their length.
double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// True when the text ends inside its array and has at least min_length characters. strnlen gives
// size when it finds no terminator, so n < size proves that there is one: for a country code of
// size 3, "GB" passes and three unterminated bytes fail.
bool TextFits(const char* text, size_t size, size_t min_length) {
  const size_t n = strnlen(text, size);
  return n < size && n >= min_length;
}

}  // namespace

void MpSystemSetLobbyServerPort(EngUInt16 port) { mps_lobby_server_port = port; }

EngUInt16 MpSystemGetLobbyServerPort() {
  // A port of 0 cannot be chosen as an override; setting it returns to the port of the settings.
  return mps_lobby_server_port ? mps_lobby_server_port : MpSystemSettingsLobbyServerPort();
}

void MpSystemGetIpSetDebugLevel(char on) { mps_get_ip_debug.store(on); }

// Gives 1 for a private address, 2 for one of this machine's two loopback names when
// report_loopback is set, and 0 otherwise. A null or malformed text also gives 0, so 0 alone does
// not prove a valid public address.
char MpSystemIsIpOnLocalNetwork(const char* ip, char report_loopback) {
  in_addr a;
  if (!ip || inet_pton(AF_INET, ip, &a) != 1) return 0;
  // inet_pton leaves the address in network order; the range test is given it in host order.
  if (MpNatIsPrivateAddress(ntohl(a.s_addr))) return 1;
  // This machine's own names; other 127 addresses count as public, which
  // lets a loopback-only machine stand for one with a public address.
  if (strcmp(ip, "127.0.0.1") == 0 || strcmp(ip, "127.0.1.1") == 0) return report_loopback ? 2 : 0;
  return 0;
}

namespace {

// A line of the address discovery, logged only while its switch is on.
void IpNote(const char* func, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The switch is read first, so a silent run pays for no formatting.
void IpNote(const char* func, const char* fmt, ...) {
  if (!mps_get_ip_debug.load()) return;
  char text[DEBUG_FORMAT_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof(text), fmt, ap);
  va_end(ap);
  // The finished text goes through "%s" so that a percent sign in it, for instance from a web
  // reply, is not read as a format again.
  DebugNoteAlt(1, func, "%s", text);
}

// A GET of one of the lobby's web scripts into buffer; the reply's length,
// -1 when there was none.
long FetchLobbyScript(const char* path, char* buffer, EngUInt32 size, int time_out) {
  // The buffer is emptied before anything can fail, so callers may print it after a result of -1.
  // It must have room for at least one byte.
  char url[512];
  buffer[0] = 0;
  if (!DataMakeWebServiceUrl(path, url, sizeof(url))) return -1;
  EngUInt32 length = 0;
  if (EngInternetConnectAndReadURL(url, buffer, size, &length, nullptr, nullptr, time_out, 0) != 1) return -1;
  // A reply that fills the buffer loses its last byte to the terminator: with size 64 and length
  // 64 the zero goes to index 63. The value returned is still the reported length, so callers must
  // test it before they treat the text as complete.
  buffer[length < size ? length : size - 1] = 0;
  return static_cast<long>(length);
}

// The address under which the maker's web script sees this machine.
void FetchExternalAddress(char* out) {
  // out is written only when a well-formed address came back; after a failure it keeps what it
  // held, which leaves the cache empty and lets a later call ask again.
  char reply[64];
  const long n = FetchLobbyScript("cgi-bin/common/GetIPAddress.cgi", reply, sizeof(reply), 10);
  if (n < 0) {
    IpNote(__PRETTY_FUNCTION__, "IP> (Web) Could not get external public IP.");
    return;
  }
  if (n >= 7 && n <= 16) {
    size_t len = strnlen(reply, sizeof(reply));
    while (len && (reply[len - 1] == '\n' || reply[len - 1] == '\r')) reply[--len] = 0;
    // The length is tested again after the line end is removed: 16 characters without a line end
    // pass the first test but would not fit the 16 bytes of out with their terminator.
    if (len <= 15 && MpSystem_IsIpAddressValid(reply, 1)) {
      snprintf(out, 16, "%s", reply);
      IpNote(__PRETTY_FUNCTION__, "IP> (Web) Got external public IP [%s].", out);
      return;
    }
  }
  IpNote(__PRETTY_FUNCTION__, "IP> (Web) Got invalid external public IP [%s].", reply);
}

}  // namespace

// Gives 0 with the address in out, 1 when the reply is null or its length is outside 7 to 16, and
// 2 when it holds anything but digits and dots. out is empty after 1 and 2. ServerAddressFallback
// picks its error text by this number.
int MpSystemReadServerAddressReply(const char* reply, long length, char* out) {
  out[0] = 0;
  if (!reply || length < 7 || length > 16) return 1;
  char text[17];
  // The precision limits the copy to length bytes, so the reply need not be terminated there; 16
  // characters and the terminator fill the 17 bytes.
  snprintf(text, sizeof(text), "%.*s", static_cast<int>(length), reply);
  size_t n = strnlen(text, sizeof(text));
  if (n && text[n - 1] == '\n') text[--n] = 0;
  if (!n || n > 15 || strspn(text, "0123456789.") != n) return 2;
  snprintf(out, 16, "%s", text);
  return 0;
}

// Each pointer may be null when that address is not wanted; the others must have room for 16
// bytes. The external address comes from the cache or the web script, the other two from this
// machine's interfaces. True when at least one wanted address was found.
bool MpSystemGetIpAddresses(char* external_ip, char* local_public_ip, char* lan_ip) {
  // The web request blocks, so it is made only when the caller wants the external address and none
  // is cached.
  if (external_ip && !mps_external_public_ip[0]) FetchExternalAddress(mps_external_public_ip);
  // An external address on the LAN or this machine's own is no use to others.
  if (mps_external_public_ip[0] && MpSystemIsIpOnLocalNetwork(mps_external_public_ip, 1)) {
    IpNote(__PRETTY_FUNCTION__, "IP> External public IP [%s] is on LAN - not using it.", mps_external_public_ip);
    // Emptying the cache also means that the next call asks the web script again.
    mps_external_public_ip[0] = 0;
  }
  // The login passes the cache itself as external_ip; copying a buffer onto itself with snprintf
  // is undefined, hence the pointer comparison.
  if (external_ip && external_ip != mps_external_public_ip) snprintf(external_ip, 16, "%s", mps_external_public_ip);
  if (local_public_ip) local_public_ip[0] = 0;
  if (lan_ip) lan_ip[0] = 0;
  ifaddrs* list = nullptr;
  // Without the interface list only the external address can count as found; the other two were
  // already emptied.
  if (getifaddrs(&list) != 0) return external_ip && external_ip[0];
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, which must be tested before the family
    // is read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof(text))) continue;
    // Loopback addresses reported as kind 2 match neither test below and are passed over. For each
    // kind the first interface found wins, because the target must still be empty.
    const char kind = MpSystemIsIpOnLocalNetwork(text, 1);
    if (kind == 1 && lan_ip && !lan_ip[0]) snprintf(lan_ip, 16, "%s", text);
    if (kind == 0 && local_public_ip && !local_public_ip[0]) snprintf(local_public_ip, 16, "%s", text);
  }
  freeifaddrs(list);
  return (external_ip && external_ip[0]) || (local_public_ip && local_public_ip[0]) || (lan_ip && lan_ip[0]);
}

// An absent or empty name becomes "MpS"; a long one is cut to fit name_.
MpSystem::MpSystem(const char* name, char debug_level) : debug_level_(debug_level) {
  snprintf(name_, sizeof(name_), "%s", name && name[0] ? name : "MpS");
  memset(&login_msg_, 0, sizeof(login_msg_));
  news_[0] = 0;
  for (char* n : notice_) n[0] = 0;
  MpBaseResetPeer(&peer_);
  MpBaseResetGuid(&server_guid_);
  last_error_[0] = 0;
  status_text_[0] = 0;
  ClearListOfPlayersOnline();
  // ControlResetVars and CloseStrangers use these two objects without testing them, so both must
  // exist from construction on.
  search_.reset(new MpSystemJoinSearch(name_, nullptr, this));
  strangers_.reset(new MpSystemHelloWatch("Lobby"));
  LobbyInitVars();
}

// A full logout with its LOGOUT message is made only for a finished login. The two calls after it
// run in any case and clear up a lobby or a peer left without one.
MpSystem::~MpSystem() {
  if (ControlIsUserLoggedIn()) LogoutAtFernhollowServer(1, 1);
  LobbyExit(0);
  RemovePeersAfterLogout(0, 1);
}

// Replaces the previous text and cuts what does not fit. An empty last_error_ stands for "no error
// yet", which GetListOfPlayersOnline relies on when it chooses its own message.
void MpSystem::SetError(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(last_error_, sizeof(last_error_), fmt, ap);
  va_end(ap);
}

// Keeps the caller's record by pointer, not a copy: it must outlive this object's use of it, and
// later steps write to it (the player range, valid, the server's address).
char MpSystem::ControlSetup(MpSystemUserInfoP* pinfo) {
  MpSystemUserInfo* info = pinfo ? *pinfo : nullptr;
  const char* error = nullptr;
  if (!info) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The checks form one chain, so only the first missing field is reported.
  if (!info->program_name[0])
    error = "No login program name";
  else if (!(info->version > 0))
    error = "No login version";
  else if (!info->network_program_name[0])
    error = "No net program name";
  else if (!info->user_name[0])
    error = "No user name";
  else if (!info->user_id)
    error = "No user id";
  else if (!info->country_code[0])
    error = "No user country code";
  else if (!info->port)
    error = "No login port num";
  if (error) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", error);
    return 0;
  }
  info_ = info;
  // Both numbers 0 stand for the default of 2 to 2. Otherwise the minimum must be 1 to 10 and the
  // maximum at least 2, at least the minimum and at most 10: [1,2] passes, while [1,1] and [0,4]
  // are refused.
  if (info->min_players == 0 && info->max_players == 0) {
    info->min_players = info->max_players = 2;
  } else if (info->min_players < 1 || info->min_players > 10 || info->max_players < info->min_players ||
             info->max_players < 2 || info->max_players > 10) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players specified: [%d,%d]", info->min_players, info->max_players);
    return 0;
  }
  // Set last, after all the checks; LoginAtFernhollowServer refuses a record without it.
  info->valid = 1;
  return 1;
}

MpSystemUserInfo* MpSystem::GetUserInfo(char report) const {
  if (!info_ && report) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return info_;
}

const char* MpSystem::GetStateAsString(int state) {
  // The index is the state's number, so the order here must follow the numbering of the states.
  static const char* const kNames[] = {"State: UNSET",   "State: DISCONNECTED",         "State: LOGGING_IN",
                                       "State: IDLE",    "State: GETTING_PLAYERS_LIST", "State: DONE_GETTING_PLAYERS_LIST"};
  return state >= 0 && state <= 5 ? kNames[state] : "?";
}

// connected_ is set when LOGIN_ACCEPTED arrives, but the peer can fail later without clearing it
// at once, so both are asked.
bool MpSystem::IsUserLoggedIn() const { return connected_ && PeerWorks(); }

// Stricter than IsUserLoggedIn: login_level_ reaches 2 only at the end of ControlLoginUser, so a
// login whose answer has just come in does not count yet.
bool MpSystem::ControlIsUserLoggedIn() const { return info_ && login_level_ > 1 && IsUserLoggedIn(); }

// A clock set from outside replaces the steady clock. The time of the last contact and the silence
// test in Tick both read it here, so their difference stays on one clock.
double MpSystem::SilenceRealNow() const { return silence_real_clock_ ? silence_real_clock_() : RealSeconds(); }

// Notes the contact on the engine clock and on the real clock, because Tick calls the server
// silent only when both differences are too long.
void MpSystem::UpdateKeepAliveTime() {
  last_server_contact_ = EngMainUpdateCurrentTime();
  real_last_contact_ = SilenceRealNow();
  if (debug_level_ >= 1) DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > Updated last keep alive time (%.1f)", name_,
                                      last_server_contact_);
}

// data must be writable: byte 0 is changed for the sending and put back afterwards. Its value must
// lie between MPBASE_FIRST_MSG_NUM and MPBASE_LAST_MSG_NUM, without the wire offset. False means
// that nothing was sent.
bool MpSystem::SendMessageToFhServer(void* data, size_t length) {
  if (!PeerWorks()) return false;
  if (!data || length == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  unsigned char* bytes = static_cast<unsigned char*>(data);
  if (bytes[0] < MPBASE_FIRST_MSG_NUM || bytes[0] > MPBASE_LAST_MSG_NUM) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad msg num %d.", bytes[0]);
    return false;
  }
  // The offset moves the number into the range of the user packets, away from the layer's own
  // identifiers; the receiving side subtracts it again.
  bytes[0] = static_cast<unsigned char>(bytes[0] + MPS_WIRE_OFFSET);
  // All messages to the server share ordering channel 0, so they arrive in the order they were
  // sent; the login relies on this for the ticket and LOGIN. Send reports failure as 0.
  const bool sent = peer_.net->Send(reinterpret_cast<const char*>(bytes), static_cast<int>(length), HIGH_PRIORITY,
                                    RELIABLE_ORDERED, 0, server_guid_) != 0;
  bytes[0] = static_cast<unsigned char>(bytes[0] - MPS_WIRE_OFFSET);
  if (!sent) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send message", name_);
  return sent;
}

// ---- login

bool MpSystem::ControlLoginUser(char) {
  if (!info_) {
    SetError("MPSC is not setup");
    return false;
  }
  // Being logged in already counts as success, although a text is left in last_error_.
  if (login_level_ > 1) {
    SetError("The user is already logged in");
    return true;
  }
  // A login in progress or a state left from a session stops here; ControlResetVars is what brings
  // the state back to DISCONNECTED.
  if (state_ != MPS_STATE_DISCONNECTED) {
    SetError("State is: %d", state_);
    return false;
  }
  state_ = MPS_STATE_LOGGING_IN;
  login_level_ = 0;
  last_error_[0] = 0;
  version_too_old_ = 0;
  has_news_ = false;
  notice_kind_ = 0;
  // Up to three attempts. An attempt that could not connect may change the server's address in the
  // user's record, so the next one can go to another address.
  for (int attempt = 1; attempt <= 3; attempt++) {
    last_login_table_id_ = IsAborted() ? 0 : LoginAtFernhollowServer();
    if (last_login_table_id_) break;
    // login_attempts_ counts the attempts that had a working peer, and a rejection by the server
    // sets it back to 0. A value below 1 after a failure therefore means that another attempt
    // would not help, and the loop ends early.
    if (attempt == 3 || login_attempts_ < 1 || !info_ || IsAborted()) {
      state_ = MPS_STATE_DISCONNECTED;
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s: Login Failed: %s", name_, last_error_);
      return false;
    }
  }
  table_id_ = last_login_table_id_;
  state_ = MPS_STATE_IDLE;
  // From here on ControlIsUserLoggedIn is true; the punch-through and the player's details are
  // started only after that.
  login_level_ = 2;
  // The old list belongs to an earlier login; IsAtRest stays false until GetListOfPlayersOnline
  // has succeeded again.
  players_loaded_ = false;
  next_players_list_time_ = 0;
  StartNatPunchthrough();
  SendPlayersDetails();
  return true;
}

// Makes one attempt and gives the table id, or 0 with a reason in last_error_. The steps run in a
// fixed order: STUN query, peer, connection, INIT exchange, own addresses, ticket, LOGIN. Once the
// peer exists, each failure calls RemovePeersAfterLogout, because the next attempt refuses to
// start while a peer or a server GUID is left.
EngUInt16 MpSystem::LoginAtFernhollowServer() {
  SetError("Unknown Error");
  MpSystemUserInfo* u = info_;
  // The sizes are those of the record's arrays, terminator included. Only the room may be empty,
  // but it too must be terminated.
  if (!u || !u->valid || !u->game_type || !TextFits(u->program_name, 32, 1) ||
      !TextFits(u->network_program_name, 32, 1) || !TextFits(u->user_name, 64, 1) || !TextFits(u->room, 64, 0) ||
      !TextFits(u->country_code, 3, 1) || !u->server_ip || !u->user_id || u->port < 1024) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid Parameters", name_);
    SetError("Internal Error (BP)");
    return 0;
  }
  // The terminator is forced before the text is read. An empty address is replaced in the user's
  // record itself, so later attempts see the settings' address there too.
  u->server_ip->ip[sizeof(u->server_ip->ip) - 1] = 0;
  if (!u->server_ip->ip[0]) snprintf(u->server_ip->ip, sizeof(u->server_ip->ip), "%s", MpSystemSettingsLobbyServerAddress());
  if (!MpBaseHasBeenInitialised()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) MpBase not init'd", name_);
    SetError("Internal Error (MPB)");
    return 0;
  }
  if (PeerWorks() || MpBaseIsGuidOk(&server_guid_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) MpSystem already setup", name_);
    SetError("Internal Error (AS)");
    return 0;
  }
  // The query is given the port that the peer is about to take, so it must be over before
  // MpBaseSetupPeer.
  LoginQueryStun(u->port);
  // The query takes time, in which the user's record may have been taken away or a logout asked
  // for.
  if (!info_ || IsAborted()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No info anymore (STUN)", name_);
    if (IsAborted()) SetError("The login was given up.");
    return 0;
  }
  if (!MpBaseSetupPeer(&peer_, u->port, MPS_PEER_CONNECTIONS)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Could not create host - retrying ...", name_);
    // One second gives a port that is still held the chance to come free; a wanted logout cuts the
    // wait short.
    const double end = RealSeconds() + 1.0;
    while (KeepWaiting(end)) EngMiscCallPlatformSleepFunc(0.01);
    if (IsAborted() || !MpBaseSetupPeer(&peer_, u->port, MPS_PEER_CONNECTIONS)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Host is not ok.", name_);
      SetError("Could not create local server.\n\nTry disabling your firewall and/or changing the network port "
               "number.");
      return 0;
    }
  }
  // Counted only now that a peer exists. ServerAddressFallback chooses the next address by this
  // number.
  login_attempts_++;
  // The global buffers are passed as the targets: the two interface addresses are read afresh,
  // while a known external address is kept.
  MpSystemGetIpAddresses(mps_external_public_ip, mps_local_public_ip, mps_local_lan_ip);

  MpBaseAddress server;
  MpBaseResetAddress(&server);
  MpBaseSetAddressIP(&server, u->server_ip->ip);
  MpBaseSetAddressPort(&server, MpSystemGetLobbyServerPort(), 0);
  if (!MpBaseConnectPeer(&peer_, &server) || !WaitForConnection()) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > Did not get connection on try %d.", name_,
                 EngMainUpdateCurrentTime(), login_attempts_);
    SetError("No connection to the server.");
    // The fallback may put a more exact error text in place of the one above. After a wanted
    // logout there is no next attempt to prepare for.
    if (!IsAborted()) ServerAddressFallback();
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  // The server must answer with the same user id before anything else is sent to it.
  FhsInitMsg init;
  init.number = FHS_INIT_REQUEST;
  init.zero = 0;
  init.user_id.Set(u->user_id);
  if (!SendMessageToFhServer(&init, sizeof(init))) {
    SetError("Problem communicating with the Fernhollow Server (IR).");
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  if (!WaitForInitResponse()) {
    SetError("No reponse received from the server.");
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  // A second look, for an interface that came up while the connection was being made. Any one of
  // the three addresses is enough to go on.
  if (!mps_local_lan_ip[0] && !mps_local_public_ip[0])
    MpSystemGetIpAddresses(mps_external_public_ip, mps_local_public_ip, mps_local_lan_ip);
  if (!mps_local_public_ip[0] && !mps_external_public_ip[0] && !mps_local_lan_ip[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No local IPs", name_);
    SetError("Your local IP address could not be retrieved.");
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  char guid[MPS_GUID_TEXT_SIZE], own[MPNET_ADDRESS_TEXT_SIZE] = "";
  const MpNetGuid me = peer_.net->GetMyGUID();
  me.ToString(guid, sizeof(guid));
  const MpNetSystemAddress own_address = peer_.net->GetMyBoundAddress();
  // Written without the port, which travels in a field of its own; FillEntry puts the two together
  // again on the receiving side.
  own_address.ToString(false, own, sizeof(own));
  char stun_ip[16];
  EngUInt16 stun_port = 0;
  MpSystemGetStunAddress(stun_ip, &stun_port);
  MpsLoginV6Fields f;
  f.game_type = static_cast<unsigned char>(u->game_type);
  f.program_name = u->program_name;
  f.network_program_name = u->network_program_name;
  f.platform = PlatformGetCurrentPlatform();
  f.version = u->version;
  f.user_id = u->user_id;
  f.user_name = u->user_name;
  f.room = u->room;
  f.country_code = u->country_code;
  f.port = u->port;
  f.external_public_ip = mps_external_public_ip;
  f.local_public_ip = mps_local_public_ip;
  f.lan_ip = mps_local_lan_ip;
  f.stun_ip = stun_ip;
  f.stun_port = stun_port;
  f.extra_user_info = u->extra_user_info;
  f.verified = static_cast<unsigned char>(u->verified);
  f.guid = guid;
  f.system_address = own;
  f.system_port = own_address.GetPort();
  f.load_count = u->load_count;
  MpsBuildLoginV6(f, &login_msg_);
  if (debug_level_ >= 1)
    DebugInfoAlt(__PRETTY_FUNCTION__,
                 "%s:MpS %.2f > Sending LOGIN request message to FHServer (game: %s (%s), name: %s:%u, IPS:[ %s, %s, "
                 "%s :%u ], stun: %s:%u)",
                 name_, EngMainUpdateCurrentTime(), u->program_name, u->network_program_name, u->user_name,
                 u->user_id, mps_external_public_ip, mps_local_public_ip, mps_local_lan_ip, u->port, stun_ip,
                 stun_port);
  // For game types 2, 3 and 4 a missing ticket ends the login; for the others the login goes on
  // without one.
  const bool online = u->game_type == 2 || u->game_type == 3 || u->game_type == 4;
  // The ticket must go before LOGIN: both use the same ordered channel, so the server already has
  // it when it reads LOGIN.
  if (!SendLoginTicket(online)) {
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  // Sending writes to byte 0 of the message, so a copy is sent and login_msg_ keeps its plain
  // number throughout.
  FhsLoginV6Msg copy = login_msg_;
  if (!SendMessageToFhServer(&copy, sizeof(copy))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send LOGIN message", name_);
    SetError("Problem communicating with the Fernhollow Server (LI).");
    RemovePeersAfterLogout(1, 1);
    return 0;
  }
  const EngUInt16 table_id = WaitForLoginAnswer(kLoginWaitSeconds);
  if (!table_id) RemovePeersAfterLogout(1, 1);
  return table_id;
}

// True means that the login may go on, not that a ticket was sent: without required, a missing
// ticket is accepted. A ticket that was obtained but could not be sent ends the login in either
// case.
bool MpSystem::SendLoginTicket(bool required) {
  static_assert(static_cast<int>(MPS_TICKET_SIZE) == static_cast<int>(ACCOUNT_LOBBY_TICKET_SIZE),
                "a lobby ticket fits the message");
  FhsLoginTicketMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOGIN_TICKET;
  if (!required && !ticket_source_) {
    // A private room: a ticket when the player's account is signed in.
    char token[ACCOUNT_SESSION_TOKEN_LENGTH + 1];
    // The token itself is not used; a failed copy shows that no account is signed in, and then no
    // ticket is asked for.
    if (!AccountSessionCopyToken(info_->user_name, token, sizeof(token))) return true;
  }
  const bool got = ticket_source_ ? ticket_source_(ticket_source_context_, info_->user_name, m.ticket)
                                  : Account_GetLobbyTicket(info_->user_name, m.ticket) != 0;
  // The text is checked whichever source it came from, and a malformed ticket is treated like a
  // missing one.
  if (!got || !MpsIsTicketText(m.ticket, sizeof(m.ticket))) {
    if (!required) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) No lobby ticket for [%s]: logging in unverified.", name_,
                   info_->user_name);
      return true;
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No lobby ticket for [%s].", name_, info_->user_name);
    SetError("Your account could not be checked. Please sign in again.");
    return false;
  }
  if (!SendMessageToFhServer(&m, sizeof(m))) {
    SetError("Problem communicating with the Fernhollow Server (LI).");
    return false;
  }
  return true;
}

// The common condition of the blocking waits, with end on the clock of RealSeconds. It turns false
// at the end time, but also at once when a logout was asked for, and only then does it set an
// error text.
bool MpSystem::KeepWaiting(double end) {
  if (IsAborted()) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Wait given up for a logout.", name_);
    SetError("The login was given up.");
    return false;
  }
  return RealSeconds() < end;
}

// Waits up to 8 seconds for the result of the connection attempt. Packets other than the results
// tested here are dropped, and those still queued after a result are left for the next wait.
bool MpSystem::WaitForConnection() {
  const double end = RealSeconds() + kConnectWaitSeconds;
  while (KeepWaiting(end)) {
    while (MpNetPacket* p = peer_.net->Receive()) {
      const unsigned char id = p->data[0];
      // Copied out first, because the packet's data is valid only until it is given back.
      const MpNetGuid from = p->guid;
      MpNetPeer::DeallocatePacket(p);
      if (id == ID_CONNECTION_REQUEST_ACCEPTED) {
        // SendMessageToFhServer addresses its messages to this GUID, and TickProcessEvent knows
        // the server's lobby messages by it.
        server_guid_ = from;
        return true;
      }
      if (id == ID_CONNECTION_ATTEMPT_FAILED || id == ID_NO_FREE_INCOMING_CONNECTIONS ||
          id == ID_ALREADY_CONNECTED)
        return false;
    }
    EngMiscCallPlatformSleepFunc(0.01);
  }
  return false;
}

bool MpSystem::WaitForInitResponse() {
  const double end = RealSeconds() + kLoginWaitSeconds;
  while (KeepWaiting(end)) {
    while (MpNetPacket* p = peer_.net->Receive()) {
      const unsigned char id = p->data[0];
      const size_t length = p->length;
      FhsInitMsg m;
      // The message is copied out before the packet is given back. ok is false when the length is
      // not that of an INIT message.
      const bool ok = MpsReadExact(p->data, length, &m);
      MpNetPeer::DeallocatePacket(p);
      // The layer's own packets are passed over, a lost connection included, so that case ends
      // this wait by its time-out.
      if (id < ID_USER_PACKET_ENUM) continue;
      if (id == FHS_INIT_RESPONSE + MPS_WIRE_OFFSET && ok) {
        if (m.user_id.Get() == info_->user_id) {
          DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > Received INIT_RESPONSE from FhServer [id: %u]", name_,
                       EngMainUpdateCurrentTime(), m.user_id.Get());
          return true;
        }
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Received unexpected INIT_RESPONSE to %u", name_, m.user_id.Get());
        // An answer meant for another user id does not end the wait; the right one may still
        // follow.
        continue;
      }
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got unexpected messeage (IR): %d [%lu]", name_, id - MPS_WIRE_OFFSET,
                    static_cast<unsigned long>(length));
    }
    EngMiscCallPlatformSleepFunc(0.01);
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > Timeout while waiting for init response.", name_,
               EngMainUpdateCurrentTime());
  return false;
}

// Gives the table id after LOGIN_ACCEPTED, and 0 after a rejection, a time-out or a wanted logout.
// Messages of the wrong length or for another user are logged and the wait goes on.
EngUInt16 MpSystem::WaitForLoginAnswer(double seconds) {
  const double end = RealSeconds() + seconds;
  std::vector<unsigned char> data;
  while (KeepWaiting(end)) {
    while (MpNetPacket* p = peer_.net->Receive()) {
      const unsigned char id = p->data[0];
      // The copy lets the packet go back at once and byte 0 be changed to the plain message
      // number.
      data.assign(p->data, p->data + p->length);
      MpNetPeer::DeallocatePacket(p);
      if (id < ID_USER_PACKET_ENUM) continue;
      data[0] = static_cast<unsigned char>(id - MPS_WIRE_OFFSET);
      // LOGIN_ACCEPTED varies in length because of its news and notice. The fixed part must be
      // there before the reader can work out the full length, which it then compares with the size
      // received.
      if (data[0] == FHS_LOGIN_ACCEPTED && data.size() >= sizeof(FhsLoginAcceptedMsg)) {
        MpsLoginAccepted a;
        size_t expected = 0;
        if (!MpsReadLoginAccepted(data.data(), data.size(), &a, &expected)) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) LOGIN_ACCEPTED has bad length (%d != %d)", name_,
                        static_cast<int>(data.size()), static_cast<int>(expected));
          continue;
        }
        has_news_ = a.has_news;
        snprintf(news_, sizeof(news_), "%s", a.news);
        if (a.news_problem) DebugErrorAlt(__PRETTY_FUNCTION__, "Problem in news.");
        if (a.notice_problem) DebugErrorAlt(__PRETTY_FUNCTION__, "Problem in custom message.");
        notice_kind_ = a.has_notice ? a.notice_kind : 0;
        for (int i = 0; i < 3; i++) snprintf(notice_[i], sizeof(notice_[i]), "%s", a.notice[i]);
        if (a.user_id != info_->user_id) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Received unexpected LOGIN_ACCEPTED to %d", name_, a.user_id);
          continue;
        }
        // 0 is this function's sign of failure, so it cannot serve as a table id. login_attempts_
        // is not reset here, and ControlLoginUser may therefore try again.
        if (!a.table_id) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got a zero table id", name_);
          SetError("Invalid result returned from the server");
          return 0;
        }
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > Got LOGIN_ACCEPTED from FhServer [we are %u:%u]", name_,
                     EngMainUpdateCurrentTime(), a.table_id, a.user_id);
        // The server answered, so the count behind the address fallback starts over for the next
        // login.
        login_attempts_ = 0;
        connected_ = 1;
        UpdateKeepAliveTime();
        table_id_ = a.table_id;
        return a.table_id;
      }
      if (data[0] == FHS_LOGIN_REJECTED && data.size() == sizeof(FhsLoginRejectedMsg)) {
        FhsLoginRejectedMsg r;
        memcpy(&r, data.data(), sizeof(r));
        if (r.user_id.Get() != info_->user_id) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Received unexpected LOGIN_REJECTED to %u", name_, r.user_id.Get());
          continue;
        }
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > Received LOGIN_REJECTED ", name_,
                     EngMainUpdateCurrentTime());
        // The zero tells ControlLoginUser that the server has decided, which ends its loop instead
        // of repeating a refused login.
        login_attempts_ = 0;
        switch (r.reason) {
          case FHS_REJECT_UNKNOWN_GAME:
            SetError("Unknown game specified.");
            break;
          case FHS_REJECT_OLD_VERSION:
            SetError("Your version of the game is too old.");
            version_too_old_ = 1;
            break;
          case FHS_REJECT_TEXT: {
            char text[128];
            // The server's text is copied into a terminated buffer first and then passed through
            // "%s", so percent signs in it stay plain characters.
            MpsReadText(text, sizeof(text), r.text, sizeof(r.text));
            SetError("%s", text);
            break;
          }
          case FHS_REJECT_ALREADY_IN:
            SetError("You are already logged in.");
            break;
          default:
            SetError("The server refused your login request.");
            break;
        }
        return 0;
      }
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got unexpected messeage (LI): %d [%lu]", name_, data[0],
                    static_cast<unsigned long>(data.size()));
    }
    EngMiscCallPlatformSleepFunc(0.01);
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:MpS %.2f > LOGIN time-out", name_, EngMainUpdateCurrentTime());
  SetError("No login reponse received from the server.");
  return 0;
}

// ---- logout

void MpSystem::RemovePeersAfterLogout(char disconnect, char destroy) {
  // Closing needs both the peer and the server's GUID, so it comes before the steps that remove
  // them.
  if (disconnect && PeerWorks() && MpBaseIsGuidOk(&server_guid_))
    MpBaseDisconnectPeer(&peer_, MpNetAddressOrGuid(server_guid_));
  // The punch-through works on the peer and must be stopped while the peer still exists.
  StopNatPunchthrough();
  if (destroy && peer_.net) MpBaseSafelyDestroyPeer(&peer_);
  // A GUID left here would make the next LoginAtFernhollowServer refuse to start.
  MpBaseResetGuid(&server_guid_);
}

// Chooses the address for the next attempt and writes it to the user's record. After attempt 1
// fails, the settings' address is put in; after attempt 2 fails with that address, the web script
// is asked; attempt 3 uses its answer, and if that fails too the record returns to the settings'
// address.
void MpSystem::ServerAddressFallback() {
  MpSystemServerIP* record = info_ ? info_->server_ip : nullptr;
  if (!record) return;
  // The player's address, then the settings' one, then the web script's.
  if (login_attempts_ != 2) {
    snprintf(record->ip, sizeof(record->ip), "%s", MpSystemSettingsLobbyServerAddress());
    return;
  }
  // Any other address in the record at this point did not come from the settings, and it is left
  // alone.
  if (strcmp(record->ip, MpSystemSettingsLobbyServerAddress()) != 0) return;
  char reply[1024];
  const long n = FetchLobbyScript("cgi-bin/mpsystem/V2/GetServerIP.cgi", reply, sizeof(reply), 5);
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not connect to get IP script", name_);
    SetError("Could not get server's address");
    return;
  }
  char address[16];
  switch (MpSystemReadServerAddressReply(reply, n, address)) {
    case 0:
      snprintf(record->ip, sizeof(record->ip), "%s", address);
      return;
    case 1:
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Unexpected error returned from get IP script: [%lu] [%s]", name_,
                    static_cast<unsigned long>(n), reply);
      SetError("Unexpected error trying to get server's address.");
      return;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid server address returned: [%lu] [%s]", name_,
                    static_cast<unsigned long>(n), reply);
      SetError("Invalid server address received.");
      return;
  }
}

// Clears what belongs to one login and leaves info_ and the reconnection fields alone, so a
// relogin can follow. The peer is gone or going by now, so the watched strangers are only
// forgotten, not disconnected.
void MpSystem::ControlResetVars() {
  ClearListOfPlayersOnline();
  search_->Reset();
  strangers_->TakeAll();
  players_loaded_ = false;
  next_players_list_time_ = 0;
  login_level_ = 0;
  state_ = MPS_STATE_DISCONNECTED;
}

// The form that tells the server. LOGOUT must go out before RemovePeersAfterLogout, which takes
// away the peer and the GUID needed to send it.
void MpSystem::LogoutAtFernhollowServer(char disconnect, char destroy) {
  LobbyExit(0);
  if (connected_ && info_ && PeerWorks()) {
    FhsLogoutMsg m;
    m.number = FHS_LOGOUT_V3_TO_V6;
    m.zero = 0;
    m.table_id.Set(0);  // the table id is cleared before the LOGOUT goes
    m.user_id.Set(info_->user_id);
    SendMessageToFhServer(&m, sizeof(m));
  }
  connected_ = 0;
  table_id_ = 0;
  RemovePeersAfterLogout(disconnect, destroy);
  ControlResetVars();
}

// The form without a LOGOUT message, for when the server itself ended the login or has fallen
// silent.
void MpSystem::LogoutAtFernhollowServer() {
  LobbyExit(0);
  connected_ = 0;
  table_id_ = 0;
  RemovePeersAfterLogout(1, 1);
  ControlResetVars();
}

// A logout by the user: reconnecting_ is cleared first, so that Tick does not log in again.
void MpSystem::ControlLogoutUser() {
  reconnecting_ = false;
  ClearAbort();  // the logout a wait was given up for is done
  LogoutAtFernhollowServer(1, 1);
}

// Only schedules the relogin; Tick carries it out. The first attempt is due at once, and the delay
// of 0 makes the first failure wait 5 seconds.
void MpSystem::ControlUserLoggedOutCB() {
  // A failed relogin must not run again at every tick: it waits, longer
  // after each failure, on the engine clock.
  reconnecting_ = true;
  reconnect_delay_ = 0;
  next_reconnect_ = EngMainUpdateCurrentTime();
}

// Ends the login on the server's word, but only when the message carries our own user id. With
// allow_logout 0 a valid message is ignored. The peer is destroyed in here, so callers must not
// use it after MPS_TICK_LOGGED_OUT.
int MpSystem::ProcessLogoutMessage(char allow_logout, int, const void* data, size_t size) {
  FhsLogoutMsg m;
  if (!MpsReadExact(data, size, &m) || !info_ || m.user_id.Get() != info_->user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid LOGOUT message received.", name_);
    return 0;
  }
  if (!allow_logout) return 0;
  LogoutAtFernhollowServer();
  ControlUserLoggedOutCB();
  return MPS_TICK_LOGGED_OUT;
}

// ---- tick

bool MpSystem::ProcessIncomingKeepAliveMessage(const FhsKeepAliveMsg* msg, EngUInt32 size) {
  // A null msg stands for a message of the wrong size. A keep-alive for another user is neither
  // answered nor counted as contact.
  if (!msg || size != sizeof(FhsKeepAliveMsg)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid KEEP_ALIVE message received.");
    return false;
  }
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup");
    return false;
  }
  if (msg->user_id.Get() != info_->user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got KEEP_ALIVE for Player %u>%u  (%u %u)", name_, msg->table_id.Get(),
                  msg->user_id.Get(), msg->user_id.Get(), info_->user_id);
    return false;
  }
  // The answer is the server's own message sent back, with its table id and user id unchanged.
  FhsKeepAliveMsg answer = *msg;
  answer.number = FHS_KEEP_ALIVE;
  answer.zero = 0;
  if (!SendMessageToFhServer(&answer, sizeof(answer)))
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send KEEP_ALIVE message", name_);
  // The contact counts even when the answer could not be sent, because the server was heard.
  last_server_contact_ = EngMainUpdateCurrentTime();
  real_last_contact_ = SilenceRealNow();
  if (debug_level_ == 2)
    DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > Received KEEP_ALIVE from FhServer (%.1f)", name_,
                 last_server_contact_);
  return true;
}

// Hands one packet to its handler and gives an MPS_TICK result. It does not free the packet;
// DoMessagesTick does that after the result is known.
int MpSystem::TickProcessEvent(MpBaseEvent* event, char allow_logout) {
  if (!event || !event->packet) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  MpNetPacket* p = event->packet;
  if (p->length < 1) return MPS_TICK_NOTHING;
  const unsigned char id = p->data[0];
  // Bytes below ID_USER_PACKET_ENUM are connection packets and carry no wire offset, so they must
  // branch off before the subtraction.
  if (id < ID_USER_PACKET_ENUM) return ProcessConnectionPacket(p, allow_logout);
  // Handlers read byte 0 as the number; the packet is freed after.
  std::vector<unsigned char> data(p->data, p->data + p->length);
  data[0] = static_cast<unsigned char>(id - MPS_WIRE_OFFSET);
  switch (data[0]) {
    case FHS_LOGOUT_V3_TO_V6:
      return ProcessLogoutMessage(allow_logout, data[0], data.data(), data.size());
    case FHS_LIST_RESPONSE_V3TO6:
    case FHS_PLAYER_JOINED:
    case FHS_PLAYER_LEFT:
    case FHS_GET_PLAYER_DETAILS:
    case FHS_PLAYER_DETAILS:
      return PlayerListProcessIncomingMessage(data[0], data.data(), static_cast<EngUInt32>(data.size()));
    case FHS_LOBBY_GET_GAMES_LIST:
    case FHS_LOBBY_GAMES_LIST:
    case FHS_LOBBY_CREATE_GAME:
    case FHS_LOBBY_CREATE_GAME_RESULT:
    case FHS_LOBBY_GAMES_UPDATED:
    case FHS_LOBBY_JOIN_REQUEST:
    case FHS_LOBBY_JOIN_RESULT:
    case FHS_LOBBY_JOIN_FORWARD_V6:
    case FHS_PEER_JOIN_V6:
    case FHS_LOBBY_GAME_ID:
    case FHS_EXTERNAL_MESSAGE: {
      // Messages from the lobby server come over its connection; the
      // players' own messages over theirs, never through the server.
      const bool from_server = p->guid == server_guid_;
      // These two kinds may also come straight from another player, so they are passed on whoever
      // sent them; the remaining lobby kinds are accepted from the server's GUID only.
      const bool server_kind = data[0] != FHS_EXTERNAL_MESSAGE && data[0] != FHS_LOBBY_JOIN_RESULT;
      if (server_kind && !from_server) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Lobby message %s not from the server dropped.", name_,
                      MpSystemGetFhServerMessageNumberAsString(data[0]));
        return MPS_TICK_NOTHING;
      }
      MpBasePeerID from;
      MpBaseSetPeerIDFromGuid(&from, p->guid);
      return LobbyProcessIncomingMessage(&from, data[0], data.data(), static_cast<EngUInt32>(data.size()));
    }
    case FHS_CHAT_TEXT:
      ProcessIncomingChatTextMsg(data.data(), static_cast<EngUInt32>(data.size()));
      return MPS_TICK_NOTHING;
    // An INIT answer that arrives after its wait has ended means nothing any more and is dropped
    // without a log line.
    case FHS_INIT_RESPONSE:
      return MPS_TICK_NOTHING;
    case FHS_KEEP_ALIVE: {
      FhsKeepAliveMsg k;
      if (data.size() == sizeof(k)) {
        memcpy(&k, data.data(), sizeof(k));
        ProcessIncomingKeepAliveMessage(&k, sizeof(k));
      } else {
        // The null pointer makes the handler log the wrong size and leave the contact time alone.
        ProcessIncomingKeepAliveMessage(nullptr, static_cast<EngUInt32>(data.size()));
      }
      return MPS_TICK_NOTHING;
    }
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s:MpS> Unexpected user message (%s)", name_,
                    MpSystemGetFhServerMessageNumberAsString(data[0]));
      return MPS_TICK_UNEXPECTED;
  }
}

// Handles at most one packet per call, so a queue empties over several calls.
// GetListOfPlayersOnline also runs this in its wait loop.
int MpSystem::DoMessagesTick() {
  if (!connected_) return MPS_TICK_NOT_CONNECTED;
  if (!PeerWorks()) {
    // A peer that has failed ends the connection here without a LOGOUT, as there is nothing left
    // to send it over.
    connected_ = 0;
    return MPS_TICK_NOT_CONNECTED;
  }
  MpNetPacket* p = peer_.net->Receive();
  if (!p) return MPS_TICK_NOTHING;
  MpBaseEvent event = {p};
  int result = TickProcessEvent(&event, 1);
  if (result == MPS_TICK_LOGGED_OUT) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) The user was logged out", name_);
  // The unexpected message has already been logged; to the callers it counts as nothing.
  if (result == MPS_TICK_UNEXPECTED) result = MPS_TICK_NOTHING;
  // A logout in the handler may have destroyed the peer already, so the packet goes back through
  // the static function and not through peer_.net.
  MpNetPeer::DeallocatePacket(p);
  return result;
}

// Gives 0 before ControlSetup, MPS_TICK_LOGGED_OUT when the login ended in this tick, and 1
// otherwise. The lobby's own tick runs even while logged out or starting.
int MpSystem::Tick() {
  if (!info_) return 0;
  LobbyTick();
  // From the start on, the lobby peer's packets are the start's (and then
  // the pre-game room's).
  if (starting_) return 1;
  // Read before a possible relogin, which can block for seconds. The login then notes a later
  // contact time, so the difference below is not positive and a fresh login is not taken for a
  // silent one.
  const double now = EngMainUpdateCurrentTime();
  if (reconnecting_ && !connected_) {
    if (now < next_reconnect_) return 1;
    // Blocks for as long as the login attempts take.
    if (ControlLoginUser(1)) {
      reconnecting_ = false;
    } else {
      reconnect_delay_ = reconnect_delay_ <= 0 ? kReconnectFirstDelay
                                               : std::min(kReconnectMaxDelay, reconnect_delay_ * 2);
      // The clock is read again because the failed login took time; counting from now would
      // shorten the pause.
      next_reconnect_ = EngMainUpdateCurrentTime() + reconnect_delay_;
      SetError("Reconnect failed.");
      return 1;
    }
  }
  CloseStrangers(false);
  last_tick_result_ = DoMessagesTick();
  // The server's keep-alives come on its own (real) clock: a silence counts
  // only when it is that long in real time too, so that an engine clock run
  // faster than real time (--net-speed) never ends a live login.
  if (last_server_contact_ > 0 && now - last_server_contact_ > MPS_SERVER_SILENCE_SECONDS &&
      SilenceRealNow() - real_last_contact_ > MPS_SERVER_SILENCE_SECONDS) {
    if (debug_level_ >= 1)
      DebugInfoAlt(__PRETTY_FUNCTION__, "%s:MpS > Logging out as no messages from server (%.1f, %.1f)", name_, now,
                   last_server_contact_);
    LogoutAtFernhollowServer();
    // The silence ends with this logout; the reconnection takes over.
    last_server_contact_ = 0;
    ControlUserLoggedOutCB();
    last_tick_result_ = MPS_TICK_LOGGED_OUT;
    return MPS_TICK_LOGGED_OUT;
  }
  if (last_tick_result_ == MPS_TICK_LOGGED_OUT) {
    // After a logout by message DoMainTick2 is left out, but DoMainTick3 is still given the
    // result.
    DoMainTick3(last_tick_result_);
    return MPS_TICK_LOGGED_OUT;
  }
  DoMainTick2();
  DoMainTick3(last_tick_result_);
  return 1;
}

// Closes the connections of strangers: every one still watched when all is set, otherwise those
// whose time has run out by the real clock. Without a working peer there is nothing to close.
void MpSystem::CloseStrangers(bool all) {
  const std::vector<MpNetGuid> go = all ? strangers_->TakeAll() : strangers_->Expired(SilenceRealNow());
  if (go.empty() || !PeerWorks()) return;
  for (const MpNetGuid& g : go) MpBaseDisconnectPeer(&peer_, MpNetAddressOrGuid(g));
}

// True only when nothing is under way: logged in with no reconnection pending, the list loaded, no
// start running and no clients joining.
bool MpSystem::IsAtRest() const {
  return ControlIsUserLoggedIn() && !reconnecting_ && state_ == MPS_STATE_IDLE && !starting_ && players_loaded_ &&
         GetNumJoinClients() == 0;
}

// ---- players online and chat

namespace {
// One buffer for all calls: the next call overwrites the result, so a caller that needs it longer
// must copy it.
char mps_formatted_name[128];
}

// Removes the listed punctuation and keeps the rest, spaces included: "Ann (UK)!" becomes "Ann
// UK". A null, empty or too long name is logged and given back as it came, so the result can be
// null.
const char* MpSytemFormatName(const char* name) {
  const size_t n = name ? strnlen(name, 128) : 0;
  if (n == 0 || n >= 128) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid name");
    return name;
  }
  static const char kDropped[] = "\"'(){}[]\\/<>,:;!@#$%^&*~`|";
  size_t out = 0;
  for (size_t i = 0; i < n; i++)
    if (!strchr(kDropped, name[i])) mps_formatted_name[out++] = name[i];
  mps_formatted_name[out] = 0;
  return mps_formatted_name;
}

// Emptying the entries as well as the count leaves no data of an earlier login behind.
void MpSystem::ClearListOfPlayersOnline() {
  num_players_ = 0;
  for (MpSystemPlayerList& e : players_) e = MpSystemPlayerList();
}

// whose 0 asks for other players only, 2 for our own entry only, and any other value for either. A
// number out of range is logged; an entry excluded by whose just gives null. Entries move up when
// a player leaves, so the pointer should not be kept across ticks.
const MpSystemPlayerList* MpSystem::GetPlayersListEntry(int n, char whose) const {
  if (n < 0 || n >= MPS_MAX_PLAYERS_ONLINE || n >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num %d (%d)", name_, n, num_players_);
    return nullptr;
  }
  const MpSystemPlayerList* e = &players_[n];
  if (whose == 0 && e->ourself) return nullptr;
  if (whose == 2 && !e->ourself) return nullptr;
  return e;
}

// Both ids must match, since the same user can come back under another table id. whose works as in
// GetPlayersListEntry, and -1 means not found. The index holds only until the list next changes.
int MpSystem::GetPlayerNumberFromIDs(EngUInt16 table_id, MpUserID user_id, char whose, char report) const {
  if (!user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad user id");
    return -1;
  }
  for (int i = 0; i < num_players_; i++) {
    const MpSystemPlayerList& e = players_[i];
    if (e.table_id != table_id || e.user_id != user_id) continue;
    if ((whose == 0 && e.ourself) || (whose == 2 && !e.ourself)) continue;
    return i;
  }
  if (report)
    DebugErrorAlt(__PRETTY_FUNCTION__, num_players_ ? "Player [%u:%u] not found in players list."
                                                    : "Player [%u:%u] not found as no player in list.",
                  table_id, user_id);
  return -1;
}

// Turns a record from the wire into a list entry. ourself is not set here, because the callers
// decide it in different ways.
void MpSystem::FillEntry(MpSystemPlayerList* e, const FhsPlayerRecord& r) const {
  e->table_id = r.table_id.Get();
  e->user_id = r.user_id.Get();
  MpsReadText(e->name, r.name);
  MpsReadText(e->country, r.country_code);
  e->platform = r.platform;
  e->extra_info_length = static_cast<EngUInt16>(MpsReadText(e->extra_info, r.extra_info));
  e->level = r.level.Get();
  e->verified = r.verified;
  MpsReadText(e->extra_text, r.extra_text);
  MpsReadText(e->net_ip, r.net_ip);
  e->net_port = r.net_port.Get();
  MpsReadText(e->external_public_ip, r.external_public_ip);
  MpsReadText(e->local_public_ip, r.local_public_ip);
  MpsReadText(e->lan_ip, r.lan_ip);
  e->lan_port = r.lan_port.Get();
  MpsReadText(e->stun_ip, r.stun_ip);
  e->stun_port = r.stun_port.Get();
  char text[MPS_SYSTEM_ADDRESS_TEXT_SIZE];
  MpsReadText(text, r.guid);
  // A missing or unreadable GUID becomes the unassigned one instead of keeping a half-read value.
  if (!text[0] || !e->guid.FromString(text)) e->guid = UNASSIGNED_RAKNET_GUID;
  MpsReadText(text, r.system_address);
  e->system_address = MpNetSystemAddress();
  if (text[0] && strcmp(text, "UNASSIGNED_SYSTEM_ADDRESS") != 0 && e->system_address.FromString(text, '|'))
    e->system_address.SetPortHostOrder(r.system_port.Get());
  e->details_state = 0;
}

// False for text that is not a dotted address. For others lan_forwards_ decides by address, port
// and real time.
bool MpSystem::MayTryDeclaredLanAddress(const char* ip, EngUInt16 port) {
  MpNetSystemAddress a;
  return a.FromStringExplicitPort(ip, port) && lan_forwards_.MayTry(a.GetBinaryAddressHostOrder(), port, RealSeconds());
}

// Brings a joining player's list entry up to date from the join message. An unknown player, our
// own entry and JOIN_HELP_NONE are passed over silently. The net address is taken in the remaining
// cases, the declared addresses only with JOIN_HELP_FULL.
void MpSystem::NoteJoinAddresses(const FhsPeerJoinMsg& m, JoinHelp help) {
  const int n = GetPlayerNumberFromIDs(m.sender_table_id.Get(), m.sender_user_id.Get(), 0, 0);
  if (n < 0 || help == JOIN_HELP_NONE) return;
  MpSystemPlayerList& e = players_[n];
  MpsReadText(e.net_ip, sizeof(e.net_ip), m.net_ip, sizeof(m.net_ip));
  e.net_port = m.net_port.Get();
  const bool full = help == JOIN_HELP_FULL;
  // Without full help the old text is emptied, so that addresses from an earlier list record do
  // not stay in use.
  auto declared = [full](char (&out)[16], const char (&slot)[16]) {
    if (full)
      MpsReadText(out, slot);
    else
      out[0] = 0;
  };
  declared(e.external_public_ip, m.external_public_ip);
  declared(e.local_public_ip, m.local_public_ip);
  declared(e.lan_ip, m.lan_ip);
  declared(e.stun_ip, m.stun_ip);
  e.lan_port = full ? m.lan_port.Get() : 0;
  e.stun_port = full ? m.stun_port.Get() : 0;
  if (full) search_->SetAddresses(e);
}

// Asks for the list and blocks for up to 5 seconds, handling packets until the answer has set
// state_ to DONE_GETTING_PLAYERS_LIST. It must start from the idle state and returns there after
// success or a time-out.
bool MpSystem::GetListOfPlayersOnline() {
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No info", name_);
    SetError("Internal Error (NI)");
    return false;
  }
  if (!PeerWorks()) {
    SetError("Internal Error (NS)");
    return false;
  }
  if (state_ != MPS_STATE_IDLE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) State is %d", name_, state_);
    SetError("Internal Error (BS)");
    return false;
  }
  FhsListV6Msg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LIST_V6;
  MpsWriteText(m.program_name, info_->network_program_name);
  MpsWriteText(m.room, info_->room);
  m.game_type = static_cast<unsigned char>(info_->game_type);
  if (!SendMessageToFhServer(&m, sizeof(m))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send LIST message", name_);
    SetError("Error communicating with server");
    return false;
  }
  // The state must change before any packet is handled, since a list answer in another state is
  // ignored. The list is emptied too, because the handler only adds records to it.
  state_ = MPS_STATE_GETTING_PLAYERS_LIST;
  ClearListOfPlayersOnline();
  last_error_[0] = 0;
  const double end = RealSeconds() + 5.0;
  while (state_ != MPS_STATE_DONE_GETTING_PLAYERS_LIST && KeepWaiting(end)) {
    const int r = DoMessagesTick();
    if (r == MPS_TICK_NOT_CONNECTED || r == MPS_TICK_LOGGED_OUT) {
      // The logout functions have already set DISCONNECTED; this covers a connection that ended
      // without them.
      if (state_ == MPS_STATE_GETTING_PLAYERS_LIST || state_ == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
        state_ = MPS_STATE_DISCONNECTED;
      return false;
    }
    // Any other result ends the wait; state_, tested after the loop, tells whether the list came.
    if (r != 0) break;
    EngMiscCallPlatformSleepFunc(0.001);
  }
  if (state_ == MPS_STATE_DONE_GETTING_PLAYERS_LIST) {
    UpdateKeepAliveTime();
    state_ = MPS_STATE_IDLE;
    players_loaded_ = true;
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Got %d players.", num_players_);
    return true;
  }
  // Back to idle, so that a later call can ask again.
  if (state_ == MPS_STATE_GETTING_PLAYERS_LIST) state_ = MPS_STATE_IDLE;
  // A wanted logout has already left its own text, which is kept.
  if (!last_error_[0]) SetError("No response from server");
  return false;
}

// Keeps players_ in step with the server's list messages. Gives 0 when the caller has nothing to
// do, or a tick result for a player who joined or left, or for a list that must be loaded again.
int MpSystem::PlayerListProcessIncomingMessage(unsigned char number, const void* message, EngUInt32 length) {
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup");
    return 0;
  }
  const unsigned char* data = static_cast<const unsigned char*>(message);
  auto unexpected = [&]() {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Got unexpected message [%d:%s] [%s]", number,
                  MpSystemGetFhServerMessageNumberAsString(number), GetStateAsString(state_));
    return 0;
  };
  switch (number) {
    case FHS_LIST_RESPONSE_V3TO6: {
      if (length < sizeof(FhsListResponseHeader)) return unexpected();
      // An answer that comes after its wait was given up is dropped, so it cannot add to a list
      // nobody asked for.
      if (state_ != MPS_STATE_GETTING_PLAYERS_LIST) return 0;
      FhsListResponseHeader h;
      memcpy(&h, data, sizeof(h));
      // The count is checked against the message's size before any record is read.
      const EngUInt32 n = h.count.Get();
      // Dividing the bytes that are there, rather than multiplying the count, keeps a huge count
      // from overflowing. With room for 3 records a count of 4 is refused.
      if (n > (length - sizeof(h)) / sizeof(FhsPlayerRecord)) return unexpected();
      const char* own = MpSytemFormatName(info_->user_name);
      for (EngUInt32 i = 0; i < n; i++) {
        FhsPlayerRecord r;
        memcpy(&r, data + sizeof(h) + i * sizeof(r), sizeof(r));
        // Records beyond the list's capacity are passed over, and the load still counts as
        // successful.
        if (num_players_ >= MPS_MAX_PLAYERS_ONLINE) continue;
        bool present = false;
        for (int k = 0; k < num_players_; k++) present = present || players_[k].table_id == r.table_id.Get();
        // A table id stands in the list once; the first record with it wins.
        if (present) continue;
        MpSystemPlayerList* e = &players_[num_players_];
        *e = MpSystemPlayerList();
        FillEntry(e, r);
        // The server may show our name otherwise than we gave it (without
        // surrounding spaces; an account's name as stored): our own login is
        // the record of our table id.
        e->ourself = e->user_id == info_->user_id &&
                             (table_id_ ? e->table_id == table_id_ : strcmp(e->name, own ? own : "") == 0)
                         ? 1
                         : 0;
        num_players_++;
      }
      state_ = MPS_STATE_DONE_GETTING_PLAYERS_LIST;
      return 0;
    }
    case FHS_PLAYER_JOINED: {
      FhsPlayerRecord r;
      if (!MpsReadExact(data, length, &r)) return unexpected();
      if (state_ != MPS_STATE_IDLE && state_ != MPS_STATE_GETTING_PLAYERS_LIST &&
          state_ != MPS_STATE_DONE_GETTING_PLAYERS_LIST) {
        // In any other state the list cannot be trusted to match the server's, so it is emptied
        // and a reload asked for.
        ClearListOfPlayersOnline();
        return MPS_TICK_RELOAD_PLAYERS;
      }
      // Our own login is not announced as a player who joined.
      if (r.table_id.Get() == table_id_) return 0;
      MpSystemPlayerList joined = MpSystemPlayerList();
      FillEntry(&joined, r);
      // present finds the same login; again finds the same user, name and country under another
      // table id, which is a newer login of that player.
      int present = -1, again = -1;
      for (int k = 0; k < num_players_; k++) {
        const MpSystemPlayerList& e = players_[k];
        if (e.table_id == joined.table_id && e.user_id == joined.user_id) present = k;
        if (e.user_id == joined.user_id && e.table_id != joined.table_id && strcmp(e.name, joined.name) == 0 &&
            strcmp(e.country, joined.country) == 0)
          again = k;
      }
      if (again >= 0 && present < 0) {
        // The same player logged in again: the entry takes the new login.
        MpSystemPlayerList& e = players_[again];
        const unsigned char ourself = e.ourself;
        e = joined;
        // ourself is carried over because the record from the wire does not tell it. The number of
        // entries stays the same, so no join is reported.
        e.ourself = ourself;
        return 0;
      }
      // A join for a login already listed shows that the list and the server disagree, so a reload
      // is asked for.
      if (present >= 0) return MPS_TICK_RELOAD_PLAYERS;
      if (num_players_ >= MPS_MAX_PLAYERS_ONLINE) return unexpected();
      players_[num_players_++] = joined;
      return MPS_TICK_PLAYER_JOINED;
    }
    case FHS_PLAYER_LEFT: {
      FhsPlayerLeftMsg m;
      if (!MpsReadExact(data, length, &m)) return unexpected();
      // A removal is applied only to a settled list; in any other state the list is emptied and
      // loaded again.
      if (state_ != MPS_STATE_IDLE) {
        ClearListOfPlayersOnline();
        return MPS_TICK_RELOAD_PLAYERS;
      }
      if (m.table_id.Get() == table_id_) return 0;
      for (int k = 0; k < num_players_; k++) {
        if (players_[k].table_id != m.table_id.Get()) continue;
        // Moving the later entries up keeps the list's order and leaves no gap; indexes held from
        // before may now name another player.
        for (int j = k; j + 1 < num_players_; j++) players_[j] = players_[j + 1];
        num_players_--;
        return MPS_TICK_PLAYER_LEFT;
      }
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not find player %u for PLAYER_LEFT", name_, m.table_id.Get());
      return 0;
    }
    case FHS_GET_PLAYER_DETAILS:
    case FHS_PLAYER_DETAILS:
      return ProcessPlayerDetailsMessages(number, data, length);
    default:
      return unexpected();
  }
}

// False means that the text was not sent: not logged in, an empty text, no working peer or a
// failed send.
bool MpSystem::SendChatText(const char* text) {
  if (!table_id_ || !info_ || !info_->user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Not logged in", name_);
    return false;
  }
  if (!text || !text[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No text", name_);
    return false;
  }
  if (!PeerWorks()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Server not setup", name_);
    return false;
  }
  FhsChatTextMsg m;
  // Zeroed first, so that the bytes behind a short text do not carry old memory to the server.
  memset(&m, 0, sizeof(m));
  m.number = FHS_CHAT_TEXT;
  m.table_id.Set(table_id_);
  m.user_id.Set(info_->user_id);
  MpsWriteText(m.text, text);
  if (!SendMessageToFhServer(&m, sizeof(m))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not send CHAT_TEXT message (%s)", name_, m.text);
    return false;
  }
  return true;
}

// The message carries only ids, so the name is looked up: first in the player list, then as our
// own login, then as the server's user id, shown as "System". A text from anyone else is logged
// and dropped.
void MpSystem::ProcessIncomingChatTextMsg(const void* message, EngUInt32 length) {
  FhsChatTextMsg m;
  if (!MpsReadExact(message, length, &m)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid chat msg received");
    return;
  }
  char text[MPS_CHAT_TEXT_SIZE];
  MpsReadText(text, m.text);
  const EngUInt16 table_id = m.table_id.Get();
  const MpUserID user_id = m.user_id.Get();
  const char* name = nullptr;
  for (int k = 0; k < num_players_; k++) {
    const MpSystemPlayerList& e = players_[k];
    if (e.table_id && e.user_id && e.name[0] && e.table_id == table_id && e.user_id == user_id) name = e.name;
  }
  // Our own name is found here even while the list has not been loaded.
  if (!name && info_ && table_id == table_id_ && user_id == info_->user_id) name = info_->user_name;
  if (!name && user_id == MPS_SERVER_USER_ID) name = "System";
  if (!name) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Got CHAT_TEXT for Player %u>%u  (%u) (%s)", name_, table_id, user_id,
                  user_id, text);
    return;
  }
  // text is a local buffer and name may point into the player list, so a receiver that needs them
  // after the call must copy them.
  if (chat_cb_) chat_cb_(chat_cb_context_, name, text);
}
