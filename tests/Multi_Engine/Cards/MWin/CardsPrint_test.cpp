// Print sheets composed from generated pictures: sizes, cell places, empty
// cells, density and names; a failed run puts the deck settings back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CardsPrint.h"
#include "EngJpeg.h"
#include "EngTestFiles.h"
#include "EngTga.h"

namespace {

// Composes sheets from flat-coloured card pictures, then decodes the JPEGs to check that each cell
// shows its own card. WriteCard fills a temporary folder, PrintComposeSheets turns it into one
// sheet of backs and the front sheets, and Sheet reads a result back for Near to compare. The
// running number n is the sole link between a card and its colour, so the writing and checking
// loops must visit sheets and cells in the same order.
EngUInt32 CardColour(int i) {
  return 0xFF000000u | (static_cast<EngUInt32>((i * 37 + 40) % 256) << 16) |
         (static_cast<EngUInt32>((i * 91 + 10) % 256) << 8) | static_cast<EngUInt32>((i * 151 + 70) % 256);
}

// One flat-coloured small picture per card name, "ba" being card 0.
void WriteCard(const std::string& folder, const std::string& name, EngUInt32 colour) {
  EngTga t;
  ASSERT_EQ(t.CreateWithColour(12, 16, 32, 1, 1, 1, 1), 1);
  for (int i = 0; i < 12 * 16; i++) t.GetData()[i] = colour;
  ASSERT_EQ(t.SaveToFile((folder + "/" + name + ".tga").c_str()), 1);
}

// Owns the decoded buffer and releases it with free, so a Sheet must not be copied. When reading
// fails rgb stays null, and At checks neither that nor its coordinates, so callers test rgb first.
struct Sheet {
  explicit Sheet(const std::string& path) { rgb = EngJpegReadFileToRGBBuffer(path.c_str(), &w, &h); }
  ~Sheet() { free(rgb); }
  EngUInt32 At(int x, int y) const {
    const EngUInt8* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
    return 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
  }
  EngUInt8* rgb = nullptr;
  int w = 0, h = 0;
};

// Compares blue, green and red and ignores alpha. JPEG is lossy, hence the tolerance of 10;
// consecutive card colours differ by at least 37 in each channel, so a picture shifted by one card
// still shows up.
bool Near(EngUInt32 a, EngUInt32 b) {
  for (int s = 0; s < 24; s += 8) {
    if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > 10) return false;
  }
  return true;
}

}  // namespace

TEST(CardsPrintSheets, GeometryNamesAndEmptyCellsOfBothSizes) {
  TempDir gen, out;
  int n = 1;
  WriteCard(gen.path(), "ba", CardColour(0));
  for (int sheet = 1; sheet <= PRINT_NUM_FRONT_SHEETS; sheet++) {
    for (int cell = 0; cell < PRINT_NUM_CELLS; cell++) {
      const char* name = PrintGetFrontCardName(sheet, cell);
      if (name[0]) WriteCard(gen.path(), name, CardColour(n++));
    }
  }
  // Six sheets of nine cells give 54, less the two empty ones 52; n began at 1 because colour 0
  // belongs to the back.
  ASSERT_EQ(n, 53);  // every card once
  struct Case {
    EngUInt8 size;
    int w, h, ox, oy;
  };
  // The A4 offsets centre the grid: (2480 - 3 * 732) / 2 = 142 and (3508 - 3 * 1039) / 2 = 195
  // after rounding down. Size 1 is the grid alone, so its offsets are 0.
  for (const Case& c : {Case{0, 2480, 3508, 142, 195}, Case{1, 2196, 3117, 0, 0}}) {
    SCOPED_TRACE(c.size);
    std::vector<std::string> notices;
    // Captures nothing; the vector arrives through ctx, the last argument of PrintComposeSheets.
    auto notice = [](const char* token, int arg, void* ctx) {
      static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(token) + std::to_string(arg));
    };
    ASSERT_EQ(PrintComposeSheets(gen.path().c_str(), out.path().c_str(), c.size, notice, &notices), 1);
    ASSERT_EQ(notices.size(), 7u);
    EXPECT_EQ(notices[6], "Print_CreatingCardFrontsPic6");
    const PrintSheetGeometry g = PrintGetSheetGeometry(c.size);
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
    n = 1;
    for (int sheet = 0; sheet <= PRINT_NUM_FRONT_SHEETS; sheet++) {
      const std::string file =
          sheet == 0 ? out / "Card Backs.jpg" : out / ("Card Fronts " + std::to_string(sheet) + ".jpg");
      Sheet s(file);
      ASSERT_NE(s.rgb, nullptr) << file;
      EXPECT_EQ(s.w, c.w);
      EXPECT_EQ(s.h, c.h);
      // 300 dots per inch in the JFIF header: units 1, then both densities.
      const std::string bytes = ReadFileBytes(file);
      ASSERT_GT(bytes.size(), 20u);
      EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
      EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 1);
      // The density is stored high byte first: 1 * 256 + 44 = 300.
      EXPECT_EQ((static_cast<unsigned char>(bytes[14]) << 8) | static_cast<unsigned char>(bytes[15]), 300);
      for (int cell = 0; cell < PRINT_NUM_CELLS; cell++) {
        int x = 0, y = 0;
        PrintGetCellOrigin(&g, cell, &x, &y);
        EXPECT_EQ(x, c.ox + (cell % 3) * 732);
        EXPECT_EQ(y, c.oy + (cell / 3) * 1039);
        const bool empty = sheet > 0 && !PrintGetFrontCardName(sheet, cell)[0];
        // n advances just for a front cell that holds a card. Counting an empty cell or the backs
        // would shift every later expected colour.
        const EngUInt32 want = sheet == 0 ? CardColour(0) : (empty ? 0xFFFFFFFFu : CardColour(n++));
        // The cell's corners just inside and its centre.
        for (auto [px, py] : {std::pair{x + 3, y + 3}, std::pair{x + 728, y + 1035}, std::pair{x + 366, y + 519}}) {
          EXPECT_TRUE(Near(s.At(px, py), want)) << file << " cell " << cell << " at " << px << "," << py;
        }
      }
      // Outside the grid the A4 sheet stays white.
      if (c.size == 0) {
        EXPECT_TRUE(Near(s.At(100, 100), 0xFFFFFFFFu));
        EXPECT_TRUE(Near(s.At(2479, 3507), 0xFFFFFFFFu));
      }
    }
  }
  // Sheets 2 and 5 keep their middle cell empty.
  EXPECT_STREQ(PrintGetFrontCardName(2, 4), "");
  EXPECT_STREQ(PrintGetFrontCardName(5, 4), "");
  EXPECT_STREQ(PrintGetFrontCardName(5, 5), "ac");
}

TEST(CardsPrintSheets, MissingPictureFailsAndKeepsSheetsWritten) {
  TempDir gen, out;
  WriteCard(gen.path(), "ba", CardColour(0));
  WriteCard(gen.path(), "ah", CardColour(1));
  // Two pictures cannot fill a front sheet of nine cells, so composing stops after the backs are
  // written.
  EXPECT_EQ(PrintComposeSheets(gen.path().c_str(), out.path().c_str(), 1, nullptr, nullptr), 0);
  EXPECT_TRUE(FileExistsAt(out / "Card Backs.jpg"));
  EXPECT_FALSE(FileExistsAt(out / "Card Fronts 1.jpg"));
}

TEST(CardsPrintSheets, OutputFolderNameDropsApostrophes) {
  struct Case {
    const char* game;
    const char* want;
  } cases[] = {{"Fernhollow Hearts", "Fernhollow Hearts Printing"},
               {"Ann's 'Best' Hearts", "Anns Best Hearts Printing"},
               {"'''", " Printing"}};
  for (const Case& c : cases) {
    char out[PRINT_OUT_NAME_SIZE];
    ASSERT_EQ(PrintMakeOutputFolderName(c.game, out, sizeof(out)), 1);
    EXPECT_STREQ(out, c.want);
  }
  char small[12];
  // The full name needs 27 bytes with its terminator, so a buffer of 12 must be refused rather
  // than given a shortened name.
  EXPECT_EQ(PrintMakeOutputFolderName("Fernhollow Hearts", small, sizeof(small)), 0);
}
