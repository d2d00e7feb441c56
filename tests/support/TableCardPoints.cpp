/*
 * Turns a card group into what a table test needs: a point to aim at, the suits and ranks, and a
 * count of cards in flight.
 */
#include "TableCardPoints.h"

#include <cmath>

#include "CardGroup.h"
#include "Cards.h"

bool TableCardPoint(CardGroup* group, int i, float* x, float* y) {
  Card* card = group ? group->GetCard(i) : nullptr;
  if (!card || !card->GetOwner()) return false;
  Vector2d centre;
  float angle = 0.0f;
  // With a card width of 10 and angle 0, a covered card's point lies 3 left of its centre; the
  // shift turns with the card. The last card gives its centre.
  card->GetTableCentreAndAngle(&centre, &angle);
  // A later card of the group lies over this one's right part.
  const float dx = i + 1 < group->GetNumCards() ? -0.3f * card->GetOwner()->GetCardWidth() : 0.0f;
  *x = centre.x + dx * cosf(angle);
  *y = centre.y + dx * sinf(angle);
  return true;
}

CardBasic TableCard(CardGroup* group, int i) {
  const Card* c = group ? group->GetCard(i) : nullptr;
  if (!c) return {-1, -1};
  return {static_cast<EngInt8>(c->GetSuit()), static_cast<EngInt8>(c->GetRank())};
}

std::vector<CardBasic> TableCards(CardGroup* group) {
  std::vector<CardBasic> out;
  for (int i = 0; group && i < group->GetNumCards(); i++) out.push_back(TableCard(group, i));
  return out;
}

int TableCardsInFlight(Cards* cards) {
  int n = 0;
  for (int slot = 0; slot < CARDS_NUM_ANIMS; slot++) {
    _CardsAnim* a = cards->GetAnimSlot(slot);
    // A slot that is empty or switched off adds nothing, and hidden cards are not counted.
    for (int i = 0; a && a->on && i < a->num_cards; i++) n += a->cards[i].visible ? 1 : 0;
  }
  return n;
}
