/*
 * Runs the web service as a child process for tests and talks to it over the loopback address.
 * WebStandIn writes the key file and, for TLS, the certificates, then starts the service through
 * ChildProcess and learns its ports from the lines it prints; the addresses and requests are built
 * from those ports, so a test checks ok() first. The remaining helpers run a program to its end,
 * point the settings at a test's file, and hold a port that refuses connections.
 */
#include "EngTestWebService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngSettings.h"
#include "MpSystemLobbyTicket.h"

extern char** environ;

std::string TestHelperScript(const std::string& name) {
  const char* src = getenv("FH_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/support/webservice/" + name;
}

std::string WebServiceProgram() {
  const char* src = getenv("FH_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tools/fernhollow-web/fernhollow_web.py";
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) {
  int fds[2];
  // After a failed pipe both pid_ and out_ keep their -1, so running() is false and the destructor
  // has nothing to do.
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, and the read end stays with the test
  // alone.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  // The pointers borrow the strings in args, which outlive the spawn call. args needs at least the
  // program's name, as argv[0] is what gets started.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end of its own, read would never report the end of output after
  // the child had gone.
  close(fds[1]);
  out_ = fds[0];
}

ChildProcess::~ChildProcess() {
  // Kill sets pid_ to -1 after reaping, so a process number that the system may have given to
  // another program is not signalled here.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Takes whole lines from pending_, drops those without the prefix, and leaves what follows the
// match for the next call. The time limit counts polls of 100 ms that bring nothing: 120 seconds
// are 1200 of them, and a pass that reads output is not counted, so a child that keeps printing
// extends the wait. Once the child is killed the answer is "" even if lines are pending.
std::string ChildProcess::WaitForLine(const std::string& prefix, double seconds) {
  for (int waited = 0; pid_ > 0 && waited < seconds * 10; ++waited) {
    size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    struct pollfd p = {out_, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[256];
      ssize_t n = read(out_, buf, sizeof(buf));
      // End of output or a read error ends the wait early, and an unfinished last line is not
      // returned.
      if (n <= 0) return "";
      pending_.append(buf, static_cast<size_t>(n));
      --waited;
    }
  }
  return "";
}

int RunProgram(const char* const* argv) {
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A program ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WebStandIn::WebStandIn(bool tls, const std::string& database) : tls_(tls) {
  if (!dir_) dir_.reset(new TempDir());
  // Without certificates no child is started and both ports stay 0, so ok() is false.
  if (tls && !MakeCertificates()) return;
  lobby_key_file_ = *dir_ / "lobby.key";
  used_tickets_file_ = *dir_ / "lobby-used-tickets";
  // The file has to exist before the service starts, since its path is among the arguments.
  WriteFileBytes(lobby_key_file_, std::string(kWebStandInLobbyKey) + "\n");
  // Warnings only: the tests send refused requests on purpose. A stopped
  // service ends at once (its database is the test's). The tests' games run
  // on sped-up engine clocks, and some submit a made result at once: a
  // result counts however soon it comes, and every account's level moves
  // from its first game (the service's own tests check those rules).
  std::vector<std::string> argv = {TEST_PYTHON,      WebServiceProgram(), "--db",          database,
                                   "--test-pages",   "--exit-with-parent", "--max-seconds", "600",
                                   "--log-level",    "warning",           "--stop-seconds", "0",
                                   "--lobby-key-file", lobby_key_file_,   "--min-hand-seconds", "0",
                                   "--provisional-games", "0",             "--provisional-days", "0"};
  if (tls) argv.insert(argv.end(), {"--tls-cert", cert_file_, "--tls-key", key_file_});
  child_.reset(new ChildProcess(argv));
  // "KEY port" lines, the last one the Google API's. Up to 120 s a line: on
  // a loaded machine the interpreter starts slowly; the wait ends on the line.
  const std::string last = tls ? "TLSPORT_GAPI" : "PORT_GAPI";
  // The empty prefix matches any line, so each call returns the next whole one: "PORT 8080" stores
  // 8080 under "PORT". A line without a blank ends the loop, and so does the "" of a timeout or an
  // ended child; ports not yet announced then read as 0 below.
  while (!ports_.count(last)) {
    std::string line = child_->WaitForLine("", 120);
    size_t blank = line.find(' ');
    if (blank == std::string::npos) break;
    ports_[line.substr(0, blank)] = atoi(line.c_str() + blank + 1);
  }
  port_ = ports_.count("PORT") ? ports_["PORT"] : 0;
  tls_port_ = ports_.count("TLSPORT") ? ports_["TLSPORT"] : 0;
}

// The role is put in capitals to match the names the service printed: "gapi" with TLS looks up
// "TLSPORT_GAPI".
std::string WebStandIn::role_base(const std::string& role, bool tls) const {
  std::string upper;
  for (char c : role) upper += static_cast<char>(toupper(static_cast<unsigned char>(c)));
  auto it = ports_.find((tls ? "TLSPORT_" : "PORT_") + upper);
  if (it == ports_.end()) return "";
  return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(it->second);
}

// Members go in reverse order of declaration: the temporary folder is removed first, and the child
// is stopped after it.
WebStandIn::~WebStandIn() = default;

std::string WebStandIn::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string WebStandIn::tls_base() const {
  return "https://127.0.0.1:" + std::to_string(tls_port_);
}

// Makes a test authority, then a key and signing request for the server, then signs that request
// with the authority. Each step reads files of the one before, and && stops at the first that
// fails.
bool WebStandIn::MakeCertificates() {
  ca_file_ = *dir_ / "ca.pem";
  std::string ca_key = *dir_ / "ca.key", csr = *dir_ / "server.csr", ext = *dir_ / "ext.cnf";
  cert_file_ = *dir_ / "server.pem";
  key_file_ = *dir_ / "server.key";
  // Clients that connect to an IP address look for it in the subjectAltName, so the common name
  // alone would not do.
  WriteFileBytes(ext, "subjectAltName=IP:127.0.0.1\n");
  const char* make_ca[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca_key.c_str(),
                           "-out", ca_file_.c_str(), "-days", "2", "-subj", "/CN=Test Authority",
                           nullptr};
  const char* make_csr[] = {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                            key_file_.c_str(), "-out", csr.c_str(), "-subj", "/CN=127.0.0.1",
                            nullptr};
  const char* sign[] = {"openssl", "x509", "-req", "-in", csr.c_str(), "-CA", ca_file_.c_str(),
                        "-CAkey", ca_key.c_str(), "-CAcreateserial", "-out", cert_file_.c_str(),
                        "-days", "2", "-extfile", ext.c_str(), nullptr};
  // openssl chatters on standard error; the tests only need the files.
  return RunProgram(make_ca) == 0 && RunProgram(make_csr) == 0 && RunProgram(sign) == 0;
}

std::string WebStandIn::Get(const std::string& path) const { return Request("GET", path, ""); }

std::string WebStandIn::Post(const std::string& path, const std::string& body) const {
  return Request("POST", path, body);
}

std::string WebStandIn::LobbyPost(const std::string& path, const std::string& json) const {
  return Request("POST", path, json,
                 "Authorization: Bearer " + LobbyBearerKey(kWebStandInLobbyKey) + "\r\nContent-Type: application/json\r\n");
}

// Sends one request to the plain port, even when the service also has TLS. Each line in headers
// must end with "\r\n", because the text is pasted between the Host and Content-Length lines.
std::string WebStandIn::Request(const std::string& method, const std::string& path, const std::string& body,
                                const std::string& headers) const {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return "";
  struct sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(s, reinterpret_cast<struct sockaddr*>(&a), sizeof(a)) == 0) {
    // With HTTP/1.0 and no keep-alive the server closes the connection after its reply, which is
    // what ends the recv loop below.
    std::string req = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + headers +
                      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (send(s, req.data(), req.size(), 0) == static_cast<ssize_t>(req.size())) {
      char buf[4096];
      ssize_t n;
      while ((n = recv(s, buf, sizeof(buf), 0)) > 0) reply.append(buf, static_cast<size_t>(n));
    }
  }
  close(s);
  // The body starts after the first blank line. The status line is dropped with the headers, so an
  // error page's body comes back like any other.
  size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? "" : reply.substr(end + 4);
}

TestSettings::TestSettings(const TempDir& dir, const std::string& json_object) {
  std::string path = dir / "TestSettings.json";
  // The file is written and the variable set before the reload, so that the reload finds both.
  WriteFileBytes(path, json_object);
  setenv("FH_SETTINGS", path.c_str(), 1);
  EngSettingsReload();
}

TestSettings::~TestSettings() {
  // The variable is unset whatever it held before, so these objects do not nest.
  unsetenv("FH_SETTINGS");
  EngSettingsReload();
}

RefusedPort::RefusedPort() {
  // SOCK_CLOEXEC keeps programs the test starts from inheriting the socket and holding the port
  // after this object is gone.
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  // The port in the address is 0, which asks the system for a free one; getsockname then writes
  // the chosen number into the same structure. If either call fails, port() stays 0.
  if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port_ = ntohs(a.sin_port);
  }
}

RefusedPort::~RefusedPort() {
  if (fd_ >= 0) close(fd_);
}
