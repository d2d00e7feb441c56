/*
 * Unpacks a zip, read from a path or from memory, below a folder that already exists. Both entry
 * points build an Unpacker and a reader and hand them to UnpackOpened, which runs the loop over
 * the entries and frees the reader whatever the outcome. An entry passes the path, link and type
 * checks before its folders are opened and its blocks are written at their offsets, while one byte
 * total and one entry count run across the whole archive. Refusals go through Fail, whose 0 is
 * returned up the call chain, so the first one ends the run.
 */
#include "UpdaterArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"

namespace {

const size_t kMaxPath = 1023;

// An open descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // The source is set to -1 so that its destructor closes nothing; otherwise the same number would
  // be closed twice, perhaps after another open had reused it.
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Holds the limits, the running totals and the root descriptor of one unpacking. The totals are
// zeroed at construction and not in Run, so one object serves one archive.
class Unpacker {
 public:
  Unpacker(const UpdaterUnpackLimits* limits, char* reason, int reason_size)
      : reason_(reason), reason_size_(reason_size) {
    // Null limits or a zero field fall back to the default, field by field: {0, 5} means 1 GiB and
    // 5 entries.
    max_bytes_ = limits && limits->max_bytes ? limits->max_bytes : UPDATER_DEFAULT_MAX_UNPACKED_BYTES;
    max_entries_ = limits && limits->max_entries ? limits->max_entries : UPDATER_DEFAULT_MAX_ENTRIES;
    if (reason_ && reason_size_ > 0) reason_[0] = 0;
  }

  char Run(struct archive* a, const char* folder) {
    // Later opens start from this descriptor and not from the folder's path, so renaming the
    // folder during the run does not redirect them.
    root_ = Fd(open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root_.ok()) return Fail("Could not open the folder <%s> (%s)", folder, strerror(errno));
    for (;;) {
      struct archive_entry* entry = nullptr;
      int r = archive_read_next_header(a, &entry);
      if (r == ARCHIVE_EOF) return 1;
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Fail("Damaged archive (%s)", ArchiveError(a));
      // Counted before the test, so with a limit of 3 the fourth header fails; folder entries and
      // "./" count too.
      if (++entries_ > max_entries_) return Fail("More than %u entries", static_cast<unsigned>(max_entries_));
      if (!Entry(a, entry)) return 0;
    }
  }

  // Returns 0 so that a caller can report and leave in one statement. The text is cut at 511
  // bytes, and again to fit the caller's buffer.
  char Fail(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DebugErrorAlt("UpdaterUnpackArchive", "%s", text);
    if (reason_ && reason_size_ > 0) snprintf(reason_, static_cast<size_t>(reason_size_), "%s", text);
    return 0;
  }

 private:
  static const char* ArchiveError(struct archive* a) {
    const char* e = archive_error_string(a);
    return e ? e : "unknown";
  }

  char Entry(struct archive* a, struct archive_entry* entry) {
    const char* path = archive_entry_pathname(entry);
    if (!path) return Fail("An entry without a name");
    if (!UpdaterIsEntryPathSafe(path)) return Fail("Unsafe entry path <%.200s>", path);
    // Tested apart from the type because a hard link entry may carry the type of a regular file.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
      return Fail("Link entry <%.200s>", path);
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) return Fail("Entry <%.200s> is not a file or folder", path);

    std::vector<std::string> parts;
    Split(path, &parts);
    if (parts.empty()) {
      // "./" and the like name the folder itself.
      if (type == AE_IFDIR) return 1;
      return Fail("A file entry without a name <%.200s>", path);
    }
    // A file's last part is its name: "a/b/c.txt" has three parts and two folders, while the
    // folder entry "a/b/" has two of each.
    const size_t folders = type == AE_IFDIR ? parts.size() : parts.size() - 1;
    written_in_entry_ = 0;
    Fd dir = OpenFolders(parts, folders, path);
    if (!dir.ok()) return 0;
    if (type == AE_IFDIR) return 1;

    // Of the archive's permissions just the execute bits matter: 0700 becomes 0755 and 0666
    // becomes 0644, both still narrowed by the process's umask. Set-user-id bits are dropped.
    const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
    // O_EXCL makes a second entry of the same name fail instead of overwriting the first.
    Fd out(openat(dir.get(), parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.ok()) return Fail("Could not create <%.200s> (%s)", path, strerror(errno));
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF) return 1;
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Fail("Damaged entry <%.200s> (%s)", path, ArchiveError(a));
      // Sparse blocks leave holes, which count as written bytes.
      const EngUInt64 end = static_cast<EngUInt64>(offset) + size;
      // A negative offset would turn into a huge unsigned number, and a sum that wraps would slip
      // under the size limit.
      if (offset < 0 || end < static_cast<EngUInt64>(offset)) return Fail("Bad block in <%.200s>", path);
      if (end > written_in_entry_) {
        // Adds the growth of the file's end: 100 bytes at offset 0 and then 50 at offset 200 bring
        // the total to 100 and then 250. The limit is tested before the block is written.
        total_ += end - written_in_entry_;
        written_in_entry_ = end;
      }
      if (total_ > max_bytes_)
        return Fail("The archive unpacks to more than %llu bytes", static_cast<unsigned long long>(max_bytes_));
      if (!WriteAt(out.get(), static_cast<const unsigned char*>(block), size, offset, path)) return 0;
    }
  }

  // Opens (making when missing) the first n parts as folders below the root,
  // one part at a time without following links.
  Fd OpenFolders(const std::vector<std::string>& parts, size_t n, const char* path) {
    // A duplicate, because dir is closed when replaced and root_ must stay open for the next
    // entry. With n at 0 the duplicate itself is returned.
    Fd dir(dup(root_.get()));
    for (size_t i = 0; i < n && dir.ok(); i++) {
      const char* part = parts[i].c_str();
      // EEXIST is also reported when the name is a file or a link; the open below refuses both.
      if (mkdirat(dir.get(), part, 0755) != 0 && errno != EEXIST) {
        Fail("Could not make the folder for <%.200s> (%s)", path, strerror(errno));
        return Fd();
      }
      Fd next(openat(dir.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.ok()) {
        Fail("Could not open the folder for <%.200s> (%s)", path, strerror(errno));
        return Fd();
      }
      dir = std::move(next);
    }
    return dir;
  }

  char WriteAt(int fd, const unsigned char* data, size_t size, la_int64_t offset, const char* path) {
    size_t done = 0;
    while (done < size) {
      ssize_t w = pwrite(fd, data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (w < 0 && errno == EINTR) continue;
      // A result of 0 counts as failure too, since retrying it could loop forever. Short writes
      // are resumed at offset + done.
      if (w <= 0) return Fail("Could not write <%.200s> (%s)", path, strerror(errno));
      done += static_cast<size_t>(w);
    }
    return 1;
  }

  // Empty and "." parts vanish: "a//./b/" gives "a" and "b". A ".." would be kept as a part, so
  // the path check must come first.
  static void Split(const char* path, std::vector<std::string>* parts) {
    std::string part;
    for (const char* p = path;; p++) {
      if (*p == '/' || *p == 0) {
        if (!part.empty() && part != ".") parts->push_back(part);
        part.clear();
        if (*p == 0) break;
      } else {
        part += *p;
      }
    }
  }

  Fd root_;
  char* reason_;
  int reason_size_;
  EngUInt64 max_bytes_;
  EngUInt32 max_entries_;
  EngUInt64 total_ = 0;
  EngUInt64 written_in_entry_ = 0;
  EngUInt32 entries_ = 0;
};

struct archive* NewReader() {
  struct archive* a = archive_read_new();
  if (!a) return nullptr;
  // Only the zip format: nothing else is offered for download.
  if (archive_read_support_format_zip(a) != ARCHIVE_OK) {
    archive_read_free(a);
    return nullptr;
  }
  return a;
}

// Unpacks an opened reader (open answers libarchive's result) and frees it.
char UnpackOpened(struct archive* a, int open, const char* what, const char* folder, Unpacker* u) {
  char ok = 0;
  if (open != ARCHIVE_OK) {
    const char* e = archive_error_string(a);
    u->Fail("Could not open the archive <%s> (%s)", what, e ? e : "?");
  } else {
    ok = u->Run(a, folder);
  }
  // Comes last because the error text belongs to the reader and must be used before this.
  archive_read_free(a);
  return ok;
}

}  // namespace

char UpdaterIsEntryPathSafe(const char* path) {
  if (!path || !path[0] || path[0] == '/') return 0;
  const size_t n = strlen(path);
  if (n > kMaxPath) return 0;
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == 0x7F || c == '\\') return 0;
  }
  // No part may be "..".
  const char* part = path;
  for (const char* p = path;; p++) {
    if (*p == '/' || *p == 0) {
      // Compares whole parts, so "a/../b" and a trailing ".." are refused while "a..b" and "..."
      // pass.
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return 0;
      if (*p == 0) break;
      part = p + 1;
    }
  }
  return 1;
}

char UpdaterUnpackArchive(const char* archive_path, const char* folder, const UpdaterUnpackLimits* limits,
                          char* reason, int reason_size) {
  Unpacker u(limits, reason, reason_size);
  if (!archive_path || !folder) return u.Fail("Invalid parameters");
  struct archive* a = NewReader();
  if (!a) return u.Fail("No archive reader");
  // The open runs while the arguments are evaluated, so a failed open still reaches the function
  // that frees the reader.
  return UnpackOpened(a, archive_read_open_filename(a, archive_path, 65536), archive_path, folder, &u);
}

char UpdaterUnpackArchiveFromMemory(const void* data, size_t size, const char* folder,
                                    const UpdaterUnpackLimits* limits, char* reason, int reason_size) {
  Unpacker u(limits, reason, reason_size);
  if (!data || !folder) return u.Fail("Invalid parameters");
  struct archive* a = NewReader();
  if (!a) return u.Fail("No archive reader");
  return UnpackOpened(a, archive_read_open_memory(a, data, size), "memory", folder, &u);
}
