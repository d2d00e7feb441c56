// Drawn avatars composed from one texture sheet ("PlayerIcons.png"): body,
// head, face, badge and hair, tinted with body, skin and hair colours; and
// the star and turning hourglass drawn from the first row of a caller's
// texture. Main thread only.
#pragma once

#include <vector>

#include "EngMath.h"
#include "EngTexture.h"
#include "EngTypes.h"

class PlayerIcons;

class PlayerIconsPlayer {
 public:
  explicit PlayerIconsPlayer(PlayerIcons* owner);

  void SetPosAndSize(float x, float y, float w, float h);
  void SetPos(float x, float y);
  void SetSize(float w, float h);
  // Out-of-range values are refused with "Bad parameters." (0).
  char SetHairStyle(int style);  // 0 none, 1 to 19
  char SetFaceType(int type);    // 0 none, 1 to 8
  char SetBadge(int badge);      // 0 none, 1 to 9
  char SetBodyType(int type);    // 0 none, 1 or 2
  void SetBodyColour(float r, float g, float b, float a);
  char SetSkinColour(int index, float alpha);  // 0 to 15, light to dark
  char SetHairColour(int index, float alpha);  // 0 to 23

  void Draw(EngTexture* texture) const;

  // The computed areas (layout units).
  Dimension body_area, head_area, hair_area, face_area, badge_area;
  ColourRGBA body_colour, skin_colour, hair_colour;
  int body_type = 1, hair_style = 0, face_type = 0, badge = 0;

 private:
  void ComputeAreas();
  [[maybe_unused]] PlayerIcons* owner_;
  float x_ = 0, y_ = 0, w_ = 1, h_ = 1;
};

class PlayerIcons {
 public:
  PlayerIcons() = default;
  ~PlayerIcons();
  PlayerIcons(const PlayerIcons&) = delete;
  PlayerIcons& operator=(const PlayerIcons&) = delete;

  // Appends a default player; the pointer stays valid until the next add.
  PlayerIconsPlayer* AddPlayer(int* index = nullptr);
  int GetNumPlayers() const { return static_cast<int>(players_.size()); }
  PlayerIconsPlayer* GetPlayer(int index);
  char CreateGraphics();
  void DestroyGraphics();
  void Render();

 private:
  EngTexture* texture_ = nullptr;
  std::vector<PlayerIconsPlayer> players_;
};

// The star: cell (0, 0, 0.25, 0.25) of the texture at the area, white with the alpha.
char ME_GraphicsDrawStar(EngTexture* texture, float x, float y, float w, float h, float alpha);
char ME_GraphicsDrawStar(EngTexture* texture, const Dimension* area, float alpha);
// The hourglass: cell (0.25, 0, 0.5, 0.25) centred at (x, y), turned by the
// angle when one is given, which then advances half a turn a second.
char ME_GraphicsDrawHourglass(EngTexture* texture, float x, float y, float w, float h, float* angle, float alpha);
char ME_GraphicsDrawHourglass(EngTexture* texture, const Dimension* area, float* angle, float alpha);
