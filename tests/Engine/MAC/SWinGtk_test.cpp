// The native dialog windows on GTK under the test's display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngMisc.h"
#include "EngProgram.h"
#include "SWinGtk_MAC.h"

namespace {

// The address of this list is the owner handed to each dialog, so OnClick can check that the owner
// comes back unchanged. Tests share the list, so one that counts clicks has to clear it first.
std::vector<int> clicked;
void OnClick(void* owner, int index) {
  EXPECT_EQ(owner, &clicked);
  clicked.push_back(index);
}

TEST(SWinGtk, DialogWithControlsReportsClicksByIndex) {
  ASSERT_TRUE(SWinGtkInit());
  SWinGtkDialog* dialog = SWinGtkCreateDialog("Version check", 0, 0, OnClick, &clicked);
  ASSERT_NE(dialog, nullptr);
  int w = 0, h = 0;
  SWinGtkGetSize(dialog, &w, &h);
  EXPECT_EQ(w, 200) << "a size that is not positive gives 200 x 200";
  EXPECT_EQ(h, 200);

  EXPECT_EQ(SWinGtkAddControl(dialog, 0, SWIN_GTK_STATIC_TEXT, 10, 10, 180, 40, "Checking..."), 1);
  // The caller picks the index: a refused control leaves a gap at 1 and the next ones still answer
  // to 2 and 3.
  EXPECT_EQ(SWinGtkAddControl(dialog, 1, 4, 10, 60, 180, 20, "list"), 0) << "kinds without a control";
  EXPECT_EQ(SWinGtkAddControl(dialog, 2, SWIN_GTK_PUSH_BUTTON, 10, 150, 80, 30, "Ok"), 1);
  EXPECT_EQ(SWinGtkAddControl(dialog, 3, SWIN_GTK_EDIT_TEXT, 10, 100, 180, 30, "12345678901234567890"), 1);
  EXPECT_EQ(SWinGtkProcessMessages(dialog), 1);

  clicked.clear();
  // The click reaches OnClick before this call returns, with no message processing in between.
  EXPECT_EQ(SWinGtkClickControl(dialog, 2), 1);
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(SWinGtkClickControl(dialog, 0), 0) << "a text is not a button";

  char text[10];
  // Ten bytes hold nine characters and the terminator, so the 20 digits come back cut to
  // 123456789, and the call still answers 1.
  ASSERT_EQ(SWinGtkGetControlText(dialog, 3, text, sizeof(text)), 1);
  EXPECT_STREQ(text, "123456789");
  // Engine text is Latin-1 on both sides of the seam.
  ASSERT_EQ(SWinGtkSetControlText(dialog, 0, "Caf\xe9"), 1);
  char label[32];
  ASSERT_EQ(SWinGtkGetControlText(dialog, 0, label, sizeof(label)), 1);
  EXPECT_STREQ(label, "Caf\xe9");
  EXPECT_EQ(SWinGtkSetControlText(dialog, 2, "x"), 0);
  EXPECT_EQ(SWinGtkSetControlTextAlign(dialog, 0, SWIN_GTK_ALIGN_LEFT), 1);
  EXPECT_EQ(SWinGtkGetControlText(dialog, 7, label, sizeof(label)), 0);

  // Quitting only makes message processing answer 0; the dialog still has to be destroyed.
  SWinGtkQuit(dialog);
  EXPECT_EQ(SWinGtkProcessMessages(dialog), 0);
  SWinGtkDestroy(dialog);
}

TEST(SWinGtk, TallTextFieldKeepsItsLines) {
  ASSERT_TRUE(SWinGtkInit());
  SWinGtkDialog* dialog = SWinGtkCreateDialog("Answer", 640, 420, OnClick, &clicked);
  ASSERT_NE(dialog, nullptr);
  // A server's reply of several lines is shown whole, wrapped, and scrolls.
  ASSERT_EQ(SWinGtkAddControl(dialog, 0, SWIN_GTK_EDIT_TEXT, 20, 20, 600, 320, "First line.\nSecond line."), 1);
  EXPECT_EQ(SWinGtkSetControlTextAlign(dialog, 0, SWIN_GTK_ALIGN_LEFT), 1);
  EXPECT_EQ(SWinGtkProcessMessages(dialog), 1);
  char text[64];
  ASSERT_EQ(SWinGtkGetControlText(dialog, 0, text, sizeof(text)), 1);
  EXPECT_STREQ(text, "First line.\nSecond line.");
  ASSERT_EQ(SWinGtkSetControlText(dialog, 0, "Version 3 is out of date.\n\nCaf\xe9"), 1);
  ASSERT_EQ(SWinGtkGetControlText(dialog, 0, text, sizeof(text)), 1);
  EXPECT_STREQ(text, "Version 3 is out of date.\n\nCaf\xe9");
  SWinGtkDestroy(dialog);
}

// What the player would see of an alert, and the button a timer presses on it.
struct SeenAlert {
  bool press_first = true;
  bool answered = false;
  std::string title, text;
};

// Runs as a timer inside the alert's own loop, because the alert blocks the test until it is
// answered. It keeps firing until a visible message dialog turns up, then removes itself so that
// it does not touch the test's SeenAlert again.
gboolean AnswerAlert(gpointer data) {
  SeenAlert* seen = static_cast<SeenAlert*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !seen->answered; w = w->next) {
    if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    seen->title = gtk_window_get_title(GTK_WINDOW(w->data));
    gchar* text = nullptr;
    g_object_get(w->data, "secondary-text", &text, nullptr);
    seen->text = text ? text : "";
    // g_object_get hands out a copy of the text, which the caller frees.
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(w->data), seen->press_first ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    seen->answered = true;
  }
  // The list belongs to the caller but the windows in it do not, so only the list is freed.
  g_list_free(windows);
  return seen->answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The native alert is a GTK dialog (nothing outside the install), the one the
// platform's modal popup shows; it answers which button was pressed, and a
// stop signal closes it as a close would.
TEST(SWinGtk, AlertShowsItsTextsAndAnswersItsButtons) {
  ASSERT_TRUE(SWinGtkInit());
  SeenAlert seen;
  // Armed before the alert opens: nothing after the blocking call could press its button.
  g_timeout_add(20, AnswerAlert, &seen);
  EngMisc_ShowNativePopup_MAC(3, "Game Not Saved", "Your game could not be saved (No space left on device).");
  EXPECT_TRUE(seen.answered);
  EXPECT_EQ(seen.title, "Game Not Saved");
  EXPECT_EQ(seen.text, "Your game could not be saved (No space left on device).");

  // With answered still true the next timer would remove itself without looking for a dialog, and
  // the alert would wait for ever.
  seen = SeenAlert();
  seen.press_first = false;
  g_timeout_add(20, AnswerAlert, &seen);
  EXPECT_EQ(EngMisc_ShowNativeOkCancelPopup_MAC(2, "Caf\xe9", "Leave?", "Leave", "Stay"), 0);
  EXPECT_EQ(seen.title, "Caf\xc3\xa9") << "Latin-1 engine text reaches GTK as UTF-8";
  seen = SeenAlert();
  g_timeout_add(20, AnswerAlert, &seen);
  EXPECT_EQ(SWinGtkShowAlert(1, "T", "Go?", "Go", "Stay"), 1);

  // The handlers must be in place before the raise, or SIGTERM would end the test program.
  EngMainInstallSignalHandlers();
  raise(SIGTERM);
  // No timer answers this alert; the stop request made before it opened closes it, which counts as
  // 0.
  EXPECT_EQ(SWinGtkShowAlert(2, "Stopping", "Ended by the signal.", nullptr, nullptr), 0);
  EngMainClearStopRequest();
  // With the default actions back, both signals can end the test program again.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

}  // namespace
