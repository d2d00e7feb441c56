// The start-up display window's value mappings (see EngResDialog_MAC.h),
// apart from its widgets, which live in the GTK module.
#include "EngResDialog_MAC.h"

// Index 0 and anything outside the list, such as GTK's -1 for no selection, give 0.
int EngResDialogMapAaIndexToValue(int index) {
  switch (index) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 8;
    default:
      return 0;
  }
}

// A value not in the list, such as 6, selects entry 0.
int EngResDialogMapAaValueToIndex(int value) {
  switch (value) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

char EngResDialogMapSoundsIndexToValue(int index) { return index == 1 ? 1 : 0; }
int EngResDialogMapSoundsValueToIndex(char on) { return on ? 1 : 0; }
char EngResDialogMapTableIndexToValue(int index) { return (index == 1 || index == 2) ? static_cast<char>(index) : 0; }
int EngResDialogMapTableValueToIndex(char value) { return (value == 1 || value == 2) ? value : 0; }
// Index and value are the same number here. The fallback is 1, not 0 as for the table, so -1 or 7
// gives 1 while 0 is kept as a quality of its own.
char EngResDialogMapCardIndexToValue(int index) {
  return (index == 0 || index == 2 || index == 3) ? static_cast<char>(index) : 1;
}
int EngResDialogMapCardValueToIndex(char value) { return (value == 0 || value == 2 || value == 3) ? value : 1; }
