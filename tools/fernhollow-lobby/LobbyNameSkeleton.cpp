#include "LobbyNameSkeleton.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <vector>

namespace {

// ICU's normaliser and spoof checker, made once; both only read after.
struct Unicode {
  const icu::Normalizer2* nfkd = nullptr;
  USpoofChecker* spoof = nullptr;
  Unicode() {
    UErrorCode status = U_ZERO_ERROR;
    nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status)) nfkd = nullptr;
    status = U_ZERO_ERROR;
    spoof = uspoof_open(&status);
    if (U_FAILURE(status)) spoof = nullptr;
  }
  ~Unicode() {
    if (spoof) uspoof_close(spoof);
  }
};

const Unicode& TheUnicode() {
  static const Unicode unicode;
  return unicode;
}

// Step 4's look-alikes among letters and digits; nullptr: the letter itself.
const char* Fold(UChar32 c) {
  switch (c) {
    case '0': return "o";
    case '1': return "l";
    case '5': return "s";
    case '8': return "b";
    case 'i': return "l";
    case 'm': return "rn";
    case 'w': return "vv";
    case 'd': return "cl";
    default: return nullptr;
  }
}

// Step 2's letters that Unicode keeps apart; 0: none.
UChar32 Letter(UChar32 c) {
  switch (c) {
    case 0x00DF:  // sharp s
    case 0x1E9E:  // capital sharp s
      return 'B';
    case 0x00A7:  // section sign
      return 'S';
    case 0x00F0:  // eth
      return 'd';
    case 0x00D0:  // capital eth
      return 'D';
    default: return 0;
  }
}

}  // namespace

std::string LobbyNameSkeleton(const std::string& latin1_name) {
  icu::UnicodeString name;
  for (unsigned char c : latin1_name) name.append(static_cast<UChar32>(c));
  const Unicode& u = TheUnicode();
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = u.nfkd ? u.nfkd->normalize(name, status) : name;
  if (U_FAILURE(status)) text = name;
  // Letters drawn with signs, then the letters Unicode keeps apart.
  static const char* const kArt[][2] = {{"\\/\\/", "W"}, {"|)", "D"}, {"|<", "K"}};
  for (const auto& art : kArt)
    text.findAndReplace(icu::UnicodeString(art[0], -1, US_INV), icu::UnicodeString(art[1], -1, US_INV));
  icu::UnicodeString lettered;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    lettered.append(Letter(c) ? Letter(c) : c);
  }
  // Case folded around the confusable skeleton.
  lettered.foldCase();
  icu::UnicodeString skeleton;
  status = U_ZERO_ERROR;
  if (u.spoof) uspoof_getSkeletonUnicodeString(u.spoof, 0, lettered, skeleton, &status);
  if (!u.spoof || U_FAILURE(status)) skeleton = lettered;
  skeleton.foldCase();
  // Letters and digits, folded; an exclamation mark between them reads as l.
  std::vector<std::string> kept;  // "" marks an exclamation mark
  for (int32_t i = 0; i < skeleton.length(); i = skeleton.moveIndex32(i, 1)) {
    const UChar32 c = skeleton.char32At(i);
    if (u_isalnum(c)) {
      const char* folded = Fold(c);
      std::string utf8;
      if (folded) {
        utf8 = folded;
      } else {
        icu::UnicodeString(c).toUTF8String(utf8);
      }
      kept.push_back(utf8);
    } else if (c == '!' || c == 0x00A1) {
      kept.push_back(std::string());
    }
  }
  size_t first = 0, end = kept.size();
  while (first < end && kept[first].empty()) first++;
  while (end > first && kept[end - 1].empty()) end--;
  std::string key;
  for (size_t i = first; i < end; i++) key += kept[i].empty() ? std::string("l") : kept[i];
  if (!key.empty()) return key;
  // Nothing but signs: the name is its own key, apart from every skeleton.
  std::string own = "\x01";
  name.foldCase().toUTF8String(own);
  return own;
}
