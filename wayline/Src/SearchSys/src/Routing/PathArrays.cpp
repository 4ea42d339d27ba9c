/*
 * Adds up the bytes a path segment holds: the object, its strings by capacity, and its road info
 * records with the capacity of their texts.
 */
#include "SearchSys/inc/Routing/PathArrays.h"

uint32 TPathSegmentData::GetMemoryFootprint() const {
  uint32 bytes = uint32(sizeof(*this)) + m_wszName.GetCapacityBytes() + m_wszRoad.GetCapacityBytes() +
                 m_wszRoadVoice.GetCapacityBytes() + m_wszSign.GetCapacityBytes() +
                 m_wszSignVoice.GetCapacityBytes();
  for (uint32 i = 0; i < m_arrRoadInfo.size(); ++i)
    bytes += uint32(sizeof(CRoadInfoRecord)) + m_arrRoadInfo[i].m_wszText.GetCapacityBytes();
  return bytes;
}
