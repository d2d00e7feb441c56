// The seam between the engine's fatal paths (exit messages, failed assertions,
// popups from the debug log) and the program object. The program registers
// its handlers while it exists; without them popups are dropped and a forced
// exit only ends the process.
#pragma once

struct EngMainProgramHandlers {
  // Ends the program now (window and device taken down), then shows title and text.
  void (*force_exit_now)(const char* title, const char* text);
  // 1 while the program exists and is not exiting.
  char (*is_active)();
  // Shows a native popup of the given kind (2 warning, 3 critical).
  void (*show_popup)(int type, const char* title, const char* text);
  // Shows the mouse cursor when a main window exists.
  void (*turn_on_cursor)();
};

void EngMainSetProgramHandlers(const EngMainProgramHandlers* handlers);  // null clears
const EngMainProgramHandlers* EngMainGetProgramHandlers();

// ForceExitNow of the program, when there is one.
void EngMainForceExitOfMainProgramNow(const char* title, const char* text);

// Logs "Exiting."; on the main thread ends the process with the status, on any
// other thread logs "Exiting thread..." and ends only that thread.
[[noreturn]] void EngMainCallExit(int status);

// 1 when called on the thread that started the process.
char EngMainIsMainThread();
