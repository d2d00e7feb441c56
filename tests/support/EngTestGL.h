// Helpers for tests that draw on a real OpenGL context.
#pragma once

#include <string>
#include <vector>

struct TestPixel {
  int r, g, b;
};

// The pixel at (x, y), counted from the top left, of a framebuffer that is
// height pixels tall.
TestPixel ReadFramebufferPixel(int x, int y, int height);

// Writes a solid 4 x 4 uncompressed 32-bit TGA file (bottom row first).
void WriteSolidTga(const std::string& path, unsigned char r, unsigned char g, unsigned char b);

// Reads the whole framebuffer (width x height) into RGBA rows, top row first,
// alpha made opaque, and writes it as a PNG file at path; answers the pixels.
std::vector<unsigned char> TestSaveFramebufferPng(int width, int height, const std::string& path);

// The contrast of the text in a region, as the accessibility guidelines
// measure it, (L1 + 0.05) / (L2 + 0.05) of two relative luminances, from two
// drawings of the same screen in RGBA rows (top row first, width pixels a
// row): with the text and without it. Each pixel is measured against its
// own background; the answer is the largest ratio (the core of a glyph), 1
// where the region holds no text.
double TestTextContrast(const std::vector<unsigned char>& with_text, const std::vector<unsigned char>& without_text,
                        int width, int x0, int y0, int x1, int y1);
