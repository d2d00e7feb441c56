// The account's readers of outside input, chosen by the first byte:
// 0 the details reply ("Y " + JSON), 1 the password check's and the
// registration's replies, 2 and 3 a data query's JSON table (packed as the
// scripts send it) read as the ratings row and as recent games, 4 the plain
// blocks of a ratings file (version, count, entries), written encrypted and
// loaded as the account loads it, 5 the lobby ticket's reply.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Account.h"
#include "AccountRatings.h"
#include "AccountRequests.h"
#include "DataQuery.h"
#include "EngEncryption.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"

namespace {

Game* FuzzGame() {
  static char game;
  return reinterpret_cast<Game*>(&game);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  EngEncryptionInit("FuzzPassword");
  Account_SetGlobalVariables(1, 1, 0, 1, 4);
}

DataQueryResult* Table(const std::string& json) {
  const std::string text = json + '\0';
  if (text.size() < 8) return nullptr;
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data("QZR_CANOPY_72", text.data(),
                                                             static_cast<EngUInt32>(text.size()), 0);
  if (!packed) return nullptr;
  const std::string reply = std::string("Y ") + packed;
  EngFree(packed, 1, "fuzz");
  return DataQueryResultFromReply(reply.c_str(), static_cast<EngUInt32>(reply.size()), "QZR_CANOPY_72", 65536);
}

// The input cut into a 4-byte version, a 4-byte count and 6,652-byte entries,
// each written as one encrypted block.
std::string RatingsFile(const std::string& plain) {
  std::string file;
  size_t pos = 0;
  for (int block = 0; pos < plain.size(); block++) {
    const size_t n = block < 2 ? 4 : sizeof(AccountRating);
    std::string part = plain.substr(pos, n);
    pos += n;
    part.resize(n, '\0');
    unsigned char* record = EngEncryptionEncrypt(part.data(), static_cast<EngUInt32>(n));
    if (!record) break;
    file.append(reinterpret_cast<char*>(record), n + 16);
    EngFree(record, 1, "fuzz");
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  SetUpOnce();
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {
      char un[20], em[100], cc[3], ave[5];
      Account_ReadUserInfoReply(input.c_str(), "fuzz", un, em, cc, ave);
      break;
    }
    case 1: {
      char status = 0, token[49];
      Account_ReadPasswordCheckReply(input.c_str(), &status, token);
      char unsent = 0;
      Account_ReadRegisterReply(input.c_str(), token, &unsent);
      break;
    }
    case 2:
    case 3: {
      DataQueryResult* result = Table(input);
      if (!result) break;
      if (data[0] % 6 == 2) {
        EngUInt32 played, won, lost;
        EngUInt16 level;
        Account_ReadRatingsResult(result, "fuzz", &played, &won, &lost, &level);
      } else {
        AccountRating rating;
        memset(&rating, 0, sizeof(rating));
        Account_ReadNetGamesResult(result, "Ann", &rating);
      }
      DataFreeQueryResult(result);
      break;
    }
    case 5: {
      // A ticket read is lowercase hexadecimal digits and dots, terminated
      // within its buffer.
      char ticket[ACCOUNT_LOBBY_TICKET_SIZE];
      memset(ticket, 'x', sizeof(ticket));
      if (Account_ReadLobbyTicketReply(input.c_str(), ticket)) {
        const size_t n = strnlen(ticket, sizeof(ticket));
        if (n == 0 || n == sizeof(ticket) || strspn(ticket, "0123456789abcdef.") != n) abort();
      }
      break;
    }
    default: {
      const std::string file = RatingsFile(input);
      const std::string path =
          FuzzWriteInput("Fuzz.acr", reinterpret_cast<const uint8_t*>(file.data()), file.size());
      Account account(FuzzGame(), "Hearts");
      // A loaded entry is found again by its own room and type.
      if (account.LoadRatingsFromFile(path.c_str()) && account.GetNumRatings() > 0) {
        const AccountRating* first = account.GetRating(0);
        if (!account.GetRatingForRoomNameAndGameType(first->room_name, first->game_type, nullptr, 0)) abort();
      }
      break;
    }
  }
  return 0;
}
