// The lists of the public interface: every list handed out or taken in is an
// IList of one element interface. Items are copied in (Add, Insert, Assign)
// and out (CopyAt); GetAt hands out the list's own item.
#pragma once

namespace tq7Api {

template <typename I>
class IList {
 public:
  virtual ~IList() {}                                    // 0, 1
  // Replaces the contents by copies of the other list's items.
  virtual int Assign(const IList<I>& other) = 0;         // 2
  virtual int Count() const = 0;                         // 3
  // The item itself (not a copy); null out of range.
  virtual const I* GetAt(int index) const = 0;           // 4
  virtual I* GetAt(int index) = 0;                       // 5
  // Copies one item into the caller's object.
  virtual int CopyAt(I& out, int index) = 0;             // 6
  virtual void Clear() = 0;                              // 7
  virtual int Remove(int index) = 0;                     // 8
  // Appends a copy.
  virtual int Add(const I& item) = 0;                    // 9
  // Appends a new default item for the caller to fill.
  virtual I* AddNew() = 0;                               // 10
  // Inserts a copy before index (index == Count() appends).
  virtual int Insert(const I& item, int index) = 0;      // 11
  // Destroys the list object.
  virtual void Release() = 0;                            // 12

  // Helper over the slots.
  unsigned GetCount() const { return unsigned(Count()); }
};

}  // namespace tq7Api
