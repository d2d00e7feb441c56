// The web-service stand-in spoken to as the game speaks to it: the engine's
// HTTP client and packed text against the service's own codec and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngMemory.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "EngZlibUtils.h"
#include "Base32.h"
#include "EngEncryption.h"
#include "EngInternet.h"

namespace {

class WebServiceStandIn : public ::testing::Test {
 protected:
  // Curl is set up before any CurlInterface is built. A failed ASSERT here makes gtest skip the
  // test body, so no test runs against a service that did not start.
  void SetUp() override {
    CurlInterface_InitCurl();
    ASSERT_TRUE(service_.ok());
  }
  // A GET of the path and query: the reply text, "" on failure.
  std::string Get(const std::string& path, const std::string& query) {
    CurlInterface ci("Test");
    if (!ci.DownloadFromUrl(service_.url(path).c_str(), query.c_str(), 1024, 1, 15, nullptr))
      return "";
    return ci.GetDownloadedData();
  }
  // The body goes out by pointer and length, so zero bytes inside it or at its end are sent too;
  // some callers add one on purpose. A failed request gives "", the same as an empty reply, so
  // callers compare with an expected text.
  std::string Post(const std::string& path, const std::string& body) {
    CurlInterface ci("Test");
    if (!ci.DownloadFromUrlUsingPost(service_.url(path).c_str(), nullptr, 65536, body.data(),
                                     static_cast<EngUInt32>(body.size()), 1, 15, nullptr))
      return "";
    return ci.GetDownloadedData();
  }
  // The text is passed as a C string and would end at its first zero byte, so this suits names and
  // addresses. Raw bytes go through the encoder that takes a length, as in Hash48. The engine
  // allocates the result, which is copied and then released with EngFree.
  static std::string B64(const std::string& text) {
    char* e = EngZlibGetBase64StringForString(text.c_str());
    std::string out = e;
    EngFree(e, 1, "test");
    return out;
  }
  // Packed JSON text with its zero, as the game sends it.
  static std::string PackJson(const char* key, const nlohmann::json& j) {
    // The length is text.size() + 1 so that the terminating zero is packed as well; a reader can
    // then treat the unpacked bytes as a C string, as UnpackJson does with replies.
    std::string text = j.dump();
    char* p = EngZlibEncryptCompressAndEncodeToBase64Data(
        key, text.c_str(), static_cast<EngUInt32>(text.size() + 1), 0);
    std::string out = p;
    EngFree(p, 1, "test");
    return out;
  }
  // Takes the packed part of a reply, after the "Y ". The decoded bytes are parsed as a C string,
  // so the reply must contain its own terminating zero; n is not used for the end. A reply that
  // cannot be decoded gives a null JSON value, which makes the later comparisons fail instead of
  // dereferencing a null pointer.
  static nlohmann::json UnpackJson(const char* key, const std::string& reply) {
    EngUInt32 n = 0;
    unsigned char* d = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, reply.c_str(), &n);
    if (!d) return nullptr;
    auto j = nlohmann::json::parse(reinterpret_cast<char*>(d));
    EngFree(d, 1, "test");
    return j;
  }
  // The account hash form: 2 letters, 32 digest bytes, 2 letters.
  static std::string Hash48(const std::string& digest) {
    // 2 + 32 + 2 is 36 bytes, a multiple of 3, so the Base64 text is exactly 48 characters without
    // padding. A digest of another length would change that size. The length-based encoder is used
    // because a digest may hold any byte.
    std::string raw = "ab" + digest + "CD";
    char* e = EngZlibEncodeDataToBase64(raw.data(), static_cast<EngUInt32>(raw.size()));
    std::string out = e;
    EngFree(e, 1, "test");
    return out;
  }
  // Every call fetches and parses the state again, so the result is a snapshot; call it after the
  // requests whose effect is being checked.
  nlohmann::json State() { return nlohmann::json::parse(service_.Get("/_test/state")); }

  WebStandIn service_;
};

// It must stay 32 bytes long to give the 48-character form that Hash48 describes.
const std::string kDigest(32, '\x5a');

// The account script takes its fields as a form body; registration and the
// password check answer a session token, which the requests that reveal or
// change an account carry.
TEST_F(WebServiceStandIn, AccountsRegisterSignInRenameAndRefuseAsTheScriptDoes) {
  const std::string login = "/cgi-bin/network/AccountsLogin.cgi";
  // Asked before registration, the name is free and the answer is "Y"; the first row of the table
  // below asks the same again once Ann exists and expects "N".
  EXPECT_EQ(Post(login, "ac=0&un=" + B64("Ann")), "Y");
  std::string reg = "ac=1&un=" + B64("Ann") + "&ph=" + Hash48(kDigest) + "&em=" +
                    B64("ann@example.test") + "&cc=GB";
  const std::string registered = Post(login, reg);
  // The reply is "Y ", 2 characters, followed by a session token of 48. The ASSERT stops the test
  // here if there is no token.
  ASSERT_EQ(registered.size(), 2u + 48u) << registered;
  EXPECT_EQ(registered.substr(0, 2), "Y ");
  // The rows run in order against the one account made above. Repeating reg clashes in both email
  // and name, and the email is the one reported; the next row changes the email to reach the name
  // check. Bo is refused every time, so no row finds him registered. The ac=6 row is accepted and
  // sends a mail that is counted at the end of the test.
  struct Case {
    std::string form, reply;
  } cases[] = {
      {"ac=0&un=" + B64("Ann"), "N"},
      {"ac=0&em=" + B64("ann@example.test"), "N"},
      {reg, "X email"},
      {"ac=1&un=" + B64("Ann") + "&ph=" + Hash48(kDigest) + "&em=" + B64("b@example.test") +
           "&cc=GB",
       "X uname"},
      {"ac=1&un=" + B64("Bo") + "&ph=" + Hash48(kDigest) + "&em=" + B64("bad") + "&cc=GB",
       "X bad_email"},
      {"ac=1&un=" + B64("B@d") + "&ph=" + Hash48(kDigest) + "&em=" + B64("bo@example.test") +
           "&cc=GB",
       "X bad_uname"},
      {"ac=1&un=" + B64("Bo") + "&ph=" + B64("short") + "&em=" + B64("bo@example.test") + "&cc=GB",
       "X PWBD"},
      {"ac=2&un=" + B64("Nobody") + "&ph=" + Hash48(kDigest), "X PWBD"},  // as a wrong password
      {"ac=2&un=" + B64("Ann") + "&ph=" + Hash48(std::string(32, 'x')), "X PWBD"},
      {"ac=5&un=" + B64("Ann"), "X TOKEN"},
      {"ac=5&un=" + B64("Ann") + "&tk=" + std::string(48, 'a'), "X TOKEN"},
      {"ac=6&un=" + B64("Ann"), "Y 0"},
      {"ac=7&pr=Hearts&em=" + B64("ann@example.test"), "X TOKEN"},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(login, c.form), c.reply) << c.form;
  EXPECT_EQ(Get(login, reg).rfind("X BADDATA", 0), 0u) << "no password hash in an address";

  // The password check compares the digest whatever the letters around it.
  std::string check = Post(login, "ac=2&em=" + B64("ann@example.test") + "&ph=" + Hash48(kDigest));
  // "Y 0 " is 4 characters, then come the 48 of the token, which is why the token is cut out from
  // position 4 here but from position 2 after a registration.
  ASSERT_EQ(check.size(), 4u + 48u) << check;
  EXPECT_EQ(check.substr(0, 4), "Y 0 ");
  const std::string token = "&tk=" + check.substr(4);
  // substr(2) drops the "Y " in front of the JSON. A refusal such as "X TOKEN" would leave text
  // that does not parse, and the exception fails the test.
  auto details = nlohmann::json::parse(Post(login, "ac=5&un=" + B64("Ann") + token).substr(2));
  EXPECT_EQ(details, nlohmann::json({{"un", "Ann"}, {"em", "ann@example.test"}, {"cc", "GB"},
                                     {"ave", ""}}));
  // The same form without a token is refused in the table above, so the token alone makes the
  // difference.
  EXPECT_EQ(Post(login, "ac=7&pr=Hearts&em=" + B64("ann@example.test") + token), "Y");

  EXPECT_EQ(Post(login, "ac=8&un=" + B64("Ann") + "&nun=" + B64("Annie") + token), "Y");
  // Nobody is called Anna, so this refusal is not about a taken name: a second rename directly
  // after the first is turned down. The account stays Annie, the name the next request uses.
  EXPECT_EQ(Post(login, "ac=8&un=" + B64("Annie") + "&nun=" + B64("Anna") + token), "X UNCB");
  EXPECT_EQ(Post(login, "ac=3&un=" + B64("Annie")), "Y");
  size_t activation_mails = 0;
  auto state = State();
  // The comparison adds 1 or 0, so mails of other kinds do not disturb the count. Refused
  // registrations must not have sent an activation mail either, or the total would be above 3.
  for (const auto& m : state["mails"]) activation_mails += m["kind"] == "activation";
  EXPECT_EQ(activation_mails, 3u) << "on registration, ac=6 while unverified, and ac=3";
  for (const auto& a : state["accounts"]) EXPECT_EQ(a.find("digest"), a.end()) << "no hash to give away";
}

TEST_F(WebServiceStandIn, DetailsEmailAvatarsAndReportsTravelPacked) {
  const std::string login = "/cgi-bin/network/AccountsLogin.cgi";
  const std::string registered = Post(login, "ac=1&un=" + B64("Ann") + "&ph=" + Hash48(kDigest) +
                                                 "&em=" + B64("ann@example.test") + "&cc=GB");
  ASSERT_EQ(registered.substr(0, 2), "Y ");
  const std::string token = registered.substr(2);
  // The whole zero-padded buffer, packed after a "b=" prefix, and the session.
  std::string text = "_UN_:Ann_CC_:FR_#_";
  // The buffer is 39 bytes and the text 18, so 21 zero bytes follow it. All 39 are packed, and the
  // zero fill also stands in for the terminator that memcpy leaves out.
  std::vector<char> buffer(3 + 2 + 20 + 14, 0);
  memcpy(buffer.data(), text.c_str(), text.size());
  // The result already starts with "b=", which makes it a form body, so the session can be added
  // behind it as a second field, "&tk=". The same packed text is sent twice, first without and
  // then with the session, and is freed only after both.
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(
      "QZR_FABLE_63", buffer.data(), static_cast<EngUInt32>(buffer.size()), 0, 2, "b=");
  EXPECT_EQ(Post("/cgi-bin/network/UpdateDetailsIG.cgi", packed), "X TOKEN");
  EXPECT_EQ(Post("/cgi-bin/network/UpdateDetailsIG.cgi", std::string(packed) + "&tk=" + token), "Y 1");
  EngFree(packed, 1, "test");

  // Here the session travels inside the packed JSON instead of beside it. The extra zero byte is
  // built with std::string(1, '\0') because appending the literal "\0" would add nothing.
  EXPECT_EQ(Post("/cgi-bin/network/ChangeEmail.cgi",
                 PackJson("QZR_T_MORSE_28", {{"v", 1}, {"un", "Ann"}, {"oe", "ann@example.test"},
                                              {"ne", "new@example.test"}, {"tk", token}}) +
                     std::string(1, '\0')),
            "Y 1");
  auto mails = State()["mails"];
  // Registration has already put a mail in the list, so the check looks at the last entry, the
  // newest one.
  EXPECT_EQ(mails.back()["kind"], "email_change");
  EXPECT_EQ(mails.back()["to"], "new@example.test") << "confirmed from the new address";

  // The avatar: deflated Blowfish without Base64, uploaded as text/xml.
  std::string picture = "\x89PNG\r\n\x1a\n and some picture bytes";
  // A text header with name, picture type and session comes first, "_#_" ends it, and the raw
  // picture bytes follow to the end of the body.
  std::string body = "UN:Ann_^_png_TK_" + token + "_#_" + picture;
  // The deflated result is binary and may contain zeros, so its size has to come back through
  // length; strlen would not find the end.
  EngUInt32 length = 0;
  unsigned char* deflated = EngZlibEncryptAndCompressData(
      "QZR_VANE_81", body.data(), static_cast<EngUInt32>(body.size()), &length, 0);
  CurlInterface up("Avatar");
  EXPECT_TRUE(up.UploadToUrl(service_.url("/cgi-bin/network/UploadAvatarIG.cgi").c_str(),
                             deflated, length, 15, nullptr));
  EngFree(deflated, 1, "test");
  TempDir dir;
  CurlInterface down("AvatarGet");
  // The address is built from the account name and the type given in the upload header, Ann and
  // png. Fetching to a file allows a byte-for-byte comparison with what was sent.
  ASSERT_TRUE(down.DownloadFromUrlToFile(service_.url("/network/avatars/Ann.png").c_str(), nullptr,
                                         5242880, 0, (dir / "Ann.png").c_str(), 15, nullptr));
  EXPECT_EQ(ReadFileBytes(dir / "Ann.png"), picture);
  auto details = nlohmann::json::parse(
      Post(login, "ac=5&un=" + B64("Ann") + "&tk=" + token).substr(2));
  // This one query confirms two earlier requests: the country went from GB to FR with the details
  // update, and "ave" holds the type of the uploaded picture.
  EXPECT_EQ(details["cc"], "FR");
  EXPECT_EQ(details["ave"], "png");

  EXPECT_EQ(Post("/cgi-bin/network/UpdateStatsIG.cgi",
                 PackJson("QZR_OWL_JT_65", {{"version", 1}, {"quitter", "Bob"},
                                             {"program", "Hearts"}, {"room_short", "R1"},
                                             {"game_type", 2}, {"reporter", "Ann"}, {"tk", token}}) +
                     std::string(1, '\0')),
            "Y 1");
  // This report is sent without a session and without the extra zero byte, and its reply is a bare
  // "Y" rather than "Y 1".
  EXPECT_EQ(Post("/cgi-bin/network/UpdateStats2IG.cgi",
                 PackJson("QZR_MN_TOP_47", {{"rp", "Bob"}, {"br", 2}})),
            "Y");
  auto reports = State()["reports"];
  // Reports are kept in the order they arrived, so index 0 is the quitter report and index 1 the
  // later one. The ASSERT guards both index accesses below.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["quitter"], "Bob");
  EXPECT_EQ(reports[0].find("tk"), reports[0].end()) << "the session is not kept with the report";
  EXPECT_EQ(reports[1]["br"], 2);
}

TEST_F(WebServiceStandIn, FriendsRankingsGameDataAndTheUpdateCheck) {
  const std::string login = "/cgi-bin/network/AccountsLogin.cgi";
  const std::string registered = Post(login, "ac=1&un=" + B64("Ann") + "&ph=" + Hash48(kDigest) +
                                                 "&em=" + B64("ann@example.test") + "&cc=GB");
  ASSERT_EQ(registered.substr(0, 2), "Y ");
  const std::string token = registered.substr(2);
  // nlohmann::json turns a braced list into an object only if each element is a pair that starts
  // with a string. The outer list qualifies; the two addresses are plain strings, so "emails"
  // becomes an array.
  const nlohmann::json statuses_query = {{"program", "Hearts"}, {"emails", {"ann@example.test", "x@y.test"}}};
  EXPECT_EQ(Post("/cgi-bin/friends/CheckStatuses.cgi", PackJson("QzWindmosDu276", statuses_query)), "X TOKEN")
      << "a signed-in player's question only";
  nlohmann::json signed_query = statuses_query;
  signed_query["tk"] = token;
  std::string reply = Post("/cgi-bin/friends/CheckStatuses.cgi", PackJson("QzWindmosDu276", signed_query));
  ASSERT_EQ(reply.substr(0, 2), "Y ");
  auto statuses = UnpackJson("QzWindmosDu276", reply.substr(2));
  // Two addresses were asked about but only one has an account; the unknown one is left out of the
  // results rather than reported as missing.
  ASSERT_EQ(statuses["results"].size(), 1u);
  EXPECT_EQ(statuses["results"][0]["un"], "Ann");
  EXPECT_TRUE(statuses["results"][0].contains("nv")) << "not verified yet";

  // Ann is seeded before Bob although her rating is lower, 1600 against 1700. Finding Bob first in
  // the reply therefore shows sorting by rating and not the order of insertion.
  service_.Post("/_test/seed", R"({"ratings":[
      {"program":"Hearts","game_type":2,"user":"Ann","values":[1600,10,6,4]},
      {"program":"Hearts","game_type":2,"user":"Bob","values":[1700,12,8,4]}]})");
  reply = Post("/cgi-bin/network/GetRatingsIG.fcgi",
               PackJson("QZRV_HUT_837", {{"program", "Hearts"}, {"room_name", ""},
                                         {"game_type", 2}, {"user_name", "Ann"}}));
  ASSERT_EQ(reply.substr(0, 2), "Y ");
  auto ranks = UnpackJson("QZRV_HUT_837", reply.substr(2));
  EXPECT_EQ(ranks["range"], nlohmann::json({0, 1, 1}));
  ASSERT_EQ(ranks["values"].size(), 2u);
  EXPECT_EQ(ranks["values"][0][0], "Bob");

  // Game data: an upload enciphered without packing, zero bytes sent as 1,
  // then the account's session.
  std::string header(32, '0');
  // The header has fixed positions: the name at 0, the two code letters at 21 and 22, and the
  // numbers as text at 24 and 28. Each memcpy length counts the terminating zero, so "Ann" takes 4
  // bytes. The query further down must repeat the same values, "Hx", 5 and 6, to find this entry.
  memcpy(&header[0], "Ann", 4);
  header[21] = 'H';
  header[22] = 'x';
  header[23] = 0;
  memcpy(&header[24], "5", 2);
  memcpy(&header[28], "6", 2);
  // The count of 6 takes "saved" and one zero, giving 32 + 6 = 38 bytes in all. The loop then
  // changes the zeros at 3, 23, 25, 29 and 37 to 1.
  std::string upload = header + std::string("saved\0", 6);
  for (char& c : upload)
    if (c == 0) c = 1;
  unsigned char* enc = EngZlibEncryptData("QZR_MAP_204", upload.data(),
                                          static_cast<EngUInt32>(upload.size()));
  // The enciphered data is as long as the input, so upload.size() is its length too. It is copied
  // with that length, since it may hold zero bytes, and the engine's buffer is then freed.
  std::string signed_upload(reinterpret_cast<const char*>(enc), upload.size());
  EngFree(enc, 1, "test");
  CurlInterface refused("GameData");
  EXPECT_FALSE(refused.UploadToUrl(service_.url("/cgi-bin/network/SetGameDataIG.cgi").c_str(),
                                   signed_upload.data(), static_cast<EngUInt32>(signed_upload.size()), 15,
                                   nullptr))
      << "only with the account's session";
  // The session is added as plain text after the enciphered bytes; it is not part of what was
  // enciphered.
  signed_upload += "&tk=" + token;
  CurlInterface up("GameData");
  EXPECT_TRUE(up.UploadToUrl(service_.url("/cgi-bin/network/SetGameDataIG.cgi").c_str(), signed_upload.data(),
                             static_cast<EngUInt32>(signed_upload.size()), 15, nullptr));
  // These json:: types belong to the engine's interface and are not nlohmann::json. DataQueryURL
  // gets the unpacked object and the key and does the packing and unpacking itself.
  json::Object q;
  q["un"] = json::String("Ann");
  q["gc"] = json::String("Hx");
  q["dp"] = json::Number(5);
  q["ds"] = json::Number(6);
  q["tk"] = json::String(token);
  DataQueryResult* r = DataQueryURL(service_.url("/cgi-bin/network/GetGameDataIG.cgi").c_str(),
                                    &q, "QZR_BOW_519", 0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->num_rows, 1u);
  // The string comparison also shows that the closing byte, sent as 1, does not come back as part
  // of the text.
  EXPECT_STREQ(r->rows[0][0], "saved");
  DataFreeQueryResult(r);

  service_.Post("/_test/seed", R"({"latest_version":"2.900"})");
  std::string check = Get("/cgi-bin/common/updater/CheckVersionV2.cgi",
                          "platform=Linux&program=W&program_type=W&version=2.832");
  EXPECT_EQ(check.rfind("Version 2.900 is out of date.#DL:<", 0), 0u) << check;
  // The link stands between "<" and the last character of the reply, which pop_back removes. Text
  // added after the link would break this extraction.
  std::string link = check.substr(check.find('<') + 1);
  link.pop_back();
  TempDir dir;
  CurlInterface down("Update");
  ASSERT_TRUE(down.DownloadFromUrlToFile(link.c_str(), nullptr, 5242880, 0, (dir / "Game.zip").c_str(),
                                         15, nullptr));
  // Zip archives start with the letters PK, so this tells a real archive from an error page saved
  // under that name.
  EXPECT_EQ(ReadFileBytes(dir / "Game.zip").substr(0, 2), "PK");
  EXPECT_EQ(Get("/cgi-bin/common/updater/CheckVersionV2.cgi",
                "platform=Linux&program=W&program_type=W&version=2.900"),
            "Your version is the latest.");
}

// The tournament script's coded value: Blowfish over the zero-padded text,
// then Base32 through the alphabet the script shares.
std::string Coded(const std::string& text) {
  // Rounds up to whole 8-byte Blowfish blocks with a minimum of one: "Hearts" (6) gives 8, "Winter
  // Cup" (10) gives 16, and an empty text still gives 8, so an empty field is sent as a coded
  // value too.
  size_t n = text.size() < 8 ? 8 : (text.size() + 7) / 8 * 8;
  std::vector<unsigned char> buffer(n, 0);
  memcpy(buffer.data(), text.data(), text.size());
  // Enciphers in place, so Encode32 must come after it. Map32 then rewrites the symbols in place
  // as letters and digits, which need no escaping in a query.
  EngEncryptionEncryptDataUsingBlowfishEncryption("FernTourMaps", buffer.data(),
                                                  static_cast<EngUInt32>(n));
  std::vector<unsigned char> symbols(Base32::GetEncode32Length(static_cast<int>(n)));
  Base32::Encode32(buffer.data(), static_cast<int>(n), symbols.data());
  Base32::Map32(symbols.data(), static_cast<int>(symbols.size()),
                "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
  return std::string(symbols.begin(), symbols.end());
}

TEST_F(WebServiceStandIn, OnlineListAndTournamentsAnswerTheirOwnForms) {
  char reply[128];
  auto get = [&](const std::string& path) {
    // Cleared before each request so that a failed one cannot leave the previous reply to be
    // compared.
    reply[0] = 0;
    EngInternetConnectAndReadURL(service_.url(path).c_str(), reply, sizeof(reply), nullptr,
                                 nullptr, nullptr, 15, 0);
    return std::string(reply);
  };
  const std::string q = "?pl=L&pg=Hearts&v=100&id=";
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListGetUsersValues.cgi" + q + "1000001"), " Y X");
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListAdd.cgi" + q + "1000001&v1=5&v2=6"), " Y A");
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListAdd.cgi" + q + "1000002&v1=7&v2=8"), " Y A");
  // The second add for an id answers "U" instead of "A" and replaces the values: v1 goes from 7 to
  // 9, as the next query shows.
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListAdd.cgi" + q + "1000002&v1=9&v2=8"), " Y U");
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListGetUsersValues.cgi" + q + "1000002"), " Y V 9 8");
  // Of the two ids asked for, 42 was never added, so the count is 1 and only one row follows,
  // ending in the updated values 9 and 8.
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListGetFriends.cgi" + q + "1000001&s=1&fids=1000002,42"),
            " Y1\n1000002,1,9,8\n");
  // The friend is on the list, but the asking id 77 is not, and that alone gives "X".
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListGetFriends.cgi" + q + "77&s=1&fids=1000002"), " Y X");
  EXPECT_EQ(get("/cgi-bin/common/fb/FbListAdd.cgi?pl=L&pg=Hearts&v=99&id=1"), " V 100 99");

  const std::string create = "fn=1&pn=" + Coded("Hearts") + "&tt=2&re=1&se=" + Coded("112") +
                             "&tn=" + Coded("Winter Cup") + "&pa=" + Coded("") + "&d1=" +
                             Coded("Every Friday") + "&d2=" + Coded("");
  EXPECT_EQ(Get("/networking/ToursMain.php", create), "Y 1");
  EXPECT_EQ(Get("/networking/ToursMain.php", create), "X EXISTS");
  std::string list = Get("/networking/ToursMain.php", "fn=2&pn=" + Coded("Hearts"));
  ASSERT_EQ(list.substr(0, 2), "Y ");
  auto tours = nlohmann::json::parse(list.substr(2))["ToursList"];
  ASSERT_EQ(tours.size(), 1u);
  // Every value comes back as a string, numbers included. The name returns without the 6 zero
  // bytes that Coded padded it with.
  EXPECT_EQ(tours[0], nlohmann::json({{"id", "1"}, {"na", "Winter Cup"}, {"ty", "1"},
                                      {"np", "0"}, {"gp", "0"}, {"se", "112"}}));
}

TEST_F(WebServiceStandIn, SignInProvidersAnswerTheirDetailsAndPictures) {
  CurlInterface ci("Providers");
  std::string me = service_.role_base("fbgraph") + "/me";
  ASSERT_TRUE(ci.DownloadFromUrl(me.c_str(), "method=get&access_token=TOK&fields=id,name", 4096,
                                 0, 15, nullptr));
  std::string details = ci.GetDownloadedData();
  EXPECT_EQ(details.find("{\"id\":\"1000001\""), 0u) << "the id comes before the friends";
  // Key order is checked on the raw text because a parsed nlohmann::json object sorts its keys and
  // would hide it.
  EXPECT_LT(details.find("\"id\""), details.find("\"friends\""));
  EXPECT_FALSE(ci.DownloadFromUrl(me.c_str(), "method=get&access_token=BAD", 4096, 0, 15, nullptr));

  std::string picture = service_.role_base("fbgraph") + "/1000001/picture";
  ASSERT_TRUE(ci.DownloadFromUrl(picture.c_str(), "width=256&height=256&redirect=0&type=normal",
                                 1024, 0, 15, nullptr));
  std::string reply = ci.GetDownloadedData();
  // The marker "url":" is 7 characters long, so adding 7 lands on the first character of the
  // address, and the next quote ends it. JSON may write a slash as \/, so the backslashes are
  // removed before the address is used.
  std::string url = reply.substr(reply.find("\"url\":\"") + 7);
  url = url.substr(0, url.find('"'));
  url.erase(std::remove(url.begin(), url.end(), '\\'), url.end());
  TempDir dir;
  ASSERT_TRUE(ci.DownloadFromUrlToFile(url.c_str(), nullptr, 5242880, 0, (dir / "FbTemp.jpg").c_str(),
                                       15, nullptr));
  // JPEG data begins with the bytes FF D8 FF.
  EXPECT_EQ(ReadFileBytes(dir / "FbTemp.jpg").substr(0, 3), "\xFF\xD8\xFF");

  std::string token = service_.role_base("gacc") + "/o/oauth2/token?";
  const std::string body =
      "code=CODE&client_id=ID&client_secret=S&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"
      "&grant_type=authorization_code";
  ASSERT_TRUE(ci.DownloadFromUrlUsingPost(token.c_str(), nullptr, 4096, body.data(),
                                          static_cast<EngUInt32>(body.size()), 0, 15, nullptr));
  auto tokens = nlohmann::json::parse(ci.GetDownloadedData());
  EXPECT_EQ(tokens["access_token"], "AT");
  EXPECT_EQ(tokens["refresh_token"], "RT");
  // With this seed the identical request answers without a refresh_token, the case of a reply
  // where only the access token is present.
  service_.Post("/_test/seed", R"({"google_refresh":false})");
  ASSERT_TRUE(ci.DownloadFromUrlUsingPost(token.c_str(), nullptr, 4096, body.data(),
                                          static_cast<EngUInt32>(body.size()), 0, 15, nullptr));
  EXPECT_FALSE(nlohmann::json::parse(ci.GetDownloadedData()).contains("refresh_token"));

  std::string people = service_.role_base("gapi") + "/plus/v1/people/me";
  ASSERT_TRUE(ci.DownloadFromUrl(people.c_str(), "access_token=AT", 4096, 0, 15, nullptr));
  auto profile = nlohmann::json::parse(ci.GetDownloadedData());
  // The id is a string of 19 digits. As a number it would lie beyond 2^53, where a double no
  // longer holds every integer exactly.
  EXPECT_EQ(profile["id"], "1234567890123456789");
  EXPECT_EQ(profile["emails"][1]["value"], "g@example.test");
}

}  // namespace
