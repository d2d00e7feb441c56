// The web-view module (see EngWebView_MAC.h): WebKitGTK pages that load while
// hidden and are put into a GTK window of their own when shown. Built as a
// shared module of its own, without engine code.
#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "EngWebView_MAC.h"

struct EngWebPage {
  GtkWidget* window;    // null until shown, and again once destroyed
  WebKitWebView* view;  // owned reference
  bool view_alive;      // false once GTK destroyed the view (with its window)
  bool load_failed;     // the last page could not be loaded
  char load_error[256];
};

namespace {

double Monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void OnWindowDestroyed(GtkWidget*, gpointer data) { static_cast<EngWebPage*>(data)->window = nullptr; }
void OnViewDestroyed(GtkWidget*, gpointer data) { static_cast<EngWebPage*>(data)->view_alive = false; }

void Failed(EngWebPage* page, const char* reason) {
  page->load_failed = true;
  snprintf(page->load_error, sizeof(page->load_error), "%s", reason ? reason : "unknown error");
}

// A page that could not be loaded: its server did not answer, refused, or
// was not found. A load given up for another (a redirect, a new address)
// and a load the page's own policy stopped (a download) are no failures.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  if (error && error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return FALSE;
  if (error && error->domain == WEBKIT_POLICY_ERROR) return FALSE;
  Failed(static_cast<EngWebPage*>(data), error ? error->message : nullptr);
  return FALSE;
}

gboolean OnLoadFailedWithTlsErrors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
  Failed(static_cast<EngWebPage*>(data), "the server's certificate is not trusted");
  return FALSE;
}

// A new load begins: what failed before is forgotten.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<EngWebPage*>(data)->load_failed = false;
}

void Service(double seconds) {
  const double end = Monotonic() + seconds;
  while (g_main_context_pending(nullptr) && Monotonic() < end) g_main_context_iteration(nullptr, FALSE);
}

EngWebPage* PageNew() {
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  if (!view) return nullptr;
  EngWebPage* page = new (std::nothrow) EngWebPage();
  if (!page) {
    gtk_widget_destroy(GTK_WIDGET(g_object_ref_sink(view)));
    g_object_unref(view);
    return nullptr;
  }
  page->window = nullptr;
  page->view = view;
  g_object_ref_sink(view);
  page->view_alive = true;
  page->load_failed = false;
  page->load_error[0] = 0;
  g_signal_connect(view, "destroy", G_CALLBACK(OnViewDestroyed), page);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), page);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors), page);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), page);
  gtk_widget_set_size_request(GTK_WIDGET(view), 1, 1);
  return page;
}

void PageFree(EngWebPage* page, double seconds) {
  if (!page) return;
  if (page->window) gtk_widget_destroy(page->window);  // destroys the view inside it too
  if (page->view) {
    if (page->view_alive) gtk_widget_destroy(GTK_WIDGET(page->view));
    g_object_unref(page->view);
  }
  delete page;
  // Lets GTK finish closing the window at once.
  Service(seconds);
}

void LoadUri(EngWebPage* page, const char* uri) {
  if (!page || !page->view_alive) return;
  page->load_failed = false;
  webkit_web_view_load_uri(page->view, uri);
}

void LoadHtml(EngWebPage* page, const char* html, const char* base_uri) {
  if (!page || !page->view_alive) return;
  page->load_failed = false;
  webkit_web_view_load_html(page->view, html, base_uri);
}

int LoadFailed(EngWebPage* page, char* reason, int size) {
  if (!page || !page->load_failed) return 0;
  if (reason && size > 0) snprintf(reason, static_cast<size_t>(size), "%s", page->load_error);
  return 1;
}

int Show(EngWebPage* page, int x, int y, int w, int h) {
  if (!page || page->window || !page->view_alive) return 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return 0;
  page->window = window;
  g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroyed), page);
  gtk_window_set_default_size(GTK_WINDOW(window), w, h);
  gtk_window_move(GTK_WINDOW(window), x, y);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(page->view));
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  return 1;
}

int ViewAlive(EngWebPage* page) { return page && page->view && page->view_alive ? 1 : 0; }
int HasWindow(EngWebPage* page) { return page && page->window ? 1 : 0; }
int WindowVisible(EngWebPage* page) {
  return page && page->window && gtk_widget_get_visible(page->window) ? 1 : 0;
}

struct ScriptAnswer {
  bool done = false;
  bool got = false;
  char* text = nullptr;
};

void OnScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  ScriptAnswer* answer = static_cast<ScriptAnswer*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      gchar* text = jsc_value_to_string(value);
      if (text) {
        answer->text = strdup(text);
        answer->got = answer->text != nullptr;
        g_free(text);
      }
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  answer->done = true;
}

int Evaluate(EngWebPage* page, const char* script, double seconds, char** text) {
  *text = nullptr;
  if (!page || !page->view_alive) return 0;
  ScriptAnswer answer;
  webkit_web_view_evaluate_javascript(page->view, script, -1, nullptr, nullptr, nullptr, OnScriptFinished, &answer);
  // The answer arrives through the GLib main loop: pump it until then.
  const double end = Monotonic() + seconds;
  while (!answer.done && Monotonic() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  if (!answer.done) {
    // The callback still refers to the answer: keep pumping until it came.
    while (!answer.done) g_main_context_iteration(nullptr, TRUE);
    free(answer.text);
    return -1;
  }
  if (!answer.got) return 0;
  *text = answer.text;
  return 1;
}

void FreeText(char* text) { free(text); }

const EngWebViewApi kApi = {ENG_WEBVIEW_API_VERSION, PageNew, PageFree, LoadUri, LoadHtml, LoadFailed, Show,
                            ViewAlive, HasWindow, WindowVisible, Service, Evaluate, FreeText};

}  // namespace

extern "C" __attribute__((visibility("default"))) const EngWebViewApi* FhWebViewApi(void) { return &kApi; }
