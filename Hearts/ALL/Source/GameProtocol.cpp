#include "GameProtocol.h"

#include <cstdio>

#include "EngDebug.h"

namespace {
EngInt32 Swap32(EngInt32 v) { return static_cast<EngInt32>(__builtin_bswap32(static_cast<EngUInt32>(v))); }
EngInt16 Swap16(EngInt16 v) { return static_cast<EngInt16>(__builtin_bswap16(static_cast<EngUInt16>(v))); }

const char* const kMessageNames[21] = {
    "CLIENT_NEEDS_SERVER_VARS", "SERVER_VARS",          "SERVER_VARS_NEED",      "CLIENT_DEALING_DONE",
    "READY_FOR_PASSING",        "CLIENT_CARDS_TO_PASS", "CARDS_TO_PASS",         "READY_TO_PLAY",
    "CLIENT_PLAY_CARD",         "CARD_PLAYED",          "CLIENT_TOOK_ALL_TRICKS", "HAND_DONE",
    "CLIENT_SHOOT_TYPE",        "NEED_DEALING_DONE",    "NEED_CARDS_PASSED",     "CLIENT_NEED_CARDS_PASSED",
    "CLIENT_NEED_READY_TO_PLAY", "NEED_CARD_PLAYED",    "NEED_TOOK_ALL_TRICKS",  "NEED_SHOOT_TYPE",
    "CLIENT_NEEDS_SYNC",
};
}  // namespace

char GameServer_ConvertVarsForNetwork(GameServerVars* vars, char /*to_network*/) {
  if (!vars) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return 0;
  }
  vars->program_version = Swap32(vars->program_version);
  vars->network_version = Swap32(vars->network_version);
  vars->history_count = Swap16(vars->history_count);
  vars->hands_played = Swap16(vars->hands_played);
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPlayerVars& pl = vars->players[p];
    pl.total_score = Swap32(pl.total_score);
    for (int h = 0; h < GS_HISTORY_SIZE; h++) pl.hand_scores[h] = Swap16(pl.hand_scores[h]);
  }
  return 1;
}

const char* GameServer_GetMessageID(int id) {
  static char unknown[64];
  if (id >= 1 && id <= 21) return kMessageNames[id - 1];
  snprintf(unknown, sizeof(unknown), "(Unknown msg %d)", id);
  return unknown;
}

int GameServer_GetMessageSize(int id, char from_client) {
  if (from_client) {
    switch (id) {
      case GS_MSG_CLIENT_NEEDS_SERVER_VARS: return 1;
      case GS_MSG_CLIENT_DEALING_DONE: return 0;
      case GS_MSG_CLIENT_CARDS_TO_PASS: return 8;
      case GS_MSG_CLIENT_PLAY_CARD: return 4;
      case GS_MSG_CLIENT_TOOK_ALL_TRICKS: return 0;
      case GS_MSG_CLIENT_SHOOT_TYPE: return 3;
      case GS_MSG_CLIENT_NEED_CARDS_PASSED: return 0;
      case GS_MSG_CLIENT_NEED_READY_TO_PLAY: return 0;
      case GS_MSG_CLIENT_NEEDS_SYNC: return 1;
      default: return -1;
    }
  }
  switch (id) {
    case GS_MSG_SERVER_VARS:
    case GS_MSG_SERVER_VARS_NEED:
    case GS_MSG_HAND_DONE: return static_cast<int>(sizeof(GameServerVars));
    case GS_MSG_READY_FOR_PASSING: return static_cast<int>(sizeof(GsMsgReadyForPassing));
    case GS_MSG_CARDS_TO_PASS: return static_cast<int>(sizeof(GsMsgClientsCardsToPass));
    case GS_MSG_READY_TO_PLAY: return static_cast<int>(sizeof(GsMsgReadyToPlay));
    case GS_MSG_CARD_PLAYED: return static_cast<int>(sizeof(GsMsgCardPlayed));
    case GS_MSG_CLIENT_SHOOT_TYPE: return static_cast<int>(sizeof(GsMsgClientShootType));
    case GS_MSG_NEED_DEALING_DONE: return 0;
    case GS_MSG_NEED_CARDS_PASSED: return static_cast<int>(sizeof(GsMsgNeedCardsPassed));
    case GS_MSG_NEED_CARD_PLAYED: return static_cast<int>(sizeof(GsMsgNeedCardPlayed));
    case GS_MSG_NEED_TOOK_ALL_TRICKS: return 0;
    case GS_MSG_NEED_SHOOT_TYPE: return 0;
    default: return -1;
  }
}

char GameServer_VerifyCardsToPassMessageOk(const GsMsgClientsCardsToPass* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->seat < 0 || msg->seat >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", msg->seat, num_players);
    return 0;
  }
  if (msg->count < 1 || msg->count > GS_MAX_CARDS_TO_PASS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", msg->count);
    return 0;
  }
  for (int i = 0; i < msg->count; i++) {
    const CardBasic& c = msg->cards[i];
    if (c.suit < 0 || c.suit > 3 || c.rank < 2 || c.rank > 14) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cards %d (%d,%d).", i, c.suit, c.rank);
      return 0;
    }
  }
  return 1;
}

char GameServer_VerifyPlayCardMessageOk(const GsMsgClientPlayCard* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->seat < 0 || msg->seat >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", msg->seat, num_players);
    return 0;
  }
  if (msg->suit < 0 || msg->suit > 3 || msg->rank < 1 || msg->rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad card (%d,%d) in cpc message from player %d.", msg->suit, msg->rank,
                  msg->seat);
    return 0;
  }
  return 1;
}

char GameServer_VerifyShootTypeMessageOk(const GsMsgClientShootType* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->trick_num < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad round num %d.", msg->trick_num);
    return 0;
  }
  if (msg->shooter < 0 || msg->shooter >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad burner %d (%d).", msg->shooter, num_players);
    return 0;
  }
  if (msg->choice < 0 || msg->choice > 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad shoot type %d in message (burner %d).", msg->choice, msg->shooter);
    return 0;
  }
  return 1;
}

char GameServer_SortCardBasicGroup(CardBasic* cards, int count) {
  if (!cards || count > GS_MAX_CARDS_IN_HAND) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int pass = 0; pass < count; pass++) {
    for (int i = 0; i + 1 < count; i++) {
      const CardBasic& a = cards[i];
      const CardBasic& b = cards[i + 1];
      if (a.suit > b.suit || (a.suit == b.suit && a.rank < b.rank)) {
        const CardBasic t = cards[i];
        cards[i] = cards[i + 1];
        cards[i + 1] = t;
      }
    }
  }
  return 1;
}

static char TotalIsExtreme(const GameServerVars* vars, int seat, char lowest, const char* func) {
  if (!vars) {
    DebugStandardError(func, IERR);
    return 0;
  }
  if (seat < 0 || seat >= vars->num_players) return 0;
  const EngInt32 mine = vars->players[seat].total_score;
  for (int p = 0; p < vars->num_players; p++) {
    const EngInt32 t = vars->players[p].total_score;
    if (lowest ? t < mine : t > mine) return 0;
  }
  return 1;
}

char GameServer_IsPlayerWinning(const GameServerVars* vars, int seat) {
  return TotalIsExtreme(vars, seat, 1, __PRETTY_FUNCTION__);
}

char GameServer_IsPlayerLosing(const GameServerVars* vars, int seat) {
  return TotalIsExtreme(vars, seat, 0, __PRETTY_FUNCTION__);
}

char GameServer_PutAllPassedCardsBackIntoPlayersHands(GameServerVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPileVars& pile = vars->piles[p];
    for (int i = 0; i < pile.pass_count; i++) {
      CardsAddCardBasicToCardBasicGroup(&pile.pass[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND);
    }
    pile.pass_count = 0;
    vars->pass[p].count = 0;
  }
  return 1;
}

char GameServer_PutAllPlayedCardsBackIntoPlayersHands(GameServerVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPileVars& pile = vars->piles[p];
    for (int i = 0; i < pile.play_count; i++) {
      CardsAddCardBasicToCardBasicGroup(&pile.play[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND);
    }
    pile.play_count = 0;
    vars->pv.players[p].played = 0;
  }
  vars->pv.cur_player = vars->pv.leader;
  if (vars->main_state >= GS_MS_PLAYING) {
    for (int p = 1; p < vars->num_players && p < GS_MAX_PLAYERS; p++) {
      if (vars->piles[p].hand_count != vars->piles[p - 1].hand_count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Hands problem [%d != %d]", vars->piles[p].hand_count,
                      vars->piles[p - 1].hand_count);
        return 0;
      }
    }
  }
  return 1;
}
