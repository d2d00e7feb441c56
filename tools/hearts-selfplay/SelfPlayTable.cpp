#include "SelfPlayTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngRandom.h"
#include "HeartsRules.h"

namespace {
// Simulated seconds per tick: the table's timers and flights run on this clock.
const double kStep = 0.5;
const double kStallSeconds = 300.0;  // no progress for this long is a stall

// Whether anything moved between two of the server's states that moves
// whenever a card moves or the game moves on: while nothing does, everything
// the checks, the log and the server's progress number read stays the same.
bool Moved(const GameServerVars& a, const GameServerVars& b) {
  const GameServerPlayingVars& p = a.pv;
  const GameServerPlayingVars& q = b.pv;
  if (a.main_state != b.main_state || a.hands_played != b.hands_played || a.history_count != b.history_count ||
      a.pass_kind != b.pass_kind || a.cards_per_hand != b.cards_per_hand || p.trick_num != q.trick_num ||
      p.leader != q.leader || p.cur_player != q.cur_player || p.num_tricks != q.num_tricks || p.winner != q.winner ||
      p.waiting_for_shoot != q.waiting_for_shoot || p.no_points_left != q.no_points_left) {
    return true;
  }
  for (int s = 0; s < GS_MAX_PLAYERS; s++) {
    const GameServerPlayerPlayVars& x = p.players[s];
    const GameServerPlayerPlayVars& y = q.players[s];
    const GameServerPileVars& h = a.piles[s];
    const GameServerPileVars& k = b.piles[s];
    if (x.played != y.played || x.suit != y.suit || x.rank != y.rank || x.claim != y.claim || x.moon != y.moon ||
        h.hand_count != k.hand_count || h.pass_count != k.pass_count || h.play_count != k.play_count ||
        h.win_count != k.win_count || a.pass[s].count != b.pass[s].count ||
        a.players[s].deal_state != b.players[s].deal_state) {
      return true;
    }
  }
  return false;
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
  table_.reset(new Hearts(nullptr));
  HeartsTableSetup setup;
  memset(&setup, 0, sizeof(setup));
  setup.rules = rules;
  PlayersSetDefaultSettings(&setup.players);
  setup.players.num_seats = static_cast<EngUInt8>(seats);
  setup.local_seat = -1;
  table_->SetSetup(setup);
}

void SelfPlayTable::SetScriptFolder(int seat, const std::string& folder) {
  table_->SetScriptFolder(seat, folder.c_str());
}

// The tool's own check, apart from the table's: a card a seat has just
// played must have been legal in the state before it was played.
const GameServerVars* SelfPlayTable::StateVars() {
  if (network_) return table_->VarsOk() ? table_->GetVars() : nullptr;
  return table_->GetGameServer() ? table_->GetGameServer()->GetVars() : nullptr;
}

void SelfPlayTable::CheckPlayedCard(const GameServerVars& before) {
  const GameServerVars* now = StateVars();
  if (!now) return;
  if (before.main_state != GS_MS_PLAYING) return;
  const int leader0 = before.pv.leader;
  if (leader0 >= 0 && before.pv.players[leader0].claim == 1 && before.piles[leader0].play_count == 0 &&
      before.piles[leader0].hand_count > 0 && now->piles[leader0].hand_count == 0) {
    claim_seat_ = leader0;
    claim_record_ = before.pv.num_tricks;
    return;
  }
  const int seat = before.pv.cur_player;
  if (seat < 0 || seat >= before.num_players || before.pv.players[seat].played) return;
  const GameServerPlayingVars* pv = nullptr;
  if (now->pv.trick_num == before.pv.trick_num) pv = &now->pv;
  else if (now->pv.trick_num == before.pv.trick_num + 1) pv = &now->prev_pv;
  if (!pv || !pv->players[seat].played) return;
  const CardBasic card = {pv->players[seat].suit, pv->players[seat].rank};
  HeartsPlayContext ctx;
  if (!HeartsFillPlayContext(&ctx, &before, &rules_, seat)) return;
  bool in_hand = false;
  for (int i = 0; i < before.piles[seat].hand_count; i++) {
    in_hand |= before.piles[seat].hand[i].suit == card.suit && before.piles[seat].hand[i].rank == card.rank;
  }
  if (!in_hand || !HeartsCanPlayCard(&ctx, &card, nullptr)) stats_->illegal++;
}

namespace {
// A hand in the log's order: by suit, then rank.
void SortForLog(CardBasic* cards, int count) {
  std::sort(cards, cards + count, [](const CardBasic& a, const CardBasic& b) {
    return a.suit != b.suit ? a.suit < b.suit : a.rank < b.rank;
  });
}
}  // namespace

void SelfPlayTable::LogProgress(const GameServerVars* v) {
  if (!v) return;
  const int n = v->num_players;
  char card[3];
  // A machine's copy of the state does not hold the dealt hands (the server
  // sends the deck, and every machine deals it on its table): a network
  // game's deal is the deck of the hand's deal as the copy took it, dealt as
  // the server deals, or else read from the table's hands once the deal has
  // landed (a state that came after the passes began, with cards on their
  // way, could show hands that are no longer the deal).
  bool dealt = v->main_state == GS_MS_PASSING;
  CardBasic hands[GS_MAX_PLAYERS][GS_MAX_CARDS_IN_HAND];
  const int total = v->cards_per_hand * n;
  if (network_ && v->main_state == GS_MS_DEALING && v->deck_count == total && total > 0 && total <= GS_DECK_SIZE &&
      n <= GS_MAX_PLAYERS) {
    memcpy(deal_deck_, v->deck, sizeof(CardBasic) * static_cast<size_t>(total));
    deal_deck_hand_ = v->hands_played;
    deal_dealer_ = v->dealer;
  }
  if (network_ && deal_deck_hand_ == v->hands_played && v->dealer == deal_dealer_ && total > 0 &&
      v->main_state >= GS_MS_PASSING && v->main_state <= GS_MS_PLAYING) {
    dealt = true;
    for (int k = 0; k < total; k++) hands[(deal_dealer_ + 1 + k) % n][k / n] = deal_deck_[total - 1 - k];
    for (int p = 0; p < n; p++) SortForLog(hands[p], v->cards_per_hand);
  } else if (network_) {
    const int ts = table_->GetMainState();
    dealt = (ts == TABLE_MS_PASSING || ts == TABLE_MS_READY_TO_PLAY) && v->cards_per_hand > 0 &&
            v->main_state >= GS_MS_PASSING && v->main_state <= GS_MS_PLAYING;
    for (int p = 0; p < n && dealt; p++) {
      EngInt8 count = 0;
      CardGroup* g = table_->GetCardGroup(p, HEARTS_HAND);
      dealt = g && g->GetNumCards() == v->cards_per_hand &&
              Hearts_FillBasicCardsFromCardGroup(hands[p], &count, g, GS_MAX_CARDS_IN_HAND) &&
              count == v->cards_per_hand;
      if (dealt) SortForLog(hands[p], count);
    }
  }
  if (dealt && logged_hand_ != v->hands_played) {
    logged_hand_ = v->hands_played;
    logged_pass_ = 0;
    logged_tricks_ = 0;
    claim_logged_ = 0;
    claim_seat_ = -1;
    hand_closed_ = 0;
    if (log_) {
      fprintf(log_, "hand %d dealer %d pass %d\n", logged_hand_, v->dealer, v->pass_kind);
      for (int p = 0; p < n; p++) {
        fprintf(log_, "deal %d", p);
        const int count = network_ ? v->cards_per_hand : v->piles[p].hand_count;
        for (int i = 0; i < count; i++) {
          SelfPlayWriteCard(card, network_ ? hands[p][i] : v->piles[p].hand[i]);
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
    WriteTrick(logged_tricks_, rec, n);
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
  stats->seats = seats_;
  logged_hand_ = -1;
  hand_closed_ = 1;
  claim_seat_ = -1;
  network_ = false;
  double now = eng_main_current_time;
  WriteGameHeader(game_number);
  const EngUInt32 seed = EngRandomUnsigned();
  table_->SetReproducibleDeals(seed);
  char ok = table_->SetupNewGame(HEARTS_GAME_LOCAL);
  int last_progress = -1;
  int last_hands = -1;
  double progress_time = now;
  // The server's state as the last tick left it, copied only when it changed,
  // and its progress number, which changes only with it.
  GameServerVars before;
  memset(&before, 0, sizeof(before));
  int server_progress = 0;
  if (ok) {
    before = *table_->GetGameServer()->GetVars();
    server_progress = table_->GetGameServer()->GetProgressNumber();
    LogProgress(StateVars());
  }
  while (ok) {
    now += kStep;
    eng_main_current_time = now;
    table_->Tick();
    const GameServerVars* v = table_->GetGameServer()->GetVars();
    if (Moved(*v, before)) {
      CheckPlayedCard(before);
      LogProgress(StateVars());
      before = *v;
      server_progress = table_->GetGameServer()->GetProgressNumber();
    }
    if (table_->GetMainState() == TABLE_MS_GAME_OVER) break;
    if (v->main_state == GS_MS_ERROR) {
      ok = 0;
      break;
    }
    const int progress = server_progress * 100 + table_->GetMainState() * 20 + table_->GetState()->play.end_state;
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
  if (ok) {
    const GameServerVars* v = table_->GetGameServer()->GetVars();
    if (log_) {
      fprintf(log_, "end %d", game_number);
      for (int p = 0; p < seats_; p++) fprintf(log_, " %d", v->players[p].total_score);
      fprintf(log_, "\n");
    }
    stats->games++;
  } else {
    stats->stalls++;
  }
  stats->fallbacks = table_->GetScripts()->GetNumFallbacks();
  eng_main_current_time = now;
  table_->EndGame();
  return ok;
}

void SelfPlayTable::WriteGameHeader(int game_number) {
  if (!log_) return;
  fprintf(log_, "game %d seats %d rules", game_number, seats_);
  const EngUInt8* r = &rules_.game_length;
  for (int i = 0; i < RULES_NUM_CHOICES; i++) fprintf(log_, " %d", r[i]);
  fprintf(log_, "\n");
}

void SelfPlayTable::WriteTrick(int number, const GameServerTrickRecord& rec, int seats) {
  if (!log_) return;
  char card[3];
  fprintf(log_, "trick %d leader %d", number, rec.leader);
  for (int k = 0; k < seats; k++) {
    const int p = (rec.leader + k) % seats;
    SelfPlayWriteCard(card, rec.cards[p]);
    fprintf(log_, " %d:%s", p, card);
  }
  fprintf(log_, " winner %d\n", rec.winner);
}

// The saved state in the log's own lines: the totals it starts from and the
// hand in play as far as it went. The hand's deal is what each seat held,
// has played and (before the pass) has set aside; once the pass is made the
// cards received go back to their givers.
void SelfPlayTable::WriteResumedState(const GameServerVars& saved) {
  const int n = saved.num_players;
  const bool hand_done = saved.main_state >= GS_MS_HAND_DONE;
  if (log_) {
    fprintf(log_, "resume hand %d trick %d totals", saved.hands_played, hand_done ? 0 : saved.pv.num_tricks);
    for (int p = 0; p < n; p++) fprintf(log_, " %d", saved.players[p].total_score);
    fprintf(log_, "\n");
  }
  claim_logged_ = 0;
  if (hand_done) {
    // The hand was scored: the next one is logged as it is dealt.
    logged_hand_ = saved.hands_played - 1;
    hand_closed_ = 1;
    return;
  }
  const bool passed = saved.main_state >= GS_MS_PLAYING;
  auto key = [](const CardBasic& c) { return c.suit * 16 + c.rank; };
  char card[3];
  if (log_) fprintf(log_, "hand %d dealer %d pass %d\n", saved.hands_played, saved.dealer, saved.pass_kind);
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = saved.piles[p];
    std::vector<CardBasic> held(pile.hand, pile.hand + std::max(0, static_cast<int>(pile.hand_count)));
    held.insert(held.end(), pile.pass, pile.pass + std::max(0, static_cast<int>(pile.pass_count)));
    held.insert(held.end(), pile.play, pile.play + std::max(0, static_cast<int>(pile.play_count)));
    if (saved.main_state == GS_MS_PLAYING && saved.pv.players[p].played)
      held.push_back({saved.pv.players[p].suit, saved.pv.players[p].rank});
    for (int t = 0; t < saved.pv.num_tricks; t++) held.push_back(saved.pv.tricks[t].cards[p]);
    if (passed) {
      for (int from = 0; from < n; from++) {
        if (saved.pass[from].target != p) continue;
        for (int i = 0; i < saved.pass[from].count; i++) {
          auto at = std::find_if(held.begin(), held.end(),
                                 [&](const CardBasic& c) { return key(c) == key(saved.pass[from].cards[i]); });
          if (at != held.end()) held.erase(at);
        }
      }
      if (saved.pass[p].target >= 0) held.insert(held.end(), saved.pass[p].cards, saved.pass[p].cards + saved.pass[p].count);
    }
    std::sort(held.begin(), held.end(), [&](const CardBasic& a, const CardBasic& b) { return key(a) < key(b); });
    held.erase(std::unique(held.begin(), held.end(), [&](const CardBasic& a, const CardBasic& b) { return key(a) == key(b); }),
               held.end());
    if (!log_) continue;
    fprintf(log_, "deal %d", p);
    for (const CardBasic& c : held) {
      SelfPlayWriteCard(card, c);
      fprintf(log_, " %s", card);
    }
    fprintf(log_, "\n");
  }
  for (int p = 0; p < n && passed && log_; p++) {
    if (saved.pass[p].target < 0 || saved.pass[p].count == 0) continue;
    fprintf(log_, "pass %d", p);
    for (int i = 0; i < saved.pass[p].count; i++) {
      SelfPlayWriteCard(card, saved.pass[p].cards[i]);
      fprintf(log_, " %s", card);
    }
    fprintf(log_, "\n");
  }
  for (int t = 0; passed && t < saved.pv.num_tricks; t++) WriteTrick(t, saved.pv.tricks[t], n);
  logged_hand_ = saved.hands_played;
  logged_pass_ = passed ? 1 : 0;
  logged_tricks_ = passed ? saved.pv.num_tricks : 0;
  hand_closed_ = 0;
}

void SelfPlayTable::BeginNetworkGameLog(int game_number, SelfPlayStats* stats, const GameServerVars* resumed) {
  network_ = true;
  stats_ = stats;
  if (stats) stats->seats = seats_;
  table_->SetStateObserver([](void* self) { static_cast<SelfPlayTable*>(self)->Observe(); }, this);
  logged_hand_ = -1;
  hand_closed_ = 1;
  claim_seat_ = -1;
  memset(&before_, 0, sizeof(before_));
  observed_ = false;
  WriteGameHeader(game_number);
  if (resumed) WriteResumedState(*resumed);
  if (log_) fflush(log_);
}

void SelfPlayTable::Observe() {
  const GameServerVars* v = StateVars();
  if (v) ObserveState(*v);
}

void SelfPlayTable::ObserveState(const GameServerVars& v) {
  // The deal is read from the table, which moves without the state changing.
  if (observed_ && !Moved(v, before_) && logged_hand_ == v.hands_played) return;
  // A machine's copy of the state learns other seats' cards only as they
  // are played, so the tool's own legality check needs the server's state;
  // a network game's log is judged by the referee instead.
  NoteNetworkClaim(v);
  LogProgress(&v);
  // Another process may read the log while the game runs (and kill this one).
  if (log_) fflush(log_);
  before_ = v;
  observed_ = true;
}

// A claim seen through a machine's copy: the leader, free to claim and
// before anyone played, took every remaining trick at once (the server
// records the hands left as the claimer's tricks, in hand order, so the log
// must mark them as a claim). One trick left is played out either way.
void SelfPlayTable::NoteNetworkClaim(const GameServerVars& now) {
  const GameServerPlayingVars& b = before_.pv;
  const int leader = b.leader;
  // A hand already scored in the log is not logged again: a copy set back
  // into it (a new host's state from before its claim) sees the claim made
  // a second time, which must not mark the next hand's tricks.
  if (hand_closed_ || claim_seat_ >= 0 || before_.main_state != GS_MS_PLAYING || leader < 0 ||
      leader >= before_.num_players || b.players[leader].claim != 1)
    return;
  for (int p = 0; p < before_.num_players; p++) {
    if (b.players[p].played) return;
  }
  const int first = b.num_tricks;
  if (before_.cards_per_hand - first < 2 || now.pv.num_tricks != before_.cards_per_hand) return;
  for (int t = first; t < now.pv.num_tricks; t++) {
    if (now.pv.tricks[t].leader != leader || now.pv.tricks[t].winner != leader) return;
  }
  claim_seat_ = leader;
  claim_record_ = first;
}

void SelfPlayTable::EndNetworkGameLog(int game_number) {
  Observe();
  table_->SetStateObserver(nullptr, nullptr);
  const GameServerVars* v = StateVars();
  if (log_ && v) {
    fprintf(log_, "end %d", game_number);
    for (int p = 0; p < seats_; p++) fprintf(log_, " %d", v->players[p].total_score);
    fprintf(log_, "\n");
    fflush(log_);
  }
  if (stats_) stats_->games++;
}
