/*
 * Holds a list of contacts and the user's own details, both filled once at construction and
 * released by the destructor. The constructor then gives each record a display name, so the
 * getters only look up what is stored. EngAddressBookFillPerson works apart from the class: it
 * builds one record from raw fields and answers whether it meets the caller's conditions.
 */
#include "EngAddressBook.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngIndexedList.h"
#include "EngMemory.h"
#include "EngMiscString.h"

namespace {
bool Present(const char* text) { return text && text[0]; }
}  // namespace

EngAddressBook::EngAddressBook(char use_organisation, char need_email) {
  FillList_Mac(use_organisation, need_email);
  // An empty list is dropped, so after construction a null contacts_ means there are no contacts.
  if (contacts_ && contacts_->GetNumEntries() == 0) {
    delete contacts_;
    contacts_ = nullptr;
  }
  for (eint i = 0; i < GetNumContacts(); ++i) SetDisplayName(GetContact(i));
  if (user_details_) SetDisplayName(user_details_);
}

EngAddressBook::~EngAddressBook() {
  if (contacts_) {
    contacts_->RemoveAllEntries();
    delete contacts_;
  }
  if (user_details_) EngFree(user_details_, 1, __PRETTY_FUNCTION__);
}

eint EngAddressBook::GetNumContacts() const { return contacts_ ? contacts_->GetNumEntries() : 0; }

// Valid numbers run from 0 to count - 1: with 3 contacts, 3 is refused and logged. The pointer
// leads to the list's own entry, so callers must not free it.
EngAddressBookPerson* EngAddressBook::GetContact(eint n) {
  if (!contacts_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  eint count = contacts_->GetNumEntries();
  if (n < 0 || n >= count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad contact num %d (%d)", n, count);
    return nullptr;
  }
  eint length = 0;
  return static_cast<EngAddressBookPerson*>(contacts_->GetEntryData(n, &length));
}

const char* EngAddressBook::GetContactDisplayName(eint n, char empty_instead_of_null) {
  EngAddressBookPerson* p = GetContact(n);
  if (p && p->display_name[0]) return p->display_name;
  return empty_instead_of_null ? "" : nullptr;
}

// Prefers both names ("Ann Lee"), then whichever one exists, then the e-mail address. A record
// with none of them gets an empty name and a logged error.
void EngAddressBook::SetDisplayName(EngAddressBookPerson* p) {
  if (!p) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  const size_t size = sizeof(p->display_name);
  if (p->first_name[0] && p->last_name[0])
    snprintf(p->display_name, size, "%s %s", p->first_name, p->last_name);
  else if (p->first_name[0] || p->last_name[0])
    EngSafeStrcpy(p->display_name, p->first_name[0] ? p->first_name : p->last_name, size);
  else if (p->email[0])
    EngSafeStrcpy(p->display_name, p->email, size);
  else {
    p->display_name[0] = 0;
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
  }
}

char EngAddressBookFillPerson(EngAddressBookPerson* p, const char* first_name,
                              const char* last_name, const char* const* emails, int num_emails,
                              const char* organisation, char use_organisation, char need_email,
                              int* invalid_emails) {
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameter.");
    return 0;
  }
  // Clearing first makes each field that is not filled an empty string, which the tests below and
  // SetDisplayName depend on.
  memset(p, 0, sizeof(*p));
  if (Present(first_name)) EngSafeStrcpy(p->first_name, first_name, sizeof(p->first_name));
  if (Present(last_name)) EngSafeStrcpy(p->last_name, last_name, sizeof(p->last_name));
  bool found_email = false;
  for (int i = 0; i < num_emails; ++i) {
    if (!Present(emails[i])) continue;
    if (EngMiscIsEmailAddressValid(emails[i], ENG_ADDRESS_BOOK_EMAIL_SIZE)) {
      EngSafeStrcpy(p->email, emails[i], sizeof(p->email));
      found_email = true;
    } else if (invalid_emails) {
      // The count is added to and not reset, so one counter can run over many contacts; the caller
      // must set its starting value. Null and empty entries are skipped uncounted.
      ++*invalid_emails;  // counted, never logged: the address is the contact's own
    }
  }
  bool used_organisation = false;
  // The organisation stands in as first name only when both names are empty.
  if (!p->first_name[0] && !p->last_name[0] && use_organisation && Present(organisation)) {
    EngSafeStrcpy(p->first_name, organisation, sizeof(p->first_name));
    used_organisation = true;
  }
  bool named = p->first_name[0] || p->last_name[0] || used_organisation;
  // With need_email a valid address is required and is enough by itself; without it, a name or an
  // address will do.
  return (!need_email || found_email) && (named || found_email) ? 1 : 0;
}
