/*
 * Exercises the JSON helpers from single numbers up to whole encrypted files. Parse turns a
 * literal into an object, the getters and setters work on it, and the last test sends one object
 * through memory, an encrypted file and a plain file. The tests pin down what an output holds
 * after a failure, since that differs: some getters write 0, others leave the value alone, and
 * array readers keep what they stored before the error. Log checks depend on LogReset being called
 * first. The encryption key is shared state, so the last test sets it before use and puts it back
 * after changing it.
 */
#include "EngJson.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngTestFiles.h"
#include "EngZlib.h"

namespace {
// A parse error is reported with the text but does not stop the test, which then goes on with
// whatever the object holds.
json::Object Parse(const char* text) {
  json::Object o;
  EXPECT_TRUE(EngJsonReadObjectFromString(&o, text)) << text;
  return o;
}
}  // namespace

// Numbers are narrowed by dropping high bits and fractions, not by clamping: 300 in eight bits is
// 300 - 256 = 44, -1 read as unsigned is 4294967295, and 2.9 and -2.9 both lose their fraction
// towards zero.
TEST(EngJson, NumberConversions) {
  json::Object o = Parse("{\"a\":300,\"m\":-1,\"p\":2.9,\"n\":-2.9,\"big\":4294967295,\"s\":\"text\"}");
  unsigned char u8 = 0;
  EXPECT_TRUE(EngJsonGetEUInt8FromObjectElement(o, "a", &u8, 1));
  EXPECT_EQ(u8, 44);
  euint u32 = 0;
  EXPECT_TRUE(EngJsonGetEUIntFromObjectElement(o, "m", &u32, 1));
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_TRUE(EngJsonGetEUIntFromObjectElement(o, "big", &u32, 1));
  EXPECT_EQ(u32, 4294967295u);
  eint i = 0;
  EXPECT_TRUE(EngJsonGetEIntFromObjectElement(o, "p", &i, 1));
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(EngJsonGetEIntFromObjectElement(o, "n", &i, 1));
  EXPECT_EQ(i, -2);
  EngInt16 i16 = 0;
  EXPECT_TRUE(EngJsonGetEInt16FromObjectElement(o, "m", &i16, 1));
  EXPECT_EQ(i16, -1);
  float f = 0;
  EXPECT_TRUE(EngJsonGetFloatFromObjectElement(o, "p", &f, 1));
  EXPECT_FLOAT_EQ(f, 2.9f);

  // Absent or of another kind: 0 and, without report, no message.
  LogReset();
  // 77 is a marker: the ObjectElement getter must replace it with 0 when it fails, so a caller
  // cannot rely on a default set beforehand.
  i = 77;
  EXPECT_FALSE(EngJsonGetEIntFromObjectElement(o, "s", &i, 0));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(EngJsonGetEIntFromObjectElement(o, "none", &i, 0));
  EXPECT_EQ(DebugGetNumMessages(), 0);
  // The last argument switches the report on; the result is the same failure as above, now with a
  // message.
  EXPECT_FALSE(EngJsonGetEIntFromObjectElement(o, "s", &i, 1));
  EXPECT_TRUE(LogContains("for element <s>"));

  // The required forms leave the output alone.
  i = 5;
  EXPECT_FALSE(EngJsonGetIntFromObject(o, "none", &i));
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(LogContains("json::Exception <none>"));
  char c = 0;
  EXPECT_TRUE(EngJsonGetCharFromObject(o, "a", &c));
  EXPECT_EQ(c, 44);

  // Setters take exact values.
  EXPECT_TRUE(EngJsonAddUInt32ToObject(&o, "u", 4000000000u));
  EXPECT_TRUE(EngJsonAddInt32ToObject(&o, "i", -123456));
  EXPECT_TRUE(EngJsonAddFloatToObject(&o, "f", 0.1f));
  EXPECT_TRUE(EngJsonAddCharToObject(&o, "c", -5));
  EXPECT_TRUE(EngJsonGetEUIntFromObjectElement(o, "u", &u32, 1));
  // 4000000000 is above the signed 32-bit limit of 2147483647, so a detour through a signed type
  // would show here.
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_TRUE(EngJsonGetFloatFromObject(o, "f", &f));
  // Compared exactly, unlike the 2.9 above, because a float that was stored by the setter has to
  // come back unchanged.
  EXPECT_EQ(f, 0.1f);
  EXPECT_FALSE(EngJsonAddStringToObject(&o, "x", nullptr));
  EXPECT_TRUE(LogContains("Bad parameters."));
}

TEST(EngJson, StringsAndMembers) {
  json::Object o = Parse("{\"name\":\"abcdef\",\"sub\":{\"k\":1},\"n\":3}");
  // Room for three characters and the terminator, so "abcdef" is cut to "abc" and the call still
  // reports success.
  char buf[4];
  EXPECT_TRUE(EngJsonGetStringFromObjectElement(o, "name", buf, 4, 1));
  EXPECT_STREQ(buf, "abc");
  EXPECT_STREQ(EngJsonGetStringFromObjectElement(o, "name", 1), "abcdef");
  EXPECT_EQ(EngJsonGetStringFromObjectElement(o, "n", 0), nullptr);
  EXPECT_TRUE(EngJsonDoesElementExistInObject(o, "sub", 0));
  EXPECT_FALSE(EngJsonDoesElementExistInObject(o, "none", 0));
  ASSERT_NE(EngJsonGetElementFromObject(o, "n", 0), nullptr);
  json::Object sub;
  EXPECT_TRUE(EngJsonGetObjectFromObject(&sub, o, "sub"));
  eint k = 0;
  EXPECT_TRUE(EngJsonGetIntFromObject(sub, "k", &k));
  EXPECT_EQ(k, 1);
  LogReset();
  // The member exists but is a number, and asking for it as an object fails with a message naming
  // it.
  EXPECT_FALSE(EngJsonGetObjectFromObject(&sub, o, "n"));
  EXPECT_TRUE(LogContains("Could not get \"n\"."));

  // Latin-1 texts survive a trip through the UTF-8 text.
  EXPECT_TRUE(EngJsonAddStringToObject(&o, "player", "Ren\xe9"));
  // The text is allocated for the caller, who releases it with EngFree.
  char* text = EngJsonWriteObjectToString(o);
  ASSERT_NE(text, nullptr);
  // The one byte E9 is written as the UTF-8 pair C3 A9, and reading the text back gives E9 again.
  EXPECT_NE(strstr(text, "Ren\xc3\xa9"), nullptr);
  json::Object again;
  ASSERT_TRUE(EngJsonReadObjectFromString(&again, text));
  EngFree(text, 1, "t");
  EXPECT_STREQ(EngJsonGetStringFromObjectElement(again, "player", 1), "Ren\xe9");

  LogReset();
  // The object must survive a failed read, so the parse result may replace it only after success.
  json::Object kept = Parse("{\"keep\":1}");
  EXPECT_FALSE(EngJsonReadObjectFromString(&kept, "{\"a\":"));
  EXPECT_TRUE(LogContains("json::Exception <"));
  EXPECT_TRUE(EngJsonDoesElementExistInObject(kept, "keep", 0));
  // Deep nesting has to end in an ordinary refusal; a parser that recursed without a limit could
  // run out of stack on 100000 levels.
  std::string deep(100000, '[');
  EXPECT_FALSE(EngJsonReadObjectFromString(&kept, deep.c_str()));
}

TEST(EngJson, NumberListsAndCountedArrays) {
  json::Object o;
  eint a = 1, c = 3, d = 4;
  // A null pointer is left out when writing, so the stored array is [1,3,4] and not four entries
  // with a gap.
  EXPECT_TRUE(EngJsonAddNumbersToObject(&o, "list", &a, static_cast<eint*>(nullptr), &c, &d));
  eint out[4] = {0, 0, 0, 9};
  EXPECT_TRUE(EngJsonReadNumbersFromObject(o, "list", &out[0], &out[1], &out[2], &out[3]));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(out[2], 4);
  EXPECT_EQ(out[3], 9);  // a shorter array leaves the rest

  EngInt8 s = -3;
  float fs[4] = {0.5f, 1.5f, 2.5f, 3.5f};
  EXPECT_TRUE(EngJsonAddNumbersToObject(&o, "mixed", &s, &fs[0], &fs[1], &fs[2], &fs[3]));
  EngInt8 s_back = 0;
  float f_back[4] = {};
  // When reading, a null pointer still uses up its place in the array. Entry 1.5 is passed over
  // and 2.5 lands in f_back[2], which differs from the writing side.
  EXPECT_TRUE(EngJsonReadNumbersFromObject(o, "mixed", &s_back, &f_back[0], static_cast<float*>(nullptr),
                                           &f_back[2], &f_back[3]));
  EXPECT_EQ(s_back, -3);
  EXPECT_EQ(f_back[0], 0.5f);
  EXPECT_EQ(f_back[1], 0.0f);  // skipped
  EXPECT_EQ(f_back[2], 2.5f);

  json::Object five = Parse("{\"r\":[1,2,3,4,5],\"bad\":[1,\"x\"]}");
  double dd[4] = {};
  LogReset();
  // An array longer than the list of outputs is an error, while a shorter one is accepted. The
  // four outputs are filled before the fifth entry is found to be too many.
  EXPECT_FALSE(EngJsonReadNumbersFromObject(five, "r", &dd[0], &dd[1], &dd[2], &dd[3]));
  EXPECT_TRUE(LogContains("Error during parse."));
  EXPECT_EQ(dd[3], 4.0);
  eint counted[4] = {};
  // Entries are counted from zero, so the message means that index 4 does not fit a count of 4.
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(five, "r", 4, counted));
  EXPECT_TRUE(LogContains("Bad entry num 4 (4)."));
  float fl[2] = {};
  EXPECT_FALSE(EngJsonGetArrayOfFloatsFromObject(five, "bad", 2, fl));
  // The first entry was stored before the text in second place stopped the read, so a failed call
  // can leave the array partly filled.
  EXPECT_EQ(fl[0], 1.0f);
  EXPECT_TRUE(LogContains("json::Exception <bad>"));
  // A count of zero is refused and does not pass as an empty read.
  EXPECT_FALSE(EngJsonGetArrayOfIntsFromObject(five, "r", 0, counted));
  Dimension dim = {9, 9, 9, 9};
  LogReset();
  EXPECT_FALSE(EngJsonGetDimensionFromObject(five, "r", &dim));
  EXPECT_TRUE(LogContains("Error during parse."));
  EXPECT_EQ(dim.height, 4.0f);  // filled before the failure
  json::Object three = Parse("{\"d\":[1,2,3],\"v\":[0.5,-2]}");
  // The nines mark untouched fields: three entries set x, y and width, and height keeps its 9.
  dim = {9, 9, 9, 9};
  EXPECT_TRUE(EngJsonGetDimensionFromObject(three, "d", &dim));
  EXPECT_EQ(dim.width, 3.0f);
  EXPECT_EQ(dim.height, 9.0f);
  Vector2d vec = {};
  EXPECT_TRUE(EngJsonGetVector2dFromObject(three, "v", &vec));
  EXPECT_EQ(vec.y, -2.0f);
  // The name "d" is already taken by the three-entry array. The read below returns the new width
  // and height, so adding replaces the old member.
  EXPECT_TRUE(EngJsonAddDimensionToObject(&three, "d", Dimension{10, 20, 30.5f, 40}));
  EXPECT_TRUE(EngJsonAddVector2dToObject(&three, "v2", Vector2d{1, 2}));
  EXPECT_TRUE(EngJsonGetDimensionFromObject(three, "d", &dim));
  EXPECT_EQ(dim.width, 30.5f);
  EXPECT_EQ(dim.height, 40.0f);
  json::Array arr = five["r"];
  EXPECT_EQ(EngJsonGetArraySize(arr), 5);
}

TEST(EngJson, CompressedDataAndEncryptedFiles) {
  ASSERT_TRUE(EngEncryptionInit(ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
  json::Object stats = Parse("{\"Games\":12,\"Wins\":[1,2,3],\"Name\":\"Ann\"}");
  euint length = 0;
  unsigned char* data = EngJsonWriteCompressedAndEncryptedObjectToData(stats, &length);
  ASSERT_NE(data, nullptr);
  EngUInt32 inflated_length = 0;
  // The bytes inflate directly with no decryption in between, so the in-memory form is compressed
  // but not encrypted.
  unsigned char* inflated = EngZlibInflateData(data, length, &inflated_length, 0);
  ASSERT_NE(inflated, nullptr);
  EXPECT_EQ(strlen(reinterpret_cast<char*>(inflated)) + 1, inflated_length);  // text and one zero
  EngFree(inflated, 1, "t");
  json::Object back;
  EXPECT_TRUE(EngJsonReadCompressedAndEncryptedObjectFromData(&back, data, length));
  EngFree(data, 1, "t");
  eint games = 0;
  EXPECT_TRUE(EngJsonGetIntFromObject(back, "Games", &games));
  EXPECT_EQ(games, 12);

  TempDir dir;
  std::string path = dir / "Ann.sta";
  ASSERT_TRUE(EngJsonWriteCompressedAndEncryptedObjectToFile(stats, path.c_str()));
  json::Object loaded;
  // The file form needs the same key for writing and reading.
  ASSERT_TRUE(EngJsonReadCompressedAndEncryptedObjectFromFile(&loaded, path.c_str()));
  eint wins[3] = {};
  EXPECT_TRUE(EngJsonGetArrayOfIntsFromObject(loaded, "Wins", 3, wins));
  EXPECT_EQ(wins[2], 3);
  EXPECT_STREQ(EngJsonGetStringFromObjectElement(loaded, "Name", 1), "Ann");

  // Written under another key: fails at inflating, the object stays.
  EXPECT_TRUE(EngEncryptionInit("ANOTHER_KEY_XY"));
  // A wrong key is not noticed while decrypting. It yields bytes that are no zlib stream, so the
  // error appears one step later and the target object is not touched.
  json::Object untouched = Parse("{\"x\":1}");
  LogReset();
  EXPECT_FALSE(EngJsonReadCompressedAndEncryptedObjectFromFile(&untouched, path.c_str()));
  EXPECT_TRUE(LogContains("Could not inflate data."));
  EXPECT_TRUE(EngJsonDoesElementExistInObject(untouched, "x", 0));
  // Puts the default key back, because the key outlives this test.
  EXPECT_TRUE(EngEncryptionInit(ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));

  // Sixteen bytes are what the encrypted form adds around its data, so a file of just that size
  // has nothing left to read.
  WriteFileBytes(dir / "short.sta", std::string(16, 'x'));
  EXPECT_FALSE(EngJsonReadCompressedAndEncryptedObjectFromFile(&untouched, (dir / "short.sta").c_str()));
  EXPECT_TRUE(LogContains("No data to read."));
  EXPECT_FALSE(EngJsonReadCompressedAndEncryptedObjectFromFile(&untouched, (dir / "none.sta").c_str()));
  EXPECT_TRUE(LogContains("File does not exist <" + dir / "none.sta" + ">"));

  // Plain files.
  std::string plain = dir / "PVars.json";
  ASSERT_TRUE(EngJsonWriteObjectToFile(stats, plain.c_str()));
  json::Object from_file;
  ASSERT_TRUE(EngJsonReadObjectFromFile(&from_file, plain.c_str()));
  EXPECT_TRUE(EngJsonGetIntFromObject(from_file, "Games", &games));
  // The closing bracket stands where a value is expected, and the message has to name the file so
  // that the broken one can be found.
  WriteFileBytes(plain, "{ \"a\": ]");
  LogReset();
  EXPECT_FALSE(EngJsonReadObjectFromFile(&from_file, plain.c_str()));
  EXPECT_TRUE(LogContains("in <" + plain + ">"));
}
