// The link-info hash table and the priority queues of the bidirectional
// link search. Both live in the search's work buffer and never allocate.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

enum : uint32 {
  kMAX_PQ_ELEMENTS = 5000,
  kLINK_PRIORITY_MASK = 0x1FFFFFFF,
  kLINK_CLOSED = 0x80000000u,
  kLINK_FROM_START = 0x40000000u,
  kLINK_SECOND_ENTRY = 0x20000000u,
};

// One slot of the table: a link reached by one side of the search.
struct TLinkInfo {
  int64 nIndex = TQ7INT64_MAX;  // key; TQ7INT64_MAX: empty
  int64 nParent = TQ7INT64_MAX;  // seek position of the link this one was reached from
  uint32 dwWord = 0;             // closed, from-start, second entry, priority

  uint32 Priority() const { return dwWord & kLINK_PRIORITY_MASK; }
  bool IsClosed() const { return (dwWord & kLINK_CLOSED) != 0; }
  bool IsFromStart() const { return (dwWord & kLINK_FROM_START) != 0; }
  bool IsSecondEntry() const { return (dwWord & kLINK_SECOND_ENTRY) != 0; }
  void SetPriority(uint32 p) { dwWord = (dwWord & ~uint32(kLINK_PRIORITY_MASK)) | (p & kLINK_PRIORITY_MASK); }
};

// One queue element: a link waiting to be expanded.
struct TPqElementLink {
  int64 nKey = 0;
  int64 nSeekPosition = 0;
  int64 nUFLink = TQ7INT64_MAX;
  int32 nPriority = 0;
  float fCostFactor = 0.0f;
  uint8 uiLayer = 0;
  // The priority of the link it was reached from (with the waypoint's share
  // for a seeded link): the priority less this link's own cost and turn.
  int32 nReach = 0;
};

template <class T>
class CHashTable : public tq7Alloc {
 public:
  virtual ~CHashTable() {}
  virtual void SetCapacity(uint32 capacity) { m_nCapacity = capacity; }
  virtual void SetSlots(T* slots) {
    m_pSlots = slots;
    m_nCount = 0;
  }
  virtual T* GetSlots() { return m_pSlots; }
  virtual int32 Query() { return 0; }
  uint32 GetCount() const { return m_nCount; }
  uint32 GetCapacity() const { return m_nCapacity; }

 protected:
  uint32 m_nCount = 0;
  uint32 m_nCapacity = 0;
  T* m_pSlots = nullptr;
};

class CRoutingHashTable : public CHashTable<TLinkInfo> {
 public:
  // Low half of the 64-bit FNV-1 hash of the key's little-endian bytes.
  static uint32 Hash(int64 key);
  // The largest prime not above n (0 below 2).
  static uint32 CapacityFor(uint32 n);
  // Sets every slot of count slots empty.
  static void Clear(TLinkInfo* slots, uint32 count);
  // The key's slot; without insert the empty slot where the probe stopped;
  // with insert the key is stored there unless the table is full (null).
  TLinkInfo* Lookup(int64 key, bool insert);
  // Keeps the indexes of the slots that insertions fill in list (room
  // entries, none when null), so that EmptyFilled empties only those.
  void TrackFilled(uint32* list, uint32 room) {
    m_pFilled = list;
    m_nFilledRoom = list ? room : 0;
    m_nFilled = 0;
    m_bFilledLost = false;
  }
  // Every slot holding a key empty again and the count 0: the slots in the
  // list, or all of them once more were filled than it has room for.
  void EmptyFilled();
  // True when EmptyFilled would have to empty every slot.
  bool FilledLost() const { return m_bFilledLost || !m_pFilled; }

 private:
  uint32* m_pFilled = nullptr;
  uint32 m_nFilledRoom = 0;
  uint32 m_nFilled = 0;
  bool m_bFilledLost = false;
  void PrepareDivisors();
  // Reciprocals of the capacity and of the capacity less 2 for the probe's
  // remainders, made for m_nDivisorsFor.
  uint64 m_nInvCapacity = 0;
  uint64 m_nInvStepBase = 0;
  uint32 m_nDivisorsFor = 0;
};

// The unordered queue of one side: linear search, ties to the lower index.
// The storage given to Bind holds kMAX_PQ_ELEMENTS elements; the queue lays
// their fields out as parallel arrays inside it, so that the scans for the
// smallest priority and for a key read only those fields.
class CLinkPQ {
 public:
  enum TPushResult { ePushAppended, ePushLowered, ePushUnchanged, ePushFull };
  void Bind(TPqElementLink* elements);
  // Empties the queue, keeping its storage.
  void Clear() { m_nLast = -1; }
  // Appends, or lowers the priority of the queued element with the key.
  TPushResult Push(const TPqElementLink& element);
  // Appends an element whose key the caller knows is not queued.
  TPushResult Append(const TPqElementLink& element);
  bool PopMin(TPqElementLink& out);
  int32 Find(int64 key) const;
  TPqElementLink At(int32 i) const;
  int32 PriorityAt(int32 i) const { return m_pPriority[i]; }
  // The smallest reach priority queued (the queue must not be empty).
  int32 LeastReach() const;
  int32 GetLast() const { return m_nLast; }
  bool IsEmpty() const { return m_nLast < 0; }

 private:
  int64* m_pKey = nullptr;
  int64* m_pSeek = nullptr;
  int64* m_pUFLink = nullptr;
  int32* m_pPriority = nullptr;
  int32* m_pReach = nullptr;
  float* m_pFactor = nullptr;
  uint8* m_pLayer = nullptr;
  int32 m_nLast = -1;
};
