// Board sets: the list, the ".brd" files and the current set.
#include "Sets.h"

#include <locale.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngMemory.h"
#include "EngFileName.h"
#include "EngMath.h"
#include "PrefFolder.h"

// These checks stop the build when a field moves or changes size. The offsets also give the sizes:
// bg_filename runs from 4 to 516, so it holds 512 bytes, and bg_std_tex from 516 to 580, so it
// holds 64.
static_assert(sizeof(SetDesktop) == 1248, "SetDesktop is 1,248 bytes");
static_assert(offsetof(SetDesktop, bg_filename) == 4, "BG_FILENAME");
static_assert(offsetof(SetDesktop, bg_std_tex) == 516, "BG_STD_TEX");
static_assert(offsetof(SetDesktop, bg_col1) == 580, "BG_COL_1");
static_assert(offsetof(SetDesktop, bg_gradient_type) == 604, "BG_GRADIENT_TYPE");
static_assert(offsetof(SetDesktop, table_type) == 616, "TABLE_TYPE");
static_assert(offsetof(SetDesktop, table_std_tex) == 1132, "TABLE_STD_TEX");
static_assert(offsetof(SetDesktop, table_gradient_type) == 1220, "TABLE_GRADIENT_TYPE");
static_assert(offsetof(SetDesktop, table_extra_size) == 1236, "TABLE_EXTRA_SIZE");
static_assert(offsetof(SetDesktop, table_lit) == 1244, "TABLE_LIT");

namespace {

// Names as stored in sets and ".brd" files. The position is the texture's number, shared with
// kTextureFiles, so both tables must change together and keep one entry per number; a shorter
// table would end in null pointers.
const char* const kTextureNames[SETS_NUM_STD_TEXTURES] = {
    "None",     "Blinds",   "Cement",   "Checkered", "Glass",     "Leather",         "Metal 1",
    "Metal 2",  "Metal 3",  "Metal 4",  "Paper",     "Pond",      "Sea",             "Stone 1",
    "Stone 2",  "Stone 3",  "Wood 1",   "Wood 2",    "Wood 3",    "Wood 4",          "Wood 5",
    "Velvet 1", "Velvet 2", "Velvet 3", "Velvet 4",  "Green Felt", "Wood & Velvet 1", "Wood & Velvet 2",
    "Wood & Velvet 3", "Wood & Velvet 4", "Wood Table"};

// File names without extension, in the order of kTextureNames: number 0 is "None" there and
// "Plain" here, and number 26 is "Wood & Velvet 1" there and "VelvetWoodBorder1" here.
const char* const kTextureFiles[SETS_NUM_STD_TEXTURES] = {
    "Plain",   "Blinds",  "Cement",  "Checkered", "Glass",     "Leather",           "Metal1",
    "Metal2",  "Metal3",  "Metal4",  "Paper",     "Pond",      "Sea",               "Stone1",
    "Stone2",  "Stone3",  "Wood1",   "Wood2",     "Wood3",     "Wood4",             "Wood5",
    "Velvet1", "Velvet2", "Velvet3", "Velvet4",   "GreenFelt", "VelvetWoodBorder1", "VelvetWoodBorder2",
    "VelvetWoodBorder3", "VelvetWoodBorder4", "WoodTable"};

// Starting point for new sets, for file loading and for the built-in sets. Clearing the whole
// structure first makes both file names empty and the background black, so only the values that
// differ from zero are set below.
SetDesktop MakeTemplate() {
  SetDesktop s;
  memset(&s, 0, sizeof(s));
  s.table_type = 1;
  EngSafeStrcpy(s.table_std_tex, "Blinds", sizeof(s.table_std_tex));
  s.table_col1[0] = 0.5f;
  s.table_col1[1] = 0.5f;
  s.table_col1[2] = 0.75f;
  s.table_col2[0] = s.table_col2[1] = s.table_col2[2] = 0.5f;
  s.table_gradient_type = 1;
  s.table_lit = 1;
  return s;
}

void SetRgb(float* c, float r, float g, float b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

void SetGrey(float* c, float v) { SetRgb(c, v, v, v); }

// The nine built-in sets: the template with empty names and black colours,
// then each set's own values.
SetDesktop MakeBuiltIn(int n) {
  SetDesktop s = MakeTemplate();
  // Undoes the template's texture and table colours, so that a case which sets no table colour,
  // such as 0 or 1, has black ones.
  s.table_std_tex[0] = 0;
  SetGrey(s.table_col1, 0);
  SetGrey(s.table_col2, 0);
  s.table_type = 1;
  // Sets all the table fields apart from the type, the file name and the two colours. Every case
  // calls it, so the template's gradient and lit values never survive into a built-in set.
  auto table = [&s](const char* tex, int gradient, int shape, int tx, int ty, float ex, float ey, int lit) {
    EngSafeStrcpy(s.table_std_tex, tex, sizeof(s.table_std_tex));
    s.table_gradient_type = gradient;
    s.table_shape = shape;
    s.table_tiling[0] = tx;
    s.table_tiling[1] = ty;
    s.table_extra_size[0] = ex;
    s.table_extra_size[1] = ey;
    s.table_lit = static_cast<EngUInt8>(lit);
  };
  // Switches the background to type 1 with a standard texture. Cases that do not call it keep type
  // 0 from the template and give at most a colour.
  auto bg_texture = [&s](const char* tex, int tx) {
    s.bg_type = 1;
    EngSafeStrcpy(s.bg_std_tex, tex, sizeof(s.bg_std_tex));
    s.bg_tiling[0] = tx;
    s.bg_tiling[1] = 0;
  };
  switch (n) {
    case 0:
      SetRgb(s.bg_col1, 0.077f, 0.168f, 0.125f);
      table("Wood & Velvet 1", 0, 5, 0, 0, 0, 0, 1);
      break;
    case 1:
      SetRgb(s.bg_col1, 0.051f, 0.083f, 0.068f);
      table("Wood & Velvet 2", 0, 5, 0, 0, 0, 0, 1);
      break;
    case 2:
      bg_texture("Metal 1", 2);
      table("Stone 1", 1, 0, 2, 2, 0, 0, 0);
      SetGrey(s.table_col1, 0.338f);
      SetGrey(s.table_col2, 0.5f);
      break;
    case 3:
      bg_texture("Metal 4", 2);
      SetGrey(s.bg_col1, 0.381f);
      SetGrey(s.bg_col2, 0.343f);
      s.bg_gradient_type = 2;
      table("Metal 4", 2, 9, 1, 1, 0, 0, 0);
      SetRgb(s.table_col1, 0.433f, 0.381f, 0.381f);
      SetGrey(s.table_col2, 0.5f);
      break;
    case 4:
      SetRgb(s.bg_col1, 0.079f, 0.117f, 0.117f);
      table("Green Felt", 0, 11, 0, 0, 0, 0, 0);
      SetGrey(s.table_col1, 1);
      SetGrey(s.table_col2, 0.5f);
      break;
    case 5:
      SetRgb(s.bg_col1, 0.179f, 0.142f, 0.119f);
      table("Wood 1", 0, 3, 0, 1, 0, 0, 1);
      SetRgb(s.table_col1, 0.729f, 0.574f, 0.484f);
      SetRgb(s.table_col2, 0.684f, 0.574f, 0.497f);
      break;
    case 6:
      SetRgb(s.bg_col1, 0.311f, 0.402f, 0.439f);
      table("Checkered", 1, 3, 1, 1, 0, 0, 1);
      SetRgb(s.table_col1, 0.445f, 0.632f, 0.819f);
      SetRgb(s.table_col2, 0.342f, 0.342f, 0.716f);
      break;
    case 7:
      bg_texture("None", 2);
      SetRgb(s.bg_col1, 0.731f, 0.68f, 0.493f);
      SetRgb(s.bg_col2, 0.541f, 0.518f, 0.443f);
      s.bg_gradient_type = 2;
      table("Wood 4", 0, 1, 4, 2, 0, 0, 0);
      SetRgb(s.table_col1, 0.5f, 0.5f, 0.75f);
      SetGrey(s.table_col2, 0.5f);
      break;
    // Number 8, and also any number outside 0 to 7, so callers check the range before they call.
    default:
      table("Wood Table", 0, 0, 0, 0, 0.665f, 0.09f, 1);
      SetGrey(s.table_col1, 1);
      SetGrey(s.table_col2, 0.5f);
      break;
  }
  return s;
}

// The keys in the order the reader tries them and the writer writes them.
enum Key {
  // The order also numbers kKeys below, so a key has to be added at the same place in both, with a
  // case in ReadSetFile and a line in WriteSetFile.
  K_BG_TYPE, K_BG_FILENAME, K_BG_STD_TEX, K_BG_COL_1, K_BG_COL_2, K_BG_GRADIENT_TYPE, K_BG_TILING,
  K_TABLE_TYPE, K_TABLE_FILENAME, K_TABLE_STD_TEX, K_TABLE_COL_1, K_TABLE_COL_2, K_TABLE_GRADIENT_TYPE,
  K_TABLE_SHAPE, K_TABLE_TILING, K_TABLE_EXTRA_SIZE, K_TABLE_LIT, K_COUNT
};

const char* const kKeys[K_COUNT] = {
    "BG_TYPE",     "BG_FILENAME",    "BG_STD_TEX",    "BG_COL_1",    "BG_COL_2",
    "BG_GRADIENT_TYPE", "BG_TILING", "TABLE_TYPE",    "TABLE_FILENAME", "TABLE_STD_TEX",
    "TABLE_COL_1", "TABLE_COL_2",    "TABLE_GRADIENT_TYPE", "TABLE_SHAPE", "TABLE_TILING",
    "TABLE_EXTRA_SIZE", "TABLE_LIT"};

void ReadInt(const char* value, EngInt32* out) {
  int a;
  // The value text begins right after the key, so the pattern starts with the colon: for "BG_TYPE:
  // 1" it gets ": 1". Text that does not fit leaves the field as it was.
  if (sscanf(value, ": %d", &a) == 1) *out = a;
}

void ReadInt2(const char* value, EngInt32* out) {
  int a, b;
  // Both numbers or neither: a line with one number changes nothing.
  if (sscanf(value, ": %d %d", &a, &b) == 2) {
    out[0] = a;
    out[1] = b;
  }
}

// Numbers are taken only within their range (NaN and infinities never): a
// colour channel lies in 0..1 and the table's extra size is a factor of the
// table within -16..16; the board builder turns them into pixels and sizes.
// Otherwise the field keeps its value, as for a line it cannot read.
const float kExtraSizeLimit = 16.0f;

void ReadColour(const char* value, float* out, const char* key) {
  // Read into a local copy first, so that one bad channel rejects the whole colour: "0.2 0.4 1.5"
  // is logged and all three old values stay.
  float c[3];
  if (sscanf(value, ": %f %f %f", &c[0], &c[1], &c[2]) != 3) return;
  for (float v : c) {
    if (!EngMathIsInRange(v, 0.0f, 1.0f)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Value out of range for %s.", key);
      return;
    }
  }
  SetRgb(out, c[0], c[1], c[2]);
}

void ReadExtraSize(const char* value, float* out, const char* key) {
  float a, b;
  if (sscanf(value, ": %f %f", &a, &b) != 2) return;
  // Both factors are tested before either is stored, so the field never ends up half changed.
  if (!EngMathIsInRange(a, -kExtraSizeLimit, kExtraSizeLimit) ||
      !EngMathIsInRange(b, -kExtraSizeLimit, kExtraSizeLimit)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Value out of range for %s.", key);
    return;
  }
  out[0] = a;
  out[1] = b;
}

// A text value: the rest of the line after the key and ": ", when the line
// begins with the key; cut to the field.
void ReadText(const char* line, const char* key, char* out, size_t size) {
  // Looks at the start of the line, unlike the number readers, which accept the key further in.
  // The space after the colon is required; after it everything is kept, so names with spaces such
  // as "Wood & Velvet 1" come through whole.
  size_t n = strlen(key);
  if (strncmp(line, key, n) != 0 || strncmp(line + n, ": ", 2) != 0) return;
  EngSafeStrcpy(out, line + n + 2, size);
}

// ".brd" numbers always use a full stop, whatever locale the toolkits set
// for the process, so that files read the same everywhere.
class CNumbers {
 public:
  // uselocale changes the calling thread only, so other threads keep their number format. Under a
  // locale with a decimal comma, 0.5 would be written as "0,500", and reading "0.500" would stop
  // at the full stop. If the locale cannot be made, the current one stays in use.
  CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {
    if (c_) old_ = uselocale(c_);
  }
  ~CNumbers() {
    if (c_) {
      // The old locale goes back before the new one is freed, because a locale must not be freed
      // while the thread is still using it.
      uselocale(old_);
      freelocale(c_);
    }
  }
  // Not copyable, since a second owner would free the same locale twice.
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t c_;
  locale_t old_ = static_cast<locale_t>(0);
};

}  // namespace

// Filled by a function call at program start, so do not read it from the initialiser of a global
// object in another source file, which may run earlier.
const SetDesktop sets_default_set_desktop = MakeTemplate();

void SetsSetDefaultOptions(SetOptionsNew* options) {
  if (!options) return;
  memset(options, 0, sizeof(*options));
  // The number counts from zero, so 1 selects "Default Board 2".
  options->set_desktop = 1;
  options->background_handheld = 1;
  options->background_tablet = 29;
}

const char* SetsGetStandardTextureName(int n) {
  return n >= 0 && n < SETS_NUM_STD_TEXTURES ? kTextureNames[n] : nullptr;
}

const char* SetsGetStandardTextureFile(int n) {
  return n >= 0 && n < SETS_NUM_STD_TEXTURES ? kTextureFiles[n] : nullptr;
}

// Starts on the object's own options and the template set, so the current set can be used before a
// player or the list has been loaded.
Sets::Sets(Game* game) : game_(game), current_(sets_default_set_desktop), options_(&own_options_) {
  path_[0] = line_[0] = filename_[0] = 0;
  SetsSetDefaultOptions(&own_options_);
  for (int i = 0; i < SETS_MAX_SETS; i++) {
    sources_[i] = SETS_SOURCE_BUILT_IN;
    snprintf(names_[i], sizeof(names_[i]), "Default Board %d", i + 1);
  }
}

Sets::~Sets() { BoardDestroyGraphics(); }

// The record stays the caller's and is used in place, so it must outlive its use here; null goes
// back to the object's own options. The current set is not reloaded, so call LoadCurSetDesktop or
// GetSetsDesktop afterwards.
void Sets::SetPlayerOptions(SetOptionsNew* options) { options_ = options ? options : &own_options_; }

// Gives the address of the number itself, inside whichever options record is in use. A pointer
// kept across SetPlayerOptions would still refer to the old record.
EngInt16* Sets::GetCurSetVarDesktop() { return &options_->set_desktop; }

// Both variants share one number, so a change through either is seen by the other.
EngInt16* Sets::GetCurSetVarMobile() { return GetCurSetVarDesktop(); }

void Sets::SetDefaultSettingsDesktop(SetDesktop* set) {
  if (set) *set = sets_default_set_desktop;
}

// Gives a fresh copy and leaves the current set and its number alone.
char Sets::GetBuiltInSet(int n, SetDesktop* out) {
  if (!out || n < 0 || n >= SETS_NUM_BUILT_IN) return 0;
  *out = MakeBuiltIn(n);
  return 1;
}

const char* Sets::GetSetName(int n) const { return n >= 0 && n < num_sets_ ? names_[n] : nullptr; }

EngUInt8 Sets::GetSetSource(int n) const {
  // A number outside the list gives the same answer as a built-in set, so this cannot be used to
  // test whether a number is valid.
  return n >= 0 && n < num_sets_ ? sources_[n] : static_cast<EngUInt8>(SETS_SOURCE_BUILT_IN);
}

// The number is not checked here; the caller keeps it below SETS_MAX_SETS.
void Sets::SetName(int n, const char* name, EngUInt8 source) {
  EngSafeStrcpy(names_[n], name, sizeof(names_[n]));
  sources_[n] = source;
}

// Always returns a valid table index. A null or empty name quietly means 0, "None"; an unknown
// name also gives 0 but is logged.
int Sets::GetStandardTextureNumDesktop(const char* name) {
  if (!name || !name[0]) return 0;
  // Plain "Wood" is not in the table; it stands for number 16, "Wood 1".
  if (strcmp(name, "Wood") == 0) return 16;
  for (int i = 0; i < SETS_NUM_STD_TEXTURES; i++) {
    if (strcmp(name, kTextureNames[i]) == 0) return i;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown name <%s>", name);
  return 0;
}

// For "Wood 1" this gives "./Wood1.jpg". The text lives in a member buffer that the next call
// overwrites.
const char* Sets::GetStandardTextureFilenameDesktop(const char* name) {
  int n = GetStandardTextureNumDesktop(name);
  snprintf(filename_, sizeof(filename_), "%s%s%s%s", "./", kTextureFiles[n], ".jpg", "");
  return filename_;
}

// Gives the boards folder when the name is null, otherwise the path of that set's file, or null
// when the folder or name is refused. The result is in path_, which each successful call
// overwrites, so a caller that needs two paths must copy the first.
const char* Sets::GetDirOrFileNameDesktop(const char* name, char create, char use_program_folder) {
  const char* folder = nullptr;
  if (!use_program_folder) {
    const char* docs = PrefFolderGetMyDocsSubSubFolder("Fernhollow Hearts", "Boards", create);
    // Anything but the sub-sub folder's own buffer is a fallback after a failure.
    if (docs == pf_buffer3 && docs[0]) folder = docs;
  }
  if (!folder) folder = PrefFolderGetSubFolder("Boards", create);
  size_t len = folder ? strlen(folder) : 0;
  // The upper limit leaves room for the longest name: 443 for the folder, 1 for the slash, 63 for
  // the name and 4 for ".brd" make 511 characters, which with the end mark is 512 bytes.
  if (len < 26 || len > 443) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid dir <%s>", folder ? folder : "");
    return nullptr;
  }
  if (!name) {
    EngSafeStrcpy(path_, folder, sizeof(path_));
    return path_;
  }
  size_t n = strlen(name);
  // A name becomes a file name: it must pass the file-name rule as well.
  if (n < 1 || n > 63 || !EngFileNameIsSafe(name, 63)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid name <%s>", name);
    return nullptr;
  }
  snprintf(path_, sizeof(path_), "%s/%s.brd", folder, name);
  return path_;
}

char Sets::ListFilter(EngInt32 index, const ENG_CHAR* name, const ENG_CHAR* dir, void* user) {
  (void)index;
  (void)user;
  size_t n = strlen(name);
  // More than four characters are needed so that a file called just ".brd" is refused; it would
  // give a set with an empty name. The comparison is case-sensitive, so "x.BRD" is not listed.
  if (n <= 4 || strcmp(name + n - 4, ".brd") != 0) return 0;
  const std::string full = EngTextToPlatform_MAC((std::string(dir) + "/" + name).c_str());
  struct stat st;
  // Only regular files count; a folder whose name ends in ".brd" is left out.
  return stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Rebuilds the whole list: the built-in sets take numbers 0 to 8 and files follow from 9. Numbers
// of file sets can therefore change whenever files come or go, and only the name identifies a set
// across calls.
int Sets::GetSetsDesktop() {
  num_sets_ = SETS_NUM_BUILT_IN;
  for (int i = 0; i < SETS_NUM_BUILT_IN; i++) {
    snprintf(names_[i], sizeof(names_[i]), "Default Board %d", i + 1);
    sources_[i] = SETS_SOURCE_BUILT_IN;
  }
  const char* program_dir = GetDirOrFileNameDesktop(nullptr, 0, 1);
  // Copied because the next GetDirOrFileNameDesktop call writes into the same buffer.
  std::string program = program_dir ? program_dir : "";
  // The Documents sets are taken first, so when the list fills up it is the program folder's sets
  // that are left out.
  for (int source = SETS_SOURCE_DOCUMENTS; source <= SETS_SOURCE_PROGRAM; source++) {
    const char* dir = source == SETS_SOURCE_PROGRAM ? program.c_str() : GetDirOrFileNameDesktop(nullptr, 0, 0);
    if (!dir || !dir[0] || !EngFileDirectoryExists(dir)) continue;
    std::string folder = dir;
    // Without a Documents folder the first road falls back to the program's: list that once.
    if (source == SETS_SOURCE_DOCUMENTS && folder == program) continue;
    DirList list;
    if (!list.OpenDir(folder.c_str(), ListFilter, nullptr) || !list.PrepareToGetFilenamesInDir()) continue;
    // Every match is taken and sorted by name before the cut at 50, so that the
    // same sets keep the same numbers from one run to the next.
    std::vector<std::string> names;
    for (const char* f = list.GetNextFilenameInDir(); f && f[0]; f = list.GetNextFilenameInDir()) {
      // Drops the ".brd" that ListFilter has already made sure of, so the length cannot go below
      // zero.
      names.emplace_back(f, strlen(f) - 4);
    }
    list.CleanupAfterGettingFilenamesInDir();
    list.CloseDir();
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (const std::string& n : names) {
      if (num_sets_ >= SETS_MAX_SETS) break;
      // A name that would not fit with its end mark is skipped and not cut, because a cut name
      // would no longer lead to its file. It uses up no number.
      if (n.size() >= SETS_NAME_SIZE) continue;
      SetName(num_sets_++, n.c_str(), static_cast<EngUInt8>(source));
    }
  }
  EngInt16* cur = GetCurSetVarDesktop();
  // A number past the end moves to the last set: with 11 sets, 12 becomes 10. The built-in sets
  // are always listed, so the result is never below zero.
  if (*cur < 0 || *cur >= num_sets_) *cur = static_cast<EngInt16>(num_sets_ - 1);
  LoadCurSetDesktop();
  return num_sets_;
}

// Loads the set that the options' number points to into current_. Built-in sets are made in memory
// and cannot fail; the others are read from their file.
char Sets::LoadCurSetDesktop() {
  int n = *GetCurSetVarDesktop();
  if (n >= 0 && n < SETS_NUM_BUILT_IN) {
    current_ = MakeBuiltIn(n);
    return 1;
  }
  // The template goes in first because ReadSetFile changes only the fields it finds. Keys absent
  // from the file, or a file that cannot be opened, leave the default values.
  current_ = sets_default_set_desktop;
  if (n < 0 || n >= num_sets_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid set %d", n);
    return 0;
  }
  // The source stored with the name chooses the folder, so that a set is read from where it was
  // listed even when both folders hold the same name.
  const char* path = GetDirOrFileNameDesktop(names_[n], 0, static_cast<char>(sources_[n] == SETS_SOURCE_PROGRAM));
  if (!path) return 0;
  return ReadSetFile(path, &current_);
}

// Fills in a set line by line. Unknown lines are skipped and a bad value does not stop the
// reading, so 1 means that the file was opened, not that every field was set.
char Sets::ReadSetFile(const char* path, SetDesktop* set) {
  CNumbers numbers;
  EngFile file;
  if (!file.OpenForReading(path, 1, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open <%s>", path);
    return 0;
  }
  while (file.ReadLine(line_, 598)) {
    size_t len = strlen(line_);
    // The line end has to go, whether "\r\n" or "\n". Otherwise a text value such as "Wood 1"
    // would keep it and match no texture name.
    if (len >= 2 && line_[len - 2] == '\r' && line_[len - 1] == '\n') {
      line_[len - 2] = 0;
    } else if (len >= 1 && line_[len - 1] == '\n') {
      line_[len - 1] = 0;
    }
    int key = -1;
    const char* at = nullptr;
    // The first key in enum order found anywhere in the line wins. "TABLE_COL_1: 0.500 0.500
    // 0.750" passes over keys 0 to 9, stops at 10 and leaves ": 0.500 0.500 0.750" as the value.
    for (int k = 0; k < K_COUNT && key < 0; k++) {
      at = strstr(line_, kKeys[k]);
      if (at) key = k;
    }
    if (key < 0) continue;
    const char* value = at + strlen(kKeys[key]);
    switch (key) {
      case K_BG_TYPE: ReadInt(value, &set->bg_type); break;
      case K_BG_FILENAME: ReadText(line_, kKeys[key], set->bg_filename, sizeof(set->bg_filename)); break;
      case K_BG_STD_TEX: ReadText(line_, kKeys[key], set->bg_std_tex, sizeof(set->bg_std_tex)); break;
      case K_BG_COL_1: ReadColour(value, set->bg_col1, kKeys[key]); break;
      case K_BG_COL_2: ReadColour(value, set->bg_col2, kKeys[key]); break;
      case K_BG_GRADIENT_TYPE: ReadInt(value, &set->bg_gradient_type); break;
      case K_BG_TILING: ReadInt2(value, set->bg_tiling); break;
      case K_TABLE_TYPE: ReadInt(value, &set->table_type); break;
      case K_TABLE_FILENAME: ReadText(line_, kKeys[key], set->table_filename, sizeof(set->table_filename)); break;
      case K_TABLE_STD_TEX: ReadText(line_, kKeys[key], set->table_std_tex, sizeof(set->table_std_tex)); break;
      case K_TABLE_COL_1: ReadColour(value, set->table_col1, kKeys[key]); break;
      case K_TABLE_COL_2: ReadColour(value, set->table_col2, kKeys[key]); break;
      case K_TABLE_GRADIENT_TYPE: ReadInt(value, &set->table_gradient_type); break;
      case K_TABLE_SHAPE: ReadInt(value, &set->table_shape); break;
      case K_TABLE_TILING: ReadInt2(value, set->table_tiling); break;
      case K_TABLE_EXTRA_SIZE: ReadExtraSize(value, set->table_extra_size, kKeys[key]); break;
      case K_TABLE_LIT: {
        int lit;
        // Unlike the other fields, a value that cannot be read here does not keep the old one but
        // becomes 1.
        set->table_lit = static_cast<EngUInt8>(sscanf(value, ": %d", &lit) == 1 ? lit : 1);
        break;
      }
      default: break;
    }
  }
  return 1;
}

// Writes every field, one key per line, in the form ReadSetFile expects. Fractions keep three
// decimals, so 0.6666 comes back as 0.667 and a set read again can differ slightly from the one
// saved.
char Sets::WriteSetFile(const char* path, const SetDesktop* s) {
  CNumbers numbers;
  char buffer[3000];
  int n = snprintf(buffer, sizeof(buffer),
                   "BG_TYPE: %d\r\nBG_FILENAME: %s\r\nBG_STD_TEX: %s\r\nBG_COL_1: %.3f %.3f %.3f\r\n"
                   "BG_COL_2: %.3f %.3f %.3f\r\nBG_GRADIENT_TYPE: %d\r\nBG_TILING: %d %d\r\n"
                   "TABLE_TYPE: %d\r\nTABLE_FILENAME: %s\r\nTABLE_STD_TEX: %s\r\n"
                   "TABLE_COL_1: %.3f %.3f %.3f\r\nTABLE_COL_2: %.3f %.3f %.3f\r\n"
                   "TABLE_GRADIENT_TYPE: %d\r\nTABLE_SHAPE: %d\r\nTABLE_TILING: %d %d\r\n"
                   "TABLE_EXTRA_SIZE: %.3f %.3f\r\nTABLE_LIT: %d\r\n",
                   s->bg_type, s->bg_filename, s->bg_std_tex, s->bg_col1[0], s->bg_col1[1], s->bg_col1[2],
                   s->bg_col2[0], s->bg_col2[1], s->bg_col2[2], s->bg_gradient_type, s->bg_tiling[0],
                   s->bg_tiling[1], s->table_type, s->table_filename, s->table_std_tex, s->table_col1[0],
                   s->table_col1[1], s->table_col1[2], s->table_col2[0], s->table_col2[1], s->table_col2[2],
                   s->table_gradient_type, s->table_shape, s->table_tiling[0], s->table_tiling[1],
                   s->table_extra_size[0], s->table_extra_size[1], s->table_lit);
  // snprintf returns the length the full text needs, so a result of 3000 or more means it was cut.
  // Nothing is written then, and the old file stays.
  if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Set too long for <%s>", path);
    return 0;
  }
  // Written beside the target and renamed over it: a failed write keeps the old file.
  if (EngFileReplaceContents(path, buffer, static_cast<EngUInt32>(n)) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write <%s>", path);
    return 0;
  }
  return 1;
}

char Sets::SaveSetDesktop(const char* name, const SetDesktop* set) {
  if (!set) return 0;
  const char* path = GetDirOrFileNameDesktop(name, 1, 1);
  if (!path) return 0;
  return WriteSetFile(path, set);
}

char Sets::SaveCurSetDesktop() {
  int n = *GetCurSetVarDesktop();
  // Built-in sets have no file, so they are refused, as is a number outside the list.
  if (n < SETS_NUM_BUILT_IN || n >= num_sets_) return 0;
  return SaveSetDesktop(names_[n], &current_);
}

// Returns 1 when the file was made, 0 on a bad name or failed write and -1 when a set of that name
// already has a file there. The new set gets a number only when GetSetsDesktop runs again.
int Sets::CreateNewSetDesktop(const char* name) {
  const char* path = GetDirOrFileNameDesktop(name, 1, 1);
  if (!path) return 0;
  if (EngFileExists(path, 0)) return -1;
  return SaveSetDesktop(name, &sets_default_set_desktop) ? 1 : 0;
}

char Sets::DeleteCurrentSetDesktop() {
  int n = *GetCurSetVarDesktop();
  // The built-in sets cannot be deleted.
  if (n < SETS_NUM_BUILT_IN || n >= num_sets_) return 0;
  const char* path = GetDirOrFileNameDesktop(names_[n], 0, static_cast<char>(sources_[n] == SETS_SOURCE_PROGRAM));
  char ok = path ? EngFileDelete(path, 1) : 0;
  // Runs even when the deletion failed, so that the list matches the folders. The number is kept,
  // so the set that moves up into the place becomes current; when the last one was deleted, the
  // number drops by one, from 10 to 9 for example.
  GetSetsDesktop();
  return ok;
}

// The comparison is exact and the first match wins. For a name found in both folders that is the
// Documents one, since those are listed first. Returns -1 when nothing matches.
int Sets::GetSetNumFromNameDesktop(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < num_sets_; i++) {
    if (strcmp(names_[i], name) == 0) return i;
  }
  return -1;
}

// The mobile list methods from here on only log an error and give an empty answer: no sets and
// null names.
void Sets::UpdateSetsListMobile() { DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called."); }

int Sets::GetNumSetsMobile() {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called.");
  return 0;
}

const char* Sets::GetNameMobile(int) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called.");
  return nullptr;
}

const char* Sets::GetFilenameMobile(int) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called.");
  return nullptr;
}

void Sets::FreeMobile() { DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called."); }
