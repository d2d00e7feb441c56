// A real window and OpenGL device for drawing tests (SDL under Xvfb with
// Mesa's software renderer), with pixel read-back in window coordinates.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngProgram.h"
#include "EngWindow.h"

// A windowed main window of that size with its graphics device, made by a
// new program stored in *program; for suites whose fixture is another one.
inline void TestOpenProgramWindow(EngProgram** program, int width, int height, const char* title) {
  *program = new EngProgram();
  ASSERT_EQ((*program)->Init(nullptr, 0, nullptr), 1);
  EngCreateWindowParms parms;
  EngWindowSetDefaultCreateWindowParms(&parms);
  parms.width = width;
  parms.height = height;
  parms.windowed = 1;
  ASSERT_EQ((*program)->CreateMainWindow(title, nullptr, &parms), 1);
  ASSERT_EQ((*program)->CreateMainGraphicsDevice(), 1);
}

// Takes the window and device down and deletes the program.
inline void TestCloseProgramWindow(EngProgram** program) {
  if (!*program) return;
  (*program)->Exit(1);
  delete *program;
  *program = nullptr;
}

class EngGLTestWindow : public ::testing::Test {
 public:
  struct Rgba {
    int r, g, b, a;
  };

 protected:
  static void SetUpTestSuite() { OpenWindow(640, 480, "Test"); }
  static void TearDownTestSuite() { CloseWindow(); }

  // A windowed main window of that size with its device, for the whole suite
  // (a suite of another size calls this from its own SetUpTestSuite).
  static void OpenWindow(int width, int height, const char* title) {
    TestOpenProgramWindow(&program_, width, height, title);
  }
  static void CloseWindow() { TestCloseProgramWindow(&program_); }
  void SetUp() override {
    ASSERT_NE(eng_main_device, nullptr);
    ASSERT_TRUE(eng_main_device->IsReady());
    eng_main_device->SetViewportFullScreen();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The pixel at (x, y), y counted from the top of the window.
  static Rgba Pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, eng_main_window_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  static bool Near(Rgba p, int r, int g, int b, int tolerance = 3) {
    return abs(p.r - r) <= tolerance && abs(p.g - g) <= tolerance && abs(p.b - b) <= tolerance;
  }

  static EngProgram* program_;
};

inline EngProgram* EngGLTestWindow::program_ = nullptr;

inline ::std::ostream& operator<<(::std::ostream& os, const EngGLTestWindow::Rgba& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}
