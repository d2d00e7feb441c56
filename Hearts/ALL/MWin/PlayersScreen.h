// The players screen "PLRS": the number of seats (3 or 4) and the computer
// persona of each computer seat, shown with its picture, first name and flag.
// A persona is chosen in the "CHOOSE PLAYER" panel popup, which the network
// room also opens for its own players record. The persona choice goes into
// the player's options at once; the number of seats only when the screen is
// left with "Back". Locked while the player has a saved game; "Change"
// unlocks it at the price of that game.
#pragma once

#include "MWinScreens.h"
#include "Players.h"

class EngTexture;

// The seat buttons' extra render numbers: 91 is "Player 2".
enum { PLAYERS_SEAT_RENDER_FIRST = 91, PLAYERS_SEAT_RENDER_LAST = 94 };

class PlayersCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;

 protected:
  ~PlayersCollectionController() = default;
  MWinButton *GpFrame = nullptr, *NumPlayersText = nullptr, *NumPlayers = nullptr, *Pl2Text = nullptr,
             *Pl2Pic = nullptr, *Pl2Name = nullptr, *Pl3Text = nullptr, *Pl3Pic = nullptr, *Pl3Name = nullptr,
             *Pl4Text = nullptr, *Pl4Pic = nullptr, *Pl4Name = nullptr;
};

class PlayersCC final : public PlayersCollectionController {
 public:
  typedef void (*DoneCB)(char result, int seat, int persona, void* context);

  explicit PlayersCC(MWinScreens* screens);
  ~PlayersCC();
  PlayersCC(const PlayersCC&) = delete;
  PlayersCC& operator=(const PlayersCC&) = delete;

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // 255 keeps the stored editable flag.
  void UpdateButtons(unsigned char editable);
  // Opens "CHOOSE PLAYER" for computer seat 0..2 of the record (null: the
  // current player's seats). On completion the callback, when given,
  // receives the result (1 OK, 0 Cancel), the seat, the persona and the
  // context; with OK the record's persona of the seat was written first.
  void ChangePlayerCB(int seat, GamePlayers* players, DoneCB cb, void* context);
  // 1 when all seventeen persona pictures loaded.
  char CreateGraphics();
  void DestroyGraphics();

  void BackCB();
  void UnlockCB();
  void AfterUnlockPopupCB(char result);
  void PlayerPanelExtraRenderCB(MWinButton* button, Dimension* area, MWinTextureState state, int n);
  void PlayerPanelDoneCB(char result);

  static const char* PlayerPanelStringsCB_Static(int row, MWinButton* button, void* context);

  int GetNumPlayersSel() const { return num_players_sel_; }
  int GetPanelSel() const { return panel_sel_; }
  void SetPanelSel(int persona) { panel_sel_ = persona; }
  char IsEditable() const { return editable_; }
  EngTexture* GetPersonaTexture(int persona) const;
  MWinButton* GetControl(const char* id) const;

 private:
  GamePlayers* Players() const;
  void FillPersonaCountries();

  int num_players_sel_ = 1;
  int panel_sel_ = 0;
  int panel_seat_ = -1;
  GamePlayers* panel_players_ = nullptr;
  DoneCB panel_done_cb_ = nullptr;
  void* panel_done_context_ = nullptr;
  EngTexture* persona_textures_[PLAYERS_NUM_PERSONAS] = {};
  EngInt16 persona_countries_[PLAYERS_NUM_PERSONAS] = {};
  unsigned char editable_ = 255;
};
