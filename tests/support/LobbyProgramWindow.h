// Network games through the lobby between game windows, each the real
// program in its own process with its own data folder. The host's test
// starts the web service and the lobby server on 127.0.0.1 and the other
// windows (this test program again, running the guests' tests); every
// window goes through the same screens with the pointer and the keys: an
// online account registered through the account screens, the main menu's
// "Network Game", a private room, the lobby, the pre-game room.
//
// Every wait is bounded in real time and fails with what did not happen;
// the processes' clocks follow one shared clock (UseSharedClock), so that
// their rooms time each other's pings alike however busy the machine is.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "HeartsProgramWindow.h"
#include "LobbyTestServer.h"

class MpChat;
class NetworkCC;
class NetworkControl;
class PreMpGameCC;
struct MpOptions;

class LobbyProgramWindow : public HeartsProgramWindow {
 protected:
  static constexpr double kRealDeadline = 120.0;  // seconds of real time for any one wait
  static constexpr double kClockRate = 5.0;  // game seconds to a second of real time, in every window

  // The host's side: the web service, the lobby server (keep-alives every
  // 0.3 s of real time, as the windows' clocks run faster) and the settings
  // file the guests' processes find them through; then the shared clock and
  // the window.
  void SetUpHost();
  // A guest's side: the shared clock and the window.
  void SetUpGuest();
  // The host's end: the guests' processes go with the test, whatever
  // happened; network play ends before the servers go.
  void TearDownHost();

  // Frames (drawn now and then) until the condition holds; false when the
  // real deadline passes or a watched guest's process ended first. On the
  // shared clock the engine runs kClockRate times real time, so that the
  // lobby server's keep-alives (real time) come often enough for the
  // client's silence check (engine time).
  bool FramesUntil(const std::function<bool()>& condition, double seconds = kRealDeadline);

  // A guest's window: this test program again, running the tests the
  // filter names with NAME=value in its environment; watched from now on.
  void StartGuest(const std::string& filter, const std::string& variable, const std::string& value);
  // Stops failing the waits when guest n's process ends (it closes its
  // window on purpose).
  void StopWatchingGuest(size_t n) {
    if (n < watched_.size()) watched_[n] = false;
  }
  // Guest n's exit status, waiting at most the deadline while this window
  // goes on framing; -2 when it did not end in time.
  int WaitForGuest(size_t n);
  size_t NumGuests() const { return guests_.size(); }

  // A new player registers an online account of the country (a code of the
  // country table) through the account screens and lands on the main menu
  // signed in; its lobby client gets a port of its own.
  void RegisterToMainMenu(const char* name, const char* country = "GB");
  // The signed-in player's account picture: a disc of the colour on white.
  void GivePicture(unsigned char r, unsigned char g, unsigned char b);
  // Main menu "Network Game", "Private", the room's name typed: the lobby.
  void PrivateRoomToLobby();
  // A lobby chat line typed as a player does: a click in the chat field,
  // the text, Return.
  void SayInLobby(const char* text);
  static bool ChatHas(MpChat* chat, const char* name, const char* text);
  // The pre-game room after the lobby's start: the room's settings reached
  // this window, its Start button is on, the seats given and the rules shown.
  void InTheRoom(int seats);

  NetworkControl* Nc();
  NetworkCC* Lobby();
  PreMpGameCC* Room();
  MpOptions* Mp();

 private:
  bool AGuestEnded();
  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<LobbyTestServer> lobby_;
  std::unique_ptr<TestSettings> settings_;
  std::vector<pid_t> guests_;
  std::vector<bool> watched_;
};
