// Blocking sleeps usable from any thread.
#pragma once

// Blocks the calling thread for the duration in whole milliseconds
// (truncated); nothing for 0 or less.
void EngMiscCallPlatformSleepFunc(double seconds);
