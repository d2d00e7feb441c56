/*
 * Shows the rules of Hearts as one long styled text in a window with a hide button. The base class
 * builds the window with a background and a script button; HelpCC fills the script button when the
 * screen starts and leaves when the hide button is pressed. CreateCollection has to come before
 * StartingCB, which does nothing while Script is null. The way out is HelpDoneCB, which picks its
 * path from the game's stage and serves the keys screen as well.
 */
#include "HelpScreen.h"

#include "EngDebug.h"
#include "Game.h"
#include "HeartsLayout.h"
#include "MWinScriptButton.h"

// The main sections are headed by <1> and the four variations under VARIATIONS by <2>, the style
// that StartingCB sets up. The adjacent literals join into one string, so a blank line between
// paragraphs needs its own "\n" entry. The extern declaration in the header gives this const array
// external linkage; without it the array would be local to this file.
const char kHelpText[] =
    "<1>TRICKS\n"
    "\n"
    "The basic unit in Hearts is called a Trick. This is a group of cards placed face up on the table containing one card from each player.\n"
    "\n"
    "One player leads (starts) the trick. Each player then must play a card with the same suit as the first card led if they have one, or any card from their hand if they do not. The winner of a trick is the player who played the highest card of the suit led.\n"
    "\n"
    "The winner of a trick then leads the next trick, and so on until all the players' cards have been played.\n"
    "\n"
    "<1>SCORING\n"
    "\n"
    "All Heart cards won in a trick are worth 1 point each and the Queen of Spades is worth 13 points.\n"
    "\n"
    "The goal in Hearts is to score as few points as possible. If any player reaches a certain number of points (normally 100, but configurable), the game is over, and the winner is the player with the lowest points at this stage.\n"
    "\n"
    "<1>SHOOTING THE MOON\n"
    "\n"
    "If a player wins all of the Heart cards and the Queen of Spades, then he or she receives no points and all the other players receive the value of all the Hearts and the Queen of Spades combined. This is known as \"Shooting The Moon\".\n"
    "\n"
    "<1>PASSING CARDS\n"
    "\n"
    "Before tricks are played, each player selects 3 cards to pass from his hand to another player's hand.\n"
    "\n"
    "For the first deal cards are passed to the player on the player's left side. For the next deal, cards are passed right. In four player games for the next deal, cards are passed to the player opposite. For the next deal cards are not passed at all. The cycle is then repeated starting with the player's left once again.\n"
    "\n"
    "<1>OTHER RULES\n"
    "\n"
    "A heart card cannot be led until the player leading has only hearts to play or if hearts are broken. Hearts being broken means that a heart has been played sometime during a previous trick.\n"
    "\n"
    "The Queen of Spades breaks hearts too when it is played, so it cannot be led before hearts are broken either, unless the player leading has only hearts and the Queen of Spades to play.\n"
    "\n"
    "A heart card or the Queen of Spades cannot be played in the first trick unless no other cards are available.\n"
    "\n"
    "The player that has the Two of Clubs starts the first trick with this card.\n"
    "\n"
    "<1>NOTE\n"
    "\n"
    "For three player games, the Two of Diamonds is removed from the pack.\n"
    "\n"
    "\n"
    "<1>VARIATIONS\n"
    "\n"
    "The above rules are for the \"American Hearts\" variation. The other variations differ as follows:\n"
    "\n"
    "\n"
    "<2>American Spot Hearts\n"
    "\n"
    "In this variation each Heart card scores as follows: Two=2, Three=3, ... Ten=10, Jack=11, Queen=12, King=13, Ace=14 points. The Queen of Spades is worth 25 points. The game ends when a player reaches 500 points, the winner again being the player with the least points at this stage.\n"
    "\n"
    "\n"
    "<2>Omnibus Hearts\n"
    "\n"
    "This variation includes a bonus card, the Jack of Diamonds. This card is worth -10 points to whoever claims it. The bonus card does not affect the \"Shooting the Moon\" rule.\n"
    "\n"
    "\n"
    "<2>Omnibus Spot Hearts\n"
    "\n"
    "This contains the bonus Jack of Diamonds as mentioned above, and uses the same scoring system as in \"American Spot Hearts\".\n"
    "\n"
    "\n"
    "<2>Black Maria\n"
    "\n"
    "This English variation (or to be more accurate, source) scores the Hearts and the Queen of Spades as in \"American Spot Hearts\" and the game also ends at 500 points. Cards are always passed to the player's left, and the player to the left of the dealer starts the first trick. Also, hearts do not have to be broken and hearts and the Queen of Spades can be led or played anytime.";

// Returns 1 when the window and both buttons exist, otherwise 0. The style is shared by the two
// buttons, so a change to it affects the background and the text alike.
char HelpCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 480, "Fernhollow Hearts - How To Play", "Back", nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Help", &spec, this, &collection_);
  if (!MainWin) return 0;
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_LEFT};
  ScriptBg = HeartsAddStyledButton(MainWin, "ScriptBg", MWIN_BT_PUSH, "Back1", "", 15.72f, 5, 608.56f, 440, &style);
  // The text area sits inside the background with a margin of 4 at the sides and 5 at top and
  // bottom: 15.72 + 4 = 19.72 and 608.56 - 8 = 600.56 across, 5 + 5 = 10 and 440 - 10 = 430 down.
  // Move or resize both together to keep the margin.
  Script = MainWin->AddScriptButton("Script", "MWIN_TEXBUT_NONE", 19.72f, 10, 600.56f, 430);
  HeartsStyleButton(Script, &style);
  // On this path the window has already been made and MainWin stays set; the 0 is what tells the
  // caller that the screen is incomplete.
  if (!ScriptBg || !Script) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  return 1;
}

// Forgets the controls without destroying them. StartingCB tests Script and ButtonsCallback tests
// MainWin, so both do nothing until CreateCollection has run again.
void HelpCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  ScriptBg = nullptr;
  Script = nullptr;
}

HelpCC::HelpCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

void HelpCC::StartingCB(void*) {
  if (!Script) return;
  Script->SetStyle(2, 0.8f, 0.75f, 0.65f, 1, 0.9f);
  Script->SetTextColours(0.65f, 0.79f, 0.7f, 0.9f);
  // The text is handed over as a pointer. kHelpText lasts as long as the program, so the pointer
  // stays valid however long the button uses it; a local buffer would not give that.
  Script->SetTextPointer(kHelpText);
}

char HelpCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  // The test for a null button comes before the comparison, because a null button would otherwise
  // match a window whose hide button is null.
  if (MainWin && button && button == MainWin->GetHideButton()) {
    HelpDoneCB(game_);
    return 1;
  }
  return 0;
}

// Without a game or its screens this returns and the current screen stays as it is.
void HelpDoneCB(Game* game) {
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  if (!game) return;
  MWinScreens* screens = game->GetScreens();
  if (!screens) return;
  // The stage tells where the screen was opened. In the menus there is a previous screen to return
  // to; in any other stage the screens are ended and the table takes over.
  if (game->GetStage() == GAME_STAGE_MENUS) {
    screens->GoBack();
  } else {
    screens->End(0);
    game->SetStage(GAME_STAGE_TABLE);
  }
}
