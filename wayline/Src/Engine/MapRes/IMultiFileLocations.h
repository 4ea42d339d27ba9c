// IMultiFileLocations: the search locations of a map that address search
// walks, one per region file with location data, of which one is current.
// Operations without a body here answer as a map without locations.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class IMultiFileLocations {
 public:
  // One (offset, size) pair per section; all bits set when absent.
  struct TSections {
    uint32 regionIndex = 0xFFFFFFFFu, base = 0xFFFFFFFFu, size = 0xFFFFFFFFu;
    uint32 countries[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};  // country list
    uint32 sectionB[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // kind 9
    uint32 sectionC[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // kind 10
    uint32 sectionD[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // kind 8
    uint32 sectionE[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // kind 23
    uint32 strings[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};    // kind 25
  };

  virtual ~IMultiFileLocations() {}
  virtual bool IsAvailable() { return false; }
  virtual bool Build(uint32, const vec2i&) { return false; }
  virtual uint32 GetCount() const { return 0; }
  virtual bool HasOpenRange() const { return false; }
  virtual bool Select(int32) { return false; }
  virtual void Clear() {}
  virtual int32 GetReferencePosition(bool, vec2i& position) {
    position = vec2i(0x7FFFFFFF, 0x7FFFFFFF);
    return 0x7FFFFFFF;
  }
  virtual bool GetCountryCode(uint8, tq7PWString&) { return false; }
  // Index of an ISO 3166 alpha-3 code in the country table, -1.
  virtual int32 GetCountryNumber(const tq7PWString&) { return -1; }
  virtual uint32 GetStringBase() { return 0; }
  virtual const TSections& GetSections(int32) = 0;
  virtual bool IsInsideLocationsArea(const recti&) { return false; }
  virtual uint32 GetValueA() { return 0; }
  virtual uint32 GetValueB() { return 0; }
  virtual uint32 GetMaxLinkRecordSize() { return 0; }
  virtual bool IsNearLocation(uint32, const vec2i&, int32) { return false; }
  // The location groups' bounds of location i (-1: the current one): the
  // header values h5, h6, h7, h12, h11, h8, h9, h10, so that the keyword
  // search's groups 1, 2, 3, 8, 6, 4, 7 and 5 end at bounds 0..7 (in
  // number order the groups run 1, 2, 3, 4, 7, 5, 6, 8, 9); false without
  // such a location.
  virtual bool GetGroupBounds(int32, uint32[8]) { return false; }
  // The bounding rectangle (h13..h16) of location i (-1: the current one).
  virtual bool GetLocationBox(int32, recti&) { return false; }
  // The location buffer a search needs, in bytes.
  virtual uint32 GetLocationBufferEstimate() { return 0; }
};
