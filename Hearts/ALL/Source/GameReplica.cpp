#include "GameReplica.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "GameServer.h"
#include "GameTableLink.h"

namespace {
bool IsCard(const CardBasic& c) { return c.suit >= 0 && c.suit <= 3 && c.rank >= 2 && c.rank <= 14; }
bool SameCard(const CardBasic& a, const CardBasic& b) { return a.suit == b.suit && a.rank == b.rank; }
int Key(const CardBasic& c) { return c.suit * 16 + c.rank; }

bool SameSet(const CardBasic* a, int na, const CardBasic* b, int nb) {
  if (na != nb) return false;
  int ka[GS_DECK_SIZE], kb[GS_DECK_SIZE];
  for (int i = 0; i < na && i < GS_DECK_SIZE; i++) {
    ka[i] = Key(a[i]);
    kb[i] = Key(b[i]);
  }
  std::sort(ka, ka + na);
  std::sort(kb, kb + nb);
  return std::equal(ka, ka + na, kb);
}

bool HandHasAPass(const GameServerVars& v) { return v.pass_kind != GS_PASS_ALT_NONE && v.pass[0].target >= 0; }

// The hand a state belongs to: a scored hand has already been counted.
int HandOf(const GameServerVars& v) {
  return v.main_state >= GS_MS_HAND_DONE ? v.hands_played - 1 : v.hands_played;
}

bool IsFreshDeal(const GameServerVars& v) {
  if (v.main_state != GS_MS_DEALING) return false;
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    const GameServerPileVars& pile = v.piles[p];
    if (pile.hand_count || pile.pass_count || pile.play_count || pile.win_count || v.pass[p].count) return false;
  }
  return true;
}

// Whether two states hold the same game: every field the rules act on, the
// piles as sets (a new host makes its hands again in its table's order).
// The seats' players (their kinds, names and pictures) and the deal shown
// on each machine are the host's to tell.
bool SameGame(const GameServerVars& a, const GameServerVars& b, const char** what) {
#define FH_DIFF(cond, name) \
  if (cond) {               \
    *what = name;           \
    return false;           \
  }
  FH_DIFF(a.num_players != b.num_players, "seat count");
  FH_DIFF(a.cards_per_hand != b.cards_per_hand || a.cards_to_pass != b.cards_to_pass, "hand size");
  FH_DIFF(a.main_state != b.main_state, "state");
  FH_DIFF(a.hands_played != b.hands_played, "hands played");
  FH_DIFF(a.dealer != b.dealer, "dealer");
  FH_DIFF(a.pass_kind != b.pass_kind, "pass kind");
  FH_DIFF(a.ready_to_play != b.ready_to_play, "start of play");
  FH_DIFF(a.deck_count != b.deck_count, "deck count");
  FH_DIFF(a.deck_count > 0 && memcmp(a.deck, b.deck, sizeof(CardBasic) * static_cast<size_t>(a.deck_count)) != 0,
          "deck");
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    const GameServerPileVars& x = a.piles[p];
    const GameServerPileVars& y = b.piles[p];
    FH_DIFF(!SameSet(x.hand, x.hand_count, y.hand, y.hand_count), "hand");
    FH_DIFF(!SameSet(x.pass, x.pass_count, y.pass, y.pass_count), "pass pile");
    FH_DIFF(!SameSet(x.play, x.play_count, y.play, y.play_count), "played card");
    FH_DIFF(!SameSet(x.win, x.win_count, y.win, y.win_count), "tricks won");
    const GameServerPassVars& s = a.pass[p];
    const GameServerPassVars& t = b.pass[p];
    FH_DIFF(s.target != t.target || s.count != t.count ||
                memcmp(s.cards, t.cards, sizeof(CardBasic) * static_cast<size_t>(std::max(0, std::min<int>(s.count, 3)))),
            "pass");
    FH_DIFF(a.players[p].total_score != b.players[p].total_score, "total score");
    FH_DIFF(memcmp(a.players[p].hand_scores, b.players[p].hand_scores, sizeof(a.players[p].hand_scores)) != 0,
            "hand score");
  }
  FH_DIFF(memcmp(&a.pv, &b.pv, sizeof(a.pv)) != 0, "trick block");
  FH_DIFF(memcmp(&a.prev_pv, &b.prev_pv, sizeof(a.prev_pv)) != 0, "last trick block");
  FH_DIFF(a.game_over != b.game_over || a.num_winners != b.num_winners || a.num_losers != b.num_losers ||
              memcmp(a.winners, b.winners, sizeof(a.winners)) || memcmp(a.losers, b.losers, sizeof(a.losers)),
          "game over");
  FH_DIFF(a.history_count != b.history_count || memcmp(a.moon_history, b.moon_history, sizeof(a.moon_history)),
          "moon history");
#undef FH_DIFF
  return true;
}

// Totals that are the sum of the hand scores they say (while the history
// holds every hand): a state from nowhere must add up.
bool TotalsFitHistory(const GameServerVars& v) {
  if (v.hands_played != v.history_count) return true;
  for (int p = 0; p < v.num_players; p++) {
    long sum = 0;
    for (int h = 0; h < v.history_count; h++) sum += v.players[p].hand_scores[h];
    if (sum != v.players[p].total_score) return false;
  }
  return true;
}

// Whether a state of a later hand keeps every hand the replica saw scored
// (r): no fewer hands played, each such hand's scores and moon as scored,
// and the totals those plus the later hands' scores make.
bool KeepsScoredHands(const GameServerVars& r, const GameServerVars& s) {
  if (s.num_players != r.num_players || s.hands_played < r.hands_played || s.history_count > s.hands_played) {
    return false;
  }
  const int r_first = r.hands_played - r.history_count;  // the hand each history starts with
  const int s_first = s.hands_played - s.history_count;
  for (int h = std::max(r_first, s_first); h < r.hands_played; h++) {
    const int i = h - r_first;
    const int j = h - s_first;
    if (r.moon_history[i] != s.moon_history[j]) return false;
    for (int p = 0; p < r.num_players; p++) {
      if (r.players[p].hand_scores[i] != s.players[p].hand_scores[j]) return false;
    }
  }
  if (r.hands_played < s_first) return true;  // the later hands' scores are not all in the history
  for (int p = 0; p < r.num_players; p++) {
    long total = r.players[p].total_score;
    for (int j = r.hands_played - s_first; j < s.history_count; j++) total += s.players[p].hand_scores[j];
    if (total != s.players[p].total_score) return false;
  }
  return true;
}

GameServerVars FromWire(const void* payload) {
  GameServerVars v;
  memcpy(&v, payload, sizeof(v));
  GameServer_ConvertVarsForNetwork(&v, 0);
  return v;
}

// The replica's server plays every seat as a remote one: what it sends goes
// to the link (which keeps this seat's messages), and every seat's moves
// are judged.
GameServerVars AsReplica(GameServerVars v) {
  for (int p = 0; p < v.num_players && p < GS_MAX_PLAYERS; p++) v.players[p].type = 2;
  return v;
}
}  // namespace

// The table a replica's server sees: the rules of the real table, no
// clients, and a carriage that keeps what is sent to this seat.
class ReplicaLink : public GameTableLink {
 public:
  ReplicaLink(GameTableLink* table, int seat, std::vector<GameReplica::Message>* out)
      : table_(table), seat_(seat), out_(out) {}
  const char* GetGameName() override { return "Replica"; }
  const GameRules* GetRules() override { return table_->GetRules(); }
  int GetLocalSeat() override { return -1; }
  GameServer* GetGameServer() override { return nullptr; }
  GameClient* GetGameClientForSeat(int) override { return nullptr; }
  char SendMessageToMpOpp(int seat, EngUInt8 id, const void* payload, EngUInt32 size) override {
    if (seat != seat_) return 1;
    GameReplica::Message m;
    m.id = id;
    if (payload && size) {
      const unsigned char* p = static_cast<const unsigned char*>(payload);
      m.data.assign(p, p + size);
    }
    out_->push_back(std::move(m));
    return 1;
  }
  char SetupGameClientForComputerPlayerReplacingMpOpp(int) override { return 1; }
  const GameServerVars* GetScriptVars() override { return nullptr; }
  int GetTableCardGroup(int, int, CardBasic*, int) override { return -1; }
  void SetChosenPassCard(int, int, const CardBasic*) override {}
  void GetChosenPassCard(int, int, CardBasic*) override {}
  void SetChosenPlayCard(int, const CardBasic*) override {}
  void GetChosenPlayCard(int, CardBasic*) override {}
  void SetMoonChoice(int, int) override {}
  int GetMoonChoice(int) override { return -1; }

 private:
  GameTableLink* table_;
  int seat_;
  std::vector<GameReplica::Message>* out_;
};

// One replica server with the messages it sent to this seat.
struct GameReplica::Engine {
  Engine(GameTableLink* table, int seat) : link(table, seat, &out), server(&link) {}
  const GameServerVars& Vars() const { return *server.GetVars(); }
  GameServerVars& Change() { return *server.GetVarsForChange(); }
  // A seat's client message to the server; 0 when the server refused it.
  char Client(int seat, EngUInt8 id, const void* payload, EngUInt32 size) {
    return server.IncomingMessageFromGameClient(seat, id, payload, size);
  }
  char Play(int seat, const CardBasic& card) {
    const GameServerVars& v = Vars();
    if (v.main_state != GS_MS_PLAYING || v.pv.cur_player != seat || !IsCard(card)) return 0;
    const int tricks = v.pv.num_tricks;
    GsMsgClientPlayCard msg = {v.pv.trick_num, static_cast<EngInt8>(seat), card.suit, card.rank};
    if (!Client(seat, GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg))) return 0;
    // Taken: the seat's card is down, or it ended the trick.
    return Vars().pv.num_tricks != tricks || Vars().main_state != GS_MS_PLAYING || Vars().pv.players[seat].played;
  }
  std::vector<Message> out;
  ReplicaLink link;
  GameServer server;
};

GameReplica::GameReplica(GameTableLink* table, int seat) : table_(table), seat_(static_cast<EngInt8>(seat)) {
  memset(&opening_, 0, sizeof(opening_));
  memset(&prev_opening_, 0, sizeof(prev_opening_));
  memset(host_players_, 0, sizeof(host_players_));
  memset(&state_out_, 0, sizeof(state_out_));
}

GameReplica::~GameReplica() {}

GameReplica::Verdict GameReplica::Refuse(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(why_, sizeof(why_), format, ap);
  va_end(ap);
  return kRefused;
}

std::unique_ptr<GameReplica::Engine> GameReplica::Fail(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(why_, sizeof(why_), format, ap);
  va_end(ap);
  return nullptr;
}

std::unique_ptr<GameReplica::Engine> GameReplica::NewEngine(const GameServerVars& vars) {
  std::unique_ptr<Engine> e(new Engine(table_, seat_));
  e->Change() = AsReplica(vars);
  return e;
}

std::unique_ptr<GameReplica::Engine> GameReplica::Fork() { return NewEngine(live_->Vars()); }

void GameReplica::Commit(std::unique_ptr<Engine> engine) {
  engine->out.clear();
  live_ = std::move(engine);
}

const GameServerVars* GameReplica::GetState() {
  if (!has_state_) return nullptr;
  state_out_ = live_->Vars();
  // The seats' players as the host told them; their scores are the game's.
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServer_CopySeatPlayer(&state_out_.players[p], host_players_[p]);
    state_out_.players[p].deal_state = host_players_[p].deal_state;
  }
  return &state_out_;
}

namespace {
// Whether the engine's message is the host's, and if not in what.
bool SameMessage(const GameReplica::Message& ours, EngUInt8 id, const void* payload, EngUInt32 size,
                 const char** what) {
  *what = "kind";
  if (ours.id != id && !(id == GS_MSG_SERVER_VARS_NEED && ours.id == GS_MSG_SERVER_VARS) &&
      !(id == GS_MSG_SERVER_VARS && ours.id == GS_MSG_SERVER_VARS_NEED)) {
    return false;
  }
  *what = "size";
  if (ours.data.size() != size) return false;
  switch (id) {
    case GS_MSG_SERVER_VARS:
    case GS_MSG_SERVER_VARS_NEED:
    case GS_MSG_HAND_DONE: return SameGame(FromWire(ours.data.data()), FromWire(payload), what);
    case GS_MSG_CLIENT_SHOOT_TYPE: {
      // The host passes the shooter's own message on, its trick number as
      // the shooter's table counted it (the server takes the trick before
      // and after as well).
      GsMsgClientShootType a, b;
      memcpy(&a, ours.data.data(), sizeof(a));
      memcpy(&b, payload, sizeof(b));
      *what = "moon choice";
      return a.shooter == b.shooter && (a.choice != 0) == (b.choice != 0) && b.trick_num >= a.trick_num - 1 &&
             b.trick_num <= a.trick_num + 1;
    }
    default: *what = "content"; return memcmp(ours.data.data(), payload, size) == 0;
  }
}
}  // namespace

GameReplica::Verdict GameReplica::Match(std::unique_ptr<Engine> engine, EngUInt8 id, const void* payload,
                                        EngUInt32 size, const char* move) {
  if (engine->out.empty()) return Refuse("%s: the rules give no %s.", move, GameServer_GetMessageID(id));
  const char* what = "";
  if (!SameMessage(engine->out.front(), id, payload, size, &what)) {
    return Refuse("%s: the host's %s differs from the rules' %s in its %s.", move, GameServer_GetMessageID(id),
                  GameServer_GetMessageID(engine->out.front().id), what);
  }
  expected_.assign(engine->out.begin() + 1, engine->out.end());
  Commit(std::move(engine));
  return kTaken;
}

GameReplica::Verdict GameReplica::Take(EngUInt8 id, const void* payload, EngUInt32 size) {
  news_ = 0;
  why_[0] = 0;
  if (id == GS_MSG_SERVER_VARS || id == GS_MSG_SERVER_VARS_NEED) return TakeWholeState(payload, 0);
  if (!has_state_) return kNothingToJudge;
  // A move's later messages, sent with its first one.
  if (!expected_.empty()) {
    const Message want = expected_.front();
    const char* what = "";
    if (!SameMessage(want, id, payload, size, &what)) {
      return Refuse("The host's %s comes where its move gives %s (%s).", GameServer_GetMessageID(id),
                    GameServer_GetMessageID(want.id), what);
    }
    expected_.pop_front();
    return kTaken;
  }
  const GameServerVars& r = live_->Vars();
  switch (id) {
    case GS_MSG_READY_FOR_PASSING: {
      GsMsgReadyForPassing msg;
      memcpy(&msg, payload, sizeof(msg));
      if (r.main_state == GS_MS_PASSING && msg.main_state == r.main_state && msg.pass_kind == r.pass_kind &&
          !memcmp(msg.pass, r.pass, sizeof(msg.pass))) {
        return kTaken;
      }
      if (r.main_state != GS_MS_DEALING) return Refuse("The passes begin in state %d.", r.main_state);
      std::unique_ptr<Engine> e = Fork();
      e->server.MarkDealShownByAll();
      if (!e->server.StartPassingOnceDealt()) return Refuse("The deal cannot be played from.");
      return Match(std::move(e), id, payload, size, "The passes begin");
    }
    case GS_MSG_CARDS_TO_PASS: {
      GsMsgClientsCardsToPass msg;
      memcpy(&msg, payload, sizeof(msg));
      if (!GameServer_VerifyCardsToPassMessageOk(&msg, r.num_players)) return Refuse("A pass that is no pass.");
      // The same pass again (the host's watchdog, or its answer to a seat
      // that asked for the passes, which may come once play has begun).
      const GameServerPassVars& was = r.pass[msg.seat];
      if (r.main_state >= GS_MS_PASSING && r.main_state <= GS_MS_GAME_OVER && was.count == msg.count &&
          !memcmp(was.cards, msg.cards, sizeof(CardBasic) * static_cast<size_t>(msg.count))) {
        return kTaken;
      }
      if (r.main_state != GS_MS_PASSING) return Refuse("P%d passes in state %d.", msg.seat, r.main_state);
      std::unique_ptr<Engine> e = Fork();
      if (!e->Client(msg.seat, GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg))) {
        return Refuse("P%d's pass is not one the rules allow.", msg.seat);
      }
      return Match(std::move(e), id, payload, size, "A pass");
    }
    case GS_MSG_READY_TO_PLAY: {
      GsMsgReadyToPlay msg;
      memcpy(&msg, payload, sizeof(msg));
      // The start of play again, as the trick block stands (the host's
      // answer to a seat that asked for it, the hand perhaps scored by then).
      if (r.ready_to_play && msg.main_state == r.main_state && !memcmp(&msg.pv, &r.pv, sizeof(msg.pv))) {
        return kTaken;
      }
      if (r.main_state != GS_MS_PASSING) return Refuse("Play begins in state %d.", r.main_state);
      std::unique_ptr<Engine> e = Fork();
      if (!e->server.StartPlayingOncePassed()) return Refuse("Play begins before every seat has passed.");
      return Match(std::move(e), id, payload, size, "Play begins");
    }
    case GS_MSG_CARD_PLAYED: return TakeCardPlayed(payload, size);
    case GS_MSG_HAND_DONE: return TakeHandDone(payload, size);
    case GS_MSG_CLIENT_SHOOT_TYPE: {
      GsMsgClientShootType msg;
      memcpy(&msg, payload, sizeof(msg));
      return TakeShootType(msg);
    }
    case GS_MSG_NEED_CARDS_PASSED:
    case GS_MSG_NEED_CARD_PLAYED: return CheckHandRequest(id, payload);
    default: return kTaken;  // requests to act, with nothing to take
  }
}

GameReplica::Verdict GameReplica::TakeCardPlayed(const void* payload, EngUInt32 size) {
  GsMsgCardPlayed msg;
  memcpy(&msg, payload, sizeof(msg));
  const GameServerVars& r = live_->Vars();
  // The trick block as it stands, again (the host's watchdog).
  if (!memcmp(&msg.pv, &r.pv, sizeof(msg.pv)) && !memcmp(&msg.prev_pv, &r.prev_pv, sizeof(msg.prev_pv))) {
    return kTaken;
  }
  if (r.main_state != GS_MS_PLAYING) return Refuse("A card is played in state %d.", r.main_state);
  const int n = r.num_players;
  const int leader = r.pv.leader;
  const int cur = r.pv.cur_player;
  if (leader < 0 || leader >= n || cur < 0 || cur >= n) return Refuse("No seat is to play.");
  bool none_played = true;
  for (int p = 0; p < n; p++) none_played &= r.pv.players[p].played == 0;
  std::unique_ptr<Engine> e = Fork();
  if (none_played && r.pv.players[leader].claim == 1 && msg.pv.num_tricks > r.pv.num_tricks + 1) {
    if (!e->Client(leader, GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0)) return Refuse("P%d may not claim.", leader);
    return Match(std::move(e), GS_MSG_CARD_PLAYED, payload, size, "A claim");
  }
  CardBasic card = {-1, -1};
  if (msg.pv.num_tricks == r.pv.num_tricks && msg.pv.players[cur].played) {
    card = {msg.pv.players[cur].suit, msg.pv.players[cur].rank};
  } else if (msg.pv.num_tricks == r.pv.num_tricks + 1 && r.pv.num_tricks < GS_MAX_TRICKS) {
    card = msg.pv.tricks[r.pv.num_tricks].cards[cur];
  } else {
    return Refuse("Trick %d goes to %d tricks where P%d is to play.", r.pv.trick_num, msg.pv.num_tricks, cur);
  }
  if (!e->Play(cur, card)) {
    return Refuse("P%d may not play %s in trick %d.", cur, CardsGetCardBasicAsString(&card), r.pv.trick_num);
  }
  return Match(std::move(e), GS_MSG_CARD_PLAYED, payload, size, "A card");
}

GameReplica::Verdict GameReplica::TakeHandDone(const void* payload, EngUInt32 size) {
  const GameServerVars in = FromWire(payload);
  const GameServerVars& r = live_->Vars();
  const char* what = "";
  if (r.main_state >= GS_MS_HAND_DONE && SameGame(in, r, &what)) return kTaken;  // the watchdog's repeat
  if (r.main_state == GS_MS_PLAYING && in.hands_played == r.hands_played + 1) {
    const int n = r.num_players;
    const int leader = r.pv.leader;
    const int cur = r.pv.cur_player;
    if (r.pv.waiting_for_shoot) {
      // The shooter chose: the server takes the choice for the trick it is
      // in and the tricks either side of it.
      const int shooter = r.pv.waiting_for_shoot - 1;
      GsMsgClientShootType msg = {r.pv.trick_num, static_cast<EngInt8>(shooter),
                                  static_cast<EngInt8>(in.pv.players[shooter].moon > 0 ? 1 : 0)};
      for (int d : {0, -1, 1}) {
        msg.trick_num = static_cast<EngInt8>(r.pv.trick_num + d);
        if (msg.trick_num < 0) continue;
        std::unique_ptr<Engine> e = Fork();
        if (!e->Client(shooter, GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg)) || e->out.empty()) continue;
        if (SameMessage(e->out.front(), GS_MSG_HAND_DONE, payload, size, &what)) {
          return Match(std::move(e), GS_MSG_HAND_DONE, payload, size, "A moon choice");
        }
      }
      return Refuse("The hand's score is not what P%d's moon choice gives (%s).", shooter, what);
    }
    if (leader >= 0 && leader < n && cur >= 0 && cur < n) {
      bool none_played = true;
      for (int p = 0; p < n; p++) none_played &= r.pv.players[p].played == 0;
      std::unique_ptr<Engine> e = Fork();
      if (none_played && r.pv.players[leader].claim == 1 && in.pv.num_tricks > r.pv.num_tricks + 1) {
        if (!e->Client(leader, GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0)) return Refuse("P%d may not claim.", leader);
        return Match(std::move(e), GS_MSG_HAND_DONE, payload, size, "A claim");
      }
      // The hand's last card: the score comes before its CARD_PLAYED.
      if (in.pv.num_tricks == r.pv.num_tricks + 1 && r.pv.num_tricks < GS_MAX_TRICKS) {
        const CardBasic card = in.pv.tricks[r.pv.num_tricks].cards[cur];
        if (!e->Play(cur, card)) {
          return Refuse("P%d may not play %s in trick %d.", cur, CardsGetCardBasicAsString(&card), r.pv.trick_num);
        }
        return Match(std::move(e), GS_MSG_HAND_DONE, payload, size, "The last card");
      }
    }
  }
  // Any other score is judged as a whole state the game must reach.
  return TakeWholeState(payload, 1);
}

GameReplica::Verdict GameReplica::TakeShootType(const GsMsgClientShootType& msg) {
  const GameServerVars& r = live_->Vars();
  if (msg.shooter >= 0 && msg.shooter < r.num_players && r.main_state >= GS_MS_HAND_DONE &&
      r.pv.waiting_for_shoot == 0 && r.pv.players[msg.shooter].moon == (msg.choice ? 1 : 0)) {
    return kTaken;  // the choice the score was made with
  }
  return Refuse("P%d's moon choice comes without its score.", msg.shooter);
}

GameReplica::Verdict GameReplica::CheckHandRequest(EngUInt8 id, const void* payload) {
  const GameServerVars& r = live_->Vars();
  // A request to act tells this seat its cards, which its table takes when
  // they differ from its own: they must be the seat's cards.
  CardBasic held[GS_MAX_CARDS_IN_HAND + GS_MAX_CARDS_TO_PASS];
  int count = 0;
  int seat = -1;
  if (id == GS_MSG_NEED_CARD_PLAYED) {
    GsMsgNeedCardPlayed msg;
    memcpy(&msg, payload, sizeof(msg));
    seat = msg.seat;
    if (msg.hand_count < 0 || msg.hand_count > GS_MAX_CARDS_IN_HAND) return Refuse("A hand of %d cards.", msg.hand_count);
    for (int i = 0; i < msg.hand_count; i++) held[count++] = msg.hand[i];
  } else {
    GsMsgNeedCardsPassed msg;
    memcpy(&msg, payload, sizeof(msg));
    seat = msg.seat;
    if (msg.hand_count < 0 || msg.hand_count > GS_MAX_CARDS_IN_HAND || msg.pass_count < 0 ||
        msg.pass_count > GS_MAX_CARDS_TO_PASS) {
      return Refuse("A hand of %d and %d cards.", msg.hand_count, msg.pass_count);
    }
    for (int i = 0; i < msg.hand_count; i++) held[count++] = msg.hand[i];
    for (int i = 0; i < msg.pass_count; i++) held[count++] = msg.pass[i];
  }
  if (seat != seat_) return kTaken;  // not this seat's: the client does not take it
  const GameServerPileVars& pile = r.piles[seat];
  CardBasic ours[GS_MAX_CARDS_IN_HAND + GS_MAX_CARDS_TO_PASS];
  int n = 0;
  for (int i = 0; i < pile.hand_count; i++) ours[n++] = pile.hand[i];
  if (id == GS_MSG_NEED_CARDS_PASSED) {
    for (int i = 0; i < pile.pass_count; i++) ours[n++] = pile.pass[i];
  }
  if (!SameSet(held, count, ours, n)) return Refuse("The host tells P%d cards that are not its hand.", seat);
  return kTaken;
}

GameReplica::Verdict GameReplica::TakeWholeState(const void* payload, char hand_done) {
  const GameServerVars s = FromWire(payload);
  GameStateCheck check;
  if (!GameServer_AreVarsSound(&s, &check)) return Refuse("A state with a bad field (%s).", check.Why());
  if (hand_done ? (s.main_state != GS_MS_HAND_DONE && s.main_state != GS_MS_GAME_OVER)
                : (s.main_state < GS_MS_DEALING || s.main_state > GS_MS_GAME_OVER)) {
    return Refuse("A state of no game (state %d).", s.main_state);
  }
  if (s.main_state == GS_MS_DEALING && !IsFreshDeal(s)) return Refuse("A deal with cards already dealt.");
  if (IsFreshDeal(s)) {
    GameStateCheck deck;
    if (!GameServer_IsDeckSound(s.deck, s.deck_count, s.num_players, &deck)) {
      return Refuse("A deal that is no deck (%s).", deck.Why());
    }
  }
  const char* what = "";
  std::unique_ptr<Engine> reached;
  enum { kRepeat, kNewDeal, kThisHand, kHandBefore, kLaterHand, kFirst } how = kRepeat;
  std::vector<Message> missed;
  GameServerVars later_opening;
  if (has_state_) {
    const GameServerVars& r = live_->Vars();
    // The state the replica holds, as the host sends it (its passed cards
    // moved to the pass piles first).
    std::unique_ptr<Engine> e = Fork();
    e->server.SendGameServerVarsToClient(seat_, s.main_state, 1);
    if (SameGame(e->Vars(), s, &what)) {
      reached = std::move(e);
    } else if (IsFreshDeal(s) && r.main_state == GS_MS_HAND_DONE && s.hands_played == r.hands_played) {
      how = kNewDeal;
      e = Fork();
      e->server.SetNextDeck(s.deck, s.deck_count);
      if (e->server.ReadyToStartNextNewHand(1) && SameGame(e->Vars(), s, &what)) {
        reached = std::move(e);
      } else {
        Refuse("The new deal is not the next hand's (%s).", what);
      }
    } else if (opening_.valid == 1 && HandOf(s) == opening_.hands_played) {
      how = kThisHand;
      reached = Replay(opening_, s);
    } else if (prev_opening_.valid == 1 && HandOf(s) == prev_opening_.hands_played) {
      how = kHandBefore;
      reached = Replay(prev_opening_, s);
    } else if (HandOf(s) > HandOf(r)) {
      how = kLaterHand;
      // The hand's end may have been a claim the state's scores show.
      std::unique_ptr<Engine> end = MissedClaim(r, s);
      // Or the hand's last trick, whose cards are forced.
      if (!end) end = MissedLastTrick(r, s);
      if (end) reached = CatchUp(end->Vars(), s, &later_opening);
      if (reached) {
        missed = std::move(end->out);
      } else {
        reached = CatchUp(r, s, &later_opening);
      }
    } else {
      Refuse("A state of hand %d where the game is in hand %d.", HandOf(s), HandOf(r));
    }
  } else {
    how = kFirst;
    GameServerVars opening;
    if (!TotalsFitHistory(s)) {
      Refuse("Totals that are not the sum of the hands' scores.");
    } else if (IsFreshDeal(s)) {
      opening = s;
      reached = NewEngine(s);
    } else if (Reconstruct(s, &opening)) {
      reached = Replay(opening, s);
    }
    if (reached) opening_ = opening;
  }
  if (!reached) return kRefused;
  news_ = !has_state_ || !SameGame(live_->Vars(), s, &what);
  if (how == kNewDeal) {
    prev_opening_ = opening_;
    opening_ = s;
  } else if (how == kHandBefore) {
    opening_ = prev_opening_;
    prev_opening_.valid = 0;
  } else if (how == kLaterHand) {
    prev_opening_ = later_opening.hands_played == opening_.hands_played + 1 ? opening_ : GameServerVars{};
    opening_ = later_opening;
  }
  // A seat the host gave to the computer is noted from the state that first
  // shows it, as the host's server noted it when it sent that state.
  if (how == kFirst) {
    GameServer_ClearDepartures(&departures_);
  } else {
    GameServer_NoteDepartures(host_players_, s, &departures_);
  }
  // The host's own record becomes the replica: its piles in the host's
  // order, which a later claim pairs its tricks by.
  for (int p = 0; p < GS_MAX_PLAYERS; p++) host_players_[p] = s.players[p];
  expected_.clear();
  missed_ = std::move(missed);
  Commit(NewEngine(s));
  has_state_ = 1;
  return kTaken;
}

std::unique_ptr<GameReplica::Engine> GameReplica::MissedClaim(const GameServerVars& r, const GameServerVars& s) {
  if (r.main_state != GS_MS_PLAYING || s.hands_played <= r.hands_played) return nullptr;
  const int n = r.num_players;
  const int leader = r.pv.leader;
  if (leader < 0 || leader >= n || r.pv.players[leader].claim != 1) return nullptr;
  for (int p = 0; p < n; p++) {
    if (r.pv.players[p].played) return nullptr;
  }
  std::unique_ptr<Engine> e = NewEngine(r);
  if (!e->Client(leader, GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0)) return nullptr;
  return EndedAsScored(std::move(e), s);
}

std::unique_ptr<GameReplica::Engine> GameReplica::MissedLastTrick(const GameServerVars& r, const GameServerVars& s) {
  if (r.main_state != GS_MS_PLAYING || s.hands_played <= r.hands_played) return nullptr;
  const int n = r.num_players;
  if (r.pv.num_tricks != r.cards_per_hand - 1) return nullptr;
  std::unique_ptr<Engine> e = NewEngine(r);
  // Each seat yet to play holds its last card: at most a card a seat.
  for (int k = 0; k < n && e->Vars().main_state == GS_MS_PLAYING && !e->Vars().pv.waiting_for_shoot; k++) {
    const GameServerVars& v = e->Vars();
    const int seat = v.pv.cur_player;
    if (seat < 0 || seat >= n || v.pv.players[seat].played || v.piles[seat].hand_count != 1) return nullptr;
    if (!e->Play(seat, v.piles[seat].hand[0])) return nullptr;
  }
  return EndedAsScored(std::move(e), s);
}

std::unique_ptr<GameReplica::Engine> GameReplica::EndedAsScored(std::unique_ptr<Engine> e, const GameServerVars& s) {
  if (e->Vars().main_state == GS_MS_PLAYING && e->Vars().pv.waiting_for_shoot) {
    // The seat that took every point shot the moon and chose how it
    // counts: the choice the state's scores show.
    const GameServerVars v = e->Vars();
    const int shooter = v.pv.waiting_for_shoot - 1;
    std::unique_ptr<Engine> chose;
    for (EngInt8 choice : {0, 1}) {
      GsMsgClientShootType msg = {v.pv.trick_num, static_cast<EngInt8>(shooter), choice};
      std::unique_ptr<Engine> f = NewEngine(v);
      f->out = e->out;
      if (f->Client(shooter, GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg)) && KeepsScoredHands(f->Vars(), s)) {
        chose = std::move(f);
        break;
      }
    }
    e = std::move(chose);
  }
  if (!e || e->Vars().main_state < GS_MS_HAND_DONE || !KeepsScoredHands(e->Vars(), s)) return nullptr;
  return e;
}

std::unique_ptr<GameReplica::Engine> GameReplica::CatchUp(const GameServerVars& r, const GameServerVars& s,
                                                           GameServerVars* opening) {
  // A new host's state of a hand this guest has not reached (r, its own
  // game): the end of its own hand (or more) was lost on the way. The hands
  // it saw scored must stand, and the state must be reached by legal moves
  // from its hand's deal. After the hand it scored, the guest deals that
  // deal itself.
  if (r.main_state == GS_MS_GAME_OVER) return Fail("A state of hand %d after the game is over.", HandOf(s));
  if (!TotalsFitHistory(s)) return Fail("Totals that are not the sum of the hands' scores.");
  if (!KeepsScoredHands(r, s)) {
    return Fail("A state of hand %d that changes the hands scored before it (the game is in hand %d).", HandOf(s),
                HandOf(r));
  }
  if (IsFreshDeal(s)) {
    *opening = s;
  } else if (!Reconstruct(s, opening)) {
    return nullptr;
  }
  if (r.main_state == GS_MS_HAND_DONE && HandOf(s) == r.hands_played) {
    std::unique_ptr<Engine> e = NewEngine(r);
    e->server.SetNextDeck(opening->deck, opening->deck_count);
    if (!e->server.ReadyToStartNextNewHand(1)) return Fail("Hand %d cannot be dealt.", HandOf(s));
    *opening = e->Vars();
  }
  return Replay(*opening, s);
}

std::unique_ptr<GameReplica::Engine> GameReplica::Replay(const GameServerVars& opening, const GameServerVars& s) {
  // A leader free to claim may have played on instead: each replay that
  // took a claim and missed the state is tried again without that claim and
  // every one tried before it. Each round rules out one more trick, so the
  // search ends within a hand's tricks whatever the state says.
  std::uint32_t no_claims = 0;
  for (;;) {
    int missed_claim = -1;
    std::unique_ptr<Engine> e = ReplayOnce(opening, s, no_claims, &missed_claim);
    if (e || missed_claim < 0 || missed_claim >= GS_MAX_TRICKS || (no_claims >> missed_claim & 1u)) return e;
    no_claims |= 1u << missed_claim;
  }
}

std::unique_ptr<GameReplica::Engine> GameReplica::ReplayOnce(const GameServerVars& opening, const GameServerVars& s,
                                                             std::uint32_t no_claims, int* missed_claim) {
  const int n = s.num_players;
  const char* what = "";
  std::unique_ptr<Engine> e = NewEngine(opening);
  if (opening.num_players != n || opening.main_state != GS_MS_DEALING) return Fail("No deal for hand %d.", HandOf(s));
  int claimed_at = -1;
  if (s.main_state >= GS_MS_PASSING) {
    e->server.MarkDealShownByAll();
    if (!e->server.StartPassingOnceDealt()) return Fail("Hand %d cannot be dealt.", HandOf(s));
    for (int p = 0; p < n; p++) {
      if (s.pass[p].count <= 0) continue;
      GsMsgClientsCardsToPass msg;
      msg.seat = static_cast<EngInt8>(p);
      msg.count = s.pass[p].count;
      memcpy(msg.cards, s.pass[p].cards, sizeof(msg.cards));
      if (!e->Client(p, GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg))) return Fail("P%d's pass is refused.", p);
    }
  }
  if (s.main_state >= GS_MS_PLAYING) {
    if (!e->server.StartPlayingOncePassed()) return Fail("Play begins before the passes.");
    const GameServerPlayingVars& pv = s.pv;
    for (int t = 0; t < pv.num_tricks && t < GS_MAX_TRICKS; t++) {
      const GameServerVars& v = e->Vars();
      if (v.main_state != GS_MS_PLAYING || v.pv.num_tricks != t) return Fail("Trick %d cannot be played.", t);
      const int leader = v.pv.leader;
      if (pv.tricks[t].leader != leader) return Fail("Trick %d is led by P%d.", t, pv.tricks[t].leader);
      // A claim: the leader's remaining tricks, its hand paired with the
      // others' by their order in the hand.
      const int left = v.piles[leader].hand_count;
      bool claim = !(no_claims >> t & 1u) && v.pv.players[leader].claim == 1 && pv.num_tricks == t + left;
      for (int p = 0; p < n && claim; p++) {
        CardBasic cards[GS_MAX_TRICKS];
        int count = 0;
        for (int i = 0; i < left; i++) {
          const GameServerTrickRecord& rec = pv.tricks[t + i];
          claim &= rec.leader == leader && rec.winner == leader;
          if (IsCard(rec.cards[p])) cards[count++] = rec.cards[p];
        }
        claim &= SameSet(cards, count, v.piles[p].hand, v.piles[p].hand_count);
      }
      if (claim) {
        for (int p = 0; p < n; p++) {
          GameServerPileVars& pile = e->Change().piles[p];
          for (int i = 0; i < pile.hand_count; i++) pile.hand[i] = pv.tricks[t + i].cards[p];
        }
        if (!e->Client(leader, GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0)) return Fail("P%d may not claim.", leader);
        claimed_at = t;
        break;
      }
      for (int k = 0; k < n; k++) {
        const int seat = (leader + k) % n;
        if (!e->Play(seat, pv.tricks[t].cards[seat])) return Fail("P%d's card in trick %d is refused.", seat, t);
      }
    }
    if (s.main_state == GS_MS_PLAYING && e->Vars().main_state == GS_MS_PLAYING &&
        e->Vars().pv.num_tricks == pv.num_tricks && !e->Vars().pv.waiting_for_shoot) {
      const int leader = e->Vars().pv.leader;
      for (int k = 0; k < n; k++) {
        const int seat = (leader + k) % n;
        if (!pv.players[seat].played) break;
        if (!e->Play(seat, {pv.players[seat].suit, pv.players[seat].rank})) {
          return Fail("P%d's card in trick %d is refused.", seat, pv.trick_num);
        }
      }
    }
    if (s.main_state >= GS_MS_HAND_DONE && e->Vars().pv.waiting_for_shoot) {
      const GameServerVars& v = e->Vars();
      const int shooter = v.pv.waiting_for_shoot - 1;
      GsMsgClientShootType msg = {v.pv.trick_num, static_cast<EngInt8>(shooter),
                                  static_cast<EngInt8>(s.pv.players[shooter].moon > 0 ? 1 : 0)};
      std::unique_ptr<Engine> chose;
      for (int d : {0, -1, 1}) {
        msg.trick_num = static_cast<EngInt8>(v.pv.trick_num + d);
        std::unique_ptr<Engine> f = NewEngine(v);
        if (msg.trick_num >= 0 && f->Client(shooter, GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg)) &&
            SameGame(f->Vars(), s, &what)) {
          chose = std::move(f);
          break;
        }
      }
      if (!chose) return Fail("P%d's moon choice does not give the score.", shooter);
      e = std::move(chose);
    }
  }
  e->server.SendGameServerVarsToClient(seat_, s.main_state, 1);
  if (!SameGame(e->Vars(), s, &what)) {
    *missed_claim = claimed_at;
    return Fail("The state is not one the game reaches from its deal (its %s).", what);
  }
  return e;
}

char GameReplica::Reconstruct(const GameServerVars& s, GameServerVars* opening) {
  const int n = s.num_players;
  const int per_hand = s.cards_per_hand;
  std::vector<CardBasic> held[GS_MAX_PLAYERS];
  const GameServerPlayingVars& pv = s.pv;
  const int tricks = s.main_state >= GS_MS_PLAYING ? pv.num_tricks : 0;
  for (int t = 0; t < tricks; t++) {
    for (int p = 0; p < n; p++) {
      if (IsCard(pv.tricks[t].cards[p])) held[p].push_back(pv.tricks[t].cards[p]);
    }
  }
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = s.piles[p];
    held[p].insert(held[p].end(), pile.hand, pile.hand + pile.hand_count);
    held[p].insert(held[p].end(), pile.pass, pile.pass + pile.pass_count);
    held[p].insert(held[p].end(), pile.play, pile.play + pile.play_count);
    // A hand ended with no points left puts each seat's last cards on its
    // own won pile, beside the tricks it won.
    for (int i = 0; i < pile.win_count; i++) {
      bool in_trick = false;
      for (int t = 0; t < tricks && !in_trick; t++) {
        if (pv.tricks[t].winner != p) continue;
        for (int q = 0; q < n; q++) in_trick |= SameCard(pv.tricks[t].cards[q], pile.win[i]);
      }
      if (!in_trick) held[p].push_back(pile.win[i]);
    }
  }
  // The passes go back to their givers.
  if (s.main_state >= GS_MS_PLAYING && HandHasAPass(s)) {
    for (int p = 0; p < n; p++) {
      const int to = s.pass[p].target;
      if (to < 0 || to >= n) {
        snprintf(why_, sizeof(why_), "P%d passes to no seat (%d).", p, to);
        return 0;
      }
      for (int i = 0; i < s.pass[p].count; i++) {
        auto at = std::find_if(held[to].begin(), held[to].end(),
                               [&](const CardBasic& c) { return SameCard(c, s.pass[p].cards[i]); });
        if (at == held[to].end()) {
          snprintf(why_, sizeof(why_), "P%d's pass is not in P%d's cards.", p, to);
          return 0;
        }
        held[to].erase(at);
        held[p].push_back(s.pass[p].cards[i]);
      }
    }
  }
  for (int p = 0; p < n; p++) {
    if (static_cast<int>(held[p].size()) != per_hand) {
      snprintf(why_, sizeof(why_), "P%d was dealt %d cards, not %d.", p, static_cast<int>(held[p].size()), per_hand);
      return 0;
    }
  }
  GameServerVars& o = *opening;
  o = s;
  // Dealt as the server deals: from the top of the deck, one card a seat,
  // from the seat after the dealer.
  const int count = per_hand * n;
  for (int k = 0; k < count; k++) o.deck[count - 1 - k] = held[(s.dealer + 1 + k) % n][k / n];
  if (n == 3) o.deck[GS_DECK_SIZE - 1] = {CARDS_SUIT_DIAMONDS, 2};
  o.deck_count = static_cast<EngInt8>(count);
  GameStateCheck deck;
  if (!GameServer_IsDeckSound(o.deck, o.deck_count, n, &deck)) {
    snprintf(why_, sizeof(why_), "The cards are not one deck (%s).", deck.Why());
    return 0;
  }
  o.main_state = GS_MS_DEALING;
  memset(o.piles, 0, sizeof(o.piles));
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    o.pass[p].count = 0;
    memset(o.pass[p].cards, 0, sizeof(o.pass[p].cards));
    o.players[p].deal_state = 0;
  }
  o.ready_to_play = 0;
  GameServer_ClearPlayingVars(&o.pv);
  GameServer_ClearPlayingVars(&o.prev_pv);
  if (s.main_state >= GS_MS_HAND_DONE) {
    // The score of the hand comes off again.
    const int h = s.history_count - 1;
    if (h < 0) {
      snprintf(why_, sizeof(why_), "A scored hand with no score (%d).", h);
      return 0;
    }
    const bool shifted = s.history_count == GS_HISTORY_SIZE && s.hands_played > s.history_count;
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      o.players[p].total_score -= s.players[p].hand_scores[h];
      if (shifted) {
        memmove(&o.players[p].hand_scores[1], &s.players[p].hand_scores[0], sizeof(EngInt16) * (GS_HISTORY_SIZE - 1));
        o.players[p].hand_scores[0] = 0;
      } else {
        o.players[p].hand_scores[h] = 0;
      }
    }
    if (shifted) {
      memmove(&o.moon_history[1], &s.moon_history[0], GS_HISTORY_SIZE - 1);
      o.moon_history[0] = -1;
    } else {
      o.moon_history[h] = -1;
      o.history_count = static_cast<EngInt16>(h);
    }
    o.hands_played = static_cast<EngInt16>(s.hands_played - 1);
    o.game_over = 0;
    o.num_winners = 0;
    o.num_losers = 0;
    memset(o.winners, 0, sizeof(o.winners));
    memset(o.losers, 0, sizeof(o.losers));
  }
  return 1;
}
