// Lobby tickets: the web service's word that a login is an account's, which
// the lobby server checks by itself with a key derived from the one the two
// share, so that a login costs the service no request and a made-up ticket
// costs the server one keyed hash.
//
// The shared key has two jobs, each with a key of its own derived from it
// (HKDF-SHA256, RFC 5869, salt "fernhollow lobby", as 64 lowercase
// hexadecimal digits): the ticket key ("ticket signing") signs and checks
// tickets; the bearer key ("bearer token") is what the lobby server shows
// the service with its requests. One request seen on the wire shows the
// bearer key only, with which no ticket can be signed.
//
// A ticket is one line of text of at most MPS_TICKET_SIZE - 1 characters,
// seven fields joined by '.':
//   1.<account>.<expiry>.<verified>.<nonce>.<name>.<mac>
// account: the account's id in decimal (1 or more); expiry: Unix seconds in
// decimal; verified: 1 when the account owns its name (its owner verified
// its e-mail address, and no account whose name looks alike did so first:
// the web service decides), else 0; nonce: 16 lowercase hexadecimal digits, new for every
// ticket (a ticket serves one login); name: the account's name as stored,
// UTF-8, as 2 to 126 lowercase hexadecimal digits; mac: HMAC-SHA256 under
// the ticket key of "fernhollow lobby ticket\n" followed by every character
// before ".<mac>", as 64 lowercase hexadecimal digits. The web service
// (tools/fernhollow-web, accounts.lobby_ticket) makes them valid for
// kLobbyTicketSeconds.
#pragma once

#include <cstdint>
#include <string>

enum { kLobbyTicketSeconds = 120 };
// Clocks of the web service and the lobby may differ by this much.
constexpr double kLobbyTicketSkewSeconds = 30.0;

struct LobbyTicket {
  std::int64_t account_id = 0;
  std::int64_t expires = 0;  // Unix seconds
  bool verified = false;     // the account owns its name
  std::string nonce;         // 16 lowercase hexadecimal digits
  std::string name;          // UTF-8
};

// The keys derived from the shared key for each job (empty when the
// library could not make them).
std::string LobbyTicketKey(const std::string& shared_key);
std::string LobbyBearerKey(const std::string& shared_key);

// Reads a ticket's fields without checking its signature (the fuzzer's and
// the checker's first step): false, with *why ("form"), for anything but
// the form above. signed_part gets the text the mac covers, mac its digits.
bool LobbyParseTicket(const std::string& text, LobbyTicket* out, std::string* signed_part, std::string* mac,
                      const char** why);
// Checks a ticket: its form, its signature under key (a ticket key), and its time (not
// expired at unix_now, nor valid for longer than a ticket lives from
// unix_now, each within kLobbyTicketSkewSeconds). False with *why set to
// "form", "signature" or "expired".
bool LobbyCheckTicket(const std::string& text, const std::string& key, double unix_now, LobbyTicket* out,
                      const char** why);
// A ticket's text, signed with key (for the tests and the load tool, which
// stand in for the web service).
std::string LobbyMakeTicket(const std::string& key, const LobbyTicket& ticket);
