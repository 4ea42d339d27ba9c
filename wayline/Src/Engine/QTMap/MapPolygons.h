// CMapPolygons: the outlines of the countries a map covers, at two levels of
// detail, as the versioned map information record carries them.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class CTQ7MapInfo;

enum { KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS = 2 };

class CMapPolygons : public tq7Alloc {
 public:
  struct TRing {
    tq7std::vector<vec2i> points;
  };
  struct TCountry {
    uint8 country = 0;
    uint8 flag = 0;
    tq7std::vector<TRing> rings[KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS];
  };

  explicit CMapPolygons(uint32 countries);
  // Decodes every country from position (buffer holds size bytes); consumed
  // receives the bytes used. False when the data end early, a count does not
  // fit the bytes left or an allocation fails.
  bool Load(CTQ7MapInfo* info, const uint8* buffer, uint32 size, uint32 position, uint32* consumed);

  uint16 GetCountryCount() const { return m_count; }
  uint8 GetCountry(uint32 index) const;
  uint8 GetFlag(uint32 index) const;
  uint32 GetRingCount(uint32 index, uint32 level) const;
  uint32 GetTotalRings(uint32 level) const;
  uint32 GetPointCount(uint32 index, uint32 level, uint32 ring) const;
  // Copies the ring's points into dest (room for GetPointCount points);
  // the number copied.
  uint32 GetPoints(uint32 index, uint32 level, uint32 ring, vec2i* dest) const;

 private:
  const tq7std::vector<TRing>* Rings(uint32 index, uint32 level) const;
  uint16 m_count = 0;
  tq7std::vector<TCountry> m_countries;
};
