// Location search results: the located places and administrative areas of
// one search, read through two movable item views, with the removal of
// adjacent duplicates.
#pragma once
#include <utility>

#include "Engine/MapRes/AdminData.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/deque.h"

class CLocationEngine;

// One located place. The words keep the device's record order: values are
// x, y (map units), reference, link index (for places: two int16 entrance
// offsets), tile id; order is the distance; value1 the side; value2 the
// flags, type, category and sub-type bytes; value3 the link percent and the
// group; value4 the extra byte.
struct TLocationData {
  enum : uint8 { kTypePlace = 11, kTypePlace2 = 12, kTypeFound = 14, kTypeStreet = 255 };
  int32 values[5] = {0, 0, 0, 0, 0};
  tq7PWString name;
  int32 order = 0;  // the smaller wins
  int32 value1 = 0;
  // The low byte is the keep flag: the item's contents are not replaced.
  uint32 value2 = 0;
  uint16 value3 = 0;
  uint8 value4 = 0;

  bool Keep() const { return (value2 & 0xFF) != 0; }

  // The record of a location search before its fields are filled: no
  // position, no link or tile, no distance, side 0, flags 0 and the bytes 255.
  static TLocationData Blank();

  int32 X() const { return values[0]; }
  int32 Y() const { return values[1]; }
  int32 LinkIndex() const { return values[3]; }
  int32 TileId() const { return values[4]; }
  int32 Distance() const { return order; }
  uint8 Flags() const { return uint8(value2); }
  uint8 Type() const { return uint8(value2 >> 8); }
  uint8 Category() const { return uint8(value2 >> 16); }
  uint8 SubType() const { return uint8(value2 >> 24); }
  uint8 LinkPercent() const { return uint8(value3); }
  uint8 Group() const { return uint8(value3 >> 8); }
  uint8 Extra() const { return value4; }
  void SetPosition(int32 x, int32 y) {
    values[0] = x;
    values[1] = y;
  }
  void SetByte(uint32 shift, uint8 v) { value2 = (value2 & ~(0xFFu << shift)) | uint32(v) << shift; }
  void SetType(uint8 v) { SetByte(8, v); }
  void SetCategory(uint8 v) { SetByte(16, v); }
  void SetSubType(uint8 v) { SetByte(24, v); }
  void SetLinkPercent(uint8 v) { value3 = uint16((value3 & 0xFF00) | v); }
  void SetGroup(uint8 v) { value3 = uint16((value3 & 0x00FF) | v << 8); }
};

// Two records exchanged field by field, their names by their blocks: the
// results' sort moves records without copying their names.
inline void swap(TLocationData& a, TLocationData& b) {
  if (!a.name.SwapBlocks(b.name)) {
    const TLocationData t = a;
    a = b;
    b = t;
    return;
  }
  for (uint32 i = 0; i < 5; ++i) std::swap(a.values[i], b.values[i]);
  std::swap(a.order, b.order);
  std::swap(a.value1, b.value1);
  std::swap(a.value2, b.value2);
  std::swap(a.value3, b.value3);
  std::swap(a.value4, b.value4);
}

class CSearchResults : public tq7Alloc {
 public:
  // The view of one place; GetPOIItem moves it.
  class ItemPOI {
   public:
    // The display position: streets (type 255 with a link) through the
    // engine's street position, everything else (x, 0, y) and true.
    bool GetPosition(vec3& out) const;
    // Places with a non-zero entrance: (x + dx, 0, y + dy) and true.
    bool GetEntrancePosition(vec3& out) const;
    uint8 GetType() const { return m_pItem->Type(); }
    uint8 GetCategory() const { return m_pItem->Category(); }
    int32 GetId() const { return m_pItem->LinkIndex(); }
    bool IsAddressType() const { return GetType() == TLocationData::kTypeStreet || GetType() == TLocationData::kTypeFound; }
    const tq7PWString& GetName() const { return m_pItem->name; }
    int32 GetDistance() const { return m_pItem->Distance(); }
    int32 GetLinkIndex() const { return m_pItem->LinkIndex(); }
    int32 GetTileId() const { return m_pItem->TileId(); }
    uint8 GetSubType() const { return m_pItem->SubType(); }
    void SetGroup(uint8 group) { m_pItem->SetGroup(group); }
    uint8 GetGroup() const { return m_pItem->Group(); }
    int32 GetSide() const { return m_pItem->value1; }
    uint8 GetExtra() const { return m_pItem->Extra(); }
    uint8 GetPlainPosition() const { return m_plainPosition; }
    void SetPlainPosition(uint8 on) { m_plainPosition = on; }

   private:
    friend class CSearchResults;
    TLocationData* m_pItem = nullptr;
    CLocationEngine* m_pEngine = nullptr;
    uint8 m_plainPosition = 0;
  };
  // The view of one administrative area.
  class ItemAdmin {
   public:
    uint8 GetLevel() const { return uint8(m_pItem->level & 7); }
    const TAdminData& GetRecord() const { return *m_pItem; }

   private:
    friend class CSearchResults;
    TAdminData* m_pItem = nullptr;
    CLocationEngine* m_pEngine = nullptr;
  };

  explicit CSearchResults(CLocationEngine* engine = nullptr) {
    m_poiView.m_pEngine = engine;
    m_adminView.m_pEngine = engine;
  }

  // Reduces every run of adjacent items of equal name to its first item,
  // which takes over the fields of the run's item of smallest order value
  // unless its keep flag is set. The list is sorted by the caller.
  void RemoveDuplicates();

  // Both lists emptied, not complete.
  int32 Clear() {
    results.clear();
    admins.clear();
    complete = false;
    m_poiView.m_pItem = nullptr;
    m_adminView.m_pItem = nullptr;
    return 0;
  }
  void ClearPOIs() {
    results.clear();
    m_poiView.m_pItem = nullptr;
  }
  uint32 GetPOICount() const { return results.size(); }
  uint32 GetAdminCount() const { return admins.size(); }
  // The view pointed at record index; null for an index outside the list.
  ItemPOI* GetPOIItem(int32 index);
  ItemAdmin* GetAdminItem(int32 index);
  uint8 GetPlainPosition() const { return m_poiView.m_plainPosition; }
  void SetPlainPosition(uint8 on) { m_poiView.m_plainPosition = on; }

  // Copies item into a new slot at the front or the back; false (logged)
  // when the list cannot grow.
  bool AddItem(const TLocationData& item, bool front);
  // The same for a record the caller gives up: the new slot takes its
  // fields and its name's block (nothing copied); item is left an empty
  // record.
  bool AddItem(TLocationData&& item, bool front);
  // By group, then by distance (signed), both ascending.
  void SortPOIs();
  void TruncatePOIs(uint32 maximum);
  void RemovePOI(uint32 position);

  tq7std::deque<TLocationData> results;
  tq7std::deque<TAdminData> admins;
  // Set once a search (or an online reply) delivered its whole list.
  bool complete = false;

 private:
  ItemPOI m_poiView;
  ItemAdmin m_adminView;
};
