/*
 * Loads a layered picture from a JSON file, animates it and hands each layer to the OpenGL drawing
 * code. LoadFromFile fills the texture list and the sets, CreateGraphics then loads the image
 * files, Tick advances the running values in each stage's vars, and the draw calls read those
 * values without changing them. A stage keeps its description apart from its vars, so
 * ResetStageVars can restart it from the description. GroupOwner decides for both Tick and drawing
 * whether a stage uses its own values or those of the first stage. Changes are counted in
 * change_count_, so a cached drawing can tell when it is stale.
 */
#include "EngPicture.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngJson.h"
#include "EngMiscMotion.h"
#include "EngProgram.h"
#include "EngRandom.h"

static const float kHalfPi = 1.5707964f;
// One hook serves all pictures. While it is null, CreateGraphics builds texture file names from
// the folder itself.
static EngPictureTextureFileOverwriteCB ep_texture_file_hook = nullptr;

void EngPicture_SetTextureFileOverwriteCB(EngPictureTextureFileOverwriteCB hook) { ep_texture_file_hook = hook; }

float EngPictureShortTime(float t) {
  if (t <= 5.0f) return t;
  if (t <= 10.0f) return 5.0f;
  return 0.5f;
}

EngPicture::EngPicture() {
  folder = nullptr;
  graphics_created = 0;
  textures = nullptr;
  num_textures = 0;
  draw_area = Dimension{0.0f, 0.0f, 640.0f, 480.0f};
}

EngPicture::~EngPicture() { Destroy(); }

// Frees the texture objects along with their list, but keeps the folder and the draw area. It does
// not clear graphics_created; LoadFromFile and Destroy call DestroyGraphics first, which does.
void EngPicture::FreeDescription() {
  if (textures) {
    for (eint i = 0; i < num_textures; ++i) {
      if (textures[i].texture) {
        textures[i].texture->Destroy();
        delete textures[i].texture;
      }
    }
    EngFree(textures, 1, "EngPicture textures");
  }
  // Null and 0 go together: GetTexture, CreateGraphics and DrawSet test the pointer, the loops
  // test the count.
  textures = nullptr;
  num_textures = 0;
  sets.clear();
}

void EngPicture::Init() {
  change_count_++;
  FreeDescription();
  draw_area = Dimension{0.0f, 0.0f, 640.0f, 480.0f};
}

void EngPicture::Destroy() {
  change_count_++;
  DestroyGraphics();
  FreeDescription();
  SetPath(nullptr);
}

char EngPicture::SetPath(const ENG_CHAR* path) {
  // A path that is too long is refused before the old one is freed, so the earlier folder stays in
  // force. A null or empty path is accepted and leaves folder null.
  if (path && strlen(path) > 512) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Path too long");
    return 0;
  }
  if (folder) EngFree(folder, 1, "EngPicture folder");
  folder = nullptr;
  if (path && path[0]) folder = EngMallocStringFromString(path, 0, "EngPicture folder");
  return 1;
}

void EngPicture::SetDrawArea(float x, float y, float width, float height) {
  const Dimension area = {x, y, width, height};
  SetDrawArea(&area);
}

void EngPicture::SetDrawArea(const Dimension* area) {
  if (!area) return;
  // Setting the same area again is not counted as a change, so a caller may do it each frame
  // without making a cached drawing stale.
  if (memcmp(area, &draw_area, sizeof(draw_area)) != 0) change_count_++;
  draw_area = *area;
}

// ---------------------------------------------------------------------------
// Accessors

EngPictureSet* EngPicture::GetSet(eint set) {
  // The pointer reaches into the sets vector and is good only until Init, Destroy or LoadFromFile
  // clears it.
  change_count_++;
  return FindSet(set);
}

EngPictureSet* EngPicture::FindSet(eint set) {
  if (set < 0 || set >= GetNumSets()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid set num %d (%d)", set, GetNumSets());
    return nullptr;
  }
  EngPictureSet& s = sets[static_cast<size_t>(set)];
  // A set without stages is refused too, so callers that get a pointer can rely on at least one
  // stage.
  if (s.stages.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Set num %d has no stages [%d]", set, 0);
    return nullptr;
  }
  if (s.check != ENG_PICTURE_SET_CHECK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Check value is %d.", s.check);
    return nullptr;
  }
  return &s;
}

EngPictureStage* EngPicture::GetStage(eint set, eint stage) {
  EngPictureSet* s = GetSet(set);
  if (!s) return nullptr;
  if (stage < 0 || stage >= static_cast<eint>(s->stages.size())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid stage num %d (%d)", stage, static_cast<eint>(s->stages.size()));
    return nullptr;
  }
  EngPictureStage* st = &s->stages[static_cast<size_t>(stage)];
  if (st->check != ENG_PICTURE_STAGE_CHECK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Check value is %d.", st->check);
    return nullptr;
  }
  return st;
}

EngPictureStageVars* EngPicture::GetStageVars(eint set, eint stage) {
  EngPictureStage* st = GetStage(set, stage);
  return st ? &st->vars : nullptr;
}

eint EngPicture::GetNumStages(eint set) {
  EngPictureSet* s = FindSet(set);
  return s ? static_cast<eint>(s->stages.size()) : 0;
}

EngPictureTexture* EngPicture::GetTexture(eint tex) {
  change_count_++;
  if (!textures) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No textures");
    return nullptr;
  }
  if (tex < 0 || tex >= num_textures) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid tex num %d (%d)", tex, num_textures);
    return nullptr;
  }
  return &textures[tex];
}

EngPictureSetVars* EngPicture::GetSetVars(eint set) {
  change_count_++;
  // Only the index is checked here. Unlike GetSet, this also answers for a set that has no stages.
  if (set < 0 || set >= GetNumSets()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid set num %d (%d)", set, GetNumSets());
    return nullptr;
  }
  return &sets[static_cast<size_t>(set)].vars;
}

void EngPicture::SetCurrentStageInSet(eint set, eint stage) {
  if (set < 0 || set >= GetNumSets()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad set num %d (%d).", set, GetNumSets());
    return;
  }
  EngPictureSetVars& v = sets[static_cast<size_t>(set)].vars;
  // The stage number is stored unchecked. Tick and DrawSet pass over a set whose cur_stage is
  // outside its stages, so a value such as -1 hides the set and halts its animation.
  v.cur_stage = stage;
  // Fades are measured from start_time, so the chosen stage begins with its fade-in.
  v.start_time = eng_main_current_time;
  change_count_++;
}

// Picks a top left corner that keeps a rectangle of main_area's size inside random_area. With x
// 0.2, width 0.6 and a main width of 0.1, x is drawn between 0.2 and 0.7.
void EngPicture::DrawRandomPosition(EngPictureStage* st) {
  const Dimension& ra = st->pos.random_area;
  const Dimension& ma = st->pos.main_area;
  st->vars.pos.random_x = EngMiscRandRangeFloat(ra.x, ra.x + ra.width - ma.width, 0);
  st->vars.pos.random_y = EngMiscRandRangeFloat(ra.y, ra.y + ra.height - ma.height, 0);
}

// Restarts a stage from its description, so the description must be filled in first. Changes made
// later to the alpha times reach the fades only through another call, because Tick and
// GetStageAlpha read the copies made here.
void EngPicture::ResetStageVars(EngPictureStage* st) {
  change_count_++;
  if (!st) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  EngPictureStageVars& v = st->vars;
  v.pos.t = 0.0f;
  v.pos.dir = 1;
  v.pos.area = st->pos.main_area;
  v.angle = st->rot_values[0];
  v.rot_dir = 1;
  v.alpha.throb_level = 0.0f;
  v.alpha.throb_phase = 0.0f;
  v.alpha.total[0] = v.alpha.total[1] = 0.0f;
  // Builds the normal and the short timetable side by side. Times of 1, 1, 12 and 0 give totals of
  // 14 and 2.5, since the 12 shortens to 0.5.
  for (int i = 0; i < 4; ++i) {
    const float t = st->alpha.times[i];
    v.alpha.times[i][0] = t;
    v.alpha.times[i][1] = EngPictureShortTime(t);
    v.alpha.total[0] += v.alpha.times[i][0];
    v.alpha.total[1] += v.alpha.times[i][1];
  }
  // With default coordinates the texture repeats tc_tile times across the area; otherwise the
  // stage shows the part of the texture given by its own base coordinates.
  if (st->tc_default) {
    v.tc = TexCoords{0.0f, 0.0f, st->tc_tile.x, st->tc_tile.y};
  } else {
    v.tc = st->tc_base;
  }
  if (st->pos.trans_type == 4) DrawRandomPosition(st);
}

void EngPicture::ResetTextureCoordinates(eint set, eint stage) {
  // Undoes only the scrolling; the move, spin, throb and fade of the stage run on.
  change_count_++;
  EngPictureStage* st = GetStage(set, stage);
  if (!st) return;
  if (st->tc_default) {
    st->vars.tc = TexCoords{0.0f, 0.0f, st->tc_tile.x, st->tc_tile.y};
  } else {
    st->vars.tc = st->tc_base;
  }
}

void EngPicture::DebugSetSkipLongTimes(eint set, char skip) {
  change_count_++;
  for (eint n = 0; n < GetNumSets(); ++n) {
    // A set number of -1 means all sets. The clock and the stage vars restart with the switch, so
    // the time already elapsed is not measured against the other timetable.
    if (set != -1 && n != set) continue;
    EngPictureSet& s = sets[static_cast<size_t>(n)];
    s.vars.start_time = eng_main_current_time;
    s.vars.skip_long_times = skip ? 1 : 0;
    for (EngPictureStage& st : s.stages) ResetStageVars(&st);
  }
}

// ---------------------------------------------------------------------------
// Ticking

EngPictureStage* EngPicture::GroupOwner(EngPictureSet& s, int group) {
  // cur_stage must be a valid index here; Tick and DrawSet check it before they call.
  EngPictureStage& cur = s.stages[static_cast<size_t>(s.vars.cur_stage)];
  // Each group is locked separately: a stage with only the position lock moves with the first
  // stage but fades on its own times. The running vars are borrowed as well, so a locked move
  // carries on across a change of stage instead of starting again. A lock on the first stage
  // itself has no effect.
  if (s.vars.cur_stage != 0 && s.stages.size() >= 2 && cur.locks[group]) return &s.stages[0];
  return &cur;
}

char EngPicture::Tick(float frames) {
  // Scales the speeds below. The turns of the stages are read from eng_main_current_time instead,
  // so they do not depend on frames.
  const float step = frames * eng_main_frames_per_second;
  char moved = 0;
  for (EngPictureSet& s : sets) {
    const eint n = static_cast<eint>(s.stages.size());
    // Also skips a set without stages, as GroupOwner would index past the end of the vector.
    if (s.vars.cur_stage < 0 || s.vars.cur_stage >= n) continue;
    if (n >= 2) {
      // Stages take turns and fade on the clock.
      moved = 1;
      // A stage with the alpha lock lasts as long as the first stage's times say, not its own.
      EngPictureStage* timing = GroupOwner(s, ENG_PICTURE_LOCK_ALPHA);
      const float duration = timing->vars.alpha.total[s.vars.skip_long_times ? 1 : 0];
      if (eng_main_current_time >= s.vars.start_time + duration) {
        // The new stage starts now, not at the moment the old one ran out, so a late tick moves on
        // by one stage and the new one still gets its full time.
        s.vars.start_time = eng_main_current_time;
        s.vars.cur_stage = (s.vars.cur_stage + 1) % n;
      }
    }
    // The owners are looked up after the turn above, because a new current stage may have other
    // locks. Only these owners advance; a stage that is neither current nor an owner keeps its
    // running values until its turn.
    EngPictureStage* pos = GroupOwner(s, ENG_PICTURE_LOCK_POS);
    EngPictureStage* rot = GroupOwner(s, ENG_PICTURE_LOCK_ROT);
    EngPictureStage* alpha = GroupOwner(s, ENG_PICTURE_LOCK_ALPHA);
    EngPictureStage* tc = GroupOwner(s, ENG_PICTURE_LOCK_TC);

    if (pos->pos.trans_type > 0) {
      EngPictureStagePosVars& pv = pos->vars.pos;
      const float d = pos->pos.trans_speed[0] * pos->pos.trans_speed[1] * step;
      // Type 4 is left out because its size follows the throb, and the throb block below reports
      // that movement itself.
      if (d != 0.0f && pos->pos.trans_type <= 3) moved = 1;
      switch (pos->pos.trans_type) {
        case 1:
          pv.t += d;
          // Keeps the remainder, so the loop does not lose time: 0.95 plus 0.1 goes on at 0.05.
          if (pv.t >= 1.0f) pv.t -= 1.0f;
          break;
        case 2:
        case 3:
          pv.t += d * pv.dir;
          // The position is held at the end and the direction turned, so t stays within 0 to 1
          // however large the step.
          if (pv.t >= 1.0f) {
            pv.t = 1.0f;
            pv.dir = -1;
          } else if (pv.t <= 0.0f) {
            pv.t = 0.0f;
            pv.dir = 1;
          }
          break;
        default:
          break;
      }
      float f = pv.t;
      // Slows the move near both ends. t itself still runs evenly; only the fraction is bent: 0.25
      // becomes about 0.15, 0.5 stays 0.5, and 0 and 1 stay as they are.
      if (pos->pos.trans_type == 3) f = 0.5f + 0.5f * std::sin((2.0f * pv.t - 1.0f) * kHalfPi);
      // The throb is advanced further down, so this is the level of the previous tick. Without a
      // throb it stays at the 0 set by the reset, and the area keeps its main size.
      if (pos->pos.trans_type == 4) f = alpha->vars.alpha.throb_level;
      EngMathInterpolateTwoDimensions(&pos->pos.main_area, &pos->pos.trans_end_area, f, &pv.area);
      // Only width and height come from the interpolation here; the corner is the one picked by
      // DrawRandomPosition.
      if (pos->pos.trans_type == 4) {
        pv.area.x = pv.random_x;
        pv.area.y = pv.random_y;
      }
    }

    if (rot->rot_on) {
      float& angle = rot->vars.angle;
      const float a = rot->rot_values[0], b = rot->rot_values[1];
      // Degrees to turn in this tick. The two angles may come in either order, so the swinging
      // modes work with lo and hi.
      const float sp = rot->rot_values[2] * rot->rot_values[3] * step;
      const float lo = a < b ? a : b, hi = a < b ? b : a;
      const EngInt8 mode = rot->rot_mode;
      // Mode 4 with equal angles stands still, while modes 1 to 3 count as moving as soon as they
      // have a speed.
      if (mode > 0 && sp != 0.0f && (mode <= 3 || a != b)) moved = 1;
      if (mode <= 0) {
        // Rotation is switched on without a motion: the stage is held at its first angle.
        angle = a;
      } else if (mode == 1) {
        angle += sp;
        // Jumps back to the first angle instead of turning round: from 0 to 90, an angle of 88
        // plus 5 starts again at 0.
        if (angle >= b) angle = a;
      } else if (mode == 2) {
        // A full turn without end; the second angle plays no part.
        angle += sp;
        if (angle >= 360.0f) angle -= 360.0f;
      } else if (mode == 3) {
        angle += sp * rot->vars.rot_dir;
        // With equal angles there is nothing to swing between: it turns on.
        if (a != b) {
          if (rot->vars.rot_dir > 0 && angle >= hi) {
            angle = hi;
            rot->vars.rot_dir = -1;
          } else if (rot->vars.rot_dir < 0 && angle <= lo) {
            angle = lo;
            rot->vars.rot_dir = 1;
          }
        }
      } else if (a == b) {
        angle = a;
      } else {
        float& p = rot->vars.swing;
        // Turns degrees into a share of the swing: between 0 and 90, a step of 4.5 degrees adds
        // 0.05.
        p += sp / std::fabs(b - a) * rot->vars.rot_dir;
        // p may pass 1 or 0 by part of a step. Testing the direction too keeps it from turning
        // twice, and the sine below keeps the angle between lo and hi even then.
        if (rot->vars.rot_dir > 0 && p >= 1.0f) {
          rot->vars.rot_dir = -1;
        } else if (rot->vars.rot_dir < 0 && p <= 0.0f) {
          rot->vars.rot_dir = 1;
        }
        angle = lo + (hi - lo) * (0.5f + 0.5f * std::sin((2.0f * p - 1.0f) * kHalfPi));
      }
    }

    if (alpha->alpha.throb_on) {
      char wrapped = 0;
      // With level equal to throb_min the result is the same whatever the phase, so such a throb
      // asks for no new frames.
      if (alpha->alpha.throb_speed * alpha->alpha.throb_mult * step != 0.0f &&
          alpha->alpha.level != alpha->alpha.throb_min) {
        moved = 1;
      }
      const float k = EngMiscThrobEffect(&alpha->vars.alpha.throb_phase,
                                         alpha->alpha.throb_speed * step * alpha->alpha.throb_mult, &wrapped);
      // Spreads the effect between throb_min and level: with 0.4 and 1, a k of 0.5 gives 0.7.
      alpha->vars.alpha.throb_level = (alpha->alpha.level - alpha->alpha.throb_min) * k + alpha->alpha.throb_min;
      // The new corner is copied into the drawn area by the next tick, since the position block of
      // this one has already run.
      if (wrapped && pos->pos.trans_type == 4) DrawRandomPosition(pos);
    }

    if (tc->tc_move) {
      TexCoords& c = tc->vars.tc;
      float* start[2] = {&c.s0, &c.t0};
      float* end[2] = {&c.s1, &c.t1};
      const float speed[2] = {tc->tc_speed.x, tc->tc_speed.y};
      const float tile[2] = {tc->tc_tile.x, tc->tc_tile.y};
      const float base_start[2] = {tc->tc_base.s0, tc->tc_base.t0};
      const float base_end[2] = {tc->tc_base.s1, tc->tc_base.t1};
      for (int axis = 0; axis < 2; ++axis) {
        // An axis without speed keeps its coordinates, so a picture can scroll in one direction
        // only.
        if (speed[axis] == 0.0f) continue;
        moved = 1;
        *start[axis] += speed[axis] * step * tile[axis];
        // The far edge is worked out from the near one instead of being moved as well, so rounding
        // cannot change the size of the window. With a tile of 2, 0.98 plus 0.05 wraps to 0.03 and
        // the end becomes 2.03. A jump by a whole texture does not show where the texture repeats.
        if (tc->tc_default) {
          if (*start[axis] >= 1.0f) {
            *start[axis] -= 1.0f;
          } else if (*start[axis] < 0.0f) {
            *start[axis] += 1.0f;
          }
          *end[axis] = *start[axis] + tile[axis];
        } else {
          *end[axis] = *start[axis] + (base_end[axis] - base_start[axis]) * tile[axis];
          if (*start[axis] > base_end[axis]) {
            *start[axis] = base_start[axis];
            *end[axis] = base_end[axis];
          }
        }
      }
    }
  }
  // A picture at rest is not redrawn by the idle main loop; one that moves
  // asks for its frames.
  if (moved) change_count_++;
  if (moved && eng_main_program) eng_main_program->RenderNeeded();
  return moved;
}

float EngPicture::GetStageAlpha(eint set, float factor) {
  // The set index and its cur_stage must be valid, as neither is checked here; DrawSet checks both
  // before it calls.
  EngPictureSet& s = sets[static_cast<size_t>(set)];
  EngPictureStage* a = GroupOwner(s, ENG_PICTURE_LOCK_ALPHA);
  // A set with a single stage has no turns, so its times are ignored and it does not fade.
  if (s.stages.size() >= 2) {
    const int v = s.vars.skip_long_times ? 1 : 0;
    const float fade_in = a->vars.alpha.times[0][v];
    const float fade_out = a->vars.alpha.times[1][v];
    const float off = a->vars.alpha.times[3][v];
    const float total = a->vars.alpha.total[v];
    // Subtracted in double and only then narrowed, so small steps are not lost once the clock has
    // run for long.
    const float elapsed = static_cast<float>(eng_main_current_time - s.vars.start_time);
    if (fade_in > 0.0f && elapsed < fade_in) factor *= elapsed / fade_in;
    // The fade-out ends where the off time starts; the hold time is what lies between the fades.
    // With times of 1, 2, 5 and 1 the total is 9: the fade-out runs from 6 to 8, gives 0.5 at 7,
    // and the stage is dark from 8 to 9.
    const float out_end = total - off;
    if (fade_out > 0.0f && elapsed >= out_end - fade_out && elapsed < out_end) {
      factor *= 1.0f - (elapsed - (out_end - fade_out)) / fade_out;
    }
    if (off > 0.0f && elapsed >= out_end) factor = 0.0f;
  }
  const float throb = a->alpha.throb_on ? a->vars.alpha.throb_level : 1.0f;
  return a->alpha.level * throb * factor;
}

// ---------------------------------------------------------------------------
// Loading

static double RequiredNumber(const json::Object& object, const char* name) {
  const json::Number& n = object[name];
  return n.Value();
}

static void ReadStage(const json::Object& o, EngPictureStage* st, eint num_textures, char from_layer) {
  const double tex = RequiredNumber(o, "TexNum");
  st->tex_num = static_cast<eint>(EngMathRound(static_cast<float>(tex)));
  // The textures must be loaded before the stages for this test to work. An unknown number becomes
  // -1, which DrawSet passes over, so a bad stage stays blank and does not fail the load.
  if (st->tex_num < -1 || st->tex_num >= num_textures) st->tex_num = -1;
  // A layer has just one stage, so locks and fade times would have no effect and are not read.
  if (!from_layer) {
    EngInt8 locks[4] = {0, 0, 0, 0};
    EngJsonReadNumbersFromObject(o, "Locks", &locks[0], &locks[1], &locks[2], &locks[3], nullptr);
    for (int i = 0; i < 4; ++i) st->locks[i] = locks[i];
  }
  EngJsonGetDimensionFromObject(o, "Main Area", &st->pos.main_area);
  EngUInt8 trans = 0;
  EngJsonGetEUInt8FromObjectElement(o, "Trans Type", &trans, 1);
  if (trans > 4) {
    DebugErrorAlt("EngPicture::LoadFromFile", "Invalid trans type %d.", trans);
    // An unknown type is reported and the stage then stands still at its main area; the load goes
    // on.
    trans = 0;
  }
  st->pos.trans_type = trans;
  EngJsonReadNumbersFromObject(o, "Trans Speeds", &st->pos.trans_speed[0], &st->pos.trans_speed[1], nullptr,
                               static_cast<float*>(nullptr));
  EngJsonGetDimensionFromObject(o, "Trans End Area", &st->pos.trans_end_area);
  if (EngJsonDoesElementExistInObject(o, "Trans Random Area", 0)) {
    EngJsonGetDimensionFromObject(o, "Trans Random Area", &st->pos.random_area);
  }
  EngInt8 rot_on = 0, rot_mode = 0;
  EngJsonReadNumbersFromObject(o, "RotFlags", &rot_on, &rot_mode, nullptr, nullptr, nullptr);
  st->rot_on = rot_on;
  st->rot_mode = rot_mode;
  EngJsonReadNumbersFromObject(o, "RotValues", &st->rot_values[0], &st->rot_values[1], &st->rot_values[2],
                               &st->rot_values[3]);
  EngUInt8 show = 0;
  EngJsonGetEUInt8FromObjectElement(o, "Show", &show, 1);
  st->alpha.show = static_cast<char>(show);
  st->alpha.level = static_cast<float>(RequiredNumber(o, "Alpha Level"));
  EngJsonGetEInt8FromObjectElement(o, "Alpha Blend Type", &st->alpha.blend_type, 1);
  if (!from_layer) {
    EngJsonReadNumbersFromObject(o, "Alpha Times", &st->alpha.times[0], &st->alpha.times[1], &st->alpha.times[2],
                                 &st->alpha.times[3]);
  }
  st->alpha.throb_on = static_cast<char>(EngJsonNumberToInt32(RequiredNumber(o, "Alpha Throb On")));
  st->alpha.throb_min = static_cast<float>(RequiredNumber(o, "Alpha Throb Min Level"));
  st->alpha.throb_speed = static_cast<float>(RequiredNumber(o, "Alpha Throb Speed"));
  st->alpha.throb_mult = static_cast<float>(RequiredNumber(o, "Alpha Throb Mult"));
  EngUInt8 tc_default = 0, tc_move = 0;
  EngJsonGetEUInt8FromObjectElement(o, "TC Default", &tc_default, 1);
  st->tc_default = static_cast<char>(tc_default);
  EngJsonReadNumbersFromObject(o, "TC TC", &st->tc_base.s0, &st->tc_base.t0, &st->tc_base.s1, &st->tc_base.t1);
  EngJsonGetVector2dFromObject(o, "TC Tile", &st->tc_tile);
  EngJsonGetEUInt8FromObjectElement(o, "TC Move", &tc_move, 1);
  st->tc_move = static_cast<char>(tc_move);
  EngJsonGetVector2dFromObject(o, "TC Speed", &st->tc_speed);
}

void EngPicture::InitStage(EngPictureStage* st) {
  // Clearing the bytes is possible because a stage holds plain values only. It also starts swing
  // at 0, which ResetStageVars does not set.
  memset(st, 0, sizeof(*st));
  st->check = ENG_PICTURE_STAGE_CHECK;
  // Until ReadStage fills it in, the stage has no texture and covers the whole draw area.
  st->tex_num = -1;
  st->pos.main_area = Dimension{0.0f, 0.0f, 1.0f, 1.0f};
}

void EngPicture::NewSet(EngPictureSet* s, const ENG_CHAR* name, eint index, const char* default_format) {
  s->check = ENG_PICTURE_SET_CHECK;
  if (name && name[0]) {
    EngSafeStrcpy(s->name, name, sizeof(s->name));
  } else {
    // Unnamed sets are numbered from 0, so the third one of a layer file is called "Layer 2".
    snprintf(s->name, sizeof(s->name), default_format, index);
  }
  s->stages.clear();
  s->vars.cur_stage = 0;
  s->vars.start_time = eng_main_current_time;
  s->vars.skip_long_times = 0;
}

char EngPicture::AppendTexture(const ENG_CHAR* path, const ENG_CHAR* filename) {
  const size_t size = sizeof(EngPictureTexture) * static_cast<size_t>(num_textures + 1);
  EngPictureTexture* grown = static_cast<EngPictureTexture*>(
      textures ? EngRealloc(textures, size, "EngPicture textures") : EngMalloc(size, "EngPicture textures", 1));
  if (!grown) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (realloc)");
    // Drops the whole description, not just the new entry, so the caller can return 0 without
    // cleaning up.
    FreeDescription();
    return 0;
  }
  textures = grown;
  EngPictureTexture& t = textures[num_textures++];
  // Clears the texture pointer above all: CreateGraphics and FreeDescription take a pointer that
  // is not null for an object they own.
  memset(&t, 0, sizeof(t));
  EngSafeStrcpy(t.path, path, sizeof(t.path));
  EngSafeStrcpy(t.filename, filename, sizeof(t.filename));
  return 1;
}

// Replaces whatever was loaded before, even when it fails. The image files are not touched here;
// CreateGraphics must follow before anything can be drawn.
char EngPicture::LoadFromFile(const ENG_CHAR* dir, const ENG_CHAR* name, char add_extension, char silent) {
  DestroyGraphics();
  Init();
  if (!name || !name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return 0;
  }
  char path[1024];
  int n = 0;
  if (dir) {
    n = snprintf(path, sizeof(path), "%s/%s%s", dir, name, add_extension ? ".ttx" : "");
  } else {
    n = snprintf(path, sizeof(path), "%s%s", name, add_extension ? ".ttx" : "");
  }
  // snprintf answers the length it needed, so a value of the buffer size or more means that the
  // path was cut off.
  if (n < 0 || n >= static_cast<int>(sizeof(path))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Path too long <%s>", name);
    return 0;
  }
  // The folder of the file becomes the default folder of its textures. Without dir the earlier
  // folder stays in use.
  if (dir && !SetPath(dir)) return 0;
  if (!EngFileExists(path, 0)) {
    if (!silent) DebugErrorAlt(__PRETTY_FUNCTION__, "File not found <%s>", path);
    FreeDescription();
    return 0;
  }
  json::Object root;
  if (!EngJsonReadObjectFromFile(&root, path)) {
    FreeDescription();
    return 0;
  }
  const bool has_sets = EngJsonDoesElementExistInObject(root, "Sets", 0);
  const bool has_layers = EngJsonDoesElementExistInObject(root, "Layers", 0);
  if (!has_sets && !has_layers) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Needed elements not found file [%s]", name);
    return 0;
  }
  try {
    // "Draw Area" may be left out: the whole 640 x 480 screen (set by Init).
    if (EngJsonDoesElementExistInObject(root, "Draw Area", 0)) {
      EngJsonGetDimensionFromObject(root, "Draw Area", &draw_area);
    }
    // Comes before the sets because ReadStage checks texture numbers against the count reached
    // here. Without this list, stages end up with no texture.
    if (EngJsonDoesElementExistInObject(root, "Textures", 0)) {
      const json::Array& list = root["Textures"];
      for (json::Array::const_iterator it = list.Begin(); it != list.End(); ++it) {
        const json::Object& t = *it;
        const json::String& tpath = t["Path"];
        const json::String& tname = t["Filename"];
        if (!AppendTexture(tpath.Value().c_str(), tname.Value().c_str())) return 0;
      }
    }
    // "Sets" wins when the file has both.
    const json::Array& list = root[has_sets ? "Sets" : "Layers"];
    eint index = 0;
    for (json::Array::const_iterator it = list.Begin(); it != list.End(); ++it, ++index) {
      const json::Object& so = *it;
      sets.emplace_back();
      // This reference is good only until the next emplace_back, which may move the sets; it is
      // not kept beyond this pass.
      EngPictureSet& s = sets.back();
      const json::String& set_name = so["Name"];
      NewSet(&s, set_name.Value().c_str(), index, has_sets ? "Set %d" : "Layer %d");
      if (has_sets) {
        const json::Array& stages = so["Stages"];
        for (json::Array::const_iterator st = stages.Begin(); st != stages.End(); ++st) {
          s.stages.emplace_back();
          EngPictureStage& stage = s.stages.back();
          InitStage(&stage);
          ReadStage(*st, &stage, num_textures, 0);
          ResetStageVars(&stage);
        }
      } else {
        // A layer is stored as a set of one stage, so ticking and drawing need no separate case
        // for it.
        s.stages.emplace_back();
        EngPictureStage& stage = s.stages.back();
        InitStage(&stage);
        ReadStage(so, &stage, num_textures, 1);
        ResetStageVars(&stage);
      }
    }
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    // Textures and sets read before the error are dropped, so no half-loaded picture is left to
    // draw.
    FreeDescription();
    return 0;
  }
  // Fills in the values that only a tick works out. A throbbing stage would otherwise be drawn
  // with the throb level of 0 from the reset, and so not be seen, until the first regular tick.
  Tick(1.0f);
  return 1;
}

// ---------------------------------------------------------------------------
// Graphics

static bool NameWantsAlpha(const char* name) {
  const size_t n = strlen(name);
  // Asks for at least one character before the extension: "a.png" passes, ".png" alone does not.
  if (n < 5) return false;
  return strcasecmp(name + n - 4, ".png") == 0 || strcasecmp(name + n - 4, ".tga") == 0;
}

// A texture that fails does not stop the others. The answer is then 0, but those that did load
// stay and are drawn.
char EngPicture::CreateGraphics() {
  change_count_++;
  if (num_textures == 0) return 1;
  if (!textures) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No textures");
    return 0;
  }
  if (graphics_created) DebugErrorAlt(__PRETTY_FUNCTION__, "Graphics already created (continuing...)");
  bool failed = false;
  for (eint i = 0; i < num_textures; ++i) {
    EngPictureTexture& t = textures[i];
    if (!t.filename[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No texture filename");
      failed = true;
      continue;
    }
    // Only textures that a shown stage uses are loaded.
    bool used = false;
    for (EngPictureSet& s : sets) {
      for (size_t n = 0; n < s.stages.size() && !used; ++n) {
        const EngPictureStage& st = s.stages[n];
        if (st.tex_num != i) continue;
        // Follows the same rule as GroupOwner, since DrawSet takes show from the alpha owner. A
        // stage hidden now and shown later has no texture until CreateGraphics runs again.
        const EngPictureStage& shown = (n != 0 && s.stages.size() >= 2 && st.locks[ENG_PICTURE_LOCK_ALPHA])
                                           ? s.stages[0] : st;
        used = shown.alpha.show != 0;
      }
    }
    if (!used) continue;
    const char* dir = t.path[0] ? t.path : folder;
    char full[1024];
    if (ep_texture_file_hook) {
      full[0] = 0;
      // The hook decides the full path by itself and may be given a null folder. An empty result
      // counts as a failure, like an answer of 0.
      if (!ep_texture_file_hook(dir, t.filename, full, sizeof(full)) || !full[0]) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "No file returned for <%s>", t.filename);
        failed = true;
        continue;
      }
    } else if (dir && dir[0]) {
      snprintf(full, sizeof(full), "%s/%s", dir, t.filename);
    } else {
      EngSafeStrcpy(full, t.filename, sizeof(full));
    }
    if (!EngFileExists(full, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "File not found: <%s>", full);
      failed = true;
      continue;
    }
    // A repeated call loads into the existing object and so does not leak it.
    if (!t.texture) t.texture = new EngTexture("EngPicture");
    t.texture->LoadFromFile(full, NameWantsAlpha(t.filename) ? 1 : 0, 2);
    if (!t.texture->IsOk()) failed = true;
  }
  // Set even after failures, because DestroyGraphics does nothing without it and would leave the
  // textures that were made.
  graphics_created = 1;
  return failed ? 0 : 1;
}

void EngPicture::DestroyGraphics() {
  change_count_++;
  if (!graphics_created) return;
  for (eint i = 0; textures && i < num_textures; ++i) {
    if (textures[i].texture) {
      textures[i].texture->Destroy();
      delete textures[i].texture;
      // The entry keeps its file name, so CreateGraphics can load the texture again later.
      textures[i].texture = nullptr;
    }
  }
  graphics_created = 0;
}

void EngPicture::Draw() { DrawWithAlpha(1.0f); }

void EngPicture::DrawWithAlpha(float factor) {
  // Sets are drawn in file order, so later ones come out on top of earlier ones.
  for (eint i = 0; i < GetNumSets(); ++i) DrawSet(i, factor);
}

void EngPicture::DrawSet(eint set, float factor) {
  if (!eng_main_device) return;
  EngPictureSet* s = FindSet(set);
  if (!s) return;
  if (s->vars.cur_stage < 0 || s->vars.cur_stage >= static_cast<eint>(s->stages.size())) return;
  EngPictureStage& cur = s->stages[static_cast<size_t>(s->vars.cur_stage)];
  EngPictureStage* pos = GroupOwner(*s, ENG_PICTURE_LOCK_POS);
  EngPictureStage* alpha = GroupOwner(*s, ENG_PICTURE_LOCK_ALPHA);
  // The texture is the current stage's own even when position and alpha are borrowed from the
  // first stage.
  if (cur.tex_num < 0 || cur.tex_num >= num_textures || !textures) return;
  if (!alpha->alpha.show) return;
  EngTexture* tex = textures[cur.tex_num].texture;
  if (!tex || !tex->IsOk()) return;
  // A stage without a move is drawn straight from its description, so a changed main_area shows
  // without a reset.
  const Dimension area = pos->pos.trans_type > 0 ? pos->vars.pos.area : pos->pos.main_area;
  // Written as a negated test so that a size that is not a number is refused as well.
  if (!(area.width > 0.0f) || !(area.height > 0.0f)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No pos.");
    return;
  }
  DrawSet_GL(*s, cur, area, GetStageAlpha(set, factor));
}
