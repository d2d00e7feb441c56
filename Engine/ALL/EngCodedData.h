// A text coded for a web script's query: the text zero-padded to whole
// 8-byte blocks (at least one), enciphered in place with Blowfish (ECB)
// under the caller's key, then written as Base32 through the caller's
// 32-character alphabet (ceil(8n / 5) characters for n bytes, no padding).
// The alphabet's characters must be safe in a query (letters and digits).
#pragma once

#include "EngTypes.h"

class EngCodedData {
 public:
  // key: 8 to 56 characters; alphabet: exactly 32 characters. A null text
  // codes as the empty text. On failure (logged) GetCodedData answers null.
  EngCodedData(const char* key, const char* text, const char* alphabet);
  ~EngCodedData();
  EngCodedData(const EngCodedData&) = delete;
  EngCodedData& operator=(const EngCodedData&) = delete;

  // The coded text, owned by this object; null when coding failed.
  const char* GetCodedData() const { return coded_; }
  int GetCodedLength() const { return length_; }

 private:
  char* coded_ = nullptr;
  int length_ = 0;
};
