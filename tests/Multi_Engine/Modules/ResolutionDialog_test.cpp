// The start-up window and its agreement, opened from the shipped interface
// file under the test's display and driven as a player would: the agreement
// accepted or refused, a display mode, rate and qualities chosen, and the
// result read back from the start-up record and its file. Screenshots of both
// windows go to build/screenshots (startup_agreement.png, startup_window.png).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngDisplayModes.h"
#include "EngResDialog_MAC.h"
#include "ModulesTestFolder.h"
#include "Resolution.h"
#include "ResolutionDialog.h"

namespace {

// One size has three rates, one has two and one has a single rate, so the tests can see the rate
// list both with and without a choice.
std::vector<EngResDisplayMode> display_modes = {
    {800, 600, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 85}, {1024, 768, 32, 60},
    {1024, 768, 32, 75}, {1280, 1024, 32, 60}};

// Here n is both the write index and the result, so modes beyond max are dropped and the count
// returned stays within the caller's array.
int GetModes(EngResDisplayMode* modes, int max) {
  int n = 0;
  for (const auto& m : display_modes) {
    if (n < max) modes[n++] = m;
  }
  return n;
}
char GetCurrent(EngResDisplayMode* mode) {
  *mode = {1280, 1024, 32, 60};
  return 1;
}
// The offered mode nearest in size, at the wanted rate when it has it.
char GetBest(int width, int height, int bit_depth, int rate, EngResDisplayMode* mode) {
  const EngResDisplayMode* best = nullptr;
  int best_cost = 0;
  for (const auto& m : display_modes) {
    // Size differences add up in pixels, a wrong depth costs 10 per bit and a wrong rate only 1,
    // so the rate merely decides between modes of equal size. For 1000 x 700 x 32 at 75 Hz, 1024 x
    // 768 costs 24 + 68 = 92 at 75 Hz and 93 at 60 Hz, while 800 x 600 at 75 Hz costs 300.
    int cost = abs(m.width - width) + abs(m.height - height) + 10 * abs(m.bit_depth - bit_depth) +
               (m.refresh_rate == rate ? 0 : 1);
    // The strict comparison keeps the earlier entry on a tie.
    if (!best || cost < best_cost) {
      best = &m;
      best_cost = cost;
    }
  }
  *mode = *best;
  return 1;
}
const EngResModesDisplay injected = {GetModes, GetCurrent, GetBest};

// Link types other than the home page get null, and the first test expects the forums button to be
// hidden for that reason.
const char* HomePage(ResolutionLinkType type) {
  return type == RESOLUTION_LINK_HOME_PAGE ? "https://www.fernhollow.example/hearts" : nullptr;
}

// The builder keeps ownership of the widget, so callers must not unref it. An unknown id gives
// null.
GtkWidget* W(void* builder, const char* id) {
  return GTK_WIDGET(gtk_builder_get_object(static_cast<GtkBuilder*>(builder), id));
}

std::string ActiveText(GtkWidget* combo) {
  // GTK returns a newly allocated string, or null when nothing is selected; null becomes an empty
  // string here.
  gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

// Compares the text in column 0 row by row and frees each copy before leaving. The -1 for a
// missing text would clear the selection if it were passed on to gtk_combo_box_set_active.
int IndexOf(GtkWidget* combo, const std::string& text) {
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  int i = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter), i++) {
    gchar* t = nullptr;
    gtk_tree_model_get(model, &iter, 0, &t, -1);
    bool same = t && text == t;
    g_free(t);
    if (same) return i;
  }
  return -1;
}

// The window must already be realized, otherwise it has no GdkWindow and the first assertion
// fails. That assertion leaves only this helper, so the calling script still goes on to press its
// button. The result of mkdir is ignored because the folder may exist from an earlier run.
void Screenshot(GtkWidget* window, const char* name) {
  std::string dir = TestResourceDir() + "/../../screenshots";
  mkdir(dir.c_str(), 0755);
  GdkWindow* w = gtk_widget_get_window(window);
  ASSERT_NE(w, nullptr);
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_TRUE(gdk_pixbuf_save(pixbuf, (dir + "/" + name).c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
}

// What a scripted player does in each window; every call is one tick.
struct Script {
  char agree = 1;
  int license_ticks = 0;
  int window_ticks = 0;
  std::vector<std::string> seen;  // window ids in the order they appeared
  std::string license_text;
  // Returns 1 to be called again and 0 when its work is done. The first call gets tick 1, because
  // Drive raises the counter before calling.
  std::function<char(void* builder, int tick)> window_step;
};

// Called with the window that is currently up; data is the fixture's Script. The agreement is
// handled here the same way for every test, while the start-up window is left to the test's own
// window_step.
char Drive(void* builder, const char* window_id, void* data) {
  Script* s = static_cast<Script*>(data);
  // Repeated ticks of one window add a single entry, so seen holds the sequence of windows and not
  // the number of ticks.
  if (s->seen.empty() || s->seen.back() != window_id) s->seen.push_back(window_id);
  if (strcmp(window_id, "LicenseDialog") == 0) {
    // Ticks 1 to 3 only wait; the fourth reads the text and answers.
    if (++s->license_ticks < 4) return 1;  // let it draw
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W(builder, "licenseTextView")));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gchar* text = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
    s->license_text = text;
    g_free(text);
    // Taken before the click, since the answer ends the agreement window.
    if (s->agree) Screenshot(W(builder, "LicenseDialog"), "startup_agreement.png");
    gtk_button_clicked(GTK_BUTTON(W(builder, s->agree ? "licenseAgreeButton" : "licenseDeclineButton")));
    return 0;
  }
  // A test that lets the start-up window open must set window_step, because calling an empty
  // std::function throws.
  return s->window_step(builder, ++s->window_ticks);
}

class ResolutionDialogTest : public ModulesDataFolderTest {
 protected:
  void SetUp() override {
    ModulesDataFolderTest::SetUp();
    if (!gtk_init_check(nullptr, nullptr)) GTK_SKIP();
    // The old folder is stored before the change; TearDown takes a non-empty cwd_ as the sign that
    // there is one to return to.
    ASSERT_TRUE(getcwd(cwd_, sizeof(cwd_)) != nullptr);
    ASSERT_EQ(chdir(TestResourceDir().c_str()), 0);  // the program runs inside its resource folder
    static const char kFlags[5] = {0, 0, 1, 1, 1};
    static const char* const kNames[5] = {"Startup_WindowTitle", "Startup_AgreementTitle", "Agreement.txt",
                                          "Resolution", "ResolutionTitle.png"};
    // Replaces the base fixture's setup, which has no link callback and names another title
    // picture.
    ResolutionSetupModule(7, 0, 2.832f, 2.7f, HomePage, kFlags, kNames);
    // With the injected modes the lists have the same contents on whatever machine runs the test.
    EngResModesSetDisplay(&injected);
    // Acceptance is remembered outside the fixture, so it is cleared before and after each test;
    // otherwise an earlier acceptance could hide the agreement from the next one.
    ResolutionResetLicenseAccepted();
    EngResDialogSetDriver_MAC(Drive, &script_);
  }
  void TearDown() override {
    // The driver holds a pointer to script_, which dies with the fixture, so it has to be removed
    // here.
    EngResDialogSetDriver_MAC(nullptr, nullptr);
    EngResModesSetDisplay(nullptr);
    ResolutionResetLicenseAccepted();
    if (cwd_[0]) {
      EXPECT_EQ(chdir(cwd_), 0);
    }
    ModulesDataFolderTest::TearDown();
  }
  void GTK_SKIP() { GTEST_SKIP() << "no display"; }

  char cwd_[1024] = {0};
  Script script_;
};

TEST_F(ResolutionDialogTest, FirstStartAgreementAcceptedModeChosenAndSaved) {
  std::vector<std::string> modes, rates;
  std::string aa_entry, title;
  // Both start as the opposite of what is expected, so a script that never reaches its reading
  // step fails the test.
  bool home_shown = false, forums_shown = true;
  script_.window_step = [&](void* b, int tick) -> char {
    if (tick == 1) {
      GtkWidget* list = W(b, "modeListPopupButton");
      for (const char* m : {"800 x 600 x 32", "1024 x 768 x 32", "1280 x 1024 x 32"})
        if (IndexOf(list, m) >= 0) modes.push_back(m);
      // The size is chosen one tick before the rate because the rates on offer depend on it: 800 x
      // 600 has 60, 75 and 85 Hz.
      gtk_combo_box_set_active(GTK_COMBO_BOX(list), IndexOf(list, "800 x 600 x 32"));
      return 1;
    }
    if (tick == 2) {
      GtkWidget* freq = W(b, "freqListPopupButton");
      for (const char* r : {"60 Hz", "75 Hz", "85 Hz"})
        if (IndexOf(freq, r) >= 0) rates.push_back(r);
      gtk_combo_box_set_active(GTK_COMBO_BOX(freq), IndexOf(freq, "85 Hz"));
      // These are list positions, not values. Position 2 of the antialiasing list becomes 4 in the
      // record, while for the card, table and sound lists the positions chosen here equal the
      // stored values 3, 2 and 0.
      gtk_combo_box_set_active(GTK_COMBO_BOX(W(b, "aaListPopupButton")), 2);
      gtk_combo_box_set_active(GTK_COMBO_BOX(W(b, "cardTexListPopupButton")), 3);
      gtk_combo_box_set_active(GTK_COMBO_BOX(W(b, "boardTexListPopupButton")), 2);
      gtk_combo_box_set_active(GTK_COMBO_BOX(W(b, "soundListPopupButton")), 0);
      return 1;
    }
    if (tick < 6) return 1;  // let it draw
    // The widgets are read before the start button is clicked, as they may be gone once the dialog
    // has returned.
    aa_entry = ActiveText(W(b, "aaListPopupButton"));
    title = gtk_window_get_title(GTK_WINDOW(W(b, "ResolutionWindow")));
    home_shown = gtk_widget_get_visible(W(b, "homePageButton"));
    forums_shown = gtk_widget_get_visible(W(b, "forumsButton"));
    Screenshot(W(b, "ResolutionWindow"), "startup_window.png");
    gtk_button_clicked(GTK_BUTTON(W(b, "startGameButton")));
    return 0;
  };

  // Returns only after the script has finished, so the locals captured by reference are filled in
  // from here on.
  EXPECT_EQ(ResolutionDoDialog(), 1);
  EXPECT_EQ(script_.seen, (std::vector<std::string>{"LicenseDialog", "ResolutionWindow"}));
  EXPECT_NE(script_.license_text.find("LICENSE AGREEMENT"), std::string::npos);
  EXPECT_EQ(modes.size(), 3u);
  EXPECT_EQ(rates.size(), 3u);
  EXPECT_EQ(aa_entry, "Medium [4x4]");
  EXPECT_EQ(title, "Fernhollow Hearts");  // no language loaded: the interface file's own title
  EXPECT_TRUE(home_shown);
  EXPECT_FALSE(forums_shown);

  EXPECT_EQ(resolution.windowed, 0);
  EXPECT_EQ(resolution.fullscreen_width, 800);
  EXPECT_EQ(resolution.fullscreen_height, 600);
  EXPECT_EQ(resolution.fullscreen_frequency, 85);
  EXPECT_EQ(resolution.fullscreen_aa, 4);
  EXPECT_EQ(resolution.card_tex_quality, 3);
  EXPECT_EQ(resolution.table_tex_quality, 2);
  EXPECT_EQ(resolution.sounds_on, 0);
  EXPECT_EQ(resolution.agreement_type0, 0);
  // Saved: the next start finds the choice and does not ask again.
  std::string file = ReadFileBytes(Data("Resolution.dat"));
  // A fatal check, so that the byte reads below cannot run past a shorter file.
  ASSERT_EQ(file.size(), 412u);
  EXPECT_EQ(file[0x08E], 0);
  EXPECT_EQ(file[0x08F], 0);
  // Wiping the record first means that the 85 Hz found afterwards can only have come from the
  // file.
  memset(&resolution, 0, sizeof(resolution));
  ASSERT_TRUE(ResolutionLoadSettings());
  EXPECT_EQ(resolution.fullscreen_frequency, 85);
  EXPECT_FALSE(ResolutionIsAgreementPending());
}

TEST_F(ResolutionDialogTest, RefusingTheAgreementEndsTheStartWithoutTheWindow) {
  script_.agree = 0;
  // Reaching this step is itself the failure: a refusal has to end the start before the second
  // window.
  script_.window_step = [](void*, int) -> char {
    ADD_FAILURE() << "the start-up window must not open";
    return 0;
  };
  EXPECT_EQ(ResolutionDoDialog(), -1);
  EXPECT_EQ(script_.seen, (std::vector<std::string>{"LicenseDialog"}));
  EXPECT_FALSE(ResolutionIsLicenseAccepted());
  // The refusal leaves the mark at 1 and writes no file, so nothing on disk counts as an
  // acceptance.
  EXPECT_EQ(resolution.agreement_type0, 1);
  EXPECT_FALSE(FileExistsAt(Data("Resolution.dat")));
}

TEST_F(ResolutionDialogTest, StoredModeSnapsToAnOfferedOneAndWindowedDisablesTheLists) {
  ResolutionSetDefaultResolution();
  resolution.agreement_type0 = 0;  // accepted at an earlier start
  // No offered mode has this size. The lists must open on the nearest one, 1024 x 768, and keep
  // the stored 75 Hz because that size has it.
  resolution.fullscreen_width = 1000;
  resolution.fullscreen_height = 700;
  resolution.fullscreen_frequency = 75;
  ResolutionSaveSettings();
  std::string first_mode;
  bool rate_enabled_for_one_rate = true, mode_enabled_windowed = true, rate_enabled_windowed = true;
  script_.window_step = [&](void* b, int tick) -> char {
    GtkWidget* list = W(b, "modeListPopupButton");
    GtkWidget* freq = W(b, "freqListPopupButton");
    if (tick == 1) {
      first_mode = ActiveText(list) + " @ " + ActiveText(freq);
      // 1280 x 1024 has only 60 Hz, so the rate list has nothing to choose from. Its state is read
      // before the click on windowed mode, which disables both lists and would hide the cause.
      gtk_combo_box_set_active(GTK_COMBO_BOX(list), IndexOf(list, "1280 x 1024 x 32"));
      rate_enabled_for_one_rate = gtk_widget_get_sensitive(freq);
      gtk_button_clicked(GTK_BUTTON(W(b, "graphicsModeWindowedRadioButton")));
      mode_enabled_windowed = gtk_widget_get_sensitive(list);
      rate_enabled_windowed = gtk_widget_get_sensitive(freq);
      return 1;
    }
    // The close box: not a start.
    gtk_widget_destroy(W(b, "ResolutionWindow"));
    return 0;
  };
  EXPECT_EQ(ResolutionDoDialogMac(), -1);
  EXPECT_EQ(script_.seen, (std::vector<std::string>{"ResolutionWindow"}));
  EXPECT_EQ(first_mode, "1024 x 768 x 32 @ 75 Hz");
  EXPECT_FALSE(rate_enabled_for_one_rate);
  EXPECT_FALSE(mode_enabled_windowed);
  EXPECT_FALSE(rate_enabled_windowed);
  // Closing the window returns -1, yet the record already holds the choices made in it. The rate
  // is 60 and no longer the stored 75, since the new size has no other.
  EXPECT_EQ(resolution.windowed, 1);
  EXPECT_EQ(resolution.fullscreen_width, 1280);
  EXPECT_EQ(resolution.fullscreen_frequency, 60);
}

// Without a browser to start (no xdg-open on the path) the home page
// button leaves the window up and says so; the player can still start.
TEST_F(ResolutionDialogTest, HomePageWithoutABrowserKeepsTheWindowAndSaysSo) {
  ResolutionSetDefaultResolution();
  resolution.agreement_type0 = 0;
  ResolutionSaveSettings();
  TempDir empty_path;
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  // An empty folder as the whole search path makes the lookup of xdg-open fail even where it is
  // installed.
  setenv("PATH", empty_path.path().c_str(), 1);
  std::string alert_text;
  bool window_stayed = false;
  script_.window_step = [&](void* b, int tick) -> char {
    if (tick == 1) {
      gtk_button_clicked(GTK_BUTTON(W(b, "homePageButton")));
      return 1;
    }
    if (tick < 4) return 1;  // let the alert draw
    // Read while the alert is still up, to show that the failed link did not close the window
    // behind it.
    window_stayed = gtk_widget_get_visible(W(b, "ResolutionWindow"));
    // The list nodes belong to the caller, so destroying a dialog during the walk does not break
    // it. Only the list is freed afterwards, not the windows in it.
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
      if (!GTK_IS_MESSAGE_DIALOG(l->data)) continue;
      gchar* text = nullptr;
      g_object_get(l->data, "secondary-text", &text, nullptr);
      if (text) alert_text = text;
      g_free(text);
      Screenshot(GTK_WIDGET(l->data), "startup_no_browser.png");
      gtk_widget_destroy(GTK_WIDGET(l->data));
    }
    g_list_free(windows);
    gtk_button_clicked(GTK_BUTTON(W(b, "startGameButton")));
    return 0;
  };
  const int result = ResolutionDoDialogMac();
  // The base fixture restores just its three folder variables, so PATH has to be put back here,
  // before the results are judged.
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(window_stayed);
  EXPECT_NE(alert_text.find("No web browser could be opened."), std::string::npos) << alert_text;
  EXPECT_NE(alert_text.find("https://www.fernhollow.example/hearts"), std::string::npos) << alert_text;
  EXPECT_TRUE(LogContains("Could not start xdg-open"));
}

// Needs no display, as the maps are plain functions. Positions 7 and -1 lie outside the lists and
// give the fallbacks: 0 for antialiasing, sounds and table, but 1 for cards.
TEST(ResolutionDialogMaps, IndexAndValueTables) {
  struct Case {
    int index;
    int aa, sounds, table, card;
  } cases[] = {{0, 0, 0, 0, 0}, {1, 2, 1, 1, 1}, {2, 4, 0, 2, 2}, {3, 8, 0, 0, 3}, {7, 0, 0, 0, 1}, {-1, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(EngResDialogMapAaIndexToValue(c.index), c.aa) << c.index;
    EXPECT_EQ(EngResDialogMapSoundsIndexToValue(c.index), c.sounds) << c.index;
    EXPECT_EQ(EngResDialogMapTableIndexToValue(c.index), c.table) << c.index;
    EXPECT_EQ(EngResDialogMapCardIndexToValue(c.index), c.card) << c.index;
  }
  struct Back {
    int value;
    int aa, table, card;
  } back[] = {{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 1, 2, 2}, {3, 0, 0, 3}, {4, 2, 0, 1}, {8, 3, 0, 1}, {6, 0, 0, 1}};
  for (const Back& b : back) {
    EXPECT_EQ(EngResDialogMapAaValueToIndex(b.value), b.aa) << b.value;
    EXPECT_EQ(EngResDialogMapTableValueToIndex(static_cast<char>(b.value)), b.table) << b.value;
    EXPECT_EQ(EngResDialogMapCardValueToIndex(static_cast<char>(b.value)), b.card) << b.value;
  }
  EXPECT_EQ(EngResDialogMapSoundsValueToIndex(1), 1);
  EXPECT_EQ(EngResDialogMapSoundsValueToIndex(0), 0);
}

}  // namespace

namespace {

TEST(ResolutionDialogControls, ThinControlFunctionsOnRealWidgets) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  GtkWidget* popup = gtk_combo_box_text_new();
  // A new widget has a floating reference. Sinking it makes the test the owner, so the widget
  // outlives gtk_widget_destroy until the unref at the end.
  g_object_ref_sink(popup);
  EngGuiResetMenu_MAC(popup);
  // GTK stores UTF-8, in which a lone 0xE9 byte is invalid, so the text has to be converted on the
  // way in and again on the way out.
  for (const char* t : {"1024 x 768 x 32", "Caf\xe9 mode", "Third"}) EngGuiAddStringToMenu_MAC(popup, t);
  EXPECT_EQ(EngGuiGetMenuCount_MAC(popup), 3);
  char buffer[16];
  EngGuiGetMenuItemString_MAC(popup, 1, buffer, 15);
  EXPECT_STREQ(buffer, "Caf\xe9 mode");  // Latin-1 both ways
  // The last argument counts characters without the terminator: 6 gives the six characters of
  // "1024 x" and uses seven bytes. A buffer of 16 can therefore be passed with 15 at most.
  EngGuiGetMenuItemString_MAC(popup, 0, buffer, 6);
  EXPECT_STREQ(buffer, "1024 x");
  // A position past the end empties the buffer, so the text of the previous call does not linger.
  EngGuiGetMenuItemString_MAC(popup, 7, buffer, 15);
  EXPECT_STREQ(buffer, "");
  EngGuiSetPopupControlCurrentSelection_MAC(popup, 1);
  EXPECT_EQ(EngGuiGetPopupControlCurrentSelection_MAC(popup), 1);
  EngGuiGetPopupMenuCurrentText_MAC(popup, popup, buffer, 15);
  EXPECT_STREQ(buffer, "Third");  // the entry after the selection
  EXPECT_TRUE(EngGuiDisableControl_MAC(popup));
  EXPECT_FALSE(gtk_widget_get_sensitive(popup));
  EXPECT_TRUE(EngGuiEnableControl_MAC(popup, 1));
  EXPECT_TRUE(gtk_widget_get_sensitive(popup));
  EngGuiHideControl_MAC(popup);
  EXPECT_FALSE(gtk_widget_get_visible(popup));
  EngGuiShowControl_MAC(popup, 1);
  EXPECT_TRUE(gtk_widget_get_visible(popup));

  LogReset();
  EXPECT_FALSE(EngGuiEnableControl_MAC(nullptr, 1));
  // The answer for a missing control is -1, because 0 would mean that the first entry is selected.
  EXPECT_EQ(EngGuiGetPopupControlCurrentSelection_MAC(nullptr), -1);
  EXPECT_EQ(EngGuiGetMenuCount_MAC(nullptr), 0);
  EXPECT_TRUE(LogContains("No control."));

  GtkWidget* label = gtk_label_new("");
  g_object_ref_sink(label);
  EngGuiSetStaticTextString_MAC(label, "Version 2.83.2");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Version 2.83.2");
  GtkWidget* image = gtk_image_new();
  g_object_ref_sink(image);
  EXPECT_FALSE(EngGuiSetHiViewControlsPicture_MAC(image, "/nonexistent/Title.png", nullptr));
  EXPECT_TRUE(LogContains("File does not exist: [/nonexistent/Title.png]"));
  EXPECT_TRUE(EngGuiSetHiViewControlsPicture_MAC(image, (TestResourceDir() + "/ResolutionTitle.png").c_str(), nullptr));
  // The storage type shows that a picture really reached the widget, beyond the function's own
  // report of success.
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF);
  for (GtkWidget* w : {popup, label, image}) {
    // Destroying drops what GTK holds; the unref then gives up the reference taken by
    // g_object_ref_sink.
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
}

}  // namespace
