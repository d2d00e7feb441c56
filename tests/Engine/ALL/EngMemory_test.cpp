/*
 * Exercises the engine's string copy and search, four-character ids, allocation, string holders
 * and colour setters, by their results and by what they write to the debug log. The fixture starts
 * each test with an empty log and without time stamps, so a test can compare a whole log line as
 * fixed text. LastLogLine gives the newest message, which is why each check of a message follows
 * the call expected to log it. Where silence matters, a test clears the log first and then counts
 * the messages.
 */
#include "EngTestFiles.h"
#include "EngMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngDebug.h"

namespace {


class EngMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugClearLog(0);
    DebugAddTimeToLogs(0);
    // Expected errors would otherwise clutter the test output. GoogleTest allows one stderr
    // capture at a time, so TearDown has to end this one before the next test begins.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
  }
};

}  // namespace

TEST_F(EngMemoryTest, SafeStrcpyAlwaysTerminatesWithinTheSize) {
  struct {
    const char* from;
    size_t size;
    const char* result;
  } cases[] = {{"abc", 1, ""},     {"abc", 3, "ab"},  {"abc", 4, "abc"}, {"abc", 10, "abc"},
               {"", 5, ""},        {nullptr, 5, ""},  {"abcdef", 6, "abcde"}};
  for (auto& c : cases) {
    char buffer[16];
    // The filler makes stray writes visible. The largest size is 10, so buffer[c.size] stays
    // inside the 16 bytes.
    memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(EngSafeStrcpy(buffer, c.from, c.size), buffer);
    EXPECT_STREQ(buffer, c.result) << (c.from ? c.from : "(null)") << " " << c.size;
    // The last byte of the size must be 0 even for short text: "abc" with size 10 ends at index 3,
    // yet index 9 is checked too.
    EXPECT_EQ(buffer[c.size - 1], 0);
    EXPECT_EQ(buffer[c.size], 'Z');  // nothing written past the size
  }
  char untouched[4] = "xyz";
  // Size 0 leaves no room even for a terminator, so the target keeps its old text and is still
  // returned.
  EXPECT_EQ(EngSafeStrcpy(untouched, "abc", 0), untouched);
  EXPECT_STREQ(untouched, "xyz");
  EXPECT_EQ(EngSafeStrcpy(nullptr, "abc", 4), nullptr);
  EXPECT_NE(LastLogLine().find("No string"), std::string::npos);
  // A text copied onto itself (a setter given its own buffer) stays, cut to the size.
  char self[8] = "abcdef";
  EXPECT_EQ(EngSafeStrcpy(self, self, 8), self);
  EXPECT_STREQ(self, "abcdef");
  EXPECT_EQ(EngSafeStrcpy(self, self, 4), self);
  EXPECT_STREQ(self, "abc");
}

TEST_F(EngMemoryTest, StrStrWholeWords) {
  struct {
    const char* haystack;
    const char* needle;
    char whole;
    // Whole-word mode looks only at what follows a hit: "xab" matches at 1, while "abc ab" skips
    // the hit at 0 because of the c and goes on to 4. A space, tab, line break or the end of the
    // text closes a word; a hyphen does not.
    int at;  // -1: not found
  } cases[] = {{"ab cab", "ab", 1, 0},   {"abc ab", "ab", 1, 4},   {"xab", "ab", 1, 1},
               {"abc", "ab", 1, -1},     {"abc", "ab", 0, 0},      {"ab\tx", "ab", 1, 0},
               {"ab\nx", "ab", 1, 0},    {"ab\rx", "ab", 1, 0},    {"ab-x", "ab", 1, -1},
               {"x AB y", "ab", 1, -1}};
  for (auto& c : cases) {
    const char* r = EngStrStr(c.haystack, c.needle, c.whole);
    EXPECT_EQ(r ? static_cast<int>(r - c.haystack) : -1, c.at) << c.haystack << " / " << c.needle;
  }
  const char* mixed = "x AB y";
  EXPECT_EQ(EngStrIStr(mixed, "ab", 1), mixed + 2);
  char writable[] = "one Two";
  char* w = EngStrIStr(writable, "two", 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, writable + 4);
  EXPECT_EQ(EngStrStr(writable, "one", 0), writable);

  // An empty text to search in is ordinary input and logs nothing, but a null one or an empty
  // needle counts as a caller's error.
  DebugClearLog(0);
  EXPECT_EQ(EngStrStr("", "ab", 0), nullptr);  // silent
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_EQ(EngStrStr(static_cast<const char*>(nullptr), "ab", 0), nullptr);
  EXPECT_NE(LastLogLine().find("Invalid parameters"), std::string::npos);
  DebugClearLog(0);
  EXPECT_EQ(EngStrStr("abc", "", 0), nullptr);
  EXPECT_NE(LastLogLine().find("Invalid parameters"), std::string::npos);
}

TEST_F(EngMemoryTest, FourCharacterIds) {
  EngUInt32 id = EngGetFourCharStringAsID("MAIN");
  // The first character lands in the highest byte, so "MAIN" becomes 0x4D41494E whatever the byte
  // order of the machine.
  EXPECT_EQ(id, (EngUInt32('M') << 24) | (EngUInt32('A') << 16) | (EngUInt32('I') << 8) | EngUInt32('N'));
  EXPECT_EQ(id, EngFourCharID("MAIN"));
  EXPECT_STREQ(EngGetFourCharIDAsString(id), "MAIN");
  // A text that is not exactly four characters long gives 0, so 0 serves as the failure value.
  EXPECT_EQ(EngGetFourCharStringAsID("MAI"), 0u);
  EXPECT_NE(LastLogLine().find("Bad 4-char string [MAI]"), std::string::npos);
  EXPECT_EQ(EngGetFourCharStringAsID("MAINS"), 0u);
  EXPECT_EQ(EngGetFourCharStringAsID(nullptr), 0u);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
}

TEST_F(EngMemoryTest, AllocationsAndTheirReports) {
  char* copy = EngMallocStringFromString("hello", 1, "Test");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  EngFree(copy, 1, "Test");

  // The second argument decides how strict the copy is. With 0, empty text gets its own block and
  // null is turned down silently; with 1, both return null and are logged.
  char* empty = EngMallocStringFromString("", 0, "Test");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EngFree(empty, 0, "Test");

  DebugClearLog(0);
  EXPECT_EQ(EngMallocStringFromString("", 1, "Test"), nullptr);
  EXPECT_NE(LastLogLine().find("Not valid."), std::string::npos);
  EXPECT_EQ(EngMallocStringFromString(nullptr, 1, "Test"), nullptr);
  EXPECT_NE(LastLogLine().find("Does not exist."), std::string::npos);
  DebugClearLog(0);
  EXPECT_EQ(EngMallocStringFromString(nullptr, 0, "Test"), nullptr);
  EXPECT_EQ(DebugGetNumMessages(), 0);

  EngFree(nullptr, 0, "void Cards::Load()");
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EngFree(nullptr, 1, "void Cards::Load()");
  // The log shortens the caller's signature: "void Cards::Load()" loses its return type and
  // parentheses. Without a caller name, as in the last EngMalloc call here, the function logs
  // under its own name.
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( Cards::Load )    EngFree: Zero size");
  EXPECT_EQ(EngMalloc(0, "void Cards::Load()", 0), nullptr);
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( Cards::Load )    EngMalloc: Zero size");
  EXPECT_EQ(EngMalloc(0, nullptr, 0), nullptr);
  EXPECT_NE(LastLogLine().find("EngMalloc )    Zero size"), std::string::npos);

  // The last argument asks for zeroed memory. Byte 63, the last of the old block, is read again
  // after the block grows to 128, to show that the contents moved along.
  auto* zeroed = static_cast<unsigned char*>(EngMalloc(64, "Test", 1));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 64; i++) ASSERT_EQ(zeroed[i], 0);
  auto* grown = static_cast<unsigned char*>(EngRealloc(zeroed, 128, "Test"));
  ASSERT_NE(grown, nullptr);
  // A refused resize returns null but frees nothing, so grown is still owned here, can be read and
  // must be freed below.
  EXPECT_EQ(EngRealloc(grown, 0, "void A::B()"), nullptr);  // the old block stays
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( A::B )    EngRealloc: Zero size");
  EXPECT_EQ(grown[63], 0);
  EngFree(grown, 0, "Test");
  EXPECT_EQ(EngRealloc(nullptr, 8, "void A::B()"), nullptr);
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( A::B )    EngRealloc: No old memory pointer");

  DebugClearLog(0);
  EngZeroMemory(nullptr, 4);
  EngCopyMemory(nullptr, "x", 1);
  EXPECT_EQ(DebugGetNumMessages(), 2);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  EXPECT_STREQ(EngReturnSafeString(nullptr), "(none)");
}

TEST_F(EngMemoryTest, StringHolders) {
  // The size counts the terminator, so 8 leaves seven characters: "longer " with its trailing
  // space.
  EngMemAnsiString s(8, "Holder");
  s.Set("longer than eight");
  EXPECT_STREQ(s.Get(), "longer ");
  EXPECT_EQ(s.Length(), 7);
  EXPECT_EQ(s.SetChar(0, 'L', 1), 1);
  EXPECT_EQ(s.GetChar(0, 1), 'L');
  // SetChar answers 1 when it stores, 0 for an index outside the buffer, and -1 when the last
  // argument is 1 and the index lies beyond the current text. After Clear the length is 0, so
  // index 2 gets -1 although the buffer has room.
  EXPECT_EQ(s.SetChar(8, 'x', 0), 0);
  EXPECT_NE(LastLogLine().find("Bad char num 8 (8)"), std::string::npos);
  s.Clear();
  EXPECT_EQ(s.SetChar(2, 'x', 1), -1);
  EXPECT_NE(LastLogLine().find("Char num not in string 2 (0)"), std::string::npos);
  EXPECT_EQ(s.GetChar(0, 0), 0);
  EXPECT_EQ(s.GetChar(3, 0), 'g');  // Clear empties the text, not the buffer
  s[9] = 'q';  // out of range: answers the shared spare character
  // Index 7 is the last byte of the buffer; it must still be 0 after the stray write.
  EXPECT_EQ(s.GetChar(7, 0), 0);

  EngSimpleMemoryString held(16);
  ASSERT_NE(held.Get(1), nullptr);
  EXPECT_STREQ(held.Get(1), "");
  // A holder of size 0 logs an error but can still be queried: GetString gives an empty text when
  // both arguments are 0, and null with a log entry when both are 1.
  EngSimpleMemoryAnsiString none(0);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  EXPECT_EQ(none.Get(0), nullptr);
  EXPECT_STREQ(none.GetString(0, 0), "");
  DebugClearLog(0);
  EXPECT_EQ(none.GetString(1, 1), nullptr);
  EXPECT_NE(LastLogLine().find("Does not exist."), std::string::npos);
}

TEST_F(EngMemoryTest, ColourSettersAndInternals) {
  ColourRGBA c{};
  EngSetColourRGBA(&c, 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);
  ColourRGB d{};
  EngSetColourRGB(&d, 1, 0.5f, 0);
  EXPECT_FLOAT_EQ(d.g, 0.5f);
  EngSetColourRGB(nullptr, 1, 1, 1);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  DebugClearLog(0);
  EngMainCheckInternals();  // passes on this platform: nothing logged, no exit
  EXPECT_EQ(DebugGetNumMessages(), 0);
}
