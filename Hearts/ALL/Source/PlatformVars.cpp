/*
 * Fills a flat record of layout numbers from JSON, driven by one table that pairs each key name
 * with a byte offset into the record. A load walks that table twice, once for the keys of "Common"
 * and once for those of "Desktop", and carries on past a bad key. The final adjustments then
 * complete places that are still zero by mirroring or copying others, and end by computing the
 * derived rectangles and text scales. Zero means "not given" throughout, so the record has to be
 * zeroed before a load; loading from a file does that, loading from an object leaves it to the
 * caller.
 */
#include "PlatformVars.h"

#include <cstring>

#include "EngDebug.h"

// The field's own name, turned into a string, is the key looked up in the JSON, so renaming a
// field also changes what the layout file must contain.
#define PV_KEY(key, common, count) {#key, common, count, offsetof(PlatformVars, key)}

namespace {

// Counts are in floats, not in array elements: four x, y pairs are 8. A count must not exceed the
// floats its field holds, because ReadKey writes that many from the offset on. A "_3" array with 6
// numbers fills three of its four pairs and leaves the last at zero.
const PlatformVarsKey kKeys[] = {
    PV_KEY(players_pass_pile_ang_left_4, 1, 4),
    PV_KEY(players_pass_pile_ang_left_3, 1, 3),
    PV_KEY(players_pass_pile_ang_right_4, 1, 4),
    PV_KEY(players_pass_pile_ang_right_3, 1, 3),
    PV_KEY(players_pass_pile_ang_opp_4, 1, 4),
    PV_KEY(players_win_pile_ang_4, 1, 4),
    PV_KEY(players_win_pile_ang_3, 1, 3),
    PV_KEY(card_scale_4, 0, 2),
    PV_KEY(card_scale_3, 0, 2),
    PV_KEY(text_ratio, 0, 2),
    PV_KEY(players_hand_ang_4, 0, 4),
    PV_KEY(players_hand_ang_3, 0, 3),
    PV_KEY(players_hand_pos_4, 0, 8),
    PV_KEY(players_hand_spread_up_4, 0, 4),
    PV_KEY(players_hand_spread_down_4, 0, 4),
    PV_KEY(players_hand_spread_up_others_4, 0, 4),
    PV_KEY(players_hand_pos_3, 0, 6),
    PV_KEY(players_hand_spread_up_3, 0, 4),
    PV_KEY(players_hand_spread_down_3, 0, 4),
    PV_KEY(players_hand_spread_up_others_3, 0, 4),
    PV_KEY(players_hand_pos_add_no_pics_4, 0, 8),
    PV_KEY(players_hand_pos_add_no_pics_3, 0, 6),
    PV_KEY(players_hand_pos_add_no_upic_4, 0, 8),
    PV_KEY(players_hand_pos_add_no_upic_3, 0, 6),
    PV_KEY(local_player_hand_hgaps, 0, 4),
    PV_KEY(players_pass_pile_pos_left_4, 0, 8),
    PV_KEY(players_pass_pile_pos_right_4, 0, 8),
    PV_KEY(players_pass_pile_pos_opp_4, 0, 8),
    PV_KEY(players_pass_pile_pos_left_3, 0, 6),
    PV_KEY(players_pass_pile_pos_right_3, 0, 6),
    PV_KEY(local_player_passing_left_rec_pos_4, 0, 2),
    PV_KEY(local_player_passing_right_rec_pos_4, 0, 2),
    PV_KEY(local_player_passing_opp_rec_pos_4, 0, 2),
    PV_KEY(local_player_passing_left_rec_pos_3, 0, 2),
    PV_KEY(local_player_passing_right_rec_pos_3, 0, 2),
    PV_KEY(local_player_passing_left_rec_ang_4, 0, 1),
    PV_KEY(local_player_passing_right_rec_ang_4, 0, 1),
    PV_KEY(local_player_passing_opp_rec_ang_4, 0, 1),
    PV_KEY(local_player_passing_left_rec_ang_3, 0, 1),
    PV_KEY(local_player_passing_right_rec_ang_3, 0, 1),
    PV_KEY(local_player_pass_rec_spread_mult, 0, 1),
    PV_KEY(players_play_pile_pos_4, 0, 8),
    PV_KEY(players_play_pile_pos_3, 0, 6),
    PV_KEY(players_play_pile_ang_4, 0, 4),
    PV_KEY(players_play_pile_ang_3, 0, 3),
    PV_KEY(players_play_pile_pos_add_no_pics_4, 0, 8),
    PV_KEY(players_play_pile_pos_add_no_pics_3, 0, 6),
    PV_KEY(players_play_pile_pos_add_no_upic_4, 0, 8),
    PV_KEY(players_play_pile_pos_add_no_upic_3, 0, 6),
    PV_KEY(players_score_piles_spreads, 0, 2),
    PV_KEY(players_win_pile_pos_4, 0, 8),
    PV_KEY(players_win_pile_pos_3, 0, 6),
    PV_KEY(players_win_pile_pos_add_no_pics_4, 0, 8),
    PV_KEY(players_win_pile_pos_add_no_pics_3, 0, 6),
    PV_KEY(players_win_pile_pos_add_no_upic_4, 0, 8),
    PV_KEY(players_win_pile_pos_add_no_upic_3, 0, 6),
    PV_KEY(players_score_pile_pos_4, 0, 8),
    PV_KEY(players_score_pile_pos_3, 0, 6),
    PV_KEY(players_score_pile_ang_4, 0, 4),
    PV_KEY(players_score_pile_ang_3, 0, 3),
    PV_KEY(players_score_pile_pos_add_no_pics_4, 0, 8),
    PV_KEY(players_score_pile_pos_add_no_pics_3, 0, 6),
    PV_KEY(players_score_pile_pos_add_no_upic_4, 0, 8),
    PV_KEY(players_score_pile_pos_add_no_upic_3, 0, 6),
    PV_KEY(players_name_text_scale_pure, 0, 2),
    PV_KEY(players_name_pos_4, 0, 8),
    PV_KEY(players_name_pos_3, 0, 6),
    PV_KEY(players_name_pos_add_no_pics_4, 0, 8),
    PV_KEY(players_name_pos_add_no_pics_3, 0, 6),
    PV_KEY(players_name_pos_add_no_upic_4, 0, 8),
    PV_KEY(players_name_pos_add_no_upic_3, 0, 6),
    PV_KEY(players_name_pos_ang_add_4, 0, 4),
    PV_KEY(players_name_pos_ang_add_3, 0, 3),
    PV_KEY(players_name_text_height_adjust, 0, 2),
    PV_KEY(players_name_status_bg_dim, 0, 4),
    PV_KEY(player_picture_sizes, 0, 4),
    PV_KEY(player_own_picture_side_pos_4, 0, 8),
    PV_KEY(player_own_picture_side_pos_3, 0, 8),
    PV_KEY(status_text_sizes, 0, 2),
    PV_KEY(status_bg_box_values_1, 0, 5),
    PV_KEY(status_bg_box_values_2, 0, 5),
    PV_KEY(status_bg_box_values_trick, 0, 5),
    PV_KEY(message_box_values, 0, 3),
    PV_KEY(scores_small_box_dim, 0, 4),
    PV_KEY(scores_small_box_text_sizes, 0, 3),
    PV_KEY(scores_small_box_values, 0, 6),
    PV_KEY(scores_in_game_text_sizes, 0, 2),
    PV_KEY(scores_in_game_values, 0, 5),
    PV_KEY(scores_in_game_padding, 0, 5),
    PV_KEY(scores_in_game_render_values, 0, 8),
    PV_KEY(buttons_sizes, 0, 3),
};

const int kNumKeys = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));

// One key into its slots. The count must match exactly: the engine reader
// accepts a shorter array, which here would silently leave a place at zero.
char ReadKey(const json::Object& object, const PlatformVarsKey& key, PlatformVars* vars) {
  // The offset is in bytes, hence the step through a char pointer. Pairs and dimensions are
  // written as a plain run of floats (x0, y0, x1, y1 and so on), which relies on those types
  // holding nothing but floats.
  float* out = reinterpret_cast<float*>(reinterpret_cast<char*>(vars) + key.offset);
  // A count of 1 stands for a bare number in the file, not an array of one, so it takes another
  // reader and skips the size check.
  if (key.count == 1) return EngJsonGetFloatFromObjectElement(object, key.name, out, 1);
  const json::UnknownElement* e = EngJsonGetElementFromObject(object, key.name, 1);
  if (!e) return 0;
  try {
    // The array conversion sits inside the try so that a json::Exception here costs this one key
    // only; ReadKeys still goes on to the rest.
    const json::Array& array = *e;
    const int size = static_cast<int>(EngJsonGetArraySize(array));
    if (size != key.count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "\"%s\" has %d values, not %d.", key.name, size, key.count);
      return 0;
    }
  } catch (const json::Exception& ex) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", ex.what());
    return 0;
  }
  return EngJsonGetArrayOfFloatsFromObject(object, key.name, key.count, out);
}

char ReadKeys(const json::Object& object, char common, PlatformVars* vars) {
  char ok = 1;
  for (const PlatformVarsKey& key : kKeys) {
    // The flag is compared by value, so callers pass exactly 1 or 0 as the table holds it.
    if (key.common != common) continue;
    if (!ReadKey(object, key, vars)) ok = 0;
  }
  return ok;
}

// Place 1 is the source; the target is place 3 with four seats and place 2 with three. With place
// 1 at (-300, 20), an unset target becomes (300, 20), or (300, -20) for four seats with
// negate_y_4. The three-seat target keeps the sign of y.
void MirrorPlaces(Vector2d* places4, Vector2d* places3, char negate_y_4) {
  PlatformVarsCopyVec2dFromOther(&places4[3], places4[1], negate_y_4);
  PlatformVarsCopyVec2dFromOther(&places3[2], places3[1], 0);
}

// An angle of 0 counts as not given, so a 0 written in the file on purpose is replaced too: with a
// source of 90 the target becomes -90.
void MirrorAngle(float* target, float source) {
  if (*target == 0.0f) *target = -source;
}

// Only the first number decides, yet all four are copied. A layout with its own three-seat spread
// therefore needs a first value other than zero, or its other three numbers are overwritten.
void CopySpreadIfUnset(float* spread3, const float* spread4) {
  if (spread3[0] == 0.0f) memcpy(spread3, spread4, sizeof(float) * 4);
}

Vector2d Scaled(Vector2d size, Vector2d ratio) { return {size.x * ratio.x, size.y * ratio.y}; }

}  // namespace

// The table is static, so the pointer stays valid for the whole run; a caller that does not need
// the count may pass null.
const PlatformVarsKey* PlatformVarsGetKeys(int* count) {
  if (count) *count = kNumKeys;
  return kKeys;
}

// Does not clear the record first: a key that fails leaves whatever the caller had in its field. A
// missing "Common" object ends the load before the desktop layout is looked at.
char PlatformVarsLoadFromObject(const json::Object& root, PlatformVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  try {
    json::Object common;
    if (!EngJsonGetObjectFromObject(&common, root, "Common")) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Common layout not found.");
      return 0;
    }
    // A failure here is only remembered, so the desktop keys are still read before the result is
    // reported.
    char ok = ReadKeys(common, 1, vars);
    // This build runs on the desktop only, so the desktop layout is the one read.
    json::Object layout;
    if (!EngJsonGetObjectFromObject(&layout, root, "Desktop")) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Desktop layout not found.");
      return 0;
    }
    if (!ReadKeys(layout, 0, vars)) ok = 0;
    if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "All vars did not load properly.");
    return ok;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
}

char PlatformVarsLoadFromFile(PlatformVars* vars, const char* path) {
  if (!vars || !path) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Cleared before the file is opened, so even an unreadable file leaves zeros instead of stray
  // values, and the later mirroring can tell given places from missing ones.
  memset(vars, 0, sizeof(*vars));
  json::Object root;
  if (!EngJsonReadObjectFromFile(&root, path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read \"%s\".", path);
    return 0;
  }
  return PlatformVarsLoadFromObject(root, vars);
}

// Both coordinates must be zero for the place to count as not given: (0, 5) is kept as it is. From
// another place at (120, -30), an unset one becomes (-120, -30), or (-120, 30) with negate_y.
void PlatformVarsCopyVec2dFromOther(Vector2d* v, Vector2d other, char negate_y) {
  if (!v) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  if (v->x != 0.0f || v->y != 0.0f) return;
  v->x = -other.x;
  v->y = negate_y ? -other.y : other.y;
}

// Belongs after a load. Running it again does no harm to places already filled, since each step
// writes only where it finds zero; only the derived values are computed afresh.
void PlatformVarsFinalAdjustments(PlatformVars* v, char own_picture_at_side) {
  if (!v) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  MirrorPlaces(v->players_hand_pos_4, v->players_hand_pos_3, 0);
  MirrorPlaces(v->players_hand_pos_add_no_pics_4, v->players_hand_pos_add_no_pics_3, 0);
  MirrorPlaces(v->players_hand_pos_add_no_upic_4, v->players_hand_pos_add_no_upic_3, 0);
  MirrorPlaces(v->players_play_pile_pos_4, v->players_play_pile_pos_3, 0);
  MirrorPlaces(v->players_play_pile_pos_add_no_pics_4, v->players_play_pile_pos_add_no_pics_3, 0);
  MirrorPlaces(v->players_play_pile_pos_add_no_upic_4, v->players_play_pile_pos_add_no_upic_3, 0);
  // Win piles and score piles are the two kinds whose four-seat place also flips y: seat 1 at
  // (200, 50) puts seat 3 at (-200, -50). Their "add" offsets, like everything else here, are
  // mirrored in x alone.
  MirrorPlaces(v->players_win_pile_pos_4, v->players_win_pile_pos_3, 1);
  MirrorPlaces(v->players_win_pile_pos_add_no_pics_4, v->players_win_pile_pos_add_no_pics_3, 0);
  MirrorPlaces(v->players_win_pile_pos_add_no_upic_4, v->players_win_pile_pos_add_no_upic_3, 0);
  MirrorPlaces(v->players_score_pile_pos_4, v->players_score_pile_pos_3, 1);
  MirrorPlaces(v->players_score_pile_pos_add_no_pics_4, v->players_score_pile_pos_add_no_pics_3, 0);
  MirrorPlaces(v->players_score_pile_pos_add_no_upic_4, v->players_score_pile_pos_add_no_upic_3, 0);
  MirrorPlaces(v->players_name_pos_4, v->players_name_pos_3, 0);
  MirrorPlaces(v->players_name_pos_add_no_pics_4, v->players_name_pos_add_no_pics_3, 0);
  MirrorPlaces(v->players_name_pos_add_no_upic_4, v->players_name_pos_add_no_upic_3, 0);
  // Only place 0 is derived from the left-hand layout; the other three right-hand places stay as
  // the file gave them.
  PlatformVarsCopyVec2dFromOther(&v->players_pass_pile_pos_right_4[0], v->players_pass_pile_pos_left_4[0], 0);
  PlatformVarsCopyVec2dFromOther(&v->local_player_passing_right_rec_pos_4, v->local_player_passing_left_rec_pos_4, 0);
  PlatformVarsCopyVec2dFromOther(&v->local_player_passing_right_rec_pos_3, v->local_player_passing_left_rec_pos_3, 0);
  CopySpreadIfUnset(v->players_hand_spread_up_3, v->players_hand_spread_up_4);
  CopySpreadIfUnset(v->players_hand_spread_down_3, v->players_hand_spread_down_4);
  CopySpreadIfUnset(v->players_hand_spread_up_others_3, v->players_hand_spread_up_others_4);
  MirrorAngle(&v->players_name_pos_ang_add_4[3], v->players_name_pos_ang_add_4[1]);
  MirrorAngle(&v->players_name_pos_ang_add_3[2], v->players_name_pos_ang_add_3[1]);
  Vector2d* side[2] = {v->player_own_picture_side_pos_4, v->player_own_picture_side_pos_3};
  const Vector2d plate[2] = {v->players_name_pos_4[0], v->players_name_pos_3[0]};
  for (int i = 0; i < 2; i++) {
    // The fallback to the name plate must come before the mirroring on the next line, which reads
    // this place. With the plate at (10, -40) and nothing given, the two side places become (10,
    // -40) and (-10, -40).
    if (side[i][0].x == 0.0f && side[i][0].y == 0.0f) side[i][0] = plate[i];
    PlatformVarsCopyVec2dFromOther(&side[i][1], side[i][0], 0);
  }
  PlatformVarsUpdateRenderVars(v, own_picture_at_side);
}

// Reads loaded fields and overwrites only derived ones, so it can be called alone whenever the
// own-picture choice changes. Null is ignored without a log entry.
void PlatformVarsUpdateRenderVars(PlatformVars* v, char own_picture_at_side) {
  if (!v) return;
  // Elements 0 and 1 are width and height, 2 and 3 the two multipliers. A 64 by 80 picture with a
  // multiplier of 0.5 gives the area (-16, -40, 32, 40).
  const float m = own_picture_at_side ? v->player_picture_sizes[3] : v->player_picture_sizes[2];
  const float w = v->player_picture_sizes[0] * m;
  const float h = v->player_picture_sizes[1] * m;
  v->picture_area = {-w / 2.0f, -h, w, h};
  const float uw = v->player_picture_sizes[0];
  const float uh = v->player_picture_sizes[1];
  v->picture_area_unscaled = {-uw / 2.0f, -uh, uw, uh};
  const Vector2d r = v->text_ratio;
  // One pair holds two sizes: x is for the status line and y for messages. Each is spread over
  // both axes before the ratio applies, so a size of 2 with the ratio (0.5, 1) gives (1, 2).
  v->status_text_scale = Scaled({v->status_text_sizes.x, v->status_text_sizes.x}, r);
  v->message_text_scale = Scaled({v->status_text_sizes.y, v->status_text_sizes.y}, r);
  v->buttons_text_scale = Scaled({v->buttons_sizes[2], v->buttons_sizes[2]}, r);
  // Only the first two of the three small-box text sizes get a derived scale.
  for (int i = 0; i < 2; i++) {
    v->scores_small_text_scale[i] = Scaled({v->scores_small_box_text_sizes[i], v->scores_small_box_text_sizes[i]}, r);
  }
  v->scores_in_game_text_scale[0] = Scaled({v->scores_in_game_text_sizes.x, v->scores_in_game_text_sizes.x}, r);
  v->scores_in_game_text_scale[1] = Scaled({v->scores_in_game_text_sizes.y, v->scores_in_game_text_sizes.y}, r);
}
