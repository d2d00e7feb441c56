#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "GameProtocol.h"
#include "GameRules.h"
#include "GameTableLink.h"
#include "HeartsTestTable.h"
#include "Scripts.h"

namespace {
// A table that shows the scripts a fixed position: the state record and the
// groups of every seat are set by the test.
class ScriptTable : public GameTableLink {
 public:
  ScriptTable(int seats) {
    RulesSetDefaultRules(&rules);
    memset(&vars, 0, sizeof(vars));
    vars.valid = 1;
    vars.num_players = static_cast<EngInt8>(seats);
    vars.cards_per_hand = seats == 4 ? 13 : 17;
    vars.cards_to_pass = 3;
    vars.main_state = GS_MS_PLAYING;
    for (int p = 0; p < GS_MAX_PLAYERS; p++) vars.pv.players[p] = {0, -1, -1, -1, -1};
    memset(pass, 0xFF, sizeof(pass));
    memset(play, 0xFF, sizeof(play));
  }
  void SetGroup(int type, int seat, std::initializer_list<const char*> cards) {
    groups[type][seat].clear();
    for (const char* c : cards) groups[type][seat].push_back(HeartsTestCard(c));
  }
  std::string Played(int seat) const {
    static const char kRanks[] = "??23456789TJQKA", kSuits[] = "HSDC";
    if (play[seat].suit < 0) return "none";
    return std::string(1, kRanks[play[seat].rank]) + kSuits[play[seat].suit];
  }
  bool Passes(int seat, const char* card) const {
    const CardBasic c = HeartsTestCard(card);
    for (const CardBasic& p : pass[seat]) {
      if (p.suit == c.suit && p.rank == c.rank) return true;
    }
    return false;
  }

  GameRules rules;
  GameServerVars vars;
  std::vector<CardBasic> groups[7][5];
  CardBasic pass[5][3];
  CardBasic play[5];
  int moon[5] = {-1, -1, -1, -1, -1};

  const GameRules* GetRules() override { return &rules; }
  int GetLocalSeat() override { return -1; }
  GameServer* GetGameServer() override { return nullptr; }
  GameClient* GetGameClientForSeat(int) override { return nullptr; }
  const GameServerVars* GetScriptVars() override { return &vars; }
  int GetTableCardGroup(int type, int seat, CardBasic* cards, int max) override {
    if (type < 1 || type > 6 || seat < 0 || seat >= 5) return -1;
    const std::vector<CardBasic>& g = groups[type][seat];
    int n = 0;
    for (; n < static_cast<int>(g.size()) && n < max; n++) cards[n] = g[n];
    return n;
  }
  void SetChosenPassCard(int seat, int i, const CardBasic* c) override { pass[seat][i] = *c; }
  void GetChosenPassCard(int seat, int i, CardBasic* c) override { *c = pass[seat][i]; }
  void SetChosenPlayCard(int seat, const CardBasic* c) override { play[seat] = *c; }
  void GetChosenPlayCard(int seat, CardBasic* c) override { *c = play[seat]; }
  void SetMoonChoice(int seat, int choice) override { moon[seat] = choice; }
  int GetMoonChoice(int seat) override { return moon[seat]; }
};

std::string Resources() {
  const char* env = getenv("FH_RESOURCE_DIR");
  if (env && env[0]) return env;
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string dir = len > 0 ? std::string(self, static_cast<size_t>(len)) : std::string("./x");
  return dir.substr(0, dir.rfind('/')) + "/Resources";
}

// Sets the file's modification time (seconds since 1970).
void SetModificationTime(const std::string& path, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Writes a script as an edit would: with a modification time of its own, so
// that the program sees the change however fast the tests write.
void WriteFile(const std::string& path, const std::string& text) {
  static time_t next_time = 1000000;
  WriteFileBytes(path, text);
  SetModificationTime(path, next_time++);
}

class ScriptsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ScriptsSetupLua(); }
  static void TearDownTestSuite() { ScriptsExitLua(); }
  void SetUp() override { eng_main_current_time = 100.0; }

  // Sets up the trick in progress: the leader and the cards played so far.
  static void Trick(ScriptTable* t, int leader, std::vector<std::pair<int, const char*>> played, int trick = 3) {
    t->vars.pv.leader = static_cast<EngInt8>(leader);
    t->vars.pv.cur_player = static_cast<EngInt8>((leader + static_cast<int>(played.size())) % t->vars.num_players);
    t->vars.pv.trick_num = static_cast<EngInt8>(trick);
    t->vars.pv.num_tricks = static_cast<EngInt8>(trick);
    for (auto& p : played) {
      const CardBasic c = HeartsTestCard(p.second);
      t->vars.pv.players[p.first] = {1, c.suit, c.rank, -1, -1};
      t->SetGroup(TABLE_GROUP_PLAY, p.first, {p.second});
    }
  }
};
}  // namespace

TEST_F(ScriptsTest, PlayScriptMakesSoundChoices) {
  struct Case {
    const char* what;
    int leader;
    std::vector<std::pair<int, const char*>> played;
    std::initializer_list<const char*> hand;
    std::initializer_list<const char*> someone_won;
    const char* expect;
  };
  const Case cases[] = {
      {"ducks with the highest card that still loses", 1, {{1, "JD"}}, {"2D", "9D", "TD", "KD", "5C"}, {"2H"}, "TD"},
      {"dumps the queen when void", 1, {{1, "5C"}}, {"QS", "KH", "2D", "3D"}, {"2H"}, "QS"},
      {"then the high hearts", 1, {{1, "5C"}}, {"KH", "3H", "2D", "3D"}, {"2H"}, "KH"},
      {"drops the queen under the king", 1, {{1, "KS"}}, {"QS", "3S", "2D"}, {"2H"}, "QS"},
      {"leads low", 0, {}, {"2D", "KD", "9C", "AC", "JS"}, {"2H", "3H"}, "2D"},
  };
  for (const Case& c : cases) {
    ScriptTable t(4);
    t.SetGroup(TABLE_GROUP_HAND, 0, c.hand);
    t.groups[TABLE_GROUP_WIN][3].clear();
    for (const char* w : c.someone_won) t.groups[TABLE_GROUP_WIN][3].push_back(HeartsTestCard(w));
    Trick(&t, c.leader, c.played);
    Scripts s(&t);
    s.SetScriptFolder(0, Resources().c_str());
    ASSERT_TRUE(s.GetCardToPlay(0, 1)) << c.what;
    EXPECT_EQ(t.Played(0), c.expect) << c.what;
    EXPECT_EQ(s.GetNumFallbacks(), 0) << c.what;
  }
}

// The play script keeps what it read of the won piles for the rest of a hand;
// another table with as many cards won must still be read afresh. Leading
// with the two of hearts and the king of spades, it leads the heart only once
// hearts are broken.
TEST_F(ScriptsTest, PlayScriptReadsTheWonCardsOfEachTable) {
  struct Case {
    const char* won;
    const char* expect;
  };
  const Case cases[] = {{"2H", "2H"}, {"2S", "KS"}, {"3H", "2H"}, {"3S", "KS"}};
  for (const Case& c : cases) {
    ScriptTable t(4);
    ASSERT_TRUE(RulesDoHeartsHaveToBeBroken(&t.rules));
    t.SetGroup(TABLE_GROUP_HAND, 0, {"2H", "KS"});
    t.SetGroup(TABLE_GROUP_WIN, 3, {c.won});
    Trick(&t, 0, {});
    Scripts s(&t);
    s.SetScriptFolder(0, Resources().c_str());
    ASSERT_TRUE(s.GetCardToPlay(0, 1)) << c.won;
    EXPECT_EQ(t.Played(0), c.expect) << "won " << c.won;
    EXPECT_EQ(s.GetNumFallbacks(), 0) << "won " << c.won;
  }
}

TEST_F(ScriptsTest, PassScriptShedsDanger) {
  ScriptTable t(4);
  // An unguarded queen with the ace of spades, two high hearts and a short suit.
  t.SetGroup(TABLE_GROUP_HAND, 1, {"QS", "AS", "3S", "AH", "KH", "2H", "5H", "2C", "4C", "6C", "8C", "9D", "3D"});
  Scripts s(&t);
  s.SetScriptFolder(1, Resources().c_str());
  ASSERT_TRUE(s.CalcCardsToPass(1, 1));
  EXPECT_TRUE(t.Passes(1, "QS"));
  EXPECT_TRUE(t.Passes(1, "AS"));
  EXPECT_EQ(s.GetNumFallbacks(), 0);
  // A well guarded queen stays.
  ScriptTable g(4);
  g.SetGroup(TABLE_GROUP_HAND, 1, {"QS", "2S", "3S", "5S", "7S", "AH", "KH", "2H", "2C", "4C", "6C", "9D", "3D"});
  Scripts s2(&g);
  s2.SetScriptFolder(1, Resources().c_str());
  ASSERT_TRUE(s2.CalcCardsToPass(1, 1));
  EXPECT_FALSE(g.Passes(1, "QS"));
  EXPECT_TRUE(g.Passes(1, "AH"));
  EXPECT_TRUE(g.Passes(1, "KH"));
}

TEST_F(ScriptsTest, MoonScriptTakesTheBetterRank) {
  struct Case {
    std::vector<int> totals;
    int expect;  // 0 give, 1 reduce
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, 0},  // ahead: giving brings the end nearer
      {{60, 10, 20, 30}, 1},  // behind: keep the others down
      {{40, 70, 90, 80}, 0},  // giving ends the game with the shooter first
      {{90, 40, 80, 60}, 1},  // giving would end the game with the shooter behind
  };
  for (const Case& c : cases) {
    ScriptTable t(4);
    for (int p = 0; p < 4; p++) t.vars.players[p].total_score = c.totals[p];
    t.SetGroup(TABLE_GROUP_WIN, 0, {"QS", "2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH", "AH"});
    Scripts s(&t);
    s.SetScriptFolder(0, Resources().c_str());
    EXPECT_EQ(s.GetComputerShootType(0), c.expect) << c.totals[0];
  }
}

TEST_F(ScriptsTest, AScriptIsReadAgainOnlyWhenItsFileChanges) {
  TempDir dir;
  const std::string path = dir / "GCPL_x86_64.csb";
  ScriptTable t(3);
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD"});
  Scripts s(&t);
  s.SetScriptFolder(0, dir.path().c_str());
  const char* const kNine = "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 4, 9)\n";
  const char* const kFive = "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 4, 5)\n";
  WriteFileBytes(path, kNine);
  SetModificationTime(path, 5000);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  // New text of the same size under the same time: the compiled script stays.
  WriteFileBytes(path, kFive);
  SetModificationTime(path, 5000);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  // A new time: read again.
  SetModificationTime(path, 5001);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  // Saved as editors do, to a new file renamed over the old one.
  const std::string temp = dir / "GCPL_x86_64.csb.new";
  WriteFileBytes(temp, kNine);
  SetModificationTime(temp, 5002);
  ASSERT_EQ(rename(temp.c_str(), path.c_str()), 0);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  // Removed: the request fails and the seat plays its lowest legal card.
  ASSERT_EQ(remove(path.c_str()), 0);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  EXPECT_EQ(s.GetNumFallbacks(), 1);
}

// A script that is a link to a file elsewhere: replacing that file is seen.
TEST_F(ScriptsTest, ALinkedScriptIsReadAgainWhenItsTargetIsReplaced) {
  TempDir seat_dir, shared_dir;
  const std::string target = shared_dir / "play.lua";
  const std::string link = seat_dir / "GCPL_x86_64.csb";
  WriteFileBytes(target, "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 4, 9)\n");
  SetModificationTime(target, 7000);
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ScriptTable t(3);
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD"});
  Scripts s(&t);
  s.SetScriptFolder(0, seat_dir.path().c_str());
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  const std::string temp = shared_dir / "play.lua.new";
  WriteFileBytes(temp, "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 4, 5)\n");
  SetModificationTime(temp, 7001);
  ASSERT_EQ(rename(temp.c_str(), target.c_str()), 0);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  EXPECT_EQ(s.GetNumFallbacks(), 0);
}

TEST_F(ScriptsTest, ContractAndFallbacks) {
  TempDir temp;
  const std::string dir = temp.path();
  ScriptTable t(3);
  t.vars.players[1].total_score = 12;
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD"});
  Trick(&t, 1, {{1, "7C"}});
  Scripts s(&t);
  s.SetScriptFolder(0, dir.c_str());

  // The game values: fifteen of them, the fifth being seat 4's total (0) in a
  // three-seat game; answer a card that tells what the script saw.
  WriteFile(dir + "/GCPL_x86_64.csb",
            "local v = { ScriptsGetGameVars() }\n"
            "local _, task, me = ScriptsWhatAreWeWorkingOn()\n"
            "local bad = ScriptsGetCardGroupCard(2, me, 0)\n"
            "if #v == 15 and v[5] == 0 and v[3] == 12 and task == 2 and bad == nil and io == nil and os == nil then\n"
            "  ScriptsGotCardToPlay(me, 4, 9) else ScriptsGotCardToPlay(me, 4, 5) end\n");
  DebugClearLog(0);
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  bool logged = false;
  for (int i = 0; i < DebugGetNumMessages(); i++) logged |= strstr(DebugGetMessage(i)->text, "Invalid card [-1] specified") != nullptr;
  EXPECT_TRUE(logged);

  // Numbers no int holds (huge ones, not a number) are refused like any other
  // number out of range, and math.random takes the widest interval.
  WriteFile(dir + "/GCPL_x86_64.csb",
            "local _, task, me = ScriptsWhatAreWeWorkingOn()\n"
            "local a = ScriptsGetCardGroupCard(2, me, 1e300)\n"
            "local b = ScriptsGetCardGroupNumCards(2, 0/0)\n"
            "local c = ScriptsGetPrevTrickCard(-1e300, 1)\n"
            "local r = math.random(-2147483647, 2147483647)\n"
            "if a == nil and b == nil and c == nil and r then ScriptsGotCardToPlay(me, -1e300, 1e300) end\n");
  LogReset();
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  EXPECT_EQ(s.GetNumFallbacks(), 1);
  EXPECT_TRUE(LogContains("Invalid card [999999999] specified"));
  EXPECT_TRUE(LogContains("Invalid group num 0"));
  EXPECT_TRUE(LogContains("Invalid trick num -1000000000"));
  EXPECT_TRUE(LogContains("Invalid card [-1 0] specified"));

  // A card that may not be played (a diamond on a club lead) is replaced by the lowest legal card.
  WriteFile(dir + "/GCPL_x86_64.csb", "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 3, 13)\n");
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  EXPECT_EQ(s.GetNumFallbacks(), 2);

  // A script that never ends is stopped; one that calls what is not there fails; both fall back.
  WriteFile(dir + "/GCPL_x86_64.csb", "while true do end\n");
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "5C");
  WriteFile(dir + "/GCPL_x86_64.csb", "os.exit(3)\n");
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  WriteFile(dir + "/GCPL_x86_64.csb", std::string("\x1bLua\x51\x00", 6));
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(s.GetNumFallbacks(), 5);

  // No pass script: the highest cards go.
  ASSERT_TRUE(s.CalcCardsToPass(0, 1));
  EXPECT_TRUE(t.Passes(0, "KD"));
  EXPECT_TRUE(t.Passes(0, "9C"));
  // A pass of two cards only is not enough.
  WriteFile(dir + "/GCPS_x86_64.csb", "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardsToPass(me, 4, 5, 4, 9)\n");
  const int before = s.GetNumFallbacks();
  ASSERT_TRUE(s.CalcCardsToPass(0, 1));
  EXPECT_EQ(s.GetNumFallbacks(), before + 1);
  // The same seat is not asked again within 2 s unless forced.
  EXPECT_FALSE(s.CalcCardsToPass(0, 0));

  // A moon answer out of range counts as giving the points away.
  WriteFile(dir + "/HMSC_x86_64.csb", "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotShootType(me, 3)\n");
  EXPECT_EQ(s.GetComputerShootType(0), 0);
  WriteFile(dir + "/HMSC_x86_64.csb", "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotShootType(me, 2)\n");
  EXPECT_EQ(s.GetComputerShootType(0), 1);
}

// A group read in one call holds, from the position asked for on, the cards
// the card-by-card reads give, each as rank * 8 + suit; what lies before that
// position is left as it was, and bad arguments are logged and answered with
// nothing.
TEST_F(ScriptsTest, AGroupIsReadWholeInOneCall) {
  TempDir temp;
  const std::string dir = temp.path();
  ScriptTable t(4);
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD", "2H"});
  t.SetGroup(TABLE_GROUP_WIN, 2, {"QS", "AH", "3D"});
  Trick(&t, 1, {{1, "7C"}});
  Scripts s(&t);
  s.SetScriptFolder(0, dir.c_str());
  WriteFile(dir + "/GCPL_x86_64.csb",
            "local _, task, me = ScriptsWhatAreWeWorkingOn()\n"
            "local function same(type, seat, list, from)\n"
            "  for i = from, ScriptsGetCardGroupNumCards(type, seat) do\n"
            "    local s, r = ScriptsGetCardGroupCard(type, seat, i)\n"
            "    if list[i] ~= r * 8 + s then return false end\n"
            "  end\n"
            "  return true\n"
            "end\n"
            "local hand, won, empty = {}, { 'kept', 'kept' }, {}\n"
            "local ok = ScriptsGetCardGroupCards(2, me, hand) == 4 and #hand == 4 and same(2, me, hand, 1) and\n"
            "  hand[1] == 5 * 8 + 4 and hand[3] == 13 * 8 + 3 and\n"
            "  ScriptsGetCardGroupCards(5, 3, won, 3) == 3 and won[1] == 'kept' and won[2] == 'kept' and\n"
            "  won[3] == 3 * 8 + 3 and same(5, 3, won, 3) and\n"
            "  ScriptsGetCardGroupCards(5, 2, empty) == 0 and next(empty) == nil and\n"
            "  ScriptsGetCardGroupCards(2, me) == nil and ScriptsGetCardGroupCards(2, me, hand, 0) == nil and\n"
            "  ScriptsGetCardGroupCards(9, me, hand) == nil and ScriptsGetCardGroupCards(2, 7, hand) == nil\n"
            "if ok then ScriptsGotCardToPlay(me, 4, 9) else ScriptsGotCardToPlay(me, 4, 5) end\n");
  LogReset();
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  EXPECT_TRUE(LogContains("No group or group num or list specified"));
  EXPECT_TRUE(LogContains("Invalid card [-1] specified"));
  EXPECT_TRUE(LogContains("Invalid group type 9"));
  EXPECT_TRUE(LogContains("Invalid group num 7"));
}

// Scripts that would run away with the machine: loops the interpreter's
// compiler would turn into machine code (where no instruction count reaches
// them) and scripts that take memory without end. Each is stopped with its
// reason logged, the seat plays its lowest legal card, and the next script
// runs as usual with the memory given back.
TEST_F(ScriptsTest, RunawayScriptsAreStoppedByTheirInstructionsOrMemory) {
  TempDir temp;
  const std::string dir = temp.path();
  ScriptTable t(3);
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD"});
  Trick(&t, 1, {{1, "7C"}});
  Scripts s(&t);
  s.SetScriptFolder(0, dir.c_str());
  ScriptsSetMemoryLimit(16u << 20);
  struct Case {
    const char* script;
    const char* logged;
  };
  const Case kCases[] = {
      {"while true do end\n", "instruction limit"},
      {"local x = 0 for i = 1, 1e15 do x = x + i end\n", "instruction limit"},
      {"local function f(n) if n > 0 then return f(n - 1) end return f(1e9) end f(10)\n", "instruction limit"},
      {"local t = {} for i = 1, 1e9 do t[i] = i end\n", "not enough memory"},
      {"local s = 'x' while true do s = s .. s end\n", "not enough memory"},
  };
  int fallbacks = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    WriteFile(dir + "/GCPL_x86_64.csb", c.script);
    LogReset();
    ASSERT_TRUE(s.GetCardToPlay(0, 1));
    EXPECT_EQ(t.Played(0), "5C");
    EXPECT_EQ(s.GetNumFallbacks(), ++fallbacks);
    EXPECT_TRUE(LogContains(c.logged));
    // A script that answers plays on, what the stopped one held freed.
    WriteFile(dir + "/GCPL_x86_64.csb", "local _, t, me = ScriptsWhatAreWeWorkingOn() ScriptsGotCardToPlay(me, 4, 9)\n");
    ASSERT_TRUE(s.GetCardToPlay(0, 1));
    EXPECT_EQ(t.Played(0), "9C");
    EXPECT_EQ(s.GetNumFallbacks(), fallbacks);
  }
  EXPECT_LT(ScriptsGetMemoryUsed(), 4u << 20);
  ScriptsSetMemoryLimit(64u << 20);
}

// What a script can reach: base (without anything that loads code),
// string, table and math (without its own seeding), and no other library;
// precompiled chunks of either kind are refused.
TEST_F(ScriptsTest, ScriptsReachOnlyTheSafeLibraries) {
  TempDir temp;
  const std::string dir = temp.path();
  ScriptTable t(3);
  t.SetGroup(TABLE_GROUP_HAND, 0, {"5C", "9C", "KD"});
  Trick(&t, 1, {{1, "7C"}});
  Scripts s(&t);
  s.SetScriptFolder(0, dir.c_str());
  WriteFile(dir + "/GCPL_x86_64.csb",
            "local gone = { io, os, debug, jit, ffi, package, require, module, load, loadstring, loadfile, dofile,\n"
            "  math.randomseed }\n"
            "local there = { string.format, table.sort, math.floor, pairs, pcall, setmetatable }\n"
            "local _, t, me = ScriptsWhatAreWeWorkingOn()\n"
            "if next(gone) == nil and #there == 6 then ScriptsGotCardToPlay(me, 4, 9) end\n");
  ASSERT_TRUE(s.GetCardToPlay(0, 1));
  EXPECT_EQ(t.Played(0), "9C");
  EXPECT_EQ(s.GetNumFallbacks(), 0);
  const std::string kPrecompiled[] = {std::string("\x1bLua\x51\x00", 6), std::string("\x1bLJ\x02\x00", 5)};
  for (const std::string& chunk : kPrecompiled) {
    WriteFile(dir + "/GCPL_x86_64.csb", chunk);
    LogReset();
    ASSERT_TRUE(s.GetCardToPlay(0, 1));
    EXPECT_EQ(t.Played(0), "5C");
    EXPECT_TRUE(LogContains("precompiled scripts are not accepted"));
  }
  EXPECT_EQ(s.GetNumFallbacks(), 2);
}
