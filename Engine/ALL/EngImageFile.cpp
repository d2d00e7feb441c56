/*
 * Checks picture sizes and saves pictures through a temporary file. A writer calls
 * EngImageFileCreateTemp, fills the stream, then hands it with the same tmp name to
 * EngImageFileCommitTemp, which closes it whatever ok says.
 */
#include "EngImageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

char EngImageSizeIsAcceptable(long width, long height) {
  if (width <= 0 || height <= 0) return 0;
  if (width > ENG_IMAGE_MAX_SIDE || height > ENG_IMAGE_MAX_SIDE) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) <= static_cast<size_t>(ENG_IMAGE_MAX_PIXELS);
}

size_t EngImageByteCount(long width, long height, int bytes_per_pixel) {
  if (!EngImageSizeIsAcceptable(width, height) || bytes_per_pixel <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytes_per_pixel);
}

FILE* EngImageFileCreateTemp(const char* path, char* tmp, size_t tmp_size) {
  if (!path || !path[0] || !tmp || tmp_size == 0) return nullptr;
  // Staying in path's directory keeps the later rename within one file system, where it replaces
  // the old file in one step.
  int n = snprintf(tmp, tmp_size, "%s.XXXXXX", path);
  if (n < 0 || static_cast<size_t>(n) >= tmp_size) return nullptr;
  int fd = mkstemp(tmp);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(tmp);
  }
  return f;
}

char EngImageFileCommitTemp(FILE* file, const char* tmp, const char* path, char ok) {
  if (!file) return 0;
  // Buffered data may fail to reach the disk only here, so either failure clears ok.
  if (fflush(file) != 0) ok = 0;
  if (fclose(file) != 0) ok = 0;
  if (ok) {
    // mkstemp makes the file private; pictures are ordinary user files.
    mode_t mask = umask(0);
    // Reading the mask meant setting it, so the old value goes back; 022 gives mode 0644.
    umask(mask);
    chmod(tmp, 0666 & ~mask);
    if (rename(tmp, path) == 0) return 1;
  }
  unlink(tmp);
  return 0;
}
