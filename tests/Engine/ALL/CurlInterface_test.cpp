// The HTTP client and the GET facade against the web-service stand-in on
// 127.0.0.1: buffers, cuts, files, uploads, statuses, time-outs and TLS.
#include "CurlInterface.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <chrono>

#include "EngCurlLibrary_MAC.h"
#include "EngInternet.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"

namespace {

// Shared by the tests of the suite. Held by pointer so that the server starts in the suite's
// set-up, after curl's, and ends in its tear-down rather than at program exit.
std::unique_ptr<WebStandIn> service;

class CurlHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CurlInterface_InitCurl();
    service.reset(new WebStandIn());
  }
  static void TearDownTestSuite() { service.reset(); }
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test's body, so a server that did not start
    // gives this message instead of a row of misleading request failures.
    ASSERT_TRUE(service && service->ok()) << "the web-service stand-in did not start";
    // The log expectations below look for texts that several tests provoke, so messages left by an
    // earlier test must not satisfy them.
    LogReset();
  }
  static std::string Url(const std::string& path) { return service->url(path); }
};

// The letters a to z over and over, so Pattern(28) ends in "zab". Compared with the replies of
// "/test/bytes", it shows lost or shifted bytes as well as a wrong length.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Seconds on the monotonic clock, which setting the system time does not move; use it for
// differences, not as a time of day.
double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// libcurl is not linked: the set-up (the suite's) keeps its global init, and
// the first request loads the library, which makes it.
TEST_F(CurlHttp, TheFirstRequestLoadsLibcurlNotTheSetUp) {
  EXPECT_TRUE(CurlInterface_IsCurlInitialised());
  // Holds only while no request has been made in this process, so this test must stay ahead of the
  // others that make one; a shuffled order would break it.
  EXPECT_EQ(EngCurlLibraryIsLoaded_MAC(), 0);
  EXPECT_FALSE(LibraryMapped("libcurl"));
  CurlInterface ci("Test");
  ASSERT_TRUE(ci.DownloadFromUrl(Url("/test/echo").c_str(), "a=1", 4096, 0, 15, nullptr));
  EXPECT_EQ(nlohmann::json::parse(ci.GetDownloadedData())["query"], "a=1");
  EXPECT_EQ(EngCurlLibraryIsLoaded_MAC(), 1);
  EXPECT_TRUE(LibraryMapped("libcurl"));
}

TEST_F(CurlHttp, GetAndPostSendWhatTheCallerGaveAndNothingMore) {
  CurlInterface ci("Test");
  ASSERT_TRUE(ci.DownloadFromUrl(Url("/test/echo").c_str(), "a=1&b=2", 4096, 0, 15, nullptr));
  auto got = nlohmann::json::parse(ci.GetDownloadedData());
  EXPECT_EQ(got["method"], "GET");
  EXPECT_EQ(got["query"], "a=1&b=2");
  EXPECT_TRUE(got["user_agent"].is_null()) << "no user-agent header is sent";

  // The length passed below is sizeof less one, which keeps the terminating zero out of the body
  // that the server echoes.
  const char body[] = "packed.text_-";
  ASSERT_TRUE(ci.DownloadFromUrlUsingPost(Url("/test/echo").c_str(), nullptr, 4096, body,
                                          sizeof(body) - 1, 0, 15, nullptr));
  got = nlohmann::json::parse(ci.GetDownloadedData());
  EXPECT_EQ(got["method"], "POST");
  EXPECT_EQ(got["query"], "");
  EXPECT_EQ(got["body"], body);
  EXPECT_EQ(got["content_type"], "application/x-www-form-urlencoded");

  // Without a body the same call is a GET; the second request replaced the first.
  ASSERT_TRUE(ci.DownloadFromUrlUsingPost(Url("/test/echo").c_str(), nullptr, 4096, nullptr, 0,
                                          0, 15, nullptr));
  EXPECT_EQ(nlohmann::json::parse(ci.GetDownloadedData())["method"], "GET");
}

// The capacity includes the terminating zero: 5000 bytes into 1024 keep 1023, a reply of 1023 just
// fits, and a capacity of 2 keeps a single byte. The one object is reused, so a long result must
// also give way to a shorter one.
TEST_F(CurlHttp, LongRepliesAreCutAtCapacityLessOneAndStillSucceed) {
  CurlInterface ci;
  struct Case {
    int reply, capacity, kept;
  } cases[] = {{5000, 1024, 1023}, {1023, 1024, 1023}, {1022, 1024, 1022}, {100000, 2, 1}};
  for (const Case& c : cases) {
    std::string path = "/test/bytes?n=" + std::to_string(c.reply);
    ASSERT_TRUE(ci.DownloadFromUrl(Url(path).c_str(), nullptr, c.capacity, 0, 15, nullptr))
        << c.reply;
    EXPECT_EQ(ci.GetDownloadedDataSize(), static_cast<EngUInt32>(c.kept));
    EXPECT_EQ(std::string(ci.GetDownloadedData()), Pattern(c.kept));
  }
}

// At most two newlines are dropped: three before "Y" leave "\nY". The reported size counts the
// text after skipping, so two newlines and "Y 1" give 3.
TEST_F(CurlHttp, LeadingNewlinesAreSkippedOnlyWhenAsked) {
  struct Case {
    const char* reply;
    char skip;
    const char* text;
  } cases[] = {{"%0A%0AY%201", 1, "Y 1"}, {"%0AY%201", 1, "Y 1"}, {"%0A%0A%0AY", 1, "\nY"},
               {"%0A%0AY%201", 0, "\n\nY 1"}, {"Y%201", 1, "Y 1"}};
  for (const Case& c : cases) {
    CurlInterface ci;
    ASSERT_TRUE(ci.DownloadFromUrl(Url("/test/text").c_str(), (std::string("t=") + c.reply).c_str(),
                                   64, c.skip, 15, nullptr));
    EXPECT_EQ(std::string(ci.GetDownloadedData()), c.text) << c.reply;
    EXPECT_EQ(ci.GetDownloadedDataSize(), strlen(c.text)) << c.reply;
  }
}

// A redirect is not followed but fails like any other status outside the two hundreds; the 302 in
// the log comes from the last path.
TEST_F(CurlHttp, StatusesOutsideTwoHundredsAndRedirectsFail) {
  for (const char* path : {"/test/status?code=500", "/test/status?code=404", "/test/redirect"}) {
    CurlInterface ci;
    EXPECT_FALSE(ci.DownloadFromUrl(Url(path).c_str(), nullptr, 256, 0, 15, nullptr)) << path;
    EXPECT_EQ(ci.GetDownloadedData(), nullptr);
  }
  EXPECT_TRUE(LogContains("HTTP status 302."));
}

// The trickle case matters because a time-out renewed by arriving bytes would let such a reply run
// on. The time-out is 1 second; the bound of 10 leaves room for a slow machine.
TEST_F(CurlHttp, AStalledOrTricklingServerEndsAtTheTimeOut) {
  for (const char* path : {"/test/stall?s=20", "/test/trickle?s=20"}) {
    CurlInterface ci;
    double start = Now();
    EXPECT_FALSE(ci.DownloadFromUrl(Url(path).c_str(), nullptr, 256, 0, 1, nullptr)) << path;
    EXPECT_LT(Now() - start, 10.0) << path;
  }
}

TEST_F(CurlHttp, RefusedConnectionsFailAndLeaveNoFile) {
  TempDir dir;
  const RefusedPort closed;
  std::string url = "http://127.0.0.1:" + std::to_string(closed.port()) + "/x";
  CurlInterface ci;
  EXPECT_FALSE(ci.DownloadFromUrl(url.c_str(), nullptr, 64, 0, 5, nullptr));
  EXPECT_TRUE(LogContains("Could not connect."));
  // An older file is put there first, so its absence afterwards proves that the failed download
  // removed it and not merely that none was created.
  WriteFileBytes(dir / "old.bin", "old");
  EXPECT_FALSE(ci.DownloadFromUrlToFile(url.c_str(), nullptr, 64, 0, (dir / "old.bin").c_str(), 5,
                                        nullptr));
  EXPECT_FALSE(FileExistsAt(dir / "old.bin"));
}

TEST_F(CurlHttp, FileDownloadsKeepTheWholeReplyOrNothing) {
  TempDir dir;
  CurlInterface ci;
  std::string path = dir / "got.bin";
  WriteFileBytes(path, "an older file");
  // The limit equals the reply's size and the download succeeds: for files the limit is inclusive,
  // while a memory capacity loses one byte to the terminating zero.
  ASSERT_TRUE(ci.DownloadFromUrlToFile(Url("/test/bytes").c_str(), "n=70000", 70000, 0, path.c_str(),
                                       15, nullptr));
  EXPECT_EQ(ReadFileBytes(path), Pattern(70000));
  for (const char* bad : {"/test/status?code=500", "/test/cut", "/test/stall?s=20"}) {
    // Written anew for each case, since the failure before it removed the file. The limit of 1 MiB
    // and the time-out of 1 second go with these cases so that the stalled one ends quickly.
    WriteFileBytes(path, "an older file");
    EXPECT_FALSE(ci.DownloadFromUrlToFile(Url(bad).c_str(), nullptr, 1 << 20, 0, path.c_str(), 1,
                                          nullptr))
        << bad;
    EXPECT_FALSE(FileExistsAt(path)) << bad;
  }
}

// A server streaming without end (or announcing too much) cannot fill the
// disk: the caller's limit ends the download, and no file is left.
TEST_F(CurlHttp, FileDownloadsStopAtTheCallersLimit) {
  TempDir dir;
  const std::string path = dir / "big.bin";
  struct Case {
    const char* url;
    // The first reply is a single byte over its limit, the second has no end of its own.
    EngUInt32 limit;
  } cases[] = {{"/test/bytes?n=70000", 69999}, {"/test/endless?s=20", 100000}};
  for (const Case& c : cases) {
    LogReset();
    CurlInterface ci;
    const double start = Now();
    EXPECT_FALSE(ci.DownloadFromUrlToFile(Url(c.url).c_str(), nullptr, c.limit, 0, path.c_str(), 15,
                                          nullptr))
        << c.url;
    EXPECT_LT(Now() - start, 10.0) << c.url << " ends at the limit, not at the time-out";
    EXPECT_FALSE(FileExistsAt(path)) << c.url;
    EXPECT_TRUE(LogContains("Reply larger than " + std::to_string(c.limit) + " bytes.")) << c.url;
  }
  CurlInterface ci;
  // A limit of 0 is refused as a bad parameter; it does not mean "unlimited", even for a reply of
  // one byte.
  EXPECT_FALSE(ci.DownloadFromUrlToFile(Url("/test/bytes?n=1").c_str(), nullptr, 0, 0, path.c_str(), 15,
                                        nullptr));
  EXPECT_TRUE(LogContains("Parameters error."));
}

// An upload whose server answers without end is ended, with its answer
// logged once, cut and printable.
TEST_F(CurlHttp, AnEndlessUploadReplyIsLoggedOnceAndEnded) {
  const std::string data(16, 'u');
  CurlInterface ci;
  const double start = Now();
  EXPECT_FALSE(ci.UploadToUrl(Url("/test/endless?t=N%20no%1B%0A&repeat=64&s=20").c_str(), data.data(), 16,
                              15, nullptr));
  EXPECT_LT(Now() - start, 10.0);
  EXPECT_EQ(LogCount("Problem: ["), 1);
  EXPECT_TRUE(LogContains("Problem: [N no??N no??"));
  EXPECT_TRUE(LogContains("Reply longer than 4096 bytes."));
}

// Success rests on the count the server answers, not on the status: told 15 for 16 bytes sent, the
// upload fails. An "N" is quoted in the log as the problem, whereas an empty answer has nothing to
// quote.
TEST_F(CurlHttp, UploadsSucceedOnlyWhenTheServerCountsEveryByte) {
  const std::string data(16, 'u');
  struct Case {
    const char* query;
    bool ok;
    const char* logged;
    const char* also_logged;
  } cases[] = {{"", true, nullptr, nullptr},
               {"?delta=-1", false, "Uploaded 15 not 16.", nullptr},
               {"?reply=N", false, "Nothing uploaded.", "Problem: [N]."},
               {"?reply=", false, "Nothing uploaded.", nullptr}};
  for (const Case& c : cases) {
    LogReset();
    CurlInterface ci;
    std::string url = Url(std::string("/test/upload") + c.query);
    EXPECT_EQ(ci.UploadToUrl(url.c_str(), data.data(), 16, 15, nullptr), c.ok) << c.query;
    // A null text means that the case expects no message; it must be skipped before LogContains
    // builds on it.
    for (const char* text : {c.logged, c.also_logged}) {
      if (text) {
        EXPECT_TRUE(LogContains(text)) << c.query;
      }
    }
  }
  CurlInterface ci;
  EXPECT_FALSE(ci.UploadToUrl(Url("/test/echo").c_str(), nullptr, 16, 15, nullptr));
  EXPECT_TRUE(LogContains("Bad parameters."));
}

TEST_F(CurlHttp, ARequestEndedFromAnotherThreadIsDiscardedAndTheObjectReusable) {
  CurlInterface ci("Ended");
  // Both variables start with the opposite of what is expected, so the test fails if the request
  // leaves either unwritten.
  char aborted = 0;
  char result = 1;
  std::thread worker([&] {
    result = ci.DownloadFromUrl(Url("/test/stall?s=2").c_str(), nullptr, 64, 0, 15, &aborted);
  });
  while (!ci.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Called once IsBusy has reported the request, because before that there might be nothing to
  // end.
  EXPECT_TRUE(ci.ExitWithWait());
  // The worker writes result and aborted, so both may be read only after the join; the reference
  // captures also need it to end before the locals go.
  worker.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(ci.IsBusy());
  // The flag is still set from the ended request and must be cleared by this one, which the last
  // expectation checks.
  ASSERT_TRUE(ci.DownloadFromUrl(Url("/test/text").c_str(), "t=again", 64, 0, 15, &aborted));
  EXPECT_STREQ(ci.GetDownloadedData(), "again");
  EXPECT_FALSE(aborted);
}

TEST_F(CurlHttp, BadParametersAreRefusedBeforeAnyRequest) {
  CurlInterface ci;
  EXPECT_FALSE(ci.DownloadFromUrl("", nullptr, 64, 0, 15, nullptr));
  EXPECT_FALSE(ci.DownloadFromUrl(Url("/test/echo").c_str(), nullptr, 0, 0, 15, nullptr));
  EXPECT_TRUE(LogContains("Parameters error."));
  // After a refused request there is no buffer to return: the getter answers null and logs "No
  // Data".
  EXPECT_EQ(ci.GetDownloadedData(), nullptr);
  EXPECT_TRUE(LogContains("No Data"));
}

TEST_F(CurlHttp, OnlyHttpAndHttpsAreSpoken) {
  TempDir dir;
  // The file really exists, so the failure below comes from the scheme and not from a missing
  // file.
  WriteFileBytes(dir / "secret.txt", "local file");
  CurlInterface ci;
  std::string url = "file://" + (dir / "secret.txt");
  EXPECT_FALSE(ci.DownloadFromUrl(url.c_str(), nullptr, 64, 0, 5, nullptr));
}

// Not part of the fixture, since it needs a server of its own with TLS; it therefore calls the
// curl set-up itself.
TEST(CurlHttpTls, PeersAreVerifiedAgainstTheConfiguredAuthorities) {
  CurlInterface_InitCurl();
  WebStandIn tls(true);
  ASSERT_TRUE(tls.ok()) << "the stand-in with TLS did not start (openssl?)";
  std::string url = tls.tls_base() + "/test/text";
  TempDir dir;
  {
    // Names the server's own authority for the requests in this block. The object's scope ends
    // with the block, before the empty settings take over.
    TestSettings settings(dir, "{\"" CURL_SETTING_CERTIFICATE_AUTHORITIES "\": \"" +
                                   tls.ca_file() + "\"}");
    CurlInterface ci;
    ASSERT_TRUE(ci.DownloadFromUrl(url.c_str(), "t=secure", 64, 0, 15, nullptr));
    EXPECT_STREQ(ci.GetDownloadedData(), "secure");
    char buffer[64];
    EXPECT_EQ(EngInternetConnectAndReadURL((url + "?t=ok").c_str(), buffer, sizeof(buffer),
                                           nullptr, nullptr, nullptr, 15, 0),
              1);
    EXPECT_STREQ(buffer, "ok");
    // The certificate names 127.0.0.1, not localhost: the host check refuses it.
    std::string by_name = "https://localhost:" + url.substr(url.rfind(':') + 1);
    // The text after the last colon is the port and the path, so just the host differs from the
    // request that succeeded.
    EXPECT_FALSE(ci.DownloadFromUrl(by_name.c_str(), "t=x", 64, 0, 15, nullptr));
  }
  // With no authority configured, the address that worked above must fail, which shows that the
  // success came from the setting.
  TestSettings none(dir, "{}");
  CurlInterface ci;
  EXPECT_FALSE(ci.DownloadFromUrl(url.c_str(), "t=x", 64, 0, 15, nullptr))
      << "a certificate from an unknown authority is refused";
}

TEST_F(CurlHttp, TheGetFacadeReadsCutsAndReportsFailuresInItsOwnWords) {
  char buffer[16];
  char error[ENG_INTERNET_ERROR_TEXT_SIZE];
  // A value that none of the replies has, so the expected 5 proves that the length was written.
  EngUInt32 length = 99;
  EXPECT_EQ(EngInternetConnectAndReadURL(Url("/test/text?t=hello").c_str(), buffer,
                                         sizeof(buffer), &length, error, "Lobby", 5, 0),
            1);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(length, 5u);
  // A cut reply still answers 1: of 100 bytes, 15 fit beside the terminating zero in the buffer of
  // 16.
  EXPECT_EQ(EngInternetConnectAndReadURL(Url("/test/bytes?n=100").c_str(), buffer,
                                         sizeof(buffer), &length, error, nullptr, 5, 0),
            1);
  EXPECT_EQ(length, 15u);
  EXPECT_EQ(std::string(buffer), Pattern(15));

  char big[256];
  const RefusedPort closed;
  std::string refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
  // Two kinds of failure are told apart: 0 for bad parameters, a time-out, a refused connection or
  // an unsupported scheme, and -1 when the server did answer but with a bad status or a cut reply.
  struct Case {
    std::string url;
    int time_out;
    char result;
    const char* text;
  } cases[] = {
      {"", 5, 0, "Lobby - Parameters Error"},
      {Url("/test/stall?s=20"), 1, 0, "Lobby - Timeout occured"},
      {refused, 5, 0, "Lobby - Internal Error EIM:04"},
      {Url("/test/status?code=500"), 5, -1, "Lobby - Download Problem"},
      {Url("/test/cut"), 5, -1, "Lobby - Download Problem"},
      {"gopher://127.0.0.1/", 5, 0, "Lobby - Internal Error EIM:01"},
  };
  for (const Case& c : cases) {
    // Emptied so that the text of the case before cannot pass for this one's; two neighbouring
    // cases expect the same words.
    error[0] = 0;
    EXPECT_EQ(EngInternetConnectAndReadURL(c.url.c_str(), big, sizeof(big), &length, error,
                                           "Lobby", c.time_out, 0),
              c.result)
        << c.url;
    EXPECT_STREQ(error, c.text) << c.url;
  }
  // Without a title the text loses its "Lobby - " prefix, and a null length is accepted.
  EXPECT_EQ(EngInternetConnectAndReadURL("", buffer, sizeof(buffer), nullptr, error, nullptr, 5, 0),
            0);
  EXPECT_STREQ(error, "Parameters Error");
}

// A space becomes "+", letters, digits and "-._~" stay, and other bytes become "%" with two
// lower-case hex digits. Coding goes byte by byte: 0xE9 gives "%e9", with no conversion to UTF-8.
TEST(EngInternetUrlCoding, EncodesAndDecodesByteForByte) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"a b&c", "a+b%26c"},
               {"Az09-._~", "Az09-._~"},
               {"\xe9/?", "%e9%2f%3f"},
               {"", ""}};
  for (const Case& c : cases) {
    // Both functions return a string that the caller owns and releases with free.
    char* e = EngInternetURLEncodeString(c.plain);
    EXPECT_STREQ(e, c.encoded);
    char* d = EngInternetURLDecodeString(e);
    EXPECT_STREQ(d, c.plain);
    free(e);
    free(d);
  }
  // Hex digits of either case decode, 4A and 4a both giving "J". The cut-off "%4" at the end loses
  // its percent sign and leaves "4", without reading past the terminating zero.
  char* d = EngInternetURLDecodeString("%4A%4a%4");
  EXPECT_STREQ(d, "JJ4");
  free(d);
}

}  // namespace
