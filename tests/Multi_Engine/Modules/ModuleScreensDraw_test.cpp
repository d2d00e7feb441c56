// The Boards page, the board editor, the Cameras and Lights pages and the file
// browser drawn in the game's look on a real context (Mesa under Xvfb), each
// with the live table preview in its frame. Each frame is checked and saved as
// build/screenshots/screen_<name>.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "EngGLTestWindow.h"
#include "CamerasCC.h"
#include "EngFont.h"
#include "EngLanguages.h"
#include "EngLights.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "HeartsLook.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFonts.h"
#include "Modules.h"
#include "PrefFolder.h"
#include "Sets.h"
#include "SetsCC.h"
#include "SetsEditCC.h"

namespace {

// Draws the real pages into a test window and checks single pixels to see where the live preview
// landed. The fixture loads fonts, texts, textures and lights, then builds a Sets object that the
// pages edit and RenderBoard draws. RenderBoard is reached as a plain hook, so it finds that
// object through this global. Draw paints a backdrop of known colour, the toolkit and the preview
// in that order. The checks then tell preview from backdrop by colour, and Save writes the frame
// out as a picture.
Sets* g_sets = nullptr;
// One view shared by RenderBoard and the Cameras test, which copies it into each of its cameras.
CameraSetting g_view = {0.0f, -1.1486f, 12.14954f, 0.0f, 38.31782f, 85.30841f, 30.0f, 1.2584f};

char InMenus(void*) { return 2; }

// The game's board-only drawing: the background picture (or colour) and the
// table through the view camera, inside the current viewport.
void RenderBoard(void*) {
  // The global is null outside the span between SetUp and TearDown, and there is nothing to draw
  // then.
  if (!g_sets) return;
  const SetDesktop* s = g_sets->GetCurrentSetDesktop();
  EngDeviceViewport* vp = eng_main_device->GetCurrentViewport();
  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport and obeys only the scissor box, so without it the clear would
  // wipe the whole window. OpenGL counts y from the bottom while the viewport here counts from the
  // top: in a 480-high window, y 24 with height 100 becomes 480 - 24 - 100 = 356.
  glScissor(vp->x, eng_main_window_height - vp->y - vp->height, vp->width, vp->height);
  glClearColor(s->bg_col1[0], s->bg_col1[1], s->bg_col1[2], 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Type 0 keeps the plain colour from the clear. A picture is drawn only if its texture exists
  // and loaded properly.
  if (s->bg_type != 0 && g_sets->GetBackgroundTexture() && g_sets->GetBackgroundTexture()->IsOk()) {
    eng_main_device->PrepareFor2D(1);
    g_sets->GetBackgroundTexture()->PositionRatioedAndDraw(0, 0, 640, 480);
    // Ends the 2D setup, so that the perspective set next applies to the table.
    eng_main_device->RestoreAfter2D();
  }
  eng_main_device->SetPerspectiveFOV(g_view.fov, 0);
  eng_main_device->SetPerspectiveAspectRelative(g_view.aspect, 0);
  eng_main_device->SetPerspectiveNearAndFarPlanes(1, 1000, 1);
  // The y coordinate changes sign between the camera setting and the scene. The eye is then placed
  // relative to this target by side, distance and height.
  Vector3d target = {g_view.fx, -g_view.fy, g_view.fz};
  Vector3d eye = {g_view.fx - g_view.side, -g_view.fy - g_view.distance, g_view.fz + g_view.height};
  eng_main_device->SetupLookAtViewForOrientation(&eye, &target);
  eng_main_device->SetTransformMatrixIdentity();
  EngLightsSetupLights();
  eng_main_device->TurnOnLighting();
  g_sets->BoardRender();
  // Switched off again so that what is drawn after the table is not lit.
  eng_main_device->TurnOffLighting();
}

class ModuleScreensDrawTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    EngGLTestWindow::SetUp();
    ASSERT_TRUE(getcwd(old_cwd_, sizeof(old_cwd_)));
    // Resources such as "./Texts" are opened by relative path, so the working directory must be
    // the resource folder; TearDown restores the old one.
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    // Set before PrefFolderSetup, so that the preference folder is resolved inside the temporary
    // home and not the real one.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
    MakeDirs(home_ / "data/Fernhollow/Fernhollow Hearts/Boards");
    // Must exist before Sets is built below, which then lists it behind the built-in sets; the
    // editor test finds it at index 9.
    WriteFileBytes(home_ / "data/Fernhollow/Fernhollow Hearts/Boards/Evening Felt.brd",
                   "BG_TYPE: 1\r\nBG_STD_TEX: Leather\r\nBG_COL_1: 0.300 0.300 0.300\r\nBG_GRADIENT_TYPE: 1\r\n"
                   "TABLE_TYPE: 1\r\nTABLE_STD_TEX: Velvet 2\r\nTABLE_GRADIENT_TYPE: 0\r\nTABLE_SHAPE: 2\r\n"
                   "TABLE_LIT: 1\r\n");
    ASSERT_TRUE(EngLanguagesInit("./Texts", nullptr, 1));
    EngLanguagesInitAddCommonTextsPath();
    EngLanguagesInitFinished();
    ASSERT_EQ(HeartsMWinCreateFontApart(0, "VeraBd.ttf", &font_), 1);
    mwin_ = new MWin(nullptr);
    ASSERT_EQ(HeartsMWinSetupTexturesAndTexButs(mwin_), 1);
    // The toolkit gets a pointer to font_, so the font must live as long as mwin_. As a fixture
    // member it does.
    mwin_->GetFonts()->AddUserFontPointer("Main", &font_);
    ASSERT_EQ(HeartsMWinSetMWinSettings(mwin_), 1);
    ASSERT_EQ(mwin_->Startup(), 1);
    EngLightsInit();
    EngLightsSetDirectionalLightSystem();
    EngLightsSetOverallAmbientLightLevel(0.3f);
    EngLightsSetDirectionalLightColour(1, 1, 1);
    EngLightsSetDirectionalLightDirection(100, -100, 150);
    hooks_.game_state = InMenus;
    hooks_.render_board_only = RenderBoard;
    sets_ = new Sets(nullptr);
    g_sets = sets_;
    sets_->BoardSetTableDimensions(0, 0, 0, 75, 60, 1, 1);
  }
  void TearDown() override {
    // Cleared before the object is deleted, so RenderBoard can't reach a dead Sets.
    g_sets = nullptr;
    delete mwin_;
    delete sets_;
    EngLanguagesExit();
    ASSERT_EQ(chdir(old_cwd_), 0);
  }

  // Draws the menus' backdrop, the toolkit, then the page's preview.
  void Draw(MWinCollectionController* page) {
    eng_main_device->SetViewportFullScreen();
    // In bytes this is about 15, 23, 20, the colour that the pixel checks compare against.
    glClearColor(0.06f, 0.09f, 0.08f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mwin_->RenderMain();
    // The page is null for the file browser, which renders itself after this call.
    if (page) page->RenderCB(1);
    // The preview leaves its own smaller viewport behind, so the full screen is set again for
    // later drawing.
    eng_main_device->SetViewportFullScreen();
  }

  static void Save(const std::string& name) {
    std::vector<unsigned char> rgba(640 * 480 * 4), flipped(640 * 480 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // glReadPixels delivers the bottom row first while a PNG starts at the top, so picture row 0
    // is taken from row 479.
    for (int y = 0; y < 480; y++) {
      std::copy(rgba.begin() + (479 - y) * 640 * 4, rgba.begin() + (480 - y) * 640 * 4, flipped.begin() + y * 640 * 4);
    }
    // Blending can leave any alpha in the frame; 255 keeps the saved picture opaque.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::string folder = TestResourceDir() + "/../../screenshots";
    // The result is not checked, since the folder may already exist. A folder that can't be used
    // shows up as a failed write below.
    mkdir(folder.c_str(), 0755);
    EXPECT_NE(stbi_write_png((folder + "/screen_" + name + ".png").c_str(), 640, 480, 4, flipped.data(), 640 * 4), 0);
  }

  // The preview fills the frame's inner area and nothing outside the frame.
  void ExpectPreviewInFrame(MWinButton* frame, const char* what) {
    float x, y, w, h;
    frame->GetActualPos(&x, &y, &w, &h);
    Rgba inside = Pixel(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
    // The centre must differ clearly from the backdrop, by a tolerance of 8. The point 20 below
    // the frame must match it within 3, so a preview that spills over or lands too low fails.
    EXPECT_FALSE(Near(inside, 15, 23, 20, 8)) << what << " " << inside;
    Rgba below = Pixel(static_cast<int>(x + w / 2), static_cast<int>(y + h + 20));
    EXPECT_TRUE(Near(below, 15, 23, 20, 3)) << what << " nothing below the frame " << below;
  }

  TempDir home_;
  char old_cwd_[1024];
  EngFont font_;
  MWin* mwin_ = nullptr;
  Sets* sets_ = nullptr;
  ModuleGameHooks hooks_;
};

TEST_F(ModuleScreensDrawTest, BoardsPageAndBoardEditor) {
  EngUInt8 quality = 0;
  SetsCC page(sets_, &hooks_, &quality);
  EngUInt8 part = 1;
  char photos[512] = "";
  SetsEditCC editor(sets_, &page, &hooks_, &part, photos);
  // Page and editor need each other: the editor takes the page when it is built, and the page gets
  // the editor afterwards.
  page.SetEditor(&editor);
  editor.SetMWin(mwin_);
  *sets_->GetCurSetVarDesktop() = 0;
  ASSERT_NE(page.AddCollectionToDesktop(mwin_, nullptr), nullptr);
  page.StartingCB(nullptr);
  page.UpdateBoard();
  Draw(&page);
  Save("boards");
  ExpectPreviewInFrame(page.Control(sets_layout::RenderBg), "boards");

  // A frame high on the screen: the preview lands there, not mirrored below.
  page.Control(sets_layout::RenderBg)->SetOrigPos(330, 20, 290, 180);
  page.UpdateViewport();
  // The viewport starts 4 inside the frame, at 20 + 4.
  EXPECT_EQ(page.GetViewport()->y, 24);
  Draw(&page);
  EXPECT_FALSE(Near(Pixel(475, 110), 15, 23, 20, 8)) << Pixel(475, 110);
  EXPECT_TRUE(Near(Pixel(475, 370), 15, 23, 20, 3)) << "nothing at the mirrored place " << Pixel(475, 370);
  // Back to a lower frame, with the viewport updated to follow it.
  page.Control(sets_layout::RenderBg)->SetOrigPos(330, 105, 290, 270);
  page.UpdateViewport();

  // The player's own set, opened in the editor.
  page.Control(sets_layout::Set)->PanelSetPos(9, 1, 1);
  ASSERT_STREQ(sets_->GetSetName(9), "Evening Felt");
  page.UpdateBoard();
  page.EditCB();
  ASSERT_NE(editor.Control(sets_edit_layout::Which), nullptr);
  // The page is still the one asked to render while the editor is open, and the preview must
  // appear in the editor's frame.
  Draw(&page);
  Save("board_editor");
  ExpectPreviewInFrame(editor.Control(sets_edit_layout::RenderBg), "editor");
}

TEST_F(ModuleScreensDrawTest, CamerasAndLightsPages) {
  // Overwrites the current set in place, so the table has to be loaded again to match it.
  Sets::GetBuiltInSet(5, sets_->GetCurrentSetDesktop());
  sets_->BoardLoadTable();
  CameraOptionsNew cams;
  // With the same view in each camera, the picture does not depend on which one is current.
  for (int i = 0; i < USER_NUM_CAMERAS; i++) cams.cam[i] = g_view;
  EngInt16 current = 1;
  CamerasCC cameras(&cams, &current, &hooks_);
  cameras.WantXButtons(1);
  ASSERT_NE(cameras.AddCollectionToDesktop(mwin_, nullptr), nullptr);
  cameras.StartingCB(nullptr);
  Draw(&cameras);
  Save("cameras");
  ExpectPreviewInFrame(cameras.Control(cameras_layout::RenderBg), "cameras");
  // Takes the Cameras controls off the desktop and then drops the page's pointers to them. The
  // object itself stays, because the Lights page is built on it.
  mwin_->GetDesktop()->RemoveCollection("Cameras");
  cameras.RemoveVars();

  LightOptions lights;
  LightsSetDefaultOptions(&lights);
  LightsCC page(&lights, &cameras, &current, &hooks_);
  cameras.SetLightsPage(&page);
  ASSERT_NE(page.AddCollectionToDesktop(mwin_, nullptr), nullptr);
  page.StartingCB(nullptr);
  // The options are written directly and the choice is moved to the same entry, 4, before UpdateCB
  // is called by hand.
  lights.colour_set = 4;
  lights.red = 1;
  lights.green = 0.8f;
  lights.blue = 0.55f;
  page.Control(lights_layout::ColourSet)->ChoiceSetSel(4, 0);
  page.UpdateCB();
  Draw(&page);
  cameras.RenderCB(1);  // the Cameras page draws the Lights page's preview
  Save("lights");
  ExpectPreviewInFrame(page.Control(lights_layout::RenderBg), "lights");
}

TEST_F(ModuleScreensDrawTest, FileBrowserOverTheBoardEditor) {
  std::string pictures = home_ / "Pictures";
  MakeDirs(pictures + "/Holidays");
  MakeDirs(pictures + "/Scans");
  MakeDirs(home_ / "Desktop");
  for (const char* f : {"GreenFelt.jpg", "Wood3.jpg", "Stone3.jpg", "Sea.jpg"}) {
    // Copies of real pictures, so that the preview has something it can decode.
    WriteFileBytes(pictures + "/" + f, ReadFileBytes(TestResourceDir() + "/" + f));
  }
  // A file whose extension is not in the list passed to the chooser.
  WriteFileBytes(pictures + "/letter.txt", "x");
  GetFileWin chooser;
  const char* const exts[] = {"bmp", "jpg", "tga", "png", "gif"};
  ASSERT_EQ(chooser.StartGetFile(mwin_, "Choose a Table Picture", pictures.c_str(), 1, 0, nullptr, nullptr, exts, 5),
            1);
  MWinButton* files = chooser.GetController()->Control(get_file_layout::Files);
  // Looked up by name, because folders and other files share the list. If it is missing, -1 stops
  // the test before anything is selected.
  int wood = -1;
  for (int i = 0; i < files->PanelGetNumEntries(); i++) {
    if (std::string(files->PanelGetStringAtPos(i)) == "Wood3.jpg") wood = i;
  }
  ASSERT_GE(wood, 0);
  files->PanelSetPos(wood, 1, 1);
  MWinButton* box = chooser.GetController()->Control(get_file_layout::Preview);
  // The first tick only announces the loading and locks the list; the picture is ready within the
  // three ticks that follow.
  chooser.Tick();
  ASSERT_TRUE(box->HasText());
  EXPECT_STREQ(box->GetTextP(), "Loading");
  EXPECT_FALSE(files->IsEnabled()) << "no choosing while the picture loads";
  for (int frame = 0; frame < 3; frame++) chooser.Tick();
  EXPECT_FALSE(box->HasText());
  EXPECT_TRUE(files->IsEnabled());
  EXPECT_EQ(chooser.GetBrowser()->GetPreviewState(), 0);
  Draw(nullptr);
  chooser.Render();
  Save("file_browser");
  // The preview box shows the wood picture.
  float x, y, w, h;
  box->GetActualPos(&x, &y, &w, &h);
  Rgba p = Pixel(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
  // Red must exceed blue by more than 30. The backdrop, with 15 red and 20 blue, can't pass this,
  // so the picture was really drawn.
  EXPECT_GT(p.r, p.b + 30) << "a wood colour in the preview " << p;
  // Closed while mwin_, which the browser was started on, still exists.
  chooser.Stop();
}

}  // namespace
