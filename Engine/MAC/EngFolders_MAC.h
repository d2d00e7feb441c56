// The user's standard folders on this platform (XDG): Application Support is
// $XDG_DATA_HOME (default ~/.local/share), Preferences is $XDG_CONFIG_HOME
// (default ~/.config); Desktop, Documents, Downloads and Pictures come from
// the xdg user-dirs file with the usual defaults (~/Desktop, ...).
// Each getter writes a path of at most size - 1 characters and a terminator
// and answers 1, or logs the reason and answers 0.
#pragma once

#include <cstddef>
#include <string>

// Selects Application Support (1) or Preferences (0, the start) as the user
// application-data folder.
void EngMiscUseApplicationsSupportDirectoryForApplicationDataDirectory_MAC(char use);
char EngMiscIsApplicationsSupportDirectoryBeingUsed_MAC();
char EngMiscGetUserApplicationDataDirectory_MAC(char* buffer, int size);

char EngMiscGetDesktopDirectory_MAC(char* buffer, int size);
char EngMiscGetDocumentsDirectory_MAC(char* buffer, int size);
char EngMiscGetUserPhotosFolder_Mac(char* buffer, int size);
// The trash's file folder ($XDG_DATA_HOME/Trash/files), created when missing.
char EngMiscGetTrashDirectory_MAC(char* buffer, int size);
// True only when the Downloads folder exists; the buffer may be null.
// Otherwise the buffer is emptied.
char EngMiscGetDownloadsDirectory_MAC(char* buffer, int size);
// The working directory; always true.
char EngMiscGetCurrentDirectory_MAC(char* buffer, int size);
// The folder that holds the running executable (its loadable modules lie beside it).
char EngMiscGetProgramDirectory_MAC(char* buffer, int size);

// File names and the log are UTF-8 on this platform; engine text is Latin-1.
// A path or a log line the engine makes may join both: folders as the system
// gave them (kept in UTF-8) and names the player typed (Latin-1). Its
// platform form keeps every UTF-8 sequence as it is and writes each other
// byte above 127 as the UTF-8 of its Latin-1 letter, so converting twice
// changes nothing. Every call that hands the system a path the engine made,
// and every line of the log file, goes through it.
std::string EngTextToPlatform_MAC(const char* path);
// A name the system gave (a folder's entry) as engine text: its Latin-1
// letters when it is UTF-8 of letters Latin-1 has and converts back to
// itself; otherwise as it came, so that it names the same file when it is
// handed back.
std::string EngNameFromPlatform_MAC(const char* name);
// Gives the entries of the folder, and of its sub-folders down to the depth,
// whose names are not UTF-8 (written in Latin-1 by earlier versions) their
// UTF-8 names; an entry whose new name is taken already keeps its old one
// (logged). Links are not followed. Answers the number renamed.
int EngFolderRenameLatin1Names_MAC(const char* folder, int depth);
