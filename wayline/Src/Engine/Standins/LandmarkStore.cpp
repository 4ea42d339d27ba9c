#include "Engine/Standins/LandmarkStore.h"

#include "Platform/DString.h"

namespace {

// Every character a store name may not hold.
struct TForbidden {
  wchar set[31 + 9 + 33 + 1];
  constexpr TForbidden() : set{} {
    uint32 n = 0;
    for (uint32 c = 0x01; c <= 0x1F; ++c) set[n++] = wchar(c);
    const char16_t* marks = u"\\:*?\"<>|/";
    for (uint32 i = 0; marks[i]; ++i) set[n++] = marks[i];
    for (uint32 c = 0x7F; c <= 0x9F; ++c) set[n++] = wchar(c);
  }
};
constexpr TForbidden kForbidden;

}  // namespace

bool IsValidStoreName(const wchar* name) {
  tq7PWString s(name ? name : u"");
  if (s.FindOneOf(kForbidden.set) >= 0) return false;
  // A name of dots only would be the folder itself or its parent.
  const wchar* t = s.GetString();
  if (t[0] == u'.' && (t[1] == 0 || (t[1] == u'.' && t[2] == 0))) return false;
  return true;
}

bool IsLandmarkOfStore(const ILandmarkStore& store, const CJSRLandmark& landmark) {
  return landmark.storeId != ILandmarkStore::kNoStore && landmark.storeId == store.GetStoreId();
}
