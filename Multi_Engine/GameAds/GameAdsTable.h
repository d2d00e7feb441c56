// The other-games list's table (GameAdsTable.cpp): three parallel tables of
// NUM_GAME_ADS rows, each beginning with its row number, and each row's
// class, links and names.
#pragma once

#include "GameAds.h"

struct GameAdRow {
  GameAdClass kind;
  const char* mac_link;   // this platform's download: a path on the maker's web host ("" none)
  const char* pc_link;    // the other desktop platform's download ("" none)
  const char* store_id;   // the desktop store's id ("" none)
  const char* home_page;  // the page "m_<name>.html" in the links folder
  const char* friend_word;
  EngInt32 updater_program;  // 0: none
};

extern const GameAdTexts game_ads_texts[NUM_GAME_ADS];
extern const GameAdFilenames game_ads_filenames[NUM_GAME_ADS];
extern GameAdVars game_ads_vars[NUM_GAME_ADS];
extern const GameAdRow game_ads_rows[NUM_GAME_ADS];
// The rows of this game itself, excluded from its own list.
extern const int game_ads_own_rows[6];
