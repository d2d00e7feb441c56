/*
 * Keeps the program's registered handlers and ends the process or the calling thread, depending on
 * whether that thread is the one recorded at static initialisation.
 */
#include "EngMainExit.h"

#include <pthread.h>

#include <cstdlib>

#include "EngDebug.h"

namespace {
const EngMainProgramHandlers* handlers = nullptr;
// Static initialisation runs on the main thread, before any other starts.
const pthread_t main_thread = pthread_self();
}  // namespace

void EngMainSetProgramHandlers(const EngMainProgramHandlers* h) { handlers = h; }

const EngMainProgramHandlers* EngMainGetProgramHandlers() { return handlers; }

void EngMainForceExitOfMainProgramNow(const char* title, const char* text) {
  if (handlers && handlers->force_exit_now) handlers->force_exit_now(title, text);
}

char EngMainIsMainThread() { return pthread_equal(pthread_self(), main_thread) ? 1 : 0; }

void EngMainCallExit(int status) {
  DebugInfo("Exiting.");
  if (EngMainIsMainThread()) {
    exit(status);
  }
  // exit does not return, so this point is reached off the main thread; pthread_exit then ends
  // that thread and leaves the others running.
  DebugErrorAlt(__PRETTY_FUNCTION__, "Exiting thread...");
  pthread_exit(nullptr);
}
