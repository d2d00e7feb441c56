// The judging half of GameServer: passed cards, played cards, tricks, the end
// of a hand, the moon, scoring and the end of the game.
#include <cstring>

#include "EngDebug.h"
#include "GameClient.h"
#include "GameRules.h"
#include "EngMutex.h"
#include "GameServer.h"
#include "GameTableLink.h"
#include "HeartsRules.h"

namespace {

bool SameCard(const CardBasic& a, const CardBasic& b) { return a.suit == b.suit && a.rank == b.rank; }
// Ranks run from 2 to 14 with the ace high, so 12 is the queen.
bool IsQueenOfSpades(const CardBasic& c) { return c.suit == CARDS_SUIT_SPADES && c.rank == 12; }

// The count is narrowed to a signed char for the card library, so a group may hold at most 127
// cards here.
bool InGroup(const CardBasic* group, int count, const CardBasic& card) {
  return CardsIsCardBasicInCardBasicGroup(group, static_cast<signed char>(count), &card) != 0;
}
}  // namespace

int GameServer::GetScoreValueOfCard(const CardBasic* card) { return HeartsGetScoreValueOfCard(Rules(), card); }

// Counts the seats whose win pile holds a card worth more than zero; cards worth zero or less do
// not count. The result is the one seat that has taken points, or -1 when nobody has or when two
// or more have. It can be called in mid-hand, where it names the seat that has all the points
// taken so far.
int GameServer::CheckForBurnerIfAny() {
  int seats = 0;
  int shooter = -1;
  for (int p = 0; p < vars_.num_players; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    for (int i = 0; i < pile.win_count; i++) {
      if (GetScoreValueOfCard(&pile.win[i]) > 0) {
        seats++;
        shooter = p;
        // One scoring card is enough: going on would count the same seat twice and hide a lone
        // shooter.
        break;
      }
    }
  }
  return seats < 2 ? shooter : -1;
}

// Checks the message against the phase and the seat's cards, then records the pass and relays it
// to all clients. The cards stay in the hand pile here; PlayCheckVarsIntegrity or
// MovePassedCardsAround moves them to the pass pile later. Returns 1 also for messages that are
// merely late, so that these do not count as refusals.
char GameServer::IncomingPassCardsFromClient(int client, const GsMsgClientsCardsToPass* msg) {
  if (!GameServer_VerifyCardsToPassMessageOk(msg, vars_.num_players)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Msg not ok.");
    return 0;
  }
  // A client speaks only for its own seat.
  if (msg->seat != client) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Pass for player %d refused from client %d.", msg->seat, client);
    return 0;
  }
  // A pass is taken while the server is still in the dealing phase as well as in the passing
  // phase. In any other phase it is logged and reported as handled.
  if (vars_.main_state != GS_MS_DEALING && vars_.main_state != GS_MS_PASSING) {
    DebugGameError(table_->GetGameName(), __PRETTY_FUNCTION__, "S> Got pass cards but main state is %d.",
                   vars_.main_state);
    return 1;
  }
  const int seat = msg->seat;
  GameServerPileVars& pile = vars_.piles[seat];
  // Compares each card with those before it. Without this, one held card named twice would pass
  // the hand check below and fill two places of the pass.
  for (int i = 0; i < msg->count; i++) {
    for (int j = 0; j < i; j++) {
      if (SameCard(msg->cards[i], msg->cards[j])) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Pass card %d (%s) given twice by P%d.", i,
                      CardsGetCardBasicAsString(&msg->cards[i]), seat);
        RemoteMoveRefused(seat);
        return 0;
      }
    }
  }
  // A seat passes its cards one message at a time, each with the cards so
  // far, and its last message is its pass: its cards come from its hand or
  // its pass pile (where the cards passed so far lie once a state was sent).
  for (int i = 0; i < msg->count; i++) {
    if (!InGroup(pile.hand, pile.hand_count, msg->cards[i]) && !InGroup(pile.pass, pile.pass_count, msg->cards[i])) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Pass card %d (%s) is not in P%d's hand.", i,
                    CardsGetCardBasicAsString(&msg->cards[i]), seat);
      RemoteMoveRefused(seat);
      return 0;
    }
  }
  // A negative target marks a hand without passing.
  if (vars_.pass[seat].target < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No passing to be done.");
    return 0;
  }
  // An earlier message of the seat's pass card by card, come late (sent
  // again while the seat waited for the word of it): the pass stands.
  const GameServerPassVars& taken = vars_.pass[seat];
  // A shorter message counts as late when its cards match the start of the recorded pass: with
  // three cards recorded, a message with the first two of them changes nothing. A message of the
  // same length, or one with different cards, goes on and replaces the record.
  if (msg->count < taken.count && !memcmp(msg->cards, taken.cards, sizeof(CardBasic) * static_cast<size_t>(msg->count))) {
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> P%d's pass of %d card(s) came after its pass of %d.",
                  seat, msg->count, taken.count);
    RemoteMoveTaken(seat);
    return 1;
  }
  {
    EngMutexLock lock(lock_);
    // The pass so far goes back to the hand; the new one takes its place.
    for (int i = 0; i < pile.pass_count; i++) {
      CardsAddCardBasicToCardBasicGroup(&pile.pass[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND);
    }
    pile.pass_count = 0;
    vars_.pass[seat].count = msg->count;
    // The unused slots are filled with 0xFF bytes, so a new pass shorter than the old one leaves
    // none of the old cards behind it.
    memset(vars_.pass[seat].cards, 0xFF, sizeof(vars_.pass[seat].cards));
    memcpy(vars_.pass[seat].cards, msg->cards, sizeof(CardBasic) * static_cast<size_t>(msg->count));
  }
  RemoteMoveTaken(seat);
  SendMessageToAllGameClients(GS_MSG_CARDS_TO_PASS, msg, sizeof(*msg));
  return 1;
}

// Brings the pass piles into line with the recorded passes, since accepting a pass changes the
// record but leaves the cards in the hand. For a seat with three cards recorded and an empty pass
// pile, the three cards move from hand to pass pile. It does nothing outside the passing phase.
void GameServer::PlayCheckVarsIntegrity() {
  if (vars_.valid != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (vars_.main_state != GS_MS_PASSING) return;
  EngMutexLock lock(lock_);
  for (int p = 0; p < vars_.num_players; p++) {
    GameServerPileVars& pile = vars_.piles[p];
    const GameServerPassVars& pass = vars_.pass[p];
    if (pass.count == pile.pass_count) continue;
    // The seat is changed only if each recorded card is found in its hand or its pass pile;
    // otherwise it is logged and left as it is, rather than moved in part.
    bool all_in_hand = true;
    for (int i = 0; i < pass.count; i++) {
      if (!InGroup(pile.pass, pile.pass_count, pass.cards[i]) && !InGroup(pile.hand, pile.hand_count, pass.cards[i])) {
        all_in_hand = false;
      }
    }
    if (!all_in_hand) {
      DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__,
                    "S> (Integrity) Player %d has passed %d cards but has %d in pass pile.", p, pass.count,
                    pile.pass_count);
      continue;
    }
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__,
                  "S> (Integrity) Moving %d card(s) from hand to pass pile for player %d.",
                  pass.count - pile.pass_count, p);
    for (int i = 0; i < pass.count; i++) {
      // A card already in the pass pile is skipped, so a repeated call does not add it twice.
      if (InGroup(pile.pass, pile.pass_count, pass.cards[i])) continue;
      if (CardsRemoveCardBasicFromCardBasicGroup(&pass.cards[i], pile.hand, &pile.hand_count)) {
        CardsAddCardBasicToCardBasicGroup(&pass.cards[i], pile.pass, &pile.pass_count, GS_MAX_CARDS_TO_PASS);
      }
    }
  }
}

// Exchanges the passes in stages: check all seats, gather each pass in its seat's pass pile, check
// the counts, hand the cards to the targets, check again. A failure in the first loop leaves the
// piles as they were, but a 0 from a later stage can come after cards have moved, so the caller
// must not go on from it as if nothing had happened.
char GameServer::MovePassedCardsAround() {
  const int n = vars_.num_players;
  EngMutexLock lock(lock_);
  if (vars_.deck_count != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Still %d card(s) in deck.", vars_.deck_count);
    return 0;
  }
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    // Before the exchange a seat's cards may be split between hand and pass pile, as in 10 + 3 for
    // a hand of 13. Their sum must be a full hand.
    if (pile.hand_count + pile.pass_count != vars_.cards_per_hand) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards (%d+%d) in hand of player %d.", pile.hand_count,
                    pile.pass_count, p);
      return 0;
    }
    if (pile.play_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Play pile for player %d not empty (%d).", p, pile.play_count);
      return 0;
    }
    if (pile.win_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Win pile for player %d not empty (%d).", p, pile.win_count);
      return 0;
    }
    // Every seat must have a full pass recorded, so this function fails if it is called for a seat
    // that is still choosing.
    if (vars_.pass[p].count != vars_.cards_to_pass) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num passed cards (%d) for player %d.", vars_.pass[p].count, p);
      return 0;
    }
  }
  // Moves over the recorded cards that still lie in the hand. All seats are gathered before any
  // card is handed on, so the counts checked next are not mixed up with cards received from
  // another seat.
  for (int p = 0; p < n; p++) {
    GameServerPileVars& pile = vars_.piles[p];
    for (int i = 0; i < vars_.pass[p].count; i++) {
      const CardBasic& c = vars_.pass[p].cards[i];
      if (InGroup(pile.pass, pile.pass_count, c)) continue;
      if (!InGroup(pile.hand, pile.hand_count, c)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s is not in player %d's hand.", CardsGetCardBasicAsString(&c), p);
        return 0;
      }
      CardsRemoveCardBasicFromCardBasicGroup(&c, pile.hand, &pile.hand_count);
      CardsAddCardBasicToCardBasicGroup(&c, pile.pass, &pile.pass_count, GS_MAX_CARDS_TO_PASS);
    }
  }
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    if (pile.pass_count != vars_.pass[p].count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Num cards in pass pile for player %d is %d not %d.", p, pile.pass_count,
                    vars_.pass[p].count);
      return 0;
    }
    if (pile.hand_count != vars_.cards_per_hand - vars_.pass[p].count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Num cards (%d) in hand != %d for player %d.", pile.hand_count,
                    vars_.cards_per_hand - vars_.pass[p].count, p);
      return 0;
    }
  }
  // Received cards go into the target's hand while its own outgoing cards wait in its pass pile,
  // so the seats can be handled one after the other without a card being passed on twice.
  for (int p = 0; p < n; p++) {
    GameServerPileVars& pile = vars_.piles[p];
    const int target = vars_.pass[p].target;
    if (target < 0 || target >= n) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pass target %d for player %d.", target, p);
      return 0;
    }
    for (int i = 0; i < vars_.pass[p].count; i++) {
      const CardBasic c = vars_.pass[p].cards[i];
      if (!CardsRemoveCardBasicFromCardBasicGroup(&c, pile.pass, &pile.pass_count)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s is not in player %d's pass pile.", CardsGetCardBasicAsString(&c),
                      p);
        return 0;
      }
      GameServerPileVars& to = vars_.piles[target];
      if (!CardsAddCardBasicToCardBasicGroup(&c, to.hand, &to.hand_count, GS_MAX_CARDS_IN_HAND)) return 0;
    }
  }
  // Each seat gives and receives the same number, so the hands must be full again. This also
  // catches two seats with the same target: in a pass of three from 13 cards, one hand would end
  // with 16 and another with 10.
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    if (pile.pass_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Still %d cards in pass pile for player %d.", pile.pass_count, p);
      return 0;
    }
    if (pile.hand_count != vars_.cards_per_hand) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Num cards (%d) in hand != %d for player %d.", pile.hand_count,
                    vars_.cards_per_hand, p);
      return 0;
    }
  }
  return 1;
}

// Resets the current and the previous trick state, picks the first leader and announces the start
// of play to all clients. The lock is dropped around the claim check and again before the send;
// the message is a copy made under the lock.
char GameServer::InitPlayingVars() {
  GsMsgReadyToPlay msg;
  {
    EngMutexLock lock(lock_);
    GameServerPlayingVars* blocks[2] = {&vars_.pv, &vars_.prev_pv};
    for (GameServerPlayingVars* pv : blocks) {
      GameServer_ClearPlaysAndTricks(pv);
      pv->trick_num = 0;
      pv->num_tricks = 0;
      pv->winner = -1;
      pv->waiting_for_shoot = 0;
      pv->no_points_left = 0;
    }
    // The seat after the dealer leads, wrapping round the table: with four seats and dealer 3 it
    // is (3 + 1) % 4 = 0. Under the two of clubs rule the holder of that card leads instead, and
    // seat 0 if no hand holds it.
    int leader = (vars_.dealer + 1) % vars_.num_players;
    if (RulesDoesGameStartWithTheTwoOfClubs(Rules())) {
      leader = 0;
      const CardBasic two = {CARDS_SUIT_CLUBS, 2};
      for (int p = 0; p < vars_.num_players; p++) {
        if (InGroup(vars_.piles[p].hand, vars_.piles[p].hand_count, two)) leader = p;
      }
    }
    vars_.pv.leader = static_cast<EngInt8>(leader);
    vars_.pv.cur_player = static_cast<EngInt8>(leader);
    // There is no previous trick yet, which -1 marks for the leader and the current player.
    vars_.prev_pv.leader = -1;
    vars_.prev_pv.cur_player = -1;
  }
  const char claim = PlayCheckIfLeaderCanTakeRemainingTricks();
  {
    EngMutexLock lock(lock_);
    vars_.pv.players[vars_.pv.leader].claim = claim;
    vars_.pv.no_points_left = 0;
    // PlayClientNeedsReadyToPlay answers a client's request only once this is set.
    vars_.ready_to_play = 1;
    msg.main_state = vars_.main_state;
    msg.pv = vars_.pv;
  }
  return SendMessageToAllGameClients(GS_MSG_READY_TO_PLAY, &msg, sizeof(msg));
}

// Says whether the leader may claim all the remaining tricks, and changes nothing. The answer is 1
// when no other hand holds a higher card in the suit of any card the leader has left, so its cards
// win in whatever order they are led. The test is strict: an ace and a five against another seat's
// seven of that suit gives 0.
char GameServer::PlayCheckIfLeaderCanTakeRemainingTricks() {
  const int leader = vars_.pv.leader;
  if (!SeatOk(leader)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad leader %d (%d).", leader, vars_.num_players);
    return 0;
  }
  // The claim is judged between tricks, when the turn is with the leader.
  if (leader != vars_.pv.cur_player) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Leader %d is not current player %d.", leader, vars_.pv.cur_player);
    return 0;
  }
  // No claim is offered while the queen of spades is still in anybody's hand, the leader's own
  // included.
  for (int p = 0; p < vars_.num_players; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    for (int i = 0; i < pile.hand_count; i++) {
      if (IsQueenOfSpades(pile.hand[i])) return 0;
    }
  }
  // While a single seat has all the points taken so far, the hand is played out card by card.
  if (CheckForBurnerIfAny() >= 0) return 0;
  const GameServerPileVars& mine = vars_.piles[leader];
  // With two cards or fewer left, the tricks are simply played.
  if (mine.hand_count <= 2) return 0;
  for (int i = 0; i < mine.hand_count; i++) {
    const CardBasic& c = mine.hand[i];
    for (int p = 0; p < vars_.num_players; p++) {
      if (p == leader) continue;
      const GameServerPileVars& other = vars_.piles[p];
      // A suit that no other seat holds passes this test at any rank, since nobody can follow and
      // beat the card.
      for (int j = 0; j < other.hand_count; j++) {
        if (other.hand[j].suit == c.suit && other.hand[j].rank > c.rank) return 0;
      }
    }
  }
  return 1;
}

// The first and second refusal in a row send the seat the full state again; the third hands it
// over. Seats that are not remote are left alone, so callers can report a refusal for any seat.
void GameServer::RemoteMoveRefused(int seat) {
  if (!IsRemoteSeat(seat)) return;
  if (++refusals_[seat] < kMaxRefusals) {
    // The seat's table may have gone wrong: it starts again from the state.
    SendGameServerVarsToClient(seat, vars_.main_state, 1);
    return;
  }
  // The count starts afresh, whether or not the takeover below succeeds.
  refusals_[seat] = 0;
  DebugGameError(table_->GetGameName(), __PRETTY_FUNCTION__,
                 "S> P%d's moves were refused %d times: the computer plays the seat.", seat, kMaxRefusals);
  if (TakeOverFromDisconnectedPlayer(seat)) table_->SeatGivenToTheComputer(seat);
}

// Judges a card without changing any state, from the simplest test to the rules: a rank in the
// range 2 to 14, then presence in the hand, then the legal-card rules applied to the current
// trick. The seat must be valid, as it indexes the piles directly.
char GameServer::CheckCard(int seat, const CardBasic* card) {
  if (card->rank < 2 || card->rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s of P%d is not a card of the deck.", CardsGetCardBasicAsString(card),
                  seat);
    return 0;
  }
  const GameServerPileVars& pile = vars_.piles[seat];
  if (!InGroup(pile.hand, pile.hand_count, *card)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s is not in P%d's hand.", CardsGetCardBasicAsString(card), seat);
    return 0;
  }
  HeartsPlayContext ctx;
  if (!HeartsFillPlayContext(&ctx, &vars_, Rules(), seat)) return 0;
  const char* reason = nullptr;
  if (!HeartsCanPlayCard(&ctx, card, &reason)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s of P%d refused: %s", CardsGetCardBasicAsString(card), seat,
                  reason ? reason : "");
    return 0;
  }
  return 1;
}

// Takes one card from a client. Messages for another phase, trick or turn are logged and return 1,
// so a delayed or repeated message does not count towards the refusals that cost a remote seat its
// place. Only a card that fails CheckCard does.
char GameServer::IncomingClientPlayCardMsg(int client, const GsMsgClientPlayCard* msg) {
  if (!GameServer_VerifyPlayCardMessageOk(msg, vars_.num_players)) return 0;
  const char* tag = table_->GetGameName();
  if (msg->seat != client) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card for player %d refused from client %d.", msg->seat, client);
    return 0;
  }
  if (vars_.main_state != GS_MS_PLAYING) {
    DebugGameError(tag, __PRETTY_FUNCTION__, "S> Ignorning cpc message from client %d as main state is %d.", client,
                   vars_.main_state);
    return 1;
  }
  // A card sent again for trick 4 must not be judged as a move in trick 5, which the same seat may
  // now be leading.
  if (msg->trick_num != vars_.pv.trick_num) {
    DebugGameError(tag, __PRETTY_FUNCTION__, "S> Ignorning cpc message from client %d for round %d (%d).", client,
                   msg->trick_num, vars_.pv.trick_num);
    return 1;
  }
  // Within one trick this also stops a repeat: once the seat has played, the turn has moved on to
  // the next one.
  if (msg->seat != vars_.pv.cur_player) {
    DebugGameError(tag, __PRETTY_FUNCTION__, "S> Ignorning cpc message from client %d as player %d is not current (%d).",
                   client, msg->seat, vars_.pv.cur_player);
    return 1;
  }
  const CardBasic card = {msg->suit, msg->rank};
  if (!CheckCard(msg->seat, &card)) {
    RemoteMoveRefused(msg->seat);
    return 0;
  }
  if (!PlayGotCard(msg->seat, &card)) return 0;
  RemoteMoveTaken(msg->seat);
  // Both trick states are sent because the last card of a trick may already have advanced the
  // current one, leaving the finished trick in prev_pv. If this card ended the hand, PlayGotCard
  // may also have scored it and run SendHandDoneToAll before this message goes out.
  GsMsgCardPlayed out;
  {
    EngMutexLock lock(lock_);
    out.pv = vars_.pv;
    out.prev_pv = vars_.prev_pv;
  }
  return SendMessageToAllGameClients(GS_MSG_CARD_PLAYED, &out, sizeof(out));
}

// Moves the card from hand to table, passes the turn on and closes the trick when the last seat
// has played. The lock is released before PlayRoundDone, which takes it itself.
char GameServer::PlayGotCard(int seat, const CardBasic* card) {
  EngMutexLock lock(lock_);
  GameServerPileVars& pile = vars_.piles[seat];
  // The first card a seat puts down stands; a second one is reported as handled and dropped.
  if (pile.play_count > 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already have play card for player %d.", seat);
    return 1;
  }
  if (!CardsIsCardBasicInCardBasicGroup(pile.hand, pile.hand_count, card)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "*** NOT VERIFIED ***");
    for (int p = 0; p < vars_.num_players; p++) {
      CardsPrintCardGroup("Hand", vars_.players[p].name, vars_.piles[p].hand, vars_.piles[p].hand_count, 0);
      CardsPrintCardGroup("Play", vars_.players[p].name, vars_.piles[p].play, vars_.piles[p].play_count, 0);
      CardsPrintCardGroup("Win", vars_.players[p].name, vars_.piles[p].win, vars_.piles[p].win_count, 0);
    }
    // A card that is not in the seat's hand is turned down if it lies in anyone's hand, play or
    // win pile, since accepting it would put the same card in the game twice.
    for (int p = 0; p < vars_.num_players; p++) {
      const GameServerPileVars& o = vars_.piles[p];
      if (InGroup(o.hand, o.hand_count, *card) || InGroup(o.play, o.play_count, *card) ||
          InGroup(o.win, o.win_count, *card)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s exists already.", CardsGetCardBasicAsString(card));
        return 0;
      }
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s seems to have been already played by player %d. Continuing...",
                  CardsGetCardBasicAsString(card), seat);
  } else {
    CardsRemoveCardBasicFromCardBasicGroup(card, pile.hand, &pile.hand_count);
  }
  pile.play[0] = *card;
  pile.play_count = 1;
  // The card is also noted in the trick state, which is what clients are sent and what
  // PlayRoundDone reads to find the winner.
  GameServerPlayerPlayVars& pp = vars_.pv.players[seat];
  pp.suit = card->suit;
  pp.rank = card->rank;
  pp.played = 1;
  vars_.pv.cur_player = static_cast<EngInt8>((seat + 1) % vars_.num_players);
  lock.Release();
  // The trick is full when the turn comes back to the leader: with four seats and leader 2 the
  // order is 2, 3, 0, 1, and then 2 again.
  if (vars_.pv.cur_player == vars_.pv.leader) return PlayRoundDone();
  return 1;
}

// Appends one trick to the record, and drops it with a log entry when the record is full. The
// cards array must have GS_MAX_PLAYERS entries, since all are copied; callers fill the places of
// absent seats with 0xFF bytes. The caller holds the lock.
void GameServer::AddTrickRecord(GameServerPlayingVars* pv, int leader, int winner, const CardBasic* cards) {
  if (pv->num_tricks < 0 || pv->num_tricks >= GS_MAX_TRICKS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many trick records (%d).", pv->num_tricks);
    return;
  }
  GameServerTrickRecord& rec = pv->tricks[pv->num_tricks++];
  rec.leader = static_cast<EngInt8>(leader);
  rec.winner = static_cast<EngInt8>(winner);
  for (int p = 0; p < GS_MAX_PLAYERS; p++) rec.cards[p] = cards[p];
}

// Closes a trick, or settles a claim of all the remaining ones. PlayGotCard calls it with a full
// table and PlayGotTookAllTricksMsg with an empty one. It records the trick, moves the cards to
// the winner, then either sets up the next trick or ends the hand.
char GameServer::PlayRoundDone() {
  EngMutexLock lock(lock_);
  const int n = vars_.num_players;
  GameServerPlayingVars& pv = vars_.pv;
  const int leader = pv.leader;
  bool cards_on_table = false;
  for (int p = 0; p < n; p++) cards_on_table |= vars_.piles[p].play_count > 0;
  // A leader free to claim takes the remaining tricks only before playing to
  // the trick: once it played a card instead, the trick is played out and
  // recorded as any other.
  const bool claim = pv.players[leader].claim == 1 && !cards_on_table;
  if (!claim) {
    for (int p = 0; p < n; p++) {
      if (vars_.piles[p].play_count != 1) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "%d cards in player %d 's play pile", vars_.piles[p].play_count, p);
        return 0;
      }
      // Comparing each seat with the one before it shows that all hands are the same size. A
      // difference means the state has gone wrong, so a sync is requested, with the lock released
      // first.
      if (p > 0 && vars_.piles[p].hand_count != vars_.piles[p - 1].hand_count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "All players do not have the same number of cards in their hands.");
        lock.Release();
        NeedSync();
        return 0;
      }
    }
  }
  bool normal = false;
  if (claim) {
    const int claimer = pv.cur_player;
    GameServerPileVars& win = vars_.piles[claimer];
    // A claim gets one trick record per card left, made from the cards at the same position in
    // each hand. These records do not follow suit or turn order; they only account for the cards.
    // They must be made before the hands are emptied below.
    for (int i = 0; i < vars_.piles[claimer].hand_count; i++) {
      CardBasic cards[GS_MAX_PLAYERS];
      memset(cards, 0xFF, sizeof(cards));
      for (int p = 0; p < n; p++) {
        if (i < vars_.piles[p].hand_count) cards[p] = vars_.piles[p].hand[i];
      }
      AddTrickRecord(&pv, claimer, claimer, cards);
    }
    for (int p = 0; p < n; p++) {
      GameServerPileVars& pile = vars_.piles[p];
      for (int i = 0; i < pile.play_count; i++) {
        CardsAddCardBasicToCardBasicGroup(&pile.play[i], win.win, &win.win_count, GS_DECK_SIZE);
      }
      pile.play_count = 0;
    }
    // The claimer wins all the cards still held, its own included. The emptied hands then lead to
    // PlayHandDone below.
    for (int p = 0; p < n; p++) {
      GameServerPileVars& pile = vars_.piles[p];
      for (int i = 0; i < pile.hand_count; i++) {
        CardsAddCardBasicToCardBasicGroup(&pile.hand[i], win.win, &win.win_count, GS_DECK_SIZE);
      }
      pile.hand_count = 0;
    }
    pv.winner = static_cast<EngInt8>(claimer);
  } else {
    normal = true;
    const int led = pv.players[leader].suit;
    int winner = -1;
    int best = -1;
    // The highest card of the suit led wins, and there are no trumps. If the nine of hearts is led
    // and the king of hearts, ace of spades and four of hearts follow, the king takes the trick.
    for (int p = 0; p < n; p++) {
      if (pv.players[p].suit == led && pv.players[p].rank > best) {
        best = pv.players[p].rank;
        winner = p;
      }
    }
    if (winner < 0) {
      DebugStandardError(__PRETTY_FUNCTION__, IERR);
      return 0;
    }
    CardBasic cards[GS_MAX_PLAYERS];
    memset(cards, 0xFF, sizeof(cards));
    for (int p = 0; p < n; p++) cards[p] = vars_.piles[p].play[0];
    AddTrickRecord(&pv, leader, winner, cards);
    GameServerPileVars& win = vars_.piles[winner];
    for (int p = 0; p < n; p++) {
      CardsAddCardBasicToCardBasicGroup(&vars_.piles[p].play[0], win.win, &win.win_count, GS_DECK_SIZE);
      vars_.piles[p].play_count = 0;
    }
    pv.winner = static_cast<EngInt8>(winner);
  }
  // Looks for a card of any value in the hands after a played trick, with negative values counting
  // as well as positive ones. With fewer than two cards left the search is skipped and play goes
  // on as usual.
  bool points_left = true;
  if (normal && vars_.piles[0].hand_count >= 2) {
    points_left = false;
    for (int p = 0; p < n && !points_left; p++) {
      const GameServerPileVars& pile = vars_.piles[p];
      for (int i = 0; i < pile.hand_count; i++) {
        if (GetScoreValueOfCard(&pile.hand[i]) != 0) points_left = true;
      }
    }
    if (!points_left) {
      pv.no_points_left = 1;
      // The remaining cards are worth nothing, so each seat puts its own into its win pile and no
      // score changes. The trick state is not advanced in this case, so trick_num still names the
      // trick just played.
      for (int p = 0; p < n; p++) {
        GameServerPileVars& pile = vars_.piles[p];
        for (int i = 0; i < pile.hand_count; i++) {
          CardsAddCardBasicToCardBasicGroup(&pile.hand[i], pile.win, &pile.win_count, GS_DECK_SIZE);
        }
        pile.hand_count = 0;
      }
    }
  }
  if (points_left) {
    // The finished trick, with its winner, is saved before the current state is cleared for the
    // next one, which the winner leads.
    vars_.prev_pv = pv;
    const int winner = pv.winner;
    pv.leader = static_cast<EngInt8>(winner);
    pv.cur_player = static_cast<EngInt8>(winner);
    pv.winner = -1;
    pv.trick_num++;
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      pv.players[p].played = 0;
      pv.players[p].suit = -1;
      pv.players[p].rank = -1;
    }
  }
  lock.Release();
  // Seat 0 stands for all seats: the hands were found equal in a played trick, and a claim has
  // emptied them all.
  if (vars_.piles[0].hand_count == 0 || vars_.pv.no_points_left) return PlayHandDone();
  if (normal) {
    const char can = PlayCheckIfLeaderCanTakeRemainingTricks();
    EngMutexLock lock2(lock_);
    // The claim flag has meaning for the leader alone, so it is judged again for the new leader at
    // the start of each trick.
    vars_.pv.players[vars_.pv.leader].claim = can;
  }
  return 1;
}

// Handles the leader's claim of the remaining tricks. The server relies on the flag it worked out
// itself at the start of the trick, not on the client's word, and a claim without that flag counts
// as a refused move.
char GameServer::PlayGotTookAllTricksMsg(int client) {
  const GameServerPlayingVars& pv = vars_.pv;
  if (vars_.main_state != GS_MS_PLAYING) {
    DebugGameError(table_->GetGameName(), __PRETTY_FUNCTION__, "S> Ignorning claim from client %d as main state is %d.",
                   client, vars_.main_state);
    return 1;
  }
  if (client != pv.leader) {
    DebugGameError(table_->GetGameName(), __PRETTY_FUNCTION__, "S> Client (%d) was not leader (%d).", client, pv.leader);
    return 0;
  }
  if (pv.players[pv.leader].claim != 1) {
    DebugGameError(table_->GetGameName(), __PRETTY_FUNCTION__, "S> Leader (%d) cannot take all tricks (%d).", pv.leader,
                   pv.players[pv.leader].claim);
    RemoteMoveRefused(client);
    return 0;
  }
  // Only before the leader has played to the trick.
  if (vars_.piles[pv.leader].play_count > 0 || pv.cur_player != pv.leader) return 1;
  // With nothing on the table and the claim flag set, this takes the claim branch of PlayRoundDone
  // and ends the hand.
  if (!PlayRoundDone()) return 0;
  RemoteMoveTaken(client);
  GsMsgCardPlayed out;
  {
    EngMutexLock lock(lock_);
    out.pv = vars_.pv;
    out.prev_pv = vars_.prev_pv;
  }
  return SendMessageToAllGameClients(GS_MSG_CARD_PLAYED, &out, sizeof(out));
}

// Ends the hand, either by scoring it at once or by first waiting for the shooter's choice. In the
// second case it returns 1 with the hand still unscored and the main state unchanged, and
// PlayGotShootType finishes the job.
char GameServer::PlayHandDone() {
  if (!vars_.pv.no_points_left) {
    for (int p = 0; p < vars_.num_players; p++) {
      if (vars_.piles[p].hand_count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "P%d still has %d cards in hand.", p, vars_.piles[p].hand_count);
        return 0;
      }
    }
  }
  const int shooter = CheckForBurnerIfAny();
  if (shooter >= 0 && RulesGetShootScoringType(Rules()) == 2) {
    EngMutexLock lock(lock_);
    // A moon value of -1 means not chosen yet. waiting_for_shoot holds the seat plus one, because
    // 0 means that nobody is awaited: seat 0 is stored as 1.
    vars_.pv.players[shooter].moon = -1;
    vars_.pv.waiting_for_shoot = static_cast<EngInt8>(shooter + 1);
    return 1;
  }
  vars_.pv.waiting_for_shoot = 0;
  return PlayDoHandDone();
}

char GameServer::IncomingClientShootTypeMsg(int client, const GsMsgClientShootType* msg) {
  if (!GameServer_VerifyShootTypeMessageOk(msg, vars_.num_players)) return 0;
  if (msg->shooter != client) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Shoot type for player %d refused from client %d.", msg->shooter, client);
    return 0;
  }
  if (!PlayGotShootType(msg)) return 0;
  // The choice is relayed after the hand has been scored, since PlayGotShootType runs
  // PlayDoHandDone before it returns.
  return SendMessageToAllGameClients(GS_MSG_CLIENT_SHOOT_TYPE, msg, sizeof(*msg));
}

char GameServer::PlayGotShootType(const GsMsgClientShootType* msg) {
  const int trick = vars_.pv.trick_num;
  // The number may differ by one either way, because closing the last trick can move trick_num on:
  // a client may still say 12 when the server is at 13.
  if (msg->trick_num != trick && msg->trick_num != trick - 1 && msg->trick_num != trick + 1) {
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> Ignoring shoot type for round %d (%d).",
                  msg->trick_num, trick);
    return 0;
  }
  // This also keeps a hand from being scored twice: the first accepted choice clears the field, so
  // a repeat ends here.
  if (vars_.pv.waiting_for_shoot == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not waiting for shoot type.");
    return 0;
  }
  if (vars_.pv.waiting_for_shoot != msg->shooter + 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Waiting for shoot type for P%d not P%d.", vars_.pv.waiting_for_shoot - 1,
                  msg->shooter);
    return 0;
  }
  {
    EngMutexLock lock(lock_);
    vars_.pv.players[msg->shooter].moon = msg->choice ? 1 : 0;
    vars_.pv.waiting_for_shoot = 0;
    // A client that names the trick before the current one means the trick now in prev_pv, so the
    // choice is noted there too.
    if (msg->trick_num == trick - 1) {
      vars_.prev_pv.players[msg->shooter].moon = msg->choice ? 1 : 0;
      vars_.prev_pv.waiting_for_shoot = 0;
    }
  }
  return PlayDoHandDone();
}

// Writes the hand into the score history, adds it to the totals and sets the next main state. The
// lock is held until the state is complete and released before the table and the clients are told.
char GameServer::PlayDoHandDone() {
  EngMutexLock lock(lock_);
  const int n = vars_.num_players;
  // When the history is full, the oldest hand is dropped and the rest move down one place, which
  // frees the last slot for this hand. The totals are kept separately, so a dropped hand still
  // counts in them.
  if (vars_.history_count >= GS_HISTORY_SIZE) {
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      memmove(&vars_.players[p].hand_scores[0], &vars_.players[p].hand_scores[1],
              sizeof(EngInt16) * (GS_HISTORY_SIZE - 1));
      vars_.players[p].hand_scores[GS_HISTORY_SIZE - 1] = 0;
    }
    memmove(&vars_.moon_history[0], &vars_.moon_history[1], GS_HISTORY_SIZE - 1);
    vars_.moon_history[GS_HISTORY_SIZE - 1] = -1;
    vars_.history_count = GS_HISTORY_SIZE - 1;
  }
  const int h = vars_.history_count;
  vars_.moon_history[h] = -1;
  for (int p = 0; p < GS_MAX_PLAYERS; p++) vars_.players[p].hand_scores[h] = 0;
  const int shooter = CheckForBurnerIfAny();
  if (shooter < 0) {
    for (int p = 0; p < n; p++) {
      int sum = 0;
      const GameServerPileVars& pile = vars_.piles[p];
      for (int i = 0; i < pile.win_count; i++) sum += GetScoreValueOfCard(&pile.win[i]);
      vars_.players[p].hand_scores[h] = static_cast<EngInt16>(sum);
    }
  } else {
    vars_.moon_history[h] = static_cast<EngInt8>(shooter);
    // Kind 0 gives the points to the other seats, and any other kind takes them off the shooter's
    // score. Type 2 leaves this to the shooter, whose choice was stored in moon; if none was
    // stored, kind 0 is used.
    int kind = RulesGetShootScoringType(Rules());
    if (kind == 2) {
      kind = vars_.pv.players[shooter].moon;
      if (kind < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Shoot type not set.");
        kind = 0;
      }
    }
    // The bonus card is left out here and credited to its taker below, so that it is neither
    // turned round nor handed to the other seats. With 26 points and seat 1 as shooter of four,
    // the scores are 26, 0, 26, 26 for kind 0 and 0, -26, 0, 0 otherwise.
    int sum = 0;
    const GameServerPileVars& pile = vars_.piles[shooter];
    for (int i = 0; i < pile.win_count; i++) {
      if (!RulesIsCardTheBonusCard(Rules(), &pile.win[i])) sum += GetScoreValueOfCard(&pile.win[i]);
    }
    if (kind == 0) {
      for (int p = 0; p < n; p++) {
        if (p != shooter) vars_.players[p].hand_scores[h] = static_cast<EngInt16>(sum);
      }
    } else {
      vars_.players[shooter].hand_scores[h] = static_cast<EngInt16>(-sum);
    }
    // The bonus goes to whoever took the card, on top of the moon score: if it were worth -10, a
    // seat just given 26 would end with 16.
    if (RulesGetBonusCardType(Rules())) {
      for (int p = 0; p < n; p++) {
        const GameServerPileVars& pp = vars_.piles[p];
        for (int i = 0; i < pp.win_count; i++) {
          if (RulesIsCardTheBonusCard(Rules(), &pp.win[i])) {
            vars_.players[p].hand_scores[h] =
                static_cast<EngInt16>(vars_.players[p].hand_scores[h] + GetScoreValueOfCard(&pp.win[i]));
          }
        }
      }
    }
  }
  for (int p = 0; p < n; p++) vars_.players[p].total_score += vars_.players[p].hand_scores[h];
  vars_.history_count++;
  vars_.hands_played++;
  vars_.pv.no_points_left = 0;
  // Needs the new totals, and must run before the main state is chosen from game_over.
  CheckGameOver();
  const bool over = vars_.game_over != 0;
  vars_.main_state = over ? GS_MS_GAME_OVER : GS_MS_HAND_DONE;
  lock.Release();
  if (over) table_->GameIsOver();
  SendHandDoneToAll();
  return 1;
}

// The game ends once any total reaches the game length; the lowest total then wins and the highest
// loses, with ties shared. With length 100 and totals 100, 40, 40, 72, seats 1 and 2 win and seat
// 0 loses. If no seat has reached the length, nothing is changed.
void GameServer::CheckGameOver() {
  const int n = vars_.num_players;
  const int length = RulesGetGameLength(Rules());
  bool over = false;
  int lowest = 0x7FFFFFFF;
  int highest = -0x7FFFFFFF;
  for (int p = 0; p < n; p++) {
    const int t = vars_.players[p].total_score;
    if (t >= length) over = true;
    if (t < lowest) lowest = t;
    if (t > highest) highest = t;
  }
  if (!over) return;
  vars_.num_winners = 0;
  vars_.num_losers = 0;
  memset(vars_.winners, 0xFF, sizeof(vars_.winners));
  memset(vars_.losers, 0xFF, sizeof(vars_.losers));
  for (int p = 0; p < n; p++) {
    if (vars_.players[p].total_score == lowest) vars_.winners[vars_.num_winners++] = static_cast<EngInt8>(p);
    if (vars_.players[p].total_score == highest) vars_.losers[vars_.num_losers++] = static_cast<EngInt8>(p);
  }
  vars_.game_over = 1;
}

// Finds the first seat whose pass is incomplete, repeats the complete passes of the seats before
// it to all clients, then asks that seat for its cards. Returns 0 when there is no pass in this
// hand or nobody is short of cards.
char GameServer::PassUnfreeze(int progress) {
  UnfreezeNote(__PRETTY_FUNCTION__, "S> (PassUnfreeze) Frozen while passing (%d).", progress);
  if (vars_.pass_kind == GS_PASS_ALT_NONE || vars_.pass[0].target < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No passing to be done.");
    return 0;
  }
  int seat = -1;
  for (int p = 0; p < vars_.num_players; p++) {
    if (vars_.pass[p].count < vars_.cards_to_pass) {
      seat = p;
      break;
    }
  }
  if (seat < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not handle un-freeze (pass).");
    return 0;
  }
  UnfreezeNote(__PRETTY_FUNCTION__, "S> (PassUnfreeze) Player %d has passed %d card(s).", seat,
               vars_.pass[seat].count);
  for (int p = 0; p < seat; p++) {
    GsMsgClientsCardsToPass msg;
    msg.seat = static_cast<EngInt8>(p);
    msg.count = vars_.pass[p].count;
    memcpy(msg.cards, vars_.pass[p].cards, sizeof(msg.cards));
    SendMessageToAllGameClients(GS_MSG_CARDS_TO_PASS, &msg, sizeof(msg));
  }
  GsMsgNeedCardsPassed need;
  {
    EngMutexLock lock(lock_);
    const GameServerPileVars& pile = vars_.piles[seat];
    need.seat = static_cast<EngInt8>(seat);
    // The whole array is copied, and the count tells the client how many of its entries are cards.
    memcpy(need.hand, pile.hand, sizeof(need.hand));
    need.hand_count = pile.hand_count;
    memcpy(need.pass, pile.pass, sizeof(need.pass));
    need.pass_count = pile.pass_count;
  }
  SendMessageToGameClient(seat, GS_MSG_NEED_CARDS_PASSED, &need, sizeof(need));
  return 1;
}

// Works out what play is waiting for and asks for just that: a moon choice, a claim or a card. The
// order of the tests matters, since the moon choice is awaited after the last trick, when the next
// test would take the hand as finished.
char GameServer::PlayUnfreeze(int progress) {
  UnfreezeNote(__PRETTY_FUNCTION__, "S> (PlayUnfreeze) Frozen while playing (%d).", progress);
  const GameServerPlayingVars& pv = vars_.pv;
  if (pv.waiting_for_shoot) {
    UnfreezeNote(__PRETTY_FUNCTION__, "S> (PlayUnfreeze) Waiting for shoot type.");
    SendMessageToGameClient(pv.waiting_for_shoot - 1, GS_MSG_NEED_SHOOT_TYPE, nullptr, 0);
    return 1;
  }
  // Tricks are numbered from 0, so in a hand of 13 cards the last is 12 and a trick_num of 13
  // means that all have been played.
  if (pv.trick_num >= vars_.cards_per_hand || pv.no_points_left) {
    UnfreezeNote(__PRETTY_FUNCTION__, "S> (PlayUnfreeze) No rounds left to play [%d].", pv.trick_num);
    SendHandDoneToAll();
    return 0;
  }
  if (SeatOk(pv.leader) && pv.players[pv.leader].claim == 1 && vars_.piles[pv.leader].play_count == 0) {
    UnfreezeNote(__PRETTY_FUNCTION__, "S> (PlayUnfreeze) Waiting for leader to take all tricks.");
    SendMessageToGameClient(pv.leader, GS_MSG_NEED_TOOK_ALL_TRICKS, nullptr, 0);
    return 1;
  }
  // Goes round in turn order from the leader, so the first seat that has not played is the one the
  // trick is waiting for.
  for (int k = 0; k < vars_.num_players; k++) {
    const int seat = (pv.leader + k) % vars_.num_players;
    if (pv.players[seat].played) continue;
    UnfreezeNote(__PRETTY_FUNCTION__, "S> (PlayUnfreeze) Player %d has not played in round %d.", seat,
                 pv.trick_num);
    GsMsgCardPlayed out;
    GsMsgNeedCardPlayed need;
    {
      EngMutexLock lock(lock_);
      out.pv = vars_.pv;
      out.prev_pv = vars_.prev_pv;
      need.trick_num = pv.trick_num;
      need.seat = static_cast<EngInt8>(seat);
      memcpy(need.hand, vars_.piles[seat].hand, sizeof(need.hand));
      need.hand_count = vars_.piles[seat].hand_count;
    }
    // All clients get the current table first, so the seat asked next can choose its card from an
    // up-to-date trick.
    SendMessageToAllGameClients(GS_MSG_CARD_PLAYED, &out, sizeof(out));
    SendMessageToGameClient(seat, GS_MSG_NEED_CARD_PLAYED, &need, sizeof(need));
    return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Did not handle un-freeze (play).");
  return 0;
}

// Sends the complete passes to the requesting client in seat order and stops at the first
// incomplete one, even if later seats are done. It returns 1 also when there was nothing to send
// yet.
char GameServer::PlayClientNeedsCardsPassed(int client) {
  if (vars_.pass_kind == GS_PASS_ALT_NONE || vars_.pass[0].target < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No passing to be done.");
    return 0;
  }
  DebugGameInfo(table_->GetGameName(), "S> Sending pass cards to player %d as requested.", client);
  for (int p = 0; p < vars_.num_players; p++) {
    if (vars_.pass[p].count < vars_.cards_to_pass) break;
    GsMsgClientsCardsToPass msg;
    {
      EngMutexLock lock(lock_);
      msg.seat = static_cast<EngInt8>(p);
      msg.count = vars_.pass[p].count;
      memcpy(msg.cards, vars_.pass[p].cards, sizeof(msg.cards));
    }
    SendMessageToGameClient(client, GS_MSG_CARDS_TO_PASS, &msg, sizeof(msg));
  }
  return 1;
}

// Sends the trick state as it is now, not as it was when play began, so a client that asks in
// mid-hand gets the current trick. It is refused until InitPlayingVars has set ready_to_play.
char GameServer::PlayClientNeedsReadyToPlay(int client) {
  if (!vars_.ready_to_play) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "We are not ready to play yet.");
    return 0;
  }
  GsMsgReadyToPlay msg;
  {
    EngMutexLock lock(lock_);
    msg.main_state = vars_.main_state;
    msg.pv = vars_.pv;
  }
  SendMessageToGameClient(client, GS_MSG_READY_TO_PLAY, &msg, sizeof(msg));
  DebugGameInfo(table_->GetGameName(), "S> Sending ready to play message to player %d as requested.", client);
  return 1;
}
