/*
 * Keeps a player's friends, identified by e-mail address, in an indexed list of fixed-size
 * entries. Setup fills the list from an encrypted JSON store and Save writes it back; additions,
 * removals and status changes stay in memory until then. CheckStatusesOnline sends the addresses
 * still waiting for a connection to the account service, and the reply passes through
 * ReadStatusReply to ApplyResults, which updates the entries in place. Most lookups count active
 * entries only, so their index is not the position in the list. Two file-level pointers tie one
 * list to one game.
 */
#include "AccountFriends.h"

#include <cstring>

#include "Account.h"
#include "AccountSession.h"
#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngIndexedList.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngPersistentStorage.h"
#include "EngSettings.h"
#include "EngZlibUtils.h"

namespace {

// Loading and saving must name the same item, or a saved list would not be found again.
const char* kItemKey = "DataFrn";
const char* kStatusTag = "FConnsCC_CS";
const EngUInt32 kStatusReplySize = 10000;

// The one installed pair, set together by FriendsInstall. Nothing here deletes either object, so
// their owner must uninstall them before destroying them.
Game* installed_game = nullptr;
Friends* installed_friends = nullptr;

const char* StoreKey() { return EngSettingsGetString(FRIENDS_SETTING_STORE_KEY, FRIENDS_DEFAULT_STORE_KEY); }
const char* StatusKey() { return EngSettingsGetString(FRIENDS_SETTING_STATUS_KEY, FRIENDS_DEFAULT_STATUS_KEY); }

// The JSON member as a string; throws json::Exception when it is missing or
// of another kind (the reader's error then reaches the log).
const std::string& MemberString(const json::Object& object, const char* name) {
  const json::UnknownElement& e = object[name];
  // The conversion takes two steps because C++ applies at most one user-defined conversion
  // implicitly. The result refers to the string inside the object, so the object must outlive it.
  const json::String& s = e;
  return s;
}

}  // namespace

Friends::Friends(const char* storage_name, FRIENDS_GET_DETAILS_CB details_cb) {
  DebugAssertAlt(details_cb != nullptr, __PRETTY_FUNCTION__, "Bad parameters.");
  DebugAssertAlt(storage_name && storage_name[0], __PRETTY_FUNCTION__, "No storage name");
  details_cb_ = details_cb;
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  // The list itself stays empty until Setup.
  storage_name_ = storage_name ? storage_name : "";
  list_ = new EngIndexedList();
}

Friends::~Friends() {
  delete list_;
  list_ = nullptr;
}

// Must pass the same version as Save, since ReadStoreText refuses a store with a different one.
char Friends::Setup() { return LoadFromFile(1.0f); }

char Friends::Save() { return SaveToFile(1.0f); }

char Friends::LoadFromFile(float version) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  // Emptied before anything is read, so a failed load leaves no entries from before, and unsaved
  // changes are lost.
  list_->RemoveAllEntries();
  if (version <= 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  euint length = 0;
  unsigned char* data = EngPersistentStorageReadDataAndDecryptIt(StoreKey(), storage_name_.c_str(), kItemKey,
                                                                 FRIENDS_STORE_LIMIT, &length, 0, 0);
  if (!data) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const char ok = text[0] ? ReadStoreText(text, version) : 0;
  EngFree(data, 1, func);
  return ok;
}

// Appends to the list without clearing it; LoadFromFile has done that. A failure part of the way
// through leaves the entries already added.
char Friends::ReadStoreText(const char* text, float version) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  json::Object root;
  if (!text || !text[0] || !EngJsonReadObjectFromString(&root, text)) return 0;
  const json::UnknownElement* v = EngJsonGetElementFromObject(root, "Version", 0);
  if (!v || v->GetKind() != json::UnknownElement::kNumber) {
    DebugErrorAlt(func, "No version.");
    return 0;
  }
  const float found = static_cast<float>(static_cast<double>(static_cast<const json::Number&>(*v)));
  // The number went through JSON text and a double, so it is compared with a tolerance instead of
  // exactly.
  if (!EngMiscFloatsAreNearlyEqual(found, version)) {
    DebugNoteAlt(0, func, "Bad version %f (not %f).", static_cast<double>(found), static_cast<double>(version));
    return 0;
  }
  const json::UnknownElement* f = EngJsonGetElementFromObject(root, "Friends", 0);
  // A store with a good version but no friends array is a valid empty list, not a failure.
  if (!f || f->GetKind() != json::UnknownElement::kArray) return 1;
  const json::Array& array = *f;
  try {
    for (size_t i = 0; i < array.Size(); i++) {
      // An element that is not an object throws to the outer handler and ends the load with 0. A
      // missing or mistyped member inside an object is caught by the inner handler and costs that
      // one friend.
      const json::Object& element = array[i];
      FriendsListEntry entry;
      // The entry is handed over as raw bytes of its full size, so padding and the unused ends of
      // the strings are zeroed first.
      memset(&entry, 0, sizeof(entry));
      try {
        const std::string& nm = MemberString(element, "nm");
        const std::string& em = MemberString(element, "em");
        const json::Number& st = element["st"];
        EngSafeStrcpy(entry.name, nm.c_str(), sizeof(entry.name));
        EngSafeStrcpy(entry.email, em.c_str(), sizeof(entry.email));
        const double s = st;
        // Stored as a signed 8-bit value; out-of-range numbers are clamped
        // rather than converted with undefined behaviour.
        entry.status = static_cast<EngInt8>(s < -128 ? -128 : (s > 127 ? 127 : static_cast<int>(s)));
      } catch (const json::Exception& e) {
        DebugErrorAlt(func, "json::Exception <%s>", e.what());
        continue;
      }
      if (list_->AddEntry(&entry, static_cast<eint>(sizeof(entry))) < 0) {
        DebugStandardError(func, IERR);
        return 0;
      }
    }
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s>", e.what());
    return 0;
  }
  return 1;
}

char Friends::SaveToFile(float version) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  if (version <= 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  char* text = nullptr;
  try {
    json::Object root;
    root["Version"] = json::Number(version);
    json::Array array;
    for (eint i = 0; i < list_->GetNumEntries(); i++) {
      const FriendsListEntry* e = static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr));
      // Inactive friends are written too, since the negative status that marks them has to survive
      // a restart.
      if (!e) continue;
      json::Object o;
      o["nm"] = json::String(e->name);
      o["em"] = json::String(e->email);
      o["st"] = json::Number(e->status);
      array.Insert(o);
    }
    root["Friends"] = array;
    text = EngJsonWriteObjectToString(root);
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s>", e.what());
    return 0;
  }
  if (!text) return 0;
  // Counts the terminating zero, so the stored data reads back as a complete C string for
  // ReadStoreText.
  const EngUInt32 length = static_cast<EngUInt32>(strlen(text) + 1);
  // A store that loading would refuse is not written: the list would be lost
  // at the next start. The stored text is the codec's packed form.
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(StoreKey(), text, length, 0);
  // The packed copy serves just to measure the size and is freed at once; the write below starts
  // again from the plain text.
  const size_t packed_length = packed ? strlen(packed) : 0;
  if (packed) EngFree(packed, 1, func);
  // A length equal to the limit is refused as well. The return comes before the write, so the
  // earlier store stays as it was.
  if (packed_length >= FRIENDS_STORE_LIMIT) {
    DebugErrorAlt(func, "Too big to save (%u).", static_cast<unsigned>(packed_length));
    EngFree(text, 1, func);
    return 0;
  }
  const char ok = EngPersistentStorageEncryptAndWriteData(StoreKey(), storage_name_.c_str(), kItemKey, text,
                                                          length, 0);
  EngFree(text, 1, func);
  return ok;
}

// Returns 1 when added, 0 when refused and -1 when the address is already in the list. The new
// entry is not saved here.
char Friends::AddFriend(const char* name, const char* email) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  if (!email) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!EngMiscIsEmailAddressValid(email, 0)) {
    DebugStandardError(func, NVAL);
    return 0;
  }
  FriendsListEntry entry;
  memset(&entry, 0, sizeof(entry));
  // Copied before the search so that addresses are compared in their stored, possibly shortened
  // form. The comparison is case-sensitive and includes inactive entries.
  EngSafeStrcpy(entry.email, email, sizeof(entry.email));
  for (eint i = 0; i < list_->GetNumEntries(); i++) {
    const FriendsListEntry* e = static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    if (e && strcmp(e->email, entry.email) == 0) return -1;
  }
  // A name that merely repeats the address is not kept. The name stays empty, and ApplyResults may
  // fill it from the service's reply.
  if (name && name[0] && strcmp(name, email) != 0) EngSafeStrcpy(entry.name, name, sizeof(entry.name));
  entry.status = FRIENDS_NOT_CONNECTED;
  if (list_->AddEntry(&entry, static_cast<eint>(sizeof(entry))) < 0) {
    DebugStandardError(func, IERR);
    return 0;
  }
  return 1;
}

void Friends::RemoveAll() {
  if (list_) list_->RemoveAllEntries();
}

eint Friends::GetTotalNumFriends() const {
  if (!list_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return list_->GetNumEntries();
}

FriendsListEntry* Friends::GetActiveOrInactiveFriend(eint n) const {
  if (!list_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  if (n < 0 || n >= list_->GetNumEntries()) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return nullptr;
  }
  return static_cast<FriendsListEntry*>(list_->GetEntryData(n, nullptr));
}

// An entry is inactive when its status is negative or when it is the player's own address. Without
// a set-up account the second test is skipped, so the same list can give different counts and
// indexes for different accounts.
bool Friends::IsActive(const Account* account, const FriendsListEntry* entry) const {
  if (!entry || entry->status < 0) return false;
  if (account && account->IsSetup() && strcmp(entry->email, account->GetEmail()) == 0) return false;
  return true;
}

eint Friends::GetNumActiveFriends(const Account* account) const {
  if (!list_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  eint count = 0;
  for (eint i = 0; i < list_->GetNumEntries(); i++)
    if (IsActive(account, static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr)))) count++;
  return count;
}

FriendsListEntry* Friends::GetActiveFriend(const Account* account, eint n) const {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return nullptr;
  }
  if (n < 0) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  for (eint i = 0; i < list_->GetNumEntries(); i++) {
    FriendsListEntry* e = static_cast<FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    // n goes down only on active entries, because the && stops before n-- on the others. With A
    // active, B inactive and C active, n = 1 passes A, ignores B and returns C.
    if (IsActive(account, e) && n-- == 0) return e;
  }
  DebugStandardError(func, DNEX);
  return nullptr;
}

FriendsListEntry* Friends::GetActiveFriendFromEmail(const Account* account, const char* email) const {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return nullptr;
  }
  if (!email || !email[0]) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  for (eint i = 0; i < list_->GetNumEntries(); i++) {
    FriendsListEntry* e = static_cast<FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    if (IsActive(account, e) && strcmp(e->email, email) == 0) return e;
  }
  DebugStandardError(func, DNEX);
  return nullptr;
}

eint Friends::GetNumFriendsConnected() const {
  if (!list_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  eint count = 0;
  for (eint i = 0; i < list_->GetNumEntries(); i++) {
    const FriendsListEntry* e = static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    // Entries marked FRIENDS_ALREADY_CONNECTED are not counted, and unlike the active counts this
    // one takes no account of the player's own address.
    if (e && e->status == FRIENDS_CONNECTED) count++;
  }
  return count;
}

// n is an index among active friends, so the account must be the one used when the index was
// obtained.
char Friends::RemoveActiveFriend(const Account* account, eint n) {
  const char* func = __PRETTY_FUNCTION__;
  const FriendsListEntry* entry = GetActiveFriend(account, n);
  if (!entry) return 0;
  // An empty address would match every entry without one in the loop below and remove them
  // together.
  if (!entry->email[0]) {
    DebugStandardError(func, IERR);
    return 0;
  }
  // A copy is needed because entry points into the list that the loop changes.
  char email[FRIENDS_EMAIL_SIZE];
  EngSafeStrcpy(email, entry->email, sizeof(email));
  int removed = 0;
  // Runs from the end so that a removal does not shift entries still to be visited. Inactive
  // entries with the same address go too.
  for (eint i = list_->GetNumEntries() - 1; i >= 0; i--) {
    const FriendsListEntry* e = static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    if (e && strcmp(e->email, email) == 0 && list_->RemoveEntry(i)) removed++;
  }
  if (removed == 0) {
    DebugStandardError(func, IER2);
    return 0;
  }
  return 1;
}

char Friends::CheckStatusesOnline(const Account* account) {
  const char* func = __PRETTY_FUNCTION__;
  if (!list_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  json::Array emails;
  eint active = 0;
  bool needed = false;
  for (eint i = 0; i < list_->GetNumEntries(); i++) {
    const FriendsListEntry* e = static_cast<const FriendsListEntry*>(list_->GetEntryData(i, nullptr));
    if (!IsActive(account, e)) continue;
    // Friends with another status need no answer from the service, so their addresses are not
    // sent.
    if (e->status == FRIENDS_NOT_CONNECTED || e->status == FRIENDS_NOT_VERIFIED) {
      needed = true;
      if (active < FRIENDS_MAX_FRIENDS) emails.Insert(json::String(e->email));
    }
    active++;
  }
  // Nothing is waiting, so this succeeds without a request, even when the player is not signed in.
  if (!needed) return 1;
  if (!account || !account->GetProgramName() || !account->GetProgramName()[0]) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  // The service tells a signed-in player only which addresses are accounts.
  const char* token = AccountSessionGetToken(account->GetUserName());
  if (!token) {
    DebugErrorAlt(func, "Not signed in.");
    return 0;
  }
  json::Object q;
  q["program"] = json::String(account->GetProgramName());
  q["emails"] = emails;
  q["tk"] = json::String(token);
  // The request is packed with the status key, the same key ReadStatusReply uses to unpack the
  // answer.
  const AccountWebReply reply =
      AccountWebPostPackedJson(kStatusTag, FRIENDS_STATUS_PATH, StatusKey(), q, kStatusReplySize, func);
  if (!reply.connected) return 0;
  if (reply.text.empty()) {
    DebugErrorAlt(func, "No data.");
    return 0;
  }
  return ReadStatusReply(account, reply.text.c_str());
}

// Handles "X <message>" as an error from the service and "Y <packed data>" as results. The message
// is cut to 200 characters in the log.
char Friends::ReadStatusReply(const Account* account, const char* reply) {
  const char* func = __PRETTY_FUNCTION__;
  if (!reply || !reply[0]) {
    DebugErrorAlt(func, "No data.");
    return 0;
  }
  if (reply[0] == 'X' && reply[1] == ' ') {
    DebugErrorAlt(func, "x: %.200s", reply + 2);
    return 0;
  }
  if (reply[0] != 'Y' && reply[1] != ' ') {
    DebugErrorAlt(func, "Unexpected result: [%.200s]", reply);
    return 0;
  }
  // A reply of one character ends at reply[1], so reply + 2 would lie beyond its terminator.
  if (!reply[1]) return 0;
  EngUInt32 length = 0;
  unsigned char* data = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(StatusKey(), reply + 2, &length);
  if (!data) return 0;
  // The codec ends its result with a zero, so the text is always terminated.
  const char* text = reinterpret_cast<const char*>(data);
  const char ok = length > 0 && text[0] ? ApplyResults(account, text) : 0;
  EngFree(data, 1, func);
  return ok;
}

char Friends::ApplyResults(const Account* account, const char* json_text) {
  const char* func = __PRETTY_FUNCTION__;
  json::Object root;
  if (!EngJsonReadObjectFromString(&root, json_text)) return 0;
  const json::UnknownElement* r = EngJsonGetElementFromObject(root, "results", 0);
  if (!r) {
    DebugErrorAlt(func, "Bad data.");
    return 0;
  }
  // Results of another kind, such as null, mean there is nothing to apply; only a missing member
  // is an error.
  if (r->GetKind() != json::UnknownElement::kArray) return 1;
  const json::Array& results = *r;
  try {
    // Results are applied one by one, so a malformed one returns 0 but keeps the updates made
    // before it.
    for (size_t i = 0; i < results.Size(); i++) {
      const json::Object& o = results[i];
      const std::string& un = MemberString(o, "un");
      const std::string& em = MemberString(o, "em");
      // These two flags count by being present; their value is not read, so "co": false has the
      // same effect as "co": true.
      const bool co = o.Find("co") != o.End();
      const bool nv = o.Find("nv") != o.End();
      FriendsListEntry* entry = nullptr;
      for (eint n = 0; n < list_->GetNumEntries() && !entry; n++) {
        FriendsListEntry* e = static_cast<FriendsListEntry*>(list_->GetEntryData(n, nullptr));
        // The match is exact, so the service must return an address as it was sent. Inactive
        // entries are passed over, so a reply cannot make them active again.
        if (IsActive(account, e) && em == e->email) entry = e;
      }
      if (!entry) {
        DebugErrorAlt(func, "Email not found: [%.100s]", em.c_str());
        // An unknown address is logged, and the remaining results are still applied.
        continue;
      }
      if (!un.empty()) EngSafeStrcpy(entry->name, un.c_str(), sizeof(entry->name));
      // "nv" outranks "co": with both present the friend is not verified, with "co" alone already
      // connected, and with neither connected.
      entry->status = nv ? FRIENDS_NOT_VERIFIED : (co ? FRIENDS_ALREADY_CONNECTED : FRIENDS_CONNECTED);
    }
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s>", e.what());
    return 0;
  }
  return 1;
}

const char* Friends::GetDetails(FriendsDetailsType type) const { return details_cb_ ? details_cb_(type) : nullptr; }

// A null on either side clears both pointers, so a half-installed pair cannot occur. A second call
// replaces the earlier pair.
void FriendsInstall(Game* game, Friends* friends) {
  installed_game = friends ? game : nullptr;
  installed_friends = game ? friends : nullptr;
}

// Asking for a game other than the installed one gives null, not the installed list.
Friends* FriendsFromGame(Game* game) { return game && game == installed_game ? installed_friends : nullptr; }

char FriendsSaveForGame(Game* game) {
  Friends* friends = FriendsFromGame(game);
  // A game without a friend list has nothing to save, which counts as success.
  return friends ? friends->Save() : 1;
}
