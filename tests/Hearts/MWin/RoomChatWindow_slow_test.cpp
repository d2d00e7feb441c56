// The pre-game room of the real program in its window, joined to a bare
// room on 127.0.0.1 that hosts: the host's word that a player did not answer
// in time (a line longer than the chat's line) is shown whole, wrapped after
// a word into the lines below, as the window's player reads it; the player's
// own answer, typed with the keys, follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game.h"
#include "BareRoomsWindow.h"
#include "HeartsScreens.h"
#include "MpChat.h"
#include "PreMpGameScreen.h"

namespace {

class RoomChatWindow : public BareRoomsWindow {
 protected:
  RoomChatWindow() { rooms_ = {&host_}; }
  std::vector<std::string> ChatTexts() {
    std::vector<std::string> out;
    MpChat* chat = Screens()->GetPreMpGameCC()->GetChat();
    for (int i = 0; chat && i < chat->GetNumLines(); i++) out.push_back(chat->GetChatEntryText(i));
    return out;
  }
  bool ChatEndsWith(const std::vector<std::string>& lines) {
    const std::vector<std::string> all = ChatTexts();
    return all.size() >= lines.size() && std::equal(lines.begin(), lines.end(), all.end() - lines.size());
  }

  BareRoom host_;
};

TEST_F(RoomChatWindow, ALongLineOfTheHostIsWrappedWholeInTheRoomsChat) {
  NewPlayerToMainMenu("Ann");
  PreMpGameCC* room = Screens()->GetPreMpGameCC();
  ASSERT_TRUE(ConnectWindowAndBareRoom(room, &host_, false, "Ann", "Hostess"));
  // Once the room has heard from its host (a line before that is not taken).
  ASSERT_TRUE(FramesUntil([&] {
    return Current() == PRE_MP_GAME_SCREEN_ID && room->GetChat() && room->GetRoom()->HaveServerVars();
  }));
  ASSERT_TRUE(host_.room.SendChatTextToAllPlayers(1, -1, -1,
                                                  "Guest2 did not answer in time, so the saved game is not resumed."));
  const std::vector<std::string> wrapped = {"Guest2 did not answer in time, so the", "saved game is not resumed."};
  ASSERT_TRUE(FramesUntil([&] { return ChatEndsWith(wrapped); }))
      << "the line was not shown whole; the chat: " << ::testing::PrintToString(ChatTexts());
  SayInRoom("ok, a new game then");
  ASSERT_TRUE(FramesUntil([&] { return ChatEndsWith({"ok, a new game then"}); }));
  Frames(3);
  Shot("room_chat_wrapped_line.png");
}

}  // namespace
