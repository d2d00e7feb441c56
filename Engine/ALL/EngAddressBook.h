// The contacts of the user's address book with a display name for each, from
// which the friends screen picks a friend's e-mail address. The platform
// layer loads them (on Linux from a vCard file that the setting
// "AddressBookFile" names). Contacts' addresses never reach the log.
#pragma once

#include "EngTypes.h"

class EngIndexedList;

#define ENG_ADDRESS_BOOK_SETTING_FILE "AddressBookFile"

enum {
  ENG_ADDRESS_BOOK_NAME_SIZE = 64,
  ENG_ADDRESS_BOOK_EMAIL_SIZE = 64,
  ENG_ADDRESS_BOOK_DISPLAY_SIZE = 128,
};

// One contact; every text is terminated within its field.
struct EngAddressBookPerson {
  char first_name[ENG_ADDRESS_BOOK_NAME_SIZE];
  char last_name[ENG_ADDRESS_BOOK_NAME_SIZE];
  char email[ENG_ADDRESS_BOOK_EMAIL_SIZE];
  char display_name[ENG_ADDRESS_BOOK_DISPLAY_SIZE];
};
static_assert(sizeof(EngAddressBookPerson) == 320, "a contact record is 320 bytes");

class EngAddressBook {
 public:
  // Loads the contacts: organisations stand in for personal names with
  // use_organisation; only contacts with a valid address with need_email.
  EngAddressBook(char use_organisation, char need_email);
  ~EngAddressBook();
  EngAddressBook(const EngAddressBook&) = delete;
  EngAddressBook& operator=(const EngAddressBook&) = delete;

  // The user's own card, or null (a vCard file marks none).
  EngAddressBookPerson* GetUserDetails() { return user_details_; }
  eint GetNumContacts() const;
  // Contact n, or null ("Not setup." without contacts, "Bad contact num %d
  // (%d)" out of range).
  EngAddressBookPerson* GetContact(eint n);
  // Contact n's display name; "" instead of null with empty_instead_of_null
  // when the contact is missing or its name empty.
  const char* GetContactDisplayName(eint n, char empty_instead_of_null);
  // First and last name, one of them, else the address (at most 127 characters).
  void SetDisplayName(EngAddressBookPerson* person);

  // The platform layer's loading (1 on success, also for a book without
  // contacts; "Already setup." when loaded before, "No address book." without one).
  char FillList_Mac(char use_organisation, char need_email);

 private:
  EngIndexedList* contacts_ = nullptr;
  EngAddressBookPerson* user_details_ = nullptr;
};

// Fills one record from a contact's fields (any may be null); 1 when the
// contact is worth listing. emails are tried in order; the last valid one
// is kept. invalid_emails (may be null) counts the addresses refused.
char EngAddressBookFillPerson(EngAddressBookPerson* person, const char* first_name,
                              const char* last_name, const char* const* emails, int num_emails,
                              const char* organisation, char use_organisation, char need_email,
                              int* invalid_emails);
