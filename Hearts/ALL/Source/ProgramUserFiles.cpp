// The player files the shared modules do not know of, kept apart from
// Program.cpp because the player record's header and the table's headers
// each define the seat and camera records.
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
