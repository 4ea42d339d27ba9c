// Stand-in of the landmark records until the landmarks subsystem lands: a
// landmark with its name, position, icon, address fields, contacts and the
// store it belongs to, copyable as the public lists copy their elements.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TLandmarkContact {
  int32 kind = 0;  // 0, 1, 2
  tq7PWString label;
  tq7PWString value;
};

class CJSRLandmark : public tq7Alloc {
 public:
  enum : int32 { kAddressFields = 19 };
  tq7PWString name;
  tq7PWString description;
  double latitude = 0, longitude = 0;  // WGS84 degrees
  int32 icon = -1;
  tq7PWString iconName;
  tq7PWString address[kAddressFields];
  tq7std::vector<TLandmarkContact> contacts;
  int32 storeId = 0;
  int32 storeKind = 0;  // 2: a route's store, its points carry numbers
  int32 typeValue = 0;
  int32 routePointNumber = -1;
  // The identity number, the entrance locations (longitude, latitude) and
  // the text properties.
  int32 identity = 0;
  tq7std::vector<vec2d> entrances;
  tq7std::vector<tq7PWString> textProperties;

  // Map units (degrees x 100000), rounded half away from zero.
  vec2i MapPosition() const;
};

namespace tq7Api {
// The landmarks of a request, in order.
class ILandmarkList {
 public:
  virtual ~ILandmarkList() {}
  virtual uint32 GetCount() const = 0;
  // Copies landmark index into out; false when it cannot be copied.
  virtual bool CopyAt(uint32 index, CJSRLandmark& out) const = 0;
};
}  // namespace tq7Api

class CLandmarkListImpl : public tq7Api::ILandmarkList, public tq7Alloc {
 public:
  uint32 GetCount() const override { return items.size(); }
  bool CopyAt(uint32 index, CJSRLandmark& out) const override {
    if (index >= items.size()) return false;
    out = items[index];
    return true;
  }
  bool Add(const CJSRLandmark& landmark) { return items.push_back(landmark); }
  tq7std::vector<CJSRLandmark> items;
};
