/*
 * Drives an MpChat box through its public calls and checks the lines it keeps, the text it hands
 * to the send callback and the window controls attached to it. Most tests share a fixture that
 * pins the engine's global clock and frame value, so fades and delays move when a test changes the
 * clock or calls Tick. Typed input goes in as key and character events, received text through
 * IncomingChatText, and sent text comes out through RecordSend into a vector. The last two tests
 * build their own window with a table, an entry field and, in one of them, a send button, and feed
 * the chat through ButtonsCallback.
 */
#include <string>
#include <vector>

#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "MWinTabPanel.h"
#include "MWinTestRoot.h"
#include "MpChat.h"

namespace {

// One call of the send callback, held as own copies so that a test can compare it after the chat
// has cleared or reused its entry line.
struct Sent {
  std::string name, text;
};

// The context must be the address of a std::vector<Sent>, as given to SetSendTextCB. Both strings
// must be non-null, since std::string is built from them.
void RecordSend(const char* name, const char* text, void* context) {
  static_cast<std::vector<Sent>*>(context)->push_back({name, text});
}

class MpChatTest : public ::testing::Test {
 protected:
  // The clock and the frame value are globals that outlive the test, so they are saved here and
  // put back in TearDown. With the clock standing at 100, a test can name exact ages such as 100 +
  // 24.9.
  void SetUp() override {
    saved_time_ = eng_main_current_time;
    saved_frame_ = eng_main_frames_per_second;
    eng_main_current_time = 100;
    eng_main_frames_per_second = 0.25f;
    chat_.Setup("Alice", 0, 1);
    chat_.SetSendTextCB(RecordSend, &sent_, 1);
  }
  void TearDown() override {
    eng_main_current_time = saved_time_;
    eng_main_frames_per_second = saved_frame_;
  }
  // The result tells whether the chat took the key: false for 'a' while nothing is being typed,
  // true for the space that opens the line.
  char KeyDown(int key) { return chat_.ProcessInput_Desktop(ENG_INPUT_KEY_DOWN, key, 0); }
  void Type(const std::string& s) {
    // The loop variable is an unsigned char so that a byte above 127 would reach the chat as a
    // positive code, not a negative int.
    for (unsigned char c : s) chat_.ProcessInput_Desktop(ENG_INPUT_CHARACTER, c, 0);
  }

  double saved_time_ = 0;
  float saved_frame_ = 0;
  MpChat chat_{nullptr, nullptr, nullptr, 0};
  std::vector<Sent> sent_;
};

TEST_F(MpChatTest, SenderNamesAreShortenedFromTheirEnd) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Bob", "Bob"},
      {"ElevenChars", "ElevenChars"},
      {"TwelveCharsX", "...veCharsX"},
      {"AVeryLongPlayerName_2", "...erName_2"},
  };
  // Names of up to 11 characters stay whole. A longer one keeps its last 8 behind three dots,
  // again 11 in all: the 12 of "TwelveCharsX" become "..." and "veCharsX". The end is kept because
  // it tells apart names that differ by a suffix such as "_2".
  for (const auto& c : cases) {
    chat_.IncomingChatText(c.name, "hi", 0);
    EXPECT_STREQ(chat_.GetChatEntryName(chat_.GetNumLines() - 1), c.shown) << c.name;
  }
  // A null name or a null text adds no line, so the count stays at the five cases above, the one
  // with the empty name included. Indexes outside 0 to 4 then give nullptr.
  chat_.IncomingChatText(nullptr, "x", 0);
  chat_.IncomingChatText("x", nullptr, 0);
  EXPECT_EQ(chat_.GetNumLines(), 5);
  EXPECT_EQ(chat_.GetChatEntryName(5), nullptr);
  EXPECT_EQ(chat_.GetChatEntryText(-1), nullptr);
}

// A received text longer than a line (39 characters) goes on in the lines
// below, broken after the last word that fits; a word longer than a line is
// cut, and a text goes on for four lines at most (a peer's endless text).
TEST_F(MpChatTest, AReceivedTextLongerThanALineIsWrappedAfterAWord) {
  // The second text breaks after exactly 39 characters, and the space at the break belongs to
  // neither line. The first breaks after 37, because "saved" would bring it to 43. Of the 200 x's,
  // four lines hold 156 and the other 44 are dropped.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Guest2 did not answer in time, so the saved game is not resumed.",
       {"Guest2 did not answer in time, so the", "saved game is not resumed."}},
      {"A player did not answer in time, so the saved game is not resumed.",
       {"A player did not answer in time, so the", "saved game is not resumed."}},
      {std::string(39, 'a'), {std::string(39, 'a')}},
      {std::string(39, 'a') + " b", {std::string(39, 'a'), "b"}},
      {std::string(50, 'c'), {std::string(39, 'c'), std::string(11, 'c')}},
      {std::string(200, 'x'), {std::string(39, 'x'), std::string(39, 'x'), std::string(39, 'x'), std::string(39, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The lines pile up over the cases, so each case counts from here. Together they make 13,
    // below the 21 the history holds; past that limit the difference would no longer show how many
    // lines were added.
    const int before = chat_.GetNumLines();
    chat_.IncomingChatText("*", c.text.c_str(), 0);
    ASSERT_EQ(chat_.GetNumLines() - before, static_cast<int>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); i++) {
      const int n = before + static_cast<int>(i);
      EXPECT_EQ(std::string(chat_.GetChatEntryText(n)), c.lines[i]);
      // The lines after the first go on under the same sender.
      if (i) {
        EXPECT_TRUE(chat_.GetLine(n)->same_sender);
      }
    }
  }
}

TEST_F(MpChatTest, HistoryHoldsTwentyOneLinesAndTheNextPushesOutTheOldest) {
  for (int i = 0; i < 21; i++) chat_.IncomingChatText("Bob", std::to_string(i).c_str(), 0);
  EXPECT_EQ(chat_.GetNumLines(), 21);
  EXPECT_STREQ(chat_.GetChatEntryText(0), "0");
  // The 22nd line shifts the others down by one index: "1" moves to index 0 and "21" lands at
  // index 20.
  chat_.IncomingChatText("Bob", "21", 0);
  EXPECT_EQ(chat_.GetNumLines(), 21);
  EXPECT_STREQ(chat_.GetChatEntryText(0), "1");
  EXPECT_STREQ(chat_.GetChatEntryText(20), "21");
  // The lines stay placed one gap apart, the entry line right below them.
  for (int i = 0; i <= 21; i++) EXPECT_FLOAT_EQ(chat_.GetLine(i)->y, i * chat_.GetLineGap()) << i;
}

TEST_F(MpChatTest, SameSenderSharesTheNameColumnAndAlternatesOnChange) {
  const char* senders[] = {"Bob", "Bob", "Carol", "Bob", "Bob"};
  for (const char* s : senders) chat_.IncomingChatText(s, "t", 0);
  // The alternate flag flips when the sender differs from the line before: Carol turns it to 1 and
  // Bob's return turns it back to 0. A repeated sender leaves it as it is and sets same_sender
  // instead.
  const struct {
    unsigned char same, alternate;
  } expected[] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(chat_.GetLine(i)->same_sender, expected[i].same) << i;
    EXPECT_EQ(chat_.GetLine(i)->alternate, expected[i].alternate) << i;
  }
}

TEST_F(MpChatTest, SpaceStartsTypingReturnSendsEscapeDiscards) {
  EXPECT_FALSE(KeyDown('a'));
  // The space bar opens the line as a key event. The same press also arrives as a character, which
  // is why the text typed next begins with a space.
  EXPECT_TRUE(KeyDown(' '));
  EXPECT_TRUE(chat_.IsTyping());
  Type(" hello");  // the leading space is never stored
  EXPECT_STREQ(chat_.GetEntryText(), "hello");
  KeyDown(MP_CHAT_KEY_DELETE);
  EXPECT_STREQ(chat_.GetEntryText(), "hell");
  Type("\x01\x1f");  // control characters are swallowed
  EXPECT_STREQ(chat_.GetEntryText(), "hell");
  KeyDown(MP_CHAT_KEY_RETURN);
  EXPECT_FALSE(chat_.IsTyping());
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].name, "Alice");
  EXPECT_EQ(sent_[0].text, "hell");
  ASSERT_EQ(chat_.GetNumLines(), 1);  // echoed as an own line
  EXPECT_EQ(chat_.GetLine(0)->own, 1);

  KeyDown(' ');
  Type("secret");
  // The key state is set by hand because the test calls ProcessInput_Desktop directly. The chat
  // has to clear it along with discarding the text, or the screen would act on the same Escape.
  eng_key_down[MP_CHAT_KEY_ESCAPE] = 1;
  KeyDown(MP_CHAT_KEY_ESCAPE);
  EXPECT_EQ(eng_key_down[MP_CHAT_KEY_ESCAPE], 0);  // the screen does not see it
  EXPECT_FALSE(chat_.IsTyping());
  EXPECT_STREQ(chat_.GetEntryText(), "");
  EXPECT_EQ(sent_.size(), 1u);

  // An empty line is never sent.
  KeyDown(' ');
  KeyDown(MP_CHAT_KEY_RETURN);
  EXPECT_EQ(sent_.size(), 1u);

  // IsOn holds half a second after typing stopped, when asked to.
  EXPECT_TRUE(chat_.IsOn(1));
  EXPECT_FALSE(chat_.IsOn(0));
  eng_main_current_time += 0.6;
  EXPECT_FALSE(chat_.IsOn(1));
}

TEST_F(MpChatTest, TypingPastThirtyNineWrapsAtTheLastSpaceOrRefuses) {
  KeyDown(' ');
  // After 39 characters the line ends in "lazy", and the 40th is the space behind it. The first 34
  // characters are sent, "lazy" moves to the fresh line, and the space and "dog" follow it there.
  Type("the quick brown fox jumps over the lazy dog");
  ASSERT_EQ(sent_.size(), 1u);
  // The 40th character finds 39 typed: the line is sent up to its last
  // space and the word after it starts the next line.
  EXPECT_EQ(sent_[0].text, "the quick brown fox jumps over the");
  EXPECT_STREQ(chat_.GetEntryText(), "lazy dog");

  // Escape drops "lazy dog" unsent, so the count of sent lines stays at 1 for the next part.
  KeyDown(MP_CHAT_KEY_ESCAPE);
  KeyDown(' ');
  // With no space to break at, the last 6 of the 45 characters are refused and nothing is sent.
  const std::string word(45, 'w');
  Type(word);
  EXPECT_EQ(std::string(chat_.GetEntryText()), std::string(39, 'w'));
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(MpChatTest, WithoutANameNothingIsTyped) {
  chat_.ClearPlayerName();
  EXPECT_FALSE(KeyDown(' '));
  // TurnOn is tried as well as the space bar, since both ways of opening the line depend on a name
  // being set.
  chat_.TurnOn();
  EXPECT_FALSE(chat_.IsTyping());
}

TEST_F(MpChatTest, LinesFadeAfterTwentyFiveSecondsOneAtATime) {
  chat_.IncomingChatText("Bob", "one", 0);
  eng_main_current_time += 1;
  chat_.IncomingChatText("Bob", "two", 0);
  eng_main_current_time = 100 + 24.9;
  chat_.Tick();
  EXPECT_FLOAT_EQ(chat_.GetLine(0)->alpha, 1);
  eng_main_current_time = 100 + 25.1;
  // "one" is now 25.1 seconds old and "two" 24.1. Each Tick takes 0.25 off the alpha of "one",
  // leaving 0.25 after three; the fourth brings it to zero and removes the line, while "two" is
  // still at full alpha.
  for (int i = 0; i < 3; i++) chat_.Tick();
  EXPECT_FLOAT_EQ(chat_.GetLine(0)->alpha, 0.25f);
  EXPECT_EQ(chat_.GetNumLines(), 2);
  chat_.Tick();
  EXPECT_EQ(chat_.GetNumLines(), 1);
  EXPECT_STREQ(chat_.GetChatEntryText(0), "two");
  EXPECT_FLOAT_EQ(chat_.GetLine(0)->alpha, 1);
}

TEST_F(MpChatTest, SizeAndAlphaTakeOnlyTheirRange) {
  // A refused value leaves the setting as it was, so the size factor still reads 1.0 afterwards.
  EXPECT_FALSE(chat_.SetSize(0));
  EXPECT_FALSE(chat_.SetAlpha(1.5f));
  EXPECT_FLOAT_EQ(chat_.GetSizeFactor(), 1.0f);
  EXPECT_TRUE(chat_.SetSize(1));
  EXPECT_FLOAT_EQ(chat_.GetSizeFactor(), 1.1f);
  EXPECT_FLOAT_EQ(chat_.GetLineGap(), 18 * 1.1f);
  EXPECT_TRUE(chat_.SetAlpha(0.5f));
  EXPECT_FLOAT_EQ(chat_.GetAlphaFactor(), 0.7f);
}

TEST(MpChatAttached, TheTableListsNamesOncePerSenderAndFollowsTheNewest) {
  // The root is declared before the chat and so destroyed after it: the chat holds on to the
  // root's font and window system.
  MWinTestRoot root;
  MWinButton* table = root.win->AddTabPanel("Chat", "MWIN_TEXBUT_DEFAULT", 10, 10, 300, 100);
  MWinButton* entry = root.win->AddButton("Entry", MWIN_BT_TEXT_EDIT, "MWIN_TEXBUT_DEFAULT", "", 10, 120, 300, 20);
  MWinButton* send = root.win->AddButton("Send", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT", "Send", 320, 120, 60, 20);
  ASSERT_TRUE(table && entry && send);
  MpChat chat(nullptr, &root.font, root.mwin, 0);
  chat.Setup("Alice", 0, 1);
  std::vector<Sent> sent;
  chat.SetSendTextCB(RecordSend, &sent, 1);
  chat.SetButtons(table, entry, send);
  auto* tp = static_cast<MWinTabPanel*>(table);
  // Rows 0 to 5 are Bob's and 6 to 11 Carol's. The name column is filled at rows 0 and 6 and left
  // empty where the sender repeats.
  for (int i = 0; i < 12; i++) chat.IncomingChatText(i < 6 ? "Bob" : "Carol", std::to_string(i).c_str(), 0);
  EXPECT_EQ(tp->GetNumRows(), 12);
  EXPECT_STREQ(tp->GetEntryString(0, 0), "Bob");
  EXPECT_STREQ(tp->GetEntryString(1, 0), "");
  EXPECT_STREQ(tp->GetEntryString(6, 0), "Carol");
  EXPECT_STREQ(tp->GetEntryString(11, 1), "11");
  EXPECT_EQ(tp->GetLastDisplayedRow(), 11);

  // The send button sends what the entry button holds.
  entry->TextEditSetText("hello all");
  MWinButtonCallbackInfo info{};
  // A key of -1 reports a change in the field without sending; the next test passes 1 to send.
  info.text_edit_key = -1;
  EXPECT_TRUE(chat.ButtonsCallback(entry, &info));
  EXPECT_TRUE(chat.ButtonsCallback(send, nullptr));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hello all");
  // The sent line joins the table as row 12, behind the twelve received ones.
  EXPECT_STREQ(tp->GetEntryString(12, 1), "hello all");
  EXPECT_FALSE(chat.ButtonsCallback(table, nullptr));
}

// Keys typed into the entry field while it is edited, each reported to the
// chat box: the first one opens the chat's line, which must not move the
// field's cursor away from the end of what was typed.
TEST(MpChatAttached, KeysTypedInTheEntryFieldStayInOrderAndReturnSendsThem) {
  MWinTestRoot root;
  MWinButton* table = root.win->AddTabPanel("Chat", "MWIN_TEXBUT_DEFAULT", 10, 10, 300, 100);
  MWinButton* entry = root.win->AddButton("Entry", MWIN_BT_TEXT_EDIT, "MWIN_TEXBUT_DEFAULT", "", 10, 120, 300, 20);
  ASSERT_TRUE(table && entry);
  MpChat chat(nullptr, &root.font, root.mwin, 0);
  chat.Setup("Alice", 0, 1);
  std::vector<Sent> sent;
  chat.SetSendTextCB(RecordSend, &sent, 0);
  // The chat takes a null send button; the line is then sent from the entry field itself.
  chat.SetButtons(table, entry, nullptr);
  ASSERT_TRUE(entry->TextEditTurnOnEditing(1));
  MWinButtonCallbackInfo info{};
  for (char c : std::string("hello all")) {
    // The field takes the character first and the chat is told afterwards, once per key, so a
    // cursor moved by the chat would put the next character in the wrong place.
    entry->TextEditHandleKeyDownUChar(static_cast<unsigned char>(c));
    info.text_edit_key = -1;
    chat.ButtonsCallback(entry, &info);
  }
  EXPECT_STREQ(entry->TextEditGetText(), "hello all");
  // The cursor stands behind the ninth and last character of "hello all".
  EXPECT_EQ(entry->TextEditGetCursor(), 9);
  info.text_edit_key = 1;
  chat.ButtonsCallback(entry, &info);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hello all");
  EXPECT_STREQ(entry->TextEditGetText(), "") << "a fresh line";
}

}  // namespace
