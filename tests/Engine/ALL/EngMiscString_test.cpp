/*
 * Calls the string, file-name, number, colour, sorting and time helpers with fixed inputs and
 * compares their results, the buffers they write and the last line of the log. The tests share one
 * fixture, which gives each of them an empty log without times. A check on the log has to come
 * straight after the call that writes to it, since only the last line is read. Helpers that hand
 * back allocated text go through one routine that copies and frees it, while those that edit in
 * place get a writable array instead of a literal.
 */
#include "EngTestFiles.h"
#include "EngMiscString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"

namespace {

class EngMiscStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some checks below compare a whole log line, which works only when no time is put in front of
    // it.
    DebugClearLog(0);
    DebugAddTimeToLogs(0);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    // Ends the capture and drops the text. gtest allows one stderr capture at a time, so an open
    // one would stop the next SetUp.
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
  }
  static std::string Take(char* s) {  // copies and frees an EngMalloc text
    // Null becomes "<null>", so a test can tell "no result" from an empty text. The copy has to be
    // made before the free, and the caller's pointer is dead afterwards.
    std::string r = s ? s : "<null>";
    EngFree(s, 0, "test");
    return r;
  }
};

}  // namespace

TEST_F(EngMiscStringTest, EmailAddresses) {
  struct {
    const char* address;
    int limit;
    // An address needs exactly one @, something before it and a dot after it; the dot in "a.b@c"
    // comes too early to count. What stands next to the dot is not looked at, so "a@.c" and "a@b."
    // pass. Blanks, control characters and bytes above 127 fail.
    bool valid;
  } cases[] = {{"a@b.c", 0, true},        {"a@bc", 0, false},        {"@b.c", 0, false},
               {"a@b@c.d", 0, false},     {"a @b.c", 0, false},      {"a@b.c", 5, false},
               {"a@b.c", 6, true},        {"a@.c", 0, true},         {"a@b.", 0, true},
               {"a.b@c", 0, false},       {"ab", 0, false},          {"a@b.c\x7f", 0, false},
               {"j\xe9@b.c", 0, false},   {"a@b.c\t", 0, false},     {"", 0, false},
               {"first.last+tag@example.org", 64, true}};
  for (auto& c : cases) {
    EXPECT_EQ(EngMiscIsEmailAddressValid(c.address, c.limit) != 0, c.valid) << c.address << " " << c.limit;
  }
  EXPECT_FALSE(EngMiscIsEmailAddressValid(nullptr, 0));
}

TEST_F(EngMiscStringTest, BoundedIntegers) {
  EngInt32 v = -1;
  // Leading blanks are skipped and reading stops at the first character that is no digit, so "
  // 42xyz" gives 42.
  EXPECT_TRUE(EngMiscGetIntFromString("  42xyz", &v, 0, 100));
  EXPECT_EQ(v, 42);
  // Text without a number reads as 0. Here 0 lies below 5, so the call fails, yet it still stores
  // the nearest bound, 5. Callers that ignore the answer therefore get a value within the range.
  EXPECT_FALSE(EngMiscGetIntFromString("abc", &v, 5, 10));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( EngMiscGetIntFromString )    Value too low (0 < 5)");
  EXPECT_FALSE(EngMiscGetIntFromString("500", &v, 0, 100));
  EXPECT_EQ(v, 100);
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( EngMiscGetIntFromString )    Value too high (500 > 100)");
  EXPECT_TRUE(EngMiscGetIntFromString("-7", &v, -10, 10));
  EXPECT_EQ(v, -7);
  // The output is written on this failure too: v goes from -7 to 0.
  EXPECT_FALSE(EngMiscGetIntFromString("", &v, 0, 1));
  EXPECT_EQ(v, 0);
  EXPECT_NE(LastLogLine().find("No string."), std::string::npos);
  EXPECT_FALSE(EngMiscGetIntFromString("1", nullptr, 0, 1));
  EXPECT_NE(LastLogLine().find("No int_out."), std::string::npos);
  EXPECT_FALSE(EngMiscGetIntFromString("99999999999", &v, 0, 100));  // beyond 32 bits
  EXPECT_EQ(v, 100);

  EngInt16 i16;
  EXPECT_TRUE(EngMiscGetInt16FromString("-300", &i16, -1000, 1000));
  EXPECT_EQ(i16, -300);
  EngUInt16 u16;
  // The bounds are compared before the value is narrowed. As 16 unsigned bits -1 would be 65535
  // and pass as in range; instead it is too low and gives 0.
  EXPECT_FALSE(EngMiscGetUInt16FromString("-1", &u16, 0, 65535));
  EXPECT_EQ(u16, 0);
  EXPECT_TRUE(EngMiscGetUInt16FromString("65535", &u16, 0, 65535));
  EXPECT_EQ(u16, 65535);
  EngInt8 c8;
  // The same holds here: 200 narrowed to a signed byte would be -56, inside the range, but the
  // answer is the upper bound 127.
  EXPECT_FALSE(EngMiscGetCharFromString("200", &c8, -128, 127));
  EXPECT_EQ(c8, 127);
  EngUInt8 u8;
  EXPECT_TRUE(EngMiscGetUCharFromString("+255", &u8, 0, 255));
  EXPECT_EQ(u8, 255);
  EXPECT_FALSE(EngMiscGetUCharFromString("1", nullptr, 0, 255));
  EXPECT_NE(LastLogLine().find("No out_val."), std::string::npos);
}

TEST_F(EngMiscStringTest, LinesAndFieldsFromMemory) {
  char text[] = "one\ntwo\n";
  // The struct carries the reading position from call to call, starting at 0. Assigning it anew,
  // as done further down, starts on another text.
  EngMiscGetLineFromDataInfo line{text, 0};
  char out[16];
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "one");
  // The answer 2 marks a line whose newline is the last character of the data. Other lines give 1,
  // among them a last line without a newline, and 0 means nothing is left.
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 2);
  EXPECT_STREQ(out, "two");
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(text, "one\ntwo\n");  // the data is left as it was

  char open_end[] = "one\ntwo";
  line = {open_end, 0};
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "two");
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 0);

  // A line longer than the buffer is cut and never overruns it.
  char long_line[] = "abcdefghij\nk\n";
  line = {long_line, 0};
  char small[5];
  // Filled with a non-zero letter, so that a missing closing zero cannot be hidden by a zero that
  // happened to be there.
  memset(small, 'Z', sizeof(small));
  // Five bytes hold "abcd" and the closing zero. The rest of the line, "efghij", is skipped, so
  // the next call starts at "k".
  EXPECT_EQ(EngMiscGetLineFromData(&line, small, sizeof(small)), 1);
  EXPECT_STREQ(small, "abcd");
  EXPECT_EQ(EngMiscGetLineFromData(&line, small, sizeof(small)), 2);
  EXPECT_STREQ(small, "k");

  char empty_lines[] = "\n\nx";
  line = {empty_lines, 0};
  // An empty line counts as a line and answers 1, so the end must be told from the answer and not
  // from an empty text.
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "x");

  char fields[] = "a;bb;;c";
  EngMiscGetFieldFromDataInfo f{fields, ';', 0};
  const char* expected[] = {"a", "bb", "", "c"};
  // The two separators side by side enclose an empty field, which is returned like the others; the
  // last field needs no separator after it.
  for (const char* e : expected) {
    EXPECT_EQ(EngMiscGetFieldFromData(&f, out, sizeof(out)), 1);
    EXPECT_STREQ(out, e);
  }
  EXPECT_EQ(EngMiscGetFieldFromData(&f, out, sizeof(out)), 0);

  EXPECT_EQ(EngMiscGetLineFromData(nullptr, out, sizeof(out)), 0);
  EXPECT_NE(LastLogLine().find("Invalid parameters"), std::string::npos);
  // Set back to valid data, so that the size of 0 is the only thing wrong with the next call.
  line = {text, 0};
  EXPECT_EQ(EngMiscGetLineFromData(&line, out, 0), 0);
  EXPECT_NE(LastLogLine().find("No line."), std::string::npos);
  f = {fields, 0, 0};
  EXPECT_EQ(EngMiscGetFieldFromData(&f, out, sizeof(out)), 0);
  EXPECT_NE(LastLogLine().find("Invalid parameters"), std::string::npos);
  // With the separator restored, the missing output buffer is the only fault left.
  f.separator = ';';
  EXPECT_EQ(EngMiscGetFieldFromData(&f, nullptr, 4), 0);
  EXPECT_NE(LastLogLine().find("No field."), std::string::npos);
}

TEST_F(EngMiscStringTest, SearchingAndReplacing) {
  const char* text = "Hello World";
  EXPECT_EQ(EngMiscStrIStr(text, "WORLD"), text + 6);
  // Unlike strstr, an empty search text finds nothing.
  EXPECT_EQ(EngMiscStrIStr(text, ""), nullptr);
  // The last argument picks the place returned: 0 gives the start of the match, index 3, and 1 the
  // place just after it, 3 + 2 = 5.
  EXPECT_EQ(EngMiscMatchStringInString(text, "lo", 0), text + 3);
  EXPECT_EQ(EngMiscMatchStringInString(text, "lo", 1), text + 5);
  EXPECT_EQ(EngMiscMatchStringInString(text, "xyz", 0), nullptr);
  DebugClearLog(0);
  EXPECT_EQ(EngMiscMatchStringInString(text, "", 0), nullptr);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);

  EXPECT_EQ(Take(EngMiscGetStringInBetweenStrings("a[b]", "[", "]")), "b");
  EXPECT_EQ(Take(EngMiscGetStringInBetweenStrings("[]", "[", "]")), "");
  // Both markers must be there: without the closing one the result is null, not the rest of the
  // text. Markers side by side give an empty text.
  EXPECT_EQ(Take(EngMiscGetStringInBetweenStrings("a[b", "[", "]")), "<null>");
  EXPECT_EQ(Take(EngMiscGetStringInBetweenStrings("token=abc&x=1", "token=", "&")), "abc");
  EXPECT_EQ(EngMiscGetFirstOccurenceOfCharacterInString("abc", 'c'), 2);
  EXPECT_EQ(EngMiscGetFirstOccurenceOfCharacterInString("abc", 'z'), -1);

  char edit[] = "Hello World";
  EXPECT_TRUE(EngMiscRemoveFirstOccurenceOfStringFromString(edit, "World", "Bob"));
  EXPECT_STREQ(edit, "Hello Bob");
  EXPECT_TRUE(EngMiscRemoveFirstOccurenceOfStringFromString(edit, "Hello ", nullptr));
  EXPECT_STREQ(edit, "Bob");
  // The edit happens in the caller's buffer, which must not grow. "long" is longer than the "o" it
  // would replace, so the "o" is removed, nothing is put in, and the call still answers true.
  EXPECT_TRUE(EngMiscRemoveFirstOccurenceOfStringFromString(edit, "o", "long"));
  EXPECT_STREQ(edit, "Bb");
  EXPECT_NE(LastLogLine().find("str_to_add too long."), std::string::npos);
  EXPECT_FALSE(EngMiscRemoveFirstOccurenceOfStringFromString(edit, "zz", nullptr));

  // The last two arguments ask for matching case and for whole words. With 0 and 1, as in the next
  // call, "CAT" matches "cat", while the first "cat" is passed over because an s follows it.
  EXPECT_EQ(Take(EngMiscGetStringAfterReplacingStringInStringOnce("a cat, a CAT", "cat", "dog", 1, 0)),
            "a dog, a CAT");
  // A whole word only looks at what follows the match.
  EXPECT_EQ(Take(EngMiscGetStringAfterReplacingStringInStringOnce("cats CAT", "cat", "dog", 0, 1)),
            "cats dog");
  EXPECT_EQ(Take(EngMiscGetStringAfterReplacingStringInStringOnce("concat CAT", "cat", "dog", 0, 1)),
            "condog CAT");
  // No match gives null and not a copy of the input, so a caller has to keep its own text for that
  // case.
  EXPECT_EQ(Take(EngMiscGetStringAfterReplacingStringInStringOnce("abc", "x", "y", 1, 0)), "<null>");
  DebugClearLog(0);
  EXPECT_EQ(Take(EngMiscGetStringAfterReplacingStringInStringOnce(nullptr, "x", "y", 1, 0)), "<null>");
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
}

TEST_F(EngMiscStringTest, TrimmingCaseAndCharacterClasses) {
  char crlf[] = "line\r\n\r\n";
  EXPECT_TRUE(EngMiscRemoveAnyCarriageReturnsFromEndOfString(crlf));
  EXPECT_STREQ(crlf, "line");
  char blanks[] = " \t two words \t";
  EXPECT_TRUE(EngMiscRemoveAnySpacesFromStartOrEndOfString(blanks));
  EXPECT_STREQ(blanks, "two words");
  char only_blanks[] = "   ";
  // A text of blanks alone is trimmed to nothing and counts as success, whereas a text that was
  // empty from the start answers false.
  EXPECT_TRUE(EngMiscRemoveAnySpacesFromStartOrEndOfString(only_blanks));
  EXPECT_STREQ(only_blanks, "");
  char empty[] = "";
  EXPECT_FALSE(EngMiscRemoveAnySpacesFromStartOrEndOfString(empty));
  char upper[] = "abc-1\xe9";
  EngMiscMakeStringUpperCase(upper);
  EXPECT_STREQ(upper, "ABC-1\xe9");

  EXPECT_TRUE(EngMiscIsStringAlphaNumeric("Abc123", 0, 0, 0, 0));
  EXPECT_FALSE(EngMiscIsStringAlphaNumeric("Abc 123", 0, 0, 0, 0));
  // The four flags let in blanks, dots, commas and hyphens. Bytes above 127 are refused even with
  // all four set, and so is an empty text.
  EXPECT_TRUE(EngMiscIsStringAlphaNumeric("Abc 1.2,3-4", 1, 1, 1, 1));
  EXPECT_FALSE(EngMiscIsStringAlphaNumeric("J\xe9r\xf4me", 1, 1, 1, 1));
  EXPECT_FALSE(EngMiscIsStringAlphaNumeric("", 1, 1, 1, 1));
  // Written as a subtraction because 2147483648 does not fit an int. It is the one value whose
  // sign cannot be turned round in 32 bits.
  EXPECT_STREQ(EngMiscGetStringFromInt32(-2147483647 - 1), "-2147483648");
  EXPECT_STREQ(EngMiscGetVersionAsString(1.2f), "1.20");
  // Two decimals are always shown in these cases, and a third follows after another dot when it is
  // not 0: 1.234 gives "1.23.4", 1.2 gives "1.20".
  EXPECT_STREQ(EngMiscGetVersionAsString(1.234f), "1.23.4");
  EXPECT_STREQ(EngMiscGetVersionAsString(2.5f), "2.50");
  // Eight places and the closing zero. The notice written instead of digits is cut to the same 8
  // characters, "Not Supp".
  char bits[9];
  EXPECT_EQ(EngMiscShowBinary(5, 8, bits), bits);
  EXPECT_STREQ(bits, "Not Supp");
  EXPECT_NE(LastLogLine().find("Not supported on unix systems yet"), std::string::npos);
}

TEST_F(EngMiscStringTest, FileNameParts) {
  EXPECT_STREQ(EngMiscGetExtensionFromFilename("archive.tar.gz"), "gz");
  DebugClearLog(0);
  // A dot at the very start begins a name, not an extension, and a dot at the very end has nothing
  // after it; both give null.
  EXPECT_EQ(EngMiscGetExtensionFromFilename(".profile"), nullptr);
  // The name comes from the compiler's signature text, which writes a pointer
  // return type apart ("const char* Name") or against the name ("const char *Name").
  EXPECT_NE(LastLogLine().find("EngMiscGetExtensionFromFilename )    No extension in [.profile]."), std::string::npos);
  EXPECT_EQ(EngMiscGetExtensionFromFilename("name."), nullptr);
  EXPECT_EQ(EngMiscGetExtensionFromFilename("name"), nullptr);
  EXPECT_EQ(EngMiscGetExtensionFromFilename(""), nullptr);
  EXPECT_NE(LastLogLine().find("No filename."), std::string::npos);
  EXPECT_EQ(Take(EngMiscGetBasenameFromFilename("archive.tar.gz")), "archive.tar");
  EXPECT_EQ(Take(EngMiscGetBasenameFromFilename("noext")), "<null>");

  int index = -1, length = -1;
  EXPECT_STREQ(EngMiscGetFilenameInPathWithFilenameString("Users/Ann/Ann.usr", &index, &length, 1), "Ann.usr");
  // The index is that of the last separator, after the 9 characters of "Users/Ann"; the length is
  // that of the whole path, 17.
  EXPECT_EQ(index, 9);
  EXPECT_EQ(length, 17);
  // A separator at the end does not count as the last one, so the final part comes back with it
  // attached. Both number outputs may be null.
  EXPECT_STREQ(EngMiscGetFilenameInPathWithFilenameString("a\\b\\", nullptr, nullptr, 1), "b\\");
  DebugClearLog(0);
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("file", nullptr, nullptr, 1), nullptr);
  EXPECT_NE(LastLogLine().find("No path/filename found"), std::string::npos);
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("/", nullptr, nullptr, 1), nullptr);
  EXPECT_NE(LastLogLine().find("Path too small"), std::string::npos);
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("", nullptr, nullptr, 1), nullptr);
  EXPECT_NE(LastLogLine().find("No path"), std::string::npos);
  DebugClearLog(0);
  // With 0 as the last argument the same failure leaves no message.
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(DebugGetNumMessages(), 0);

  // Starts as neither 0 nor 1, so that a call which failed to set it would show.
  char allocated = 9;
  // The flag decides who owns the result. With 1 it is a new text that the caller must free; with
  // 0, as for "Decks/", it is the path passed in and must not be freed.
  const char* root = EngMiscGetRootFolderFromPath("Decks/Blue/back.tga", &length, &allocated);
  EXPECT_STREQ(root, "Decks");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(allocated, 1);
  EngFree(const_cast<char*>(root), 0, "test");
  const char* whole = "Decks/";
  EXPECT_EQ(EngMiscGetRootFolderFromPath(whole, &length, &allocated), whole);
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(length, 6);
  root = EngMiscGetRootFolderFromPath("a/b\\c", &length, &allocated);  // the backslash wins
  EXPECT_STREQ(root, "a/b");
  EngFree(const_cast<char*>(root), 0, "test");
  EXPECT_EQ(EngMiscGetRootFolderFromPath("/abs", &length, &allocated), nullptr);
  EXPECT_NE(LastLogLine().find("Internal error."), std::string::npos);
  EXPECT_EQ(EngMiscGetRootFolderFromPath("a/b", &length, nullptr), nullptr);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);

  struct {
    const char* name;
    bool picture;
  } pictures[] = {{"photo.JPG", true}, {"a.jpeg", true}, {"x.tga", true}, {"y.Bmp", true},
                  {"z.png", false},    {".jpg", false},  {"a.jp", false}, {"jpg", false}};
  // The extension decides, in upper or lower case. ".jpg" and "jpg" have none by the rules tested
  // above.
  for (auto& p : pictures) EXPECT_EQ(EngMiscIsFilenamePicture(p.name) != 0, p.picture) << p.name;
}

TEST_F(EngMiscStringTest, FloatComparisons) {
  struct {
    float a, b;
    bool nearly, quite;
  } cases[] = {{1000.0f, 1000.9f, true, true}, {1000.0f, 1001.1f, false, true}, {0.0f, 0.0f, true, true},
               {0.0001f, 0.0f, false, false},  {1.0f, 1.05f, false, true},      {1.0f, 1.2f, false, false}};
  // The tolerance grows with the values: a difference of 0.9 passes as nearly equal at 1000, while
  // 0.05 fails at 1. Against 0 even 0.0001 is too far off.
  for (auto& c : cases) {
    EXPECT_EQ(EngMiscFloatsAreNearlyEqual(c.a, c.b) != 0, c.nearly) << c.a << " " << c.b;
    EXPECT_EQ(EngMiscFloatsAreQuiteNearlyEqual(c.a, c.b) != 0, c.quite) << c.a << " " << c.b;
  }
}

TEST_F(EngMiscStringTest, BytesHexAndUrls) {
  const char abcd[] = {0x61, 0x62, 0x63, 0x64};
  // The first character becomes the highest byte, whatever the byte order of the machine.
  EXPECT_EQ(EngMiscConvertFourCharsToNumber(abcd), 0x61626364u);
  char back[4];
  EngMiscConvertNumberToFourChars(0x61626364u, back);
  EXPECT_EQ(memcmp(back, abcd, 4), 0);
  EXPECT_EQ(EngMiscConvertFourCharsToNumber(nullptr), 0u);
  EngUInt32 w = 0x01020304u;
  // All four bytes are reversed; swapping only the two halves would give 0x03040102.
  EngMiscSwapWords(&w);
  EXPECT_EQ(w, 0x04030201u);
  EngInt16 h = 0x1234;
  EngMiscSwapBytes(&h);
  EXPECT_EQ(h, 0x3412);
  int a[3] = {1, 2, 3}, b[3] = {7, 8, 9};
  EXPECT_TRUE(EngMiscSwapMemory(a, b, sizeof(a)));
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(b[2], 3);
  EXPECT_FALSE(EngMiscSwapMemory(a, nullptr, 4));
  EXPECT_EQ(EngMiscConvertNumberToHexCharacter(11), 'b');
  // Only the low four bits count, so 0x1f gives the digit for 15. Digits are written in lower case
  // but read in either.
  EXPECT_EQ(EngMiscConvertNumberToHexCharacter(0x1f), 'f');
  EXPECT_EQ(EngMiscConvertHexCharacterToNumber('F'), 15);
  EXPECT_EQ(EngMiscConvertHexCharacterToNumber('7'), 7);

  char* enc = EngMiscUrlEncodeString("a b/c-._~\xc3\xa9");
  EXPECT_STREQ(enc, "a%20b%2fc-._~%c3%a9");
  // These texts are released with free, not with EngFree as in Take.
  free(enc);
  char* dec = EngMiscUrlDecodeString("a+b%2Fc%c3%a9%4");
  // The percent sign of the unfinished "%4" is dropped and its 4 kept. The literal is split
  // because the compiler would otherwise read the 4 as part of the \xa9 escape.
  EXPECT_STREQ(dec, "a b/c\xc3\xa9" "4");
  free(dec);
}

TEST_F(EngMiscStringTest, ColoursSortingAndTimes) {
  ColourRGB c{0.3325f, 0.4831f, 0.8f};
  // Each part moves towards the lowest one by the given share. For green that leaves 0.3325 +
  // 0.1506 * 0.15 = 0.35509.
  EngMiscDesaturateColour(&c, 0.85f);
  EXPECT_NEAR(c.r, 0.3325f, 1e-6f);
  EXPECT_NEAR(c.g, 0.35509f, 1e-5f);
  EXPECT_NEAR(c.b, 0.402625f, 1e-5f);
  DebugClearLog(0);
  EngMiscDesaturateColour(&c, 1.5f);
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  const ColourRGB* hex = EngMiscHexColourToRGB(0xFF8000);
  EXPECT_EQ(hex->r, 1.0f);
  EXPECT_NEAR(hex->g, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(hex->b, 0.0f);

  struct {
    // The hue is a fraction of the full circle, so 330 degrees is 11/12. Greys and black have no
    // hue and report 0.5.
    float r, g, b, h, s, v;
  } hsv[] = {{0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f}, {1, 0, 0, 0, 1, 1},        {0, 1, 0, 1.0f / 3, 1, 1},
             {0, 0, 1, 2.0f / 3, 1, 1},           {1, 0, 0.5f, 11.0f / 12, 1, 1}, {0, 0, 0, 0.5f, 0, 0}};
  for (auto& e : hsv) {
    float h = -1, s = -1, v = -1;
    EngMiscRGB2HSV(e.r, e.g, e.b, &h, &s, &v);
    EXPECT_NEAR(h, e.h, 1e-6f);
    EXPECT_NEAR(s, e.s, 1e-6f);
    EXPECT_NEAR(v, e.v, 1e-6f);
  }
  EngMiscRGB2HSV(1, 0, 0, nullptr, nullptr, nullptr);

  // Stable: records with equal keys keep their order.
  struct Rec {
    // The id records the starting place, which makes the order among equal keys visible: the two
    // records with key 1 must come out as 1, 4.
    int key, id;
  } recs[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5}};
  EngMiscInsertionSort(recs, 6, sizeof(Rec), [](const void* x, const void* y) {
    return static_cast<const Rec*>(x)->key - static_cast<const Rec*>(y)->key;
  });
  const int ids[] = {5, 1, 4, 3, 0, 2};
  for (int i = 0; i < 6; i++) EXPECT_EQ(recs[i].id, ids[i]) << i;

  char out[16];
  // 3725 is 1 * 3600 + 2 * 60 + 5. The flag adds the seconds; without it they are cut off, not
  // rounded.
  EngMiscGetTimeStringFromSeconds(3725, 1, out, sizeof(out));
  EXPECT_STREQ(out, "1:02:05");
  EngMiscGetTimeStringFromSeconds(3725, 0, out, sizeof(out));
  EXPECT_STREQ(out, "1:02");
  // A size of 1 has room for the closing zero alone and is refused like a missing buffer.
  EngMiscGetTimeStringFromSeconds(5, 1, out, 1);
  EXPECT_NE(LastLogLine().find("No out_string."), std::string::npos);
}
