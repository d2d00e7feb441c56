// .x models drawn on a real context: a textured part, the colour rules, the
// texture swap.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngProgram.h"
#include "EngXfile.h"
#include "FakePlatform.h"
#include "EngTestFiles.h"
#include "EngTestGL.h"

namespace {

const int kWidth = 320, kHeight = 240;

using Pixel = TestPixel;
Pixel ReadPixel(int x, int y) { return ReadFramebufferPixel(x, y, kHeight); }

// Two meshes side by side in normalised device coordinates: the left one
// with an inline grey-blue material, the right one with the file material
// "Side" whose texture is <texture>.
std::string Model(const std::string& texture) {
  auto mesh = [](float x0, float x1, const std::string& materials, bool textured) {
    std::string s = "Mesh {\n4;\n";
    char line[128];
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
      snprintf(line, sizeof(line), "%f;%f;0.0;%s\n", xs[i], ys[i], i == 3 ? ";" : ",");
      s += line;
    }
    s += "2;\n3;0,1,2;,\n3;0,2,3;;\n";
    s += "MeshNormals {\n1;\n0.0;0.0;1.0;;\n2;\n3;0,0,0;,\n3;0,0,0;;\n}\n";
    s += materials;
    if (textured) s += "MeshTextureCoords {\n4;\n0.0;1.0;,\n1.0;1.0;,\n1.0;0.0;,\n0.0;0.0;;\n}\n";
    return s + "}\n";
  };
  const std::string inline_material =
      "MeshMaterialList {\n1;\n2;\n0,\n0;;\nMaterial {\n0.2;0.4;0.8;1.0;;\n1.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n";
  const std::string referenced = "MeshMaterialList {\n1;\n2;\n0,\n0;;\n{ Side }\n}\n";
  return "xof 0302txt 0064\nMaterial Side {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n"
         "TextureFilename {\n\"" + texture + "\";\n}\n}\n" +
         mesh(-0.9f, -0.1f, inline_material, false) + mesh(0.1f, 0.9f, referenced, true);
}

class XfileDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    EngCreateWindowParms parms = TestWindowParms(kWidth, kHeight);
    ASSERT_EQ(program->CreateMainWindow("Xfile", nullptr, &parms), 1);
    ASSERT_EQ(program->CreateMainGraphicsDevice(), 1);
    glReadBuffer(GL_BACK);
    folder = std::string(testing::TempDir());
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    texture_name = std::to_string(getpid()) + "_orange.tga";
    WriteSolidTga(folder + "/" + texture_name, 255, 128, 0);
    model_name = std::to_string(getpid()) + "_model.x";
    FILE* f = fopen((folder + "/" + model_name).c_str(), "wb");
    const std::string text = Model(texture_name);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    DebugClearLog(0);
  }
  void TearDown() override {
    model.Destroy();
    EngXfileUseColourWhenRenderingPartsThatHaveTextures(0);
    program->Exit(1);
    delete program;
    remove((folder + "/" + texture_name).c_str());
    remove((folder + "/" + model_name).c_str());
  }
  void DrawModel(float r, float g, float b) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eng_main_device->PrepareFor2D(1);
    glDisable(GL_CULL_FACE);
    glColor4f(r, g, b, 1.0f);
    model.Render();
    eng_main_device->RestoreAfter2D();
  }
  RecordingProgram* program = nullptr;
  EngXfile model;
  std::string folder, texture_name, model_name;
};

}  // namespace

TEST_F(XfileDrawTest, TexturedPartDrawsItsTextureTintedByTheCallersColour) {
  ASSERT_EQ(model.LoadFromFile(folder.c_str(), model_name.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr),
            1);
  ASSERT_EQ(model.GetNumMaterials(), 2);
  EngTexture* tex = nullptr;
  EXPECT_EQ(model.GetPartMaterialTexture(1, &tex), 1);
  EXPECT_NE(tex, nullptr);
  EXPECT_EQ(model.GetPartMaterialTexture(0, &tex), 0);

  DrawModel(1, 1, 1);
  Pixel left = ReadPixel(80, 120), right = ReadPixel(240, 120), outside = ReadPixel(160, 20);
  // The untextured part in its material colour, the textured part orange.
  EXPECT_NEAR(left.r, 51, 3);
  EXPECT_NEAR(left.g, 102, 3);
  EXPECT_NEAR(left.b, 204, 3);
  EXPECT_NEAR(right.r, 255, 3);
  EXPECT_NEAR(right.g, 128, 3);
  EXPECT_NEAR(right.b, 0, 3);
  EXPECT_EQ(outside.r + outside.g + outside.b, 0);

  // After an untextured part, the textured one is drawn in white, not in
  // the caller's grey (the earlier part's colour is reset).
  DrawModel(0.5f, 0.5f, 0.5f);
  right = ReadPixel(240, 120);
  EXPECT_NEAR(right.r, 255, 3);
  EXPECT_NEAR(right.g, 128, 3);

  // With colours on textured parts, the part's diffuse colour applies.
  EngXfileUseColourWhenRenderingPartsThatHaveTextures(1);
  model.SetMaterialColour(1, 0.0f, 1.0f, 0.0f);
  DrawModel(1, 1, 1);
  right = ReadPixel(240, 120);
  EXPECT_NEAR(right.r, 0, 3);
  EXPECT_NEAR(right.g, 128, 3);
  EXPECT_NEAR(right.b, 0, 3);
}

TEST_F(XfileDrawTest, TextureSwapAndRemoval) {
  ASSERT_EQ(model.LoadFromFile(folder.c_str(), model_name.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr),
            1);
  const std::string blue = folder + "/" + std::to_string(getpid()) + "_blue.tga";
  WriteSolidTga(blue, 0, 0, 255);
  // Replace-only leaves parts without a texture and parts beyond the model alone.
  EXPECT_EQ(model.SetMaterialTextureFromFile(0, blue.c_str(), 0, 0, 1), 1);
  EXPECT_EQ(model.GetPartMaterialTexture(0, nullptr), 0);
  EXPECT_EQ(model.SetMaterialTextureFromFile(3, blue.c_str(), 0, 0, 1), 1);
  DebugClearLog(0);
  EXPECT_EQ(model.SetMaterialTextureFromFile(3, blue.c_str(), 0, 0, 0), 0);
  EXPECT_TRUE(LogContains("XFile only has 2 materials (num = 3)"));
  EXPECT_EQ(model.SetMaterialTextureFromFile(1, blue.c_str(), 0, 0, 1), 1);
  DrawModel(1, 1, 1);
  Pixel right = ReadPixel(240, 120);
  EXPECT_NEAR(right.b, 255, 3);
  EXPECT_NEAR(right.r, 0, 3);
  // An empty name removes the texture.
  EXPECT_EQ(model.SetMaterialTextureFromFile(1, "", 0, 0, 0), 1);
  EXPECT_EQ(model.GetPartMaterialTexture(1, nullptr), 0);
  remove(blue.c_str());

  // A texture that does not load fails the model's load.
  EngXfile broken;
  DebugClearLog(0);
  remove((folder + "/" + texture_name).c_str());
  EXPECT_EQ(broken.LoadFromFile(folder.c_str(), model_name.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr),
            0);
  EXPECT_TRUE(LogContains("for part 1 of model"));
  // An empty model draws nothing and changes no state.
  EngXfile empty;
  empty.Render();
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EngXfileDatFilesHaveType(5);
  EXPECT_TRUE(LogContains("Invalid type"));
}
