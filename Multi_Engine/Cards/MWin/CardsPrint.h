// Printing a deck: the deck is generated again at print size into a work
// folder, then composed into seven 300-dpi JPEG sheets of 3 x 3 cards (one
// of nine backs, six of fronts) in an output folder, and the work folder is
// removed. The four-colour setting, the generation size and the generated
// pictures' folder are put back after every run, good or bad.
#pragma once

#include "CardsDeckChoice.h"

enum {
  PRINT_CELL_W = 732,
  PRINT_CELL_H = 1039,
  PRINT_NUM_CELLS = 9,
  PRINT_NUM_FRONT_SHEETS = 6,
  PRINT_DPI = 300,
  PRINT_JPEG_QUALITY = 100,
  PRINT_OUT_NAME_SIZE = 128,
  PRINT_PATH_SIZE = 600,
  PRINT_MAX_WORK_PATH = 500,
};

struct PrintSheetGeometry {
  int width, height;
  int offset_x, offset_y;  // the top-left corner of cell 0
};

// Images size 0: A4 (2480 x 3508) with the grid at (142, 195); any other
// value: 2196 x 3117, the grid filling the sheet.
PrintSheetGeometry PrintGetSheetGeometry(EngUInt8 images_size);
// The top-left corner of cell 0..8 (3 columns, 3 rows) on a sheet.
void PrintGetCellOrigin(const PrintSheetGeometry* g, int cell, int* x, int* y);
// The picture name of front sheet 1..6, cell 0..8; "" for an empty cell.
const char* PrintGetFrontCardName(int sheet, int cell);
// The program's name without apostrophes, then " Printing"; 0 when it does not fit.
char PrintMakeOutputFolderName(const char* game_name, char* out, int size);

// Progress notices: the text token and its number argument (0 without).
typedef void (*PRINT_NOTICE_CB)(const char* token, int arg, void* context);

// Composes the seven sheets from the pictures of the generated folder
// ("ba.tga" and "<card>.tga") into out_folder ("Card Backs.jpg",
// "Card Fronts 1.jpg" ... "Card Fronts 6.jpg"). Sheets already written stay
// when a later one fails.
char PrintComposeSheets(const char* gen_folder, const char* out_folder, EngUInt8 images_size, PRINT_NOTICE_CB notice,
                        void* context);

// The whole run for the current deck: four colours off, regeneration at print
// size (card shape and blur of the options) into "<work_folder>/PrintDeck",
// the sheets into out_folder, then the work pictures removed and the deck
// restored at play quality with the four-colour setting it had. 1 on success.
char PrintDeck(LoadCards* lc, const PrintCardsOptions* options, const char* work_folder, const char* out_folder,
               PRINT_NOTICE_CB notice, void* context);
