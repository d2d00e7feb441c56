// The Facebook object's extras: the online list on the maker's web host
// (which Facebook users run the game, and which of the player's friends are
// among them), the user and friends text file, the privacy notice and the
// logo graphics.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AccountFacebook.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngInternet.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngTexture.h"
#include "MWin.h"
#include "MWinButton.h"
#include "Platform.h"

namespace {

// Sent as "v=" in the list requests and compared with both numbers of a " V" reply, so changing it
// affects ListAddress and CheckForWebResultError together.
const int kListVersion = 100;
// One logo texture for the whole program, not one per Facebook object; it has nothing to show
// until FacebookCreateGraphics has loaded a file into it.
EngTexture fb_tex;

const char* Text(const char* token, const char* default_text) {
  return EngLanguagesGetStringIfExists(token, default_text);
}

}  // namespace

// The gate that the three list requests pass before they touch the network. The user's details are
// tested first because ListAddress puts the id into the query.
bool Facebook::ListRequestAllowed(const char* func) {
  if (!user_.name[0] || !user_.id[0]) {
    DebugErrorAlt(func, "User is not setup");
    return false;
  }
  if (!GuiReady(func)) return false;
  // A login fills the same user and friends that the list requests read, so a request is refused
  // in every state but idle, including just after a successful login step.
  if (state_ != FB_IDLE) {
    DebugErrorAlt(func, "State is %d", state_);
    return false;
  }
  // The request that follows is synchronous: its reply is in the caller's buffer when the read
  // returns. The notice therefore has to go up beforehand.
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting to Fernhollow...");
  if (!EngInternetIsConnected()) {
    if (mwin_) mwin_->PopupMessage(Text("Common_Error", "Error"), "You are not connected to the internet.");
    return false;
  }
  return true;
}

// The script's address with the query every list request begins with.
std::string Facebook::ListAddress(const char* script) const {
  char* program = EngInternetURLEncodeString(program_);
  // program_ holds at most 7 characters and the id at most 19. Even if URL escapes triple the
  // program name, the query takes 59 characters, well inside the buffer.
  char query[160];
  snprintf(query, sizeof(query), "?pl=%c&pg=%s&v=%d&id=%s", PlatformGetCurrentPlatform(), program ? program : "",
           kListVersion, user_.id);
  // The encoded string is owned here and is released with free(), not EngFree. A null result has
  // already been sent as an empty program name.
  free(program);
  std::string base = SignInSettingAddress("WebSiteAddress", "https://www.fernhollow.example");
  // The address ends directly after the id, so callers append their own parameters beginning with
  // '&', as in "&v1=5&v2=7".
  return base + "/cgi-bin/common/fb/" + script + query;
}

// Sorts a reply into success (false) or a failure that is logged, shown and returned as true. The
// connection code and the length are judged before the text, so a reply left over from a failed
// read is not interpreted.
bool Facebook::CheckForWebResultError(int code, int length, const char* reply, char* message) {
  const char* title = Text("Common_Error", "Error");
  char text[160] = "";
  unsigned a = 0, b = 0;
  if (code == 0) {
    snprintf(text, sizeof(text), "%s", Text("Scores_CouldNotConnect", "Could not connect to the internet."));
  } else if (code < 0 || length <= 3 || !reply) {
    snprintf(text, sizeof(text), "%s",
             Text("Score_InternetProblemCommunicating", "Problem encountered communicating with Fernhollow"));
  } else if (length >= 5 && strncmp(reply, " Y ", 3) == 0) {
    // Not an error as far as this method can tell; the caller still judges what follows " Y ". The
    // friend list's " Y<n>" form has no second space and would end as an unknown problem, so
    // GetFriendsInOnlineList recognises it before calling here.
    return false;
  } else if (strncmp(reply, " X", 2) == 0) {
    title = Text("Common_Sorry", "Sorry");
    snprintf(text, sizeof(text), "An error occurred.");
  } else if (strncmp(reply, " V", 2) == 0 && sscanf(reply + 2, "%u %u", &a, &b) == 2) {
    // The second number must match this program's version before the first is considered. With
    // version 100, " V100 99" is a communication problem, " V100 100" gives "V SAME", " V99 100"
    // gives "V100 > V99", and " V101 100" tells the player to download the latest version.
    if (b != static_cast<unsigned>(kListVersion)) {
      snprintf(text, sizeof(text), "Problem in communication [GV%d != CGV%u]", kListVersion, b);
    } else if (a == static_cast<unsigned>(kListVersion)) {
      snprintf(text, sizeof(text), "Problem in communication [V SAME %d]", kListVersion);
    } else if (a < static_cast<unsigned>(kListVersion)) {
      snprintf(text, sizeof(text), "Problem in communication  [V%d > V%u]", kListVersion, a);
    } else {
      title = nullptr;
      snprintf(text, sizeof(text), "%s",
               Text("Scores_OldVersionNormal", "This game is out of date - you need to download the latest version."));
    }
  } else {
    title = Text("Common_Sorry", "Sorry");
    snprintf(text, sizeof(text), "Unknown problem occurred.");
  }
  if (message) snprintf(message, 160, "%s", text);
  DebugErrorAlt(__PRETTY_FUNCTION__, "%s", text);
  if (mwin_) mwin_->PopupMessage(title, text);
  return true;
}

bool Facebook::AddUserToOnlineList(EngUInt16 value1, EngUInt16 value2) {
  const char* func = __PRETTY_FUNCTION__;
  if (!ListRequestAllowed(func)) return false;
  char values[32];
  snprintf(values, sizeof(values), "&v1=%u&v2=%u", value1, value2);
  const std::string url = ListAddress("FbListAdd.cgi") + values;
  char reply[128] = "";
  EngUInt32 length = 0;
  const int code = EngInternetConnectAndReadURL(url.c_str(), reply, sizeof(reply), &length, nullptr, nullptr, 15, 0);
  // Success needs one of three letters straight after " Y ". Another letter passes
  // CheckForWebResultError as no error, which is why the unexpected result is logged separately
  // below.
  if (code > 0 && strncmp(reply, " Y ", 3) == 0 && (reply[3] == 'A' || reply[3] == 'S' || reply[3] == 'U'))
    return true;
  if (!CheckForWebResultError(code, static_cast<int>(length), reply, nullptr))
    DebugErrorAlt(func, "Got unexpected result: <%.60s>", reply);
  return false;
}

// Reads the two stored numbers back. Either pointer may be null, and on failure the caller's
// values are left untouched.
bool Facebook::GetUsersOnlineValues(EngUInt16* value1, EngUInt16* value2) {
  const char* func = __PRETTY_FUNCTION__;
  if (!ListRequestAllowed(func)) return false;
  const std::string url = ListAddress("FbListGetUsersValues.cgi");
  char reply[128] = "";
  EngUInt32 length = 0;
  const int code = EngInternetConnectAndReadURL(url.c_str(), reply, sizeof(reply), &length, nullptr, nullptr, 15, 0);
  unsigned a = 0, b = 0;
  // For " Y V5 7" the scan starts after the V and yields 5 and 7. The numbers are then narrowed to
  // 16 bits.
  if (code > 0 && strncmp(reply, " Y V", 4) == 0 && sscanf(reply + 4, "%u %u", &a, &b) == 2) {
    if (value1) *value1 = static_cast<EngUInt16>(a);
    if (value2) *value2 = static_cast<EngUInt16>(b);
    return true;
  }
  // A user who is not in the list counts as success with zeros, whereas GetFriendsInOnlineList
  // returns -1 for the same reply. It is tested before the error check because a bare " Y X" is
  // under five characters and would be reported as an unknown problem.
  if (code > 0 && strncmp(reply, " Y X", 4) == 0) {
    if (value1) *value1 = 0;
    if (value2) *value2 = 0;
    return true;
  }
  if (CheckForWebResultError(code, static_cast<int>(length), reply, nullptr)) return false;
  DebugErrorAlt(func, "Got unexpected result: <%.60s>", reply);
  if (mwin_) mwin_->PopupMessage(Text("Common_Error", "Error"), "Unexpected data returned from Fernhollow.");
  return false;
}

int Facebook::GetFriendsInOnlineList(char value) {
  const char* func = __PRETTY_FUNCTION__;
  // With no friends there is nothing to ask, so this succeeds without a request or a user check.
  if (friends_.empty()) return 1;
  std::string ids;
  size_t with_id = 0;
  for (const FbFriend& f : friends_) {
    if (f.id.empty()) continue;
    // The comma goes before each id except the first, counted by ids actually added: "11", an
    // empty id and "22" give "11,22".
    if (with_id++) ids += ',';
    ids += f.id;
  }
  if (!with_id) {
    DebugErrorAlt(func, "Internal Error (TIDL)");
    return 0;
  }
  if (!ListRequestAllowed(func)) return 0;
  char extra[32];
  snprintf(extra, sizeof(extra), "&s=%d&fids=", value);
  const std::string url = ListAddress("FbListGetFriends.cgi") + extra + ids;
  std::string reply(ids.size() + 2 * friends_.size() + 128, '\0');
  EngUInt32 length = 0;
  const int code = EngInternetConnectAndReadURL(url.c_str(), &reply[0], static_cast<EngUInt32>(reply.size()), &length,
                                                nullptr, nullptr, 25, 0);
  // Cuts the buffer at the terminator, so that the searches below do not run into the unused zero
  // bytes.
  reply.resize(strlen(reply.c_str()));
  // Must come before the " Y" test, which this reply would also pass.
  if (reply.compare(0, 4, " Y X") == 0) {
    DebugInfoAlt(func, "User not in online list");
    return -1;
  }
  if (code <= 0 || reply.compare(0, 2, " Y") != 0) {
    CheckForWebResultError(code, static_cast<int>(length), reply.c_str(), nullptr);
    return 0;
  }
  // Old results are cleared only once a good reply has arrived, so a failed request keeps the
  // previous ones. A friend the reply does not name stays at status 0.
  for (FbFriend& f : friends_) {
    f.status = 0;
    f.value1 = f.value2 = 0;
  }
  // " Y<n>", then n lines "<id>,<a>,<value 1>,<value 2>".
  const int count = atoi(reply.c_str() + 2);
  size_t start = reply.find('\n');
  // The count only decides whether to read lines at all; the line feeds drive the loop. For "
  // Y2\n123,1,5,6\n456,0,0,0", friend 123 gets status 2 with values 5 and 6, and friend 456 gets
  // status 1.
  while (count > 0 && start != std::string::npos) {
    const size_t end = reply.find('\n', start + 1);
    const std::string line = reply.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    // Moved on before the checks below, so their "continue" cannot repeat the same line.
    start = end;
    if (line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) continue;
    char id[129];
    int a = 0;
    unsigned v1 = 0, v2 = 0;
    if (sscanf(line.c_str(), "%128[^,],%d,%u,%u", id, &a, &v1, &v2) != 4) continue;
    const int n = GetFriendNumFromID(id);
    if (n < 0) continue;
    FbFriend& f = friends_[static_cast<size_t>(n)];
    f.status = a < 1 ? 1 : 2;
    f.value1 = static_cast<EngUInt16>(v1);
    f.value2 = static_cast<EngUInt16>(v2);
  }
  return 1;
}

bool Facebook::SaveUserAndFriendsToFile(const char* path, char warn) {
  const char* func = __PRETTY_FUNCTION__;
  if (!user_.name[0] || !user_.id[0]) {
    if (warn) DebugErrorAlt(func, "User not setup");
    return false;
  }
  std::string text = std::string("USER_ID: ") + user_.id + "\nUSER_NAME: " + user_.name +
                     "\nUSER_FIRST_NAME: " + user_.first_name + "\nUSER_LAST_NAME: " + user_.last_name +
                     "\nUSER_EMAIL: " + user_.email + "\nNUM_FRIENDS: " + std::to_string(friends_.size()) + "\n";
  // Friends without a name are left out although NUM_FRIENDS counts them; the loader trims its
  // list to the lines it could use.
  for (const FbFriend& f : friends_) {
    if (f.name.empty()) continue;
    // Large enough for an id of 128 characters and a name of 64 together with the three numbers.
    char line[256];
    if (f.id.empty())
      snprintf(line, sizeof(line), "FRIEND: %d %u %u #%s\n", f.status, f.value1, f.value2, f.name.c_str());
    else
      snprintf(line, sizeof(line), "FRIEND: %d %u %u #%s #%s\n", f.status, f.value1, f.value2, f.id.c_str(),
               f.name.c_str());
    text += line;
  }
  if (EngFileReplaceContents(path, text.data(), static_cast<EngUInt32>(text.size())) != 0) {
    DebugErrorAlt(func, "Could not write <%s>.", path);
    return false;
  }
  return true;
}

bool Facebook::LoadUserAndFriendsFromFile(const char* path, char warn) {
  const char* func = __PRETTY_FUNCTION__;
  if (!path || !EngFileExists(path, 0)) {
    if (warn) DebugErrorAlt(func, "File does not exist");
    return false;
  }
  FILE* file = fopen(path, "rb");
  if (!file) {
    if (warn) DebugErrorAlt(func, "File does not exist");
    return false;
  }
  FreeFriendsList();
  size_t expected = 0, index = 0;
  char line[512];
  while (fgets(line, sizeof(line), file)) {
    // Splits at the first ": ", so a later one stays part of the value, for example in a name.
    char* colon = strstr(line, ": ");
    if (!colon) continue;
    *colon = 0;
    char* value = colon + 2;
    const size_t n = strlen(value);
    if (n) value[n - 1] = 0;  // the line feed
    if (!value[0]) continue;
    const struct {
      const char* key;
      char* dest;
      size_t size;
    } fields[] = {{"USER_ID", user_.id, sizeof(user_.id)},
                  {"USER_NAME", user_.name, sizeof(user_.name)},
                  {"USER_FIRST_NAME", user_.first_name, sizeof(user_.first_name)},
                  {"USER_LAST_NAME", user_.last_name, sizeof(user_.last_name)},
                  {"USER_EMAIL", user_.email, sizeof(user_.email)}};
    bool done = false;
    for (const auto& f : fields) {
      if (strcmp(line, f.key) == 0) {
        EngSafeStrcpy(f.dest, value, f.size);
        done = true;
      }
    }
    if (done) continue;
    if (strcmp(line, "NUM_FRIENDS") == 0) {
      const int count = atoi(value);
      // Friend lines are accepted only after a valid count, because expected is 0 until then. The
      // list is sized here and filled in order through index.
      if (count >= 1 && count <= FB_MAX_FRIENDS) {
        friends_.assign(static_cast<size_t>(count), FbFriend());
        expected = static_cast<size_t>(count);
        index = 0;
      }
    } else if (strcmp(line, "FRIEND") == 0 && index < expected && index < FB_MAX_FRIENDS) {
      // For "1 5 7 #123 #Ann Lee" hash points at "#123" and the search from the next character
      // finds " #Ann Lee", giving id "123" and name "Ann Lee". A further " #" stays in the name.
      const char* hash = strchr(value, '#');
      const char* split = hash ? strstr(hash + 1, " #") : nullptr;
      if (!split) continue;  // a line with a name only
      const std::string id(hash + 1, split), name(split + 2);
      if (id.size() > 128 || name.size() > 64) {
        DebugErrorAlt(func, "Strings too long");
        continue;
      }
      int status = 0;
      unsigned v1 = 0, v2 = 0;
      sscanf(value, "%d %u %u", &status, &v1, &v2);
      FbFriend& f = friends_[index++];
      f.status = static_cast<EngInt8>(status < 0 ? 0 : status);
      f.value1 = static_cast<EngUInt16>(v1);
      f.value2 = static_cast<EngUInt16>(v2);
      f.id = id;
      f.name = name;
    }
  }
  fclose(file);
  // Skipped lines leave blank entries at the end. With a count of 3 and two usable lines the list
  // shrinks to 2, and the load still succeeds.
  if (index < expected) {
    DebugErrorAlt(func, "Friends problem (%d vs %d)", static_cast<int>(index), static_cast<int>(expected));
    friends_.resize(index);
  }
  return true;
}

bool Facebook::ShowPrivacyMessage() {
  // The notice is held back while another popup is open or a login is under way.
  if (!mwin_ || !mwin_->IsOn() || mwin_->PopupIsOn() || state_ != FB_IDLE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MWin not ready");
    return false;
  }
  return mwin_->PopupMessage(
             "PRIVACY",
             "The game will only retrieve your name, your Facebook ID, and your friend list from your Facebook "
             "account. No other information is retrieved.\n\nAll this information is stored locally on your "
             "computer, and none of it is sent to Fernhollow, with the exception of your Facebook ID. This is "
             "stored, together with some basic information about the game you are running, in a list at "
             "Fernhollow, to allow people to see which of their friends are connected to the game.") != 0;
}

bool FacebookCreateGraphics(const char* path) {
  const char* func = __PRETTY_FUNCTION__;
  if (!path || !path[0]) {
    DebugErrorAlt(func, "No texture filename specified");
    return false;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(func, "File <%s> does not exist", path);
    return false;
  }
  return fb_tex.LoadFromFile(path, 1, 0) != 0;
}

void FacebookDestroyGraphics() { fb_tex.Destroy(); }

bool FacebookAttachLogoToButton(MWinButton* button, char small) {
  if (!button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button");
    return false;
  }
  if (small) return button->SetBackTexButToCustomTexP(MWIN_TEX_STATE_NONE, &fb_tex, 1, 0.5f, 0, 1, 0.5f, 1, 1, 1, 0.8f) != 0;
  // Both states use the same part of the sheet and differ in the three 0.7 factors against 1. If
  // the first call fails, the active state is not set.
  return button->SetBackTexButToCustomTexP(MWIN_TEX_STATE_NORMAL, &fb_tex, 1, 0, 0, 0.5f, 0.5f, 0.7f, 0.7f, 0.7f, 1) != 0 &&
         button->SetBackTexButToCustomTexP(MWIN_TEX_STATE_ACTIVE, &fb_tex, 1, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1) != 0;
}
