/*
 * Shows the rule options of a Hearts game, lets the player edit them and turns them into text. The
 * controls are bound straight to the rule bytes, so an edit lands in the rules first and the
 * callback then brings the rest of the screen into line. A variation is a fixed pattern of eight
 * rule bytes: picking one writes its pattern, and changing an option looks the pattern up again.
 * While a saved game exists, the options stay locked until the player agrees to end it, unless
 * override rules are being edited.
 */
#include "RulesScreen.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "Game.h"
#include "GameRules.h"
#include "Hearts.h"
#include "HeartsLayout.h"
#include "MWinGroup.h"
#include "MWinScriptButton.h"
#include "UserClass.h"

// Entries 0 to 4 must stay in the order of the rows in rc_var_rules, because the index found there
// picks the name here. The last entry, Custom, has no row: it stands for rules that match none of
// them.
const char* const rc_var_strs[RULES_NUM_VARIATIONS] = {"Standard Hearts",     "Spot Hearts", "Black Maria",
                                                       "Omnibus Hearts",      "Omnibus Spot Hearts",
                                                       "Custom"};

namespace {

// Bytes 1..8 of the five variations. Standard Hearts is the game a new
// player starts with (the queen of spades breaks hearts), and Omnibus Hearts
// is Standard Hearts with the bonus card.
const unsigned char rc_var_rules[5][8] = {
    {0, 1, 1, 0, 0, 0, 0, 0},  // Standard Hearts
    {1, 1, 1, 0, 0, 0, 0, 0},  // Spot Hearts
    {1, 0, 0, 0, 1, 1, 1, 0},  // Black Maria
    {0, 1, 1, 1, 0, 0, 0, 0},  // Omnibus Hearts
    {1, 1, 1, 1, 0, 0, 0, 0},  // Omnibus Spot Hearts
};
const char* rc_pip_values_strs[2] = {"Standard", "Spot"};
const char* rc_bonus_card_strs[3] = {"Off", "Jack D.", "Ten D."};
const char* rc_bonus_card_strs_long[3] = {"Off", "Jack of Diamonds", "Ten of Diamonds"};
const char* rc_game_starter_strs[2] = {"Two of Clubs", "Player on Dealer's Left"};
const char* rc_passing_strs[3] = {"Alternate", "Left", "Right"};
const char* rc_shoot_moon_strs[3] = {"Old Moon", "New Moon", "Ask"};
// The rules store an index into these lists, not the points. Index 1 therefore means 350 with spot
// values and 75 with standard ones, and it survives a switch between the two.
const char* rc_length_spot_strs[3] = {"200", "350", "500"};
const char* rc_length_standard_strs[3] = {"50", "75", "100"};

// The order must match kInfoIds, since the position of the pressed "?" button picks the text.
const char* const kInfoTexts[9] = {
    "Standard:\nEach Heart card scores 1 penalty point and the Queen of Spades scores 13.\n\nSpot:\nEach Heart card "
    "scores its pip value: Two=2, Three=3, ... Ten=10, Jack=11, Queen=12, King=13, Ace=14, and the Queen of Spades "
    "scores 25.",
    "If this option is turned on, then a Heart cannot be led until Hearts are \"Broken\".\n\nHearts being "
    "\"Broken\" means that a Heart has been played in a previous trick.\n\nA Heart can also be led if you have "
    "only Hearts left in your hand.",
    "If this option is turned on, when a Queen of Spades is played it \"Breaks\" Hearts also.\n\nWhen Hearts must "
    "be \"Broken\", the Queen of Spades then cannot be led until Hearts are \"Broken\" either, unless you have only "
    "Hearts and the Queen of Spades left in your hand.",
    "If the bonus card option is turned on, then when a Jack (or Ten depending on the setting) of Diamonds is taken "
    "it reduces the trick winner's score by 10 points.",
    // The option allows point cards in the first trick; the text says so.
    "If this option is turned on, then a point card (a Heart or the Queen of Spades) can be played in the first "
    "trick.",
    "Choose between the Two of Clubs or the player to the dealer's left starting the first trick.",
    "Alternate:\nFor the first deal pass cards left. For the second deal pass cards right. Next in four player games "
    "pass cards opposite. For the next deal cards are not passed at all. Then repeat passing left, right, etc.\n\n"
    "Left:\nAlways pass cards left.\n\nRight:\nAlways pass cards right.",
    "Old Moon:\nPoints added to all opponents' scores.\n\nNew Moon:\nPoints subtracted from player's score.\n\nAsk:\n"
    "Players are asked if they want to use the Old Moon or New Moon system.",
    "Choose the number of points that ends the game when a player reaches it.\n\nThere are different values depending on the "
    "\"Penalty Points\" setting.",
};

const char kVarInfo[] =
    "The variation you select will change all the individual rule settings.\n\nIf you make changes to any individual "
    "rule settings, this will change the variation to \"Custom\".";

// One row of the layout table. The id is the key that RulesCollectionController::Control searches
// for, so renaming one means changing each place that asks for it by string.
struct ControlDef {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const char* text;
  float x, y, w, h;
  MWinTextAlign align;
};

const char* kDef = "MWIN_TEXBUT_DEFAULT";
const char* kNone = "MWIN_TEXBUT_NONE";
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;

// A control's position here is also its index in controls_. The option rows are 30 apart and 25
// high, and VarBg surrounds them: it spans 137 to 389, while the last row, Shoot the Moon, ends at
// 355 + 25 = 380. Another option row needs a larger panel.
const ControlDef kControls[] = {
    {"BgDesktop", MWIN_BT_PUSH, "Back1", "", 80, 55, 480, 345, C},
    {"VarText", MWIN_BT_PUSH, kNone, "Variation", 133.08f, 105, 105, 25, R},
    {"Var", MWIN_BT_LIST, kDef, "Row 1", 245, 105, 275, 25, C},
    {"VarInfo", MWIN_BT_PUSH, kDef, "?", 530, 105, 20, 25, C},
    {"VarBg", MWIN_BT_STATIC, "Back3", "", 85, 137, 465, 252, L},
    {"PipValuesText", MWIN_BT_STATIC, kNone, "Penalty Points", 85, 145, 210, 25, R},
    {"PipValues", MWIN_BT_CHOICE, kDef, "", 305, 145, 205, 25, C},
    {"PipValuesInfo", MWIN_BT_PUSH, kDef, "?", 520, 145, 20, 25, C},
    {"BreakHeartsText", MWIN_BT_STATIC, kNone, "Hearts Must Be Broken", 85, 175, 210, 25, R},
    {"BreakHearts", MWIN_BT_CHOICE, kDef, "", 305, 175, 205, 25, C},
    {"BreakHeartsInfo", MWIN_BT_PUSH, kDef, "?", 520, 175, 20, 25, C},
    {"QSBreaksText", MWIN_BT_PUSH, kNone, "Queen of Spades Breaks Hearts", 85, 205, 210, 25, R},
    {"QSBreaks", MWIN_BT_CHOICE, kDef, "", 305, 205, 205, 25, C},
    {"QSBreaksInfo", MWIN_BT_PUSH, kDef, "?", 520, 205, 20, 25, C},
    {"BonusCardText", MWIN_BT_PUSH, kNone, "Bonus Card", 85, 235, 210, 25, R},
    {"BonusCard", MWIN_BT_CHOICE, kDef, "", 305, 235, 205, 25, C},
    {"BonusCardInfo", MWIN_BT_PUSH, kDef, "?", 520, 235, 20, 25, C},
    {"FirstTrickText", MWIN_BT_PUSH, kNone, "Can Play Point Card in First Trick", 85, 265, 210, 25, R},
    {"FirstTrick", MWIN_BT_CHOICE, kDef, "", 305, 265, 205, 25, C},
    {"FirstTrickInfo", MWIN_BT_PUSH, kDef, "?", 520, 265, 20, 25, C},
    {"GameStarterText", MWIN_BT_PUSH, kNone, "Game Starter", 85, 295, 210, 25, R},
    {"GameStarter", MWIN_BT_LIST, kDef, "Row 1", 305, 295, 205, 25, C},
    {"GameStarterInfo", MWIN_BT_PUSH, kDef, "?", 520, 295, 20, 25, C},
    {"PassingText", MWIN_BT_PUSH, kNone, "Card Passing", 85, 325, 210, 25, R},
    {"Passing", MWIN_BT_CHOICE, kDef, "Row 1", 305, 325, 205, 25, C},
    {"PassingInfo", MWIN_BT_PUSH, kDef, "?", 520, 325, 20, 25, C},
    {"ShootMoonText", MWIN_BT_PUSH, kNone, "Shoot the Moon", 85, 355, 210, 25, R},
    {"ShootMoon", MWIN_BT_CHOICE, kDef, "", 305, 355, 205, 25, C},
    {"ShootMoonInfo", MWIN_BT_PUSH, kDef, "?", 520, 355, 20, 25, C},
    {"GameLengthText", MWIN_BT_PUSH, kNone, "Game Length", 165, 65, 144.01f, 25, R},
    {"GameLength", MWIN_BT_CHOICE, kDef, "", 312.37f, 65, 207.63f, 25, C},
    {"GameLengthInfo", MWIN_BT_PUSH, kDef, "?", 530, 65, 20, 25, C},
};

// Entry i opens text i + 1: PassingInfo is entry 6, so it asks RulesInfoText for 7, which reads
// kInfoTexts[6], the passing text.
const char* const kInfoIds[9] = {"PipValuesInfo",  "BreakHeartsInfo", "QSBreaksInfo",  "BonusCardInfo", "FirstTrickInfo",
                                 "GameStarterInfo", "PassingInfo",     "ShootMoonInfo", "GameLengthInfo"};

const char* NoYes(int v) { return EngLanguagesGetString("Common_NoYesList", v ? 1 : 0); }
// An index out of range gives an empty string, so a bad rule byte leaves a blank in the rules text
// and does not read past the list.
const char* Pick(const char* const* strs, int n, int v) { return v >= 0 && v < n ? strs[v] : ""; }

// The data pointer is the RulesCC that UnlockCB handed to the popup, so that object must still
// exist when the player answers.
void UnlockPopupCB(MWin*, signed char result, void* data) {
  if (data) static_cast<RulesCC*>(data)->AfterUnlockPopupCB(result);
}

// The game lengths offered by the pip values; a bad index becomes the longest.
void UpdateGameLengthChoice(MWinButton* b, GameRules* rules) {
  if (!b || !rules) return;
  if (rules->game_length > 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Warning: Bad length %d.", rules->game_length);
    rules->game_length = 2;
  }
  // The strings depend on the penalty points, so this has to run again whenever that option
  // changes. The callback for PipValues does so, and so does each full refresh in UpdateButtons.
  b->ChoiceSetStrings(3, rules->pip_values ? rc_length_spot_strs : rc_length_standard_strs);
  b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&rules->game_length), 0);
}

}  // namespace

// Control and CreateCollection walk the table by NUM_CONTROLS, so a row added or removed has to be
// matched by that count as well as by this number.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == 32, "the rules screen's controls");

// Compares bytes 1 to 8 with each row in turn and returns the first that matches. Byte 0 is not
// looked at. Null rules count as Custom.
int RulesVariationFromRules(const GameRules* rules) {
  if (!rules) return RULES_VARIATION_CUSTOM;
  const unsigned char* r = reinterpret_cast<const unsigned char*>(rules);
  for (int v = 0; v < 5; v++) {
    char same = 1;
    for (int b = 1; b <= 8 && same; b++) {
      // The third byte has no effect while the second is 0, so it is not compared then. Bytes
      // 1,0,1,0,1,1,1,0 differ from the Black Maria row only there and still return 2.
      if (b == 3 && r[2] == 0) continue;
      same = r[b] == rc_var_rules[v][b - 1];
    }
    if (same) return v;
  }
  return RULES_VARIATION_CUSTOM;
}

// Overwrites bytes 1 to 8 and leaves byte 0 as it was, which relies on the rule bytes lying in
// GameRules in the order of the table's columns. Custom has no pattern, so it is refused with 0
// and the rules stay unchanged.
char RulesApplyVariation(GameRules* rules, int v) {
  if (!rules || v < 0 || v > 4) return 0;
  memcpy(reinterpret_cast<unsigned char*>(rules) + 1, rc_var_rules[v], 8);
  return 1;
}

// Builds the text line by line. With script set, each line carries a mark before its label and
// another before its value; without it both marks are empty and the same formats give plain text.
std::string RulesTextFor(const GameRules* rules, char script) {
  if (!rules) return "";
  const char* l = script ? "<1<" : "";
  const char* v = script ? ">2>" : "";
  const char* w = v;
  std::string text;
  char line[64];
  auto add = [&](const char* fmt, auto... args) {
    // Each line is cut at 63 characters, which would also lose its line break. The longest
    // built-in one, the starter line with both marks, takes 39, so check the length when adding
    // longer labels or values.
    snprintf(line, sizeof(line), fmt, args...);
    text += line;
  };
  if (script) {
    add("%sGame length: %s%d %s", l, v, RulesGetGameLength(rules), "\n");
  } else {
    add("%sGame length: %s%d%s", l, v, RulesGetGameLength(rules), "\n");
  }
  add("%s%s%s", l, v, "\n");
  add("%sVariation: %s%s%s", l, v, rc_var_strs[RulesVariationFromRules(rules)], "\n");
  add("%s%s%s", l, v, "\n");
  add("%sPenalty points: %s%s%s", l, w, Pick(rc_pip_values_strs, 2, rules->pip_values), "\n");
  add("%sHearts must be broken: %s%s%s", l, w, NoYes(rules->hearts_broken), "\n");
  // Left out when hearts need not be broken, since the option then has no effect; the variation
  // lookup ignores it in the same case.
  if (rules->hearts_broken) add("%sQS breaks hearts: %s%s%s", l, w, NoYes(rules->qs_breaks), "\n");
  add("%sBonus card: %s%s%s", l, w, Pick(rc_bonus_card_strs_long, 3, rules->bonus_card), "\n");
  add("%sPlay point card in first trick: %s%s%s", l, w, NoYes(rules->points_first), "\n");
  add("%sStarter: %s%s%s", l, w, Pick(rc_game_starter_strs, 2, rules->starter), "\n");
  add("%sPassing: %s%s%s", l, w, Pick(rc_passing_strs, 3, rules->passing), "\n");
  add("%sShoot The Moon scoring: %s%s%s", l, w, Pick(rc_shoot_moon_strs, 3, rules->moon), "\n");
  // Takes off up to two trailing line breaks so that the text does not end in an empty line.
  for (int i = 0; i < 2; i++) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
  }
  return text;
}

const char* RulesInfoText(int which) { return which >= 1 && which <= 9 ? kInfoTexts[which - 1] : ""; }

// ---- the layout

MWinButton* RulesCollectionController::Control(const char* id) const {
  for (int i = 0; i < NUM_CONTROLS; i++) {
    if (strcmp(kControls[i].id, id) == 0) return controls_[i];
  }
  return nullptr;
}

// Only a missing window makes this fail. A control that could not be added is logged and its slot
// stays null, and the screen is still reported as created.
char RulesCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 480, "Game Rules", "Back", "Change", nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Rules", &spec, this, &collection_);
  if (!MainWin) return 0;
  char ok = 1;
  for (int i = 0; i < NUM_CONTROLS; i++) {
    const ControlDef& d = kControls[i];
    const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, d.align};
    controls_[i] = HeartsAddStyledButton(MainWin, d.id, d.kind, d.texbut, d.text, d.x, d.y, d.w, d.h, &style);
    if (!controls_[i]) ok = 0;
  }
  if (controls_[0]) controls_[0]->SetTextScale(1.1f, 1.2f);
  if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  return 1;
}

// Only forgets the pointers and deletes nothing. The constructor uses it too, so that Control
// returns null until the window has been built.
void RulesCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// ---- the handler

RulesCC::RulesCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

// The override wins over the player's own options. The controls are bound to bytes inside the
// returned object, so it has to outlive those bindings, and a change of override takes effect on
// screen only after the next UpdateButtons.
GameRules* RulesCC::Rules() const {
  if (override_) return override_;
  UserOptions* o = game_ ? UserOptionsFromGame(game_) : nullptr;
  return o ? &o->rules : nullptr;
}

EngInt8* RulesCC::Variation() const {
  UserOptions* o = game_ ? UserOptionsFromGame(game_) : nullptr;
  return o ? &o->rules_variation : nullptr;
}

void RulesCC::StartingCB(void*) {
  // Override rules can be edited even while a saved game exists; the player's own rules only when
  // there is none.
  UpdateButtons(override_ || !(game_ && game_->IsSavedGameOk()) ? 1 : 0, 1);
}

// Passing 255 for editable keeps the current lock state. Mode 1 refreshes everything, mode 0
// leaves out the variation list, and mode 2 refreshes only that list.
void RulesCC::UpdateButtons(unsigned char editable, char mode) {
  if (editable != 255) editable_ = static_cast<char>(editable);
  // The button that unlocks the rules is the reverse of the options: it can be pressed only while
  // they are locked.
  if (MainWin && MainWin->GetExtraButton()) MWinEnableButton(MainWin->GetExtraButton(), !editable_);
  EngInt8* variation = Variation();
  MWinButton* var = Control("Var");
  if (mode != 0 && var && variation) {
    var->ListSetStrings(RULES_NUM_VARIATIONS, const_cast<const ENG_CHAR**>(rc_var_strs));
    var->ListRegisterInt8Variable(variation);
    MWinEnableButton(var, editable_);
  }
  // This return also ends the recursion: CheckForVariation calls back with mode 2, which stops
  // here before reaching the CheckForVariation at the end.
  if (mode == 2) return;
  GameRules* r = Rules();
  if (!r) return;
  auto bind_choice = [&](const char* id, int n, const char** strs, const char* token, EngUInt8* byte) {
    MWinButton* b = Control(id);
    if (!b) return;
    if (token) {
      b->ChoiceSetStringsLanguageToken(n, token);
    } else {
      b->ChoiceSetStrings(n, strs);
    }
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(byte), 0);
    MWinEnableButton(b, editable_);
  };
  bind_choice("PipValues", 2, rc_pip_values_strs, nullptr, &r->pip_values);
  bind_choice("BreakHearts", 2, nullptr, "Common_NoYesList", &r->hearts_broken);
  bind_choice("QSBreaks", 2, nullptr, "Common_NoYesList", &r->qs_breaks);
  // Must follow the bind above, which enables the control by the lock state alone. This narrows it
  // to the case where hearts have to be broken.
  MWinEnableButton(Control("QSBreaks"), editable_ && r->hearts_broken > 0);
  bind_choice("BonusCard", 3, rc_bonus_card_strs, nullptr, &r->bonus_card);
  bind_choice("FirstTrick", 2, nullptr, "Common_NoYesList", &r->points_first);
  if (MWinButton* b = Control("GameStarter")) {
    b->ListSetStrings(2, rc_game_starter_strs);
    b->ListRegisterCharVariable(reinterpret_cast<char*>(&r->starter));
    MWinEnableButton(b, editable_);
  }
  bind_choice("Passing", 3, rc_passing_strs, nullptr, &r->passing);
  bind_choice("ShootMoon", 3, rc_shoot_moon_strs, nullptr, &r->moon);
  UpdateGameLengthChoice(Control("GameLength"), r);
  MWinEnableButton(Control("GameLength"), editable_);
  CheckForVariation();
}

// Keeps the stored variation in step with the options. Starting from Standard Hearts, setting the
// bonus card to "Jack D." gives 0,1,1,1,0,0,0,0, which is Omnibus Hearts (3); "Ten D." puts a 2 in
// that place, matches no row and gives Custom.
void RulesCC::CheckForVariation() {
  EngInt8* variation = Variation();
  if (!variation) return;
  const int v = RulesVariationFromRules(Rules());
  if (v != *variation) {
    *variation = static_cast<EngInt8>(v);
    UpdateButtons(255, 2);
  }
}

void RulesCC::VariationChanged(MWinButtonCallbackInfo* info) {
  // A callback with list state 0 is not taken as a choice. Without callback info the stored
  // variation is applied as it stands.
  if (info && info->list_state == 0) return;
  EngInt8* variation = Variation();
  if (!variation || *variation == RULES_VARIATION_CUSTOM) return;
  // Mode 0 rebinds the option controls to the new values. The check at its end finds the variation
  // just applied, so the list is not refreshed again.
  if (RulesApplyVariation(Rules(), *variation)) UpdateButtons(255, 0);
}

void RulesCC::ShowInfoPopup(char which) {
  // The number counts from 1, as in RulesInfoText, so 0 is refused here.
  if (which < 1 || which > 9 || !mwin_) return;
  mwin_->PopupMessage(RulesInfoText(which));
  // The texts laid out in paragraphs and lists read better from the left.
  MWinButton* msg = mwin_->PopupIsOn() ? mwin_->PopupGetState()->msg : nullptr;
  if (msg && (which == 1 || which == 2 || which == 7 || which == 8)) msg->SetTextAlign(MWIN_ALIGN_LEFT);
}

char RulesCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  // Needed for the comparisons below: Control returns null for a control that is not there, and a
  // null button would be taken for it.
  if (!button) return 0;
  if (MainWin && button == MainWin->GetHideButton()) {
    if (screens_) screens_->GoBack();
    return 1;
  }
  if (MainWin && button == MainWin->GetExtraButton()) {
    UnlockCB();
    return 1;
  }
  if (button == Control("Var")) {
    VariationChanged(info);
    return 1;
  }
  if (button == Control("VarInfo")) {
    if (mwin_) mwin_->PopupMessage(kVarInfo);
    return 1;
  }
  for (int i = 0; i < 9; i++) {
    if (button == Control(kInfoIds[i])) {
      ShowInfoPopup(static_cast<char>(i + 1));
      return 1;
    }
  }
  if (button == Control("PipValues")) {
    UpdateGameLengthChoice(Control("GameLength"), Rules());
    CheckForVariation();
    return 1;
  }
  if (button == Control("BreakHearts")) {
    // More than a variation check is needed here, because this option also decides whether
    // QSBreaks is enabled.
    UpdateButtons(255, 0);
    return 1;
  }
  // These options affect no other control, so looking up the variation is enough. GameLength is
  // not in the list, and its callbacks return 0.
  for (const char* id : {"QSBreaks", "BonusCard", "FirstTrick", "GameStarter", "Passing", "ShootMoon"}) {
    if (button == Control(id)) {
      CheckForVariation();
      return 1;
    }
  }
  return 0;
}

// Asks first when a saved game would be lost. Otherwise it clears the saved game's record at once
// and restarts the screen, which works out the lock state afresh.
void RulesCC::UnlockCB() {
  if (game_ && game_->IsSavedGameOk()) {
    if (mwin_) mwin_->PopupOkCancel(nullptr, "This will end the current game.\n\nContinue?", UnlockPopupCB, this);
    return;
  }
  if (game_ && game_->GetHearts()) game_->GetHearts()->RemoveSavedGameForCurrentGame(nullptr);
  StartingCB(nullptr);
}

void RulesCC::AfterUnlockPopupCB(char result) {
  // Only 1 counts as agreement; with another answer the saved game and the lock stay as they are.
  if (result != 1) return;
  // The saved game ends here, so the screen starts again unlocked.
  if (game_ && game_->GetHearts()) game_->GetHearts()->RemoveSavedGameForCurrentGame(nullptr);
  StartingCB(nullptr);
}

// Returns a 512-byte buffer that the caller must release with EngFree, or null when there are no
// rules or no memory.
char* RulesCC::GetRulesAsText(char script) {
  GameRules* r = Rules();
  if (!r) return nullptr;
  char* out = static_cast<char*>(EngMalloc(512, "rules text", 1));
  if (!out) return nullptr;
  EngSafeStrcpy(out, RulesTextFor(r, script).c_str(), 512);
  return out;
}

void RulesCC::SetScriptButtonWithCurrentRules(MWinScriptButton* button) {
  if (!button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button.");
    return;
  }
  button->SetStyle(1, 1, 1, 1, 0.8f, 1);
  // Cleared before the rules are fetched, so the button does not keep old rules when there are
  // none to show.
  button->ClearText();
  char* text = GetRulesAsText(1);
  if (!text) return;
  button->SetText(text);
  button->SetTextPointerToButtonText();
  EngFree(text, 1, "rules text");
}
