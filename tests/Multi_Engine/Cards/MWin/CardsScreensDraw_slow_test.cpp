// The deck screens on a real context: a new deck made from the elements,
// its suits and court style changed in the generator, the generator left
// (the deck regenerated in both colour folders), the deck chosen in the decks
// screen, and printed. Screenshots go to build/screenshots/cards_*.png.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "CardsScreens.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngGLTestWindow.h"
#include "EngJpeg.h"
#include "EngLanguages.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngTestFiles.h"
#include "EngTga.h"
#include "GetFileWin.h"
#include "EngWindow.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "TestStandIns.h"

namespace {

const int kW = 640, kH = 480;
const euint kMainId = EngFourCharID("MAIN");

class CardsScreensDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestOpenProgramWindow(&program_, kW, kH, "Decks"); }
  static void TearDownTestSuite() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    ASSERT_TRUE(EngLanguagesInit("./Texts", "English", 1));
    ASSERT_TRUE(EngLanguagesInitAddCommonTextsPath());
    ASSERT_TRUE(EngLanguagesInitAddCardsTextsPath());
    ASSERT_TRUE(EngLanguagesInitFinished());
    eng_main_current_time = 10.0;
    ASSERT_EQ(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_), 1);
    mwin_ = new MWin(nullptr);
    ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(mwin_), 1);
    ASSERT_EQ(mwin_->GetFonts()->AddUserFontPointer("Main", &font_), 0);
    ASSERT_EQ(HeartsMWinSetMWinSettings(mwin_), 1);
    ASSERT_EQ(mwin_->Startup(), 1);
    // The card library on temporary folders.
    cards_.DecksSetUserDecksFolderOverride(0, (user_ / "0").c_str());
    cards_.DecksSetUserDecksFolderOverride(1, (user_ / "1").c_str());
    MakeDirs(user_ / "0");
    MakeDirs(user_ / "1");
    DecksSetDefaultOptions(&options_, 1);
    lc_.SetPlayer(&options_, &vars_);
    lc_.SetTextureQuality(0);
    ASSERT_EQ(lc_.Setup([](void* c) -> char { return *static_cast<EngUInt8*>(c); }, &four_, gen_.path().c_str()), 1);
    print_ = PrintCardsOptions{0, 0, 0};
    host_.lc = &lc_;
    host_.texture_quality = &quality_;
    host_.game_state = &state_;
    host_.decks_page = &page_;
    host_.four_colour = &four_;
    host_.edit_selection = &selection_;
    host_.picture_folder = picture_folder_;
    host_.print = &print_;
    host_.editor = editor_;
    host_.print_out_base = out_.path().c_str();
    host_.print_work_folder = work_.path().c_str();
    screens_ = new MWinScreens(mwin_, 0);
    ASSERT_EQ(screens_->SetupAllScreens(), 1);
    main_ = new TestMainScreenCC(screens_);
    screens_->AddScreen(kMainId, main_);
    registrar_ = new CardsScreens(screens_, &host_);
    ASSERT_TRUE(registrar_->AddScreens());
    screens_->StartScreen(kMainId, -1);
  }
  void TearDown() override {
    screens_->End(0);
    delete screens_;
    delete registrar_;
    delete main_;
    mwin_->Shutdown();
    delete mwin_;
    font_.Destroy();
    EngLanguagesExit();
    ASSERT_EQ(chdir(old_dir_), 0);
  }
  std::string Shot(const char* name) {
    mwin_->Tick2();
    eng_main_device->SetViewportFullScreen();
    glClearColor(0.07f, 0.26f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
    screens_->Render(1);  // the game's draw stage after the GUI: the sample fan
    std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4), img(raw.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    for (int y = 0; y < kH; y++) {
      std::copy(raw.begin() + static_cast<long>(y) * kW * 4, raw.begin() + static_cast<long>(y + 1) * kW * 4,
                img.begin() + static_cast<long>(kH - 1 - y) * kW * 4);
    }
    for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
    const std::string dir = TestResourceDir() + "/../../screenshots";
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    stbi_write_png(path.c_str(), kW, kH, 4, img.data(), kW * 4);
    return path;
  }
  MWinButton* Button(MWinCollectionController* cc, const char* id) {
    return cc->GetMainWin() ? cc->GetMainWin()->GetButtonFromID(id, 0) : nullptr;
  }

  static EngProgram* program_;
  char old_dir_[4096];
  EngFont font_;
  MWin* mwin_ = nullptr;
  MWinScreens* screens_ = nullptr;
  TestMainScreenCC* main_ = nullptr;
  CardsScreens* registrar_ = nullptr;
  TempDir gen_, user_, out_, work_;
  Cards cards_{TestStandInGame()};
  LoadCards lc_{TestStandInGame(), &cards_};
  DeckOptionsNew options_;
  DecksVars vars_;
  PrintCardsOptions print_;
  CardsScreensHost host_;
  EngUInt8 quality_ = 1, page_ = 0, four_ = 1, selection_ = 3;
  EngInt8 state_ = CARDS_STATE_PLAYING;
  char picture_folder_[512] = {0};
  char editor_[512] = {0};
};

EngProgram* CardsScreensDrawTest::program_ = nullptr;

}  // namespace

TEST_F(CardsScreensDrawTest, NewDeckEditedLeftChosenAndPrinted) {
  DecksCC* decks = registrar_->GetDecks();
  DeckGenCC* gen = registrar_->GetDeckGen();
  screens_->GotoScreen(CARDS_DECKS_SCREEN_ID, nullptr);
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_DECKS_SCREEN_ID);
  EXPECT_EQ(state_, CARDS_STATE_DECKS);  // over a game in play
  const int standard = cards_.DecksGetNumStandardDecks();
  ASSERT_GE(standard, 2);
  EXPECT_TRUE(decks->GetPreview(0)->IsOk());
  EXPECT_FALSE(Button(decks, "Edit")->IsEnabled());  // a standard deck
  EXPECT_TRUE(Button(decks, "New")->IsEnabled());
  Shot("cards_decks_screen.png");
  page_ = 1;
  decks->UpdateCB();
  EXPECT_TRUE(decks->GetBack(0)->IsOk());
  EXPECT_STREQ(Button(decks, "Card21Edit")->GetTextP(), "+");
  Shot("cards_decks_backs.png");
  // An own back from a picture whose extension is upper case.
  TempDir pictures;
  {
    EngTga photo;
    ASSERT_EQ(photo.CreateWithColour(64, 96, 32, 0.8f, 0.2f, 0.6f, 1), 1);
    ASSERT_EQ(photo.SaveToFile((pictures / "Photo.TGA").c_str()), 1);
  }
  strcpy(picture_folder_, pictures.path().c_str());
  decks->CardEditCB(20);
  ASSERT_NE(decks->GetChooser(), nullptr);
  ASSERT_TRUE(decks->GetChooser()->IsOn());
  GetFile* browser = decks->GetChooser()->GetBrowser();
  int photo_entry = -1;
  for (int i = 0; i < browser->GetNumFiles(); i++) {
    EngUInt8 kind = 0;
    if (std::string(browser->GetFileEntry(i, &kind)) == "Photo.TGA") photo_entry = i;
  }
  ASSERT_GE(photo_entry, 0);
  Shot("cards_decks_back_chooser.png");
  browser->FilesCB(photo_entry, 1, 2);  // a double click chooses it
  mwin_->Tick2();
  EXPECT_EQ(options_.back_desktop, 20);
  EXPECT_EQ(std::string(options_.custom_backs[0]), pictures / "Photo");
  EXPECT_TRUE(decks->GetBack(20)->IsOk());
  EXPECT_STREQ(Button(decks, "Card21Edit")->GetTextP(), "+");
  decks->UpdateCB();
  Shot("cards_decks_own_back.png");
  page_ = 0;
  decks->UpdateCB();

  // The generator refuses a standard deck.
  LogReset();
  screens_->GotoScreen(CARDS_DECKGEN_SCREEN_ID, nullptr);
  EXPECT_TRUE(LogContains("Invalid deck num"));
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_DECKS_SCREEN_ID);

  // A new deck from the elements; an unsafe name is refused first.
  strcpy(decks->GetNewNameBuffer(), "../Out");
  decks->AfterNewPopupCB(1);
  EXPECT_EQ(screens_->GetCurrentScreen(), CARDS_DECKS_SCREEN_ID);
  mwin_->PopupTurnOff();
  strcpy(decks->GetNewNameBuffer(), "Garden");
  decks->AfterNewPopupCB(1);
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_DECKGEN_SCREEN_ID);
  EXPECT_EQ(state_, CARDS_STATE_DECKGEN);
  EXPECT_TRUE(DirExistsAt(user_ / "1/Garden"));
  EXPECT_GE(lc_.GetOptions()->deck_desktop, standard);

  // Every panel.
  const char* names[] = {"pips", "shape", "base", "suits", "ranks", "aces", "kings", "queens", "jacks"};
  for (int s = 0; s < DECKGEN_NUM_SELECTIONS; s++) {
    selection_ = static_cast<EngUInt8>(s);
    Button(gen, "EditSet")->ChoiceSetSel(s);
    ASSERT_EQ(gen->ButtonsCallback(Button(gen, "EditSet"), nullptr), 1);
    Shot((std::string("cards_deckgen_") + names[s] + ".png").c_str());
  }
  EXPECT_EQ(gen->GetRegenerations(), 0);  // changing the selection alone regenerates nothing

  // Suits: a colour drag regenerates once, on release.
  selection_ = 3;
  Button(gen, "EditSet")->ChoiceSetSel(3);
  gen->ButtonsCallback(Button(gen, "EditSet"), nullptr);
  CardsGenSettings* settings = cards_.DecksGetCurrentSettings();
  settings->hearts_col[0] = 0.1f;
  settings->hearts_col[1] = 0.3f;
  settings->hearts_col[2] = 0.9f;
  MWinButtonCallbackInfo drag{};
  drag.colour = 1;
  gen->ButtonsCallback(Button(gen, "HeartsCol"), &drag);
  EXPECT_EQ(gen->GetRegenerations(), 0);
  drag.colour = 0;
  gen->ButtonsCallback(Button(gen, "HeartsCol"), &drag);
  EXPECT_EQ(gen->GetRegenerations(), 1);
  EXPECT_TRUE(gen->IsDeckChanged());
  Shot("cards_deckgen_suits_changed.png");

  // The deck's own suits picture saved by an outside editor: one regeneration
  // within the next second's check, none after.
  const std::string suits = user_ / "1/Garden/Suits.jpg";
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, suits.c_str(), times, 0), 0);
  const int before = gen->GetRegenerations();
  for (int frame = 0; frame < 70; frame++) {
    eng_main_current_time += 1.0 / 60.0;
    gen->TickCB();
  }
  EXPECT_EQ(gen->GetRegenerations(), before + 1);
  for (int frame = 0; frame < 70; frame++) {
    eng_main_current_time += 1.0 / 60.0;
    gen->TickCB();
  }
  EXPECT_EQ(gen->GetRegenerations(), before + 1);

  // Court style: another standard design chosen for the kings moves all three.
  selection_ = 6;
  Button(gen, "EditSet")->ChoiceSetSel(6);
  gen->ButtonsCallback(Button(gen, "EditSet"), nullptr);
  CardsDeckChoices* choices = cards_.DecksGetCurrentChoices();
  const int courts = CardsDecksGetNumStandardType(5);
  if (courts > 1) {
    choices->kings = (choices->kings + 1) % courts;
    gen->ButtonsCallback(Button(gen, "SysKings"), nullptr);
    EXPECT_EQ(choices->queens, choices->kings);
    EXPECT_EQ(choices->jacks, choices->kings);
  }
  // The own-picture court type moves all three too.
  choices->queens_type = 1;
  gen->ButtonsCallback(Button(gen, "Queens"), nullptr);
  EXPECT_EQ(choices->kings_type, 1);
  EXPECT_EQ(choices->jacks_type, 1);
  EXPECT_EQ(Button(gen, "Kings")->ChoiceGetSel(), 1);
  Shot("cards_deckgen_courts_changed.png");

  // Leaving regenerates the whole deck in both colour folders.
  const std::string two = gen_ / "2Cols/Garden", four = gen_ / "4Cols/Garden";
  gen->DoneCB();
  EXPECT_FALSE(gen->IsDeckChanged());
  EXPECT_TRUE(FileExistsAt(four + "/kh.tga"));
  // The deck's own JPEG pictures were drawn: the five of hearts has its pips.
  EngTga five;
  ASSERT_EQ(five.LoadFromFile((four + "/5h.tga").c_str(), 1), 1);
  int dark = 0;
  for (int i = 0; i < five.GetWidth() * five.GetHeight(); i++) {
    const EngUInt32 p = five.GetData()[i];
    if ((p >> 24) > 200 && ((p >> 16) & 255) < 160 && (p & 255) > 120) dark++;  // the blue hearts
  }
  EXPECT_GT(dark, 20);
  EXPECT_FALSE(FileExistsAt(two + "/kh.tga"));  // the other folder was cleared, made again when needed
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_DECKS_SCREEN_ID);
  EXPECT_EQ(state_, CARDS_STATE_DECKS);  // back over the game
  EXPECT_EQ(std::string(cards_.DecksGetDeckNameDesktop(lc_.GetOptions()->deck_desktop)), "Garden");
  EXPECT_TRUE(Button(decks, "Edit")->IsEnabled());
  EXPECT_TRUE(decks->GetPreview(4)->IsOk());
  Shot("cards_decks_screen_garden.png");

  // Printing the new deck.
  decks->PrintCB();
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_PRINT_SCREEN_ID);
  Shot("cards_print_screen.png");
  PrintCC* print = registrar_->GetPrint();
  ASSERT_EQ(print->DoCreateFiles(), 1);
  mwin_->PopupTurnOff();
  const std::string sheet = std::string(print->GetLastOutputFolder()) + "/Card Fronts 5.jpg";
  int w = 0, h = 0;
  unsigned char* rgb = EngJpegReadFileToRGBBuffer(sheet.c_str(), &w, &h);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 2480);
  EXPECT_EQ(h, 3508);
  // A quarter-size copy of the sheet to look at.
  std::vector<unsigned char> small(static_cast<size_t>(w / 4) * (h / 4) * 3);
  for (int y = 0; y < h / 4; y++)
    for (int x = 0; x < w / 4; x++)
      for (int c = 0; c < 3; c++)
        small[(static_cast<size_t>(y) * (w / 4) + x) * 3 + c] = rgb[(static_cast<size_t>(y * 4) * w + x * 4) * 3 + c];
  free(rgb);
  const std::string dir = TestResourceDir() + "/../../screenshots";
  stbi_write_png((dir + "/cards_printed_sheet.png").c_str(), w / 4, h / 4, 3, small.data(), (w / 4) * 3);
  EXPECT_FALSE(DirExistsAt(work_ / "PrintDeck"));

  // Back on the decks screen, Delete removes that deck's folder only.
  WriteFileBytes(user_ / "1/notes.txt", "mine");
  ASSERT_EQ(screens_->GoBack(), 1);
  ASSERT_EQ(screens_->GetCurrentScreen(), CARDS_DECKS_SCREEN_ID);
  decks->DeleteCB();
  mwin_->PopupTurnOff();
  decks->AfterDeletePopupCB(1);
  EXPECT_FALSE(DirExistsAt(user_ / "1/Garden"));
  EXPECT_TRUE(FileExistsAt(user_ / "1/notes.txt"));
  EXPECT_EQ(cards_.DecksGetNumDecks(), standard);
  EXPECT_LT(lc_.GetOptions()->deck_desktop, standard);
  EXPECT_FALSE(Button(decks, "Delete")->IsEnabled());
  // Leaving with Back returns the game state to playing.
  decks->DoneCB(1);
  EXPECT_EQ(state_, CARDS_STATE_PLAYING);
  // A page left once more (as after the back chooser or the upload gave the
  // stage back) has nothing to give back, and that is no fault.
  LogReset();
  decks->DoneCB(0);
  EXPECT_EQ(state_, CARDS_STATE_PLAYING);
  EXPECT_FALSE(LogContains("Not set."));
}
