// Folder helpers of the card library: sorted listings (directory order on
// Linux is the file system's hash order, and deck numbers must stay put) and
// removing a folder with the files in it.
#pragma once

#include <string>
#include <vector>

#include "EngFile.h"

// The accepted entry names of a folder, "." and ".." left out, sorted by
// byte order; empty when the folder cannot be listed.
std::vector<std::string> CardsListFolder(const char* folder, DIR_LIST_NEW_NAME_MATCH_CB filter, void* user);
// Deletes every file in the folder, then the folder; 1 when it could be listed.
char CardsDeleteFolderAndFiles(const char* folder, char report);
