// The board editor ('mSED'): edits the background or the table part of one
// of the player's own board sets in place (type, standard texture or picture
// file, gradient and colours, tiling; for the table also shape, lighting and
// extra size), rebuilding the board at once and saving the set when it closes.
#pragma once

#include "GetFileWin.h"
#include "ModuleGameHooks.h"
#include "ModuleLayouts.h"

class Sets;
class SetsCC;
struct SetDesktop;

class SetsEditCC : public SetsEditCollectionController {
 public:
  // part: the player's board-editor part byte; photo_folder: the player's
  // photo folder (512 characters).
  SetsEditCC(Sets* sets, SetsCC* boards, const ModuleGameHooks* hooks, EngUInt8* part, char* photo_folder);
  ~SetsEditCC();

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void DoneCB(MWinButtonCallbackInfo* info);

  void SetupButtons();
  void SetPart(EngUInt8 part);
  // The loaded player's board-editor part byte and photo folder (512 characters).
  void SetPlayerFields(EngUInt8* part, char* photo_folder) {
    part_ = part ? part : &own_part_;
    photo_folder_ = photo_folder;
  }
  char IsChoosingFile() const { return choosing_bg_ || choosing_table_; }
  GetFileWin* GetChooser() { return &chooser_; }

  void BrowseCB();
  char GetPicFilename(const char* title, const char* folder);
  char UpdateBoardOrTableFromChoosenFile(const char* name);
  void DoneChoosingFile();
  void GetPicFilenameDone(GetFile* browser, char chosen);
  static void GetPicFilenameDone_Static(GetFile* browser, char chosen, void* context);

  // The shortened file name a button shows: at most 14 characters.
  static void SetButtonWithFilename(MWinButton* button, const char* name);
  static const char* ShortenFilename(const char* name, char* out, int size);
  static const ENG_CHAR* SetsEditControlTextureListFillCB(int entry, MWinButton* button, void* user);

 private:
  void RebuildPart();

  Sets* sets_;
  SetsCC* boards_;
  const ModuleGameHooks* hooks_;
  EngUInt8* part_;
  char* photo_folder_;
  EngUInt8 own_part_ = 0;
  char starting_ = 0;
  char choosing_bg_ = 0;
  char choosing_table_ = 0;
  GetFileWin chooser_;
};
