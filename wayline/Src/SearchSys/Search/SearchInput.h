// TSearchInput: the input record of one search. The search objects fill
// one before a search starts, the online search sends it, and the location
// engine builds its own for the offline keyword search, whose query model
// reads it.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CAtomicSearchObj;

// One link of the corridor of a search along a route, copied from the
// route's path-link record.
struct TSearchLinkRecord {
  int32 wordA = 0;           // link word A
  int32 wordB = 0;           // link word B
  uint8 linkClass = 0;       // the path link's 4-bit class
  uint8 detailIndex = 255;   // index of the link's detail record, 255 = none
  int32 packedValue = 0;     // bit 0 the direction, above it the signed value * 2

  // Packs the path link's direction flag and its signed 16-bit value.
  static int32 Pack(bool direction, int16 value) {
    return int32(uint32(int32(value)) << 1) | (direction ? 1 : 0);
  }
  bool Direction() const { return (packedValue & 1) != 0; }
  int16 Value() const { return int16(packedValue >> 1); }
};

// The detail record of a route link (six words filled by the route).
struct TSearchGeometryRecord {
  int32 values[6] = {0, 0, 0, 0, 0, 0};
};

struct TSearchInput {
  enum : int32 { kNotGiven = 0x7FFFFFFF };
  enum : uint32 { kTextAMax = 128, kTextBMax = 512 };
  // The thirteen address-step words, in the order of a country record's
  // address block.
  enum TAddressWord {
    eCountryCode = 0,
    eAreaCode = 1,
    eCountryValue = 2,
    eParentValue = 3,
    eLevel = 4,
    eStepMarker = 5,
    eLocationCode = 6,
    eRecordWords = 7,
    eAddressWords = 13
  };
  // Dataset flags.
  enum : uint32 { kMapAddresses = 1, kMapPois = 2, kWorldCities = 4, kContacts = 8, kAdminAreas = 32 };

  int32 state = 0;      // 1 once the search object filled the record
  int32 type = 0;       // 0 free text, 1 near, 2 along a route, 5 reverse, 6 guided, 7 detail level
  uint8 option = 0;     // bits 4-7 of the caller's type before an offline keyword search
  uint16 scenario = 3;  // scenario bits of the search
  tq7PWString query;
  vec2i position{kNotGiven, kNotGiven};
  vec2i reservedPair{0, 0};   // the offline search's reference position (map units)
  vec2i savedPosition{0, 0};  // the reference position while a country's centre stands in
  tq7std::vector<TSearchLinkRecord> routeLinks;
  tq7std::vector<TSearchGeometryRecord> linkDetails;
  int32 lastLinkIndex = -1;
  int32 startArgument = -1;
  int32 datasetLimit = kNotGiven;
  recti areaBox;  // one corner's longitude and latitude, then the other's (1e-5 degree)
  uint32 datasetFlags = 255;
  int32 linkMarker = 0;
  int32 reverseOptions = 1;
  tq7PWString textA;  // at most kTextAMax characters
  tq7PWString textB;  // at most kTextBMax characters
  int32 addressStep[eAddressWords] = {0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0};
  const uint8* poiCategories = nullptr;  // bit n = category n allowed; null = all
  uint8 options = 0;
  uint16 maxResults = 15;
  TLanguageCode languageA, languageB;
  CAtomicSearchObj* owner = nullptr;
  int32 mapId = kNotGiven;
  int32 mapFileNumber = kNotGiven;
  int32 offlineMapId = kNotGiven;

  // The category bitmap the online search sends: bit k stands for the
  // point-of-interest code 256 + k.
  enum : uint32 { kCategoryBytes = 11, kFirstCategory = 256, kLastCategory = 343 };
  // Sets the bit of a code in bitmap (kCategoryBytes bytes); false for a
  // code outside kFirstCategory to kLastCategory.
  static bool SetCategory(uint8* bitmap, uint32 code) {
    if (code < kFirstCategory || code > kLastCategory) return false;
    uint32 k = code - kFirstCategory;
    bitmap[k / 8] = uint8(bitmap[k / 8] | (1u << (k % 8)));
    return true;
  }
  // A three-letter code packed one character a byte, first character lowest.
  static int32 PackIso3(const char* code) {
    uint32 v = 0;
    for (uint32 i = 0; i < 3 && code[i]; ++i) v |= uint32(uint8(code[i])) << (8 * i);
    return int32(v);
  }
};
