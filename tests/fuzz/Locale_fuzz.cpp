// A locale identifier turned into the machine's country.
#include <string>

#include "Country.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  // The copy supplies the terminating zero that the raw input lacks.
  std::string id(reinterpret_cast<const char*>(data), size);
  int pos = CountryGetCountryPosFromLocaleId(id.c_str());
  // The position goes on unchecked, so whatever an unknown locale gives reaches both lookups too.
  CountryGetCountryName(pos, nullptr, nullptr);
  CountryGetCountryCode(pos);
  CountryGetCountryNumFromCode(id.c_str(), 0);
  CountryGetCountryCodeFromName(id.c_str());
  return 0;
}
