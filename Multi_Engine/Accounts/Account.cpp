/*
 * Keeps one player's account record and ratings in memory and moves them to and from encrypted
 * files. The module settings must be stored before an Account is constructed, as the constructor
 * asserts on the player limit. A sign-in begins with ClearRecord and a rejected record file ends
 * in it; both also drop the ratings, and the country name is derived afterwards from the code. The
 * ratings file is a chain of separately encrypted blocks that AppendBlock builds and TakeBlock
 * parses in memory, so order and sizes must agree on both sides.
 */
#include "Account.h"

#include <cstring>
#include <string>

#include "AccountAvatar.h"
#include "AccountSession.h"
#include "Country.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngTexture.h"
#include "MpSystemSwitches.h"
#include "UserClass.h"

char account_globals_setup = 0;
int account_store_program_in_user_account = 0;
int account_use_ratings = 0;
int account_use_competetive_and_causal_games = 0;
int account_store_net_games = 0;
EngInt16 account_max_players = 0;

const char* const account_avatar_blend_strs[ACCOUNT_NUM_BLEND_TYPES] = {
    "Show All", "Hide Black 1", "Hide Black 2", "Hide Black 3", "Hide White 1", "Hide White 2", "Hide White 3"};

namespace {

// The ".acr" blocks: the version and the count are 4-byte records.
const EngUInt32 kCountBlock = 4;

// A setting read before the settings were set.
char SettingIsOne(int value, const char* func) {
  // A 0 can mean "off" or "not set yet"; only the log tells them apart. Values other than 1, such
  // as 2, count as off.
  if (!account_globals_setup) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  return value == 1;
}

// The whole field is zeroed first, so no tail of a longer old text reaches the saved record; a
// null source leaves it empty. The source must not lie inside the field, which is wiped before the
// copy.
void CopyField(char* to, const char* from, size_t size) {
  memset(to, 0, size);
  if (from) EngSafeStrcpy(to, from, size);
}

// Appends one encrypted block of the data to the file image.
bool AppendBlock(std::string* image, const void* data, EngUInt32 n) {
  // The encrypted record is 16 bytes longer than the plain data: 4 bytes become 20, a 6,652-byte
  // rating 6,668.
  unsigned char* record = EngEncryptionEncrypt(data, n);
  if (!record) return false;
  image->append(reinterpret_cast<const char*>(record), n + 16);
  EngFree(record, 1, "account block");
  return true;
}

// Reads the next encrypted block of n plain bytes from the file image.
bool TakeBlock(const char* image, EngUInt32 size, EngUInt32* pos, void* dest, EngUInt32 n) {
  // The position is compared first because the unsigned subtraction would wrap if it lay past the
  // end. With 30 bytes left, one 4-byte block (20 bytes) is taken and a second is refused.
  if (*pos > size || size - *pos < n + 16) return false;
  std::string record(image + *pos, n + 16);
  record.push_back(0);
  // Decrypts a copy in place, so the image stays as read and the plain bytes end up at the front
  // of the record. The position moves only on success.
  if (!EngEncryptionDecrypt(reinterpret_cast<unsigned char*>(&record[0]), n)) return false;
  memcpy(dest, record.data(), n);
  *pos += n + 16;
  return true;
}

// The player's ".acc" and ".acr" paths (buffers of USER_FILE_NAME_SIZE).
bool FilePaths(const char* player_name, char* acc, char* acr, const char* func) {
  if (!player_name || !player_name[0]) {
    DebugErrorAlt(func, "No user name.");
    return false;
  }
  if (!UserGetUserFileName(player_name, acc, ".acc") || !UserGetUserFileName(player_name, acr, ".acr")) {
    DebugErrorAlt(func, "No filename.");
    return false;
  }
  return true;
}

}  // namespace

void Account_SetGlobalVariables(int store_program_in_user_account, int use_ratings,
                                int use_competetive_and_causal_games, int store_net_games, EngInt16 max_players) {
  account_store_program_in_user_account = store_program_in_user_account;
  account_use_ratings = use_ratings;
  account_use_competetive_and_causal_games = use_competetive_and_causal_games;
  account_store_net_games = store_net_games;
  account_max_players = max_players;
  // The getters answer 0 until this flag is set. The constructor tests the player limit instead,
  // so a limit of 0 fails there even after this call.
  account_globals_setup = 1;
  MpSystemEnableCompetitiveAndCausalGames(static_cast<char>(use_competetive_and_causal_games), 1);
}

char Account_AreRatingsAvailable() { return SettingIsOne(account_use_ratings, __PRETTY_FUNCTION__); }
char Account_AreNetGamesStored() { return SettingIsOne(account_store_net_games, __PRETTY_FUNCTION__); }
char Account_IsProgramStoredInUserAccount() {
  return SettingIsOne(account_store_program_in_user_account, __PRETTY_FUNCTION__);
}

Account::Account(Game* game, const char* program_name)
    : game_(game), program_name_(nullptr), avatar_texture_(nullptr), next_info_refresh_(0), current_rating_(-1) {
  DebugAssert(account_max_players > 0, __PRETTY_FUNCTION__, "Global variables not setup.");
  DebugAssert(game != nullptr, __PRETTY_FUNCTION__, "No game");
  DebugAssert(program_name && EngMiscIsStringAlphaNumeric(program_name, 0, 0, 0, 0), __PRETTY_FUNCTION__,
              "Bad parameters.");
  // The account owns this copy of the name, while the game is borrowed and not deleted by the
  // destructor.
  program_name_ = EngMallocStringFromString(program_name ? program_name : "", 1, "account program name");
  DebugAssert(program_name_ != nullptr, __PRETTY_FUNCTION__, "Out of memory.");
  avatar_texture_ = new EngTexture("Avatar");
  memset(avatar_filename_, 0, sizeof(avatar_filename_));
  ClearRecord();
}

Account::~Account() {
  delete avatar_texture_;
  if (program_name_) EngFree(program_name_, 1, "account program name");
}

// The version is set at once, so even an empty record passes the version test after a save and
// load. The current rating returns to -1 because the list it indexes is now empty. The avatar
// texture is not touched.
void Account::ClearRecord() {
  memset(&options_, 0, sizeof(options_));
  options_.version = ACCOUNT_OPTIONS_VERSION;
  memset(country_name_, 0, sizeof(country_name_));
  ratings_.clear();
  current_rating_ = -1;
}

void Account::SetDefaultOptions() { ClearRecord(); }

// The parameters are checked before anything changes, so a refused call leaves the old record
// whole. The texts must not point into this account's own record, because ClearRecord wipes it
// before they are copied. The record file is not written here.
char Account::SetupFromNetworkAccount(AccountType type, const char* user_name, const char*,
                                      const char* service_id, const char* email, const char* country_code,
                                      char verified) {
  if (!user_name || !user_name[0] || !email || !email[0] || !country_code) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The avatar fields are not arguments of the sign-in, so they are carried across ClearRecord by
  // hand; others, such as program_added, return to 0.
  char extension[sizeof(options_.avatar_ext)];
  memcpy(extension, options_.avatar_ext, sizeof(extension));
  const EngUInt8 blend = options_.avatar_blend;
  ClearRecord();
  options_.verified = static_cast<EngUInt8>(verified);
  options_.type = static_cast<EngUInt8>(type);
  CopyField(options_.user_name, user_name, sizeof(options_.user_name));
  // The password hash is not kept: the service takes it as the password.
  if (service_id) {
    if (type == ACCOUNT_TYPE_FACEBOOK || type == ACCOUNT_TYPE_GOOGLE) {
      CopyField(options_.service_id, service_id, sizeof(options_.service_id));
    } else {
      // Only logged: the sign-in goes on with an empty service id.
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected account type %d.", type);
    }
  }
  CopyField(options_.email, email, sizeof(options_.email));
  CopyField(options_.country_code, country_code, sizeof(options_.country_code));
  memcpy(options_.avatar_ext, extension, sizeof(extension));
  options_.avatar_blend = blend;
  // Must precede FillExtraUserInfo, which gives no country name unless IsSetup finds this byte and
  // the user name.
  options_.setup = 1;
  FillExtraUserInfo();
  // The session of this sign-in is kept, so the player stays signed in.
  if (AccountSessionGetToken(options_.user_name)) AccountSessionKeep(options_.user_name);
  return 1;
}

// The country name is not part of the saved record, so it has to be derived again after a load, a
// sign-in or a new code. A code without a known name gives an empty text.
char Account::FillExtraUserInfo() {
  memset(country_name_, 0, sizeof(country_name_));
  if (!IsSetup()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "User not setup.");
    return 0;
  }
  const char* name = CountryGetCountryNameFromCode(options_.country_code);
  EngSafeStrcpy(country_name_, name ? name : "", sizeof(country_name_));
  return 1;
}

// A name with byte 1 is set up. Byte 1 without a name, or a byte above 1, logs one internal error,
// and a name with byte 0 logs the other. No name with byte 0 is a plain empty account and answers
// 0 silently.
char Account::IsSetup() const {
  const char has_name = options_.user_name[0] != 0;
  if (options_.setup == 1 && has_name) return 1;
  if ((options_.setup == 1 && !has_name) || options_.setup > 1) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (has_name) {
    // A name without the set-up byte: a refresh that failed (see
    // GetUserInfoFromServer); the account must connect again.
    DebugStandardError(__PRETTY_FUNCTION__, IER2);
  }
  return 0;
}

char Account::IsVerified() const { return IsSetup() && options_.verified != 0; }

const char* Account::GetUserName() const {
  if (!options_.user_name[0]) DebugStandardError(__PRETTY_FUNCTION__, NSTP);
  return options_.user_name;
}

char Account::UpdateCountryCode(const char* code) {
  if (!code || !code[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  CopyField(options_.country_code, code, sizeof(options_.country_code));
  // Testing the fields directly avoids the errors IsSetup logs for a half-filled record.
  if (options_.user_name[0] && options_.setup == 1) FillExtraUserInfo();
  return 1;
}

char Account::UpdateAvatarExtension(const char* extension) {
  CopyField(options_.avatar_ext, extension, sizeof(options_.avatar_ext));
  // Without a device only the extension is stored, and the picture waits for a later
  // CreateGraphics.
  if (eng_main_device) ReloadAvatarTexture(options_.avatar_blend);
  return 1;
}

// ---- the files

char Account::LoadFromUserFileIfExists(const char* player_name) {
  char acc[USER_FILE_NAME_SIZE], acr[USER_FILE_NAME_SIZE];
  if (!FilePaths(player_name, acc, acr, __PRETTY_FUNCTION__)) return 0;
  if (!EngFileExists(acc, 0)) return 0;
  // The record must be read before the ratings: a rejected record file runs ClearRecord, which
  // would empty ratings loaded earlier. The answer tells only about the record.
  const char ok = LoadFromFile(acc);
  if (EngFileExists(acr, 0)) LoadRatingsFromFile(acr);
  if (ok && IsSetup()) FillExtraUserInfo();
  return ok;
}

char Account::LoadFromFile(const char* path) {
  if (!path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist.");
    return 0;
  }
  // Read into a local copy, so options_ takes over only a record that decrypted and has the right
  // version.
  AccountOptions read;
  memset(&read, 0, sizeof(read));
  const char ok = EngEncryptionReadFromFileAndDecrypt(path, &read, sizeof(read));
  if (!ok || read.version != ACCOUNT_OPTIONS_VERSION) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Deleting invalid account file.");
    EngFileDelete(path, 1);
    ClearRecord();
    return 0;
  }
  // Texts from the file end inside their fields.
  read.user_name[sizeof(read.user_name) - 1] = 0;
  read.password_hash[0] = 0;
  read.service_id[sizeof(read.service_id) - 1] = 0;
  read.email[sizeof(read.email) - 1] = 0;
  read.country_code[sizeof(read.country_code) - 1] = 0;
  read.avatar_ext[sizeof(read.avatar_ext) - 1] = 0;
  // The blend type indexes tables of 7 entries, so 7 and above fall back to 0.
  if (read.avatar_blend >= ACCOUNT_NUM_BLEND_TYPES) read.avatar_blend = 0;
  options_ = read;
  return 1;
}

// A bad path or missing file returns early and leaves the ratings alone. After that, ok carries
// each failure to the one end that frees the image, empties the ratings and deletes the file.
char Account::LoadRatingsFromFile(const char* path) {
  const char* func = __PRETTY_FUNCTION__;
  if (!path || !path[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugStandardError(func, DNEX);
    return 0;
  }
  EngUInt32 size = 0;
  char* image = EngFileReadFileContentsToMemory(path, 0, 0, &size);
  bool ok = image != nullptr;
  EngUInt32 pos = 0;
  EngInt32 version = 0, count = 0;
  ratings_.clear();
  current_rating_ = -1;
  if (ok && !TakeBlock(image, size, &pos, &version, kCountBlock)) {
    DebugErrorAlt(func, "Version read problem.");
    ok = false;
  } else if (ok && version != ACCOUNT_RATINGS_VERSION) {
    DebugErrorAlt(func, "Version mismatch [%d != %d].", version, ACCOUNT_RATINGS_VERSION);
    ok = false;
  }
  if (ok && (!TakeBlock(image, size, &pos, &count, kCountBlock) || count < 0)) {
    DebugErrorAlt(func, "Num ratings read problem.");
    ok = false;
  }
  // The count must match the file: no more entries than bytes to hold them.
  if (ok && static_cast<EngUInt64>(count) * (sizeof(AccountRating) + 16) > size - pos) {
    // The two leading blocks use 40 bytes. A 6,708-byte file leaves 6,668, enough for a count of
    // 1, while a count of 2 needs 13,336 and ends here. The 64-bit product keeps a huge count from
    // wrapping to a small one.
    DebugErrorAlt(func, "Num ratings read problem.");
    ok = false;
  }
  for (EngInt32 i = 0; ok && i < count; i++) {
    AccountRating rating;
    memset(&rating, 0, sizeof(rating));
    // One bad entry rejects the whole file. The signed cast refuses needs_update values from 128
    // up, and num_games must stay within the 50 slots of games.
    if (!TakeBlock(image, size, &pos, &rating, sizeof(rating)) || rating.game_type < 0 ||
        static_cast<EngInt8>(rating.needs_update) < 0 || rating.num_games < 0 ||
        rating.num_games > ACCOUNT_MAX_NET_GAMES) {
      DebugErrorAlt(func, "Rating %d read problem.", i);
      ratings_.clear();
      ok = false;
      break;
    }
    rating.room_name[sizeof(rating.room_name) - 1] = 0;
    // All 50 slots are terminated, not just the first num_games.
    for (AccountNetGame& g : rating.games) {
      g.date[sizeof(g.date) - 1] = 0;
      for (AccountNetGamePlayer& p : g.players) p.name[sizeof(p.name) - 1] = 0;
    }
    ratings_.push_back(rating);
  }
  if (image) EngFree(image, 1, func);
  if (!ok) {
    ratings_.clear();
    EngFileDelete(path, 1);
    return 0;
  }
  return 1;
}

char Account::SaveToUserFile(const char* player_name) {
  char acc[USER_FILE_NAME_SIZE], acr[USER_FILE_NAME_SIZE];
  if (!FilePaths(player_name, acc, acr, __PRETTY_FUNCTION__)) return 0;
  // Each file replaces the old one in one rename: a failure keeps the old.
  const char ok = SaveToFile(acc);
  SaveRatingsToFile(acr);
  return ok;
}

char Account::SaveToFile(const char* path) {
  if (!path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  options_.version = ACCOUNT_OPTIONS_VERSION;
  if (!EngEncryptionEncryptAndWriteToFile(path, &options_, sizeof(options_))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not save account options to file.");
    return 0;
  }
  return 1;
}

char Account::SaveRatingsToFile(const char* path) {
  if (!path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The image is completed in memory before the old file is touched, so an encryption failure
  // midway writes nothing. Two ratings give 20 + 20 + 2 * 6,668 = 13,376 bytes.
  std::string image;
  const EngInt32 version = ACCOUNT_RATINGS_VERSION;
  const EngInt32 count = static_cast<EngInt32>(ratings_.size());
  if (!AppendBlock(&image, &version, kCountBlock) || !AppendBlock(&image, &count, kCountBlock)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not save account options to file.");
    return 0;
  }
  for (EngInt32 i = 0; i < count; i++) {
    if (!AppendBlock(&image, &ratings_[static_cast<size_t>(i)], sizeof(AccountRating))) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not save account rating %d to file.", i);
      return 0;
    }
  }
  // This call answers 0 for success, unlike the char results around it.
  if (EngFileReplaceContents(path, image.data(), static_cast<EngUInt32>(image.size())) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not save account options to file.");
    return 0;
  }
  return 1;
}
