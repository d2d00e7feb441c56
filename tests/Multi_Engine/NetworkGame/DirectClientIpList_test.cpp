/*
 * Runs text through the direct-connect list parser and checks the fields it fills, the log lines
 * for rejected input and the text written back. The address check and the paste filter are then
 * tested on their own, without a list.
 */
#include <string>

#include "DirectClientCC.h"
#include "EngTestFiles.h"

namespace {

DirectClientIpList Parse(const std::string& text) {
  // Being static, the list still holds the previous parse when the next begins, so the parser must
  // reset the count itself. Returning by value keeps an earlier result apart from later calls.
  static DirectClientIpList list;
  DirectClientParseIpList(text.data(), text.size(), &list);
  return list;
}

TEST(DirectClientIpList, ReadsEntriesNamesAndPortsAndSkipsBadLines) {
  const DirectClientIpList list =
      Parse("192.168.0.7\r\n80\r\n_10.0.0.5_ _Home_ 50000\nnot an entry\n_10.0.0.6_ __ 2000\n_1.1.1.1_ _x\n");
  EXPECT_STREQ(list.current_ip, "192.168.0.7");
  EXPECT_EQ(list.port, 1024) << "a port below 1024 is raised";
  ASSERT_EQ(list.count, 2);
  EXPECT_STREQ(list.entries[0].ip, "10.0.0.5");
  EXPECT_STREQ(list.entries[0].name, "Home");
  EXPECT_EQ(list.entries[0].port, 50000);
  EXPECT_STREQ(list.entries[1].name, "");
  EXPECT_EQ(list.entries[1].port, 2000);
  EXPECT_TRUE(LogContains("Error in file at line <not an entry>"));
  EXPECT_TRUE(LogContains("Error in file at line <_1.1.1.1_ _x>"));
  // Written back, the list reads the same.
  const std::string text = DirectClientFormatIpList(list);
  // The rewrite is normalised: CRLF becomes LF, the raised port 1024 replaces 80, and the two
  // rejected lines are gone.
  EXPECT_EQ(text, "192.168.0.7\n1024\n_10.0.0.5_ _Home_ 50000\n_10.0.0.6_ __ 2000\n");
}

TEST(DirectClientIpList, LongTextsAreBoundedAndTheListStopsAt128) {
  std::string text = std::string(200, '9') + "\n43410\n";
  // 200 entries overrun the limit of 128. With i below 200, i % 250 is i itself, so the addresses
  // all differ.
  for (int i = 0; i < 200; i++) text += "_10.0.0." + std::to_string(i % 250) + "_ _" + std::string(80, 'n') + "_ 5000\n";
  const DirectClientIpList list = Parse(text);
  EXPECT_EQ(std::string(list.current_ip).size(), 63u);
  EXPECT_EQ(list.count, DIRECT_CLIENT_MAX_ENTRIES);
  // Each 111-character piece of a longer line is read as a line of its own:
  // the 80-letter names make lines of 100 characters, which still fit.
  EXPECT_EQ(std::string(list.entries[0].name).size(), 31u);
  EXPECT_EQ(list.entries[0].port, 5000);
  const DirectClientIpList huge = Parse("1.2.3.4\n99999999999999\n_1.1.1.1_ _a_ -99999999999\n");
  EXPECT_EQ(huge.port, 1000000);
  // Out-of-range numbers are clamped to a million either way; an entry's port, unlike the list's
  // own, is not raised to 1024.
  EXPECT_EQ(huge.entries[0].port, -1000000);
}

TEST(DirectClientIpList, AddressCheckAndPaste) {
  const struct {
    const char* typed;
    bool valid;
    const char* after;
  } cases[] = {
      {"192.168.1.20", true, "192.168.1.20"}, {"192,168,1,20", true, "192.168.1.20"}, {"1.2.3", false, "1.2.3"},
      {"1.2.3.256", false, "1.2.3.256"},      {"1..2.3", false, "1..2.3"},           {".1.2.3.4", false, ".1.2.3.4"},
      {"1.2.3.4.", false, "1.2.3.4."},        {"1.2.3.4.5", false, "1.2.3.4.5"},     {"1.2.3.a", false, "1.2.3.a"},
      {"0001.2.3.4", false, "0001.2.3.4"},    {"", false, ""},                       {"255.255.255.255", true, "255.255.255.255"},
  };
  for (const auto& c : cases) {
    char ip[DIRECT_CLIENT_IP_SIZE];
    // The check needs a writable copy because it turns commas into dots in place.
    std::snprintf(ip, sizeof(ip), "%s", c.typed);
    EXPECT_EQ(DirectClientIsIpValid(ip), c.valid) << c.typed;
    EXPECT_STREQ(ip, c.after) << c.typed;
  }
  char out[DIRECT_CLIENT_IP_SIZE];
  DirectClientFilterPastedIp("IP: 192.168.0.7\n", out);
  EXPECT_STREQ(out, "192.168.0.7");
  DirectClientFilterPastedIp("no address", out);
  EXPECT_STREQ(out, "");
  // 100 digits are cut to 63, leaving room for the terminator.
  DirectClientFilterPastedIp(std::string(100, '1').c_str(), out);
  EXPECT_EQ(std::string(out).size(), 63u);
}

}  // namespace
