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
