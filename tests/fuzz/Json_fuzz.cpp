// JSON texts and the engine's JSON helpers: every member of the parsed
// object read through every getter, the text written back, and the same bytes
// taken as a compressed, encrypted JSON file.
#include <cstdlib>
#include <string>

#include "EngJson.h"
#include "EngMemory.h"
#include "FuzzSupport.h"

namespace {
// Asks for one member as each of these types in turn, whatever type it really has, so that
// mismatched and out-of-range values reach the conversions. The locals are only places to write
// to; nothing reads them afterwards.
void ReadEveryWay(const json::Object& o, const char* name) {
  char buffer[64];
  char c;
  EngInt8 i8;
  unsigned char uc;
  EngUInt8 u8;
  EngInt16 i16;
  EngUInt16 u16;
  eint i;
  euint u;
  float f;
  double d[4];
  eint ints[4];
  // Five elements, because the mixed reader below writes up to floats[4], though the array getter
  // is asked for just 4.
  float floats[5];
  EngInt8 bytes[5];
  EngJsonGetStringFromObjectElement(o, name, buffer, sizeof(buffer), 1);
  EngJsonGetStringFromObjectElement(o, name, 0);
  EngJsonGetCharFromObjectElement(o, name, &c, 1);
  EngJsonGetEInt8FromObjectElement(o, name, &i8, 1);
  EngJsonGetUnsignedCharFromObjectElement(o, name, &uc, 1);
  EngJsonGetEUInt8FromObjectElement(o, name, &u8, 1);
  EngJsonGetEInt16FromObjectElement(o, name, &i16, 1);
  EngJsonGetEUInt16FromObjectElement(o, name, &u16, 1);
  EngJsonGetEIntFromObjectElement(o, name, &i, 1);
  EngJsonGetEUIntFromObjectElement(o, name, &u, 1);
  EngJsonGetFloatFromObjectElement(o, name, &f, 1);
  EngJsonGetCharFromObject(o, name, &c);
  EngJsonGetIntFromObject(o, name, &i);
  EngJsonGetFloatFromObject(o, name, &f);
  EngJsonGetArrayOfIntsFromObject(o, name, 4, ints);
  EngJsonGetArrayOfFloatsFromObject(o, name, 4, floats);
  // The argument types choose the conversion: five bytes, a byte with four floats, then four each
  // of ints, floats and doubles.
  EngJsonReadNumbersFromObject(o, name, &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4]);
  EngJsonReadNumbersFromObject(o, name, &bytes[0], &floats[1], &floats[2], &floats[3], &floats[4]);
  EngJsonReadNumbersFromObject(o, name, &ints[0], &ints[1], &ints[2], &ints[3]);
  EngJsonReadNumbersFromObject(o, name, &floats[0], &floats[1], &floats[2], &floats[3]);
  EngJsonReadNumbersFromObject(o, name, &d[0], &d[1], &d[2], &d[3]);
  Dimension dim;
  Vector2d v;
  EngJsonGetDimensionFromObject(o, name, &dim);
  EngJsonGetVector2dFromObject(o, name, &v);
  json::Object inner;
  EngJsonGetObjectFromObject(&inner, o, name);
  EngJsonDoesElementExistInObject(o, name, 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  // The copy supplies the terminating null that raw input lacks. The parser gets no length, so a
  // null byte inside the input ends the text early.
  const std::string text(reinterpret_cast<const char*>(data), size);
  json::Object o;
  if (EngJsonReadObjectFromString(&o, text.c_str())) {
    for (auto it = o.Begin(); it != o.End(); ++it) ReadEveryWay(o, it->name.c_str());
    // Takes the getters down their not-found path, unless the input has a member of this name. It
    // also covers an empty object, for which the loop above makes no call.
    ReadEveryWay(o, "absent");
    char* written = EngJsonWriteObjectToString(o);
    if (written) {
      json::Object again;
      // The written text is parsed again but not compared with the first object. It must stay
      // allocated until this call is done.
      EngJsonReadObjectFromString(&again, written);
      EngFree(written, 1, __PRETTY_FUNCTION__);
    }
  }
  // Runs whether or not the text parsed, and passes the full size, so null bytes count as data
  // here.
  json::Object packed;
  EngJsonReadCompressedAndEncryptedObjectFromData(&packed, data, static_cast<euint>(size));
  return 0;
}
