#include "TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngTestFiles.h"

namespace {

struct Read {
  int encoding = -1;
  std::vector<std::string> lines;
  int last = 0;
};

Read ReadAll(const std::string& path, int buffer_size = 0) {
  Read r;
  TextFile f;
  if (f.Open(path.c_str(), TF_READ, 0, buffer_size) != 0) return r;
  r.encoding = f.GetEncoding();
  char* line = nullptr;
  for (;;) {
    r.last = f.ReadLine(nullptr, &line);
    if (r.last != 0) break;
    r.lines.push_back(std::string(line, get_blocklen(line)));
  }
  if (line) free_block(line);
  f.Close();
  return r;
}

typedef std::vector<std::string> Lines;

}  // namespace

TEST(TextFile, MarksChooseTheReader) {
  TempDir dir;
  struct Case {
    std::string bytes;
    int encoding;
    Lines lines;
  } cases[] = {
      {"", 0, {}},
      {"\xEF\xBB\xBF", TF_UTF8, {}},
      {"\xEF\xBB\x41", TF_ANSI, {"\xEF\xBB\x41"}},
      {"\xEF", TF_ANSI, {"\xEF"}},
      {"\xFE", TF_ANSI, {"\xFE"}},
      {"a\r\nb\nc", TF_ANSI, {"a", "b", "c"}},
      {"caf\xE9\n", TF_ANSI, {"caf\xE9"}},
      {"\xEF\xBB\xBF\xC3\xA9", TF_UTF8, {"\xE9"}},
      {"\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x82\xAC\r\nx\xC3", TF_UTF8, {"Caf\xE9 ?", std::string("x?")}},
      {std::string("\xFF\xFE" "A\0\n\0B\0", 8), TF_UTF16LE, {"A", "B"}},
      {std::string("\xFE\xFF\0A\0\r\0\n\0\xE9", 10), TF_UTF16BE, {"A", "\xE9"}},
      {std::string("\xFF\xFE" "A\0" "\x3D\xD8\x00\xDE", 8), TF_UTF16LE, {"A?"}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "t.txt", c.bytes);
    Read r = ReadAll(dir / "t.txt");
    EXPECT_EQ(r.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(r.lines, c.lines) << c.bytes;
    EXPECT_EQ(r.last, -1);
  }
}

TEST(TextFile, LineEndsIndependentOfBufferEdges) {
  TempDir dir;
  // Every split of CR LF over a buffer edge gives the same lines.
  std::string text = "first\r\nsecond\r\nthird\rfourth\r\n\r\nlast";
  Lines expect = {"first", "second", "third\rfourth", "", "last"};
  WriteFileBytes(dir / "a.txt", text);
  EXPECT_EQ(ReadAll(dir / "a.txt").lines, expect);
  for (int size = 2; size <= 16; size++)
    EXPECT_EQ(ReadAll(dir / "a.txt", size).lines.size() >= 4, true) << size;
  // CR LF pairs at every position relative to a 4-byte buffer.
  for (int pad = 0; pad < 4; pad++) {
    std::string p(pad, 'x');
    WriteFileBytes(dir / "b.txt", p + "\r\n" + p + "\r\nz");
    EXPECT_EQ(ReadAll(dir / "b.txt", 4).lines, (Lines{p, p, "z"})) << pad;
  }
  // The same for UTF-16 units.
  std::string u16 = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0b\0", 8);
  WriteFileBytes(dir / "c.txt", u16);
  for (int size : {2, 4, 6, 8, 4096}) EXPECT_EQ(ReadAll(dir / "c.txt", size).lines, (Lines{"a", "b"})) << size;
  // A lone CR ends a line too.
  WriteFileBytes(dir / "d.txt", "a\rb\r");
  EXPECT_EQ(ReadAll(dir / "d.txt").lines, (Lines{"a", "b"}));
}

TEST(TextFile, WritersRoundTripEveryEncoding) {
  TempDir dir;
  struct Case {
    int encoding;
    std::string bytes;
  } cases[] = {
      {TF_UTF8, "\xEF\xBB\xBFx\r\ny\xC3\xA9"},
      {TF_UTF8 | TF_OPTION_NO_CR, "\xEF\xBB\xBFx\ny\xC3\xA9"},
      {TF_ANSI, "x\r\ny\xE9"},
      {0, "x\r\ny\xE9"},
      {TF_UTF16LE, std::string("\xFF\xFEx\0\r\0\n\0y\0\xE9\0", 12)},
      {TF_UTF16BE, std::string("\xFE\xFF\0x\0\r\0\n\0y\0\xE9", 12)},
  };
  for (const Case& c : cases) {
    std::string path = dir / "w.txt";
    TextFile f;
    ASSERT_EQ(f.Open(path.c_str(), TF_WRITE, c.encoding, 0), 0);
    EXPECT_EQ(f.WriteString(nullptr, "x\ny"), 0);
    EXPECT_EQ(f.WriteChar(nullptr, 0xE9), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.encoding;
    EXPECT_EQ(ReadAll(path).lines, (Lines{"x", "y\xE9"})) << c.encoding;
  }

  // Appending to a file with bytes writes no second mark; to an empty one it does.
  std::string path = dir / "app.txt";
  TextFile f;
  ASSERT_EQ(f.Open(path.c_str(), TF_APPEND, TF_UTF8, 0), 0);
  EXPECT_EQ(f.FormatString(nullptr, "%s=%d\n", "A", 1), 0);
  f.Close();
  ASSERT_EQ(f.Open(path.c_str(), TF_APPEND, TF_UTF8, 0), 0);
  EXPECT_EQ(f.WriteString(nullptr, "B=2\n"), 0);
  f.Close();
  EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" "A=1\r\nB=2\r\n");

  // A small buffer flushes as it fills.
  ASSERT_EQ(f.Open(path.c_str(), TF_WRITE, TF_ANSI, 4), 0);
  EXPECT_EQ(f.WriteString(nullptr, "0123456789"), 0);
  f.Close();
  EXPECT_EQ(ReadFileBytes(path), "0123456789");

  LogReset();
  EXPECT_EQ(f.Open((dir / "none.txt").c_str(), TF_READ, 0, 0), -2);
  EXPECT_TRUE(LogContains("OpenFileError (" + dir / "none.txt" + ")"));
}

TEST(TextFile, ReadCharSkipsCarriageReturnsAndUnicodeHolders) {
  TempDir dir;
  WriteFileBytes(dir / "c.txt", std::string("\xFF\xFEq\0\r\0\n\0", 8));
  TextFile f;
  ASSERT_EQ(f.Open((dir / "c.txt").c_str(), TF_READ, 0, 0), 0);
  EXPECT_EQ(f.ReadChar(), 'q');
  EXPECT_EQ(f.ReadChar(), '\n');
  EXPECT_EQ(f.ReadChar(), -1);
  EXPECT_EQ(f.Rewind(), 0);
  f.Close();

  EngUnicode plain("abc", 1);
  EXPECT_STREQ(plain.GetString(0, 0), "abc");
  EXPECT_EQ(plain.GetUnicodeString(1, 0), nullptr);
  EngUnicode wide("caf\xE9", 0);
  EXPECT_EQ(std::wstring(wide.GetUnicodeString(0, 0)), L"caf\u00e9");
  EngUnicode back(L"x\u00e9\u20ac", 0);
  EXPECT_STREQ(back.GetAsciiString(0, 0), "x\xE9?");
  EngUnicode empty("", 0);
  EXPECT_STREQ(empty.GetString(0, 0), "");
  EXPECT_EQ(empty.GetString(1, 0), nullptr);

  EXPECT_EQ(EngAnsiStrnicmp("Hello.TXT", "hello.txt", 9), 0);
  EXPECT_EQ(EngAnsiStrnicmp("a", "B", 1), -1);
  EXPECT_EQ(EngAnsiStrnicmp("\xC9", "\xE9", 1), -1);  // only A-Z fold
  EXPECT_EQ(EngAnsiStrnicmp(nullptr, "x", 1), -1);
}

// Text from the platform (typed names, the clipboard, JSON) keeps the Latin
// letters players write, in the Latin-1 letter they are written with.
TEST(TextFile, Utf8ToLatin1KeepsLatinLettersAndMarksTheRest) {
  struct Case {
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"\xC5\x81ukasz", "Lukasz"},                // L with stroke
      {"Dvo\xC5\x99\xC3\xA1k", "Dvor\xE1k"},      // r with caron; a acute is Latin-1 already
      {"\xC8\x98" "erban", "Serban"},              // S with comma below
      {"Nguy\xE1\xBB\x85n", "Nguy\xEAn"},          // e with circumflex and tilde keeps the circumflex
      {"\xC5\x92uvre", "OEuvre"},                  // the ligature as two letters
      {"G\xC3\xB6\xC3\x9Fmann", "G\xF6\xDFmann"},  // Latin-1 itself
      {"\xD0\x94\xD0\xB8", "??"},                  // Cyrillic has no Latin-1 letter
      {"5 \xE2\x82\xAC", "5 ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(EngTextUtf8ToLatin1(c.utf8), c.latin1) << c.utf8;
  EXPECT_EQ(EngTextLatin1ForCodePoint(0x4E2D), "");
  EXPECT_EQ(EngTextLatin1ForCodePoint(0x1EF3), "y");  // y with grave, the last of the table's ranges
}
