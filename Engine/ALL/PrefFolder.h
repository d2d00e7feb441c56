// The program's data folder and the user's standard folders as paths.
// The data folder is <application data>/Fernhollow/<name>; the maker-wide
// folder "Common" lies beside it. Every function returns its path in one of
// three shared buffers (pf_buffer, pf_buffer2, pf_buffer3) that the next call
// of a function using the same buffer overwrites: copy a result before
// asking for another. No function fails hard: each falls back to the parent
// folder, the data folder or "." after logging the reason.
#pragma once

#include "EngTypes.h"

enum { PREF_FOLDER_NAME_SIZE = 128, PREF_FOLDER_BUFFER_SIZE = 768 };

// The data folder of the earlier edition, whose players move over at start.
#define PREF_FOLDER_EARLIER_EDITION_NAME "Fernhollow Hearts Classic"
#define PREF_FOLDER_MAKER_NAME "Fernhollow"

extern char pf_folder_name[PREF_FOLDER_NAME_SIZE];
extern char pf_buffer[PREF_FOLDER_BUFFER_SIZE];
extern char pf_buffer2[PREF_FOLDER_BUFFER_SIZE];
extern char pf_buffer3[PREF_FOLDER_BUFFER_SIZE];

// Stores the name (1..127 characters), optionally points the debug log at
// its file there, and returns the data folder (pf_buffer), created.
ENG_CHAR* PrefFolderSetup(const ENG_CHAR* name, char set_log, const ENG_CHAR* log_name,
                          char use_application_support);
// data folder / log_name (or "LogFile.txt") becomes the debug log's file.
char PrefFolderSetDebugLogFile(const ENG_CHAR* log_name);

ENG_CHAR* PrefFolderGetMainFolder();                                        // pf_buffer
ENG_CHAR* PrefFolderGetMainFolderWithFileAppended(const ENG_CHAR* file);    // pf_buffer2
// The data folder's sub-folders (and their sub-folders) are used only when
// they are real folders or links that lead inside the data folder: a link to
// another place gives the data folder itself, after logging and telling the
// player (EngMiscTellPlayer) once.
ENG_CHAR* PrefFolderGetSubFolder(const ENG_CHAR* sub, char create);         // pf_buffer2
ENG_CHAR* PrefFolderGetSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* file,
                                                 char create);              // pf_buffer3
// pf_buffer2; afterwards pf_buffer holds data folder / sub.
ENG_CHAR* PrefFolderGetSubSubFolder(const ENG_CHAR* sub, const ENG_CHAR* sub_sub, char create);
ENG_CHAR* PrefFolderGetSubSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* sub_sub,
                                                    const ENG_CHAR* file, char create);  // pf_buffer3
ENG_CHAR* PrefFolderGetFernhollowCommonFolder();                             // pf_buffer
ENG_CHAR* PrefFolderGetFernhollowCommonSubFolder(const ENG_CHAR* sub, char create);  // pf_buffer2
ENG_CHAR* PrefFolderGetMyDocsFolder();                                       // pf_buffer
ENG_CHAR* PrefFolderGetMyDocsSubFolder(const ENG_CHAR* sub, char create);   // pf_buffer2
// The sub folder is always created.
ENG_CHAR* PrefFolderGetMyDocsSubFolderWithFileAppended(const ENG_CHAR* sub,
                                                       const ENG_CHAR* file);  // pf_buffer3
ENG_CHAR* PrefFolderGetMyDocsSubSubFolder(const ENG_CHAR* sub, const ENG_CHAR* sub_sub,
                                          char create);                      // pf_buffer3
ENG_CHAR* PrefFolderGetDesktopFolder();                                      // pf_buffer
ENG_CHAR* PrefFolderGetDesktopFolderWithFileAppended(const ENG_CHAR* file);  // pf_buffer2
ENG_CHAR* PrefFolderGetDesktopSubFolder(const ENG_CHAR* sub, char create);  // pf_buffer2
ENG_CHAR* PrefFolderGetDownloadsFolder();                                    // pf_buffer
ENG_CHAR* PrefFolderGetDownloadsFolderWithFileAppended(const ENG_CHAR* file);  // pf_buffer2
ENG_CHAR* PrefFolderGetDownloadsSubFolder(const ENG_CHAR* sub, char create);  // pf_buffer2

// 0 when data folder / sub is a link to a place outside the data folder
// (refused as above), else 1; touches no buffer.
char PrefFolderIsSubFolderUsable(const ENG_CHAR* sub);
// Holds the data folder for this process: an exclusive lock on its file
// "Running.lock", kept until the process ends (a crash included). 1 when held
// (also on later calls), 0 when another process holds it, -1 when the lock
// could not be made (logged; the caller may go on without it).
int PrefFolderLockMainFolder();
// For a start that ends before the player agreed to anything: the lock file
// is removed, and the data folder and the maker's folder, when this start
// made them, are removed as long as they hold nothing but empty folders.
void PrefFolderLeaveAsFound();

// Once at start, before PrefFolderSetup: moves Preferences/Fernhollow/name
// to Application Support. 0 when the name is empty or the new folder exists.
char PrefFolderMoveOldFolderIfExistsToApplicationSupportFolder_MAC(const ENG_CHAR* name);
// Moves players (each ".usr" profile and the files of the same base name)
// from an earlier data folder's "Users" to the new one's, unless the new one
// already has that player. 1 after both passes.
char PrefFolderMoveOldUsersIfAnyToNewFolder(const ENG_CHAR* old_name, const ENG_CHAR* new_name);

// The same service with its own folder name and new 640-byte results (free
// with EngFree; null when that allocation fails).
class PrefFolder {
 public:
  PrefFolder();
  ~PrefFolder();
  ENG_CHAR* Setup(const ENG_CHAR* name, char set_log, const ENG_CHAR* log_name,
                  char use_application_support);
  char SetDebugLogFile(const ENG_CHAR* log_name);
  ENG_CHAR* GetMainFolder();
  ENG_CHAR* GetMainFolderWithFileAppended(const ENG_CHAR* file);
  ENG_CHAR* GetSubFolder(const ENG_CHAR* sub, char create);
  ENG_CHAR* GetSubFolderWithFileAppended(const ENG_CHAR* sub, const ENG_CHAR* file, char create);
  ENG_CHAR* GetFernhollowCommonFolder();
  ENG_CHAR* GetFernhollowCommonSubFolder(const ENG_CHAR* sub, char create);
  ENG_CHAR* GetDownloadsFolder();
  ENG_CHAR* GetDownloadsSubFolder(const ENG_CHAR* sub, char create);
  char MoveOldFolderIfExistsToApplicationSupportFolder_MAC(const ENG_CHAR* name);

 private:
  ENG_CHAR* folder_name_;
};
