// The user's standard folders on this platform (XDG): Application Support is
// $XDG_DATA_HOME (default ~/.local/share), Preferences is $XDG_CONFIG_HOME
// (default ~/.config); Desktop, Documents, Downloads and Pictures come from
// the xdg user-dirs file with the usual defaults (~/Desktop, ...).
// Each getter writes a path of at most size - 1 characters and a terminator
// and answers 1, or logs the reason and answers 0.
#pragma once

#include <cstddef>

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
