// The lobby server's requests to the web service over real HTTP (libcurl on
// its worker threads) to a stand-in of the service's lobby side: the bearer
// key derived from the shared one in the Authorization header (never the
// shared key nor the ticket key), the JSON bodies the interface gives, the
// answers read back, and a refused key, a body that does not read and a
// service that is not there, each answered as a failure with its reason and
// logged without the key. And the readers of the answers, of the key file
// (by the table of cases the web service's tests read too) and of the
// service's address.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CurlInterface.h"
#include "EngTestFiles.h"
#include "LobbyTestAccounts.h"
#include "LobbyWebService.h"
#include "MpNetTestPeers.h"
#include "MpSystemLobbyTicket.h"

namespace {

class LobbyWebServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CurlInterface_IsCurlInitialised()) {
      ASSERT_TRUE(CurlInterface_InitCurl());
    }
    ASSERT_TRUE(accounts_.ok());
  }
  // Waits for the answer of one request.
  LobbyAccountService::Answer AnswerOf(LobbyWebService& web, std::uint64_t request) {
    LobbyAccountService::Answer found;
    EXPECT_TRUE(MpTestEventually([&] {
      for (const LobbyAccountService::Answer& a : web.TakeAnswers())
        if (a.request == request) {
          found = a;
          return true;
        }
      return false;
    }));
    return found;
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> g(log_lock_);
    return log_;
  }
  std::function<void(const char*)> Logger() {
    return [this](const char* line) {
      std::lock_guard<std::mutex> g(log_lock_);
      log_.push_back(line);
    };
  }

  LobbyTestAccounts accounts_;
  std::mutex log_lock_;
  std::vector<std::string> log_;
};

TEST_F(LobbyWebServiceTest, RequestsCarryTheKeyAndTheInterfacesJsonAndTheirAnswersComeBack) {
  LobbyWebService web(accounts_.base(), LobbyTestAccounts::kKey, Logger());
  web.GameStarted(8, R"({"gid":"00000000000000000000000000000000","pr":"FernhollowHearts","rn":"","gt":2,"players":[]})");
  EXPECT_TRUE(AnswerOf(web, 8).ok);

  const std::vector<LobbyTestAccounts::Request> r = accounts_.Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].path, "/lobby/game-started");
  const std::string bearer = LobbyBearerKey(LobbyTestAccounts::kKey);
  ASSERT_EQ(bearer.size(), 64u);
  EXPECT_EQ(r[0].authorization, "Bearer " + bearer);
  // What travels signs no ticket.
  EXPECT_NE(bearer, LobbyTicketKey(LobbyTestAccounts::kKey));
  EXPECT_EQ(r[0].authorization.find(LobbyTestAccounts::kKey), std::string::npos);
  EXPECT_EQ(r[0].content_type, "application/json");
  EXPECT_EQ(nlohmann::json::parse(r[0].body)["gt"], 2);
  // A player's word on the start goes to its own route.
  web.GameJoined(9, R"({"gid":"00000000000000000000000000000000","id":5,"un":"Ivy"})");
  EXPECT_TRUE(AnswerOf(web, 9).ok);
  ASSERT_EQ(accounts_.Requests().size(), 2u);
  EXPECT_EQ(accounts_.Requests()[1].path, "/lobby/game-joined");
  // One line each, without a key.
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log) {
    EXPECT_EQ(line.find(LobbyTestAccounts::kKey), std::string::npos) << line;
    EXPECT_EQ(line.find(bearer), std::string::npos) << line;
  }
}

TEST_F(LobbyWebServiceTest, RefusalsAndFailuresAreAnsweredNotOkWithTheirReason) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    const char* why;
  } cases[] = {
      {"a game id recorded before", 200, R"({"ok": false, "why": "gid"})", "gid"},
      {"a refused key", 403, "X KEY", "HTTP 403"},
      {"a body that does not read", 200, "Y 1", "an answer that does not read"},
      {"an answer without its verdict", 200, R"({"why": "gid"})", "an answer that does not read"},
  };
  std::uint64_t request = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accounts_.SetHandler([&](const LobbyTestAccounts::Request&) {
      LobbyTestAccounts::Reply reply;
      reply.status = c.status;
      reply.body = c.body;
      return reply;
    });
    LobbyWebService web(accounts_.base(), LobbyTestAccounts::kKey, Logger());
    web.GameStarted(request, "{}");
    const LobbyAccountService::Answer a = AnswerOf(web, request);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.why, c.why);
    request++;
  }
  // Nobody at the address: no answer, said at once.
  const std::uint16_t closed = MpTestUnusedPort();
  LobbyWebService web("http://127.0.0.1:" + std::to_string(closed), LobbyTestAccounts::kKey, Logger());
  web.GameStarted(99, "{}");
  const LobbyAccountService::Answer a = AnswerOf(web, 99);
  EXPECT_FALSE(a.ok);
  EXPECT_FALSE(a.why.empty());
}

TEST(LobbyWebServiceReaders, AnswersAndKeyFilesAreReadOnlyInTheirForm) {
  struct Case {
    const char* body;
    bool reads, ok;
  } cases[] = {
      {R"({"ok": true})", true, true},
      {R"({"ok": false, "why": "gid"})", true, false},
      {R"({"ok": false})", false, false},
      {R"({"ok": "yes"})", false, false},
      {R"([true])", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    LobbyAccountService::Answer a;
    EXPECT_EQ(LobbyReadGameStartedAnswer(c.body, &a), c.reads) << c.body;
    if (c.reads) {
      EXPECT_EQ(a.ok, c.ok) << c.body;
    }
  }
}

// The table's escapes: \n, \r, \t, \\ and \xNN.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
  }
  return out;
}

TEST(LobbyWebServiceReaders, KeyFilesAreReadByTheRuleTheWebServiceReadsThemBy) {
  const std::vector<std::vector<std::string>> rows = ReadTestTable("tools/lobby-key-file-cases.tsv");
  ASSERT_FALSE(rows.empty());
  TempDir dir;
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    WriteFileBytes(dir.path() + "/lobby.key", Unescaped(row[0]));
    std::string key, why;
    const bool read = LobbyReadKeyFile((dir.path() + "/lobby.key").c_str(), &key, &why);
    EXPECT_EQ(read, row[1] != "-") << row[0] << ": " << why;
    if (read) {
      EXPECT_EQ(key, row[1]) << row[0];
    } else {
      EXPECT_FALSE(why.empty()) << row[0];
    }
  }
  std::string key, why;
  EXPECT_FALSE(LobbyReadKeyFile((dir.path() + "/missing").c_str(), &key, &why));
}

TEST(LobbyWebServiceReaders, OnlyHttpsOrThisMachineCarriesTheKey) {
  struct Case {
    const char* base;
    bool ok;
  } cases[] = {
      {"https://cards.example.net:8443", true},   {"https://192.0.2.7", true},
      {"http://127.0.0.1:8080", true},            {"http://127.8.9.10", true},
      {"http://[::1]:8080/", true},               {"http://localhost:8080", true},
      {"http://192.0.2.7:8080", false},           {"http://cards.example.net", false},
      {"http://[2001:db8::1]:80", false},         {"http://127.0.0.1@cards.example.net/", false},
      {"http://128.0.0.1", false},                {"ftp://127.0.0.1", false},
      {"http://", false},                         {"https://", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(LobbyServiceAddressOk(c.base, &why), c.ok) << c.base << ": " << why;
  }
}

}  // namespace
