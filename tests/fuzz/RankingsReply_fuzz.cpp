// The rankings reply as the script's unpacked JSON: read into a list, then
// sorted by every column both ways and every cell written.
#include <cstdint>
#include <cstring>
#include <string>

#include "AccountRankings.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string terminated = text.substr(0, strnlen(text.c_str(), text.size()));
  AccRankingsList list;
  AccRankings_ReadReply(terminated.c_str(), &list);
  char buffer[64];
  for (int column = -1; column < ACC_RANKINGS_COLUMNS; column++) {
    for (int direction = 0; direction < 2; direction++) {
      AccRankings_Sort(&list, column, direction);
      for (size_t row = 0; row < list.rows.size() && row < 64; row++) {
        AccRankings_CellText(list, static_cast<int>(row), column, buffer, sizeof(buffer));
        AccRankings_RowColour(list.rows[row].position, list.player_position);
      }
    }
  }
  const int me = AccRankings_PlayerRow(list);
  if (me >= static_cast<int>(list.rows.size())) __builtin_trap();
  return 0;
}
