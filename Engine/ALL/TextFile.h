// Line-oriented text files in four encodings (ANSI, UTF-8, UTF-16 little- and
// big-endian). Reading takes the encoding from the byte-order mark; writing
// puts the chosen encoding's mark first. Callers always see and give engine
// text: Latin-1, one byte a character. Results of reads and writes: 0
// success, -1 end of file, -2 error.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "EngFile.h"
#include "EngTypes.h"

enum { TF_READ = 1, TF_WRITE = 2, TF_APPEND = 3 };
enum { TF_ANSI = 1, TF_UTF16LE = 2, TF_UTF16BE = 3, TF_UTF8 = 4 };
// Option bit: line feeds are written without an added carriage return.
enum { TF_OPTION_NO_CR = 0x100 };

// Engine text (Latin-1) to UTF-8 and back, for the platform and for JSON
// text. A Latin letter outside Latin-1 becomes the Latin-1 letter it is
// written with (EngTextLatin1ForCodePoint); any other code point above
// U+00FF becomes '?'. Bytes that are not UTF-8 are taken as Latin-1.
std::string EngTextLatin1ToUtf8(const std::string& text);
std::string EngTextUtf8ToLatin1(const std::string& text);
// The engine text of one code point: itself up to U+00FF; for a Latin
// letter with marks or a stroke the Latin-1 letter it is written with
// ("Ł" gives "L", "ễ" gives "ê"), "OE" and "IJ" for the ligatures; empty for
// anything else (other scripts, symbols).
std::string EngTextLatin1ForCodePoint(unsigned long code_point);
bool EngTextIsUtf8(const std::string& text);

// Growable blocks: heap blocks with their capacity and used length in a small
// header ahead of the data. A line from ReadLine is one; free it with free_block.
void* alloc_block(void* block, size_t length);  // reuses or grows (to a multiple of 1024)
void free_block(void* block);
void* copy_block(void* to, const void* from);   // to grown as needed; returns it
size_t get_blocklen(const void* block);          // the used length
size_t get_buflen(const void* block);            // the capacity

char* copy_string(const char* text);  // heap copy (free with free); null gives ""
char* AtoA(const char* text);
char* FormatPString(const char* fmt, ...) ENG_PRINTF(1, 2);  // at most 511 characters
char* vFormatPString(const char* fmt, va_list args);
void LogError(const char* fmt, ...) ENG_PRINTF(1, 2);
void vLogError(const char* fmt, va_list args);
void SetLastErrorString(const char* text);
const char* GetLastErrorString();
char* LookupSystemError(int code);  // a new empty text on this platform
wchar_t* linebuf_AtoU(const char* text, wchar_t** block);
char* linebuf_UtoA(const wchar_t* text, char** block);

class TextFileReader {
 public:
  TextFileReader(const char* name, EngFile* file, int buffer_size);
  virtual ~TextFileReader();
  // The next unit (byte or 16-bit unit), carriage returns skipped; -1, -2.
  virtual int ReadChar();
  // The next line without its end into *line (a growable block).
  virtual int ReadLine(char** line, int code_page, const char* unknown, char* used_unknown);

 protected:
  // Fills the buffer when it is used up: 0, -1 at the end, -2 on error.
  int Fill();
  // One line of units (1 or 2 bytes each) into a raw block: 0 or -1.
  int ReadUnits(int unit_size, bool big_endian, char** raw);

  const char* name_;
  EngFile* file_;
  int buffer_size_;
  unsigned char* buffer_;
  int position_;
  int count_;
  char end_reached_;
  // A line ended on a carriage return that was the last unit of a load; a
  // line feed at the start of the next load belongs to it.
  char pending_cr_;
};

class ANSI_TextFileReader : public TextFileReader {
 public:
  ANSI_TextFileReader(const char* name, EngFile* file, int buffer_size, class TextFile* owner);
  int ReadChar() override;
  int ReadLine(char** line, int code_page, const char* unknown, char* used_unknown) override;

 private:
  [[maybe_unused]] class TextFile* owner_;
};

class UTF8_TextFileReader : public TextFileReader {
 public:
  UTF8_TextFileReader(const char* name, EngFile* file, int buffer_size);
  ~UTF8_TextFileReader() override;
  int ReadChar() override;
  int ReadLine(char** line, int code_page, const char* unknown, char* used_unknown) override;

 private:
  char* raw_;
  wchar_t* wide_;
};

class UTF16_TextFileReader : public TextFileReader {
 public:
  UTF16_TextFileReader(const char* name, EngFile* file, int buffer_size, bool big_endian);
  ~UTF16_TextFileReader() override;
  int ReadChar() override;
  int ReadLine(char** line, int code_page, const char* unknown, char* used_unknown) override;

 private:
  bool big_endian_;
  char* units_;
};

class UTF16LE_TextFileReader : public UTF16_TextFileReader {
 public:
  UTF16LE_TextFileReader(const char* name, EngFile* file, int buffer_size)
      : UTF16_TextFileReader(name, file, buffer_size, false) {}
};

class UTF16BE_TextFileReader : public UTF16_TextFileReader {
 public:
  UTF16BE_TextFileReader(const char* name, EngFile* file, int buffer_size)
      : UTF16_TextFileReader(name, file, buffer_size, true) {}
};

class TextFileWriter {
 public:
  TextFileWriter(const char* name, EngFile* file, int buffer_size);
  virtual ~TextFileWriter();
  virtual int WriteChar(unsigned int c, int code_page, const char* unknown, char* used_unknown);
  virtual int WriteString(const char* text, int length, int code_page, const char* unknown,
                          char* used_unknown);
  virtual int WriteBOM();
  int Flush();

 protected:
  int PutBytes(const void* bytes, int n);

  const char* name_;
  EngFile* file_;
  int buffer_size_;
  unsigned char* buffer_;
  int count_;
};

class ANSI_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(unsigned int c, int code_page, const char* unknown, char* used_unknown) override;
  int WriteString(const char* text, int length, int code_page, const char* unknown,
                  char* used_unknown) override;
};

class UTF8_TextFileWriter : public TextFileWriter {
 public:
  using TextFileWriter::TextFileWriter;
  int WriteChar(unsigned int c, int code_page, const char* unknown, char* used_unknown) override;
  int WriteString(const char* text, int length, int code_page, const char* unknown,
                  char* used_unknown) override;
  int WriteBOM() override;
};

class UTF16_TextFileWriter : public TextFileWriter {
 public:
  UTF16_TextFileWriter(const char* name, EngFile* file, int buffer_size, bool big_endian);
  int WriteChar(unsigned int c, int code_page, const char* unknown, char* used_unknown) override;
  int WriteString(const char* text, int length, int code_page, const char* unknown,
                  char* used_unknown) override;
  int WriteBOM() override;

 private:
  int PutUnit(unsigned int unit);
  bool big_endian_;
};

class UTF16LE_TextFileWriter : public UTF16_TextFileWriter {
 public:
  UTF16LE_TextFileWriter(const char* name, EngFile* file, int buffer_size)
      : UTF16_TextFileWriter(name, file, buffer_size, false) {}
};

class UTF16BE_TextFileWriter : public UTF16_TextFileWriter {
 public:
  UTF16BE_TextFileWriter(const char* name, EngFile* file, int buffer_size)
      : UTF16_TextFileWriter(name, file, buffer_size, true) {}
};

class TextFile {
 public:
  TextFile();
  ~TextFile();
  // mode TF_READ (encoding 0 or TF_ANSI), TF_WRITE or TF_APPEND; the encoding
  // argument may carry option bits; buffer_size 0 means 4096. 0 or -2.
  int Open(const char* path, int mode, int encoding, int buffer_size);
  int Close();
  // The next line (without its end) into *line, a growable block the caller
  // passes again on every call and frees with free_block.
  int ReadLine(char* error_text, char** line);
  int ReadChar();
  int WriteString(char* error_text, const char* text);
  int WriteChar(char* error_text, unsigned int c);
  int FormatString(char* error_text, const char* fmt, ...) ENG_PRINTF(3, 4);
  int vFormatString(char* error_text, const char* fmt, va_list args);
  int Flush();
  int Rewind();
  void SetUnknownChar(const char* text);
  void SetAnsiPassThru(char flag);
  int GetEncoding() const { return encoding_; }
  int GetMode() const { return mode_; }

 private:
  char* file_name_;
  int mode_;
  int encoding_;
  int options_;
  char ansi_pass_thru_;
  int buffer_size_;
  EngFile file_;
  TextFileReader* reader_;
  TextFileWriter* writer_;
  char bom_pending_;
  int code_page_;
  char* unknown_;
};

// One text in both 8-bit and wide form.
class EngUnicode {
 public:
  EngUnicode(const char* text, char no_conversion);
  EngUnicode(const wchar_t* text, char flag);
  ~EngUnicode();
  const char* GetAsciiString(char allow_null, char report);
  const char* GetString(char allow_null, char report);
  const wchar_t* GetUnicodeString(char allow_null, char report);

 private:
  char owns_wide_;
  char owns_ansi_;
  wchar_t* wide_copy_;
  char* ansi_copy_;
  [[maybe_unused]] const wchar_t* wide_given_;
  [[maybe_unused]] char no_conversion_;
  const char* ansi_given_;
};

char EngUnicodeConvertAnsiStrToUnicode(const char* text, wchar_t* out, int capacity);
char EngUnicodeConvertUnicodeStrToAnsi(const wchar_t* text, char* out, int capacity);
// Compares exactly n characters, folding only A-Z; -1, 0, 1 (-1 for null).
int EngAnsiStrnicmp(const char* a, const char* b, int n);
