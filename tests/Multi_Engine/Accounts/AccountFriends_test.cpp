// The friends list: its keychain store, the list rules and the online status
// check against the running web service.
#include "AccountFriends.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Account.h"
#include "AccountsTestService.h"
#include "EngMemory.h"
#include "EngPersistentStorage.h"
#include "EngTestFiles.h"
#include "EngZlibUtils.h"

namespace {

const char* Details(FriendsDetailsType type) {
  return type == FRIENDS_DETAILS_GAME_NAME ? "Fernhollow Hearts" : "https://www.fernhollow.example/hearts";
}

class FriendsList : public AccountServiceTest {
 protected:
  // The base class goes first because it prepares what the list and the account work on. The list
  // starts empty; a test that wants the stored entries calls Setup itself.
  void SetUp() override {
    AccountServiceTest::SetUp();
    friends_.reset(new Friends(FRIENDS_STORE_NAME, Details));
    account_.reset(new Account(TestGame(), "Hearts"));
  }
  // Signs the account in as Ann (ann@example.test) without the service.
  void SetUpAccount() {
    // A failed ASSERT in a helper only leaves the helper, so the test that called it would run on
    // with no account set up.
    ASSERT_TRUE(account_->SetupFromNetworkAccount(1, "Ann", nullptr, nullptr, "ann@example.test", "GB", 0));
  }
  // Writes a text straight into the list's store, past Save, so that tests can plant contents Save
  // would not produce. The size counts the terminating zero.
  static void Store(const std::string& text) {
    ASSERT_TRUE(EngPersistentStorageEncryptAndWriteData(FRIENDS_DEFAULT_STORE_KEY, FRIENDS_STORE_NAME, "DataFrn",
                                                        text.c_str(), static_cast<EngUInt32>(text.size() + 1), 0));
  }
  // Packs a text the way the service packs the data of a status reply. The result is copied into a
  // string before the buffer is freed; a failed packing gives an empty string.
  static std::string Packed(const std::string& json) {
    char* p = EngZlibEncryptCompressAndEncodeToBase64Data(FRIENDS_DEFAULT_STATUS_KEY, json.c_str(),
                                                          static_cast<EngUInt32>(json.size() + 1), 0);
    std::string out = p ? p : "";
    EngFree(p, 1, "test");
    return out;
  }
  // The index counts inactive entries too, unlike that of GetActiveFriend, so the two can differ
  // for the same friend.
  FriendsListEntry* Entry(eint n) { return friends_->GetActiveOrInactiveFriend(n); }

  std::unique_ptr<Friends> friends_;
  std::unique_ptr<Account> account_;
};

TEST_F(FriendsList, TheStoreRoundTripsAndRefusesOtherVersionsAndOverlongTexts) {
  EXPECT_FALSE(friends_->Setup()) << "a first start has no store";
  EXPECT_EQ(friends_->GetTotalNumFriends(), 0);

  ASSERT_EQ(friends_->AddFriend("Bob", "bob@example.test"), 1);
  ASSERT_EQ(friends_->AddFriend("", "cy@example.test"), 1);
  friends_->GetActiveOrInactiveFriend(1)->status = FRIENDS_NOT_VERIFIED;
  ASSERT_TRUE(friends_->Save());
  // A second list under the same store name sees only what Save wrote, not what the first one
  // holds in memory.
  Friends again(FRIENDS_STORE_NAME, Details);
  ASSERT_TRUE(again.Setup());
  ASSERT_EQ(again.GetTotalNumFriends(), 2);
  EXPECT_STREQ(again.GetActiveOrInactiveFriend(0)->name, "Bob");
  EXPECT_STREQ(again.GetActiveOrInactiveFriend(0)->email, "bob@example.test");
  EXPECT_EQ(again.GetActiveOrInactiveFriend(0)->status, 0);
  EXPECT_STREQ(again.GetActiveOrInactiveFriend(1)->email, "cy@example.test");
  EXPECT_EQ(again.GetActiveOrInactiveFriend(1)->status, FRIENDS_NOT_VERIFIED);

  struct Case {
    std::string text;
    bool loads;
    int entries;
    const char* logged;
  } cases[] = {
      {R"({"Version":2,"Friends":[{"nm":"a","em":"a@b.cd","st":0}]})", false, 0, "Bad version 2.000000 (not 1.000000)."},
      {R"({"Version":1})", true, 0, nullptr},
      {R"({"Friends":[]})", false, 0, nullptr},
      {"not json", false, 0, nullptr},
      // An element lacking a member is skipped; a negative status is kept; names are cut.
      {R"({"Version":1,"Friends":[{"nm":"x","em":"x@y.zz"},{"nm":")" + std::string(80, 'n') +
           R"(","em":"d@e.ff","st":-1}]})",
       true, 1, "json::Exception"},
      // An element that is not an object ends the load; earlier entries stay.
      {R"({"Version":1,"Friends":[{"nm":"","em":"d@e.ff","st":1},7,{"nm":"","em":"g@h.ii","st":1}]})", false, 1,
       "json::Exception"},
  };
  // One list object runs through all the cases, so the counts also show that Setup drops what was
  // loaded before: the two friends added above are gone after the first case, although it fails.
  for (const Case& c : cases) {
    Store(c.text);
    LogReset();
    EXPECT_EQ(bool(friends_->Setup()), c.loads) << c.text;
    EXPECT_EQ(friends_->GetTotalNumFriends(), c.entries) << c.text;
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.text;
    }
  }
  EXPECT_EQ(strlen(Entry(0)->name), 0u);
  Store(R"({"Version":1,"Friends":[{"nm":")" + std::string(80, 'n') + R"(","em":"d@e.ff","st":-1}]})");
  ASSERT_TRUE(friends_->Setup());
  // 80 letters are cut to 49.
  EXPECT_EQ(strlen(Entry(0)->name), 49u);
  EXPECT_EQ(Entry(0)->status, -1);
  EXPECT_EQ(friends_->GetNumActiveFriends(nullptr), 0) << "an inactive entry is kept but not shown";

  // A stored text of 15,251 characters or more does not load: such a list is
  // never saved, and the store keeps the previous one.
  friends_->RemoveAll();
  // Fills the list with entries that make the stored text as long as possible: names of 49
  // letters, the longest kept, and addresses of 87 characters. The letters are pseudo-random
  // because repeated text would compress well and could slip under the limit. Each entry has its
  // own seed (977, 1954, ...), as an address that came twice would be refused; the unsigned
  // arithmetic wraps by definition.
  for (int i = 0; i < FRIENDS_MAX_FRIENDS; i++) {
    std::string name, email;
    unsigned x = 977u * static_cast<unsigned>(i + 1);
    for (int k = 0; k < 49; k++) name += static_cast<char>('a' + (x = x * 1103515245u + 12345u) % 26);
    for (int k = 0; k < 80; k++) email += static_cast<char>('a' + (x = x * 1103515245u + 12345u) % 26);
    ASSERT_EQ(friends_->AddFriend(name.c_str(), (email + "@e.test").c_str()), 1);
  }
  LogReset();
  EXPECT_FALSE(friends_->Save());
  EXPECT_TRUE(LogContains("Too big to save"));
  // Setup reads back the one entry stored before the list was filled, which shows that the refused
  // Save wrote nothing.
  ASSERT_TRUE(friends_->Setup());
  EXPECT_EQ(friends_->GetTotalNumFriends(), 1) << "the previous store";
  std::string big = R"({"Version":1,"Friends":[)";
  // The numbers keep the addresses distinct; the largest, 1999 * 7919 = 15830081, still fits an
  // int.
  for (int i = 0; i < 2000; i++) big += std::string(i ? "," : "") + R"({"nm":"","em":"a)" + std::to_string(i * 7919) + R"(@b.cd","st":0})";
  Store(big + "]}");
  EXPECT_FALSE(friends_->Setup());
  // The entry loaded just before is gone as well: a refused store leaves the list empty, not as it
  // was.
  EXPECT_EQ(friends_->GetTotalNumFriends(), 0);
}

TEST_F(FriendsList, AddingRemovingAndTheOwnAddress) {
  EXPECT_EQ(friends_->AddFriend("Bob", "bob@example.test"), 1);
  // AddFriend returns 1 for an added entry, -1 for an address already in the list and 0 for one
  // that is not valid. Only the address decides, so another name does not help.
  EXPECT_EQ(friends_->AddFriend("Other", "bob@example.test"), -1);
  EXPECT_EQ(friends_->AddFriend("dee@example.test", "dee@example.test"), 1);
  EXPECT_STREQ(Entry(1)->name, "") << "a name equal to the address is not kept";
  LogReset();
  EXPECT_EQ(friends_->AddFriend("X", "not an address"), 0);
  EXPECT_TRUE(LogContains("Not valid."));
  EXPECT_EQ(friends_->AddFriend("X", nullptr), 0);
  EXPECT_EQ(friends_->GetTotalNumFriends(), 2);

  // The account's own address is kept and blocks adding it, but is not active.
  EXPECT_EQ(friends_->AddFriend("Me", "ann@example.test"), 1);
  SetUpAccount();
  // The list holds three entries. Given an account, the count leaves out the one with the
  // account's own address; with a null account there is nothing to leave out.
  EXPECT_EQ(friends_->GetNumActiveFriends(account_.get()), 2);
  EXPECT_EQ(friends_->GetNumActiveFriends(nullptr), 3);
  EXPECT_EQ(friends_->AddFriend("Me", "ann@example.test"), -1);
  EXPECT_EQ(friends_->GetActiveFriendFromEmail(account_.get(), "ann@example.test"), nullptr);
  EXPECT_STREQ(friends_->GetActiveFriend(account_.get(), 1)->email, "dee@example.test");
  EXPECT_EQ(friends_->GetActiveFriend(account_.get(), 2), nullptr);

  // Removing an entry removes every entry with its address, inactive ones too.
  Store(R"({"Version":1,"Friends":[{"nm":"","em":"a@b.cd","st":0},{"nm":"","em":"e@f.gh","st":-2},)"
        R"({"nm":"","em":"e@f.gh","st":1},{"nm":"z","em":"z@b.cd","st":2}]})");
  ASSERT_TRUE(friends_->Setup());
  EXPECT_EQ(friends_->GetNumFriendsConnected(), 1);
  ASSERT_TRUE(friends_->RemoveActiveFriend(account_.get(), 1));
  ASSERT_EQ(friends_->GetTotalNumFriends(), 2);
  EXPECT_STREQ(Entry(0)->email, "a@b.cd");
  EXPECT_STREQ(Entry(1)->email, "z@b.cd");
  EXPECT_FALSE(friends_->RemoveActiveFriend(account_.get(), 5));
}

TEST_F(FriendsList, StatusRepliesSetNamesAndStatuses) {
  for (const char* em : {"a@b.cd", "b@b.cd", "c@b.cd", "d@b.cd", "e@b.cd"}) ASSERT_EQ(friends_->AddFriend("", em), 1);
  const std::string results =
      R"({"results":[{"un":"Al","em":"a@b.cd"},{"un":"","em":"b@b.cd","co":0},{"un":"Cy","em":"c@b.cd","co":1,"nv":1},)"
      R"({"un":"Xx","em":"nobody@b.cd"},{"un":"Di","em":"d@b.cd","nv":true}]})";
  LogReset();
  // A reply is "Y ", then the packed JSON. A result for an address that is not in the list is
  // logged and passed over without failing the reply.
  ASSERT_TRUE(friends_->ReadStatusReply(nullptr, ("Y " + Packed(results)).c_str()));
  EXPECT_TRUE(LogContains("Email not found: [nobody@b.cd]"));
  // The status follows from the members a result has: neither \"co\" nor \"nv\" gives 1, \"co\"
  // gives 2 even when its value is 0, and a set \"nv\" gives 3, also beside \"co\". The last
  // friend has no result and stays at 0.
  const int want[] = {1, 2, 3, 3, 0};
  const char* names[] = {"Al", "", "Cy", "Di", ""};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(Entry(i)->status, want[i]) << i;
    EXPECT_STREQ(Entry(i)->name, names[i]) << i;
  }

  struct Case {
    std::string reply;
    bool ok;
    const char* logged;
  } cases[] = {
      {"X NODB", false, "x: NODB"},
      {"Z?what", false, "Unexpected result: [Z?what]"},
      {"Y " + Packed(R"({"results":[]})"), true, nullptr},
      {"Y " + Packed(R"({"results":7})"), true, nullptr},
      {"Y " + Packed(R"({"other":[]})"), false, "Bad data."},
      {"Y " + Packed("nonsense"), false, nullptr},
      {"Y not packed", false, nullptr},
      // A malformed result ends the check; the results before it stay.
      {"Y " + Packed(R"({"results":[{"un":"Eve","em":"e@b.cd","co":1},{"un":5,"em":"a@b.cd"}]})"), false,
       "json::Exception"},
  };
  // The cases share the list with the reply above, so the checks after the loop also show that the
  // refused replies changed nothing else.
  for (const Case& c : cases) {
    LogReset();
    EXPECT_EQ(bool(friends_->ReadStatusReply(nullptr, c.reply.c_str())), c.ok) << c.reply;
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.reply;
    }
  }
  EXPECT_EQ(Entry(4)->status, 2);
  EXPECT_STREQ(Entry(4)->name, "Eve");
  // The result with a number as its name was meant for this entry, which keeps its status.
  EXPECT_EQ(Entry(0)->status, 1);
}

TEST_F(FriendsList, TheOnlineCheckAsksOnlyForUnconnectedEntries) {
  SetUpAccount();
  // Makes Bob known to the service, which can then answer for his address; Zed gets no such
  // session.
  service_->Post("/_test/session", R"({"un":"Bob","em":"bob@example.test"})");
  ASSERT_EQ(friends_->AddFriend("", "bob@example.test"), 1);
  ASSERT_EQ(friends_->AddFriend("Zed", "zed@example.test"), 1);
  // Only a signed-in player asks the service.
  LogReset();
  EXPECT_FALSE(friends_->CheckStatusesOnline(account_.get()));
  EXPECT_TRUE(LogContains("Not signed in."));
  // The service hands out a session for Ann, and remembering it under the account's name is what
  // makes her signed in for the check.
  AccountSessionRemember("Ann", service_->Post("/_test/session", R"({"un":"Ann","em":"ann@example.test"})").c_str());
  ASSERT_TRUE(friends_->CheckStatusesOnline(account_.get()));
  EXPECT_STREQ(Entry(0)->name, "Bob") << "the service's user name replaces the name";
  EXPECT_EQ(Entry(0)->status, FRIENDS_CONNECTED);
  EXPECT_EQ(Entry(1)->status, FRIENDS_NOT_CONNECTED) << "an address the service does not know";
  EXPECT_STREQ(Entry(1)->name, "Zed");

  // With statuses 1 and 2 only nothing is asked: the check succeeds without the service.
  friends_->RemoveActiveFriend(account_.get(), 1);
  // With the service gone a request could not succeed, so a check that returns true has made none.
  // Everything that needs the service must come before this line.
  service_.reset();
  EXPECT_TRUE(friends_->CheckStatusesOnline(account_.get()));
  // An entry that is not verified is asked about again, which forces a request.
  Entry(0)->status = FRIENDS_NOT_VERIFIED;
  EXPECT_FALSE(friends_->CheckStatusesOnline(account_.get()));
  EXPECT_EQ(Entry(0)->status, FRIENDS_NOT_VERIFIED) << "a failed check changes nothing";
}

}  // namespace
