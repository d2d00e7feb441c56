// The table of several board sets drawn on a real context (Mesa under Xvfb)
// through a table camera: background, table picture, shape and extra size.
// Each frame is checked and saved as build/screenshots/board_set_<n>.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "EngGLTestWindow.h"
#include "EngLights.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "EngTriangleList.h"
#include "Sets.h"

namespace {

class SetsDrawTest : public EngGLTestWindow {
 protected:
  void SetUp() override {
    EngGLTestWindow::SetUp();
    ASSERT_TRUE(getcwd(old_cwd_, sizeof(old_cwd_)));
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);
    EngLightsInit();
    EngLightsSetDirectionalLightSystem();
    EngLightsSetOverallAmbientLightLevel(0.3f);
    EngLightsSetDirectionalLightColour(1, 1, 1);
    EngLightsSetDirectionalLightDirection(100, -100, 150);
    EngLightsSetupLights();
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_), 0); }

  // Draws the set as the game does: background (or its colour), then the table
  // seen through the standard table camera.
  void DrawSet(Sets* sets) {
    const SetDesktop* s = sets->GetCurrentSetDesktop();
    ASSERT_EQ(sets->BoardLoadBackgroundTexture(), 1);
    ASSERT_EQ(sets->BoardLoadTable(), 1);
    if (s->bg_type == 0) {
      glClearColor(s->bg_col1[0], s->bg_col1[1], s->bg_col1[2], 1);
    } else {
      glClearColor(0, 0, 0, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s->bg_type != 0 && sets->GetBackgroundTexture()) {
      eng_main_device->PrepareFor2D(1);
      sets->GetBackgroundTexture()->Draw();
      eng_main_device->RestoreAfter2D();
    }
    eng_main_device->SetPerspectiveFOV(30, 0);
    eng_main_device->SetPerspectiveAspectRelative(1.310369f, 0);
    eng_main_device->SetPerspectiveNearAndFarPlanes(1, 1000, 1);
    Vector3d target = {0.0f, 1.71589f, 12.14954f};
    Vector3d eye = {0.0f, 1.71589f - 16.82251f * 4.2f, 12.14954f + 100.2392f};
    eng_main_device->SetupLookAtViewForOrientation(&eye, &target);
    eng_main_device->SetTransformMatrixIdentity();
    EngLightsSetupLights();
    eng_main_device->TurnOnLighting();
    sets->BoardRender();
  }

  static void Save(const std::string& name) {
    std::vector<unsigned char> rgba(640 * 480 * 4), flipped(640 * 480 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < 480; y++) {
      std::copy(rgba.begin() + (479 - y) * 640 * 4, rgba.begin() + (480 - y) * 640 * 4, flipped.begin() + y * 640 * 4);
    }
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::string folder = TestResourceDir() + "/../../screenshots";
    mkdir(folder.c_str(), 0755);
    EXPECT_NE(stbi_write_png((folder + "/" + name).c_str(), 640, 480, 4, flipped.data(), 640 * 4), 0);
  }

  char old_cwd_[1024];
};

TEST_F(SetsDrawTest, BuiltInSetsDrawTheirTablesOverTheirBackgrounds) {
  for (int n : {0, 2, 3, 4, 5, 6, 7, 8}) {
    Sets sets(nullptr);
    sets.BoardSetTableDimensions(0, 0, 0, 75, 60, 1, 1);
    ASSERT_EQ(Sets::GetBuiltInSet(n, sets.GetCurrentSetDesktop()), 1);
    DrawSet(&sets);
    Save("board_set_" + std::to_string(n) + ".png");
    // The table covers the middle of the view, in colours of its own.
    Rgba centre = Pixel(320, 260);
    const SetDesktop* s = sets.GetCurrentSetDesktop();
    EXPECT_FALSE(Near(centre, static_cast<int>(s->bg_col1[0] * 255), static_cast<int>(s->bg_col1[1] * 255),
                      static_cast<int>(s->bg_col1[2] * 255), 6))
        << "set " << n << " " << centre;
    if (s->bg_type == 0 && s->table_extra_size[0] == 0) {
      // The corner shows the plain background colour.
      EXPECT_TRUE(Near(Pixel(4, 4), static_cast<int>(s->bg_col1[0] * 255 + 0.5f),
                       static_cast<int>(s->bg_col1[1] * 255 + 0.5f), static_cast<int>(s->bg_col1[2] * 255 + 0.5f), 2))
          << "set " << n << " " << Pixel(4, 4);
    }
  }
}

TEST_F(SetsDrawTest, MeshCoversTheTableScaledByTheExtraSize) {
  Sets sets(nullptr);
  sets.BoardSetTableDimensions(0, 10, 20, 75, 60, 1, 1);  // x -27.5, y -10
  SetDesktop* s = sets.GetCurrentSetDesktop();
  Sets::GetBuiltInSet(8, s);  // extra size 0.665 across, 0.09 down
  ASSERT_EQ(sets.BoardLoadTable(), 1);
  EngTriangleList* mesh = sets.GetTableMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetNumTriangles(), 40u);
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  const float* p = mesh->GetPositions();
  for (int v = 0; v < 120; v++) {
    min_x = std::min(min_x, p[v * 3]);
    max_x = std::max(max_x, p[v * 3]);
    min_y = std::min(min_y, p[v * 3 + 1]);
    max_y = std::max(max_y, p[v * 3 + 1]);
  }
  EXPECT_NEAR(max_x - min_x, 75 * 1.665f, 1e-3);
  EXPECT_NEAR((max_x + min_x) / 2, 10, 1e-3) << "still centred on the table";
  EXPECT_NEAR(max_y - min_y, 60 * 1.09f, 1e-3);
  EXPECT_NEAR((max_y + min_y) / 2, 20, 1e-3);
  // Cell (i, j) shows u 0.2 i..0.2 (i + 1), v 1 - 0.25 j..1 - 0.25 (j + 1); normals (0, 0, -1).
  const float* tc = mesh->GetTexCoords();
  int cell = 2 * 5 + 3;  // column 3, row 2
  float u_lo = 1, u_hi = 0, v_lo = 1, v_hi = 0;
  for (int v = 0; v < 6; v++) {
    u_lo = std::min(u_lo, tc[(cell * 6 + v) * 2]);
    u_hi = std::max(u_hi, tc[(cell * 6 + v) * 2]);
    v_lo = std::min(v_lo, tc[(cell * 6 + v) * 2 + 1]);
    v_hi = std::max(v_hi, tc[(cell * 6 + v) * 2 + 1]);
  }
  EXPECT_NEAR(u_lo, 0.6f, 1e-5);
  EXPECT_NEAR(u_hi, 0.8f, 1e-5);
  EXPECT_NEAR(v_lo, 0.25f, 1e-5);
  EXPECT_NEAR(v_hi, 0.5f, 1e-5);

  // Without extra size the mesh is the table rectangle itself.
  s->table_extra_size[0] = s->table_extra_size[1] = 0;
  sets.BoardUpdateTablePosition();
  EXPECT_FLOAT_EQ(p[0 * 3], -27.5f);
  EXPECT_FLOAT_EQ(p[0 * 3 + 1], -10.0f);

  // A table of kind 0 is neither built nor drawn.
  Sets none(nullptr);
  none.GetCurrentSetDesktop()->table_type = 0;
  EXPECT_EQ(none.BoardLoadTable(), 1);
  EXPECT_EQ(none.GetTableMesh(), nullptr);
}

}  // namespace
