// The table's card pictures through the card library (see HeartsDeck.h).
#include "HeartsDeck.h"

#include <cstring>

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "EngDevice.h"

namespace {
// The four-colour choice of the options the loader is bound to.
char FourColourCB(void* context) {
  const DeckOptionsNew* o = context ? static_cast<LoadCards*>(context)->GetOptions() : nullptr;
  return o ? o->four_colour : 0;
}
}  // namespace

HeartsDeck::HeartsDeck(Game* game)
    : game_(game),
      cards_(new Cards(game)),
      loader_(new LoadCards(game, cards_.get())),
      defaults_(new DeckOptionsNew()),
      vars_(new DecksVars()) {
  memset(defaults_.get(), 0, sizeof(DeckOptionsNew));
  DecksSetDefaultOptions(defaults_.get(), 1);
  loader_->SetPlayer(defaults_.get(), vars_.get());
}

HeartsDeck::~HeartsDeck() { DestroyGraphics(); }

void HeartsDeck::SetChoice(DeckOptionsNew* options, int quality) {
  if (!options) {
    DecksSetDefaultOptions(defaults_.get(), 1);
    defaults_->four_colour = 0;
    options = defaults_.get();
  }
  loader_->SetPlayer(options, vars_.get());
  quality_ = quality;
}

void HeartsDeck::ForgetApplied() { *vars_ = DecksVars(); }

char HeartsDeck::CreateGraphics() {
  DestroyGraphics();
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
    return 0;
  }
  loader_->SetTextureQuality(quality_);
  if (!loader_->Setup(FourColourCB, loader_.get(), nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The card library could not be set up.");
    return 0;
  }
  if (loader_->CreateGraphics() != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The deck's pictures could not be loaded.");
    loader_->DestroyGraphics();
    return 0;
  }
  ready_ = 1;
  return 1;
}

void HeartsDeck::DestroyGraphics() {
  if (ready_) loader_->DestroyGraphics();
  ready_ = 0;
}

const char* HeartsDeck::GetDeckName() const { return vars_->deck_name; }

void HeartsDeck::Begin() {
  if (!eng_main_device) return;
  depth_was_on_ = eng_main_device->IsDepthBufferOn();
  eng_main_device->UseDepthBuffer(0);
  cards_->PrepareToRender();
}

void HeartsDeck::End() {
  if (!eng_main_device) return;
  cards_->RestoreAfterRendering();
  eng_main_device->UseDepthBuffer(depth_was_on_);
  eng_main_device->SetTransformMatrixIdentity();
}

void HeartsDeck::DrawCard(int suit, int rank, char face_up, float x, float y, float z, float angle, float w,
                          float h) {
  if (!ready_ || !eng_main_device) return;
  // The library's card quads have its own card size; the table's size scales them.
  const float cw = cards_->GetCardWidth(), ch = cards_->GetCardHeight();
  EngMatrix m, turn, scale;
  m.SetTranslateMatrix(x, y, z);
  if (angle != 0.0f) m.PreMultiplyByMatrix(turn.SetRotateZMatrix(angle));
  if (cw > 0.0f && ch > 0.0f) m.PreMultiplyByMatrix(scale.SetScaleMatrix(w / cw, h / ch, 1.0f));
  eng_main_device->SetTransformMatrix(&m);
  const int face = face_up ? CardsGetNumberFromSuitAndRank(suit, rank) : -1;
  if (face >= 0) {
    cards_->DrawCardFace(face);
  } else {
    cards_->DrawCardBack();
  }
}
