// An independent referee for the self-play log: it replays every game from
// the log lines with its own rules of Hearts (written apart from the game's
// rules code) and reports any card that was not legal, any card that is not
// accounted for, and any score that does not follow from the cards taken.
#pragma once
#include <string>
#include <vector>

struct RefereeReport {
  long games = 0;
  long hands = 0;
  long cards_played = 0;
  long illegal = 0;
  long moons = 0;
  long claims = 0;
  long nopoints = 0;
  std::vector<long> points;   // per seat, summed over hands
  std::vector<std::string> errors;  // the first errors found
  void Error(const std::string& e) {
    if (errors.size() < 20) errors.push_back(e);
  }
};

// Referees the whole log text.
RefereeReport RefereeHeartsLog(const std::string& text);

// Runs build/bin/hearts-selfplay with the arguments (no shell), writes its
// log to log_path and returns the tool's summary line ("" on failure).
std::string RunHeartsSelfPlay(const std::vector<std::string>& args, const std::string& log_path);
