/*
 * Reads back what a test drew with OpenGL, saves it as a picture, and measures how well text
 * stands out in it. OpenGL counts rows from the bottom while the tests count from the top, so both
 * readers flip the rows. The contrast function takes two such top-first images of the same size.
 */
#include "EngTestGL.h"

#include <GL/glew.h>

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

TestPixel ReadFramebufferPixel(int x, int y, int height) {
  unsigned char p[4] = {0, 0, 0, 0};
  // With a height of 600, the test's row 0 is OpenGL's row 599.
  glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

void WriteSolidTga(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
  unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0};
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(header, 1, sizeof(header), f);
  for (int i = 0; i < 16; ++i) {
    // TGA stores the blue byte first, so red and blue change places.
    const unsigned char px[4] = {b, g, r, 255};
    fwrite(px, 1, 4, f);
  }
  fclose(f);
}

std::vector<unsigned char> TestSaveFramebufferPng(int width, int height, const std::string& path) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> raw(row * static_cast<size_t>(height)), img(raw.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  for (int y = 0; y < height; y++) memcpy(&img[y * row], &raw[(height - 1 - y) * row], row);
  for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
  stbi_write_png(path.c_str(), width, height, 4, img.data(), static_cast<int>(row));
  return img;
}

namespace {
double Luminance(const unsigned char* p) {
  double l[3];
  for (int c = 0; c < 3; c++) {
    const double v = p[c] / 255.0;
    // Undoes the sRGB curve, because luminance is a weighted sum of linear light.
    l[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}
}  // namespace

double TestTextContrast(const std::vector<unsigned char>& with_text, const std::vector<unsigned char>& without_text,
                        int width, int x0, int y0, int x1, int y1) {
  double best = 1.0;
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const size_t at = (static_cast<size_t>(y) * width + x) * 4;
      const double t = Luminance(&with_text[at]), b = Luminance(&without_text[at]);
      // White on black gives (1 + 0.05) / (0 + 0.05) = 21; taking max and min makes light text on
      // dark count like dark on light.
      best = std::max(best, (std::max(t, b) + 0.05) / (std::min(t, b) + 0.05));
    }
  }
  return best;
}
