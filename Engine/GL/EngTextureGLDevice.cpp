// The OpenGL device facts that texture loading depends on.
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngProgram.h"
#include "EngTextureGL.h"

// Answers the loader's questions about the OpenGL device by reading the global device variables
// afresh on each call, so an answer can change once the device is set up.
char EngTextureGL_DeviceIsSetUp() { return eng_gl_3d_setup && eng_main_device != nullptr; }

char EngTextureGL_HaveGLDevice() { return eng_main_device_type == 1 && eng_main_device_gl != nullptr; }

char EngTextureGL_ExtensionLoaderReady() {
  return eng_main_device_gl != nullptr && !eng_main_device_gl->ArePowerOfTwoTexturesNeeded();
}

// A load limit of zero or less adds no cap; otherwise the smaller wins, so 4096 with 2048 gives
// 2048.
eint EngTextureGL_SizeLimit() {
  eint limit = eng_main_device_gl ? eng_main_device_gl->GetMaxTextureSize() : 256;
  eint load_limit = eng_main_device_gl ? eng_main_device_gl->GetTextureSizeLimitForLoadingImages() : 0;
  if (load_limit > 0 && load_limit < limit) limit = load_limit;
  return limit;
}

char EngTextureGL_LuminanceSupported() {
  return eng_main_device_gl != nullptr && eng_main_device_gl->AreLuminanceOnlyTexturesSupported();
}
