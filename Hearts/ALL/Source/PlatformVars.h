// The table layout record read from "PVars.json": where hands, piles, plates,
// pictures, the status line and the score boxes lie, and how large texts are.
// Every value is a fixed-length array of numbers (or a single number); a
// missing or mis-sized key fails the load but every other key is still read,
// so a broken file shows as misplaced cards rather than a dead table. After a
// load, places left at (0, 0) are completed by mirroring and the derived
// rectangles and text scales are computed.
#pragma once
#include "EngJson.h"
#include "EngMath.h"

// Positions hold one x, y pair per place (room for 4 places, so "_3" arrays of
// 6 numbers use the first 3 pairs); angles one value per place.
struct PlatformVars {
  // "Common"
  float players_pass_pile_ang_left_4[4];
  float players_pass_pile_ang_left_3[4];
  float players_pass_pile_ang_right_4[4];
  float players_pass_pile_ang_right_3[4];
  float players_pass_pile_ang_opp_4[4];
  float players_win_pile_ang_4[4];
  float players_win_pile_ang_3[4];
  // layout
  Vector2d card_scale_4;
  Vector2d card_scale_3;
  Vector2d text_ratio;
  float players_hand_ang_4[4];
  float players_hand_ang_3[4];
  Vector2d players_hand_pos_4[4];
  float players_hand_spread_up_4[4];
  float players_hand_spread_down_4[4];
  float players_hand_spread_up_others_4[4];
  Vector2d players_hand_pos_3[4];
  float players_hand_spread_up_3[4];
  float players_hand_spread_down_3[4];
  float players_hand_spread_up_others_3[4];
  Vector2d players_hand_pos_add_no_pics_4[4];
  Vector2d players_hand_pos_add_no_pics_3[4];
  Vector2d players_hand_pos_add_no_upic_4[4];
  Vector2d players_hand_pos_add_no_upic_3[4];
  float local_player_hand_hgaps[4];
  Vector2d players_pass_pile_pos_left_4[4];
  Vector2d players_pass_pile_pos_right_4[4];
  Vector2d players_pass_pile_pos_opp_4[4];
  Vector2d players_pass_pile_pos_left_3[4];
  Vector2d players_pass_pile_pos_right_3[4];
  Vector2d local_player_passing_left_rec_pos_4;
  Vector2d local_player_passing_right_rec_pos_4;
  Vector2d local_player_passing_opp_rec_pos_4;
  Vector2d local_player_passing_left_rec_pos_3;
  Vector2d local_player_passing_right_rec_pos_3;
  float local_player_passing_left_rec_ang_4;
  float local_player_passing_right_rec_ang_4;
  float local_player_passing_opp_rec_ang_4;
  float local_player_passing_left_rec_ang_3;
  float local_player_passing_right_rec_ang_3;
  float local_player_pass_rec_spread_mult;
  Vector2d players_play_pile_pos_4[4];
  Vector2d players_play_pile_pos_3[4];
  float players_play_pile_ang_4[4];
  float players_play_pile_ang_3[4];
  Vector2d players_play_pile_pos_add_no_pics_4[4];
  Vector2d players_play_pile_pos_add_no_pics_3[4];
  Vector2d players_play_pile_pos_add_no_upic_4[4];
  Vector2d players_play_pile_pos_add_no_upic_3[4];
  float players_score_piles_spreads[2];
  Vector2d players_win_pile_pos_4[4];
  Vector2d players_win_pile_pos_3[4];
  Vector2d players_win_pile_pos_add_no_pics_4[4];
  Vector2d players_win_pile_pos_add_no_pics_3[4];
  Vector2d players_win_pile_pos_add_no_upic_4[4];
  Vector2d players_win_pile_pos_add_no_upic_3[4];
  Vector2d players_score_pile_pos_4[4];
  Vector2d players_score_pile_pos_3[4];
  float players_score_pile_ang_4[4];
  float players_score_pile_ang_3[4];
  Vector2d players_score_pile_pos_add_no_pics_4[4];
  Vector2d players_score_pile_pos_add_no_pics_3[4];
  Vector2d players_score_pile_pos_add_no_upic_4[4];
  Vector2d players_score_pile_pos_add_no_upic_3[4];
  Vector2d players_name_text_scale_pure;
  Vector2d players_name_pos_4[4];
  Vector2d players_name_pos_3[4];
  Vector2d players_name_pos_add_no_pics_4[4];
  Vector2d players_name_pos_add_no_pics_3[4];
  Vector2d players_name_pos_add_no_upic_4[4];
  Vector2d players_name_pos_add_no_upic_3[4];
  float players_name_pos_ang_add_4[4];
  float players_name_pos_ang_add_3[4];
  Vector2d players_name_text_height_adjust;
  Dimension players_name_status_bg_dim;
  float player_picture_sizes[4];
  Vector2d player_own_picture_side_pos_4[4];
  Vector2d player_own_picture_side_pos_3[4];
  Vector2d status_text_sizes;
  float status_bg_box_values_1[5];
  float status_bg_box_values_2[5];
  // The status box while a trick lies on the table: below the trick, so
  // that a refusal ("You must follow suit.") leaves the cards played seen.
  float status_bg_box_values_trick[5];
  float message_box_values[3];
  Dimension scores_small_box_dim;
  float scores_small_box_text_sizes[3];
  float scores_small_box_values[6];
  Vector2d scores_in_game_text_sizes;
  float scores_in_game_values[5];
  float scores_in_game_padding[5];
  float scores_in_game_render_values[8];
  float buttons_sizes[3];

  // Derived by PlatformVarsUpdateRenderVars.
  Dimension picture_area;          // (-w/2, -h, w, h), bottom centre at the plate
  Dimension picture_area_unscaled;
  Vector2d status_text_scale;      // each text size times "text_ratio"
  Vector2d message_text_scale;
  Vector2d buttons_text_scale;
  Vector2d scores_small_text_scale[2];
  Vector2d scores_in_game_text_scale[2];
};

// One key of the file: its name, whether it lives in "Common", how many
// numbers it holds, and where they go in the record. The table lists every key
// in reading order; tests and tools walk it.
struct PlatformVarsKey {
  const char* name;
  char common;
  int count;
  size_t offset;
};
const PlatformVarsKey* PlatformVarsGetKeys(int* count);

// Reads the file into the record (zeroed first). 1 when every key loaded; 0
// when the file is missing or broken, a layout is missing, or any key is
// missing or has another number of values (logged once as "All vars did not
// load properly."); the values that did read are kept.
char PlatformVarsLoadFromFile(PlatformVars* vars, const char* path);
// Reads the "Common" keys and one layout object (the desktop's). 0 as above.
char PlatformVarsLoadFromObject(const json::Object& root, PlatformVars* vars);

// When *v is (0, 0) it becomes (-x, y) of other, or (-x, -y) with negate_y.
void PlatformVarsCopyVec2dFromOther(Vector2d* v, Vector2d other, char negate_y);
// Completes the mirrored places, then the derived values. m picks the picture
// size multiplier: 0 the plate's, 1 the own-picture-at-the-side one.
void PlatformVarsFinalAdjustments(PlatformVars* vars, char own_picture_at_side);
void PlatformVarsUpdateRenderVars(PlatformVars* vars, char own_picture_at_side);
