// The Hearts table: it sets up each game, owns the rules engine of that game
// (the game server and one game client per seat, offline too, each client
// with its own copy of the state), drives the table's main state machine
// every tick (waiting to deal, the deal, the pass, the tricks, the end of the
// game), keeps the table's card groups (on the card library: laid out by it
// and moved by its animations) and the state block saved with a game, and
// answers the server, the clients and the scripts through GameTableLink.
// What belongs to the program around it (scores display, popups, sounds,
// pointer activity) goes through HeartsTableHost.
#pragma once
#include <memory>
#include <vector>

#include "CardGroup.h"
#include "Cards.h"
#include "EngScreenCache.h"
#include "EngTexture.h"
#include "GameClient.h"
#include "GameRules.h"
#include "GameServer.h"
#include "GameTableLink.h"
#include "HeartsDeck.h"
#include "PlatformVars.h"
#include "Players.h"
#include "Scripts.h"
#include "Sets.h"
#include "TableState.h"

class EngFont;
class HeartsMp;
class MpPreGameControl;
class LoadCards;
class Passing;
class Playing;
struct SavedGameRecord;

enum {
  HEARTS_GAME_NONE = 0,
  HEARTS_GAME_LOCAL = 1,
  HEARTS_GAME_NETWORK = 2,
};

// A seat's six card groups, in the order the saved game holds them.
enum HeartsGroupType {
  HEARTS_HAND = 0,
  HEARTS_PASS = 1,
  HEARTS_PASS_REC = 2,
  HEARTS_PLAY = 3,
  HEARTS_WIN = 4,
  HEARTS_SCORE = 5,
  HEARTS_NUM_SEAT_GROUPS = 6,
};

// The table's timed effects (pictures and sounds).
enum {
  HEARTS_EFFECT_BROKEN = 0,      // hearts are broken by this card
  HEARTS_EFFECT_BLACK_LADY = 1,  // the queen of spades is played
  HEARTS_EFFECT_BONUS = 2,       // the bonus card is played
  HEARTS_EFFECT_MOON = 3,        // a seat has shot the moon
};

// The program around the table. Every call has a harmless default so a
// headless host (the self-play tool, tests) implements only what it needs.
class HeartsTableHost {
 public:
  virtual ~HeartsTableHost() {}
  // The player touched something or a card moved: holds off the idle sleep.
  virtual void MovementOccurred() {}
  // The score table at the end of a hand: shown until the player clicks.
  virtual void ShowScores() {}
  virtual void HideScores() {}
  virtual char AreScoresShown() { return 0; }
  // The moon choice popup for the local player; the answer comes back through
  // Hearts::AnswerShootPopup. Returns 0 while no popup can be shown yet.
  virtual char ShowShootPopup() { return 0; }
  virtual char IsShootPopupOn() { return 0; }
  // The game is over: the winners' names are in the status line.
  virtual void GameFinished(int /*sound*/) {}
  // A card or a hand calls for one of the table's effects at a seat.
  virtual void CardEffect(int /*kind*/, int /*seat*/) {}
  virtual void ReturnToMainMenu() {}
  // A saved game was put back on the table (the score views re-read it).
  virtual void GameResumed() {}
  virtual void ShowErrorPopup(const char* /*title*/, const char* /*text*/) {}
  // The layout record (null: groups stay where they are).
  virtual const PlatformVars* GetPlatformVars() { return nullptr; }
  // Whether the players' pictures are shown (player option), and the
  // own-picture-at-the-side option.
  virtual int GetPicturesOption() { return 1; }
  virtual int GetOwnPictureSideOption() { return 0; }
};

// Empties the group and adds the cards (deck 0) face up or down, then
// realigns it once; 0 with "Bad parameters." for a null group or cards or a
// negative count, 0 when an add fails.
char Hearts_FillCardGroupFromBasicCards(CardGroup* group, const CardBasic* cards, EngInt8 count, char face_up);
// Copies suit and rank of the group's cards into out (at most max, with a
// log line when the group holds more; the result is then 0).
char Hearts_FillBasicCardsFromCardGroup(CardBasic* out, EngInt8* count, CardGroup* group, EngInt8 max);
// The card engine's card-adjustment callback: the table changes nothing on
// a card that has been placed.
void Hearts_SetCardAdjustment(Card* card, void* hearts);

struct HeartsTableSetup {
  GameRules rules;
  GamePlayers players;
  char local_name[GS_NAME_SIZE];
  EngUInt16 local_user_id;
  // -1: every seat is a computer seat (a headless table); 0: the local human.
  int local_seat;
};

class Hearts : public GameTableLink {
 public:
  explicit Hearts(HeartsTableHost* host);
  ~Hearts() override;
  Hearts(const Hearts&) = delete;
  Hearts& operator=(const Hearts&) = delete;

  // --- Set-up and ending ---------------------------------------------------
  void SetSetup(const HeartsTableSetup& setup) { setup_ = setup; }
  const HeartsTableSetup& GetSetup() const { return setup_; }
  char SetupNewGame(char type);
  void AbortGame();
  void EndGame();
  void Exit() { EndGame(); }
  void GameLoaded();
  void UpdateTimeVars();
  void ResolutionChanged();
  void SetScriptFolder(int seat, const char* folder);
  // The next games' deals come from this seed (tools and tests) instead of
  // the system's randomness, the first deal included.
  void SetReproducibleDeals(EngUInt32 seed) {
    deal_seed_ = seed;
    reproducible_deals_ = 1;
  }

  // --- Saved games (HeartsSavedGame.cpp) ----------------------------------------
  // A null file means the current player's default file, "SavedGames/<name>.dat"
  // in the data folder; a given file is used unchanged and never deleted.
  char SaveCurrentGame(char, const char* file);
  const char* GetCurrentSavedGameFilename(char create, const char* file);
  // The checked plain record (EngFree it), or null.
  unsigned char* GetSavedGameData(const char* file);
  char IsSavedGameOk(const char* file);
  char ResumeSavedGame(char, const char* file);
  char DoResumeGame(char, const char* file);
  // The second half of DoResumeGame: a record that passed GetSavedGameData's
  // checks becomes the table's game (file as DoResumeGame's, for the removal
  // of a game that cannot start).
  char ResumeGameFromRecord(const SavedGameRecord* r, const char* file);
  void RemoveSavedGameForCurrentGame(const char* file);
  void RemoveAllSavedGamesForCurrentUser() { RemoveSavedGameForCurrentGame(nullptr); }

  // --- Per frame -------------------------------------------------------------
  void Tick();
  void MainTick();
  // The pointer on the table plane (the caller turns the screen point into it).
  void MoveMouseOnTable(float x, float y);
  void MouseButtonPressed(char button, char pressed);
  char KeyDown(int) { return 0; }
  // The card of the group under the table point, -1 for none (or no group).
  int GetCardNumberInGroupThatCursorIsOver(CardGroup* group);
  char HasTablePoint() const { return has_table_point_; }

  // --- State ----------------------------------------------------------------
  char IsClientReadyForDealing(int seat);
  void StartDealing();
  void DoDealAnims();
  void DealAnimsDone();
  void GameHasFinishedPlaying();
  char FinishAnyAnimations();
  // Card sounds of the moves (the card engine's sound numbers): a deal sound
  // 10 to 14, a pick-up 5 to 9 and a drop 0 to 4, each drawn anew. The
  // move just set up takes deal sounds or pick-up and drop sounds.
  void AnimSetAnimationSounds(char deal);
  int AnimGetCardDealSound();
  int AnimGetCardPickupSound();
  int AnimGetCardDropSound();
  static int HeartsAnimGetCardDealSoundCB(CardsAnimCard* card, int n, void* hearts);
  static int HeartsAnimGetCardPickupSoundCB(CardsAnimCard* card, int n, void* hearts);
  static int HeartsAnimGetCardDropSoundCB(CardsAnimCard* card, int n, void* hearts);
  EngUInt32 NextSoundRandom();
  void SetPlayersActive(int seat, char state);
  void SetPlayersActive(int seat) { SetPlayersActive(seat, 1); }
  void SetPlayersInactive(int seat) { SetPlayersActive(seat, 0); }
  char IsHandFaceUp(int seat) const { return seat == local_seat_ && local_seat_ >= 0; }
  char IsCardInAnyWinPile(const CardBasic* card);
  char HasGameClient(int seat) const { return seat >= 0 && seat < 5 && clients_[seat] != nullptr; }
  GameClient* GetGameClient(int seat) { return (seat >= 0 && seat < 5) ? clients_[seat].get() : nullptr; }
  int GetCompPersonForPlayer(int seat, const GameServerVars* vars);
  int GetPlayerRenderNum(int seat) const;
  void AnswerShootPopup(int button);

  // --- Status line -------------------------------------------------------------
  void SetStatusBarText(const char* text);
  void StatusBarPrintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  const char* GetStatusBarText() const { return state_.status; }
  void SetMessageStr(const char* text);
  const char* GetMessageStr() const { return message_; }

  // --- Card groups and layout (HeartsGroups.cpp) --------------------------------
  // The table's card engine: it holds the card size, lays the groups out,
  // moves their cards and draws them.
  Cards* GetCards() { return cards_.get(); }
  LoadCards* GetCardLoader() { return loader_.get(); }
  // A seat's group by type (null outside the seats and types), the deck.
  CardGroup* GetCardGroup(int seat, int type) {
    return (seat >= 0 && seat < 5 && type >= 0 && type < HEARTS_NUM_SEAT_GROUPS) ? groups_[seat][type].get() : nullptr;
  }
  CardGroup* GetDeckGroup() { return deck_.get(); }
  // The most cards a seat's group of the type holds.
  static int GetCardGroupMaximum(int type);
  // Cancels the card animations and empties every group, keeping its tags.
  void InitCardGroups();
  // Sets every group up anew at its place (a new game or new server state).
  void SetupCardGroups();
  // Re-places the groups that are set up, keeping their cards (a new size
  // of the window, another pictures option).
  void UpdateCardGroups();
  // Card places are computed only while the table has a window or a local
  // player (Cards::SetPlacesComputed).
  void UpdateCardPlacesNeeded();
  // Places the deck by the dealer's place (dealer_ahead 1: the next dealer's,
  // where the cards are gathered after a hand).
  void SetDeckPosAndAngle(int dealer_ahead);
  char GetPlayersHandPos(int seat, float* x, float* y, float* angle);
  void GetPlatePlace(int seat, float* x, float* y, float* angle_rad);
  // The card size on the table.
  float GetCardWidth() const;
  float GetCardHeight() const;

  // --- Card animations ---------------------------------------------------------
  // Every move runs in one of the card engine's animation slots: the slot of
  // the seat whose cards move when it is free, else another. concerns is the
  // set of seats (a bit per seat, SeatBit) the move keeps busy while it runs;
  // cb (slot, context) runs when the cards have landed, and GetAnimSeat
  // (slot) answers the seat given for the move. Each answers the slot, or -1
  // after a logged failure (no free slot, bad groups): nothing moves then.
  // Card index of from (-1: its last card) flies to the end of to, turning to
  // face_up (-1 keeps its face).
  int AnimMoveCard(int seat, unsigned concerns, CardGroup* from, int index, CardGroup* to, int face_up, float speed,
                   CARDS_ANIM_FINISHED_CB cb, void* context);
  // Every card of from (at least one) flies to the end of to together, in
  // their order.
  int AnimMoveAllCards(int seat, unsigned concerns, CardGroup* from, CardGroup* to, int face_up, float speed,
                       CARDS_ANIM_FINISHED_CB cb, void* context);
  // The last card of from is inserted into to at position; the cards of to
  // make room.
  int AnimInsertCard(int seat, unsigned concerns, CardGroup* from, CardGroup* to, int position, int face_up,
                     float speed, CARDS_ANIM_FINISHED_CB cb, void* context);
  // The seat's hand slides to its layout for the cards it holds.
  int AnimRealignHand(int seat, float speed, CARDS_ANIM_FINISHED_CB cb, void* context);
  // Cards of several groups at once: Begin (count above 0), then Add for
  // each card (from group, index, to group), then End; they fly together
  // and land together.
  int AnimMoveCardsBegin(int seat, unsigned concerns, int count, float speed, CARDS_ANIM_FINISHED_CB cb,
                         void* context);
  char AnimMoveCardsAdd(CardGroup* from, int index, CardGroup* to, int face_up);
  char AnimMoveCardsEnd();
  int GetAnimSeat(int slot) const { return (slot >= 0 && slot < 4) ? anim_seat_[slot] : -1; }
  char IsSeatMoving(int seat);
  char IsAnyMoving();
  static unsigned SeatBit(int seat) { return seat >= 0 && seat < 5 ? 1u << seat : 0u; }

  // --- Drawing (HeartsRender.cpp) ---------------------------------------------
  // The table's pictures: status box, cards, plate pictures. The board's
  // and the deck's pictures are made by MakeTablePictures.
  char CreateGraphics();
  void DestroyGraphics();
  // Loads the board's and the deck's pictures once graphics exist, when the
  // table (or the board alone) is first drawn; at once after they were.
  void MakeTablePictures();
  char AreTablePicturesMade() const { return pictures_; }
  void SetFont(EngFont* font) { font_ = font; }
  // Loads the seats' pictures; keep holds on to pictures still right. A
  // computer seat shows its persona's picture; in a network game a human
  // seat shows the picture its player sent (the room's texture, borrowed).
  char LoadPlayerTextures(char keep);
  void DestroyPlayerTextures();
  // The picture on a seat's plate, null for none.
  EngTexture* GetPlayerPicture(int seat) const { return seat >= 0 && seat < 5 ? picture_[seat] : nullptr; }
  // Where a seat's plate picture is drawn, in the 640 x 480 layout space;
  // 0 when the plate is out of view.
  char GetPlatePictureArea(int seat, Dimension* area);
  // The board: the current board set's background and table surfaces,
  // drawn once and copied onto the following frames until the board set,
  // the camera, the lights or the window change.
  void RenderBoard();
  const EngScreenCache* GetBoardCache() const { return &board_cache_; }
  // Frees the board's copy while the table is not shown.
  void ReleaseBoardCache() { board_cache_.Release(); }
  // Only the table of the current board set through the current view, with
  // the scene lighting off for the call (the board screens' previews).
  void RenderBoardOnly();
  // The card deck in use (null before CreateGraphics) and the board sets
  // (null until MakeSets or CreateGraphics).
  Sets* GetSets() { return sets_.get(); }
  Sets* MakeSets();
  SetOptionsNew* GetBoardOptions() { return board_options_; }
  // The board-set options the table follows: the loaded player's record, or
  // the table's own defaults for null. With reload the list is rebuilt, the
  // current set loaded and, with the table's pictures made, its pictures rebuilt.
  void BindBoardOptions(SetOptionsNew* options, char reload);
  HeartsDeck* GetCardDeck() { return card_deck_.get(); }
  // The table's deck (made when missing) bound to the loaded player's deck
  // options, or a new player's without one, at the start-up card quality;
  // with reload and the table's pictures made, another player's deck is
  // loaded at once (with graphics only, set up and generated). Null for a
  // host that is not the program's game.
  HeartsDeck* UseCardDeckOfPlayer(char reload);
  // The cards of every group in the table's drawing order, then the cards in
  // flight, gathered in one batch.
  void RenderCards();
  // The players' plates with their pictures and names.
  void Render();
  void RenderStatusText();
  void DrawStatusBox(float x, float y, float w, float h, float r, float g, float b, float a, char blend);
  char IsPlateDetailsShown(int seat) const { return (seat >= 0 && seat < 5) ? plate_shown_[seat] : 0; }

  // --- Accessors ---------------------------------------------------------------
  const GameServerVars* GetVars() const { return vars_; }
  char VarsOk() const { return vars_ && vars_->valid == 1; }
  TableState* GetState() { return &state_; }
  int GetMainState() const { return state_.main_state; }
  void SetMainState(int s) { state_.main_state = static_cast<EngUInt8>(s); }
  Passing* GetPassing() { return passing_.get(); }
  Playing* GetPlaying() { return playing_.get(); }
  Scripts* GetScripts() { return scripts_.get(); }
  HeartsTableHost* GetHost() { return host_; }
  char IsGameOver() const { return state_.game_over; }
  char GetGameType() const { return state_.game_type; }
  const GameRules* Rules() const { return &setup_.rules; }
  int NumPlayers() const { return vars_ ? vars_->num_players : 0; }

  // --- Network play -----------------------------------------------------------
  // The Hearts side of network play (HeartsMp.h); made with the table.
  HeartsMp* GetMp() { return mp_.get(); }
  // This machine's seat in a network game, -1 otherwise.
  int GetNetSeat() const { return net_seat_; }
  // The next network game this machine hosts starts from this state (a
  // saved network game being resumed) instead of a new deal; the seats keep
  // their places, the players' kinds and names come from the room. The
  // pointer is used only by the set-up that follows (null: a new game).
  void SetNetworkGameToResume(const GameServerVars* vars) { resume_vars_ = vars; }
  // A message from a remote seat's client for the game server on this
  // machine; taken only while the seat is a remote one.
  char IncomingMessageFromGameClientForGameServer(int seat, EngUInt8 id, const void* data, EngUInt32 size);
  // A message from the host's game server for this machine's client.
  char IncomingMessageFromGameServerForLocalGameClient(EngUInt8 id, const void* data, EngUInt32 size);
  // Told of every state the copy the table follows passes through, each
  // message of the server once the table has reacted to it (a tool's game
  // log); null for none.
  typedef void (*StateObserver)(void* context);
  void SetStateObserver(StateObserver observer, void* context) {
    state_observer_ = observer;
    state_observer_context_ = context;
  }
  // The host left and this machine takes the game server's role over from
  // its client's copy of the state; the old host's seat becomes a computer
  // seat played here.
  char TakeOverGameServerRole(int old_host_seat);
  // The game's own record as this machine replays it, the one every machine
  // of the game holds alike: the game server's state on the host, the
  // replica of the host's server on a guest; departures gets the seats it
  // gave to the computer. Null when there is none.
  const GameServerVars* GetGameRecord(GameSeatDepartures* departures);
  char CanPlayerBeTakenOverAtThisTime();
  // Whether leaving the network game now counts as quitting: asked between
  // hands and at the game's end. 1 when a player's total has reached a
  // third of the game's length and the local player is not winning, 0 when
  // the game is over, the local player wins or it is early, -1 when the
  // table cannot tell now (another state, no game, no local seat).
  signed char PunishLocalPlayerIfQuits();
  // In a network game: the table only waits for another machine, so that
  // nothing happens here until a message comes (the room's arrival wakes the
  // loop for it): nothing moves, and the card to come is a seat's played on
  // another machine (no client of that seat here, its card not yet in this
  // machine's state), or, while the cards to pass are chosen, every seat
  // played here has passed and shown its cards and only seats of other
  // machines are still choosing, none with a card to show.
  char WaitsForAnotherMachine();
  // Whether the engine clock has reached when (a timer of the table's own
  // steps is due); when it has not, asks for a tick by then
  // (EngMainTickNeededBy), so that a loop that rests between ticks wakes for
  // it.
  char ClockReached(double when);

  // --- GameTableLink -------------------------------------------------------
  const GameRules* GetRules() override { return &setup_.rules; }
  char SendMessageToMpOpp(int seat, EngUInt8 id, const void* payload, EngUInt32 size) override;
  char SendMessageFromGameClientToGameServer(int seat, EngUInt8 id, const void* payload, EngUInt32 size) override;
  char SetupGameClientForComputerPlayerReplacingMpOpp(int seat) override;
  int GetScriptedSeat() override {
    return state_.game_type == HEARTS_GAME_NETWORK && local_seat_ < 0 ? net_seat_ : -1;
  }
  int GetLocalSeat() override { return local_seat_; }
  int GetTableMainState() override { return state_.main_state; }
  GameServer* GetGameServer() override { return server_.get(); }
  GameClient* GetGameClientForSeat(int seat) override { return GetGameClient(seat); }
  char ReadyToStartDealing() override;
  void GameIsOver() override;
  char GetAIPlayerForPlayer(int seat, const GameServerVars* vars, GameTablePersona* out) override;
  void ServerVarsAboutToBeUpdated() override { FinishAnyAnimations(); }
  void UpdateStateFromServerVars(char reload_pictures) override;
  void ClientCopyChanged(int seat) override {
    if (state_observer_ && seat == view_seat_) state_observer_(state_observer_context_);
  }
  void SeatGivenToTheComputer(int seat) override;
  void SendNeedSyncMessageToServer() override;
  void EndGameBecauseVersionsDiffer() override { version_mismatch_ = 2; }
  void HostBrokeTheRules() override { host_broke_rules_ = 1; }
  int HostLinkRenewals() override;
  void IncomingNeedCardsPassedMsgFromServer(GameClient* client, const GsMsgNeedCardsPassed* msg) override;
  void IncomingNeedCardPlayedMsgFromServer(GameClient* client, const GsMsgNeedCardPlayed* msg) override;
  void IncomingNeedShootTypeMsgFromServer(GameClient* client, int seat) override;
  int GetPlayingState() override { return state_.play.play_state; }
  const GameServerVars* GetScriptVars() override { return vars_; }
  int GetTableCardGroup(int type, int seat, CardBasic* cards, int max) override;
  void SetChosenPassCard(int seat, int index, const CardBasic* card) override;
  void GetChosenPassCard(int seat, int index, CardBasic* card) override;
  void SetChosenPlayCard(int seat, const CardBasic* card) override;
  void GetChosenPlayCard(int seat, CardBasic* card) override;
  void SetMoonChoice(int seat, int choice) override;
  int GetMoonChoice(int seat) override;

 private:
  void DeleteServerAndClients();
  // The seconds until the flights nobody sees next need a tick (Tick).
  float SecondsToUnseenFlightsEnd();
  // The picture's area for a plate whose middle is at plate (layout space).
  void PlatePictureArea(int seat, const Vector2d& plate, Dimension* area) const;
  // The seat's picture let go (deleted when the table's own).
  void ReleasePlayerTexture(int seat);
  // The room of the network game being played, whose textures the human
  // seats show; null outside one.
  MpPreGameControl* PicturesRoom();
  char SetupNetworkGame();
  // The host's server takes the saved state, with the seats' players as
  // just set up.
  char StartNetworkGameFromSavedState(const GameServerVars& saved);
  void FillDeckFromVars();
  // Whether this table has shown the deal of the state's deck: each seat's
  // hand and pass pile hold the cards the deck deals it (given back in
  // dealt, per seat).
  char HasShownTheDeal(const GameServerVars* v, CardBasic (*dealt)[GS_MAX_CARDS_IN_HAND]);
  // The layout pass of both set-up kinds (HeartsGroups.cpp).
  void LayOutCardGroups(char setup);
  const PlatformVars* LayoutVars();
  void SetCardSizes();
  void SetupHandsCardGroups(char setup);
  void SetupPassPiles(char setup);
  void SetupPlayPiles(char setup);
  void SetupWinPiles(char setup);
  void SetupScoresPiles(char setup);
  void UpdateCardGroupsCardSizes();
  void UpdateAllCardGroupZRots();
  // A group set up anew at its place with its layout kind, or only moved.
  void PlaceGroup(int seat, int type, char setup, float x, float y, float angle_deg);
  // A play, won-tricks or score pile's layout keys, at four seats and at
  // three: its offset from the hand (in card sizes), the offsets added with
  // pictures off and with the local picture not on its plate, and its angle.
  struct PileKeys {
    const Vector2d *pos4, *pos3, *no_pics4, *no_pics3, *no_upic4, *no_upic3;
    const float *ang4, *ang3;
  };
  // Places every seat's pile of the type by its hand and the keys.
  void PlaceSeatPiles(int type, char setup, const PileKeys& keys);
  int ClaimAnimSlot(int seat, unsigned concerns);
  Game* CardsOwnerKey();
  static void DoDealAnims_Static(int slot, void* hearts);
  void LogWaiting(double* next, double interval, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

  HeartsTableHost* host_;
  HeartsTableHost default_host_;
  HeartsTableSetup setup_;
  TableState state_;
  std::unique_ptr<GameServer> server_;
  std::unique_ptr<GameClient> clients_[5];
  std::unique_ptr<Passing> passing_;
  std::unique_ptr<Playing> playing_;
  std::unique_ptr<Scripts> scripts_;
  const GameServerVars* vars_ = nullptr;
  int local_seat_ = -1;
  int net_seat_ = -1;
  const GameServerVars* resume_vars_ = nullptr;
  std::unique_ptr<HeartsMp> mp_;
  EngUInt32 deal_seed_ = 0;
  char reproducible_deals_ = 0;
  int view_seat_ = 0;  // whose client copy the table follows
  double deal_start_time_ = 0.0;
  char game_over_pending_ = 0;
  char version_mismatch_ = 0;
  char host_broke_rules_ = 0;  // a guest's client refused the host's move: leave on the next tick
  StateObserver state_observer_ = nullptr;
  void* state_observer_context_ = nullptr;
  char plate_shown_[5] = {0, 0, 0, 0, 0};
  double plate_shown_until_[5] = {0, 0, 0, 0, 0};
  char message_[128] = {0};
  float table_x_ = 0.0f, table_y_ = 0.0f;
  char has_table_point_ = 0;
  // The card engine and its loader, then the groups on it.
  std::unique_ptr<Cards> cards_;
  std::unique_ptr<LoadCards> loader_;
  std::unique_ptr<CardGroup> deck_;
  std::unique_ptr<CardGroup> groups_[5][HEARTS_NUM_SEAT_GROUPS];
  // Per animation slot: the seat a move was started for, and the seats it
  // keeps busy while the slot runs.
  int anim_seat_[4] = {-1, -1, -1, -1};
  unsigned anim_concerns_[4] = {0, 0, 0, 0};
  int batch_slot_ = -1;  // the slot of a move being built (AnimMoveCardsBegin)
  float deck_x_ = 0.0f, deck_y_ = 0.0f, deck_angle_ = 0.0f;  // the deck's place (degrees)
  float laid_out_size_[3] = {0, 0, 0};  // the card size the groups were last laid out at
  EngUInt32 sound_random_ = 1;  // the card sounds' own generator, apart from the game's
  double anim_time_ = -1.0;  // the engine time the card animations last advanced to
  double next_log_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  char game_over_said_ = 0;
  // The table's requests to start again from the server's state: at most
  // one in this many seconds.
  static constexpr double kSyncRequestSeconds = 2.0;
  double next_sync_request_ = 0.0;

  char CreateBoardGraphics(int quality);
  // Drawing.
  EngFont* font_ = nullptr;
  EngTexture status_tex_;
  std::unique_ptr<HeartsDeck> card_deck_;
  std::unique_ptr<Sets> sets_;
  EngScreenCache board_cache_;
  SetOptionsNew set_options_;              // the defaults while no player is bound
  SetOptionsNew* board_options_ = nullptr;  // the bound player's, or null
  EngTexture* picture_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int picture_persona_[5] = {-1, -1, -1, -1, -1};
  char picture_owned_[5] = {0, 0, 0, 0, 0};  // 0: borrowed from the network room
  char graphics_ = 0;
  char pictures_ = 0;  // the board's and the deck's pictures (MakeTablePictures)
  char saved_game_path_[1024] = {0};
  // The default saved game whose file is older than the game last left (its
  // save or removal failed): not offered again in this run.
  char saved_game_outdated_[1024] = {0};
};

// For a loop that rests between the table's ticks (a table nobody sees, on a
// tool's loop of its own): what a tick may change for the next one, the
// table's state and the game's state as this machine knows it. A tick that
// changed neither left the table waiting for a timer it asked for
// (EngMainTickNeededBy) or for a message; one that changed either may have
// a next step at once.
class HeartsTickWatch {
 public:
  void Before(Hearts* hearts);
  // Whether the tick since Before changed the table's or the game's state.
  bool Stepped(Hearts* hearts) const;

 private:
  TableState table_;
  GameServerVars vars_;
  bool has_vars_ = false;
};
