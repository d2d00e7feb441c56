/*
 * Wraps a stdio stream with checks and logging, adds helpers that work on whole files and folders
 * by path, and lists folders through DirList. Paths arrive as engine text and pass through Os on
 * their way to the system, while names found there come back through EngNameFromPlatform_MAC.
 * Whole-file writes and copies go to a temporary file beside the target, which a rename then puts
 * in place, so a failed write leaves the old file. A DirList moves from open to listing and back,
 * and its calls check that state.
 */
#include "EngFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "EngMisc.h"

// One buffer for the EngFile objects of the whole process; its text lasts only until the next
// Printf on any of them.
char eng_file_format_str[ENG_FILE_FORMAT_STR_SIZE];

static const char* const kNoFilename = "No filename specified";

// Null and zero-length paths are treated alike, so callers can test both at once before using the
// text.
static bool Empty(const ENG_CHAR* s) { return !s || !s[0]; }

// A path as the system takes it: file names are UTF-8 there, engine text is
// Latin-1 (EngTextToPlatform_MAC). Every call below that hands the system a
// path takes it through here; messages keep the engine's path.
static std::string Os(const ENG_CHAR* path) { return EngTextToPlatform_MAC(path); }
// For paths put together as std::string, such as a name with a suffix added; the conversion must
// come after the joining, while the text is still engine text.
static std::string Os(const std::string& path) { return EngTextToPlatform_MAC(path.c_str()); }

// ---------------------------------------------------------------------------
// EngFile

EngFile::EngFile() : open_(0), read_(0), text_(0), stream_(nullptr) {}

// Delegates to the default constructor first, because Open reads open_ before setting anything. A
// failed open cannot be returned from here; it shows as a null stream, and later reads and writes
// then report that the file is not open.
EngFile::EngFile(const ENG_CHAR* path, char for_writing, char text) : EngFile() {
  if (for_writing)
    OpenForWriting(path, text);
  else
    OpenForReading(path, text, 1);
}

// The result of closing is lost here, so a writer that must know whether its last buffered bytes
// were stored has to call Close itself.
EngFile::~EngFile() { Close(); }

// Shared by the opening functions, which check the path and word their own errors. The read flag
// is kept because Read and Write use it to refuse the wrong direction before touching the stream.
char EngFile::Open(const ENG_CHAR* path, const char* mode, char read, char text) {
  if (open_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File was already opened [%s]", path);
    // Without this the earlier stream would be overwritten below and never closed.
    Close();
  }
  // The platform has no text translation, so "t" is dropped from the mode.
  char m[3] = {mode[0], text ? '\0' : 'b', '\0'};
  stream_ = fopen(Os(path).c_str(), m);
  if (!stream_) return 0;
  open_ = 1;
  read_ = read;
  text_ = text ? 1 : 0;
  return 1;
}

char EngFile::OpenForReading(const ENG_CHAR* path, char text, char report) {
  if (Empty(path)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  // With report at 0 both failures stay silent, which callers use when a missing file is normal or
  // when they log their own message.
  if (!Open(path, "r", 1, text)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
    return 0;
  }
  return 1;
}

char EngFile::OpenForReadingIfExists(const ENG_CHAR* path, char text) {
  return OpenForReading(path, text, 0);
}

char EngFile::OpenForWriting(const ENG_CHAR* path, char text) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  if (!Open(path, "w", 0, text)) {
    // The debug log opens its own file through here, so this failure must
    // not go back into the log.
    DebugErrorQuickAlt(__PRETTY_FUNCTION__, "Could not open or create file <%s>", path);
    return 0;
  }
  return 1;
}

char EngFile::CreateForWriting(const ENG_CHAR* path, char text) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  if (!Open(path, "w", 0, text)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create file <%s>", path);
    return 0;
  }
  return 1;
}

char EngFile::OpenForAppending(const ENG_CHAR* path, char text) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  if (!Open(path, "a", 0, text)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open or create file <%s>", path);
    return 0;
  }
  return 1;
}

char EngFile::Close() {
  // fclose also writes out what stdio still holds, so a full disk may show up only here. The
  // stream is gone even when fclose fails, so the pointer is cleared either way, and a second
  // Close returns 1.
  const bool ok = !stream_ || fclose(stream_) == 0;
  stream_ = nullptr;
  open_ = read_ = text_ = 0;
  return ok ? 1 : 0;
}

// Succeeds only when all n bytes arrive. With 40 bytes left and n = 100, the 40 are in the buffer
// and the position has moved, but the answer is 0.
char EngFile::Read(void* buffer, EngUInt32 n, char report) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (!read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for reading");
    return 0;
  }
  if (!buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nowhere to read to");
    return 0;
  }
  // A request for 0 bytes counts as a failed read.
  size_t got = n ? fread(buffer, 1, n, stream_) : 0;
  if (got == 0) {
    // report silences only the case where nothing was read, as at the end of the file; a partly
    // filled request is logged regardless.
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read from file");
    return 0;
  }
  if (got != n) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem reading from file [ read %u not %u ]",
                  static_cast<unsigned>(got), n);
    return 0;
  }
  return 1;
}

// Gives the number of bytes read and logs no short read, so it suits reading in blocks until the
// end. A 0 may mean the end, an error or a refused call.
EngUInt32 EngFile::FRead(void* buffer, EngUInt32 n) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (!read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for reading");
    return 0;
  }
  if (!buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nowhere to read to");
    return 0;
  }
  return static_cast<EngUInt32>(fread(buffer, 1, n, stream_));
}

char EngFile::ReadLine(ENG_CHAR* buffer, EngUInt32 size) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (!read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for reading");
    return 0;
  }
  if (!buffer || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nowhere to read to");
    return 0;
  }
  // fgets takes an int, so larger sizes are capped at its maximum.
  int room = size > 0x7fffffffu ? 0x7fffffff : static_cast<int>(size);
  // The line keeps its newline. A line longer than size - 1 characters is returned in pieces, one
  // for each call, and only the last piece has the newline.
  return fgets(buffer, room, stream_) ? 1 : 0;
}

char EngFile::Write(const void* buffer, EngUInt32 n) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for writing");
    return 0;
  }
  if (!buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nowhere to write from");
    return 0;
  }
  // Writing 0 bytes counts as a failure, which is why Printf returns before calling Write when its
  // text is empty.
  size_t done = n ? fwrite(buffer, 1, n, stream_) : 0;
  if (done == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file");
    return 0;
  }
  if (done != n && !text_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Only wrote %u of %u bytes to file",
                  static_cast<unsigned>(done), n);
    return 0;
  }
  return 1;
}

// Returns the number of bytes stdio accepted and leaves it to the caller to compare that with n.
EngUInt32 EngFile::FWrite(const void* buffer, EngUInt32 n) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for writing");
    return 0;
  }
  if (!buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nowhere to write from");
    return 0;
  }
  return static_cast<EngUInt32>(fwrite(buffer, 1, n, stream_));
}

// Text longer than the shared buffer is cut to its size less one for the closing zero.
char EngFile::Printf(const char* fmt, ...) {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open");
    return 0;
  }
  if (read_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not open for writing");
    return 0;
  }
  va_list args;
  va_start(args, fmt);
  // Makes a null format count as empty text, which succeeds without writing.
  eng_file_format_str[0] = 0;
  if (fmt) vsnprintf(eng_file_format_str, sizeof(eng_file_format_str), fmt, args);
  va_end(args);
  size_t len = strlen(eng_file_format_str);
  if (len == 0) return 1;
  if (!Write(eng_file_format_str, static_cast<EngUInt32>(len))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file");
    return 0;
  }
  return 1;
}

char EngFile::Rewind() {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not opened");
    return 0;
  }
  // Used instead of rewind because fseek tells whether it worked; it also clears the end-of-file
  // mark, so IsAtEnd starts again at 0.
  if (fseek(stream_, 0, SEEK_SET) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error rewinding file");
    return 0;
  }
  return 1;
}

// The common part of the moving functions; func puts the public caller's name into the log.
static char Seek(FILE* stream, long offset, int whence, const char* func) {
  if (!stream) {
    DebugErrorAlt(func, "File is not opened");
    return 0;
  }
  if (fseek(stream, offset, whence) != 0) {
    DebugErrorAlt(func, "Error moving to end of file");
    return 0;
  }
  return 1;
}

// Moving past the end is accepted by fseek; the following read then finds nothing.
char EngFile::MoveToPosition(EngUInt32 offset) {
  return Seek(stream_, static_cast<long>(offset), SEEK_SET, __PRETTY_FUNCTION__);
}

char EngFile::MoveToPositionFromCurrentPosition(EngUInt32 offset) {
  return Seek(stream_, static_cast<long>(offset), SEEK_CUR, __PRETTY_FUNCTION__);
}

char EngFile::MoveToEnd() { return Seek(stream_, 0, SEEK_END, __PRETTY_FUNCTION__); }

// Answers 0 on failure as well, which cannot be told from the start of the file.
EngUInt32 EngFile::GetPosition() {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not opened");
    return 0;
  }
  long pos = ftell(stream_);
  return pos < 0 ? 0 : static_cast<EngUInt32>(pos);
}

char EngFile::IsAtEnd() {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not opened");
    return 0;
  }
  // The mark is set by a read that runs into the end, not by reaching it. After reading exactly
  // the last byte this still answers 0, until one more read is tried.
  return feof(stream_) ? 1 : 0;
}

EngUInt32 EngFile::GetSize() {
  if (!stream_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is not opened");
    return 0;
  }
  // Measures by going to the end and then back to the saved position, so it can be called between
  // reads or writes. The seeks clear the end-of-file mark.
  long pos = ftell(stream_);
  fseek(stream_, 0, SEEK_END);
  long size = ftell(stream_);
  fseek(stream_, pos < 0 ? 0 : pos, SEEK_SET);
  if (size < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem getting size");
    return 0;
  }
  return static_cast<EngUInt32>(size);
}

// ---------------------------------------------------------------------------
// Whole files

char EngFileExists(const ENG_CHAR* path, char report) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  // Tests by opening for reading: a file without read permission counts as missing, while a
  // readable folder counts as existing, which EngFileMoveToTrash relies on for folders.
  int fd = open(Os(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "File not found: %s", path);
    return 0;
  }
  close(fd);
  return 1;
}

char EngFileDirectoryExists(const ENG_CHAR* path) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  // Opening the folder proves both that it is one and that its names may be read.
  DIR* d = opendir(Os(path).c_str());
  if (!d) return 0;
  closedir(d);
  return 1;
}

EngUInt32 EngFileGetFileSize(const ENG_CHAR* path, char text) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  EngFile f;
  if (!f.OpenForReading(path, text, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
    return 0;
  }
  // An empty file gives 0 just as a failure does, but only the failure is logged. The file is
  // closed when f goes out of scope.
  return f.GetSize();
}

EngUInt32 EngFileGetLastModifiedTime(const ENG_CHAR* path) {
  if (!path) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return 0;
  }
  EngFile f;
  if (!f.OpenForReading(path, 0, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
    return 0;
  }
  struct stat st;
  // Asks about the opened stream and not the path again, so the time belongs to the very file that
  // was opened. It is in whole seconds.
  if (fstat(fileno(f.GetStream()), &st) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "fstat failed");
    return 0;
  }
  return static_cast<EngUInt32>(st.st_mtime);
}

static char ReadWhole(const ENG_CHAR* path, char text, void* buffer, EngUInt32 size,
                      char missing_ok, const char* func) {
  if (Empty(path)) {
    DebugErrorAlt(func, "%s", kNoFilename);
    return 0;
  }
  EngFile f;
  if (!f.OpenForReading(path, text, 0)) {
    // Any failure to open is taken as a missing file here, and the buffer is left as it was, so
    // the caller must fill in its defaults before the call.
    if (missing_ok) return 1;
    DebugErrorAlt(func, "Could not open file <%s>", path);
    return 0;
  }
  // The size must match exactly before anything is read, so a file of another length never reaches
  // the buffer. A size of 0 passes this test for an empty file and then fails in Read.
  if (f.GetSize() != size) {
    DebugErrorAlt(func, "Invalid file size in <%s>", path);
    return 0;
  }
  if (!f.Read(buffer, size, 1)) {
    DebugErrorAlt(func, "Could not read from file <%s>", path);
    return 0;
  }
  return 1;
}

char EngFileOpenReadAndClose(const ENG_CHAR* path, char text, void* buffer, EngUInt32 size) {
  return ReadWhole(path, text, buffer, size, 0, __PRETTY_FUNCTION__);
}

// Answers 1 both when the buffer was filled and when the file could not be opened; only a wrong
// size, a failed read or an empty path gives 0.
char EngFileOpenReadAndCloseIfExists(const ENG_CHAR* path, char text, void* buffer,
                                     EngUInt32 size) {
  return ReadWhole(path, text, buffer, size, 1, __PRETTY_FUNCTION__);
}

// The helpers below take the system's paths (Os).
namespace {

// A temporary file beside the target: the target's name, ".tmp", the process
// id and a counter, created exclusively so no other file is touched.
int CreateTemporaryBeside(const std::string& target, std::string* temp_path) {
  // Kept for the life of the process and raised atomically, so threads writing the same target get
  // different names. In process 1234 the first file for save.dat is save.dat.tmp1234.1.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[64];
    snprintf(suffix, sizeof(suffix), ".tmp%ld.%u", static_cast<long>(getpid()),
             __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED));
    *temp_path = target + suffix;
    // It lies in the target's own folder so that the later rename stays on one file system, where
    // it replaces the target in one step.
    int fd = open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A name already taken leads to the next counter value; any other error is returned at once
    // with errno telling the reason.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// write may take only part of the bytes, so the loop goes on with the rest. On failure errno is
// still the one set by write, and EngFileReplaceContents passes it on.
bool WriteAll(int fd, const void* buffer, size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t done = write(fd, p, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the name itself, so a link whose target is gone still counts as taken.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// "/a/b.txt" gives "b.txt", a name without a slash is returned whole, and a path that ends in a
// slash gives an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies a regular file in-process: the bytes go to a temporary file beside
// the target, which then replaces the target in one rename.
bool CopyFileContents(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Folders, pipes and devices are refused here, before any temporary file is made.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  std::string temp;
  int out = CreateTemporaryBeside(to, &temp);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t got = read(in, buf, sizeof(buf));
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 is the normal end; a negative one also ends the loop but marks the copy as
    // failed.
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!WriteAll(out, buf, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  close(in);
  // The temporary file was made with default permissions, so the source's are copied onto it
  // before it takes the target's name.
  if (ok) fchmod(out, st.st_mode & 07777);
  // The data must be on the disk before the rename; otherwise a crash could leave the target's
  // name on a file with missing content.
  if (ok && fsync(out) != 0) ok = false;
  // Closed whatever happened before, so the descriptor is not leaked; an error at this point also
  // stops the rename.
  if (close(out) != 0) ok = false;
  if (ok && rename(temp.c_str(), to.c_str()) != 0) ok = false;
  // Every failure after the temporary file was made comes through here, so none is left behind.
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Moves a file or folder: a rename, or for a regular file on another file
// system a copy followed by removing the source.
bool MovePath(const std::string& from, const std::string& to) {
  // rename replaces an existing file without asking, so callers must have checked the target
  // before.
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Copying accepts only regular files, so moving a folder to another file system fails and leaves
  // the source in place.
  if (!CopyFileContents(from, to)) return false;
  // If the source cannot be removed, the finished copy stays as well, and EngFileMoveFile finds
  // this by looking for the source afterwards.
  return unlink(from.c_str()) == 0;
}

}  // namespace

// Answers 0 when done, 1 when no temporary file could be made and 2 when writing or replacing
// failed. It checks no parameters and logs nothing, leaving both to its callers.
int EngFileReplaceContents(const ENG_CHAR* path_in, const void* buffer, EngUInt32 size) {
  const std::string os = Os(path_in);
  const char* path = os.c_str();
  std::string temp;
  int fd = CreateTemporaryBeside(os, &temp);
  if (fd < 0) return 1;
  bool ok = WriteAll(fd, buffer, size) && fsync(fd) == 0;
  // Saved at once, because the close and unlink that follow may set errno to something else.
  int error = ok ? 0 : errno;
  // A failed close matters only if all went well so far; otherwise the first error is the one to
  // keep.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    // The caller's message names the write's own reason, not the clean-up's.
    errno = error;
    return 2;
  }
  return 0;
}

namespace {

// A name ending in ".tmp<digits>.<digits>", as CreateTemporaryBeside makes them.
bool IsOwnTemporaryName(const char* name) {
  // Something must stand before ".tmp", as a real temporary file begins with its target's name.
  const char* tmp = strstr(name, ".tmp");
  if (!tmp || tmp == name) return false;
  // Goes on to the last ".tmp", because the target's own name may contain one: in
  // "x.tmp1.2.tmp3.4" the first is followed by more than two numbers, while the last fits.
  for (const char* next = strstr(tmp + 1, ".tmp"); next; next = strstr(next + 1, ".tmp")) tmp = next;
  const char* p = tmp + 4;
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  while (isdigit(static_cast<unsigned char>(*p))) p++;
  // Steps over the dot while testing it, so the digit test looks at the character after the dot.
  if (*p++ != '.' || !isdigit(static_cast<unsigned char>(*p))) return false;
  while (isdigit(static_cast<unsigned char>(*p))) p++;
  return *p == 0;
}

// Removes our temporary files in the folder and, down to the depth, in its
// sub-folders; links are neither followed nor removed.
int RemoveTemporariesIn(const std::string& folder, int depth) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (struct dirent* e = readdir(dir)) {
    // Going into ".." would climb out of the folder, and "." would visit it again.
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st;
    // lstat reports a link as a link, so it passes neither the folder test nor the regular-file
    // test below.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Depth 0 cleans only the given folder, depth 1 its direct sub-folders as well.
      if (depth > 0) removed += RemoveTemporariesIn(path, depth - 1);
    } else if (S_ISREG(st.st_mode) && IsOwnTemporaryName(e->d_name) && unlink(path.c_str()) == 0) {
      removed++;
    }
  }
  closedir(dir);
  return removed;
}

// Moves from to the first of base, base.2, base.3, ... that does not exist,
// never replacing a file; the name used goes to chosen.
bool MoveToFreeName(const std::string& from, const std::string& base, std::string* chosen) {
  for (int n = 1; n < 1000; n++) {
    // For base "a" the names tried are "a", "a.2", "a.3" and so on up to "a.999".
    std::string name = n == 1 ? base : base + "." + std::to_string(n);
    // The kernel tests the name and renames in one step, so a file that appears in between is not
    // replaced, as it could be with a separate check.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      *chosen = name;
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno == EXDEV) {
      // Another file system (a trash elsewhere): a copy under a name not yet taken.
      if (PathExists(name)) continue;
      // A rename cannot cross file systems, so MovePath falls back to its copy here.
      if (!MovePath(from, name)) return false;
      *chosen = name;
      return true;
    }
    // File systems without the no-replace rename: a hard link claims the
    // name just as exclusively.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Linking fails if the name exists, which gives the same guarantee; the old name is removed
    // only once the new one stands. Folders cannot be hard-linked, so for them this way ends in
    // failure.
    if (link(from.c_str(), name.c_str()) == 0) {
      unlink(from.c_str());
      *chosen = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  // All the names were taken; errno is set so that the caller's message gives that reason.
  errno = EEXIST;
  return false;
}

}  // namespace

// Matches names by their form and does not compare the process id in them, so it must not run
// while any process may still be writing in these folders. Failures to open a folder or remove a
// file are simply not counted.
int EngFileRemoveStaleTemporaryFiles(const ENG_CHAR* folder, int depth) {
  if (Empty(folder)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  const int removed = RemoveTemporariesIn(Os(folder), depth);
  if (removed > 0) DebugInfoAlt(__PRETTY_FUNCTION__, "Removed %d unfinished temporary files in <%s>.", removed, folder);
  return removed;
}

char EngFileSetAside(const ENG_CHAR* path, const ENG_CHAR* suffix, ENG_CHAR* aside, EngUInt32 size) {
  // Emptied first, so the caller finds no old name in it after a failure.
  if (aside && size > 0) aside[0] = 0;
  if (Empty(path) || Empty(suffix)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::string chosen;
  // For "save.dat" and the suffix ".bad" this tries "save.dat.bad", then "save.dat.bad.2", so
  // files set aside earlier are kept.
  if (!MoveToFreeName(Os(path), Os(std::string(path) + suffix), &chosen)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set aside <%s> (%s).", path, strerror(errno));
    return 0;
  }
  if (aside && size > 0) EngSafeStrcpy(aside, EngNameFromPlatform_MAC(chosen.c_str()).c_str(), size);
  return 1;
}

char EngFileGetStamp(const ENG_CHAR* path, EngFileStamp* stamp) {
  if (!stamp) return 0;
  *stamp = EngFileStamp();
  struct stat st;
  // Describes the name itself, so a link gives the link's own stamp. On failure the stamp keeps
  // the default values assigned above.
  if (Empty(path) || lstat(Os(path).c_str(), &st) != 0) return 0;
  stamp->device = static_cast<EngUInt64>(st.st_dev);
  stamp->inode = static_cast<EngUInt64>(st.st_ino);
  stamp->size = static_cast<EngUInt64>(st.st_size);
  // Seconds and nanoseconds in one number: 5 s and 7 ns become 5000000007. The cast comes first so
  // that the product is made in 64 bits.
  stamp->changed_ns = static_cast<EngInt64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return 1;
}

// The second parameter is not used, as text and binary files are written alike. Empty data is
// refused, so this cannot be used to empty a file.
char EngFileOpenWriteAndClose(const ENG_CHAR* path, char, const void* buffer, EngUInt32 size) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  if (!buffer || size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file <%s>", path);
    return 0;
  }
  int r = EngFileReplaceContents(path, buffer, size);
  if (r == 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
  if (r == 2) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file <%s>", path);
  return r == 0 ? 1 : 0;
}

ENG_CHAR* EngFileReadFileContentsToMemory(const ENG_CHAR* path, char text, EngUInt32 extra,
                                          EngUInt32* length) {
  // Set first, so that after a failure the length is 0 along with the null result.
  if (length) *length = 0;
  if (Empty(path)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist.");
    return nullptr;
  }
  EngFile f;
  if (!f.OpenForReading(path, text, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file.");
    return nullptr;
  }
  EngUInt32 size = f.GetSize();
  if (size == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File is empty.");
    return nullptr;
  }
  // The extra bytes give the caller room to add to the content in place, with one more for a
  // closing zero. A file of 100 bytes with extra 20 gets 121 bytes and reports a length of 120.
  // Adding in size_t avoids a 32-bit wrap.
  size_t total = static_cast<size_t>(size) + extra + 1;
  ENG_CHAR* data = static_cast<ENG_CHAR*>(EngMalloc(total, __PRETTY_FUNCTION__, 1));
  if (!data) return nullptr;
  if (!f.Read(data, size, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read file");
    EngFree(data, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  if (length) *length = size + extra;
  // The caller owns the buffer and releases it with EngFree.
  return data;
}

// Goes the same way as EngFileOpenWriteAndClose, with other messages that do not name the path.
char EngFileWriteMemoryContentsToFile(const ENG_CHAR* path, char, const void* buffer,
                                      EngUInt32 size) {
  if (Empty(path) || !buffer || size == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  int r = EngFileReplaceContents(path, buffer, size);
  if (r == 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file.");
  if (r == 2) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file.");
  return r == 0 ? 1 : 0;
}

char EngFileCreateDirectory(const ENG_CHAR* path, char report) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  // Makes one level only: the parent must exist, and a folder that is already there counts as a
  // failure.
  if (mkdir(Os(path).c_str(), 0777) != 0) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Failed to create directory <%s>", path);
    return 0;
  }
  if (!EngFileDirectoryExists(path)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Directory was not created <%s>", path);
    return 0;
  }
  return 1;
}

char EngFileDelete(const ENG_CHAR* path, char report) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", kNoFilename);
    return 0;
  }
  // Removes a file or a link but not a folder, which needs EngFileDeleteDirectory.
  if (unlink(Os(path).c_str()) != 0) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Deletion failed.");
    return 0;
  }
  return 1;
}

char EngFileDeleteIfExists(const ENG_CHAR* path, char report) {
  // A file that is already gone is a success. An empty path goes on to EngFileDelete, which
  // reports it.
  if (!Empty(path) && !EngFileExists(path, 0)) return 1;
  return EngFileDelete(path, report);
}

char EngFileDeleteDirectory(const ENG_CHAR* path) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No name specified");
    return 0;
  }
  // rmdir removes only an empty folder, so its content has to be deleted first.
  if (rmdir(Os(path).c_str()) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Deletion failed.");
    return 0;
  }
  return 1;
}

char EngFileCopyFile(const ENG_CHAR* from, const ENG_CHAR* to, char fail_if_exists) {
  if (Empty(from) || Empty(to)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (strcmp(from, to) == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Files are the same <%s>", from);
    return 0;
  }
  // Copying onto a folder puts the copy inside it.
  std::string target = Os(to);
  // Copying "/a/x.txt" to "/b" aims at "/b/x.txt". This comes before the existence test, which
  // must look at the final name and not at the folder.
  if (IsDirectory(target)) target += "/" + BaseName(Os(from));
  if (fail_if_exists && PathExists(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> exists", to);
    return 0;
  }
  if (!EngFileExists(from, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> does not exist", from);
    return 0;
  }
  // An existing target is replaced by the rename at the end of the copy, so
  // it survives a failed copy.
  if (!CopyFileContents(Os(from), target) || !PathExists(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File was not copied: <%s> to <%s>", from, to);
    return 0;
  }
  return 1;
}

char EngFileMoveFile(const ENG_CHAR* from, const ENG_CHAR* to) {
  if (Empty(from) || Empty(to)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  const std::string source = Os(from);
  std::string target = Os(to);
  if (IsDirectory(target)) {
    target += "/" + BaseName(source);
  } else if (PathExists(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> exists", to);
    return 0;
  }
  // lstat is used for the source too, so a link is moved as a link, even one whose target is
  // missing.
  if (!PathExists(source)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> does not exist", from);
    return 0;
  }
  // The result is not used; the two checks below judge the move by what is on the disk.
  MovePath(source, target);
  if (!PathExists(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File was not moved: <%s> to <%s>", from, to);
    return 0;
  }
  // Catches a copy to another file system after which the source could not be removed; both files
  // then exist and the move counts as failed.
  if (PathExists(source)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Existing file still exists: <%s> to <%s>", from, to);
    return 0;
  }
  return 1;
}

char EngFileRenameDirectory(const ENG_CHAR* from, const ENG_CHAR* to) {
  if (Empty(from) || Empty(to)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  const std::string source = Os(from), target = Os(to);
  // Any existing target is refused, even an empty folder, which rename alone would replace.
  if (PathExists(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> exists", to);
    return 0;
  }
  if (!IsDirectory(source)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File <%s> does not exist", from);
    return 0;
  }
  // Judged by its outcome as in EngFileMoveFile, but without a copy, so a folder cannot be renamed
  // onto another file system.
  rename(source.c_str(), target.c_str());
  if (!IsDirectory(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Dir was not renamed: <%s> to <%s>", from, to);
    return 0;
  }
  if (PathExists(source)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Existing directory still exists: <%s> to <%s>", from, to);
    return 0;
  }
  return 1;
}

char EngFileMoveToTrash(const ENG_CHAR* path) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist");
    return 0;
  }
  char trash[513];
  if (!EngMiscGetTrashDirectory(trash, sizeof(trash))) return 0;
  // The trash keeps where each file came from in Trash/info/<name>.trashinfo;
  // a name already in the trash gets a number instead of replacing that file.
  const std::string source = Os(path);
  // Must be worked out before the move, since the path no longer leads to the file afterwards. The
  // result comes from malloc, so it is released with free and not with EngFree.
  char* absolute = realpath(source.c_str(), nullptr);
  std::string target;
  if (!MoveToFreeName(source, Os(trash) + "/" + BaseName(source), &target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File was not moved to the trash: <%s> (%s)", path, strerror(errno));
    free(absolute);
    return 0;
  }
  DebugInfoAlt(__PRETTY_FUNCTION__, "Moved <%s> to <%s>", path, target.c_str());
  // Taken from the name actually used, which may carry a number, because the info file must have
  // the same name as the file in the trash. That name is known only after the move.
  const std::string name = BaseName(target);
  // Without the full path no info file is written, but the file is in the trash and the call still
  // succeeds.
  if (absolute) {
    std::string info = std::string(trash) + "/../info/" + name + ".trashinfo";
    time_t now = time(nullptr);
    struct tm tm_now;
    localtime_r(&now, &tm_now);
    char date[32];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &tm_now);
    std::string text = "[Trash Info]\nPath=";
    for (const char* p = absolute; *p; p++) {
      unsigned char c = static_cast<unsigned char>(*p);
      // Escapes everything except letters, digits and these marks, byte by byte: a space becomes
      // %20. The loop stops at the closing zero, so strchr is not asked about a zero, which it
      // would find.
      if (isalnum(c) || strchr("/-_.~", c)) {
        text += static_cast<char>(c);
      } else {
        char esc[4];
        snprintf(esc, sizeof(esc), "%%%02X", c);
        text += esc;
      }
    }
    text += std::string("\nDeletionDate=") + date + "\n";
    free(absolute);
    // The result is not checked: the move is already done and is not undone when the info file
    // cannot be written.
    EngFileReplaceContents(EngNameFromPlatform_MAC(info.c_str()).c_str(), text.data(),
                           static_cast<EngUInt32>(text.size()));
  }
  return 1;
}

// Files hold little-endian words, as this platform does: nothing to reverse.
void EngFileReverseWordBitsForPlatform(void*, EngUInt32) {}

void EngFileOutputLastError(const char* caller, ...) {
  if (caller)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported on Mac (called by %s)", caller);
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported on Mac");
}

// ---------------------------------------------------------------------------
// DirList

DirList::DirList()
    : dir_path_(nullptr),
      name_(nullptr),
      full_path_(nullptr),
      filter_(nullptr),
      user_data_(nullptr),
      state_(0),
      buffer_size_(0),
      count_(0),
      dir_(nullptr),
      entry_(nullptr),
      include_parent_(0) {}

// Also ends a listing still in progress, so a DirList may go out of scope in any state.
DirList::~DirList() { CloseDir(); }

// Looked at for each entry, so a change takes effect from the next one. CloseDir leaves it alone,
// so it also holds for folders opened later.
void DirList::IncludeParentDirectory(char flag) { include_parent_ = flag ? 1 : 0; }

// Checks the folder and keeps its path and the filter, but holds no system handle yet. user_data
// is only passed on to the filter, so it must stay valid while names are read or counted.
char DirList::OpenDir(const ENG_CHAR* path, DIR_LIST_NEW_NAME_MATCH_CB filter, void* user_data) {
  if (Empty(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Path Passed In");
    return 0;
  }
  // Frees the old buffers before the new path is copied, so path must not be a string that this
  // same object returned.
  CloseDir();
  size_t len = strlen(path);
  // The 512 extra bytes leave room for a separator, a file name of up to 255 bytes and the closing
  // zero. For "/a" the size is 514.
  buffer_size_ = static_cast<EngInt32>(len + 512);
  dir_path_ = static_cast<ENG_CHAR*>(EngMalloc(len + 513, __PRETTY_FUNCTION__, 1));
  name_ = static_cast<ENG_CHAR*>(EngMalloc(len + 512, __PRETTY_FUNCTION__, 1));
  full_path_ = static_cast<ENG_CHAR*>(EngMalloc(len + 512, __PRETTY_FUNCTION__, 1));
  if (!dir_path_ || !name_ || !full_path_) {
    CloseDir();
    return 0;
  }
  if (!EngFileDirectoryExists(path)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Directory does not exist [%s]", path);
    CloseDir();
    return 0;
  }
  memcpy(dir_path_, path, len + 1);
  filter_ = filter;
  user_data_ = user_data;
  count_ = 0;
  // State 0 is closed, 1 is open and 2 is listing; only from 1 can a listing or a count begin.
  state_ = 1;
  return 1;
}

char DirList::PrepareToGetFilenamesInDir() {
  if (state_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Directory not opened - call DirList::OpenDir() first.");
    return 0;
  }
  // A second start would lose the handle of the listing in progress, so
  // CleanupAfterGettingFilenamesInDir has to come first.
  if (state_ == 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error - get filenames in progress");
    return 0;
  }
  DIR* d = opendir(Os(dir_path_).c_str());
  if (!d) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open directory");
    return 0;
  }
  rewinddir(d);
  dir_ = d;
  count_ = 0;
  state_ = 2;
  return 1;
}

// Whether a listing returns the entry (before the filter).
static bool Listable(const char* name, char include_parent) {
  if (strcmp(name, ".") == 0) return false;
  if (strcmp(name, "..") == 0) return include_parent != 0;
  return true;
}

// Gives one name for each call and an empty string at the end. The name lies in a buffer that the
// next call overwrites, so a caller that keeps it must copy it.
const ENG_CHAR* DirList::GetNextFilenameInDir() {
  if (state_ != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call DirList::PrepareToGetFilenamesInDir() first.");
    return "";
  }
  // After the end the state stays 2 with no handle, so further calls go on answering an empty
  // string until the clean-up.
  if (!dir_) return "";
  for (;;) {
    struct dirent* e = readdir(static_cast<DIR*>(dir_));
    entry_ = e;
    if (!e) {
      closedir(static_cast<DIR*>(dir_));
      dir_ = nullptr;
      return "";
    }
    if (!Listable(e->d_name, include_parent_)) continue;
    // Names are given as engine text; they go back to the system as they came.
    EngSafeStrcpy(name_, EngNameFromPlatform_MAC(e->d_name).c_str(), static_cast<size_t>(buffer_size_));
    // The filter gets the number of names accepted so far, which a rejected name does not raise:
    // if the first of three is rejected, the other two are seen with 0 and 1.
    if (filter_ && !filter_(count_, name_, dir_path_, user_data_)) continue;
    count_++;
    return name_;
  }
}

const ENG_CHAR* DirList::GetFilenameWithPath(const ENG_CHAR* name) {
  if (state_ == 0 || !full_path_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return "";
  }
  if (Empty(name)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return "";
  }
  // The root already ends in a slash, so "x" there becomes "/x" and not "//x".
  const char* sep = strcmp(dir_path_, "/") == 0 ? "" : "/";
  // Overwrites the result of the previous call; a longer text is cut to the buffer. The file
  // itself is not looked for.
  snprintf(full_path_, static_cast<size_t>(buffer_size_), "%s%s%s", dir_path_, sep, name);
  return full_path_;
}

EngInt32 DirList::CountMatchedFilesInDir() {
  if (state_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Directory not opened - call DirList::OpenDir() first.");
    return 0;
  }
  if (state_ == 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error - get filenames in progress");
    return 0;
  }
  // Uses a handle of its own and leaves the state at 1, so a listing can start afterwards. The
  // folder may change in between, so the count need not match the later listing.
  DIR* d = opendir(Os(dir_path_).c_str());
  if (!d) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open directory");
    return 0;
  }
  EngInt32 count = 0;
  while (struct dirent* e = readdir(d)) {
    if (!Listable(e->d_name, include_parent_)) continue;
    // Called with the same numbering as in a listing, so a filter that collects data does so
    // during the count too.
    if (filter_ && !filter_(count, EngNameFromPlatform_MAC(e->d_name).c_str(), dir_path_, user_data_)) continue;
    count++;
  }
  closedir(d);
  return count;
}

char DirList::CleanupAfterGettingFilenamesInDir() {
  if (state_ != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not getting files in dir");
    return 0;
  }
  // The handle is already gone if the listing ran to its end; it is still open when the caller
  // stopped early.
  if (dir_) closedir(static_cast<DIR*>(dir_));
  dir_ = nullptr;
  entry_ = nullptr;
  // The path and filter are kept, so PrepareToGetFilenamesInDir can start again without another
  // OpenDir.
  state_ = 1;
  return 1;
}

// Works from any state, including half-way through a failed OpenDir.
void DirList::CloseDir() {
  if (dir_) closedir(static_cast<DIR*>(dir_));
  dir_ = nullptr;
  entry_ = nullptr;
  EngFree(dir_path_, 0, __PRETTY_FUNCTION__);
  EngFree(name_, 0, __PRETTY_FUNCTION__);
  EngFree(full_path_, 0, __PRETTY_FUNCTION__);
  // Cleared so that a second call, such as the destructor's after an explicit close, does not free
  // the buffers twice.
  dir_path_ = name_ = full_path_ = nullptr;
  filter_ = nullptr;
  user_data_ = nullptr;
  count_ = 0;
  state_ = 0;
  buffer_size_ = 0;
}
