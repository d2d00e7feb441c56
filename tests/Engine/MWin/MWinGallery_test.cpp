// A gallery of every control and every popup kind in the game's look, drawn
// on a real context (Mesa under Xvfb) from "Buttons.png" and the font "Main".
// Each screen is read back, checked for drawn controls and readable text, and
// saved as build/screenshots/gallery_*.png for a person to look at.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "EngDevice.h"
#include "EngFont.h"
#include "EngGLTestWindow.h"
#include "EngTestFiles.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinColour.h"
#include "MWinGraph.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "MWinFrameButton.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MWinTabPanel.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

const int kW = 640, kH = 480;

std::string ResourceDir() {
  const char* dir = getenv("FH_RESOURCE_DIR");
  if (dir && dir[0]) return dir;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
  return folder.substr(0, folder.rfind('/')) + "/Resources";
}

struct Shot {
  std::vector<unsigned char> rgba;  // top row first
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kW + x) * 4]; }
  // Pixels of a rectangle that differ from the clear colour.
  int Painted(const Dimension& d) const {
    int n = 0;
    for (int y = static_cast<int>(d.y); y < static_cast<int>(d.y + d.height) && y < kH; y++) {
      for (int x = static_cast<int>(d.x); x < static_cast<int>(d.x + d.width) && x < kW; x++) {
        const unsigned char* p = At(x, y);
        if (std::abs(p[0] - 40) + std::abs(p[1] - 44) + std::abs(p[2] - 52) > 24) n++;
      }
    }
    return n;
  }
  // Text pixels in a rectangle: those far brighter or darker than the
  // rectangle's mean (the back), light text on dark backs and dark on light.
  int Light(const Dimension& d) const {
    int x0 = static_cast<int>(d.x), y0 = static_cast<int>(d.y);
    int x1 = std::min(kW, static_cast<int>(d.x + d.width)), y1 = std::min(kH, static_cast<int>(d.y + d.height));
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++, count++) sum += At(x, y)[0] + At(x, y)[1] + At(x, y)[2];
    }
    if (count == 0) return 0;
    double mean = sum / count;
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        if (std::abs(At(x, y)[0] + At(x, y)[1] + At(x, y)[2] - mean) > 240) n++;
      }
    }
    return n;
  }
};

double clock_now = 50;
double Clock(void*) { return clock_now; }

const char* kTrees[] = {"Alder", "Birch", "Cedar", "Elm", "Hazel", "Larch", "Maple", "Oak", "Rowan", "Willow"};
const char* kLevels[] = {"Easy", "Normal", "Hard"};
const char* TreeCB(int n, MWinButton*, void*) { return kTrees[n]; }
void NoOp(MWin*, MWinButtonCallbackInfo*, int, int) {}

class MWinGalleryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestOpenProgramWindow(&program_, kW, kH, "MWin gallery"); }
  static void TearDownTestSuite() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(ResourceDir().c_str()), 0);
    EngMainSetTimeSource(Clock, nullptr);
    EngMainUpdateCurrentTime();
    ASSERT_NE(eng_main_device, nullptr);
    ASSERT_EQ(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_), 1);
    mwin_ = new MWin(nullptr);
    ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(mwin_), 1);
    ASSERT_EQ(mwin_->GetFonts()->AddUserFontPointer("Main", &font_), 0);
    ASSERT_EQ(HeartsMWinSetMWinSettings(mwin_), 1);
    ASSERT_EQ(mwin_->Startup(), 1);
    mwin_->PopupSetupTexturesAndFonts("Back1", "Back1", "Main", "Main", "Main", 1, 1, 1, 0.7f, 1.2f, 1.2f, 1, 1, 1,
                                      0.7f, 1.4f, 1.4f, 1);
    coll_ = mwin_->GetDesktop()->AddCollection("Gallery");
  }
  void TearDown() override {
    mwin_->Shutdown();
    delete mwin_;
    font_.Destroy();
    EngMainSetTimeSource(nullptr, nullptr);
    ASSERT_EQ(chdir(old_dir_), 0);
  }

  MWinWindow* Window(const char* title, float x, float y, float w, float h) {
    MWinWindowCreateInfo info;
    MWinInitWindowCreateInfo(&info, x, y, w, h);
    info.has_title_bar = 1;
    std::snprintf(info.title_text, sizeof(info.title_text), "%s", title);
    std::snprintf(info.title_font, sizeof(info.title_font), "Main");
    MWinWindow* win = coll_->AddWindow(title, &info);
    win->SetTitleTextColour(1, 0.92f, 0.7f, 1);
    win->SetTitleTextAlign(MWIN_ALIGN_CENTRE);
    return win;
  }
  // Light text, as the game's screens use on every control: the game's
  // look keeps its backs and fields dark enough for it.
  void Dress(MWinButton* b, float scale = 0.62f) {
    b->SetFont("Main");
    b->SetTextColour(1, 0.96f, 0.85f, 1);
    b->SetTextScale(scale, scale);
  }
  MWinButton* Label(MWinWindow* w, const char* text, float x, float y, float width) {
    std::string id = std::string("Label ") + text;
    MWinButton* b = w->AddButton(id.c_str(), MWIN_BT_STATIC, MWIN_TEXBUT_NONE, text, x, y, width, 20);
    Dress(b, 0.55f);
    b->SetTextAlign(MWIN_ALIGN_LEFT);
    return b;
  }

  Shot Draw(const char* name) {
    clock_now += 0.35;  // a blink later
    EngMainUpdateCurrentTime();
    mwin_->Tick2();
    eng_main_device->SetViewportFullScreen();
    glClearColor(40 / 255.0f, 44 / 255.0f, 52 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LogReset();
    mwin_->RenderMain();
    mwin_->RenderPopups();
    // Texts and pictures drawn inside the toolkit's 2D pass keep the
    // blending state without taking the device's one save slot twice.
    EXPECT_FALSE(LogContains("Already saved") || LogContains("Not saved")) << name;
    Shot s;
    std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    s.rgba.resize(raw.size());
    for (int y = 0; y < kH; y++) {
      std::copy(raw.begin() + static_cast<long>(y) * kW * 4, raw.begin() + static_cast<long>(y + 1) * kW * 4,
                s.rgba.begin() + static_cast<long>(kH - 1 - y) * kW * 4);
    }
    for (size_t i = 3; i < s.rgba.size(); i += 4) s.rgba[i] = 255;
    std::string dir = ResourceDir() + "/../../screenshots";
    mkdir(dir.c_str(), 0755);
    std::string out = dir + "/gallery_" + name + ".png";
    EXPECT_NE(stbi_write_png(out.c_str(), kW, kH, 4, s.rgba.data(), kW * 4), 0) << out;
    return s;
  }

  static EngProgram* program_;
  char old_dir_[4096];
  EngFont font_;
  MWin* mwin_ = nullptr;
  MWinCollection* coll_ = nullptr;
};

EngProgram* MWinGalleryTest::program_ = nullptr;

TEST_F(MWinGalleryTest, EveryControl) {
  MWinWindow* w = Window("Controls", 10, 40, 620, 430);
  float lx = 12, cx = 130, cw = 170;
  float y = 10;
  Label(w, "Push", lx, y, 110);
  MWinButton* push = w->AddButton("Push", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "Deal", cx, y, cw, 26, NoOp, 0, 0);
  Dress(push);
  y += 34;
  Label(w, "Checkbox", lx, y, 110);
  MWinButton* check =
      w->AddButton("Check", MWIN_BT_CHECKBOX, MWIN_TEXBUT_NONE, "Sounds", cx, y, cw, 24, NoOp, 0, 0);
  Dress(check);
  check->SetTextAlign(MWIN_ALIGN_LEFT);
  check->CheckboxSet(1, 0);
  MWinButton* check2 = w->AddButton("Check2", MWIN_BT_CHECKBOX, MWIN_TEXBUT_NONE, "Music", cx, y + 26, cw, 24);
  Dress(check2);
  check2->SetTextAlign(MWIN_ALIGN_LEFT);
  y += 60;
  Label(w, "Choice", lx, y, 110);
  MWinButton* arrows = w->AddButton("Arrows", MWIN_BT_CHOICE, MWIN_TEXBUT_DEFAULT, "", cx, y, cw, 26, NoOp, 0, 0);
  Dress(arrows);
  arrows->ChoiceUseArrows(1, 0);
  arrows->ChoiceSetStrings(3, kLevels);
  arrows->ChoiceSetSel(1, 0);
  y += 34;
  MWinButton* boxes = w->AddButton("Boxes", MWIN_BT_CHOICE, MWIN_TEXBUT_DEFAULT, "", cx, y, cw, 26, NoOp, 0, 0);
  Dress(boxes, 0.5f);
  boxes->ChoiceSetStrings(3, kLevels);
  boxes->ChoiceSetSel(2, 0);
  y += 36;
  Label(w, "List", lx, y, 110);
  MWinButton* list = w->AddButton("List", MWIN_BT_LIST, MWIN_TEXBUT_DEFAULT, "", cx, y, cw, 26, NoOp, 0, 0);
  Dress(list);
  list->ListSetStrings(10, kTrees);
  list->ListSetPos(3);
  y += 36;
  Label(w, "Text edit", lx, y, 110);
  MWinButton* edit = w->AddButton("Edit", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", cx, y, cw, 26, NoOp, 0, 0);
  Dress(edit);
  edit->SetTextAlign(MWIN_ALIGN_LEFT);
  edit->TextEditSetLength(30);
  edit->TextEditSetText("Queen of Spades");
  y += 34;
  MWinButton* pw = w->AddButton("Password", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", cx, y, cw, 26);
  Dress(pw);
  pw->SetTextAlign(MWIN_ALIGN_LEFT);
  pw->TextEditSetLength(30);
  pw->TextEditHideLetters();
  pw->TextEditSetText("secret");
  y += 36;
  Label(w, "Scrollbar", lx, y, 110);
  MWinHorzScrollbar* hs = w->AddHorzScrollbar("HS", MWIN_TEXBUT_DEFAULT, "Speed", cx, y, cw, 26);
  Dress(hs, 0.5f);
  hs->SetValues(0, 100, 10, 1);
  hs->SetAutoText(1, 1, 1);
  hs->SetPosDouble(65, 0, 1, 0);
  hs->TurnOnArrows(1);
  hs->SetTextAlign(MWIN_ALIGN_LEFT);

  // Right column: panel, vertical bar, script text.
  float rx = 320, rw = 280;
  MWinButton* panel = w->AddButton("Panel", MWIN_BT_PANEL, MWIN_TEXBUT_DEFAULT, "", rx, 10, rw, 150, NoOp, 0, 0);
  Dress(panel);
  panel->SetTextAlign(MWIN_ALIGN_LEFT);
  panel->PanelSetStringsCallback(10, 6, TreeCB, nullptr);
  panel->PanelSetPos(2, 0, 0);
  MWinVertScrollbar* vs = w->AddVertScrollbar("VS", MWIN_TEXBUT_DEFAULT, "", rx + rw - 16, 170, 16, 100);
  vs->SetValues(0, 10, 2, 1);
  vs->SetPosDouble(3, 0, 1, 0);
  MWinScriptButton* script = w->AddScriptButton("Script", MWIN_TEXBUT_DEFAULT, rx, 170, rw - 24, 100);
  Dress(script, 0.62f);
  script->SetStyle(1, 1, 0.85f, 0.4f, 1, 1.25f);
  script->SetStyle(2, 0.6f, 1, 0.6f, 1, 0);
  script->SetTextPointer(
      "<1>Hearts\nAvoid taking hearts and the Queen of Spades. The player with the lowest score wins.\n"
      "<2<Passing: three cards to the left, then right, then across.\n>2>Good luck!\n"
      "<1>Shooting the moon\nTake every heart and the Queen to give 26 points to everyone else.\n"
      "<1>Scoring\nEach heart is one point and the Queen of Spades thirteen. The game ends when a player "
      "reaches one hundred points.");

  // Editing shows the cursor.
  edit->TextEditTurnOnEditing(1);
  w->Activate();
  Shot s = Draw("controls");
  for (MWinButton* b : {push, arrows, boxes, list, edit, pw, panel}) {
    EXPECT_GT(s.Painted(*b->GetActualArea()), b->GetActualArea()->width * b->GetActualArea()->height * 0.5f)
        << b->GetID();
  }
  for (MWinButton* b : {push, check, arrows, list, edit, panel}) {
    EXPECT_GT(s.Light(*b->GetActualArea()), 15) << "text of " << b->GetID();
  }
  EXPECT_GT(s.Light(*script->GetActualArea()), 300) << "script text";
  EXPECT_TRUE(script->IsSideBarShown());

  // The open list lies over the other buttons.
  edit->TextEditTurnOffEditing(1);
  // The open list lies on the green back: the screen gives it light text.
  list->SetTextColour(1, 0.96f, 0.85f, 1);
  list->ListOpen();
  Shot open = Draw("list_open");
  Dimension col{list->list_.anchor_x, list->list_.open_top_y, list->GetActualArea()->width, list->list_.open_height};
  EXPECT_GT(open.Painted(col), col.width * col.height * 0.8f);
  EXPECT_GT(open.Light(col), 200);
  // The controls under the open list do not show through it: without them
  // the list looks the same.
  for (MWinButton* b : {edit, pw, static_cast<MWinButton*>(hs)}) b->Hide();
  Shot alone = Draw("list_open_alone");
  int differ = 0;
  for (int y = static_cast<int>(col.y); y < static_cast<int>(col.y + col.height) && y < kH; y++) {
    for (int x = static_cast<int>(col.x); x < static_cast<int>(col.x + col.width) && x < kW; x++) {
      const unsigned char *a = open.At(x, y), *b = alone.At(x, y);
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12) differ++;
    }
  }
  EXPECT_EQ(differ, 0) << "pixels of the open list change with the controls under it";
}

const char* TableCell(int row, int column, MWinTabPanel*) {
  static const char* heads[] = {"Player", "Games", "Won"};
  static const char* names[] = {"Ada", "Bram", "Cleo", "Dov", "Esme", "Finn", "Gus", "Hana", "Ivo", "Juno", "Kit", "Lior"};
  static char buf[16];
  if (row < 0) return heads[column];
  if (column == 0) return names[row % 12];
  snprintf(buf, sizeof(buf), "%d", column == 1 ? 40 + row * 3 : 10 + (row * 7) % 23);
  return buf;
}

TEST_F(MWinGalleryTest, TableGraphColourRangeAndPie) {
  MWinWindow* w = Window("Statistics", 10, 40, 620, 430);
  MWinTabPanel* t = w->AddTabPanel("Table", MWIN_TEXBUT_NONE, 10, 10, 290, 220);
  Dress(t, 0.6f);
  t->SetEntryCallback(12, 3, -1, TableCell);
  t->SetPreferences(1, 1, 1, 1, 0, 1, 24);
  t->SetRowTextStyle(-1, 1, 1, 1, 0.96f, 0.85f, 1);
  t->SetColumnWidthPercentage(0, 50);
  t->SetColumnTextAlign(1, MWIN_ALIGN_CENTRE);
  t->SetColumnTextAlign(2, MWIN_ALIGN_CENTRE);
  t->SetMainSortColumn(1, 1, 0);
  t->SelectRow(2, 1, 0, 0);

  MWinGraph* g = w->AddGraph("Graph", MWIN_TEXBUT_NONE, 360, 20, 240, 180);
  Dress(g, 0.5f);
  g->SetStyle(MWIN_GRAPH_BARS, 1, 2, 6, 4, 2, 2, 4, 0);
  g->SetColours(0.95f, 0.85f, 0.6f, 0.95f, 0.85f, 0.6f, 0.95f, 0.75f, 0.3f);
  g->SetBlocksOffset(0.05f, 0.9f);
  g->SetMarks(0, 9, 10, 0, 26, 2);
  const int scores[] = {4, 13, 0, 26, 8, 3, 17, 5, 1, 9};
  for (int k = 0; k < 10; k++) g->SetMarkValue(k, scores[k]);
  g->SetTexts("26", "0", "Game 1", "Game 10");

  MWinColour* col = w->AddColour("Colour", MWIN_TEXBUT_NONE, nullptr, 10, 260, 290, 70);
  col->Set(0.2f, 0.6f, 0.35f, 0);

  Label(w, "Range", 320, 250, 80);
  MWinButton* range = w->AddButton("Range", MWIN_BT_RANGE, MWIN_TEXBUT_DEFAULT, "Points", 380, 250, 220, 26);
  Dress(range, 0.5f);
  range->RangeSetLimits(0, 100, 10);
  range->RangeSetRange(20, 65, 0, 0);
  range->RangeSetAutoText(1, 1, 1);
  MWinButton* pie = w->AddButton("Pie", MWIN_BT_PIE, MWIN_TEXBUT_NONE, "", 460, 290, 100, 100);
  pie->PieSetValuesFloat(0.3f, 1);
  Label(w, "Pie", 380, 330, 60);

  Shot s = Draw("table_graph");
  EXPECT_GT(s.Light(*t->GetActualArea()), 300) << "table texts";
  EXPECT_GT(s.Painted(*g->GetActualArea()), 4000) << "bars";
  Dimension strips = *col->GetActualArea();
  EXPECT_GT(s.Painted(strips), strips.width * strips.height * 0.7f);
  EXPECT_GT(s.Painted(*pie->GetActualArea()), 5000);
}

void PopupCB(MWin*, signed char, void*) {}

TEST_F(MWinGalleryTest, EveryPopupKind) {
  MWinWindow* w = Window("Table", 20, 40, 600, 420);
  MWinButton* back = w->AddButton("Back", MWIN_BT_STATIC, MWIN_TEXBUT_NONE, "The game behind the popup", 20, 20,
                                  560, 30);
  Dress(back);
  char name[32] = "Ada";
  int sel = 2;
  struct Kind {
    const char* name;
    std::function<char()> show;
  };
  const Kind kinds[] = {
      {"message", [&] { return mwin_->PopupMessage("Scores", "You took the Queen of Spades: 13 points.", PopupCB,
                                                   nullptr); }},
      {"error", [&] { return mwin_->PopupErrorMessage(nullptr, "The saved game could not be read.", PopupCB,
                                                      nullptr); }},
      {"ok_cancel", [&] { return mwin_->PopupOkCancel("New game", "Start a new game? The current game will be lost.",
                                                      PopupCB, nullptr); }},
      {"yes_no", [&] { return mwin_->PopupYesNo(nullptr, "Pass these three cards?", PopupCB, nullptr); }},
      {"yes_no_cancel", [&] { return mwin_->PopupYesNoCancel("Quit", "Save the game before quitting?", PopupCB,
                                                             nullptr); }},
      {"yes_no_cancel_extra", [&] { return mwin_->PopupYesNoCancelExtra("Deck", "Use the new deck for all players?",
                                                                        PopupCB, nullptr); }},
      {"get_text", [&] { return mwin_->PopupGetText("New player", "Type the player's name:", name, sizeof(name),
                                                    PopupCB, nullptr); }},
      {"panel", [&] { return mwin_->PopupPanel("Opponent", "Choose a computer player:", 10, 5, 240, 120, TreeCB, 1,
                                               &sel, nullptr, PopupCB, nullptr); }},
      {"script", [&] { return mwin_->PopupScript("Rules", nullptr,
                                                 "<1>Passing\nEach player passes three cards before the first "
                                                 "trick.\n>2>The two of clubs leads.",
                                                 MWIN_TEXBUT_DEFAULT, 320, 110, 1, 0, 0, PopupCB, nullptr); }},
      {"notice", [&] { return mwin_->PopupNotice(nullptr, "Connecting to the lobby..."); }},
  };
  for (const Kind& k : kinds) {
    ASSERT_EQ(k.show(), 1) << k.name;
    MWinWindow* pw = mwin_->PopupGetWindow();
    ASSERT_NE(pw, nullptr);
    Shot s = Draw(k.name);
    Dimension a = *pw->GetActualArea();
    EXPECT_GT(s.Painted(a), a.width * a.height * 0.8f) << k.name;
    EXPECT_GT(s.Light(a), 60) << k.name << ": readable text";
    // Every button lies inside the popup, none overlapping another.
    std::vector<Dimension> buttons;
    for (const char* id : {"OK", "NO", "CANCEL", "EXTRA"}) {
      MWinButton* b = mwin_->PopupGetButton(id);
      if (!b) continue;
      Dimension d = *b->GetActualArea();
      EXPECT_GE(d.x, a.x) << k.name << " " << id;
      EXPECT_LE(d.x + d.width, a.x + a.width) << k.name << " " << id;
      EXPECT_LE(d.y + d.height, a.y + a.height) << k.name << " " << id;
      EXPECT_GT(s.Light(d), 10) << k.name << " " << id << " label";
      for (const Dimension& o : buttons) EXPECT_TRUE(d.x >= o.x + o.width || o.x >= d.x + d.width) << k.name;
      buttons.push_back(d);
    }
    MWinButton* msg = mwin_->PopupGetButton("MSG");
    if (msg && !buttons.empty()) {
      EXPECT_LE(msg->GetActualArea()->y + msg->GetActualArea()->height, buttons[0].y + 1) << k.name;
    }
    mwin_->PopupTurnOff();
  }
}

}  // namespace
