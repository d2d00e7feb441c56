// The table's card pictures through the card library (see HeartsDeck.h).
#include "HeartsDeck.h"

#include <cstring>

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "EngDevice.h"

namespace {
// The four-colour choice of the options the loader is bound to.
char FourColourCB(void* context) {
  // The context is the loader that Prepare hands to Setup. Asking it at call time, not keeping a
  // copy, follows whichever record SetChoice bound last.
  const DeckOptionsNew* o = context ? static_cast<LoadCards*>(context)->GetOptions() : nullptr;
  return o ? o->four_colour : 0;
}
}  // namespace

HeartsDeck::HeartsDeck(Game* game, LoadCards* loader)
    : game_(game), loader_(loader), defaults_(new DeckOptionsNew()), vars_(new DecksVars()) {
  // Zeroed first, so a field that DecksSetDefaultOptions leaves alone still has a known value.
  memset(defaults_.get(), 0, sizeof(DeckOptionsNew));
  DecksSetDefaultOptions(defaults_.get(), 1);
  loader_->SetPlayer(defaults_.get(), vars_.get());
}

HeartsDeck::~HeartsDeck() { DestroyGraphics(); }

Cards* HeartsDeck::GetCards() { return loader_->GetCards(); }

// The kept defaults are written afresh on each null choice, because the deck screens may have
// edited that record while it was bound.
void HeartsDeck::SetChoice(DeckOptionsNew* options, int quality) {
  if (!options) {
    DecksSetDefaultOptions(defaults_.get(), 1);
    defaults_->four_colour = 0;
    options = defaults_.get();
  }
  loader_->SetPlayer(options, vars_.get());
  quality_ = quality;
}

// Assigned in place: the loader holds the address of this record, so a new object would leave it
// with a dangling pointer.
void HeartsDeck::ForgetApplied() { *vars_ = DecksVars(); }

char HeartsDeck::Prepare() {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game.");
    return 0;
  }
  loader_->SetTextureQuality(quality_);
  if (!loader_->Setup(FourColourCB, loader_, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The card library could not be set up.");
    return 0;
  }
  // A negative result alone is a failure; zero and above both go on.
  if (loader_->GenerateDeckIfNeeded(1, 0, 1) < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The deck's pictures could not be made.");
    return 0;
  }
  return 1;
}

char HeartsDeck::CreateGraphics() {
  DestroyGraphics();
  if (!Prepare()) return 0;
  if (loader_->CreateGraphics() != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The deck's pictures could not be loaded.");
    // ready_ is still 0 here, so this class's own DestroyGraphics would skip the loader; it is
    // called directly to drop whatever was loaded.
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
  // Saved before the switch, so that End puts back what the caller had.
  depth_was_on_ = eng_main_device->IsDepthBufferOn();
  eng_main_device->UseDepthBuffer(0);
  Cards* cards = loader_->GetCards();
  cards->PrepareToRender();
  if (ready_) cards->RenderBeginBatch();
}

void HeartsDeck::End() {
  if (!eng_main_device) return;
  Cards* cards = loader_->GetCards();
  cards->RenderEndBatch();
  cards->RestoreAfterRendering();
  eng_main_device->UseDepthBuffer(depth_was_on_);
  eng_main_device->SetTransformMatrixIdentity();
}
