#include "Engine/ApiImpl/LaneDetails.h"

void CLaneItem::Empty() {
  m_directions.Clear();
  m_types.clear();
  m_nMarking = 0;
}

void CLaneItem::Assign(const tq7Api::ILaneItem& src) {
  if (&src == this) return;
  Empty();
  // (GetDirections is not const in the interface: the source list is only read.)
  tq7Api::IList<tq7Api::ILaneDirection>& from = const_cast<tq7Api::ILaneItem&>(src).GetDirections();
  m_directions.Clear();
  for (int i = 0; i < from.Count(); ++i) {
    const tq7Api::ILaneDirection* d = static_cast<const tq7Api::IList<tq7Api::ILaneDirection>&>(from).GetAt(i);
    if (!d) continue;
    if (m_directions.Add(*d) != 0) break;
  }
  for (int i = 0; i < src.GetTypeCount(); ++i) m_types.push_back(src.GetType(i));
  m_nMarking = src.GetMarking();
}

void CLaneItem::SetFromRecord(const CLaneItemRecord& record) {
  Empty();
  for (uint32 i = 0; i < record.m_arrDirections.size(); ++i) {
    const CLaneDirectionRecord& d = record.m_arrDirections[i];
    m_directions.Add(CLaneDirection(d.m_eType, d.m_bFollowed));  // a failed add: on with the next
  }
  for (uint32 i = 0; i < record.m_arrAttributes.size(); ++i) m_types.push_back(TType(record.m_arrAttributes[i]));
  m_nMarking = record.m_nKind;
}

void CLaneDetails::Assign(const tq7Api::ILaneDetails& src) {
  if (&src == this) return;
  m_lanes.Clear();
  const tq7Api::IList<tq7Api::ILaneItem>& from = const_cast<tq7Api::ILaneDetails&>(src).GetLanes();
  for (int i = 0; i < from.Count(); ++i) {
    const tq7Api::ILaneItem* lane = from.GetAt(i);
    if (!lane) continue;
    if (m_lanes.Add(*lane) != 0) break;
  }
}

void CLaneDetails::SetFromRecord(const CLaneDetailsRecord& record) {
  m_lanes.Clear();
  m_nMarkingSide = record.m_nTrafficSide;
  for (uint32 i = 0; i < record.m_arrItems.size(); ++i) {
    CLaneItem lane;
    lane.SetFromRecord(record.m_arrItems[i]);
    m_lanes.Add(lane);
  }
}
