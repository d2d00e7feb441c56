// How long the current game has been played. The elapsed whole seconds live
// in the player's record (so a continued game resumes its clock); this class
// measures them on the engine clock and formats them for the corner.
#pragma once
#include "EngTypes.h"

class GameTime {
 public:
  // The clock stores its seconds in the player's record and reads the time
  // format option from it; null pointers keep both here (format 0).
  explicit GameTime(EngUInt32* stored_seconds = nullptr, const EngUInt8* time_format = nullptr);

  // Called when another player is loaded.
  void SetPlayer(EngUInt32* stored_seconds, const EngUInt8* time_format);
  void ResetForNewGame();
  void GameBeingContinued();
  void PauseGame();
  void ResumeGame();
  void GameOver();
  // The text to show; empty until the deal's animations end (anims_running).
  const char* GetTimeStr(char anims_running);
  // At most once a second, the text is remade.
  void Tick();
  void UpdateTimeStr(char force);

  // "h:mm:ss" (or "m:ss" below an hour) with format 0, "h:mm" otherwise.
  static void GetTimeStringFromULong(unsigned long seconds, int format, char* out, int size);

  EngUInt32 GetStoredSeconds() const { return m_seconds ? *m_seconds : m_own_seconds; }

 private:
  EngUInt32* m_seconds;
  EngUInt32 m_own_seconds;
  const EngUInt8* m_format;
  char m_started, m_paused, m_waiting_for_deal, m_ended;
  double m_start, m_pause_start, m_end, m_last_tick, m_last_elapsed;
  char m_text[32];
};

// The corner clock: the local time's hour (reduced by 12 above 12) and minute.
void GameMiscFormatClock(int hour, int minute, char* out, int size);
