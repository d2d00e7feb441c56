// The profile pictures of Facebook and Google identities, fetched into a
// JPEG file (blocking, main thread). The target must not exist yet and its
// name must contain ".jpg" in any case; pictures are capped at 5 MiB.
#pragma once

#include "EngTypes.h"

// id: a Facebook user id, bare or as the service id "F_<id>".
bool FacebookDownloadUsersPictureToFile(const char* id, EngInt16 width, EngInt16 height, const char* path);
// picture_url: the address the Google profile gave; "?size=<size>" is asked for.
bool GPlus_DownloadUsersPictureToFile(const char* picture_url, const char* path, EngInt16 size);
