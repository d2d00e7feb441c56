// The OpenGL half of EngPicture: one set's stage drawn into its draw area.
#include <GL/glew.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngPicture.h"
#include "EngWindow.h"

// Turns blend type numbers into OpenGL factor pairs and draws one stage of a picture set with
// them. DrawSet_GL takes rotation, blend type and texture coordinates from the stages GroupOwner
// returns, narrows the viewport to the draw area, draws a unit square scaled and moved into place,
// then restores the viewport. A type that yields no factors leaves both outputs untouched.
char EngPictureGetBlendFactors(int type, int* source, int* destination) {
  static const int kSecond[10] = {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE, GL_SRC_COLOR,
                                  GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
  if (type <= 0 || type == 20) return 0;
  // Both ranges index the same table: types 2 and 12 each pick GL_SRC_ALPHA as destination. Only
  // type 10 reaches the last entry.
  if (type <= 10) {
    *source = GL_SRC_ALPHA;
    *destination = kSecond[type - 1];
  } else if (type <= 19) {
    *source = GL_ONE_MINUS_DST_ALPHA;
    *destination = kSecond[type - 11];
  } else {
    *source = GL_ONE_MINUS_DST_ALPHA;
    *destination = GL_ZERO;
  }
  return 1;
}

char EngPicture::DrawSet_GL(EngPictureSet& s, EngPictureStage& cur, const Dimension& area, float alpha) {
  EngPictureStage* rot = GroupOwner(s, ENG_PICTURE_LOCK_ROT);
  EngPictureStage* alpha_owner = GroupOwner(s, ENG_PICTURE_LOCK_ALPHA);
  EngPictureStage* tc = GroupOwner(s, ENG_PICTURE_LOCK_TC);
  EngTexture* tex = textures[cur.tex_num].texture;
  tex->SetAlphaLevel(alpha);
  tex->SetTextureCoordinates(&tc->vars.tc);

  const int blend = alpha_owner->alpha.blend_type;
  if (blend > 0) {
    int source = 0, destination = 0;
    if (EngPictureGetBlendFactors(blend, &source, &destination)) {
      eng_main_device->EnableSpecificBlending(source, destination);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid blend num");
    }
  }

  // The normalised coordinates -1 to 1 span the draw area.
  const bool full = eng_main_device->IsViewportFullScreen();
  EngDeviceViewport saved;
  eng_main_device->GetCurrentViewport(&saved);
  if (full) {
    eng_main_device->SetViewportToSizeRatioed(&draw_area);
  } else {
    const float W = static_cast<float>(eng_main_window_width), H = static_cast<float>(eng_main_window_height);
    // Places the draw area inside the current viewport: x 100 at ratio 1, in a viewport 400 wide
    // at 50 of an 800 window, gives 100 * 0.5 + 50 = 100.
    const float x = draw_area.x * eng_main_window_x_ratio * (saved.width / W) + saved.x;
    const float y = draw_area.y * eng_main_window_y_ratio * (saved.height / H) + saved.y;
    const float w = saved.width / W * eng_main_window_x_ratio * draw_area.width;
    const float h = saved.height / H * eng_main_window_y_ratio * draw_area.height;
    eng_main_device->SetViewportToSize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                       static_cast<int>(h));
  }

  EngMatrix m, q;
  // Doubled because the span from -1 to 1 is 2 wide. Scaling and turning come before the move,
  // while the square is still centred on the origin.
  m.SetScaleMatrix(2.0f * area.width, 2.0f * area.height, 1.0f);
  if (rot->rot_on) {
    q.SetRotateZMatrix(rot->vars.angle * -0.017453292f);
    m.MultiplyByMatrix(&q);
  }
  // Moves the centre, with y negated so that area.y counts down from the top: y 0 and height 0.5
  // give 0.5, covering 1 to 0.
  q.SetTranslateMatrix(2.0f * area.x - 1.0f + area.width, -(2.0f * area.y - 1.0f + area.height), 0.0f);
  m.MultiplyByMatrix(&q);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Replaces the caller's model transform rather than adding to it; the pop below brings it back.
  glLoadMatrixf(m.e);
  tex->PositionPure(-0.5f, -0.5f, 1.0f, 1.0f);
  tex->DrawPure();
  glPopMatrix();

  if (full) {
    eng_main_device->SetViewportFullScreen();
  } else {
    eng_main_device->SetViewportToViewportStruct(&saved);
  }
  if (blend > 0) eng_main_device->DisableBlending();
  return 1;
}
