/*
 * Connects the card library's screens to the game through one host record that the registrar holds
 * by address. Rebind refills that record from the table's deck and the loaded player, or from the
 * fallback options kept here, and has to run before the screens use it. The free functions at the
 * end find this object through the game's screen set and do nothing without it.
 */
#include "HeartsCardScreens.h"

#include <cstring>

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "Game.h"
#include "HeartsDeck.h"
#include "HeartsScreens.h"
#include "HelpScreen.h"
#include "Program.h"
#include "Resolution.h"
#include "UserClass.h"

namespace {

// The card screens leave the way the game's option screens do: back to the
// screen before in the menus, back to play at the table.
void CardScreensDone(void* game) { HelpDoneCB(static_cast<Game*>(game)); }

// The cast is checked at run time, so a game with another kind of screen set gives null here.
HeartsCardScreens* CardScreensOf(Game* game) {
  HeartsScreens* screens = game ? dynamic_cast<HeartsScreens*>(game->GetScreens()) : nullptr;
  return screens ? screens->GetCardScreens() : nullptr;
}

}  // namespace

// The registrar gets the address of a host that is not filled yet, so this object must stay where
// it is, which the deleted copying ensures.
HeartsCardScreens::HeartsCardScreens(Game* game, MWinScreens* screens)
    : game_(game), fallback_(new UserOptions()), registrar_(new CardsScreens(screens, &host_)) {
  // Clearing comes first, since it would wipe the defaults set after it.
  memset(fallback_.get(), 0, sizeof(UserOptions));
  DecksSetDefaultOptions(&fallback_->decks, 1);
  DeckGenSetDefaultOptions(&fallback_->deckgen);
  PrintCardsSetDefaultOptions(&fallback_->print);
}

// Defined here, where UserOptions is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
HeartsCardScreens::~HeartsCardScreens() = default;

char HeartsCardScreens::AddScreens() { return registrar_->AddScreens(); }

void HeartsCardScreens::Rebind() {
  Hearts* hearts = game_ ? game_->GetHearts() : nullptr;
  HeartsDeck* deck = hearts ? hearts->UseCardDeckOfPlayer(0) : nullptr;
  UserClass* user = game_ ? UserFromGameIfAny(game_) : nullptr;
  // A user that exists but isn't loaded counts as no player, and o is never null from here on.
  UserOptions* o = user && user->IsLoaded() ? user->GetOptions() : fallback_.get();
  host_.lc = deck ? deck->GetLoader() : nullptr;
  host_.texture_quality = &resolution.card_tex_quality;
  host_.game_state = game_ ? reinterpret_cast<EngInt8*>(game_->GetStageByte()) : nullptr;
  host_.decks_page = &o->decks_list;
  // The loader's own record: the player's, or the table's defaults without one.
  DeckOptionsNew* decks = host_.lc ? host_.lc->GetOptions() : nullptr;
  host_.four_colour = decks ? &decks->four_colour : &fallback_->decks.four_colour;
  host_.edit_selection = &o->deckgen_element;
  host_.picture_folder = o->photo_folder;
  host_.print = &o->print;
  host_.editor = o->deckgen.editor;
  host_.options_screen_done = CardScreensDone;
  host_.context = game_;
  // The deck upload's player: the loaded one, else nobody.
  static const EngUInt16 kNoPlayerId = 0;
  UserInfo* info = user && user->IsLoaded() ? user->GetInfo() : nullptr;
  host_.publisher_name = o->deckgen.upload_name;
  host_.player_name = info ? info->name : "";
  host_.country_code = info ? info->country_code : "";
  // The fallback number is static because the host keeps its address after this function returns.
  host_.player_id = info ? &info->number : &kNoPlayerId;
  host_.show_startup_window = &resolution.show_startup_window;
  host_.compact_game_name = MainGetCompactGameName();
}

void HeartsCardScreens::ResetVars() {
  if (DecksCC* decks = registrar_->GetDecks()) decks->RemoveVars();
  Rebind();
}

void HeartsCardScreens::CreateGraphics() {
  Rebind();
  if (host_.lc) registrar_->CreateGraphics();
}

// Doesn't rebind, so it goes by the loader that the last Rebind found.
void HeartsCardScreens::DestroyGraphics() {
  if (host_.lc) registrar_->DestroyGraphics();
}

OptionsPage HeartsCardScreens::GetDecksPage() const {
  OptionsPage page;
  DecksCC* decks = registrar_->GetDecks();
  page.controller = decks;
  page.add_controls = DecksCC::AddPageControls;
  page.done = DecksCC::PageDone;
  // The sample fan is drawn in the menus and over a game.
  page.render_in_menus = decks;
  page.render_in_game = decks;
  return page;
}

char HeartsCardScreensIsCurrentDeckOwn(Game* game) {
  HeartsCardScreens* cards = CardScreensOf(game);
  if (!cards) return 0;
  cards->Rebind();
  LoadCards* lc = cards->GetHost()->lc;
  if (!lc || !lc->GetOptions()) return 0;
  DeckGenSearchForDecks(lc);
  const int n = DecksGetCurDeckNum(lc);
  // Own decks are numbered after those counted with 1, up to the full count taken with 0. If the
  // counts were 10 and 13, decks 10, 11 and 12 would be own ones. The search runs before the
  // numbers are read, so they reflect what it found.
  return n >= DecksGetNumDecks(lc, 1) && n < DecksGetNumDecks(lc, 0);
}

// A stage other than these two is ignored.
void HeartsCardScreensExitDeckScreens(Game* game, int stage) {
  HeartsCardScreens* cards = CardScreensOf(game);
  if (!cards) return;
  if (stage == GAME_STAGE_DECKGEN) {
    cards->GetRegistrar()->GetDeckGen()->Exit();
  } else if (stage == GAME_STAGE_DECKS) {
    cards->GetRegistrar()->GetDecks()->Exit();
  }
}
