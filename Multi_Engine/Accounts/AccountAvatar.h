// The account's picture, its avatar: a chosen photo made into a PNG of at
// most 256 x 256 pixels, its upload to the web service and download from
// it, and the avatar texture with its seven blend types and the frame added
// to an opaque picture. The texture operations need an OpenGL device; the
// PNG conversion and the frame's pixel work do not.
#pragma once

#include "Account.h"
#include "EngTypes.h"

class EngTexture;

// The upload's cipher key is a setting; this is its default.
#define ACCOUNT_SETTING_AVATAR_KEY "AccountAvatarCipherKey"
#define ACCOUNT_DEFAULT_AVATAR_KEY "QZR_VANE_81"

enum { ACCOUNT_AVATAR_MAX_SIDE = 256, ACCOUNT_AVATAR_MAX_DOWNLOAD = 5 * 1024 * 1024 };

// The picture at path (PNG, BMP, GIF, TGA, JPEG) as a PNG file in a new
// EngMalloc buffer (the caller frees it) and its size: RGBA, halved until no
// side exceeds 256. Null on failure (logged).
unsigned char* Account_GetPngDataFromPhoto(const char* path, EngUInt32* size);

// Uploads the picture as the account's avatar: "png" when it converts,
// otherwise the file as it is. Carries the account's session token. 1 when
// the whole body was taken.
char Account_UploadAvatarToServer(const char* user_name, const char* path);

// Downloads the avatar "<user>.<ext>" from the service to the destination
// path (at most 5 MiB); 1 on success, no file left on failure.
char Account_DownloadAvatarToFile(const char* avatar_filename, const char* destination);

// Loads any avatar file into the texture with the blend type's alpha and adds
// the frame when the picture is opaque at its sides.
char Account_LoadAvatarTextureToTexture(const char* path, AccountAvatarBlendType blend_type, EngTexture* texture);
char Account_AddFrameToTextureIfNeeded(EngTexture* texture);
// The frame on a tight RGBA buffer (rows top first): 1 when it was added, 0
// when the picture's sides are transparent (nothing changes).
char Account_AddFrameToPixels(EngUInt8* rgba, int width, int height);

// The texture loader's alpha mode for a blend type and file.
EngUInt8 Account_GetAlphaModeForBlendType(AccountAvatarBlendType blend_type, const char* path);
