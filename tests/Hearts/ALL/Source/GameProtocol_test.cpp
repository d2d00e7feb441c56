/*
 * Pins the byte layout and limits of the network messages by calling the protocol functions
 * directly, with no server or table running. The state block is converted in place, compared with
 * fixed bytes, then converted back. Names and sizes are looked up by message id, while the payload
 * checks judge a message by its own fields and the number of seats.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngTestFiles.h"
#include "EngDebug.h"
#include "GameProtocol.h"

TEST(GameProtocol, WireOrderMatchesGoldenBytes) {
  static GameServerVars v;
  memset(&v, 0, sizeof(v));
  v.valid = 1;
  v.program_version = GS_PROGRAM_VERSION;
  v.network_version = GS_NETWORK_VERSION;
  v.players[0].total_score = 300;
  v.players[0].user_id = 300;
  v.players[1].hand_scores[2] = -26;
  v.history_count = 3;
  v.hands_played = 51;
  static GameServerVars wire;
  // The conversion works in place, so v keeps the host order for the round-trip comparison below.
  wire = v;
  ASSERT_TRUE(GameServer_ConvertVarsForNetwork(&wire, 1));
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&wire);
  struct Golden {
    size_t offset;
    unsigned char bytes[4];
    size_t size;
  };
  // Offsets count from the start of the block: players begin at 16 and are 176 bytes apart, so
  // seat 1's third 16-bit hand score lies at 16 + 176 + 40 + 2 * 2 = 236.
  const Golden golden[] = {
      {4, {0x00, 0x00, 0x0B, 0x10}, 4},             // 2832
      {8, {0x00, 0x00, 0x0A, 0xF0}, 4},             // 2800
      {16 + 36, {0x00, 0x00, 0x01, 0x2C}, 4},       // total 300, big-endian
      {16 + 26, {0x2C, 0x01}, 2},                   // user id 300 stays little-endian
      {16 + 176 + 40 + 4, {0xFF, 0xE6}, 2},         // -26 in the third hand score
      {2282, {0x00, 0x03}, 2},
      {2334, {0x00, 0x33}, 2},
  };
  for (const Golden& g : golden) {
    EXPECT_EQ(memcmp(b + g.offset, g.bytes, g.size), 0) << "offset " << g.offset;
  }
  // The swap is its own inverse.
  ASSERT_TRUE(GameServer_ConvertVarsForNetwork(&wire, 0));
  EXPECT_EQ(memcmp(&wire, &v, sizeof(v)), 0);
  EXPECT_FALSE(GameServer_ConvertVarsForNetwork(nullptr, 1));
}

TEST(GameProtocol, MessageNamesAndSizes) {
  EXPECT_STREQ(GameServer_GetMessageID(1), "CLIENT_NEEDS_SERVER_VARS");
  EXPECT_STREQ(GameServer_GetMessageID(21), "CLIENT_NEEDS_SYNC");
  EXPECT_STREQ(GameServer_GetMessageID(0), "(Unknown msg 0)");
  EXPECT_STREQ(GameServer_GetMessageID(22), "(Unknown msg 22)");
  // Indexed by message id; -1 means no valid size in that direction, while 0 is a real message
  // without payload.
  const int server_sizes[] = {-1, -1, 2340, 2340, -1, 42, -1, 8, 237, -1, 472, -1, 2340, 3, 0, 43, -1, -1, 37, 0, 0, -1};
  const int client_sizes[] = {-1, 1, -1, -1, 0, -1, 8, -1, -1, 4, -1, 0, -1, 3, -1, -1, 0, 0, -1, -1, -1, 1};
  for (int id = 0; id <= 21; id++) {
    EXPECT_EQ(GameServer_GetMessageSize(id, 0), server_sizes[id]) << id;
    EXPECT_EQ(GameServer_GetMessageSize(id, 1), client_sizes[id]) << id;
  }
}

TEST(GameProtocol, PayloadChecks) {
  struct PlayCase {
    GsMsgClientPlayCard msg;
    bool ok;
  };
  // Fields are trick, seat, suit, rank. Rank 1 passes this range check, though the pass check
  // below refuses it.
  const PlayCase plays[] = {
      {{0, 1, 3, 2}, true}, {{0, 1, 4, 2}, false}, {{0, 1, 0, 0}, false},
      {{0, 1, 0, 15}, false}, {{0, 1, 0, 1}, true}, {{0, 4, 0, 5}, false},
  };
  for (const PlayCase& c : plays) EXPECT_EQ(GameServer_VerifyPlayCardMessageOk(&c.msg, 4) != 0, c.ok);
  GsMsgClientsCardsToPass pass = {2, 3, {{0, 14}, {1, 12}, {3, 2}}};
  EXPECT_TRUE(GameServer_VerifyCardsToPassMessageOk(&pass, 4));
  pass.count = 0;
  EXPECT_FALSE(GameServer_VerifyCardsToPassMessageOk(&pass, 4));
  pass.count = 4;
  EXPECT_FALSE(GameServer_VerifyCardsToPassMessageOk(&pass, 4));
  pass.count = 3;
  pass.cards[1].rank = 1;
  EXPECT_FALSE(GameServer_VerifyCardsToPassMessageOk(&pass, 4));
  DebugClearLog(0);
  // The rank is made valid again so that seat 3 of 3 is the one reason left to refuse.
  pass.cards[1].rank = 12;
  pass.seat = 3;
  EXPECT_FALSE(GameServer_VerifyCardsToPassMessageOk(&pass, 3));
  EXPECT_NE(LastLogLine().find("Bad player num 3 (3)."), std::string::npos);
  GsMsgClientShootType shoot = {12, 1, 2};
  EXPECT_TRUE(GameServer_VerifyShootTypeMessageOk(&shoot, 4));
  shoot.choice = 3;
  EXPECT_FALSE(GameServer_VerifyShootTypeMessageOk(&shoot, 4));
  shoot.choice = 0;
  shoot.trick_num = -1;
  EXPECT_FALSE(GameServer_VerifyShootTypeMessageOk(&shoot, 4));
}

TEST(GameProtocol, SortsHandsForDisplay) {
  CardBasic hand[5] = {{3, 2}, {0, 5}, {0, 14}, {1, 12}, {2, 9}};
  ASSERT_TRUE(GameServer_SortCardBasicGroup(hand, 5));
  // Suits ascend, but ranks descend within a suit: 14 comes before 5.
  const CardBasic want[5] = {{0, 14}, {0, 5}, {1, 12}, {2, 9}, {3, 2}};
  EXPECT_EQ(memcmp(hand, want, sizeof(want)), 0);
  // A count of 18 exceeds the 17 cards of a three-seat hand, and must be refused before the
  // five-card array is read.
  EXPECT_FALSE(GameServer_SortCardBasicGroup(hand, 18));
}
