// Data queries, the mail relay and packed text against the web-service
// stand-in, whose codec is its own (Python's zlib and pycryptodome).
#include "DataQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "CurlInterface.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "EngZlibUtils.h"
#include "Various.h"

namespace {

// Shared by the whole suite, so requests and mails recorded by one test are still there in the
// next. Tests that count them take the count beforehand and compare with that, not with zero.
std::unique_ptr<WebStandIn> service;

class DataQueryScripts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CurlInterface_InitCurl();
    service.reset(new WebStandIn());
  }
  static void TearDownTestSuite() { service.reset(); }
  // A failed assertion here makes gtest skip the test body, so the tests use the service without
  // checking it again. Each test gets fresh settings and an empty log.
  void SetUp() override {
    ASSERT_TRUE(service && service->ok()) << "the web-service stand-in did not start";
    // The site setting ends in a slash, so a path with a leading slash would give two of them
    // unless the join drops one; ServiceAddressesJoinWithOneSlash depends on this.
    settings_.reset(new TestSettings(dir_, "{\"" VARIOUS_SETTING_WEB_SITE "\": \"" +
                                               service->base() + "/\"}"));
    LogReset();
  }
  void TearDown() override { settings_.reset(); }

  static nlohmann::json State() { return nlohmann::json::parse(service->Get("/_test/state")); }
  // Percent-encodes each byte that is not alphanumeric, so that the quotes, braces and ampersands
  // of a reply cannot split the query: "{" becomes "%7B". The loop variable is unsigned because
  // isalnum is undefined for negative values, and "%02X" would print a negative one with eight
  // digits.
  static std::string Encode(const std::string& s) {
    std::string out;
    char hex[4];
    for (unsigned char c : s) {
      if (isalnum(c)) {
        out += static_cast<char>(c);
      } else {
        snprintf(hex, sizeof(hex), "%%%02X", c);
        out += hex;
      }
    }
    return out;
  }

  TempDir dir_;
  std::unique_ptr<TestSettings> settings_;
};

// A failed query gives a null pointer, for which unique_ptr never calls its deleter, so only real
// results are freed.
struct ResultDeleter {
  void operator()(DataQueryResult* r) const { DataFreeQueryResult(r); }
};
typedef std::unique_ptr<DataQueryResult, ResultDeleter> Result;

const char* kKey = "QZR_SPRUCEWM_58";

TEST_F(DataQueryScripts, QueryRepliesOfEveryShape) {
  // A null "logged" means the log is not checked. When "ok" is false the three numbers are not
  // compared either, since there is no result to read them from.
  struct Case {
    const char* name;
    std::string reply;  // query of /test/datareply
    bool ok;
    unsigned rc, rows, cols;
    const char* logged;
  } cases[] = {
      {"table", "json=" + Encode(R"({"rc":0,"num_cols":2,"rows":[{"_0":"a","_1":"b"},{"_0":"c"}]})"),
       true, 0, 2, 2, "No data for [1,1]"},
      {"two newlines", "newlines=2&json=" + Encode(R"({"rc":7,"num_cols":1,"rows":[{"_0":"x"}]})"),
       true, 7, 1, 1, nullptr},
      {"three newlines", "newlines=3&json=" + Encode(R"({"rc":7})"), false, 0, 0, 0,
       "Unexpected result"},
      {"code only", "json=" + Encode(R"({"rc":0})"), true, 0, 0, 0, nullptr},
      {"no rows", "json=" + Encode(R"({"rc":3,"num_cols":2,"rows":[]})"), true, 3, 0, 0, nullptr},
      {"rows not an array", "json=" + Encode(R"({"rc":3,"num_cols":2,"rows":{}})"), true, 3, 0, 0,
       nullptr},
      {"missing rc", "json=" + Encode(R"({"num_cols":1,"rows":[{"_0":"a"}]})"), false, 0, 0, 0,
       "Bad data (rc)."},
      {"text rc", "json=" + Encode(R"({"rc":"0"})"), false, 0, 0, 0, "Bad data (rc)."},
      {"number cell", "json=" + Encode(R"({"rc":0,"num_cols":1,"rows":[{"_0":5}]})"), false, 0, 0,
       0, "Internal error."},
      {"null cell", "json=" + Encode(R"({"rc":0,"num_cols":1,"rows":[{"_0":null}]})"), false, 0, 0,
       0, "Internal error."},
      {"row not an object", "json=" + Encode(R"({"rc":0,"num_cols":1,"rows":[5]})"), false, 0, 0,
       0, "json::Exception"},
      {"huge column count", "json=" + Encode(R"({"rc":0,"num_cols":4000000000,"rows":[{}]})"),
       false, 0, 0, 0, "Bad data (num_cols"},
      {"refusal", "raw=" + Encode("X NODB"), false, 0, 0, 0, "NODB"},
      {"other", "raw=" + Encode("Hello"), false, 0, 0, 0, "Unexpected result: [Hello]"},
      {"bare Y", "raw=Y", false, 0, 0, 0, "Unexpected result: [Y]"},
      {"not packed", "raw=" + Encode("Y !!!!"), false, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for each case, or a message left by an earlier one could satisfy the check.
    LogReset();
    std::string url = service->url("/test/datareply?key=" + std::string(kKey) + "&" + c.reply);
    Result r(DataQueryURL(url.c_str(), nullptr, kKey, 0));
    ASSERT_EQ(r != nullptr, c.ok) << c.name;
    if (c.logged) {
      EXPECT_TRUE(LogContains(c.logged)) << c.name;
    }
    if (!r) continue;
    EXPECT_EQ(r->result_code, c.rc) << c.name;
    EXPECT_EQ(r->num_rows, c.rows) << c.name;
    // A table without rows reports no columns, whatever the reply claims: "no rows" sends num_cols
    // 2 and expects 0.
    EXPECT_EQ(r->num_cols, c.rows ? c.cols : 0) << c.name;
  }
  // The loop has already freed its results, so the first case is fetched again to look at its
  // cells.
  std::string url = service->url("/test/datareply?key=" + std::string(kKey) + "&" + cases[0].reply);
  Result r(DataQueryURL(url.c_str(), nullptr, kKey, 0));
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->rows[0][0], "a");
  EXPECT_STREQ(r->rows[0][1], "b");
  EXPECT_STREQ(r->rows[1][0], "c");
  // The second row sends no "_1". Its cell is a null pointer, not an empty text, so users of a
  // result must test each cell before reading it.
  EXPECT_EQ(r->rows[1][1], nullptr);
  // The return value is false here, with one cell missing, yet the complete first row is still
  // logged.
  EXPECT_FALSE(DataOutputQueryResult(r.get()));
  EXPECT_TRUE(LogContains("   0000:   [ \"a\", \"b\" ]"));

  // The URL still asks for packing under kKey, so unpacking with another key has to end in a null
  // result, not in a garbled table.
  Result wrong_key(DataQueryURL(url.c_str(), nullptr, "QZR_CANOPY_72", 0));
  EXPECT_FALSE(wrong_key);
}

// A reply as a script sends it: the lead, then the JSON packed under the key.
std::string PackedReply(const std::string& lead, const std::string& json) {
  // The closing zero becomes part of the string, so size() counts it and it is packed along with
  // the JSON.
  const std::string text = json + '\0';
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(kKey, text.data(),
                                                            static_cast<EngUInt32>(text.size()), 0);
  // Adding a null pointer to a string is undefined, so a failed packing leaves just the lead.
  std::string reply = lead + (packed ? packed : "");
  EngFree(packed, 1, "test");
  return reply;
}

Result FromReply(const std::string& reply) {
  return Result(DataQueryResultFromReply(reply.c_str(), static_cast<EngUInt32>(reply.size()), kKey,
                                         65536));
}

// Only "Y " carries data: a refusal or an unknown answer with well-formed
// packed text after it is still a failure.
TEST(DataQueryReplies, OnlyYAndABlankCarryData) {
  const std::string json = R"({"rc":0,"num_cols":1,"rows":[{"_0":"a"}]})";
  EXPECT_TRUE(FromReply(PackedReply("Y ", json)));
  // The packed text is the one just accepted after "Y ", so only the lead can cause these
  // refusals. The leads vary its letter, its case and the place of its blank.
  for (const char* lead : {"N ", "Q ", "YY", "y ", " Y"}) {
    LogReset();
    EXPECT_FALSE(FromReply(PackedReply(lead, json))) << lead;
    EXPECT_TRUE(LogContains("Unexpected result: [")) << lead;
  }
  // The server's words reach the log cut and printable.
  LogReset();
  EXPECT_FALSE(FromReply("X " + std::string(5000, 'e') + "\x1b[2J"));
  EXPECT_FALSE(LogContains("\x1b"));
  EXPECT_LT(LastLogLine().size(), 400u);
  EXPECT_TRUE(LogContains("eee..."));
}

// A few packed bytes can ask for a huge empty table: the cells a reply may
// describe are bounded by what it can hold, and missing cells are logged once.
TEST(DataQueryReplies, TablesAreBoundedAndMissingCellsLoggedOnce) {
  // 3000 rows of 65536 columns would be 196,608,000 cells, described by about 9000 characters of
  // JSON that repeat so much that they deflate to almost nothing.
  std::string empty_rows;
  for (int i = 0; i < 3000; i++) empty_rows += i ? ",{}" : "{}";
  const std::string huge = PackedReply("Y ", R"({"rc":0,"num_cols":65536,"rows":[)" + empty_rows + "]}");
  ASSERT_LT(huge.size(), 400u) << "the damage fits in a few hundred bytes";
  LogReset();
  EXPECT_FALSE(FromReply(huge));
  EXPECT_TRUE(LogContains("Bad data (num_cols 65536, 3000 rows)."));
  // The table is refused as a whole, without a single missing cell being reported first.
  EXPECT_EQ(LogCount("No data for"), 0);

  LogReset();
  // Three rows of four columns make 12 cells, and only [1,2] is sent, so 11 are missing. The log
  // names the first one and then gives the total, hence two lines.
  Result r = FromReply(PackedReply("Y ", R"({"rc":0,"num_cols":4,"rows":[{},{"_2":"x"},{}]})"));
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->rows[1][2], "x");
  EXPECT_EQ(r->rows[2][3], nullptr);
  EXPECT_EQ(LogCount("No data for"), 2);
  EXPECT_TRUE(LogContains("No data for [0,0]"));
  EXPECT_TRUE(LogContains("No data for 11 cells in all."));
  LogReset();
  EXPECT_FALSE(DataOutputQueryResult(r.get()));
  EXPECT_EQ(LogCount("No value for"), 2);
  EXPECT_TRUE(LogContains("No value for 11 cells in all."));
}

TEST_F(DataQueryScripts, RatingsAndGamesComeBackFromTheScripts) {
  service->Post("/_test/seed", R"({"ratings":[{"program":"Hearts","game_type":2,"user":"Ann",
      "values":[1510,40,22,18]}],
      "games":[{"user":"Ann","row":["Ann","Bob","Cy","Di","26","0","52","78",
      "2026-12-01 10:00:00","0","2"]}]})");
  char url[256];
  ASSERT_TRUE(DataMakeWebServiceUrl("cgi-bin/network/GetRatings.cgi", url, sizeof(url)));
  json::Object q;
  q["program"] = json::String("Hearts");
  q["room_name"] = json::String("");
  q["game_type"] = json::Number(2);
  q["user_name"] = json::String("Ann");
  Result r(DataQueryURL(url, &q, "QZR_SPRUCEWM_58", 0));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->num_rows, 1u);
  // The seed holds four values but the row has five columns: the values start at column 1, with
  // 1510 there and 18 in column 4.
  ASSERT_EQ(r->num_cols, 5u);
  EXPECT_STREQ(r->rows[0][1], "1510");
  EXPECT_STREQ(r->rows[0][4], "18");

  // A user without a rating is a valid answer with no rows. Callers can tell it from a failed
  // query, which gives null.
  q["user_name"] = json::String("Nobody");
  Result none(DataQueryURL(url, &q, "QZR_SPRUCEWM_58", 0));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->result_code, 0u) << "\"rc\" 0: no rating yet";
  EXPECT_EQ(none->num_rows, 0u);

  ASSERT_TRUE(DataMakeWebServiceUrl("/cgi-bin/network/GetGames.cgi", url, sizeof(url)));
  q["user_name"] = json::String("Ann");
  // This script's replies are packed under a different key than the ratings', so the key has to
  // change together with the address.
  Result games(DataQueryURL(url, &q, "QZR_CANOPY_72", 0));
  ASSERT_TRUE(games);
  ASSERT_EQ(games->num_rows, 1u);
  EXPECT_STREQ(games->rows[0][8], "2026-12-01 10:00:00");
  EXPECT_STREQ(games->rows[0][10], "2");
  // Copied by value on purpose of lifetime: State() returns a temporary, and a reference into it
  // would dangle after this statement.
  auto requests = State()["requests"];
  for (const auto& req : requests) {
    // The list also holds the requests of other tests and scripts. For this one the query string
    // must be empty, so the parameters travel in the body of the POST.
    if (req["path"] != "/cgi-bin/network/GetGames.cgi") continue;
    EXPECT_EQ(req["method"], "POST");
    EXPECT_EQ(req["query"], "");
    EXPECT_EQ(req["content_type"], "application/x-www-form-urlencoded");
  }
}

TEST_F(DataQueryScripts, ServiceAddressesJoinWithOneSlash) {
  char url[64];
  for (const char* path : {"cgi-bin/x.cgi", "/cgi-bin/x.cgi", "//cgi-bin/x.cgi"}) {
    ASSERT_TRUE(DataMakeWebServiceUrl(path, url, sizeof(url)));
    EXPECT_EQ(std::string(url), service->base() + "/cgi-bin/x.cgi") << path;
  }
  // Eight bytes cannot hold the address, and the call has to fail instead of handing back a cut
  // one.
  char small[8];
  EXPECT_FALSE(DataMakeWebServiceUrl("cgi-bin/x.cgi", small, sizeof(small)));
}

TEST_F(DataQueryScripts, ClientQueryTextsAreRefused) {
  size_t before = State()["requests"].size();
  EXPECT_EQ(DataQuerySQL("SELECT * FROM users;", 0), nullptr);
  EXPECT_TRUE(LogContains("Refused"));
  EXPECT_EQ(State()["requests"].size(), before + 1) << "nothing is sent but this look";
}

// Letters that deflate poorly, so the packed text grows with them.
std::string Noise(size_t n) {
  std::string s;
  unsigned x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += static_cast<char>('a' + (x >> 16) % 26);
  }
  return s;
}

TEST_F(DataQueryScripts, TheRelayCarriesSixLinesAndAcceptsOnlyY) {
  size_t before = State()["mails"].size();
  const std::string token = service->Post("/_test/session", R"({"un":"Ann","em":"ann@example.test"})");
  LogReset();
  // The first call names no account, the second gives a wrong token. Both must fail, and the real
  // token must not show up in the log.
  EXPECT_FALSE(SendEmail("Ann", nullptr, "Bob", "bob@example.test", "Join me", "m", nullptr))
      << "no mail without a signed-in account";
  EXPECT_FALSE(SendEmail("Ann", nullptr, "Bob", "bob@example.test", "Join me", "m", nullptr, "Ann",
                         "not-the-token"));
  EXPECT_FALSE(LogContains(token.c_str()));
  ASSERT_TRUE(SendEmail("Ann", nullptr, "Bob", "bob@example.test", "Join me",
                        "A game of Hearts?\nTonight.", "Hi Bob", "Ann", token.c_str()));
  auto mails = State()["mails"];
  ASSERT_EQ(mails.size(), before + 1);
  auto mail = mails.back();
  EXPECT_EQ(mail["sender"], "Ann");
  EXPECT_EQ(mail["second"], "");
  EXPECT_EQ(mail["name"], "Bob");
  EXPECT_EQ(mail["to"], "bob@example.test");
  EXPECT_EQ(mail["subject"], "Join me");
  // The greeting is put before the text with a comma and an empty line, and the null second
  // argument arrives as an empty text.
  EXPECT_EQ(mail["message"], "Hi Bob,\n\nA game of Hearts?\nTonight.");

  struct Case {
    const char* address;
    const char* subject;
    std::string message;
    const char* logged;
  } refused[] = {{"not-an-address", "s", "m", "Email is not valid."},
                 {"bob@example.test", "", "m", "Bad parameters."},
                 {"bob@example.test", "s", "", "Bad parameters."},
                 {"bob@example.test", "s", std::string(1000, 'm'), "Text too long"},
                 {"bob@example.test", "s", Noise(700), "Address too long"}};
  for (const Case& c : refused) {
    LogReset();
    // No account is passed here, yet the reason logged is the one belonging to the text. The last
    // two cases reach different limits: 1000 equal letters are too long as text, while 700 poorly
    // deflating ones pass that check and make the packed address too long.
    EXPECT_FALSE(SendEmail("Ann", "", "Bob", c.address, c.subject, c.message.c_str(), nullptr));
    EXPECT_TRUE(LogContains(c.logged)) << c.logged;
    EXPECT_FALSE(LogContains("example.test")) << "no address reaches the log: " << c.logged;
  }
  EXPECT_EQ(State()["mails"].size(), before + 1) << "refused mails never reach the relay";

  service->Post("/_test/seed", R"({"relay_reply":"Y 1"})");
  LogReset();
  EXPECT_FALSE(SendEmail("Ann", "", "Bob", "bob@example.test", "s", "m", nullptr, "Ann", token.c_str()));
  EXPECT_TRUE(LogContains("Got unexpected result from web."));

  // The relay limits each account's mails an hour.
  service->Post("/_test/seed", R"({"relay_reply":"Y","relay_limit":3})");
  EXPECT_TRUE(SendEmail("Ann", "", "Bob", "bob@example.test", "s", "m", nullptr, "Ann", token.c_str()));
  EXPECT_FALSE(SendEmail("Ann", "", "Bob", "bob@example.test", "s", "m", nullptr, "Ann", token.c_str()));
  // Three mails were recorded: the first one, the one answered "Y 1" and the one just accepted.
  // That fills the limit of 3, so the last call is refused and adds nothing.
  EXPECT_EQ(State()["mails"].size(), before + 3);
}

// Every key of the service's scripts, and payloads from the shortest the
// cipher takes to ones with a tail and zero bytes.
TEST_F(DataQueryScripts, PackedTextAgreesWithTheServicesOwnCodec) {
  const char* keys[] = {"QZ_LampFerm",     "QZR_FABLE_63",  "QZR_T_MORSE_28", "QZR_VANE_81",
                        "QZR_SPRUCEWM_58", "QZR_CANOPY_72", "QZR_BOW_519",    "QZR_MAP_204",
                        "QZR_OWL_JT_65",   "QZR_MN_TOP_47", "QzWindmosDu276", "QZRV_HUT_837",
                        "QzTarbellMon583"};
  // Lengths are given where a text holds zeros, which would otherwise end it early. The sizes are
  // 8, 8, 9, 21 and 1000 bytes, so 9 and 21 leave 1 and 5 bytes past a multiple of 8.
  std::string payloads[] = {"8 bytes!", std::string("{\"v\":1}\0", 8), "nine byte",
                            std::string("with\0zeros\0and a tail", 21), std::string(1000, 'q')};
  for (const char* key : keys) {
    for (const std::string& p : payloads) {
      // Both directions are tested against the other codec, because a mistake made alike in the
      // engine's packing and unpacking would cancel out in a round trip of its own. Payloads
      // travel as hex so that their zero bytes survive.
      char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(
          key, p.data(), static_cast<EngUInt32>(p.size()), 0);
      ASSERT_NE(packed, nullptr) << key;
      std::string hex;
      char h[3];
      for (unsigned char c : p) {
        snprintf(h, sizeof(h), "%02x", c);
        hex += h;
      }
      EXPECT_EQ(service->Post(std::string("/_test/unpack?key=") + key, packed), hex)
          << key << " / " << p.size();
      EngFree(packed, 1, "test");

      std::string theirs = service->Post(std::string("/_test/pack?key=") + key, hex);
      EngUInt32 length = 0;
      unsigned char* back =
          EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, theirs.c_str(), &length);
      ASSERT_NE(back, nullptr) << key;
      // The string is built with the returned length, since a payload may contain zeros.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(back), length), p) << key;
      EngFree(back, 1, "test");
    }
  }
  EXPECT_EQ(EngZlibEncryptCompressAndEncodeToBase64Data("QZ_LampFerm", "seven b", 7, 0), nullptr)
      << "fewer than 8 bytes are refused";
}

}  // namespace
