// JSON helpers over the json:: document model: documents as plain files, as
// text, as compressed data and as compressed encrypted files; typed getters
// and setters. They catch every json::Exception, log it and return 0 (or
// null), so callers never handle one.
//
// Numbers are doubles in the model. Getters truncate toward zero: 8-, 16- and
// signed 32-bit targets through a signed 32-bit integer, unsigned 32-bit
// through a 64-bit one (so 0..4294967295 come back exactly); floats round.
//
// Forms: compressed data is a zlib stream of the JSON text and one zero
// byte; a compressed encrypted file is one AES record of that data.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"
#include "JsonElements.h"

char EngJsonWriteObjectToFile(const json::Object& object, const ENG_CHAR* path);
char EngJsonReadObjectFromFile(json::Object* object, const ENG_CHAR* path);
// A new text (free with EngFree), or null.
char* EngJsonWriteObjectToString(const json::Object& object);
char EngJsonReadObjectFromString(json::Object* object, const char* text);
char EngJsonGetObjectFromObject(json::Object* dest, const json::Object& source, const char* name);
// New compressed data (free with EngFree) and its length, or null (length 0).
unsigned char* EngJsonWriteCompressedAndEncryptedObjectToData(const json::Object& object,
                                                              euint* length);
char EngJsonReadCompressedAndEncryptedObjectFromData(json::Object* object, const void* data,
                                                     euint length);
char EngJsonWriteCompressedAndEncryptedObjectToFile(const json::Object& object,
                                                    const ENG_CHAR* path);
char EngJsonReadCompressedAndEncryptedObjectFromFile(json::Object* object, const ENG_CHAR* path);

char EngJsonDoesElementExistInObject(const json::Object& object, const char* name, char report);
// The member itself, or null.
const json::UnknownElement* EngJsonGetElementFromObject(const json::Object& object,
                                                        const char* name, char report);
json::UnknownElement* EngJsonGetElementFromObject(json::Object& object, const char* name,
                                                  char report);
eint EngJsonGetArraySize(const json::Array& array);

// Getters that tolerate an absent member: the output is cleared first; an
// absent member or one of another kind gives 0, logged only with report set.
char EngJsonGetStringFromObjectElement(const json::Object& object, const char* name,
                                       char* buffer, eint size, char report);
// The string inside the document, or null.
const char* EngJsonGetStringFromObjectElement(const json::Object& object, const char* name,
                                              char report);
char EngJsonGetCharFromObjectElement(const json::Object& object, const char* name, char* out,
                                     char report);
char EngJsonGetEInt8FromObjectElement(const json::Object& object, const char* name, EngInt8* out,
                                      char report);
char EngJsonGetUnsignedCharFromObjectElement(const json::Object& object, const char* name,
                                             unsigned char* out, char report);
char EngJsonGetEUInt8FromObjectElement(const json::Object& object, const char* name,
                                       EngUInt8* out, char report);
char EngJsonGetEInt16FromObjectElement(const json::Object& object, const char* name,
                                       EngInt16* out, char report);
char EngJsonGetEUInt16FromObjectElement(const json::Object& object, const char* name,
                                        EngUInt16* out, char report);
char EngJsonGetEIntFromObjectElement(const json::Object& object, const char* name, eint* out,
                                     char report);
char EngJsonGetEUIntFromObjectElement(const json::Object& object, const char* name, euint* out,
                                      char report);
char EngJsonGetFloatFromObjectElement(const json::Object& object, const char* name, float* out,
                                      char report);

// Getters that require the member; the output is unchanged on failure.
char EngJsonGetCharFromObject(const json::Object& object, const char* name, char* out);
char EngJsonGetIntFromObject(const json::Object& object, const char* name, eint* out);
char EngJsonGetFloatFromObject(const json::Object& object, const char* name, float* out);

// Setters: replace or add the member.
char EngJsonAddStringToObject(json::Object* object, const char* name, const char* text);
char EngJsonAddCharToObject(json::Object* object, const char* name, char value);
char EngJsonAddInt32ToObject(json::Object* object, const char* name, eint value);
char EngJsonAddUInt32ToObject(json::Object* object, const char* name, euint value);
char EngJsonAddFloatToObject(json::Object* object, const char* name, float value);

// Fixed shapes: a Dimension is [x, y, width, height], a Vector2d [x, y]. A
// shorter array fills what it has; a longer one fails after filling.
char EngJsonAddDimensionToObject(json::Object* object, const char* name, const Dimension& d);
char EngJsonGetDimensionFromObject(const json::Object& object, const char* name, Dimension* d);
char EngJsonAddVector2dToObject(json::Object* object, const char* name, const Vector2d& v);
char EngJsonGetVector2dFromObject(const json::Object& object, const char* name, Vector2d* v);

// Counted arrays: fill count slots from the member array.
char EngJsonGetArrayOfIntsFromObject(const json::Object& object, const char* name, eint count,
                                     eint* out);
char EngJsonGetArrayOfFloatsFromObject(const json::Object& object, const char* name, eint count,
                                       float* out);

// Number lists: each non-null pointer adds (reads) one element, in order; a
// null pointer adds nothing (skips its element when reading).
char EngJsonAddNumbersToObject(json::Object* object, const char* name, const EngInt8* a,
                               const EngInt8* b, const EngInt8* c, const EngInt8* d,
                               const EngInt8* e);
char EngJsonAddNumbersToObject(json::Object* object, const char* name, const EngInt8* a,
                               const float* b, const float* c, const float* d, const float* e);
char EngJsonAddNumbersToObject(json::Object* object, const char* name, const eint* a,
                               const eint* b, const eint* c, const eint* d);
char EngJsonAddNumbersToObject(json::Object* object, const char* name, const float* a,
                               const float* b, const float* c, const float* d);
char EngJsonAddNumbersToObject(json::Object* object, const char* name, const double* a,
                               const double* b, const double* c, const double* d);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, EngInt8* a,
                                  EngInt8* b, EngInt8* c, EngInt8* d, EngInt8* e);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, EngInt8* a,
                                  float* b, float* c, float* d, float* e);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, eint* a, eint* b,
                                  eint* c, eint* d);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, float* a,
                                  float* b, float* c, float* d);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, double* a,
                                  double* b, double* c, double* d);

// The number conversions every getter uses.
EngInt32 EngJsonNumberToInt32(double value);
EngUInt32 EngJsonNumberToUInt32(double value);
