// The network game-type screen 'mpSL': the player chooses an open online game
// (game type 2, or competitive and casual apart when the lobby's switch for
// them is on) or a private game in a named room (type 10), and the choice
// starts network play of that type through the game's network glue, which
// goes on to the lobby screen. Open games need a connected online account;
// private rooms do not. The room name typed is checked against the reserved
// names and kept for the next visit.
//
// Main thread only.
#pragma once

#include "MWinScreens.h"

class NetworkGameHost;

enum { MP_SELECT_ROOM_NAME_SIZE = 64 };

// The first room-name rule a name breaks, as the message the player sees, or
// null when the name is accepted. *clear says whether the typed name is
// dropped (every refusal but the empty name).
const char* MpSelectCheckRoomName(const char* name, char* clear);

class MpSelectCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~MpSelectCollectionController() = default;
  MWinButton* Competitive = nullptr;
  MWinButton* Private = nullptr;
  MWinButton* Casual = nullptr;
  MWinButton* Custom = nullptr;
  MWinButton* CompetitiveInfo = nullptr;
  MWinButton* PrivateInfo = nullptr;
  MWinButton* CasualInfo = nullptr;
};

class MpSelectCC final : public MpSelectCollectionController {
 public:
  // host: the game's network glue; null until the game offers it (the
  // choices then log the reason and say the game type is not available).
  MpSelectCC(MWinScreens* screens, NetworkGameHost* host);
  ~MpSelectCC() = default;
  void SetHost(NetworkGameHost* host) { host_ = host; }

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void CompetitiveCB();
  void CasualCB();
  // With a name the room is entered at once; null asks for one.
  void PrivateCB(const char* room);
  void CompetitiveInfoCB();
  void CasualInfoCB();
  char IsConnectedCheck();
  void AfterCompetitivePopupCB(char result);
  void AfterCasualPopupCB(char result);
  void DoPrivateCB(const char* room);
  void AfterGetPrivateRoomNameCB(char result);
  static void AfterGetPrivateRoomNameCB_Static(MWin* mwin, signed char result, void* data);

  const char* GetRoomName() const { return room_name_; }
  MWinButton* GetButton(const char* id) const;

 private:
  // Takes down earlier network play and starts the given type; 0 when the
  // game has no network glue.
  char StartNetworkPlay(char game_type, const char* room);

  NetworkGameHost* host_;
  char room_name_[MP_SELECT_ROOM_NAME_SIZE] = {0};
};
