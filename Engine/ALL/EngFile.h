// Files and directories: the file handle EngFile (a thin object over a stdio
// stream), functions on whole files and directories, and the directory lister
// DirList. Every operation logs its own failures under its own name and
// returns 0 (or null); nothing throws. Sizes and positions are 32-bit.
#pragma once

#include <cstdio>

#include "EngDebug.h"
#include "EngTypes.h"

enum { ENG_FILE_FORMAT_STR_SIZE = 2058 };
// Shared buffer for EngFile::Printf (one thread at a time).
extern char eng_file_format_str[ENG_FILE_FORMAT_STR_SIZE];

class EngFile {
 public:
  EngFile();
  // Opens at once: for writing as OpenForWriting, otherwise as OpenForReading
  // with reporting on.
  EngFile(const ENG_CHAR* path, char for_writing, char text);
  ~EngFile();

  // Opens with "rt"/"rb". Messages only with report set.
  char OpenForReading(const ENG_CHAR* path, char text, char report);
  char OpenForReadingIfExists(const ENG_CHAR* path, char text);
  // Creates or truncates ("wt"/"wb"); the open failure goes to standard error only.
  char OpenForWriting(const ENG_CHAR* path, char text);
  char CreateForWriting(const ENG_CHAR* path, char text);
  // "at"/"ab": created when missing, writes go to the end.
  char OpenForAppending(const ENG_CHAR* path, char text);
  // 0 when the data still buffered could not be written (a full disk).
  char Close();

  // Reads exactly n bytes; a short read always fails with a message, a read
  // of nothing logs only with report set. n = 0 fails.
  char Read(void* buffer, EngUInt32 n, char report);
  // Reads up to n bytes; the number read (0 on failure).
  EngUInt32 FRead(void* buffer, EngUInt32 n);
  // One line with its newline, at most size - 1 characters; 0 at the end.
  char ReadLine(ENG_CHAR* buffer, EngUInt32 size);
  // Writes n bytes; a short write fails on a binary handle only.
  char Write(const void* buffer, EngUInt32 n);
  EngUInt32 FWrite(const void* buffer, EngUInt32 n);
  // Formats into eng_file_format_str (cut at 2057 characters) and writes it.
  char Printf(const char* fmt, ...) ENG_PRINTF(2, 3);

  char Rewind();
  char MoveToPosition(EngUInt32 offset);
  char MoveToPositionFromCurrentPosition(EngUInt32 offset);
  char MoveToEnd();
  EngUInt32 GetPosition();
  char IsAtEnd();
  // The size; the position is unchanged.
  EngUInt32 GetSize();

  char IsOpen() const { return open_; }
  char IsOpenForReading() const { return open_ && read_; }
  FILE* GetStream() const { return stream_; }

 private:
  char Open(const ENG_CHAR* path, const char* mode, char read, char text);

  char open_;
  char read_;
  char text_;
  FILE* stream_;
};

// Whole files and directories (1 success, 0 failure unless said otherwise).
char EngFileExists(const ENG_CHAR* path, char report);  // a directory counts
char EngFileDirectoryExists(const ENG_CHAR* path);
EngUInt32 EngFileGetFileSize(const ENG_CHAR* path, char text);  // 0 on failure
EngUInt32 EngFileGetLastModifiedTime(const ENG_CHAR* path);     // seconds since 1970, 0 on failure
// Reads the whole file; its size must equal size exactly.
char EngFileOpenReadAndClose(const ENG_CHAR* path, char text, void* buffer, EngUInt32 size);
// As above, but a file that cannot be opened succeeds and leaves the buffer.
char EngFileOpenReadAndCloseIfExists(const ENG_CHAR* path, char text, void* buffer, EngUInt32 size);
// Replaces the file's contents with the buffer (through a temporary file, so
// a failure keeps the old file).
char EngFileOpenWriteAndClose(const ENG_CHAR* path, char text, const void* buffer, EngUInt32 size);
// A new zero-filled buffer of size + extra + 1 bytes holding the file; the
// length stored is size + extra. Free with EngFree. Null (length 0) on failure.
ENG_CHAR* EngFileReadFileContentsToMemory(const ENG_CHAR* path, char text, EngUInt32 extra,
                                          EngUInt32* length);
// As EngFileOpenWriteAndClose, with the standard messages.
char EngFileWriteMemoryContentsToFile(const ENG_CHAR* path, char text, const void* buffer,
                                      EngUInt32 size);
char EngFileCreateDirectory(const ENG_CHAR* path, char report);  // one level; existing fails
char EngFileDelete(const ENG_CHAR* path, char report);
char EngFileDeleteIfExists(const ENG_CHAR* path, char report);
char EngFileDeleteDirectory(const ENG_CHAR* path);  // empty directories only
char EngFileCopyFile(const ENG_CHAR* from, const ENG_CHAR* to, char fail_if_exists);
// Moves a file; onto an existing directory it moves into it, onto a file it fails.
char EngFileMoveFile(const ENG_CHAR* from, const ENG_CHAR* to);
char EngFileRenameDirectory(const ENG_CHAR* from, const ENG_CHAR* to);
// Moves a file into the user's trash; a name already in the trash gets a
// number (name.2, ...) rather than replacing that file.
char EngFileMoveToTrash(const ENG_CHAR* path);
void EngFileReverseWordBitsForPlatform(void* buffer, EngUInt32 bytes);  // nothing on this platform
void EngFileOutputLastError(const char* caller, ...);

// Writes the buffer to a new temporary file in the target's folder and renames
// it over the target. 0 success, 1 the temporary file could not be made,
// 2 writing failed (nothing is logged; the caller reports in its own words,
// errno holding the reason).
int EngFileReplaceContents(const ENG_CHAR* path, const void* buffer, EngUInt32 size);
// Removes the temporary files EngFileReplaceContents leaves when the process
// ends during a write, in the folder and its sub-folders down to the depth
// (links are not followed). Only for a folder no other process writes into.
// Answers the number removed.
int EngFileRemoveStaleTemporaryFiles(const ENG_CHAR* folder, int depth);
// Renames a file to path + suffix, or when that exists to path + suffix +
// ".2", ".3", ..., never replacing a file kept earlier; the name used is
// copied into aside (may be null). 0 after logging when it cannot be moved.
char EngFileSetAside(const ENG_CHAR* path, const ENG_CHAR* suffix, ENG_CHAR* aside, EngUInt32 size);

// What tells one state of a file from another: its device, inode, size and
// time of last change (to the nanosecond). A reader that remembers the stamp
// of what it read knows the file is still that when the stamp is equal.
struct EngFileStamp {
  EngUInt64 device = 0, inode = 0, size = 0;
  EngInt64 changed_ns = 0;
  bool operator==(const EngFileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && changed_ns == o.changed_ns;
  }
  bool operator!=(const EngFileStamp& o) const { return !(*this == o); }
};
// The stamp of an existing file (links are not followed); 0, without a
// message, when there is no such file.
char EngFileGetStamp(const ENG_CHAR* path, EngFileStamp* stamp);

// Filter: (names accepted so far, entry name, directory, user data) -> nonzero accepts.
typedef char (*DIR_LIST_NEW_NAME_MATCH_CB)(EngInt32 index, const ENG_CHAR* name,
                                           const ENG_CHAR* dir, void* user_data);

class DirList {
 public:
  DirList();
  ~DirList();
  void IncludeParentDirectory(char flag);
  char OpenDir(const ENG_CHAR* path, DIR_LIST_NEW_NAME_MATCH_CB filter, void* user_data);
  char PrepareToGetFilenamesInDir();
  // The next accepted name (valid until the next call), or "" at the end.
  const ENG_CHAR* GetNextFilenameInDir();
  // directory + "/" + name (no second slash for "/"), valid until the next call.
  const ENG_CHAR* GetFilenameWithPath(const ENG_CHAR* name);
  EngInt32 CountMatchedFilesInDir();
  char CleanupAfterGettingFilenamesInDir();
  void CloseDir();

 private:
  ENG_CHAR* dir_path_;
  ENG_CHAR* name_;
  ENG_CHAR* full_path_;
  DIR_LIST_NEW_NAME_MATCH_CB filter_;
  void* user_data_;
  EngInt8 state_;
  EngInt32 buffer_size_;
  EngInt32 count_;
  void* dir_;
  void* entry_;
  char include_parent_;
};
