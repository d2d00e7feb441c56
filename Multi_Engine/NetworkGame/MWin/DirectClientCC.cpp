/*
 * Runs the manual connection screen as a small state machine around one MpDirectGame client.
 * Button callbacks edit list_, start or stop the client and save the list file; TickCB polls the
 * client and takes the screen from searching to connected and on to the game's room. The flags
 * searching_ and connected_ are never both set, and with client_ they are the state the callbacks
 * and the tick share. SetupButtons derives the controls from that state, so it has to run after a
 * change, not before. The free functions at the top parse, format and check plain text without
 * touching a control.
 */
#include "DirectClientCC.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLayouts.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinSeam.h"
#include "MWinWindow.h"
#include "MpBase.h"
#include "MpDirectGame.h"
#include "NetworkGameHost.h"
#include "MpOptionsCC.h"
#include "OptionsCC.h"
#include "PrefFolder.h"
#include "ScreenLayout.h"
#include "UserInfo.h"
#include "Various.h"

namespace {

const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.1f};
const MWinTextAlign C = MWIN_ALIGN_CENTRE;
// Rows with kNone are plain labels, the ones the player operates carry kDef.
const char* const kNone = "MWIN_TEXBUT_NONE";
const char* const kDef = "MWIN_TEXBUT_DEFAULT";
// A host whose room has no seat left.
const char* const kFullText = "No more players can join this game.";

// The desktop layout: the first eleven controls.
const int kDesktopControls = 11;
// The rows stand in the order of the enum in DirectClientCollectionController, SelectText to
// PortText, because controls_ is indexed by that enum. A row added or moved here needs the same
// change there.
const ScreenLayoutRow kRows[kDesktopControls] = {
    {"SelectText", MWIN_BT_PUSH, kNone, "Select an IP from the list below:", 160, 10, 320, 30, C, 0, 0, nullptr, 0},
    {"Search", MWIN_BT_PUSH, kDef, "Search for game", 230, 270, 180, 40, C, 1.3f, 1.42f, nullptr, 0},
    {"IpList", MWIN_BT_LIST, kDef, "Row 1", 160, 40, 320, 30, C, 0, 0, nullptr, 0},
    {"Status", MWIN_BT_PUSH, kNone, "Unset", 25, 325, 591.61f, 27.13f, C, 0, 0, nullptr, 0},
    {"EnterText", MWIN_BT_PUSH, kNone, "or type an ip address here:", 160, 105, 320, 30, C, 0, 0, nullptr, 0},
    {"Ip", MWIN_BT_TEXT_EDIT, kDef, "unset", 160, 135, 320, 30, C, 0, 0, nullptr, 0},
    {"IpAdd", MWIN_BT_PUSH, kDef, "Add To List", 495, 135, 80, 30, C, 0.75f, 0.9f, nullptr, 0},
    {"IpDel", MWIN_BT_PUSH, kDef, "Remove From List", 495, 40, 80, 30, C, 0.75f, 0.9f, nullptr, 0},
    {"Paste", MWIN_BT_PUSH, kDef, "Paste", 65, 135, 80, 30, C, 0.75f, 0.9f, nullptr, 0},
    {"Port", MWIN_BT_TEXT_EDIT, kDef, "0", 285, 215, 70, 35, C, 0, 0, nullptr, 0},
    {"PortText", MWIN_BT_PUSH, kNone, "Port number to use", 250, 185, 140, 25, C, 0, 0, nullptr, 0},
};

// Copies at most max characters of [from, from + n).
void CopyPart(char* to, size_t size, const char* from, size_t n) {
  // A part that is too long is cut to leave room for the terminator: 80 characters into a 64-byte
  // field keep the first 63. The size must be at least 1.
  if (n >= size) n = size - 1;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// A number read like "%d" but clamped into an int's range instead of overflowing.
int ReadInt(const char* text) {
  // Text without a leading number gives 0, and strtol itself stops at the limits of long, so a run
  // of digits of any length ends at 1000000 below.
  const long v = std::strtol(text, nullptr, 10);
  if (v > 1000000) return 1000000;
  if (v < -1000000) return -1000000;
  return static_cast<int>(v);
}

// One entry line: "_<ip>_ _<name>_ <port>". False when a marker is missing.
bool ParseEntry(const char* line, DirectClientIpEntry* e) {
  const char* ip = std::strchr(line, '_');
  if (!ip) return false;
  ip++;
  const char* ip_end = std::strstr(ip, "_ ");
  if (!ip_end) return false;
  const char* name = std::strchr(ip_end + 2, '_');
  if (!name) return false;
  name++;
  // The end marker is an underscore with a space after it, so a name such as "my_pc" keeps its
  // underscore.
  const char* name_end = std::strstr(name, "_ ");
  if (!name_end) return false;
  CopyPart(e->ip, sizeof(e->ip), ip, static_cast<size_t>(ip_end - ip));
  CopyPart(e->name, sizeof(e->name), name, static_cast<size_t>(name_end - name));
  e->port = ReadInt(name_end + 2);
  return true;
}

// Advances the search animation through six positions, 0 to 5 and round again. The two strings
// share five dashes: at step 2 they are "--" and "---", which the status line shows as "<--=--->",
// so the "=" travels from left to right.
void Step(unsigned char* step, char first[6], char second[6]) {
  *step = *step >= 5 ? 0 : *step + 1;
  std::strcpy(first, "-----");
  std::strcpy(second, "-----");
  first[*step] = 0;
  // At step 0 this index is 5, the last byte of the six-byte buffer.
  second[5 - *step] = 0;
}

// The list button takes a plain function, so the screen object travels in the user pointer. The
// text returned lives in the object and is overwritten by the next row's call.
const char* FillIpListTrampoline(int row, MWinButton*, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user pointer");
  return user ? static_cast<DirectClientCC*>(user)->FillIpListCB(row) : "";
}

// Brings the answer of the name popup back to the screen object that opened it in IpAddCB.
void IpAddAfterPopupTrampoline(MWin*, signed char result, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user pointer");
  if (user) static_cast<DirectClientCC*>(user)->IpAddAfterPopupCB(result);
}

}  // namespace

// Goes by line position: the first line is the address, the second the port, and each later one an
// entry. A bad entry line is logged and its slot reused by the next one, so the entries stay
// without gaps. Null text gives 0 and an empty list.
char DirectClientParseIpList(const char* text, size_t size, DirectClientIpList* list) {
  std::memset(list, 0, sizeof(*list));
  if (!text) return 0;
  size_t pos = 0;
  int line_number = 0;
  char line[DIRECT_CLIENT_LINE_SIZE];
  while (pos < size && list->count < DIRECT_CLIENT_MAX_ENTRIES) {
    // As a line reader with a 112-byte buffer: at most 111 characters, the
    // rest of a longer line comes as the next line.
    size_t n = 0;
    // Stops one short of the buffer so that the terminator below fits.
    while (pos < size && n < sizeof(line) - 1) {
      const char c = text[pos++];
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = 0;
    // A NUL inside the text ends the line there, as it would for a C reader.
    n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    // Empty lines count too: an empty first line means no current address, and the port is still
    // taken from the second.
    line_number++;
    if (line_number == 1) {
      CopyPart(list->current_ip, sizeof(list->current_ip), line, n);
    } else if (line_number == 2) {
      list->port = ReadInt(line);
      // A port line that reads as 0 or as no number becomes 1024, so a port of 0 after parsing
      // means that there was no second line. StartingCB relies on this.
      if (list->port < 1024) list->port = 1024;
    } else if (ParseEntry(line, &list->entries[list->count])) {
      list->count++;
    } else {
      std::memset(&list->entries[list->count], 0, sizeof(DirectClientIpEntry));
      DebugErrorAlt(__PRETTY_FUNCTION__, "Error in file at line <%s>", line);
    }
  }
  return 1;
}

// Writes what DirectClientParseIpList reads back. The longest entry, with 63 characters of
// address, 31 of name and a six-digit port, takes 107 characters with its newline, so it stays
// within the reader's 111 and is not split in two.
std::string DirectClientFormatIpList(const DirectClientIpList& list) {
  std::string out;
  char line[DIRECT_CLIENT_IP_SIZE + DIRECT_CLIENT_NAME_SIZE + 32];
  std::snprintf(line, sizeof(line), "%s\n%d\n", list.current_ip, list.port);
  out += line;
  for (int i = 0; i < list.count && i < DIRECT_CLIENT_MAX_ENTRIES; i++) {
    const DirectClientIpEntry& e = list.entries[i];
    std::snprintf(line, sizeof(line), "_%s_ _%s_ %d\n", e.ip, e.name, e.port);
    out += line;
  }
  return out;
}

bool DirectClientIsIpValid(char* ip) {
  const size_t n = strnlen(ip, DIRECT_CLIENT_IP_SIZE);
  if (n < 7 || n >= DIRECT_CLIENT_IP_SIZE || ip[0] == '.' || ip[n - 1] == '.') return false;
  int dots = 0;
  for (size_t i = 0; i < n; i++) {
    if (ip[i] == ',') ip[i] = '.';
    if (ip[i] == '.') {
      dots++;
    } else if (!std::isdigit(static_cast<unsigned char>(ip[i]))) {
      return false;
    }
  }
  if (dots != 3) return false;
  int a, b, c, d;
  // The loop above left only digits and dots, so no part can be negative. Two dots in a row, as in
  // "1..2.3", fail here because a number is missing.
  if (std::sscanf(ip, "%3d.%3d.%3d.%3d", &a, &b, &c, &d) != 4) return false;
  // Each part is read whole: "1234" is no part of an address.
  int digits = 0;
  // Needed for the last part above all: in "1.1.1.1234" the scan takes 123, ignores the 4 and
  // still reports four numbers. Running to i == n lets the terminator close that part as a dot
  // closes the others.
  for (size_t i = 0; i <= n; i++) {
    if (i == n || ip[i] == '.') {
      if (digits == 0 || digits > 3) return false;
      digits = 0;
    } else {
      digits++;
    }
  }
  return a <= 255 && b <= 255 && c <= 255 && d <= 255;
}

void DirectClientFilterPastedIp(const char* pasted, char out[DIRECT_CLIENT_IP_SIZE]) {
  size_t n = 0;
  for (size_t i = 0; pasted && pasted[i] && n < DIRECT_CLIENT_IP_SIZE - 1; i++) {
    const char c = pasted[i];
    if (c == '.' || std::isdigit(static_cast<unsigned char>(c))) out[n++] = c;
  }
  out[n] = 0;
}

// Returns 0 when the collection or its window cannot be made. Rows that fail to be added are only
// logged, which is why the code tests a control for null before it calls one of its methods.
char DirectClientCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "DirectClient");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Manual Connection - Search for Game", nullptr, 1.1f,
                                        "Quit", nullptr, nullptr);
  if (!MainWin) return 0;
  MainWin->SetExtraSize(0, 0);
  // Controls without a row in kRows have to read as null, not as pointers from an earlier window.
  for (MWinButton*& b : controls_) b = nullptr;
  if (!ScreenLayoutAddRows(MainWin, kRows, kDesktopControls, &kStyle, controls_))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  if (controls_[Search]) controls_[Search]->SetTextColour(1, 1, 1, 0.75f);
  return 1;
}

// Forgets the pointers and frees nothing. Afterwards Control() gives null for each control.
void DirectClientCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// The port of 0 set by clearing list_ tells StartingCB to take the port from the player's options.
DirectClientCC::DirectClientCC(MWinScreens* screens, const OptionsGameHooks* hooks) : hooks_(hooks) {
  SetScreens(screens);
  RemoveVars();
  std::memset(&list_, 0, sizeof(list_));
}

DirectClientCC::~DirectClientCC() { ExitDirectClientCC(); }

void DirectClientCC::SetDebugLevels(char info, char connection, char transport) {
  info_ = info;
  connection_debug_ = connection;
  transport_debug_ = transport;
}

MpOptions* DirectClientCC::Options() const { return MpOptionsOfPlayer(hooks_); }

// Returns a pointer into path_, valid until the next call. The cut to 207 and 20 characters keeps
// the longest path at 236, within the 256 bytes of path_. Player names that agree in their first
// 20 characters share a file.
const char* DirectClientCC::GetIpListFilename() {
  const char* player = player_name_cb_ ? player_name_cb_(player_name_context_) : nullptr;
  if (!player || !player[0]) return nullptr;
  char folder[208], name[21];
  EngSafeStrcpy(folder, PrefFolderGetMainFolder(), sizeof(folder));
  EngSafeStrcpy(name, player, sizeof(name));
  std::snprintf(path_, sizeof(path_), "%s/%s_IPs.txt", folder, name);
  return path_;
}

// Does nothing without a player name, since there is no file to name. A failed write is logged and
// the list in memory stays as it is.
void DirectClientCC::SaveIpList() {
  const char* path = GetIpListFilename();
  if (!path) return;
  const std::string text = DirectClientFormatIpList(list_);
  if (EngFileReplaceContents(path, text.data(), static_cast<EngUInt32>(text.size())) != 0)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file <%s>", path);
}

void DirectClientCC::StartingCB(void*) {
  if (!MpBaseHasBeenInitialised()) {
    if (info_) DebugInfo("DirectClient> Initialising MpBase");
    MpBaseInit(transport_debug_);
  }
  searching_ = connected_ = 0;
  // The options supply the port only while none is set; a port line in the list file replaces it
  // below.
  if (list_.port == 0) {
    MpOptions* o = Options();
    list_.port = o ? o->port : 0;
  }
  list_.count = 0;
  const char* path = GetIpListFilename();
  if (path && EngFileExists(path, 0)) {
    EngUInt32 size = 0;
    char* text = EngFileReadFileContentsToMemory(path, 1, 1, &size);
    if (text) {
      DirectClientIpList read;
      DirectClientParseIpList(text, size, &read);
      const int old_port = list_.port;
      list_ = read;
      // A file with fewer than two lines has no port, so the one from the options or from an
      // earlier visit stays.
      if (read.port == 0) list_.port = old_port;
      EngFree(text, 0, "IP list");
      PortCB();
    }
  }
  SetupButtons();
}

// Serves both as the end of an edit in the port field and as the refresh after list_.port was set
// elsewhere. An entry with port 70000 in the file becomes 65535 here.
void DirectClientCC::PortCB() {
  if (list_.port < 1024) list_.port = 1024;
  if (list_.port > 65535) list_.port = 65535;
  if (MWinButton* port = Control(Port)) {
    // Six digits and the terminator.
    port->TextEditRegisterIntVariable(&list_.port, 7);
  }
}

// Brings the controls in line with list_, searching_ and the current address, and may be called at
// any time. When no search runs it also puts the prompt into the status line, so a caller with a
// message of its own must set it after this call.
void DirectClientCC::SetupButtons() {
  MWinButton* ip = Control(Ip);
  if (!ip) return;
  MWinButton* list = Control(IpList);
  if (list_.count == 0) {
    if (list) {
      // With no rows the callback has nothing to fill, so the button gets a fixed text.
      list->ListSetStringsCallback(0, FillIpListTrampoline, this);
      list->SetText("No entries in list");
    }
    MWinEnableButton(list, 0);
    MWinEnableButton(Control(IpDel), 0);
  } else {
    if (list) list->ListSetStringsCallback(list_.count, FillIpListTrampoline, this);
    MWinEnableButton(list, 1);
    MWinEnableButton(Control(IpDel), 1);
  }
  ip->TextEditSetLength(DIRECT_CLIENT_IP_SIZE - 1);
  ip->TextEditRegisterStringVariable(list_.current_ip, sizeof(list_.current_ip));
  ip->TextEditSetType(MWIN_TEXT_EDIT_IP_ADDRESS);
  ip->TextEditClearTextWhatEditingStarts();
  MWinEnableButton(Control(IpAdd), list_.current_ip[0] != 0);
  if (Control(Port)) Control(Port)->TextEditClearTextWhatEditingStarts();
  PortCB();
  MWinEnableButton(Control(Port), !searching_);
  if (Control(Quit) && MainWin) MainWin->SetEscapeButton(Control(Quit));
  // Return in a field searches for the game at the address.
  if (Control(Search) && MainWin) MainWin->SetDefaultButton(Control(Search));
  if (searching_) {
    // The address and the list are locked during a search, because a retry in TickCB reads list_
    // again. Search keeps its state, as it is now the button that stops the search.
    for (int i : {IpList, IpAdd, IpDel, Ip}) MWinEnableButton(Control(i), 0);
  } else {
    MWinEnableButton(ip, 1);
    if (Control(Status))
      Control(Status)->SetText(
          "Enter or select and IP address and a port number and then press \"Search for game\".");
    MWinEnableButton(Control(Search), IsIpValid());
  }
}

bool DirectClientCC::IsIpValid() {
  char before[DIRECT_CLIENT_IP_SIZE];
  EngSafeStrcpy(before, list_.current_ip, sizeof(before));
  const bool valid = DirectClientIsIpValid(list_.current_ip);
  if (std::strcmp(before, list_.current_ip) != 0 && Control(Ip)) Control(Ip)->TextEditSetText(list_.current_ip);
  return valid;
}

const char* DirectClientCC::FillIpListCB(int row) {
  if (row < 0 || row >= list_.count) return "XXX";
  const DirectClientIpEntry& e = list_.entries[row];
  if (e.name[0])
    std::snprintf(list_text_, sizeof(list_text_), "%s   [ %s : %d ]", e.name, e.ip, e.port);
  else
    std::snprintf(list_text_, sizeof(list_text_), "[ %s : %d ]", e.ip, e.port);
  return list_text_;
}

// Replaces any earlier client by a new one and starts to join. True means that the attempt has
// begun, not that a host was found; TickCB learns that later. On false client_ is null.
bool DirectClientCC::SearchForGame() {
  delete client_;
  client_ = new MpDirectGame;
  const char* name = player_name_cb_ ? player_name_cb_(player_name_context_) : nullptr;
  // The room tells players apart by user id and name: a number of this process.
  const EngUInt16 user_id = static_cast<EngUInt16>(getpid() % 30000 + 1);
  // The port fits the 16-bit cast because PortCB holds it at 65535 or less.
  if (!client_->Join(list_.current_ip, static_cast<EngUInt16>(list_.port), name && name[0] ? name : "Guest",
                     user_id)) {
    delete client_;
    client_ = nullptr;
    return false;
  }
  return true;
}

void DirectClientCC::ExitDirectClientCC() {
  searching_ = connected_ = 0;
  delete client_;
  client_ = nullptr;
}

// One button starts and stops: while searching or connected a press drops the client, otherwise it
// begins a search. The flags are changed before SetupButtons so that the fields are locked or
// released to match.
void DirectClientCC::SearchCB() {
  MWinButton* search = Control(Search);
  if (!search) return;
  if (searching_ || connected_) {
    delete client_;
    client_ = nullptr;
    search->SetText("Search for game");
    searching_ = connected_ = 0;
  } else if (SearchForGame()) {
    search->SetText("Stop Searching");
    searching_ = 1;
  } else if (mwin_) {
    if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
    mwin_->PopupMessage("A problem occurred trying to search.");
  }
  SetupButtons();
}

// An invalid address is emptied, and the message is left to TickCB through invalid_ip_, which
// waits until no other popup is open. The list is saved in either case.
void DirectClientCC::IpCB() {
  if (!IsIpValid()) {
    list_.current_ip[0] = 0;
    if (Control(Ip)) Control(Ip)->TextEditSetText(list_.current_ip);
    invalid_ip_ = 1;
  }
  SaveIpList();
  SetupButtons();
}

void DirectClientCC::PasteIpCB() {
  char pasted[DIRECT_CLIENT_IP_SIZE] = {0};
  VariousPasteClipboardToString(pasted, sizeof(pasted));
  DirectClientFilterPastedIp(pasted, list_.current_ip);
  if (Control(Ip)) Control(Ip)->TextEditSetText(list_.current_ip);
  // A pasted address takes the same check and save as a typed one.
  IpCB();
}

void DirectClientCC::IpListCB() {
  MWinButton* list = Control(IpList);
  // While the list is open the choice is not final yet.
  if (!list || list->IsListOpen()) return;
  const int row = list->ListGetPos();
  if (row < 0 || row >= list_.count) return;
  EngSafeStrcpy(list_.current_ip, list_.entries[row].ip, sizeof(list_.current_ip));
  if (Control(Ip)) Control(Ip)->TextEditSetText(list_.current_ip);
  list_.port = list_.entries[row].port;
  if (Control(Port)) Control(Port)->TextEditSetNumber(list_.port);
  PortCB();
}

// An entry is a duplicate when address and port both match, so one address may be listed with
// several ports. The entry itself is added in IpAddAfterPopupCB, once the player has answered the
// popup.
void DirectClientCC::IpAddCB() {
  for (int i = 0; i < list_.count; i++) {
    if (std::strcmp(list_.entries[i].ip, list_.current_ip) == 0 && list_.entries[i].port == list_.port) {
      if (mwin_) mwin_->PopupMessage("This IP is already in the IP list.");
      return;
    }
  }
  if (list_.count >= DIRECT_CLIENT_MAX_ENTRIES) {
    if (mwin_) mwin_->PopupMessage("Your IP list is full.\n\nPlease delete some entries first.");
    return;
  }
  temp_name_[0] = 0;
  if (!mwin_) return;
  if (EngLayoutsIsHandheld(ENG_LAYOUT_CURRENT)) mwin_->PopupGetTextSetType_Mobile(0, 1, 1);
  // The limit of 31 leaves room for the terminator in temp_name_, which is a member because it
  // must outlive this call.
  mwin_->PopupGetText(nullptr, "Enter a name for this IP", temp_name_, 31, IpAddAfterPopupTrampoline, this);
}

void DirectClientCC::IpAddAfterPopupCB(char result) {
  // Cancel keeps the list as it was.
  if (result != 1 || list_.count >= DIRECT_CLIENT_MAX_ENTRIES) return;
  DirectClientIpEntry& e = list_.entries[list_.count];
  EngSafeStrcpy(e.ip, list_.current_ip, sizeof(e.ip));
  e.port = list_.port;
  EngSafeStrcpy(e.name, temp_name_, sizeof(e.name));
  // Counted before SetupButtons, or the list would be shown without the new entry and ListSetPos
  // would name a row that is not there.
  list_.count++;
  SaveIpList();
  SetupButtons();
  if (Control(IpList)) Control(IpList)->ListSetPos(list_.count - 1, 0);
}

void DirectClientCC::IpDelCB() {
  MWinButton* list = Control(IpList);
  if (!list || list->IsListOpen()) return;
  const int row = list->ListGetPos();
  if (row < 0 || row >= list_.count) return;
  // Closes the gap and keeps the order: deleting row 1 of 4 moves rows 2 and 3 down to 1 and 2.
  // The old last slot keeps its copy, but lies beyond count and is not read.
  for (int i = row; i + 1 < list_.count; i++) list_.entries[i] = list_.entries[i + 1];
  list_.count--;
  SaveIpList();
  SetupButtons();
}

// Saves first, then drops the client, and leaves the screen as the last step.
void DirectClientCC::QuitCB() {
  SaveIpList();
  ExitDirectClientCC();
  if (screens_) screens_->GoBack();
}

char DirectClientCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  // A null button would equal the slot of a control that does not exist and run the wrong branch.
  if (!button) return 0;
  // The two text fields act only on a callback that carries a key of 0 or more.
  const char edit_ended = info && info->text_edit_key >= 0;
  if (button == Control(Search)) {
    SearchCB();
  } else if (button == Control(IpList)) {
    IpListCB();
  } else if (button == Control(Quit) || (MainWin && button == MainWin->GetHideButton())) {
    QuitCB();
  } else if (button == Control(Ip)) {
    if (edit_ended) IpCB();
  } else if (button == Control(IpAdd)) {
    IpAddCB();
  } else if (button == Control(IpDel)) {
    IpDelCB();
  } else if (button == Control(Paste)) {
    PasteIpCB();
  } else if (button == Control(Port)) {
    if (edit_ended) PortCB();
  } else if (button == Control(IpListPrev) || button == Control(IpListNext)) {
  } else {
    return 0;
  }
  return 1;
}

void DirectClientCC::TickCB() {
  // Waits for an open popup to close, then reports the bad address once.
  if (invalid_ip_ && mwin_ && !mwin_->PopupIsOn()) {
    mwin_->PopupMessage("The IP you entered was not valid.\n\nPlease try again.");
    invalid_ip_ = 0;
    SetupButtons();
    return;
  }
  if (!client_) return;
  const char alive = client_->Tick();
  // Tested before the retry below, which would otherwise replace the client and lose the reason
  // for its failure.
  if (!alive && client_->GetFailure() == MP_DIRECT_FAILED_FULL) {
    // Searching again would be refused again: the player is told.
    delete client_;
    client_ = nullptr;
    searching_ = connected_ = 0;
    if (Control(Search)) Control(Search)->SetText("Search for game");
    SetupButtons();
    // Set after SetupButtons, which has just written the usual prompt there.
    if (Control(Status)) Control(Status)->SetText(kFullText);
    if (mwin_) {
      if (mwin_->PopupIsOn()) mwin_->PopupTurnOff();
      mwin_->PopupMessage(kFullText);
    }
    return;
  }
  if (searching_ && !alive) {
    // Not found yet: the search starts again, as long as the player waits.
    if (info_) DebugInfo("Client> Searching again");
    SearchForGame();
    // The join can fail at once and leave client_ null, and the code below uses it.
    if (!client_) {
      searching_ = 0;
      SetupButtons();
      return;
    }
  }
  if (client_->IsReady()) {
    // The host started: the players go to the room.
    MpSystemConnectedGame record;
    // The record has to be made while the client exists. From here on it carries the lobby peer,
    // which must be destroyed below if no room takes it over.
    const char made = client_->MakeRecord(&record);
    delete client_;
    client_ = nullptr;
    searching_ = connected_ = 0;
    if (!made) return;
    SaveIpList();
    if (!game_host_ || !game_host_->StartRoomFromConnectedGame(&record, MP_DIRECT_GAME_TYPE)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "The game could not open its room.");
      if (record.lobby_peer.net) MpBaseSafelyDestroyPeer(&record.lobby_peer);
      if (mwin_) mwin_->PopupMessage("A problem occurred trying to search.");
      if (Control(Search)) Control(Search)->SetText("Search for game");
      SetupButtons();
    }
    return;
  }
  if (searching_) {
    if (!connected_ && client_->IsConnected()) {
      if (info_) DebugInfo("Client> Connected");
      // Saves the address that worked as the current one, so that it is filled in on the next
      // visit.
      SaveIpList();
      searching_ = 0;
      connected_ = 1;
      if (Control(Search)) Control(Search)->SetText("Disconnect");
      SetupButtons();
      return;
    }
  }
  if (connected_) {
    if (!alive) {
      DebugInfo("Client> Lost connection");
      connected_ = searching_ = 0;
      delete client_;
      client_ = nullptr;
      if (Control(Status)) Control(Status)->SetText("Connection lost.");
      if (Control(Search)) Control(Search)->SetText("Search again");
      SetupButtons();
      // Repeated because SetupButtons has replaced the text with the prompt.
      if (Control(Status)) Control(Status)->SetText("Connection lost.");
      return;
    }
  }
  MWinButton* status = Control(Status);
  if (!status) return;
  if (searching_ && !connected_) {
    // Redraws the animation four times a second at most, however often the tick runs.
    if (eng_main_current_time >= next_status_time_) {
      char first[6], second[6];
      Step(&step_, first, second);
      std::snprintf(status_, sizeof(status_), "<%s=%s>   Trying to connect to  [ %s : %d ]   <%s=%s>", first, second,
                    list_.current_ip, list_.port, first, second);
      status->SetText(status_);
      next_status_time_ = eng_main_current_time + 0.25;
    }
    // Asks for a tick in time for the next step, so that the animation goes on without input.
    MWinSeamTickNeededBy(next_status_time_);
    return;
  }
  if (connected_ && eng_main_current_time >= next_status_time_) {
    status->SetText("Connected to server.");
    next_status_time_ = eng_main_current_time + 1;
  }
  // Connected, the host's start is awaited.
  if (connected_) MWinSeamTickNeededBy(eng_main_current_time + 0.1);
}
