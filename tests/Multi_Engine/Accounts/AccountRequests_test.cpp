// The account requests against the running web service: registration,
// availability, the password check and its session, details, verification,
// rename, e-mail change, country, program registration, sign-out, the reply
// table of each action when the service refuses, and a restart of the
// service between two steps.
#include "AccountRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "Account.h"
#include "AccountSession.h"
#include "AccountWeb.h"
#include "AccountsTestService.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "MpSystemLobbyTicket.h"
#include "UserClass.h"

namespace {

class AccountRequests : public AccountServiceTest {
 protected:
  // Registers with fixed values for all that the tests do not vary. in_use may be left out; a
  // local flag then takes the answer.
  char Register(const char* name, const char* email, const char* password, char* in_use = nullptr) {
    char flag = 0;
    return Account_RegisterNewUser(1, name, password, nullptr, nullptr, email, "GB", in_use ? in_use : &flag,
                                   nullptr, 0);
  }
  // An account set up as the sign-in leaves it.
  std::unique_ptr<Account> SignedIn(const char* name, const char* email) {
    std::unique_ptr<Account> a(new Account(TestGame(), "Hearts"));
    EXPECT_TRUE(a->SetupFromNetworkAccount(1, name, nullptr, nullptr, email, "GB", 0));
    return a;
  }
  // Counts the requests the service has recorded for one path. Comparing the count before and
  // after a call shows whether the call was answered locally.
  size_t Requests(const std::string& path) {
    size_t n = 0;
    // The named variable keeps the recorded requests alive for the whole loop.
    const auto state = State();
    for (const auto& r : state["requests"]) n += r["path"] == path;
    return n;
  }
  const std::string login_ = "/cgi-bin/network/AccountsLogin.cgi";
};

// Follows an account from a free name to a sign-in, with the refusals on the way. The availability
// calls give 1 for free and 0 for taken, and letter case does not make a name or address
// different.
TEST_F(AccountRequests, RegisterThenSignInWithTheRightPasswordOnly) {
  EXPECT_EQ(Account_IsUserNameAvaliable("Ann"), 1);
  EXPECT_EQ(Account_IsEmailAvaliable("ann@example.test"), 1);
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  EXPECT_NE(AccountSessionGetToken("Ann"), nullptr) << "registration opens a session";
  EXPECT_EQ(Account_IsUserNameAvaliable("ann"), 0);
  EXPECT_EQ(Account_IsEmailAvaliable("ANN@example.test"), 0);

  char in_use = 0;
  LogReset();
  // in_use singles out a taken e-mail address. The next call, refused for its name, must set the
  // flag back from 1 to 0.
  EXPECT_FALSE(Register("Bo", "ann@example.test", "secret1", &in_use));
  EXPECT_EQ(in_use, 1);
  EXPECT_TRUE(LogContains("That e-mail address is already associated with an account."));
  EXPECT_FALSE(Register("Ann", "other@example.test", "secret1", &in_use));
  EXPECT_EQ(in_use, 0);
  EXPECT_TRUE(LogContains("That username is already associated with an account."));
  // One password rule: a password with a space is refused before it is sent.
  const size_t before = Requests(login_);
  EXPECT_FALSE(Register("Cy", "cy@example.test", "two words"));
  EXPECT_TRUE(LogContains("Error processing password."));
  EXPECT_EQ(Requests(login_), before);

  // Registration left a session open. Without forgetting it, the token checks in the loop would
  // pass even if signing in opened none.
  AccountSessionForgetAllInMemory();
  struct Case {
    const char* who;
    const char* password;
    bool ok;
    const char* logged;
  } cases[] = {
      {"Ann", "secret1", true, nullptr},
      {"ann@example.test", "secret1", true, nullptr},
      // An unknown name reads as a wrong password.
      {"Ann", "secret2", false, "The name or password entered was not correct."},
      {"Nobody", "secret1", false, "The name or password entered was not correct."},
      {"Ann", "sec ret1", false, "Invalid password entered."},
      {"Ann", "", false, "The name, email or password entered was not valid."},
  };
  for (const Case& c : cases) {
    // 9 is no status the service gives here, so reading 0 afterwards proves that the call wrote
    // it.
    char status = 9;
    LogReset();
    EXPECT_EQ(Account_CheckUserAndPassword(nullptr, c.who, c.password, &status, 0), c.ok ? 1 : 0) << c.who;
    if (c.ok) {
      EXPECT_EQ(status, 0) << "not verified yet";
      EXPECT_NE(AccountSessionGetToken(c.who), nullptr);
    } else {
      EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    }
  }
  // The service keeps no hash it would give back, and no secret travels in an address.
  auto state = State();
  EXPECT_TRUE(state["accounts"][0]["has_password"]);
  for (const auto& r : state["requests"]) {
    // Only login requests carry passwords or hashes; the others may use a query.
    if (r["path"] != login_) continue;
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["query"], "");
  }
  char* hash = Account_GetPasswordHashFromPassword("secret1");
  // rfind with start 0 tests for a prefix: it gives 0 only if the reply begins with "X BADDATA".
  EXPECT_EQ(service_->Get(login_ + "?ac=2&un=" + std::string("QW5u") + "&ph=" + hash).rfind("X BADDATA", 0), 0u)
      << "a hash in an address is refused";
  // The hash belongs to the caller and goes back through EngFree.
  EngFree(hash, 1, "test");
}

// Reads the details with the right session, with none and with another account's.
TEST_F(AccountRequests, DetailsNeedTheAccountsOwnSession) {
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  ASSERT_TRUE(Register("Bob", "bob@example.test", "secret2"));
  // The country buffer holds two letters and the terminating zero.
  char un[20], em[100], cc[3], ave[5];
  ASSERT_TRUE(Account_GetUserInfoFromServer("ann@example.test", un, em, cc, ave));
  EXPECT_STREQ(un, "Ann");
  EXPECT_STREQ(em, "ann@example.test");
  EXPECT_STREQ(cc, "GB");
  EXPECT_STREQ(ave, "");
  // Without a session the service reveals nothing; another account's session does not do.
  AccountSessionForgetAllInMemory();
  LogReset();
  EXPECT_FALSE(Account_GetUserInfoFromServer("Ann", un, em, cc, ave));
  EXPECT_TRUE(LogContains("X TOKEN"));
  char status = 0;
  ASSERT_TRUE(Account_CheckUserAndPassword(nullptr, "bob@example.test", "secret2", &status, 0));
  // Files Bob's session under Ann's name, so the request for Ann goes out with a token that is
  // valid but not hers. The refusal must then come from the service comparing the two.
  AccountSessionLink("bob@example.test", "Ann");
  EXPECT_FALSE(Account_GetUserInfoFromServer("Ann", un, em, cc, ave));
}

// Takes one account through its changes in turn; later steps rely on earlier ones, such as the
// verified status that must survive the rename.
TEST_F(AccountRequests, VerificationRenameEmailAndCountryChanges) {
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  char status = 9;
  // Status 0 means not verified, and asking for it also sends the mail whose link is followed
  // next. Asking again by e-mail address gives 1.
  ASSERT_TRUE(Account_GetStatusOnServerAndSendEmailIfNotVerified("Ann", &status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(FollowMailLink("activation").find("Your account is verified."), std::string::npos);
  ASSERT_TRUE(Account_GetStatusOnServerAndSendEmailIfNotVerified("ann@example.test", &status));
  EXPECT_EQ(status, 1);

  ASSERT_TRUE(Account_UpdateCountryCodeOnServer("Ann", "FR"));
  char cc[3];
  // Details that are not wanted are passed as null.
  ASSERT_TRUE(Account_GetUserInfoFromServer("Ann", nullptr, nullptr, cc, nullptr));
  EXPECT_STREQ(cc, "FR");

  // The change is confirmed from the old address; until then the old one stays.
  ASSERT_TRUE(Account_ChangeEmailAddress(nullptr, "Ann", "ann@example.test", "new@example.test"));
  // The request only sends a mail. The account keeps its old address until the link in that mail
  // is followed, as the two detail requests around it show.
  auto mails = State()["mails"];
  EXPECT_EQ(mails.back()["kind"], "email_change");
  EXPECT_EQ(mails.back()["to"], "new@example.test") << "confirmed from the new address";
  char em[100];
  ASSERT_TRUE(Account_GetUserInfoFromServer("Ann", nullptr, em, nullptr, nullptr));
  EXPECT_STREQ(em, "ann@example.test");
  EXPECT_NE(FollowMailLink("email_change").find("Your e-mail address is changed."), std::string::npos);
  ASSERT_TRUE(Account_GetUserInfoFromServer("Ann", nullptr, em, nullptr, nullptr));
  EXPECT_STREQ(em, "new@example.test");

  // One rename per account; a taken name is refused.
  ASSERT_TRUE(Register("Bob", "bob@example.test", "secret2"));
  LogReset();
  // "ann" collides with "Ann": the comparison ignores letter case here too.
  EXPECT_FALSE(Account_UpdateUserNameOnServer(nullptr, "Bob", "ann"));
  EXPECT_TRUE(LogContains("Username [ann] taken already"));
  ASSERT_TRUE(Account_UpdateUserNameOnServer(nullptr, "Ann", "Annie"));
  // Anna is a free name, so this refusal comes from the rename already used up.
  EXPECT_FALSE(Account_UpdateUserNameOnServer(nullptr, "Annie", "Anna"));
  EXPECT_TRUE(LogContains("Username changed already"));
  char un[20];
  ASSERT_TRUE(Account_GetUserInfoFromServer("Annie", un, nullptr, nullptr, nullptr));
  EXPECT_STREQ(un, "Annie");
  // The password still works under the new name, and the account is still verified.
  ASSERT_TRUE(Account_CheckUserAndPassword(nullptr, "Annie", "secret1", &status, 0));
  EXPECT_EQ(status, 1);
}

// Uses a complete user, because signing out also has to deal with the files and the kept session,
// not only the service.
TEST_F(AccountRequests, ProgramRegistrationActivationMailAndSignOut) {
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  UserClass user(TestGame(), "Hearts", 0, USER_FILE_ENCRYPTED);
  UserClassSetGameUser(TestGame(), &user, nullptr);
  ASSERT_TRUE(user.CreateNewUser("Ann", "GB", 0));
  Account* account = user.GetAccount();
  ASSERT_TRUE(account->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
  // Stores the session beyond memory. Without this the last token check would prove nothing about
  // signing out.
  ASSERT_TRUE(AccountSessionKeep("Ann"));
  ASSERT_TRUE(account->SetCurrentRoomAndGameType("", 2));

  EXPECT_EQ(account->AddGameToNetUsersDbIfNeeded(), 1);
  EXPECT_EQ(account->GetOptions()->program_added, 1);
  // The first call set program_added, so the second must answer from the account's own options
  // without a request.
  const size_t before = Requests(login_);
  EXPECT_EQ(account->AddGameToNetUsersDbIfNeeded(), 1);
  EXPECT_EQ(Requests(login_), before) << "asked once";
  EXPECT_EQ(State()["accounts"][0]["programs"], nlohmann::json({"Hearts"}));
  ASSERT_TRUE(account->ReSendActivationEmail(nullptr, 0));
  size_t activations = 0;
  const auto state = State();
  for (const auto& m : state["mails"]) activations += m["kind"] == "activation";
  // One mail comes from the registration and one from the resend.
  EXPECT_EQ(activations, 2u);

  // Writes both files. The sign-out must delete Ann.acc and leave Ann.acr, and the account keeps
  // its one rating entry.
  ASSERT_TRUE(user.Save(0));
  ASSERT_TRUE(FileExistsAt(Users("Ann.acc")));
  ASSERT_TRUE(FileExistsAt(Users("Ann.acr")));
  // The token is copied before Disconnect drops the session, so it can be sent to the service by
  // hand to show that it is dead there as well.
  const std::string token = AccountSessionGetToken("Ann");
  ASSERT_TRUE(account->Disconnect());
  EXPECT_EQ(service_->Post(login_, "ac=5&un=" + AccountWebBase64("Ann") + "&tk=" + token), "X TOKEN")
      << "the session ended on the service too";
  EXPECT_FALSE(account->IsSetup());
  EXPECT_FALSE(FileExistsAt(Users("Ann.acc")));
  EXPECT_TRUE(FileExistsAt(Users("Ann.acr")));
  EXPECT_EQ(account->GetNumRatings(), 1);
  // Clearing the memory forces the next lookup to fall back on what was kept.
  AccountSessionForgetAllInMemory();
  EXPECT_EQ(AccountSessionGetToken("Ann"), nullptr) << "the kept session went with the sign-out";
  // The user is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  UserClassSetGameUser(nullptr, nullptr, nullptr);
}

// The same table of calls runs twice, first against a service without its database and then with
// no service. The results are the same both times; only the logged message changes.
TEST_F(AccountRequests, ServiceRefusalsAndSilenceAreReportedNotTakenForSuccess) {
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  Seed(R"({"nodb":true})");
  char status = 0;
  // An availability check that gets no answer gives -1, because 0 would mean that the name is
  // taken. The other calls give 0 for failure.
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    const char* logged;
  } cases[] = {
      {"availability", [] { return Account_IsUserNameAvaliable("Bob"); }, -1, "Could not connect to server."},
      {"registration", [this] { return static_cast<int>(Register("Bob", "bob@example.test", "secret2")); }, 0,
       "Could not connect to server."},
      {"password check", [&] { return static_cast<int>(Account_CheckUserAndPassword(nullptr, "Ann", "secret1", &status, 0)); },
       0, "Could not connect to server."},
      {"rename", [] { return static_cast<int>(Account_UpdateUserNameOnServer(nullptr, "Ann", "Bo")); }, 0,
       "Could not connect to server."},
      {"details", [] { return static_cast<int>(Account_GetUserInfoFromServer("Ann", nullptr, nullptr, nullptr, nullptr)); },
       0, "X NODB"},
  };
  for (const Case& c : cases) {
    LogReset();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_TRUE(LogContains(c.logged)) << c.name;
  }
  // No service at all.
  service_.reset();
  // Every call must now report the connection, including the details request, which logged the
  // service's "X NODB" before.
  for (const Case& c : cases) {
    LogReset();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_TRUE(LogContains("Problem connecting to server.")) << c.name;
  }
}

// The service's bounds on new accounts, as the player reads them: too many
// from one network, and new passwords' hashes with no room within their wait.
TEST_F(AccountRequests, RefusedRegistrationsSayWhatTheRefusalMeans) {
  // The requests below are partly posted by hand, so the hash the client would send is made once
  // and shared by all of them.
  char* hash = Account_GetPasswordHashFromPassword("secret1");
  ASSERT_NE(hash, nullptr);
  // Builds the body of a registration, which allows many to be posted directly to the service.
  auto form = [&](const std::string& name) {
    return "ac=1&un=" + AccountWebBase64(name.c_str()) + "&ph=" + hash + "&em=" +
           AccountWebBase64((name + "@example.test").c_str()) + "&cc=GB";
  };
  // Forty registrations are accepted; the next one, made through the client, is the first to be
  // refused.
  for (int i = 0; i < 40; i++) ASSERT_EQ(service_->Post(login_, form("N" + std::to_string(i))).rfind("Y ", 0), 0u) << i;
  LogReset();
  EXPECT_FALSE(Register("Late", "late@example.test", "secret1"));
  EXPECT_TRUE(LogContains("Too many accounts were made from your network; please try again later."));

  // One hash at a time, one that takes minutes, and a wait of a fifth of a
  // second for the next: the next registration is refused as busy.
  StartService(":memory:");
  // Seeded only after the restart, so that the settings apply to the new service.
  Seed(R"({"hashing":{"iterations":1000000000,"threads":1,"wait_seconds":0.2}})");
  // The body is built while the lambda is created, on this thread; the other thread only posts it.
  std::thread slow([this, body = form("Slow")] { service_->Post(login_, body); });
  // Waits up to 600 * 100 ms, one minute, until the slow hash is running. Registering Bob any
  // earlier could find the place still free.
  for (int i = 0; i < 600 && State()["hashing"] != 1; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(State()["hashing"], 1);
  LogReset();
  EXPECT_FALSE(Register("Bob", "bob@example.test", "secret1"));
  EXPECT_TRUE(LogContains("The service is busy; please try again in a minute."));
  service_.reset();  // ends the hash that would take minutes, and its request
  // The join must come after the service is stopped, or it would wait for the slow hash to finish.
  slow.join();
  EngFree(hash, 1, "test");
}

// The accounts are kept in a database file, and the service is started twice on that same file.
TEST_F(AccountRequests, TheAccountOutlivesARestartOfTheService) {
  const std::string db = settings_dir_ / "accounts.sqlite";
  StartService(db);
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  // The session is kept so that the details request after the restart can use it without a new
  // sign-in.
  ASSERT_TRUE(AccountSessionKeep("Ann"));
  ASSERT_TRUE(Account_UpdateCountryCodeOnServer("Ann", "FR"));

  StartService(db);
  char cc[3];
  ASSERT_TRUE(Account_GetUserInfoFromServer("Ann", nullptr, nullptr, cc, nullptr)) << "the kept session still holds";
  EXPECT_STREQ(cc, "FR");
  EXPECT_EQ(Account_IsUserNameAvaliable("Ann"), 0);
  char status = 0;
  EXPECT_TRUE(Account_CheckUserAndPassword(nullptr, "Ann", "secret1", &status, 0));
  // A wrong password is still refused, so the stored check itself survived and not just the name.
  EXPECT_FALSE(Account_CheckUserAndPassword(nullptr, "Ann", "secret9", &status, 0));
}

}  // namespace

namespace {

// Over HTTPS the service's certificate is checked: the test authority's
// certificate lets the requests through, the system's authorities do not.
TEST_F(AccountRequests, OverHttpsOnlyAVerifiedServiceIsTalkedTo) {
  WebStandIn tls_service(true);
  ASSERT_TRUE(tls_service.ok());
  // The old settings are destroyed before the new ones are built; reset with a new object alone
  // would do it in the opposite order.
  settings_.reset();
  settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + tls_service.tls_base() +
                                                      "\",\"WebCertificateAuthorities\":\"" + tls_service.ca_file() +
                                                      "\",\"KeychainStore\":\"file\"}"));
  ASSERT_TRUE(Register("Ann", "ann@example.test", "secret1"));
  char status = 0;
  EXPECT_TRUE(Account_CheckUserAndPassword(nullptr, "Ann", "secret1", &status, 0));
  settings_.reset();
  // The address stays the same and only the authority's file is left out. The account and password
  // worked a moment ago, so the failure below comes from the certificate.
  settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + tls_service.tls_base() +
                                                      "\",\"KeychainStore\":\"file\"}"));
  LogReset();
  EXPECT_FALSE(Account_CheckUserAndPassword(nullptr, "Ann", "secret1", &status, 0));
  EXPECT_TRUE(LogContains("Problem connecting to server."));
}

// Ranked results as the interface between the lobby server and the service
// has them: the lobby records the game's start (with its key), each player
// submits, and the result counts once every player at the end submitted it;
// the lobby's ticket names the account that asked for it, signed with the
// ticket key the lobby derives from the key the two share.
TEST_F(AccountRequests, RankedResultsCountForTheLobbysGameOnceConfirmed) {
  // The reply of this call is used directly as the player's session token.
  const std::string ann = service_->Post("/_test/session", R"({"un":"Ann","em":"ann@example.test"})");
  const std::string bob = service_->Post("/_test/session", R"({"un":"Bob","em":"bob@example.test"})");
  const std::string cy = service_->Post("/_test/session", R"({"un":"Cy","em":"cy@example.test"})");
  const std::string gid(32, 'a');
  // Without the recorded start there is no list of players whose submissions the service can wait
  // for.
  ASSERT_TRUE(RecordStartedGame(gid, {"Ann", "Bob", "Cy"}));
  auto submit = [&](const std::string& token) {
    // Every player sends the same scores and only the token differs. The ratings in the reply
    // follow the order of u1 to u3: Bob with the lowest score gains 10, Ann keeps 1500 and Cy
    // loses 10.
    const std::string text =
        nlohmann::json({{"pr", "Hearts"}, {"rn", ""},  {"gt", 2},   {"ru", "00010000000"}, {"gid", gid},
                        {"tk", token},    {"u1", "Bob"}, {"s1", 20}, {"c1", 1}, {"u2", "Ann"}, {"s2", 50}, {"c2", 1},
                        {"u3", "Cy"},     {"s3", 60},   {"c3", 1}})
            .dump();
    // The length includes the terminating zero of the text.
    char* packed = EngZlibEncryptCompressAndEncodeToBase64Data("QZR_WB_318", text.c_str(),
                                                               static_cast<EngUInt32>(text.size() + 1), 0);
    // Building a string from packed stops at its terminating zero, so one is added again to send
    // it as part of the body.
    const std::string body = std::string(packed) + std::string(1, '\0');
    EngFree(packed, 1, "test");
    return service_->Post("/cgi-bin/network/SubmitGameIG.cgi", body);
  };
  EXPECT_EQ(submit(ann), "Y 1500 1500 1500 WAITING") << "not counted before every player submitted it";
  EXPECT_EQ(submit(bob), "Y 1500 1500 1500 WAITING");
  EXPECT_EQ(submit(cy), "Y 1510 1500 1490 RANKED");
  // A submission after the result has counted returns the same ratings instead of moving them by
  // another 10.
  EXPECT_EQ(submit(ann), "Y 1510 1500 1490 RANKED") << "counted once";

  const std::string ticket = service_->Post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + ann);
  char read[ACCOUNT_LOBBY_TICKET_SIZE];
  ASSERT_TRUE(Account_ReadLobbyTicketReply(ticket.c_str(), read)) << ticket;
  LobbyTicket checked;
  const char* why = nullptr;
  // The check uses the derived ticket key and the present time, and on success fills in the name
  // and whether it is verified.
  ASSERT_TRUE(LobbyCheckTicket(read, LobbyTicketKey(kWebStandInLobbyKey), static_cast<double>(time(nullptr)),
                               &checked, &why))
      << why;
  EXPECT_EQ(checked.name, "Ann");
  EXPECT_TRUE(checked.verified) << "the owner of its name";
  EXPECT_FALSE(LobbyCheckTicket(read, kWebStandInLobbyKey, static_cast<double>(time(nullptr)), &checked, &why))
      << "signed with the ticket key, not the shared one";
}

}  // namespace
