/*
 * Plays a guest's side of a network game in one process, with the test as the network. Start
 * builds the table, the room and the game in that order, and the table's outgoing messages land in
 * a vector instead of being sent. Round then carries control: host messages go to the guest, the
 * guest's table ticks and clicks, its answers go back, and the host's seats move. Counters mark
 * how far each message list has been carried, so they must move on only with a delivery or a skip.
 */
#include "HeartsGuestTable.h"

#include <cstdio>
#include <cstring>

#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "HeartsMp.h"
#include "Playing.h"
#include "TableCardPoints.h"

namespace {
// The table whose client's messages to the host are kept for the test,
// which carries them, instead of going to the room's network.
class CarriedHearts : public Hearts {
 public:
  explicit CarriedHearts(HeartsGuestTable* guest) : Hearts(&guest->host), guest_(guest) {}
  char SendMessageFromGameClientToGameServer(int seat, EngUInt8 id, const void* data, EngUInt32 size) override {
    RecordedMessage m;
    m.seat = seat;
    m.id = id;
    if (data && size) {
      // The record keeps its own copy of the bytes, since delivery may come long after the sending
      // call has returned.
      m.payload.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    }
    guest_->to_host.push_back(m);
    return 1;
  }

 private:
  HeartsGuestTable* guest_;
};
}  // namespace

HeartsGuestHost::HeartsGuestHost() {
  PlatformVarsLoadFromFile(&pv_, (TestResourceDir() + "/PVars.json").c_str());
  PlatformVarsFinalAdjustments(&pv_, 0);
}

char HeartsGuestTable::Start(int seats, int humans, int local_seat, const GameRules& rules,
                             const std::vector<int>& left, bool person) {
  seat = local_seat;
  table.reset(new CarriedHearts(this));
  for (int s = 0; s < 5; s++) table->SetScriptFolder(s, TestResourceDir().c_str());
  HeartsTableSetup setup;
  HeartsTestTableSetup(seats, person ? 0 : -1, &rules, &setup);
  table->SetSetup(setup);
  room.reset(new MpPreGameControl(table.get()));
  if (!room->SetupWithoutNetwork(0, local_seat, seats)) return 0;
  const unsigned char count = static_cast<unsigned char>(humans);
  // The player count goes in as a one-byte message before the details of the players are asked for
  // and filled in.
  if (!room->IncomingMessage(nullptr, 0, 0, MP_PG_INITIAL_MSG_C, &count, 1, 0)) return 0;
  for (char p = 0; p < humans; p++) {
    MpPgPlayerDetails* d = room->GetPlayerDetails(p);
    if (!d) return 0;
    d->state = MP_PG_STATE_COMPLETE;
    d->user_id = static_cast<EngUInt16>(10 + p);
    snprintf(d->name, sizeof(d->name), "Player %d", p + 1);
  }
  // Players leave after the details are filled in and before the game is set up from the room.
  for (int p : left) room->PlayerLeft(static_cast<char>(p), MP_PG_LEFT_QUIT, 1, 0, nullptr, nullptr);
  return table->GetMp()->SetupAndStartGame(room.get(), seats);
}

// The game is stopped and the table freed in this body, while to_host still exists. Member
// destruction runs in reverse order and would remove to_host before the table that writes to it.
HeartsGuestTable::~HeartsGuestTable() {
  if (!table) return;
  table->GetMp()->StopGame();
  table->EndGame();
  table.reset();
}

char HeartsGuestTable::Take(const RecordedMessage& m) {
  return table->IncomingMessageFromGameServerForLocalGameClient(static_cast<EngUInt8>(m.id), m.payload.data(),
                                                                 static_cast<EngUInt32>(m.payload.size()));
}

void HeartsGuestTable::Tick(double seconds) {
  const double step = 0.05;
  // A part step counts as a whole one: 0.12 seconds takes three ticks and moves the clock by 0.15.
  for (double t = 0; t < seconds; t += step) {
    eng_main_current_time += step;
    table->Tick();
  }
}

// Messages for other seats are skipped for good, but a message for seat 1 stays put, so repeated
// calls return the same one until Deliver moves past it.
const RecordedMessage* HeartsTwoMachines::Pending() {
  for (; sent_index < host.remote_messages.size(); sent_index++) {
    if (host.remote_messages[sent_index].seat == 1) return &host.remote_messages[sent_index];
  }
  return nullptr;
}

void HeartsTwoMachines::Deliver() {
  // Pending must not be null here; it has also left sent_index on this very message.
  guest.Take(*Pending());
  sent_index++;
  delivered++;
}

void HeartsTwoMachines::Forward() {
  for (; forwarded < guest.to_host.size(); forwarded++) {
    const RecordedMessage& m = guest.to_host[forwarded];
    host.Send(1, m.id, m.payload.data(), static_cast<unsigned>(m.payload.size()));
  }
}

bool HeartsTwoMachines::Round(size_t limit) {
  while (Pending() && events < limit) {
    Deliver();
    // Returns before the guest's table ticks, so a take-over can fall exactly between a delivery
    // and the guest's reaction.
    if (++events >= limit) return true;
    GuestTick();
    if (GuestSent() && events >= limit) return true;
  }
  GuestTick();
  if (GuestSent()) {
    if (events >= limit) return true;
    // The move is on its way (a slow link) while the table goes on.
    GuestTick();
    if (++events >= limit) return true;
  }
  Forward();
  HostStep();
  return host.server->GetVars()->main_state != GS_MS_GAME_OVER;
}

void HeartsTwoMachines::GuestTick() {
  guest.Tick(0.25);
  Hearts* t = guest.table.get();
  const int me = t->GetLocalSeat();
  if (me < 0 || t->IsAnyMoving()) return;
  TableState* st = t->GetState();
  CardGroup* hand = t->GetCardGroup(me, HEARTS_HAND);
  float x = 0.0f, y = 0.0f;
  if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_CHOOSING) {
    // The pass group must hold as many cards as the record counts, so the next card is not clicked
    // before the last choice has arrived.
    if (st->pass.seats[me].count < 3 && t->GetCardGroup(me, HEARTS_PASS)->GetNumCards() == st->pass.seats[me].count &&
        TableCardPoint(hand, hand->GetNumCards() - 1, &x, &y)) {
      t->MoveMouseOnTable(x, y);
      t->MouseButtonPressed(0, 1);
    }
  } else if (st->main_state == TABLE_MS_PASSING && st->pass.phase == PASS_STATE_DELIVERING &&
             st->pass.seats[me].delivery_step == 4) {
    t->MouseButtonPressed(0, 1);
  } else if (st->main_state == TABLE_MS_PLAYING && st->play.cur_player == me &&
             st->play.trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED) {
    for (int i = 0; i < hand->GetNumCards(); i++) {
      if (t->GetPlaying()->CanPlayCard(i, 0, -1) && TableCardPoint(hand, i, &x, &y)) {
        t->MoveMouseOnTable(x, y);
        t->MouseButtonPressed(0, 1);
        break;
      }
    }
  }
}

bool HeartsTwoMachines::GuestSent() {
  // Several messages sent since the last call count as one moment.
  if (guest.to_host.size() <= noted) return false;
  noted = guest.to_host.size();
  events++;
  return true;
}

char HeartsTwoMachines::HostStep() {
  host.now = eng_main_current_time;
  return host.Step(0, true, 1);
}
