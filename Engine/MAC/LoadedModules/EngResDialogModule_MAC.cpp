/*
 * Shows the start-up settings window and the licence dialog through GTK, and offers small
 * null-tolerant wrappers for single controls. EngResDialogRun_MAC builds the window from its
 * interface file, fills the lists, connects the handlers and turns the GTK main loop until the
 * window is destroyed. A handler writes the player's choice straight into the caller's values;
 * mode, rate and radio changes then go through ResModeChanged and ActivateButtons, which bring the
 * widgets back in line with those values. The updating counter keeps widget changes made by the
 * code from being taken for the player's. Engine text is converted from Latin-1 to the UTF-8 that
 * GTK needs.
 */
#include "EngResDialog_MAC.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "EngDebug.h"
#include "EngDisplayModes.h"
#include "EngFile.h"
#include "EngProgram.h"
#include "SWinGtk_MAC.h"
#include "TextFile.h"

namespace {

// Optional callback that is polled while a dialog is open. Both dialogs look at it once when they
// open, so one set later gets no timer for a dialog already up.
EngResDialogDriver driver = nullptr;
void* driver_data = nullptr;

// Lives on the stack of the function that runs the dialog, so its timer has to be gone before that
// function returns.
struct DriverCall {
  GtkBuilder* builder;
  const char* window_id;
};

// A FALSE answer makes GLib drop the timer, so a driver ends its own polling by returning 0, and
// clearing the driver while a dialog is open ends it too.
gboolean DriverTick(gpointer p) {
  DriverCall* call = static_cast<DriverCall*>(p);
  if (!driver) return FALSE;
  return driver(call->builder, call->window_id, driver_data) ? TRUE : FALSE;
}

// Null becomes an empty string. The result is a temporary, so its c_str() may only be used within
// the same statement; the GTK setters used here copy the text.
std::string Utf8(const char* text) { return EngTextLatin1ToUtf8(text ? text : ""); }

// State of one run of the settings window, on the stack of EngResDialogRun_MAC and handed to each
// handler as its user data. The widgets are borrowed from the builder, and one is null when the
// interface file lacks it. The config, values and modes stay the caller's. Values are changed as
// the player clicks, so they keep the changes even when the window is closed without starting.
struct ResDialog {
  GtkBuilder* builder = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* title_image = nullptr;
  GtkWidget* version_label = nullptr;
  GtkWidget* start_button = nullptr;
  GtkWidget* fullscreen_radio = nullptr;
  GtkWidget* windowed_radio = nullptr;
  GtkWidget* mode_list = nullptr;
  GtkWidget* freq_list = nullptr;
  GtkWidget* aa_list = nullptr;
  GtkWidget* sound_list = nullptr;
  GtkWidget* card_tex_list = nullptr;
  GtkWidget* board_tex_list = nullptr;
  const EngResDialogConfig* config = nullptr;
  EngResDialogValues* values = nullptr;
  EngResModes* modes = nullptr;
  int outcome = ENG_RES_DIALOG_CLOSED;
  bool closed = false;
  int updating = 0;  // programmatic changes do not count as the player's
};

// Null when the id is unknown or names something that is not a widget. The builder keeps the
// reference, so callers must not release the result.
GtkWidget* Widget(GtkBuilder* b, const char* id) {
  GObject* o = gtk_builder_get_object(b, id);
  return (o && GTK_IS_WIDGET(o)) ? GTK_WIDGET(o) : nullptr;
}

GtkComboBoxText* Combo(GtkWidget* w) { return GTK_COMBO_BOX_TEXT(w); }

// Emptying a list that has a selection makes GTK send "changed", which is why refills after the
// handlers are connected happen with updating raised.
void ResetList(GtkWidget* list) {
  if (list) gtk_combo_box_text_remove_all(Combo(list));
}

void AddToList(GtkWidget* list, const char* text) {
  if (list) gtk_combo_box_text_append_text(Combo(list), Utf8(text).c_str());
}

// Counts rows, not modes: the "No Resolution Modes" line that stands in for an empty mode list
// counts as one.
int ListCount(GtkWidget* list) {
  if (!list) return 0;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(list));
  return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

// -1 stands for both no list and nothing selected.
int Selection(GtkWidget* list) { return list ? gtk_combo_box_get_active(GTK_COMBO_BOX(list)) : -1; }

// An index of -1 clears the selection.
void Select(GtkWidget* list, int index) {
  if (list) gtk_combo_box_set_active(GTK_COMBO_BOX(list), index);
}

// The title of entry index, or "" (cut to size - 1 characters).
void ItemText(GtkWidget* list, int index, char* buffer, int size) {
  // Emptied before anything can fail, so the caller has a terminated string on each path; size
  // must therefore be at least 1.
  buffer[0] = 0;
  if (!list || index < 0) return;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(list));
  GtkTreeIter iter;
  if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return;
  gchar* text = nullptr;
  // Column 0 of a GtkComboBoxText holds the shown text. The model hands out a copy, which has to
  // be freed here.
  gtk_tree_model_get(model, &iter, 0, &text, -1);
  if (text) {
    snprintf(buffer, static_cast<size_t>(size), "%s", text);
    g_free(text);
  }
}

void Enable(GtkWidget* w, bool on) {
  if (w) gtk_widget_set_sensitive(w, on ? TRUE : FALSE);
}

// Rates are added in the mode's own order, so a row in the list is also the index into
// refresh_rates; SelectRate and ResModeChanged depend on that.
void FillRates(ResDialog* d, const EngResMode* mode) {
  ResetList(d->freq_list);
  char text[32];
  for (int i = 0; i < mode->num_refresh_rates; i++) {
    snprintf(text, sizeof(text), "%d Hz", mode->refresh_rates[i]);
    AddToList(d->freq_list, text);
  }
}

// Row i is mode i, which lets ActivateButtons and ResModeChanged use a row number as a mode
// number. The placeholder row has no mode behind it, so both check the row against GetNumModes().
void SetupModesList(ResDialog* d) {
  ResetList(d->mode_list);
  int n = d->modes ? d->modes->GetNumModes() : 0;
  if (n <= 0) {
    AddToList(d->mode_list, "No Resolution Modes");
    return;
  }
  for (int i = 0; i < n; i++) AddToList(d->mode_list, d->modes->GetFullScreenResModeEntryAsString(i));
}

void SetupAaList(ResDialog* d) {
  if (!d->aa_list) return;
  // Refilling loses the selection, so the row is remembered and put back.
  int keep = Selection(d->aa_list);
  ResetList(d->aa_list);
  const char* const* names = d->config->aa_list;
  // The row order is what the EngResDialogMapAa functions translate to and from a stored level. A
  // name "Low" in the second row would show as "Low [2x2]".
  static const char* const kFormats[4] = {"%s", "%s [2x2]", "%s [4x4]", "%s [8x8]"};
  for (int i = 0; i < 4; i++) {
    char text[128];
    snprintf(text, sizeof(text), kFormats[i], names[i] ? names[i] : "");
    AddToList(d->aa_list, text);
  }
  if (keep >= 0) Select(d->aa_list, keep);
}

void SetupOtherLists(ResDialog* d) {
  const EngResDialogConfig* c = d->config;
  const char* where = "-[ResWindowController setupOtherLists]";
  // A list that exists in the interface file but is not offered keeps the file's own entries and
  // is only logged.
  if (d->sound_list) {
    if (c->offer_sounds) {
      ResetList(d->sound_list);
      for (int i = 0; i < 2; i++) AddToList(d->sound_list, c->off_on_list[i]);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|Update sounds not included functionality.", where);
    }
  }
  if (d->board_tex_list) {
    if (c->offer_table_tex) {
      ResetList(d->board_tex_list);
      for (int i = 0; i < 3; i++) AddToList(d->board_tex_list, c->table_tex_list[i]);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|Update board tex not included functionality.", where);
    }
  }
  if (d->card_tex_list) {
    if (c->offer_card_tex) {
      ResetList(d->card_tex_list);
      for (int i = 0; i < 4; i++) AddToList(d->card_tex_list, c->card_tex_list[i]);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|Update card tex not included functionality.", where);
    }
  }
  if (c->offer_music) {
    DebugErrorAlt(__PRETTY_FUNCTION__,
                  "|%s|Add music functionality (inc musicNoteClicked() and musicOnOrOffSelected() buttons and "
                  "connections).",
                  where);
  }
}

// Selects the refresh rate equal to the stored one, or the last.
void SelectRate(ResDialog* d, const EngResMode* mode) {
  // With rates 60, 75 and 85, a stored 75 selects row 1, while a stored 70 matches nothing and
  // leaves row 2, the last. A mode without rates gives -1, which clears the selection.
  int chosen = mode->num_refresh_rates - 1;
  for (int i = 0; i < mode->num_refresh_rates; i++) {
    if (mode->refresh_rates[i] == d->values->fullscreen_frequency) chosen = i;
  }
  Select(d->freq_list, chosen);
}

// Makes the widgets show the stored values: selections, enabled lists and radio buttons. It also
// passes the full-screen values to the mode list for adjustment, so it can change them as well as
// show them.
void ActivateButtons(ResDialog* d) {
  // Each selection below can fire a handler that would write values and call back into this
  // function. The count must be lowered again at the end, so an early return in between would
  // leave the handlers deaf.
  d->updating++;
  EngResDialogValues* v = d->values;
  Enable(d->mode_list, true);
  Enable(d->freq_list, true);
  // Windowed and full-screen play store separate levels, and the one list shows that of the
  // current mode.
  Select(d->aa_list, EngResDialogMapAaValueToIndex(v->windowed ? v->window_aa : v->fullscreen_aa));
  Select(d->card_tex_list, EngResDialogMapCardValueToIndex(v->card_tex_quality));
  Select(d->board_tex_list, EngResDialogMapTableValueToIndex(v->table_tex_quality));
  Select(d->sound_list, EngResDialogMapSoundsValueToIndex(v->sounds_on));

  if (d->modes && d->modes->GetNumModes() > 0) {
    // The values are passed by address and may be replaced, so the title to search for is
    // formatted only afterwards.
    d->modes->GetClosestFullScreenModeToMode(&v->fullscreen_width, &v->fullscreen_height, &v->fullscreen_bit_depth,
                                             &v->fullscreen_frequency);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|No modes.", "void ResolutionEnsureCurrentFullScreenSettingsOk()");
  }
  char want[64], have[64];
  // Must match the row titles character for character, as in "1024 x 768 x 32", since the row is
  // found by comparing text. The placeholder row never matches and leaves found at -1.
  snprintf(want, sizeof(want), "%d x %d x %d", v->fullscreen_width, v->fullscreen_height, v->fullscreen_bit_depth);
  int found = -1;
  for (int i = 0; i < ListCount(d->mode_list); i++) {
    ItemText(d->mode_list, i, have, sizeof(have));
    if (strncmp(have, want, 64) == 0) {
      found = i;
      break;
    }
  }
  const EngResMode* mode = (found >= 0 && d->modes && found < d->modes->GetNumModes()) ? d->modes->GetMode(found)
                                                                                        : nullptr;
  bool rates_ok = false;
  if (!mode) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|Internal Error", "-[ResWindowController activateButtons]");
    Enable(d->freq_list, false);
  } else {
    Select(d->mode_list, found);
    FillRates(d, mode);
    SelectRate(d, mode);
    // With fewer than two rates there is nothing to choose between.
    rates_ok = mode->num_refresh_rates >= 2;
    Enable(d->freq_list, rates_ok);
  }
  // Windowed play greys out the mode and rate but keeps them selected, so they are still there
  // when the player goes back to full screen.
  if (v->windowed) {
    Enable(d->mode_list, false);
    Enable(d->freq_list, false);
    if (d->fullscreen_radio) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->fullscreen_radio), FALSE);
    if (d->windowed_radio) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->windowed_radio), TRUE);
  } else {
    if (d->fullscreen_radio) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->fullscreen_radio), TRUE);
    if (d->windowed_radio) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->windowed_radio), FALSE);
    Enable(d->mode_list, true);
    // A mode with a single rate keeps its rate list disabled.
    Enable(d->freq_list, rates_ok);
  }
  d->updating--;
}

// Takes the selected mode and rate over into the values. A newly picked mode first gets its own
// rates, with the stored rate selected again if the mode has it. With rate_only the rate list is
// left alone, as refilling it would throw away the player's pick.
void ResModeChanged(ResDialog* d, bool rate_only) {
  if (!d->mode_list || !d->freq_list) return;
  if (!d->modes) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|No modes.", "-[ResWindowController resModeChanged:]");
    return;
  }
  int m = Selection(d->mode_list);
  // Also stops the placeholder row: with no modes, row 0 is not below the count of 0.
  if (m < 0 || m >= d->modes->GetNumModes()) return;
  const EngResMode* mode = d->modes->GetMode(m);
  if (!rate_only) {
    d->updating++;
    FillRates(d, mode);
    SelectRate(d, mode);
    Enable(d->freq_list, mode->num_refresh_rates > 1);
    d->updating--;
  }
  // Read after the refill, so it is a row of the new mode. Without a rate the stored values stay
  // as they were.
  int r = Selection(d->freq_list);
  if (r < 0 || r >= mode->num_refresh_rates) return;
  char text[64];
  ItemText(d->mode_list, m, text, sizeof(text));
  EngResDialogValues* v = d->values;
  // The titles are read back, so they must say exactly "%d x %d x %d" and "%d Hz".
  sscanf(text, "%d x %d x %d", &v->fullscreen_width, &v->fullscreen_height, &v->fullscreen_bit_depth);
  ItemText(d->freq_list, r, text, sizeof(text));
  sscanf(text, "%d Hz", &v->fullscreen_frequency);
  // Runs with the new values in place, so the rest of the window follows them.
  ActivateButtons(d);
}

// The outcome is stored first, because destroying the window runs OnDestroy at once and thereby
// ends the loop in EngResDialogRun_MAC.
void CloseWindow(ResDialog* d, int outcome) {
  d->outcome = outcome;
  if (d->window) gtk_widget_destroy(d->window);
}

// Reached from CloseWindow and also when the player closes the window, in which case outcome still
// has its initial ENG_RES_DIALOG_CLOSED. Clearing the pointer keeps a later CloseWindow from
// destroying the window twice.
void OnDestroy(GtkWidget*, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  d->closed = true;
  d->window = nullptr;
}

// SIGINT or SIGTERM while the window is open closes it as the player would.
gboolean CloseOnStopSignal(gpointer p) {
  if (!EngMainStopRequestedBySignal()) return G_SOURCE_CONTINUE;
  CloseWindow(static_cast<ResDialog*>(p), ENG_RES_DIALOG_CLOSED);
  return G_SOURCE_REMOVE;
}

void OnStart(GtkButton*, gpointer p) { CloseWindow(static_cast<ResDialog*>(p), ENG_RES_DIALOG_START); }
// An alert over the window; it closes on its own button.
void ShowAlert(ResDialog* d, GtkMessageType type, const char* title, const char* message) {
  // Shown without waiting, so the settings window's loop serves it; it goes away with its parent.
  // The "%s" keeps percent signs in the text from being read as formats.
  GtkWidget* alert = gtk_message_dialog_new(GTK_WINDOW(d->window), GTK_DIALOG_DESTROY_WITH_PARENT, type,
                                            GTK_BUTTONS_NONE, "%s", Utf8(title).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(alert), "%s", Utf8(message).c_str());
  gtk_dialog_add_button(GTK_DIALOG(alert), "Ok", GTK_RESPONSE_OK);
  // The alert itself is the signal's first argument, so gtk_widget_destroy can serve directly as
  // the handler.
  g_signal_connect(alert, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(alert);
}

// A link the browser could not open leaves the window up, with the reason.
void OpenLink(ResDialog* d, int link) {
  // A null answer means the link was opened. The window then closes with the link's own code as
  // its outcome; the same happens when no callback is given, which leaves the link to the caller.
  const char* failure = d->config->open_link ? d->config->open_link(link) : nullptr;
  if (!failure) {
    CloseWindow(d, link);
    return;
  }
  ShowAlert(d, GTK_MESSAGE_ERROR, d->config->no_browser_title, failure);
}

void OnHome(GtkButton*, gpointer p) { OpenLink(static_cast<ResDialog*>(p), ENG_RES_DIALOG_HOME_PAGE); }
void OnForums(GtkButton*, gpointer p) { OpenLink(static_cast<ResDialog*>(p), ENG_RES_DIALOG_FORUMS); }
void OnCheckVersion(GtkButton*, gpointer p) { CloseWindow(static_cast<ResDialog*>(p), ENG_RES_DIALOG_CHECK_VERSION); }

void OnRadio(GtkToggleButton* button, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  // Switching the radio pair toggles both buttons; only the one that became active is acted on, so
  // a click counts once.
  if (d->updating || !gtk_toggle_button_get_active(button)) return;
  d->values->windowed = (GTK_WIDGET(button) == d->windowed_radio) ? 1 : 0;
  ResModeChanged(d, false);
  // Without a chosen mode the change still shows.
  if (Selection(d->mode_list) < 0 || !d->modes) ActivateButtons(d);
}

void OnModeSelected(GtkComboBox*, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (!d->updating) ResModeChanged(d, false);
}

void OnFreqSelected(GtkComboBox*, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (!d->updating) ResModeChanged(d, true);
}

void OnAaSelected(GtkComboBox* box, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (d->updating) return;
  // Stored for the mode that is chosen now; the other mode's level is untouched.
  int value = EngResDialogMapAaIndexToValue(gtk_combo_box_get_active(box));
  if (d->values->windowed)
    d->values->window_aa = value;
  else
    d->values->fullscreen_aa = value;
}

void OnSoundsSelected(GtkComboBox* box, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (!d->updating) d->values->sounds_on = EngResDialogMapSoundsIndexToValue(gtk_combo_box_get_active(box));
}

void OnCardTexSelected(GtkComboBox* box, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (!d->updating) d->values->card_tex_quality = EngResDialogMapCardIndexToValue(gtk_combo_box_get_active(box));
}

void OnBoardTexSelected(GtkComboBox* box, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  if (!d->updating) d->values->table_tex_quality = EngResDialogMapTableIndexToValue(gtk_combo_box_get_active(box));
}

void OnAaInfo(GtkButton*, gpointer p) {
  ResDialog* d = static_cast<ResDialog*>(p);
  ShowAlert(d, GTK_MESSAGE_INFO, d->config->aa_info_title, d->config->aa_info_message);
}

void Connect(GtkWidget* w, const char* signal, GCallback cb, ResDialog* d) {
  if (w) g_signal_connect(w, signal, cb, d);
}

// A button that is not offered is hidden rather than left without effect.
void ConnectButton(GtkBuilder* b, const char* id, GCallback cb, ResDialog* d, char offered) {
  GtkWidget* w = Widget(b, id);
  if (!w) return;
  if (offered)
    g_signal_connect(w, "clicked", cb, d);
  else
    gtk_widget_hide(w);
}

void SetTitlePicture(ResDialog* d) {
  EngGuiSetHiViewControlsPicture_MAC(d->title_image, d->config->title_picture, nullptr);
}

// Only the named window (with its children) is made from the file.
GtkBuilder* LoadBuilder(const char* ui_file, const char* window_id) {
  // GTK has to be set up before a builder can create widgets.
  if (!SWinGtkInit()) return nullptr;
  if (!ui_file || !EngFileExists(ui_file, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Interface file does not exist: [%s]", ui_file ? ui_file : "");
    return nullptr;
  }
  GtkBuilder* b = gtk_builder_new();
  GError* error = nullptr;
  // GTK wants a null-terminated list of ids.
  gchar* ids[] = {const_cast<gchar*>(window_id), nullptr};
  if (!gtk_builder_add_objects_from_file(b, ui_file, ids, &error)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read [%s]: %s", ui_file, error ? error->message : "");
    if (error) g_error_free(error);
    g_object_unref(b);
    return nullptr;
  }
  // The caller owns this reference and must release it.
  return b;
}

}  // namespace

// The data pointer is only kept, not copied, so it must stay valid for as long as the driver is
// set.
void EngResDialogSetDriver_MAC(EngResDialogDriver d, void* data) {
  driver = d;
  driver_data = data;
}

// Returns how the window was left, or ENG_RES_DIALOG_NO_WINDOW when it could not be shown. Blocks
// until the window is gone.
int EngResDialogRun_MAC(const EngResDialogConfig* config, EngResDialogValues* values, EngResModes* modes) {
  if (!config || !values) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return ENG_RES_DIALOG_NO_WINDOW;
  }
  GtkBuilder* b = LoadBuilder(config->ui_file, "ResolutionWindow");
  GtkWidget* window = b ? Widget(b, "ResolutionWindow") : nullptr;
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|No window.", "char ResolutionDoDialogMac()");
    if (b) g_object_unref(b);
    return ENG_RES_DIALOG_NO_WINDOW;
  }
  ResDialog d;
  d.builder = b;
  d.window = window;
  d.config = config;
  d.values = values;
  d.modes = modes;
  d.title_image = Widget(b, "titleImageButton");
  d.version_label = Widget(b, "versionLabel");
  d.start_button = Widget(b, "startGameButton");
  d.fullscreen_radio = Widget(b, "graphicsModeFullscreenRadioButton");
  d.windowed_radio = Widget(b, "graphicsModeWindowedRadioButton");
  d.mode_list = Widget(b, "modeListPopupButton");
  d.freq_list = Widget(b, "freqListPopupButton");
  d.aa_list = Widget(b, "aaListPopupButton");
  d.sound_list = Widget(b, "soundListPopupButton");
  d.card_tex_list = Widget(b, "cardTexListPopupButton");
  d.board_tex_list = Widget(b, "boardTexListPopupButton");

  if (config->window_title && config->window_title[0])
    gtk_window_set_title(GTK_WINDOW(window), Utf8(config->window_title).c_str());
  if (d.version_label) gtk_label_set_text(GTK_LABEL(d.version_label), Utf8(config->version_text).c_str());
  // The lists are filled before ActivateButtons, which looks for the mode among the rows, and all
  // of this comes before the handlers are connected, so the set-up cannot count as the player's
  // input.
  SetupModesList(&d);
  SetupAaList(&d);
  SetupOtherLists(&d);
  SetTitlePicture(&d);
  ActivateButtons(&d);

  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), &d);
  ConnectButton(b, "startGameButton", G_CALLBACK(OnStart), &d, 1);
  ConnectButton(b, "homePageButton", G_CALLBACK(OnHome), &d, config->offer_home_page);
  ConnectButton(b, "forumsButton", G_CALLBACK(OnForums), &d, config->offer_forums);
  ConnectButton(b, "checkNewVersionButton", G_CALLBACK(OnCheckVersion), &d, 1);
  ConnectButton(b, "aaInfoButton", G_CALLBACK(OnAaInfo), &d, 1);
  Connect(d.windowed_radio, "toggled", G_CALLBACK(OnRadio), &d);
  Connect(d.fullscreen_radio, "toggled", G_CALLBACK(OnRadio), &d);
  Connect(d.mode_list, "changed", G_CALLBACK(OnModeSelected), &d);
  Connect(d.freq_list, "changed", G_CALLBACK(OnFreqSelected), &d);
  Connect(d.aa_list, "changed", G_CALLBACK(OnAaSelected), &d);
  Connect(d.sound_list, "changed", G_CALLBACK(OnSoundsSelected), &d);
  Connect(d.card_tex_list, "changed", G_CALLBACK(OnCardTexSelected), &d);
  Connect(d.board_tex_list, "changed", G_CALLBACK(OnBoardTexSelected), &d);
  if (d.start_button) {
    // GTK accepts only a widget that can be the default as the window's default, the one the Enter
    // key activates.
    gtk_widget_set_can_default(d.start_button, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), d.start_button);
  }
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_widget_show(window);

  DriverCall call = {b, "ResolutionWindow"};
  guint timer = driver ? g_timeout_add(50, DriverTick, &call) : 0;
  const guint stop_watch = g_timeout_add(100, CloseOnStopSignal, &d);
  while (!d.closed) g_main_context_iteration(nullptr, TRUE);
  // The watch and the driver timer point at d and call on this stack, so both must end before the
  // return.
  SWinGtkEndWatch(stop_watch);
  // Removed by its data and not by its id, because DriverTick may already have ended the timer,
  // and GLib complains about an id that no longer exists.
  if (timer) g_source_remove_by_user_data(&call);
  g_object_unref(b);
  // Lets GTK finish taking the window off the screen before the caller goes on.
  SWinGtkProcessPendingEvents();
  return d.outcome;
}

// Returns 1 when the player accepted, 0 for any other way out, including closing the dialog, and
// -1 when it could not be shown.
int EngResLicenseDialog_MAC(const char* ui_file, const char* title, const char* text) {
  GtkBuilder* b = LoadBuilder(ui_file, "LicenseDialog");
  GtkWidget* dialog = b ? Widget(b, "LicenseDialog") : nullptr;
  if (!dialog || !GTK_IS_DIALOG(dialog)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "|%s|No window.", "void ResolutionDoLicenseDialog()");
    if (b) g_object_unref(b);
    return -1;
  }
  if (title && title[0]) gtk_window_set_title(GTK_WINDOW(dialog), Utf8(title).c_str());
  GtkWidget* view = Widget(b, "licenseTextView");
  if (view) gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), Utf8(text).c_str(), -1);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  DriverCall call = {b, "LicenseDialog"};
  guint timer = driver ? g_timeout_add(50, DriverTick, &call) : 0;
  const unsigned stop_watch = SWinGtkEndDialogOnStopSignal(dialog);
  // Runs a main loop of its own until there is a response, so the timers above fire meanwhile. It
  // does not destroy the dialog, which is done below.
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  SWinGtkEndWatch(stop_watch);
  if (timer) g_source_remove_by_user_data(&call);
  gtk_widget_destroy(dialog);
  g_object_unref(b);
  SWinGtkProcessPendingEvents();
  return response == GTK_RESPONSE_ACCEPT ? 1 : 0;
}

// ---- the thin control functions

namespace {
// Logs under the caller's name, so the message tells which wrapper was given the bad control.
GtkWidget* Control(void* c, const char* caller) {
  if (!c || !GTK_IS_WIDGET(c)) {
    DebugErrorAlt(caller, "No control.");
    return nullptr;
  }
  return GTK_WIDGET(c);
}
// Unlike Control this is silent; the list helpers take its null as an empty list.
GtkWidget* Popup(void* c) { return (c && GTK_IS_COMBO_BOX_TEXT(c)) ? GTK_WIDGET(c) : nullptr; }
}  // namespace

char EngGuiEnableControl_MAC(void* control, char enable) {
  GtkWidget* w = Control(control, __PRETTY_FUNCTION__);
  if (!w) return 0;
  gtk_widget_set_sensitive(w, enable ? TRUE : FALSE);
  return 1;
}

char EngGuiDisableControl_MAC(void* control) {
  GtkWidget* w = Control(control, __PRETTY_FUNCTION__);
  if (!w) return 0;
  gtk_widget_set_sensitive(w, FALSE);
  return 1;
}

char EngGuiRefreshControl_MAC(void*) { return 1; }

int EngGuiGetMenuCount_MAC(void* popup) { return ListCount(Popup(popup)); }

void EngGuiResetMenu_MAC(void* popup) { ResetList(Popup(popup)); }

void EngGuiAddStringToMenu_MAC(void* popup, const char* text) { AddToList(Popup(popup), text); }

// Copies at most length characters and a terminator, so the buffer needs length + 1 bytes. A row
// that does not exist gives an empty string.
void EngGuiGetMenuItemString_MAC(void* popup, int index, char* buffer, int length) {
  if (!buffer || length < 0) return;
  // A Latin-1 character takes at most two bytes in UTF-8, so four for each plus a margin is ample:
  // a length of 10 gives 48 bytes where 21 would do.
  std::string utf8(static_cast<size_t>(length) * 4 + 8, '\0');
  ItemText(Popup(popup), index, &utf8[0], static_cast<int>(utf8.size()));
  std::string text = EngTextUtf8ToLatin1(utf8.c_str());
  // Cut after the conversion, when one byte is one character, so none is split.
  if (text.size() > static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
  memcpy(buffer, text.c_str(), text.size() + 1);
}

void EngGuiSetPopupControlCurrentSelection_MAC(void* popup, int index) {
  if (!Control(popup, __PRETTY_FUNCTION__)) return;
  Select(Popup(popup), index);
}

int EngGuiGetPopupControlCurrentSelection_MAC(void* popup) {
  if (!Control(popup, __PRETTY_FUNCTION__)) return -1;
  return Selection(Popup(popup));
}

void EngGuiGetPopupMenuCurrentText_MAC(void* menu, void* popup, char* buffer, int length) {
  EngGuiGetMenuItemString_MAC(menu, Selection(Popup(popup)) + 1, buffer, length);
}

void EngGuiSyncPopupButtonToMenu_MAC(void*) {}

void EngGuiSetStaticTextString_MAC(void* label, const char* text) {
  if (label && GTK_IS_LABEL(label)) gtk_label_set_text(GTK_LABEL(label), Utf8(text).c_str());
}

void EngGuiSetBevelButtonTextString_MAC(void* button, const char* text) {
  if (button && GTK_IS_BUTTON(button)) gtk_button_set_label(GTK_BUTTON(button), Utf8(text).c_str());
}

// The last parameter is ignored. On each failure the image keeps the picture it had and the answer
// is 0.
char EngGuiSetHiViewControlsPicture_MAC(void* image, const char* file, const void*) {
  if (!image || !GTK_IS_IMAGE(image)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No control.");
    return 0;
  }
  if (!file || !file[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename.");
    return 0;
  }
  if (!EngFileExists(file, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist: [%s]", file);
    return 0;
  }
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, &error);
  if (!pixbuf) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load image: %s", file);
    if (error) g_error_free(error);
    return 0;
  }
  gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
  // The image holds its own reference to the picture, so ours is given up.
  g_object_unref(pixbuf);
  return 1;
}

void EngGuiShowControl_MAC(void* control, char show) {
  GtkWidget* w = Control(control, __PRETTY_FUNCTION__);
  if (w) gtk_widget_set_visible(w, show ? TRUE : FALSE);
}

void EngGuiHideControl_MAC(void* control) {
  GtkWidget* w = Control(control, __PRETTY_FUNCTION__);
  if (w) gtk_widget_hide(w);
}
