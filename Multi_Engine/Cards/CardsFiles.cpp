// Folder helpers of the card library.
#include "CardsFiles.h"

#include <algorithm>

// Lists a folder by copying each accepted name out of the directory reader, then sorting, and
// removes folders by way of that same list.
std::vector<std::string> CardsListFolder(const char* folder, DIR_LIST_NEW_NAME_MATCH_CB filter, void* user) {
  std::vector<std::string> out;
  DirList list;
  if (!folder || !list.OpenDir(folder, filter, user)) return out;
  list.PrepareToGetFilenamesInDir();
  for (const char* name = list.GetNextFilenameInDir(); name && name[0]; name = list.GetNextFilenameInDir()) {
    if (std::string(name) != "." && std::string(name) != "..") out.emplace_back(name);
  }
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  std::sort(out.begin(), out.end());
  return out;
}

// The names are collected before the first delete, so the listing is already closed when the
// folder changes. Single delete failures do not alter the result.
char CardsDeleteFolderAndFiles(const char* folder, char report) {
  if (!folder || !EngFileDirectoryExists(folder)) return 0;
  for (const std::string& f : CardsListFolder(folder, nullptr, nullptr)) {
    EngFileDelete((std::string(folder) + "/" + f).c_str(), report);
  }
  EngFileDeleteDirectory(folder);
  return 1;
}
