// The deck upload: the buffer a deck becomes, the query, the replies of the
// three deck scripts, and the requests against the web service, which
// inflates and checks what arrives with a decoder of its own.
#include "CardsPublish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Cards.h"
#include "CardsGenSettings.h"
#include "EngMemory.h"
#include "EngZlib.h"
#include "TestStandIns.h"
#include "WebServiceHome.h"

namespace {

// Follows a deck from its settings to the bytes sent and the replies judged, first through the
// functions alone and then through requests to a test service. DeckFixture supplies the cards and
// own pictures, PublishBuildDeckData lays them out as raw bytes and PublishDeflate packs them. A
// transfer runs as check, upload and final request, each reporting through a PublishOutcome.
// Int32At and TextAt read the raw layout at fixed offsets, low byte first for integers and without
// bounds checks, so tests check the size or build result before reading.
EngInt32 Int32At(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<EngInt32>(static_cast<EngUInt32>(b[at]) | static_cast<EngUInt32>(b[at + 1]) << 8 |
                               static_cast<EngUInt32>(b[at + 2]) << 16 | static_cast<EngUInt32>(b[at + 3]) << 24);
}

// Reads up to the first zero byte, so the field must be terminated inside the buffer.
std::string TextAt(const std::vector<unsigned char>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]));
}

class DeckFixture {
 public:
  DeckFixture() {
    *cards.DecksGetCurrentChoices() = m_default_deck_settings;
    *cards.DecksGetCurrentSettings() = m_default_gen_settings;
    // A copy, so that changing the number of ace pictures leaves the shared defaults as they were
    // for other tests.
    CardsGenSettings gen = m_default_gen_settings;
    gen.num_aces_pics = 1;
    cards.GenerateSetSettings(&gen);
  }
  // An own picture for an element: a file of n bytes named base + ext.
  void OwnPicture(int element, const char* base, const char* ext, size_t n) {
    std::string bytes(n, '\0');
    // The pattern makes byte 0 equal to the element number, which lets a test recognise whose file
    // it finds in the buffer.
    for (size_t i = 0; i < n; i++) bytes[i] = static_cast<char>(i * 7 + element);
    WriteFileBytes(dir / (std::string(base) + ext), bytes);
    // The path is registered without its extension, so building the upload has to find the file on
    // disk and take the extension from there.
    ASSERT_TRUE(cards.GenerateSetElementFilename(element, (dir / base).c_str()));
  }
  CardsDeckChoices* Choices() { return cards.DecksGetCurrentChoices(); }

  // Declared before cards so that the folder with the own pictures is removed after cards is
  // destroyed.
  TempDir dir;
  Cards cards{TestStandInGame()};
};

}  // namespace

TEST(DeckUpload, StandardDeckIs620BytesWithTheHeadInPlace) {
  DeckFixture deck;
  std::vector<unsigned char> raw;
  ASSERT_EQ(PublishBuildDeckData(&deck.cards, std::string(100, 'P').c_str(), "Scotland", "Blue Skies", &raw),
            PUBLISH_BUILD_OK);
  // 576 bytes of head plus 11 picture counts of 4 bytes, all zero here: 576 + 44 = 620.
  ASSERT_EQ(raw.size(), 620u);
  EXPECT_EQ(TextAt(raw, 0), std::string(64, 'P')) << "64 characters at most";
  EXPECT_EQ(raw[64], 0);
  EXPECT_EQ(TextAt(raw, 144), "Scotland");
  EXPECT_EQ(TextAt(raw, 272), "Blue Skies");
  EXPECT_EQ(std::vector<unsigned char>(raw.begin() + 304, raw.begin() + 308),
            (std::vector<unsigned char>{1, 1, 1, 0}));
  const CardsDeckChoices* c = deck.Choices();
  // Index 3 of the integers that start at 308. Seven fit before the next group at 336, since 308 +
  // 4 * 7 = 336.
  EXPECT_EQ(Int32At(raw, 308 + 4 * 3), c->aces_type);
  EXPECT_EQ(Int32At(raw, 336), c->shape);
  EXPECT_EQ(Int32At(raw, 336 + 4 * 7), c->jacks);
  // A single byte follows the eight integers from 336, as 336 + 4 * 8 = 368; the settings start at
  // 372.
  EXPECT_EQ(raw[368], static_cast<unsigned char>(c->aces_have_center_pip));
  EngUInt8 settings[CARDS_GEN_SETTINGS_SIZE];
  CardsGenSettingsToBytes(deck.cards.DecksGetCurrentSettings(), settings);
  // Compared in the byte form made by CardsGenSettingsToBytes, not as struct memory, whose padding
  // and layout could differ.
  EXPECT_EQ(memcmp(&raw[372], settings, sizeof(settings)), 0);
  for (int k = 0; k < 11; k++) EXPECT_EQ(Int32At(raw, 576 + 4 * k), 0) << k;
}

TEST(DeckUpload, OwnPicturesGoWithTheirExtension) {
  DeckFixture deck;
  deck.OwnPicture(CARDS_ELEMENT_KINGS, "Kings", ".png", 100);
  deck.OwnPicture(CARDS_ELEMENT_ACES, "Aces", ".Jpg", 50);
  deck.OwnPicture(CARDS_ELEMENT_BASE, "Base", ".png", 30);
  deck.Choices()->kings_type = 1;
  deck.Choices()->aces_type = 2;  // any type above 0 sends the aces
  deck.Choices()->base_type = 2;  // only type 1 sends the base
  std::vector<unsigned char> raw;
  ASSERT_EQ(PublishBuildDeckData(&deck.cards, "Ann", "Wales", "Mine", &raw), PUBLISH_BUILD_OK);
  // Head, 11 counts, then each sent file with three extension letters in front: 3 + 50 = 53 for
  // the aces and 3 + 100 = 103 for the kings. The 30-byte base adds nothing because its type is 2.
  EXPECT_EQ(raw.size(), 576u + 44u + 53u + 103u);
  size_t at = 576;
  // Counts and files alternate, so a count's place depends on the files before it and can be found
  // just by walking from 576.
  for (int k = 0; k < 11; k++) {
    const EngInt32 n = Int32At(raw, at);
    at += 4;
    const EngInt32 want = k == CARDS_ELEMENT_ACES ? 53 : k == CARDS_ELEMENT_KINGS ? 103 : 0;
    EXPECT_EQ(n, want) << k;
    if (n > 0) {
      // The letters have no terminator, hence the explicit length of 3. "Jpg" keeps the case the
      // file has on disk.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[at]), 3), k == CARDS_ELEMENT_ACES ? "Jpg" : "png");
      EXPECT_EQ(raw[at + 3], static_cast<unsigned char>(k));  // the file's first byte
      at += static_cast<size_t>(n);
    }
  }
  EXPECT_EQ(at, raw.size());

  // An own picture without its file cannot be sent.
  deck.Choices()->queens_type = 1;
  EXPECT_EQ(PublishBuildDeckData(&deck.cards, "Ann", "Wales", "Mine", &raw), PUBLISH_BUILD_ERROR_01);
  EXPECT_STREQ(PublishBuildErrorText(PUBLISH_BUILD_ERROR_01), "Internal Error 01.");
}

TEST(DeckUpload, DeflateRoomFitsDataThatDoesNotShrink) {
  std::vector<unsigned char> noise(50000);
  // A fixed seed gives the same bytes on each run. Random bytes hold no repetition to exploit, so
  // the packed form grows by its framing and the output room must be larger than the input.
  std::mt19937 rng(7);
  for (unsigned char& b : noise) b = static_cast<unsigned char>(rng());
  std::vector<unsigned char> packed;
  ASSERT_TRUE(PublishDeflate(noise, &packed));
  EXPECT_GT(packed.size(), noise.size());
  EngUInt32 n = 0;
  unsigned char* back = EngZlibInflateData(packed.data(), static_cast<EngUInt32>(packed.size()), &n, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(back, back + n), noise);
  // The inflated buffer belongs to the caller and goes back through EngFree.
  EngFree(back, 1, "test");
}

TEST(DeckUpload, PlayerNameAsThreeDigitsAByte) {
  char query[1024];
  PublishMakeQuery("FernhollowHearts", 'L', "Ann", 17, 1, query, sizeof(query));
  // Each byte becomes three decimal digits: 'A' is 65, so "065", and 'n' is 110. The check part
  // appears when the flag is 1 and is left out when it is 0.
  EXPECT_STREQ(query, "game=FernhollowHearts&v=430&p=L&un=065110110&uid=17&check=1");
  // Bytes above 127 must be read as unsigned: 0xE9 has to give 233, where a signed char would give
  // -23.
  PublishMakeQuery("FernhollowHearts", 'L', "\xe9t\xe9", 65535, 0, query, sizeof(query));
  EXPECT_STREQ(query, "game=FernhollowHearts&v=430&p=L&un=233116233&uid=65535");
  // Of 30 letters 20 are kept, 20 * 3 = 60 digits, so the cut falls between whole groups of three.
  PublishMakeQuery("G", 'L', std::string(30, 'a').c_str(), 1, 0, query, sizeof(query));
  EXPECT_STREQ(query, ("game=G&v=430&p=L&un=" + [] {
                         std::string s;
                         for (int i = 0; i < 20; i++) s += "097";
                         return s;
                       }() + "&uid=1")
                          .c_str())
      << "at most 60 digits";
}

// A reply is a blank, a letter and an optional argument. X adds its number to 10000, so " X 5"
// shows 10005 and a bare " X" 10000. V carries two versions: the first must equal this program's
// 430, and the second must be higher for the player to be told the program is old; an equal or
// lower one is reported as a problem.
TEST(DeckUpload, CheckAndFinalRepliesTable) {
  // Without language texts the token names stand for their texts.
  struct Case {
    const char* reply;
    char ok, startup;
    const char* title;
    const char* text;
  } checks[] = {
      {nullptr, 0, 0, "Common_Error", "Misc_CouldNotConnectToFernhollow"},
      {" Y go", 1, 0, "", ""},
      {" X 5", 0, 0, "Common_Error", "Problem sending [10005]"},
      {" N Your deck is too large.", 0, 0, "Publish_ErrorSendingDeck", "Your deck is too large."},
      {" V 430 431", 0, 1, "Publish_OldVersion", "Publish_OldVersionMessage"},
      {" V 431 431", 0, 0, "Common_Error", "Problem sending [GV430 != CGV431]"},
      {" V 430 430", 0, 0, "Common_Error", "Problem sending [V SAME 430]"},
      {" V 430 429", 0, 0, "Common_Error", "Problem sending [V430 > V429]"},
      {" Q what", 0, 0, "Common_Error", "Problem sending [99]"},
      {"Y", 0, 0, "Common_Error", "Problem sending [99]"},  // too short for a letter
      {" X", 0, 0, "Common_Error", "Problem sending [10000]"},
  };
  for (const Case& c : checks) {
    PublishOutcome out;
    // A null reply stands for no connection, and its length is given as 0 because strlen must not
    // be called on null.
    PublishJudgeCheckReply(c.reply, c.reply ? static_cast<EngUInt32>(strlen(c.reply)) : 0, &out);
    EXPECT_EQ(out.ok, c.ok) << (c.reply ? c.reply : "null");
    EXPECT_EQ(out.show_startup_window, c.startup) << (c.reply ? c.reply : "null");
    EXPECT_STREQ(out.title, c.title) << (c.reply ? c.reply : "null");
    EXPECT_STREQ(out.text, c.text) << (c.reply ? c.reply : "null");
  }
  // 512 characters that begin like a yes: an overlong reply is refused whatever its letter says.
  const std::string long_reply = " Y" + std::string(510, 'y');
  PublishOutcome out;
  PublishJudgeCheckReply(long_reply.c_str(), static_cast<EngUInt32>(long_reply.size()), &out);
  EXPECT_STREQ(out.text, "Publish_CouldNotGetInfo");
  EXPECT_FALSE(out.ok);

  Case finals[] = {
      {nullptr, 0, 0, "Common_Error", "Could not complete transfer."},
      {" Y thanks", 1, 0, "", ""},
      {" X mailbox full", 0, 0, "Common_Error", "Problem completing transfer [mailbox full]"},
      {" Z", 0, 0, "Common_Error", "Unknown problem completing transfer"},
  };
  for (const Case& c : finals) {
    // The outcome is reused from the earlier replies, so judging must overwrite all it reports; "
    // Y thanks" has to clear the error text left by the case before it.
    PublishJudgeFinalReply(c.reply, c.reply ? static_cast<EngUInt32>(strlen(c.reply)) : 0, &out);
    EXPECT_EQ(out.ok, c.ok) << (c.reply ? c.reply : "null");
    EXPECT_STREQ(out.text, c.text) << (c.reply ? c.reply : "null");
  }
  PublishJudgeFinalReply(long_reply.c_str(), static_cast<EngUInt32>(long_reply.size()), &out);
  EXPECT_STREQ(out.text, "Error completing transfer.");
  EXPECT_STREQ(PublishJudgeUploadCount(0, 10), "Publish_NoDataSent");
  EXPECT_STREQ(PublishJudgeUploadCount(9, 10), "Publish_NotAllDataSent");
  // Null means that the count received matches the count sent and there is nothing to report.
  EXPECT_EQ(PublishJudgeUploadCount(10, 10), nullptr);
}

// Adds the deck steps to the web service fixture. SeedExtras fixes how the service answers before
// a request, and ExtrasJson shows what it recorded afterwards.
class DeckUploadService : public WebServiceHomeTest {
 protected:
  nlohmann::json ExtrasJson() { return nlohmann::json::parse(Extras()); }
  std::vector<unsigned char> Packed(DeckFixture* deck) {
    std::vector<unsigned char> raw, packed;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(PublishBuildDeckData(&deck->cards, "Ann's Decks", "England", "Spring", &raw), PUBLISH_BUILD_OK);
    EXPECT_TRUE(PublishDeflate(raw, &packed));
    return packed;
  }
};

TEST_F(DeckUploadService, StandardDeckArrivesWhole) {
  DeckFixture deck;
  char query[1024];
  PublishMakeQuery("FernhollowHearts", 'L', "Ann", 17, 1, query, sizeof(query));
  PublishOutcome out;
  ASSERT_TRUE(PublishRequestCheck(query, &out));
  const std::vector<unsigned char> packed = Packed(&deck);
  EngUInt32 received = 0;
  ASSERT_TRUE(PublishRequestUpload(packed, &out, &received));
  // The service counts the packed bytes that arrived, not the 620 they inflate to.
  EXPECT_EQ(received, packed.size());
  PublishMakeQuery("FernhollowHearts", 'L', "Ann", 17, 0, query, sizeof(query));
  ASSERT_TRUE(PublishRequestFinal(query, &out));

  const nlohmann::json seen = ExtrasJson();
  ASSERT_EQ(seen["deck_uploads"].size(), 1u);
  // Refers into seen, which therefore has to stay alive while up is used.
  const nlohmann::json& up = seen["deck_uploads"][0];
  EXPECT_EQ(up["raw_size"], 620);
  EXPECT_EQ(up["publisher"], "Ann's Decks");
  EXPECT_EQ(up["country"], "England");
  EXPECT_EQ(up["deck"], "Spring");
  for (const auto& part : up["parts"]) EXPECT_EQ(part["size"], 0);
  EXPECT_EQ(seen["deck_checks"][0]["name"], "Ann");
  EXPECT_EQ(seen["deck_checks"][0]["uid"], 17);
  EXPECT_EQ(seen["deck_checks"][0]["platform"], "L");
  EXPECT_EQ(seen["deck_finals"].size(), 1u);
}

TEST_F(DeckUploadService, OwnPicturesAndACountMismatch) {
  DeckFixture deck;
  deck.OwnPicture(CARDS_ELEMENT_SUITS, "Suits", ".tga", 2000);
  deck.Choices()->suits_type = 1;
  const std::vector<unsigned char> packed = Packed(&deck);
  PublishOutcome out;
  EngUInt32 received = 0;
  ASSERT_TRUE(PublishRequestUpload(packed, &out, &received));
  // Taken by value because ExtrasJson returns a temporary; a reference into it would dangle after
  // this line.
  const nlohmann::json up = ExtrasJson()["deck_uploads"][0];
  // The 2000 bytes of the file plus its three extension letters.
  EXPECT_EQ(up["parts"][CARDS_ELEMENT_SUITS]["size"], 2003);
  EXPECT_EQ(up["parts"][CARDS_ELEMENT_SUITS]["ext"], "tga");

  SeedExtras(R"({"deck_upload_delta":1})");
  EXPECT_FALSE(PublishRequestUpload(packed, &out, &received));
  // The delta makes the service report one byte more than was sent. A count that is too high fails
  // like one that is too low.
  EXPECT_EQ(received, packed.size() + 1);
  EXPECT_STREQ(out.text, "Publish_NotAllDataSent");
  // A body the script cannot read is answered without a count.
  SeedExtras(R"({"deck_upload_delta":0})");
  const std::vector<unsigned char> junk = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
  EXPECT_FALSE(PublishRequestUpload(junk, &out, &received));
  // received still held the count of the previous upload, so the request must write 0 itself when
  // no count comes back.
  EXPECT_EQ(received, 0u);
  EXPECT_STREQ(out.text, "Publish_NoDataSent");
}

TEST_F(DeckUploadService, ScriptAnswersReachThePlayer) {
  char query[1024];
  PublishMakeQuery("FernhollowHearts", 'L', "Ann", 17, 1, query, sizeof(query));
  struct Case {
    const char* seed;
    char ok, startup;
    const char* text;
  } cases[] = {
      {R"({"deck_check_reply":" Y"})", 1, 0, ""},
      {R"({"deck_check_reply":" X 12"})", 0, 0, "Problem sending [10012]"},
      {R"({"deck_check_reply":" N Uploads are closed this week."})", 0, 0, "Uploads are closed this week."},
      {R"({"deck_check_reply":" V 430 432"})", 0, 1, "Publish_OldVersionMessage"},
  };
  for (const Case& c : cases) {
    SeedExtras(c.seed);
    PublishOutcome out;
    EXPECT_EQ(PublishRequestCheck(query, &out), c.ok) << c.seed;
    EXPECT_EQ(out.show_startup_window, c.startup) << c.seed;
    EXPECT_STREQ(out.text, c.text) << c.seed;
  }
  // The script itself answers an old program with its versions.
  SeedExtras(R"({"deck_check_reply":null})");
  std::string old_query = query;
  // PublishMakeQuery writes version 430, so an older program is imitated by editing the finished
  // query. The script answers with the 420 it was sent, which then differs from the 430 compiled
  // in.
  old_query.replace(old_query.find("v=430"), 5, "v=420");
  PublishOutcome out;
  EXPECT_FALSE(PublishRequestCheck(old_query.c_str(), &out));
  EXPECT_STREQ(out.text, "Problem sending [GV430 != CGV420]");

  SeedExtras(R"({"deck_final_reply":" X mailbox full"})");
  PublishMakeQuery("FernhollowHearts", 'L', "Ann", 17, 0, query, sizeof(query));
  EXPECT_FALSE(PublishRequestFinal(query, &out));
  EXPECT_STREQ(out.text, "Problem completing transfer [mailbox full]");

  EXPECT_TRUE(PublishDoFtpInternetTest());
  // Destroys the service, so the requests below find nothing to connect to. This has to come last,
  // as nothing in the test starts it again.
  service_.reset();
  EXPECT_FALSE(PublishRequestCheck(query, &out));
  EXPECT_STREQ(out.text, "Misc_CouldNotConnectToFernhollow");
  EXPECT_FALSE(PublishDoFtpInternetTest());
}
