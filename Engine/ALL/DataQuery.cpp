/*
 * Sends packed JSON to a web script and turns the reply into a table of text cells, and sends
 * e-mail through a relay script with the same packing. A query goes from DataQueryURL, which packs
 * the object, through DataDoQueryURL, which does the transfer, to DataQueryResultFromReply, which
 * checks and unpacks the reply and has ReadRows copy the cells out. A failure on the way logs or
 * returns null, and a half-built table is released by the same DataFreeQueryResult that callers
 * use for a finished one.
 */
#include "DataQuery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngSettings.h"
#include "EngZlibUtils.h"
#include "Various.h"

namespace {

const EngUInt32 kDefaultCapacity = 65536;
const int kTimeOut = 15;
// Bounds both the plain mail text and the finished address, each with its closing zero, so 1,023
// characters is the longest that passes.
const size_t kRelayTextSize = 1024;
const EngUInt32 kRelayReplyCapacity = 2064;
const size_t kLoggedReplySize = 256;

const char* Safe(const char* text) { return text ? text : ""; }

// Lets a failing step release the result and return null in one statement. The table may be partly
// filled: freeing skips null rows and cells, so entries not yet filled must be null.
DataQueryResult* Fail(DataQueryResult* result) {
  DataFreeQueryResult(result);
  return nullptr;
}

// Fills the table from the "rows" array; false after logging and with the
// result's memory still owned by the result. A missing cell is logged once
// per reply (the first, and how many there were): a damaged reply may miss
// thousands.
bool ReadRows(DataQueryResult* result, const json::Array& rows, const char* func) {
  // The caller has already made sure that there is at least one row and has set num_cols, which
  // sizes each row below.
  const EngUInt32 n = static_cast<EngUInt32>(rows.Size());
  result->rows = static_cast<char***>(EngMalloc(sizeof(char**) * n, func, 1));
  if (!result->rows) return false;
  result->num_rows = n;
  // Every row's cell array is allocated before the first cell is read, so a failure later leaves a
  // table that DataFreeQueryResult can walk.
  for (EngUInt32 i = 0; i < n; ++i) {
    result->rows[i] = static_cast<char**>(EngMalloc(sizeof(char*) * result->num_cols, func, 1));
    if (!result->rows[i]) return false;
  }
  EngUInt32 missing = 0;
  for (EngUInt32 i = 0; i < n; ++i) {
    const json::Object* row;
    // A row that is not a JSON object makes the conversion throw; catching it here turns the bad
    // row into an ordinary failure, so the caller still frees the result.
    try {
      row = &static_cast<const json::Object&>(rows[i]);
    } catch (const json::Exception& e) {
      DebugErrorAlt(func, "json::Exception <%s>", e.what());
      return false;
    }
    for (EngUInt32 j = 0; j < result->num_cols; ++j) {
      // Cells are keyed by column number: "_0", "_1" and so on. The longest possible key,
      // "_4294967295", takes 12 bytes with its zero.
      char name[16];
      snprintf(name, sizeof(name), "_%u", j);
      if (row->Find(name) == row->End()) {
        // A missing cell stays null and does not fail the reply, unlike a cell that is present but
        // gives no text.
        if (missing++ == 0) DebugErrorAlt(func, "No data for [%u,%u]", i, j);
        continue;
      }
      const char* text = EngJsonGetStringFromObjectElement(*row, name, 1);
      if (!text) {
        DebugStandardError(func, IERR);
        return false;
      }
      // The cell needs its own heap text, because the parsed document ends with the caller while
      // the result lives on.
      result->rows[i][j] = EngMallocStringFromString(text, 0, func);
      if (!result->rows[i][j]) {
        DebugStandardError(func, OMEM);
        return false;
      }
    }
  }
  if (missing > 1) DebugErrorAlt(func, "No data for %u cells in all.", missing);
  return true;
}

// A null body selects GET. The key is required even then, since the reply is unpacked with it.
// Leading newlines are skipped so that the reply's first character is its 'X' or 'Y' mark.
DataQueryResult* DataDoQueryURL(const char* url, const char* body, const char* key,
                                EngUInt32 capacity) {
  if (!url || !url[0] || !key || !key[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  CurlInterface request("DataGet", 0);
  char ok = body ? request.DownloadFromUrlUsingPost(url, nullptr, capacity, body,
                                                    static_cast<EngUInt32>(strlen(body)), 1,
                                                    kTimeOut, nullptr)
                 : request.DownloadFromUrl(url, nullptr, capacity, 1, kTimeOut, nullptr);
  if (!ok) return nullptr;
  // The reply text belongs to request, so it has to be turned into a result before this function
  // returns.
  return DataQueryResultFromReply(request.GetDownloadedData(), request.GetDownloadedDataSize(),
                                  key, capacity);
}

}  // namespace

// The two-character mark is checked before anything is unpacked. Success does not imply a table: a
// reply with only a result code, or with no rows or columns, still gives a result, so callers must
// look at num_rows.
DataQueryResult* DataQueryResultFromReply(const char* reply, EngUInt32 size, const char* key,
                                          EngUInt32 capacity) {
  const char* func = __PRETTY_FUNCTION__;
  if (!key || !key[0]) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  if (!reply || size == 0) {
    DebugErrorAlt(func, "No data.");
    return nullptr;
  }
  // The server's text reaches the log cut and printable.
  char excerpt[kLoggedReplySize];
  if (size >= 2 && reply[0] == 'X' && reply[1] == ' ') {
    DebugErrorAlt(func, "%s", EngMiscPrintableExcerpt(reply + 2, size - 2, excerpt, sizeof(excerpt)));
    return nullptr;
  }
  // "Y " before the packed text; a reply too short to hold any is as
  // unexpected as one of another form.
  if (size < 3 || reply[0] != 'Y' || reply[1] != ' ') {
    DebugErrorAlt(func, "Unexpected result: [%s]", EngMiscPrintableExcerpt(reply, size, excerpt, sizeof(excerpt)));
    return nullptr;
  }
  EngUInt32 text_length = 0;
  // The deleter hands the text back through EngFree on each of the early returns below.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> text(
      EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(key, reply + 2, &text_length),
      [](unsigned char* p) {
        if (p) EngFree(p, 1, "DataDoQueryURL");
      });
  if (!text || text_length == 0 || !text.get()[0]) {
    DebugErrorAlt(func, "Could not unpack the reply.");
    return nullptr;
  }
  json::Object doc;
  if (!EngJsonReadObjectFromString(&doc, reinterpret_cast<const char*>(text.get())))
    return nullptr;

  DataQueryResult* result =
      static_cast<DataQueryResult*>(EngMalloc(sizeof(DataQueryResult), func, 1));
  if (!result) return nullptr;
  const json::UnknownElement* rc = EngJsonGetElementFromObject(doc, "rc", 0);
  // The kind is checked first because the static_cast to json::Number below does no check of its
  // own.
  if (!rc || rc->GetKind() != json::UnknownElement::kNumber) {
    DebugErrorAlt(func, "Bad data (rc).");
    return Fail(result);
  }
  result->result_code = EngJsonNumberToUInt32(static_cast<const json::Number&>(*rc).Value());
  if (!EngJsonDoesElementExistInObject(doc, "rows", 0) ||
      !EngJsonDoesElementExistInObject(doc, "num_cols", 0))
    return result;
  euint cols = 0;
  EngJsonGetEUIntFromObjectElement(doc, "num_cols", &cols, 1);
  const json::UnknownElement* rows = EngJsonGetElementFromObject(doc, "rows", 0);
  if (rows->GetKind() != json::UnknownElement::kArray || cols == 0) return result;
  const json::Array& array = *rows;
  if (array.Empty()) return result;
  // A reply of capacity bytes cannot carry more cells than that, so a larger
  // table can only be damage (a few packed bytes can ask for thousands of
  // empty rows of 65,536 columns); refusing it avoids a huge table.
  const EngUInt64 cells = static_cast<EngUInt64>(cols) * array.Size();
  // The product is formed in 64 bits: 65,536 columns by 65,536 rows would wrap to 0 in 32. With
  // capacity 65,536, 3 columns by 2 rows pass as 6 cells, while 65,536 by 2 are refused. A
  // capacity of 0 refuses every table here; the default is put in only by DataQueryURL.
  if (cols > capacity || cells > capacity) {
    DebugErrorAlt(func, "Bad data (num_cols %u, %u rows).", static_cast<unsigned>(cols),
                  static_cast<unsigned>(array.Size()));
    return Fail(result);
  }
  // Must be set before ReadRows, which sizes the rows by it, and before Fail, which frees cells by
  // it.
  result->num_cols = cols;
  if (!ReadRows(result, array, func)) return Fail(result);
  return result;
}



// Slashes are stripped from the end of the host and the start of the path before one is put
// between them: "host//" and "/a/b" give "host/a/b".
char DataMakeWebServiceUrl(const char* path, char* buffer, int size) {
  if (!path || !buffer || size <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  std::string host = EngSettingsGetString(VARIOUS_SETTING_WEB_SITE, VARIOUS_DEFAULT_WEB_SITE);
  while (!host.empty() && host.back() == '/') host.pop_back();
  while (*path == '/') ++path;
  std::string url = host + "/" + path;
  if (url.size() >= static_cast<size_t>(size)) {
    // The query part may carry keys: only the script's path is logged.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Address too long [%.*s].", static_cast<int>(strcspn(path, "?#")), path);
    // The emptied buffer stays a valid string, which SendEmail relies on: it appends to the
    // address before it looks at the answer.
    buffer[0] = 0;
    return 0;
  }
  memcpy(buffer, url.c_str(), url.size() + 1);
  return 1;
}

// The key is checked here as well as in DataDoQueryURL because packing needs it first. Without an
// object, packed stays null, and that is what makes the request a GET.
DataQueryResult* DataQueryURL(const char* url, const json::Object* object, const char* key,
                              EngUInt32 capacity) {
  const char* func = __PRETTY_FUNCTION__;
  if (capacity == 0) capacity = kDefaultCapacity;
  char* packed = nullptr;
  if (object) {
    if (!key || !key[0]) {
      DebugStandardError(func, BAPA);
      return nullptr;
    }
    char* text = EngJsonWriteObjectToString(*object);
    if (!text) return nullptr;
    packed = EngZlibEncryptCompressAndEncodeToBase64Data(
        key, text, static_cast<EngUInt32>(strlen(text) + 1), 0);
    EngFree(text, 1, func);
    if (!packed) return nullptr;
  }
  // The packed text is the POST body and must stay in place until the call returns, so it is freed
  // only afterwards.
  DataQueryResult* result = DataDoQueryURL(url, packed, key, capacity);
  if (packed) EngFree(packed, 1, func);
  return result;
}

// Accepts null and tables that ReadRows left incomplete; num_rows and num_cols must still be the
// values the arrays were allocated with.
void DataFreeQueryResult(DataQueryResult* result) {
  if (!result) return;
  if (result->rows) {
    for (EngUInt32 i = 0; i < result->num_rows; ++i) {
      if (!result->rows[i]) continue;
      for (EngUInt32 j = 0; j < result->num_cols; ++j)
        if (result->rows[i][j]) EngFree(result->rows[i][j], 1, __PRETTY_FUNCTION__);
      EngFree(result->rows[i], 1, __PRETTY_FUNCTION__);
    }
    EngFree(result->rows, 1, __PRETTY_FUNCTION__);
  }
  EngFree(result, 1, __PRETTY_FUNCTION__);
}

char DataOutputQueryResult(const DataQueryResult* result) {
  if (!result) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const char* dashes = "--------------------------";
  EngUInt32 missing = 0;
  DebugPlainText("%s", dashes);
  DebugPlainText("%u %u %u", result->result_code, result->num_rows, result->num_cols);
  DebugPlainText("%s", dashes);
  for (EngUInt32 i = 0; i < result->num_rows; ++i) {
    char line[1024];
    int n = snprintf(line, sizeof(line), "   %04u:   [ ", i);
    for (EngUInt32 j = 0; j < result->num_cols; ++j) {
      const char* cell = result->rows && result->rows[i] ? result->rows[i][j] : nullptr;
      if (!cell) {
        if (missing++ == 0) DebugErrorAlt(__PRETTY_FUNCTION__, "No value for [%u,%u]", i, j);
        continue;
      }
      // A cell adds at most four characters besides its text (comma, space, two quotes), and the
      // limit leaves room for the closing " ]" and the zero. After the 13-character prefix a first
      // cell of 999 characters fits (1,017), while one of 1,000 is left out without counting as
      // missing.
      if (n + strlen(cell) + 5 < 1018)
        n += snprintf(line + n, sizeof(line) - n, "%s\"%s\"", j ? ", " : "", cell);
    }
    snprintf(line + n, sizeof(line) - n, " ]");
    DebugPlainText("%s", line);
  }
  DebugPlainText("%s", dashes);
  if (missing > 1) DebugErrorAlt(__PRETTY_FUNCTION__, "No value for %u cells in all.", missing);
  return missing ? 0 : 1;
}

DataQueryResult* DataQuerySQL(const char* query, EngUInt32) {
  if (!query || !query[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Refused: the web service runs no query text sent by a client.");
  return nullptr;
}

// The text is checked, joined, packed and put in the address, and the credentials go separately in
// the body. Each limit is tested before the request is made, so a refused mail sends nothing.
char SendEmail(const char* sender_name, const char* second, const char* recipient_name,
               const char* recipient_address, const char* subject, const char* message,
               const char* greeting, const char* account_name, const char* session_token) {
  const char* func = __PRETTY_FUNCTION__;
  if (!recipient_address || !EngMiscIsEmailAddressValid(recipient_address, 0)) {
    DebugErrorAlt(func, "Email is not valid.");
    return 0;
  }
  if (!subject || !subject[0] || !message || !message[0]) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  std::string body = message;
  if (greeting && greeting[0]) body = std::string(greeting) + ",\n\n" + message;
  // Only the address and subject are used without Safe, as both were checked above. The body comes
  // last, after the five separating newlines.
  std::string text = std::string(Safe(sender_name)) + "\n" + Safe(second) + "\n" +
                     Safe(recipient_name) + "\n" + recipient_address + "\n" + subject + "\n" +
                     body;
  // A cut would corrupt the mail (or the packed text): refuse instead.
  if (text.size() >= kRelayTextSize) {
    DebugErrorAlt(func, "Text too long (%u characters).", static_cast<unsigned>(text.size()));
    return 0;
  }
  const char* key = EngSettingsGetString(DATA_SETTING_RELAY_KEY, DATA_DEFAULT_RELAY_KEY);
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(
      key, text.c_str(), static_cast<EngUInt32>(text.size() + 1), 0);
  if (!packed) return 0;
  char address[kRelayTextSize];
  char url_ok = DataMakeWebServiceUrl(DATA_RELAY_PATH, address, sizeof(address));
  std::string url = std::string(address) + "?data=" + packed;
  // Freed before the checks below so that their early return has nothing to release.
  EngFree(packed, 1, func);
  if (!url_ok || url.size() >= kRelayTextSize) {
    DebugErrorAlt(func, "Address too long (%u characters).", static_cast<unsigned>(url.size()));
    return 0;
  }
  // The account's credentials travel in the body of a POST.
  std::string credentials;
  // Both values are needed; otherwise credentials stays empty, and a body length of 0 turns the
  // request into a GET.
  if (account_name && session_token) {
    char* name = EngMiscUrlEncodeString(account_name);
    char* token = EngMiscUrlEncodeString(session_token);
    if (name && token) credentials = std::string("un=") + name + "&tk=" + token;
    free(name);
    free(token);
  }
  CurlInterface request("Rec", 0);
  if (!request.DownloadFromUrlUsingPost(url.c_str(), nullptr, kRelayReplyCapacity, credentials.c_str(),
                                        static_cast<EngUInt32>(credentials.size()), 0, kTimeOut, nullptr) ||
      request.GetDownloadedDataSize() == 0) {
    DebugErrorAlt(func, "Could not connect to URL.");
    return 0;
  }
  const char* reply = request.GetDownloadedData();
  // Only the exact text "Y" counts. Leading newlines were not skipped for this request, so "Y"
  // after a newline is a failure too.
  if (strcmp(reply, "Y") == 0) return 1;
  DebugErrorAlt(func, "Got unexpected result from web.");
  char excerpt[kRelayReplyCapacity];
  printf("RETURNED:\n%s\n",
         EngMiscPrintableExcerpt(reply, request.GetDownloadedDataSize(), excerpt, sizeof(excerpt)));
  return 0;
}
