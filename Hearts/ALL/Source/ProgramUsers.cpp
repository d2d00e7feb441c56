// The player files the game keeps beside a player's profile. Apart from
// Program.cpp because the game's table headers and the player record both
// name the seat and camera records.
#include <initializer_list>

#include "EngFile.h"
#include "Program.h"
#include "UserClass.h"

void Program_DeleteExtraUserFilesCB(const char* name, char reset_only, void*) {
  if (reset_only) return;
  char path[USER_FILE_NAME_SIZE];
  for (const char* ending : {".acc", ".awd", ".sta", "Avatar.tga"}) {
    if (UserGetUserFileName(name, path, ending)) EngFileDeleteIfExists(path, 0);
  }
}
