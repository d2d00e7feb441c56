// A local player's online account, as far as the player module uses it: the
// account's user name, country code, avatar extension and whether it is set
// up (signed in). One exists exactly while a player is loaded.
//
// This is the part of the account the player's life cycle needs. The account
// record files (".acc", ".acr") belong to the accounts subsystem: until it
// keeps them, nothing is read or written here, and an account becomes set up
// only through SetupFromNetworkAccount, in memory.
#pragma once

#include "EngTypes.h"

class Game;
class EngTexture;

typedef int AccountType;             // 1 own account, 2 Facebook, 3 Google
typedef EngUInt8 AccountAvatarBlendType;  // 0..6

class Account {
 public:
  Account(Game* game, const char* program_name);
  ~Account();

  char IsSetup() const;
  char IsConnected() const { return IsSetup(); }
  // The user name; an empty one logs "Not setup.".
  const char* GetUserName() const;
  const char* GetCountryCode() const { return country_code_; }
  const char* GetAvatarExtension() const { return avatar_extension_; }
  AccountAvatarBlendType GetAvatarBlendType() const { return blend_type_; }

  char LoadFromUserFileIfExists(const char* player_name);
  char SaveToUserFile(const char* player_name);
  char UpdateCountryCode(const char* code);
  char UpdateAvatarExtension(const char* extension);
  char SetupFromNetworkAccount(AccountType type, const char* user_name, const char* password_hash,
                               const char* service_id, const char* email, const char* country_code, char verified);
  char CreateGraphics(AccountAvatarBlendType blend_type);
  void DestroyGraphics();

 private:
  [[maybe_unused]] Game* game_;
  char program_name_[32];
  AccountType type_ = 0;
  char user_name_[65] = {0};
  char country_code_[3] = {0};
  char avatar_extension_[8] = {0};
  char verified_ = 0;
  AccountAvatarBlendType blend_type_ = 0;
};

// The picture at path as PNG bytes in a new EngMalloc buffer (the caller
// frees it), or null. Pictures that are already PNG files are taken as they are.
unsigned char* Account_GetPngDataFromPhoto(const char* path, EngUInt32* size);
