// The accounts' tests against the running web service: a data folder of the
// test's (players, keychain files), the service on 127.0.0.1 over a database
// in memory or in a file, and the settings pointing the game at it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../Modules/ModulesTestFolder.h"
#include "AccountSession.h"
#include "CurlInterface.h"
#include "EngPersistentStorage.h"
#include "EngTestWebService.h"

class AccountServiceTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    CurlInterface_InitCurl();
    StartService(":memory:");
  }
  void TearDown() override {
    settings_.reset();
    service_.reset();
    AccountSessionForgetAllInMemory();
    EngKeychainForgetStore_MAC();
    ModulesDataFolderTest::TearDown();
  }
  // (Re)starts the service on the database and points the game at it; the
  // sessions held in memory go, the keychain's stay.
  void StartService(const std::string& database) {
    settings_.reset();
    service_.reset();
    service_.reset(new WebStandIn(false, database));
    ASSERT_TRUE(service_->ok());
    settings_.reset(new TestSettings(settings_dir_, "{\"WebSiteAddress\":\"" + service_->base() +
                                                        "\",\"KeychainStore\":\"file\"}"));
    EngKeychainForgetStore_MAC();
    AccountSessionForgetAllInMemory();
  }
  nlohmann::json State() { return nlohmann::json::parse(service_->Get("/_test/state")); }
  // The reports of a kind ("game", "chat", "quitter"...) the service took, oldest first.
  std::vector<nlohmann::json> Reports(const std::string& kind) {
    std::vector<nlohmann::json> out;
    const nlohmann::json state = State();
    for (const auto& r : state["reports"])
      if (r["kind"] == kind) out.push_back(r);
    return out;
  }
  // Opens the link of the newest mail of the kind, as its reader would; the page's text.
  std::string FollowMailLink(const std::string& kind) {
    std::string code;
    const auto state = State();
    for (const auto& m : state["mails"])
      if (m["kind"] == kind) code = m["code"];
    if (code.empty()) return "";
    return service_->Get((kind == "activation" ? "/network/verify?c=" : "/network/confirm-email?c=") + code);
  }
  void Seed(const std::string& json) { ASSERT_EQ(service_->Post("/_test/seed", json), "Y"); }
  // The lobby's record of a ranked game that started (as the lobby server
  // posts it): the accounts by name, in seat order, the first its creator,
  // their addresses verified first (a ranked game needs them); then each
  // other player's word on the start, as the lobby passes it on. True when
  // the service took them.
  bool RecordStartedGame(const std::string& gid, const std::vector<std::string>& names,
                         const std::string& room = "", int game_type = 2, const std::string& program = "Hearts") {
    nlohmann::json players = nlohmann::json::array();
    const nlohmann::json state = State();
    for (const std::string& name : names)
      for (const auto& a : state["accounts"])
        if (a["un"] == name) {
          if (a["status"] == 0) service_->Post("/_test/session", nlohmann::json({{"un", name}, {"em", a["em"]}}).dump());
          players.push_back({{"id", a["id"]}, {"un", name}});
        }
    if (players.empty()) return false;
    const nlohmann::json started = {{"gid", gid}, {"pr", program}, {"rn", room},   {"gt", game_type},
                                    {"by", players[0]["id"]}, {"players", players}};
    bool ok = service_->LobbyPost("/lobby/game-started", started.dump()) == "{\"ok\":true}";
    for (size_t i = 1; i < players.size(); i++) {
      const nlohmann::json joined = {{"gid", gid}, {"id", players[i]["id"]}, {"un", players[i]["un"]}};
      ok = service_->LobbyPost("/lobby/game-joined", joined.dump()) == "{\"ok\":true}" && ok;
    }
    return ok;
  }

  TempDir settings_dir_;
  std::unique_ptr<WebStandIn> service_;
  std::unique_ptr<TestSettings> settings_;
};
