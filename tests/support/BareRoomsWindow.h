// The real program in its window with bare rooms on 127.0.0.1 (the other
// machines of a room), ticked along the window's frames. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "HeartsProgramWindow.h"
#include "HeartsScreens.h"
#include "MpBase.h"
#include "RoomTestPeer.h"

class BareRoomsWindow : public HeartsProgramWindow {
 protected:
  void SetUp() override {
    HeartsProgramWindow::SetUp();
    MpBaseInit(0);
  }
  void TearDown() override {
    if (PreMpGameCC* room = Screens() ? Screens()->GetPreMpGameCC() : nullptr) room->LeaveRoom();
    for (BareRoom* r : rooms_) r->room.Exit();
    MpBaseExit();
    HeartsProgramWindow::TearDown();
  }
  // Frames (drawn now and then) with the bare rooms ticked, until the
  // condition holds or a minute of real time has passed.
  bool FramesUntil(const std::function<bool()>& condition) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; n++) {
      if (condition()) return true;
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > 60) return false;
      Frame(n % 40 == 0);
      for (BareRoom* r : rooms_) {
        r->room.TickExternal();
        r->room.OnTickCB();
      }
    }
  }

  // The bare rooms the frames tick, set by the test's fixture.
  std::vector<BareRoom*> rooms_;
};
