// The web service, tools/fernhollow-web/fernhollow_web.py, for tests:
// run by Debian's Python 3 on 127.0.0.1 and a free port with its test-only
// pages, over a database in memory or in a file of the test's (so that a
// second service started on the same file finds what the first stored). The
// object starts it and stops it (the service also ends by itself when the
// test process goes).
// With TLS it also listens on a second port with a certificate signed by a
// test authority made by openssl in a temporary folder.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngTestFiles.h"

// A port on 127.0.0.1 that refuses connections for as long as the object
// lives: bound and never listening, so that no other program (a server of a
// test running alongside) can take it meanwhile.
class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A helper program started for a test (argument vector, no shell) whose
// standard output the test reads; stopped with SIGTERM and reaped when the
// object goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool running() const { return pid_ > 0; }
  // Ends the program at once (SIGKILL): it says goodbye to nobody.
  void Kill();
  // Reads output until a line starting with prefix arrives (its rest), or ""
  // after seconds.
  std::string WaitForLine(const std::string& prefix, double seconds);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// Debian's Python 3 (with python3-pycryptodome) and the folder of the helper scripts.
#define TEST_PYTHON "/usr/bin/python3"
std::string TestHelperScript(const std::string& name);
// The web service program (tools/fernhollow-web/fernhollow_web.py).
std::string WebServiceProgram();

// The key the web service shares with the lobby server in tests (the
// service's --lobby-key-file holds it; a lobby server is given the same
// file): the lobby's requests show the bearer key derived from it.
#define kWebStandInLobbyKey "test-lobby-key-0123456789abcdef"

class WebStandIn {
 public:
  explicit WebStandIn(bool tls = false, const std::string& database = ":memory:");
  ~WebStandIn();
  WebStandIn(const WebStandIn&) = delete;
  WebStandIn& operator=(const WebStandIn&) = delete;

  bool ok() const { return port_ > 0 && (!tls_ || tls_port_ > 0); }
  // "http://127.0.0.1:<port>" (no trailing '/').
  std::string base() const;
  std::string url(const std::string& path) const { return base() + path; }
  // "https://127.0.0.1:<tls port>" and the test authority's certificate file.
  std::string tls_base() const;
  // The bases of the sign-in providers' stand-ins, by role: "fbgraph",
  // "fbwww", "gacc" and "gapi" ("" for an unknown role).
  std::string role_base(const std::string& role, bool tls = false) const;
  std::string ca_file() const { return ca_file_; }
  // The file holding kWebStandInLobbyKey, for a lobby server's --web-service-key-file.
  std::string lobby_key_file() const { return lobby_key_file_; }
  // The arguments that make a lobby server check its online logins and
  // record its games' starts here.
  std::vector<std::string> LobbyArgs() const {
    return {"--web-service", base(), "--web-service-key-file", lobby_key_file_, "--used-tickets", used_tickets_file_};
  }

  // A request made with a plain socket (not the code under test); answers
  // the reply's body, or "" when the request failed.
  std::string Get(const std::string& path) const;
  std::string Post(const std::string& path, const std::string& body) const;
  // A POST of JSON as the lobby server makes it, with the lobby's bearer
  // key ("/lobby/game-started"); the reply's body.
  std::string LobbyPost(const std::string& path, const std::string& json) const;

 private:
  bool MakeCertificates();
  std::string Request(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& headers = "") const;

  bool tls_;
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
  int tls_port_ = 0;
  std::map<std::string, int> ports_;  // "PORT_FBGRAPH" -> port, "TLSPORT_GACC" -> port
  std::unique_ptr<TempDir> dir_;
  std::string ca_file_, cert_file_, key_file_, lobby_key_file_, used_tickets_file_;
};

// Starts a child program (argument vector, no shell) and waits for it; the
// exit status, or -1 when it could not be started.
int RunProgram(const char* const* argv);

// Writes a settings file naming the keys and values into the folder, points
// FH_SETTINGS at it and reloads the settings; the destructor undoes both.
class TestSettings {
 public:
  TestSettings(const TempDir& dir, const std::string& json_object);
  ~TestSettings();
};
