// The room's avatar textures on a real OpenGL device: made from the players'
// picture files, and destroyed only after the screen's graphics callback has
// let go of them (the table's plates borrow them).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "EngGLTestWindow.h"
#include "EngTestFiles.h"
#include "EngTexture.h"
#include "MpPreGame.h"

namespace {

class MpPreGameGraphics : public EngGLTestWindow {};

// What the graphics callback saw of player 0's texture at each call.
struct Seen {
  MpPreGameControl* room = nullptr;
  std::vector<int> created;
  std::vector<bool> texture_ok;
  static void Graphics(MpPreGameControl* room, char created, void* context) {
    Seen* self = static_cast<Seen*>(context);
    EngTexture* t = room->GetPlayerAvatar(0);
    self->created.push_back(created);
    self->texture_ok.push_back(t && t->IsOk());
  }
};

TEST_F(MpPreGameGraphics, TexturesAreMadeBeforeAndDestroyedAfterTheCallbackSeesThem) {
  TempDir home;
  const std::string picture = home / "Me.png";
  const unsigned char px[4 * 4 * 4] = {200};
  ASSERT_NE(stbi_write_png(picture.c_str(), 4, 4, 4, px, 16), 0);
  int game = 0;
  MpPreGameControl room(&game);
  room.AvatarsSetSources(picture.c_str(), 0, home.path().c_str(), 1);
  ASSERT_TRUE(room.SetupWithoutNetwork(1, 0, 2));
  ASSERT_TRUE(room.AvatarsFillOurAvatarDetailsIfNeeded());
  Seen seen;
  MpPgScreenCallbacks cb;
  cb.graphics = Seen::Graphics;
  room.SetupCallbacks(cb, &seen);

  EXPECT_TRUE(room.CreateGraphics(-1));
  ASSERT_NE(room.GetPlayerAvatar(0), nullptr);
  EXPECT_TRUE(room.GetPlayerAvatar(0)->IsOk());
  EXPECT_EQ(room.GetPlayerAvatar(1), nullptr) << "a player without a picture has no texture";
  room.DestroyGraphics(-1);
  EXPECT_EQ(room.GetPlayerAvatar(0), nullptr);
  EXPECT_EQ(seen.created, (std::vector<int>{1, 0}));
  EXPECT_EQ(seen.texture_ok, (std::vector<bool>{true, true})) << "the callback sees the texture alive both times";
  room.Exit();
}

}  // namespace
