// The table's card piles and the cards moving between them. A pile is a
// placed group of cards (a hand fanned out, a row, a stack); a flight takes a
// card out of one pile at once and lands it in another when its time is up,
// calling back the table; a settle is a pile's re-alignment after a change,
// during which its seat counts as moving. Everything runs on the engine clock
// given to Tick, so a test or a tool advances time instead of waiting.
#pragma once
#include <cmath>
#include <functional>
#include <vector>

#include "Card.h"
#include "EngMath.h"

enum HeartsPileKind {
  HEARTS_PILE_FAN = 10,       // a spread hand
  HEARTS_PILE_ROW = 3,        // a row from the left
  HEARTS_PILE_STACK = 1,      // a pile
  HEARTS_PILE_CENTRED = 5,    // a centred row
};

struct HeartsPileCard {
  CardBasic card;
  char face_up;
};

// Where a card lies: centre on the table plane, height and angle (radians).
struct HeartsCardPlace {
  Vector3d pos;
  float angle;
  char face_up;
};

class HeartsPile {
 public:
  enum { kMaxCards = 52 };
  void Setup(const char* name, int max_cards, int kind, int seat);
  // Place and angle (degrees) on the table, and the card size in table units.
  void Place(float x, float y, float angle_deg);
  void SetCardSize(float w, float h) {
    card_w_ = w;
    card_h_ = h;
  }
  // Fan values of a hand: the gap between cards in card widths, the arc's
  // lift and the card lift for a raised card.
  void SetSpread(const float* fan);
  // The gap between neighbouring cards, in card widths.
  float GetGap() const { return kind_ == HEARTS_PILE_FAN ? fan_[0] : gap_; }
  // Whether the fan turns or lifts its cards (so neighbours do not line up).
  char IsTurnedFan() const { return kind_ == HEARTS_PILE_FAN && (fan_[1] != 0.0f || fan_[2] != 0.0f); }
  // The gap between cards of a row, in card widths.
  void SetGap(float gap) { gap_ = gap; }

  char IsSetup() const { return setup_; }
  const char* GetName() const { return name_; }
  int GetSeat() const { return seat_; }
  int GetKind() const { return kind_; }
  int Count() const { return count_; }
  int GetMax() const { return max_; }
  const HeartsPileCard& Get(int i) const { return cards_[i]; }
  HeartsPileCard* GetMutable(int i) { return (i >= 0 && i < count_) ? &cards_[i] : nullptr; }
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  float GetAngleDeg() const { return angle_deg_; }
  float GetCardW() const { return card_w_; }
  float GetCardH() const { return card_h_; }

  // Insert at index (-1: the end); 0 when full.
  char Add(const CardBasic& card, char face_up, int index = -1);
  char Remove(int index);
  int Find(const CardBasic& card) const;
  void Clear() { count_ = 0; raised_ = -1; }
  void TurnAll(char face_up);
  void CopyCards(CardBasic* out, int max) const;
  // Fills the pile from cards (replacing what it holds); 0 for bad arguments.
  char Fill(const CardBasic* cards, int count, char face_up);

  // The card raised out of the hand (-1 none): drawn 3 units along the
  // card's up direction.
  void SetRaised(int index) { raised_ = index; }
  int GetRaised() const { return raised_; }

  // The place of slot index when the pile holds count cards.
  HeartsCardPlace GetSlotPlace(int index, int count) const;
  HeartsCardPlace GetCardPlace(int index) const { return GetSlotPlace(index, count_); }
  // The top-most card whose outline holds the table point, -1 for none.
  int GetCardAt(float x, float y) const;

 private:
  char setup_ = 0;
  char name_[32] = {0};
  int max_ = 0;
  int kind_ = HEARTS_PILE_STACK;
  int seat_ = -1;
  float x_ = 0, y_ = 0, angle_deg_ = 0;
  float card_w_ = 5.0f, card_h_ = 7.0f;
  float fan_[4] = {0.55f, 0, 0, 0};
  float gap_ = 0.2f;
  int raised_ = -1;
  int count_ = 0;
  HeartsPileCard cards_[kMaxCards];
};

// Seconds a move takes at a given speed (the card engine's speed values).
double HeartsMotionDuration(double speed);

class HeartsMotion {
 public:
  typedef std::function<void()> Done;

  // Moves card index of from into to at to_index (-1: the end), turning it to
  // face_up when it lands. It leaves its pile at once. seat is the seat whose
  // cards move. The callback runs after landing. 0 for a bad index.
  char Fly(HeartsPile* from, int index, HeartsPile* to, int to_index, char face_up, double speed, int seat,
           double delay, Done done);
  // Moves every card of from into to together; done runs once all landed.
  char FlyAll(HeartsPile* from, HeartsPile* to, char face_up, double speed, int seat, Done done);
  // The seat is busy re-aligning a pile for the time a move at speed takes.
  void Settle(int seat, double speed, Done done);

  // Lands what is due and runs callbacks; 1 when anything changed.
  char Tick(double now);
  // Lands everything at once (callbacks may start more; bounded).
  char FinishAll(double now);
  void Clear();
  char IsAnyMoving() const { return !flights_.empty() || !settles_.empty(); }
  char IsSeatMoving(int seat) const;
  int GetNumFlights() const { return static_cast<int>(flights_.size()); }

  // Flights in progress for drawing: the card's place now.
  struct Flight {
    HeartsPileCard card;
    HeartsPile* to;
    int to_index;
    char face_up;
    HeartsCardPlace from;
    double start, end;
    int seat;
    int group;  // flights of one FlyAll share a group; its callback runs on the last
    Done done;
  };
  const std::vector<Flight>& GetFlights() const { return flights_; }
  HeartsCardPlace GetFlightPlace(const Flight& f, double now) const;

 private:
  struct SettleEntry {
    int seat;
    double end;
    Done done;
  };
  // The earliest time anything lands or settles: a tick before it has
  // nothing to do and returns at once (a table ticks far more often than
  // cards land).
  void FindNextDue();
  double next_due_ = HUGE_VAL;
  double now_ = 0.0;
  int next_group_ = 1;
  std::vector<Flight> flights_;
  std::vector<SettleEntry> settles_;
};
