// A recording platform for tests: no display, an injected clock that the
// frame wait's sleeps advance, and one log of platform calls and program
// callbacks in the order they happened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "EngProgram.h"

struct FakePlatform {
  std::vector<std::string> log;     // platform calls ("platform:...") and callbacks
  double clock = 10.0;              // seconds
  int sleeps = 0;                   // sleep steps taken
  int event_passes = 0;             // translating pump passes
  int swaps = 0;
  int event_waits = 0;              // calls of the event wait
  double event_at = -1.0;           // the clock time the next event arrives (none below 0)
  std::vector<std::string> popups;  // "type|title|text"
  char context_makes_ready = 1;     // the context sets the ready flag
  std::function<void(FakePlatform&)> on_events;  // run at each pump pass

  void Clear() { log.clear(); }
};

// Installs the fake (platform table and clock); the destructor of the guard
// restores the real ones.
class FakePlatformGuard {
 public:
  FakePlatformGuard();
  ~FakePlatformGuard();
  FakePlatform& fake;
};

FakePlatform& TheFakePlatform();

// A program that records every callback into the fake's log.
class RecordingProgram : public EngProgram {
 public:
  char InitCB(int argc, char** argv) override;
  char PreCreateWindowCB(EngCreateWindowParms* parms) override;
  char PreDeviceInitCB() override;
  char PostDeviceInitCB() override;
  char PreCreateGraphicsObjectsCB() override;
  char CreateGraphicsObjectsCB() override;
  char PostCreateGraphicsObjectsCB() override;
  void PreDestroyGraphicsDeviceCB() override;
  void DestroyGraphicsObjectsCB() override;
  void PostDestroyGraphicsObjectsCB() override;
  char TickCB() override;
  void RenderCB() override;
  char InputCB(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) override;
  void OrientationChangedCB(EngOrientation orientation) override;
  void ComputerSleepingCB(char sleeping) override;
  void WindowActivatedCB(char active) override;
  void WindowWasMinimized(char minimized) override;
  void WindowResizedCB() override;
  void PreDeviceExitCB() override;
  void PostDeviceExitCB() override;
  void ExitCB() override;

  // Extra seconds of the fake clock that each TickCB takes.
  double tick_cost = 0.0;
  std::function<void(RecordingProgram*)> on_tick;  // run at the end of each TickCB
  char init_result = 1;
  struct Input {
    int type;
    EngInt32 p1, p2;
  };
  std::vector<Input> inputs;
  std::vector<std::string>* log = nullptr;  // where callbacks go (the fake's log by default)
};

// The default creation record with a size.
EngCreateWindowParms TestWindowParms(int width, int height, char windowed = 1);
