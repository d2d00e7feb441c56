// The table's card pictures through the card library (see HeartsDeck.h).
#include "HeartsDeck.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CardsAtlas.h"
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
      vars_(new DecksVars()),
      atlas_(new CardsAtlas()) {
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
  atlas_->Release();
  if (ready_) loader_->DestroyGraphics();
  ready_ = 0;
}

char HeartsDeck::HasAtlas() { return atlas_->IsReady(); }

const char* HeartsDeck::GetDeckName() const { return vars_->deck_name; }

namespace {

// The part of a card's rectangle (u, v in card widths and heights from its
// centre, -0.5 to 0.5) that a card of the same size lying on it at (du, dv)
// in card units of this card, turned by angle, surely hides: the largest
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

}  // namespace

void HeartsDeck::Begin() {
  if (!eng_main_device) return;
  depth_was_on_ = eng_main_device->IsDepthBufferOn();
  eng_main_device->UseDepthBuffer(0);
  cards_->PrepareToRender();
  // The atlas follows the library's pictures (a deck or back chosen anew).
  if (ready_ && atlas_allowed_ && atlas_->IsStale(cards_.get())) atlas_->Build(cards_.get());
  batching_ = ready_ && atlas_allowed_ && atlas_->IsReady();
  xyz_.clear();
  st_.clear();
}

void HeartsDeck::End() {
  if (!eng_main_device) return;
  if (batching_ && !st_.empty()) {
    eng_main_device->SetTransformMatrixIdentity();
    atlas_->GetTexture()->DrawQuadBatch(xyz_.data(), st_.data(), static_cast<int>(st_.size() / 8));
  }
  batching_ = 0;
  cards_->RestoreAfterRendering();
  eng_main_device->UseDepthBuffer(depth_was_on_);
  eng_main_device->SetTransformMatrixIdentity();
}

void HeartsDeck::AddQuad(int face, float x, float y, float z, float c, float s, float w, float h,
                         const float (*uv)[2]) {
  // Corners in the order of a strip: triangles 0, 1, 2 and 2, 1, 3.
  for (int k = 0; k < 4; k++) {
    const float lx = uv[k][0] * w, ly = uv[k][1] * h;
    float ts = 0.0f, tt = 0.0f;
    atlas_->GetTexCoords(face, uv[k][0], uv[k][1], &ts, &tt);
    xyz_.push_back(x + lx * c - ly * s);
    xyz_.push_back(y + lx * s + ly * c);
    xyz_.push_back(z);
    st_.push_back(ts);
    st_.push_back(tt);
  }
}

void HeartsDeck::DrawCard(int suit, int rank, char face_up, float x, float y, float z, float angle, float w,
                          float h, const Over* over) {
  if (!ready_ || !eng_main_device) return;
  const int face = face_up ? CardsGetNumberFromSuitAndRank(suit, rank) : -1;
  if (batching_) {
    const float c = cosf(angle), s = sinf(angle);
    float hu0 = 0, hv0 = 0, hu1 = 0, hv1 = 0;
    char hidden = 0;
    if (over && atlas_->IsOpaqueInside() && w > 0.0f && h > 0.0f) {
      // The covering card's centre in this card's units.
      const float dx = over->x - x, dy = over->y - y;
      hidden = HiddenPart((dx * c + dy * s) / w, (-dx * s + dy * c) / h, over->angle - angle, h / w, &hu0, &hv0,
                          &hu1, &hv1);
    }
    if (!hidden) {
      // In the library's corner order, so the two triangles split as its quads do.
      static const float kFace[4][2] = {{0.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
      static const float kBack[4][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
      AddQuad(face, x, y, z, c, s, w, h, face >= 0 ? kFace : kBack);
      return;
    }
    // What may show is the ring between the card's outline and the hidden
    // part: four quads, one a side, each from an outer edge (left whole, so
    // the card's outline is drawn as before) to the hidden part's edge;
    // neighbours share whole edges, which leaves no pixel out between them.
    const float o[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float in[4][2] = {{hu0, hv0}, {hu1, hv0}, {hu1, hv1}, {hu0, hv1}};
    for (int k = 0; k < 4; k++) {
      const int n = (k + 1) % 4;
      const float quad[4][2] = {{o[k][0], o[k][1]}, {o[n][0], o[n][1]}, {in[k][0], in[k][1]}, {in[n][0], in[n][1]}};
      AddQuad(face, x, y, z, c, s, w, h, quad);
    }
    return;
  }
  // The library's card quads have its own card size; the table's size scales them.
  const float cw = cards_->GetCardWidth(), ch = cards_->GetCardHeight();
  EngMatrix m, turn, scale;
  m.SetTranslateMatrix(x, y, z);
  if (angle != 0.0f) m.PreMultiplyByMatrix(turn.SetRotateZMatrix(angle));
  if (cw > 0.0f && ch > 0.0f) m.PreMultiplyByMatrix(scale.SetScaleMatrix(w / cw, h / ch, 1.0f));
  eng_main_device->SetTransformMatrix(&m);
  if (face >= 0) {
    cards_->DrawCardFace(face);
  } else {
    cards_->DrawCardBack();
  }
}
