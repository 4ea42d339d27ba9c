// The lane objects of the public interface: filled from the route's lane
// records and read back by the lane picture. They hold data only.
//
// Record mapping: a direction's arrow kind is CLaneDirectionRecord::m_eType,
// its highlight m_bFollowed; a lane's marking is CLaneItemRecord::m_nKind,
// its types m_arrAttributes; the marking side is
// CLaneDetailsRecord::m_nTrafficSide.
#pragma once
#include <LaneApi.h>

#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class CLaneDirection : public tq7Api::ILaneDirection, public tq7Alloc {
 public:
  CLaneDirection() {}
  CLaneDirection(int32 direction, bool highlighted) : m_nDirection(direction), m_bHighlighted(highlighted) {}
  void Assign(const tq7Api::ILaneDirection& src) override {
    m_nDirection = src.GetDirection();
    m_bHighlighted = src.IsHighlighted();
  }
  int GetDirection() const override { return m_nDirection; }
  bool IsHighlighted() const override { return m_bHighlighted; }

 private:
  int32 m_nDirection = 0;
  bool m_bHighlighted = false;
};

class CLaneItem : public tq7Api::ILaneItem, public tq7Alloc {
 public:
  typedef tq7ApiImpl::CListImpl<tq7Api::ILaneDirection, CLaneDirection> TDirections;
  CLaneItem() {}
  CLaneItem(const CLaneItem& other) : tq7Api::ILaneItem(), tq7Alloc() { Assign(other); }
  CLaneItem& operator=(const CLaneItem& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  void Assign(const tq7Api::ILaneItem& src) override;
  tq7Api::IList<tq7Api::ILaneDirection>& GetDirections() override { return m_directions; }
  const tq7Api::IList<tq7Api::ILaneDirection>& GetDirections() const { return m_directions; }
  int GetMarking() const override { return m_nMarking; }
  int GetTypeCount() const override { return int(m_types.size()); }
  TType GetType(int index) const override {
    return index < 0 || index >= GetTypeCount() ? eLaneTypeNone : m_types[uint32(index)];
  }
  // Replaces the content from a route record.
  void SetFromRecord(const CLaneItemRecord& record);

 private:
  void Empty();

  TDirections m_directions;
  int32 m_nMarking = 0;
  tq7std::vector<TType> m_types;
};

class CLaneDetails : public tq7Api::ILaneDetails {
 public:
  typedef tq7ApiImpl::CListImpl<tq7Api::ILaneItem, CLaneItem> TLanes;
  CLaneDetails() {}
  CLaneDetails(const CLaneDetails& other) : tq7Api::ILaneDetails(), m_nMarkingSide(other.m_nMarkingSide) {
    Assign(other);
  }
  CLaneDetails& operator=(const CLaneDetails& other) {
    if (this != &other) {
      Assign(other);
      m_nMarkingSide = other.m_nMarkingSide;
    }
    return *this;
  }

  void Assign(const tq7Api::ILaneDetails& src) override;
  tq7Api::IList<tq7Api::ILaneItem>& GetLanes() override { return m_lanes; }
  const tq7Api::IList<tq7Api::ILaneItem>& GetLanes() const { return m_lanes; }
  int GetMarkingSide() const override { return m_nMarkingSide; }
  // Replaces the content (lanes and marking side) from a route record.
  void SetFromRecord(const CLaneDetailsRecord& record);
  // Removes all lanes; the marking side stays.
  void Clear() { m_lanes.Clear(); }

 private:
  TLanes m_lanes;
  int32 m_nMarkingSide = 0;
};
