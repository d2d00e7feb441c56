// The guests' check of their host, driven by host message sequences: a real
// host's server plays a game (the scenario byte picks the seats, the rules
// and the deal), its messages to seat 1 are recorded with the host's state
// just after each, and the input's operations change the sequence as a
// lying host or a broken carriage could - drop, repeat or move a message,
// overwrite or copy its bytes, insert the host's whole state of that moment
// - before a guest's client of seat 1 takes them all in order, judging each
// against its replica of the host's server.
//
// Input: [scenario][seed][steps], then operations of six bytes
// [op][id][nth][hi][lo][value]: the target is the nth message with that id
// (id 0: any), counted in the sequence as it stands. op 0 drops it, 1
// repeats it, 2 moves it value places later, 3 sets its byte at
// (hi << 8 | lo) to value, 4 puts the host's whole state of that moment
// after it, 5 copies its two bytes at (hi << 8 | lo) over the two after
// them (a card of a deck or a hand twice). Scenario: bit 0 three seats; bits
// 1-2 the rule set; bit 3 no claims (a leader free to claim plays on); bit
// 4 the four-seat deal of a moon asked in a hand that ends early.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "GameClient.h"
#include "HeartsTestTable.h"

namespace {
struct GuestTable : HeartsTestTable {
  GameServer* GetGameServer() override { return nullptr; }
  char SendMessageFromGameClientToGameServer(int, EngUInt8, const void*, EngUInt32) override { return 1; }
};

struct Recorded {
  RecordedMessage message;
  GameServerVars after;  // the host's state once it was sent
};

const char* const kRules[4] = {"2,0,1,1,0,0,0,0,0", "0,1,1,0,1,0,0,1,2", "1,0,0,0,2,1,1,2,2", "0,0,1,1,0,0,1,0,1"};

GameRules RulesOf(const char* text) {
  GameRules r;
  EngUInt8* b = &r.game_length;
  for (int i = 0; i < RULES_NUM_CHOICES; i++) b[i] = static_cast<EngUInt8>(text[2 * i] - '0');
  return r;
}

int Find(const std::vector<Recorded>& seq, int id, int nth) {
  for (size_t i = 0; i < seq.size(); i++) {
    if ((id == 0 || seq[i].message.id == id) && nth-- == 0) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 3) return 0;
  const uint8_t scenario = data[0];
  const bool moon = (scenario & 0x10) != 0;
  const int seats = moon ? 4 : ((scenario & 1) ? 3 : 4);
  GameRules rules = RulesOf(moon ? "2,0,1,1,0,0,0,0,2" : kRules[(scenario >> 1) & 3]);
  HeartsTestTable host;
  host.rules = rules;
  std::vector<bool> remote(static_cast<size_t>(seats), false);
  remote[1] = true;
  if (!host.Start(seats, remote, data[1], false)) return 0;
  std::vector<std::vector<const char*>> tricks;
  if (moon) tricks = HeartsTestMoonAskEarlyEnd(&host);
  if (!host.server->NewGame()) return 0;
  // The host's game, each message to seat 1 with the state it left.
  std::vector<Recorded> seq;
  size_t seen = 0;
  auto record_new = [&] {
    for (; seen < host.remote_messages.size(); seen++) {
      if (host.remote_messages[seen].seat == 1) seq.push_back({host.remote_messages[seen], *host.server->GetVars()});
    }
  };
  const GameServerVars* v = host.server->GetVars();
  if (moon) {
    while (v->main_state != GS_MS_PLAYING && host.Step()) record_new();
    for (const auto& trick : tricks) {
      const int leader = v->pv.leader;
      for (size_t k = 0; k < trick.size(); k++) {
        host.Play((leader + static_cast<int>(k)) % 4, trick[k]);
        record_new();
      }
    }
  }
  const int steps = data[2];
  for (int i = 0; i < steps && host.Step(data[1] & 1, (scenario & 8) == 0); i++) record_new();
  // The operations.
  for (size_t at = 3; at + 6 <= size && seq.size() < 1000; at += 6) {
    const int op = data[at] % 6;
    const int target = Find(seq, data[at + 1], data[at + 2]);
    if (target < 0) continue;
    const size_t t = static_cast<size_t>(target);
    std::vector<unsigned char>& bytes = seq[t].message.payload;
    const size_t offset = static_cast<size_t>(data[at + 3]) << 8 | data[at + 4];
    switch (op) {
      case 0: seq.erase(seq.begin() + target); break;
      case 1: seq.insert(seq.begin() + target + 1, seq[t]); break;
      case 2: {
        const Recorded moved = seq[t];
        seq.erase(seq.begin() + target);
        const size_t to = std::min(seq.size(), t + data[at + 5]);
        seq.insert(seq.begin() + static_cast<long>(to), moved);
        break;
      }
      case 3:
        if (!bytes.empty()) bytes[offset % bytes.size()] = data[at + 5];
        break;
      case 4: {
        Recorded whole = seq[t];
        GameServerVars state = seq[t].after;
        GameServer_ConvertVarsForNetwork(&state, 1);
        whole.message.id = data[at + 5] & 1 ? GS_MSG_SERVER_VARS_NEED : GS_MSG_SERVER_VARS;
        whole.message.payload.assign(reinterpret_cast<unsigned char*>(&state),
                                     reinterpret_cast<unsigned char*>(&state) + sizeof(state));
        seq.insert(seq.begin() + target + 1, whole);
        break;
      }
      case 5:
        if (bytes.size() >= 4) {
          const size_t from = offset % (bytes.size() - 3);
          bytes[from + 2] = bytes[from];
          bytes[from + 3] = bytes[from + 1];
        }
        break;
    }
  }
  GuestTable guest;
  guest.rules = rules;
  GameClient client(&guest, 1);
  client.Setup();
  for (const Recorded& r : seq) {
    const RecordedMessage& m = r.message;
    client.IncomingMessageFromGameServer(static_cast<EngUInt8>(m.id), m.payload.empty() ? nullptr : m.payload.data(),
                                         static_cast<EngUInt32>(m.payload.size()), 0);
  }
  for (int i = 0; i < 4; i++) client.Tick();
  return 0;
}
