// Card rendering: textured card quads (two-sided while turning), piles with
// the deck-side model, empty places and shadows, through the fixed-function
// device.
#include <GL/glew.h>

#include "Cards.h"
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

void Cards::RenderCard(CardGroup* group, int /*index*/, Card* card) {
  if (!card || card->IsHidden() || !eng_main_device) return;
  EngMatrix m;
  RenderGetCardMatrixForDrawing(group, card, &m);
  if (card->IsTwoSided()) {
    // The back faces the other way: a half turn about the card's y axis.
    EngMatrix turned;
    turned.SetRotateYMatrix(3.14159265f);
    turned.MultiplyByMatrix(&m);
    if (card->IsFaceUp()) {
      eng_main_device->SetTransformMatrix(&turned);
      DrawCardBack();
      eng_main_device->SetTransformMatrix(&m);
      DrawCardFace(card->GetTextureNumber());
    } else {
      eng_main_device->SetTransformMatrix(&m);
      DrawCardFace(card->GetTextureNumber());
      eng_main_device->SetTransformMatrix(&turned);
      DrawCardBack();
      eng_main_device->SetTransformMatrix(&m);
    }
  } else {
    eng_main_device->SetTransformMatrix(&m);
    const bool show_face = card->IsFaceUp() ? all_face_ != -1 : all_face_ == 1;
    if (show_face) {
      DrawCardFace(card->GetTextureNumber());
    } else {
      DrawCardBack();
    }
  }
  if (card->IsSelected() && selected_cb_) selected_cb_(card, selected_context_);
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
  for (int i = 0; i < n; i++) RenderCard(group, i, group->GetCard(i));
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
  for (int i = first; i <= last; i++) RenderCard(group, i, group->GetCard(i));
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
    RenderCard(group, n - 2, group->GetCard(n - 2));
    RenderCard(group, n - 1, group->GetCard(n - 1));
  } else if (n == 2) {
    RenderCard(group, 0, group->GetCard(0));
    RenderCard(group, 1, group->GetCard(1));
  } else if (n == 1) {
    RenderCard(group, 0, group->GetCard(0));
  } else if (group->GetDrawSpace()) {
    RenderCardGroupSpace(group);
  }
}

void Cards::RenderGroupStackSide(CardGroup* group) {
  if (!group || group->GetNumCards() < 2 || !eng_main_device) return;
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
