#include "Account.h"

#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

Account::Account(Game* game, const char* program_name) : game_(game) {
  EngSafeStrcpy(program_name_, program_name ? program_name : "", sizeof(program_name_));
}

Account::~Account() { DestroyGraphics(); }

char Account::IsSetup() const { return user_name_[0] != 0; }

const char* Account::GetUserName() const {
  if (!user_name_[0]) DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
  return user_name_;
}

char Account::LoadFromUserFileIfExists(const char* player_name) {
  if (!player_name || !player_name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  return 1;
}

char Account::SaveToUserFile(const char* player_name) {
  if (!player_name || !player_name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  return 1;
}

char Account::UpdateCountryCode(const char* code) {
  if (!code || !code[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  EngSafeStrcpy(country_code_, code, sizeof(country_code_));
  return 1;
}

char Account::UpdateAvatarExtension(const char* extension) {
  EngSafeStrcpy(avatar_extension_, extension ? extension : "", sizeof(avatar_extension_));
  return 1;
}

char Account::SetupFromNetworkAccount(AccountType type, const char* user_name, const char*, const char*,
                                      const char*, const char* country_code, char verified) {
  if (!user_name || !user_name[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  type_ = type;
  EngSafeStrcpy(user_name_, user_name, sizeof(user_name_));
  if (country_code) EngSafeStrcpy(country_code_, country_code, sizeof(country_code_));
  verified_ = verified;
  return 1;
}

char Account::CreateGraphics(AccountAvatarBlendType blend_type) {
  blend_type_ = blend_type;
  return 1;
}

void Account::DestroyGraphics() {}

unsigned char* Account_GetPngDataFromPhoto(const char* path, EngUInt32* size) {
  if (size) *size = 0;
  if (!path || !path[0]) return nullptr;
  EngUInt32 length = 0;
  ENG_CHAR* data = EngFileReadFileContentsToMemory(path, 0, 0, &length);
  if (!data) return nullptr;
  static const unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (length < 8 || memcmp(data, kPngMagic, 8) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not a PNG picture: %s", path);
    EngFree(data, 1, "png data");
    return nullptr;
  }
  if (size) *size = length;
  return reinterpret_cast<unsigned char*>(data);
}
