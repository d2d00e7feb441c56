/*
 * Keeps a doubly linked list of data blocks with a count and a current position. An element either
 * owns a buffer allocated by the list or refers to memory of the caller, and its owned flag
 * decides whether the data is freed with it. The Add forms all end in AddElement, and access by
 * index walks from the first element. Adding, removing and looking up first check the list's state
 * and refuse to work on a broken one. A list that is not empty must always have a current element.
 */
#include "EngLinkedList.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"

EngLinkedList::~EngLinkedList() { ReleaseAll(); }

// Empties the list early. It can be filled again afterwards, and the destructor then finds only
// what was added since.
void EngLinkedList::Exit() { ReleaseAll(); }

// Checks the ends, the count and the current position in constant time. It does not walk the
// chain, so a broken link in the middle goes unnoticed here; the walking methods test for that
// themselves.
char EngLinkedList::IsListOk() const {
  if ((first_ == nullptr) != (last_ == nullptr)) return 0;
  if (first_ && first_->previous) return 0;
  if (last_ && last_->next) return 0;
  if ((count_ == 0) != (first_ == nullptr)) return 0;
  if (count_ < 0) return 0;
  if (count_ == 1 && first_ != last_) return 0;
  if (count_ > 1 && (!first_->next || !last_->previous)) return 0;
  // Code that changes the list must leave current_ set while elements remain, or this test makes
  // later operations fail.
  if (count_ > 0 && (!current_ || current_index_ < 0 || current_index_ >= count_)) return 0;
  return 1;
}

// The caller passes its own function name so that the log names the operation that was refused.
char EngLinkedList::Ok(const char* func) const {
  if (IsListOk()) return 1;
  DebugErrorAlt(func, "List not ok");
  return 0;
}

char EngLinkedList::CheckSize(eint size, const char* caller) const {
  if (size <= 0) {
    DebugErrorAlt(caller, "Invalid data size %lu", static_cast<unsigned long>(static_cast<EngUInt32>(size)));
    return 0;
  }
  // A constant size of 0 means that any positive size is accepted. With 16 set, a block of 12 is
  // refused.
  if (constant_size_ && size != constant_size_) {
    DebugErrorAlt(caller, "Data size is not constant data size (%lu != %lu)", static_cast<unsigned long>(size),
                  static_cast<unsigned long>(constant_size_));
    return 0;
  }
  return 1;
}

// Applies to later calls only; elements already in the list keep their sizes. A negative size is
// reported and then turns the constant size off.
void EngLinkedList::SetElementConstantSize(eint size) {
  if (size < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid constant data size %lu",
                  static_cast<unsigned long>(static_cast<EngUInt32>(size)));
    size = 0;
  }
  constant_size_ = size;
}

// Every check and allocation comes before the first link is changed, so a return of -1 leaves the
// list as it was. On success the result is the new element's index, at the end of the list.
eint EngLinkedList::AddElement(const void* source, void** pointer_address, eint size, char set_current,
                               AddKind kind, const char* func) {
  if (!Ok(func)) return -1;
  // AddP with a null address adds a placeholder with null data and size 0, which is why the size
  // check is skipped for it. The data getters report such an element as having no data.
  const bool null_pointer = kind == ADD_POINTER && !pointer_address;
  if (!null_pointer && !CheckSize(size, func)) return -1;
  if (kind == ADD_COPY && !source) {
    DebugErrorAlt(func, "Parameters not ok");
    return -1;
  }
  auto* e = static_cast<EngLinkedListElement*>(EngMalloc(sizeof(EngLinkedListElement), nullptr, 1));
  if (!e) {
    DebugErrorAlt(func, "No memory for m_list entry");
    return -1;
  }
  if (kind == ADD_POINTER) {
    // The pointer is read once, now. Later changes to the caller's variable are not followed, and
    // the memory must outlive the element because the list neither copies nor frees it.
    e->data = null_pointer ? nullptr : *pointer_address;
    e->size = null_pointer ? 0 : size;
    e->owned = 0;
  } else {
    e->data = EngMalloc(static_cast<size_t>(size), nullptr, kind == ADD_EMPTY ? 1 : 0);
    if (!e->data) {
      DebugErrorAlt(func, "No memory for element data");
      EngFree(e, 0, nullptr);
      return -1;
    }
    if (kind == ADD_COPY) memcpy(e->data, source, static_cast<size_t>(size));
    e->size = size;
    e->owned = 1;
  }
  e->previous = last_;
  e->next = nullptr;
  if (last_) {
    last_->next = e;
  } else {
    first_ = e;
  }
  last_ = e;
  eint index = count_++;
  // The first element becomes current even without set_current, because a filled list needs a
  // current position. Adding to an empty list with 0 gives index 0; a second such add leaves it
  // there.
  if (set_current || !current_) {
    current_ = set_current ? e : first_;
    current_index_ = set_current ? index : 0;
  }
  return index;
}

eint EngLinkedList::Add(const void* source, eint size, char set_current) {
  return AddElement(source, nullptr, size, set_current, ADD_COPY, __PRETTY_FUNCTION__);
}

// The short form relies on the constant size: while that is 0, the size check refuses the add. It
// also makes the new element current.
eint EngLinkedList::Add(const void* source) {
  return AddElement(source, nullptr, constant_size_, 1, ADD_COPY, __PRETTY_FUNCTION__);
}

eint EngLinkedList::AddP(void** pointer_address, eint size, char set_current) {
  return AddElement(nullptr, pointer_address, size, set_current, ADD_POINTER, __PRETTY_FUNCTION__);
}

eint EngLinkedList::AddP(void** pointer_address) {
  return AddElement(nullptr, pointer_address, constant_size_, 1, ADD_POINTER, __PRETTY_FUNCTION__);
}

eint EngLinkedList::AddEmpty(eint size, char set_current) {
  return AddElement(nullptr, nullptr, size, set_current, ADD_EMPTY, __PRETTY_FUNCTION__);
}

eint EngLinkedList::AddEmpty(char set_current) {
  return AddElement(nullptr, nullptr, constant_size_, set_current, ADD_EMPTY, __PRETTY_FUNCTION__);
}

// Takes index steps from the first element, and gives null if the chain ends early. A negative
// index would give the first element, so callers check the range beforehand.
EngLinkedListElement* EngLinkedList::Walk(eint index) const {
  EngLinkedListElement* e = first_;
  for (eint i = 0; i < index && e; i++) e = e->next;
  return e;
}

char EngLinkedList::RemoveItemFromList(eint index) {
  if (!Ok(__PRETTY_FUNCTION__)) return 0;
  if (index < 0 || index >= count_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Index not valid");
    return 0;
  }
  EngLinkedListElement* e = Walk(index);
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "List Corrupted");
    return 0;
  }
  if (e->previous) {
    e->previous->next = e->next;
  } else if (first_ == e) {
    first_ = e->next;
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "List Corrupted (2)");
    return 0;
  }
  if (e->next) {
    e->next->previous = e->previous;
  } else if (last_ == e) {
    last_ = e->previous;
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "List Corrupted (3)");
    return 0;
  }
  count_--;
  // The current position moves back when it was at or after the removed
  // element, so that it stays on an element of the list.
  if (count_ == 0) {
    current_ = nullptr;
    current_index_ = 0;
  } else if (current_ == e) {
    // With A, B, C and B current, removing B makes A current at index 0. Removing A while it is
    // current picks the new first element, B, since first_ has already moved on.
    if (e->previous) {
      current_ = e->previous;
      current_index_ = index - 1;
    } else {
      current_ = first_;
      current_index_ = 0;
    }
  } else if (current_index_ > index) {
    // The same element stays current and only its number changes: with C current at 2, removing A
    // makes it 1.
    current_index_--;
  }
  if (count_ == 0 && (first_ || last_)) DebugErrorAlt(__PRETTY_FUNCTION__, "List Corrupted (4)");
  // Freed last, because the steps above still read the element's links.
  if (e->owned) EngFree(e->data, 0, nullptr);
  EngFree(e, 0, nullptr);
  return 1;
}

// Compares addresses only and does not read through the argument, so a null or foreign pointer is
// just reported as not found. The index is counted along the way because the removal adjusts the
// current position by index.
char EngLinkedList::RemoveElement(EngLinkedListElement* element) {
  if (!Ok(__PRETTY_FUNCTION__)) return 0;
  eint index = 0;
  for (EngLinkedListElement* e = first_; e && index < count_; e = e->next, index++) {
    if (e == element) return RemoveItemFromList(index);
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find element in list");
  return 0;
}

// Does not move the current position. Each call walks from the start, so a loop over all indexes
// takes quadratic time.
EngLinkedListElement* EngLinkedList::GetElement(eint index) {
  if (!Ok(__PRETTY_FUNCTION__)) return nullptr;
  if (index < 0 || index >= count_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad index %ld [max = %ld]", static_cast<long>(index),
                  static_cast<long>(count_));
    return nullptr;
  }
  EngLinkedListElement* e = Walk(index);
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "List problem");
    return nullptr;
  }
  return e;
}

void* EngLinkedList::GetElementData(eint index, eint* size) {
  // Cleared first so that a failed lookup leaves a size of 0. The data returned is the element's
  // own block, not a copy, and for an owned element it is valid until the element is removed.
  if (size) *size = 0;
  EngLinkedListElement* e = GetElement(index);
  if (!e) return nullptr;
  if (!e->data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data at index %ld", static_cast<long>(index));
    return nullptr;
  }
  if (size) *size = e->size;
  return e->data;
}

// Succeeds only when the element has data of exactly the given size, which guards a caller about
// to treat the block as a certain type.
EngLinkedListElement* EngLinkedList::SizedElement(eint index, eint size, const char* func) {
  EngLinkedListElement* e = GetElement(index);
  if (!e) return nullptr;
  if (!e->data) {
    DebugErrorAlt(func, "No data at index %ld", static_cast<long>(index));
    return nullptr;
  }
  if (e->size != size) {
    DebugErrorAlt(func, "Data size of element %ld is not %ld", static_cast<long>(index), static_cast<long>(size));
    return nullptr;
  }
  return e;
}

void* EngLinkedList::GetElementData(eint index, eint size) {
  EngLinkedListElement* e = SizedElement(index, size, __PRETTY_FUNCTION__);
  return e ? e->data : nullptr;
}

char EngLinkedList::CopyElementData(eint index, eint size, void* destination) {
  if (!destination) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  EngLinkedListElement* e = GetElement(index);
  if (!e) return 0;
  // The destination must hold size bytes. Missing data and a different size share one message.
  if (!e->data || e->size != size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data size not ok");
    return 0;
  }
  memcpy(destination, e->data, static_cast<size_t>(size));
  return 1;
}

char EngLinkedList::CopyElementData(eint index, void* destination) {
  return CopyElementData(index, constant_size_, destination);
}

char EngLinkedList::OverwriteData(eint index, const void* source, eint size) {
  if (!source) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data passed in");
    return 0;
  }
  EngLinkedListElement* e = GetElement(index);
  if (!e) return 0;
  if (!e->data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data at index %ld", static_cast<long>(index));
    return 0;
  }
  if (e->size != size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Size not ok (can be updated to re-alloc if desired)");
    return 0;
  }
  // For an element added with AddP this writes into the caller's own memory. The source must not
  // overlap the element's data, as memcpy does not allow it.
  memcpy(e->data, source, static_cast<size_t>(size));
  return 1;
}

char EngLinkedList::OverwriteData(eint index, const void* source) {
  return OverwriteData(index, source, constant_size_);
}

char EngLinkedList::DoesEntryDataExist(const void* data, eint size, eint* index) {
  if (!Ok(__PRETTY_FUNCTION__) || !data) return 0;
  eint i = 0;
  for (EngLinkedListElement* e = first_; e; e = e->next, i++) {
    // Stops a chain that is longer than the count or runs in a circle.
    if (i >= count_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Checked too many");
      return 0;
    }
    // Sizes are compared first so that memcmp stays inside both blocks. The match is byte by byte,
    // so padding inside a struct counts too. The first match wins, and index is not written when
    // there is none.
    if (e->data && e->size == size && memcmp(e->data, data, static_cast<size_t>(size)) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

char EngLinkedList::DoesEntryDataExist(const void* data, eint* index) {
  return DoesEntryDataExist(data, constant_size_, index);
}

char EngLinkedList::SetCurrentPos(eint index) {
  if (!Ok(__PRETTY_FUNCTION__)) return 0;
  // A refused move leaves the current position where it was: clearing it
  // would leave a list that every later operation refuses.
  if (index < 0 || index >= count_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pos [max = %ld]", static_cast<long>(count_));
    return 0;
  }
  EngLinkedListElement* e = Walk(index);
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "List problem");
    return 0;
  }
  current_ = e;
  current_index_ = index;
  return 1;
}

// A broken list also answers 0, after logging, so 0 does not prove that the list is empty.
eint EngLinkedList::GetNumElements() { return Ok(__PRETTY_FUNCTION__) ? count_ : 0; }

// Follows the links without checking the list's state first, so a list the other operations refuse
// is still released. The constant size is kept.
void EngLinkedList::ReleaseAll() {
  eint freed = 0;
  EngLinkedListElement* e = first_;
  while (e) {
    // The link is read before the element holding it is freed.
    EngLinkedListElement* next = e->next;
    if (e->owned) EngFree(e->data, 0, nullptr);
    EngFree(e, 0, nullptr);
    e = next;
    freed++;
  }
  if (freed > count_) DebugErrorAlt(__PRETTY_FUNCTION__, "Freed too many");
  count_ = 0;
  first_ = last_ = current_ = nullptr;
  current_index_ = 0;
}
