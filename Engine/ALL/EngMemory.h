// Heap memory and fixed-buffer strings. Failures are logged under the caller's
// name so that callers only test for null.
#pragma once

#include <cstddef>

#include "EngTypes.h"

void* EngMalloc(size_t size, const char* name, char zero);
void* EngRealloc(void* block, size_t size, const char* name);
void EngFree(void* block, char report, const char* name);
char* EngMallocStringFromString(const char* text, char strict, const char* name);
void EngZeroMemory(void* block, size_t size);
void EngCopyMemory(void* to, const void* from, size_t size);

// Copies at most size - 1 characters and always terminates at index size - 1.
ENG_CHAR* EngSafeStrcpy(ENG_CHAR* to, const ENG_CHAR* from, size_t size);
const char* EngStrStr(const char* haystack, const char* needle, char whole_word);
char* EngStrStr(char* haystack, const char* needle, char whole_word);
const char* EngStrIStr(const char* haystack, const char* needle, char whole_word);
char* EngStrIStr(char* haystack, const char* needle, char whole_word);
const char* EngReturnSafeString(const char* text);
const char* EngGetFourCharIDAsString(EngUInt32 id);  // shared static buffer
EngUInt32 EngGetFourCharStringAsID(const char* text);
void EngSetColourRGB(ColourRGB* c, float r, float g, float b);
void EngSetColourRGBA(ColourRGBA* c, float r, float g, float b, float a);

// Asserts the sizes of the basic types and that char is signed.
void EngMainCheckInternals();

// An owned heap text buffer (kept for completeness; nothing uses it).
class EngMemAnsiString {
 public:
  EngMemAnsiString(int max_length, const char* name);
  ~EngMemAnsiString();
  char Alloc(int max_length, const char* name);
  void Free();
  char* Get();
  void Set(const char* text);
  int Length();
  void Clear();
  char SetChar(int index, char c, char within_text);
  char GetChar(int index, char within_text);
  char& operator[](int index);

 private:
  char* text_ = nullptr;
  int max_length_ = 0;
};

class EngSimpleMemoryAnsiString {
 public:
  explicit EngSimpleMemoryAnsiString(EngInt16 size);
  ~EngSimpleMemoryAnsiString();
  char* GetString(char null_when_missing, char report_missing);
  char* Get(char report_missing);

 protected:
  EngSimpleMemoryAnsiString(EngInt16 size, const char* name);
  char ok_ = 0;
  char* buffer_ = nullptr;
};

class EngSimpleMemoryString : public EngSimpleMemoryAnsiString {
 public:
  explicit EngSimpleMemoryString(EngInt16 size);
};
