/*
 * Exercises EngFile, DirList and the free file functions on real files inside temporary folders.
 * Most checks look at three things together: the returned result, what is on disk afterwards, and
 * what was logged. The log keeps growing until LogReset, so a check that a message is absent needs
 * a reset before the call. Settings that belong to the whole process, such as the working
 * directory and XDG_DATA_HOME, are put back by the test that changes them.
 */
#include "EngFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "EngMemory.h"
#include "EngTestFiles.h"

// Follows one open file through a full read, a short read, the end of the file and use after
// closing. The checks depend on their order, since each one starts at the position the last one
// left.
TEST(EngFile, ReadExactAndShortReads) {
  TempDir dir;
  std::string path = dir / "ten.bin";
  WriteFileBytes(path, "0123456789");

  EngFile f;
  ASSERT_TRUE(f.OpenForReading(path.c_str(), 0, 1));
  EXPECT_EQ(f.GetSize(), 10u);
  char buf[16] = {};
  LogReset();
  EXPECT_FALSE(f.Read(buf, 0, 1));  // a count of 0 fails
  EXPECT_TRUE(f.Read(buf, 4, 1));
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(f.GetPosition(), 4u);
  EXPECT_EQ(f.GetSize(), 10u);  // the position survives GetSize
  EXPECT_EQ(f.GetPosition(), 4u);
  LogReset();
  // The position is 4, so 6 of the 10 bytes asked for are left. Those 6 are consumed although the
  // call fails, which puts the next read at the end of the file.
  EXPECT_FALSE(f.Read(buf, 10, 0));  // short read: logged even without report
  EXPECT_TRUE(LogContains("Problem reading from file [ read 6 not 10 ]"));
  LogReset();
  EXPECT_FALSE(f.Read(buf, 1, 0));  // nothing left: quiet without report
  EXPECT_FALSE(LogContains("Could not read from file"));
  EXPECT_FALSE(f.Read(buf, 1, 1));
  EXPECT_TRUE(LogContains("Could not read from file"));
  EXPECT_TRUE(f.IsAtEnd());
  // A file opened for reading refuses writes with a message of its own, different from the one for
  // a closed file.
  EXPECT_FALSE(f.Write("x", 1));
  EXPECT_TRUE(LogContains("File is not open for writing"));
  f.Close();
  EXPECT_FALSE(f.Read(buf, 1, 1));
  EXPECT_TRUE(LogContains("File is not open"));

  // Whole-file reads need the exact size.
  char exact[10];
  EXPECT_TRUE(EngFileOpenReadAndClose(path.c_str(), 0, exact, 10));
  EXPECT_EQ(std::string(exact, 10), "0123456789");
  // A file one byte longer or shorter than asked for is an error, so a caller never gets part of a
  // file as if it were whole.
  for (EngUInt32 size : {9u, 11u}) {
    LogReset();
    char other[11];
    EXPECT_FALSE(EngFileOpenReadAndClose(path.c_str(), 0, other, size));
    EXPECT_TRUE(LogContains("Invalid file size in <" + path + ">"));
  }
  char untouched[4] = {'a', 'b', 'c', 'd'};
  // A missing file counts as success here and leaves the buffer alone. Callers must therefore put
  // their defaults into the buffer before the call.
  EXPECT_TRUE(EngFileOpenReadAndCloseIfExists((dir / "missing").c_str(), 0, untouched, 4));
  EXPECT_EQ(std::string(untouched, 4), "abcd");
}

TEST(EngFile, ReadContentsToMemoryAddsExtraZeroBytes) {
  TempDir dir;
  WriteFileBytes(dir / "ten", "0123456789");
  EngUInt32 length = 99;
  ENG_CHAR* data = EngFileReadFileContentsToMemory((dir / "ten").c_str(), 0, 1, &length);
  ASSERT_NE(data, nullptr);
  // The length counts one of the added zero bytes, so 10 bytes of content give 11. A second zero
  // follows at data[11], outside the reported length.
  EXPECT_EQ(length, 11u);
  EXPECT_EQ(std::string(data, 10), "0123456789");
  EXPECT_EQ(data[10], 0);
  EXPECT_EQ(data[11], 0);
  EngFree(data, 1, "test");

  WriteFileBytes(dir / "empty", "");
  LogReset();
  // An empty file gives null just like a missing one, and the length is set to 0 in place of the
  // old value. Only the log tells the two cases apart.
  EXPECT_EQ(EngFileReadFileContentsToMemory((dir / "empty").c_str(), 0, 0, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_TRUE(LogContains("File is empty."));
  EXPECT_EQ(EngFileReadFileContentsToMemory((dir / "none").c_str(), 0, 0, &length), nullptr);
  EXPECT_TRUE(LogContains("File does not exist."));
}

TEST(EngFile, WritesReplaceThroughTemporaryFile) {
  TempDir dir;
  std::string path = dir / "data.bin";
  WriteFileBytes(path, "old contents");
  ASSERT_TRUE(EngFileWriteMemoryContentsToFile(path.c_str(), 0, "new", 3));
  EXPECT_EQ(ReadFileBytes(path), "new");
  ASSERT_TRUE(EngFileOpenWriteAndClose(path.c_str(), 0, "newer", 5));
  EXPECT_EQ(ReadFileBytes(path), "newer");

  // Only the target is left in the folder.
  DirList list;
  // A leftover temporary file would show up in this listing as a second name.
  ASSERT_TRUE(list.OpenDir(dir.path().c_str(), nullptr, nullptr));
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  EXPECT_STREQ(list.GetNextFilenameInDir(), "data.bin");
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");

  // A write that cannot make its temporary file keeps the old contents.
  chmod(dir.path().c_str(), 0500);
  // Permission bits do not stop root, so the failing write is only tried when the folder really
  // cannot be written to.
  if (access(dir.path().c_str(), W_OK) != 0) {  // root may write anyway
    LogReset();
    EXPECT_FALSE(EngFileWriteMemoryContentsToFile(path.c_str(), 0, "lost", 4));
    EXPECT_TRUE(LogContains("Could not open file."));
    EXPECT_EQ(ReadFileBytes(path), "newer");
  }
  // Entries cannot be removed from a folder without write permission, so it has to be given back
  // before the folder can be cleared.
  chmod(dir.path().c_str(), 0700);
}

TEST(EngFile, PrintfCutsAt2057Characters) {
  TempDir dir;
  std::string path = dir / "p.txt";
  EngFile f;
  ASSERT_TRUE(f.OpenForWriting(path.c_str(), 1));
  // Longer than the limit, so the text is cut. The call still reports success, and only the file's
  // size shows the loss.
  std::string longer(3000, 'x');
  EXPECT_TRUE(f.Printf("%s", longer.c_str()));
  // Printing nothing is also a success and adds no bytes, which the exact size below confirms.
  EXPECT_TRUE(f.Printf("%s", ""));
  f.Close();
  EXPECT_EQ(ReadFileBytes(path).size(), 2057u);

  ASSERT_TRUE(f.OpenForAppending(path.c_str(), 0));
  EXPECT_TRUE(f.Printf("%d|", 42));
  f.Close();
  // Appending starts after the 2057 characters already there and leaves them in place.
  EXPECT_EQ(ReadFileBytes(path).substr(2057), "42|");
}

TEST(EngFile, ExistenceDirectoriesAndDeletion) {
  TempDir dir;
  EXPECT_TRUE(EngFileExists(dir.path().c_str(), 1));  // a directory counts
  LogReset();
  EXPECT_FALSE(EngFileExists((dir / "none").c_str(), 0));
  EXPECT_FALSE(LogContains("File not found"));
  EXPECT_FALSE(EngFileExists((dir / "none").c_str(), 1));
  // The / binds tighter than the +, so the path is joined first and then added to the message.
  EXPECT_TRUE(LogContains("File not found: " + dir / "none"));

  std::string sub = dir / "sub";
  EXPECT_TRUE(EngFileCreateDirectory(sub.c_str(), 1));
  EXPECT_TRUE(EngFileDirectoryExists(sub.c_str()));
  LogReset();
  EXPECT_FALSE(EngFileCreateDirectory(sub.c_str(), 0));  // existing fails, quietly
  EXPECT_FALSE(LogContains("Failed to create directory"));
  EXPECT_FALSE(EngFileCreateDirectory((dir / "a/b").c_str(), 1));  // one level only
  EXPECT_TRUE(LogContains("Failed to create directory <" + dir / "a/b" + ">"));

  WriteFileBytes(dir / "f", "1");
  EXPECT_EQ(EngFileGetFileSize((dir / "f").c_str(), 0), 1u);
  EXPECT_GT(EngFileGetLastModifiedTime((dir / "f").c_str()), 1600000000u);
  // Nothing to delete is a success for this function, even with reporting switched on.
  EXPECT_TRUE(EngFileDeleteIfExists((dir / "none").c_str(), 1));
  EXPECT_TRUE(EngFileDelete((dir / "f").c_str(), 1));
  EXPECT_FALSE(FileExistsAt(dir / "f"));
  // The sub-folder is still empty at this point, because creating "a/b" failed and "f" was written
  // beside it.
  EXPECT_TRUE(EngFileDeleteDirectory(sub.c_str()));
  EXPECT_FALSE(DirExistsAt(sub));
}

TEST(EngFile, CopyKeepsTargetChecksAndCopiesBytes) {
  TempDir dir;
  // The name holds spaces, quotes, backticks and a command substitution. If it ever reached a
  // shell, the touch could leave a file called pwned.
  std::string a = dir / "a $(touch pwned) `x` \"q\".dat", b = dir / "b.dat";
  std::string payload(200000, '\0');
  // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zero
  // included. A copy that treated the data as text would stop early.
  for (size_t i = 0; i < payload.size(); i++) payload[i] = static_cast<char>(i * 7);
  WriteFileBytes(a, payload);
  EXPECT_TRUE(EngFileCopyFile(a.c_str(), b.c_str(), 1));
  EXPECT_EQ(ReadFileBytes(b), payload);
  EXPECT_FALSE(FileExistsAt(dir / "pwned"));  // names are never run through a shell

  LogReset();
  // The last argument decides about an existing target: 1 refuses, 0 replaces it.
  EXPECT_FALSE(EngFileCopyFile(a.c_str(), b.c_str(), 1));
  EXPECT_TRUE(LogContains("File <" + b + "> exists"));
  // Different contents in the target make the replacement visible; otherwise a copy that did
  // nothing would pass too.
  WriteFileBytes(b, "older");
  EXPECT_TRUE(EngFileCopyFile(a.c_str(), b.c_str(), 0));
  EXPECT_EQ(ReadFileBytes(b), payload);
  // Source and target are compared before copying, since opening a file for writing over itself
  // would empty it before it was read.
  EXPECT_FALSE(EngFileCopyFile(a.c_str(), a.c_str(), 0));
  EXPECT_TRUE(LogContains("Files are the same"));
  EXPECT_FALSE(EngFileCopyFile((dir / "none").c_str(), b.c_str(), 0));
  EXPECT_TRUE(LogContains("File <" + dir / "none" + "> does not exist"));
  EXPECT_FALSE(EngFileCopyFile("", b.c_str(), 0));
  EXPECT_TRUE(LogContains("Invalid parameters"));
}

TEST(EngFile, MoveOntoFolderMovesIntoItAndOntoFileRefuses) {
  TempDir dir;
  std::string a = dir / "a.usr", b = dir / "b.usr", folder = dir / "folder";
  WriteFileBytes(a, "A");
  WriteFileBytes(b, "B");
  ASSERT_TRUE(EngFileCreateDirectory(folder.c_str(), 1));

  LogReset();
  // Unlike a copy, a move has no flag for replacing, so an existing file at the target always
  // stops it.
  EXPECT_FALSE(EngFileMoveFile(a.c_str(), b.c_str()));
  EXPECT_TRUE(LogContains("File <" + b + "> exists"));
  EXPECT_EQ(ReadFileBytes(b), "B");

  // When the target is a folder, the file goes inside it under its own name.
  EXPECT_TRUE(EngFileMoveFile(a.c_str(), folder.c_str()));
  EXPECT_EQ(ReadFileBytes(folder + "/a.usr"), "A");
  EXPECT_FALSE(FileExistsAt(a));

  EXPECT_TRUE(EngFileMoveFile(b.c_str(), (dir / "c.usr").c_str()));
  EXPECT_EQ(ReadFileBytes(dir / "c.usr"), "B");
  // The file already went to c.usr, so the source is gone and this fails with a message about the
  // source, not the target.
  EXPECT_FALSE(EngFileMoveFile(b.c_str(), (dir / "d.usr").c_str()));
  EXPECT_TRUE(LogContains("File <" + b + "> does not exist"));

  // Directories rename only onto a free name.
  std::string other = dir / "other";
  EXPECT_TRUE(EngFileRenameDirectory(folder.c_str(), other.c_str()));
  EXPECT_TRUE(DirExistsAt(other));
  EXPECT_FALSE(DirExistsAt(folder));
  ASSERT_TRUE(EngFileCreateDirectory(folder.c_str(), 1));
  EXPECT_FALSE(EngFileRenameDirectory(folder.c_str(), other.c_str()));
  EXPECT_TRUE(LogContains("File <" + other + "> exists"));
}

// A filter for DirList: 1 takes a name into the listing and 0 leaves it out. It records the index
// it was given in the vector passed as user, so the test can check the numbering.
static char AcceptTxt(EngInt32 index, const ENG_CHAR* name, const ENG_CHAR*, void* user) {
  auto* indices = static_cast<std::vector<int>*>(user);
  std::string n(name);
  // The length check must come first. For a shorter name, size() - 4 would wrap around to a huge
  // position and compare would throw.
  if (n.size() < 4 || n.compare(n.size() - 4, 4, ".txt") != 0) return 0;
  indices->push_back(index);
  return 1;
}

TEST(EngFile, DirListSkipsDotsFiltersAndJoins) {
  TempDir dir;
  DirList list;
  // Only "." and "..": empty at once; with the parent flag ".." comes back.
  ASSERT_TRUE(list.OpenDir(dir.path().c_str(), nullptr, nullptr));
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");
  // Ends the listing but keeps the folder open, so it can be prepared again without another
  // OpenDir.
  EXPECT_TRUE(list.CleanupAfterGettingFilenamesInDir());
  list.IncludeParentDirectory(1);
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  EXPECT_STREQ(list.GetNextFilenameInDir(), "..");
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  list.IncludeParentDirectory(0);

  for (const char* n : {"a.txt", "b.dat", "c.txt", "d.txt"}) WriteFileBytes(dir / n, "x");
  std::vector<int> indices;
  ASSERT_TRUE(list.OpenDir(dir.path().c_str(), AcceptTxt, &indices));
  // b.dat is the one name turned down, which leaves three.
  EXPECT_EQ(list.CountMatchedFilesInDir(), 3);
  // Counting runs the filter as well, so the indices it recorded are dropped before the real
  // listing.
  indices.clear();
  ASSERT_TRUE(list.PrepareToGetFilenamesInDir());
  LogReset();
  // A second start is refused while a listing is under way, and the running one goes on
  // undisturbed, as the loop below shows.
  EXPECT_FALSE(list.PrepareToGetFilenamesInDir());
  EXPECT_TRUE(LogContains("Error - get filenames in progress"));
  // A set, because the file system may return the names in any order.
  std::set<std::string> names;
  // An empty string marks the end of the listing, not a null pointer.
  for (const ENG_CHAR* n = list.GetNextFilenameInDir(); n[0]; n = list.GetNextFilenameInDir())
    names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));  // the index counts accepted names
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  EXPECT_STREQ(list.GetFilenameWithPath("x"), "");
  EXPECT_TRUE(LogContains("Not setup."));

  // Pairs of folder and joined path. Only the root folder goes without an added slash; "./Texts/"
  // ends up with two, which the system reads as one.
  struct Join {
    const char* dir;
    const char* expect;
  } joins[] = {{"/", "/x"}, {"./Texts", "./Texts/x"}, {"./Texts/", "./Texts//x"}};
  // The relative folders need a known working directory, so the test moves into a folder of its
  // own. The change affects the whole process and is undone after the loop.
  TempDir cwd_dir;
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
  ASSERT_EQ(chdir(cwd_dir.path().c_str()), 0);
  mkdir("Texts", 0700);
  for (const Join& j : joins) {
    ASSERT_TRUE(list.OpenDir(j.dir, nullptr, nullptr)) << j.dir;
    EXPECT_STREQ(list.GetFilenameWithPath("x"), j.expect);
    list.CloseDir();
  }
  ASSERT_EQ(chdir(old_cwd), 0);

  LogReset();
  EXPECT_FALSE(list.OpenDir((dir / "none").c_str(), nullptr, nullptr));
  EXPECT_TRUE(LogContains("Directory does not exist [" + dir / "none" + "]"));
  // The failed OpenDir leaves no listing to read from, so asking for a name gives an empty string
  // and logs the call that is needed first.
  EXPECT_STREQ(list.GetNextFilenameInDir(), "");
  EXPECT_TRUE(LogContains("Call DirList::PrepareToGetFilenamesInDir() first."));
}

TEST(EngFile, MoveToTrashRecordsWhereTheFileCameFrom) {
  TempDir home;
  // Kept as a string of its own, because the pointer from getenv may no longer be valid after
  // setenv. A variable that is set but empty is treated like one that is not set.
  std::string old_data = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  // Sends the trash into the temporary folder, so the test leaves the user's real trash alone.
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  mkdir((home / "data").c_str(), 0700);
  WriteFileBytes(home / "gone.txt", "bye");
  EXPECT_TRUE(EngFileMoveToTrash((home / "gone.txt").c_str()));
  EXPECT_EQ(ReadFileBytes(home / "data/Trash/files/gone.txt"), "bye");
  // Each trashed file has a companion that records its full original path, which is what a file
  // manager needs to restore it.
  std::string info = ReadFileBytes(home / "data/Trash/info/gone.txt.trashinfo");
  EXPECT_NE(info.find("Path=" + home / "gone.txt"), std::string::npos);
  // A second file of the same name keeps the first in the trash.
  MakeDirs(home / "other");
  WriteFileBytes(home / "other/gone.txt", "again");
  EXPECT_TRUE(EngFileMoveToTrash((home / "other/gone.txt").c_str()));
  EXPECT_EQ(ReadFileBytes(home / "data/Trash/files/gone.txt"), "bye");
  // The number is added after the whole name, and the info file carries the same number, so the
  // two can still be matched.
  EXPECT_EQ(ReadFileBytes(home / "data/Trash/files/gone.txt.2"), "again");
  info = ReadFileBytes(home / "data/Trash/info/gone.txt.2.trashinfo");
  EXPECT_NE(info.find("Path=" + home / "other/gone.txt"), std::string::npos);
  if (old_data.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", old_data.c_str(), 1);
}

// Every copy set aside stays: the second damaged file of a name gets the next
// number instead of replacing the first.
TEST(EngFile, SetAsideKeepsEveryEarlierCopy) {
  TempDir dir;
  const std::string path = dir / "Ann.sta";
  char aside[512];
  // The same path is damaged three times. The copies become Ann.sta.bad, then .bad.2 and .bad.3,
  // so the plain suffix counts as number one.
  for (const char* contents : {"first", "second", "third"}) {
    WriteFileBytes(path, contents);
    ASSERT_TRUE(EngFileSetAside(path.c_str(), ".bad", aside, sizeof(aside))) << contents;
    EXPECT_FALSE(FileExistsAt(path));
  }
  // aside receives the name that was really used, here that of the third round.
  EXPECT_EQ(std::string(aside), dir / "Ann.sta.bad.3");
  EXPECT_EQ(ReadFileBytes(dir / "Ann.sta.bad"), "first");
  EXPECT_EQ(ReadFileBytes(dir / "Ann.sta.bad.2"), "second");
  EXPECT_EQ(ReadFileBytes(dir / "Ann.sta.bad.3"), "third");
  LogReset();
  EXPECT_FALSE(EngFileSetAside((dir / "none").c_str(), ".bad", aside, sizeof(aside)));
  EXPECT_TRUE(LogContains("Could not set aside"));
  // The buffer still held the name from the loop, so a failure has to empty it or the caller would
  // report a file that was not moved.
  EXPECT_STREQ(aside, "");
}

// The temporary files a write leaves when the process is killed during it are
// removed at start, in sub-folders too; other files and links stay.
TEST(EngFile, StaleTemporaryFilesAreRemoved) {
  TempDir dir, elsewhere;
  MakeDirs(dir / "Users");
  MakeDirs(dir / "Boards/Set/Deep/Deeper");
  // The pattern is a name, then .tmp with digits, a dot and more digits at the end.
  const std::vector<std::string> stale = {"Resolution.dat.tmp123.1", "Users/Ann.usr.tmp4567.12",
                                          "Boards/Set/Settings.dat.tmp9.3"};
  // Each name misses the pattern in one way: no digits, no second number, an empty second number,
  // a letter for a digit, or nothing before .tmp. The last one does match but lies too deep for
  // the limit of 3.
  const std::vector<std::string> kept = {"Users/Ann.usr", "notes.tmp", "a.tmp1", "a.tmp1.", "a.tmpx.1",
                                         ".tmp1.2", "Boards/Set/Deep/Deeper/x.dat.tmp1.1"};
  for (const std::string& f : stale) WriteFileBytes(dir / f, "x");
  for (const std::string& f : kept) WriteFileBytes(dir / f, "x");
  WriteFileBytes(elsewhere / "y.tmp1.1", "x");
  // One link leads to a folder holding a matching file, and the next has a matching name itself.
  // Neither the link nor what it points to may be removed.
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (dir / "Users/link").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere / "y.tmp1.1").c_str(), (dir / "z.tmp5.5").c_str()), 0);
  // The result is the number of files removed, here the three in stale.
  EXPECT_EQ(EngFileRemoveStaleTemporaryFiles(dir.path().c_str(), 3), 3);
  for (const std::string& f : stale) EXPECT_FALSE(FileExistsAt(dir / f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(FileExistsAt(dir / f)) << f;
  EXPECT_TRUE(FileExistsAt(elsewhere / "y.tmp1.1")) << "links are not followed";
  // lstat looks at the link itself, while stat would follow it and report on the file in the other
  // folder.
  struct stat st;
  EXPECT_EQ(lstat((dir / "z.tmp5.5").c_str(), &st), 0) << "a link is not ours to remove";
}
