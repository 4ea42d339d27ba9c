// CLanePatterns: the three lane pattern tables of a map (lanes, directions,
// connections), addressed by 1-based indexes.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CMapBaseValues;

class CLanePatterns : public tq7Alloc {
 public:
  // The table maxima come from the map's base values.
  explicit CLanePatterns(const CMapBaseValues* mbv) : m_pMBV(mbv) {}
  ~CLanePatterns();
  CLanePatterns(const CLanePatterns&) = delete;
  CLanePatterns& operator=(const CLanePatterns&) = delete;

  bool Load(const uint8* block, uint32 length);
  uint16 GetLanePattern(uint32 k, const uint8*& pattern) const;
  uint16 GetLaneFigPattern(uint32 k, const uint16*& pattern) const;
  uint16 GetLaneConPattern(uint32 k, const uint16*& pattern) const;

 private:
  void Free();
  bool Find(int table, uint32 k, uint32 maximum, const wchar* assertion, uint32& start, uint16& length) const;
  const CMapBaseValues* m_pMBV;
  uint8* m_pBuffer = nullptr;
  uint32* m_pIndex[3] = {};
  uint32 m_count[3] = {};
};
