// Settings that must not be built into the program: passwords, cipher keys
// and service addresses. They are read once from "Settings.json" in the
// resource folder (or from the file the environment variable FH_SETTINGS
// names), a JSON object of string members. A missing file or member gives
// the caller's default.
#pragma once

// The AES password of the player's files (14 capital letters and underscores).
#define ENG_SETTINGS_ENCRYPTION_PASSWORD "EncryptionPassword"
#define ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD "FERNHOLLOW_FHS"

// The setting's text, or the default when the setting is absent. The text
// stays valid for the life of the process (until EngSettingsReload).
const char* EngSettingsGetString(const char* name, const char* default_value);

// The settings file in use: FH_SETTINGS, else "Settings.json" in the working
// folder, else "Resources/Settings.json" beside the executable.
const char* EngSettingsGetFilePath();

// Forgets what was read, so that the next lookup reads the file again.
void EngSettingsReload();
