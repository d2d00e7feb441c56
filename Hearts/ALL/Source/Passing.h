// The pass phase of a hand on this machine: the local human picks cards with
// the pointer (each pick sent 2 s after the last click, so quick picks go out
// together, and a click on the pass pile before then takes the last one
// back), computer seats played here pick through their script one card at a
// time, seats played elsewhere are shown as the server reports their passes;
// then the passed cards fly to their receivers and the local hand is sorted.
// The state lives in the table's pass block, so a saved game resumes here.
#pragma once
#include "GameProtocol.h"
#include "TableState.h"

class Card;
class Hearts;

class Passing {
 public:
  explicit Passing(Hearts* hearts);

  void Init();
  // 1 once the pass phase is over.
  char Tick();
  void MoveMouse();
  void MouseButtonPressed(char button, char pressed, char flag);
  char KeyDown(int) { return 0; }
  void CancelHoverCardSelect();
  void UpdateTimeVars() {}
  void SetTimes(int seat);
  void IncomingNeedCardsPassedMsgFromServer(const GsMsgNeedCardsPassed* msg);
  // Raises the local hand's card under the pointer (shared with the tricks).
  void SelectCardUnderMouse();
  int GetRaised() const;
  // Moves a card's home place (and the card with it) 3 units along its own
  // up direction on the table, keeping the place it had; puts it back.
  static void ExtrudeCardFromHand(Card* card, float* saved);
  static void RestoreExtrudedCardPos(Card* card, const float* saved);
  // The card engine's callbacks of the moves between a hand and its piles:
  // a card has landed (the hand it left or joined is re-aligned), the
  // re-alignment has ended. The seat comes from the slot's pass record.
  static void RearrageHand_Static(int slot, void* passing);
  static void DoneRearragingHand_Static(int slot, void* passing);
  void RearrageHand(int slot);
  void DoneRearragingHand(int slot);
  // The seconds of animation time that the flight in slot goes on for
  // after it lands, nobody seeing it: when its landing re-aligns a hand
  // that still holds cards (RearrageHand), the re-alignment's; 0 otherwise.
  float SecondsOfRealignAfterLanding(int slot);
  char LocalPlayerTimedOut(char reset);

  PassBlock* Block();

  // Local idle time limits of network games, by network game type.
  static const double kSendDelay;          // the local human's picks go out after this
  static const double kEchoWait;           // a computer seat re-sends after this

 private:
  void TickChoosing();
  void TickComputer(int seat);
  // After the script chose a computer seat's cards: the cards already in
  // its pass pile come first, the script's picks complete the pass.
  void KeepCardsPassedAlready(int seat);
  // A computer seat's pass as it was chosen from the same cards (a pass set
  // back part-way by a new host's state that holds only its first cards):
  // the same picks complete it. False when none was chosen from these cards.
  bool TakeChosenPass(int seat);
  void RememberChosenPass(int seat);
  void TickLocal(int seat);
  void TickShown(int seat);
  void TickDelivering();
  void SortHands();
  char SendCards(int seat, int count);
  char PassCardToDiscardPile(int seat);
  char MovePassedCardBackToHand(int seat);
  void DeliverPile(int seat);
  // Re-aligns the seat's hand; the end calls DoneRearragingHand.
  void RealignHand(int seat);
  // The seat that passes to this one, -1 for none.
  int Giver(int seat) const;
  char AllSeatsChosen();
  int CardsToPass() const;
  int Target(int seat) const;
  char SeatMoving(int seat) const;

  Hearts* hearts_;
  double start_[5];
  double choose_delay_[5];
  double card_delay_[5];
  double delivery_delay_[5];
  double arrival_delay_[5];
  double idle_since_ = 0.0;
  int repairs_in_row_ = 0;
  // Whether the local player has been told that the received cards wait.
  bool received_prompt_ = false;
  // Each computer seat's last whole pass and the cards it was chosen from
  // (hand and pass pile together); kept across the pass's resets.
  struct ChosenPass {
    int held_count = 0;
    CardBasic held[GS_MAX_CARDS_IN_HAND];
    CardBasic cards[3];
  };
  ChosenPass chosen_[5];
};
