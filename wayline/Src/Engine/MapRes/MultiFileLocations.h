// CMultiFileLocations: the location sections of the region files of one
// map, ordered by distance from a reference position; search selects one as
// the current location and the map database reads its sections.
#pragma once
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Platform/stl/deque.h"

class CMapDB;

class CMultiFileLocations : public IMultiFileLocations {
 public:
  enum : uint32 { kHeaderValues = 17, kMaxCountryList = 60 };
  struct TRecord : public TSections {
    uint32 values[8] = {};  // h5, h6, h7, h12, h11, h8, h9, h10
    int32 distance = -1;    // of the box centre from the reference, -1 unsorted
    recti box;              // h13..h16
  };

  explicit CMultiFileLocations(CMapDB* owner) : m_pOwner(owner) {}
  bool IsAvailable() override;
  bool Build(uint32 country, const vec2i& reference) override;
  uint32 GetCount() const override { return m_records.size(); }
  bool HasOpenRange() const override;
  bool Select(int32 index) override;
  void Clear() override;
  int32 GetReferencePosition(bool mapView, vec2i& position) override;
  bool GetCountryCode(uint8 country, tq7PWString& code) override;
  int32 GetCountryNumber(const tq7PWString& code) override;
  uint32 GetStringBase() override;
  const TSections& GetSections(int32 index) override;
  bool IsInsideLocationsArea(const recti& rect) override;
  uint32 GetValueA() override;
  uint32 GetValueB() override;
  uint32 GetMaxLinkRecordSize() override;
  bool IsNearLocation(uint32 index, const vec2i& point, int32 distance) override;
  bool GetGroupBounds(int32 index, uint32 bounds[8]) override;
  bool GetLocationBox(int32 index, recti& box) override;
  // Ten bytes a shape point, sixteen and six a lane pattern of each kind, and 20.
  uint32 GetLocationBufferEstimate() override;

  int32 GetCurrent() const { return m_current; }
  const TRecord* GetRecord(uint32 index) const { return index < m_records.size() ? &m_records[index] : nullptr; }
  // The current record's sections, the default record's when none is current.
  const TSections& Current() const;

 private:
  CMapDB* m_pOwner;
  tq7std::deque<TRecord> m_records;
  int32 m_current = -1;
  TRecord m_default;
};
