/*
 * Sends the current deck to the web service: its choices, settings and own pictures are packed
 * into one byte record, deflated and uploaded. SendTheDeck drives the path in order: build,
 * deflate, a check request, the upload, then a final request, each step running only if the one
 * before succeeded. The request functions do the transfer and pass the reply or byte count to
 * separate judge functions, which fill a PublishOutcome that the screen shows on failure. The
 * screen shares the publisher's name and the startup-window flag with its host through pointers
 * that may be null.
 */
#include "CardsPublish.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cards.h"
#include "CardsDeckChoice.h"
#include "Country.h"
#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngWindow.h"
#include "EngZlib.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "Modules.h"
#include "Platform.h"
#include "ScreenLayout.h"

namespace {

// Serves both the check before the upload and the final request after it; only the query tells
// them apart.
const char* const kCheckScript = "/cgi-bin/common/decks/CheckOrSendEmail.cgi";
const char* const kUploadScript = "/cgi-bin/common/decks/UploadDeck.cgi";
const char* const kUploadTestScript = "/cgi-bin/common/decks/UploadTest.cgi";
// The check and final replies are short; a longer reply is read in full to
// be judged too long rather than cut.
const EngUInt32 kReplyCapacity = 4096;
const int kRequestTimeOut = 20;
// Longer than for the short requests, because the upload carries whole picture files.
const int kUploadTimeOut = 60;
const int kStatusFrames = 4;

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const char* const NONE = "MWIN_TEXBUT_NONE";
const MWinTextAlign C = MWIN_ALIGN_CENTRE;
const MWinTextAlign R = MWIN_ALIGN_RIGHT;
const MWinTextAlign L = MWIN_ALIGN_LEFT;

// The texts here are only placeholders: kTokens replaces five of them, and StartingCB fills the
// name, country, choices and status. The code finds controls by the id in the first column, so an
// id changed here must change in every Control call and in kTokens too.
const CardsControlDef kControls[] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 134.45f, 5, 371.1f, 305, C, 1, 1.1f},
    {"NameText", MWIN_BT_PUSH, NONE, "Your Name", 190.36f, 25, 99.96f, 20, R, 0.9f, 0.95f},
    {"Name", MWIN_BT_TEXT_EDIT, DEF, "Unset", 294.55f, 25, 155.09f, 20, L, 1, 1.1f},
    {"CountryText", MWIN_BT_PUSH, NONE, "Your Country", 191.3f, 55, 99.96f, 20, R, 0.9f, 0.95f},
    {"Country", MWIN_BT_LIST, DEF, "Row 1", 294.55f, 55, 155.09f, 20, C, 1, 1.1f},
    {"CopyText", MWIN_BT_PUSH, NONE, "I Agree that this deck does not contain any copyright images:", 141.46f, 100,
     357.08f, 20, C, 0.9f, 0.95f},
    {"Copy", MWIN_BT_CHOICE, DEF, "", 271.88f, 125, 96.24f, 20, C, 1, 1.1f},
    {"AllowText", MWIN_BT_PUSH, NONE, "I allow Fernhollow to modify and/or distribute my deck:", 141.46f, 160, 357.08f,
     20, C, 0.9f, 0.95f},
    {"Allow", MWIN_BT_CHOICE, DEF, "", 271.88f, 185, 96.24f, 20, C, 1, 1.1f},
    {"Status", MWIN_BT_PUSH, "Black", "Unset", 143.91f, 225, 352.17f, 25, C, 1, 1.1f},
    {"Send", MWIN_BT_PUSH, DEF, "Send", 276, 265, 88, 30, C, 1, 1.1f},
};
// Controls whose text is a language token's.
const char* const kTokens[][2] = {{"NameText", "Publish_NameText"},
                                  {"CountryText", "Publish_CountryText"},
                                  {"CopyText", "Publish_CopyText"},
                                  {"AllowText", "Publish_AllowText"},
                                  {"Send", "Publish_Send"}};

// Writes the lowest byte first whatever the machine's own byte order, so 258 becomes 02 01 00 00.
// The cast to unsigned lets negative values through with their bit pattern, -1 as four FF bytes.
void PutInt32(unsigned char* at, EngInt32 v) {
  const EngUInt32 u = static_cast<EngUInt32>(v);
  at[0] = static_cast<unsigned char>(u);
  at[1] = static_cast<unsigned char>(u >> 8);
  at[2] = static_cast<unsigned char>(u >> 16);
  at[3] = static_cast<unsigned char>(u >> 24);
}

// A text cut to n - 1 bytes into a zero-filled field of n bytes.
void PutText(unsigned char* at, size_t n, const char* text) {
  // Clearing the field first guarantees a terminator after a cut text and leaves no old bytes
  // behind a short one. A null text gives an all-zero field.
  memset(at, 0, n);
  if (!text) return;
  const size_t k = strnlen(text, n - 1);
  memcpy(at, text, k);
}

// Whether part k's element is the deck's own picture.
bool PartIsOwnPicture(const CardsDeckChoices* c, int part) {
  // The aces count as own for any type above 0, while the other parts need exactly 1. A part not
  // listed here is never own and so adds no picture to the record.
  switch (part) {
    case CARDS_ELEMENT_BASE:
      return c->base_type == 1;
    case CARDS_ELEMENT_SUITS:
      return c->suits_type == 1;
    case CARDS_ELEMENT_RANKS:
      return c->ranks_type == 1;
    case CARDS_ELEMENT_ACES:
      return c->aces_type > 0;
    case CARDS_ELEMENT_KINGS:
      return c->kings_type == 1;
    case CARDS_ELEMENT_QUEENS:
      return c->queens_type == 1;
    case CARDS_ELEMENT_JACKS:
      return c->jacks_type == 1;
    default:
      return false;
  }
}

// Appends part k: its size n, then (n > 0) the file's last three name
// characters and its n - 3 bytes.
bool PublishAddPartToData(Cards* cards, int part, std::vector<unsigned char>* data, size_t total) {
  // Sizes the part again instead of trusting the first pass. If the file has grown since, the
  // checks against total stop the append before the vector passes its reserved size.
  const char* func = "PublishAddPartToData";
  const int n = PublishGetPartSize(cards, part);
  unsigned char size[4];
  PutInt32(size, n > 0 ? n : 0);
  if (n < 0) return false;
  if (data->size() + 4 > total) {
    DebugStandardError(func, IERR);
    return false;
  }
  data->insert(data->end(), size, size + 4);
  if (n == 0) return true;
  if (data->size() + static_cast<size_t>(n) > total) {
    DebugStandardError(func, IERR);
    return false;
  }
  // The name needs at least four characters, so that three can be taken from its end. A part of
  // 1000 file bytes named "x.tga" is stored as the size 1003, then "tga", then the 1000 bytes.
  const char* file = cards->GenerateGetElementFilename(part, 0);
  if (!file || strlen(file) < 4) return false;
  const size_t name_length = strlen(file);
  data->insert(data->end(), file + name_length - 3, file + name_length);
  const size_t start = data->size();
  data->resize(start + static_cast<size_t>(n) - 3);
  EngFile f;
  if (!f.OpenForReading(file, 0, 1) || !f.Read(data->data() + start, static_cast<EngUInt32>(n - 3), 1)) {
    DebugErrorAlt(func, "Problem reading file");
    return false;
  }
  return true;
}

// Marks a failure. Null texts become empty ones, and the startup-window flag is left as it was, so
// a caller may set it separately.
void SetOutcome(PublishOutcome* out, const char* title, const char* text) {
  out->ok = 0;
  EngSafeStrcpy(out->title, title ? title : "", sizeof(out->title));
  EngSafeStrcpy(out->text, text ? text : "", sizeof(out->text));
}

// Clears the outcome; a missing reply or one of 512 bytes or more is an
// error with its text, and answers 1.
char NoOrLongReply(const char* reply, EngUInt32 size, const char* none, const char* too_long, PublishOutcome* out) {
  // The screen passes in outcomes it has not initialised, so this clear is what makes ok and the
  // startup-window flag readable on each path of the judge functions.
  memset(out, 0, sizeof(*out));
  if (reply && size > 0 && size < PUBLISH_REPLY_LIMIT) return 0;
  SetOutcome(out, CardsText("Common_Error"), !reply || size == 0 ? none : too_long);
  return 1;
}

// The answer letter (byte 1) and the answer's text (from byte 3) of a reply
// of size bytes; short replies give no letter and an empty text.
char ReplyLetter(const char* reply, EngUInt32 size) { return size >= 2 ? reply[1] : 0; }
const char* ReplyText(const char* reply, EngUInt32 size) { return size >= 3 ? reply + 3 : ""; }

}  // namespace

// ---- building

const char* PublishBuildErrorText(PublishBuildError error) {
  switch (error) {
    case PUBLISH_BUILD_ERROR_01:
      return "Internal Error 01.";
    case PUBLISH_BUILD_ERROR_02:
      return "Internal Error 02.";
    case PUBLISH_BUILD_ERROR_03:
      return "Internal Error 03.";
    case PUBLISH_BUILD_NO_MEMORY:
      return "Internal Error - no memory.";
    case PUBLISH_BUILD_NOTHING:
      return "Internal Error - nothing to send.";
    default:
      return "";
  }
}

// Gives three kinds of answer: -1 for an error, 0 for a part that is not the deck's own picture,
// else the file size plus 3 for the name's last characters. An own picture whose file is missing
// is therefore an error and not an empty part.
int PublishGetPartSize(Cards* cards, int part) {
  if (!cards || part < 0 || part >= CARDS_NUM_GEN_ELEMENTS) return -1;
  if (!PartIsOwnPicture(cards->DecksGetCurrentChoices(), part)) return 0;
  const char* file = cards->GenerateGetElementFilename(part, 0);
  if (!file || !file[0]) return -1;
  EngFile f;
  if (!f.OpenForReading(file, 0, 0)) return -1;
  const EngUInt32 size = f.GetSize();
  // A picture too large for the size field cannot be sent.
  if (size > 0x7FFFFFF0u) return -1;
  return static_cast<int>(size) + 3;
}

// Works in two passes: the first adds up the exact size, the second writes. The size is the head
// plus, for each part, 4 bytes of length and its n bytes, so a part with no picture still costs 4.
// A final comparison with the total catches a file that shrank between the passes.
PublishBuildError PublishBuildDeckData(Cards* cards, const char* publisher, const char* country,
                                       const char* deck_name, std::vector<unsigned char>* out) {
  out->clear();
  if (!cards) return PUBLISH_BUILD_NOTHING;
  size_t total = PUBLISH_HEAD_SIZE;
  for (int k = 0; k < CARDS_NUM_GEN_ELEMENTS; k++) {
    const int n = PublishGetPartSize(cards, k);
    if (n < 0) return PUBLISH_BUILD_ERROR_01;
    total += 4 + static_cast<size_t>(n);
  }
  try {
    // Reserving the whole size here keeps the later assign and inserts from allocating, so running
    // out of memory is caught in this one place.
    out->reserve(total);
  } catch (...) {
    return PUBLISH_BUILD_NO_MEMORY;
  }
  out->assign(PUBLISH_HEAD_SIZE, 0);
  // The offsets are the record's fixed layout: the country fills 144 to 271, the deck name 272 to
  // 303, the types 308 to 335 and the indices 336 to 367. Bytes that are not written, such as 307
  // and 369 to 371, keep the zero from assign.
  unsigned char* head = out->data();
  PutText(head, PUBLISH_NAME_MAX + 1, publisher);
  PutText(head + 144, 128, country);
  PutText(head + 272, 32, deck_name);
  head[304] = head[305] = head[306] = 1;
  const CardsDeckChoices* c = cards->DecksGetCurrentChoices();
  const EngInt32 types[7] = {c->base_type, c->suits_type, c->ranks_type, c->aces_type,
                             c->kings_type, c->queens_type, c->jacks_type};
  // The shape has an index but no type, so this list is one longer and its entries are shifted:
  // the suits type lies at 312, the suits index at 344. Changing the order in either list changes
  // the record.
  const EngInt32 indices[8] = {c->shape, c->base, c->suits, c->ranks, c->aces, c->kings, c->queens, c->jacks};
  for (int i = 0; i < 7; i++) PutInt32(head + 308 + 4 * i, types[i]);
  for (int i = 0; i < 8; i++) PutInt32(head + 336 + 4 * i, indices[i]);
  head[368] = static_cast<unsigned char>(c->aces_have_center_pip);
  CardsGenSettingsToBytes(cards->DecksGetCurrentSettings(), head + 372);
  for (int k = 0; k < CARDS_NUM_GEN_ELEMENTS; k++)
    if (!PublishAddPartToData(cards, k, out, total)) return PUBLISH_BUILD_ERROR_02;
  if (out->size() != total) return PUBLISH_BUILD_ERROR_03;
  return PUBLISH_BUILD_OK;
}

char PublishDeflate(const std::vector<unsigned char>& raw, std::vector<unsigned char>* out) {
  if (raw.empty()) return 0;
  // compressBound gives zlib's worst-case size, so the buffer is large enough even for data that
  // does not shrink. room goes in as the capacity and comes back as the length used, to which the
  // vector is then cut.
  unsigned int room = static_cast<unsigned int>(compressBound(static_cast<uLong>(raw.size())));
  out->assign(room, 0);
  if (!EngZlibDeflateData(raw.data(), static_cast<EngUInt32>(raw.size()), out->data(), &room, 9, 0)) {
    out->clear();
    return 0;
  }
  out->resize(room);
  return 1;
}

// Writes the player's name as three decimal digits for each byte, so "Al" becomes 065108 and no
// character of it can upset the query. The same function makes both queries; the check one ends in
// "&check=1".
void PublishMakeQuery(const char* game, char platform, const char* player_name, EngUInt16 player_id, char check,
                      char* out, int size) {
  char digits[61] = {0};
  size_t at = 0;
  // The buffer takes 20 characters of three digits and a terminator, 61 bytes in all; a longer
  // name is cut after its twentieth byte, never inside a group of digits.
  for (const char* p = player_name ? player_name : ""; *p && at + 3 < sizeof(digits); p++) {
    // The step through unsigned char keeps bytes above 127 positive; as negative numbers they
    // would print more than three digits.
    snprintf(digits + at, sizeof(digits) - at, "%03u", static_cast<unsigned>(static_cast<unsigned char>(*p)));
    at += 3;
  }
  snprintf(out, static_cast<size_t>(size), "game=%s&v=%d&p=%c&un=%s&uid=%u%s", game ? game : "", PUBLISH_VERSION,
           platform, digits, static_cast<unsigned>(player_id), check ? "&check=1" : "");
}

// ---- replies

void PublishJudgeCheckReply(const char* reply, EngUInt32 size, PublishOutcome* out) {
  // Sorts the reply by its letter: Y allows the upload, N carries a text for the player, X an
  // error code and V two version numbers. Anything else is reported as unknown. Only Y sets ok.
  const char* func = __PRETTY_FUNCTION__;
  if (NoOrLongReply(reply, size, CardsText("Misc_CouldNotConnectToFernhollow"), CardsText("Publish_CouldNotGetInfo"),
                    out))
    return;
  const char* error = CardsText("Common_Error");
  const char* text = ReplyText(reply, size);
  char line[512];
  switch (ReplyLetter(reply, size)) {
    case 'Y':
      out->ok = 1;
      return;
    case 'X': {
      int code = 0;
      sscanf(text, "%d", &code);
      DebugErrorAlt(func, "Cgi Result error: %02d", code);
      // Adding 10000 sets the server's codes apart in the message: "12" is shown as 10012, and a
      // text with no number as 10000.
      snprintf(line, sizeof(line), "Problem sending [%d]", code + 10000);
      SetOutcome(out, error, line);
      return;
    }
    case 'N':
      SetOutcome(out, CardsText("Publish_ErrorSendingDeck"), text);
      return;
    case 'V': {
      // The first number is the version the server says it received, the second the one it wants.
      // The first is compared with our own before the second is judged, since a garbled version
      // makes the rest meaningless.
      unsigned got = 0, want = 0;
      sscanf(text, "%u %u", &got, &want);
      if (got != PUBLISH_VERSION) {
        DebugErrorAlt(func, "Game version [%d] not same as reported game version [%d]", PUBLISH_VERSION,
                      static_cast<int>(got));
        snprintf(line, sizeof(line), "Problem sending [GV%d != CGV%u]", PUBLISH_VERSION, got);
        SetOutcome(out, error, line);
      } else if (want == PUBLISH_VERSION) {
        DebugErrorAlt(func, "Versions the same but version problem reported");
        snprintf(line, sizeof(line), "Problem sending [V SAME %d]", PUBLISH_VERSION);
        SetOutcome(out, error, line);
      } else if (want < PUBLISH_VERSION) {
        DebugErrorAlt(func, "Game version [%d] is greater than CGI version [%d]", PUBLISH_VERSION,
                      static_cast<int>(want));
        snprintf(line, sizeof(line), "Problem sending [V%d > V%u]", PUBLISH_VERSION, want);
        SetOutcome(out, error, line);
      } else {
        // Only here is the program really older than the server wants, so the player gets a proper
        // message, and the flag asks ShowOutcome to switch the host's startup window on.
        SetOutcome(out, CardsText("Publish_OldVersion"), CardsText("Publish_OldVersionMessage"));
        out->show_startup_window = 1;
      }
      return;
    }
    default:
      DebugErrorAlt(func, "Cgi unknown error [%.200s]", reply);
      SetOutcome(out, error, "Problem sending [99]");
      return;
  }
}

// Uses the same reply form as the check but knows only Y and X; here the text after X is shown as
// it came, not read as a number.
void PublishJudgeFinalReply(const char* reply, EngUInt32 size, PublishOutcome* out) {
  const char* func = __PRETTY_FUNCTION__;
  if (NoOrLongReply(reply, size, "Could not complete transfer.", "Error completing transfer.", out)) return;
  const char* error = CardsText("Common_Error");
  const char* text = ReplyText(reply, size);
  char line[512];
  switch (ReplyLetter(reply, size)) {
    case 'Y':
      out->ok = 1;
      return;
    case 'X':
      DebugErrorAlt(func, "Cgi Result error: %.200s", text);
      snprintf(line, sizeof(line), "Problem completing transfer [%.400s]", text);
      SetOutcome(out, error, line);
      return;
    default:
      DebugErrorAlt(func, "Cgi unknown error [%.200s]", reply);
      SetOutcome(out, error, "Unknown problem completing transfer");
      return;
  }
}

// Returns a language token for the problem, or null when all went well. Zero is tested first, so
// an upload of nothing is a failure too, although the two counts agree. With 5000 sent and 4096
// received the answer is "Publish_NotAllDataSent".
const char* PublishJudgeUploadCount(EngUInt32 received, EngUInt32 sent) {
  if (received == 0) return "Publish_NoDataSent";
  if (received != sent) return "Publish_NotAllDataSent";
  return nullptr;
}

// ---- the layout

char PublishCollectionController::CreateCollection(MWin* mwin) {
  if (!mwin || !mwin->GetDesktop()) return 0;
  collection_ = mwin->GetDesktop()->AddCollection("Publish");
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddTitledWindow(collection_, this, "Send your card deck to Fernhollow", nullptr, 1.1f, "Back",
                                        nullptr, nullptr);
  if (!MainWin) return 0;
  if (!CardsAddControls(MainWin, kControls, static_cast<int>(sizeof(kControls) / sizeof(kControls[0])))) return 0;
  for (const auto& t : kTokens)
    if (MWinButton* b = Control(t[0])) b->SetTextLanguageToken(t[1]);
  return 1;
}

// After this Control answers null for every id, which is why its callers test the result before
// use.
void PublishCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
}

MWinButton* PublishCollectionController::Control(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

// ---- the handler

PublishCC::PublishCC(MWinScreens* screens, CardsScreensHost* host) : host_(host) { SetScreens(screens); }

namespace {
// The entry number is the index in the country tables, so the list position read back in
// SendTheDeck can be used directly to look up the name.
const ENG_CHAR* CountryNameCB(int entry, MWinButton*, void*) { return CountryGetCountryName(entry, nullptr, nullptr); }
}  // namespace

// Prepares the screen each time it starts, and goes straight back if there is no valid current
// deck to send.
void PublishCC::StartingCB(void*) {
  LoadCards* lc = host_ ? host_->lc : nullptr;
  const int deck = lc ? DecksGetCurDeckNum(lc) : -1;
  if (!lc || deck < 0 || deck >= DecksGetNumDecks(lc, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck num %d", deck);
    if (screens_) screens_->GoBack();
    return;
  }
  char* publisher = host_->publisher_name;
  // The player's name is only a first suggestion; a publisher name that is already there is kept.
  if (publisher && !publisher[0] && host_->player_name)
    EngSafeStrcpy(publisher, host_->player_name, PUBLISH_NAME_MAX + 1);
  if (MWinButton* name = Control("Name")) {
    name->TextEditSetLength(PUBLISH_NAME_MAX);
    name->TextEditSetText(publisher ? publisher : "");
  }
  if (MWinButton* country = Control("Country")) {
    const int n = CountryGetNumCountries();
    country->ListSetStringsCallback(n, CountryNameCB, nullptr);
    // Falls back to the first country when the host has no code or the code matches none.
    int selected = 0;
    for (int i = 0; i < n; i++)
      if (host_->country_code && strcmp(CountryGetCountryCode(i), host_->country_code) == 0) selected = i;
    country->ListSetPos(selected);
  }
  for (const char* id : {"Copy", "Allow"}) {
    if (MWinButton* b = Control(id)) {
      b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
      // Both choices start at 0, and SendCB insists on 1, so consent has to be given again each
      // time the screen is started.
      b->ChoiceSetSel(0);
    }
  }
  if (MWinButton* status = Control("Status")) {
    status->SetText("");
    status->Hide();
  }
}

char PublishCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button || !MainWin) return 0;
  if (button == MainWin->GetHideButton()) {
    DoneCB();
  } else if (button == Control("Send")) {
    SendCB();
  } else {
    return 0;
  }
  return 1;
}

void PublishCC::DoneCB() {
  if (screens_) screens_->GoBack();
}

void PublishCC::SendCB() {
  // In full screen the attempt ends here without a message unless the internet test has been made;
  // in a window that test is not asked for.
  if (!eng_main_window_windowed && !Modules_HasInternetBeenTested(nullptr)) return;
  MWinButton* copy = Control("Copy");
  MWinButton* allow = Control("Allow");
  if (!copy || copy->ChoiceGetSel() != 1) {
    if (mwin_) mwin_->PopupMessage(CardsText("Publish_MustAcceptCopyright"));
    return;
  }
  if (!allow || allow->ChoiceGetSel() != 1) {
    if (mwin_) mwin_->PopupMessage(CardsText("Publish_MustAlllow"));
    return;
  }
  MWinButton* name = Control("Name");
  // Stored before sending, because the record takes the name from the host and not from the edit
  // field.
  if (name && host_->publisher_name) {
    const char* text = name->TextEditGetText();
    EngSafeStrcpy(host_->publisher_name, text ? text : "", PUBLISH_NAME_MAX + 1);
  }
  MWinButton* send = Control("Send");
  MWinButton* back = MainWin ? MainWin->GetHideButton() : nullptr;
  // Both buttons stay off during the transfer, because frames are still drawn while it runs and a
  // second send or leaving the screen must not start from them.
  if (send) send->Disable();
  if (back) back->Disable();
  SendTheDeck();
  // The screen may have been left by the success popup's answer meanwhile.
  if (MainWin) {
    // The controls are looked up again, since the pointers taken before the transfer may belong to
    // a window that is gone.
    if ((send = Control("Send"))) send->Enable();
    if ((back = MainWin->GetHideButton())) back->Enable();
  }
}

void PublishCC::ShowStatus(const char* token) {
  MWinButton* status = Control("Status");
  if (status) {
    status->SetText(CardsText(token));
    status->Show();
  }
  // The request that follows blocks, so frames are drawn now to bring the text onto the screen.
  // Hiding the control afterwards shows only with the next frame drawn, so the text stays visible
  // during the wait.
  for (int i = 0; i < kStatusFrames; i++) EngMiscRenderAndSwapBuffers(1, 0);
  if (status) status->Hide();
}

void PublishCC::ShowOutcome(const PublishOutcome& outcome) {
  // The flag is set before the test for a window manager, so it reaches the host even when no
  // popup can be shown.
  if (outcome.show_startup_window && host_->show_startup_window) *host_->show_startup_window = 1;
  if (!mwin_) return;
  mwin_->PopupMessage(outcome.title[0] ? outcome.title : nullptr, outcome.text);
}

namespace {
void PublishSentDoneCB(MWin*, signed char, void* data) { static_cast<PublishCC*>(data)->DoneCB(); }
}  // namespace

char PublishCC::SendTheDeck() {
  LoadCards* lc = host_ ? host_->lc : nullptr;
  Cards* cards = lc ? lc->GetCards() : nullptr;
  if (!cards) return 0;
  // Must come before the build, which opens the picture files by the element filenames.
  DeckGenApplyFilenameSettings(lc, 0);
  MWinButton* country = Control("Country");
  const int country_num = country ? country->ListGetPos() : 0;
  std::vector<unsigned char> raw;
  const PublishBuildError built =
      PublishBuildDeckData(cards, host_->publisher_name, CountryGetCountryName(country_num, nullptr, nullptr),
                           DeckGenGetCurrentDeckName(lc), &raw);
  if (built != PUBLISH_BUILD_OK) {
    if (mwin_) mwin_->PopupMessage(PublishBuildErrorText(built));
    return 0;
  }
  std::vector<unsigned char> data;
  if (!PublishDeflate(raw, &data)) {
    if (mwin_) mwin_->PopupMessage("Internal Error - compression failed.");
    return 0;
  }
  // The raw record holds every picture in full and is no longer needed, so its memory is given
  // back before the transfer; clear alone would keep it.
  raw.clear();
  raw.shrink_to_fit();
  if (!CurlInterface_IsCurlInitialised() && !CurlInterface_InitCurl()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "CurlInterface_CallCurlEasyInit() failed");
    return 0;
  }
  char query[1024];
  PublishMakeQuery(host_->compact_game_name, PlatformGetCurrentPlatform(), host_->player_name,
                   host_->player_id ? *host_->player_id : 0, 1, query, sizeof(query));
  // The short circuit keeps the order: nothing is uploaded unless the server agreed to the check.
  char ok = CheckIfOkToUploadData(query) && UploadData(data);
  if (ok) {
    // The same query without the check flag, which makes this the closing request.
    PublishMakeQuery(host_->compact_game_name, PlatformGetCurrentPlatform(), host_->player_name,
                     host_->player_id ? *host_->player_id : 0, 0, query, sizeof(query));
    ok = SendEmail(query);
  }
  m_data_written = 0;
  if (MWinButton* status = Control("Status")) status->Hide();
  // The screen is left only when the player answers this popup, through the callback that receives
  // this object.
  if (ok && mwin_) mwin_->PopupMessage(nullptr, CardsText("Publish_DeckSentOk"), PublishSentDoneCB, this);
  return ok;
}

char PublishCC::CheckIfOkToUploadData(const char* query) {
  ShowStatus("Misc_ConnectingToFernhollow");
  PublishOutcome outcome;
  if (!PublishRequestCheck(query, &outcome)) ShowOutcome(outcome);
  return outcome.ok;
}

char PublishCC::UploadData(const std::vector<unsigned char>& data) {
  if (data.empty()) {
    if (mwin_) mwin_->PopupMessage(CardsText("Publish_InternalError"));
    return 0;
  }
  m_data_written = 0;
  ShowStatus("Publish_SettingUpTransfer");
  PublishOutcome outcome;
  // m_data_written receives the number of bytes the server counted, not the number handed over.
  if (!PublishRequestUpload(data, &outcome, &m_data_written)) ShowOutcome(outcome);
  return outcome.ok;
}

char PublishCC::SendEmail(const char* query) {
  ShowStatus("Publish_FinalisingTransfer");
  PublishOutcome outcome;
  if (!PublishRequestFinal(query, &outcome)) ShowOutcome(outcome);
  return outcome.ok;
}

// ---- the requests

namespace {

// A GET of a deck script with the query; the reply (null for none) is judged.
void RequestAndJudge(const char* query, void (*judge)(const char*, EngUInt32, PublishOutcome*),
                     PublishOutcome* out) {
  char url[512];
  const char* reply = nullptr;
  EngUInt32 size = 0;
  // The object must outlive the judge call below, because the reply points into the data it
  // downloaded. If no URL can be made or the download fails, the judge gets null and size 0 and
  // reports a missing reply.
  CurlInterface ci("PubCheck");
  if (DataMakeWebServiceUrl(kCheckScript, url, sizeof(url)) &&
      ci.DownloadFromUrl(url, query, kReplyCapacity, 0, kRequestTimeOut, nullptr)) {
    size = ci.GetDownloadedDataSize();
    reply = size ? ci.GetDownloadedData() : nullptr;
  }
  judge(reply, size, out);
}

}  // namespace

char PublishRequestCheck(const char* query, PublishOutcome* out) {
  RequestAndJudge(query, PublishJudgeCheckReply, out);
  return out->ok;
}

char PublishRequestFinal(const char* query, PublishOutcome* out) {
  RequestAndJudge(query, PublishJudgeFinalReply, out);
  return out->ok;
}

char PublishRequestUpload(const std::vector<unsigned char>& data, PublishOutcome* out, EngUInt32* received) {
  memset(out, 0, sizeof(*out));
  if (received) *received = 0;
  char url[512];
  EngUInt32 count = 0;
  if (!data.empty() && DataMakeWebServiceUrl(kUploadScript, url, sizeof(url))) {
    CurlInterface ci("PubUpload");
    // The return value is not used: the server's own byte count decides whether the upload worked.
    // It stays 0 when there was no data or no URL, which is then judged as nothing sent.
    ci.UploadToUrl(url, data.data(), static_cast<EngUInt32>(data.size()), kUploadTimeOut, nullptr);
    count = ci.GetServerCount();
  }
  if (received) *received = count;
  if (const char* problem = PublishJudgeUploadCount(count, static_cast<EngUInt32>(data.size()))) {
    SetOutcome(out, CardsText("Common_Error"), CardsText(problem));
    return 0;
  }
  out->ok = 1;
  return 1;
}

// Tries the way to the server with a small upload to a script of its own, without touching any
// deck. The 16 bytes are the digits without the terminator, and the answer is the result of the
// transfer call, not a byte count.
char PublishDoFtpInternetTest() {
  char url[512];
  if (!DataMakeWebServiceUrl(kUploadTestScript, url, sizeof(url))) return 0;
  static const char kTest[] = "0123456789012345";
  CurlInterface ci("PubTest");
  return ci.UploadToUrl(url, kTest, 16, 20, nullptr);
}
