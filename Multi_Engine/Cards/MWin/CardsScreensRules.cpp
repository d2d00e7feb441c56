/*
 * Supplies the rules behind the deck and deck generator screens: where the card backs sit, which
 * controls show or work, and when an element picture changed on disk. The layout and control
 * functions hold no state; they turn the values passed in into rectangles, flags or lists of
 * control ids. Control states are built from one fixed id list per panel, from which hidden ids
 * are dropped and disabled ones are shown but not enabled. For picture editing, one function
 * starts an external program without waiting for it, and a small watch object polls the file's
 * modification time, so the caller must keep ticking it.
 */
#include "CardsScreensRules.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMiscMotion.h"
#include "EngProgram.h"

// POSIX leaves this declaration to the program; it is passed on so that the editor inherits the
// environment.
extern char** environ;

// ---- Decks screen ---------------------------------------------------------

void DecksLayOutBackPanel(const Dimension* bg, const Dimension* set, DecksBackPanel* out) {
  // The gap above the set, d, is reused as the margin on all sides. With bg at 0,0 sized 840 x 540
  // and set at y 10, height 40: d is 10, the area starts at 10,60 and measures 820 x 470, so it
  // ends 10 short of the right and bottom edges.
  const float d = set->y - bg->y;
  out->d = d;
  out->area.x = bg->x + d;
  out->area.y = bg->y + set->height + 2 * d;
  out->area.width = bg->width - 2 * d;
  out->area.height = bg->height - (set->height + 3 * d);
  // Each cell gives up 5 for spacing, and the 2.5 added to a slot's position splits that evenly on
  // both sides. An area of 820 x 470 with d 10 gives cells of 95 x 107.5, so slot 9 (column 1, row
  // 1) starts 112.5 right of the area's left edge and 125 below its top.
  out->cell_w = (out->area.width - 2 * d) / 8 - 5;
  out->cell_h = (out->area.height - 2 * d) / 4 - 5;
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) {
    const int column = i % 8, row = i / 8;
    Dimension& s = out->slot[i];
    s.x = out->area.x + column * (out->cell_w + 5) + d + 2.5f;
    s.y = out->area.y + row * (out->cell_h + 5) + d + 2.5f;
    s.width = out->cell_w;
    s.height = out->cell_h;
    // Only slots past the standard backs get a button: a square a third of the card's width, flush
    // with its lower right corner. The others get an empty rectangle.
    const float side = out->cell_w / 3;
    out->own_button[i] = i >= DECKS_NUM_STANDARD_BACK_SLOTS
                             ? Dimension{s.x + s.width - side, s.y + s.height - side, side, side}
                             : Dimension{0, 0, 0, 0};
  }
}

// An out-of-range back frames slot 0 instead of reading outside the array. The frame extends 2
// beyond the card left and right, 3 above and below.
Dimension DecksChosenBackFrame(const DecksBackPanel* panel, int back) {
  if (back < 0 || back >= DECKS_NUM_BACK_SLOTS) back = 0;
  const Dimension& s = panel->slot[back];
  return Dimension{s.x - 2, s.y - 3, s.width + 4, s.height + 6};
}

// Standard decks come first in the numbering: with 5 standard decks out of 7, only decks 5 and 6
// set the last three flags. The first flag depends on the total alone and clears at 50 decks.
DecksPageButtons DecksGetPageButtons(int num_decks, int num_standard_decks, int deck) {
  const char own = deck >= num_standard_decks && deck < num_decks;
  return DecksPageButtons{static_cast<char>(num_decks <= 49), own, own, own};
}

// ---- Deck generator -------------------------------------------------------

namespace {

// Each count must match the filled entries of the same row in the table below; shorter rows are
// padded with empty strings.
const int kNumPreviews[DECKGEN_NUM_SELECTIONS] = {4, 2, 6, 4, 13, 4, 4, 4, 4};
const char kPreviews[DECKGEN_NUM_SELECTIONS][DECKGEN_MAX_PREVIEWS][3] = {
    {"4s", "5d", "9c", "kh"},
    {"2c", "qh"},
    {"3h", "5s", "8d", "jc", "qh", "as"},
    {"2h", "7s", "jd", "kc"},
    {"as", "2h", "3c", "4d", "5s", "6h", "7c", "8d", "9s", "th", "jc", "qd", "ks"},
    {"ah", "as", "ac", "ad"},
    {"kh", "ks", "kc", "kd"},
    {"qh", "qs", "qc", "qd"},
    {"jh", "js", "jc", "jd"},
};

// The controls of each panel; the courts panel serves selections 6 to 8.
const std::vector<std::string> kPips = {"MainPipsType", "MainPipW",  "MainPipH",  "MainPipsW",
                                        "MainPipsH",    "MainPipsX", "MainPipsY", "SidePipsType",
                                        "SidePipsX",    "SidePipsY", "SidePipsW", "SidePipsH"};
const std::vector<std::string> kShapes = {"ShapeText", "Shape", "SysShape"};
const std::vector<std::string> kBase = {"SysBase", "BaseText",        "Base",      "BaseColText",
                                        "BaseCol", "UseBaseColText", "UseBaseCol"};
const std::vector<std::string> kSuits = {
    "SysSuits",   "SuitsText",     "Suits",           "SuitColsText", "SuitCols",      "SuitTransText",
    "SuitTrans",  "HeartsColText", "HeartsCol",       "DiamondsColText", "DiamondsCol", "SpadesColText",
    "SpadesCol",  "ClubsColText",  "ClubsCol",        "DiamondsLock", "ClubsLock",     "FourColNote"};
const std::vector<std::string> kRanks = {"SysRanks", "RanksText", "Ranks", "RanksOn", "RankTrans",
                                         "RankTransText", "RankX", "RankY", "RankW", "RankH"};
const std::vector<std::string> kAces = {"AcesText", "Aces", "SysAces", "AcesCenterPipText", "AcesCenterPip"};
const std::vector<std::string> kCourts = {"SysJacks",   "SysQueens",   "SysKings",   "KingsText", "QueensText",
                                          "JacksText",  "Kings",       "Queens",     "Jacks",     "CourtWidth",
                                          "CourtHeight", "CourtX",     "CourtY",     "CourtMirror", "CourtPips",
                                          "CourtPipsX", "CourtPipsY",  "CourtPipsW", "CourtPipsH"};

const std::vector<std::string>& PanelOf(int selection) {
  switch (selection) {
    case 0: return kPips;
    case 1: return kShapes;
    case 2: return kBase;
    case 3: return kSuits;
    case 4: return kRanks;
    case 5: return kAces;
    default: return kCourts;
  }
}

// Compares text, not addresses, because id is a std::string.
bool In(const std::vector<const char*>& list, const std::string& id) {
  for (const char* s : list)
    if (id == s) return true;
  return false;
}

}  // namespace

int DeckGenGetNumPreviewCards(int selection) {
  return selection >= 0 && selection < DECKGEN_NUM_SELECTIONS ? kNumPreviews[selection] : 0;
}

const char* DeckGenGetPreviewCard(int selection, int n) {
  if (n < 0 || n >= DeckGenGetNumPreviewCards(selection)) return "";
  return kPreviews[selection][n];
}

// Selection 0 has no element and gives -1; selections 1 to 8 map to elements 0 to 7.
int DeckGenGetSelectionElement(int selection) {
  return selection >= 1 && selection < DECKGEN_NUM_SELECTIONS ? selection - 1 : -1;
}

// Selections 0 and 1 have no type of their own and report 0, the value that stands for standard
// pictures.
int DeckGenGetSelectionElementType(const CardsDeckChoices* c, int selection) {
  switch (selection) {
    case 2: return c->base_type;
    case 3: return c->suits_type;
    case 4: return c->ranks_type;
    case 5: return c->aces_type;
    case 6: return c->kings_type;
    case 7: return c->queens_type;
    case 8: return c->jacks_type;
    default: return 0;
  }
}

// Joins the panel lists once, on the first call, and returns the same vector afterwards. It reads
// lists that are themselves built at start-up, so it must not be called from another file's static
// initialiser.
const std::vector<std::string>& DeckGenGetPanelControlIds() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const auto* p : {&kPips, &kShapes, &kBase, &kSuits, &kRanks, &kAces, &kCourts})
      v.insert(v.end(), p->begin(), p->end());
    return v;
  }();
  return all;
}

// Both lists come out in panel order, and an enabled id is also a shown one. For selection 7 with
// queens_type 0, the kings and jacks trios drop out while SysQueens and the shared court controls
// stay; with a nonzero type SysQueens goes too, and ElemName and EditElem are added.
DeckGenControlState DeckGenGetControlState(int selection, const CardsDeckChoices* c, const CardsGenSettings* s,
                                           char four_colour) {
  DeckGenControlState out;
  if (selection < 0 || selection >= DECKGEN_NUM_SELECTIONS) selection = 0;
  const int type = DeckGenGetSelectionElementType(c, selection);
  // The element picture and its editor: only the deck's own picture of selections 2..8.
  if (selection >= 2 && type != 0) {
    out.shown.push_back("ElemName");
    out.shown.push_back("EditElem");
  }
  // Hidden whatever the selection: the one shape type, the two locks.
  std::vector<const char*> hidden = {"Shape", "DiamondsLock", "ClubsLock"};
  // A standard list shows only while its element uses the standard pictures.
  if (type != 0) {
    for (const char* sys : {"SysBase", "SysSuits", "SysRanks", "SysAces", "SysKings", "SysQueens", "SysJacks"})
      hidden.push_back(sys);
  }
  // The courts panel shows the trio of the current court only.
  if (selection >= 6) {
    // The order must follow selections 6, 7 and 8, since the row index is compared with selection
    // - 6.
    const char* trios[3][3] = {{"SysKings", "KingsText", "Kings"},
                               {"SysQueens", "QueensText", "Queens"},
                               {"SysJacks", "JacksText", "Jacks"}};
    for (int t = 0; t < 3; t++)
      if (t != selection - 6)
        for (const char* id : trios[t]) hidden.push_back(id);
  }
  std::vector<const char*> disabled;
  if (!s->main_pips_on)
    for (const char* id : {"MainPipW", "MainPipH", "MainPipsW", "MainPipsH", "MainPipsX", "MainPipsY"})
      disabled.push_back(id);
  if (!s->side_pips_on)
    for (const char* id : {"SidePipsX", "SidePipsY", "SidePipsW", "SidePipsH"}) disabled.push_back(id);
  if (!s->use_base_col) disabled.push_back("BaseCol");
  // Switching suit colours off wins over the four-colour setting. With colours on but four_colour
  // clear, hearts and spades stay editable.
  if (s->suits_no_colours) {
    for (const char* id : {"HeartsCol", "SpadesCol", "DiamondsCol", "ClubsCol"}) disabled.push_back(id);
  } else if (!four_colour) {
    disabled.push_back("DiamondsCol");
    disabled.push_back("ClubsCol");
  }
  if (!s->ranks_on)
    for (const char* id : {"RankX", "RankY", "RankW", "RankH"}) disabled.push_back(id);
  if (c->aces_type <= 0) {
    disabled.push_back("AcesCenterPipText");
    disabled.push_back("AcesCenterPip");
  }
  for (const std::string& id : PanelOf(selection)) {
    if (In(hidden, id)) continue;
    out.shown.push_back(id);
    if (!In(disabled, id)) out.enabled.push_back(id);
  }
  // These two ids belong to no panel list, so the loop above can't enable them.
  for (const char* id : {"ElemName", "EditElem"})
    if (std::find(out.shown.begin(), out.shown.end(), id) != out.shown.end()) out.enabled.push_back(id);
  return out;
}

// Without info the caller's need_info decides; with info, the event counts as settled only when
// neither its scrollbar nor its colour field is set.
char DeckGenIsSettled(const MWinButtonCallbackInfo* info, char need_info) {
  if (!info) return need_info ? 0 : 1;
  return !info->scrollbar && !info->colour;
}

// Takes the file's present time as the baseline, so only later changes are reported. Call it when
// the watched path changes, or the old file's time is compared with the new file's.
void DeckGenFileWatch::Reset(const char* path) { stored_ = (path && path[0]) ? EngFileGetLastModifiedTime(path) : 0; }

char DeckGenFileWatch::Tick(const char* path) {
  // The next tick is requested before the early returns, so polling goes on even when no look is
  // due or there is no path.
  const char due = EngMiscHasTimeRepeated(&next_check_, 1.0);
  // Looked at once a second, also while the screen rests.
  EngMainTickNeededBy(next_check_);
  if (!due) return 0;
  if (!path || !path[0]) return 0;
  const EngUInt32 now = EngFileGetLastModifiedTime(path);
  // Any difference counts, so putting back an older file is noticed too. Storing the new time
  // makes each detected change report once.
  if (now == stored_) return 0;
  stored_ = now;
  return 1;
}

// The editor string becomes a single argument with no shell parsing: spaces in its path are
// harmless, but options appended to it would not be split off.
std::vector<std::string> DeckGenEditorArguments(const char* editor, const char* picture) {
  if (editor && editor[0]) return {editor, picture ? picture : ""};
  return {"xdg-open", picture ? picture : ""};
}

// Returns 1 once the process has started, which says nothing about whether the picture opened.
char DeckGenOpenInEditor(const char* editor, const char* picture) {
  if (!picture || !picture[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No picture");
    return 0;
  }
  std::vector<std::string> args = DeckGenEditorArguments(editor, picture);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn call
  // returns.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The p variant searches PATH for a bare name such as xdg-open. Errors come back as the return
  // value, not through errno.
  const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not start <%s> [%s]", argv[0], strerror(err));
    return 0;
  }
  // Someone has to collect the exit status or the finished editor stays a zombie. A detached
  // thread does so without blocking the screen; it copies pid because the local is gone by then,
  // and retries when a signal interrupts the wait.
  std::thread([pid]() {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 1;
}
