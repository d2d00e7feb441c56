#include "EngTestGL.h"

#include <GL/glew.h>

#include <cstdio>

TestPixel ReadFramebufferPixel(int x, int y, int height) {
  unsigned char p[4] = {0, 0, 0, 0};
  glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

void WriteSolidTga(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
  unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0};
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(header, 1, sizeof(header), f);
  for (int i = 0; i < 16; ++i) {
    const unsigned char px[4] = {b, g, r, 255};
    fwrite(px, 1, 4, f);
  }
  fclose(f);
}
