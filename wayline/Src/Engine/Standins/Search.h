// The search tree's side of an online search until the search objects are
// built: the record a search object fills for the online service and the
// two calls through which it receives the reply.
#pragma once
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// A search object of the search tree, as the online search sees it.
class CAtomicSearchObj {
 public:
  virtual ~CAtomicSearchObj() {}
  // A block of the reply; (null, 0) marks its end. True when accepted. May
  // be called on an HTTP worker thread.
  virtual bool OnOnlineData(const uint8* data, uint32 size) = 0;
  // Drops the partial results and keeps the failure code.
  virtual void SetOnlineError(int32 code) = 0;
};

// One link of a search along a route (16 bytes on the device).
struct TSearchLinkRecord {
  uint32 id = 0;
  uint32 value = 0;
  uint8 kind = 0;        // offset 8
  uint8 extra = 255;     // offset 9, 255 = none
  uint16 value16 = 0;    // offset 12
};

// One geometry record of a search along a route.
struct TSearchGeometryRecord {
  int32 values[6] = {0, 0, 0, 0, 0, 0};
};

// What a search object asks the online search service.
struct TSearchInput {
  uint32 typeWord = 0;  // bits 0-3 the search type
  uint16 detailBit = 0;
  tq7PWString text;
  int32 x = 0, y = 0;
  tq7std::vector<TSearchLinkRecord> links;
  tq7std::vector<TSearchGeometryRecord> geometry;
  uint32 preferences = 0;
  uint8 searchFlags = 0;
  uint32 type5Options = 0;
  int32 parentIds[5] = {0, 0, 0, 0, 0};
  const uint8* categories = nullptr;  // 11 bytes: bit k = category 256 + k
  uint8 optionBits = 0x22;
  uint16 preferences16 = 0;
  TLanguageCode interfaceLanguage;
  TLanguageCode textLanguage;
  CAtomicSearchObj* owner = nullptr;
  uint32 mapId = 0;
  uint32 mapFileNumber = 0xFFFFFFFFu;

  enum : uint32 { kCategoryBytes = 11, kFirstCategory = 256, kLastCategory = 343 };
  // Sets the bit of a point-of-interest category in bitmap (11 bytes);
  // false for a code outside 256 to 343.
  static bool SetCategory(uint8* bitmap, uint32 code) {
    if (code < kFirstCategory || code > kLastCategory) return false;
    uint32 k = code - kFirstCategory;
    bitmap[k / 8] = uint8(bitmap[k / 8] | (1u << (k % 8)));
    return true;
  }
};
