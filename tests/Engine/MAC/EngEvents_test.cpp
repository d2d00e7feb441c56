// Feeds SDL events through the real pump of a real window and checks what
// reaches the program's input callback.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "EngPlatform_MAC.h"
#include "EngProgram.h"
#include "EngSDL_MAC.h"
#include "EngTestFiles.h"
#include "EngWindow.h"
#include "FakePlatform.h"

namespace {

// One recorded input cut down to the three values the tests look at. Equality covers all three, so
// comparing two lists of these checks the order and the number of inputs as well as their
// contents.
struct In {
  int type;
  EngInt32 p1, p2;
  bool operator==(const In& o) const { return type == o.type && p1 == o.p1 && p2 == o.p2; }
};

// Lets GoogleTest print an input in a failure message. It has to stay in the same namespace as the
// struct, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const In& in) {
  return os << "(" << in.type << ", " << in.p1 << ", " << in.p2 << ")";
}

// The modifiers travel in the event itself. Pushing an event does not change SDL's own keyboard
// state, so a test that wants Shift or Ctrl held has to say so in mod.
SDL_Event Key(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the field holds. SDL_zero has already cleared the last byte,
  // so the text is terminated even when it is cut.
  strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

// SDL numbers the clicks of a series: clicks is 2 on the second press of a double click. The
// position stays 0, 0.
SDL_Event Button(bool down, Uint8 button, Uint8 clicks = 1) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  return e;
}

// SDL gives a positive y for a turn away from the user and marks natural scrolling by the
// direction field, leaving the sign for the receiver to turn round.
SDL_Event Wheel(int y, bool flipped) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Gives each test a program with a real main window and an empty event queue. Tests push events
// through Feed and then look at the inputs it returns, the eng_key_down table or the window's own
// state. The table and the window keep their state from one Feed to the next within a test.
class EventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = new RecordingProgram();
    program->log = &callbacks;
    EngCreateWindowParms parms = TestWindowParms(640, 480);
    parms.detect_double_clicks = 1;
    // A failure here ends SetUp and skips the test body, but TearDown still runs, so program is
    // already set by this point.
    ASSERT_EQ(program->CreateMainWindow("Events", nullptr, &parms), 1);
    // Let the window system's own start-up events pass.
    for (int i = 0; i < 20; i++) {
      eng_main_window->EventsRunLoop_MAC();
      SDL_Delay(5);
    }
    // The passes above have recorded inputs and the last delay may have left events queued. Both
    // are dropped, so a test starts from nothing.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    program->inputs.clear();
  }
  void TearDown() override {
    program->Exit(1);
    delete program;
  }
  // Pushes the whole list before running the pump once, so a press and its release in one list
  // arrive in the same pass, while two calls make two passes. That difference decides whether a
  // key still reads as down.
  std::vector<In> Feed(std::vector<SDL_Event> events) {
    program->inputs.clear();
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    eng_main_window->EventsRunLoop_MAC();
    std::vector<In> got;
    for (const auto& i : program->inputs) {
      // The display's real pointer can add moves to a real window, so moves are left out unless
      // the list begins with a motion event. The list must not be empty, since its first event is
      // read here.
      if (i.type == ENG_INPUT_MOUSE_MOVE && events.front().type != SDL_MOUSEMOTION) continue;
      got.push_back({i.type, i.p1, i.p2});
    }
    return got;
  }
  std::vector<std::string> callbacks;
  RecordingProgram* program = nullptr;
};

TEST_F(EventPumpTest, KeysBecomeEngineKeyCodes) {
  // In the expected lists a press gives type 5, a character type 7 and a release type 6. Keys
  // carry the capital's code and characters the typed one: pressing a gives 65 and its text 97.
  // F1, F12 and Backspace give a character without any text event, the arrows do not. With Ctrl,
  // press and text together still give one character, the capital 65.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<In> expected;
  } cases[] = {
      {"a", {Key(true, SDLK_a), Text("a"), Key(false, SDLK_a)}, {{5, 65, 0}, {7, 97, 0}, {6, 65, 0}}},
      {"Shift a", {Key(true, SDLK_a, KMOD_LSHIFT), Text("A")}, {{5, 65, 0}, {7, 65, 0}}},
      {"Shift 1 types !", {Key(true, SDLK_1, KMOD_LSHIFT), Text("!")}, {{5, 49, 0}, {7, 33, 0}}},
      {"F1", {Key(true, SDLK_F1), Key(false, SDLK_F1)}, {{5, 232, 0}, {7, 232, 0}, {6, 232, 0}}},
      {"F12", {Key(true, SDLK_F12)}, {{5, 243, 0}, {7, 243, 0}}},
      {"Left", {Key(true, SDLK_LEFT)}, {{5, 244, 0}}},
      {"Right", {Key(true, SDLK_RIGHT)}, {{5, 245, 0}}},
      {"Up", {Key(true, SDLK_UP)}, {{5, 246, 0}}},
      {"Down", {Key(true, SDLK_DOWN)}, {{5, 247, 0}}},
      {"Page Up", {Key(true, SDLK_PAGEUP)}, {{5, 248, 0}}},
      {"Page Down", {Key(true, SDLK_PAGEDOWN)}, {{5, 249, 0}}},
      {"Backspace", {Key(true, SDLK_BACKSPACE)}, {{5, 127, 0}, {7, 127, 0}}},
      {"Forward Delete", {Key(true, SDLK_DELETE)}, {{5, 8, 0}}},
      {"Return", {Key(true, SDLK_RETURN)}, {{5, 13, 0}}},
      {"Keypad Enter", {Key(true, SDLK_KP_ENTER)}, {{5, 13, 0}}},
      {"Tab", {Key(true, SDLK_TAB)}, {{5, 9, 0}}},
      {"Escape", {Key(true, SDLK_ESCAPE)}, {{5, 27, 0}}},
      {"Ctrl a reports its letter once", {Key(true, SDLK_a, KMOD_LCTRL), Text("a")}, {{5, 65, 0}, {7, 65, 0}}},
      {"e acute is a character, never F2", {Key(true, 233), Text("\xC3\xA9")}, {{7, 233, 0}}},
      {"a Latin letter outside Latin-1 comes as its letter", {Text("\xC5\x81")}, {{7, 'L', 0}}},
      {"Vietnamese e with two marks keeps the one Latin-1 has", {Text("\xE1\xBB\x85")}, {{7, 0xEA, 0}}},
      {"any other character comes as a question mark", {Text("\xE2\x82\xAC")}, {{7, '?', 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Feed(c.events), c.expected) << c.name;
    // Lets both modifiers go between cases, so that one case's Shift or Ctrl cannot change what
    // the next one reports.
    Feed({Key(false, SDLK_LSHIFT), Key(false, SDLK_LCTRL)});
  }
  // F1 is 232 and F12 is 243, which puts F2 at 233, the same number as e acute in Latin-1. One
  // case above pressed keycode 233, and that must not have marked F2 as down.
  EXPECT_EQ(eng_key_down[233], 0) << "no key sets the F2 entry but F2";
}

TEST_F(EventPumpTest, KeyStateAndModifierEntries) {
  Feed({Key(true, SDLK_a)});
  // The table is indexed by the capital letter and holds 2 while the key is down. Without the tick
  // that follows, the release could leave the entry at 2, as the quick tap test shows.
  EXPECT_EQ(eng_key_down[static_cast<int>('A')], 2);
  program->DoTick();  // a tick read the press
  Feed({Key(false, SDLK_a)});
  EXPECT_EQ(eng_key_down[static_cast<int>('A')], 0);

  // Left Ctrl is listed twice because one key sets two entries, 229 and 231. Each round presses it
  // again and checks one of them.
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    int entry;
  } modifiers[] = {{SDLK_LSHIFT, KMOD_LSHIFT, 228}, {SDLK_LCTRL, KMOD_LCTRL, 229},
                   {SDLK_LCTRL, KMOD_LCTRL, 231}, {SDLK_LALT, KMOD_LALT, 230}};
  for (const Case& m : modifiers) {
    EXPECT_TRUE(Feed({Key(true, m.sym, m.mod)}).empty()) << "a modifier alone is not input";
    EXPECT_EQ(eng_key_down[m.entry], 2) << m.entry;
    // No tick runs between press and release here, yet the entry must drop to 0: a release in a
    // later pass clears a modifier at once.
    Feed({Key(false, m.sym, KMOD_NONE)});
    EXPECT_EQ(eng_key_down[m.entry], 0) << m.entry;
  }
}

// A tap whose press and release arrive in one pass of the pump (a slow
// frame) stays down in the key table until a tick has read it.
TEST_F(EventPumpTest, AQuickTapStaysDownForOneTick) {
  Feed({Key(true, SDLK_ESCAPE), Key(false, SDLK_ESCAPE)});
  EXPECT_EQ(eng_key_down[27], 2);
  program->DoTick();
  // No further event is fed. The tick alone takes the entry from 2 to 0.
  EXPECT_EQ(eng_key_down[27], 0);
  // A key held over a tick goes up at its release.
  Feed({Key(true, SDLK_k)});
  program->DoTick();
  EXPECT_EQ(eng_key_down[static_cast<int>('K')], 2);
  Feed({Key(false, SDLK_k)});
  EXPECT_EQ(eng_key_down[static_cast<int>('K')], 0);
}

// Ctrl+F (and Ctrl+Shift+F) toggle full screen on release; F alone is a key.
TEST_F(EventPumpTest, CtrlFTogglesFullScreen) {
  LogReset();
  Feed({Key(true, SDLK_f), Key(false, SDLK_f)});
  EXPECT_FALSE(LogContains("Device not created"));
  // F goes up while Ctrl is still held, so the release itself carries the modifier. Ctrl is let go
  // afterwards, in a separate pass.
  Feed({Key(true, SDLK_LCTRL, KMOD_LCTRL), Key(true, SDLK_f, KMOD_LCTRL), Key(false, SDLK_f, KMOD_LCTRL)});
  // This window has no device to make again: the toggle says so.
  EXPECT_TRUE(LogContains("Device not created"));
  Feed({Key(false, SDLK_LCTRL)});
}

TEST_F(EventPumpTest, MouseButtonsDoubleClicksWheelAndMoves) {
  // Buttons report 0 for left, 1 for right and 2 for middle, which is not SDL's order, followed by
  // 1 for down or 0 for up. In the double click the second press becomes type 3 and its release
  // gives nothing, so four events make three inputs. The move's coordinates are floats packed into
  // the integer parameters.
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<In> expected;
  } cases[] = {
      {"left", {Button(true, SDL_BUTTON_LEFT), Button(false, SDL_BUTTON_LEFT)}, {{2, 0, 1}, {2, 0, 0}}},
      {"right", {Button(true, SDL_BUTTON_RIGHT), Button(false, SDL_BUTTON_RIGHT)}, {{2, 1, 1}, {2, 1, 0}}},
      {"middle", {Button(true, SDL_BUTTON_MIDDLE)}, {{2, 2, 1}}},
      {"double click",
       {Button(true, SDL_BUTTON_LEFT, 1), Button(false, SDL_BUTTON_LEFT, 1), Button(true, SDL_BUTTON_LEFT, 2),
        Button(false, SDL_BUTTON_LEFT, 2)},
       {{2, 0, 1}, {2, 0, 0}, {3, 0, 1}}},
      {"wheel away", {Wheel(2, false)}, {{4, 2, 0}}},
      {"wheel natural scrolling", {Wheel(2, true)}, {{4, -2, 0}}},
      {"move",
       {Motion(100, 50)},
       {{1, EngInputParmFromFloat(100.0f), EngInputParmFromFloat(50.0f)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Feed(c.events), c.expected) << c.name;
  // These values come from the move case, which therefore has to stay last in the table.
  EXPECT_EQ(eng_main_window->mouse_x, 100);
  EXPECT_EQ(eng_main_window->mouse_y, 50);
  // Asked again (as the toolkit does after a change of its controls), the
  // pointer is where the window's events put it, in window pixels, wherever
  // the window and the display's pointer are.
  SDL_SetWindowPosition(EngSDLGetWindow(eng_main_window), 150, 120);
  eng_main_window->EventsRunLoop_MAC();
  // Starting from -1 makes the test fail if the call writes nothing.
  int x = -1, y = -1;
  eng_main_window->GetCursorPos(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);

  Feed({Button(true, SDL_BUTTON_RIGHT)});
  // The right button has an entry in the key table too, with 2 for down. Its neighbour 253 must
  // stay untouched.
  EXPECT_EQ(eng_key_down[254], 2);
  EXPECT_EQ(eng_key_down[253], 0);
  Feed({Button(false, SDL_BUTTON_RIGHT)});
  EXPECT_EQ(eng_key_down[254], 0);
}

TEST_F(EventPumpTest, InputEndsTheFrameWaitAndCloseAsksTheProgramToEnd) {
  Feed({Button(true, SDL_BUTTON_LEFT)});
  EXPECT_TRUE(program->InputArrived());
  // Checked before the quit event, so the change seen below can only come from that event.
  EXPECT_FALSE(program->IsExiting());
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  Feed({quit});
  EXPECT_TRUE(program->IsExiting());
}

// Another thread's wake (a network message for the main loop) ends the
// platform's event wait at once, and the pump passes it over as no input.
TEST_F(EventPumpTest, AWakeFromAnotherThreadEndsTheEventWaitAndIsNoInput) {
  const EngPlatform* sdl = EngPlatformGetSDL();
  ASSERT_NE(sdl->wake_event_wait, nullptr);
  // The wake may come before or after the wait begins, and has to end it in both cases.
  std::thread waker([sdl] { sdl->wake_event_wait(); });
  EXPECT_EQ(sdl->wait_for_event(60.0), 1) << "the wait ended by its time, not the wake";
  // The thread must be joined before it goes out of scope, or the C++ library ends the process.
  // The check above is an EXPECT, so this line is reached even when it fails.
  waker.join();
  program->inputs.clear();
  eng_main_window->EventsRunLoop_MAC();
  EXPECT_TRUE(program->inputs.empty());
  EXPECT_FALSE(program->IsExiting());
}

}  // namespace

TEST_F(EventPumpTest, TheTitleReachesTheWindowAsUtf8) {
  SDL_Window* w = SDL_GetWindowFromID(1);
  // SDL numbers windows as they are made, so after other tests this window need not have id 1. The
  // first id below 16 that names a window is taken.
  for (Uint32 id = 1; !w && id < 16; id++) w = SDL_GetWindowFromID(id);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Events");
  // The one byte E9 becomes the two bytes C3 A9. The space after the escape matters: a hex digit
  // there would be read as part of it.
  eng_main_window->SetTitle("Caf\xe9 Hearts");  // Latin-1
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Caf\xc3\xa9 Hearts");
}
