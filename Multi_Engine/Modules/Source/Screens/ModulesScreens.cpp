/*
 * Builds the shared screens' controllers in two stages and hands them to the screen manager. The
 * constructor lays out seven slots and fills those that need only the manager; SetupBoardScreens
 * later fills the four table-look slots, which need the game's board sets. AddScreens then
 * registers whatever is filled, so the second stage has to come before it. BindPlayerOptions
 * points the table-look controllers at a player's record, and the getters return them from the
 * same slots.
 */
#include "ModulesScreens.h"

#include "CamerasCC.h"
#include "EngDebug.h"
#include "InfoScreens.h"
#include "LogCC.h"
#include "MWinScreens.h"
#include "Sets.h"
#include "SetsCC.h"
#include "SetsEditCC.h"
#include "SystemCC.h"
#include "UserInfo.h"

namespace {
const euint kFeaturesScreen = EngFourCharID("mFET");
const euint kCamerasScreen = EngFourCharID("mCAM");
const euint kBoardEditorScreen = EngFourCharID("mSED");
const euint kLightsScreen = EngFourCharID("mLIG");
const euint kBoardsScreen = EngFourCharID("mSET");
}

ModulesScreens::ModulesScreens(MWinScreens* screens) : screens_(screens) {
  DebugAssert(screens != nullptr, __PRETTY_FUNCTION__, "No screens");
  // The order here is the order of registration. The null controllers are filled later through
  // GetSlot, so each identifier must match the one used there.
  slots_ = {{EngFourCharID("mCAM"), "CamerasCC", nullptr, nullptr}, {EngFourCharID("mSED"), "SetsEditCC", nullptr, nullptr},
            {EngFourCharID("mSYS"), "SystemCC", nullptr, nullptr},  {EngFourCharID("mLIG"), "LightsCC", nullptr, nullptr},
            {EngFourCharID("mSET"), "SetsCC", nullptr, nullptr},    {EngFourCharID("mLOG"), "LogCC", nullptr, nullptr},
            {kFeaturesScreen, "FeaturesCC", nullptr, nullptr}};
  ScreenSlotOwn(GetSlot(EngFourCharID("mSYS")), new SystemCC(screens, &options_hooks));
  ScreenSlotOwn(GetSlot(EngFourCharID("mLOG")), new LogCC(screens));
  ScreenSlotOwn(GetSlot(kFeaturesScreen), new FeaturesCC(screens));
  // Graphics go through these two pointers, so the methods below need no direct call to the class
  // and do nothing while a pointer is null.
  features_create_graphics = FeaturesCC::CreateGraphics_Static;
  features_destroy_graphics = FeaturesCC::DestroyGraphics_Static;
}

ModulesScreens::~ModulesScreens() { ScreenSlotsDestroy(&slots_); }

char ModulesScreens::AddScreens() { return ScreenSlotsRegister(__PRETTY_FUNCTION__, screens_, slots_); }

void ModulesScreens::ResetAllVars() { ScreenSlotsRemoveVars(&slots_); }

char ModulesScreens::CreateGraphics() {
  ScreenSlot* features = GetSlot(kFeaturesScreen);
  // Having nothing to create counts as success: 1 is returned when the features screen is not the
  // one being shown, and only a real attempt can report a failure.
  if (!features || !features->controller || !features_create_graphics || !screens_ || !screens_->AreScreensOn() ||
      screens_->GetCurrentScreen() != kFeaturesScreen) {
    return 1;
  }
  return features_create_graphics(features->controller);
}

void ModulesScreens::DestroyGraphics() {
  ScreenSlot* features = GetSlot(kFeaturesScreen);
  if (features && features->controller && features_destroy_graphics) features_destroy_graphics(features->controller);
  // The Boards page's colour swatch; it is made again when the page shows.
  ScreenSlot* boards = GetSlot(kBoardsScreen);
  if (boards && boards->controller) static_cast<SetsCC*>(boards->controller)->DestroyGraphics();
}

void ModulesScreens::SetupBoardScreens(Sets* sets, EngUInt8* texture_quality) {
  DebugAssert(sets != nullptr, __PRETTY_FUNCTION__, "No sets");
  CamerasCC* cameras = new CamerasCC(nullptr, nullptr, &game_hooks);
  // The board and editor pages need each other, so the boards are built first, passed to the
  // editor, and given the editor afterwards. Cameras and lights are joined in the same way.
  SetsCC* boards = new SetsCC(sets, &game_hooks, texture_quality);
  SetsEditCC* editor = new SetsEditCC(sets, boards, &game_hooks, nullptr, nullptr);
  LightsCC* lights = new LightsCC(nullptr, cameras, nullptr, &game_hooks);
  boards->SetEditor(editor);
  cameras->SetLightsPage(lights);
  // The four classes differ, so each pointer is cast to the common base to fit in one list. These
  // controllers were built without the manager and get it here.
  for (MWinCollectionController* c : {static_cast<MWinCollectionController*>(cameras),
                                      static_cast<MWinCollectionController*>(boards),
                                      static_cast<MWinCollectionController*>(editor),
                                      static_cast<MWinCollectionController*>(lights)}) {
    c->SetScreens(screens_);
  }
  // From here the slots own the controllers. The links between the pages are plain pointers, so
  // replacing one page alone would leave its partner pointing at a deleted object.
  ScreenSlotOwn(GetSlot(kCamerasScreen), cameras);
  ScreenSlotOwn(GetSlot(kBoardEditorScreen), editor);
  ScreenSlotOwn(GetSlot(kLightsScreen), lights);
  ScreenSlotOwn(GetSlot(kBoardsScreen), boards);
}

// The controllers get addresses inside the record, not copies, so bind another record or null
// before this one is freed. Empty slots are passed over without being remembered: call this after
// SetupBoardScreens, or the binding is lost.
void ModulesScreens::BindPlayerOptions(UserOptions* options) {
  ScreenSlot* s = GetSlot(kCamerasScreen);
  if (s && s->controller) {
    static_cast<CamerasCC*>(s->controller)
        ->SetOptions(options ? &options->cameras : nullptr, options ? &options->current_camera : nullptr);
  }
  s = GetSlot(kLightsScreen);
  if (s && s->controller) {
    static_cast<LightsCC*>(s->controller)
        ->SetOptions(options ? &options->lights : nullptr, options ? &options->current_camera : nullptr);
  }
  s = GetSlot(kBoardEditorScreen);
  if (s && s->controller) {
    static_cast<SetsEditCC*>(s->controller)
        ->SetPlayerFields(options ? &options->sets.editing_part : nullptr, options ? options->photo_folder : nullptr);
  }
}

namespace {
// Takes the getter's signature as text so that the assertion names the getter and not this helper.
// The getters cast without a check, so each slot must hold exactly the class that
// SetupBoardScreens put there.
MWinCollectionController* Existing(ScreenSlot* slot, const char* signature) {
  MWinCollectionController* c = slot ? slot->controller : nullptr;
  DebugAssertAlt(c != nullptr, signature, "%s", signature);
  return c;
}
}  // namespace

SetsCC* ModulesScreens::GetSetsCC() {
  return static_cast<SetsCC*>(Existing(GetSlot(kBoardsScreen), "SetsCC* ModulesScreens::GetSetsCC()"));
}

SetsEditCC* ModulesScreens::GetSetsEditCC() {
  return static_cast<SetsEditCC*>(Existing(GetSlot(kBoardEditorScreen), "SetsEditCC* ModulesScreens::GetSetsEditCC()"));
}

CamerasCC* ModulesScreens::GetCamerasCC() {
  return static_cast<CamerasCC*>(Existing(GetSlot(kCamerasScreen), "CamerasCC* ModulesScreens::GetCamerasCC()"));
}

LightsCC* ModulesScreens::GetLightsCC() {
  return static_cast<LightsCC*>(Existing(GetSlot(kLightsScreen), "LightsCC* ModulesScreens::GetLightsCC()"));
}
