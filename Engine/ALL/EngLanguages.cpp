/*
 * Holds the program's texts in several languages and finds them by token, by position or by their
 * own text. EngLanguagesInit lists the language files of a folder, more folders may then be added,
 * and EngLanguagesInitFinished loads the texts of the chosen language; lookups by token come after
 * that. All state is in file-level variables: the languages, the folders and two text lists, of
 * which one index selects the list that loading and lookups work on. A reported lookup that fails
 * in a translation falls back on language 0 and copies the entry found into the current list.
 */
#include "EngLanguages.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "TextFile.h"

// Index into el_lang_infos, or -1 while no language is chosen.
eint el_cur_lang = -1;
// The stage of set-up: 0 nothing, 1 languages listed and folders may still be added, 2 texts may
// be loaded. LoadTexts refuses to work in any stage but 2.
char el_setup = 0;

namespace {

// One language file. name_english is the file name without ".txt" and is used to build the path
// again, so it must stay exactly as found on disk; name_native and flag_code come from the file's
// own header entries and stay empty when these are missing.
struct EngLangInfoC {
  std::string name_english;
  std::string name_native;
  std::string name_english_ansi;
  std::string flag_code;
};

// One line of a language file. SplitSubTexts gives at least one part even for an empty text, so
// entries in el_texts can be read at sub_texts[0] without a check.
struct EngLangTextC {
  std::string token;
  std::vector<std::string> sub_texts;
};

// Deques keep their elements in place as texts are appended, so the texts
// handed out stay valid.
typedef std::deque<EngLangTextC> TextList;

// The position here is the language number used throughout. Number 0 has a special part: it is the
// language that missing tokens are taken from.
std::vector<EngLangInfoC> el_lang_infos;
// Texts are loaded from the folders in this order. The first one also supplies the language
// headers and receives tokens added at run time.
std::vector<std::string> el_lang_paths;
// List 0 holds the current language, list 1 the texts of language 0, loaded only when a
// translation first lacks a token.
TextList el_texts[2];
// Selects the list for LoadTexts and Current. It is 1 only for the length of a fallback lookup and
// must be put back to 0, or later lookups would search the wrong list.
char el_texts_index = 0;
// Kept result of UpdateNotEnglish. It decides both whether lines are converted to Latin-1 on
// loading and whether a missing token is looked for in language 0.
char el_not_english = 0;

// Lines longer than this are skipped whole, not cut.
const size_t kMaxLine = 4095;
const size_t kMaxToken = 63;

const char* const kEnglish = "English";

// The sizes are compared first, so the comparison over a.size() characters cannot take a mere
// prefix for a match.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && EngAnsiStrnicmp(a.c_str(), b.c_str(), static_cast<int>(a.size())) == 0;
}

// UTF-8 two-byte forms of U+00A1..U+00FF (not U+00AD) become their Latin-1
// byte. When there are any, other bytes of 0x80 and above are dropped; when
// there are none the line is kept as it is.
std::string ConvertUtf8ToExtendedAscii(const std::string& line) {
  std::string out;
  bool converted = false;
  for (size_t i = 0; i < line.size(); i++) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < line.size()) {
      unsigned char d = static_cast<unsigned char>(line[i + 1]);
      // Joins the low five bits of the first byte with the low six of the second: C3 A9 gives 3 *
      // 64 + 0x29 = 0xE9.
      unsigned cp = ((c & 0x1F) << 6) | (d & 0x3F);
      if ((d & 0xC0) == 0x80 && cp >= 0xA1 && cp <= 0xFF && cp != 0xAD) {
        out += static_cast<char>(cp);
        converted = true;
        i++;
        continue;
      }
    }
    // Reached by bytes that are not part of a converted pair. Those of 0x80 and above are left out
    // here, which matters only if some pair was converted, since otherwise the untouched line is
    // returned.
    if (c < 0x80) out += static_cast<char>(c);
  }
  // A line already in Latin-1 normally has no such pairs and so keeps its accented letters.
  return converted ? out : line;
}

// The token and the text of a line, when the line is a candidate.
bool SplitLine(const std::string& line, std::string* token, std::string* text) {
  // A false answer leaves token and text as they were. Comments (;), section lines ([), lines
  // without "=" and lines with an empty or overlong token are all passed over silently by the
  // callers.
  if (line.empty() || line.size() > kMaxLine) return false;
  if (line[0] == ';' || line[0] == '[') return false;
  // Only the first "=" divides the line, so "Key=a=b" gives the token "Key" and the text "a=b".
  // Spaces around it are not trimmed and belong to the token or the text.
  size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0 || eq > kMaxToken) return false;
  *token = line.substr(0, eq);
  *text = line.substr(eq + 1);
  return true;
}

// Cuts a text at each single "#" and then resolves the escapes inside the parts: "a#b##c" gives
// "a" and "b#c". The cutting comes first because a "##" resolved earlier would look like a
// separator.
std::vector<std::string> SplitSubTexts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '#') continue;
    bool before = i > 0 && text[i - 1] == '#';
    bool after = i + 1 < text.size() && text[i + 1] == '#';
    // A "#" with another one beside it is part of an escaped "#", not a separator.
    if (before || after) continue;
    parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  // The rest after the last separator, possibly empty; this is why the result never has zero
  // parts.
  parts.push_back(text.substr(start));
  for (std::string& p : parts) {
    std::string out;
    for (size_t i = 0; i < p.size(); i++) {
      // A backslash followed by n in the file stands for a line break, as an entry has to fit on
      // one line.
      if (p[i] == '\\' && i + 1 < p.size() && p[i + 1] == 'n') {
        out += '\n';
        i++;
      } else if (p[i] == '#' && i + 1 < p.size() && p[i + 1] == '#') {
        out += '#';
        i++;
      } else {
        out += p[i];
      }
    }
    p = out;
  }
  return parts;
}

// Also takes off trailing zero bytes, since strchr finds the terminator of its set for them.
std::string StripTrailing(std::string s) {
  while (!s.empty() && strchr("\t\n\r ", s.back())) s.pop_back();
  return s;
}

// Each folder uses the same file name for a language, so one EngLangInfoC serves all folders.
std::string LanguageFile(const std::string& folder, const EngLangInfoC& info) {
  return folder + "/" + info.name_english + ".txt";
}

bool InRange(eint index) { return index >= 0 && static_cast<size_t>(index) < el_lang_infos.size(); }

// Both names must be "English", and the native one is known only after ReadHeader has run. A file
// English.txt whose header gives another name does not count as English.
bool CurrentIsEnglishByNames() {
  if (!InRange(el_cur_lang)) return false;
  const EngLangInfoC& info = el_lang_infos[static_cast<size_t>(el_cur_lang)];
  return info.name_english == kEnglish && info.name_native == kEnglish;
}

// Must be called after each change of el_cur_lang and before loading, as LoadTexts reads the flag.
void UpdateNotEnglish() { el_not_english = el_lang_infos.empty() ? 0 : (CurrentIsEnglishByNames() ? 0 : 1); }

// Reads lines of a language file; false when it cannot be opened.
template <typename F>
bool ForEachLine(const std::string& path, F each) {
  // TextFile answers 0 for success, the reverse of the functions here.
  TextFile file;
  if (!EngFileExists(path.c_str(), 0) || file.Open(path.c_str(), TF_READ, 0, 0) != 0) return false;
  char* line = nullptr;
  // ReadLine gets the same pointer on each turn, so the block is freed just once, after the loop,
  // also when the callback ends the reading early by returning false.
  while (file.ReadLine(nullptr, &line) == 0) {
    if (!each(std::string(line, get_blocklen(line)))) break;
  }
  if (line) free_block(line);
  file.Close();
  return true;
}

// Takes the native name and flag code from the language's file in the first folder, so that folder
// must be in el_lang_paths already. The first entry of each kind counts, and reading stops once
// both are found.
bool ReadHeader(size_t index, const char* func) {
  EngLangInfoC& info = el_lang_infos[index];
  std::string path = LanguageFile(el_lang_paths[0], info);
  bool have_name = false, have_flag = false;
  bool opened = ForEachLine(path, [&](const std::string& line) {
    std::string token, text;
    if (!SplitLine(line, &token, &text)) return true;
    if (token == "Language" && !have_name) {
      // Converted before the cut, so the limit of 63 counts Latin-1 characters and does not split
      // a two-byte form.
      info.name_native = StripTrailing(ConvertUtf8ToExtendedAscii(text).substr(0, 63));
      have_name = true;
    } else if (token == "FlagCountryCode" && !have_flag) {
      info.flag_code = StripTrailing(text.substr(0, 2));
      have_flag = true;
    }
    return !(have_name && have_flag);
  });
  if (!opened) {
    DebugErrorAlt(func, "Could not open file <%s>", path.c_str());
    return false;
  }
  if (!have_name) DebugErrorAlt(func, "Could not get language name.");
  if (!have_flag) DebugErrorAlt(func, "No FlagCountryCode entry.");
  return have_name && have_flag;
}

// Replaces the list selected by el_texts_index with the texts of a language from all folders, one
// after the other. A folder without the file ends the loading with false, and the entries of the
// folders before it stay in the list.
bool LoadTexts(eint index, const char* func) {
  if (el_setup != 2 || el_lang_paths.empty()) {
    DebugStandardError(func, NSTP);
    return false;
  }
  if (!InRange(index)) {
    DebugStandardError(func, IERR);
    return false;
  }
  TextList& list = el_texts[static_cast<int>(el_texts_index)];
  list.clear();
  const EngLangInfoC& info = el_lang_infos[static_cast<size_t>(index)];
  for (const std::string& folder : el_lang_paths) {
    std::string path = LanguageFile(folder, info);
    bool opened = ForEachLine(path, [&](const std::string& raw) {
      // The flag describes the current language, not the one being loaded, so language 0 loaded as
      // a fallback for a translation is converted too.
      std::string line = el_not_english ? ConvertUtf8ToExtendedAscii(raw) : raw;
      std::string token, text;
      if (!SplitLine(line, &token, &text)) return true;
      EngLangTextC entry;
      entry.token = token;
      entry.sub_texts = SplitSubTexts(text);
      // Nothing is checked for duplicates. As Find takes the first match, a token in an earlier
      // folder hides the same token in a later one.
      list.push_back(std::move(entry));
      return true;
    });
    if (!opened) {
      DebugErrorAlt(func, "Could not open file <%s>", path.c_str());
      return false;
    }
  }
  return true;
}

TextList& Current() { return el_texts[static_cast<int>(el_texts_index)]; }

// Searches from the front and returns the first match or -1. The cost grows with the list, so code
// that needs a text often can keep the index until the list is reloaded.
eint Find(const TextList& list, const char* token) {
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].token == token) return static_cast<eint>(i);
  return -1;
}

// An index out of range, such as -1 before a language is chosen, gives an empty string. The
// pointer belongs to el_lang_infos and is good until the next EngLanguagesInit or
// EngLanguagesExit.
const char* InfoText(eint index, int which) {
  if (!InRange(index)) return "";
  const EngLangInfoC& info = el_lang_infos[static_cast<size_t>(index)];
  switch (which) {
    case 0: return info.name_english.c_str();
    case 1: return info.name_english_ansi.c_str();
    case 2: return info.name_native.c_str();
    default: return info.flag_code.c_str();
  }
}

// Reloads list 0 for a language. Text pointers and token indexes taken from that list before are
// no longer valid. The new language stays current even if loading fails, and list 1 is left alone
// because it does not depend on the current language number.
bool SwitchTo(eint index, const char* func) {
  el_texts[0].clear();
  el_cur_lang = index;
  // Before LoadTexts, which converts lines according to this flag.
  UpdateNotEnglish();
  char saved = el_texts_index;
  el_texts_index = 0;
  bool ok = LoadTexts(index, func);
  el_texts_index = saved;
  return ok;
}

// Copies text with the first "%1", "%2" and "%3" replaced by the arguments given.
std::string Substitute(const std::string& text, const char* a1, const char* a2, const char* a3) {
  std::string out = text;
  const char* args[3] = {a1, a2, a3};
  const char* marks[3] = {"%1", "%2", "%3"};
  // Each mark is looked for in the original text, so an argument holding
  // "%2" is not itself replaced.
  struct Hit {
    size_t at;
    int arg;
  };
  std::vector<Hit> hits;
  for (int k = 0; k < 3; k++) {
    // A mark without an argument stays in the text as it stands, as does any second occurrence of
    // a mark.
    if (!args[k]) continue;
    size_t at = text.find(marks[k]);
    if (at != std::string::npos) hits.push_back({at, k});
  }
  std::string result;
  size_t from = 0;
  // Takes the hits from left to right, since a translation may order them differently. "%2 beats
  // %1" with "Ann" and "Bob" has hits at 0 and 9: "Bob", then the text from 2 to 8, then "Ann",
  // giving "Bob beats Ann".
  while (!hits.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < hits.size(); i++)
      if (hits[i].at < hits[best].at) best = i;
    result += text.substr(from, hits[best].at - from);
    result += args[hits[best].arg];
    // Steps over the two characters of the mark.
    from = hits[best].at + 2;
    hits.erase(hits.begin() + static_cast<long>(best));
  }
  result += text.substr(from);
  return result;
}

char SetFromToken(const char* token, const char* a1, const char* a2, const char* a3, char* dest,
                  eint size, bool quiet, const char* func) {
  if (!token || !a1 || !dest) {
    if (!quiet) DebugStandardError(func, BAPA);
    return 0;
  }
  // The quiet form asks only the current list, while the other form can fall back on language 0
  // and logs a missing token.
  std::string text = quiet ? EngLanguagesGetStringIfExists(token, "") : EngLanguagesGetString(token);
  if (text.empty()) return 0;
  long l1 = static_cast<long>(strlen(a1)), l2 = a2 ? static_cast<long>(strlen(a2)) : 0;
  long l3 = a3 ? static_cast<long>(strlen(a3)) : 0;
  // Counts the text with its marks plus all arguments, and leaves room for the zero. With size 20
  // and an argument of 5, a text of 14 characters passes and one of 15 is refused, although
  // replacing "%1" would shorten it by two. On refusal dest is not touched.
  if (static_cast<long>(text.size()) >= size - l1 - l2 - l3) {
    if (!quiet)
      DebugErrorAlt(func, "Lengths not ok (%d > %d - %d - %d)", static_cast<int>(text.size()),
                    static_cast<int>(size), static_cast<int>(l1), static_cast<int>(l2));
    return 0;
  }
  EngSafeStrcpy(dest, Substitute(text, a1, a2, a3).c_str(), static_cast<size_t>(size));
  return 1;
}

char* AllocFromToken(const char* token, const char* a1, const char* a2, const char* a3,
                     const char* func) {
  if (!token || !a1) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  std::string text = EngLanguagesGetString(token);
  if (text.empty()) return nullptr;
  // An upper bound, as replaced marks only make the result shorter. The block comes from EngMalloc
  // and passes to the caller; null means bad arguments, an empty or missing text, or no memory.
  size_t size = text.size() + strlen(a1) + (a2 ? strlen(a2) : 0) + (a3 ? strlen(a3) : 0) + 3;
  char* out = static_cast<char*>(EngMalloc(size, func, 0));
  if (!out) return nullptr;
  EngSafeStrcpy(out, Substitute(text, a1, a2, a3).c_str(), size);
  return out;
}

char TxtFilter(EngInt32, const ENG_CHAR* name, const ENG_CHAR*, void*) {
  // At least one character must precede ".txt", which also keeps name + n - 4 inside the string
  // and lets EngLanguagesInit cut four characters off. The comparison is case-sensitive.
  size_t n = strlen(name);
  return n >= 5 && n <= 59 && strcmp(name + n - 4, ".txt") == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

char EngLanguagesInit(const char* folder, const char* default_name, char english_only) {
  // A second call is logged but works: the old state is dropped and set-up starts again. Each
  // failure below goes through EngLanguagesExit, so no half-filled lists remain.
  if (el_setup != 0) {
    DebugStandardError(__PRETTY_FUNCTION__, ALSU);
    EngLanguagesExit();
  }
  el_cur_lang = -1;
  el_lang_infos.clear();
  el_lang_paths.clear();
  if (!folder || !EngFileDirectoryExists(folder)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Languages directory does not exists <%s>", folder ? folder : "");
    EngLanguagesExit();
    return 0;
  }
  DirList list;
  if (!list.OpenDir(folder, TxtFilter, nullptr) || !list.PrepareToGetFilenamesInDir()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "dir_list.OpenDir() failed");
    EngLanguagesExit();
    return 0;
  }
  std::string wanted = default_name ? default_name : kEnglish;
  // An empty name marks the end of the directory.
  for (const ENG_CHAR* n = list.GetNextFilenameInDir(); n[0]; n = list.GetNextFilenameInDir()) {
    if (english_only && strcmp(n, "English.txt") != 0) continue;
    EngLangInfoC info;
    info.name_english = std::string(n, strlen(n) - 4);
    info.name_english_ansi = info.name_english;
    el_lang_infos.push_back(info);
    // The language number is the position just filled. The name is compared without regard to
    // case.
    if (EqualNoCase(info.name_english, wanted)) el_cur_lang = static_cast<eint>(el_lang_infos.size() - 1);
  }
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  if (el_lang_infos.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No language files found in directory <%s>", folder);
    EngLanguagesExit();
    return 0;
  }
  if (el_cur_lang < 0) {
    if (default_name)
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find default language <%s> - using language 0 <%s>",
                    default_name, el_lang_infos[0].name_english.c_str());
    else
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find default language - using language 0 <%s>",
                    el_lang_infos[0].name_english.c_str());
    el_cur_lang = 0;
  }
  // Stage 1 is what EngLanguagesInitAddExtraTextsPath and EngLanguagesInitFinished test for.
  el_setup = 1;  // lets the folder be added
  if (!EngLanguagesAddTextsPath(folder)) {
    EngLanguagesExit();
    return 0;
  }
  // Only possible now that the first folder is in el_lang_paths. A language with a bad header is
  // logged and kept, so the numbering does not change and the set-up still succeeds.
  for (size_t i = 0; i < el_lang_infos.size(); i++)
    if (!ReadHeader(i, __PRETTY_FUNCTION__))
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not read the header of language <%s>",
                    el_lang_infos[i].name_english.c_str());
  UpdateNotEnglish();
  return 1;
}

char EngLanguagesInitWithCommonTexts(const char* default_name, char english_only) {
  return EngLanguagesInit("CommonTexts", default_name, english_only);
}

char EngLanguagesInitAddExtraTextsPath(const char* folder) {
  // Allowed only between EngLanguagesInit and EngLanguagesInitFinished, so that the first loading
  // includes the folder. The folder needs a file for each language that will be loaded, or
  // LoadTexts fails.
  if (el_setup != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return EngLanguagesAddTextsPath(folder);
}

char EngLanguagesInitAddCommonTextsPath() { return EngLanguagesInitAddExtraTextsPath("CommonTexts"); }

char EngLanguagesInitAddCardsTextsPath() { return EngLanguagesInitAddExtraTextsPath("CardsTexts"); }

// Only records the folder; its texts appear with the next loading. Folders are compared as plain
// strings, so two spellings of one path count as different.
char EngLanguagesAddTextsPath(const char* folder) {
  if (!folder || !EngFileDirectoryExists(folder)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Languages directory does not exists <%s>", folder ? folder : "");
    return 0;
  }
  for (const std::string& p : el_lang_paths)
    if (p == folder) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Path already present <%s>", folder);
      return 0;
    }
  el_lang_paths.push_back(folder);
  return 1;
}

char EngLanguagesInitFinished() {
  if (el_setup != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // Set before loading because LoadTexts insists on stage 2. It stays 2 even when the loading
  // fails.
  el_setup = 2;
  el_texts_index = 0;
  bool ok = LoadTexts(el_cur_lang, __PRETTY_FUNCTION__);
  // Runs for any language but number 0. The check loads language 0 and then this language again,
  // so list 0 is fresh afterwards; the answer still tells of the first loading.
  if (el_cur_lang != 0) EngLangCheckTranslation();
  return ok ? 1 : 0;
}

// Returns everything to the state before set-up and ends the life of all names and texts handed
// out. It may be called at any stage.
void EngLanguagesExit() {
  el_texts[0].clear();
  el_texts[1].clear();
  el_lang_infos.clear();
  el_lang_paths.clear();
  el_texts_index = 0;
  el_cur_lang = -1;
  el_not_english = 0;
  el_setup = 0;
}

// ---------------------------------------------------------------------------
// Languages

char EngLanguagesIsSetup() { return el_lang_infos.empty() ? 0 : 1; }
eint EngLanguagesGetNumberOfLanguages() { return static_cast<eint>(el_lang_infos.size()); }
const char* EngLanguagesGetLanguageNameInEnglish(eint i) { return InfoText(i, 0); }
const char* EngLanguagesGetLanguageNameInEnglishAnsi(eint i) { return InfoText(i, 1); }
const char* EngLanguagesGetLanguageNameNative(eint i) { return InfoText(i, 2); }
const char* EngLanguagesGetLanguageCountryFlagCode(eint i) { return InfoText(i, 3); }
const char* EngLanguagesGetCurrentLanguageNameInEnglish() { return InfoText(el_cur_lang, 0); }
const char* EngLanguagesGetCurrentLanguageNameInEnglishAnsi() { return InfoText(el_cur_lang, 1); }
const char* EngLanguagesGetCurrentLanguageNameNative() { return InfoText(el_cur_lang, 2); }
const char* EngLanguagesGetCurrentLanguageFlagCode() { return InfoText(el_cur_lang, 3); }

// Answers 0, not -1, when nothing is set up, so the result alone does not tell whether a language
// exists. An invalid current number is put to 0 without loading texts.
eint EngLanguagesGetCurrentLanguageNumber() {
  if (el_lang_infos.empty()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!InRange(el_cur_lang)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cur lang %d.", static_cast<int>(el_cur_lang));
    el_cur_lang = 0;
  }
  return el_cur_lang;
}

char EngLanguagesSetCurrentLanguage(eint index) {
  // Choosing the current language again does nothing, so texts already handed out stay valid in
  // that case.
  if (index == el_cur_lang && InRange(index)) return 1;
  if (!InRange(index)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad lang num %d.", static_cast<int>(index));
    return 0;
  }
  return SwitchTo(index, __PRETTY_FUNCTION__) ? 1 : 0;
}

char EngLanguagesSetCurrentLanguage(const char* name_in_english) {
  if (el_lang_infos.empty() || !name_in_english) return 0;
  for (size_t i = 0; i < el_lang_infos.size(); i++)
    if (EqualNoCase(el_lang_infos[i].name_english, name_in_english))
      return EngLanguagesSetCurrentLanguage(static_cast<eint>(i));
  DebugErrorAlt(__PRETTY_FUNCTION__, "Language <%s> not found", name_in_english);
  return 0;
}

// Also answers 1 before any set-up, as the flag starts at 0.
char EngLangIsCurrentLangEnglish() { return el_not_english ? 0 : 1; }

char EngLangCheckIfCurrentLangEnglish() {
  if (!el_lang_infos.empty() && !InRange(el_cur_lang)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cur lang value %d (%d)", static_cast<int>(el_cur_lang),
                  static_cast<int>(el_lang_infos.size()));
    el_cur_lang = 0;
  }
  // Works the flag out again from the names, where EngLangIsCurrentLangEnglish only reads the
  // stored one.
  UpdateNotEnglish();
  return EngLangIsCurrentLangEnglish();
}

// Answers 1 only if the name was changed. The buffer must have room for 64 characters, the size
// given to the copy.
char EngLanguagesSetLangNameStringToEnglish(char* name, char only_if_empty, char warn_if_empty) {
  if (!name) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (only_if_empty && name[0]) return 0;
  if (warn_if_empty && !name[0]) DebugNoteAlt(0, __PRETTY_FUNCTION__, "String empty.");
  if (strcmp(name, kEnglish) == 0) return 0;
  EngSafeStrcpy(name, kEnglish, 64);
  return 1;
}

// ---------------------------------------------------------------------------
// Lookup

eint EngLanguagesGetTokenNumForToken(const char* token, eint sub_text, char report) {
  if (!token || !token[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid token name");
    return -1;
  }
  TextList& list = Current();
  eint index = Find(list, token);
  if (index >= 0) {
    // A token that exists but lacks this sub-text is an error, logged whatever report says;
    // language 0 is not asked in that case.
    if (sub_text < 0 || static_cast<size_t>(sub_text) >= list[static_cast<size_t>(index)].sub_texts.size()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sub text num %d for token <%s>", static_cast<int>(sub_text),
                    token);
      return -1;
    }
    return index;
  }
  if (!report) return -1;
  // The fallback is for translations only. The test of el_texts_index ends the recursion: the
  // inner call runs with 1 and so goes on to the error below.
  if (el_not_english && el_cur_lang != 0 && el_texts_index != 1) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Token <%s:%d> not translated", token, static_cast<int>(sub_text));
    if (el_texts[1].empty()) {
      DebugInfoAlt(__PRETTY_FUNCTION__, "Loading english texts");
      // LoadTexts fills the list selected by the index, so it is 1 just for this call and the
      // current language's list is not overwritten.
      el_texts_index = 1;
      LoadTexts(0, __PRETTY_FUNCTION__);
      el_texts_index = 0;
    }
    if (el_texts[1].empty()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No english texts.");
      return -1;
    }
    el_texts_index = 1;
    // Searches list 1, because Current follows the index. The number it gives is a position in
    // that list and must not be returned as it is.
    eint english = EngLanguagesGetTokenNumForToken(token, sub_text, 1);
    el_texts_index = 0;
    if (english >= 0) {
      // Copied to the end of list 0, so the caller gets an index valid there and the next lookup
      // finds the token directly. With 500 entries in list 0 and a hit at 37 in list 1, the answer
      // is 500.
      el_texts[0].push_back(el_texts[1][static_cast<size_t>(english)]);
      return static_cast<eint>(el_texts[0].size() - 1);
    }
    return -1;  // the English lookup has reported it
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Token not found [%s].", token);
  return -1;
}

eint EngLanguagesGetTokenNumForToken(const char* token, char report) {
  return EngLanguagesGetTokenNumForToken(token, 0, report);
}

char EngLangTokenExists(const char* token) { return EngLangTokenExists(token, 0); }

// A silent test of the current list alone. A token known only to language 0 answers 0 until a
// reported lookup has copied it over.
char EngLangTokenExists(const char* token, eint sub_text) {
  if (el_lang_infos.empty() || !token || !token[0]) return 0;
  eint index = Find(Current(), token);
  return index >= 0 && sub_text >= 0 &&
         static_cast<size_t>(sub_text) < Current()[static_cast<size_t>(index)].sub_texts.size();
}

const char* EngLanguagesGetString(const char* token) { return EngLanguagesGetString(token, static_cast<eint>(0)); }

const char* EngLanguagesGetString(const char* token, eint sub_text) {
  // The index is valid in Current() even after a fallback, and the sub-text number has been
  // checked, so the text below can be read directly. The pointer lasts until list 0 is reloaded.
  eint index = EngLanguagesGetTokenNumForToken(token, sub_text, 1);
  if (index < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Token <%s:%d> not found", token ? token : "",
                  static_cast<int>(sub_text));
    return "";
  }
  return Current()[static_cast<size_t>(index)].sub_texts[static_cast<size_t>(sub_text)].c_str();
}

// Neither logs nor falls back on language 0: a token missing from the current list gives
// default_text, the caller's own pointer.
const char* EngLanguagesGetStringIfExists(const char* token, const char* default_text) {
  if (el_setup != 2 || el_lang_infos.empty() || !token || !token[0]) return default_text;
  eint index = Find(Current(), token);
  if (index < 0) return default_text;
  return Current()[static_cast<size_t>(index)].sub_texts[0].c_str();
}

const char* EngLanguagesGetString(eint token_index) { return EngLanguagesGetString(token_index, 0); }

// For an index from an earlier lookup. It holds only for the list it came from, since another
// language's file may have its tokens in another order.
const char* EngLanguagesGetString(eint token_index, eint sub_text) {
  TextList& list = Current();
  if (token_index < 0 || static_cast<size_t>(token_index) >= list.size()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Token <%d> does not exist", static_cast<int>(token_index));
    return "";
  }
  const EngLangTextC& t = list[static_cast<size_t>(token_index)];
  if (sub_text < 0 || static_cast<size_t>(sub_text) >= t.sub_texts.size()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sub text num <%d> does not exist in token <%s>",
                  static_cast<int>(sub_text), t.token.c_str());
    return "";
  }
  return t.sub_texts[static_cast<size_t>(sub_text)].c_str();
}

// Counts every entry, including the header lines, repeated tokens and those copied from language
// 0, so the number can grow as lookups are made.
eint EngLanguagesGetNumTokensForCurrentLanguage() { return static_cast<eint>(Current().size()); }

const char* EngLanguagesGetTokenAtPos(eint index) {
  if (!InRange(el_cur_lang) || index < 0 || static_cast<size_t>(index) >= Current().size()) return "";
  return Current()[static_cast<size_t>(index)].token.c_str();
}

const char* EngLanguagesGetTextAtPos(eint index) {
  if (!InRange(el_cur_lang) || index < 0 || static_cast<size_t>(index) >= Current().size()) return "";
  return Current()[static_cast<size_t>(index)].sub_texts[0].c_str();
}

eint EngLanguagesGetTokenNumAndNumSubTextsForToken(const char* token, eint* num_sub_texts) {
  // Set first, so a failed lookup leaves 0 sub-texts.
  if (num_sub_texts) *num_sub_texts = 0;
  if (!token || !token[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid token");
    return -1;
  }
  eint index = Find(Current(), token);
  if (index < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find token [%s]", token);
    return -1;
  }
  if (num_sub_texts) *num_sub_texts = static_cast<eint>(Current()[static_cast<size_t>(index)].sub_texts.size());
  return index;
}

eint EngLanguagesGetTokenNumThatMatchesText(const char* text, char exact_only, char report,
                                            eint start_index) {
  if (!text) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  TextList& list = Current();
  // To find further matches, a caller passes the last result plus one; negative values start at
  // the front.
  size_t start = start_index > 0 ? static_cast<size_t>(start_index) : 0;
  // The whole range is searched for an exact match before case is ignored. With "OK" at 3 and "Ok"
  // at 7, looking for "Ok" gives 7, not 3.
  for (int pass = 0; pass < (exact_only ? 1 : 2); pass++)
    for (size_t i = start; i < list.size(); i++) {
      const std::string& first = list[i].sub_texts[0];
      if (pass == 0 ? first == text : EqualNoCase(first, text)) return static_cast<eint>(i);
    }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Text not found [%s].", text);
  return -1;
}

// ---------------------------------------------------------------------------
// Texts with arguments

char EngLanguagesSetStringFromTokenWithArg(const char* token, const char* arg1, char* dest, eint size) {
  return SetFromToken(token, arg1, nullptr, nullptr, dest, size, false, __PRETTY_FUNCTION__);
}

char EngLanguagesSetStringFromTokenWith2Args(const char* token, const char* arg1, const char* arg2,
                                             char* dest, eint size) {
  return SetFromToken(token, arg1, arg2, nullptr, dest, size, false, __PRETTY_FUNCTION__);
}

char EngLanguagesSetStringFromTokenWith3Args(const char* token, const char* arg1, const char* arg2,
                                             const char* arg3, char* dest, eint size) {
  // Unlike the forms with one and two arguments this one is quiet: failures are not logged and a
  // token missing from the translation is not taken from language 0.
  return SetFromToken(token, arg1, arg2, arg3, dest, size, true, __PRETTY_FUNCTION__);
}

char* EngLanguagesAllocAndSetStringFromTokenWithArg(const char* token, const char* arg1) {
  return AllocFromToken(token, arg1, nullptr, nullptr, __PRETTY_FUNCTION__);
}

char* EngLanguagesAllocAndSetStringFromTokenWith2Args(const char* token, const char* arg1,
                                                      const char* arg2) {
  return AllocFromToken(token, arg1, arg2, nullptr, __PRETTY_FUNCTION__);
}

char* EngLanguagesAllocAndSetStringFromTokenWith3Args(const char* token, const char* arg1,
                                                      const char* arg2, const char* arg3) {
  return AllocFromToken(token, arg1, arg2, arg3, __PRETTY_FUNCTION__);
}

// ---------------------------------------------------------------------------
// Other

eint EngLanguagesAddTokenAndTextToAppTexts(const char* token, const char* text) {
  if (el_lang_paths.empty() || el_lang_infos.empty()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return -1;
  }
  if (!token || !token[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid token name");
    return -1;
  }
  eint index = Find(Current(), token);
  // A token already present keeps its text; the one given is ignored.
  if (index >= 0) return index;
  std::string path = el_lang_paths[0] + "/English.txt";
  EngFile file;
  if (!file.OpenForAppending(path.c_str(), 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path.c_str());
    return -1;
  }
  // The text is written without escaping, so a single "#" in it separates sub-texts when the file
  // is read back.
  bool ok = text && text[0] ? file.Printf("%s=%s\r\n", token, text) : file.Printf("%s=\r\n", token);
  // Closed before the reload below, which reads the same file again.
  file.Close();
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not append to file");
    return -1;
  }
  // The entry enters the list by way of the file, not directly. The reload clears list 0, so
  // indexes and text pointers obtained earlier must be fetched again.
  if (!SwitchTo(el_cur_lang, __PRETTY_FUNCTION__))
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not reload language <%s>", EngLanguagesGetCurrentLanguageNameInEnglish());
  index = Find(Current(), token);
  if (index < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Error adding token");
  return index;
}

// The reverse of the line break handling in SplitSubTexts: a carriage return is dropped and a line
// feed becomes a backslash and an n. Null counts as an empty text. The result is a new block for
// the caller to free with EngFree, or null without memory.
char* EngLangChangeNewLinesToSlashNsInString(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    if (*p == '\r') continue;
    if (*p == '\n')
      out += "\\n";
    else
      out += *p;
  }
  char* copy = static_cast<char*>(EngMalloc(out.size() + 1, __PRETTY_FUNCTION__, 0));
  if (copy) memcpy(copy, out.c_str(), out.size() + 1);
  return copy;
}

// Puts an entry back on one line for the report, cut to 510 characters.
static std::string JoinSubTexts(const EngLangTextC& t) {
  std::string joined;
  for (size_t i = 0; i < t.sub_texts.size(); i++) {
    if (i) joined += '#';
    char* s = EngLangChangeNewLinesToSlashNsInString(t.sub_texts[i].c_str());
    if (s) {
      joined += s;
      EngFree(s, 1, __PRETTY_FUNCTION__);
    }
  }
  return joined.substr(0, 510);
}

static void ReportDuplicates(const TextList& list, const char* header) {
  bool any = false;
  for (size_t i = 0; i < list.size(); i++) {
    const std::string& tok = list[i].token;
    // Header entries are loaded like any other, and the list joins the files of all folders, so
    // these two may repeat without being a mistake.
    if (tok == "Language" || tok == "FlagCountryCode") continue;
    bool earlier = false;
    // Looks only at earlier entries, so a token is printed once for each repetition: one that
    // occurs three times appears twice.
    for (size_t j = 0; j < i && !earlier; j++) earlier = list[j].token == tok;
    if (!earlier) continue;
    if (!any) {
      DebugPlainText("%s", header);
      DebugPlainText("%s", "");
      any = true;
    }
    DebugPlainText("%s", tok.c_str());
  }
  if (any) DebugPlainText("%s", "");
}

// Compares the current translation with language 0 and prints what is missing, surplus or
// repeated. It works through list 0, which it reloads on the way, so texts handed out before the
// call are not valid after it unless it stopped before the first switch.
void EngLangCheckTranslation() {
  DebugPlainText("%s", "");
  DebugPlainText("%s", "Checking translation...");
  DebugPlainText("%s", "");
  DebugPlainText("%s", "");
  if (!InRange(el_cur_lang)) {
    DebugPlainText("Bad cur lang value %d (%d)", static_cast<int>(el_cur_lang),
                   static_cast<int>(el_lang_infos.size()));
    return;
  }
  if (CurrentIsEnglishByNames()) {
    DebugNote(0, "Current language is English.");
    ReportDuplicates(el_texts[0], "Duplicate texts in English file:");
    return;
  }
  // A copy of the translation without its empty sub-texts.
  TextList copy;
  // The copy is needed because SwitchTo(0) clears the list being walked here.
  for (const EngLangTextC& t : el_texts[0]) {
    EngLangTextC c;
    c.token = t.token;
    for (size_t i = 0; i < t.sub_texts.size(); i++) {
      if (t.sub_texts[i].empty())
        DebugInfo("[%s:%d] is empty", t.token.c_str(), static_cast<int>(i));
      else
        c.sub_texts.push_back(t.sub_texts[i]);
    }
    copy.push_back(c);
  }
  eint previous = el_cur_lang;
  SwitchTo(0, __PRETTY_FUNCTION__);
  if (!CurrentIsEnglishByNames()) {
    DebugNote(0, "Language 0 is not English.");
    SwitchTo(previous, __PRETTY_FUNCTION__);
    return;
  }
  // A reference to list 0, not a copy; it shows language 0 only until the switch back at the end.
  const TextList& english = el_texts[0];
  bool any = false;
  // Prints a section's heading with its first finding, so a section without findings prints
  // nothing.
  auto header = [&](const char* text) {
    if (!any) {
      DebugPlainText("%s", text);
      DebugPlainText("%s", "");
      any = true;
    }
  };
  for (const EngLangTextC& e : english) {
    if (e.token.empty()) continue;
    eint at = Find(copy, e.token.c_str());
    const EngLangTextC* t = at >= 0 ? &copy[static_cast<size_t>(at)] : nullptr;
    // A leading "^" marks a text that counts as not translated. Reading the first character is
    // possible because the copy holds no empty sub-texts. If the first sub-text fails this test,
    // the whole entry is reported on one line.
    if (t && !t->sub_texts.empty() && t->sub_texts[0][0] != '^') {
      for (size_t i = 0; i < e.sub_texts.size(); i++) {
        // With "One#Two#Three" in language 0 and "Eins#Zwei" in the translation, only number 2 is
        // reported, with the text "Three".
        bool missing = i >= t->sub_texts.size() || t->sub_texts[i].empty() || t->sub_texts[i][0] == '^';
        if (!missing) continue;
        header("Missing texts:");
        DebugPlainText("[%s:%d]=%s", e.token.c_str(), static_cast<int>(i), e.sub_texts[i].c_str());
      }
    } else {
      header("Missing texts:");
      DebugPlainText("%s=%s", e.token.c_str(), JoinSubTexts(e).c_str());
    }
  }
  if (any) DebugPlainText("%s", "");
  // Lets the shared heading function print again for the second section.
  any = false;
  for (const EngLangTextC& t : copy) {
    eint at = Find(english, t.token.c_str());
    if (at >= 0) {
      const EngLangTextC& e = english[static_cast<size_t>(at)];
      // Starts at the number of sub-texts in language 0, so only surplus ones are visited: with 2
      // there and 4 in the translation, numbers 2 and 3 are printed.
      for (size_t i = e.sub_texts.size(); i < t.sub_texts.size(); i++) {
        header("Texts that don't exist:");
        DebugPlainText("[%s:%d]=%s", t.token.c_str(), static_cast<int>(i), t.sub_texts[i].c_str());
      }
    } else {
      header("Texts that don't exist:");
      DebugPlainText("%s=%s", t.token.c_str(), t.sub_texts.empty() ? "" : t.sub_texts[0].c_str());
    }
  }
  if (any) DebugPlainText("%s", "");
  ReportDuplicates(english, "Duplicate texts in English file:");
  ReportDuplicates(copy, "Duplicate texts in translated file:");
  // Must come after the last use of english, whose list it replaces with the translation.
  SwitchTo(previous, __PRETTY_FUNCTION__);
  DebugPlainText("%s", "Check complete.");
  DebugPlainText("%s", "");
}
