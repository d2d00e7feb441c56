// The vCard reader under the address book (versions 2.1, 3.0 and 4.0).
#pragma once

#include <string>

class EngIndexedList;

// Appends to list a 320-byte EngAddressBookPerson for every card of text worth
// listing under the two flags; answers how many were added. invalid_emails
// (may be null) counts the addresses that were not valid.
int EngAddressBookAddVCards_MAC(EngIndexedList* list, const std::string& text,
                                char use_organisation, char need_email, int* invalid_emails);
