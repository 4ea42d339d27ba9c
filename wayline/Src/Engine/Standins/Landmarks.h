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
  enum : int32 { kAddressFields = 14 };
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

  // Map units (degrees x 100000), rounded half away from zero.
  vec2i MapPosition() const;
};
