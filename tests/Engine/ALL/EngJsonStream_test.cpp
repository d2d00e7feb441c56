// Compressed encrypted JSON documents read and written a piece at a time:
// the events of a document, older Latin-1 text, refusals, and a piece added
// before the close in a file, which any zlib reader then reads whole.
#include "EngJsonStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngTestFiles.h"
#include "EngZlibUtils.h"

namespace {

// Every event as a word: {, }, [, ], k:name, s:text, n:value.
class Recorder : public EngJsonEvents {
 public:
  // Events in order of arrival; comparing the whole list also catches extra or missing ones.
  std::vector<std::string> seen;
  char StartObject() override { return Add("{"); }
  char EndObject() override { return Add("}"); }
  char StartArray() override { return Add("["); }
  char EndArray() override { return Add("]"); }
  char Key(const std::string& name) override { return Add("k:" + name); }
  char String(const std::string& text) override { return Add("s:" + text); }
  // The cast drops any fraction, so 1.9 would be recorded as n:1. The documents here hold whole
  // numbers.
  char Number(double value) override { return Add("n:" + std::to_string(static_cast<int>(value))); }

 private:
  char Add(const std::string& word) {
    seen.push_back(word);
    return 1;
  }
};

// Compresses text together with one closing zero, the form in which the documents are stored. The
// result is copied to a string so that the library's buffer can be released here.
std::string Packed(const std::string& text) {
  const std::string with_zero = text + '\0';
  EngUInt32 length = 0;
  unsigned char* data = EngZlibCompressData(with_zero.data(), static_cast<EngUInt32>(with_zero.size()), &length, 0);
  std::string out(reinterpret_cast<char*>(data), length);
  EngFree(data, 1, "test");
  return out;
}

// Undoes Packed. The closing zero stays in the result, so callers compare against text plus '\0',
// and a failure turns into a word that no expected document equals.
std::string Inflated(const std::string& packed) {
  EngUInt32 length = 0;
  unsigned char* text = EngZlibUncompressData(packed.data(), static_cast<EngUInt32>(packed.size()), &length);
  if (!text) return "<damaged>";
  std::string out(reinterpret_cast<char*>(text), length);
  EngFree(text, 1, "test");
  return out;
}

}  // namespace

TEST(EngJsonStream, EventsOfUtf8AndOlderLatin1TextAndRefusals) {
  const struct {
    const char* label;
    std::string text;
  } cases[] = {{"UTF-8", "{\"n\":[1,\"Zo\xc3\xab\"]}"}, {"Latin-1 as it stands", "{\"n\":[1,\"Zo\xeb\"]}"}};
  // Both spellings must reach the handler as the single byte EB: the UTF-8 pair C3 AB is
  // converted, and a lone EB, which is not valid UTF-8, is taken as it stands.
  for (const auto& c : cases) {
    Recorder r;
    const std::string packed = Packed(c.text);
    ASSERT_TRUE(EngJsonStreamReadData(packed.data(), static_cast<euint>(packed.size()), &r)) << c.label;
    EXPECT_EQ(r.seen, (std::vector<std::string>{"{", "k:n", "[", "n:1", "s:Zo\xeb", "]", "}"})) << c.label;
  }
  std::string deep = std::string(300, '[') + std::string(300, ']');
  // Four different failures: 300 nested arrays, a document that ends after a key, a compressed
  // stream cut to six bytes, and bytes that were never compressed.
  const std::string refused[] = {Packed(deep), Packed("{\"a\":"), Packed("{}").substr(0, 6), "not zlib data"};
  LogReset();
  for (const std::string& packed : refused) {
    Recorder r;
    // A fresh Recorder is used for each input, and what it received before the refusal is not
    // checked.
    EXPECT_FALSE(EngJsonStreamReadData(packed.data(), static_cast<euint>(packed.size()), &r));
  }
  EXPECT_TRUE(LogContains("Nesting too deep"));
  EXPECT_TRUE(LogContains("Could not inflate data."));
}

TEST(EngJsonStream, PiecesAddedBeforeTheCloseKeepOneDocument) {
  // The key has to be set before the file calls further down, which encrypt and decrypt with it.
  ASSERT_TRUE(EngEncryptionInit(
      EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD)));
  EngJsonStreamWriter writer;
  ASSERT_TRUE(writer.Add("{\"list\":["));
  ASSERT_TRUE(writer.Add("1"));
  euint length = 0;
  // Finish adds the closing text and hands over the compressed document, which the caller releases
  // with EngFree.
  unsigned char* data = writer.Finish("]}", &length);
  ASSERT_NE(data, nullptr);
  const std::string packed(reinterpret_cast<char*>(data), length);
  EngFree(data, 1, "test");
  EXPECT_EQ(Inflated(packed), std::string("{\"list\":[1]}") + '\0');

  TempDir dir;
  const std::string path = dir / "doc.dat";
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), packed.data(), static_cast<EngUInt32>(packed.size())));
  // Each piece brings its own leading comma, because the text is inserted as given. The second
  // call also shows that a document already extended can be extended again.
  for (const char* piece : {",2", ",\"Zo\xeb\""}) ASSERT_TRUE(EngJsonStreamInsertBeforeClose(path.c_str(), "]}", piece));
  // The stored text ends in "]}", so the longer close does not match. The read below finds no 3,
  // so the refused call left the document alone.
  EXPECT_FALSE(EngJsonStreamInsertBeforeClose(path.c_str(), "]]}", ",3")) << "another close: not this document";
  Recorder r;
  ASSERT_TRUE(EngJsonStreamReadFile(path.c_str(), &r));
  EXPECT_EQ(r.seen, (std::vector<std::string>{"{", "k:list", "[", "n:1", "n:2", "s:Zo\xeb", "]", "}"}));
  // The file is one record of one zlib stream, as every reader of the form takes it.
  const std::string file = ReadFileBytes(path);
  // The file is 16 bytes longer than the compressed data it carries, so that much is taken off to
  // get the length to decrypt.
  std::vector<unsigned char> plain(file.size() - 16 + 1);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(path.c_str(), plain.data(), static_cast<EngUInt32>(file.size() - 16)));
  // One zero at the very end shows that the old terminator did not stay behind in the middle. The
  // added EB byte is stored unconverted.
  EXPECT_EQ(Inflated(std::string(reinterpret_cast<char*>(plain.data()), file.size() - 16)),
            std::string("{\"list\":[1,2,\"Zo\xeb\"]}") + '\0');
}
