// Text files with or without a byte-order mark (ANSI, UTF-8, UTF-16 LE and
// BE), read line by line with a small buffer so that lines cross refills.
#include "FuzzSupport.h"
#include "TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const int buffer_size = 2 + 2 * (data[0] % 32);  // the UTF-16 reader takes even sizes
  const std::string path = FuzzWriteInput("in.txt", data + 1, size - 1);
  TextFile file;
  if (file.Open(path.c_str(), TF_READ, 0, buffer_size) != 0) return 0;
  char* line = nullptr;
  char error[256];
  for (int i = 0; i < 100000 && file.ReadLine(error, &line) >= 0; i++) {
  }
  free_block(line);
  file.Close();
  return 0;
}
