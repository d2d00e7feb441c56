// Unpacking a downloaded zip archive with libarchive into a folder that the
// caller has just made, never through a shell. Every entry's path is checked
// to stay inside the folder: no absolute paths, no ".." parts, no links of
// any kind, no devices; files and folders are made below the folder's own
// descriptor without following links, and an entry never replaces anything.
// The archive's total unpacked size and its entry count are capped, so an
// archive that inflates without end is stopped. The first refused entry
// refuses the whole archive; what was written before it is left in the folder
// for the caller to remove.
#pragma once

#include <cstddef>

#include "EngTypes.h"

struct UpdaterUnpackLimits {
  EngUInt64 max_bytes;    // all entries' contents together
  EngUInt32 max_entries;  // files and folders
};
enum : EngUInt64 { UPDATER_DEFAULT_MAX_UNPACKED_BYTES = 1024ull * 1024 * 1024 };
enum : EngUInt32 { UPDATER_DEFAULT_MAX_ENTRIES = 20000 };

// 1 when every entry was unpacked; else 0 with the reason logged and, when
// given, copied into reason (at most size - 1 characters).
char UpdaterUnpackArchive(const char* archive_path, const char* folder, const UpdaterUnpackLimits* limits,
                          char* reason, int reason_size);
// The same from memory (an archive already read).
char UpdaterUnpackArchiveFromMemory(const void* data, size_t size, const char* folder,
                                    const UpdaterUnpackLimits* limits, char* reason, int reason_size);
// Whether an entry's path may be unpacked: relative, no ".." part, no
// backslash or control byte, at most 1023 bytes.
char UpdaterIsEntryPathSafe(const char* path);
