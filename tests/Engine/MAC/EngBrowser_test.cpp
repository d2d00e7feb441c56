// The embedded browser on WebKitGTK under Xvfb, loading pages from the
// web-service stand-in: hidden loading, reading back address, title and HTML,
// showing, and a window closed by the player.
#include "EngBrowser.h"

#include <arpa/inet.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "EngWindow.h"
#include "FakePlatform.h"

namespace {

std::unique_ptr<WebStandIn> service;

double Monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The longest wait for WebKit (real seconds). Each wait ends as soon as what
// it waits for happens; the bound only ends a test that failed. WebKit
// starts its web and network processes for the first page, which took more
// than 20 s under the sanitizers on two busy cores.
const double kWebKitSeconds = 180.0;

// Ticks the browser until done says so (or kWebKitSeconds pass); true when
// it did. Between ticks with nothing pending the test sleeps, as the game's
// resting loop does: a test that spins takes a core from WebKit's own
// processes.
bool TickUntil(EngBrowser& b, const std::function<bool()>& done) {
  for (double end = Monotonic() + kWebKitSeconds; Monotonic() < end;) {
    b.Tick();
    if (done()) return true;
    if (!g_main_context_pending(nullptr)) g_usleep(5000);
  }
  return done();
}

class EngBrowserWebKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The sandbox needs namespaces a test container may not give.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    service.reset(new WebStandIn());
  }
  static void TearDownTestSuite() { service.reset(); }
  void SetUp() override {
    ASSERT_TRUE(service && service->ok());
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    LogReset();
  }
  // Ticks the browser until its title reads want (or kWebKitSeconds pass).
  static std::string WaitForTitle(EngBrowser& b, const std::string& want) {
    std::string title;
    TickUntil(b, [&] {
      char ok = 0;
      char* t = b.GetTitle(&ok);
      if (t) {
        title = t;
        EngFree(t, 1, "test");
      }
      return title == want;
    });
    return title;
  }
  static std::string Read(EngBrowser& b, char* (EngBrowser::*get)(char*)) {
    char ok = 0;
    char* text = (b.*get)(&ok);
    if (!text) return ok ? "<ok but null>" : "<null>";
    std::string out = text;
    EngFree(text, 1, "test");
    return ok ? out : "<not ok>";
  }
};

TEST_F(EngBrowserWebKit, LoadsHiddenAndReadsTheAddressTitleAndHtmlBack) {
  EngBrowser b;
  std::string url = service->url("/test/page?title=Sign%20in%20here");
  ASSERT_TRUE(b.Start3(0, 800, 600, url.c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(WaitForTitle(b, "Sign in here"), "Sign in here");
  EXPECT_FALSE(b.IsShown());
  EXPECT_TRUE(b.IsOn());
  EXPECT_EQ(Read(b, &EngBrowser::GetURL), url);
  std::string html = Read(b, &EngBrowser::GetHtml);
  EXPECT_EQ(html.rfind("<html", 0), 0u) << html;
  EXPECT_NE(html.find("<title>Sign in here</title>"), std::string::npos) << html;

  // A second start ends the first and loads the new page.
  ASSERT_TRUE(b.Start3(0, 800, 600, service->url("/network").c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(LogContains("Warning: Already on"));
  EXPECT_EQ(WaitForTitle(b, "Fernhollow Network"), "Fernhollow Network");
  b.End();
  EXPECT_FALSE(b.IsOn());
  EXPECT_EQ(Read(b, &EngBrowser::GetTitle), "<null>");
  EXPECT_TRUE(LogContains("Internal Error"));
}

// The web-view module, which brings WebKit in (the game does not link it:
// EngGtk_test), is loaded when a browser is first started.
TEST_F(EngBrowserWebKit, TheWebViewModuleIsLoadedOnlyWhenABrowserStarts) {
  EXPECT_FALSE(LibraryMapped("fernhollow-webview"));
  EngBrowser b;
  ASSERT_TRUE(b.Start3(0, 640, 480, service->url("/network").c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(LibraryMapped("fernhollow-webview"));
  EXPECT_EQ(WaitForTitle(b, "Fernhollow Network"), "Fernhollow Network");
  b.End();
}

// A page whose server cannot be reached (a port nothing listens on) is
// reported as not loaded, once, and a page that loads clears it.
TEST_F(EngBrowserWebKit, APageThatCannotBeReachedIsReportedAsNotLoaded) {
  // A port held by a socket that does not listen: connections are refused.
  const int held = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  socklen_t len = sizeof(a);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/oauth/authorize?x=1";
  EngBrowser b;
  EXPECT_FALSE(b.LoadFailed()) << "not on";
  ASSERT_TRUE(b.Start3(0, 640, 480, closed.c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(TickUntil(b, [&] { return b.LoadFailed() != 0; }));
  EXPECT_TRUE(b.LoadFailed());
  EXPECT_EQ(LogCount("The page could not be loaded"), 1);
  ASSERT_TRUE(b.Start3(0, 640, 480, service->url("/network").c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(WaitForTitle(b, "Fernhollow Network"), "Fernhollow Network");
  EXPECT_FALSE(b.LoadFailed());
  b.End();
  close(held);
}

TEST_F(EngBrowserWebKit, FormsArePostedAndOtherBodiesRefused) {
  EngBrowser b;
  std::string url = service->url("/test/echo");
  ASSERT_TRUE(b.Start3(0, 640, 480, url.c_str(), 2, "name=Ann%20Lee&code=a%26b", nullptr));
  std::string html;
  TickUntil(b, [&] {
    html = Read(b, &EngBrowser::GetHtml);
    return html.find("POST") != std::string::npos;
  });
  EXPECT_NE(html.find("\"method\": \"POST\""), std::string::npos) << html;
  EXPECT_NE(html.find("name=Ann+Lee&amp;code=a%26b"), std::string::npos) << html;
  EXPECT_FALSE(b.Start3(0, 640, 480, url.c_str(), 1, "<fb:x/>", nullptr));
  EXPECT_FALSE(b.Start3(0, 640, 480, "", 0, nullptr, nullptr));
  EXPECT_TRUE(LogContains("No URL"));
}

TEST_F(EngBrowserWebKit, ANegativeSizeMeansTheDesktopTwentyTwoTaller) {
  int w = 0, h = 0;
  ASSERT_TRUE(EngMiscGetDesktopDimensions(nullptr, nullptr, &w, &h, 1, 1));
  EngBrowser b;
  ASSERT_TRUE(b.Start3(0, -1, -1, service->url("/network").c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(b.GetWidth(), w);
  EXPECT_EQ(b.GetHeight(), h + 22);
}

// The sign-in providers' stand-ins end on pages whose address or title
// carries the outcome, after redirects the browser follows.
TEST_F(EngBrowserWebKit, SignInPagesEndOnTheAddressOrTitleThatCarriesTheOutcome) {
  EngBrowser b;
  std::string success = service->role_base("fbwww") + "/connect/login_success.html";
  std::string authorize = service->role_base("fbgraph") +
                          "/oauth/authorize?client_id=1&scope=email,user_friends&redirect_uri=" +
                          success + "&type=user_agent&display=page";
  ASSERT_TRUE(b.Start3(0, -1, -1, authorize.c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(WaitForTitle(b, "Success"), "Success");
  EXPECT_EQ(Read(b, &EngBrowser::GetURL), success + "#access_token=TOK&expires_in=3600");

  std::string google = service->role_base("gacc") +
                       "/o/oauth2/auth?scope=email&state=%2Fprofile&response_type=code";
  ASSERT_TRUE(b.Start3(0, -1, -1, google.c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(WaitForTitle(b, "Success state=%2Fprofile&code=CODE"),
            "Success state=%2Fprofile&code=CODE");
  b.End();
}

// Reads the window back once the page has painted: the page's dark header
// and its white sheet, saved as a PNG for a look.
void ExpectPageDrawn(GtkWindow* window, const char* file) {
  GdkPixbuf* shot = nullptr;
  bool white = false, dark = false;
  for (double end = Monotonic() + kWebKitSeconds; Monotonic() < end && !(white && dark);) {
    if (!g_main_context_pending(nullptr)) g_usleep(5000);
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (shot) g_object_unref(shot);
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
    shot = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw),
                                      gdk_window_get_height(gw));
    if (!shot) continue;
    white = dark = false;
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    int stride = gdk_pixbuf_get_rowstride(shot), n = gdk_pixbuf_get_n_channels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot) && y < 200; ++y)
      for (int x = 0; x < gdk_pixbuf_get_width(shot) && x < 200; ++x) {
        const guchar* p = px + y * stride + x * n;
        int sum = p[0] + p[1] + p[2];
        white |= sum > 740;
        dark |= sum < 200;
      }
  }
  ASSERT_NE(shot, nullptr);
  const char* build = getenv("FH_BUILD_DIR");
  std::string path = std::string(build ? build : ".") + "/" + file;
  gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  EXPECT_TRUE(white && dark) << "no page drawn; see " << path;
}

GtkWindow* ShownBrowserWindow() {
  GList* all = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
  g_list_free(all);
  return found;
}

TEST_F(EngBrowserWebKit, AWindowClosedByThePlayerEndsTheBrowserAfterThreeSeconds) {
  FakePlatformGuard guard;
  RecordingProgram program;
  EngWindow game(&program, "Game");
  eng_main_window = &game;
  eng_main_window_windowed = 1;
  guard.fake.clock = 100.0;
  EngMainUpdateCurrentTime();

  EngBrowser b;
  EXPECT_FALSE(b.ShowWindow());
  EXPECT_TRUE(LogContains("Internal Error"));
  ASSERT_TRUE(b.Start3(1, 700, 500, service->url("/test/page?title=Shown").c_str(), 0, nullptr,
                       nullptr));
  EXPECT_TRUE(b.IsShown());
  EXPECT_FALSE(b.ShowWindow());
  EXPECT_TRUE(LogContains("Already shown"));
  EXPECT_EQ(WaitForTitle(b, "Shown"), "Shown");
  GtkWindow* window = ShownBrowserWindow();
  ASSERT_NE(window, nullptr);
  ExpectPageDrawn(window, "BrowserShown.png");

  gtk_window_close(window);  // as the window's close button does
  b.Tick();
  guard.fake.clock = 102.0;
  EngMainUpdateCurrentTime();
  EXPECT_TRUE(b.IsOn()) << "not noticed before three seconds";
  guard.fake.clock = 103.5;
  EngMainUpdateCurrentTime();
  LogReset();
  EXPECT_FALSE(b.IsOn());
  EXPECT_TRUE(LogContains("Window does not exist anymore."));
  EXPECT_FALSE(b.IsShown());
  EXPECT_EQ(ShownBrowserWindow(), nullptr);
  eng_main_window = nullptr;
}

}  // namespace
