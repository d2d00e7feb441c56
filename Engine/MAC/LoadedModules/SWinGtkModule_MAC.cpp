/*
 * Builds native GTK 3 dialogs and alerts for the engine. Creating a dialog starts GTK if needed,
 * and adding controls fills a map from the caller's index to a widget, which the later text,
 * alignment and click calls look up. Input is handled only while events are pumped: a button click
 * then goes from GTK's signal to the owner's function, and a close sets a flag that the next pass
 * reports. Text is converted from Latin-1 to UTF-8 going in and back when read. The alerts share
 * only the GTK start-up and event pump with the dialogs.
 */
#include "SWinGtk_MAC.h"

#include <gtk/gtk.h>

#include <map>
#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "TextFile.h"

// GTK's signal handlers hold a plain pointer to this struct, so it has to outlive its window.
struct SWinGtkDialog {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  // Set at the end of creation and cleared by SWinGtkQuit. It is separate from closed, which
  // records that the user closed the window and is never reset.
  char running = 0;
  char closed = 0;
  SWinGtkButtonFunc func = nullptr;
  void* owner = nullptr;
  // The type decides which GTK casts are valid on the widget. The widget belongs to its container,
  // so it dies with the window and is not released here.
  struct Control {
    int type;
    GtkWidget* widget;
  };
  std::map<int, Control> controls;
};

namespace {

// Stays 0 after a failed start, so a later call tries to open the display again.
char gtk_ready = 0;

std::string Utf8(const char* text) { return EngTextLatin1ToUtf8(text ? text : ""); }

// The index travels on the button itself, stored as a pointer-sized integer by SWinGtkAddControl,
// so one handler serves all buttons of a dialog.
void OnButtonClicked(GtkButton* button, gpointer data) {
  SWinGtkDialog* dialog = static_cast<SWinGtkDialog*>(data);
  int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "swin-index"));
  if (dialog->func) dialog->func(dialog->owner, index);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // Closing the window ends the session; the owner destroys it.
  static_cast<SWinGtkDialog*>(data)->closed = 1;
  // TRUE stops GTK's default handling, which would destroy the window and leave the dialog with
  // dangling widget pointers.
  return TRUE;
}

// A null dialog and an unknown index both give null, so callers need one check. The pointer stays
// valid while more controls are added, because map entries do not move.
SWinGtkDialog::Control* Find(SWinGtkDialog* dialog, int index) {
  if (!dialog) return nullptr;
  auto it = dialog->controls.find(index);
  return it == dialog->controls.end() ? nullptr : &it->second;
}

// Both settings are needed: xalign places the text block within the label, while justify lines up
// wrapped lines with each other. A value that is neither left nor right counts as centre.
void SetLabelAlign(GtkWidget* widget, int align) {
  float x = align == SWIN_GTK_ALIGN_LEFT ? 0.0f : (align == SWIN_GTK_ALIGN_RIGHT ? 1.0f : 0.5f);
  gtk_label_set_xalign(GTK_LABEL(widget), x);
  gtk_label_set_justify(GTK_LABEL(widget), align == SWIN_GTK_ALIGN_LEFT
                                               ? GTK_JUSTIFY_LEFT
                                               : (align == SWIN_GTK_ALIGN_RIGHT ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_CENTER));
}

// A read-only text field taller than two lines is a wrapped text view that
// scrolls (a long server reply); a shorter one is a one-line entry.
const int kMultilineHeight = 48;

// Tells the two forms of text field apart: the tall form keeps its inner view on the scrolled
// window, the one-line entry has none and gives null. A height of 48 makes the tall form, 47 an
// entry.
GtkTextView* TextViewOf(const SWinGtkDialog::Control* c) {
  return static_cast<GtkTextView*>(g_object_get_data(G_OBJECT(c->widget), "swin-view"));
}

void SetEditText(const SWinGtkDialog::Control* c, const char* utf8) {
  if (GtkTextView* view = TextViewOf(c)) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), utf8, -1);
  } else {
    gtk_entry_set_text(GTK_ENTRY(c->widget), utf8);
  }
}

void SetEditAlign(const SWinGtkDialog::Control* c, int align) {
  if (GtkTextView* view = TextViewOf(c)) {
    gtk_text_view_set_justification(view, align == SWIN_GTK_ALIGN_LEFT    ? GTK_JUSTIFY_LEFT
                                          : align == SWIN_GTK_ALIGN_RIGHT ? GTK_JUSTIFY_RIGHT
                                                                          : GTK_JUSTIFY_CENTER);
  } else {
    gtk_entry_set_alignment(GTK_ENTRY(c->widget),
                            align == SWIN_GTK_ALIGN_LEFT ? 0.0f : (align == SWIN_GTK_ALIGN_RIGHT ? 1.0f : 0.5f));
  }
}

// The field's text as UTF-8 (owned by the caller through the string).
std::string GetEditText(const SWinGtkDialog::Control* c) {
  if (GtkTextView* view = TextViewOf(c)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // This call returns a new string that must be freed, unlike the entry's text below, which
    // stays owned by the entry and is only copied.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
  }
  const char* text = gtk_entry_get_text(GTK_ENTRY(c->widget));
  return text ? text : "";
}

}  // namespace

char SWinGtkInit() {
  if (gtk_ready) return 1;
  // Unlike gtk_init, this reports a missing display instead of ending the program.
  if (!gtk_init_check(nullptr, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open the display for dialogs");
    return 0;
  }
  gtk_ready = 1;
  return 1;
}

// Never waits for an event. Signal handlers run inside this loop, so the owner's button function
// can be called from here.
void SWinGtkProcessPendingEvents() {
  if (!gtk_ready) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

char SWinGtkEventsPending() { return gtk_ready && gtk_events_pending() ? 1 : 0; }

char SWinGtkAnyWindowShown() {
  if (!gtk_ready) return 0;
  GList* windows = gtk_window_list_toplevels();
  char shown = 0;
  for (GList* w = windows; w && !shown; w = w->next) shown = gtk_widget_get_visible(GTK_WIDGET(w->data)) ? 1 : 0;
  // Frees only the list; the windows in it belong to GTK.
  g_list_free(windows);
  return shown;
}

SWinGtkDialog* SWinGtkCreateDialog(const char* title, int width, int height, SWinGtkButtonFunc func, void* owner) {
  if (!SWinGtkInit()) return nullptr;
  // One bad value replaces both: 300 x 0 becomes 200 x 200, not 300 x 200.
  if (width <= 0 || height <= 0) {
    width = 200;
    height = 200;
  }
  SWinGtkDialog* dialog = new SWinGtkDialog();
  dialog->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!dialog->window) {
    DbgErrorForCocoa("|%s|No window.", __PRETTY_FUNCTION__);
    delete dialog;
    return nullptr;
  }
  gtk_window_set_title(GTK_WINDOW(dialog->window), Utf8(title).c_str());
  gtk_window_set_resizable(GTK_WINDOW(dialog->window), FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog->window), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog->window), GTK_WIN_POS_CENTER);
  // A window that can't be resized takes its size from this request. The request is a minimum, so
  // larger contents can still make the window grow.
  gtk_widget_set_size_request(dialog->window, width, height);
  dialog->fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(dialog->window), dialog->fixed);
  g_signal_connect(dialog->window, "delete-event", G_CALLBACK(OnDelete), dialog);
  dialog->func = func;
  dialog->owner = owner;
  // The window is shown while still empty, which is why SWinGtkAddControl shows each widget
  // itself.
  gtk_widget_show_all(dialog->window);
  dialog->running = 1;
  return dialog;
}

char SWinGtkAddControl(SWinGtkDialog* dialog, int index, int type, int x, int y, int width, int height,
                       const char* text) {
  if (!dialog || !dialog->window) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  GtkWidget* widget = nullptr;
  std::string utf8 = Utf8(text);
  switch (type) {
    case SWIN_GTK_STATIC_TEXT:
      widget = gtk_label_new(utf8.c_str());
      gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
      SetLabelAlign(widget, SWIN_GTK_ALIGN_CENTRE);
      break;
    case SWIN_GTK_PUSH_BUTTON:
      widget = gtk_button_new_with_label(utf8.c_str());
      g_object_set_data(G_OBJECT(widget), "swin-index", GINT_TO_POINTER(index));
      g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), dialog);
      break;
    case SWIN_GTK_EDIT_TEXT:
      // Shown, not typed into.
      if (height >= kMultilineHeight) {
        GtkWidget* view = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 6);
        gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 6);
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 4);
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), utf8.c_str(), -1);
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        // Lines wrap, so there is no sideways scrolling; the vertical bar appears only when the
        // text is too tall.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(widget), view);
        // Showing the scrolled window further down does not show its child, so the view needs its
        // own call.
        gtk_widget_show(view);
        g_object_set_data(G_OBJECT(widget), "swin-view", view);
        break;
      }
      widget = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(widget), utf8.c_str());
      gtk_editable_set_editable(GTK_EDITABLE(widget), FALSE);
      gtk_entry_set_alignment(GTK_ENTRY(widget), 0.5f);
      break;
    default:
      DbgErrorForCocoa("|%s|Type %d not implemented yet.", __PRETTY_FUNCTION__, type);
      return 0;
  }
  gtk_widget_set_size_request(widget, width, height);
  gtk_fixed_put(GTK_FIXED(dialog->fixed), widget, x, y);
  gtk_widget_show(widget);
  // Indexes should be unique within a dialog: a repeated one points the entry at the new widget,
  // while the earlier widget stays in the window.
  dialog->controls[index] = {type, widget};
  return 1;
}

char SWinGtkSetControlText(SWinGtkDialog* dialog, int index, const char* text) {
  SWinGtkDialog::Control* c = Find(dialog, index);
  if (!c) return 0;
  std::string utf8 = Utf8(text);
  // Push buttons take the refusal branch and keep the label they were created with, although their
  // alignment can be changed.
  if (c->type == SWIN_GTK_EDIT_TEXT) {
    SetEditText(c, utf8.c_str());
  } else if (c->type == SWIN_GTK_STATIC_TEXT) {
    gtk_label_set_text(GTK_LABEL(c->widget), utf8.c_str());
  } else {
    DbgErrorForCocoa("|%s|Type %d not implemented yet.", __PRETTY_FUNCTION__, c->type);
    return 0;
  }
  return 1;
}

char SWinGtkSetControlTextAlign(SWinGtkDialog* dialog, int index, int align) {
  SWinGtkDialog::Control* c = Find(dialog, index);
  if (!c) return 0;
  switch (c->type) {
    case SWIN_GTK_STATIC_TEXT:
      SetLabelAlign(c->widget, align);
      return 1;
    case SWIN_GTK_EDIT_TEXT:
      SetEditAlign(c, align);
      return 1;
    case SWIN_GTK_PUSH_BUTTON: {
      // A button made with a label holds that label as its child, and the alignment applies there.
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(c->widget));
      if (label && GTK_IS_LABEL(label)) SetLabelAlign(label, align);
      return 1;
    }
    default:
      DbgErrorForCocoa("|%s|Type %d not implemented yet.", __PRETTY_FUNCTION__, c->type);
      return 0;
  }
}

char SWinGtkGetControlText(SWinGtkDialog* dialog, int index, char* buffer, int size) {
  SWinGtkDialog::Control* c = Find(dialog, index);
  if (!c || !buffer || size <= 0) return 0;
  // Declared outside the branch because text points into it until the conversion below.
  std::string edit;
  const char* text = nullptr;
  if (c->type == SWIN_GTK_EDIT_TEXT) {
    edit = GetEditText(c);
    text = edit.c_str();
  } else if (c->type == SWIN_GTK_STATIC_TEXT) {
    text = gtk_label_get_text(GTK_LABEL(c->widget));
  } else {
    DbgErrorForCocoa("|%s|Type %d not implemented yet.", __PRETTY_FUNCTION__, c->type);
    return 0;
  }
  if (!text) return 1;
  // Converted before the copy, so size counts Latin-1 bytes: an accented e takes two bytes in
  // UTF-8 but one in the buffer.
  std::string latin1 = EngTextUtf8ToLatin1(text);
  EngSafeStrcpy(buffer, latin1.c_str(), static_cast<size_t>(size));
  return 1;
}

char SWinGtkClickControl(SWinGtkDialog* dialog, int index) {
  SWinGtkDialog::Control* c = Find(dialog, index);
  if (!c || c->type != SWIN_GTK_PUSH_BUTTON) return 0;
  // Emits the same signal as a real click, so the owner's function runs before this returns.
  gtk_button_clicked(GTK_BUTTON(c->widget));
  return 1;
}

char SWinGtkProcessMessages(SWinGtkDialog* dialog) {
  if (!dialog || !dialog->running) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  SWinGtkProcessPendingEvents();
  // Checked after pumping, so a close handled in this very pass is already reported.
  return dialog->closed ? 0 : 1;
}

void SWinGtkQuit(SWinGtkDialog* dialog) {
  if (dialog) dialog->running = 0;
}

void SWinGtkDestroy(SWinGtkDialog* dialog) {
  if (!dialog) return;
  if (dialog->window) gtk_widget_destroy(dialog->window);
  dialog->window = nullptr;
  // Runs while the struct still exists, since handlers called here may use it; only then is it
  // deleted.
  SWinGtkProcessPendingEvents();
  delete dialog;
}

// Gives the minimum size GTK computes for the window, not its current allocation. Without a window
// the outputs stay untouched, and either pointer may be null.
void SWinGtkGetSize(SWinGtkDialog* dialog, int* width, int* height) {
  if (!dialog || !dialog->window) return;
  GtkRequisition r;
  gtk_widget_get_preferred_size(dialog->window, &r, nullptr);
  if (width) *width = r.width;
  if (height) *height = r.height;
}

namespace {

// An alert of the kind with the title as its main text and the text below.
GtkWidget* NewAlert(int type, const char* title, const char* text) {
  GtkMessageType kind = type == 3 ? GTK_MESSAGE_ERROR : (type == 2 ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO);
  // The title is passed as an argument, not as the format, so a title like "100% done" appears as
  // written.
  GtkWidget* alert = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, kind, GTK_BUTTONS_NONE, "%s",
                                            Utf8(title).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(alert), "%s", Utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(alert), Utf8(title).c_str());
  return alert;
}

// Polled from the main loop. It sends the response that closing the window would give, then
// removes its own timer.
gboolean EndOnStopSignal(gpointer dialog) {
  if (!EngMainStopRequestedBySignal()) return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  return G_SOURCE_REMOVE;
}

}  // namespace

unsigned SWinGtkEndDialogOnStopSignal(void* dialog) {
  if (!dialog || !GTK_IS_DIALOG(dialog)) return 0;
  // Checks every 100 ms. The timer keeps the bare dialog pointer, so the watch must end before the
  // dialog is destroyed.
  return g_timeout_add(100, EndOnStopSignal, dialog);
}

void SWinGtkEndWatch(unsigned watch) {
  // The watch removes itself once it has ended its dialog.
  GSource* source = watch ? g_main_context_find_source_by_id(nullptr, watch) : nullptr;
  // Looking the source up first makes it harmless to end a watch that has already removed itself;
  // 0 means there was none.
  if (source) g_source_destroy(source);
}

int SWinGtkShowAlert(int type, const char* title, const char* text, const char* first, const char* second) {
  if (!SWinGtkInit()) return -1;
  GtkWidget* alert = NewAlert(type, title, text);
  if (second) gtk_dialog_add_button(GTK_DIALOG(alert), Utf8(second).c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(alert), Utf8(first ? first : "Ok").c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(alert), GTK_RESPONSE_OK);
  gtk_window_set_position(GTK_WINDOW(alert), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(alert), TRUE);
  const guint watch = SWinGtkEndDialogOnStopSignal(alert);
  // Blocks in a nested main loop, which is what lets the watch's timer fire while the alert is
  // open.
  const gint response = gtk_dialog_run(GTK_DIALOG(alert));
  SWinGtkEndWatch(watch);
  gtk_widget_destroy(alert);
  SWinGtkProcessPendingEvents();
  // The second button, a close and a stop signal all give 0.
  return response == GTK_RESPONSE_OK ? 1 : 0;
}

void EngMisc_ShowNativePopupAsSheet_MAC(void*, int type, const char* title, const char* text) {
  if (!SWinGtkInit()) return;
  GtkWidget* alert = NewAlert(type, title, text);
  gtk_dialog_add_button(GTK_DIALOG(alert), "Ok", GTK_RESPONSE_OK);
  // GTK passes the alert as the first argument, so whichever response comes destroys it. This
  // happens only while the program keeps pumping events.
  g_signal_connect(alert, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(alert);
}
