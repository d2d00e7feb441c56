/*
 * Turns a player's picture into PNG data for upload, fetches avatar files from the web service and
 * shows the account's avatar as a framed texture. An upload sends the decoded, size-limited
 * picture or, if that fails, the raw file. For display, CreateGraphics finds the file in the user
 * folder, loads it with the alpha mode of the blend type and has a frame drawn into the texture's
 * pixels; the file itself stays unframed. The Account methods share one texture object, emptied
 * and refilled rather than replaced, and one file name buffer.
 */
#include "AccountAvatar.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "AccountSession.h"
#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngImageLoad.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngSettings.h"
#include "EngTexture.h"
#include "EngTexturePixels.h"
#include "EngZlibUtils.h"
#include "PrefFolder.h"
#include "UserClass.h"

namespace {

const int kTimeOut = 15;
const char* kUploadPath = "/cgi-bin/network/UploadAvatarIG.cgi";
const char* kAvatarsPath = "/network/avatars";

// Texture alpha modes of the blend types.
const EngUInt8 kAlphaModes[ACCOUNT_NUM_BLEND_TYPES] = {9, 3, 4, 5, 6, 7, 8};

// The extension of the file name's last part (after the last '/'), or null.
const char* ExtensionOf(const char* path) {
  // The folder part is cut off first, so "a.b/photo" has no extension; ".png" and "photo." give
  // null too. The result points into the path and lives only as long as it.
  const char* name = strrchr(path, '/');
  name = name ? name + 1 : path;
  const char* dot = strrchr(name, '.');
  return dot && dot != name && dot[1] ? dot + 1 : nullptr;
}

bool IsJpegOrBmp(const char* path) {
  const EngTextureFileExt kind = EngTexture_GetFileExt(path, ENG_TEXTURE_FILE_EXT_NONE);
  return kind == ENG_TEXTURE_FILE_EXT_JPG || kind == ENG_TEXTURE_FILE_EXT_BMP;
}

// The frame colour: (0.3325, 0.4831, 0.8) desaturated by 0.85.
ColourRGB FrameColour() {
  ColourRGB c = {0.3325f, 0.4831f, 0.8f};
  EngMiscDesaturateColour(&c, 0.85f);
  return c;
}

// Depth of a pixel into an outer band of width band at both ends of a side of length n.
int OuterDepth(int i, int band, int n) {
  // With a band of 2 and a length of 100, positions 0 and 1 give 1 and 2, positions 2 to 97 give
  // 0, and 98 and 99 give 2 and 1.
  if (i < band) return i + 1;
  if (i > n - 1 - band) return n - i;
  return 0;
}

// The inner shade's ramp along a side: up and down across the first band of
// width g, and mirrored at the far end.
int InnerShade(int i, int g, int n) {
  // For g = 6 and n = 100, positions 0 to 6 give 2, 4, 6, 6, 4, 2, 0 and positions 93 to 99 give
  // 1, 3, 5, 7, 4, 2, 0. The peak is at most g + 1, which is what the caller divides 255 by.
  const int half = g / 2;
  if (i < half) return 2 * i + 2;
  if (i <= g) return 2 * (g - i);
  if (i >= n - 1 - g) {
    const int m = n - 1 - half;
    return i > m ? g - 2 * (i - m) : g + 1 - 2 * (m - i);
  }
  return 0;
}

EngUInt8 Channel(float colour, int shade) {
  // The product is cut, not rounded: 0.8 * 252 = 201.6 gives 201.
  const int v = static_cast<int>(colour * static_cast<float>(shade));
  return static_cast<EngUInt8>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

EngUInt8 Account_GetAlphaModeForBlendType(AccountAvatarBlendType blend_type, const char* path) {
  if (blend_type >= ACCOUNT_NUM_BLEND_TYPES) blend_type = 0;
  // Only blend type 0 depends on the kind of file: JPEG and BMP get mode 0, others 9. A null path
  // counts as another kind.
  if (blend_type == 0 && path && IsJpegOrBmp(path)) return 0;
  return kAlphaModes[blend_type];
}

unsigned char* Account_GetPngDataFromPhoto(const char* path, EngUInt32* size) {
  const char* func = __PRETTY_FUNCTION__;
  // Zeroed first, so the size is 0 whenever null is returned. A returned buffer comes from
  // EngMalloc and is the caller's to release with EngFree.
  if (size) *size = 0;
  if (!path || !path[0] || !size) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  if (!ExtensionOf(path)) {
    DebugErrorAlt(func, "No extension in file.");
    return nullptr;
  }
  // RGBA pixels: BMP and JPEG opaque, every other kind with its own alpha.
  int width = 0, height = 0, channels = 0;
  EngUInt8* pixels;
  if (EngTexture_GetFileExt(path, ENG_TEXTURE_FILE_EXT_NONE) == ENG_TEXTURE_FILE_EXT_JPG || EngImageIsJpegFile(path)) {
    pixels = EngTextureGL_JpegLoadTextureToData(path, 4, 9, &width, &height, &channels);
  } else {
    pixels = SOIL_load_OGL_texture_to_memory(path, 4, 0, &width, &height, &channels);
    if (!pixels) DebugErrorAlt(func, "Could not load [%s] (%s).", path, SOIL_last_result());
  }
  if (!pixels) return nullptr;
  // The steps below work on 4 bytes per pixel, so any other channel count must stop here.
  if (channels != 4) {
    free(pixels);
    DebugErrorAlt(func, "No alpha channel.");
    return nullptr;
  }
  if (IsJpegOrBmp(path)) EngImageApplyAlphaType(pixels, width, height, 0);
  EngTextureReduceTextureDataSizeParms parms = {width, height, pixels};
  // The reduction works on the struct, so from here on the sizes and the buffer to free must be
  // taken from parms, not from the locals.
  if (!EngTexture_ReduceTextureDataSizeIfNeeded(&parms, ACCOUNT_AVATAR_MAX_SIDE)) {
    free(parms.pixels);
    return nullptr;
  }
  unsigned char* png = nullptr;
  size_t png_size = 0;
  const unsigned error = lodepng_encode32(&png, &png_size, static_cast<const unsigned char*>(parms.pixels),
                                          static_cast<unsigned>(parms.width), static_cast<unsigned>(parms.height));
  free(parms.pixels);
  if (error || !png || png_size == 0) {
    DebugErrorAlt(func, "error %u: %s", error, lodepng_error_text(error));
    free(png);
    return nullptr;
  }
  // The PNG from lodepng is released with free, while callers use EngFree, so the data moves into
  // an engine buffer.
  unsigned char* out = static_cast<unsigned char*>(EngMalloc(png_size, "png data", 1));
  if (out) {
    memcpy(out, png, png_size);
    *size = static_cast<EngUInt32>(png_size);
  }
  free(png);
  return out;
}

char Account_UploadAvatarToServer(const char* user_name, const char* path) {
  const char* func = __PRETTY_FUNCTION__;
  if (!user_name || !user_name[0] || !path || !path[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  // Required even though a decoded picture is sent as PNG, since the fallback below sends the file
  // under this extension.
  const char* own_extension = ExtensionOf(path);
  if (!own_extension) {
    DebugErrorAlt(func, "No extension in file.");
    return 0;
  }
  EngUInt32 size = 0;
  unsigned char* picture = Account_GetPngDataFromPhoto(path, &size);
  std::string extension = "png";
  if (!picture) {
    // The file as it is, under its own extension.
    extension = own_extension;
    picture = reinterpret_cast<unsigned char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
    if (!picture) return 0;
    if (size == 0) {
      DebugErrorAlt(func, "Empty file.");
      EngFree(picture, 1, func);
      return 0;
    }
  }
  const char* token = AccountSessionGetToken(user_name);
  // The picture bytes follow the text part raw and are appended with their size, so zero bytes do
  // not cut them short. Without a session token that part stays empty and the upload is still
  // tried.
  std::string body = std::string("UN:") + user_name + "_^_" + extension + "_TK_" + (token ? token : "") + "_#_";
  body.append(reinterpret_cast<const char*>(picture), size);
  EngFree(picture, 1, func);
  EngUInt32 length = 0;
  unsigned char* packed = EngZlibEncryptAndCompressData(
      EngSettingsGetString(ACCOUNT_SETTING_AVATAR_KEY, ACCOUNT_DEFAULT_AVATAR_KEY), body.data(),
      static_cast<EngUInt32>(body.size()), &length, 0);
  if (!packed) return 0;
  char url[1024];
  char ok = DataMakeWebServiceUrl(kUploadPath, url, sizeof(url));
  if (ok) {
    // The packed data must outlive the upload, so it is freed after this block, which also covers
    // a failed address.
    CurlInterface upload("AccUpAv");
    ok = upload.UploadToUrl(url, packed, length, kTimeOut, nullptr);
  }
  EngFree(packed, 1, func);
  if (!ok) DebugErrorAlt(func, "Problem uploading avatar.");
  return ok;
}

char Account_DownloadAvatarToFile(const char* avatar_filename, const char* destination) {
  const char* func = __PRETTY_FUNCTION__;
  if (!avatar_filename || !avatar_filename[0] || !destination || !destination[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  const char* dest_ext = ExtensionOf(destination);
  // One-letter extensions are refused: "a.p" fails, "a.jp" passes. The avatar name is held to the
  // same rule below.
  if (!dest_ext || strlen(dest_ext) < 2) {
    DebugErrorAlt(func, "No extension in filename [%s].", destination);
    return 0;
  }
  const char* name_ext = ExtensionOf(avatar_filename);
  if (!name_ext || strlen(name_ext) < 2) {
    DebugErrorAlt(func, "No extension in filename2 [%s].", avatar_filename);
    return 0;
  }
  // Only the file name is encoded, so the slashes of the path put before it survive.
  char* encoded = EngMiscUrlEncodeString(avatar_filename);
  if (!encoded) return 0;
  const std::string path = std::string(kAvatarsPath) + "/" + encoded;
  free(encoded);
  char url[1024];
  if (!DataMakeWebServiceUrl(path.c_str(), url, sizeof(url))) return 0;
  CurlInterface download("AccDAF");
  return download.DownloadFromUrlToFile(url, nullptr, ACCOUNT_AVATAR_MAX_DOWNLOAD, 0, destination, kTimeOut, nullptr);
}

char Account_AddFrameToPixels(EngUInt8* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const int w = width, h = height;
  // Rows are taken as packed, 4 bytes per pixel without padding; a caller with a wider pitch must
  // copy first.
  auto at = [&](int x, int y) { return rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4; };
  int left = 0, right = 0;
  for (int y = 0; y < h; y++) {
    // An edge pixel counts from alpha 64 up. The frame is skipped only if both side columns fall
    // short, so one solid side is enough.
    if (at(0, y)[3] > 63) left++;
    if (w > 1 && at(w - 1, y)[3] > 63) right++;
  }
  // A picture cut out at its sides keeps its outline.
  if (left < w / 2 && right < w / 2) return 0;
  // Each product is cut toward zero, in single precision.
  const int bw = static_cast<int>(static_cast<float>(w) * 0.02f);
  // A 128 x 128 picture gets bw = 2, bh = 1 (from 2 * 0.9 = 1.8), gw = 7 and gh = 6 (from 7 * 0.9
  // = 6.3).
  const int bh = static_cast<int>(static_cast<float>(static_cast<int>(static_cast<float>(h) * 0.02f)) * 0.9f);
  const int gw = static_cast<int>(static_cast<float>(w) * 0.06f);
  const int gh = static_cast<int>(static_cast<float>(static_cast<int>(static_cast<float>(h) * 0.06f)) * 0.9f);
  // Integer steps that keep a full ramp within 255. For 128 x 128, aw = 85, ah = 127, sw = 31 and
  // sh = 36; the inner shades peak at 8 * 31 = 248 across and 7 * 36 = 252 down.
  const int aw = 255 / (bw + 1), ah = 255 / (bh + 1);
  const int sw = 255 / (gw + 1), sh = 255 / (gh + 1);
  const ColourRGB frame = FrameColour();
  for (int y = 0; y < h; y++) {
    const int a = OuterDepth(y, bh, h);
    const int b = InnerShade(y, gh, h);
    for (int x = 0; x < w; x++) {
      const int e = OuterDepth(x, bw, w);
      EngUInt8* p = at(x, y);
      // Inside the outer band a shade replaces the picture's colour but leaves its alpha alone;
      // where both shades are 0 the pixel is unchanged.
      if (a == 0 && e == 0) {
        const int f = InnerShade(x, gw, w);
        if (b == 0 && f == 0) continue;
        // Where a side shade crosses a top or bottom one, the two are averaged: 248 and 252 give
        // 250.
        const int s = (f && b) ? (f * sw + b * sh) / 2 : f ? f * sw : b * sh;
        p[0] = Channel(frame.r, s);
        p[1] = Channel(frame.g, s);
        p[2] = Channel(frame.b, s);
        continue;
      }
      // The outer band fades to transparent black at the edge.
      int alpha;
      // In a corner the smaller depth decides, so the fade follows the nearer edge. In the middle
      // rows of the 128-pixel picture, column 0 gets alpha 0 and column 1 gets 85.
      if (a != 0 && (e == 0 || a < e)) {
        alpha = (a - 1) * ah;
      } else {
        alpha = (e - 1) * aw;
      }
      p[0] = p[1] = p[2] = 0;
      p[3] = static_cast<EngUInt8>(alpha > 255 ? 255 : alpha);
    }
  }
  return 1;
}

// A 0 covers a failure as well as a picture that gets no frame.
char Account_AddFrameToTextureIfNeeded(EngTexture* texture) {
  const char* func = __PRETTY_FUNCTION__;
  if (!texture) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!texture->IsOk()) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  if (texture->GetNumChannels() != 4) {
    DebugErrorAlt(func, "No alpha channel.");
    return 0;
  }
  const int w = texture->GetOrigWidth(), h = texture->GetOrigHeight();
  EngTextureGetPixelDataInfo info;
  memset(&info, 0, sizeof(info));
  if (!texture->PrepareToGetPixelData(&info)) return 0;
  EngUInt8* data = texture->GetPixelDataBuffer(&info);
  const int pitch = texture->GetPixelDataPitch(&info);
  char changed = 0;
  if (data && w > 0 && h > 0 && pitch >= w * 4) {
    // Texture rows may be longer than w * 4 bytes, while the frame code wants them packed. With w
    // = 100 and a pitch of 512, 400 bytes of each row are copied out and back and the other 112
    // stay untouched.
    std::string pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
    for (int y = 0; y < h; y++)
      memcpy(&pixels[static_cast<size_t>(y) * w * 4], data + static_cast<size_t>(y) * pitch, static_cast<size_t>(w) * 4);
    changed = Account_AddFrameToPixels(reinterpret_cast<EngUInt8*>(&pixels[0]), w, h);
    if (changed) {
      for (int y = 0; y < h; y++)
        memcpy(data + static_cast<size_t>(y) * pitch, &pixels[static_cast<size_t>(y) * w * 4],
               static_cast<size_t>(w) * 4);
      texture->UpdateTextureFromModifiedPixelDataBuffer(&info);
    }
  }
  // Runs on each path after a successful prepare, drawn frame or not, so the two calls stay
  // paired.
  texture->RestoreAfterGettingPixelData(&info);
  return changed;
}

char Account_LoadAvatarTextureToTexture(const char* path, AccountAvatarBlendType blend_type, EngTexture* texture) {
  const char* func = __PRETTY_FUNCTION__;
  if (!path || !path[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!texture) {
    DebugErrorAlt(func, "No tex.");
    return 0;
  }
  if (blend_type >= ACCOUNT_NUM_BLEND_TYPES) {
    DebugErrorAlt(func, "Warning: Bad blend type %d.", blend_type);
    blend_type = 0;
  }
  if (texture->IsOk()) {
    DebugErrorAlt(func, "Warning: Texture was already created.");
    texture->Destroy();
  }
  texture->Create();
  if (!texture->LoadFromFile(path, 1, Account_GetAlphaModeForBlendType(blend_type, path))) {
    DebugErrorAlt(func, "Could not load texture.");
    return 0;
  }
  // The result is ignored: a picture without a frame is still a loaded avatar.
  Account_AddFrameToTextureIfNeeded(texture);
  return 1;
}

// ---- the account's avatar

const char* Account::GetAvatarFilename() {
  // The result points into the account's own buffer, so the next call overwrites it. At most 19 +
  // 1 + 4 characters and a zero go into its 64 bytes.
  if (!IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return nullptr;
  }
  if (!options_.avatar_ext[0]) return nullptr;
  snprintf(avatar_filename_, sizeof(avatar_filename_), "%s.%s", options_.user_name, options_.avatar_ext);
  return avatar_filename_;
}

char* Account::GetAvatarFullFilename() {
  const char* name = GetAvatarFilename();
  if (!name) return nullptr;
  char path[USER_FILE_NAME_SIZE];
  const std::string extension = std::string(".") + options_.avatar_ext;
  if (!UserGetUserFileName(options_.user_name, path, extension.c_str())) return nullptr;
  return EngMallocStringFromString(path, 1, __PRETTY_FUNCTION__);
}

char Account::CreateGraphics(AccountAvatarBlendType blend_type) {
  const char* func = __PRETTY_FUNCTION__;
  // Nothing to show counts as success, and this exit leaves the texture as it is.
  if (!options_.user_name[0] || options_.setup != 1 || !options_.avatar_ext[0]) return 1;
  char* path = GetAvatarFullFilename();
  if (!path) return 1;
  if (!avatar_texture_) {
    EngFree(path, 1, func);
    DebugErrorAlt(func, "No tex");
    return 0;
  }
  // The old picture goes first, so a missing file or failed load does not leave it on show.
  avatar_texture_->Destroy();
  if (!EngFileExists(path, 0)) {
    // A picture of an older version's "Avatars" folder moves into "Users".
    const char* old = PrefFolderGetSubFolderWithFileAppended("Avatars", GetAvatarFilename(), 0);
    if (old && EngFileExists(old, 0)) EngFileMoveFile(old, path);
  }
  char ok = 0;
  // Looked up again, so a file that was there and one just moved take the same way, and a failed
  // move ends in the message below.
  if (EngFileExists(path, 0)) {
    ok = Account_LoadAvatarTextureToTexture(path, blend_type, avatar_texture_);
  } else {
    DebugErrorAlt(func, "File does not exists [%s].", path);
  }
  EngFree(path, 1, func);
  return ok;
}

// The texture object itself stays, so pointers from GetAvatarTexture remain valid until the
// account is destroyed.
void Account::DestroyGraphics() {
  if (avatar_texture_) avatar_texture_->Destroy();
}

// The explicit destroy matters when the extension was cleared: CreateGraphics then returns before
// its own Destroy, and the old picture would remain.
char Account::ReloadAvatarTexture(AccountAvatarBlendType blend_type) {
  DestroyGraphics();
  return CreateGraphics(blend_type);
}
