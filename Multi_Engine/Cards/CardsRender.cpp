// Card rendering: textured card quads (two-sided while turning), piles with
// the deck-side model, empty places and shadows, through the fixed-function
// device, one by one or gathered in a batch drawn from the card atlas.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "Cards.h"
#include "CardsAtlas.h"
#include "EngDebug.h"

void Cards::RenderResetVars() {
  shadow_x_ = shadow_y_ = 0;
  shadow_alpha_ = 0.5f;
  shadow_alpha_byte_ = 127;
  all_face_ = 0;
  side_colour_on_ = 0;
  side_colour_[0] = side_colour_[1] = side_colour_[2] = 1;
  turn_matrix_.SetRotateXMatrix(3.14159265f);
  selected_cb_ = nullptr;
  selected_context_ = nullptr;
}

void Cards::SetShadowOffsetAndAlpha(float x, float y, float alpha) {
  shadow_x_ = x;
  shadow_y_ = y;
  shadow_alpha_ = alpha;
  shadow_alpha_byte_ = static_cast<EngUInt8>(alpha * 255);
}

void Cards::SetRenderSelectedCardExtraCB(CARDS_RENDER_SELECTED_CB cb, void* context) {
  selected_cb_ = cb;
  selected_context_ = context;
}

void Cards::RenderSetDeckSideExtraColour(float r, float g, float b) {
  side_colour_on_ = 1;
  side_colour_[0] = r;
  side_colour_[1] = g;
  side_colour_[2] = b;
}

void Cards::PrepareToRender() {
  if (!use_3d_models_ && tex_alpha_flag_ && eng_main_device) eng_main_device->EnableBlendingType(0);
}

void Cards::RestoreAfterRendering() {
  if (!use_3d_models_ && tex_alpha_flag_ && eng_main_device) eng_main_device->DisableBlending();
}

void Cards::RenderGetCardMatrixForDrawing(CardGroup* group, Card* card, EngMatrix* out) {
  if (!card || !out) return;
  if (group) {
    *out = *group->GetMatrix();
  } else {
    out->SetIdentityMatrix();
  }
  out->PreMultiplyByMatrix(card->GetMatrix());
}

void Cards::DrawCardFace(int n) {
  if (one_sheet_) {
    UpdateCardTextureCoordinatesForOneTexForAllCards(n);
    sheet_.Draw();
    return;
  }
  if (n >= 0 && n < CARDS_NUM_FACE_TEXTURES) faces_[n].Draw();
}

void Cards::DrawCardBack() { back_.DrawPart(1, 1, 0, 0); }

void Cards::DrawCardShadow() { shadow_.DrawPart(1, 1, 0, 0); }

// Face and back quads are wound opposite ways. A card lying still shows one
// of them with culling off; a turning card draws both with culling on, the
// face wound clockwise and the turned back anticlockwise as seen from the
// side it faces, so that each shows only while it faces the viewer.
void Cards::RenderCard(CardGroup* group, int /*index*/, Card* card) {
  if (!card || card->IsHidden() || !eng_main_device) return;
  if (batching_) {
    BatchCard(group, card, nullptr);
    return;
  }
  EngMatrix m;
  RenderGetCardMatrixForDrawing(group, card, &m);
  const GLboolean cull_was_on = glIsEnabled(GL_CULL_FACE);
  GLint front_was = GL_CCW;
  glGetIntegerv(GL_FRONT_FACE, &front_was);
  if (card->IsTwoSided()) {
    // The back faces the other way: a half turn about the card's y axis.
    EngMatrix turned;
    turned.SetRotateYMatrix(3.14159265f);
    turned.MultiplyByMatrix(&m);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (card->IsFaceUp()) {
      glFrontFace(GL_CCW);
      eng_main_device->SetTransformMatrix(&turned);
      DrawCardBack();
      glFrontFace(GL_CW);
      eng_main_device->SetTransformMatrix(&m);
      DrawCardFace(card->GetTextureNumber());
    } else {
      glFrontFace(GL_CW);
      eng_main_device->SetTransformMatrix(&m);
      DrawCardFace(card->GetTextureNumber());
      glFrontFace(GL_CCW);
      eng_main_device->SetTransformMatrix(&turned);
      DrawCardBack();
      eng_main_device->SetTransformMatrix(&m);
    }
  } else {
    glDisable(GL_CULL_FACE);
    eng_main_device->SetTransformMatrix(&m);
    const bool show_face = card->IsFaceUp() ? all_face_ != -1 : all_face_ == 1;
    if (show_face) {
      DrawCardFace(card->GetTextureNumber());
    } else {
      DrawCardBack();
    }
  }
  glFrontFace(static_cast<GLenum>(front_was));
  if (cull_was_on) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (card->IsSelected() && selected_cb_) selected_cb_(card, selected_context_);
}

void Cards::RenderCardUnder(CardGroup* group, int index, Card* card, Card* next) {
  if (batching_) {
    if (card && !card->IsHidden()) BatchCard(group, card, next && !next->IsHidden() ? next : nullptr);
    return;
  }
  RenderCard(group, index, card);
}

void Cards::RenderCardGroup(CardGroup* group) {
  if (!group) return;
  if (group->GetAlignType() == CARDS_ALIGN_STACK) {
    RenderStackedGroup(group);
    return;
  }
  const int n = group->GetNumCards();
  if (n == 0) {
    if (group->GetDrawSpace()) RenderCardGroupSpace(group);
    return;
  }
  for (int i = 0; i < n; i++) RenderCardUnder(group, i, group->GetCard(i), i + 1 < n ? group->GetCard(i + 1) : nullptr);
}

void Cards::RenderCardGroupSubset(CardGroup* group, int first, int last) {
  if (!group) return;
  if (group->GetAlignType() == CARDS_ALIGN_STACK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Called on a stacked group");
    return;
  }
  if (group->GetNumCards() == 0) {
    if (first == 0 && group->GetDrawSpace()) RenderCardGroupSpace(group);
    return;
  }
  for (int i = first; i <= last; i++) {
    RenderCardUnder(group, i, group->GetCard(i), i + 1 <= last ? group->GetCard(i + 1) : nullptr);
  }
}

void Cards::RenderStackedGroup(CardGroup* group) {
  const int n = group->GetNumCards();
  if (n >= 3) {
    // The side covers every card below the top one.
    group->SetNumCardsRaw(n - 1);
    group->UpdateStackHeight();
    RenderGroupStackSide(group);
    group->SetNumCardsRaw(n);
    group->UpdateStackHeight();
    RenderCardUnder(group, n - 2, group->GetCard(n - 2), group->GetCard(n - 1));
    RenderCardUnder(group, n - 1, group->GetCard(n - 1), nullptr);
  } else if (n == 2) {
    RenderCardUnder(group, 0, group->GetCard(0), group->GetCard(1));
    RenderCardUnder(group, 1, group->GetCard(1), nullptr);
  } else if (n == 1) {
    RenderCardUnder(group, 0, group->GetCard(0), nullptr);
  } else if (group->GetDrawSpace()) {
    RenderCardGroupSpace(group);
  }
}

void Cards::RenderGroupStackSide(CardGroup* group) {
  if (!group || group->GetNumCards() < 2 || !eng_main_device) return;
  // The side lies over the cards gathered so far and under those after it.
  if (batching_) RenderFlushBatch();
  EngMatrix scale, m;
  scale.SetScaleMatrix(model_scale_.x, model_scale_.y, group->GetStackHeight());
  m = *group->GetMatrix();
  m.PreMultiplyByMatrix(&scale);
  eng_main_device->SetTransformMatrix(&m);
  DrawStackedGroupSide(group);
}

void Cards::DrawStackedGroupSide(CardGroup* /*group*/) {
  if (!deck_side_.IsOk()) return;
  if (side_colour_on_) glColor4f(side_colour_[0], side_colour_[1], side_colour_[2], 1);
  deck_side_.Render();
  if (side_colour_on_) glColor4f(1, 1, 1, 1);
}

void Cards::RenderCardGroupSpace(CardGroup* group) {
  if (!group) return;
  const Vector3d* p = group->GetPos();
  RenderCardModelOrTex(group->GetSpaceModelNum(), group->GetSpaceTexture(), p->x, p->y, p->z, group->GetAngle());
}

void Cards::RenderCardModelOrTex(int model, EngTexture* texture, float x, float y, float z, float angle) {
  if (use_3d_models_ && model >= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Models not implemented");
    return;
  }
  if (!texture || !texture->IsOk() || !eng_main_device) return;
  EngMatrix m, turn;
  m.SetTranslateMatrix(x, y, z);
  if (angle != 0) m.PreMultiplyByMatrix(turn.SetRotateZMatrix(angle));
  eng_main_device->SetTransformMatrix(&m);
  texture->Draw();
}

void Cards::RenderCardGroupShadow(CardGroup* group) {
  if (!group || group->GetAlignType() == CARDS_ALIGN_STACK) return;
  for (int i = 0; i < group->GetNumCards(); i++) RenderCardShadow(group, i, group->GetCard(i));
}

void Cards::RenderCardShadow(CardGroup* group, int /*index*/, Card* card) {
  if (!card || card->IsHidden() || !eng_main_device) return;
  EngMatrix m;
  RenderGetCardMatrixForDrawing(group, card, &m);
  eng_main_device->SetTransformMatrix(&m);
  DrawCardShadow();
}

// ---------------------------------------------------------------------------
// The batch

namespace {

// The part of a card's rectangle (u, v in card widths and heights from its
// centre, -0.5 to 0.5) that a card of the same size lying flat on it at
// (du, dv) in this card's units, turned by angle, surely hides: the largest
// centred rectangle inside the covering card's opaque inner part, clipped to
// just inside this card. 0 when it hides too little to matter.
char HiddenPart(float du, float dv, float angle, float aspect, float* u0, float* v0, float* u1, float* v1) {
  // Half sizes of the opaque inner part, in this card's widths (a) and heights (b).
  const float a = 0.5f - CardsAtlas::kOpaqueInset, b = 0.5f - CardsAtlas::kOpaqueInset;
  // In table units (width 1, height aspect) the turn is a true rotation.
  const float c = fabsf(cosf(angle)), s = fabsf(sinf(angle));
  const float det = c * c - s * s;
  if (det < 0.5f) return 0;
  const float at = a, bt = b * aspect;
  const float ut = (at * c - bt * s) / det, vt = (bt * c - at * s) / det;
  if (ut <= 0.05f || vt <= 0.05f * aspect) return 0;
  // Kept a little inside the outline: the card's edges are then drawn whole,
  // as single edges from corner to corner, and cover the pixels they did.
  const float edge = 0.49f;
  *u0 = std::max(du - ut, -edge);
  *u1 = std::min(du + ut, edge);
  *v0 = std::max(dv - vt / aspect, -edge);
  *v1 = std::min(dv + vt / aspect, edge);
  return *u0 < *u1 && *v0 < *v1;
}

// A card lying flat on the table: turned about the table normal only.
bool LiesFlat(const Card* c) {
  return !c->IsTwoSided() && !c->IsScaled() && c->GetRot()->x == 0 && c->GetRot()->y == 0;
}

}  // namespace

char Cards::RenderHasBatchAtlas() { return atlas_ && atlas_->IsReady(); }

char Cards::RenderBeginBatch() {
  batching_ = 0;
  batch_xyz_.clear();
  batch_st_.clear();
  if (!eng_main_device || !atlas_ || !batch_allowed_ || use_3d_models_) return 0;
  // The atlas follows the engine's pictures (a deck or back chosen anew).
  if (atlas_->IsStale(this)) atlas_->Build(this);
  batching_ = atlas_->IsReady();
  return batching_;
}

void Cards::RenderFlushBatch() {
  if (!batch_st_.empty() && eng_main_device) {
    eng_main_device->SetTransformMatrixIdentity();
    atlas_->GetTexture()->DrawQuadBatch(batch_xyz_.data(), batch_st_.data(), static_cast<int>(batch_st_.size() / 8));
  }
  batch_xyz_.clear();
  batch_st_.clear();
}

void Cards::RenderEndBatch() {
  if (batching_) RenderFlushBatch();
  batching_ = 0;
}

void Cards::BatchQuad(const EngMatrix* m, int face, char mirrored, const float (*uv)[2]) {
  // Corners in the order of a strip: triangles 0, 1, 2 and 2, 1, 3.
  for (int k = 0; k < 4; k++) {
    const float u = uv[k][0], v = uv[k][1];
    // A turned card's back lies half a turn about the card's y axis.
    const float x = (mirrored ? -u : u) * width_, y = v * height_;
    const EngMatrix& e = *m;
    batch_xyz_.push_back(e(0, 0) * x + e(0, 1) * y + e(0, 3));
    batch_xyz_.push_back(e(1, 0) * x + e(1, 1) * y + e(1, 3));
    batch_xyz_.push_back(e(2, 0) * x + e(2, 1) * y + e(2, 3));
    float ts = 0, tt = 0;
    atlas_->GetTexCoords(face, u, v, &ts, &tt);
    batch_st_.push_back(ts);
    batch_st_.push_back(tt);
  }
}

void Cards::BatchCard(CardGroup* group, Card* card, const Card* over) {
  EngMatrix m;
  RenderGetCardMatrixForDrawing(group, card, &m);
  char show_face, mirrored = 0;
  if (card->IsTwoSided()) {
    // The side whose front faces up is the one seen from above the table.
    show_face = m(2, 2) >= 0;
    mirrored = !show_face;
  } else {
    show_face = card->IsFaceUp() ? all_face_ != -1 : all_face_ == 1;
  }
  const int face = show_face ? card->GetTextureNumber() : -1;
  // In the engine's corner order, so the two triangles split as its quads do.
  static const float kFace[4][2] = {{0.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  static const float kBack[4][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  if (show_face && (face < 0 || face >= CARDS_NUM_FACE_TEXTURES)) return;
  float hu0 = 0, hv0 = 0, hu1 = 0, hv1 = 0;
  char hidden = 0;
  if (over && atlas_->IsOpaqueInside() && width_ > 0 && height_ > 0 && LiesFlat(card) && LiesFlat(over) &&
      over->GetGroup() == card->GetGroup()) {
    Vector2d a, b;
    float aa = 0, ab = 0;
    card->GetTableCentreAndAngle(&a, &aa);
    over->GetTableCentreAndAngle(&b, &ab);
    // The covering card's centre in this card's units.
    const float c = cosf(aa), s = sinf(aa), dx = b.x - a.x, dy = b.y - a.y;
    hidden = HiddenPart((dx * c + dy * s) / width_, (-dx * s + dy * c) / height_, ab - aa, height_ / width_, &hu0,
                        &hv0, &hu1, &hv1);
  }
  if (!hidden) {
    BatchQuad(&m, face, mirrored, show_face ? kFace : kBack);
  } else {
    // What may show is the ring between the card's outline and the hidden
    // part: four quads, one a side, each from an outer edge (left whole, so
    // the card's outline is drawn as before) to the hidden part's edge;
    // neighbours share whole edges, which leaves no pixel out between them.
    const float o[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float in[4][2] = {{hu0, hv0}, {hu1, hv0}, {hu1, hv1}, {hu0, hv1}};
    for (int k = 0; k < 4; k++) {
      const int n = (k + 1) % 4;
      const float quad[4][2] = {{o[k][0], o[k][1]}, {o[n][0], o[n][1]}, {in[k][0], in[k][1]}, {in[n][0], in[n][1]}};
      BatchQuad(&m, face, 0, quad);
    }
  }
  if (card->IsSelected() && selected_cb_) {
    eng_main_device->SetTransformMatrix(&m);
    selected_cb_(card, selected_context_);
  }
}
