/*
 * Exercises the two containers, EngIndexedList and EngLinkedList, by adding, reading, overwriting,
 * searching and removing raw byte blocks. Both either copy the caller's bytes (Add, AddEntry) or
 * keep the caller's pointer (AddP, AddEntryP), and that ownership decides what may be overwritten
 * or released. Failures are reported by a return value plus a log line, so many checks read
 * LastLogLine right after the refused call. The fixture clears that log and silences stderr around
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngTestFiles.h"
#include "EngDebug.h"
#include "EngIndexedList.h"
#include "EngLinkedList.h"

namespace {

class EngListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugClearLog(0);
    // Without the time prefix the last log line is fully predictable, which the whole-line
    // comparisons in LinkedListSizesAndData depend on.
    DebugAddTimeToLogs(0);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    DebugAddTimeToLogs(1);
  }
  // Answers -999 when the entry has no data or its length is not that of an int, so a broken list
  // fails a comparison instead of being read through a bad pointer.
  static int IntAt(EngIndexedList& list, eint index) {
    eint length = 0;
    void* p = list.GetEntryData(index, &length);
    return p && length == sizeof(int) ? *static_cast<int*>(p) : -999;
  }
};

}  // namespace

TEST_F(EngListsTest, IndexedListGrowsByItsStep) {
  // A step of 0 falls back to 64: entry 65 takes the capacity from 64 to 128.
  EngIndexedList list(0);
  EXPECT_EQ(list.GetNumEntries(), 0);
  for (int i = 0; i < 64; i++) ASSERT_EQ(list.AddEntry(&i, sizeof(i)), i);
  EXPECT_EQ(list.GetCapacity(), 64);
  int v = 64;
  EXPECT_EQ(list.AddEntry(&v, sizeof(v)), 64);
  EXPECT_EQ(list.GetCapacity(), 128);
  for (int i = 0; i <= 64; i++) ASSERT_EQ(IntAt(list, i), i);  // copied over intact

  // Seven entries at a step of 3 need three blocks, hence a capacity of 9.
  EngIndexedList small(3);
  for (int i = 0; i < 7; i++) small.AddEntry(&i, sizeof(i));
  EXPECT_EQ(small.GetCapacity(), 9);
  EXPECT_EQ(IntAt(small, 6), 6);
}

TEST_F(EngListsTest, IndexedListOwnsCopiesAndRemovesInOrder) {
  EngIndexedList list;
  int values[3] = {10, 11, 12};
  for (int& v : values) list.AddEntry(&v, sizeof(v));
  values[0] = 99;  // the list keeps its own copy
  EXPECT_EQ(IntAt(list, 0), 10);
  // Removal closes the gap, so 12 moves from index 2 to index 1 and index 2 becomes invalid. The
  // log text shows the refused index and then the count.
  ASSERT_TRUE(list.RemoveEntry(1));
  EXPECT_EQ(list.GetNumEntries(), 2);
  EXPECT_EQ(IntAt(list, 0), 10);
  EXPECT_EQ(IntAt(list, 1), 12);
  EXPECT_FALSE(list.RemoveEntry(2));
  EXPECT_NE(LastLogLine().find("Bad num 2 (2)."), std::string::npos);
  // Index 0 is removed twice because the remaining entry shifts down to it.
  ASSERT_TRUE(list.RemoveEntry(0));
  ASSERT_TRUE(list.RemoveEntry(0));  // the only entry: the table goes
  EXPECT_EQ(list.GetNumEntries(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_FALSE(list.RemoveEntry(0));
  EXPECT_NE(LastLogLine().find("No list."), std::string::npos);

  eint index = -1;
  // Adding after the table was released must build a new one, and the new entry's 8 bytes must
  // read as zero.
  list.AddEmptyEntry(8);
  char zeros[8] = {};
  EXPECT_TRUE(list.DoesEntryDataExist(zeros, 8, &index));
  EXPECT_EQ(index, 0);
  char pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(list.OverwriteEntryData(0, pattern, 8));
  EXPECT_FALSE(list.DoesEntryDataExist(zeros, 8, &index));
  // The size has to match exactly; 7 bytes are refused although they would fit in 8.
  EXPECT_FALSE(list.OverwriteEntryData(0, pattern, 7));
  EXPECT_NE(LastLogLine().find("Size not ok"), std::string::npos);
  char out[8] = {};
  EXPECT_TRUE(list.CopyEntryData(0, 8, out));
  EXPECT_EQ(memcmp(out, pattern, 8), 0);
  EXPECT_FALSE(list.CopyEntryData(0, 4, out));  // never past a smaller destination
  EXPECT_FALSE(list.CopyEntryData(0, 8, nullptr));
  EXPECT_NE(LastLogLine().find("Bad parameters."), std::string::npos);
  EXPECT_EQ(list.GetEntryData(5, nullptr), nullptr);
  EXPECT_NE(LastLogLine().find("Entry does not exist (5, 1)"), std::string::npos);
}

TEST_F(EngListsTest, IndexedListPointersAndMixedOwnership) {
  EngIndexedList list;
  static int kept = 7;
  // AddEntryP takes the address of a pointer and stores the pointer itself, so the list later
  // returns &kept and not a copy.
  void* p = &kept;
  EXPECT_EQ(list.AddEntryP(&p, sizeof(kept)), 0);
  eint length = 0;
  EXPECT_EQ(list.GetEntryData(0, &length), &kept);
  EXPECT_EQ(length, static_cast<eint>(sizeof(kept)));
  EXPECT_FALSE(list.OverwriteEntryData(0, &kept, sizeof(kept)));
  EXPECT_NE(LastLogLine().find("Did not create the data memory 0"), std::string::npos);

  int owned = 1;
  list.AddEntry(&owned, sizeof(owned));
  // One entry is borrowed and one is owned, and single removal refuses such a mix, leaving both in
  // place. RemoveAllEntries below does accept it.
  EXPECT_FALSE(list.RemoveEntry(0));
  EXPECT_NE(LastLogLine().find("Not implemented for mixed type lists."), std::string::npos);
  EXPECT_EQ(list.GetNumEntries(), 2);

  EXPECT_EQ(list.AddEntryP(nullptr, 99), 2);  // a null address: no data, length 0
  EXPECT_EQ(list.GetEntryData(2, &length), nullptr);
  EXPECT_NE(LastLogLine().find("No data at index 2"), std::string::npos);

  // Unlike AddEntryP, AddEntry needs bytes to copy, so a null source or a zero size is refused
  // with -1.
  EXPECT_EQ(list.AddEntry(nullptr, 4), -1);
  EXPECT_NE(LastLogLine().find("Parameters not ok"), std::string::npos);
  EXPECT_EQ(list.AddEntry(&owned, 0), -1);
  EXPECT_NE(LastLogLine().find("Data size not ok"), std::string::npos);
  EXPECT_TRUE(list.RemoveAllEntries());
  EXPECT_EQ(kept, 7);  // unowned data is left alone
}

TEST_F(EngListsTest, IndexedListSorts) {
  EngIndexedList list;
  for (int v : {5, 1, 4, 2}) list.AddEntry(&v, sizeof(v));
  // The comparator receives pointers to the list's sort slots, not to the data, so each must go
  // through EngIndexedList_GetDataFromSortPointer. The subtraction cannot overflow with values
  // this small.
  list.Sort([](const void* a, const void* b) {
    int x = *static_cast<int*>(EngIndexedList_GetDataFromSortPointer(a, 1));
    int y = *static_cast<int*>(EngIndexedList_GetDataFromSortPointer(b, 1));
    return x - y;
  });
  EXPECT_EQ(IntAt(list, 0), 1);
  EXPECT_EQ(IntAt(list, 1), 2);
  EXPECT_EQ(IntAt(list, 3), 5);
  EXPECT_EQ(EngIndexedList_GetDataFromSortPointer(nullptr, 1), nullptr);
  EXPECT_NE(LastLogLine().find("No data"), std::string::npos);
}

TEST_F(EngListsTest, LinkedListIsAQueue) {
  EngLinkedList queue;
  // With a last argument of 0 the current position stays on the first element; the next test
  // passes 1, which moves it to each new element.
  for (int i = 0; i < 5; i++) ASSERT_EQ(queue.Add(&i, sizeof(i), 0), i);
  EXPECT_EQ(queue.GetCurrentIndex(), 0);
  EXPECT_TRUE(queue.IsListOk());
  for (int expected = 0; expected < 5; expected++) {
    EngLinkedListElement* front = queue.GetFirstElement();
    ASSERT_NE(front, nullptr);
    // Value and size are read before RemoveElement, since the element is no longer the list's
    // afterwards.
    EXPECT_EQ(*static_cast<int*>(front->data), expected);
    EXPECT_EQ(front->size, static_cast<eint>(sizeof(int)));
    ASSERT_TRUE(queue.RemoveElement(front));
    EXPECT_TRUE(queue.IsListOk());
  }
  EXPECT_EQ(queue.GetNumElements(), 0);
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.GetFirstElement(), nullptr);
  EXPECT_EQ(queue.GetCurrentElement(), nullptr);
  int again = 42;
  EXPECT_EQ(queue.Add(&again, sizeof(again), 0), 0);  // usable after emptying
  EXPECT_EQ(*static_cast<int*>(queue.GetElementData(0, static_cast<eint>(sizeof(int)))), 42);
}

TEST_F(EngListsTest, LinkedListCurrentPositionStaysOnTheList) {
  EngLinkedList list;
  for (int i = 0; i < 4; i++) list.Add(&i, sizeof(i), 1);
  EXPECT_EQ(list.GetCurrentIndex(), 3);
  // Trace of the values: 0 1 2 3 with 3 current; dropping 3 makes 2 current; dropping 0 leaves 1 2
  // with 2 still current but at index 1.
  ASSERT_TRUE(list.RemoveItemFromList(3));  // the current one: moves back
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  EXPECT_EQ(*static_cast<int*>(list.GetCurrentElement()->data), 2);
  ASSERT_TRUE(list.RemoveItemFromList(0));  // before it: same element, index moves back
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_EQ(*static_cast<int*>(list.GetCurrentElement()->data), 2);
  ASSERT_TRUE(list.SetCurrentPos(0));
  // With no element before it, the current position passes to the next one, so value 2 is now at
  // index 0.
  ASSERT_TRUE(list.RemoveItemFromList(0));  // the first and current
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  EXPECT_EQ(*static_cast<int*>(list.GetCurrentElement()->data), 2);
  EXPECT_TRUE(list.IsListOk());

  // A refused move keeps the list usable.
  EXPECT_FALSE(list.SetCurrentPos(5));
  // The max in the message is the element count, so the highest valid position here is 0.
  EXPECT_NE(LastLogLine().find("Bad pos [max = 1]"), std::string::npos);
  EXPECT_TRUE(list.IsListOk());
  EXPECT_EQ(list.GetNumElements(), 1);
  EXPECT_FALSE(list.RemoveItemFromList(1));
  EXPECT_NE(LastLogLine().find("Index not valid"), std::string::npos);
  EXPECT_EQ(list.GetElement(3), nullptr);
  EXPECT_NE(LastLogLine().find("Bad index 3 [max = 1]"), std::string::npos);
  // An element that was never added must be searched for and refused, not unlinked through its
  // null links.
  EngLinkedListElement stranger{};
  EXPECT_FALSE(list.RemoveElement(&stranger));
  EXPECT_NE(LastLogLine().find("Could not find element in list"), std::string::npos);
}

TEST_F(EngListsTest, LinkedListSizesAndData) {
  EngLinkedList list;
  // From here on the overloads without a size argument work with 8 bytes, and an explicit size has
  // to agree with it.
  list.SetElementConstantSize(8);
  char nine[9] = {};
  EXPECT_EQ(list.Add(nine, 9, 0), -1);
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( EngLinkedList::Add )    Data size is not constant data size (9 != 8)");
  char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(list.Add(eight), 0);
  EXPECT_EQ(list.AddEmpty(0), 1);
  char out[8] = {};
  EXPECT_TRUE(list.CopyElementData(0, out));
  EXPECT_EQ(memcmp(out, eight, 8), 0);
  EXPECT_FALSE(list.CopyElementData(0, 4, out));
  EXPECT_NE(LastLogLine().find("Data size not ok"), std::string::npos);
  eint index = -1;
  EXPECT_TRUE(list.DoesEntryDataExist(eight, &index));
  EXPECT_EQ(index, 0);
  // Both elements now hold the same bytes, and the search still reports the lower index.
  EXPECT_TRUE(list.OverwriteData(1, eight));
  EXPECT_TRUE(list.DoesEntryDataExist(eight, 8, &index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.GetElementData(1, 4), nullptr);
  EXPECT_NE(LastLogLine().find("Data size of element 1 is not 4"), std::string::npos);

  // Unowned data is overwritten in place and not released by the list.
  char outside[8] = {};
  void* p = outside;
  EXPECT_EQ(list.AddP(&p), 2);
  EXPECT_TRUE(list.OverwriteData(2, eight));
  EXPECT_EQ(memcmp(outside, eight, 8), 0);
  EXPECT_EQ(list.AddP(nullptr, 0, 0), 3);  // a null address: no data
  // The -1 shows that the size is written as 0 even when there is no data to return.
  eint size = -1;
  EXPECT_EQ(list.GetElementData(3, &size), nullptr);
  EXPECT_EQ(size, 0);
  // The caller's signature is cut down to its qualified name for the log: return type and
  // parentheses are dropped.
  EXPECT_FALSE(list.CheckSize(0, "void Caller::Go()"));
  EXPECT_EQ(LastLogLine(), " <ERROR>  ( Caller::Go )    Invalid data size 0");
  // An invalid size is logged, yet it also lifts the fixed-size rule, so 9 bytes are accepted
  // next.
  list.SetElementConstantSize(-1);
  EXPECT_NE(LastLogLine().find("Invalid constant data size"), std::string::npos);
  EXPECT_EQ(list.Add(nine, 9, 0), 4);  // the rule is gone
  // The array outside lives on the stack, so releasing it with the list's own blocks would be an
  // invalid free.
  list.ReleaseAll();
  EXPECT_EQ(list.GetNumElements(), 0);
  EXPECT_EQ(memcmp(outside, eight, 8), 0);
}
