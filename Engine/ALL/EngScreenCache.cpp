#include "EngScreenCache.h"

#include "EngDevice.h"
#include "EngProgram.h"

namespace {
char Usable() { return eng_main_device_type == 1 && eng_main_device && eng_main_device->IsReady(); }
}  // namespace

EngScreenCache::~EngScreenCache() { Release(); }

char EngScreenCache::DrawIfCurrent(const void* key, size_t size) {
  usable_ = 0;
  if (!Usable()) {
    valid_ = 0;
    return 0;
  }
  return DrawIfCurrent_GL(key, size, nullptr);
}

char EngScreenCache::DrawPartIfCurrent(const void* key, size_t size, const int* rect) {
  usable_ = 0;
  if (!Usable() || !rect) {
    valid_ = 0;
    return 0;
  }
  return DrawIfCurrent_GL(key, size, rect);
}

char EngScreenCache::BeginCapture() {
  if (!usable_ || capturing_ || !Usable()) return 0;
  return BeginCapture_GL();
}

void EngScreenCache::EndCapture() {
  if (!capturing_) return;
  EndCapture_GL();
}

void EngScreenCache::Release() {
  valid_ = 0;
  usable_ = 0;
  capturing_ = 0;
  key_.clear();
  pending_key_.clear();
  // The names belong to a context that may be gone already: they are freed
  // only while a device is there to take them.
  if (eng_main_device_type == 1 && eng_main_device) Release_GL();
  framebuffer_ = texture_ = 0;
  width_ = height_ = 0;
}
