// The Facebook and Google sign-ins driven by scripted browser addresses
// against the providers' stand-ins of the web service: each sequence of
// pages to its (result, state) per poll, including the time-out, a window
// the player closed, a refusal and a token without '&'; the readers of the
// "/me" details, the token reply and the Google profile; and the service's
// checks of a provider's token when it registers or signs in an account.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AccountFacebook.h"
#include "AccountGoogle.h"
#include "AccountProviderPictures.h"
#include "AccountRequests.h"
#include "AccountSession.h"
#include "AccountsTestService.h"
#include "ScriptedBrowser.h"
#include "EngMainClock.h"
#include "EngFile.h"
#include "EngMemory.h"

namespace {

const char kClosed[] = "<closed>";

class SignInTest : public AccountServiceTest {
 protected:
  void SetUp() override {
    AccountServiceTest::SetUp();
    settings_.reset();
    settings_.reset(new TestSettings(
        settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() + "\",\"KeychainStore\":\"file\"," +
                           "\"FacebookGraphAddress\":\"" + service_->role_base("fbgraph") + "\"," +
                           "\"FacebookWebAddress\":\"" + service_->role_base("fbwww") + "\"," +
                           "\"FacebookMobileAddress\":\"" + service_->role_base("fbwww") + "\"," +
                           "\"GoogleAccountsAddress\":\"" + service_->role_base("gacc") + "\"," +
                           "\"GoogleApiAddress\":\"" + service_->role_base("gapi") + "\"}"));
    // The poll timers are shared by all objects: each test starts well after
    // the last one's polls.
    static double start = 0;
    eng_main_current_time = start += 100000;
  }
  // Sets the page (kClosed: the player closed the window), moves the clock
  // on and polls.
  template <class SignIn>
  int Poll(SignIn& s, ScriptedBrowser* b, const std::string& page, double seconds) {
    if (page == kClosed) {
      b->End();
    } else {
      b->url = page;
    }
    eng_main_current_time += seconds;
    return s.Tick();
  }
  std::string Www(const std::string& path) { return service_->role_base("fbwww") + path; }
  std::string Acc(const std::string& path) { return service_->role_base("gacc") + path; }

  struct Step {
    std::string page;
    int result, state;
  };
};

TEST_F(SignInTest, FacebookAddressSequences) {
  const std::string ok = "/connect/login_success.html#access_token=TOK&expires_in=3600";
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"token at once, then the details",
       {{"", 1, FB_LOGIN_STARTED}, {Www(ok), 1, FB_LOGGED_IN_OK}, {"", 3, FB_IDLE}, {"", 0, FB_IDLE}}},
      {"the login page, then the token",
       {{Www("/login.php?next=x"), 1, FB_LOGIN_NEEDS_USER_INPUT},
        {Www("/connect/uiserver.php"), 1, FB_LOGIN_NEEDS_USER_INPUT},
        {Www(ok), 1, FB_LOGGED_IN_OK},
        {"", 3, FB_IDLE}}},
      {"a token that ends the address (no '&')",
       {{Www("/login.php"), 1, FB_LOGIN_NEEDS_USER_INPUT},
        {Www("/connect/login_success.html#access_token=TOK"), 1, FB_LOGGED_IN_OK},
        {"", 3, FB_IDLE}}},
      {"refused on the login page",
       {{Www("/login.php"), 1, FB_LOGIN_NEEDS_USER_INPUT},
        {Www("/connect/login_success.html?error=access_denied&error_code=200"), 2, FB_IDLE}}},
      {"refused at once", {{Www("/connect/login_success.html?error=access_denied"), 2, FB_IDLE}}},
      {"an empty token", {{Www("/connect/login_success.html#access_token=&expires_in=1"), 2, FB_IDLE}}},
      {"a token Facebook does not know",
       {{Www("/connect/login_success.html#access_token=BAD&x=1"), 1, FB_LOGGED_IN_OK}, {"", 2, FB_IDLE}}},
      {"the player closes the window",
       {{Www("/login.php"), 1, FB_LOGIN_NEEDS_USER_INPUT}, {kClosed, 1, FB_IDLE}, {"", 0, FB_IDLE}}},
      {"another site keeps the login running",
       {{"http://elsewhere.example/page", 1, FB_LOGIN_NEEDS_USER_INPUT},
        {"http://elsewhere.example/other", 1, FB_LOGIN_NEEDS_USER_INPUT}}},
  };
  for (const auto& c : cases) {
    ScriptedBrowser* b = new ScriptedBrowser;
    Facebook fb("Accounts", nullptr, 0, b);
    int called = 0;
    ASSERT_TRUE(fb.UpdateFriendsList([](void* n) { ++*static_cast<int*>(n); }, &called)) << c.name;
    EXPECT_EQ(b->shown, 0) << "the login page loads hidden";
    EXPECT_NE(b->started.find("/oauth/authorize?client_id=951386047621905&scope=email,user_friends&redirect_uri=" +
                              Www("/connect/login_success.html") + "&type=user_agent&display=page"),
              std::string::npos)
        << b->started;
    int i = 0;
    for (const Step& s : c.steps) {
      EXPECT_EQ(Poll(fb, b, s.page, 2), s.result) << c.name << " step " << i;
      EXPECT_EQ(fb.GetState(), s.state) << c.name << " step " << i;
      i++;
    }
    if (c.steps.back().result == 3) {
      EXPECT_STREQ(fb.GetUserId(), "1000001") << c.name;
      EXPECT_STREQ(fb.GetUserName(1), "Test User");
      EXPECT_STREQ(fb.GetUserEmail(1), "t@example.test");
      EXPECT_STREQ(fb.GetAccessToken(), "TOK");
      EXPECT_EQ(called, 1) << "the callback runs once";
      EXPECT_FALSE(b->on) << "the browser ends";
    }
    if (c.steps.back().state == FB_LOGIN_NEEDS_USER_INPUT) {
      EXPECT_EQ(b->shown, 1) << c.name;
    }
  }
  EXPECT_FALSE(LogContains("TOK&")) << "the token is never logged";
}

TEST_F(SignInTest, FacebookTimesOutOnABlankPageAndPollsEveryTwoSeconds) {
  ScriptedBrowser* b = new ScriptedBrowser;
  Facebook fb("Accounts", nullptr, 0, b);
  ASSERT_TRUE(fb.LoginOnly());
  EXPECT_FALSE(fb.LoginOnly()) << "a second start while one runs is refused";
  EXPECT_EQ(Poll(fb, b, "", 2), 1);
  // Within two seconds of the last poll the pages are not read.
  EXPECT_EQ(Poll(fb, b, Www("/connect/login_success.html#access_token=TOK&"), 1), 1);
  EXPECT_EQ(fb.GetState(), FB_LOGIN_STARTED);
  for (int t = 0; t < 13; t++) EXPECT_EQ(Poll(fb, b, "about:blank", 2), 1) << t;
  EXPECT_EQ(Poll(fb, b, "about:blank", 2), 2) << "30 s after the start";
  EXPECT_EQ(fb.GetState(), FB_IDLE);
  EXPECT_FALSE(b->on);
  EXPECT_TRUE(LogContains("Facebook> Timeout [1]"));

  // Login only: the token, then done without a details request.
  ASSERT_TRUE(fb.LoginOnly());
  EXPECT_EQ(Poll(fb, b, Www("/connect/login_success.html#access_token=TOK&"), 2), 1);
  EXPECT_EQ(Poll(fb, b, "", 2), 1);
  EXPECT_EQ(fb.GetState(), FB_IDLE);
  EXPECT_TRUE(LogContains("Login done."));
}

// A provider that cannot be reached is told at the next poll, not after the
// time-out: the sign-in page did not load. Nothing but a blank page up to the
// time-out counts the same; a time-out after the page came does not.
TEST_F(SignInTest, AnUnreachableProviderIsToldAtTheNextPoll) {
  {
    ScriptedBrowser* b = new ScriptedBrowser;
    Facebook fb("Accounts", nullptr, 0, b);
    ASSERT_TRUE(fb.LoginOnly());
    EXPECT_EQ(Poll(fb, b, "", 2), 1);
    b->load_failed = 1;
    EXPECT_EQ(Poll(fb, b, "", 2), 2);
    EXPECT_EQ(fb.GetState(), FB_IDLE);
    EXPECT_FALSE(b->on);
    EXPECT_TRUE(fb.WasUnreachable());
    EXPECT_TRUE(LogContains("Facebook> The sign-in page could not be loaded [1]"));
    // Only blank pages until the time-out: unreachable too.
    b->load_failed = 0;
    ASSERT_TRUE(fb.LoginOnly());
    EXPECT_FALSE(fb.WasUnreachable());
    int result = 1;
    for (int t = 0; t < 20 && result == 1; t++) result = Poll(fb, b, "", 2);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(fb.WasUnreachable());
    // The login page came, then nothing: a time-out, not an unreachable provider.
    ASSERT_TRUE(fb.LoginOnly());
    EXPECT_EQ(Poll(fb, b, Www("/login.php?next=x"), 2), 1);
    EXPECT_EQ(fb.GetState(), FB_LOGIN_NEEDS_USER_INPUT);
    result = 1;
    for (int t = 0; t < 20 && result == 1; t++) result = Poll(fb, b, "", 2);
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(fb.WasUnreachable());
  }
  {
    ScriptedBrowser* b = new ScriptedBrowser;
    GPlus g("Accounts", nullptr, 0, b);
    ASSERT_TRUE(g.Connect(nullptr, nullptr));
    EXPECT_EQ(Poll(g, b, "", 0.5), 1);
    b->load_failed = 1;
    EXPECT_EQ(Poll(g, b, "", 0.5), 2);
    EXPECT_EQ(g.GetState(), GP_IDLE);
    EXPECT_FALSE(b->on);
    EXPECT_TRUE(g.WasUnreachable());
    EXPECT_TRUE(LogContains("GPlus> The sign-in page could not be loaded [1]"));
    b->load_failed = 0;
    ASSERT_TRUE(g.Connect(nullptr, nullptr));
    EXPECT_FALSE(g.WasUnreachable());
    int result = 1;
    for (int t = 0; t < 50 && result == 1; t++) result = Poll(g, b, "", 0.5);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(g.WasUnreachable());
  }
}

TEST_F(SignInTest, FacebookDetailsReply) {
  Facebook fb("Accounts", nullptr, 0, new ScriptedBrowser);
  // Names: Latin-1 escapes kept as one byte, wider ones as '?', also at the end.
  ASSERT_EQ(fb.ProcessUpdatingHtml("{\"id\":\"42\",\"name\":\"Ren\\u00e9e \\u0142\\u00e9\",\"first_name\":\"R\","
                                   "\"last_name\":\"L\",\"email\":\"r@example.test\",\"friends\":{\"data\":["
                                   "{\"name\":\"A\",\"id\":\"1\"},{\"id\":\"2\"},{\"name\":\"C\",\"id\":\"3\"}]}}"),
            FB_TICK_GOT_DETAILS);
  EXPECT_STREQ(fb.GetUser().name, "Ren\xe9" "e ?\xe9");
  EXPECT_STREQ(fb.GetUser().email, "r@example.test");
  // Three objects with ids; the one without a name leaves the last slot empty.
  ASSERT_EQ(fb.GetNumFriends(), 3);
  EXPECT_EQ(fb.GetFriend(0)->id, "1");
  EXPECT_EQ(fb.GetFriend(1)->id, "3");
  EXPECT_EQ(fb.GetFriend(2)->id, "");
  EXPECT_EQ(fb.GetFriendNumFromID("3"), 1);
  EXPECT_EQ(fb.GetFriendNumFromID("9"), -1);

  // Another account than the one read first: result 4, the details stay.
  EXPECT_EQ(fb.ProcessUpdatingHtml("{\"id\":\"43\",\"name\":\"X\"}"), FB_TICK_OTHER_ACCOUNT);
  EXPECT_STREQ(fb.GetUser().id, "42");
  fb.Exit();

  // 301 friends are cut to 300.
  std::string many = "{\"id\":\"7\",\"name\":\"N\",\"friends\":{\"data\":[";
  for (int i = 0; i < 301; i++) many += "{\"name\":\"F\",\"id\":\"" + std::to_string(i) + "\"},";
  many += "]}}";
  EXPECT_EQ(fb.ProcessUpdatingHtml(many.c_str()), FB_TICK_GOT_DETAILS);
  EXPECT_EQ(fb.GetNumFriends(), 300);
  EXPECT_EQ(fb.GetFriend(299)->id, "299");
  fb.Exit();

  // An id longer than the record holds is refused, never cut.
  EXPECT_EQ(fb.ProcessUpdatingHtml("{\"id\":\"12345678901234567890\",\"name\":\"N\",\"email\":\"a@b.cd\"}"),
            FB_TICK_FAILED);
  EXPECT_EQ(fb.GetUserId(), nullptr);
  // A reply with neither an id nor an exception keeps the state (asked again).
  EXPECT_EQ(fb.ProcessUpdatingHtml("{\"other\":1}"), FB_TICK_RUNNING);
  EXPECT_EQ(fb.ProcessUpdatingHtml("{\"error\":{\"type\":\"OAuthException\"}}"), FB_TICK_FAILED);
  EXPECT_EQ(fb.ProcessUpdatingHtml(""), FB_TICK_FAILED);
}

TEST_F(SignInTest, UnicodeEscapes) {
  const struct {
    const char* in;
    size_t size;
    const char* out;
  } cases[] = {
      {"plain", 10, "plain"},
      {"plain text", 6, "plain"},
      {"\\u00e9t\\u00E9", 10, "\xe9t\xe9"},
      {"a\\u0142", 10, "a?"},
      {"a\\u001fb", 10, "au001fb"},  // below 32: only the backslash goes
      {"a\\uzz12b", 10, "auzz12b"},  // not hex: likewise
      {"ab\\u00e", 10, "ab"},        // the digits run past the end: the copy ends
      {"\\u00e9\\u00e9\\u00e9", 3, "\xe9\xe9"},
  };
  for (const auto& c : cases) {
    char out[16];
    memset(out, 'x', sizeof(out));
    Facebook::CopyUnicodeString(out, c.in, c.size);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST_F(SignInTest, GoogleAddressSequences) {
  const std::string approval = "/o/oauth2/approval?x=1";
  const std::string success = "Success state=%2Fprofile&code=CODE";
  struct GStep {
    std::string page, title;
    int result, state;
  };
  const struct {
    const char* name;
    bool refresh;
    std::vector<GStep> steps;
  } cases[] = {
      {"approved at once",
       true,
       {{Acc(approval), success, 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc(approval), success, 1, GP_LOGGED_IN_OK},
        {"", "", 4, GP_LOGGED_IN_OK}}},
      {"signed in first, no refresh token",
       false,
       {{Acc("/ServiceLogin?a=1"), "", 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc("/o/oauth2/auth?x"), "", 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc(approval), success, 1, GP_LOGGED_IN_OK},
        {"", "", 4, GP_LOGGED_IN_OK}}},
      {"refused",
       true,
       {{Acc("/ServiceLogin?a=1"), "", 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc(approval), "Denied error=access_denied", 1, GP_IDLE},
        {"", "", 0, GP_IDLE}}},
      {"a code Google does not know",
       true,
       {{Acc("/ServiceLogin?a=1"), "", 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc(approval), "Success code=WRONG", 1, GP_IDLE}}},
      {"no title yet",
       true,
       {{Acc("/ServiceLogin?a=1"), "", 1, GP_LOGIN_NEEDS_USER_INPUT},
        {Acc(approval), "", 1, GP_LOGIN_NEEDS_USER_INPUT}}},
      {"the player closes the window",
       true,
       {{Acc("/ServiceLogin?a=1"), "", 1, GP_LOGIN_NEEDS_USER_INPUT}, {kClosed, "", 1, GP_IDLE}, {"", "", 0, GP_IDLE}}},
      {"closed while loading", true, {{kClosed, "", 1, GP_IDLE}}},
  };
  for (const auto& c : cases) {
    Seed(std::string("{\"google_refresh\":") + (c.refresh ? "true" : "false") + "}");
    ScriptedBrowser* b = new ScriptedBrowser;
    GPlus g("Accounts", nullptr, 0, b);
    int called = 0;
    ASSERT_TRUE(g.Connect([](void* n) { ++*static_cast<int*>(n); }, &called));
    EXPECT_NE(b->started.find("/o/oauth2/auth?scope=email&state=%2Fprofile&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2."
                              "0%3Aoob&response_type=code&access_type=offline&client_id=604917283551-"),
              std::string::npos)
        << b->started;
    int i = 0;
    for (const GStep& s : c.steps) {
      b->title = s.title;
      EXPECT_EQ(Poll(g, b, s.page, 0.5), s.result) << c.name << " step " << i;
      EXPECT_EQ(g.GetState(), s.state) << c.name << " step " << i;
      i++;
    }
    if (c.steps.back().result == 4) {
      EXPECT_EQ(called, 1);
      EXPECT_STREQ(g.GetUserId(), "1234567890123456789");
      EXPECT_STREQ(g.GetUserEmail(1), "g@example.test") << "the first valid address";
      EXPECT_EQ(g.HasRefreshToken(), c.refresh);
      // After Exit the next poll ends the old login.
      g.Exit();
      EXPECT_EQ(Poll(g, b, "", 0.5), 2);
      EXPECT_EQ(g.GetState(), GP_IDLE);
    }
  }
}

TEST_F(SignInTest, GoogleTimesOutAfterTwentySeconds) {
  ScriptedBrowser* b = new ScriptedBrowser;
  GPlus g("Accounts", nullptr, 0, b);
  ASSERT_TRUE(g.Connect(nullptr, nullptr));
  for (int t = 0; t < 39; t++) ASSERT_EQ(Poll(g, b, "", 0.5), 1) << t;
  EXPECT_EQ(Poll(g, b, "", 0.5), 2);
  EXPECT_EQ(g.GetState(), GP_IDLE);
  EXPECT_FALSE(b->on);
}

TEST_F(SignInTest, GoogleRepliesReadAsTheyCome) {
  GPlus g("Accounts", nullptr, 0, new ScriptedBrowser);
  EXPECT_TRUE(g.ReadTokenReply("{\"access_token\" : \"AT\", \"expires_in\":3600}"));
  EXPECT_FALSE(g.HasRefreshToken());
  EXPECT_FALSE(g.ReadTokenReply("{\"error\":\"invalid_grant\"}"));
  EXPECT_FALSE(g.ReadTokenReply("{\"access_token\":\"A T\"}")) << "not URL-safe";

  EXPECT_TRUE(g.ReadProfile("{\"id\":\"5\",\"displayName\":\"N\",\"emails\":[{\"value\":\"x\"},{\"value\":"
                            "\"n@example.test\"},{\"value\":\"m@example.test\"}],\"image\":{\"url\":"
                            "\"https://pics.example/a.jpg?sz=50\"}}"));
  EXPECT_STREQ(g.GetUser().email, "n@example.test");
  EXPECT_STREQ(g.GetUser().image_url, "http://pics.example/a.jpg");
  EXPECT_FALSE(g.ReadProfile("{\"id\":\"5\",\"displayName\":\"N\"}")) << "no e-mail";
  EXPECT_FALSE(g.ReadProfile("{\"id\":\"123456789012345678901\",\"displayName\":\"N\",\"emails\":[{\"value\":"
                             "\"n@example.test\"}]}"))
      << "a 21-digit id is refused, never cut";
  EXPECT_EQ(g.GetUserId(), nullptr);
  EXPECT_FALSE(g.ReadProfile("not json"));
  EXPECT_FALSE(g.ReadProfile("{\"id\":5,\"displayName\":[],\"emails\":{}}"));
}

// The service binds or registers an identity only when the provider vouches
// for the token, the id and a verified e-mail address.
TEST_F(SignInTest, ServiceChecksTheProviderToken) {
  char in_use = 0, status = 0;
  ASSERT_TRUE(Account_RegisterNewUser(1, "Tess", "secret1", nullptr, nullptr, "t@example.test", "GB", &in_use,
                                      nullptr, 0));
  AccountSessionForgetAllInMemory();
  EXPECT_FALSE(Account_SignInWithProvider("BAD", "F_1000001", "t@example.test", &status));
  EXPECT_FALSE(Account_SignInWithProvider("TOK", "F_1000002", "t@example.test", &status)) << "another id";
  EXPECT_EQ(AccountSessionGetToken("t@example.test"), nullptr);
  // The registrant never proved the address: the identity is not bound to it.
  EXPECT_FALSE(Account_SignInWithProvider("TOK", "F_1000001", "t@example.test", &status));
  EXPECT_EQ(State()["accounts"][0]["service_id"], "");
  ASSERT_NE(FollowMailLink("activation").find("is verified"), std::string::npos);
  ASSERT_TRUE(Account_SignInWithProvider("TOK", "F_1000001", "t@example.test", &status));
  EXPECT_EQ(status, 1) << "the provider verified the address";
  EXPECT_NE(AccountSessionGetToken("t@example.test"), nullptr);
  auto accounts = State()["accounts"];
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0]["service_id"], "F_1000001");

  // Registration: the token must name the id and the address.
  EXPECT_FALSE(Account_RegisterWithProvider("AT", 3, "Gia", "G_1234567890123456789", "other@example.test", "GB",
                                            nullptr, 0));
  EXPECT_FALSE(Account_RegisterWithProvider("BAD", 3, "Gia", "G_1234567890123456789", "g@example.test", "GB",
                                            nullptr, 0));
  // Without a token the service refuses a provider account outright.
  EXPECT_FALSE(Account_RegisterNewUser(3, "Gia", nullptr, "G_1234567890123456789", nullptr, "g@example.test", "GB",
                                       &in_use, nullptr, 0));
  // An address the provider has not verified.
  Seed("{\"google_profile\":{\"id\":\"1234567890123456789\",\"displayName\":\"G\",\"emails\":[{\"value\":"
       "\"g@example.test\"}]}}");
  EXPECT_FALSE(Account_RegisterWithProvider("AT", 3, "Gia", "G_1234567890123456789", "g@example.test", "GB",
                                            nullptr, 0));
  Seed("{\"google_profile\":{\"id\":\"1234567890123456789\",\"displayName\":\"G\",\"emails\":[{\"value\":"
       "\"g@example.test\",\"type\":\"account\"}]}}");
  ASSERT_TRUE(Account_RegisterWithProvider("AT", 3, "Gia", "G_1234567890123456789", "g@example.test", "GB", nullptr,
                                           0));
  EXPECT_NE(AccountSessionGetToken("Gia"), nullptr);
  accounts = State()["accounts"];
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[1]["service_id"], "G_1234567890123456789");
  EXPECT_EQ(accounts[1]["status"], 1);
  // A Facebook account that did not verify its address is not signed in.
  Seed("{\"fb_profile\":{\"id\":\"1000001\",\"name\":\"T\",\"email\":\"t@example.test\",\"verified\":false}}");
  EXPECT_FALSE(Account_SignInWithProvider("TOK", "F_1000001", "t@example.test", &status));
  // The token never travels in an address.
  const auto state = State();
  for (const auto& r : state["requests"]) EXPECT_EQ(r["query"].get<std::string>().find("at="), std::string::npos);
}

}  // namespace

namespace {

// The online list's reply check: the reply (and request result) to error or not.
TEST_F(SignInTest, OnlineListReplyCheck) {
  Facebook fb("Accounts", nullptr, 0, new ScriptedBrowser);
  const struct {
    int code;
    const char* reply;
    bool error;
    const char* message;
  } cases[] = {
      {1, " Y A list", false, ""},
      {0, "", true, "Could not connect to the internet."},
      {-1, " Y A", true, "Problem encountered communicating with Fernhollow"},
      {1, " Y", true, "Problem encountered communicating with Fernhollow"},
      {1, " X no such user", true, "An error occurred."},
      {1, " V 100 99", true, "Problem in communication [GV100 != CGV99]"},
      {1, " V 100 100", true, "Problem in communication [V SAME 100]"},
      {1, " V 99 100", true, "Problem in communication  [V100 > V99]"},
      {1, " V 101 100", true, "This game is out of date - you need to download the latest version."},
      {1, "garbage", true, "Unknown problem occurred."},
  };
  for (const auto& c : cases) {
    char message[160] = "";
    EXPECT_EQ(fb.CheckForWebResultError(c.code, static_cast<int>(strlen(c.reply)), c.reply, message), c.error)
        << c.reply;
    EXPECT_STREQ(message, c.message) << c.reply;
  }
}

// The list on the stand-in: the user added, its values read back, and the
// friends in the list marked; then the user file written and read again.
TEST_F(SignInTest, OnlineListAndUserFile) {
  Facebook fb("Accounts", nullptr, 0, new ScriptedBrowser);
  EngUInt16 v1 = 9, v2 = 9;
  EXPECT_FALSE(fb.AddUserToOnlineList(1, 2)) << "no user yet";
  // The friend 1000002 runs the game with the same program.
  Facebook other("Accounts", nullptr, 0, new ScriptedBrowser);
  ASSERT_EQ(other.ProcessUpdatingHtml("{\"id\":\"1000002\",\"name\":\"A\"}"), FB_TICK_GOT_DETAILS);
  ASSERT_TRUE(other.AddUserToOnlineList(7, 8));

  ASSERT_EQ(fb.ProcessUpdatingHtml("{\"id\":\"1000001\",\"name\":\"Test User\",\"first_name\":\"Test\","
                                   "\"last_name\":\"User\",\"email\":\"t@example.test\",\"friends\":{\"data\":["
                                   "{\"name\":\"A\",\"id\":\"1000002\"},{\"name\":\"B #x\",\"id\":\"1000003\"}]}}"),
            FB_TICK_GOT_DETAILS);
  EXPECT_EQ(fb.GetFriendsInOnlineList(0), -1) << "the user is not in the list yet";
  ASSERT_TRUE(fb.GetUsersOnlineValues(&v1, &v2));
  EXPECT_EQ(v1 + v2, 0);
  ASSERT_TRUE(fb.AddUserToOnlineList(3, 4));
  ASSERT_TRUE(fb.GetUsersOnlineValues(&v1, &v2));
  EXPECT_EQ(v1, 3);
  EXPECT_EQ(v2, 4);
  ASSERT_EQ(fb.GetFriendsInOnlineList(1), 1);
  EXPECT_EQ(fb.GetFriend(0)->status, 2);
  EXPECT_EQ(fb.GetFriend(0)->value1, 7);
  EXPECT_EQ(fb.GetFriend(1)->status, 0);
  EXPECT_EQ(fb.GetNumConnectedFriends(), 1);
  EXPECT_EQ(fb.GetConnectedFriendAfterUser(0)->id, "1000002");

  const std::string path = settings_dir_ / "fb_user.txt";
  ASSERT_TRUE(fb.SaveUserAndFriendsToFile(path.c_str(), 1));
  Facebook loaded("Accounts", nullptr, 0, new ScriptedBrowser);
  ASSERT_TRUE(loaded.LoadUserAndFriendsFromFile(path.c_str(), 1));
  EXPECT_STREQ(loaded.GetUser().email, "t@example.test");
  ASSERT_EQ(loaded.GetNumFriends(), 2);
  EXPECT_EQ(loaded.GetFriend(0)->status, 2);
  EXPECT_EQ(loaded.GetFriend(1)->name, "B #x");

  // Three announced, two full lines and a name-only one: two are kept.
  WriteFileBytes(path, "USER_ID: 5\nUSER_NAME: N\nNUM_FRIENDS: 3\nFRIEND: 1 2 3 #11 #Al\nFRIEND: -4 0 0 #12 #Bo\n"
                       "FRIEND: 0 0 0 #Cy\n");
  LogReset();
  ASSERT_TRUE(loaded.LoadUserAndFriendsFromFile(path.c_str(), 1));
  ASSERT_EQ(loaded.GetNumFriends(), 2);
  EXPECT_EQ(loaded.GetFriend(1)->status, 0) << "a negative status reads as 0";
  EXPECT_TRUE(LogContains("Friends problem (2 vs 3)"));
  EXPECT_FALSE(loaded.LoadUserAndFriendsFromFile((settings_dir_ / "none.txt").c_str(), 1));
}

// The providers' pictures land in a new JPEG file; the id's "F_" is optional,
// the target must be new and named .jpg in any case.
TEST_F(SignInTest, ProviderPicturesAreDownloadedOnlyToANewJpegFile) {
  auto FirstBytes = [](const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      int a = fgetc(f), b = fgetc(f);
      fclose(f);
      bytes = {static_cast<char>(a), static_cast<char>(b)};
    }
    return bytes;
  };
  const std::string jpeg_start = "\xff\xd8";
  const std::string with_prefix = settings_dir_ / "FbTemp.jpg";
  const std::string bare = settings_dir_ / "Photo.JPG";
  EXPECT_TRUE(FacebookDownloadUsersPictureToFile("F_1000001", 256, 256, with_prefix.c_str()));
  EXPECT_TRUE(FacebookDownloadUsersPictureToFile("1000001", 256, 256, bare.c_str()));
  EXPECT_EQ(FirstBytes(with_prefix), jpeg_start);
  EXPECT_EQ(FirstBytes(bare), jpeg_start);

  const struct {
    const char* id;
    std::string path;
    const char* log;
  } refused[] = {
      {"F_", settings_dir_ / "a.jpg", "Bad parameters."},
      {"F_1000001", with_prefix, "Already exists."},
      {"F_1000001", settings_dir_ / "Photo.png", "Filename is not a jpg file."},
  };
  for (const auto& r : refused) {
    LogReset();
    EXPECT_FALSE(FacebookDownloadUsersPictureToFile(r.id, 256, 256, r.path.c_str())) << r.id << " " << r.path;
    EXPECT_TRUE(LogContains(r.log)) << r.log;
  }
  EXPECT_FALSE(EngFileExists((settings_dir_ / "Photo.png").c_str(), 0));

  const std::string google = settings_dir_ / "GpTemp.jpg";
  const std::string photo = service_->role_base("gapi") + "/photo.jpg";
  EXPECT_TRUE(GPlus_DownloadUsersPictureToFile(photo.c_str(), google.c_str(), 256));
  EXPECT_EQ(FirstBytes(google), jpeg_start);
  LogReset();
  EXPECT_FALSE(GPlus_DownloadUsersPictureToFile(photo.c_str(), google.c_str(), 256));
  EXPECT_TRUE(LogContains("Already exists."));
  const std::string sized0 = settings_dir_ / "Gp0.jpg";
  EXPECT_TRUE(GPlus_DownloadUsersPictureToFile(photo.c_str(), sized0.c_str(), 0));
  EXPECT_EQ(FirstBytes(sized0), jpeg_start);
}

}  // namespace
