// The table's pictures on a real context (Mesa under Xvfb): each table effect
// drawn over a table in play, read back and saved as
// build/screenshots/effect_<name>.png, and the effects' timing and option
// rules. The table runs its real server, clients and scripts.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "CardGroup.h"
#include "Cameras.h"
#include "EngDevice.h"
#include "EngGLTestWindow.h"
#include "EngMainClock.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"
#include "EngWindow.h"
#include "EngFont.h"
#include "Effects2.h"
#include "GameMisc.h"
#include "Hearts.h"
#include "HeartsLook.h"
#include "Playing.h"
#include "ScoresClass.h"
#include "Scripts.h"

namespace {

const int kW = 640, kH = 480;

struct Shot {
  std::vector<unsigned char> rgba;  // top row first
  int Differing(const Shot& o, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        if (std::abs(rgba[i] - o.rgba[i]) + std::abs(rgba[i + 1] - o.rgba[i + 1]) +
                std::abs(rgba[i + 2] - o.rgba[i + 2]) > 30) {
          n++;
        }
      }
    }
    return n;
  }
};

Shot ReadBack() {
  std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  Shot s;
  s.rgba.resize(raw.size());
  for (int y = 0; y < kH; y++) memcpy(&s.rgba[static_cast<size_t>(y) * kW * 4], &raw[static_cast<size_t>(kH - 1 - y) * kW * 4], kW * 4);
  return s;
}

void Save(const Shot& s, const std::string& name) {
  const std::string dir = TestResourceDir() + "/../../screenshots";
  mkdir(dir.c_str(), 0755);
  const std::string out = dir + "/" + name + ".png";
  EXPECT_NE(stbi_write_png(out.c_str(), kW, kH, 4, s.rgba.data(), kW * 4), 0) << out;
}

class Host : public HeartsTableHost, public Effects2Host, public ScoresHost, public GameMiscHost {
 public:
  Host() {
    PlatformVarsLoadFromFile(&pv, "PVars.json");
    PlatformVarsFinalAdjustments(&pv, 0);
  }
  const PlatformVars* GetPlatformVars() override { return &pv; }
  int GetEffectsOption() override { return option; }
  void PlayEffectSound(int slot) override { sounds.push_back(slot); }
  void MovementOccurred() override {}
  // The score views.
  void ShowScores() override {
    if (scores) {
      scores->UpdateScores();
      scores->MainShow();
    }
  }
  void HideScores() override {
    if (scores) scores->MainHide();
  }
  char AreScoresShown() override { return scores ? scores->MainAreShown() : 0; }
  void GetOptions(GameTableUserOptions* out) override {
    GameGetTableUserOptions(nullptr, out);
    out->scores_always_shown = always;
    out->hide_menu = hide_menu;
    out->show_time = out->show_clock = 1;
  }
  // The corners.
  int GetStage() override { return 3; }
  const char* GetTimeStr() override { return "1:02:05"; }
  void UpdateScores() override { layouts++; }
  void SetScoresAlwaysShown(char on) override { always = on; }
  float GetCornerFade() override { return 1.0f; }
  EngFont* GetFont() override { return font; }
  char IsNetworkGame() override { return network; }

  PlatformVars pv;
  char network = 0;
  int option = 0;
  std::vector<int> sounds;
  ScoresClass* scores = nullptr;
  EngFont* font = nullptr;
  char always = 0;
  char hide_menu = 0;
  int layouts = 0;
};

class TableDraw : public EngGLTestWindow {
 protected:
  static void SetUpTestSuite() {
    EngGLTestWindow::SetUpTestSuite();
    ScriptsSetupLua();
  }
  static void TearDownTestSuite() {
    ScriptsExitLua();
    EngGLTestWindow::TearDownTestSuite();
  }
  void SetUp() override {
    EngGLTestWindow::SetUp();
    ASSERT_NE(getcwd(old_dir_, sizeof(old_dir_)), nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    eng_main_current_time = 1000.0;
    srand(5);
    host_.reset(new Host());
    CamerasSetDefaultOptions(&cam_options_, -1);
    current_camera_ = 1;
    cameras_.reset(new Cameras(&cam_options_, &current_camera_));
    table_.reset(new Hearts(host_.get()));
    for (int s = 0; s < 5; s++) table_->SetScriptFolder(s, ".");
    effects_.reset(new Effects2(host_.get()));
  }
  void TearDown() override {
    host_->scores = nullptr;
    scores_.reset();
    effects_.reset();
    table_.reset();
    ASSERT_EQ(chdir(old_dir_), 0);
  }
  // A table of four in play, seen through the default camera. With a local
  // seat the table is only set up: the test plays it on.
  void StartTable(int seats = 4, int local_seat = -1) {
    eng_main_device->ForceClearDepthBuffer();
    eng_main_device->UseDepthBuffer(0);
    eng_main_device->SetPerspectiveNearAndFarPlanes(0.1f, 200.0f, 1);
    cameras_->SetView(-1);
    ASSERT_TRUE(table_->CreateGraphics());
    ASSERT_TRUE(effects_->CreateGraphics());
    HeartsTableSetup setup;
    memset(&setup, 0, sizeof(setup));
    RulesSetDefaultRules(&setup.rules);
    PlayersSetDefaultSettings(&setup.players);
    setup.players.num_seats = static_cast<EngUInt8>(seats);
    strcpy(setup.local_name, "Tester");
    setup.local_seat = local_seat;
    table_->SetSetup(setup);
    ASSERT_TRUE(table_->SetupNewGame(HEARTS_GAME_LOCAL));
    table_->SetupCardGroups();
    if (local_seat >= 0) return;
    for (int i = 0; i < 4000 && !(table_->GetMainState() == TABLE_MS_PLAYING && table_->GetVars()->pv.num_tricks >= 2 &&
                                 !table_->IsAnyMoving());
         i++) {
      eng_main_current_time += 0.05;
      table_->Tick();
    }
    ASSERT_EQ(table_->GetMainState(), TABLE_MS_PLAYING);
  }
  // The table in play with its score table drawn in the program's font.
  void StartTableWithScoreTable() {
    ASSERT_TRUE(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_));
    host_->font = &font_;
    scores_.reset(new ScoresClass(table_.get(), host_.get()));
    host_->scores = scores_.get();
    ASSERT_TRUE(scores_->CreateGraphics());
    StartTable();
  }
  Shot Draw(bool with_effects) {
    eng_main_device->BeginRendering();
    eng_main_device->ClearScreen();
    table_->RenderBoard();
    table_->RenderCards();
    if (with_effects) effects_->Render();
    if (scores_) scores_->Render();
    glFinish();
    Shot s = ReadBack();
    eng_main_device->EndRendering();
    return s;
  }
  // The screen point of a table point.
  static Vector2d OnScreen(const Vector3d& p) {
    Vector2d at = {0, 0};
    eng_main_device->Convert3DPointTo2D(&p, &at, 0);
    return at;
  }

  char old_dir_[1024];
  std::unique_ptr<Host> host_;
  CameraOptionsNew cam_options_;
  EngInt16 current_camera_ = 1;
  std::unique_ptr<Cameras> cameras_;
  std::unique_ptr<Hearts> table_;
  std::unique_ptr<Effects2> effects_;
  std::unique_ptr<ScoresClass> scores_;
  EngFont font_;
};

// Each effect at a moment of its run changes the picture around its place;
// the frames are saved for a look.
TEST_F(TableDraw, EachEffectShows) {
  StartTable();
  const Shot plain = Draw(false);
  Save(plain, "effect_none");
  const Vector3d centre = {0.0f, 4.0f, 0.3f};
  struct Case {
    const char* name;
    int kind;
    int frames;     // ticks after turning on
    int min_pixels; // pixels changed near the place (the badge is small)
  } cases[] = {
      {"broken_heart", EFFECT_BROKEN, 40, 150},
      {"black_lady", EFFECT_BLACK_LADY, 20, 300},
      {"bonus", EFFECT_BONUS, 45, 40},
      {"moon", EFFECT_MOON, 150, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.kind) {
      case EFFECT_BROKEN: effects_->TurnOnBrokenEffect(&centre); break;
      case EFFECT_BLACK_LADY: effects_->TurnOnBlackLadyEffect(&centre, 20.0f); break;
      case EFFECT_BONUS: effects_->TurnOnBonusEffect(&centre); break;
      default: effects_->TurnOnMoonEffect(&centre); break;
    }
    for (int i = 0; i < c.frames; i++) effects_->Tick();
    const Shot shot = Draw(true);
    Save(shot, std::string("effect_") + c.name);
    // Frames of the same table without effects are alike: what differs is the effect.
    const Vector2d at = OnScreen(centre);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    ASSERT_GT(x, 60);
    ASSERT_LT(x, kW - 60);
    EXPECT_GT(shot.Differing(plain, x - 60, std::max(0, y - 60), x + 60, std::min(kH, y + 60)), c.min_pixels);
    // Nothing changes far from the effect but the moon, which covers the table.
    if (c.kind != EFFECT_MOON) {
      EXPECT_EQ(shot.Differing(plain, 0, 0, 60, 60), 0);
    }
    // Run it out.
    for (int i = 0; i < 400; i++) effects_->Tick();
    EXPECT_FALSE(effects_->Get(c.kind).on);
  }
  EXPECT_EQ(host_->sounds, (std::vector<int>{17, 18, 19, 20}));
}

// The option: 0 both, 1 picture only, 2 sound only, 3 neither; a second call
// restarts a running effect at its new place.
TEST_F(TableDraw, OptionsAndRestart) {
  const Vector3d a = {1, 2, 0}, b = {-3, 4, 0};
  struct Case {
    int option;
    bool picture;
    bool sound;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    effects_.reset(new Effects2(host_.get()));
    host_->option = c.option;
    host_->sounds.clear();
    effects_->TurnOnBrokenEffect(&a);
    EXPECT_EQ(effects_->Get(EFFECT_BROKEN).on, c.picture);
    EXPECT_EQ(host_->sounds.size(), c.sound ? 1u : 0u);
  }
  host_->option = 0;
  effects_.reset(new Effects2(host_.get()));
  effects_->TurnOnBrokenEffect(&a);
  for (int i = 0; i < 30; i++) effects_->Tick();
  EXPECT_NEAR(effects_->Get(EFFECT_BROKEN).progress, 1.0f, 1e-3);
  effects_->TurnOnBrokenEffect(&b);
  EXPECT_EQ(effects_->Get(EFFECT_BROKEN).progress, 0.0f);
  EXPECT_EQ(effects_->Get(EFFECT_BROKEN).pos.x, -3.0f);
  // The broken heart lasts 1 s, the queen and the badge about 1.33 s, the moon 5 s.
  const int kinds[] = {EFFECT_BROKEN, EFFECT_BLACK_LADY, EFFECT_BONUS, EFFECT_MOON};
  const int frames[] = {60, 80, 80, 300};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    effects_.reset(new Effects2(host_.get()));
    switch (kinds[k]) {
      case EFFECT_BROKEN: effects_->TurnOnBrokenEffect(nullptr); break;
      case EFFECT_BLACK_LADY: effects_->TurnOnBlackLadyEffect(nullptr, 0); break;
      case EFFECT_BONUS: effects_->TurnOnBonusEffect(nullptr); break;
      default: effects_->TurnOnMoonEffect(nullptr); break;
    }
    for (int i = 0; i < frames[k] - 2; i++) effects_->Tick();
    EXPECT_TRUE(effects_->Get(kinds[k]).on);
    for (int i = 0; i < 3; i++) effects_->Tick();
    EXPECT_FALSE(effects_->Get(kinds[k]).on);
  }
}

// The score table at the end of the first hand: the background, a row for
// the hand, the totals and the prompt, players ranked by total; the small box
// in the corner when the scores are always shown.
TEST_F(TableDraw, ScoreTableAfterAHand) {
  ASSERT_NO_FATAL_FAILURE(StartTableWithScoreTable());
  for (int i = 0; i < 20000 && table_->GetState()->play.end_state != END_WAIT_FOR_USER_CLICK; i++) {
    eng_main_current_time += 0.05;
    table_->Tick();
    scores_->Tick();
  }
  ASSERT_EQ(table_->GetState()->play.end_state, END_WAIT_FOR_USER_CLICK);
  for (int i = 0; i < 40; i++) scores_->Tick();
  EXPECT_EQ(scores_->GetMainFade(), 1.0f);
  EXPECT_EQ(scores_->GetPromptAlpha(), 1.0f);
  EXPECT_STREQ(scores_->GetPrompt(), "Click to continue");
  const GameServerVars* v = table_->GetVars();
  ASSERT_EQ(scores_->GetNumRanked(), 4);
  for (int r = 1; r < 4; r++) {
    const int earlier = v->players[scores_->GetRanked(r - 1).seat].total_score;
    const int later = v->players[scores_->GetRanked(r).seat].total_score;
    EXPECT_LE(earlier, later);
  }
  const Shot shot = Draw(false);
  Save(shot, "scores_after_hand");
  scores_->MainHide();
  for (int i = 0; i < 60; i++) scores_->Tick();
  EXPECT_FALSE(scores_->MainAreShown());
  const Shot plain = Draw(false);
  const Dimension& a = scores_->GetMainArea();
  EXPECT_GT(shot.Differing(plain, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.x + a.width),
                           static_cast<int>(a.y + a.height)),
            static_cast<int>(a.width * a.height / 4));

  // The small box, always shown: flush right with four players.
  scores_->ToggeleInGameScoresShownAlways(1);
  EXPECT_TRUE(scores_->InGameAreShown());
  const Dimension& box = scores_->GetSmallBox();
  EXPECT_FLOAT_EQ(box.x + box.width, 640.0f);
  const Shot boxed = Draw(false);
  Save(boxed, "scores_small_box");
  EXPECT_GT(boxed.Differing(plain, static_cast<int>(box.x), static_cast<int>(box.y), 639,
                            static_cast<int>(box.y + box.height)),
            100);
  // The prompt goes after 3 s; the table stays until hidden.
  scores_->MainShow();
  for (int i = 0; i < 60; i++) scores_->Tick();
  eng_main_current_time += 3.1;
  for (int i = 0; i < 40; i++) scores_->Tick();
  EXPECT_EQ(scores_->GetPromptAlpha(), 0.0f);
  EXPECT_EQ(scores_->GetMainFade(), 1.0f);
}

// Every text of the score table and of the small box reads at 4.5:1 at
// least on what lies under it (the box over a white card, the worst case),
// measured against the same frame drawn without its texts; the box has its
// headings. While the table fades in, its numbers show only on its panel
// once opaque, never over the won cards under it.
TEST_F(TableDraw, ScoreTextsReadAndShowOnlyOnTheOpaquePanel) {
  ASSERT_NO_FATAL_FAILURE(StartTableWithScoreTable());
  for (int i = 0; i < 20000 && table_->GetState()->play.end_state != END_WAIT_FOR_USER_CLICK; i++) {
    eng_main_current_time += 0.05;
    table_->Tick();
  }
  ASSERT_EQ(table_->GetState()->play.end_state, END_WAIT_FOR_USER_CLICK);
  auto bare = [&](const std::function<Shot()>& draw) {
    host_->font = nullptr;
    const Shot s = draw();
    host_->font = &font_;
    return s;
  };
  auto table = [&] { return Draw(false); };
  scores_->MainShow();
  std::vector<Shot> with, without;
  for (int i = 0; i < 40 && (with.empty() || scores_->GetMainFade() < 1.0f); i++) {
    with.push_back(table());
    without.push_back(bare(table));
    scores_->Tick();
  }
  const Shot panel = bare(table);
  const Shot shown = table();
  Save(shown, "scores_texts_read");
  const Dimension& a = scores_->GetMainArea();
  const int x0 = static_cast<int>(a.x), y0 = static_cast<int>(a.y);
  const int x1 = static_cast<int>(a.x + a.width), y1 = static_cast<int>(a.y + a.height);
  int steps_with_texts = 0;
  for (size_t i = 0; i < with.size(); i++) {
    if (with[i].Differing(without[i], x0, y0, x1, y1) == 0) continue;
    steps_with_texts++;
    EXPECT_EQ(without[i].Differing(panel, x0, y0, x1, y1), 0) << "step " << i << " of the fade";
  }
  EXPECT_GT(steps_with_texts, 5);
  const int n = scores_->GetNumRanked();
  ScoresShownRow rows[16];
  const int lines = scores_->GetShownRows(rows, 16) + 2;
  for (int column = 0; column <= n; column++) {
    for (int line : {0, 1, lines - 1}) {
      Dimension cell;
      ASSERT_TRUE(scores_->GetTableCell(column, line, &cell));
      EXPECT_GE(TestTextContrast(shown.rgba, panel.rgba, kW, static_cast<int>(cell.x), static_cast<int>(cell.y),
                                 static_cast<int>(cell.x + cell.width), static_cast<int>(cell.y + cell.height)),
                4.5)
          << "table column " << column << " line " << line;
    }
  }

  // The small box over white.
  scores_->MainHide();
  for (int i = 0; i < 60; i++) scores_->Tick();
  scores_->ToggeleInGameScoresShownAlways(1);
  auto box = [&] {
    eng_main_device->BeginRendering();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scores_->Render();
    glFinish();
    Shot s = ReadBack();
    eng_main_device->EndRendering();
    return s;
  };
  const Shot boxed = box();
  const Shot empty_box = bare(box);
  Save(boxed, "scores_small_box_read");
  for (int column = 0; column < 3; column++) {
    for (int line = 0; line <= n; line++) {
      Dimension cell;
      ASSERT_TRUE(scores_->GetSmallBoxCell(column, line, &cell));
      EXPECT_GE(TestTextContrast(boxed.rgba, empty_box.rgba, kW, static_cast<int>(cell.x), static_cast<int>(cell.y),
                                 static_cast<int>(cell.x + cell.width), static_cast<int>(cell.y + cell.height)),
                4.5)
          << "box column " << column << " line " << line;
    }
  }
}

// A long game's score table: during the game the last ten hands show; at
// the final score every hand can be scrolled to. No hand row ever stands on
// the header or on the totals, also half way through a scroll.
TEST_F(TableDraw, ScoreTableOfALongGameShowsEveryHand) {
  ASSERT_NO_FATAL_FAILURE(StartTableWithScoreTable());
  // The client's copy of the server state as after 12 hands.
  GameServerVars* v = const_cast<GameServerVars*>(table_->GetVars());
  const int hands = 12;
  v->history_count = hands;
  v->hands_played = hands;
  for (int s = 0; s < v->num_players; s++) {
    v->players[s].total_score = 0;
    for (int h = 0; h < hands; h++) {
      v->players[s].hand_scores[h] = static_cast<EngInt16>((h * h + h * 5 + s * 7) % 17);
      v->players[s].total_score += v->players[s].hand_scores[h];
    }
  }
  v->main_state = GS_MS_HAND_DONE;
  table_->GetState()->play.end_state = END_WAIT_FOR_USER_CLICK;
  scores_->UpdateScores();
  scores_->MainShow();
  for (int i = 0; i < 60; i++) scores_->Tick();
  const Dimension band = scores_->GetRowsBand();
  ScoresShownRow rows[16];
  auto check_rows = [&](int n, int first_row, const char* when) {
    EXPECT_EQ(n, 10) << when;
    if (n > 0) {
      EXPECT_EQ(rows[0].row, first_row) << when;
    }
    for (int i = 0; i < n; i++) {
      EXPECT_GE(rows[i].y, band.y - 0.01f) << when << " row " << rows[i].row;
      EXPECT_LE(rows[i].y + 21.0f, band.y + band.height + 0.01f) << when << " row " << rows[i].row;
    }
  };
  // In play: hands 3 to 12, nothing scrolls.
  EXPECT_FALSE(scores_->GetScroller()->on);
  check_rows(scores_->GetShownRows(rows, 16), 2, "in play");
  const Shot in_play = Draw(false);
  Save(in_play, "scores_long_game_in_play");

  // The final score: hands 3 to 12 first, the wheel reaches hands 1 and 2.
  v->game_over = 1;
  v->main_state = GS_MS_GAME_OVER;
  scores_->UpdateScores();
  scores_->MainShow();
  for (int i = 0; i < 60; i++) scores_->Tick();
  ASSERT_TRUE(scores_->GetScroller()->on);
  check_rows(scores_->GetShownRows(rows, 16), 2, "final score");
  const Shot last_hands = Draw(false);
  Save(last_hands, "scores_long_game_over");
  EXPECT_STREQ(scores_->GetPrompt(), "Press Escape to end the game");
  // A network game goes back to its room by itself.
  host_->network = 1;
  EXPECT_STREQ(scores_->GetPrompt(), "Continuing shortly ...");
  host_->network = 0;
  // Half a row up: eleven rows touch the band, cut at its edges.
  scores_->GetScroller()->pos[1] = 1.5f;
  const int half = scores_->GetShownRows(rows, 16);
  EXPECT_EQ(half, 11);
  EXPECT_EQ(rows[0].row, 1);
  const Shot scrolling = Draw(false);
  Save(scrolling, "scores_long_game_scrolling");
  EXPECT_EQ(scores_->HandleInput(4, 5, 0), 1) << "the wheel scrolls the final score";
  check_rows(scores_->GetShownRows(rows, 16), 0, "scrolled to the top");
  const Shot first_hands = Draw(false);
  Save(first_hands, "scores_long_game_first_hands");
  EXPECT_GT(first_hands.Differing(last_hands, static_cast<int>(band.x), static_cast<int>(band.y),
                                  static_cast<int>(band.x + band.width), static_cast<int>(band.y + band.height)),
            200)
      << "other hands in the band";
  // The header and the totals stay as they were, whatever the scroll.
  const Dimension& a = scores_->GetMainArea();
  for (const Shot* shot : {&first_hands, &scrolling}) {
    EXPECT_EQ(shot->Differing(last_hands, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.x + a.width),
                              static_cast<int>(band.y)),
              0)
        << "the header";
    EXPECT_EQ(shot->Differing(last_hands, static_cast<int>(a.x), static_cast<int>(band.y + band.height + 1),
                              static_cast<int>(a.x + a.width), static_cast<int>(a.y + a.height)),
              0)
        << "the totals";
  }
}

// A score table shown again before the last one had faded out brings its
// prompt for its own three seconds.
TEST_F(TableDraw, ScoreTablePromptComesEachTimeTheTableShows) {
  scores_.reset(new ScoresClass(table_.get(), host_.get()));
  host_->scores = scores_.get();
  StartTable();
  scores_->UpdateScores();
  scores_->MainShow();
  for (int i = 0; i < 60; i++) scores_->Tick();
  eng_main_current_time += 3.1;
  for (int i = 0; i < 40; i++) scores_->Tick();
  EXPECT_EQ(scores_->GetPromptAlpha(), 0.0f);
  scores_->MainHide();
  for (int i = 0; i < 10; i++) scores_->Tick();
  ASSERT_GT(scores_->GetMainFade(), 0.0f) << "still fading out";
  scores_->MainShow();
  for (int i = 0; i < 60; i++) scores_->Tick();
  EXPECT_EQ(scores_->GetPromptAlpha(), 1.0f);
  eng_main_current_time += 2.0;
  for (int i = 0; i < 10; i++) scores_->Tick();
  EXPECT_EQ(scores_->GetPromptAlpha(), 1.0f) << "for three seconds";
}

// The four corners drawn over the table: "Menu", "Scores", the game time
// and the clock, each a button frame with its text.
TEST_F(TableDraw, CornersShowMenuScoresTimeAndClock) {
  ASSERT_TRUE(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_));
  host_->font = &font_;
  StartTable();
  const Shot plain = Draw(false);
  GameMisc misc(host_.get());
  ASSERT_TRUE(misc.CreateGraphics());
  misc.MouseMoved(10, 10);  // over "Menu"
  eng_main_device->BeginRendering();
  eng_main_device->ClearScreen();
  table_->RenderBoard();
  table_->RenderCards();
  misc.RenderScoreAndTime();
  glFinish();
  const Shot shot = ReadBack();
  eng_main_device->EndRendering();
  Save(shot, "corners");
  for (int c = 0; c < GAME_MISC_NUM_CORNERS; c++) {
    SCOPED_TRACE(c);
    const Dimension& d = misc.GetCorner(c);
    EXPECT_GT(shot.Differing(plain, static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.x + d.width),
                             static_cast<int>(d.y + d.height)),
              static_cast<int>(d.width * d.height / 3));
  }
  misc.DestroyGraphics();
}

// With auto-hide on, corners turned on stay at least 2 s after the pointer
// leaves; they then fade out at 1 per second and come back at 2 per second.
TEST_F(TableDraw, AutoHiddenCornersHoldTwoSeconds) {
  host_->hide_menu = 1;
  GameMisc misc(host_.get());
  misc.TurnOffMenuButton(1);
  EXPECT_FALSE(misc.IsMenuButtonOn());
  for (int i = 0; i < 61; i++) misc.Tick(0);
  EXPECT_EQ(misc.GetFade(), 0.0f);
  misc.TurnOnMenuButton(0);
  for (int i = 0; i < 31; i++) misc.Tick(0);
  EXPECT_EQ(misc.GetFade(), 1.0f) << "in 0.5 s";
  eng_main_current_time += 0.5;
  misc.TurnOffMenuButton(0);  // left within 2 s: 2 s more
  EXPECT_TRUE(misc.IsMenuButtonOn());
  eng_main_current_time += 1.9;
  misc.Tick(0);
  EXPECT_TRUE(misc.IsMenuButtonOn());
  eng_main_current_time += 0.2;
  misc.Tick(0);
  EXPECT_FALSE(misc.IsMenuButtonOn());
  EXPECT_GT(host_->layouts, 0) << "the score box follows the corners";
  // Without auto-hide the corners always stay.
  host_->hide_menu = 0;
  misc.TurnOffMenuButton(1);
  EXPECT_TRUE(misc.IsMenuButtonOn());
  EXPECT_EQ(misc.GetFade(), 1.0f);
}

}  // namespace

namespace {

// The local player's picture stands left of its name plate, at the right
// end of the local hand: the dealt hand leaves it room, at four seats and at
// three. The plates' pictures are square on the screen in any window.
TEST_F(TableDraw, TheOwnPictureOnItsPlateCoversNoCardOfTheLocalHand) {
  for (int seats : {4, 3}) {
    SCOPED_TRACE(seats);
    table_.reset(new Hearts(host_.get()));
    for (int s = 0; s < 5; s++) table_->SetScriptFolder(s, ".");
    ASSERT_NO_FATAL_FAILURE(StartTable(seats, 0));
    CardGroup* hand = table_->GetCardGroup(0, HEARTS_HAND);
    const int cards = seats == 4 ? 13 : 17;
    for (int i = 0; i < 4000 && !(hand->GetNumCards() == cards && !table_->IsAnyMoving()); i++) {
      eng_main_current_time += 0.05;
      table_->Tick();
    }
    ASSERT_EQ(hand->GetNumCards(), cards);
    Dimension pic;
    ASSERT_TRUE(table_->GetPlatePictureArea(0, &pic));
    // Each card's corners on the screen, against the picture's square.
    float right = -1e9f;
    for (int i = 0; i < cards; i++) {
      Vector2d c[4];
      ASSERT_TRUE(hand->GetCard(i)->GetCornerPoints(&c[0], &c[1], &c[2], &c[3]));
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (const Vector2d& t : c) {
        const Vector3d p = {t.x, t.y, 0.0f};
        Vector2d at;
        ASSERT_TRUE(eng_main_device->Convert3DPointTo2D(&p, &at, 1));
        x0 = std::min(x0, at.x);
        x1 = std::max(x1, at.x);
        y0 = std::min(y0, at.y);
        y1 = std::max(y1, at.y);
      }
      right = std::max(right, x1);
      const bool apart = x1 <= pic.x || x0 >= pic.x + pic.width || y1 <= pic.y || y0 >= pic.y + pic.height;
      EXPECT_TRUE(apart) << "card " << i << " (" << x0 << ".." << x1 << ", " << y0 << ".." << y1
                         << ") under the picture at " << pic.x << "," << pic.y;
    }
    EXPECT_LT(right, pic.x) << "the hand reaches past the picture's left edge";
  }
  // In a wide window (1280 x 720) every plate's picture is square on the
  // screen, not stretched.
  const float ratios[4] = {eng_main_window_x_ratio, eng_main_window_y_ratio, eng_main_window_x_ratio_inv,
                           eng_main_window_y_ratio_inv};
  eng_main_window_x_ratio = 2.0f;
  eng_main_window_y_ratio = 1.5f;
  eng_main_window_x_ratio_inv = 0.5f;
  eng_main_window_y_ratio_inv = 1.0f / 1.5f;
  for (int seat = 0; seat < 3; seat++) {
    Dimension a;
    ASSERT_TRUE(table_->GetPlatePictureArea(seat, &a));
    EXPECT_NEAR(a.width * eng_main_window_x_ratio, a.height * eng_main_window_y_ratio, 0.01f) << "seat " << seat;
  }
  eng_main_window_x_ratio = ratios[0];
  eng_main_window_y_ratio = ratios[1];
  eng_main_window_x_ratio_inv = ratios[2];
  eng_main_window_y_ratio_inv = ratios[3];
}

}  // namespace
