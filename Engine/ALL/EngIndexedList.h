// A growable array of untyped data blocks reached by index. Each entry holds
// a data pointer, its length and whether the list owns the data: an owned
// block is a copy (or zero-filled block) made and released by the list, an
// unowned one is a pointer the caller keeps alive. One thread at a time.
#pragma once

#include "EngTypes.h"

struct EngIndexedListEntry {
  void* data;
  eint length;
  EngInt8 owned;  // 1 owned, 0 not
};

class EngIndexedList {
 public:
  // growth_step: slots added whenever the table is full, and the first
  // table's size; 0 or less gives 64.
  explicit EngIndexedList(eint growth_step = 0);
  ~EngIndexedList();
  EngIndexedList(const EngIndexedList&) = delete;
  EngIndexedList& operator=(const EngIndexedList&) = delete;
  void Exit();  // releases everything

  // Append an owned copy of length bytes / an unowned pointer (a null address
  // stores a null pointer and length 0) / an owned block of zero bytes.
  // Answer the new index, -1 on failure.
  eint AddEntry(const void* source, eint length);
  eint AddEntryP(void** pointer_address, eint length);
  eint AddEmptyEntry(eint length);

  // Releases the entry (its data when owned) and moves the later ones down.
  // Lists that mix owned and unowned entries are refused.
  char RemoveEntry(eint index);
  char RemoveAllEntries();  // always 1

  eint GetNumEntries() const;  // 0 while there is no table
  eint GetNumEntriesQuick() const { return count_; }
  eint GetCapacity() const { return capacity_; }
  // The data and its length (0 and null for a bad index, logged).
  void* GetEntryData(eint index, eint* length) const;
  void* GetEntryDataQuick(eint index) const { return entries_[index]->data; }
  // Copies the entry's whole data into destination, refused when size (the
  // destination's size) is smaller than the entry.
  char CopyEntryData(eint index, eint size, void* destination) const;
  // Copies source over an owned entry's data of exactly that length.
  char OverwriteEntryData(eint index, const void* source, eint length);
  // 1 and *index of the first entry with the same length and bytes.
  char DoesEntryDataExist(const void* data, eint length, eint* index) const;
  // Sorts the entries with qsort; compare receives pointers to entry
  // pointers (see EngIndexedList_GetDataFromSortPointer).
  void Sort(int (*compare)(const void*, const void*));

 private:
  enum AddKind { ADD_COPY, ADD_POINTER, ADD_EMPTY };
  eint Add(const void* source, void** pointer_address, eint length, AddKind kind, const char* func);
  const EngIndexedListEntry* Checked(eint index, const char* func, const char* missing_entry) const;

  EngIndexedListEntry** entries_ = nullptr;
  eint count_ = 0;
  eint capacity_ = 0;
  eint growth_step_;
};

// The data pointer behind a pointer to an entry pointer as a sort compare
// function receives it; null for an entry without data ("No data" with report).
void* EngIndexedList_GetDataFromSortPointer(const void* arg, char report);
