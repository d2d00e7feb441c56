// The start-up window's sequence around the platform's window: reload the
// settings, the agreement when it is still pending, the window itself on a
// copy of the record's display values, and the web links and version check
// it may end with.
#include <cstdio>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngDisplayModes.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngResDialog_MAC.h"
#include "Resolution.h"
#include "ResolutionDialog.h"
#include "Various.h"

namespace {

// Starts as accepted so that a program with no pending agreement goes straight on. Only the
// agreement step can clear it, and it then stays 0 until an agreement is accepted or the reset is
// called.
char r_license_accepted = 1;
// While this is null, a version check asked for in the window ends with the window being shown
// again.
RESOLUTION_UPDATER_CB updater_cb = nullptr;

// A language text, or the English one while no language is loaded.
const char* Text(const char* token, int sub, const char* english) {
  // A loaded language that lacks the token also gives the English text. That text may be null, as
  // it is for the window title, so a caller must be ready to get null back when it passes null.
  if (EngLanguagesIsSetup() && EngLangTokenExists(token, sub)) return EngLanguagesGetString(token, sub);
  return english;
}

// Adds the extension only when the name has no dot at all: "Startup" becomes "Startup.ui", while
// "Startup.xml" stays as it is. A null or empty name gives an empty string, without the extension.
std::string ResourceName(const char* name, const char* extension) {
  std::string s = name ? name : "";
  if (!s.empty() && s.find('.') == std::string::npos) s += extension;
  return s;
}

// This and ValuesToRecord must list the same fields. A field copied only here would show in the
// window but lose the player's change, and one copied only back would overwrite the record with a
// value that was never filled in.
void ValuesFromRecord(EngResDialogValues* v) {
  v->windowed = resolution.windowed ? 1 : 0;
  v->fullscreen_width = resolution.fullscreen_width;
  v->fullscreen_height = resolution.fullscreen_height;
  v->fullscreen_bit_depth = resolution.fullscreen_bit_depth;
  v->fullscreen_frequency = resolution.fullscreen_frequency;
  v->window_aa = resolution.window_aa;
  v->fullscreen_aa = resolution.fullscreen_aa;
  v->table_tex_quality = static_cast<char>(resolution.table_tex_quality);
  v->card_tex_quality = static_cast<char>(resolution.card_tex_quality);
  v->sounds_on = static_cast<char>(resolution.sounds_on);
}

// Changes the record in memory only; it does not write the settings file.
void ValuesToRecord(const EngResDialogValues* v) {
  resolution.windowed = v->windowed ? 1 : 0;
  resolution.fullscreen_width = v->fullscreen_width;
  resolution.fullscreen_height = v->fullscreen_height;
  resolution.fullscreen_bit_depth = v->fullscreen_bit_depth;
  resolution.fullscreen_frequency = v->fullscreen_frequency;
  resolution.window_aa = v->window_aa;
  resolution.fullscreen_aa = v->fullscreen_aa;
  resolution.table_tex_quality = static_cast<EngUInt8>(v->table_tex_quality);
  resolution.card_tex_quality = static_cast<EngUInt8>(v->card_tex_quality);
  resolution.sounds_on = static_cast<EngUInt8>(v->sounds_on);
}

// Null means there is no such page, and the window then does not offer its button.
const char* Link(ResolutionLinkType type) {
  return res_module_info.link_cb ? res_module_info.link_cb(type) : nullptr;
}

// The window's web links: the page opens in the browser before the window
// closes, so a browser that cannot be started is said in the window, which
// stays, with the address to type by hand.
const char* OpenLink(int link) {
  // Anything other than the forums counts as the home page. Null tells the window that the browser
  // was started; any other result is the text it has to show.
  const char* url = Link(link == ENG_RES_DIALOG_FORUMS ? RESOLUTION_LINK_FORUMS : RESOLUTION_LINK_HOME_PAGE);
  if (VariousGoOnlineNow(url)) return nullptr;
  // Static because the caller gets a pointer into it after this function has returned; the next
  // failed link overwrites the text.
  static std::string message;
  message = std::string(Text("Startup_NoBrowser", 0, "No web browser could be opened.")) + "\n\n" + (url ? url : "");
  return message.c_str();
}

}  // namespace

void ResolutionSetUpdaterHook(RESOLUTION_UPDATER_CB cb) { updater_cb = cb; }

char ResolutionIsLicenseAccepted() { return r_license_accepted; }

void ResolutionResetLicenseAccepted() { r_license_accepted = 1; }

const char* ResolutionGetInterfaceFile() {
  static std::string file;
  // The result points into a static string, so it is good only until the next call; copy it to
  // keep it longer.
  file = ResourceName(res_module_info.names[RESOLUTION_NAME_INTERFACE], ".ui");
  return file.c_str();
}

void ResolutionDoLicenseDialog() {
  const char* file = res_module_info.names[RESOLUTION_NAME_AGREEMENT_FILE];
  EngUInt32 length = 0;
  ENG_CHAR* text = (file[0] && EngFileExists(file, 0)) ? EngFileReadFileContentsToMemory(file, 1, 0, &length) : nullptr;
  // Without a text to show, the answer flag and the pending flag are both left alone: the program
  // is not blocked, and the agreement is tried again at the next start.
  if (!text || length == 0 || !text[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No agreement text <%s>", file);
    // An empty file can still come back as an allocated block, so it is freed on this way out too.
    if (text) EngFree(text, 1, "agreement");
    return;
  }
  const char* title = Text(res_module_info.names[RESOLUTION_NAME_AGREEMENT_TITLE], 0, "License Agreement");
  int answer = EngResLicenseDialog_MAC(ResolutionGetInterfaceFile(), title, text);
  EngFree(text, 1, "agreement");
  // Only an answer of exactly 1 is agreement; every other value counts as a refusal.
  if (answer == 1) {
    // The pending flag is cleared before saving so that the saved settings no longer hold it. In
    // the other order the player would be asked again at the next start.
    ResolutionClearAgreementPending();
    ResolutionSaveSettings();
    r_license_accepted = 1;
  } else {
    // Refused, or the window could not be shown: the agreement was not accepted.
    r_license_accepted = 0;
  }
}

// Returns 1 to start the game, 0 when the window could not be shown and -1 when the program should
// end. The loop goes round again only after a version check that took nothing.
int ResolutionDoDialogMac() {
  for (;;) {
    ResolutionLoadSettings();
    if (ResolutionIsAgreementPending()) ResolutionDoLicenseDialog();
    // The flag is tested even when nothing is pending now, so a refusal remembered from an earlier
    // call still ends the program.
    if (!r_license_accepted) return -1;

    EngResModes* modes = new EngResModes();
    // An empty mode list is only logged; the window is still opened with it.
    if (modes->GetNumModes() <= 0)
      DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|Could not get any resolution modes", "char ResolutionDoDialogMac()");

    char version[64];
    snprintf(version, sizeof(version), "%s %s", Text("Startup_Version", 0, "Version"),
             EngMiscGetVersionAsString(res_module_info.game_version));
    EngResDialogConfig config;
    // Clears the whole structure first, so that a field not filled in below reaches the window as
    // zero or null.
    memset(&config, 0, sizeof(config));
    // The configuration keeps bare pointers, so the two names are held in local strings that live
    // until the window has closed. The interface name also has to be copied out of its static
    // buffer.
    std::string ui = ResolutionGetInterfaceFile();
    std::string picture = res_module_info.names[RESOLUTION_NAME_TITLE_PICTURE];
    config.ui_file = ui.c_str();
    config.window_title = Text(res_module_info.names[RESOLUTION_NAME_TITLE], 0, nullptr);
    config.title_picture = picture.c_str();
    config.version_text = version;
    config.offer_music = res_module_info.flags[RESOLUTION_FLAG_MUSIC];
    config.offer_sounds = res_module_info.flags[RESOLUTION_FLAG_SOUNDS];
    config.offer_table_tex = res_module_info.flags[RESOLUTION_FLAG_TABLE_TEX];
    config.offer_card_tex = res_module_info.flags[RESOLUTION_FLAG_CARD_TEX];
    static const char* const kAa[4] = {"Off", "Low", "Medium", "High"};
    static const char* const kOffOn[2] = {"Off", "On"};
    static const char* const kTable[3] = {"Low (512)", "Medium (1024)", "High (2048)"};
    static const char* const kCard[4] = {"Low", "Medium", "High", "Very High"};
    // Each entry falls back to English by itself, so a language list that is too short gives a
    // mixed list and not an empty line. The loop limits must match the sizes of the English
    // arrays.
    for (int i = 0; i < 4; i++) config.aa_list[i] = Text("Startup_AAList", i, kAa[i]);
    for (int i = 0; i < 2; i++) config.off_on_list[i] = Text("Common_OffOnList", i, kOffOn[i]);
    for (int i = 0; i < 3; i++) config.table_tex_list[i] = Text("Startup_TableTextureList", i, kTable[i]);
    for (int i = 0; i < 4; i++) config.card_tex_list[i] = Text("Startup_CardTextureList", i, kCard[i]);
    config.aa_info_title = Text("Startup_Antialiasing", 0, "Anti-aliasing");
    config.aa_info_message =
        Text("Startup_AntialiasingMessage", 0, "Anti-aliasing smooths the edges of the cards and the table.");
    config.offer_home_page = Link(RESOLUTION_LINK_HOME_PAGE) != nullptr;
    config.offer_forums = Link(RESOLUTION_LINK_FORUMS) != nullptr;
    config.open_link = OpenLink;
    config.no_browser_title = Text("Startup_NoBrowserTitle", 0, "Web Page");

    EngResDialogValues values;
    ValuesFromRecord(&values);
    int outcome = EngResDialogRun_MAC(&config, &values, modes);
    // The modes are made afresh on each pass and are needed only while the window runs, so they
    // are deleted before any of the ways out below.
    delete modes;
    // Leaves before the values are copied back, so the record stays as it was loaded.
    if (outcome == ENG_RES_DIALOG_NO_WINDOW) return 0;
    // The controls wrote into the record as the player changed them.
    ValuesToRecord(&values);
    switch (outcome) {
      case ENG_RES_DIALOG_START:
        return 1;
      case ENG_RES_DIALOG_HOME_PAGE:
      case ENG_RES_DIALOG_FORUMS:
        // The page is open in the browser: the program ends.
        return -1;
      case ENG_RES_DIALOG_CHECK_VERSION:
        if (updater_cb && updater_cb(res_module_info.program_name_id, res_module_info.game_version,
                                     res_module_info.program_type)) {
          return -1;
        }
        continue;  // nothing was taken: the window again, settings reloaded
      default:
        return -1;
    }
  }
}
