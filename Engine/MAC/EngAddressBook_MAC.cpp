// The address book on Linux: a vCard file (versions 2.1, 3.0 and 4.0) that
// the setting "AddressBookFile" names. Each card's N (or FN), EMAIL and ORG
// properties are read; texts are turned from UTF-8 into the engine's
// Latin-1. Only counts reach the log, never a contact's address.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "EngAddressBook_MAC.h"
#include "EngAddressBook.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngIndexedList.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "TextFile.h"

namespace {

// Address books beyond this size are refused rather than read into memory.
const EngUInt32 kMaxFileSize = 32u * 1024u * 1024u;

struct Card {
  std::string first, last, full, organisation;
  std::vector<std::string> emails;
};

// vCard value escapes: "\n", "\,", "\;", "\\".
std::string Unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      ++i;
      out += (v[i] == 'n' || v[i] == 'N') ? '\n' : v[i];
    } else {
      out += v[i];
    }
  }
  return out;
}

// The components of a structured value, split at unescaped ';'.
std::vector<std::string> Components(const std::string& v) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      parts.back() += v.substr(i, 2);
      ++i;
    } else if (v[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += v[i];
    }
  }
  for (std::string& p : parts) p = EngTextUtf8ToLatin1(Unescape(p));
  return parts;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Unfolds the text into logical lines (a line starting with a blank or a tab
// continues the one before).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
      lines.back() += line.substr(1);
    else
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<Card> ParseCards(const std::string& text) {
  std::vector<Card> cards;
  bool in_card = false;
  for (const std::string& line : Lines(text)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Upper(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    size_t semi = name.find(';');
    if (semi != std::string::npos) name.resize(semi);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(0, dot + 1);  // "item1.EMAIL"
    if (name == "BEGIN" && Upper(value) == "VCARD") {
      cards.emplace_back();
      in_card = true;
    } else if (name == "END" && Upper(value) == "VCARD") {
      in_card = false;
    } else if (!in_card) {
      continue;
    } else if (name == "N") {
      std::vector<std::string> n = Components(value);
      cards.back().last = n[0];
      if (n.size() > 1) cards.back().first = n[1];
    } else if (name == "FN") {
      cards.back().full = EngTextUtf8ToLatin1(Unescape(value));
    } else if (name == "EMAIL") {
      cards.back().emails.push_back(EngTextUtf8ToLatin1(Unescape(value)));
    } else if (name == "ORG") {
      cards.back().organisation = Components(value)[0];
    }
  }
  return cards;
}

}  // namespace

int EngAddressBookAddVCards_MAC(EngIndexedList* list, const std::string& text,
                                char use_organisation, char need_email, int* invalid_emails) {
  int added = 0;
  for (const Card& card : ParseCards(text)) {
    std::vector<const char*> emails;
    for (const std::string& e : card.emails) emails.push_back(e.c_str());
    // A card without a structured name is named by its formatted name.
    bool has_n = !card.first.empty() || !card.last.empty();
    EngAddressBookPerson person;
    if (EngAddressBookFillPerson(&person, has_n ? card.first.c_str() : card.full.c_str(),
                                 card.last.c_str(), emails.data(),
                                 static_cast<int>(emails.size()), card.organisation.c_str(),
                                 use_organisation, need_email, invalid_emails) &&
        list->AddEntry(&person, sizeof(person)) >= 0)
      ++added;
  }
  return added;
}

char EngAddressBook::FillList_Mac(char use_organisation, char need_email) {
  const char* func = __PRETTY_FUNCTION__;
  if (contacts_ || user_details_) {
    DebugStandardError(func, ALSU);
    return 0;
  }
  const char* path = EngSettingsGetString(ENG_ADDRESS_BOOK_SETTING_FILE, "");
  struct stat st;
  if (!path[0] || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    DebugErrorAlt(func, "No address book.");
    return 0;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
    DebugErrorAlt(func, "Address book too large (%lld bytes).", static_cast<long long>(st.st_size));
    return 0;
  }
  std::string text;
  if (st.st_size > 0) {
    EngUInt32 length = 0;
    char* data = EngFileReadFileContentsToMemory(path, 0, 1, &length);
    if (!data) {
      DebugErrorAlt(func, "No address book.");
      return 0;
    }
    text.assign(data, length);
    EngFree(data, 1, func);
  }
  contacts_ = new EngIndexedList();
  int invalid = 0;
  EngAddressBookAddVCards_MAC(contacts_, text, use_organisation, need_email, &invalid);
  DebugInfoAlt(func, "%d contacts listed, %d addresses not valid.", contacts_->GetNumEntries(),
               invalid);
  return 1;
}
