// The rules of the deck screens that do not depend on drawing: the decks
// screen's back panel geometry and button states, the deck generator's
// control visibility and enabling, when a control change regenerates the
// preview, the watch on an element picture being edited elsewhere, and
// opening a picture in the outside editor.
#pragma once

#include <string>
#include <vector>

#include "Cards.h"
#include "EngMath.h"
#include "MWinTypes.h"

// ---- Decks screen -------------------------------------------------------
enum { DECKS_NUM_BACK_SLOTS = 32, DECKS_NUM_STANDARD_BACK_SLOTS = 20 };

// The back panel inside the page background bg below the page choice set
// (ratioed units): 8 columns by 4 rows of card cells.
struct DecksBackPanel {
  Dimension area;
  float cell_w, cell_h;
  float d;
  Dimension slot[DECKS_NUM_BACK_SLOTS];
  Dimension own_button[DECKS_NUM_BACK_SLOTS];  // only slots 20..31 have one
};
void DecksLayOutBackPanel(const Dimension* bg, const Dimension* set, DecksBackPanel* out);
// The frame around the chosen back: the slot grown by (-2, -3, +4, +6).
Dimension DecksChosenBackFrame(const DecksBackPanel* panel, int back);

// Deck page buttons: New while there are fewer than 50 decks; Edit, Delete
// and Upload only for an own deck.
struct DecksPageButtons {
  char new_on, edit_on, delete_on, upload_on;
};
DecksPageButtons DecksGetPageButtons(int num_decks, int num_standard_decks, int deck);

// ---- Deck generator -----------------------------------------------------
// Edit selections 0..8: pips, shape, base, suits, ranks, aces, kings, queens, jacks.
enum { DECKGEN_NUM_SELECTIONS = 9, DECKGEN_MAX_PREVIEWS = 13 };
int DeckGenGetNumPreviewCards(int selection);
// The preview card's file letters ("4s", "kh"); "" outside the table.
const char* DeckGenGetPreviewCard(int selection, int n);
// The card library's element of a selection (-1 for the pips).
int DeckGenGetSelectionElement(int selection);
// The element type (0 standard pictures, else the deck's own) of selections 2..8; 0 otherwise.
int DeckGenGetSelectionElementType(const CardsDeckChoices* choices, int selection);

// What the generator shows and enables for a selection and the deck settings.
struct DeckGenControlState {
  std::vector<std::string> shown;    // controls of the panels that are shown
  std::vector<std::string> enabled;  // shown controls that take input
};
DeckGenControlState DeckGenGetControlState(int selection, const CardsDeckChoices* choices,
                                           const CardsGenSettings* settings, char four_colour);
// All controls of the seven panels, in panel order (pips, shapes, base,
// suits, ranks, aces, courts).
const std::vector<std::string>& DeckGenGetPanelControlIds();

// "Regenerate when settled": false for an intermediate step of a drag (a
// scrollbar thumb or a colour slider still held), true otherwise. With
// need_info (the base colour's picker) a callback without information is
// skipped too.
char DeckGenIsSettled(const MWinButtonCallbackInfo* info, char need_info);

// The watch on the element picture edited in another program: once a second
// (the first check at once) the picture's modification time is compared.
class DeckGenFileWatch {
 public:
  // Stores the picture's current time; no change is reported for it.
  void Reset(const char* path);
  // Due once a second by the engine clock; then 1 when the picture's time
  // differs from the stored one (which it then becomes).
  char Tick(const char* path);
  void Forget() { stored_ = 0; next_check_ = 0; }
  EngUInt32 GetStoredTime() const { return stored_; }

 private:
  EngUInt32 stored_ = 0;
  double next_check_ = 0;
};

// Starts the picture editor on the picture with an argument vector (never a
// shell): the chosen editor, else "xdg-open". The child is reaped in the
// background. 1 when it started.
char DeckGenOpenInEditor(const char* editor, const char* picture);
// The argument vector that DeckGenOpenInEditor starts.
std::vector<std::string> DeckGenEditorArguments(const char* editor, const char* picture);
