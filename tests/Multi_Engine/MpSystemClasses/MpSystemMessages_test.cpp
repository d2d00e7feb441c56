// The lobby protocol's records: LOGIN_V6 byte for byte, LOGIN_ACCEPTED's
// length and text checks, and texts read from slots without a terminator.
#include <string>

#include "MpSystemMessages.h"

namespace {

// Overwrites in place: as long as the bytes end within s its length stays the same, so every
// offset after them still holds.
void Put(std::string& s, size_t at, const std::string& bytes) { s.replace(at, bytes.size(), bytes); }
// High byte first, as the record's numbers are: 2820 is 0x0B04 and gives 0B 04.
std::string BE16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

TEST(MpSystemMessages, LoginV6IsLaidOutByteForByte) {
  MpsLoginV6Fields f;
  f.game_type = 2;
  f.program_name = "Fernhollow Hearts";
  f.network_program_name = "FernhollowHearts";
  f.platform = 'M';
  f.version = 2.82f;
  f.user_id = 30090;
  f.user_name = "Rowan";
  f.room = "Oak Room";
  f.country_code = "GB";
  f.port = 2996;
  f.external_public_ip = "127.0.0.2";
  f.local_public_ip = "";
  f.lan_ip = "192.168.1.20";
  f.stun_ip = "0.0.0.0";
  f.stun_port = 0;
  f.extra_user_info = "x";
  f.verified = 1;
  f.guid = "1234567890123";
  f.system_address = "127.0.0.1";
  f.system_port = 2996;
  f.load_count = 3;
  FhsLoginV6Msg m;
  MpsBuildLoginV6(f, &m);

  // The golden bytes, placed at the offsets of the record's table.
  std::string g(434, '\0');
  Put(g, 0, "\x5b\x02");
  Put(g, 2, "Fernhollow Hearts");
  Put(g, 34, "FernhollowHearts");
  Put(g, 66, "M");
  // The version travels as a whole number of thousandths: 2.82 becomes 2820.
  Put(g, 68, BE16(2820));
  Put(g, 70, BE16(30090));
  Put(g, 72, "Rowan");
  // No field above sets this byte: it is the ranked flag, derived from the game type, and follows
  // the 64-byte name slot (72 + 64 = 136).
  Put(g, 136, "\x01");
  Put(g, 137, "Oak Room");
  Put(g, 201, "GB");
  Put(g, 204, BE16(2996));
  Put(g, 206, "127.0.0.2");
  // The address slots are 16 bytes each, so 206 + 16 = 222 belongs to the empty local_public_ip
  // and stays zero here.
  Put(g, 238, "192.168.1.20");
  Put(g, 254, "0.0.0.0");
  Put(g, 272, "x");
  Put(g, 336, "\x01");
  Put(g, 353, "1234567890123");
  Put(g, 385, "127.0.0.1");
  Put(g, 430, BE16(2996));
  Put(g, 432, BE16(3));
  // Compares all 434 bytes, so unused slot ends and gaps must be zero too, although m was not
  // initialised before the call.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m), sizeof(m)), g);

  // Unranked game types; texts longer than their slot keep a terminator.
  const std::string long_name(100, 'n');
  f.game_type = 10;
  f.user_name = long_name.c_str();
  MpsBuildLoginV6(f, &m);
  EXPECT_EQ(m.ranked, 0);
  // 100 characters are cut to 63, which leaves the slot's 64th byte for the terminator.
  EXPECT_EQ(std::string(m.user_name), std::string(63, 'n'));
  EXPECT_EQ(m.user_name[63], 0);
}

// Builds an 80-byte header followed by the texts back to back. Their lengths stand at 70 for the
// news and at 74, 76 and 78 for the notice's three texts; 72 holds the notice's kind. A text left
// out has length 0, and a terminator counts only if the caller put it in the text.
std::string Accepted(unsigned table_id, unsigned user_id, signed char kind, const std::vector<std::string>& texts) {
  std::string m(80, '\0');
  m[0] = FHS_LOGIN_ACCEPTED;
  Put(m, 2, BE16(table_id));
  Put(m, 4, BE16(user_id));
  m[72] = static_cast<char>(kind);
  for (size_t i = 0; i < texts.size() && i < 4; i++) {
    Put(m, i == 0 ? 70 : 72 + 2 * i, BE16(static_cast<unsigned>(texts[i].size())));
    m += texts[i];
  }
  return m;
}
char Read(const std::string& m, MpsLoginAccepted* out, size_t* expected = nullptr) {
  return MpsReadLoginAccepted(reinterpret_cast<const unsigned char*>(m.data()), m.size(), out, expected);
}
// The explicit length is needed: std::string("\0") would stop at the zero and be empty.
const std::string Z("\0", 1);

TEST(MpSystemMessages, LoginAcceptedTakesOnlyWellFormedNewsAndNotices) {
  MpsLoginAccepted a;
  ASSERT_TRUE(Read(Accepted(7, 30090, 2, {"News" + Z, "Notice" + Z, "Title" + Z, "http://x" + Z}), &a));
  EXPECT_EQ(a.table_id, 7);
  EXPECT_EQ(a.user_id, 30090);
  EXPECT_TRUE(a.has_news);
  EXPECT_STREQ(a.news, "News");
  EXPECT_TRUE(a.has_notice);
  EXPECT_EQ(a.notice_kind, 2);
  EXPECT_STREQ(a.notice[0], "Notice");
  EXPECT_STREQ(a.notice[1], "Title");
  EXPECT_STREQ(a.notice[2], "http://x");

  struct Case {
    const char* what;
    std::string message;
    // A length of 0 means the text is absent, which is no problem; a text that is there but
    // unterminated, or only a terminator, is one.
    bool news, news_problem, notice, notice_problem;
  } cases[] = {
      {"no texts", Accepted(7, 1, 0, {}), false, false, false, false},
      {"news without its terminator", Accepted(7, 1, 0, {"News"}), false, true, false, false},
      {"news that is empty", Accepted(7, 1, 0, {Z}), false, true, false, false},
      {"a notice of kind 0 is not one", Accepted(7, 1, 0, {"", "Notice" + Z}), false, false, false, false},
      {"a notice's first text unterminated", Accepted(7, 1, 1, {"", "Notice"}), false, false, false, true},
      {"a bad second text drops the notice", Accepted(7, 1, 1, {"", "Notice" + Z, "T"}), false, false, false, true},
      {"a bad third text drops the notice", Accepted(7, 1, 1, {"", "N" + Z, "T" + Z, "L"}), false, false, false,
       true},
      {"an empty notice", Accepted(7, 1, 1, {"", Z}), false, false, false, true},
      {"a notice without its other texts", Accepted(7, 1, 3, {"N" + Z, "Notice" + Z}), true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bad text costs only itself or its notice, never the login. Since a is reused, each read
    // must also clear the flags left by the one before.
    ASSERT_TRUE(Read(c.message, &a));
    EXPECT_EQ(a.has_news, c.news);
    EXPECT_EQ(a.news_problem, c.news_problem);
    EXPECT_EQ(a.has_notice, c.notice);
    EXPECT_EQ(a.notice_problem, c.notice_problem);
  }
}

TEST(MpSystemMessages, LoginAcceptedMustBeExactlyAsLongAsItsLengthsSay) {
  MpsLoginAccepted a;
  std::string m = Accepted(7, 1, 1, {"News" + Z, "Notice" + Z});
  size_t expected = 0;
  EXPECT_FALSE(Read(m + "x", &a, &expected));
  // The expected length is 80 + 5 + 7 = 92, reported even though the message of 93 bytes is
  // refused.
  EXPECT_EQ(expected, m.size());
  EXPECT_FALSE(Read(m.substr(0, m.size() - 1), &a));
  EXPECT_FALSE(Read(m.substr(0, 79), &a));
  // Lengths near the 16-bit limit against a short message.
  Put(m, 74, BE16(65535));
  // The lengths now add up to 80 + 5 + 65535 = 65620, which does not fit in 16 bits, so the sum
  // needs a wider type.
  EXPECT_FALSE(Read(m, &a));
}

TEST(MpSystemMessages, TextsAreReadBoundedByTheirSlot) {
  char slot[4] = {'a', 'b', 'c', 'd'};  // no terminator
  char out[16];
  // The count returned leaves out the terminator that is added to out.
  EXPECT_EQ(MpsReadText(out, sizeof(out), slot, sizeof(slot)), 4u);
  EXPECT_STREQ(out, "abcd");
  EXPECT_FALSE(MpsTextIsTerminated(slot, sizeof(slot)));
  char small[3];
  // Three bytes hold two characters and the terminator, so here the destination sets the limit,
  // not the slot.
  EXPECT_EQ(MpsReadText(small, sizeof(small), slot, sizeof(slot)), 2u);
  EXPECT_STREQ(small, "ab");
  MpsWriteText(slot, sizeof(slot), "xyz123");
  // Both strings are built with length 4 so that the terminator in the last byte is compared as
  // well.
  EXPECT_EQ(std::string(slot, 4), std::string("xyz\0", 4));
  EXPECT_STREQ(MpSystemGetFhServerMessageNumberAsString(191 - MPS_WIRE_OFFSET), "LOGIN_V6");
  // A number without a name gives a printable text, not a null pointer.
  EXPECT_STREQ(MpSystemGetFhServerMessageNumberAsString(70), "???");
  EXPECT_STREQ(MpSystemGetFhServerMessageNumberAsString(127), "???");
}

}  // namespace
