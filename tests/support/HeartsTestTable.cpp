#include "HeartsTestTable.h"

#include <cstring>
#include <string>

#include "EngMainClock.h"
#include "EngRandom.h"
#include "Hearts.h"

CardBasic HeartsTestCard(const char* t) {
  static const std::string kRanks = "23456789TJQKA", kSuits = "HSDC";
  return CardBasic{static_cast<EngInt8>(kSuits.find(t[1])), static_cast<EngInt8>(kRanks.find(t[0]) + 2)};
}

void HeartsTestTableSetup(int seats, int local_seat, const GameRules* rules, HeartsTableSetup* out) {
  memset(out, 0, sizeof(*out));
  if (rules) {
    out->rules = *rules;
  } else {
    RulesSetDefaultRules(&out->rules);
  }
  PlayersSetDefaultSettings(&out->players);
  out->players.num_seats = static_cast<EngUInt8>(seats);
  strcpy(out->local_name, "Tester");
  out->local_seat = local_seat;
}

HeartsTestTable::HeartsTestTable() { RulesSetDefaultRules(&rules); }

char HeartsTestTable::Start(int seats, const std::vector<bool>& remote, unsigned seed, bool start) {
  eng_main_current_time = now;
  srand(seed);
  server.reset(new GameServer(this));
  server->SetReproducibleDeals(seed);
  server->Setup(seats, -1);
  for (int p = 0; p < seats; p++) {
    const bool r = p < static_cast<int>(remote.size()) && remote[p];
    server->SetupPlayer(p, r, r ? "Guest" : "Cpu", 0, 0);
    if (!r) {
      clients[p].reset(new GameClient(this, p));
      clients[p]->Setup();
    }
  }
  return start ? server->NewGame() : 1;
}

char HeartsTestTable::SendMessageToMpOpp(int seat, EngUInt8 id, const void* payload, EngUInt32 size) {
  RecordedMessage m;
  m.seat = seat;
  m.id = id;
  if (payload && size) {
    const unsigned char* p = static_cast<const unsigned char*>(payload);
    m.payload.assign(p, p + size);
  }
  remote_messages.push_back(m);
  return 1;
}

void HeartsTestTable::Tick(double seconds) {
  now += seconds;
  eng_main_current_time = now;
  server->Tick();
  for (auto& c : clients) {
    if (c) c->Tick();
  }
}

void HeartsTestTable::FinishDeal() {
  for (int p = 0; p < server->GetVars()->num_players; p++) Send(p, GS_MSG_CLIENT_DEALING_DONE, nullptr, 0);
  Tick(0.1);
}

void HeartsTestTable::PassFirstCards() {
  const GameServerVars* v = server->GetVars();
  for (int p = 0; p < v->num_players; p++) {
    if (v->pass[p].target < 0) continue;
    GsMsgClientsCardsToPass msg;
    msg.seat = static_cast<EngInt8>(p);
    msg.count = 3;
    memcpy(msg.cards, v->piles[p].hand, sizeof(msg.cards));
    Send(p, GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg));
  }
  Tick(0.1);
}

char HeartsTestTable::Play(int seat, const char* card) {
  const CardBasic c = HeartsTestCard(card);
  GsMsgClientPlayCard msg = {server->GetVars()->pv.trick_num, static_cast<EngInt8>(seat), c.suit, c.rank};
  return Send(seat, GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg));
}

int HeartsTestTable::CountTo(int seat, int id) const {
  int n = 0;
  for (const RecordedMessage& m : remote_messages) n += (m.seat == seat && m.id == id);
  return n;
}

char HeartsTestTable::SetupGameClientForComputerPlayerReplacingMpOpp(int seat) {
  if (seat < 0 || seat >= 5) return 0;
  clients[seat].reset(new GameClient(this, seat));
  clients[seat]->JustTakenOverMpPlayer();
  return 1;
}
