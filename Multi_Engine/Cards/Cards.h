// Cards: the card library's engine object, one per game. It holds the card
// size on the table, the card options (aces high, shadows, random layout
// ranges, table ends), the layout callbacks and the picking viewport, and it
// owns the library's other state: the four animation slots, the render
// settings, the face/back/shadow textures and the deck-side model, the deck
// catalogue and the face generator. Main thread only; no virtual operations.
//
// Every operation that answers a status logs its failure under its own name and
// answers 0 (or -1 / null where stated).
#pragma once

#include <vector>

#include "Card.h"
#include "CardGroup.h"
#include "CardsGenSettings.h"
#include "EngDevice.h"
#include "UserInfo.h"
#include "EngMath.h"
#include "EngTexture.h"
#include "EngTga.h"
#include "EngXfile.h"

class Game;
class Cards;
class CardsAtlas;
struct _CardsAnim;
struct CardsAnimCard;

typedef void (*CARDS_AFTER_GROUP_SETUP_CB)(CardGroup* group, void* context);
typedef void (*CARDS_CARD_ADJUST_CB)(Card* card, void* context);
typedef void (*CARDS_RENDER_SELECTED_CB)(Card* card, void* context);

// Animation kinds and callbacks.
typedef EngInt32 CardsAnimType;
enum { CARDS_ANIM_MOVE = 1, CARDS_ANIM_REPOSITION = 2, CARDS_ANIM_SWAP = 3, CARDS_ANIM_INSERT = 4,
       CARDS_ANIM_CUSTOM = 5 };
typedef void (*CARDS_ANIM_FINISHED_CB)(int slot, void* context);
typedef void (*CARDS_ANIM_CB)(int slot, void* context);
typedef void (*CARDS_ANIM_CARD_CB)(int card, CardsAnimCard* anim_card, void* context);
typedef int (*CARDS_ANIM_GET_SOUND_NUM_CB)(CardsAnimCard* anim_card, int card, void* context);
typedef void (*CARDS_ANIM_PLAY_SOUND_CB)(int sound, void* context);
typedef void (*CARDS_ANIM_PLAY_SOUND_ARGS_CB)(int sound, int kind, CardsAnimCard* anim_card, char is_start,
                                              void* context);
typedef void (*CARDS_ANIM_PRE_FINAL_CB)(int slot, _CardsAnim* anim, void* context);
typedef void (*CARDS_ANIM_STARTED_ENDED_CB)(int slot, char started, char ended, void* context);

// File-name callbacks of the texture and model store.
typedef EngInt32 CardsTextureFilenameType;  // 0 back, 1 fallback back, 2 shadow, 3 deck side, 4 spaces
typedef EngInt32 CardsPathType;             // 4 faces, 5 card space, 6 letters / "Blank"
typedef EngInt32 CardsXfileType;            // 0 deck side
typedef const char* (*CARDS_TEXTURE_FILENAME_CB)(Game* game, Cards* cards, CardsTextureFilenameType type,
                                                 char* half_size, char custom, void* user_data);
typedef const char* (*CARDS_XFILE_FILENAME_CB)(CardsXfileType type);
typedef const char* (*CARDS_PATH_FILENAME_CB)(CardsPathType type);

// One moving card of an animation slot.
struct CardsAnimCard {
  CardGroup* from_group;
  CardGroup* to_group;
  Vector3d group_start_pos;
  float group_start_angle;
  Vector3d group_end_pos;
  float group_end_angle;
  Vector3d group_diff_pos;
  float group_diff_angle;
  Vector3d group_cur_pos;
  float group_cur_angle;
  EngInt32 from_index;
  EngInt32 to_index;
  Card start_card;
  Card end_card;
  Card cur_card;
  EngUInt8 state;  // 0 waiting, 1 moving, 2 landed or waiting, 3 finished
  float t;
  Vector3d start_pos, start_rot, end_pos, end_rot, diff_pos, diff_rot;
  EngUInt8 visible;
  float speed;
  Vector3d cur_pos, cur_rot;
  Vector3d scale;
  EngInt32 start_sound;  // sound number + 1, 0 for none
  EngInt32 end_sound;
};

enum { CARDS_NUM_ANIMS = 4 };
static_assert(CARDS_NUM_ANIMS == 4, "Cards::AnimAreAnyAnimsOn asks each slot");

// One animation slot.
struct _CardsAnim {
  _CardsAnim();
  ~_CardsAnim();
  _CardsAnim(const _CardsAnim&) = delete;
  _CardsAnim& operator=(const _CardsAnim&) = delete;
  // Every field to zero, but the three card records of each moving card:
  // every animation that uses a moving card writes them first (a custom one
  // has them cleared, ClearCardRecords). Only the moving cards used since
  // the last clear are cleared (the others are still clear).
  void Clear();
  void ClearCardRecords(int count);
  // Cleared for a new animation of count moving cards.
  void Prepare(int count);
  EngUInt8 clean;  // nothing written since the last clear

  EngUInt8 on;
  CardsAnimType kind;
  EngInt32 num_cards;
  CardsAnimCard cards[CARDS_GROUP_MAX_CARDS];
  CardGroup group;
  EngUInt8 rotate_direction;
  EngUInt8 turn_direction;
  EngInt32 progress;
  float timed_clock;
  EngInt32 cards_at_once;
  EngUInt8 group_move;
  EngUInt8 group_order;
  EngUInt8 timed;
  EngUInt8 all_landed;
  float speed;
  CARDS_ANIM_FINISHED_CB finished_cb;
  void* finished_context;
  CARDS_ANIM_FINISHED_CB post_finished_cb;
  void* post_finished_context;
  CARDS_ANIM_CB custom_frame_cb;
  void* custom_frame_context;
  CARDS_ANIM_CARD_CB custom_card_cb;
  void* custom_card_context;
  EngUInt8 realign_with_gaps;
  float gaps[4];
  EngUInt8 prepared;  // between AnimMoveCardsBetweenGroupsBegin and ..End
  EngInt32 insert_pos;
  EngInt32 touched;  // moving-card records that may hold values (from 0)
  EngUInt8 undrawn;  // set up with the motion not drawn (AnimSetMotionDrawn)
};

// The player's own card backs (DeckOptionsNew, the player record's).
enum { CARDS_NUM_CUSTOM_BACKS = USER_NUM_CUSTOM_BACKS, CARDS_CUSTOM_BACK_PATH = USER_PATH_SIZE };

// Catalogue sizes.
enum {
  CARDS_MAX_DECKS = 50,
  CARDS_DECK_NAME_SIZE = 32,
  CARDS_FOLDER_SIZE = 412,
  CARDS_NUM_ELEMENT_TYPES = 6,
  CARDS_NUM_GEN_ELEMENTS = 11,
  CARDS_NUM_FACE_TEXTURES = 56,
  CARDS_NUM_SPARE_TEXTURES = 17,
};
enum {
  CARDS_ELEMENT_SHAPE = 0, CARDS_ELEMENT_BASE = 1, CARDS_ELEMENT_SUITS = 2, CARDS_ELEMENT_RANKS = 3,
  CARDS_ELEMENT_ACES = 4, CARDS_ELEMENT_KINGS = 5, CARDS_ELEMENT_QUEENS = 6, CARDS_ELEMENT_JACKS = 7,
  CARDS_ELEMENT_BACK = 8, CARDS_ELEMENT_BACK_OVERLAY = 9, CARDS_ELEMENT_SIDE = 10,
};
enum { CARDS_DECK_STANDARD = 255 };

// One list of standard element names.
struct CardsTypeInfo {
  EngInt32 count;
  char names[CARDS_MAX_DECKS][CARDS_DECK_NAME_SIZE];
};
extern CardsTypeInfo cd_type_infos[CARDS_NUM_ELEMENT_TYPES];

// Standard element list queries (the lists of the last scan).
int CardsDecksGetNumStandardType(int type);
const char* CardsDecksGetTypeStr(int type, int index);  // "???" outside the list

// One generator element.
struct CardsGenElement {
  char path[512];
  EngTga tga;
  EngInt32 cell_w, cell_h;
  EngUInt8 loaded;
  EngUInt8 alpha_kind;  // 0 none, 1 TGA alpha, 2 PNG alpha
};

// Face texture number helpers of the texture store.
char CardsGetSuitAndRankFromNumber(int number, CardsSuit* suit, CardsRank* rank);
// The blur of the face generator (n passes of the 3 x 3 weighted mean).
char CardsGenerateApplyBlurToData(int level, EngTga* picture);

class Cards {
 public:
  explicit Cards(Game* game);
  ~Cards();
  Cards(const Cards&) = delete;
  Cards& operator=(const Cards&) = delete;

  // ---- Engine -------------------------------------------------------------
  void ResetVars();
  void Init();
  Game* GetGame() const { return game_; }
  void AcesAreHigh() { aces_high_ = 1; }
  void AcesAreLow() { aces_high_ = 0; }
  char AreAcesHigh() const { return aces_high_; }
  void UseShadows(char on) { shadows_ = on; }
  char AreShadowsOn() const { return shadows_; }
  // Each value is taken only when above 0; the halves follow the sizes.
  void SetCardModelDimensionsForGame(float width, float height, float thickness, float sx, float sy, float sz);
  float GetCardWidth() const { return width_; }
  float GetCardHeight() const { return height_; }
  float GetCardThickness() const { return thickness_; }
  float GetHalfCardWidth() const { return half_width_; }
  float GetHalfCardHeight() const { return half_height_; }
  float GetHalfCardThickness() const { return half_thickness_; }
  const Vector3d* GetModelScale() const { return &model_scale_; }
  float GetTopCardHeight(float base, int n) const;
  // Ranges strictly between 0 and 1 switch on; anything else switches off.
  void SetCardAlignRandomGapMults(float horizontal, float vertical);
  // Degrees; above 0 switches on (stored in radians).
  void SetCardAlignRandomAngleMultsDeg(float row, float stack, float fan);
  void SetEndOfTableY(char flag, float y);
  void SetEndOfTableX(char flag, float x);
  char IsEndOfTableYSet() const { return end_y_set_; }
  float GetEndOfTableY() const { return end_y_; }
  char IsEndOfTableXSet() const { return end_x_set_; }
  float GetEndOfTableX() const { return end_x_; }
  char IsVerticalGapRangeOn() const { return v_gap_on_; }
  char IsHorizontalGapRangeOn() const { return h_gap_on_; }
  float GetVerticalGapRange() const { return v_gap_range_; }
  float GetHorizontalGapRange() const { return h_gap_range_; }
  char IsRowAngleRangeOn() const { return row_angle_on_; }
  float GetRowAngleRange() const { return row_angle_; }
  char IsStackAngleRangeOn() const { return stack_angle_on_; }
  float GetStackAngleRange() const { return stack_angle_; }
  char IsFanAngleRangeOn() const { return fan_angle_on_; }
  float GetFanAngleRange() const { return fan_angle_; }
  void SetAfterCardGroupSetupCB(CARDS_AFTER_GROUP_SETUP_CB cb, void* context);
  void UpdateSetCardAdjustmentsCallback(CARDS_CARD_ADJUST_CB cb, void* context);
  // Called by groups: the after-set-up and card-adjustment hooks.
  void CallAfterGroupSetup(CardGroup* group);
  void CallCardAdjustments(Card* card);
  void SetViewportStructToUseForCursor(EngDeviceViewport* viewport) { picking_viewport_ = viewport; }
  // The table point under a window pixel on the plane z = height (window
  // pixels are scaled to drawable pixels when they differ, as under HiDPI).
  char Get3dPointUnderCursor(int x, int y, float height, float* out_x, float* out_y);
  char AreModelsUsed() const { return use_3d_models_; }
  void Use3dModels(char on) { use_3d_models_ = on; }
  char GetTextureAlphaFlag() const { return tex_alpha_flag_; }
  EngUInt8 GetTextureAlphaRule() const { return tex_alpha_rule_; }

  // ---- Animation ----------------------------------------------------------
  // Set-up calls fill the slot chosen by SetAnimationSetupNumber; AnimTick
  // advances every slot by eng_main_frames_per_second (seconds per frame)
  // and AnimRender draws the flying cards. A slot is cleared before its
  // finished callbacks run, so they may start the next animation in it; a
  // failure inside a tick still ends the slot with its callbacks.
  void AnimResetVars();
  char SetAnimationSetupNumber(int slot);
  int GetAnimationSetupNumber() const { return setup_slot_; }
  void AnimSetOverallSpeed(float speed);
  void AnimRegisterOverallSpeedVariable(float* speed);
  // Whether the cards' motion is drawn (on by default). With it off (a
  // table without a window: self-play, headless tests) moves, insertions and
  // repositions keep their timing, sounds, callbacks and results, but cards
  // are not carried along their flight paths: a repositioned group takes its
  // new places when the animation starts and the animation only times out.
  // Taken by each animation when it is set up.
  void AnimSetMotionDrawn(char on) { motion_drawn_ = on; }
  char AnimIsMotionDrawn() const { return motion_drawn_; }
  // Whether the groups lay their cards' places out (on by default). Off for
  // cards nobody sees or points at (a table of computer players without a
  // window): the groups keep their cards and counts, but no places are
  // computed; once it is back on, each group's next layout places every
  // slot.
  void SetPlacesComputed(char on) { places_computed_ = on; }
  char ArePlacesComputed() const { return places_computed_; }
  void AnimSetMoveOneByOneTimeSpeedMult(float rate) { timed_rate_ = rate; }
  float AnimGetMoveOneByOneTimeSpeedMult() const { return timed_rate_; }
  void SetAnimExtraHeight(float h) { extra_height_ = h; }
  void SetAnimPlaySoundCallback(CARDS_ANIM_PLAY_SOUND_CB cb, void* context);
  void SetAnimPlaySoundWithArgsCallback(CARDS_ANIM_PLAY_SOUND_ARGS_CB cb, void* context);
  // Whether any sound callback is set (cards' sounds would be played).
  char AnimHasPlaySoundCallback() const { return sound_cb_ || sound_args_cb_; }
  char RegisterOnEndOrCancelCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context);
  char RegisterOnEndOrCancelCB(CARDS_ANIM_FINISHED_CB cb, void* context);
  void AnimSetRotateDirectionForAllAnimations(char flag);
  char AnimSetRotateDirectionForCurrentAnimation(char flag);
  void AnimSetPreFinalSetupCallback(CARDS_ANIM_PRE_FINAL_CB cb, void* arg);
  void AnimSetAnyAnimStartedOrEndedCallback(CARDS_ANIM_STARTED_ENDED_CB cb, void* context);
  char AnimSetFinishedCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain);
  char AnimSetFinishedCB(CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain);
  char AnimSetPostFinishedCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none,
                             char complain);
  char AnimSetPostFinishedCB(CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain);
  char AnimIsFinishedCBSetup(int slot);
  char AnimIsPostFinishedCBSetup(int slot);
  char AnimSetSoundsForAllCards(int start_sound, int end_sound);
  char AnimSetSoundsForAllCardsCB(CARDS_ANIM_GET_SOUND_NUM_CB start_cb, CARDS_ANIM_GET_SOUND_NUM_CB end_cb,
                                  void* context);

  char AnimMoveCardsFromGroupToGroup(int count, int at_once, char timed, int order, CardGroup* from, CardGroup* to,
                                     int from_index, int face_up, float speed, CARDS_ANIM_FINISHED_CB cb,
                                     void* context, char call_adjust);
  char AnimMoveCardsFromGroupToGroup(int count, int at_once, int order, CardGroup* from, CardGroup* to,
                                     int face_up, float speed, CARDS_ANIM_FINISHED_CB cb, void* context,
                                     char call_adjust);
  char AnimMoveSingleCardFromGroupToGroup(CardGroup* from, CardGroup* to, int face_up, float speed,
                                          CARDS_ANIM_FINISHED_CB cb, void* context, char call_adjust);
  char AnimMoveSingleCardFromGroupToGroup(CardGroup* from, CardGroup* to, int from_index, int face_up, float speed,
                                          CARDS_ANIM_FINISHED_CB cb, void* context, char call_adjust);
  char AnimMoveCardsBetweenGroupsBegin(int count, int at_once, float speed, CARDS_ANIM_FINISHED_CB cb,
                                       void* context);
  char AnimMoveCardsBetweenGroupsAddCard(CardGroup* from, int from_index, CardGroup* to, int to_index, int face_up,
                                         char call_adjust);
  char AnimMoveCardsBetweenGroupsEnd(char timed);
  char AnimRelaignCardsInGroup(CardGroup* group, float speed, int turn, CARDS_ANIM_FINISHED_CB cb, void* context,
                               char call_adjust, char use_gaps, float g0, float g1, float g2, float g3);
  char AnimSwapTwoCardsInAGroup(CardGroup* group, int first, int second, CARDS_ANIM_FINISHED_CB cb,
                                void* context, float speed, char call_adjust);
  char AnimInsertCardFromGroupIntoGroup(CardGroup* from, int from_index, CardGroup* to, int to_pos, int face_up,
                                        float speed, CARDS_ANIM_FINISHED_CB cb, void* context);
  char SetupCustomAnimation(int count, float speed, CARDS_ANIM_CB start_cb, CARDS_ANIM_CB frame_cb,
                            CARDS_ANIM_CARD_CB card_start_cb, CARDS_ANIM_CARD_CB card_frame_cb,
                            CARDS_ANIM_FINISHED_CB finished_cb, void* context, char flag);
  void AnimTick();
  // The same by a given time in seconds instead of the frame time, for a
  // caller that runs on the engine clock (a table whose clock a tool or a
  // test advances in steps of its own). Flights nobody sees are caught up
  // change by change (AnimSecondsToNextChange), as if ticked at each start
  // and landing: one long step leaves them where many short ones would.
  void AnimTickBy(float seconds);
  void AnimRender();
  void AnimEnd(int slot, char call_callbacks);
  void AnimEnd(char call_callbacks) { AnimEnd(0, call_callbacks); }
  void AnimCancel(int slot);
  void AnimCancel();
  char AnimIsOn(int slot);
  char AnimIsOn() { return AnimAreAnyAnimsOn(); }
  char AnimAreAnyAnimsOn() const {
    return anims_[0]->on || anims_[1]->on || anims_[2]->on || anims_[3]->on;
  }
  // The seconds of animation time (AnimTickBy's) until the running
  // animations next change a group or a card's state: a card leaves its
  // group, starts to fly or lands, or an animation ends. 0 when that comes
  // with the next tick, a frame (1/60 s) for a custom animation, whose
  // steps are its callbacks'; 1.0e30 when none runs. A caller that ticks
  // only when something happens (a table nobody sees) waits this long.
  float AnimSecondsToNextChange() const;
  // The seconds of animation time until the first running animation ends
  // (its callbacks run) at the soonest, for flights nobody sees: AnimTickBy
  // catches up the starts and landings before it whenever it is ticked. An
  // animation whose end is not known ahead (several cards at once one by
  // one, a drawn one) counts with its next change instead. 1.0e30 when none
  // runs.
  float AnimSecondsToNextEnd() const;
  // The same for the animation of one slot (1.0e30 when it is not on).
  float AnimSecondsToEnd(int slot) const;
  // The seconds of animation time of a whole flight at speed.
  float AnimSecondsOfFlight(float speed) const;
  _CardsAnim* GetAnimSlot(int slot) { return (slot >= 0 && slot < CARDS_NUM_ANIMS) ? anims_[slot] : nullptr; }

  // ---- Rendering ----------------------------------------------------------
  // Call between PrepareToRender and RestoreAfterRendering with the table's
  // camera set. Cards in a group lie in one plane and overlap in drawing
  // order, so groups are drawn with the depth test off; a turning card culls
  // its hidden side itself and restores the culling state afterwards.
  void RenderInit() {}
  void RenderResetVars();
  void RenderAllCardsFaceUp() { all_face_ = 1; }
  void RenderAllCardsFaceDown() { all_face_ = -1; }
  void RenderAllCardsNormal() { all_face_ = 0; }
  signed char RenderGetAllCardsFaceUpOrDownSetting() const { return all_face_; }
  void RenderSetAllCardsFaceUpOrDownSetting(signed char v) { all_face_ = v; }
  void SetShadowOffsetAndAlpha(float x, float y, float alpha);
  void SetRenderSelectedCardExtraCB(CARDS_RENDER_SELECTED_CB cb, void* context);
  void RenderSetDeckSideExtraColour(float r, float g, float b);
  void RenderClearDeckSideExtraColour() { side_colour_on_ = 0; }
  void PrepareToRender();
  void RestoreAfterRendering();
  void RenderCardGroup(CardGroup* group);
  void RenderCardGroupSubset(CardGroup* group, int first, int last);
  void RenderStackedGroup(CardGroup* group);
  void RenderCard(CardGroup* group, int index, Card* card);
  void RenderCardGroupSpace(CardGroup* group);
  void RenderGroupStackSide(CardGroup* group);
  void DrawStackedGroupSide(CardGroup* group);
  void RenderCardGroupShadow(CardGroup* group);
  void RenderCardShadow(CardGroup* group, int index, Card* card);
  void RenderGetCardMatrixForDrawing(CardGroup* group, Card* card, EngMatrix* out);
  void DrawCardFace(int face_number);
  void DrawCardBack();
  void DrawCardShadow();
  void RenderCardModelOrTex(int model, EngTexture* texture, float x, float y, float z, float angle);

  // Batched drawing. Between RenderBeginBatch and RenderEndBatch the cards
  // the operations above draw are gathered in drawing order and drawn in one
  // call from an atlas of the loaded faces and back (made, or made again
  // after new pictures, by the first batch that needs it); a card of a group
  // drawn under the next card of the same call leaves out the part that card
  // surely hides; a turning card shows the side facing up. A pile's side
  // model is drawn between the cards gathered before and after it. Without
  // an atlas (pictures missing or not of one size, or batching switched off)
  // every card is drawn on its own as above. RenderBeginBatch answers
  // whether cards are gathered; nothing is allocated after the first frames.
  char RenderBeginBatch();
  void RenderEndBatch();
  char IsBatching() const { return batching_; }
  // Off draws every card on its own (to compare pictures); on by default.
  void RenderSetBatchAllowed(char on) { batch_allowed_ = on; }
  // Whether the atlas is made.
  char RenderHasBatchAtlas();

  // ---- Textures and models ------------------------------------------------
  void ModelsResetVars();
  void SetPathFilenameCB(CARDS_PATH_FILENAME_CB cb, void* user) { path_cb_ = cb; path_cb_user_ = user; }
  void SetXfileFilenameCB(CARDS_XFILE_FILENAME_CB cb, void* user) { xfile_cb_ = cb; xfile_cb_user_ = user; }
  void SetTextureFilenameCB(CARDS_TEXTURE_FILENAME_CB cb, void* user) { tex_cb_ = cb; tex_cb_user_ = user; }
  void SetFileTypesToTgas();
  void SetCardModelDimensionsForLoading(float width, float height, float depth, float scale);
  const char* GetTextureFileName(const char* name, CardsPathType type, char png);
  const char* GetCardFacePicName(CardsSuit suit, CardsRank rank);
  char LoadCardFace(CardsSuit suit, CardsRank rank);
  char LoadCardFaces();
  char LoadCardFacesFromTexture(int cell_w, int cell_h, const char* file);
  void UpdateCardTextureCoordinatesForOneTexForAllCards(int face_number);
  EngTexture* GetCardFaceTexture(int face_number, char report);
  char LoadCardBack(Game* game);
  char LoadCardShadow(Game* game);
  char LoadLettersTexture();
  void UnloadLettersTexture() { letters_.Destroy(); }
  char LoadDeckSide(Game* game, float width, float height, float depth);
  EngXfile* GetDeckSideModel() { return &deck_side_; }
  char LoadModel(Game* game, CardsXfileType type, EngXfile* model);
  const char* MaterialOverwrite(EngXfile* model, int material, const char* folder, const char* file);
  void UpdateAllCardTextures();
  void ReleaseCardTextures();
  void ReleaseCardModels() { deck_side_.Destroy(); }
  void ReleaseAll() {
    ReleaseCardTextures();
    ReleaseCardModels();
  }
  EngTexture* GetBackTexture() { return &back_; }
  // Counts the loads and releases of the face and back textures: a copy of
  // them made at one count is stale at another.
  EngUInt32 GetTexturesGeneration() const { return textures_generation_; }
  // File letters of a card ("ba" back, "ds" side) in a buffer of this object.
  const char* GetCardFilenameLetters(CardsSuit suit, CardsRank rank);

  // ---- Deck catalogue -----------------------------------------------------
  // Standard decks ("<settings>/<name>.dat") then the player's own decks
  // (folders holding "Settings.dat"), each listing sorted by name. A deck
  // is generated into "<root>/2Cols|4Cols/<name>" (composed beside it and
  // moved in) when any of its 54 pictures is missing or of another size.
  void DecksResetVars();
  void DecksInit();
  char DecksSetPaths(const char* settings, const char* elements, const char* custom, const char* gen_root);
  char DecksSetDeckGenPath(const char* root);
  const char* DecksGetDeckGenPath();
  char DecksGetTypes();
  char DecksGetDecksDesktop();
  int DecksGetNumDecks() const { return num_decks_; }
  int DecksGetNumStandardDecks() const { return num_std_decks_; }
  const char* DecksGetDeckNameDesktop(int n);
  EngUInt8 DecksGetDeckKind(int n) const { return (n >= 0 && n < num_decks_) ? deck_kinds_[n] : 0; }
  char DecksGetUserDecksFolder(char* buffer, int size, int kind, char create);
  const char* DecksGetUserDecksDirectory(const char* name, char create, int kind);
  // Test seam: the two user-deck folders (null restores the XDG folders).
  void DecksSetUserDecksFolderOverride(int kind, const char* folder);
  char DecksLoadDeckSettings(int n);
  char DecksSaveDeckSettings(int n);
  char DecksApplyDeckSettings(int n, int print_mode);
  void DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings();
  char DecksSetFourColourSetting(char flag);
  char DecksGetFourColourSetting() const { return four_colour_; }
  char DecksUpdateGeneratedPathForDeck(int n);
  int DecksGenerateDeckIfNeeded(int n, int print_mode, char check_only);
  char DecksUpdateCardBacksAndSidesForAllDecksWithCurrentDecksCardBack();
  void DecksMoveAnyDecksIfNeeded() { once_ = 1; }
  char DecksSetDeckTextureQuality(int quality, int print_value);
  int DecksGetCurrentDeck() const { return current_deck_; }
  CardsGenSettings* DecksGetCurrentSettings() { return &deck_settings_; }
  CardsDeckChoices* DecksGetCurrentChoices() { return &deck_choices_; }
  char DecksArePathsSet() const { return paths_set_; }

  // ---- Face generation ----------------------------------------------------
  // The 54 pictures of a deck (52 faces, "ba" back, "ds" side) composed on
  // the CPU and written as 32-bit TGA files into the output folder.
  void GenerateResetVars();
  void GenerateInit();
  void GenerateSetSettings(const CardsGenSettings* settings);
  const CardsGenSettings* GenerateGetSettings() const { return &gen_settings_; }
  char GenerateSetCardTextureSize(int size, int halvings, int blur);
  int GenerateGetTextureSize() const { return tex_w_; }
  int GenerateGetHalvings() const { return halvings_; }
  int GenerateGetBlurLevel() const { return blur_; }
  char GenerateSetElementPathAndFilename(int element, const char* folder, const char* name);
  char GenerateSetElementFilename(int element, const char* path);
  char GenerateCheckElementFileExists(int element, char report);
  const char* GenerateGetElementFilename(int element, char report);
  int GenerateSetFrontElementsPath(const char* folder, char report);
  char GenerateSetGeneratedCardsPath(const char* base, const char* name, char create, char faces_from_here);
  const char* GenerateGetGeneratedCardsPath();
  void SetCardsNeedGeneratingFlag() { needs_generating_ = 1; }
  char GenerateDoCardsNeedGenerating();
  int GenerateAllCards();
  int GeneratePrepareForGenerating();
  char GenerateASingleCard(CardsSuit suit, CardsRank rank);
  void GenerateCleanupAfterGenerating();
  char GenerateLoadElementPart(int element);
  char GenerateSetupSuitAndRankDatas();
  char GenerateOverwriteDataColourWhiteTrans(float r, float g, float b, const EngTga* source, EngTga* target);
  char GenerateDeleteGeneratedFilesAndDirectory();
  const CardsGenElement* GenerateGetElement(int n) const {
    return (n >= 0 && n < CARDS_NUM_GEN_ELEMENTS) ? &elements_[n] : nullptr;
  }
  // Progress of a running GenerateAllCards: called after each picture with
  // (pictures done, 54) so the caller can redraw the window.
  void GenerateSetProgressCallback(void (*cb)(int done, int total, void* context), void* context) {
    progress_cb_ = cb;
    progress_context_ = context;
  }

 private:
  char CheckSlot(int slot, const char* func);
  char AnimCheckCanSetup(const char* func);
  void AnimSetFinalSettings(int slot);
  void DoAnimTick(int slot);
  void AnimStep(float seconds);
  float SlotSecondsToNextChange(const _CardsAnim* a) const;
  float SlotSecondsToEnd(const _CardsAnim* a) const;
  void AnimTickMoveOneByOne(int slot);
  void AnimTickMoveGroup(int slot);
  void AnimTickMoveOneByOneTimed(int slot);
  void AnimTickRepositionAll(int slot);
  void AnimTickSwapTwoCards(int slot);
  void AnimTickInsertCardFromGroupIntoGroup(int slot);
  void AnimTickGetCardRenderPosAndRots(_CardsAnim* a, CardsAnimCard* c, int index);
  char AnimStartMovingCard(_CardsAnim* a, CardsAnimCard* c, char first);
  char AnimLandCard(_CardsAnim* a, CardsAnimCard* c);
  char AnimComputeTimedFinalPlaces(_CardsAnim* a);
  void AnimPlaySound(_CardsAnim* a, CardsAnimCard* c, char start) {
    if ((start ? c->start_sound : c->end_sound) > 0) AnimDoPlaySound(a, c, start);
  }
  void AnimDoPlaySound(_CardsAnim* a, CardsAnimCard* c, char start);
  void AnimDoRender(int slot);
  void AnimDoRenderCard(_CardsAnim* a, CardsAnimCard* c);
  void AnimFail(int slot, const char* func, const char* message);
  // Draws card index of group, given the card drawn over it next in the same
  // call (null for none): gathered in a batch, else on its own.
  void RenderCardUnder(CardGroup* group, int index, Card* card, Card* next);
  void BatchCard(CardGroup* group, Card* card, const Card* over);
  void BatchQuad(const EngMatrix* m, int face, char mirrored, const float (*uv)[2]);
  void RenderFlushBatch();
  float AnimOverallSpeed() const { return overall_speed_src_ ? *overall_speed_src_ : overall_speed_; }

  void SetupCardTexture(EngTexture* texture, char back, char keep_orientation);
  const char* DeckSettingsPath(int n);
  char GenerateLoadElementTgaData(int element);
  // Loads the element; one a card cannot go without becomes an empty picture
  // of the card's size when it cannot be loaded. 0 when even that fails.
  char GenerateLoadElementOrEmpty(int element);
  // GeneratePrepareForGenerating, loading the pictures only a few cards use
  // (aces, courts, back, side) too when with_pictures is set.
  int GeneratePrepare(char with_pictures);
  char GenerateDrawLayer(int element_kind, const EngTga* src, int sx, int sy, int sw, int sh, int x, int y, int w,
                         int h, char turned, float fade, EngUInt8 alpha_kind, EngUInt8 trans);
  void GenerateSuitColour(int s, float* rgb) const;

  Game* game_;
  // Engine fields.
  char use_3d_models_;
  char aces_high_;
  float width_, height_, thickness_;
  float half_width_, half_height_, half_thickness_;
  Vector3d model_scale_;
  char tex_alpha_flag_;
  EngUInt8 tex_alpha_rule_;
  char shadows_;
  CARDS_AFTER_GROUP_SETUP_CB after_setup_cb_;
  void* after_setup_context_;
  CARDS_CARD_ADJUST_CB adjust_cb_;
  void* adjust_context_;
  EngDeviceViewport* picking_viewport_;
  char end_y_set_;
  float end_y_;
  char end_x_set_;
  float end_x_;
  char v_gap_on_, h_gap_on_;
  float v_gap_range_, h_gap_range_;
  char row_angle_on_;
  float row_angle_;
  char stack_angle_on_;
  float stack_angle_;
  char fan_angle_on_;
  float fan_angle_;
  _CardsAnim* anims_[CARDS_NUM_ANIMS];

  // Animation settings.
  float overall_speed_;
  float* overall_speed_src_;
  CARDS_ANIM_FINISHED_CB end_or_cancel_cb_[CARDS_NUM_ANIMS];
  void* end_or_cancel_context_[CARDS_NUM_ANIMS];
  CARDS_ANIM_PLAY_SOUND_CB sound_cb_;
  void* sound_context_;
  CARDS_ANIM_PLAY_SOUND_ARGS_CB sound_args_cb_;
  void* sound_args_context_;
  int setup_slot_;
  float timed_rate_;
  float anim_dt_ = 0;  // seconds the running tick advances by
  char motion_drawn_ = 1;
  char places_computed_ = 1;
  char rotate_direction_;
  float extra_height_;
  CARDS_ANIM_PRE_FINAL_CB pre_final_cb_;
  void* pre_final_arg_;
  CARDS_ANIM_STARTED_ENDED_CB started_ended_cb_;
  void* started_ended_context_;

  // Render settings.
  float shadow_x_, shadow_y_, shadow_alpha_;
  EngUInt8 shadow_alpha_byte_;
  signed char all_face_;
  char side_colour_on_;
  float side_colour_[3];
  EngMatrix turn_matrix_;
  CARDS_RENDER_SELECTED_CB selected_cb_;
  void* selected_context_;
  // The batch: the atlas and the gathered quads (four corners each: x, y, z
  // and s, t), kept from frame to frame to spare allocations.
  CardsAtlas* atlas_;
  std::vector<float> batch_xyz_, batch_st_;
  char batching_ = 0;
  char batch_allowed_ = 1;

  // Textures and models.
  float load_dims_[4];
  CARDS_TEXTURE_FILENAME_CB tex_cb_;
  void* tex_cb_user_;
  CARDS_XFILE_FILENAME_CB xfile_cb_;
  void* xfile_cb_user_;
  CARDS_PATH_FILENAME_CB path_cb_;
  void* path_cb_user_;
  char tex_ext_[5];
  char file_letters_[3];
  char letters_path_[512];
  char tex_file_name_[1024];
  char one_sheet_;
  EngTexture faces_[CARDS_NUM_FACE_TEXTURES];
  EngTexture spares_[CARDS_NUM_SPARE_TEXTURES];
  EngTexture sheet_;
  float sheet_rects_[CARDS_NUM_FACE_TEXTURES][4];
  EngTexture back_, shadow_, spaces_, letters_, special_;
  EngXfile deck_side_;
  EngUInt32 textures_generation_ = 0;

  // Catalogue.
  char four_colour_;
  int current_deck_;
  char paths_set_;
  char settings_folder_[CARDS_FOLDER_SIZE];
  char elements_folder_[CARDS_FOLDER_SIZE];
  char gen_root_[CARDS_FOLDER_SIZE];
  char gen_folder_[CARDS_FOLDER_SIZE];
  char once_;
  int num_std_decks_;
  int num_decks_;
  char deck_names_[CARDS_MAX_DECKS][CARDS_DECK_NAME_SIZE];
  EngUInt8 deck_kinds_[CARDS_MAX_DECKS];
  CardsGenSettings deck_settings_;
  CardsDeckChoices deck_choices_;
  char user_folder_override_[2][CARDS_FOLDER_SIZE];
  char decks_path_[1024];

  // Generator.
  char gen_initialised_;
  char size_set_;
  char output_set_;
  int tex_w_, tex_h_;
  int halvings_;
  int blur_;
  int suit_origins_[4][2];
  int rank_origins_[13][2];
  CardsGenSettings gen_settings_;
  EngTga col_suits_[4];  // each suit's pip cell in its colour
  char needs_generating_;
  char work_path_[1024];
  char output_folder_[512];
  char faces_from_output_;
  CardsGenElement elements_[CARDS_NUM_GEN_ELEMENTS];
  void (*progress_cb_)(int, int, void*);
  void* progress_context_;
};
