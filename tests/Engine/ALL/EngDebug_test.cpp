/*
 * Exercises the engine's debug log along its three outputs: the ring of messages in memory, the
 * log file and standard error, which differ in prefixes, in cutting and in what they leave out.
 * The fixture gives each of its tests a file in a fresh folder, an empty ring and a clock at zero,
 * and the tests capture standard error around their calls to compare it or keep it quiet. Level,
 * time prefix, file name and clock are shared by the whole process, so a test that changes the
 * first three has to put them back. Failed assertions and exit messages end the process and are
 * therefore run in child processes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMainExit.h"
#include "EngTestFiles.h"

// The signature is shortened to class and method, and the kind prefix is stored as part of the
// text. The time prefix is a setting of the whole process, so it is switched on again at the end.
TEST(EngDebug, ErrorLineUsesShortNameAndKindPrefix) {
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  DebugErrorAlt("char Hearts::SetupNewGame(char)", "Bad player num %d (%d).", 5, 4);
  ASSERT_EQ(DebugGetNumMessages(), 1);
  EXPECT_STREQ(DebugGetMessage(0)->text, " <ERROR>  ( Hearts::SetupNewGame )    Bad player num 5 (4).");
  DebugAddTimeToLogs(1);
}

namespace {

// Logs into a file of its own in a fresh folder, with an empty ring, the time
// prefix off and the start-of-run file state.
class EngDebugLog : public ::testing::Test {
 protected:
  // The file name is set before the reset, so that the reset works on this test's file and not on
  // the one before. Standard error is captured around it because a reset also prints a block of
  // empty lines there.
  void SetUp() override {
    // mkdtemp writes the folder's name over the six X characters, so the template has to be a
    // writable array and not a pointer to a literal.
    char templ[] = "/tmp/fh_debug_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    path_ = dir_ + "/Log.txt";
    ASSERT_TRUE(DebugSetLogFilename(path_.c_str(), 1));
    testing::internal::CaptureStderr();
    DebugResetLogFile(0);
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(0);
    eng_main_current_time = 0.0;
  }
  // Both files go before the folder, since rmdir removes only an empty one. A test may have
  // created neither, and then the failed unlink calls do no harm.
  void TearDown() override {
    DebugAddTimeToLogs(1);
    DebugSetLogFilename(nullptr, 0);
    unlink(path_.c_str());
    unlink(OldPath().c_str());
    rmdir(dir_.c_str());
  }
  std::string OldPath() const { return dir_ + "/Log.old.txt"; }
  // A file that does not exist gives an empty list, not an error; the silent level in
  // LevelsDropTheKindsBelowThem counts on that.
  std::vector<std::string> FileLines() const {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Text(int n) const {
    DebugMessage* m = DebugGetMessage(n);
    return m ? m->text : "<none>";
  }

  std::string dir_, path_;
};

}  // namespace

TEST_F(EngDebugLog, RingKeepsTheNewestHalfWhenFull) {
  testing::internal::CaptureStderr();
  // 199 messages fit. The 200th makes the ring drop its older part: what remains is the marker at
  // 0 and the newest 99 messages, 101 to 199, which makes 100 entries. Message numbers held across
  // a call that logs can therefore point to another message afterwards.
  for (int i = 0; i < 199; i++) DebugInfo("msg %d", i);
  EXPECT_EQ(DebugGetNumMessages(), 199);
  DebugInfo("msg %d", 199);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DebugGetNumMessages(), 100);
  EXPECT_EQ(Text(0), "--- LOGS REMOVED ---");
  EXPECT_EQ(DebugGetMessage(0)->code, DEBUG_MSG_PLAIN);
  EXPECT_EQ(Text(1), " :  msg 101");
  EXPECT_EQ(Text(99), " :  msg 199");
  EXPECT_EQ(DebugGetMessage(100), nullptr);
  EXPECT_EQ(DebugGetMessage(-1), nullptr);
  // Every message reached the file, one line each.
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines[0], " :  msg 0");
}

TEST_F(EngDebugLog, LongMessagesAreWrittenWholeThenCut) {
  std::string text(500, 'x');
  text.replace(0, 5, "start");
  testing::internal::CaptureStderr();
  DebugPlainText("%s", text.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  // 462 characters and the 16 of the ending make 478. Standard error gets the text twice, first
  // whole and then cut, while the ring and the file hold only the cut form.
  std::string cut = text.substr(0, 462) + " ... (TRUNCATED)";
  ASSERT_EQ(cut.size(), 478u);
  EXPECT_EQ(err, text + "\n" + cut + "\n");
  EXPECT_EQ(Text(0), cut);
  ASSERT_EQ(FileLines().size(), 1u);
  EXPECT_EQ(FileLines()[0], cut);

  // 482 characters stay whole.
  std::string shorter(482, 'y');
  testing::internal::CaptureStderr();
  DebugPlainText("%s", shorter.c_str());
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, shorter + "\n");
  EXPECT_EQ(Text(1), shorter);
}

TEST_F(EngDebugLog, FileLineCarriesTheKindAndStandardErrorDoesNot) {
  DebugAddTimeToLogs(1);
  // The prefix shows one decimal, 12.3, while the message itself keeps the exact time, 12.34.
  eng_main_current_time = 12.34;
  testing::internal::CaptureStderr();
  // DebugErrorAlt shortens the signature but DebugWarning prints it as given. The plain text gets
  // neither a kind nor a time prefix, even with times switched on.
  DebugErrorAlt("virtual char EngTimerThread::TickCB()", "Bad state %d.", 3);
  DebugWarning("virtual char EngTimerThread::TickCB()", "Careful.");
  DebugPlainText("plain");
  DebugNote(2, "noted");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "12.3 | ( EngTimerThread::TickCB )    Bad state 3.\n"
            "12.3 | ( virtual char EngTimerThread::TickCB() )    Careful.\n"
            "plain\n"
            "12.3 | noted\n");
  std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "12.3 |  <ERROR>  ( EngTimerThread::TickCB )    Bad state 3.");
  EXPECT_EQ(lines[1], "12.3 | <WARNING> ( virtual char EngTimerThread::TickCB() )    Careful.");
  EXPECT_EQ(lines[2], "plain");
  EXPECT_EQ(lines[3], "12.3 |  *  noted");
  EXPECT_EQ(DebugGetMessage(3)->note_type, 2);
  EXPECT_DOUBLE_EQ(DebugGetMessage(0)->time, 12.34);
}

// The file is UTF-8, as the system's other texts are (grep and editors read
// it as text): the engine's Latin-1 letters are written as UTF-8, and a path
// the system gave in UTF-8 stays as it is.
TEST_F(EngDebugLog, TheFileIsUtf8) {
  testing::internal::CaptureStderr();
  // One line mixes both encodings. The lone byte eb is no valid UTF-8 and becomes c3 ab, while the
  // pair c3 b6 is valid already and must not be encoded a second time. The choice therefore has to
  // be made for each sequence, not once for the line.
  DebugPlainText("Loaded Zo\xeb from /home/j\xc3\xb6rg/Users/Zo\xeb.usr");
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Loaded Zo\xc3\xab from /home/j\xc3\xb6rg/Users/Zo\xc3\xab.usr");
}

TEST_F(EngDebugLog, KindPrefixesAndUnknownCodes) {
  struct {
    int code;
    const char* stored;
  } cases[] = {{DEBUG_MSG_WARNING, "<WARNING> t"}, {DEBUG_MSG_ERROR, " <ERROR>  t"},
               {DEBUG_MSG_INFO, " :  t"},         {DEBUG_MSG_NOTE, " *  t"},
               {DEBUG_MSG_PLAIN, "t"}};
  testing::internal::CaptureStderr();
  for (auto& c : cases) {
    // Clearing the ring puts the next message at number 0, which is where each case looks for it.
    DebugClearLog(0);
    DebugPrintf(c.code, "t");
    EXPECT_EQ(Text(0), c.stored) << c.code;
  }
  DebugClearLog(0);
  // Codes outside the known kinds vanish from the ring and from standard error alike.
  DebugPrintf(7, "dropped");
  DebugPrintf(-1, "dropped");
  DebugPlainText("%s", "");  // empty texts reach standard error only
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_EQ(err.find("dropped"), std::string::npos);
}

TEST_F(EngDebugLog, LevelsDropTheKindsBelowThem) {
  struct Case {
    int level;
    int kept;  // of the five lines below
    const char* first;
  };
  // The warnings level keeps just the last two of the five lines: plain texts and game infos are
  // dropped along with the infos.
  const Case cases[] = {
      {DEBUG_LEVEL_ALL, 5, " :  info"},
      {DEBUG_LEVEL_WARNINGS, 2, "<WARNING> ( f )    warning"},
      {DEBUG_LEVEL_SILENT, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    DebugClearLog(0);
    DebugSetLevel(c.level);
    testing::internal::CaptureStderr();
    DebugInfo("info");
    DebugGameInfo("C1", "move %d", 3);
    DebugPlainText("plain");
    DebugWarning("f", "warning");
    DebugErrorAlt("g", "error");
    const std::string err = testing::internal::GetCapturedStderr();
    // Back to the full level before the checks, so that neither the reset below nor the next case
    // runs under a reduced one.
    DebugSetLevel(DEBUG_LEVEL_ALL);
    EXPECT_EQ(DebugGetNumMessages(), c.kept);
    if (c.first) {
      EXPECT_EQ(Text(0), c.first);
    }
    // The level governs standard error as well as the ring and the file.
    EXPECT_EQ(err.find("info") != std::string::npos, c.level == DEBUG_LEVEL_ALL);
    EXPECT_EQ(err.find("error") != std::string::npos, c.level != DEBUG_LEVEL_SILENT);
    EXPECT_EQ(static_cast<int>(FileLines().size()), c.kept);
    // Without the reset and the unlink, the next case would count this one's lines in its file
    // too.
    DebugResetLogFile(0);
    unlink(path_.c_str());
  }
  // A level beyond the range ends up as the silent one, which would mute all later tests if it
  // were not set back.
  DebugSetLevel(99);
  EXPECT_EQ(DebugGetLevel(), DEBUG_LEVEL_SILENT);
  DebugSetLevel(DEBUG_LEVEL_ALL);
}

TEST_F(EngDebugLog, ShortFunctionNames) {
  // Return type and parameters are dropped, but a star attached to the name stays. An ampersand
  // ends the name: "EngMatrix& EngMatrix::Get()" gives just "EngMatrix", and a name that starts
  // with one gives an empty text. A text without parentheses comes back unchanged.
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"char Hearts::SetupNewGame(char)", "Hearts::SetupNewGame"},
               {"virtual char EngTimerThread::TickCB()", "EngTimerThread::TickCB"},
               {"static void *EngThread::ProcessThread(void *)", "*EngThread::ProcessThread"},
               {"EngMatrix& EngMatrix::Get()", "EngMatrix"},
               {"const char* &Foo::Bar()", ""},
               {"~Foo::~Foo()", "~Foo::~Foo"},
               {"NoParens", "NoParens"},
               {"", ""}};
  for (auto& c : cases) {
    char* s = DebugGetShortFuncName(c.in);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, c.out) << c.in;
    // The function may return its argument itself or a new allocation. Only the second belongs to
    // the caller, so the pointers are compared before freeing.
    if (s != c.in) free(s);
  }
  EXPECT_EQ(DebugGetShortFuncName(nullptr), nullptr);
}

TEST_F(EngDebugLog, StandardErrorTexts) {
  struct {
    DebugStandardErrorNumber code;
    const char* text;
  } cases[] = {{ALEX, "Already exists."},     {ALSU, "Already setup."},    {BAPA, "Bad parameters."},
               {CACN, "Cannot call now."},    {DNEX, "Does not exist."},   {EXOC, "An exception occurred."},
               {FILL, "Function not present."}, {IER2, "Internal error 2."}, {IERR, "Internal error."},
               {LODF, "Load failed."},        {NAVL, "Not available."},    {NIMP, "Not implemented."},
               {NLOD, "Not loaded."},         {NOGM, "No game."},          {NSTP, "Not setup."},
               {NVAL, "Not valid."},          {NVER, "Not verified."},     {OMEM, "Out of memory."},
               {OPFA, "Operation failed."},   {STEX, "Still exists."},     {UNKN, "(Unknown)"},
               {UPDT, "Needs updating."},     {EngFourCharID("ABCD"), "?"}};
  // A code that is not in the table gives "?", which differs from the "(Unknown)" of UNKN.
  for (auto& c : cases) EXPECT_STREQ(DebugGetStringFromErrorNumber(c.code), c.text);
  testing::internal::CaptureStderr();
  // The commas, blanks and star inside the parameter list must not mislead the shortening: only
  // "EngMalloc" is left.
  DebugStandardError("void* EngMalloc(size_t, const char*, char)", OMEM);
  DebugStandardError("void Foo::Bar()", EngFourCharID("ZZZZ"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Text(0), " <ERROR>  ( EngMalloc )    Out of memory.");
  EXPECT_EQ(Text(1), " <ERROR>  ( Foo::Bar )    ?");
}

TEST_F(EngDebugLog, LogFilenameRules) {
  // While nothing was written yet, the file of the run before is kept as
  // "<name>.old<extension>", replacing the one of the run before that.
  { std::ofstream(path_) << "old run\n"; }
  { std::ofstream(OldPath()) << "older run\n"; }
  ASSERT_TRUE(DebugSetLogFilename(path_.c_str(), 1));
  // The old run was moved, not copied: nothing is left under the log's own name until a new line
  // is written.
  EXPECT_NE(access(path_.c_str(), F_OK), 0);
  EXPECT_EQ(ReadFileBytes(OldPath()), "old run\n");
  EXPECT_STREQ(DebugGetLogFilename(), path_.c_str());

  testing::internal::CaptureStderr();
  DebugInfo("first");
  // Once a line was written in this run the file stays.
  ASSERT_TRUE(DebugSetLogFilename(path_.c_str(), 1));
  DebugInfo("second");
  EXPECT_EQ(FileLines(), (std::vector<std::string>{" :  first", " :  second"}));

  // An empty name selects the default, which lies in the working directory and not in this test's
  // folder; that is why it is removed separately at the end.
  EXPECT_TRUE(DebugSetLogFilename("", 0));
  EXPECT_STREQ(DebugGetLogFilename(), "ErrorLog.txt");
  std::string too_long(256, 'a');
  DebugClearLog(0);
  DebugAppendToExistingLogFile();
  // 256 characters are refused and 255 accepted. After a refusal the earlier name stays in force.
  EXPECT_FALSE(DebugSetLogFilename(too_long.c_str(), 0));
  EXPECT_STREQ(DebugGetLogFilename(), "ErrorLog.txt");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Filename too long"), std::string::npos);
  std::string longest(255, 'b');
  EXPECT_TRUE(DebugSetLogFilename(longest.c_str(), 0));
  EXPECT_EQ(std::string(DebugGetLogFilename()), longest);
  DebugSetLogFilename(nullptr, 0);
  unlink("ErrorLog.txt");
}

// On a full disk the failure is said once on standard error; once lines fit
// again the file first says how many are missing, so it never just stops.
TEST_F(EngDebugLog, LinesLostToAFullDiskAreCountedInTheFile) {
  // Standard error goes into a pipe: the size limit would cut a file.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Flushed before each switch of the descriptor, so that buffered text goes to the place it was
  // written for.
  fflush(stderr);
  const int saved_stderr = dup(2);
  dup2(pipe_fds[1], 2);
  DebugInfo("before");
  {
    // Leaves room for 4 more bytes, less than any of the lines below, so all four writes fail. The
    // limit ends with the block, and the next message can be written again.
    FileSizeLimit full(static_cast<long long>(ReadFileBytes(path_).size()) + 4);
    for (int i = 0; i < 4; i++) DebugInfo("lost %d", i);
  }
  DebugInfo("after");
  fflush(stderr);
  // Both write ends of the pipe have to be closed before reading, descriptor 2 by this dup2 and
  // the original below. The read loop ends only when no writer is left and would otherwise wait
  // forever.
  dup2(saved_stderr, 2);
  close(saved_stderr);
  close(pipe_fds[1]);
  std::string err;
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof(chunk))) > 0;) err.append(chunk, static_cast<size_t>(n));
  close(pipe_fds[0]);
  const std::string notice = "could not be written (File too large)";
  ASSERT_NE(err.find(notice), std::string::npos) << err;
  // Searching again from just behind the first match proves that four failures produce a single
  // notice.
  EXPECT_EQ(err.find(notice, err.find(notice) + 1), std::string::npos) << "said once";
  EXPECT_NE(err.find("lost 3"), std::string::npos) << "the lines still reach standard error";
  const std::vector<std::string> lines = FileLines();
  // At least three and not exactly three, because a piece of a lost line may have fitted into the
  // 4 free bytes. The checks therefore address the lines from both ends.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), " :  before");
  EXPECT_EQ(lines[lines.size() - 2], "--- 4 log lines could not be written here (File too large). ---");
  EXPECT_EQ(lines.back(), " :  after");
}

TEST_F(EngDebugLog, ResetStartsANewFile) {
  testing::internal::CaptureStderr();
  DebugInfo("one");
  DebugResetLogFile(0);
  EXPECT_EQ(DebugGetNumMessages(), 0);
  DebugInfo("two");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{" :  two"}));
  // The reset separates the runs on standard error with 50 empty lines. What was printed there
  // stays, while the file and the ring lose the first message.
  EXPECT_EQ(err, "one\n" + std::string(50, '\n') + "two\n");
}

// Held lines wait in memory and reach the file, in order, when the hold
// ends; dropped ones never do.
TEST_F(EngDebugLog, HeldLinesReachTheFileOnlyWhenReleased) {
  testing::internal::CaptureStderr();
  DebugHoldLogFile(1);
  DebugInfo("dropped");
  // Throws away what was held so far but does not end the hold: the next two lines are held as
  // well.
  DebugDropHeldLog();
  DebugInfo("one");
  DebugInfo("two");
  // Not even an empty file is created while the hold lasts.
  EXPECT_FALSE(FileExistsAt(path_));
  DebugHoldLogFile(0);
  DebugInfo("three");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{" :  one", " :  two", " :  three"}));
}

TEST_F(EngDebugLog, NoticesRepeatAndShapesFollowTheirForms) {
  testing::internal::CaptureStderr();
  // The first argument also decides how often the notice is logged: 2 gives ten messages, the last
  // at number 9, while 0 and -3 give one each.
  DebugDbgNotice(2, "void Game::Tick()", "look %d", 1);
  EXPECT_EQ(DebugGetNumMessages(), 10);
  EXPECT_EQ(Text(9), " *  Game::Tick > Dbg> *** look 1 ***");
  EXPECT_EQ(DebugGetMessage(9)->note_type, 3);
  DebugClearLog(0);
  DebugDbgNotice(0, "void Game::Tick()", "once");
  DebugDbgNotice(-3, "void Game::Tick()", "once");
  EXPECT_EQ(DebugGetNumMessages(), 2);

  struct {
    const char* tag;
    const char* func;
    const char* stored;
  } notes[] = {{"Room", "void Mp::Go()", " *  Room: Mp::Go > m"},
               {nullptr, "void Mp::Go()", " *  Mp::Go > m"},
               {"Room", nullptr, " *  Room: m"},
               {nullptr, nullptr, " *  m"}};
  // A missing tag or function leaves out its own separator too, so no stray colon or arrow
  // remains.
  for (auto& n : notes) {
    DebugClearLog(0);
    DebugGameNote(0, n.tag, n.func, "m");
    EXPECT_EQ(Text(0), n.stored);
  }
  DebugClearLog(0);
  DebugGameInfo("Room", "joined");
  DebugGameFuncInfo("Room", "void Mp::Go()", "x");
  DebugGameError("Room", "void Mp::Go()", "y");
  // A game error without a tag is not logged at all, unlike a note without one. That is why these
  // six calls leave five messages.
  DebugGameError(nullptr, "void Mp::Go()", "not logged");
  DebugInfoAlt("int A::B(int)", "z");
  DebugPrintf2(DEBUG_MSG_INFO, "int A::B(int)", "w");
  EXPECT_EQ(DebugGetNumMessages(), 5);
  EXPECT_EQ(Text(0), " :  Room:joined");
  EXPECT_EQ(Text(1), " :  Room: Mp::Go > x");
  EXPECT_EQ(Text(2), " <ERROR>  Room: Mp::Go > y");
  EXPECT_EQ(Text(3), " :  A::B > z");
  EXPECT_EQ(Text(4), " :  ( int A::B(int) )    w");
  // A tag this long makes the whole message disappear; it is not cut to fit.
  std::string long_tag(510, 't');
  DebugGameInfo(long_tag.c_str(), "dropped");
  EXPECT_EQ(DebugGetNumMessages(), 5);
  testing::internal::GetCapturedStderr();
}

TEST_F(EngDebugLog, PeriodicMessagesAndChecks) {
  testing::internal::CaptureStderr();
  double next = 0.0;
  // A message is due once the clock reaches "next", which then moves to the current time plus the
  // interval: 10 + 2 = 12. At 11.9 nothing is logged, at exactly 12.0 it is.
  eng_main_current_time = 10.0;
  EXPECT_TRUE(DebugInfoPeriodically(&next, 2.0, "tick"));
  EXPECT_DOUBLE_EQ(next, 12.0);
  eng_main_current_time = 11.9;
  EXPECT_FALSE(DebugInfoPeriodically(&next, 2.0, "tick"));
  eng_main_current_time = 12.0;
  EXPECT_TRUE(DebugNotePeriodically(0, &next, 2.0, "tick"));
  EXPECT_FALSE(DebugInfoPeriodically(nullptr, 2.0, "tick"));
  // The message is refused and the due time stays untouched, so the failed call does not use up
  // the interval.
  std::string long_tag(510, 't');
  next = 0.0;
  EXPECT_FALSE(DebugGameInfoPeriodically(long_tag.c_str(), &next, 1.0, "x"));
  EXPECT_EQ(next, 0.0);
  EXPECT_EQ(DebugGetNumMessages(), 2);

  // The checks hand their condition back, so callers can test and log in one step. Only a failed
  // one logs, and the Alt form shortens the signature.
  EXPECT_TRUE(DebugCheckOk(1, "void A::B()", "not logged"));
  EXPECT_FALSE(DebugCheckOk(0, "void A::B()", "bad"));
  EXPECT_FALSE(DebugCheckOkAlt(0, "void A::B()", "bad"));
  EXPECT_EQ(Text(2), " <ERROR>  ( void A::B() )    bad");
  EXPECT_EQ(Text(3), " <ERROR>  ( A::B )    bad");

  // The method between the bars is rewritten in C++ style: the sign and the brackets go, and the
  // selector is cut at its first colon, so "start:with:" becomes "start". A text without bars is
  // logged as it is.
  DbgErrorForCocoa("|%s|Window does not exist.", "-[OsxAppDelegate createMainWindowAndDevice]");
  DbgInfoForCocoa("|%s|Done.", "+[OsxApp start:with:]");
  DbgInfoForCocoa("|%s|Done.", "-plainName");
  DbgInfoForCocoa("not a method text");
  EXPECT_EQ(Text(4), " <ERROR>  OsxAppDelegate::createMainWindowAndDevice > Window does not exist.");
  EXPECT_EQ(Text(5), " :  OsxApp::start > Done.");
  EXPECT_EQ(Text(6), " :  plainName > Done.");
  EXPECT_EQ(Text(7), " :  not a method text");

  // The new text replaces the stored one without a prefix, and the message turns into a plain one
  // whatever its kind was.
  DebugSetMessageText(1, "replaced %d", 1);
  EXPECT_EQ(Text(1), "replaced 1");
  EXPECT_EQ(DebugGetMessage(1)->code, DEBUG_MSG_PLAIN);
  testing::internal::GetCapturedStderr();

  // The quick forms write to standard error only.
  testing::internal::CaptureStderr();
  DebugInfoQuick("Tag", "q%d", 1);
  DebugInfoQuick(nullptr, "q%d", 2);
  DebugInfoQuickAlt("void A::B()", "q3");
  DebugErrorQuickAlt("void A::B()", "q4");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Tag > q1\nq2\nA::B > q3\n( A::B )    q4\n");
  // Two periodic messages, two failed checks and four Cocoa texts make eight; the quick forms have
  // added none.
  EXPECT_EQ(DebugGetNumMessages(), 8);
}

TEST_F(EngDebugLog, MemoryReports) {
  testing::internal::CaptureStderr();
  DebugSetCurrentMemoryAsBase("start");
  DebugDisplayMemoryUsage("a", "b");
  DebugDisplayMemoryUsage("a", nullptr);
  DebugDisplayMemoryUsage(nullptr, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DebugGetNumMessages(), 4);
  // The amounts differ from run to run, so only the form is compared: two decimals for the base,
  // three for the usage and a signed percentage. With a second label there is an extra blank
  // before the bracket.
  EXPECT_TRUE(testing::internal::RE::FullMatch(Text(0), " :  \\[ Memory base: [0-9]+\\.[0-9][0-9] \\] \\(start\\)"))
      << Text(0);
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      Text(1), " :  \\[ Mem: [0-9]+\\.[0-9]{3} \\([-+][0-9]+\\.[0-9]{3}%\\)  \\] \\(a - b\\)"))
      << Text(1);
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      Text(2), " :  \\[ Mem: [0-9]+\\.[0-9]{3} \\([-+][0-9]+\\.[0-9]{3}%\\) \\] \\(a\\)"))
      << Text(2);
  EXPECT_TRUE(testing::internal::RE::FullMatch(Text(3), " :  \\[ Mem: [0-9]+\\.[0-9]{3} \\([-+][0-9]+\\.[0-9]{3}%\\) \\]"))
      << Text(3);
}

namespace {
// The program handlers are plain function pointers and cannot capture anything, so what the popup
// received is kept in globals.
int popup_calls = 0;
std::string popup_title, popup_text;
char Active() { return 1; }
void ShowPopup(int type, const char* title, const char* text) {
  popup_calls++;
  popup_title = std::to_string(type) + title;
  popup_text = text;
}
}  // namespace

TEST_F(EngDebugLog, PopupsNeedAProgramAndShowAWarning) {
  testing::internal::CaptureStderr();
  // Without program handlers the popup is neither shown nor logged.
  DebugPopup("void A::B()", "No program.");
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EngMainProgramHandlers h{};
  h.is_active = Active;
  h.show_popup = ShowPopup;
  EngMainSetProgramHandlers(&h);
  DebugPopup("void A::B()", "Look %d", 1);
  DebugPopup(nullptr, "Bare");
  // Taken away again so that later tests run without a program, as this one began.
  EngMainSetProgramHandlers(nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(DebugGetNumMessages(), 2);
  EXPECT_EQ(Text(0), " <POPUP>  ( void A::B() )     Look 1");
  EXPECT_EQ(Text(1), " <POPUP>  Bare");
  EXPECT_EQ(popup_calls, 2);
  // ShowPopup puts the type in front of the title, so this one comparison covers both: type 2 and
  // "Warning".
  EXPECT_EQ(popup_title, "2Warning");
  EXPECT_EQ(popup_text, "Bare");
}

namespace {
// Globals again, because a function registered with atexit takes no arguments. The child writes
// its time to a file, as its memory is gone once it has ended.
std::chrono::steady_clock::time_point exit_started;
std::string exit_seconds_file;
void RecordExitSeconds() {
  if (FILE* f = fopen(exit_seconds_file.c_str(), "w")) {
    fprintf(f, "%f", std::chrono::duration<double>(std::chrono::steady_clock::now() - exit_started).count());
    fclose(f);
  }
}
}  // namespace

TEST(EngDebugDeathTest, FailedAssertionEndsTheProcessWithMinusOne) {
  // In this style the child starts the program anew and runs the test from its top up to its own
  // EXPECT_EXIT, without the bodies of the earlier ones. Code between the checks therefore runs in
  // the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An exit status keeps only its low 8 bits, so the -1 in the test's name arrives as 255.
  EXPECT_EXIT(
      {
        DebugAddTimeToLogs(0);
        DebugSetLogFilename("/tmp/fh_debug_death_log.txt", 0);
        DebugAssert(0, "void Cards::Deal()", "Deck empty %d", 3);
      },
      testing::ExitedWithCode(255),
      "EXITING DUE TO FOLLOWING ERROR:\n \n\\( void Cards::Deal\\(\\) \\)    Deck empty 3");
  EXPECT_EXIT(DebugAssertAlt(0, "void Cards::Deal()", "Deck empty"), testing::ExitedWithCode(255),
              "\\( Cards::Deal \\)    Deck empty");
  // An exit message ends the process at once: the exit path logs again on
  // its way out and must not wait out the log's own 5 s lock. The child times
  // its own way from the message to its exit handlers, so that the start of
  // a sanitizer build on a loaded machine is not what is timed; the bound
  // stays below that stall. The child runs this test again from its start:
  // the file's name reaches it through the environment, not its own pid.
  const char* inherited = getenv("FH_EXIT_SECONDS_FILE");
  // The first process finds no variable and builds the name from its pid. The child inherits the
  // variable and takes the same name, although its own pid is different.
  exit_seconds_file =
      inherited ? inherited : testing::TempDir() + "fh_exit_seconds_" + std::to_string(getpid());
  setenv("FH_EXIT_SECONDS_FILE", exit_seconds_file.c_str(), 1);
  if (!inherited) unlink(exit_seconds_file.c_str());
  EXPECT_EXIT(
      {
        exit_started = std::chrono::steady_clock::now();
        atexit(RecordExitSeconds);
        DebugPrintf(DEBUG_MSG_EXIT, "Fatal.");
      },
      testing::ExitedWithCode(255), "Fatal.");
  // Stays at -1 when the file is missing or unreadable, so a child that never reached its handlers
  // fails the first check below instead of passing as very fast.
  double seconds = -1.0;
  if (FILE* f = fopen(exit_seconds_file.c_str(), "r")) {
    if (fscanf(f, "%lf", &seconds) != 1) seconds = -1.0;
    fclose(f);
  }
  EXPECT_GE(seconds, 0.0) << "the child reached its exit handlers";
  EXPECT_LT(seconds, 4.9);
  unlink(exit_seconds_file.c_str());
  // A variable left behind would look inherited if the test were repeated in this process, and the
  // old file name would be used again.
  unsetenv("FH_EXIT_SECONDS_FILE");
  unlink("/tmp/fh_debug_death_log.txt");
  unlink("ErrorLog.txt");
}

// The counterpart to the death test: with a true condition both forms return to the caller and
// leave the ring empty.
TEST(EngDebug, PassingAssertionsDoNothing) {
  DebugClearLog(0);
  DebugAssert(1, "void A::B()", "fine");
  DebugAssertAlt(1, "void A::B()", "fine");
  EXPECT_EQ(DebugGetNumMessages(), 0);
}
