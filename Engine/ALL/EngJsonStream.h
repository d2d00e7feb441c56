// The engine's compressed encrypted JSON files read and written a piece at a
// time, for documents that grow without end (a player's statistics): the
// text is never held whole, so whatever the game wrote reads back, and a
// piece is added at the document's end without rewriting the file.
//
// The form is the one of the JSON helpers (EngJson.h): a zlib stream of the
// JSON text and one zero byte; a file is one encrypted record of it. Written
// here, the stream's deflate data end in a sync point followed by a final
// stored block that holds the document's close (its last characters and the
// zero), and then the checksum: any zlib reader reads it, and InsertBeforeClose
// replaces just that block and checksum.
#pragma once

#include <string>

#include "EngTypes.h"

// The events of a document in reading order, as engine text (Latin-1). An
// answer of 0 stops the reading, which then fails.
class EngJsonEvents {
 public:
  virtual ~EngJsonEvents() = default;
  virtual char StartObject() = 0;
  virtual char EndObject() = 0;
  virtual char StartArray() = 0;
  virtual char EndArray() = 0;
  virtual char Key(const std::string& name) = 0;
  virtual char String(const std::string& text) = 0;
  virtual char Number(double value) = 0;
  virtual char Boolean(char) { return 1; }
  virtual char Null() { return 1; }
  // How far the reading has come, 0 to 1, now and then between events (a
  // reader that shows its progress).
  virtual void Progress(double) {}
};

// Reads the document of a file (an encrypted record), or of data in memory
// (the zlib stream alone), through events. The text is inflated in pieces
// (twice: the first pass finds whether it is UTF-8 or, in older files,
// Latin-1 as it stands). 0, logged, for a missing or damaged file, text that
// is not JSON, nesting deeper than 256, or events that stopped it. A stream
// damaged or cut short gives the events of the text before its damage first.
char EngJsonStreamReadFile(const ENG_CHAR* path, EngJsonEvents* events);
char EngJsonStreamReadData(const void* data, euint length, EngJsonEvents* events);

// JSON text for the pieces: a string in quotes with the escapes JSON needs,
// from engine text.
std::string EngJsonStreamQuote(const char* text);

// A document deflated as its pieces are added; Finish closes it with its
// last characters and gives the zlib stream, or writes the file.
class EngJsonStreamWriter {
 public:
  EngJsonStreamWriter();
  ~EngJsonStreamWriter();
  EngJsonStreamWriter(const EngJsonStreamWriter&) = delete;
  EngJsonStreamWriter& operator=(const EngJsonStreamWriter&) = delete;
  // Adds text to the document (0 when deflating failed).
  char Add(const std::string& text);
  // The zlib stream with close (and the zero) as its final block: new memory
  // (free with EngFree) and its length, or null.
  unsigned char* Finish(const char* close, euint* length);
  // The file, encrypted and written through a temporary file; 0 keeps the old one.
  char FinishToFile(const ENG_CHAR* path, const char* close);

 private:
  struct State;
  State* state_;
};

// Inserts text just before the document's close, in a file written by the
// writer above with that close: only its final block and checksum are
// rewritten. Answers 1 when done; 0 with the file unchanged when the file is
// not of that form (an older file, which the caller writes whole) or could
// not be changed (a full disk: the reason is in errno and logged).
char EngJsonStreamInsertBeforeClose(const ENG_CHAR* path, const char* close, const std::string& text);
