// The account's lobby ticket: the request (the name and the session in the
// form body, as the account's own requests send them) to a stand-in of the
// web service, made from another thread than the one that signed in, and
// the reader of its reply (the ticket the lobby server checks itself).
#include <string>
#include <thread>

#include "AccountRequests.h"
#include "AccountSession.h"
#include "CurlInterface.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "LobbyTestAccounts.h"

namespace {

const char kToken[] = "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT";

TEST(AccountLobbyTicket, TheRequestCarriesTheNameAndSessionAndAnyThreadMayMakeIt) {
  if (!CurlInterface_IsCurlInitialised()) {
    ASSERT_TRUE(CurlInterface_InitCurl());
  }
  LobbyTestAccounts service;
  ASSERT_TRUE(service.ok());
  service.SetHandler([](const LobbyTestAccounts::Request& r) {
    LobbyTestAccounts::Reply reply;
    reply.body = r.path == "/cgi-bin/network/LobbyTicket.cgi" && r.body.find(std::string("&tk=") + kToken) != std::string::npos
                     ? "Y " + LobbyTestAccounts::Ticket("Hazel", 17)
                     : "X TOKEN";
    return reply;
  });
  TempDir dir;
  TestSettings settings(dir, "{\"WebSiteAddress\":\"" + service.base() + "\"}");
  AccountSessionRemember("Hazel", kToken);
  char ticket[ACCOUNT_LOBBY_TICKET_SIZE] = "";
  // The lobby thread asks, not the one that signed in.
  bool got = false;
  std::thread lobby([&] { got = Account_GetLobbyTicket("Hazel", ticket) == 1; });
  lobby.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(std::string(ticket).compare(0, 5, "1.17."), 0) << ticket;
  const std::vector<LobbyTestAccounts::Request> r = service.Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].method, "POST");
  EXPECT_EQ(r[0].body.compare(0, 3, "un="), 0) << r[0].body;
  // Without a session in memory nothing is asked; a refused session gives
  // no ticket.
  EXPECT_EQ(Account_GetLobbyTicket("Ivy", ticket), 0);
  EXPECT_EQ(service.Requests().size(), 1u);
  AccountSessionRemember("Ivy", "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU");
  EXPECT_EQ(Account_GetLobbyTicket("Ivy", ticket), 0);
  AccountSessionForgetAllInMemory();
}

TEST(AccountLobbyTicket, OnlyAYesWithATicketsCharactersIsATicket) {
  const std::string signed_ticket = LobbyTestAccounts::Ticket("Hazel", 17);
  const std::string longest(ACCOUNT_LOBBY_TICKET_SIZE - 1, 'a');
  struct Case {
    std::string reply;
    bool ticket;
  } cases[] = {
      {"Y " + signed_ticket, true},          {"Y 0123456789abcdef0123456789abcdef", true},
      {"Y " + longest, true},                {"Y " + longest + "a", false},
      {"Y 0123456789ABCDEF", false},         {"Y 1.2.3 4", false},
      {"X TOKEN", false},                    {"Y ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    char ticket[ACCOUNT_LOBBY_TICKET_SIZE] = "";
    EXPECT_EQ(Account_ReadLobbyTicketReply(c.reply.c_str(), ticket) == 1, c.ticket) << c.reply;
    if (c.ticket) {
      EXPECT_EQ(ticket, c.reply.substr(2));
    }
  }
}

}  // namespace
