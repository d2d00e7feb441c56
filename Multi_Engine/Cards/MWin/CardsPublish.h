// The deck upload screen 'cPUB': the player's current deck sent to the maker,
// who may publish it. The player gives a publisher name and a country and
// answers Yes to two questions; Send packs the deck's settings and its own
// element pictures into one buffer, deflates it (zlib, level 9) and talks to
// three of the maker's deck scripts in turn on the web host of the setting
// "WebSiteAddress": the check, the upload and the final request. Every
// request blocks the main thread with connect and total time-outs; a status
// line shows the step first.
#pragma once

#include <vector>

#include "CardsScreens.h"

class Cards;

// The upload buffer: a 576-byte head, then eleven parts (elements 0 to 10).
enum {
  PUBLISH_HEAD_SIZE = 576,
  PUBLISH_VERSION = 430,
  PUBLISH_NAME_MAX = 64,
  PUBLISH_REPLY_LIMIT = 512,
};

// Building the buffer.
enum PublishBuildError {
  PUBLISH_BUILD_OK = 0,
  PUBLISH_BUILD_ERROR_01,   // a part's picture missing
  PUBLISH_BUILD_ERROR_02,   // a part could not be read
  PUBLISH_BUILD_ERROR_03,   // the written length is not the total
  PUBLISH_BUILD_NO_MEMORY,
  PUBLISH_BUILD_NOTHING,
};
// The popup text of a build error ("Internal Error 01." ...).
const char* PublishBuildErrorText(PublishBuildError error);

// The size of part k (elements 1 to 7 only when the element is the deck's own
// picture: type exactly 1, for the aces any type above 0): the element file's
// size + 3, 0 for an absent part, -1 when the file has no name or cannot be
// opened.
int PublishGetPartSize(Cards* cards, int part);
// The whole uncompressed buffer of the deck whose settings the library holds
// now. publisher and country are cut to their fields.
PublishBuildError PublishBuildDeckData(Cards* cards, const char* publisher, const char* country,
                                       const char* deck_name, std::vector<unsigned char>* out);
// Deflates at level 9 into a buffer sized by zlib's bound, so data that does
// not shrink still fits. 0 on failure.
char PublishDeflate(const std::vector<unsigned char>& raw, std::vector<unsigned char>* out);
// The query of the check (check set) or the final request: the player's name
// as three decimal digits a byte (at most 60 digits).
void PublishMakeQuery(const char* game, char platform, const char* player_name, EngUInt16 player_id, char check,
                      char* out, int size);

// What a reply of the check or the final request means: success, or the
// popup to show (title empty for none) and whether the start-up window must
// show at the next start (the program is too old).
struct PublishOutcome {
  char ok;
  char show_startup_window;
  char title[128];
  char text[512];
};
// reply may be null (no reply); size is its length in bytes.
void PublishJudgeCheckReply(const char* reply, EngUInt32 size, PublishOutcome* out);
void PublishJudgeFinalReply(const char* reply, EngUInt32 size, PublishOutcome* out);
// The upload's result from the byte count the script reported: 0 ok, else
// the token of the popup text ("Publish_NoDataSent", "Publish_NotAllDataSent").
const char* PublishJudgeUploadCount(EngUInt32 received, EngUInt32 sent);

// The three requests of an upload, each with connect and total time-outs:
// the check and the final request (GET of the deck script with the query)
// and the upload (POST of the deflated deck as "text/xml"). Each fills the
// outcome and answers its ok; the upload also gives the count the script
// reported (0 for none).
char PublishRequestCheck(const char* query, PublishOutcome* out);
char PublishRequestUpload(const std::vector<unsigned char>& data, PublishOutcome* out, EngUInt32* received);
char PublishRequestFinal(const char* query, PublishOutcome* out);
// The connection test: 16 characters posted to the test script, which must
// answer "Y 16" (20 s at most). Nothing in the game calls it.
char PublishDoFtpInternetTest();

class PublishCollectionController : public MWinCollectionController {
 public:
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(const char* id) const;

 protected:
  ~PublishCollectionController() = default;
};

class PublishCC final : public PublishCollectionController {
 public:
  PublishCC(MWinScreens* screens, CardsScreensHost* host);
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void ResetVars() {}
  void DoneCB();
  void SendCB();
  // Builds and sends the deck; 1 when the final request succeeded.
  char SendTheDeck();
  EngUInt32 GetDataWritten() const { return m_data_written; }

 private:
  char CheckIfOkToUploadData(const char* query);
  char UploadData(const std::vector<unsigned char>& data);
  char SendEmail(const char* query);
  void ShowStatus(const char* token);
  void ShowOutcome(const PublishOutcome& outcome);

  CardsScreensHost* host_;
  EngUInt32 m_data_written = 0;
};
