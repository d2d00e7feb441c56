/*
 * Supplies the pre-game room's wording, column layout, cell texts and small cell pictures, all
 * worked out from what the caller passes in. MpPreGameStatusLine and MpPreGameOverlayText are
 * ordered chains of tests where the first match wins, so the order of the tests is the priority of
 * the messages. MpPreGameRenderStatusText takes lines and a light flag in the form the overlay
 * function answers them. The flag, platform and avatar functions place their picture through
 * CentredInCell, which refuses rows that are not displayed.
 */
#include "MpPlayersTable.h"

#include <cstdio>
#include <cstring>

#include "Country.h"
#include "EngDevice.h"
#include "EngDim.h"
#include "EngFont.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinTabPanel.h"
#include "MWinTextures.h"
#include "Platform.h"

namespace {

// Desktop column widths of the players table, columns 0 to 4.
const int kColumnWidths[5] = {18, 31, 16, 12, 13};
// Desktop sizes of the flags and platform icons in the table.
const float kFlagSize[2] = {18, 18};
const float kPlatformSize[2] = {16, 18};

// A w x h rectangle (h ratioed units high, as wide as a w:h shape is on the
// screen) centred in a cell of the table; 0 when the row is not shown.
char CentredInCell(MWinTabPanel* table, int row, int column, float w, float h, Dimension* out) {
  Dimension cell;
  if (!table || !table->GetEntryDisplayedArea(row, column, &cell)) return 0;
  // One unit stays free above and below: a cell 16 high allows at most 14.
  if (h > cell.height - 2) h = cell.height - 2;
  float width = EngWindowRatioedSquareWidth(h) * w / (h > 0 ? h : 1);
  if (width > cell.width - 2) {
    // The height is scaled before the width is overwritten because the factor needs the old width:
    // 20 in a cell 12 wide gives 10 / 20, so the height is halved.
    h *= (cell.width - 2) / width;
    width = cell.width - 2;
  }
  // A cell of 2 units or less either way ends here, and out is left untouched.
  if (width <= 0 || h <= 0) return 0;
  *out = Dimension{cell.x + (cell.width - width) / 2, cell.y + (cell.height - h) / 2, width, h};
  return 1;
}

}  // namespace

// start_enabled is cleared in state 9 but never set to 1 here, so the caller must give it a value
// first. The answers are string constants and need no copying.
const char* MpPreGameStatusLine(const MpPreGameStatusInputs& in, char* start_enabled) {
  if (!in.has_local_player) return nullptr;
  // Tested ahead of the waits below, so a guest whose host has gone is not told to wait for that
  // host.
  if (!in.is_host && in.host_has_left) return "Host has left.";
  if (!in.details_complete) return "Communicating with other players...";
  if (!in.server_vars_received) return "Communicating with host...";
  if (!in.host_has_all_avatars)
    return in.is_host ? "Getting players' avatars..." : "Waiting for host to get avatars...";
  if (!in.local_has_all_avatars) return "Getting avatars...";
  // Only the host is held up by the others' avatars; a guest falls through to the tests below.
  if (in.is_host && !in.all_players_have_avatars) return "Waiting for players to get avatars...";
  if (in.a_player_has_left) return "A player has left.";
  switch (in.resume_state) {
    case 0: return "Initializing...";
    case 1: return "Checking...";
    case 2: return "Waiting for other players...";
    case 3: return "Checking if a previous game exists...";
    case 4: return "Communicating...";
    // An empty text is a blank line, unlike the null above, which hides the line.
    case 5:
    case 6: return "";
    case 7: return "Waiting to resume game...";
    case 8:
      if (!in.local_pressed) return "Press the \"Resume\" button to resume the game.";
      return in.all_pressed ? "Resuming the game..." : "Waiting for other players to resume...";
    case 9:
      // Unsettled settings come before the button prompts, even if the local player has already
      // pressed. Pending is named first when both flags are set.
      if (in.settings_pending || in.settings_differ) {
        if (start_enabled) *start_enabled = 0;
        return in.settings_pending ? "Waiting for players' settings..." : "Please agree on the game settings.";
      }
      if (!in.local_pressed) return "Press the \"Start\" button to play.";
      return in.all_pressed ? "Starting the game..." : "Waiting for other players to start...";
    default: return "...";
  }
}

// second and light are written in every case, but first only when the answer is 1. The branches
// can share one static buffer because a call formats at most one line; snprintf cuts it to 75
// characters and the terminator.
char MpPreGameOverlayText(const MpPreGameOverlayInputs& in, const char** first, const char** second, char* light) {
  // Formatted lines are built in a 76-byte buffer, as the box holds no more.
  static char line[76];
  *second = nullptr;
  *light = 0;
  if (in.no_internet) {
    *first = "You have lost internet access.";
    *second = "Check your internet connection.";
    return 1;
  }
  if (in.host_left) {
    *first = "The host player has left the game.";
    if (in.next_host_name) {
      std::snprintf(line, sizeof(line), "%s is taking over the game...", in.next_host_name);
      *second = line;
    } else {
      *second = "You are taking over the game...";
    }
    return 1;
  }
  if (in.local_reconnecting) {
    *first = "Connection to the host player lost.";
    *second = "Trying to reconnect...";
    return 1;
  }
  if (in.new_host_waiting) {
    *first = "You are now the host.";
    *second = "Waiting for the other players to join you...";
    return 1;
  }
  if (in.host_reconnecting > 0) {
    // One player with a known name is named. Two players, or one without a name, get the general
    // wording.
    if (in.host_reconnecting == 1 && in.reconnecting_name) {
      std::snprintf(line, sizeof(line), "Connection to %s lost.", in.reconnecting_name);
      *first = line;
    } else {
      *first = "Connection to some players lost.";
    }
    *second = "Trying to reconnect...";
    return 1;
  }
  if (in.suspended > 0) {
    if (in.suspended == 1 && in.suspended_name) {
      std::snprintf(line, sizeof(line), "%s has gone away.", in.suspended_name);
      *first = line;
      *second = "Waiting a bit for player to come back...";
    } else {
      *first = "Some players have gone away.";
      *second = "Waiting a bit for them to come back...";
    }
    return 1;
  }
  // Comes last, so the warning to play shows only when no connection trouble or absence is
  // reported.
  if (in.local_turn_too_long) {
    *first = "Please play or you will quit the game.";
    *light = 1;
    return 1;
  }
  return 0;
}

void MpPreGameRenderStatusText(MWin* mwin, EngFont* font, const char* first, const char* second, char light) {
  if (!font || !mwin || !first || !eng_main_device) return;
  const float sy = 1;  // the desktop row of the status font scales
  // The answer is kept so that the 2D mode is undone below only if this call switched it on.
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  // The darkening must come before the box, or it would dim the box as well.
  EngDimDarkenScreen(light ? 0.1f : 0.3f);
  eng_main_device->EnableBlendingType(0);
  // Two lines give a box from y 210 to 270 with texts at 228 and 252; one line gives 220 to 260
  // with the text at 240.
  const float h = (second ? 60 : 40) * sy;
  if (MWinTextures* textures = mwin->GetTextures()) {
    const ColourRGBA white = {1, 1, 1, 1};
    textures->DrawTextureButton(textures->GetStandardTexButNum(3), MWIN_TEX_STATE_NORMAL, 20, 240 - h / 2, 600, h,
                                &white);
  }
  eng_main_device->DisableBlending();
  if (switched) eng_main_device->RestoreAfter2D();
  Vector2d old_scale;
  // The font is shared, so its scale is saved here and put back at the end. Its colour is not
  // saved: it is left opaque white.
  font->GetScale(&old_scale);
  font->SetScaleIncWidescreen(1, sy);
  font->SetColour(1, 1, 1, 0.8f);
  if (second) {
    font->DrawStringAlign(320, 240 - 12 * sy, 1, 1, first, 1);
    font->DrawStringAlign(320, 240 + 12 * sy, 1, 1, second, 1);
  } else {
    font->DrawStringAlign(320, 240, 1, 1, first, 1);
  }
  font->SetColour(1, 1, 1, 1);
  font->SetScale(&old_scale);
}

// The widths add up to 90 in both layouts: 18 + 31 + 16 + 12 + 13 when rated, 13 + 52 + 0 + 12 +
// 13 when not. Keep the sums equal when changing a width.
void MpPreGamePlayersColumnWidths(char rated, int widths[5]) {
  for (int i = 0; i < 5; i++) widths[i] = kColumnWidths[i];
  if (rated) return;
  widths[0] = kColumnWidths[0] - 5;
  widths[1] = kColumnWidths[1] + kColumnWidths[2] + 5;
  widths[2] = 0;
}

const char* MpPreGamePlayersCell(int row, int column, int player_table, const MpPreGamePlayerRow* player) {
  static char buffer[32];
  if (row < 0) {
    switch (column) {
      case 0:
        if (player_table < 0) return "Player";
        // player_table counts from 0, so 0 reads "Player 1". The buffer also serves the level
        // cells, so a caller holding two answers must copy the first.
        std::snprintf(buffer, sizeof(buffer), "Player %d", player_table + 1);
        return buffer;
      case 2: return "Level";
      case 3:
      case 4: return "";
      default: return nullptr;
    }
  }
  // Incomplete or nameless players get blank columns 1 to 4, so a rating that has not arrived is
  // not shown as a number.
  if (!player || !player->details_complete || !player->name || !player->name[0]) return column == 0 || column >= 5 ? nullptr : "";
  switch (column) {
    case 1: return player->name;
    case 2:
      // Level 0 is a level (a new player's): shown as a number like any other.
      std::snprintf(buffer, sizeof(buffer), "%u", static_cast<unsigned>(player->rating));
      return buffer;
    case 3:
    case 4: return "";
    default: return nullptr;
  }
}

int MpPreGamePlayersCellColour(int row, int column, const MpPreGamePlayerRow* player) {
  if (row < 0 || !player || !player->details_complete) return 0;
  // Departure wins over a rating change, in whatever column. The ratings are unsigned, so they are
  // compared and not subtracted: 1180 rising to 1200 answers 2 in column 2.
  if (player->has_left) return 1;
  if (column == 2) {
    if (player->rating > player->previous_rating) return 2;
    if (player->rating < player->previous_rating) return 3;
  }
  return 0;
}

void MpPreGameControl_RenderCountryFlagOnTabPanelEntry(MWinTabPanel* table, int row, int column, const char* code,
                                                       float alpha) {
  if (!code) return;
  // The second character is read only if the first is not zero, so an empty code is not read past
  // its end. Longer codes are cut: "GBR" is looked up as "GB".
  const char c[3] = {code[0], code[0] ? code[1] : static_cast<char>(0), 0};
  if (!c[0] || !c[1] || strcmp(c, "??") == 0) return;
  const int number = CountryGetCountryNumFromCode(c, 1);
  Dimension d;
  if (number < 0 || !CentredInCell(table, row, column, kFlagSize[0], kFlagSize[1], &d)) return;
  CountryDrawFlagWithTransparency(number, &d, alpha);
}

void MpPreGameControl_RenderPlatformOnTabPanelEntry(MWinTabPanel* table, int row, int column, char platform,
                                                    float alpha) {
  // Where char is signed, values above 127 come out negative and are refused before the lookup.
  if (platform == '?' || platform <= 0 || !PlatformIsPlatformValid(platform, 0)) return;
  Dimension d;
  if (!CentredInCell(table, row, column, kPlatformSize[0], kPlatformSize[1], &d)) return;
  PlatformDrawIcon(platform, &d, alpha);
}

void MpPreGameRenderAvatarOnTabPanelEntry(MWinTabPanel* table, int row, int column, EngTexture* avatar, float alpha) {
  Dimension cell;
  if (!avatar || !avatar->IsOk() || !table || !table->GetEntryDisplayedArea(row, column, &cell)) return;
  // Taking 4 off is stricter than the 2 CentredInCell takes off, so its height limit does not act
  // here; a narrow cell can still shrink the picture.
  const float h = cell.height - 4;
  Dimension d;
  if (h <= 0 || !CentredInCell(table, row, column, h, h, &d)) return;
  avatar->SetColour(1, 1, 1, alpha);
  avatar->PositionRatioedAndDraw(&d);
  avatar->RestoreColour();
}
