/*
 * Keeps a table of pointers to separately allocated entry records, so growing, removing and
 * sorting move only pointers while the data blocks stay where they are. The three append calls
 * differ in the kind they hand to Add, which checks the input, makes room in the table, builds the
 * entry and stores it last. Slots from count_ up to capacity_ stay null, and both growth and
 * removal keep it so. Lookups by index that can fail go through Checked, which logs under the
 * calling function's name.
 */
#include "EngIndexedList.h"

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"

EngIndexedList::EngIndexedList(eint growth_step) : growth_step_(growth_step > 0 ? growth_step : 64) {}

EngIndexedList::~EngIndexedList() { RemoveAllEntries(); }

void EngIndexedList::Exit() { RemoveAllEntries(); }

// An entry is counted only once it is complete, so a failure leaves the existing entries as they
// were. A table made or enlarged on the way is kept and serves the next call.
eint EngIndexedList::Add(const void* source, void** pointer_address, eint length, AddKind kind,
                         const char* func) {
  void* pointer = nullptr;
  if (kind == ADD_COPY && !source) {
    DebugErrorAlt(func, "Parameters not ok");
    return -1;
  }
  if (kind == ADD_POINTER) {
    // The caller's pointer is read once, here; a later change to the variable it came from does
    // not reach the entry.
    if (pointer_address) {
      pointer = *pointer_address;
    } else {
      length = 0;
    }
  }
  // Length 0 is accepted only for a pointer entry with a null address: AddEntryP(nullptr, 40) had
  // its length set to 0 above and passes, while AddEntryP(&p, 0) is refused.
  if (length <= 0 && !(kind == ADD_POINTER && !pointer_address)) {
    DebugErrorAlt(func, "Data size not ok");
    return -1;
  }
  if (!entries_) {
    entries_ = static_cast<EngIndexedListEntry**>(
        EngMalloc(sizeof(EngIndexedListEntry*) * static_cast<size_t>(growth_step_), nullptr, 1));
    if (!entries_) {
      DebugErrorAlt(func, "No memory(1)");
      return -1;
    }
    capacity_ = growth_step_;
  } else if (count_ >= capacity_) {
    // Growth is linear: with a step of 64 the 65th append finds count_ 64 equal to capacity_ and
    // makes a table of 128 slots.
    eint bigger = capacity_ + growth_step_;
    auto** table = static_cast<EngIndexedListEntry**>(
        EngMalloc(sizeof(EngIndexedListEntry*) * static_cast<size_t>(bigger), nullptr, 1));
    if (!table) {
      DebugErrorAlt(func, "No memory(2)");
      return -1;
    }
    // The old table is full here, so capacity_ pointers are copied. The slots above them stay zero
    // from the allocation, which the null check below needs.
    memcpy(table, entries_, sizeof(EngIndexedListEntry*) * static_cast<size_t>(capacity_));
    EngFree(entries_, 0, nullptr);
    entries_ = table;
    capacity_ = bigger;
  }
  // The next slot has to be null. A pointer already there means that count_ and the table
  // disagree, and storing over it would lose that entry.
  if (entries_[count_]) {
    DebugStandardError(func, IERR);
    return -1;
  }
  auto* entry = static_cast<EngIndexedListEntry*>(EngMalloc(sizeof(EngIndexedListEntry), nullptr, 1));
  if (!entry) {
    DebugErrorAlt(func, "No memory for element");
    return -1;
  }
  entry->length = length;
  if (kind == ADD_POINTER) {
    entry->data = pointer;
    entry->owned = 0;
  } else {
    // Zero-filled memory is requested only for an empty entry, as a copy overwrites the block at
    // once.
    entry->data = EngMalloc(static_cast<size_t>(length), nullptr, kind == ADD_EMPTY ? 1 : 0);
    if (!entry->data) {
      DebugErrorAlt(func, "No memory for element data");
      EngFree(entry, 0, nullptr);
      return -1;
    }
    if (kind == ADD_COPY) memcpy(entry->data, source, static_cast<size_t>(length));
    entry->owned = 1;
  }
  // Stored last, after every step that can fail. The answer is the count before the increment, so
  // the first entry gets index 0.
  entries_[count_] = entry;
  return count_++;
}

eint EngIndexedList::AddEntry(const void* source, eint length) {
  return Add(source, nullptr, length, ADD_COPY, __PRETTY_FUNCTION__);
}

eint EngIndexedList::AddEntryP(void** pointer_address, eint length) {
  return Add(nullptr, pointer_address, length, ADD_POINTER, __PRETTY_FUNCTION__);
}

eint EngIndexedList::AddEmptyEntry(eint length) {
  return Add(nullptr, nullptr, length, ADD_EMPTY, __PRETTY_FUNCTION__);
}

char EngIndexedList::RemoveEntry(eint index) {
  if (!entries_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No list.");
    return 0;
  }
  if (index < 0 || index >= count_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d (%d).", index, count_);
    return 0;
  }
  if (count_ >= 2) {
    // Comparing each entry with the first is enough to show that they all have the same ownership.
    for (eint i = 1; i < count_; i++) {
      if (entries_[i] && entries_[0] && entries_[i]->owned != entries_[0]->owned) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Not implemented for mixed type lists.");
        return 0;
      }
    }
  }
  // Removing the only entry drops the table as well, so capacity_ falls to 0 and the next append
  // allocates again.
  if (count_ == 1) return RemoveAllEntries();
  EngIndexedListEntry* entry = entries_[index];
  if (entry) {
    if (entry->owned) EngFree(entry->data, 0, nullptr);
    EngFree(entry, 0, nullptr);
  }
  // With count_ 5 and index 1, the pointers at 2 to 4 move to 1 to 3. Indices that callers hold
  // for later entries are then one too high.
  memmove(&entries_[index], &entries_[index + 1],
          sizeof(EngIndexedListEntry*) * static_cast<size_t>(count_ - index - 1));
  count_--;
  // After the move this slot still repeats the last pointer; clearing it restores the null that
  // Add expects at count_.
  entries_[count_] = nullptr;
  return 1;
}

char EngIndexedList::RemoveAllEntries() {
  if (entries_) {
    for (eint i = 0; i < count_; i++) {
      EngIndexedListEntry* entry = entries_[i];
      if (!entry) continue;
      // An ownership flag other than 0 or 1 is logged and the data left alone, but the entry
      // record is still released.
      if (entry->owned == 1) {
        EngFree(entry->data, 0, nullptr);
      } else if (entry->owned != 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Problem in element data.");
      }
      EngFree(entry, 0, nullptr);
    }
    EngFree(entries_, 0, nullptr);
  }
  entries_ = nullptr;
  count_ = 0;
  capacity_ = 0;
  return 1;
}

eint EngIndexedList::GetNumEntries() const { return entries_ ? count_ : 0; }

// missing_entry is a format for two long values, the index and the count. A result that is not
// null has data that is not null, so an entry stored with a null pointer counts as a failure here.
const EngIndexedListEntry* EngIndexedList::Checked(eint index, const char* func,
                                                   const char* missing_entry) const {
  if (!entries_ || index < 0 || index >= count_) {
    DebugErrorAlt(func, missing_entry, static_cast<long>(index), static_cast<long>(count_));
    return nullptr;
  }
  if (!entries_[index]) {
    DebugErrorAlt(func, "No element at index %ld", static_cast<long>(index));
    return nullptr;
  }
  if (!entries_[index]->data) {
    DebugErrorAlt(func, "No data at index %ld", static_cast<long>(index));
    return nullptr;
  }
  return entries_[index];
}

void* EngIndexedList::GetEntryData(eint index, eint* length) const {
  if (length) *length = 0;
  const EngIndexedListEntry* e = Checked(index, __PRETTY_FUNCTION__, "Entry does not exist (%ld, %ld)");
  if (!e) return nullptr;
  if (length) *length = e->length;
  return e->data;
}

char EngIndexedList::CopyEntryData(eint index, eint size, void* destination) const {
  if (!destination) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const EngIndexedListEntry* e = Checked(index, __PRETTY_FUNCTION__, "Entry does not exits (%ld, %ld)");
  if (!e) return 0;
  // The whole entry is copied, so a smaller destination is refused rather
  // than overrun.
  if (size < e->length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data size not ok");
    return 0;
  }
  memcpy(destination, e->data, static_cast<size_t>(e->length));
  return 1;
}

char EngIndexedList::OverwriteEntryData(eint index, const void* source, eint length) {
  if (!source) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data passed in");
    return 0;
  }
  const EngIndexedListEntry* e = Checked(index, __PRETTY_FUNCTION__, "Entry does not exits (%ld, %ld)");
  if (!e) return 0;
  // Memory the list did not allocate is not written through this call.
  if (!e->owned) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Did not create the data memory %ld", static_cast<long>(index));
    return 0;
  }
  if (e->length != length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Size not ok (can be updated to re-alloc if desired)");
    return 0;
  }
  memcpy(e->data, source, static_cast<size_t>(length));
  return 1;
}

char EngIndexedList::DoesEntryDataExist(const void* data, eint length, eint* index) const {
  if (!data || !entries_) return 0;
  for (eint i = 0; i < count_; i++) {
    const EngIndexedListEntry* e = entries_[i];
    // Lengths are compared before the bytes, so memcmp does not read past a shorter entry. Without
    // a match *index keeps its former value.
    if (e && e->data && e->length == length && memcmp(e->data, data, static_cast<size_t>(length)) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

void EngIndexedList::Sort(int (*compare)(const void*, const void*)) {
  if (!entries_ || count_ < 2 || !compare) return;
  // Only table slots are reordered: data addresses stay valid, but indices taken before the sort
  // no longer fit. qsort promises no order among entries that compare equal.
  qsort(entries_, static_cast<size_t>(count_), sizeof(EngIndexedListEntry*), compare);
}

void* EngIndexedList_GetDataFromSortPointer(const void* arg, char report) {
  // qsort passes the address of a table slot, so one dereference gives the entry pointer.
  const EngIndexedListEntry* e = arg ? *static_cast<const EngIndexedListEntry* const*>(arg) : nullptr;
  if (!e || !e->data || e->length <= 0) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return nullptr;
  }
  return e->data;
}
