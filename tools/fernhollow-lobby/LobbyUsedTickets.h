// The lobby tickets already used: a ticket serves one login, so the server
// keeps each one it took (its nonce) until the ticket has expired, the
// clocks' skew included. In a file as well as in memory, so that a restart
// of the server takes none of them again.
//
// The file is text, one ticket a line: its nonce (16 lowercase hexadecimal
// digits), one space, its expiry (Unix seconds, decimal), a newline. A line
// is appended for each ticket taken (one write, so a crash of the program
// loses none); opening the file leaves out the expired ones, writing the
// rest anew beside it and renaming that over it, and so does a file that has
// grown to several times what it holds. A file with a line of another form
// (other than a torn last line without its newline) is refused as a whole
// and left as it is: it may be another file named by mistake.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct LobbyUsedTicket {
  std::string nonce;
  std::int64_t expires = 0;
};

// Reads a used tickets' file: every line's ticket into *out (which it
// empties first). False, with *why naming the line, when a line other than
// a last one without its newline is not of the form.
bool LobbyReadUsedTickets(const std::string& text, std::vector<LobbyUsedTicket>* out, std::string* why);
// A ticket's line, with its newline.
std::string LobbyUsedTicketLine(const LobbyUsedTicket& ticket);

class LobbyUsedTickets {
 public:
  explicit LobbyUsedTickets(size_t max_tickets = 200000) : max_(max_tickets) {}
  ~LobbyUsedTickets();
  LobbyUsedTickets(const LobbyUsedTickets&) = delete;
  LobbyUsedTickets& operator=(const LobbyUsedTickets&) = delete;

  // Keeps the tickets in the file at path from now on: reads the ones it
  // holds (creating it when there is none) and leaves out those expired by
  // unix_now. False, with *why, when it cannot be read, written or is not a
  // used tickets' file. Without it the tickets are kept in memory only.
  bool Open(const std::string& path, double unix_now, std::string* why);
  // Notes the ticket as used. False, with *why, when it was used already
  // ("used"), too many tickets are in use or the file could not take it: the
  // ticket must not serve then.
  bool Use(const LobbyUsedTicket& ticket, double unix_now, const char** why);
  size_t Size() const { return by_nonce_.size(); }

 private:
  void Prune(double unix_now);
  bool Rewrite(std::string* why);

  size_t max_;
  std::unordered_map<std::string, std::int64_t> by_nonce_;
  std::set<std::pair<std::int64_t, std::string>> by_expiry_;
  std::string path_;
  int fd_ = -1;
  size_t lines_in_file_ = 0;
};
