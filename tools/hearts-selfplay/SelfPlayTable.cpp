#include "SelfPlayTable.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngRandom.h"
#include "HeartsRules.h"

namespace {
const double kStep = 0.5;             // simulated seconds per round of the loop
const double kStallSeconds = 300.0;   // no progress for this long is a stall
const double kScoreShowSeconds = 5.0; // the table shows the scores before the next hand

bool Same(const CardBasic& a, const CardBasic& b) { return a.suit == b.suit && a.rank == b.rank; }

bool Remove(CardBasic* g, int* n, const CardBasic& c) {
  for (int i = 0; i < *n; i++) {
    if (Same(g[i], c)) {
      memmove(&g[i], &g[i + 1], sizeof(CardBasic) * static_cast<size_t>(*n - 1 - i));
      (*n)--;
      return true;
    }
  }
  return false;
}

bool Has(const CardBasic* g, int n, const CardBasic& c) {
  for (int i = 0; i < n; i++) {
    if (Same(g[i], c)) return true;
  }
  return false;
}

void Add(CardBasic* g, int* n, const CardBasic& c, int max) {
  if (*n < max) g[(*n)++] = c;
}
}  // namespace

void SelfPlayWriteCard(char* out, const CardBasic& c) {
  static const char kRanks[] = "??23456789TJQKA";
  static const char kSuits[] = "HSDC";
  out[0] = (c.rank >= 2 && c.rank <= 14) ? kRanks[c.rank] : '?';
  out[1] = (c.suit >= 0 && c.suit <= 3) ? kSuits[c.suit] : '?';
  out[2] = 0;
}

SelfPlayTable::SelfPlayTable(int seats, const GameRules& rules, FILE* log) : seats_(seats), rules_(rules), log_(log) {
  scripts_.reset(new Scripts(this));
  memset(chosen_pass_, 0xFF, sizeof(chosen_pass_));
  memset(chosen_play_, 0xFF, sizeof(chosen_play_));
  for (int& m : moon_choice_) m = -1;
}

SelfPlayTable::~SelfPlayTable() {}

void SelfPlayTable::SetScriptFolder(int seat, const std::string& folder) {
  scripts_->SetScriptFolder(seat, folder.c_str());
}

GameClient* SelfPlayTable::GetGameClientForSeat(int seat) {
  if (seat < 0 || seat >= 5) return nullptr;
  return clients_[seat].get();
}

char SelfPlayTable::GetAIPlayerForPlayer(int seat, const GameServerVars*, GameTablePersona* out) {
  static const char* const kNames[5] = {"Ada", "Bram", "Cora", "Dell", "Esme"};
  if (seat < 0 || seat >= 5) return 0;
  snprintf(out->name, sizeof(out->name), "%s", kNames[seat]);
  out->ai_level = 3;
  out->speed = 5;
  return 1;
}

void SelfPlayTable::IncomingNeedCardsPassedMsgFromServer(GameClient* client, const GsMsgNeedCardsPassed*) {
  seat_state_[client->GetSeat()].passed_for = -1;
}

void SelfPlayTable::IncomingNeedCardPlayedMsgFromServer(GameClient* client, const GsMsgNeedCardPlayed*) {
  seat_state_[client->GetSeat()].played_key = -1;
}

void SelfPlayTable::IncomingNeedShootTypeMsgFromServer(GameClient* client, int) {
  seat_state_[client->GetSeat()].moon_for = -1;
}

const GameServerVars* SelfPlayTable::GetScriptVars() {
  GameClient* c = GetGameClientForSeat(asking_seat_);
  return c ? c->GetVars() : nullptr;
}

// The table's groups from one seat's client copy, the way the table builds
// them: the deal from the deck, the passes from the pass records, the play
// from the trick records and the trick in progress; a whole state (after a
// hand, or a resynchronisation) from its piles.
void SelfPlayTable::FillGroups(int seat) {
  memset(group_counts_, 0, sizeof(group_counts_));
  const GameServerVars* v = clients_[seat]->GetVars();
  const int n = v->num_players;
  int* counts;
  bool from_piles = v->main_state >= GS_MS_HAND_DONE;
  for (int p = 0; p < n; p++) {
    if (v->piles[p].hand_count || v->piles[p].win_count || v->piles[p].play_count) from_piles = true;
  }
  if (from_piles) {
    for (int p = 0; p < n; p++) {
      const GameServerPileVars& pile = v->piles[p];
      counts = &group_counts_[TABLE_GROUP_HAND][p];
      for (int i = 0; i < pile.hand_count; i++) Add(groups_[TABLE_GROUP_HAND][p], counts, pile.hand[i], 52);
      for (int i = 0; i < pile.pass_count; i++) {
        Add(groups_[TABLE_GROUP_PASS][p], &group_counts_[TABLE_GROUP_PASS][p], pile.pass[i], 52);
      }
      for (int i = 0; i < pile.win_count; i++) {
        Add(groups_[TABLE_GROUP_WIN][p], &group_counts_[TABLE_GROUP_WIN][p], pile.win[i], 52);
      }
    }
  } else if (v->deck_count == 51 || v->deck_count == 52) {
    int p = (v->dealer + 1) % n;
    for (int i = v->deck_count - 1; i >= 0; i--) {
      Add(groups_[TABLE_GROUP_HAND][p], &group_counts_[TABLE_GROUP_HAND][p], v->deck[i], 52);
      p = (p + 1) % n;
    }
  }
  if (v->main_state == GS_MS_PASSING || v->main_state == GS_MS_DEALING) {
    for (int p = 0; p < n; p++) {
      for (int i = 0; i < v->pass[p].count; i++) {
        const CardBasic& c = v->pass[p].cards[i];
        if (Remove(groups_[TABLE_GROUP_HAND][p], &group_counts_[TABLE_GROUP_HAND][p], c) ||
            !Has(groups_[TABLE_GROUP_PASS][p], group_counts_[TABLE_GROUP_PASS][p], c)) {
          Add(groups_[TABLE_GROUP_PASS][p], &group_counts_[TABLE_GROUP_PASS][p], c, 52);
        }
      }
    }
  } else if (v->main_state == GS_MS_PLAYING && !from_piles) {
    for (int p = 0; p < n; p++) {
      const int target = v->pass[p].target;
      if (target < 0) continue;
      for (int i = 0; i < v->pass[p].count; i++) {
        if (Remove(groups_[TABLE_GROUP_HAND][p], &group_counts_[TABLE_GROUP_HAND][p], v->pass[p].cards[i])) {
          Add(groups_[TABLE_GROUP_HAND][target], &group_counts_[TABLE_GROUP_HAND][target], v->pass[p].cards[i], 52);
        }
      }
    }
  }
  if (v->main_state == GS_MS_PLAYING) {
    const GameServerPlayingVars& pv = v->pv;
    for (int t = 0; t < pv.num_tricks && t < GS_MAX_TRICKS; t++) {
      const GameServerTrickRecord& rec = pv.tricks[t];
      for (int p = 0; p < n; p++) {
        const CardBasic& c = rec.cards[p];
        if (c.suit < 0) continue;
        bool already = false;
        for (int q = 0; q < n; q++) already |= Has(groups_[TABLE_GROUP_WIN][q], group_counts_[TABLE_GROUP_WIN][q], c);
        if (already) continue;
        Remove(groups_[TABLE_GROUP_HAND][p], &group_counts_[TABLE_GROUP_HAND][p], c);
        if (rec.winner >= 0 && rec.winner < n) {
          Add(groups_[TABLE_GROUP_WIN][rec.winner], &group_counts_[TABLE_GROUP_WIN][rec.winner], c, 52);
        }
      }
    }
    for (int p = 0; p < n; p++) {
      if (!pv.players[p].played) continue;
      const CardBasic c = {pv.players[p].suit, pv.players[p].rank};
      Remove(groups_[TABLE_GROUP_HAND][p], &group_counts_[TABLE_GROUP_HAND][p], c);
      Add(groups_[TABLE_GROUP_PLAY][p], &group_counts_[TABLE_GROUP_PLAY][p], c, 1);
    }
  }
  if (v->main_state >= GS_MS_HAND_DONE) {
    // The counting cards go to the score piles at the end of the hand.
    for (int p = 0; p < n; p++) {
      for (int i = 0; i < group_counts_[TABLE_GROUP_WIN][p]; i++) {
        const CardBasic& c = groups_[TABLE_GROUP_WIN][p][i];
        if (HeartsGetScoreValueOfCard(&rules_, &c) != 0) {
          Add(groups_[TABLE_GROUP_SCORE][p], &group_counts_[TABLE_GROUP_SCORE][p], c, 15);
        }
      }
    }
  }
}

int SelfPlayTable::GetTableCardGroup(int type, int seat, CardBasic* cards, int max) {
  if (type < TABLE_GROUP_DECK || type > TABLE_GROUP_SCORE) return -1;
  if (groups_seat_ != asking_seat_) {
    FillGroups(asking_seat_);
    groups_seat_ = asking_seat_;
  }
  if (type == TABLE_GROUP_DECK) {
    const GameServerVars* v = clients_[asking_seat_]->GetVars();
    const int n = v->main_state == GS_MS_DEALING ? v->deck_count : 0;
    for (int i = 0; i < n && i < max; i++) cards[i] = v->deck[i];
    return n < max ? n : max;
  }
  if (seat < 0 || seat >= seats_) return -1;
  const int n = group_counts_[type][seat];
  for (int i = 0; i < n && i < max; i++) cards[i] = groups_[type][seat][i];
  return n < max ? n : max;
}

void SelfPlayTable::SetChosenPassCard(int seat, int index, const CardBasic* card) {
  if (seat >= 0 && seat < 5 && index >= 0 && index < 3) chosen_pass_[seat][index] = *card;
}
void SelfPlayTable::GetChosenPassCard(int seat, int index, CardBasic* card) {
  if (seat >= 0 && seat < 5 && index >= 0 && index < 3) *card = chosen_pass_[seat][index];
}
void SelfPlayTable::SetChosenPlayCard(int seat, const CardBasic* card) {
  if (seat >= 0 && seat < 5) chosen_play_[seat] = *card;
}
void SelfPlayTable::GetChosenPlayCard(int seat, CardBasic* card) {
  if (seat >= 0 && seat < 5) *card = chosen_play_[seat];
}
void SelfPlayTable::SetMoonChoice(int seat, int choice) {
  if (seat >= 0 && seat < 5) moon_choice_[seat] = choice;
}
int SelfPlayTable::GetMoonChoice(int seat) { return (seat >= 0 && seat < 5) ? moon_choice_[seat] : -1; }

// One seat's turn at the table: report the deal, pass, play, claim or choose
// the moon scoring when its client's copy says so. 1 when it sent something.
char SelfPlayTable::SeatActs(int seat) {
  GameClient* client = clients_[seat].get();
  const GameServerVars* v = client->GetVars();
  if (v->valid != 1 || client->GetQueueLength() > 0) return 0;
  SeatState& st = seat_state_[seat];
  const int hand = v->hands_played;
  asking_seat_ = seat;
  groups_seat_ = -1;  // the groups are rebuilt from the copy on first use
  switch (v->main_state) {
    case GS_MS_DEALING:
      if (st.dealt_for != hand && client->IsReadyForDealing()) {
        st.dealt_for = hand;
        client->DealingDone();
        return 1;
      }
      return 0;
    case GS_MS_PASSING: {
      if (st.passed_for == hand || v->pass[seat].target < 0 || v->pass_kind == GS_PASS_ALT_NONE) return 0;
      if (v->pass[seat].count >= v->cards_to_pass) return 0;
      if (!scripts_->CalcCardsToPass(seat, 1)) return 0;
      GsMsgClientsCardsToPass msg;
      msg.seat = static_cast<EngInt8>(seat);
      msg.count = v->cards_to_pass;
      for (int i = 0; i < 3; i++) msg.cards[i] = chosen_pass_[seat][i];
      st.passed_for = hand;
      client->SendMessageToGameServer(GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg));
      return 1;
    }
    case GS_MS_PLAYING: {
      if (!v->ready_to_play) return 0;
      const GameServerPlayingVars& pv = v->pv;
      if (pv.waiting_for_shoot == seat + 1) {
        if (st.moon_for == hand) return 0;
        st.moon_for = hand;
        const int choice = scripts_->GetComputerShootType(seat);
        GsMsgClientShootType msg = {pv.trick_num, static_cast<EngInt8>(seat), static_cast<EngInt8>(choice)};
        client->SendMessageToGameServer(GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg));
        return 1;
      }
      if (pv.waiting_for_shoot || pv.cur_player != seat || pv.players[seat].played) return 0;
      const int key = hand * 100 + pv.trick_num;
      if (pv.leader == seat && pv.players[seat].claim == 1) {
        if (st.claimed_key == key) return 0;
        st.claimed_key = key;
        claim_seat_ = seat;
        claim_record_ = server_->GetVars()->pv.num_tricks;
        client->SendMessageToGameServer(GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0);
        return 1;
      }
      if (st.played_key == key) return 0;
      if (!scripts_->GetCardToPlay(seat, 1)) return 0;
      const CardBasic card = chosen_play_[seat];
      // The tool's own check against the server's state, apart from the script bridge's.
      HeartsPlayContext ctx;
      const GameServerVars* sv = server_->GetVars();
      if (HeartsFillPlayContext(&ctx, sv, &rules_, seat) &&
          (!Has(sv->piles[seat].hand, sv->piles[seat].hand_count, card) || !HeartsCanPlayCard(&ctx, &card, nullptr))) {
        stats_->illegal++;
      }
      st.played_key = key;
      GsMsgClientPlayCard msg = {pv.trick_num, static_cast<EngInt8>(seat), card.suit, card.rank};
      client->SendMessageToGameServer(GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg));
      return 1;
    }
    default: return 0;
  }
}

void SelfPlayTable::LogProgress() {
  const GameServerVars* v = server_->GetVars();
  const int n = v->num_players;
  char card[3];
  if (v->main_state == GS_MS_PASSING && logged_hand_ != v->hands_played) {
    logged_hand_ = v->hands_played;
    logged_pass_ = 0;
    logged_tricks_ = 0;
    claim_logged_ = 0;
    hand_closed_ = 0;
    if (log_) {
      fprintf(log_, "hand %d dealer %d pass %d\n", logged_hand_, v->dealer, v->pass_kind);
      for (int p = 0; p < n; p++) {
        fprintf(log_, "deal %d", p);
        for (int i = 0; i < v->piles[p].hand_count; i++) {
          SelfPlayWriteCard(card, v->piles[p].hand[i]);
          fprintf(log_, " %s", card);
        }
        fprintf(log_, "\n");
      }
    }
  }
  if (logged_hand_ < 0 || hand_closed_) return;
  if (!logged_pass_ && v->main_state >= GS_MS_PLAYING) {
    logged_pass_ = 1;
    for (int p = 0; p < n && log_; p++) {
      if (v->pass[p].target < 0 || v->pass[p].count == 0) continue;
      fprintf(log_, "pass %d", p);
      for (int i = 0; i < v->pass[p].count; i++) {
        SelfPlayWriteCard(card, v->pass[p].cards[i]);
        fprintf(log_, " %s", card);
      }
      fprintf(log_, "\n");
    }
  }
  if (v->main_state < GS_MS_PLAYING) return;
  const GameServerPlayingVars& pv = v->pv;
  while (logged_tricks_ < pv.num_tricks) {
    const GameServerTrickRecord& rec = pv.tricks[logged_tricks_];
    if (claim_seat_ >= 0 && !claim_logged_ && logged_tricks_ == claim_record_) {
      claim_logged_ = 1;
      if (log_) fprintf(log_, "claim %d\n", claim_seat_);
    }
    if (log_) {
      fprintf(log_, "trick %d leader %d", logged_tricks_, rec.leader);
      for (int k = 0; k < n; k++) {
        const int p = (rec.leader + k) % n;
        SelfPlayWriteCard(card, rec.cards[p]);
        fprintf(log_, " %d:%s", p, card);
      }
      fprintf(log_, " winner %d\n", rec.winner);
    }
    logged_tricks_++;
  }
  if ((v->main_state == GS_MS_HAND_DONE || v->main_state == GS_MS_GAME_OVER) && v->hands_played == logged_hand_ + 1) {
    hand_closed_ = 1;  // the hand is closed
    const int h = v->history_count - 1;
    if (log_) {
      if (!claim_logged_ && pv.num_tricks < v->cards_per_hand) fprintf(log_, "nopoints\n");
      const int shooter = h >= 0 ? v->moon_history[h] : -1;
      if (shooter >= 0) {
        int choice = rules_.moon;
        if (choice == 2) choice = pv.players[shooter].moon > 0 ? 1 : 0;
        fprintf(log_, "moon %d choice %d\n", shooter, choice);
      }
      fprintf(log_, "score %d", logged_hand_);
      for (int p = 0; p < n; p++) fprintf(log_, " %d", v->players[p].total_score);
      fprintf(log_, "\n");
    }
    stats_->hands++;
    for (int p = 0; p < n; p++) stats_->points[p] += h >= 0 ? v->players[p].hand_scores[h] : 0;
    claim_seat_ = -1;
  }
}

char SelfPlayTable::PlayGame(int game_number, SelfPlayStats* stats) {
  stats_ = stats;
  server_.reset(new GameServer(this));
  for (int p = 0; p < 5; p++) {
    clients_[p].reset();
    seat_state_[p] = SeatState();
  }
  logged_hand_ = -1;
  hand_closed_ = 1;
  claim_seat_ = -1;
  double now = eng_main_current_time;
  server_->SetReproducibleDeals(EngRandomUnsigned());
  server_->Setup(seats_, -1);
  for (int p = 0; p < seats_; p++) server_->SetupPlayer(p, 0, nullptr, 0, 0);
  for (int p = 0; p < seats_; p++) {
    clients_[p].reset(new GameClient(this, p));
    clients_[p]->Setup();
  }
  if (log_) {
    fprintf(log_, "game %d seats %d rules", game_number, seats_);
    const EngUInt8* r = &rules_.game_length;
    for (int i = 0; i < RULES_NUM_CHOICES; i++) fprintf(log_, " %d", r[i]);
    fprintf(log_, "\n");
  }
  server_->NewGame();
  int last_progress = -1;
  int last_hands = -1;
  double progress_time = now;
  double hand_done_time = -1.0;
  char ok = 1;
  for (;;) {
    now += kStep;
    eng_main_current_time = now;
    server_->Tick();
    LogProgress();
    for (int p = 0; p < seats_; p++) clients_[p]->Tick();
    for (int p = 0; p < seats_; p++) {
      if (SeatActs(p)) LogProgress();
    }
    const GameServerVars* v = server_->GetVars();
    table_state_ = v->main_state == GS_MS_DEALING ? 2 : 3;
    if (v->main_state == GS_MS_GAME_OVER) break;
    if (v->main_state == GS_MS_ERROR) {
      ok = 0;
      break;
    }
    if (v->main_state == GS_MS_HAND_DONE) {
      if (hand_done_time < 0) hand_done_time = now;
      if (now - hand_done_time >= kScoreShowSeconds) {
        hand_done_time = -1.0;
        server_->ReadyToStartNextNewHand(1);
      }
    }
    const int progress = server_->GetProgressNumber();
    if (progress != last_progress || v->hands_played != last_hands) {
      last_progress = progress;
      last_hands = v->hands_played;
      progress_time = now;
    } else if (now - progress_time > kStallSeconds) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Game %d stalled at progress %d.", game_number, progress);
      ok = 0;
      break;
    }
  }
  const GameServerVars* v = server_->GetVars();
  if (ok) {
    if (log_) {
      fprintf(log_, "end %d", game_number);
      for (int p = 0; p < seats_; p++) fprintf(log_, " %d", v->players[p].total_score);
      fprintf(log_, "\n");
    }
    stats->games++;
  } else {
    stats->stalls++;
  }
  stats->fallbacks = scripts_->GetNumFallbacks();
  eng_main_current_time = now;
  for (int p = 0; p < 5; p++) clients_[p].reset();
  server_.reset();
  return ok;
}
