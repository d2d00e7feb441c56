/*
 * Measures play time as the engine clock minus a start mark, and turns it into text. Nothing is
 * added up tick by tick: continuing and resuming move the start mark, while pausing and ending fix
 * the moment it is measured against. UpdateTimeStr does the sum, writes the whole seconds back to
 * the record and remakes the text.
 */
#include "GameTime.h"

#include <cstdio>

#include "EngMainClock.h"
#include "EngMemory.h"

GameTime::GameTime(EngUInt32* stored_seconds, const EngUInt8* time_format)
    : m_seconds(stored_seconds),
      m_own_seconds(0),
      m_format(time_format),
      m_started(0),
      m_paused(0),
      m_waiting_for_deal(0),
      m_ended(0),
      m_start(0),
      m_pause_start(0),
      m_end(0),
      m_last_tick(0),
      m_last_elapsed(-1) {
  EngSafeStrcpy(m_text, "0:00", sizeof(m_text));
}

// Only the pointers change. Until ResetForNewGame or GameBeingContinued sets a new start mark, the
// next update writes the running count into the new record.
void GameTime::SetPlayer(EngUInt32* stored_seconds, const EngUInt8* time_format) {
  m_seconds = stored_seconds;
  m_format = time_format;
}

void GameTime::ResetForNewGame() {
  if (m_seconds)
    *m_seconds = 0;
  else
    m_own_seconds = 0;
  m_start = eng_main_current_time;
  m_text[0] = 0;
  m_started = 1;
  m_waiting_for_deal = 1;
  m_paused = 0;
  m_ended = 0;
  // Elapsed time is clamped to zero or more, so -1 never matches it and the next update remakes
  // the text.
  m_last_elapsed = -1;
}

void GameTime::GameBeingContinued() {
  m_text[0] = 0;
  m_waiting_for_deal = 0;
  m_paused = 0;
  m_ended = 0;
  m_started = 1;
  // The start is dated back by the stored time: at clock 1000 with 125 seconds stored it becomes
  // 875, and the text resumes at 2:05.
  m_start = eng_main_current_time - GetStoredSeconds();
  m_last_elapsed = -1;
}

void GameTime::PauseGame() {
  UpdateTimeStr(1);
  if (m_ended) return;
  if (m_started && !m_paused) {
    m_paused = 1;
    m_pause_start = eng_main_current_time;
  }
}

void GameTime::ResumeGame() {
  if (m_ended) return;
  if (m_started && m_paused) {
    // Shifts the start by the length of the pause: started at 100, paused at 160 and resumed at
    // 200 gives 140, so 60 seconds still count.
    m_start += eng_main_current_time - m_pause_start;
    m_paused = 0;
  }
}

void GameTime::GameOver() {
  m_end = eng_main_current_time;
  m_ended = 1;
  UpdateTimeStr(1);
}

const char* GameTime::GetTimeStr(char anims_running) {
  if (!m_started || m_paused) return m_text;
  if (m_waiting_for_deal) {
    // The count starts once the deal has been shown.
    m_start = eng_main_current_time;
    if (anims_running) return m_text;
    m_waiting_for_deal = 0;
  }
  UpdateTimeStr(0);
  return m_text;
}

void GameTime::Tick() {
  // The second test lets a tick through when the clock has gone back behind the last one.
  if (eng_main_current_time - m_last_tick < 1.0 && eng_main_current_time >= m_last_tick) return;
  m_last_tick = eng_main_current_time;
  UpdateTimeStr(0);
}

void GameTime::UpdateTimeStr(char force) {
  if (!m_started) return;
  double elapsed = (m_ended ? m_end : (m_paused ? m_pause_start : eng_main_current_time)) - m_start;
  if (elapsed < 0) elapsed = 0;
  if (!force && elapsed == m_last_elapsed) return;
  EngUInt32 secs = static_cast<EngUInt32>(elapsed);
  if (m_seconds)
    *m_seconds = secs;
  else
    m_own_seconds = secs;
  GetTimeStringFromULong(secs, m_format ? *m_format : 0, m_text, sizeof(m_text));
  m_last_elapsed = elapsed;
}

void GameTime::GetTimeStringFromULong(unsigned long seconds, int format, char* out, int size) {
  unsigned long h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
  if (format == 0) {
    if (h > 0)
      snprintf(out, size, "%lu:%02lu:%02lu", h, m, s);
    else
      snprintf(out, size, "%lu:%02lu", m, s);
  } else {
    snprintf(out, size, "%lu:%02lu", h, m);
  }
}

void GameMiscFormatClock(int hour, int minute, char* out, int size) {
  if (hour > 12) hour -= 12;
  snprintf(out, size, "%d:%02d", hour, minute);
}
