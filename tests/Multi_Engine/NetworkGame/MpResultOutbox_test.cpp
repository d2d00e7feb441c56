// The results of ranked games on their way to the web service: sent with the
// lobby's id of the game, tried again with a growing pause while the service
// cannot be reached, does not answer or cuts the request, kept in the data
// folder and sent at the next start, and ended by the service's Y or X.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../Accounts/AccountsTestService.h"
#include "AccountRequests.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "JsonElements.h"
#include "MpResultOutbox.h"

namespace {

const char kGid[] = "0123456789abcdef0123456789abcdef";

// A TCP server on 127.0.0.1 that takes connections and either never answers
// them or reads the request and closes the connection without a word (as a
// service killed in the middle of a request).
class MuteServer {
 public:
  explicit MuteServer(bool cut) : cut_(cut) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~MuteServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : held_) close(c);
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }
  int requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      requests_++;
      if (!cut_) {
        held_.push_back(c);
        continue;
      }
      char buffer[4096];
      pollfd q = {c, POLLIN, 0};
      if (poll(&q, 1, 2000) > 0) (void)!read(c, buffer, sizeof(buffer));
      close(c);
    }
  }
  bool cut_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::vector<int> held_;
};

// A finished three-player game's result as the facade queues it.
json::Object Result(const char* gid, const char* first = "Ann") {
  json::Object o;
  o["vr"] = json::Number(1.1f);
  o["pr"] = json::String("Hearts");
  o["rn"] = json::String("");
  o["gt"] = json::Number(2);
  o["ru"] = json::String("00010000000");
  const char* names[3] = {first, "Bob", "Cy"};
  const int scores[3] = {12, 30, 52};
  for (int k = 1; k <= 3; k++) {
    o["u" + std::to_string(k)] = json::String(names[k - 1]);
    o["s" + std::to_string(k)] = json::Number(scores[k - 1]);
    o["c" + std::to_string(k)] = json::Number(1);
  }
  o["gid"] = json::String(gid);
  return o;
}

class MpResultOutboxTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    for (const char* name : {"Ann", "Bob", "Cy"}) {
      char flag = 0;
      const std::string email = std::string(name) + "@example.test";
      ASSERT_TRUE(Account_RegisterNewUser(1, name, "secret1", nullptr, nullptr, email.c_str(), "GB", &flag, nullptr, 0));
    }
    // The service takes results only for a game the lobby saw start.
    ASSERT_TRUE(RecordStartedGame(kGid, {"Ann", "Bob", "Cy"}));
    eng_main_current_time = 1000.0;
  }
  void TearDown() override {
    MpResultOutboxStop();
    AccountServiceTest::TearDown();
  }
  // Points the game at another web address (the sessions stay).
  void UseAddress(const std::string& base) {
    settings_.reset();
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + base + "\",\"KeychainStore\":\"file\"}"));
  }
  // Ticks until no request is under way (a request's answer is taken in).
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      MpResultOutboxTick();
      if (!MpResultOutboxIsSending()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "the request did not end";
  }
  std::string Stored() { return ReadFileBytes(Data(MP_RESULT_OUTBOX_FILE)); }
};

TEST_F(MpResultOutboxTest, AResultIsTriedAgainWithAGrowingPauseAndSentAtTheNextStart) {
  const RefusedPort closed;
  UseAddress("http://127.0.0.1:" + std::to_string(closed.port()));
  const EngUInt32 ticket = MpResultOutboxAdd("Ann", kGid, Result(kGid));
  ASSERT_NE(ticket, 0u);
  // Kept on disk before anything is sent.
  EXPECT_NE(Stored().find(kGid), std::string::npos);
  EXPECT_EQ(Stored().find("\"tk\""), std::string::npos) << "the session is never stored";
  // Each failed attempt waits twice as long as the one before, at most ten minutes.
  const double pauses[] = {5, 10, 20, 40, 80, 160, 320, 600, 600};
  for (double pause : pauses) {
    const double now = eng_main_current_time;
    Settle();
    ASSERT_EQ(MpResultOutboxCount(), 1u);
    EXPECT_DOUBLE_EQ(MpResultOutboxNextAttemptTime(), now + pause);
    // Nothing goes out before then.
    eng_main_current_time = now + pause - 0.5;
    MpResultOutboxTick();
    EXPECT_FALSE(MpResultOutboxIsSending());
    eng_main_current_time = now + pause;
  }
  EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, nullptr), MP_RESULT_PENDING);
  EXPECT_TRUE(LogContains("Could not connect to server. Trying again in 600 s."));

  // The program ends; started again with the service there, it sends the
  // stored result at once, and the service's Y ends it.
  MpResultOutboxStop();
  UseAddress(service_->base());
  MpResultOutboxStart();
  ASSERT_EQ(MpResultOutboxCount(), 1u);
  Settle();
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  EXPECT_FALSE(EngFileExists(Data(MP_RESULT_OUTBOX_FILE).c_str(), 0));
  const auto games = Reports("game");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0]["gid"], kGid);
  EXPECT_EQ(games[0]["u1"], "Ann");
  EXPECT_EQ(games[0]["s3"], 52);
}

TEST_F(MpResultOutboxTest, ARequestNeverAnsweredOrCutIsTriedAgainWithTheSameGameId) {
  MpResultOutboxSetTimeOut(1);
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "never answered");
    MuteServer mute(cut);
    ASSERT_NE(mute.port(), 0);
    UseAddress("http://127.0.0.1:" + std::to_string(mute.port()));
    const double now = eng_main_current_time;
    const EngUInt32 ticket = MpResultOutboxAdd("Ann", kGid, Result(kGid));
    ASSERT_NE(ticket, 0u);
    Settle();
    EXPECT_EQ(mute.requests(), 1);
    EXPECT_EQ(MpResultOutboxCount(), 1u);
    EXPECT_DOUBLE_EQ(MpResultOutboxNextAttemptTime(), now + 5);
    EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, nullptr), MP_RESULT_PENDING);
    // The service is back: the same result with the same game id, taken.
    UseAddress(service_->base());
    eng_main_current_time = now + 5;
    Settle();
    EXPECT_EQ(MpResultOutboxCount(), 0u);
    std::string answer;
    EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, &answer), MP_RESULT_TAKEN);
    EXPECT_EQ(answer.substr(0, 2), "Y ");
    const auto games = Reports("game");
    ASSERT_FALSE(games.empty());
    EXPECT_EQ(games.back()["gid"], kGid);
  }
  EXPECT_TRUE(LogContains("No data received from server.") || LogContains("Could not connect to server."));
}

TEST_F(MpResultOutboxTest, AnXAnswerEndsAResultForGood) {
  // Dee has no session: the service answers X TOKEN, which is final.
  const EngUInt32 ticket = MpResultOutboxAdd("Dee", kGid, Result(kGid, "Dee"));
  ASSERT_NE(ticket, 0u);
  Settle();
  std::string answer;
  EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, &answer), MP_RESULT_REFUSED);
  EXPECT_EQ(answer, "X TOKEN");
  EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, &answer), MP_RESULT_PENDING) << "handed over once";
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  EXPECT_FALSE(EngFileExists(Data(MP_RESULT_OUTBOX_FILE).c_str(), 0));
  eng_main_current_time += 700;
  MpResultOutboxTick();
  EXPECT_FALSE(MpResultOutboxIsSending());
  EXPECT_TRUE(Reports("game").empty());
}

TEST_F(MpResultOutboxTest, AServiceThatCannotReachItsDatabaseIsTriedAgainNotTakenAsARefusal) {
  Seed(R"({"nodb": true})");
  const EngUInt32 ticket = MpResultOutboxAdd("Ann", kGid, Result(kGid));
  ASSERT_NE(ticket, 0u);
  Settle();
  EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, nullptr), MP_RESULT_PENDING);
  EXPECT_EQ(MpResultOutboxCount(), 1u) << "kept for the next attempt";
  EXPECT_TRUE(LogContains("The server could not reach its database."));
  Seed(R"({"nodb": false})");
  eng_main_current_time += 6;
  MpResultOutboxTick();
  Settle();
  std::string answer;
  EXPECT_EQ(MpResultOutboxTakeOutcome(ticket, &answer), MP_RESULT_TAKEN);
  EXPECT_EQ(Reports("game").size(), 1u);
}

TEST_F(MpResultOutboxTest, TheFileIsCheckedResultByResultAndADamagedOneIsSetAside) {
  const std::string good = MpResultOutboxText({{"Ann", kGid, Result(kGid)}});
  std::vector<MpPendingResult> read;
  ASSERT_TRUE(MpResultOutboxParse(good.data(), good.size(), &read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].account, "Ann");
  EXPECT_EQ(read[0].gid, kGid);

  // Results that cannot be sent as they stand are left out, the others kept.
  json::Object no_players = Result(kGid);
  no_players.Erase(no_players.Find("u2"));
  json::Object with_session = Result(kGid);
  with_session["tk"] = json::String("secret");
  auto numbered = [](const json::UnknownElement& gn) {
    json::Object o = Result(kGid);
    o["gn"] = gn;
    return o;
  };
  const struct {
    const char* why;
    MpPendingResult r;
  } bad[] = {
      {"upper-case gid", {"Ann", "0123456789ABCDEF0123456789ABCDEF", Result("0123456789ABCDEF0123456789ABCDEF")}},
      {"short gid", {"Ann", "0123", Result("0123")}},
      {"gids differ", {"Ann", kGid, Result("fedcba9876543210fedcba9876543210")}},
      {"no account", {"", kGid, Result(kGid)}},
      {"one player", {"Ann", kGid, no_players}},
      {"a session", {"Ann", kGid, with_session}},
      {"game number 0", {"Ann", kGid, numbered(json::Number(0))}},
      {"game number 2.5", {"Ann", kGid, numbered(json::Number(2.5))}},
      {"game number text", {"Ann", kGid, numbered(json::String("2"))}},
      // An earlier version's later game of a room (not ranked any more).
      {"game number 2", {"Ann", kGid, numbered(json::Number(2))}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    const std::string text = MpResultOutboxText({b.r, {"Bob", kGid, Result(kGid, "Bob")}});
    ASSERT_TRUE(MpResultOutboxParse(text.data(), text.size(), &read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].account, "Bob");
  }
  // An earlier version's game 1 of a room is that game itself; one game's
  // result once.
  MpResultOutboxStart();
  EXPECT_NE(MpResultOutboxAdd("Ann", kGid, numbered(json::Number(1))), 0u);
  EXPECT_EQ(MpResultOutboxAdd("Ann", kGid, Result(kGid)), 0u) << "no number is game 1";
  EXPECT_EQ(MpResultOutboxAdd("Ann", kGid, numbered(json::Number(2))), 0u);
  EXPECT_EQ(MpResultOutboxCount(), 1u);
  MpResultOutboxStop();
  EXPECT_TRUE(LogContains("a room's later game, not ranked any more"));
  for (const std::string& text : {std::string("not json"), std::string("{\"version\":2,\"results\":[]}"),
                                 std::string("{\"version\":1,\"results\":{}}"), std::string("{\"ver\0", 6)}) {
    EXPECT_FALSE(MpResultOutboxParse(text.data(), text.size(), &read)) << text;
  }

  // A file that is not one is kept aside at the start, not overwritten.
  const std::string path = Data(MP_RESULT_OUTBOX_FILE);
  WriteFileBytes(path, "{\"version\":1,\"res");
  MpResultOutboxStart();
  EXPECT_EQ(MpResultOutboxCount(), 0u);
  EXPECT_EQ(ReadFileBytes(path + ".damaged"), "{\"version\":1,\"res");
  EXPECT_TRUE(LogContains("cannot be read"));
}

}  // namespace
