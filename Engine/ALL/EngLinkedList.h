// A doubly linked list of untyped data blocks, owned (copied and released by
// the list) or unowned (pointers the caller keeps alive), with a current
// position. Used as a first-in first-out queue by appending and taking the
// first element. Every operation first checks the list's consistency and
// refuses a broken list ("List not ok"). One thread at a time.
#pragma once

#include "EngTypes.h"

struct EngLinkedListElement {
  EngLinkedListElement* previous;  // null at the front
  EngLinkedListElement* next;      // null at the back
  void* data;
  eint size;
  EngInt8 owned;
};

class EngLinkedList {
 public:
  EngLinkedList() = default;
  ~EngLinkedList();
  EngLinkedList(const EngLinkedList&) = delete;
  EngLinkedList& operator=(const EngLinkedList&) = delete;
  void Exit();  // releases everything

  // From now on every size must equal size (0 removes the rule).
  void SetElementConstantSize(eint size);

  // Append an owned copy / an unowned pointer (a null address stores a null
  // pointer and size 0) / an owned block of zero bytes; set_current moves the
  // current position to it. The forms without a size use the constant size
  // (and set the current position). Answer the new index or -1.
  eint Add(const void* source, eint size, char set_current);
  eint Add(const void* source);
  eint AddP(void** pointer_address, eint size, char set_current);
  eint AddP(void** pointer_address);
  eint AddEmpty(eint size, char set_current);
  eint AddEmpty(char set_current);

  // Unlinks and releases the element (its data when owned). The current
  // position stays on an element of the list.
  char RemoveItemFromList(eint index);
  char RemoveElement(EngLinkedListElement* element);  // found by address

  EngLinkedListElement* GetElement(eint index);
  EngLinkedListElement* GetFirstElement() const { return first_; }
  EngLinkedListElement* GetCurrentElement() const { return current_; }
  eint GetCurrentIndex() const { return current_index_; }
  void* GetElementData(eint index, eint* size);
  // The data when the element's size equals size, else null (logged).
  void* GetElementData(eint index, eint size);
  char CopyElementData(eint index, eint size, void* destination);
  char CopyElementData(eint index, void* destination);  // constant size
  // Copies source over the element's data (owned or not) of the same size.
  char OverwriteData(eint index, const void* source, eint size);
  char OverwriteData(eint index, const void* source);
  char DoesEntryDataExist(const void* data, eint size, eint* index);
  char DoesEntryDataExist(const void* data, eint* index);
  // Moves the current position; a bad index is logged and leaves it where it was.
  char SetCurrentPos(eint index);

  eint GetNumElements();  // 0 when the list is broken
  eint GetNumElementsQuick() const { return count_; }
  char IsEmpty() const { return count_ <= 0 ? 1 : 0; }
  void ReleaseAll();
  char IsListOk() const;
  // A size above 0 that matches the constant size when one is set; logs
  // under the caller's name otherwise.
  char CheckSize(eint size, const char* caller) const;

 private:
  enum AddKind { ADD_COPY, ADD_POINTER, ADD_EMPTY };
  eint AddElement(const void* source, void** pointer_address, eint size, char set_current, AddKind kind,
                  const char* func);
  char Ok(const char* func) const;
  EngLinkedListElement* Walk(eint index) const;
  EngLinkedListElement* SizedElement(eint index, eint size, const char* func);

  eint count_ = 0;
  EngLinkedListElement* first_ = nullptr;
  EngLinkedListElement* last_ = nullptr;
  EngLinkedListElement* current_ = nullptr;
  eint current_index_ = 0;
  eint constant_size_ = 0;
};
