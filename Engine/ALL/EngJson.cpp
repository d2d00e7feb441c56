/*
 * Moves values between C++ variables and a json::Object, and stores whole objects as plain text or
 * in a packed form. json::Exception is caught here and turned into a log line and a failure
 * result, so callers test results only. Single numbers are read either tolerantly, by a lookup
 * that does not throw, or as required members through the throwing access. Groups and lists of
 * numbers travel as vectors of Slot, each pairing a type with an address. The packed form is the
 * text with its ending zero, deflated, and encrypted when it goes to a file; reading undoes these
 * steps in reverse order.
 */
#include "EngJson.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"

namespace {

bool BadName(const char* name) { return !name || !name[0]; }

// Lets json::Exception through; each caller catches it.
std::string ToText(const json::Object& object) {
  std::ostringstream out;
  json::Writer::Write(object, out);
  return out.str();
}

// Parses into a scratch object so that a failure leaves the caller's as it was.
void ParseInto(json::Object* object, const char* text, size_t length) {
  // The text is taken by length, so the buffer need not end with a zero. A parse error leaves as
  // json::Exception for the caller to catch.
  std::istringstream in(std::string(text, length));
  json::Object parsed;
  json::Reader::Read(parsed, in);
  *object = std::move(parsed);
}

const json::Number& NumberMember(const json::Object& object, const char* name) {
  // The conversion to Number happens on return, so a missing name and a member of another kind
  // both throw from here.
  return object[name];
}

// One slot of a number list or fixed-shape array.
struct Slot {
  enum Type { kInt8, kInt32, kFloat, kDouble } type;
  void* p;
  // A null address skips the element but keeps its position: with null in the first two slots,
  // only the third number of an array is stored.
  void Store(double v) const {
    if (!p) return;
    switch (type) {
      // Converts to 32 bits first and then keeps the low 8: 300.7 becomes 300 and is stored as 44.
      case kInt8: *static_cast<EngInt8*>(p) = static_cast<EngInt8>(EngJsonNumberToInt32(v)); break;
      case kInt32: *static_cast<eint*>(p) = EngJsonNumberToInt32(v); break;
      case kFloat: *static_cast<float*>(p) = static_cast<float>(v); break;
      case kDouble: *static_cast<double*>(p) = v; break;
    }
  }
  // Needs an address that is not null; AddSlots tests for that before calling.
  double Load() const {
    switch (type) {
      case kInt8: return *static_cast<const EngInt8*>(p);
      case kInt32: return *static_cast<const eint*>(p);
      case kFloat: return *static_cast<const float*>(p);
      default: return *static_cast<const double*>(p);
    }
  }
};

// Walks the member array into the slots. counted: the counted-array message
// for an element beyond the last slot, else "Error during parse.".
char ReadSlots(const json::Object& object, const char* name, const std::vector<Slot>& slots,
               bool counted, const char* func) {
  if (BadName(name)) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  try {
    // A missing member, or one that is not an array, throws here and ends in the catch below.
    const json::Array& array = object[name];
    size_t i = 0;
    for (auto it = array.Begin(); it != array.End(); ++it, ++i) {
      // A shorter array is accepted and leaves the remaining slots as they were. A longer one is
      // noticed only at the first surplus element: with 4 slots and 5 elements all four are
      // stored, and the answer is still 0.
      if (i >= slots.size()) {
        if (counted)
          DebugErrorAlt(func, "Bad entry num %d (%d).", static_cast<int>(i),
                        static_cast<int>(slots.size()));
        else
          DebugErrorAlt(func, "Error during parse.");
        return 0;
      }
      // An element that is not a number throws here, after the slots before it have been written.
      const json::Number& n = *it;
      slots[i].Store(n.Value());
    }
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s> <%s>", name, e.what());
    return 0;
  }
}

// Builds the whole array first, then replaces the member in one step.
char AddSlots(json::Object* object, const char* name, const std::vector<Slot>& slots,
              const char* func) {
  if (!object || BadName(name)) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  try {
    json::Array array;
    // Null addresses are left out, not written as a placeholder, so later values move forward: a,
    // null, c becomes an array of two, and reading it fills the first two slots.
    for (const Slot& s : slots)
      if (s.p) array.Insert(json::Number(s.Load()));
    (*object)[name] = array;
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s> <%s>", name, e.what());
    return 0;
  }
}

// The member of that kind, or null after logging (with report) what the
// model's access would have thrown. Absent members are common in files, and
// an exception per absent member made loading a large file slow.
const json::UnknownElement* TolerantMember(const json::Object& object, const char* name,
                                           json::UnknownElement::Kind kind, char report,
                                           const char* func) {
  auto it = object.Find(name);
  // The kind test is what makes the static_cast in the callers valid. The address points into the
  // object and lasts no longer than the member does.
  if (it != object.End() && it->element.GetKind() == kind) return &it->element;
  if (report) {
    const std::string why = it == object.End() ? std::string("Object name not found: ") + name : "Bad cast";
    DebugErrorAlt(func, "Exception <%s> for element <%s>", why.c_str(), name);
  }
  return nullptr;
}

// Zeroes *out before the lookup, so a missing member or one of another kind leaves 0 and not the
// caller's earlier value; a default has to be set after the call has failed. T is deduced from
// both out and convert, so a converter for another type does not compile.
template <typename T>
char GetTolerant(const json::Object& object, const char* name, T* out, char report,
                 T (*convert)(double), const char* func) {
  if (BadName(name) || !out) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  *out = 0;
  const json::UnknownElement* e = TolerantMember(object, name, json::UnknownElement::kNumber, report, func);
  if (!e) return 0;
  *out = convert(static_cast<const json::Number&>(*e).Value());
  return 1;
}

// Unlike GetTolerant, leaves *out untouched on failure, so a default placed there beforehand
// survives, and a failed access is logged in every case.
template <typename T>
char GetRequired(const json::Object& object, const char* name, T* out, T (*convert)(double),
                 const char* func) {
  if (BadName(name) || !out) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  try {
    *out = convert(NumberMember(object, name).Value());
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s> <%s>", name, e.what());
    return 0;
  }
}

// Shared by the writers of single values. The value arrives as the common base type, so strings
// and numbers take the same path, and func makes the log name the public function.
char SetMember(json::Object* object, const char* name, const json::UnknownElement& value,
               const char* func) {
  if (!object || BadName(name)) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  try {
    (*object)[name] = value;
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(func, "json::Exception <%s> <%s>", name, e.what());
    return 0;
  }
}

char ToChar(double v) { return static_cast<char>(EngJsonNumberToInt32(v)); }
EngInt8 ToInt8(double v) { return static_cast<EngInt8>(EngJsonNumberToInt32(v)); }
unsigned char ToUChar(double v) { return static_cast<unsigned char>(EngJsonNumberToInt32(v)); }
EngInt16 ToInt16(double v) { return static_cast<EngInt16>(EngJsonNumberToInt32(v)); }
EngUInt16 ToUInt16(double v) { return static_cast<EngUInt16>(EngJsonNumberToInt32(v)); }
eint ToInt32(double v) { return EngJsonNumberToInt32(v); }
euint ToUInt32(double v) { return EngJsonNumberToUInt32(v); }
float ToFloat(double v) { return static_cast<float>(v); }

// Truncation toward zero to 64 bits; values outside that range (and NaN)
// give the lowest 64-bit value, as the processor's own conversion does.
EngInt64 TruncateTo64(double v) {
  // Written as a negated range because NaN fails both comparisons and must take this branch;
  // casting such a value directly would be undefined. The lowest value itself also comes here and
  // gets the right answer.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<EngInt64>(v);
}

}  // namespace

EngInt32 EngJsonNumberToInt32(double value) {
  // Truncating before the range test lets 2147483647.9 pass as 2147483647. NaN fails both
  // comparisons and falls through to INT32_MIN.
  double t = std::trunc(value);
  if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<EngInt32>(t);
  return INT32_MIN;
}

EngUInt32 EngJsonNumberToUInt32(double value) {
  // Keeps the low 32 bits of the 64-bit value, so -1 gives 4294967295 and 4294967296 gives 0. NaN
  // and values beyond 64 bits also give 0, because the low half of INT64_MIN is zero.
  return static_cast<EngUInt32>(static_cast<EngUInt64>(TruncateTo64(value)) & 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// Documents

char EngJsonWriteObjectToFile(const json::Object& object, const ENG_CHAR* path) {
  if (!path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::string text;
  // The whole text is built in memory before the file is touched, so an object that cannot be
  // written out leaves the old file alone.
  try {
    text = ToText(object);
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
  // This call answers 0 for success, the reverse of the functions here.
  if (EngFileReplaceContents(path, text.data(), static_cast<EngUInt32>(text.size())) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write to file <%s>", path);
    return 0;
  }
  return 1;
}

char EngJsonReadObjectFromFile(json::Object* object, const ENG_CHAR* path) {
  if (!object || !path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", path);
    return 0;
  }
  EngUInt32 length = 0;
  ENG_CHAR* text = EngFileReadFileContentsToMemory(path, 1, 0, &length);
  if (!text) return 0;
  // Becomes 1 only after the parse has returned. The catch falls through instead of returning, so
  // the text is freed on both paths.
  char ok = 0;
  try {
    ParseInto(object, text, length);
    ok = 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s> in <%s>", e.what(), path);
  }
  EngFree(text, 1, __PRETTY_FUNCTION__);
  return ok;
}

char* EngJsonWriteObjectToString(const json::Object& object) {
  try {
    std::string text = ToText(object);
    // The extra byte is for the ending zero, which the memcpy below takes along with the text. The
    // block passes to the caller, who releases it with EngFree.
    char* out = static_cast<char*>(EngMalloc(text.size() + 1, __PRETTY_FUNCTION__, 0));
    if (!out) return nullptr;
    memcpy(out, text.c_str(), text.size() + 1);
    return out;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return nullptr;
  }
}

char EngJsonReadObjectFromString(json::Object* object, const char* text) {
  if (!object || !text || !text[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  try {
    ParseInto(object, text, strlen(text));
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
}

char EngJsonGetObjectFromObject(json::Object* dest, const json::Object& source, const char* name) {
  if (!dest || BadName(name)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  try {
    // Binding the reference throws when the member is missing or is not an object, before the
    // assignment, so *dest then keeps its content.
    const json::Object& member = source[name];
    *dest = member;
    return 1;
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get \"%s\".", name);
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return 0;
  }
}

// Serialises and deflates only; encryption is added by
// EngJsonWriteCompressedAndEncryptedObjectToFile. *length is 0 after any failure, and the block
// returned is the caller's to free with EngFree.
unsigned char* EngJsonWriteCompressedAndEncryptedObjectToData(const json::Object& object,
                                                              euint* length) {
  if (length) *length = 0;
  std::string text;
  try {
    text = ToText(object);
  } catch (const json::Exception& e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    return nullptr;
  }
  if (text.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Nothing to write.");
    return nullptr;
  }
  // The zero after the text is deflated with it; the reader stops there.
  EngUInt32 packed_length = 0;
  unsigned char* packed = EngZlibCompressData(text.c_str(), static_cast<EngUInt32>(text.size() + 1),
                                              &packed_length, 0);
  if (!packed || packed_length == 0) {
    // A block with length 0 counts as a failure. The caller gets null and could not free it, so it
    // is released here.
    if (packed) EngFree(packed, 1, __PRETTY_FUNCTION__);
    return nullptr;
  }
  if (length) *length = packed_length;
  return packed;
}

char EngJsonReadCompressedAndEncryptedObjectFromData(json::Object* object, const void* data,
                                                     euint length) {
  if (!object || !data || length == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  EngUInt32 inflated_length = 0;
  unsigned char* inflated = EngZlibUncompressData(data, length, &inflated_length);
  if (!inflated) return 0;
  char ok = 0;
  // Stops at the zero packed by the writer or at the end of the inflated data, whichever comes
  // first, so data without that zero is not read past its end.
  size_t text_length = strnlen(reinterpret_cast<char*>(inflated), inflated_length);
  if (inflated_length == 0 || text_length == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No length in string.");
  } else {
    try {
      ParseInto(object, reinterpret_cast<char*>(inflated), text_length);
      ok = 1;
    } catch (const json::Exception& e) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "json::Exception <%s>", e.what());
    }
  }
  // Reached on success, on empty text and after a caught exception, so the inflated block is
  // released once in each case.
  EngFree(inflated, 1, __PRETTY_FUNCTION__);
  return ok;
}

char EngJsonWriteCompressedAndEncryptedObjectToFile(const json::Object& object,
                                                    const ENG_CHAR* path) {
  euint length = 0;
  unsigned char* data = EngJsonWriteCompressedAndEncryptedObjectToData(object, &length);
  if (!data) return 0;
  char ok = EngEncryptionEncryptAndWriteToFile(path, data, length);
  const int error = errno;  // a failed write's reason, for the caller
  EngFree(data, 1, __PRETTY_FUNCTION__);
  // Restored after EngFree, which may change errno itself.
  errno = error;
  return ok;
}

char EngJsonReadCompressedAndEncryptedObjectFromFile(json::Object* object, const ENG_CHAR* path) {
  if (!object || !path || !path[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", path);
    return 0;
  }
  EngUInt32 size = EngFileGetFileSize(path, 0);
  // The payload is taken to be 16 bytes shorter than the file, so 116 bytes on disk give a buffer
  // of 100. The test also keeps the unsigned subtraction from wrapping: a size of 10 would
  // otherwise ask for 4294967290 bytes.
  if (size <= 16) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data to read.");
    return 0;
  }
  unsigned char* data = static_cast<unsigned char*>(EngMalloc(size - 16, __PRETTY_FUNCTION__, 0));
  if (!data) return 0;
  // Inflating starts only if decryption succeeded, and both steps use the same size - 16. If
  // either fails, the caller's object is unchanged.
  char ok = EngEncryptionReadFromFileAndDecrypt(path, data, size - 16) &&
            EngJsonReadCompressedAndEncryptedObjectFromData(object, data, size - 16);
  EngFree(data, 1, __PRETTY_FUNCTION__);
  return ok;
}

// ---------------------------------------------------------------------------
// Members

char EngJsonDoesElementExistInObject(const json::Object& object, const char* name, char report) {
  if (BadName(name)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Only the name counts: a member of any kind answers 1.
  if (object.Find(name) != object.End()) return 1;
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Element <%s> does not exist", name);
  return 0;
}

// The result points into the object, so it must not be freed or kept beyond the member's life. Its
// kind is not checked, which is left to the caller before casting.
const json::UnknownElement* EngJsonGetElementFromObject(const json::Object& object,
                                                        const char* name, char report) {
  if (BadName(name)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  auto it = object.Find(name);
  if (it != object.End()) return &it->element;
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Element <%s> does not exist", name);
  return nullptr;
}

json::UnknownElement* EngJsonGetElementFromObject(json::Object& object, const char* name,
                                                  char report) {
  // The const reference selects the const overload; without it the call below would call this
  // function again without end. Casting the const away afterwards is valid because the object came
  // in as non-const.
  const json::Object& c = object;
  return const_cast<json::UnknownElement*>(EngJsonGetElementFromObject(c, name, report));
}

eint EngJsonGetArraySize(const json::Array& array) { return static_cast<eint>(array.Size()); }

char EngJsonGetStringFromObjectElement(const json::Object& object, const char* name,
                                       char* buffer, eint size, char report) {
  if (BadName(name) || !buffer || size <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Emptied before the lookup, so a missing member or one of another kind leaves an empty string
  // and not old text.
  buffer[0] = 0;
  const json::UnknownElement* e =
      TolerantMember(object, name, json::UnknownElement::kString, report, __PRETTY_FUNCTION__);
  if (!e) return 0;
  // size bounds the copy. The answer 1 means that the member is a string; its length is not
  // compared with size here.
  EngSafeStrcpy(buffer, static_cast<const json::String&>(*e).Value().c_str(), static_cast<size_t>(size));
  return 1;
}

const char* EngJsonGetStringFromObjectElement(const json::Object& object, const char* name,
                                              char report) {
  if (BadName(name)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  const json::UnknownElement* e =
      TolerantMember(object, name, json::UnknownElement::kString, report, __PRETTY_FUNCTION__);
  // No copy is made for the caller: the text belongs to the object, so it must be copied before
  // the member is changed or destroyed, and must not be freed.
  return e ? static_cast<const json::String&>(*e).Value().c_str() : nullptr;
}

// The tolerant getters from here on differ only in the converter they pass. Handing over
// __PRETTY_FUNCTION__ makes the log name the getter and not the shared template.
char EngJsonGetCharFromObjectElement(const json::Object& o, const char* n, char* out, char r) {
  return GetTolerant(o, n, out, r, ToChar, __PRETTY_FUNCTION__);
}
char EngJsonGetEInt8FromObjectElement(const json::Object& o, const char* n, EngInt8* out, char r) {
  return GetTolerant(o, n, out, r, ToInt8, __PRETTY_FUNCTION__);
}
char EngJsonGetUnsignedCharFromObjectElement(const json::Object& o, const char* n,
                                             unsigned char* out, char r) {
  return GetTolerant(o, n, out, r, ToUChar, __PRETTY_FUNCTION__);
}
char EngJsonGetEUInt8FromObjectElement(const json::Object& o, const char* n, EngUInt8* out,
                                       char r) {
  // ToUChar fits only while EngUInt8 and unsigned char are the same type, since the template
  // deduces T from both arguments.
  return GetTolerant(o, n, out, r, ToUChar, __PRETTY_FUNCTION__);
}
char EngJsonGetEInt16FromObjectElement(const json::Object& o, const char* n, EngInt16* out,
                                       char r) {
  return GetTolerant(o, n, out, r, ToInt16, __PRETTY_FUNCTION__);
}
char EngJsonGetEUInt16FromObjectElement(const json::Object& o, const char* n, EngUInt16* out,
                                        char r) {
  return GetTolerant(o, n, out, r, ToUInt16, __PRETTY_FUNCTION__);
}
// *out is 0 for a stored 0 as well as for a missing member; only the return value tells them
// apart.
char EngJsonGetEIntFromObjectElement(const json::Object& o, const char* n, eint* out, char r) {
  return GetTolerant(o, n, out, r, ToInt32, __PRETTY_FUNCTION__);
}
char EngJsonGetEUIntFromObjectElement(const json::Object& o, const char* n, euint* out, char r) {
  return GetTolerant(o, n, out, r, ToUInt32, __PRETTY_FUNCTION__);
}
char EngJsonGetFloatFromObjectElement(const json::Object& o, const char* n, float* out, char r) {
  return GetTolerant(o, n, out, r, ToFloat, __PRETTY_FUNCTION__);
}

// The three required getters have no report switch: an absent member costs an exception and a log
// line each time, so optional members belong with the FromObjectElement getters.
char EngJsonGetCharFromObject(const json::Object& o, const char* n, char* out) {
  return GetRequired(o, n, out, ToChar, __PRETTY_FUNCTION__);
}
char EngJsonGetIntFromObject(const json::Object& o, const char* n, eint* out) {
  return GetRequired(o, n, out, ToInt32, __PRETTY_FUNCTION__);
}
char EngJsonGetFloatFromObject(const json::Object& o, const char* n, float* out) {
  return GetRequired(o, n, out, ToFloat, __PRETTY_FUNCTION__);
}

char EngJsonAddStringToObject(json::Object* object, const char* name, const char* text) {
  // Tested here because the json::String is built from text before SetMember makes its own checks.
  if (!text) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return SetMember(object, name, json::String(text), __PRETTY_FUNCTION__);
}
// The character is stored as a number, so 'A' becomes 65 and not a one-letter string;
// EngJsonGetCharFromObject turns it back.
char EngJsonAddCharToObject(json::Object* object, const char* name, char value) {
  return SetMember(object, name, json::Number(value), __PRETTY_FUNCTION__);
}
char EngJsonAddInt32ToObject(json::Object* object, const char* name, eint value) {
  return SetMember(object, name, json::Number(value), __PRETTY_FUNCTION__);
}
char EngJsonAddUInt32ToObject(json::Object* object, const char* name, euint value) {
  return SetMember(object, name, json::Number(value), __PRETTY_FUNCTION__);
}
char EngJsonAddFloatToObject(json::Object* object, const char* name, float value) {
  return SetMember(object, name, json::Number(value), __PRETTY_FUNCTION__);
}

// ---------------------------------------------------------------------------
// Arrays

template <typename T>
static void* Mut(const T* p) {
  // Slot has one plain pointer for both directions, so the writers must cast const away. AddSlots
  // calls only Load, which does not write through it.
  return const_cast<T*>(p);
}

// The order x, y, width, height is the stored format, as the array carries no names.
// EngJsonGetDimensionFromObject has to list its slots in the same order.
char EngJsonAddDimensionToObject(json::Object* o, const char* n, const Dimension& d) {
  return AddSlots(o, n,
                  {{Slot::kFloat, Mut(&d.x)}, {Slot::kFloat, Mut(&d.y)}, {Slot::kFloat, Mut(&d.width)},
                   {Slot::kFloat, Mut(&d.height)}},
                  __PRETTY_FUNCTION__);
}

char EngJsonGetDimensionFromObject(const json::Object& o, const char* n, Dimension* d) {
  // Refused before the slots are built: the address of a field behind a null d need not be null,
  // so the test in Store could not catch it.
  if (!d) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // An array of two numbers sets x and y, leaves width and height as they were and answers 1.
  return ReadSlots(o, n,
                   {{Slot::kFloat, &d->x}, {Slot::kFloat, &d->y}, {Slot::kFloat, &d->width},
                    {Slot::kFloat, &d->height}},
                   false, __PRETTY_FUNCTION__);
}

char EngJsonAddVector2dToObject(json::Object* o, const char* n, const Vector2d& v) {
  return AddSlots(o, n, {{Slot::kFloat, Mut(&v.x)}, {Slot::kFloat, Mut(&v.y)}}, __PRETTY_FUNCTION__);
}

char EngJsonGetVector2dFromObject(const json::Object& o, const char* n, Vector2d* v) {
  if (!v) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // A third element is logged as "Error during parse." and gives 0, with x and y already
  // overwritten.
  return ReadSlots(o, n, {{Slot::kFloat, &v->x}, {Slot::kFloat, &v->y}}, false, __PRETTY_FUNCTION__);
}

char EngJsonGetArrayOfIntsFromObject(const json::Object& object, const char* name, eint count,
                                     eint* out) {
  // count is the room in out, not the length the array must have. A shorter array answers 1 and
  // leaves the tail untouched, so callers that need defined values fill out beforehand.
  if (count <= 0 || !out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::vector<Slot> slots;
  for (eint i = 0; i < count; i++) slots.push_back({Slot::kInt32, out + i});
  return ReadSlots(object, name, slots, true, __PRETTY_FUNCTION__);
}

char EngJsonGetArrayOfFloatsFromObject(const json::Object& object, const char* name, eint count,
                                       float* out) {
  if (count <= 0 || !out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::vector<Slot> slots;
  for (eint i = 0; i < count; i++) slots.push_back({Slot::kFloat, out + i});
  // With count 3 and an array of 5 numbers, out[0] to out[2] are filled, then "Bad entry num 3
  // (3)." is logged and the answer is 0.
  return ReadSlots(object, name, slots, true, __PRETTY_FUNCTION__);
}

// The pointer types choose the overload and with it the slot types. Trailing null arguments
// shorten the array: with d and e null, three numbers are written.
char EngJsonAddNumbersToObject(json::Object* o, const char* n, const EngInt8* a, const EngInt8* b,
                               const EngInt8* c, const EngInt8* d, const EngInt8* e) {
  return AddSlots(o, n,
                  {{Slot::kInt8, Mut(a)}, {Slot::kInt8, Mut(b)}, {Slot::kInt8, Mut(c)},
                   {Slot::kInt8, Mut(d)}, {Slot::kInt8, Mut(e)}},
                  __PRETTY_FUNCTION__);
}
// The first number is an 8-bit integer and the other four are floats; the reader with the same
// parameter types matches this layout.
char EngJsonAddNumbersToObject(json::Object* o, const char* n, const EngInt8* a, const float* b,
                               const float* c, const float* d, const float* e) {
  return AddSlots(o, n,
                  {{Slot::kInt8, Mut(a)}, {Slot::kFloat, Mut(b)}, {Slot::kFloat, Mut(c)},
                   {Slot::kFloat, Mut(d)}, {Slot::kFloat, Mut(e)}},
                  __PRETTY_FUNCTION__);
}
char EngJsonAddNumbersToObject(json::Object* o, const char* n, const eint* a, const eint* b,
                               const eint* c, const eint* d) {
  return AddSlots(o, n,
                  {{Slot::kInt32, Mut(a)}, {Slot::kInt32, Mut(b)}, {Slot::kInt32, Mut(c)},
                   {Slot::kInt32, Mut(d)}},
                  __PRETTY_FUNCTION__);
}
char EngJsonAddNumbersToObject(json::Object* o, const char* n, const float* a, const float* b,
                               const float* c, const float* d) {
  return AddSlots(o, n,
                  {{Slot::kFloat, Mut(a)}, {Slot::kFloat, Mut(b)}, {Slot::kFloat, Mut(c)},
                   {Slot::kFloat, Mut(d)}},
                  __PRETTY_FUNCTION__);
}
// Nothing is narrowed on this path: each double is loaded and handed to the model as it is.
char EngJsonAddNumbersToObject(json::Object* o, const char* n, const double* a, const double* b,
                               const double* c, const double* d) {
  return AddSlots(o, n,
                  {{Slot::kDouble, Mut(a)}, {Slot::kDouble, Mut(b)}, {Slot::kDouble, Mut(c)},
                   {Slot::kDouble, Mut(d)}},
                  __PRETTY_FUNCTION__);
}

// Null arguments skip their elements, so a caller can fetch only c by passing null for the others.
// More than five elements still give 0, whatever is null.
char EngJsonReadNumbersFromObject(const json::Object& o, const char* n, EngInt8* a, EngInt8* b,
                                  EngInt8* c, EngInt8* d, EngInt8* e) {
  return ReadSlots(o, n,
                   {{Slot::kInt8, a}, {Slot::kInt8, b}, {Slot::kInt8, c}, {Slot::kInt8, d},
                    {Slot::kInt8, e}},
                   false, __PRETTY_FUNCTION__);
}
// The first element loses its fraction, so 2.9 is read into a as 2, while the other four are only
// rounded to float precision.
char EngJsonReadNumbersFromObject(const json::Object& o, const char* n, EngInt8* a, float* b,
                                  float* c, float* d, float* e) {
  return ReadSlots(o, n,
                   {{Slot::kInt8, a}, {Slot::kFloat, b}, {Slot::kFloat, c}, {Slot::kFloat, d},
                    {Slot::kFloat, e}},
                   false, __PRETTY_FUNCTION__);
}
// Fractions are cut toward zero, so 3.7 reads as 3. A number outside the 32-bit range, such as
// 3000000000, is stored as INT32_MIN and the answer is still 1.
char EngJsonReadNumbersFromObject(const json::Object& o, const char* n, eint* a, eint* b, eint* c,
                                  eint* d) {
  return ReadSlots(o, n, {{Slot::kInt32, a}, {Slot::kInt32, b}, {Slot::kInt32, c}, {Slot::kInt32, d}},
                   false, __PRETTY_FUNCTION__);
}
char EngJsonReadNumbersFromObject(const json::Object& o, const char* n, float* a, float* b,
                                  float* c, float* d) {
  return ReadSlots(o, n, {{Slot::kFloat, a}, {Slot::kFloat, b}, {Slot::kFloat, c}, {Slot::kFloat, d}},
                   false, __PRETTY_FUNCTION__);
}
// Stores the values without conversion. As in the other overloads, a failure partway leaves the
// earlier outputs changed, so after a 0 none of them should be relied on.
char EngJsonReadNumbersFromObject(const json::Object& o, const char* n, double* a, double* b,
                                  double* c, double* d) {
  return ReadSlots(o, n,
                   {{Slot::kDouble, a}, {Slot::kDouble, b}, {Slot::kDouble, c}, {Slot::kDouble, d}},
                   false, __PRETTY_FUNCTION__);
}
