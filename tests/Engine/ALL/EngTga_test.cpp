/*
 * Checks EngTga against TGA bytes built by hand: pictures are saved and compared byte for byte,
 * hand-made files are loaded and their pixels read back, and damaged files must be refused. In
 * memory a pixel is a word 0xAARRGGBB and the top row comes first, while the file holds the bottom
 * row first, so expected values change row order between the two. Refusals are usually checked by
 * the false answer and by a message in the debug log. That log is shared state, so it is cleared
 * before a step whose message matters.
 */
#include "EngTga.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "EngImageTestSupport.h"

extern char** environ;

namespace {

// A TGA file built byte by byte: header, then rows bottom first.
std::vector<unsigned char> MakeTgaFile(int width, int height, int bits, const std::vector<unsigned char>& pixels,
                                       unsigned char descriptor = 0) {
  // The first 12 of the 18 header bytes: no id text, no colour map, type 2 (uncompressed true
  // colour). DamagedFilesAreRefused overwrites bytes 0, 1 and 2 in turn.
  std::vector<unsigned char> f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Sizes are stored low byte first, so 65535 becomes FF FF, the most two bytes can hold. The bit
  // depth then lands at index 16 and the descriptor at 17.
  f.push_back(width & 0xFF);
  f.push_back(width >> 8);
  f.push_back(height & 0xFF);
  f.push_back(height >> 8);
  f.push_back(static_cast<unsigned char>(bits));
  f.push_back(descriptor);
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// Runs a program with arguments (no shell) and answers what it printed.
std::string RunAndCapture(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which outlive the spawn call; the list must end
  // with a null.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to close its own write end first: read reports the end only when no write end
  // is open, so the loop below would otherwise never finish.
  close(fds[1]);
  std::string out;
  // pid is valid only after a successful spawn. The output is drained before waitpid because a
  // child blocked on a full pipe would not exit.
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) out.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return out;
}

// A 3 x 2 picture with a different colour and alpha in every pixel.
void FillSample(EngTga* tga) {
  ASSERT_TRUE(tga->Create(3, 2, 32));
  // Words 0 to 2 are the top row, 3 to 5 the bottom one. Word 3, 0xC0A0B0C0, is the first pixel in
  // the saved file, as C0 B0 A0 C0.
  const EngUInt32 words[6] = {0xFF102030, 0x80405060, 0x00708090, 0xC0A0B0C0, 0x40D0E0F0, 0xFF010203};
  for (int i = 0; i < 6; i++) tga->GetData()[i] = words[i];
}

}  // namespace

TEST(EngTga, SavedFileIsByteExactAndRoundTrips) {
  EngImageTempDir dir;
  EngTga tga;
  FillSample(&tga);
  std::string path = dir.File("sample.tga");
  ASSERT_TRUE(tga.SaveToFile(path.c_str()));

  std::vector<unsigned char> bytes = EngImageReadWholeFile(path);
  // Header, then the bottom row first, each pixel blue, green, red, alpha.
  std::vector<unsigned char> expected = MakeTgaFile(
      3, 2, 32,
      {0xC0, 0xB0, 0xA0, 0xC0, 0xF0, 0xE0, 0xD0, 0x40, 0x03, 0x02, 0x01, 0xFF,
       0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x80, 0x90, 0x80, 0x70, 0x00});
  EXPECT_EQ(bytes, expected);

  EngTga back;
  ASSERT_TRUE(back.LoadFromFile(path.c_str(), 1));
  ASSERT_EQ(back.GetWidth(), 3);
  ASSERT_EQ(back.GetHeight(), 2);
  EXPECT_EQ(back.GetBpp(), 32);
  EXPECT_EQ(back.GetSize(), 24u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(back.GetData()[i], tga.GetData()[i]) << i;

  // Saving the loaded picture must give the same bytes again, so the row flips of load and save
  // cancel out.
  std::string again = dir.File("again.tga");
  ASSERT_TRUE(back.SaveToFile(again.c_str()));
  EXPECT_EQ(EngImageReadWholeFile(again), bytes);

  eint w = 0, h = 0, b = 0;
  EXPECT_TRUE(back.GetSizeFromFile(path.c_str(), &w, &h, &b));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(b, 32);
}

TEST(EngTga, ImageMagickReadsOurFile) {
  EngImageTempDir dir;
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(4, 3, 32, 0, 0, 1, 1));
  // The top-left pixel is opaque red, the bottom-right half-transparent green.
  tga.GetData()[0] = 0xFFFF0000;
  // Index 11 is row 2, column 3 (2 * 4 + 3), and alpha 0x80 reads as 128 below.
  tga.GetData()[11] = 0x8000FF00;
  std::string path = dir.File("magick.tga");
  ASSERT_TRUE(tga.SaveToFile(path.c_str()));

  // ImageMagick keeps the stored row order and records the bottom-left origin;
  // auto-orienting gives the picture as shown.
  EXPECT_EQ(RunAndCapture({"identify", "-format", "%w %h %m %[orientation]", path}), "4 3 TGA BottomLeft");
  std::string txt = RunAndCapture({"convert", path, "-auto-orient", "txt:-"});
  EXPECT_NE(txt.find("0,0: (255,0,0,255)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("3,2: (0,255,0,128)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("1,1: (0,0,255,255)"), std::string::npos) << txt;
}

TEST(EngTga, TwentyFourBitFileLoadsOpaqueAndDescriptorIsIgnored) {
  EngImageTempDir dir;
  std::string path = dir.File("rgb.tga");
  // Two rows of one pixel: the file's first row is the picture's bottom row.
  // The descriptor claims a top-left origin, which the reader does not consult.
  EngImageWriteWholeFile(path, MakeTgaFile(1, 2, 24, {0x01, 0x02, 0x03, 0x11, 0x12, 0x13}, 0x20));
  EngTga tga;
  ASSERT_TRUE(tga.LoadFromFile(path.c_str(), 1));
  EXPECT_EQ(tga.GetBpp(), 32);
  // File bytes are blue, green, red, and alpha is filled in as FF: the second row, 11 12 13,
  // becomes 0xFF131211 at the top.
  EXPECT_EQ(tga.GetPixel(0, 0), 0xFF131211u);
  EXPECT_EQ(tga.GetPixel(0, 1), 0xFF030201u);

  eint w = 0, h = 0, b = 0;
  EXPECT_FALSE(tga.GetSizeFromFile(path.c_str(), &w, &h, &b));  // only 32-bit files count
  // The depth is filled in even though the answer was false.
  EXPECT_EQ(b, 24);

  std::string saved = dir.File("saved.tga");
  ASSERT_TRUE(tga.SaveToFile(saved.c_str()));
  EXPECT_EQ(EngImageReadWholeFile(saved)[16], 32);
}

TEST(EngTga, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  // 18 header bytes and 16 pixel bytes. The next few variants each spoil one thing in this file,
  // so a refusal can be put down to that change.
  std::vector<unsigned char> good = MakeTgaFile(2, 2, 32, std::vector<unsigned char>(16, 7));
  std::vector<unsigned char> with_id = good;
  with_id[0] = 4;
  std::vector<unsigned char> colour_map = good;
  colour_map[1] = 1;
  std::vector<unsigned char> rle = good;
  rle[2] = 10;
  // 15 bytes end inside the 18-byte header. short_rows keeps 13 of its 16 pixel bytes, and
  // short_rgb has 10 of the 12 that 2 x 2 x 3 needs.
  std::vector<unsigned char> short_header(good.begin(), good.begin() + 15);
  std::vector<unsigned char> short_rows(good.begin(), good.end() - 3);
  std::vector<unsigned char> short_rgb = MakeTgaFile(2, 2, 24, std::vector<unsigned char>(10, 7));
  std::vector<unsigned char> zero_width = MakeTgaFile(0, 2, 32, {});
  // Both files carry enough pixel bytes, so it is the depth that is refused: 8 bits as a bad
  // format, 16 bits as a picture that could not be created.
  std::vector<unsigned char> sixteen = MakeTgaFile(2, 2, 16, std::vector<unsigned char>(8, 7));
  std::vector<unsigned char> eight = MakeTgaFile(2, 2, 8, std::vector<unsigned char>(4, 7));
  // 65535 x 65535 would need 16 GB; the reader refuses before allocating.
  std::vector<unsigned char> huge = MakeTgaFile(65535, 65535, 32, std::vector<unsigned char>(64, 7));
  const Case cases[] = {
      {"id.tga", with_id, "Problems [0] loading file"},
      {"map.tga", colour_map, "Problems [0] loading file"},
      {"rle.tga", rle, "Problems [0] loading file"},
      {"header.tga", short_header, "Problems [0] loading file"},
      {"rows.tga", short_rows, "Problems reading data [2] in file"},
      {"rgb.tga", short_rgb, "Problems reading data [3] in file"},
      {"zero.tga", zero_width, "Bad Format in file:"},
      {"sixteen.tga", sixteen, "Could not create m_data"},
      {"eight.tga", eight, "Bad Format in file:"},
      {"huge.tga", huge, "Picture too large"},
      {"empty.tga", {}, "Problems [0] loading file"},
  };
  EngImageTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File(c.name);
    EngImageWriteWholeFile(path, c.bytes);
    // Several cases expect the same text, so a message left by an earlier case would satisfy the
    // check.
    DebugClearLog(0);
    EngTga tga;
    EXPECT_FALSE(tga.LoadFromFile(path.c_str(), 1));
    EXPECT_EQ(tga.GetData(), nullptr);
    EXPECT_TRUE(EngImageLogHas(c.message));
  }
  DebugClearLog(0);
  EngTga tga;
  EXPECT_FALSE(tga.LoadFromFile(dir.File("missing.tga").c_str(), 1));
  EXPECT_TRUE(EngImageLogHas("Could not open file <"));
}

TEST(EngTga, LoadingIntoAnExistingPictureNeedsTheSameSize) {
  EngImageTempDir dir;
  std::string path = dir.File("ten.tga");
  EngImageWriteWholeFile(path, MakeTgaFile(10, 10, 32, std::vector<unsigned char>(400, 9)));
  EngTga tga;
  // The file is 10 x 10. Without the create flag a load fills the existing picture and does not
  // resize it, so 10 x 12 is refused and must stay red.
  ASSERT_TRUE(tga.CreateWithColour(10, 12, 32, 1, 0, 0, 1));
  DebugClearLog(0);
  EXPECT_FALSE(tga.LoadFromFile(path.c_str(), 0));
  EXPECT_TRUE(EngImageLogHas("Invalid Data [2]"));
  ASSERT_NE(tga.GetData(), nullptr);
  EXPECT_EQ(tga.GetPixel(0, 0), 0xFFFF0000u);

  EngTga same;
  ASSERT_TRUE(same.Create(10, 10, 32));
  EXPECT_TRUE(same.LoadFromFile(path.c_str(), 0));
  EXPECT_EQ(same.GetPixel(9, 9), 0x09090909u);
  // With the create flag the picture must be empty.
  DebugClearLog(0);
  EXPECT_FALSE(same.LoadFromFile(path.c_str(), 1));
  EXPECT_TRUE(EngImageLogHas("Invalid Data [1]"));
}

TEST(EngTga, ColouringMeasuresRowsFromTheBottom) {
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(3, 3, 32, 0, 0, 0, 0));
  // Starts at column 0 of the bottom row; the width of -1 takes the whole row.
  ASSERT_TRUE(tga.SetDataPartColour(0, 0, -1, 1, 1, 1, 1, 1));
  for (int x = 0; x < 3; x++) {
    EXPECT_EQ(tga.GetPixel(x, 2), 0xFFFFFFFFu);
    EXPECT_EQ(tga.GetPixel(x, 1), 0u);
  }
  // Row 2 from the bottom of three rows is row 3 - 1 - 2 = 0 from the top.
  ASSERT_TRUE(tga.SetDataEntryToColour(2, 2, 1, 0, 0));
  EXPECT_EQ(tga.GetPixel(2, 0), 0x00FF0000u);  // alpha 0, top row
  // Unlike the checked call above, this one counts rows from the top: its row 0 is row 0 of
  // GetPixel.
  tga.SetDataEntryToColourNoChecks(0, 0, 0, 0, 1);
  EXPECT_EQ(tga.GetPixel(0, 0), 0x000000FFu);

  DebugClearLog(0);
  EXPECT_FALSE(tga.SetDataPartColour(1, 1, 3, 1, 1, 1, 1, 1));
  EXPECT_TRUE(EngImageLogHas("Invalid parameters"));
  EXPECT_FALSE(tga.SetDataEntryToColour(3, 0, 1, 1, 1));
  EXPECT_TRUE(EngImageLogHas("Invalid pos [3,0]"));
  // Values beyond 0..1 contribute nothing rather than spilling into other bytes.
  EXPECT_EQ(EngTga::MakeWord(2.0f, 0.5f, -1.0f, 1.0f), 0xFF007F00u);
}

TEST(EngTga, AlphaOperations) {
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(2, 1, 32, 0.5f, 0.5f, 0.5f, 1));
  tga.GetData()[1] = 0x40336699;
  // A factor above 1 acts as 1; it is not the product that is capped. Pixel 1 keeps 0x40, which
  // the next fade halves to 0x20, whereas 64 * 1.5 = 96 would have ended as 0x30.
  tga.FadeAlpha(1.5f);
  EXPECT_EQ(tga.GetPixel(0, 0) >> 24, 255u);
  tga.FadeAlpha(0.5f);
  EXPECT_EQ(tga.GetPixel(0, 0) >> 24, 127u);
  EXPECT_EQ(tga.GetPixel(1, 0), 0x20336699u);
  tga.InvertAlpha();
  EXPECT_EQ(tga.GetPixel(0, 0) >> 24, 128u);
  EXPECT_EQ(tga.GetPixel(1, 0), 0xDF336699u);
  // Inverts first, then fades: 128 becomes 127, and 127 * 0.5 = 63.5 is cut to 63. The other order
  // would give 255 - 64 = 191.
  tga.InvertAlphaWithFade(0.5f);
  EXPECT_EQ(tga.GetPixel(0, 0) >> 24, 63u);
  EXPECT_EQ(tga.GetPixel(1, 0) & 0x00FFFFFFu, 0x336699u);
}

TEST(EngTga, HalvingAndCopying) {
  EngTga big;
  ASSERT_TRUE(big.Create(5, 5, 32));
  for (int i = 0; i < 25; i++) big.GetData()[i] = 0x10101010u * static_cast<EngUInt32>(i % 4);
  // Indexes 0, 1, 5 and 6 are the top-left 2 x 2 block of a picture five wide, the source of
  // half's pixel (0,0). The odd fifth row and column are dropped.
  big.GetData()[0] = 0xFF000000;
  big.GetData()[1] = 0x01000000;
  big.GetData()[5] = 0xFFFF0000;
  big.GetData()[6] = 0x0000FF00;
  EngTga half;
  ASSERT_TRUE(half.CreateFromTwiceSizeData(&big, 1));
  EXPECT_EQ(half.GetWidth(), 2);
  EXPECT_EQ(half.GetHeight(), 2);
  // top alpha (255 + 1) >> 1 = 128, bottom (255 + 0) >> 1 = 127, result 127;
  // red: top 0, bottom 127, result 63; green: top 0, bottom 127, result 63.
  EXPECT_EQ(half.GetPixel(0, 0), 0x7F3F3F00u);

  EngTga copy;
  ASSERT_TRUE(copy.CreateFromOtherTga(&half, 1));
  for (int i = 0; i < 4; i++) EXPECT_EQ(copy.GetData()[i], half.GetData()[i]);
  EngTga wrong;
  // 3 x 2 matches neither the 2 x 2 picture nor the 2 x 2 half of big, so both calls are refused.
  ASSERT_TRUE(wrong.Create(3, 2, 32));
  DebugClearLog(0);
  EXPECT_FALSE(wrong.CreateFromOtherTga(&half, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid parameters [2]"));
  EXPECT_FALSE(wrong.CreateFromTwiceSizeData(&big, 0));
  EXPECT_TRUE(EngImageLogHas("Invalid parameters [2]"));
}

TEST(EngTga, CopyAlphaScalesTheOtherPicture) {
  EngTga small;
  ASSERT_TRUE(small.Create(2, 2, 32));
  small.GetData()[0] = 0x10000000;
  small.GetData()[1] = 0x20000000;
  small.GetData()[2] = 0x30000000;
  small.GetData()[3] = 0x40000000;
  EngTga big;
  ASSERT_TRUE(big.CreateWithColour(4, 4, 32, 1, 1, 1, 1));
  ASSERT_TRUE(big.CopyAlphaFromOtherTga(&small));
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 4; x++) {
      // Each small pixel covers a 2 x 2 block without blending: (3,2) takes small index 1 * 2 + 1
      // = 3, alpha 0x40. The white colour bytes stay.
      EngUInt32 expected = (0x10u * static_cast<EngUInt32>(1 + (y / 2) * 2 + x / 2)) << 24 | 0xFFFFFF;
      EXPECT_EQ(big.GetPixel(x, y), expected) << x << "," << y;
    }
  }
  DebugClearLog(0);
  EXPECT_FALSE(big.CopyAlphaFromOtherTga(nullptr));
  EXPECT_TRUE(EngImageLogHas("Bad parameters."));
  EngTga empty;
  EXPECT_FALSE(big.CopyAlphaFromOtherTga(&empty));
  EXPECT_TRUE(EngImageLogHas("Not setup."));
}

TEST(EngTga, SaveFailures) {
  EngImageTempDir dir;
  EngTga tga;
  DebugClearLog(0);
  EXPECT_FALSE(tga.SaveToFile(""));
  EXPECT_TRUE(EngImageLogHas("No filename"));
  // Here the name is usable and the missing picture is what gets refused, so this step must come
  // before the picture is created.
  EXPECT_FALSE(tga.SaveToFile(dir.File("none.tga").c_str()));
  EXPECT_TRUE(EngImageLogHas("Invalid parameters"));
  ASSERT_TRUE(tga.CreateWithColour(1, 1, 32, 1, 1, 1, 1));
  EXPECT_FALSE(tga.SaveToFile("/nonexistent-folder/x.tga"));
  EXPECT_TRUE(EngImageLogHas("Could not create file </nonexistent-folder/x.tga>"));
}
