/*
 * Generates the current deck again at print quality and lays its pictures out as JPEG sheets of
 * nine cells. PrintDeck saves the four-colour setting, leaves the steps that can fail to a helper,
 * then cleans up and restores on one path whatever the result. The helper must point the generated
 * pictures at the work folder before generating, because the composing step reads them back from
 * there as files. Composing reuses a single 32-bit picture for the backs and the fronts, so only
 * one sheet is held in memory at a time.
 */
#include "CardsPrint.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CardsFiles.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngTga.h"
#include "EngJpeg.h"

namespace {

// The fronts in sheet order; "" is a white cell.
const char* const kFronts[PRINT_NUM_FRONT_SHEETS][PRINT_NUM_CELLS] = {
    {"ah", "2h", "3h", "4h", "5h", "6h", "7h", "8h", "9h"},
    {"th", "jh", "qh", "kh", "", "as", "2s", "3s", "4s"},
    {"5s", "6s", "7s", "8s", "9s", "ts", "js", "qs", "ks"},
    {"ad", "2d", "3d", "4d", "5d", "6d", "7d", "8d", "9d"},
    {"td", "jd", "qd", "kd", "", "ac", "2c", "3c", "4c"},
    {"5c", "6c", "7c", "8c", "9c", "tc", "jc", "qc", "kc"},
};

// Blends the card by its alpha over the white sheet, so that the cut-off
// corners of the card shape print white.
const EngTgaAlphaType kCardOverSheet = 9;

// Loads the picture from disk on each call, so the sheet of backs reads the same file nine times.
// A 0 from here ends the whole composing run.
char FillCell(EngTga* sheet, const PrintSheetGeometry* g, int cell, const char* picture) {
  EngTga card;
  if (!card.LoadFromFile(picture, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>", picture);
    return 0;
  }
  int x = 0, y = 0;
  PrintGetCellOrigin(g, cell, &x, &y);
  return sheet->FillFromOtherTga(0, 0, -1, -1, &card, x, y, PRINT_CELL_W, PRINT_CELL_H, 0, 0, kCardOverSheet, 0, 1.0f,
                                 0);
}

// A null callback is allowed and simply makes the run silent.
void Notice(PRINT_NOTICE_CB notice, void* context, const char* token, int arg) {
  if (notice) notice(token, arg, context);
}

}  // namespace

PrintSheetGeometry PrintGetSheetGeometry(EngUInt8 images_size) {
  // The offsets centre the 2196 x 3117 grid on the A4 sheet: (2480 - 2196) / 2 = 142 and (3508 -
  // 3117) / 2 = 195, rounded down.
  if (images_size == 0) return PrintSheetGeometry{2480, 3508, 142, 195};
  return PrintSheetGeometry{3 * PRINT_CELL_W, 3 * PRINT_CELL_H, 0, 0};
}

// Cells run left to right, then down. Cell 5 is column 2, row 1, so on the A4 sheet it starts at x
// = 142 + 2 * 732 = 1606 and y = 195 + 1039 = 1234.
void PrintGetCellOrigin(const PrintSheetGeometry* g, int cell, int* x, int* y) {
  *x = g->offset_x + (cell % 3) * PRINT_CELL_W;
  *y = g->offset_y + (cell / 3) * PRINT_CELL_H;
}

// Sheets count from 1 and cells from 0: (2, 5) reads kFronts[1][5], "as". Numbers out of range
// give the same "" as a white cell.
const char* PrintGetFrontCardName(int sheet, int cell) {
  if (sheet < 1 || sheet > PRINT_NUM_FRONT_SHEETS || cell < 0 || cell >= PRINT_NUM_CELLS) return "";
  return kFronts[sheet - 1][cell];
}

char PrintMakeOutputFolderName(const char* game_name, char* out, int size) {
  if (!game_name || !out || size < 1) return 0;
  std::string name;
  for (const char* p = game_name; *p; p++) {
    if (*p != '\'') name += *p;
  }
  name += " Printing";
  // The comparison keeps a byte for the terminator: "Bob's Cards" becomes "Bobs Cards Printing",
  // 19 characters, and needs a size of at least 20.
  if (static_cast<int>(name.size()) >= size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Name too long");
    out[0] = 0;
    return 0;
  }
  memcpy(out, name.c_str(), name.size() + 1);
  return 1;
}

char PrintComposeSheets(const char* gen_folder, const char* out_folder, EngUInt8 images_size, PRINT_NOTICE_CB notice,
                        void* context) {
  if (!gen_folder || !gen_folder[0] || !out_folder || !out_folder[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No folder");
    return 0;
  }
  const PrintSheetGeometry g = PrintGetSheetGeometry(images_size);
  EngTga sheet;
  if (!sheet.CreateWithColour(g.width, g.height, 32, 1, 1, 1, 1)) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  char path[PRINT_PATH_SIZE];
  char out[PRINT_PATH_SIZE];
  Notice(notice, context, "Print_CreatingCardBackPic", 0);
  snprintf(path, sizeof(path), "%s/%s", gen_folder, "ba.tga");
  for (int cell = 0; cell < PRINT_NUM_CELLS; cell++) {
    if (!FillCell(&sheet, &g, cell, path)) return 0;
  }
  snprintf(out, sizeof(out), "%s%s%s", out_folder, "/", "Card Backs.jpg");
  if (!EngJpegSaveToFileFromTga(out, &sheet, PRINT_JPEG_QUALITY, PRINT_DPI)) return 0;
  for (int n = 1; n <= PRINT_NUM_FRONT_SHEETS; n++) {
    // The one picture still holds the previous sheet. Without this white fill, old cards would
    // show in the cut-off corners and in the empty fifth cell of front sheets 2 and 5.
    sheet.SetDataPartColour(0, 0, -1, -1, 1, 1, 1, 1);
    Notice(notice, context, "Print_CreatingCardFrontsPic", n);
    for (int cell = 0; cell < PRINT_NUM_CELLS; cell++) {
      const char* name = PrintGetFrontCardName(n, cell);
      if (!name[0]) continue;
      snprintf(path, sizeof(path), "%s/%s.tga", gen_folder, name);
      if (!FillCell(&sheet, &g, cell, path)) return 0;
    }
    snprintf(out, sizeof(out), "%s%sCard Fronts %d.jpg", out_folder, "/", n);
    if (!EngJpegSaveToFileFromTga(out, &sheet, PRINT_JPEG_QUALITY, PRINT_DPI)) return 0;
  }
  return 1;
}

namespace {

char GenerateForPrint(LoadCards* lc, const PrintCardsOptions* options, const char* work_folder, const char* out_folder,
                      PRINT_NOTICE_CB notice, void* context) {
  Cards* cards = lc->GetCards();
  if (!DecksSetupElementPathsForCardBackAndDeckSide(lc, 1)) return 0;
  if (!DeckGenSetupElementsPathAndSettingsForCurDeck(lc, options->shape)) return 0;
  // The limit of 500 leaves room in the 600-byte path buffers for the subfolder and file names
  // added later.
  if (!work_folder || strlen(work_folder) >= PRINT_MAX_WORK_PATH) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid work folder");
    return 0;
  }
  if (!EngFileDirectoryExists(work_folder) && !EngFileCreateDirectory(work_folder, 1)) return 0;
  if (!out_folder || (!EngFileDirectoryExists(out_folder) && !EngFileCreateDirectory(out_folder, 1))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No output folder");
    return 0;
  }
  // From here the generated path lies under the work folder; PrintDeck looks for "/PrintDeck" in
  // it to decide whether there is anything to delete.
  if (!cards->GenerateSetGeneratedCardsPath(work_folder, "PrintDeck", 1, 0)) return 0;
  if (!cards->DecksSetDeckTextureQuality(lc->GetTextureQuality(), options->blur ? 2 : 1)) return 0;
  cards->SetCardsNeedGeneratingFlag();
  Notice(notice, context, "Print_GenHighResDeck", 0);
  if (cards->GenerateAllCards() < 0) return 0;
  const char* gen = cards->GenerateGetGeneratedCardsPath();
  if (!gen[0]) return 0;
  char folder[PRINT_PATH_SIZE];
  EngSafeStrcpy(folder, gen, sizeof(folder));
  return PrintComposeSheets(folder, out_folder, options->size, notice, context);
}

}  // namespace

char PrintDeck(LoadCards* lc, const PrintCardsOptions* options, const char* work_folder, const char* out_folder,
               PRINT_NOTICE_CB notice, void* context) {
  if (!lc || !options) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  Cards* cards = lc->GetCards();
  // Read before anything can fail, so that every result of the run below can put it back.
  const char four = cards->DecksGetFourColourSetting();
  cards->DecksSetFourColourSetting(0);
  const char ok = GenerateForPrint(lc, options, work_folder, out_folder, notice, context);
  if (ok) Notice(notice, context, "Print_CleaningUp", 0);
  // The work pictures go whatever happened; "PrintDeckGen" itself stays.
  const char* gen = cards->GenerateGetGeneratedCardsPath();
  // If the run failed before the path was switched, this is still the deck's own folder, and the
  // test for "/PrintDeck" keeps it from being deleted.
  if (gen[0] && strstr(gen, "/PrintDeck")) {
    char folder[PRINT_PATH_SIZE];
    EngSafeStrcpy(folder, gen, sizeof(folder));
    CardsDeleteFolderAndFiles(folder, 1);
  }
  cards->DecksSetFourColourSetting(four);
  // Back to play quality: the deck's own folder and size again.
  lc->UpdateGenerationDetailsWithTextureQuality(0);
  // Set once the play folder and size are back, so that the generation below uses them and not the
  // print settings.
  cards->SetCardsNeedGeneratingFlag();
  lc->GenerateDeckIfNeeded(1, 0, 1);
  return ok;
}
