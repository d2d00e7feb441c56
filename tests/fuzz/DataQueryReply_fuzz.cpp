// A web script's reply to a data query: the input as the reply itself, and
// as the JSON inside a well-formed "Y " reply packed under the script's key.
// Every table a reply gives is also written to the log as the developer's
// dump does.
#include <cstdint>
#include <string>

#include "DataQuery.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"

namespace {

const char kKey[] = "QZR_SPRUCEWM_58";

void Judge(const std::string& reply) {
  DataQueryResult* r =
      DataQueryResultFromReply(reply.c_str(), static_cast<EngUInt32>(reply.size()), kKey, 65536);
  if (r) DataOutputQueryResult(r);
  DataFreeQueryResult(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string input(reinterpret_cast<const char*>(data), size);
  Judge(input);

  const std::string text = input + '\0';
  if (text.size() < 8) return 0;
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(
      kKey, text.data(), static_cast<EngUInt32>(text.size()), 0);
  if (!packed) return 0;
  const std::string reply = std::string("Y ") + packed;
  EngFree(packed, 1, "fuzz");
  Judge(reply);
  return 0;
}
