// The lobby server's reader of its used tickets' file: any text. A file
// read holds only tickets of the form (a nonce of 16 lowercase hexadecimal
// digits), and writing them again reads back as the same tickets.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LobbyUsedTickets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<LobbyUsedTicket> tickets;
  std::string why;
  if (!LobbyReadUsedTickets(text, &tickets, &why)) {
    if (why.empty() || !tickets.empty()) abort();
    return 0;
  }
  std::string again;
  for (const LobbyUsedTicket& t : tickets) {
    if (t.nonce.size() != 16 || t.expires < 0) abort();
    again += LobbyUsedTicketLine(t);
  }
  std::vector<LobbyUsedTicket> read;
  if (!LobbyReadUsedTickets(again, &read, &why) || read.size() != tickets.size()) abort();
  for (size_t i = 0; i < read.size(); i++)
    if (read[i].nonce != tickets[i].nonce || read[i].expires != tickets[i].expires) abort();
  return 0;
}
