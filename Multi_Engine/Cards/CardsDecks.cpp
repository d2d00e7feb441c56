// The deck catalogue: the standard element lists, the deck list (standard
// decks, then the player's own), the deck settings text file, applying a deck
// to the face generator and deciding when a deck must be generated.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Cards.h"
#include "CardsDeckChoice.h"
#include "CardsFiles.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "PrefFolder.h"

// Keeps the names of the card picture elements in lists shared by all Cards objects, and in each
// object a numbered deck list and one loaded deck look. DecksSetPaths has to succeed first: it
// scans the element folders, then the decks. DecksGenerateDeckIfNeeded runs the full path: it
// reads a deck's text file into deck_settings_ and deck_choices_, hands them to the generator,
// points it at the output folder and draws if needed. Files hold element names while memory holds
// list indexes, so a load depends on filled element lists. Deck paths are built in decks_path_,
// one buffer that the next path call overwrites.
CardsTypeInfo cd_type_infos[CARDS_NUM_ELEMENT_TYPES];

namespace {

// Indexed by element type, 0 to 5, in step with kTypeEndings and with the literal type numbers
// used in SortsFirst, kKeys and DecksApplyDeckSettings. Reordering one means reordering all of
// them.
const char* const kTypeFolders[CARDS_NUM_ELEMENT_TYPES] = {"Element Shapes", "Element Bases", "Element Suits",
                                                           "Element Ranks",  "Element Aces",  "Element Courts"};
// The leading space is part of the ending, so it is cut off together with the word. Court sets are
// found by their Jacks picture alone; the Queens and Kings file names are later built from the
// same set name.
const char* const kTypeEndings[CARDS_NUM_ELEMENT_TYPES] = {" Shape", " Base", " Suits", " Ranks", " Aces",
                                                           " Jacks"};

// n is the length to look at, not necessarily the whole string, which lets ElementFilter test the
// part before the extension. The n >= m test keeps s + n - m from pointing before the start.
bool EndsWithNoCase(const char* s, size_t n, const char* end) {
  const size_t m = strlen(end);
  return n >= m && strncasecmp(s + n - m, end, m) == 0;
}

// Element file filter: a picture extension and the type's name ending, not a
// print variant.
struct TypeFilter {
  int type;
};
// For type 1, "Plain Base.png" has n = 14: the last four characters are the extension and the
// first ten end in " Base", so it is accepted. Names starting with "Print" are left out of the
// lists because DecksApplyDeckSettings picks those pictures by itself for a print mode.
char ElementFilter(EngInt32 /*index*/, const ENG_CHAR* name, const ENG_CHAR* /*dir*/, void* user) {
  const int type = static_cast<TypeFilter*>(user)->type;
  const size_t n = strlen(name);
  // Guarantees that n - 4 below is at least 1, as an unsigned length would wrap round for shorter
  // names.
  if (n <= 4) return 0;
  if (!EndsWithNoCase(name, n, ".jpg") && !EndsWithNoCase(name, n, ".tga") && !EndsWithNoCase(name, n, ".png")) {
    return 0;
  }
  if (!EndsWithNoCase(name, n - 4, kTypeEndings[type])) return 0;
  return strncasecmp(name, "Print", 5) != 0;
}

// At least one character must stand before the extension, because that part becomes the deck's
// name.
char DatFilter(EngInt32 /*index*/, const ENG_CHAR* name, const ENG_CHAR* /*dir*/, void* /*user*/) {
  const size_t n = strlen(name);
  return n > 4 && EndsWithNoCase(name, n, ".dat");
}

// The entry is joined to its folder because the existence test needs a full path. "." and ".." are
// directories too, so they have to be turned away by name.
char DirFilter(EngInt32 /*index*/, const ENG_CHAR* name, const ENG_CHAR* dir, void* /*user*/) {
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
  std::string p = std::string(dir) + "/" + name;
  return EngFileDirectoryExists(p.c_str());
}

// Picks the names that go to the top of a type's list whatever their spelling. Index 0 is what the
// zeroed default choices refer to, so this decides the default element of each type.
bool SortsFirst(int type, const char* name) {
  switch (type) {
    case 0:
      return strcmp(name, "Normal") == 0;
    case 1:
      return strcmp(name, "Plain") == 0;
    // Several suit or rank sets can start with "Type "; they all go to the front and are in byte
    // order among themselves.
    case 2:
    case 3:
      return strncmp(name, "Type ", 5) == 0;
    case 4:
      return strcmp(name, "Use Suits") == 0;
    case 5:
      return strcmp(name, "None") == 0;
    default:
      return false;
  }
}

// Sorts copies of the names and writes them back, so count does not change but indexes do. For
// type 5, "Alpha", "None", "Beta" becomes "None", "Alpha", "Beta"; DecksApplyDeckSettings relies
// on "None" being index 0.
void SortTypeList(int type) {
  CardsTypeInfo& t = cd_type_infos[type];
  std::vector<std::string> names(t.names, t.names + t.count);
  std::stable_sort(names.begin(), names.end(), [type](const std::string& a, const std::string& b) {
    const bool fa = SortsFirst(type, a.c_str()), fb = SortsFirst(type, b.c_str());
    if (fa != fb) return fa;
    return strcmp(a.c_str(), b.c_str()) < 0;
  });
  for (int i = 0; i < t.count; i++) {
    EngSafeStrcpy(t.names[i], names[static_cast<size_t>(i)].c_str(), CARDS_DECK_NAME_SIZE);
  }
}

// A full list drops the name without a message. The type is used as an array index unchecked, so
// callers must pass 0 to 5.
void AddTypeName(int type, const char* name) {
  CardsTypeInfo& t = cd_type_infos[type];
  if (t.count >= CARDS_MAX_DECKS) return;
  EngSafeStrcpy(t.names[t.count++], name, CARDS_DECK_NAME_SIZE);
}

// The settings keys in the order a line is matched against them.
enum KeyKind { KF, KI8, KI32, KCOL, KNAME };
// Ties one text key to one field. The load and the save reach the field through a raw pointer made
// from offset, so kind must match the field's real type and choice must name the record that the
// offset belongs to.
struct KeyInfo {
  const char* key;
  KeyKind kind;
  size_t offset;  // into CardsGenSettings or CardsDeckChoices
  char choice;    // 1: a CardsDeckChoices field
  int list_type;  // names: the element list
};
// Each of these macros fills the last three members of a KeyInfo: offset, choice and list_type.
// They are undefined again after the table.
#define GS(f) offsetof(CardsGenSettings, f), 0, 0
#define DC(f) offsetof(CardsDeckChoices, f), 1, 0
#define DN(f, t) offsetof(CardsDeckChoices, f), 1, t
// DecksLoadDeckSettings takes the first entry whose key occurs in a line, so a new key should not
// be contained in another one. Jacks, queens and kings share list 5, and a KCOL entry gives the
// offset of the first of three floats.
const KeyInfo kKeys[] = {
    {"MCG_FADE_LEVEL", KF, GS(fade_level)},
    {"MCG_USE_BASE_COL", KI8, GS(use_base_col)},
    {"MCG_BASE_COL", KCOL, GS(base_col)},
    {"MCG_COURT_CARDS_WIDTH", KF, GS(court_w)},
    {"MCG_COURT_CARDS_HEIGHT", KF, GS(court_h)},
    {"MCG_COURT_CARDS_X", KF, GS(court_x)},
    {"MCG_COURT_CARDS_Y", KF, GS(court_y)},
    {"MCG_COURT_CARDS_MIRRORED", KI8, GS(court_mirrored)},
    {"MCG_COURT_CARDS_TRANS", KI8, GS(court_trans)},
    {"MCG_ADD_PIPS_TO_COURT_CARDS", KI8, GS(add_pips_to_courts)},
    {"MCG_COURT_PIPS_X", KF, GS(court_pips_x)},
    {"MCG_COURT_PIPS_Y", KF, GS(court_pips_y)},
    {"MCG_COURT_PIPS_W", KF, GS(court_pips_w)},
    {"MCG_COURT_PIPS_H", KF, GS(court_pips_h)},
    {"MCG_NUM_ACES_PICS", KI32, GS(num_aces_pics)},
    {"MCG_ADD_ACES_CENTER_PIP", KI8, GS(aces_center_pip)},
    {"MCG_HEARTS_COL", KCOL, GS(hearts_col)},
    {"MCG_SPADES_COL", KCOL, GS(spades_col)},
    {"MCG_DIAMONDS_COL", KCOL, GS(diamonds_col)},
    {"MCG_CLUBS_COL", KCOL, GS(clubs_col)},
    {"MCG_SUITS_TRANS", KI8, GS(suits_trans)},
    {"MCG_SUITS_NO_COLOURS", KI8, GS(suits_no_colours)},
    {"MCG_RANKS_ON", KI32, GS(ranks_on)},
    {"MCG_RANK_X", KF, GS(rank_x)},
    {"MCG_RANK_Y", KF, GS(rank_y)},
    {"MCG_RANK_W", KF, GS(rank_w)},
    {"MCG_RANK_H", KF, GS(rank_h)},
    {"MCG_RANK_TRANS", KI8, GS(rank_trans)},
    {"MCG_MAIN_PIPS_ON", KI32, GS(main_pips_on)},
    {"MCG_MAIN_PIP_W", KF, GS(main_pip_w)},
    {"MCG_MAIN_PIP_H", KF, GS(main_pip_h)},
    {"MCG_MAIN_PIPS_W", KF, GS(main_pips_w)},
    {"MCG_MAIN_PIPS_H", KF, GS(main_pips_h)},
    {"MCG_MAIN_PIPS_X", KF, GS(main_pips_x)},
    {"MCG_MAIN_PIPS_Y", KF, GS(main_pips_y)},
    {"MCG_SIDE_PIPS_ON", KI32, GS(side_pips_on)},
    {"MCG_SIDE_PIPS_X", KF, GS(side_x)},
    {"MCG_SIDE_PIPS_Y", KF, GS(side_y)},
    {"MCG_SIDE_PIPS_W", KF, GS(side_w)},
    {"MCG_SIDE_PIPS_H", KF, GS(side_h)},
    {"DG_BASE_TYPE", KI32, DC(base_type)},
    {"DG_SUITS_TYPE", KI32, DC(suits_type)},
    {"DG_RANKS_TYPE", KI32, DC(ranks_type)},
    {"DG_ACES_TYPE", KI32, DC(aces_type)},
    {"DG_KINGS_TYPE", KI32, DC(kings_type)},
    {"DG_QUEENS_TYPE", KI32, DC(queens_type)},
    {"DG_JACKS_TYPE", KI32, DC(jacks_type)},
    {"DG_DEFAULT_SHAPE_STR", KNAME, DN(shape, 0)},
    {"DG_DEFAULT_BASE_STR", KNAME, DN(base, 1)},
    {"DG_DEFAULT_SUITS_STR", KNAME, DN(suits, 2)},
    {"DG_DEFAULT_RANKS_STR", KNAME, DN(ranks, 3)},
    {"DG_DEFAULT_ACES_STR", KNAME, DN(aces, 4)},
    {"DG_DEFAULT_JACKS_STR", KNAME, DN(jacks, 5)},
    {"DG_DEFAULT_QUEENS_STR", KNAME, DN(queens, 5)},
    {"DG_DEFAULT_KINGS_STR", KNAME, DN(kings, 5)},
    {"DG_ACES_HAVE_CENTER_PIP", KI8, DC(aces_have_center_pip)},
};
#undef GS
#undef DC
#undef DN

// The written order.
const char* const kWriteOrder[] = {
    "MCG_FADE_LEVEL", "MCG_USE_BASE_COL", "MCG_BASE_COL", "MCG_COURT_CARDS_MIRRORED", "MCG_COURT_CARDS_WIDTH",
    "MCG_COURT_CARDS_HEIGHT", "MCG_COURT_CARDS_X", "MCG_COURT_CARDS_Y", "MCG_COURT_CARDS_TRANS",
    "MCG_ADD_PIPS_TO_COURT_CARDS", "MCG_COURT_PIPS_X", "MCG_COURT_PIPS_Y", "MCG_COURT_PIPS_W", "MCG_COURT_PIPS_H",
    "MCG_NUM_ACES_PICS", "MCG_ADD_ACES_CENTER_PIP", "MCG_HEARTS_COL", "MCG_SPADES_COL", "MCG_DIAMONDS_COL",
    "MCG_CLUBS_COL", "MCG_SUITS_TRANS", "MCG_SUITS_NO_COLOURS", "MCG_RANKS_ON", "MCG_RANK_X", "MCG_RANK_Y",
    "MCG_RANK_W", "MCG_RANK_H", "MCG_RANK_TRANS", "MCG_MAIN_PIPS_ON", "MCG_MAIN_PIP_W", "MCG_MAIN_PIP_H",
    "MCG_MAIN_PIPS_W", "MCG_MAIN_PIPS_H", "MCG_MAIN_PIPS_X", "MCG_MAIN_PIPS_Y", "MCG_SIDE_PIPS_ON",
    "MCG_SIDE_PIPS_X", "MCG_SIDE_PIPS_Y", "MCG_SIDE_PIPS_W", "MCG_SIDE_PIPS_H", "DG_BASE_TYPE", "DG_SUITS_TYPE",
    "DG_RANKS_TYPE", "DG_ACES_TYPE", "DG_KINGS_TYPE", "DG_QUEENS_TYPE", "DG_JACKS_TYPE", "DG_DEFAULT_SHAPE_STR",
    "DG_DEFAULT_BASE_STR", "DG_DEFAULT_SUITS_STR", "DG_DEFAULT_RANKS_STR", "DG_DEFAULT_ACES_STR",
    "DG_DEFAULT_JACKS_STR", "DG_DEFAULT_QUEENS_STR", "DG_DEFAULT_KINGS_STR", "DG_ACES_HAVE_CENTER_PIP"};

// Exact match, unlike the search in DecksLoadDeckSettings. The save uses the result without a null
// test, so each name in kWriteOrder must also be in kKeys.
const KeyInfo* FindKey(const char* key) {
  for (const KeyInfo& k : kKeys) {
    if (strcmp(k.key, key) == 0) return &k;
  }
  return nullptr;
}

}  // namespace

// An unknown type counts as an empty list, so a loop over the elements simply does not run.
int CardsDecksGetNumStandardType(int type) {
  return (type >= 0 && type < CARDS_NUM_ELEMENT_TYPES) ? cd_type_infos[type].count : 0;
}

const char* CardsDecksGetTypeStr(int type, int index) {
  if (type < 0 || type >= CARDS_NUM_ELEMENT_TYPES) return "???";
  const CardsTypeInfo& t = cd_type_infos[type];
  return (index >= 0 && index < t.count) ? t.names[index] : "???";
}

// Puts the members of this part into the state before any path is known; a current_deck_ of -1
// means that no deck is chosen. The shared element lists are not touched here, DecksInit empties
// those.
void Cards::DecksResetVars() {
  four_colour_ = 0;
  current_deck_ = -1;
  paths_set_ = 0;
  settings_folder_[0] = elements_folder_[0] = gen_root_[0] = gen_folder_[0] = 0;
  once_ = 0;
  num_std_decks_ = num_decks_ = 0;
  memset(deck_names_, 0, sizeof(deck_names_));
  // memset writes the same value into each byte, which is right here because a deck kind is stored
  // as a single byte.
  memset(deck_kinds_, CARDS_DECK_STANDARD, sizeof(deck_kinds_));
  memset(&deck_settings_, 0, sizeof(deck_settings_));
  memset(&deck_choices_, 0, sizeof(deck_choices_));
  user_folder_override_[0][0] = user_folder_override_[1][0] = 0;
  decks_path_[0] = 0;
}

// Leaves the lists with just the two built-in choices that have no picture file. Clearing
// paths_set_ makes the scans and loads refuse to work until DecksSetPaths has succeeded again.
void Cards::DecksInit() {
  num_std_decks_ = num_decks_ = 0;
  for (CardsTypeInfo& t : cd_type_infos) t.count = 0;
  AddTypeName(4, "Use Suits");
  AddTypeName(5, "None");
  paths_set_ = 0;
}

// Checks the settings and elements folders before storing either of them. The results of the two
// scans at the end are not looked at, so 1 means that the paths were accepted, not that elements
// or decks were found.
char Cards::DecksSetPaths(const char* settings, const char* elements, const char* custom, const char* gen_root) {
  // A length below CARDS_FOLDER_SIZE leaves room for the terminator, so the copy further down
  // keeps the whole path.
  if (!settings || !settings[0] || strlen(settings) >= CARDS_FOLDER_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid settings path");
    return 0;
  }
  if (!EngFileDirectoryExists(settings)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings path does not exist <%s>", settings);
    return 0;
  }
  if (!elements || !elements[0] || strlen(elements) >= CARDS_FOLDER_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid elements path");
    return 0;
  }
  if (!EngFileDirectoryExists(elements)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Elements path does not exist <%s>", elements);
    return 0;
  }
  // custom has to be null; even an empty string is refused.
  if (custom) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Custom decks path not implemented yet");
    return 0;
  }
  EngSafeStrcpy(settings_folder_, settings, sizeof(settings_folder_));
  EngSafeStrcpy(elements_folder_, elements, sizeof(elements_folder_));
  if (!DecksSetDeckGenPath(gen_root)) return 0;
  // Must be set before the two scans, because both return at once with an error while it is 0.
  paths_set_ = 1;
  once_ = 1;
  DecksGetTypes();
  DecksGetDecksDesktop();
  return 1;
}

// Can also be called on its own, as it does not look at paths_set_. For the root "/a/b" and
// four_colour_ off, gen_folder_ becomes "/a/b/2Cols".
char Cards::DecksSetDeckGenPath(const char* root) {
  if (!root || !root[0] || strlen(root) > 404) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck gen path");
    return 0;
  }
  if (!EngFileDirectoryExists(root)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Deck gen path does not exist <%s>", root);
    return 0;
  }
  EngSafeStrcpy(gen_root_, root, sizeof(gen_root_));
  char sub[CARDS_FOLDER_SIZE + 8];
  // Both colour folders are made now, because DecksSetFourColourSetting later changes just the
  // digit in gen_folder_ and creates nothing.
  for (const char* s : {"2Cols", "4Cols"}) {
    snprintf(sub, sizeof(sub), "%s/%s", root, s);
    if (!EngFileDirectoryExists(sub)) EngFileCreateDirectory(sub, 1);
  }
  snprintf(gen_folder_, sizeof(gen_folder_), "%s/%s", root, four_colour_ ? "4Cols" : "2Cols");
  return 1;
}

const char* Cards::DecksGetDeckGenPath() {
  // A generation path set by itself is enough; the error is for the case where neither it nor the
  // full set of paths is there.
  if (!paths_set_ && !gen_folder_[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Decks paths not setup");
    return "";
  }
  return gen_folder_;
}

// Rebuilds the lists from nothing, so indexes held in deck_choices_ may mean other elements
// afterwards and the deck should be loaded again. The first type with a missing folder or no names
// ends the scan, leaving the later types with no more than their built-in entry.
char Cards::DecksGetTypes() {
  for (CardsTypeInfo& t : cd_type_infos) t.count = 0;
  AddTypeName(4, "Use Suits");
  AddTypeName(5, "None");
  if (!paths_set_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Decks paths not setup");
    return 0;
  }
  if (!EngFileDirectoryExists(elements_folder_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Elements path does not exist");
    return 0;
  }
  char folder[CARDS_FOLDER_SIZE + 32];
  for (int type = 0; type < CARDS_NUM_ELEMENT_TYPES; type++) {
    snprintf(folder, sizeof(folder), "%s/%s", elements_folder_, kTypeFolders[type]);
    if (!EngFileDirectoryExists(folder)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Element paths does not exist <%s>", folder);
      return 0;
    }
    TypeFilter filter = {type};
    for (const std::string& file : CardsListFolder(folder, ElementFilter, &filter)) {
      // "Plain Base.png" gives 14 - 4 - 5 = 5, the length of "Plain". The subtraction cannot wrap,
      // since ElementFilter has already found both the extension and the ending.
      const size_t name_len = file.size() - 4 - strlen(kTypeEndings[type]);
      if (cd_type_infos[type].count >= CARDS_MAX_DECKS) break;
      // " Base.png" would give an empty name. Names over 31 characters are passed over instead of
      // cut, because the file name is later rebuilt from the listed name.
      if (name_len < 1 || name_len > 31) continue;
      AddTypeName(type, file.substr(0, name_len).c_str());
    }
    // Types 4 and 5 already hold their built-in entry, so this can be true just for types 0 to 3.
    if (cd_type_infos[type].count == 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No standard elements found for type <%s>", kTypeFolders[type]);
      return 0;
    }
    SortTypeList(type);
  }
  return 1;
}

// Null or an empty string removes the override, as DecksGetUserDecksFolder tests for a first
// character.
void Cards::DecksSetUserDecksFolderOverride(int kind, const char* folder) {
  if (kind < 0 || kind > 1) return;
  EngSafeStrcpy(user_folder_override_[kind], folder ? folder : "", CARDS_FOLDER_SIZE);
}

// An override wins; otherwise kind 0 asks for the documents folder and kind 1 for the common one.
// With create at 0 the folder may not exist, so callers test for it themselves. Mind the argument
// order: kind comes before create here, but after it in DecksGetUserDecksDirectory.
char Cards::DecksGetUserDecksFolder(char* buffer, int size, int kind, char create) {
  if (!buffer || size < 12 || kind < 0 || kind > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  const char* folder;
  if (user_folder_override_[kind][0]) {
    folder = user_folder_override_[kind];
    if (create && !EngFileDirectoryExists(folder)) EngFileCreateDirectory(folder, 1);
  } else if (kind == 0) {
    folder = PrefFolderGetMyDocsSubSubFolder(PREF_FOLDER_MAKER_NAME, "Card Decks", create);
  } else {
    folder = PrefFolderGetFernhollowCommonSubFolder("Card Decks", create);
  }
  if (!folder) return 0;
  EngSafeStrcpy(buffer, folder, static_cast<size_t>(size));
  return 1;
}

// With a name it gives that deck's folder, with null the folder that holds the decks. The result
// points to decks_path_, so it must be copied if it is needed after another call that builds a
// path.
const char* Cards::DecksGetUserDecksDirectory(const char* name, char create, int kind) {
  char folder[CARDS_FOLDER_SIZE];
  if (!DecksGetUserDecksFolder(folder, sizeof(folder), kind, create)) return nullptr;
  const size_t n = strlen(folder);
  // Folder lengths of 12 to 411 are accepted; outside that range null is returned and decks_path_
  // keeps its old text.
  if (n < 12 || n > 411) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid dir <%s>", folder);
    return nullptr;
  }
  if (name) {
    snprintf(decks_path_, sizeof(decks_path_), "%s/%s", folder, name);
  } else {
    EngSafeStrcpy(decks_path_, folder, sizeof(decks_path_));
  }
  return decks_path_;
}

// A deck's number is its position here: standard decks first, then kind 0, then kind 1, each group
// in byte order. Adding or removing a deck can shift the numbers, so they hold until the next
// scan. Without any standard deck the result is 0, though the player's decks stay listed.
char Cards::DecksGetDecksDesktop() {
  num_std_decks_ = num_decks_ = 0;
  if (!paths_set_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Decks paths not setup");
    return 0;
  }
  if (!EngFileDirectoryExists(settings_folder_)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Std decks paths does not exist");
    return 0;
  }
  for (const std::string& file : CardsListFolder(settings_folder_, DatFilter, nullptr)) {
    if (num_decks_ >= CARDS_MAX_DECKS) break;
    // The size includes ".dat", so 5 to 35 means names of 1 to 31 characters: "Blue.dat" has 8 and
    // gives "Blue".
    if (file.size() < 5 || file.size() > 35) continue;
    EngSafeStrcpy(deck_names_[num_decks_], file.substr(0, file.size() - 4).c_str(), CARDS_DECK_NAME_SIZE);
    deck_kinds_[num_decks_] = CARDS_DECK_STANDARD;
    num_decks_++;
  }
  // Marks the border in the list: lower numbers are standard decks, the rest are the player's.
  num_std_decks_ = num_decks_;
  for (int kind = 0; kind <= 1; kind++) {
    char folder[CARDS_FOLDER_SIZE];
    if (!DecksGetUserDecksFolder(folder, sizeof(folder), kind, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error.");
      continue;
    }
    // The player may have no deck folder yet. That is no error, and passing create as 0 above
    // keeps a mere listing from making one.
    if (!EngFileDirectoryExists(folder)) continue;
    for (const std::string& name : CardsListFolder(folder, DirFilter, nullptr)) {
      if (num_decks_ >= CARDS_MAX_DECKS) break;
      if (name.size() > 31) continue;
      // Names that could not have been made as decks (hidden folders, a deck
      // whose creation was interrupted) are not decks.
      const size_t n = name.size();
      if (!CardsIsDeckNameSafe(name.c_str()) || (n > 8 && name.compare(n - 8, 8, ".partial") == 0)) continue;
      EngSafeStrcpy(deck_names_[num_decks_], name.c_str(), CARDS_DECK_NAME_SIZE);
      // The kind is kept with the name because DeckSettingsPath needs it to find the folder the
      // deck came from.
      deck_kinds_[num_decks_] = static_cast<EngUInt8>(kind);
      num_decks_++;
    }
  }
  if (num_std_decks_ == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No standard decks found");
    return 0;
  }
  return 1;
}

const char* Cards::DecksGetDeckNameDesktop(int n) { return (n >= 0 && n < num_decks_) ? deck_names_[n] : "???"; }

// The settings file of deck n in decks_path_ (null when it cannot be named).
const char* Cards::DeckSettingsPath(int n) {
  // A standard deck is a single file, such as "Blue.dat" in the settings folder, while a player's
  // deck is a folder with a "Settings.dat" in it. n is not checked here, so callers must have done
  // that.
  if (deck_kinds_[n] == CARDS_DECK_STANDARD) {
    snprintf(decks_path_, sizeof(decks_path_), "%s/%s.dat", settings_folder_, deck_names_[n]);
    return decks_path_;
  }
  if (!DecksGetUserDecksDirectory(deck_names_[n], 0, deck_kinds_[n])) return nullptr;
  // DecksGetUserDecksDirectory has left the deck's folder in decks_path_, so the file name is
  // appended in place.
  const size_t len = strlen(decks_path_);
  snprintf(decks_path_ + len, sizeof(decks_path_) - len, "/Settings.dat");
  return decks_path_;
}

// Both records start from the defaults, so a key that is absent or has a bad value keeps its
// default, and after a failure nothing of the previous deck remains. A result of 1 means that the
// file was read, not that each line was good.
char Cards::DecksLoadDeckSettings(int n) {
  deck_settings_ = m_default_gen_settings;
  deck_choices_ = m_default_deck_settings;
  if (!paths_set_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Decks paths not setup");
    return 0;
  }
  if (n < 0 || n >= num_decks_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck num %d", n);
    return 0;
  }
  const char* file = DeckSettingsPath(n);
  if (!file) return 0;
  char path[1024];
  // Copied out of the shared decks_path_, so the name stays valid for the messages further down.
  EngSafeStrcpy(path, file, sizeof(path));
  std::string folder(path);
  // Cuts at the last slash: "/x/Blue/Settings.dat" becomes "/x/Blue". Testing the folder first
  // lets the message tell a missing folder from a missing file.
  folder = folder.substr(0, folder.rfind('/'));
  if (!EngFileDirectoryExists(folder.c_str())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings path does not exist <%s>", folder.c_str());
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings file does not exist <%s>", path);
    return 0;
  }
  FILE* f = fopen(EngTextToPlatform_MAC(path).c_str(), "r");
  if (!f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", path);
    return 0;
  }
  char line[128];
  while (fgets(line, sizeof(line), f)) {
    size_t len = strlen(line);
    if (len > 0 && line[len - 1] != '\n' && !feof(f)) {
      // A line longer than 127 characters: the rest is skipped.
      int c;
      // Without this the tail would come back from the next fgets and be read as a line of its
      // own.
      while ((c = fgetc(f)) != EOF && c != '\n') {
      }
    }
    // The save ends its lines with "\r\n". Both characters must go, since element names are
    // compared whole and a leftover "\r" would match none.
    if (len > 0 && line[len - 1] == '\n') line[--len] = 0;
    if (len > 0 && line[len - 1] == '\r') line[--len] = 0;
    const KeyInfo* key = nullptr;
    for (const KeyInfo& k : kKeys) {
      if (strstr(line, k.key)) {
        key = &k;
        break;
      }
    }
    if (!key) continue;
    const size_t klen = strlen(key->key);
    // The search above finds a key anywhere in the line; here it must also start the line and be
    // followed directly by a colon. An indented or commented-out setting is therefore ignored.
    if (strncmp(line, key->key, klen) != 0 || line[klen] != ':') continue;
    char* base = key->choice ? reinterpret_cast<char*>(&deck_choices_) : reinterpret_cast<char*>(&deck_settings_);
    void* field = base + key->offset;
    // Points just after the colon, so in a saved file the value still has its leading space.
    const char* value = line + klen + 1;
    // A number outside its range (or not a number: "nan", "inf", 1e30) keeps
    // the field as a bad value does: the face generator turns them into
    // pixel positions.
    switch (key->kind) {
      case KF: {
        float v;
        if (sscanf(value, " %f", &v) != 1) break;
        // Factors from -16 to 16 pass: "MCG_RANK_X: 0.25" is stored, while "MCG_RANK_X: 20" is
        // reported and the default stays.
        if (CardsGenSettingsFactorOk(v))
          memcpy(field, &v, sizeof(v));
        else
          DebugErrorAlt(__PRETTY_FUNCTION__, "Value out of range for %s in <%s>", key->key, path);
        break;
      }
      case KCOL: {
        float v[3];
        // A colour is taken whole or not at all; with fewer than three numbers, or one outside 0
        // to 1, all three defaults stay.
        if (sscanf(value, " %f %f %f", &v[0], &v[1], &v[2]) != 3) break;
        if (CardsGenSettingsColourOk(v))
          memcpy(field, v, sizeof(v));
        else
          DebugErrorAlt(__PRETTY_FUNCTION__, "Value out of range for %s in <%s>", key->key, path);
        break;
      }
      case KI8: {
        int v;
        if (sscanf(value, " %d", &v) == 1) *static_cast<EngInt8*>(field) = static_cast<EngInt8>(v);
        break;
      }
      case KI32: {
        int v;
        if (sscanf(value, " %d", &v) == 1) *static_cast<EngInt32*>(field) = v;
        break;
      }
      case KNAME: {
        // Exactly one space is expected before the name, and an empty value fails the first test.
        // The comparison below is case-sensitive, so " None" finds "None" but " none" does not.
        if (value[0] != ' ' || !value[1]) break;
        const CardsTypeInfo& t = cd_type_infos[key->list_type];
        for (int i = 0; i < t.count; i++) {
          if (strcmp(t.names[i], value + 1) == 0) {
            *static_cast<EngInt32*>(field) = i;
            break;
          }
        }
        break;
      }
    }
  }
  fclose(f);
  return 1;
}

// Writes whatever deck_settings_ and deck_choices_ hold now under deck n; it does not check which
// deck they were loaded from. Elements are written by name, so a file stays right when new
// pictures shift the list indexes.
char Cards::DecksSaveDeckSettings(int n) {
  if (!paths_set_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Decks paths not setup");
    return 0;
  }
  if (n < 0 || n >= num_decks_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck num %d", n);
    return 0;
  }
  if (deck_kinds_[n] == CARDS_DECK_STANDARD) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot change standard deck (%d)", n);
    return 0;
  }
  // Null asks for the folder above the decks. dir and the file name below share decks_path_, so
  // dir must not be used after the DeckSettingsPath call.
  const char* dir = DecksGetUserDecksDirectory(nullptr, 0, deck_kinds_[n]);
  if (!dir || !EngFileDirectoryExists(dir)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Settings path does not exist <%s>", dir ? dir : "");
    return 0;
  }
  const char* file = DeckSettingsPath(n);
  if (!file) return 0;
  std::string text;
  char buf[160];
  // Every one of the 56 keys is written, so that a saved deck reads back as it was.
  for (const char* name : kWriteOrder) {
    const KeyInfo* k = FindKey(name);
    const char* base =
        k->choice ? reinterpret_cast<const char*>(&deck_choices_) : reinterpret_cast<const char*>(&deck_settings_);
    const void* field = base + k->offset;
    switch (k->kind) {
      case KF:
        // Five decimals are kept, so 0.123456 is written as 0.12346.
        snprintf(buf, sizeof(buf), "%s: %.5f\r\n", name, static_cast<double>(*static_cast<const float*>(field)));
        break;
      case KCOL: {
        const float* c = static_cast<const float*>(field);
        snprintf(buf, sizeof(buf), "%s: %.5f %.5f %.5f\r\n", name, static_cast<double>(c[0]),
                 static_cast<double>(c[1]), static_cast<double>(c[2]));
        break;
      }
      case KI8:
        snprintf(buf, sizeof(buf), "%s: %d\r\n", name, *static_cast<const EngInt8*>(field));
        break;
      case KI32:
        snprintf(buf, sizeof(buf), "%s: %d\r\n", name, *static_cast<const EngInt32*>(field));
        break;
      case KNAME:
        snprintf(buf, sizeof(buf), "%s: %s\r\n", name,
                 CardsDecksGetTypeStr(k->list_type, *static_cast<const EngInt32*>(field)));
        break;
    }
    text += buf;
  }
  // Zero is success here, unlike the char results of the methods in this class.
  if (EngFileReplaceContents(file, text.data(), static_cast<EngUInt32>(text.size())) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create file <%s>", file);
    return 0;
  }
  return 1;
}

// Works out the ace fields from the deck choices, so the MCG_NUM_ACES_PICS and
// MCG_ADD_ACES_CENTER_PIP values from the file are replaced. An aces_type of 1 gives one picture
// and any other non-zero type four, both with the deck's own centre pip choice. Type 0 goes by the
// name of the standard set.
void Cards::DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings() {
  CardsGenSettings& s = deck_settings_;
  s.num_aces_pics = 0;
  s.aces_center_pip = deck_choices_.aces_have_center_pip;
  // The offsets have no key in the settings file; clearing them keeps those of a previously chosen
  // ace set from staying on.
  for (float& o : s.ace_pip_offsets) o = 0;
  if (deck_choices_.aces_type == 1) {
    s.num_aces_pics = 1;
    return;
  }
  if (deck_choices_.aces_type != 0) {
    s.num_aces_pics = 4;
    return;
  }
  // A set with a name not listed here keeps num_aces_pics at 0 and the centre pip taken from the
  // deck choices.
  const char* name = CardsDecksGetTypeStr(4, deck_choices_.aces);
  if (strcmp(name, "Use Suits") == 0) {
    s.num_aces_pics = 0;
    s.aces_center_pip = 1;
  } else if (strcmp(name, "Indonesian 1") == 0 || strcmp(name, "English 2") == 0) {
    s.num_aces_pics = 1;
    s.aces_center_pip = 0;
  } else if (strcmp(name, "Indonesian 2") == 0 || strcmp(name, "Polish") == 0) {
    s.num_aces_pics = 4;
    s.aces_center_pip = 0;
  } else if (strcmp(name, "Fernhollow") == 0) {
    s.num_aces_pics = 4;
    s.aces_center_pip = 2;
    s.ace_pip_offsets[0] = -0.09f;
    s.ace_pip_offsets[1] = 0.06f;
    s.ace_pip_offsets[2] = 0.0f;
    s.ace_pip_offsets[3] = 0.06f;
  }
}

// Uses the look that is loaded now, so DecksLoadDeckSettings must have run for the same n; n
// itself just selects the player's folder. A p of 0 is the normal look, and any other value takes
// the print shape.
char Cards::DecksApplyDeckSettings(int n, int p) {
  // Has to come before GenerateSetSettings, so that the generator gets the worked-out ace fields.
  DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings();
  GenerateSetSettings(&deck_settings_);
  if (n < 0 || n >= num_decks_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck num %d", n);
    return 0;
  }
  if (deck_kinds_[n] != CARDS_DECK_STANDARD) {
    const char* dir = DecksGetUserDecksDirectory(deck_names_[n], 0, deck_kinds_[n]);
    if (!dir || !EngFileDirectoryExists(dir)) return 0;
    char folder[1024];
    EngSafeStrcpy(folder, dir, sizeof(folder));
    // Comes before the element calls below, which then name a standard picture for the shape and
    // for the elements whose type is 0.
    GenerateSetFrontElementsPath(folder, 0);
  }
  char folder[CARDS_FOLDER_SIZE + 32];
  char name[64];
  const CardsDeckChoices& c = deck_choices_;
  // Expects the file name without an extension, since the lists do not keep which picture format
  // was found.
  auto set_std = [&](int element, int type, const char* file_name) {
    snprintf(folder, sizeof(folder), "%s/%s", elements_folder_, kTypeFolders[type]);
    GenerateSetElementPathAndFilename(element, folder, file_name);
  };
  if (p != 0) {
    set_std(CARDS_ELEMENT_SHAPE, 0, "Print Shape");
  } else {
    // Puts back the ending that DecksGetTypes cut off: "Normal" becomes "Normal Shape".
    snprintf(name, sizeof(name), "%s Shape", CardsDecksGetTypeStr(0, c.shape));
    set_std(CARDS_ELEMENT_SHAPE, 0, name);
  }
  // Print modes 1 and 2 have a base picture each. Another non-zero p takes the print shape but the
  // deck's normal base.
  if (c.base_type == 0) {
    if (p == 1) {
      set_std(CARDS_ELEMENT_BASE, 1, "Print Base");
    } else if (p == 2) {
      set_std(CARDS_ELEMENT_BASE, 1, "Print2 Base");
    } else {
      snprintf(name, sizeof(name), "%s Base", CardsDecksGetTypeStr(1, c.base));
      set_std(CARDS_ELEMENT_BASE, 1, name);
    }
  }
  if (c.suits_type == 0) {
    snprintf(name, sizeof(name), "%s Suits", CardsDecksGetTypeStr(2, c.suits));
    set_std(CARDS_ELEMENT_SUITS, 2, name);
  }
  if (c.ranks_type == 0) {
    snprintf(name, sizeof(name), "%s Ranks", CardsDecksGetTypeStr(3, c.ranks));
    set_std(CARDS_ELEMENT_RANKS, 3, name);
  }
  if (c.aces_type == 0) {
    snprintf(name, sizeof(name), "%s Aces", CardsDecksGetTypeStr(4, c.aces));
    set_std(CARDS_ELEMENT_ACES, 4, name);
  }
  const struct {
    int type_choice, index, element;
    const char* ending;
  } courts[3] = {{c.jacks_type, c.jacks, CARDS_ELEMENT_JACKS, "Jacks"},
                 {c.queens_type, c.queens, CARDS_ELEMENT_QUEENS, "Queens"},
                 {c.kings_type, c.kings, CARDS_ELEMENT_KINGS, "Kings"}};
  for (const auto& court : courts) {
    if (court.type_choice != 0) continue;
    // Index 0 is "None", put there by the sort, and stands for no court picture. A set "Alpha" at
    // index 1 chosen for queens gives "Alpha Queens" in the same folder as its jacks.
    if (court.index > 0) {
      snprintf(name, sizeof(name), "%s %s", CardsDecksGetTypeStr(5, court.index), court.ending);
      set_std(court.element, 5, name);
    } else {
      GenerateSetElementPathAndFilename(court.element, nullptr, nullptr);
    }
  }
  return 1;
}

// Returns 1 when the setting changed and 0 when it was already so. The generator still has its old
// output path afterwards; DecksUpdateGeneratedPathForDeck passes on the new one.
char Cards::DecksSetFourColourSetting(char flag) {
  flag = flag ? 1 : 0;
  if (flag == four_colour_) return 0;
  four_colour_ = flag;
  const size_t n = strlen(gen_folder_);
  // Before a path is set gen_folder_ is empty and just the flag is stored, which
  // DecksSetDeckGenPath uses later. For "/a/2Cols" the tail starts at 8 - 6 = 2, so tail[1] is the
  // digit.
  if (n >= 6) {
    char* tail = gen_folder_ + n - 6;
    if (strcmp(tail, "/2Cols") == 0 || strcmp(tail, "/4Cols") == 0) tail[1] = flag ? '4' : '2';
  }
  return 1;
}

char Cards::DecksUpdateGeneratedPathForDeck(int n) {
  if (n < 0 || n >= num_decks_) return 0;
  // Recorded before the path is set, so n is the current deck even if the next step fails.
  current_deck_ = n;
  if (!GenerateSetGeneratedCardsPath(gen_folder_, deck_names_[n], 1, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set generate path");
    return 0;
  }
  return 1;
}

// Returns -1 on failure, 0 when the pictures are up to date, and 1 when they were generated or,
// with check_only, would have to be. The steps build on each other: load, apply, set the path, and
// then ask whether anything is out of date.
int Cards::DecksGenerateDeckIfNeeded(int n, int print_mode, char check_only) {
  if (n < 0 || n >= num_decks_) return -1;
  if (!DecksLoadDeckSettings(n)) return -1;
  if (!DecksApplyDeckSettings(n, print_mode)) return -1;
  // For a mere check, a folder that cannot be set up counts as a deck that needs generating.
  if (!DecksUpdateGeneratedPathForDeck(n)) return check_only ? 1 : -1;
  if (!GenerateDoCardsNeedGenerating()) return 0;
  if (check_only) return 1;
  // The deck is composed in a sibling folder and moved into place, so an
  // interrupted generation never leaves a half-written deck that looks complete.
  char final_folder[512], temp_name[CARDS_DECK_NAME_SIZE + 16];
  // Copied because the next path call changes output_folder_ to the temporary folder.
  EngSafeStrcpy(final_folder, output_folder_, sizeof(final_folder));
  snprintf(temp_name, sizeof(temp_name), "%s.partial", deck_names_[n]);
  if (!GenerateSetGeneratedCardsPath(gen_folder_, temp_name, 1, 1)) return -1;
  // The result is held back until the end, so the clean-up and the return to the deck's own path
  // also run after a failure.
  const int result = GenerateAllCards();
  char temp_folder[512];
  EngSafeStrcpy(temp_folder, output_folder_, sizeof(temp_folder));
  for (const std::string& f : CardsListFolder(temp_folder, nullptr, nullptr)) {
    const std::string from = std::string(temp_folder) + "/" + f, to = std::string(final_folder) + "/" + f;
    // A forced regeneration replaces the pictures already there.
    if (EngFileExists(to.c_str(), 0)) EngFileDelete(to.c_str(), 1);
    // A picture that cannot be moved is deleted, so that the temporary folder is emptied before
    // its removal.
    if (!EngFileMoveFile(from.c_str(), to.c_str())) EngFileDelete(from.c_str(), 1);
  }
  EngFileDeleteDirectory(temp_folder);
  // Points the generator back from the temporary folder to the deck's real one.
  DecksUpdateGeneratedPathForDeck(n);
  return result < 0 ? -1 : 1;
}

// Copies the current deck's back and side pictures over those of the other decks, in both colour
// folders. It switches the colour setting and the output path as it goes and puts both back at the
// end.
char Cards::DecksUpdateCardBacksAndSidesForAllDecksWithCurrentDecksCardBack() {
  if (current_deck_ < 0 || current_deck_ >= num_decks_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Deck not set");
    return 0;
  }
  const char saved_four = four_colour_;
  const int current = current_deck_;
  for (const char* file : {"ba.tga", "ds.tga"}) {
    // Set again for each file, because the loops below leave output_folder_ on the last deck
    // visited.
    if (!DecksUpdateGeneratedPathForDeck(current)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Cards::GenerateSetGeneratedCardsPath() failed");
      return 0;
    }
    const std::string source = std::string(output_folder_) + "/" + file;
    if (!EngFileExists(source.c_str(), 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, strcmp(file, "ba.tga") == 0 ? "Deck back does not exist <%s>"
                                                                      : "Deck side does not exist <%s>",
                    source.c_str());
      return 0;
    }
    for (char colours : {0, 1}) {
      DecksSetFourColourSetting(colours);
      for (int d = 0; d < num_decks_; d++) {
        // Skips just the source itself. With deck 3 current in two colours, its four-colour copy
        // is still updated.
        if (d == current && colours == saved_four) continue;
        if (!GenerateSetGeneratedCardsPath(gen_folder_, deck_names_[d], 1, 1)) continue;
        const std::string target = std::string(output_folder_) + "/" + file;
        // A deck without this picture is left alone, so no folder gets a lone back or side.
        if (EngFileExists(target.c_str(), 0)) EngFileCopyFile(source.c_str(), target.c_str(), 0);
      }
    }
    DecksSetFourColourSetting(saved_four);
  }
  DecksSetFourColourSetting(saved_four);
  DecksUpdateGeneratedPathForDeck(current);
  return 1;
}
