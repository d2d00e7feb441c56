/*
 * Refuses a second use of a lobby ticket by remembering the nonces taken, in memory and, once Open
 * has succeeded, in a text file. Two containers hold the same tickets: by_nonce_ tells whether one
 * was used, by_expiry_ gives the earliest to expire first, so they must change together. Use drops
 * the expired tickets, checks the new one, appends its line and only then records it in memory.
 * Open loads an earlier file and writes it anew without what has expired.
 */
#include "LobbyUsedTickets.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "EngFile.h"
#include "MpSystemLobbyTicket.h"

namespace {

const size_t kNonceDigits = 16;
// Eighteen digits reach at most 999999999999999999, which is below the largest int64 (about
// 9.2e18), so the sum in ReadLine cannot overflow.
const size_t kMaxExpiryDigits = 18;
// The file is written anew once it holds this many lines more than twice
// the tickets in use.
const size_t kRewriteSlack = 4096;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool ReadLine(const std::string& line, LobbyUsedTicket* out) {
  // The shortest line is 18 characters: 16 of nonce, the space and one digit. The size test comes
  // first so that index 16 exists. A line of 27 characters leaves 27 - 16 - 1 = 10 digits of
  // expiry.
  if (line.size() < kNonceDigits + 2 || line[kNonceDigits] != ' ') return false;
  for (size_t i = 0; i < kNonceDigits; i++)
    if (!IsLowerHex(line[i])) return false;
  const size_t digits = line.size() - kNonceDigits - 1;
  if (digits > kMaxExpiryDigits) return false;
  std::int64_t expires = 0;
  for (size_t i = kNonceDigits + 1; i < line.size(); i++) {
    if (line[i] < '0' || line[i] > '9') return false;
    expires = expires * 10 + (line[i] - '0');
  }
  out->nonce = line.substr(0, kNonceDigits);
  out->expires = expires;
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool LobbyReadUsedTickets(const std::string& text, std::vector<LobbyUsedTicket>* out, std::string* why) {
  out->clear();
  size_t at = 0, number = 0;
  while (at < text.size()) {
    number++;
    const size_t end = text.find('\n', at);
    // A last line without its newline is a write the program did not finish.
    if (end == std::string::npos) break;
    LobbyUsedTicket t;
    if (!ReadLine(text.substr(at, end - at), &t)) {
      if (why) *why = "line " + std::to_string(number) + " is not a used ticket";
      out->clear();
      return false;
    }
    out->push_back(t);
    at = end + 1;
  }
  return true;
}

std::string LobbyUsedTicketLine(const LobbyUsedTicket& ticket) {
  return ticket.nonce + " " + std::to_string(ticket.expires) + "\n";
}

LobbyUsedTickets::~LobbyUsedTickets() {
  if (fd_ >= 0) close(fd_);
}

bool LobbyUsedTickets::Open(const std::string& path, double unix_now, std::string* why) {
  std::string text;
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file is an empty start: text stays empty and Rewrite creates the file.
  if (in < 0 && errno != ENOENT) {
    *why = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  if (in >= 0) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(in, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
    const bool failed = n < 0;
    close(in);
    if (failed) {
      *why = std::string("cannot be read: ") + strerror(errno);
      return false;
    }
  }
  std::vector<LobbyUsedTicket> tickets;
  if (!LobbyReadUsedTickets(text, &tickets, why)) return false;
  for (const LobbyUsedTicket& t : tickets) {
    // The first line of a nonce wins. A second one with another expiry would leave two entries in
    // by_expiry_, and pruning the earlier would forget the nonce while the later still stands.
    if (by_nonce_.size() >= max_ || by_nonce_.count(t.nonce)) continue;
    by_nonce_[t.nonce] = t.expires;
    by_expiry_.insert({t.expires, t.nonce});
  }
  // Pruned before the rewrite, so that expired tickets do not go back into the file.
  Prune(unix_now);
  path_ = path;
  return Rewrite(why);
}

bool LobbyUsedTickets::Rewrite(std::string* why) {
  std::string text;
  for (const auto& t : by_expiry_) text += LobbyUsedTicketLine(LobbyUsedTicket{t.second, t.first});
  // The descriptor belongs to the file about to be replaced, and lines appended through it would
  // not reach the new one. While fd_ is -1, Use refuses tickets instead of taking them unrecorded.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (EngFileReplaceContents(path_.c_str(), text.data(), static_cast<EngUInt32>(text.size())) != 0) {
    *why = std::string("cannot be written: ") + strerror(errno);
    return false;
  }
  fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) {
    *why = std::string("cannot be written: ") + strerror(errno);
    return false;
  }
  lines_in_file_ = by_expiry_.size();
  return true;
}

void LobbyUsedTickets::Prune(double unix_now) {
  // The set is ordered by expiry, so the loop can stop at the first ticket still in force. One
  // whose expiry plus skew equals unix_now is kept.
  while (!by_expiry_.empty() && static_cast<double>(by_expiry_.begin()->first) + kLobbyTicketSkewSeconds < unix_now) {
    by_nonce_.erase(by_expiry_.begin()->second);
    by_expiry_.erase(by_expiry_.begin());
  }
}

bool LobbyUsedTickets::Use(const LobbyUsedTicket& ticket, double unix_now, const char** why) {
  Prune(unix_now);
  if (by_nonce_.count(ticket.nonce)) {
    *why = "used";
    return false;
  }
  // A full store refuses the new ticket; dropping an old one to make room would let that one serve
  // again.
  if (by_nonce_.size() >= max_) {
    *why = "too many tickets in use";
    return false;
  }
  if (!path_.empty()) {
    std::string ignored;
    // With 100 tickets in use the limit is 2 * 100 + 4096 = 4296 lines, so the file is rewritten
    // at 4297. The slack keeps a small store from being rewritten every few logins.
    if (lines_in_file_ > 2 * by_nonce_.size() + kRewriteSlack && !Rewrite(&ignored)) {
      *why = "the used tickets' file cannot be written";
      return false;
    }
    // The file comes before memory: a ticket whose line could not be written is refused and not
    // counted as used.
    if (fd_ < 0 || !WriteAll(fd_, LobbyUsedTicketLine(ticket))) {
      *why = "the used tickets' file cannot be written";
      return false;
    }
    lines_in_file_++;
  }
  by_nonce_[ticket.nonce] = ticket.expires;
  by_expiry_.insert({ticket.expires, ticket.nonce});
  return true;
}
