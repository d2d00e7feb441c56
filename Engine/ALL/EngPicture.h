// EngPicture: a layered, animated 2D picture described by a JSON file
// (".ttx"). Each set is a layer showing one of its stages at a time, stepping
// through the stages on the engine clock; a stage draws one texture into a
// part of the draw area and can move, spin, fade, throb and scroll it. Drawn
// in ratioed coordinates. Main thread only.
#pragma once

#include <vector>

#include "EngMath.h"
#include "EngTexture.h"
#include "EngTypes.h"

struct EngPictureTexture {
  char path[512];     // the texture's own folder; empty: the picture's folder
  char filename[64];
  EngTexture* texture;  // owned, null until CreateGraphics
};

struct EngPictureStagePos {
  Dimension main_area;  // fractions of the draw area
  EngUInt8 trans_type;  // 0 none, 1 loop, 2 ping-pong, 3 eased ping-pong, 4 random
  float trans_speed[2];
  Dimension trans_end_area;
  Dimension random_area;
};

struct EngPictureStageAlpha {
  char show;
  float times[4];  // fade-in, fade-out, hold, off
  float level;
  EngInt8 blend_type;
  char throb_on;
  float throb_min;
  float throb_speed;
  float throb_mult;
};

struct EngPictureStagePosVars {
  float t;
  EngInt8 dir;
  Dimension area;
  float random_x, random_y;
};

struct EngPictureStageAlphaVars {
  float total[2];     // normal, short
  float times[4][2];  // each time, normal and short
  float throb_level;
  float throb_phase;
};

struct EngPictureStageVars {
  EngPictureStagePosVars pos;
  float angle;
  float swing;
  EngInt8 rot_dir;
  EngPictureStageAlphaVars alpha;
  TexCoords tc;
};

enum {
  ENG_PICTURE_LOCK_POS = 0,
  ENG_PICTURE_LOCK_ROT = 1,
  ENG_PICTURE_LOCK_ALPHA = 2,
  ENG_PICTURE_LOCK_TC = 3,
  ENG_PICTURE_SET_CHECK = 101,
  ENG_PICTURE_STAGE_CHECK = 102,
};

struct EngPictureStage {
  EngUInt8 check;
  eint tex_num;
  char locks[4];
  EngPictureStagePos pos;
  char rot_on;
  EngInt8 rot_mode;
  float rot_values[4];  // first angle, second angle, speed, multiplier (degrees)
  EngPictureStageAlpha alpha;
  char tc_default;
  TexCoords tc_base;
  Vector2d tc_tile;
  char tc_move;
  Vector2d tc_speed;
  EngPictureStageVars vars;
};

struct EngPictureSetVars {
  eint cur_stage;
  double start_time;
  char skip_long_times;
};

struct EngPictureSet {
  EngUInt8 check;
  char name[32];
  std::vector<EngPictureStage> stages;
  EngPictureSetVars vars;
};

typedef char (*EngPictureTextureFileOverwriteCB)(const ENG_CHAR* folder, const ENG_CHAR* filename, ENG_CHAR* out,
                                                 EngInt32 out_size);
void EngPicture_SetTextureFileOverwriteCB(EngPictureTextureFileOverwriteCB hook);

// The device blend factors (OpenGL) of a stage's blend type; 0 for types that
// set none (0 or below, and the invalid 20).
char EngPictureGetBlendFactors(int type, int* source, int* destination);

// The short variant of a stage time: itself up to 5 s, 5 up to 10 s, else 0.5.
float EngPictureShortTime(float t);

class EngPicture {
 public:
  EngPicture();
  ~EngPicture();
  EngPicture(const EngPicture&) = delete;
  EngPicture& operator=(const EngPicture&) = delete;

  void Init();
  char LoadFromFile(const ENG_CHAR* folder, const ENG_CHAR* name, char add_extension, char silent);
  char CreateGraphics();
  void DestroyGraphics();
  void Destroy();
  char SetPath(const ENG_CHAR* folder);
  const ENG_CHAR* GetPath() const { return folder; }

  // Advances every set by frames x the frame duration. Answers 1, and asks
  // the main loop for a frame, when anything of the picture moves (stages
  // taking turns, a move, a spin, a throb or a scroll); 0 for a still picture.
  char Tick(float frames);
  void Draw();
  void DrawWithAlpha(float factor);
  void DrawSet(eint set, float factor);

  void SetDrawArea(float x, float y, float width, float height);
  void SetDrawArea(const Dimension* area);
  const Dimension* GetDrawArea() const { return &draw_area; }

  eint GetNumSets() const { return static_cast<eint>(sets.size()); }
  eint GetNumTextures() const { return textures ? num_textures : 0; }
  EngPictureSet* GetSet(eint set);
  EngPictureStage* GetStage(eint set, eint stage);
  EngPictureStageVars* GetStageVars(eint set, eint stage);
  eint GetNumStages(eint set);
  EngPictureTexture* GetTexture(eint tex);
  EngPictureSetVars* GetSetVars(eint set);
  void SetCurrentStageInSet(eint set, eint stage);
  void ResetStageVars(EngPictureStage* stage);
  void ResetTextureCoordinates(eint set, eint stage);
  void DebugSetSkipLongTimes(eint set, char skip);

  // The alpha a stage of a set is drawn with (before the caller's factor is
  // applied): level x throb x fades. Also used by drawing.
  float GetStageAlpha(eint set, float factor);

  // Counts the changes of what the picture draws: a move found by Tick, a new
  // draw area, loading, the graphics made or freed, and every hand-out of a
  // set, stage or texture for writing. A copy of the drawn picture is good
  // while the count holds.
  EngUInt32 GetChangeCount() const { return change_count_; }

 private:
  void FreeDescription();
  EngPictureSet* FindSet(eint set);  // GetSet without counting a change
  char AppendTexture(const ENG_CHAR* path, const ENG_CHAR* filename);
  void InitStage(EngPictureStage* stage);
  void NewSet(EngPictureSet* set, const ENG_CHAR* name, eint index, const char* default_format);
  // The stage that owns a group's values for the current stage of a set.
  EngPictureStage* GroupOwner(EngPictureSet& set, int group);
  void DrawRandomPosition(EngPictureStage* stage);
  char DrawSet_GL(EngPictureSet& set, EngPictureStage& stage, const Dimension& area, float alpha);

  ENG_CHAR* folder;
  char graphics_created;
  EngPictureTexture* textures;
  eint num_textures;
  std::vector<EngPictureSet> sets;
  Dimension draw_area;
  EngUInt32 change_count_ = 0;
};
