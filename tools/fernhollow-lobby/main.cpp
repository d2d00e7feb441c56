// fernhollow-lobby: the lobby server of Fernhollow Hearts. Players log in,
// see who else is online in their program, room and game type, chat, open
// lobby games and join them; the games themselves then run between the
// players' machines.
//
//   fernhollow-lobby [--address A] [--port N] [--program NAME[:MINVERSION]]...
//                    [--news TEXT] [--welcome TEXT]
//                    [--notice KIND TEXT [TITLE [LINK]]] [--keep-alive S] [--silence S]
//                    [--max-logins N] [--test-games] [--log FILE] [--verbose]
//                    [--exit-with-parent] [--max-seconds S] [--nat-port N]
//                    [--web-service URL --web-service-key-file FILE --used-tickets FILE]
//                    [--help]
//
// It binds UDP address A (every address by default) and port N (2994 by
// default; 0 lets the system choose) and prints "PORT <n>" once it listens.
// The NAT punch-through facilitator listens beside it on the same address
// and port --nat-port (61122 by default; 0 lets the system choose; -1 turns
// it off) and prints "NATPORT <n>"; when that port is taken the lobby runs
// without it and logs why.
// --program names a network program it serves (when none is given: Hearts,
// the game's own, and FernhollowHearts, the headless clients') with the
// oldest version it accepts (2.82 by default).
// Online rooms (competitive, casual) take an account's name only from its
// owner: a login there carries a lobby ticket that the web service signed
// with a key derived from the one the two share, read from the first line
// of --web-service-key-file (at least 16 characters of printable ASCII, read
// as the service reads it; anything else stops the start); the server checks
// it itself, so that a login costs the service no request; a ticket serves
// one login, and the tickets used are kept in --used-tickets (a file of the
// server's own) until they expire, so that a restart takes none of them
// again. The web service at --web-service (its base address: https://, or
// http:// on this machine only; https peers are verified) records the start
// of each game of verified players, so that its result can be ranked; its
// requests show it another key derived from the shared one, never a key
// that signs tickets.
// Without them online rooms are closed. Private rooms also take names as
// given, but never a verified account's name without its ticket: they suit
// play on a LAN among friends.
// Everything is kept in memory; every event is logged (standard error, or
// the file of --log), with the lines about any one address bounded. Both
// ports ask every new handshake for a cookie and limit those that return
// one per endpoint, per address and in all. SIGINT or SIGTERM stops it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "LobbyServer.h"
#include "LobbyWebService.h"
#include "MpNetPeer.h"
#include "MpSystemLobbyTicket.h"
#include "NatFacilitator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

FILE* g_log = stderr;
std::mutex g_log_lock;

void LogLine(const char* line) {
  std::lock_guard<std::mutex> g(g_log_lock);
  char stamp[32];
  const time_t t = time(nullptr);
  struct tm tm_now;
  localtime_r(&t, &tm_now);
  strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tm_now);
  fprintf(g_log, "%s lobby> %s\n", stamp, line);
  fflush(g_log);
}

void LogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogF(const char* fmt, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof(line), fmt, ap);
  va_end(ap);
  LogLine(line);
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sends through the peer: byte 0 gets the wire offset on a copy.
class PeerTransport : public LobbyServerTransport {
 public:
  explicit PeerTransport(MpNetPeer* peer) : peer_(peer) {}
  bool Send(const MpNetGuid& to, const void* data, size_t length) override {
    if (!length) return false;
    buffer_.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
    buffer_[0] = static_cast<char>(static_cast<unsigned char>(buffer_[0]) + MPS_WIRE_OFFSET);
    sent_ = true;
    return peer_->Send(buffer_.data(), static_cast<int>(length), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to) != 0;
  }
  void Close(const MpNetGuid& who) override { peer_->CloseConnection(who, true); }
  // Whether anything was sent since the last call: a flush goes over every
  // connection, so a round that sent nothing skips it.
  bool TakeSent() {
    const bool sent = sent_;
    sent_ = false;
    return sent;
  }

 private:
  MpNetPeer* peer_;
  std::vector<char> buffer_;
  bool sent_ = false;
};

const char kUsage[] =
    "usage: fernhollow-lobby [--address A] [--port N] [--program NAME[:MINVERSION]]...\n"
    "                        [--news TEXT] [--welcome TEXT]\n"
    "                        [--notice KIND TEXT [TITLE [LINK]]] [--keep-alive S] [--silence S]\n"
    "                        [--max-logins N] [--test-games] [--log FILE] [--verbose]\n"
    "                        [--exit-with-parent] [--max-seconds S] [--nat-port N]\n"
    "                        [--web-service URL --web-service-key-file FILE --used-tickets FILE]\n"
    "                        [--help]\n";

void Usage() { fputs(kUsage, stderr); }

void Help() {
  fputs(kUsage, stdout);
  fputs("\n"
        "The lobby server of Fernhollow Hearts, with the NAT punch-through facilitator\n"
        "on its second port.\n"
        "\n"
        "  --address A            the address to bind (every address)\n"
        "  --port N               the lobby's UDP port (2994; 0: any, printed as \"PORT n\")\n"
        "  --nat-port N           the facilitator's port (61122; 0: any, printed as\n"
        "                         \"NATPORT n\"; -1: none)\n"
        "  --program NAME[:V]     a network program served, with its oldest version (2.82)\n"
        "  --news TEXT            the news every login gets\n"
        "  --welcome TEXT         a \"System\" chat line after each login\n"
        "  --notice KIND TEXT [TITLE [LINK]]  a notice (kind 1 to 5) with every login\n"
        "  --keep-alive S         seconds between keep-alives (10)\n"
        "  --silence S            a login silent this long is logged out (35)\n"
        "  --max-logins N         logins at most (1000)\n"
        "  --test-games           accept game type 4\n"
        "  --web-service URL      the web service's base address (https://, or http:// on\n"
        "                         this machine only), where started games of online rooms\n"
        "                         are recorded\n"
        "  --web-service-key-file FILE  the key shared with the web service (first line),\n"
        "                         which checks the logins' lobby tickets\n"
        "  --used-tickets FILE    where the tickets used are kept until they expire, so\n"
        "                         that a restart takes none of them again (created)\n"
        "  --log FILE             append the log to FILE (standard error)\n"
        "  --verbose              log every message, not only the events\n"
        "  --exit-with-parent     stop when the starting process ends\n"
        "  --max-seconds S        stop after S seconds\n"
        "  --help                 print this text\n",
        stdout);
}

bool ParseProgram(const char* text, LobbyProgram* out) {
  std::string s(text);
  const size_t colon = s.find(':');
  out->name = s.substr(0, colon);
  out->min_version = 2820;
  if (colon != std::string::npos) {
    char* end = nullptr;
    const double v = strtod(s.c_str() + colon + 1, &end);
    if (!end || *end || v < 0 || v > 65.535) return false;
    out->min_version = static_cast<unsigned>(v * 1000 + 0.5);
  }
  return !out->name.empty() && out->name.size() < MPS_PROGRAM_NAME_SIZE;
}

}  // namespace

int main(int argc, char** argv) {
  LobbyServerConfig config;
  std::string address, log_file;
  long port = 2994;
  bool exit_with_parent = false;
  double max_seconds = 0;
  long nat_port = MPNAT_FACILITATOR_PORT;
  std::string web_service, web_service_key_file, used_tickets_file;
  LobbyUsedTickets used_tickets;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Help();
      return 0;
    }
    auto need = [&](int n) {
      if (i + n >= argc) {
        Usage();
        exit(2);
      }
    };
    if (a == "--address") {
      need(1);
      address = argv[++i];
    } else if (a == "--port") {
      need(1);
      port = strtol(argv[++i], nullptr, 10);
    } else if (a == "--program") {
      need(1);
      LobbyProgram p;
      if (!ParseProgram(argv[++i], &p)) {
        fprintf(stderr, "fernhollow-lobby: bad --program %s\n", argv[i]);
        return 2;
      }
      config.programs.push_back(p);
    } else if (a == "--news") {
      need(1);
      config.news = argv[++i];
    } else if (a == "--welcome") {
      need(1);
      config.welcome = argv[++i];
    } else if (a == "--notice") {
      need(2);
      config.notice_kind = atoi(argv[++i]);
      config.notice[0] = argv[++i];
      for (int k = 1; k < 3 && i + 1 < argc && strncmp(argv[i + 1], "--", 2) != 0; k++) config.notice[k] = argv[++i];
    } else if (a == "--keep-alive") {
      need(1);
      config.keep_alive_interval = atof(argv[++i]);
    } else if (a == "--silence") {
      need(1);
      config.silence_limit = atof(argv[++i]);
    } else if (a == "--max-logins") {
      need(1);
      config.max_logins = atoi(argv[++i]);
    } else if (a == "--test-games") {
      config.test_games = true;
    } else if (a == "--log") {
      need(1);
      log_file = argv[++i];
    } else if (a == "--verbose") {
      config.verbose = true;
    } else if (a == "--exit-with-parent") {
      exit_with_parent = true;
    } else if (a == "--nat-port") {
      need(1);
      nat_port = strtol(argv[++i], nullptr, 10);
    } else if (a == "--max-seconds") {
      need(1);
      max_seconds = atof(argv[++i]);
    } else if (a == "--web-service") {
      need(1);
      web_service = argv[++i];
    } else if (a == "--web-service-key-file") {
      need(1);
      web_service_key_file = argv[++i];
    } else if (a == "--used-tickets") {
      need(1);
      used_tickets_file = argv[++i];
    } else {
      Usage();
      return 2;
    }
  }
  if (port < 0 || port > 65535 || nat_port < -1 || nat_port > 65535 || config.keep_alive_interval <= 0 || config.silence_limit <= 0 ||
      config.max_logins < 1 || config.notice_kind < 0 || config.notice_kind > 5) {
    Usage();
    return 2;
  }
  // The peer layer takes at most 1024 connections; a few stay for refusals.
  if (config.max_logins > 1000) config.max_logins = 1000;
  std::string web_service_key;
  if (!web_service.empty() || !web_service_key_file.empty() || !used_tickets_file.empty()) {
    std::string why;
    if (!LobbyServiceAddressOk(web_service, &why)) {
      fprintf(stderr, "fernhollow-lobby: --web-service %s\n", why.c_str());
      return 2;
    }
    if (web_service_key_file.empty() || used_tickets_file.empty()) {
      fprintf(stderr, "fernhollow-lobby: --web-service needs --web-service-key-file and --used-tickets\n");
      return 2;
    }
    if (!LobbyReadKeyFile(web_service_key_file.c_str(), &web_service_key, &why)) {
      fprintf(stderr, "fernhollow-lobby: the key file %s %s\n", web_service_key_file.c_str(), why.c_str());
      return 2;
    }
    if (!used_tickets.Open(used_tickets_file, static_cast<double>(time(nullptr)), &why)) {
      fprintf(stderr, "fernhollow-lobby: the used tickets' file %s %s\n", used_tickets_file.c_str(), why.c_str());
      return 2;
    }
    config.used_tickets = &used_tickets;
  }
  if (config.programs.empty()) {
    config.programs.push_back(LobbyProgram{"Hearts", 2820});
    config.programs.push_back(LobbyProgram{"FernhollowHearts", 2820});
  }
  if (!log_file.empty()) {
    g_log = fopen(log_file.c_str(), "a");
    if (!g_log) {
      fprintf(stderr, "fernhollow-lobby: cannot open %s\n", log_file.c_str());
      return 1;
    }
  }
  // The engine's own log (the peer layer's warnings and errors) reaches
  // standard error by itself; with --log it goes into our file too.
  DebugSetLevel(DEBUG_LEVEL_WARNINGS);
  if (g_log != stderr) DebugSetExtraMessageLogCallback([](const char* text) { LogF("%s", text); });
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGPIPE, SIG_IGN);

  // Strangers connect to both ports: each new handshake returns a cookie
  // first, and the budgets of a server take many players at once.
  const MpNetHandshakeLimits handshakes = MpNetServerHandshakeLimits();
  MpNetPeer* peer = MpNetPeer::GetInstance();
  peer->SetHandshakeLimits(handshakes);
  MpNetSocketDescriptor socket;
  socket.port = static_cast<std::uint16_t>(port);
  snprintf(socket.hostAddress, sizeof(socket.hostAddress), "%s", address.c_str());
  const MpNetStartupResult started = peer->Startup(1024, &socket, 1);
  if (started != RAKNET_STARTED) {
    LogF("Could not listen on %s:%ld (%s).", address.empty() ? "*" : address.c_str(), port,
         MpNetStartupResultName(started));
    MpNetPeer::DestroyInstance(peer);
    return 1;
  }
  peer->SetMaximumIncomingConnections(1024);
  // One message often goes to a whole room: the sends of a round leave
  // together at its end.
  peer->SetDeferredSends(true);
  // A thousand players answering one room's broadcast at once overflow the
  // default receive buffer (256 KB holds a few hundred small datagrams).
  if (!peer->SetSocketBufferSizes(4 << 20, 4 << 20)) LogF("Could not enlarge the socket's buffers.");
  const unsigned bound = peer->GetMyBoundAddress().GetPort();
  printf("PORT %u\n", bound);
  fflush(stdout);

  // The facilitator: a peer of its own on the second port.
  MpNetPeer* nat_peer = nullptr;
  std::unique_ptr<NatFacilitator> facilitator;
  if (nat_port >= 0) {
    nat_peer = MpNetPeer::GetInstance();
    nat_peer->SetHandshakeLimits(handshakes);
    MpNetSocketDescriptor nat_socket = socket;
    nat_socket.port = static_cast<std::uint16_t>(nat_port);
    // The lobby works without it: players then join by direct addresses only.
    if (nat_peer->Startup(1024, &nat_socket, 1) != RAKNET_STARTED) {
      LogF("Could not listen for NAT punch-through on port %ld; running without it.", nat_port);
      MpNetPeer::DestroyInstance(nat_peer);
      nat_peer = nullptr;
    } else {
      nat_peer->SetMaximumIncomingConnections(1024);
      printf("NATPORT %u\n", nat_peer->GetMyBoundAddress().GetPort());
      fflush(stdout);
    }
  }

  std::unique_ptr<LobbyWebService> web;
  if (!web_service.empty()) {
    if (!CurlInterface_InitCurl()) {
      LogF("Could not set up libcurl.");
      return 1;
    }
    web.reset(new LobbyWebService(web_service, web_service_key, LogLine));
  }
  PeerTransport transport(peer);
  // The shared key's two jobs have keys of their own: the web service client
  // shows the bearer key, the server checks tickets with the ticket key.
  if (!web_service_key.empty()) config.ticket_key = LobbyTicketKey(web_service_key);
  LobbyServer server(config, &transport, LogLine, web.get());
  if (nat_peer)
    facilitator.reset(new NatFacilitator(nat_peer, LogLine, [&server](const MpNetGuid& a, const MpNetGuid& b,
                                                                       double now) { return server.JoinIsOpen(a, b, now); }));
  LogF("Listening on %s:%u for %zu program(s).", address.empty() ? "*" : address.c_str(), bound,
       config.programs.size());
  if (web)
    LogF("Online rooms check their logins' tickets with the web service's key and record their games at %s.",
         web_service.c_str());
  else
    LogF("Online rooms are closed: there is no web service key to check their logins' tickets with (--web-service).");

  const pid_t parent = getppid();
  const double start = Seconds();
  double next_summary = start + 60;
  // The keep-alives and the silence rule work in seconds: the tick, which
  // goes over every connection, runs at most this often rather than after
  // every batch of messages.
  const double kTickSeconds = 0.010;
  const double kFlushSeconds = 0.002;
  double next_tick = start;
  while (!g_stop) {
    peer->WaitForPacket(20);
    const double now = Seconds();
    double flushed = now;
    while (MpNetPacket* p = peer->Receive()) {
      switch (p->data[0]) {
        case ID_NEW_INCOMING_CONNECTION:
          server.OnConnected(p->guid, p->systemAddress, now);
          break;
        case ID_DISCONNECTION_NOTIFICATION:
          server.OnDisconnected(p->guid, "disconnected", now);
          break;
        case ID_CONNECTION_LOST:
          server.OnDisconnected(p->guid, "connection lost", now);
          break;
        default:
          if (p->data[0] >= ID_USER_PACKET_ENUM) server.OnMessage(p->guid, p->systemAddress, p->data, p->length, now);
          break;
      }
      MpNetPeer::DeallocatePacket(p);
      // A long batch does not hold back the answers of its first messages
      // (a flush goes over every connection: not after each message).
      const double at = Seconds();
      if (at - flushed >= kFlushSeconds) {
        flushed = at;
        if (transport.TakeSent()) peer->FlushSends();
      }
    }
    if (now >= next_tick) {
      next_tick = now + kTickSeconds;
      server.Tick(now);
    }
    if (transport.TakeSent()) peer->FlushSends();
    if (facilitator) facilitator->Service(now);
    if (now >= next_summary) {
      next_summary = now + 60;
      const LobbyServer::Counters& k = server.GetCounters();
      LogF("%d connections, %d logins, %d games; %llu messages in, %llu out, %llu refused.", server.NumConnections(),
           server.NumLogins(), server.NumGames(), static_cast<unsigned long long>(k.messages),
           static_cast<unsigned long long>(k.sent), static_cast<unsigned long long>(k.refused));
      for (MpNetPeer* p : {peer, nat_peer}) {
        if (!p) continue;
        const MpNetHandshakeGuard::Counters h = p->GetHandshakeCounters();
        LogF("Handshakes on port %u: %llu asked, %llu answered; %llu cookies sent (%llu for a stale cookie), "
             "%llu over an endpoint's budget, %llu over an address's, %llu over the budget of all, %llu not "
             "completed in time.",
             p->GetMyBoundAddress().GetPort(), static_cast<unsigned long long>(h.requests),
             static_cast<unsigned long long>(h.answered), static_cast<unsigned long long>(h.cookies_sent),
             static_cast<unsigned long long>(h.stale_cookies), static_cast<unsigned long long>(h.over_endpoint),
             static_cast<unsigned long long>(h.over_address), static_cast<unsigned long long>(h.over_all),
             static_cast<unsigned long long>(h.incomplete));
      }
    }
    if (exit_with_parent && getppid() != parent) break;
    if (max_seconds > 0 && now - start > max_seconds) break;
  }
  server.FlushLog(Seconds());
  LogF("Stopping with %d logins.", server.NumLogins());
  peer->Shutdown(300);
  MpNetPeer::DestroyInstance(peer);
  if (nat_peer) {
    facilitator.reset();
    nat_peer->Shutdown(300);
    MpNetPeer::DestroyInstance(nat_peer);
  }
  web.reset();
  if (g_log != stderr) fclose(g_log);
  return 0;
}
