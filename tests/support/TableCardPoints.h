// Where the table tests point at a card of a group: on the part of card i
// that the next card of its group leaves uncovered (cards of a hand and of
// a row overlap), on the table plane. And the cards of a group as the rules
// code's records, and the cards in flight, for the tests' conditions.
#pragma once
#include <string>
#include <vector>

#include "Card.h"

class CardGroup;
class Cards;

// False when the group has no card i.
bool TableCardPoint(CardGroup* group, int i, float* x, float* y);
// Suit and rank of card i (no card: -1, -1).
CardBasic TableCard(CardGroup* group, int i);
// The group's cards in order.
std::vector<CardBasic> TableCards(CardGroup* group);
// The cards the engine's animations are drawing in flight now.
int TableCardsInFlight(Cards* cards);
