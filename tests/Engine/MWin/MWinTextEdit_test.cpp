// The text edit kind: type filters, lengths, ending, bounded copies into the
// caller's buffer, the clipboard keys and a callback deleting its own edit.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngTestFiles.h"
#include "MWinGroup.h"
#include "MWinTestRoot.h"
#include "Various.h"

namespace {

std::vector<int> keys;
void RecordKey(MWin*, MWinButtonCallbackInfo* info, int, int) { keys.push_back(info->text_edit_key); }

class MWinTextEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys.clear();
    DebugClearLog(0);
  }
  MWinButton* Edit(int max) {
    MWinButton* e = root_.win->AddButton("Edit", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 20, 300, 24,
                                         RecordKey, 0, 0);
    e->SetFont("Main");
    if (max > 0) e->TextEditSetLength(max);
    return e;
  }
  void StartEditing(MWinButton* e) {
    root_.MoveTo(e);
    root_.Click();
    ASSERT_TRUE(e->IsTextBeingEdited());
  }
  MWinTestRoot root_;
};

TEST_F(MWinTextEditTest, TypeFiltersAndMaximumLength) {
  struct Row {
    MWinButtonTextEditType type;
    int max;
    const char* typed;
    const char* result;
  };
  const Row rows[] = {
      {MWIN_TEXT_EDIT_NUMBER, 20, "-12.5", "-12.5"},
      {MWIN_TEXT_EDIT_NUMBER, 20, "1-2", "12"},        // "-" only into an empty text
      {MWIN_TEXT_EDIT_NUMBER, 20, "1.2.3", "1.23"},    // one "."
      {MWIN_TEXT_EDIT_NUMBER, 20, "4a5 x", "45"},
      {MWIN_TEXT_EDIT_IP_ADDRESS, 20, "192.168.0.1", "192.168.0.1"},
      {MWIN_TEXT_EDIT_IP_ADDRESS, 20, ".1..2", "1.2"},  // no leading ".", no ".."
      {MWIN_TEXT_EDIT_IP_ADDRESS, 20, "1234.5", "123.5"},  // at most three digits a group
      {MWIN_TEXT_EDIT_EMAIL, 20, "a b@c.org", "ab@c.org"},
      {MWIN_TEXT_EDIT_TEXT, 5, "abcdefg", "abcde"},
      // Letters whose codes are also the codes of F1..F12, Home and End.
      {MWIN_TEXT_EDIT_TEXT, 20, "Zo\xeb Jos\xe9 \xe8\xf3\xfa\xfb", "Zo\xeb Jos\xe9 \xe8\xf3\xfa\xfb"},
  };
  for (const Row& r : rows) {
    root_.win->RemoveAllButtons();
    MWinButton* e = Edit(r.max);
    e->TextEditSetType(r.type);
    StartEditing(e);
    root_.Type(r.typed);
    EXPECT_STREQ(e->TextEditGetText(), r.result) << r.typed;
    root_.Key(MWIN_KEY_RETURN);
    EXPECT_FALSE(e->IsTextBeingEdited());
    EXPECT_STREQ(e->TextEditGetText(), r.result) << r.typed;
  }
  // A function key arrives as a character too, while it is down: not a letter.
  root_.win->RemoveAllButtons();
  MWinButton* keys_edit = Edit(20);
  StartEditing(keys_edit);
  root_.Hold(MWIN_KEY_F1 + 1, 1);  // F2, code 233
  root_.Char(233);
  root_.Hold(MWIN_KEY_F1 + 1, 0);
  root_.Char(233);
  EXPECT_STREQ(keys_edit->TextEditGetText(), "\xe9");
  // -12.5 reads as the number -12.
  root_.win->RemoveAllButtons();
  MWinButton* e = Edit(20);
  e->TextEditSetType(MWIN_TEXT_EDIT_NUMBER);
  e->TextEditSetText("-12.5");
  EXPECT_EQ(e->TextEditGetNumber(), -12);
}

TEST_F(MWinTextEditTest, EditingKeysAndEndingReportConfirmation) {
  MWinButton* e = Edit(20);
  e->TextEditSetText("cat");
  StartEditing(e);
  EXPECT_EQ(e->TextEditGetCursor(), 3) << "the cursor starts at the end";
  root_.Key(MWIN_KEY_LEFT);
  root_.Char('r');
  root_.Key(MWIN_KEY_HOME);
  root_.Key(MWIN_KEY_DELETE_FORWARD);
  root_.Key(MWIN_KEY_END);
  root_.Key(MWIN_KEY_DELETE);
  EXPECT_STREQ(e->TextEditGetText(), "ar");
  root_.Key(MWIN_KEY_ESCAPE);
  // Escape ends the edit too (it keeps the text); the callback tells it apart.
  EXPECT_STREQ(e->GetTextP(), "ar");
  EXPECT_EQ(keys, std::vector<int>{0});
  StartEditing(e);
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_EQ(keys, (std::vector<int>{0, 1}));
  // A text longer than the maximum is not edited: editing starts empty.
  e->TextEditSetLength(3);
  e->SetText("toolong");
  StartEditing(e);
  EXPECT_STREQ(e->TextEditGetText(), "");
}

TEST_F(MWinTextEditTest, RegisteredBufferIsWrittenWithinItsSizeWhateverLengthIsSetLater) {
  char buf[6] = "ab";
  MWinButton* e = Edit(0);
  ASSERT_EQ(e->TextEditRegisterStringVariable(buf, sizeof(buf)), 1);
  EXPECT_EQ(e->TextEditGetMaxLength(), 5);
  e->TextEditSetLength(100);  // raised after registering
  StartEditing(e);
  root_.Type("cdefghijklmnop");
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_STREQ(buf, "abcde");
  char small[4];
  EXPECT_EQ(e->TextEditGetText2(small, sizeof(small)), 0);
  EXPECT_STREQ(small, "");
  char big[128];
  EXPECT_EQ(e->TextEditGetText2(big, sizeof(big)), 1);
  EXPECT_STREQ(big, "abcdefghijklmnop");

  int number = 42;
  MWinButton* n = root_.win->AddButton("N", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 60, 100, 24);
  ASSERT_EQ(n->TextEditRegisterIntVariable(&number, 6), 1);
  EXPECT_STREQ(n->GetTextP(), "42");
  StartEditing(n);
  root_.Key(MWIN_KEY_DELETE);
  root_.Type("7");
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_EQ(number, 47);
}

TEST_F(MWinTextEditTest, TabIntoAnEditStartsEditingAtTheEnd) {
  MWinButton* a = Edit(20);
  MWinButton* b = root_.win->AddButton("B", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "hello", 20, 60, 300, 24);
  b->TextEditSetLength(20);
  b->TextEditSetText("hello");
  StartEditing(a);
  root_.Key(MWIN_KEY_TAB);
  EXPECT_FALSE(a->IsTextBeingEdited());
  ASSERT_TRUE(b->IsTextBeingEdited());
  EXPECT_EQ(b->TextEditGetCursor(), 5);
  root_.Type("!");
  EXPECT_STREQ(b->TextEditGetText(), "hello!");
}

TEST_F(MWinTextEditTest, LengthNeverSetIgnoresClicksAndKeys) {
  MWinButton* e = root_.win->AddButton("E", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 20, 200, 24);
  EXPECT_FALSE(e->IsReady());
  root_.MoveTo(e);
  root_.Click();
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_FALSE(e->IsTextBeingEdited());
  e->TextEditSetLength(600);
  EXPECT_TRUE(LogContains("Length too long: 600"));
  EXPECT_EQ(e->TextEditGetMaxLength(), 511);
}

TEST_F(MWinTextEditTest, CtrlVPastesFilteredLettersFromTheSystemClipboardAndHiddenLettersAreNeverCopied) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  MWinButton* e = Edit(6);
  e->TextEditSetType(MWIN_TEXT_EDIT_NUMBER);
  e->TextEditSetText("12");
  StartEditing(e);
  root_.Key(MWIN_KEY_LEFT);
  ASSERT_TRUE(VariousCopyClipboardFromString("3x4.5.6789"));
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Hold(MWIN_KEY_CONTROL, 1);
  root_.Char('V');  // Ctrl+letter arrives as the capital
  // Five places follow the cursor: "3x4.5" is read and filtered letter by letter.
  EXPECT_STREQ(e->TextEditGetText(), "134.52");
  EXPECT_FALSE(MWinSeamIsKeyDown(MWIN_KEY_COMMAND)) << "pasted letters are not commands";

  // Ctrl+C copies a visible text, but never hidden letters.
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Char('C');
  root_.Hold(MWIN_KEY_COMMAND, 0);
  root_.Hold(MWIN_KEY_CONTROL, 0);
  char out[32];
  ASSERT_TRUE(VariousPasteClipboardToString(out, sizeof(out)));
  EXPECT_STREQ(out, "134.52");
  root_.Key(MWIN_KEY_RETURN);
  MWinButton* pw = root_.win->AddButton("Pw", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 80, 200, 24);
  pw->TextEditSetLength(20);
  pw->TextEditHideLetters();
  StartEditing(pw);
  root_.Type("secret");
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Char('C');
  root_.Hold(MWIN_KEY_COMMAND, 0);
  ASSERT_TRUE(VariousPasteClipboardToString(out, sizeof(out)));
  EXPECT_STREQ(out, "134.52");
  root_.Key(MWIN_KEY_RETURN);

  // A paste longer than the room left inserts what fits, at the cursor.
  MWinButton* room = root_.win->AddButton("Room", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 160, 200, 24);
  room->TextEditSetLength(10);
  room->TextEditSetText("Annie");
  StartEditing(room);
  root_.Key(MWIN_KEY_LEFT);
  root_.Key(MWIN_KEY_LEFT);
  ASSERT_TRUE(VariousCopyClipboardFromString("0123456789"));
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Hold(MWIN_KEY_CONTROL, 1);
  root_.Char('V');
  EXPECT_STREQ(room->TextEditGetText(), "Ann01234ie");
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Hold(MWIN_KEY_CONTROL, 1);
  root_.Char('V');
  EXPECT_STREQ(room->TextEditGetText(), "Ann01234ie") << "a full field takes nothing";
  root_.Key(MWIN_KEY_RETURN);

  // Pasted letters are letters, whatever key codes they share.
  MWinButton* name = root_.win->AddButton("Name", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 120, 200, 24);
  name->TextEditSetLength(20);
  StartEditing(name);
  ASSERT_TRUE(VariousCopyClipboardFromString("Zo\xeb & Jos\xe9"));
  root_.Hold(MWIN_KEY_COMMAND, 1);
  root_.Hold(MWIN_KEY_CONTROL, 1);
  root_.Char('V');
  EXPECT_STREQ(name->TextEditGetText(), "Zo\xeb & Jos\xe9");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<std::string> pressed;
void RecordPress(MWin*, MWinButtonCallbackInfo* info, int, int) { pressed.push_back(info->button_id); }

// After typing, one click presses the button clicked, in the edit's window or
// in another; Return ends the edit confirmed and submits the window's default
// button on the next tick, once (also where the edit's own callback already
// queued it, as the text popup does).
TEST_F(MWinTextEditTest, OneClickAfterTypingPressesTheButtonAndReturnSubmitsTheDefault) {
  pressed.clear();
  MWinButton* e = Edit(20);
  MWinButton* ok = root_.win->AddButton("OK", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "OK", 20, 200, 80, 24, RecordPress, 0, 0);
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 400, 300, 200, 100);
  MWinWindow* other = root_.coll->AddWindow("Other", &info);
  MWinButton* send = other->AddButton("Send", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "Send", 20, 20, 80, 24, RecordPress, 0, 0);
  for (MWinButton* target : {ok, send}) {
    StartEditing(e);
    root_.Type("Zo\xeb");
    root_.MoveTo(target);
    root_.Click();
    EXPECT_FALSE(e->IsTextBeingEdited()) << target->GetID();
    EXPECT_EQ(pressed, std::vector<std::string>{target->GetID()});
    pressed.clear();
    e->TextEditSetText("");
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 0})) << "a click elsewhere ends the edit unconfirmed";

  // Return: without a default button it only ends the edit.
  StartEditing(e);
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_EQ(root_.mwin->GetNumQueuedMessages(), 0);
  root_.win->SetDefaultButton(ok);
  StartEditing(e);
  root_.Type("Jos\xe9");
  keys.clear();
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_EQ(keys, std::vector<int>{1});
  EXPECT_TRUE(pressed.empty());
  root_.Tick();
  EXPECT_EQ(pressed, std::vector<std::string>{"OK"});
  EXPECT_STREQ(e->TextEditGetText(), "Jos\xe9");

  // The text popup's OK is its default button and its edit queues it too.
  char buffer[32] = "";
  ASSERT_TRUE(root_.mwin->PopupGetText(nullptr, "Enter name:", buffer, 20, nullptr, nullptr));
  root_.Type("Ann");
  DebugClearLog(0);
  root_.Key(MWIN_KEY_RETURN);
  EXPECT_EQ(root_.mwin->GetNumQueuedMessages(), 1);
  EXPECT_FALSE(LogContains("Queue not empty"));
  root_.Tick();
  EXPECT_FALSE(root_.mwin->PopupIsOn());
  EXPECT_STREQ(buffer, "Ann");
}

// A form of three fields whose later fields are enabled only once the field
// before holds text (as the account forms are), and its default button once
// all three do: the callback of an edit's end does it, as the forms' do.
MWinButton* form_fields[3];
MWinButton* form_send = nullptr;
void EnableByContents(MWin*, MWinButtonCallbackInfo*, int, int) {
  for (int i = 1; i < 3; i++) MWinEnableButton(form_fields[i], form_fields[i - 1]->TextEditGetText()[0] != 0);
  MWinEnableButton(form_send, form_fields[2]->TextEditGetText()[0] != 0);
}

class MWinFormTest : public MWinTextEditTest {
 protected:
  void SetUp() override {
    MWinTextEditTest::SetUp();
    pressed.clear();
    for (int i = 0; i < 3; i++) {
      const std::string id = "F" + std::to_string(i);
      form_fields[i] = root_.win->AddButton(id.c_str(), MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20,
                                            20 + 40 * static_cast<float>(i), 300, 24, EnableByContents, 0, 0);
      form_fields[i]->SetFont("Main");
      form_fields[i]->TextEditSetLength(20);
    }
    form_send = root_.win->AddButton("Send", MWIN_BT_PUSH, MWIN_TEXBUT_DEFAULT, "Send", 20, 200, 80, 24, RecordPress,
                                     0, 0);
    root_.win->SetDefaultButton(form_send);
    EnableByContents(nullptr, nullptr, 0, 0);
  }
};

// Return in a field: while the form cannot be sent the cursor goes on to its
// next enabled field (the one it just enabled), and once it can the form is
// sent. A click on a field enabled by the end of the edit before it is not
// lost: the cursor goes there and takes the keys.
TEST_F(MWinFormTest, ReturnGoesOnUntilTheFormCanBeSentAndAClickReachesAFieldJustEnabled) {
  StartEditing(form_fields[0]);
  root_.Type("ann");
  root_.Key(MWIN_KEY_RETURN);
  ASSERT_TRUE(form_fields[1]->IsTextBeingEdited()) << "Return went on to the next field";
  root_.Type("bob");
  // A click on the third field, enabled only when the second field's edit ends.
  ASSERT_FALSE(form_fields[2]->IsEnabled());
  root_.MoveTo(form_fields[2]);
  root_.Click();
  ASSERT_TRUE(form_fields[2]->IsTextBeingEdited()) << "the click on the field just enabled was lost";
  EXPECT_STREQ(form_fields[1]->TextEditGetText(), "bob");
  root_.Type("cid");
  EXPECT_STREQ(form_fields[2]->TextEditGetText(), "cid");
  EXPECT_TRUE(pressed.empty());
  root_.Key(MWIN_KEY_RETURN);
  root_.Tick();
  EXPECT_EQ(pressed, std::vector<std::string>{"Send"}) << "Return in the last field sends the form";
  EXPECT_FALSE(form_fields[2]->IsTextBeingEdited());
}

// A click that starts the editing puts the cursor where it fell, as a click
// during the editing does (every letter of the metrics font is 10 wide).
TEST_F(MWinTextEditTest, AClickPutsTheCursorWhereItFalls) {
  MWinButton* e = Edit(20);
  e->TextEditSetText("abcdef");
  const Dimension* a = e->GetActualArea();
  root_.MoveTo(a->x + 2 + 25, a->y + a->height / 2);
  root_.Click();
  ASSERT_TRUE(e->IsTextBeingEdited());
  const int started_at = e->TextEditGetCursor();
  EXPECT_GT(started_at, 0);
  EXPECT_LT(started_at, 6) << "not at the end";
  root_.Type("X");
  EXPECT_EQ(std::string(e->TextEditGetText()).find('X'), static_cast<size_t>(started_at));
  // Past the text's end: at the end.
  root_.Key(MWIN_KEY_RETURN);
  root_.MoveTo(a->x + a->width - 5, a->y + a->height / 2);
  root_.Click();
  ASSERT_TRUE(e->IsTextBeingEdited());
  EXPECT_EQ(e->TextEditGetCursor(), 7);
}

void DeleteSelf(MWin*, MWinButtonCallbackInfo* info, int, int) {
  keys.push_back(info->text_edit_key);
  info->button->GetWindow()->RemoveButton(info->button);
}

TEST_F(MWinTextEditTest, CallbackMayDeleteItsOwnEdit) {
  for (int key : {MWIN_KEY_RETURN, MWIN_KEY_ESCAPE}) {
    keys.clear();
    MWinButton* e =
        root_.win->AddButton("E", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 20, 200, 24, DeleteSelf, 0, 0);
    e->TextEditSetLength(10);
    e->TextEditCallCallbackForEachKeyPress();
    StartEditing(e);
    root_.Key(key);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(root_.win->GetButtonFromID("E", 0), nullptr);
  }
  // The per-key callback deleting the edit while a letter is typed.
  MWinButton* e =
      root_.win->AddButton("E", MWIN_BT_TEXT_EDIT, MWIN_TEXBUT_DEFAULT, "", 20, 20, 200, 24, DeleteSelf, 0, 0);
  e->TextEditSetLength(10);
  e->TextEditCallCallbackForEachKeyPress();
  StartEditing(e);
  keys.clear();
  root_.Char('a');
  EXPECT_EQ(keys, std::vector<int>{-1});
  EXPECT_EQ(root_.win->GetButtonFromID("E", 0), nullptr);
  root_.Char('b');
}

}  // namespace
