// The diagnostic interface of a map view (interface id 20091216 of the map
// service): what the routing engine knows of the road at the view centre,
// the countries and area of a map tile, the sensor position, the distances
// of a point along a shown route, and the camera of the camera view
// (height, fields of view, projection window, follow-car values).
#pragma once
#include "ApiList.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ICoordinates;
class IRectangleGeographicArea;
class IRouteTrafficEvent;
class IString;

// A link as the map holds it, filled by GetLinkDebugDetails. Texts are
// zero-terminated UTF-16 cut to 499 units; what a look-up does not fill
// keeps what the caller had.
struct TLinkDebugRecord {
  enum { kTextUnits = 500, kEntries = 30 };
  template <class V>
  struct TAttribute {
    V value;
    uint32 extra;
  };
  struct TSignpost {
    int32 value;
    char16_t text[kTextUnits];
  };
  char16_t name[kTextUnits];
  char16_t secondName[kTextUnits];
  int32 tileId;
  int32 linkIndex;
  int32 globalLinkNumber;
  // Two values of the link's record, its point count, its first point,
  // its last point and the matched point (x, y map units).
  int32 geometry[9];
  TAttribute<uint8> attribute1;
  TAttribute<uint8> attribute2;
  TAttribute<uint16> attribute3;
  TAttribute<uint16> attribute4;
  uint32 firstTableCount;
  uint32 secondTableCount;
  TSignpost secondTable[kEntries];
  int32 values[4];
  uint8 blockA[480];
  uint8 firstTable[480];
  uint16 halves[2];
  uint8 bytes[4];
  uint8 flag0;
  uint8 blockB[120];
  uint8 blockC[120];
  uint8 flags[6];
};

class IMapDebugDetails {
 public:
  enum : int32 { kInterfaceId = 20091216 };
  virtual ~IMapDebugDetails() {}
  // The link at the view centre (tileId and linkIndex name the link asked
  // for); false when the routing engine matches none: the record then has
  // tileId and the tile's centre as its matched point.
  virtual bool GetLinkDebugDetails(TLinkDebugRecord& record, int32 unused, uint32 tileId, uint32 linkIndex) = 0;
  virtual void DebugRedraw() = 0;
  virtual void ToggleDebugDrawing() = 0;
  virtual uint32 GetSatelliteMemoryUsage() = 0;
  virtual void SetTripTourLogging(int32 state) = 0;
  virtual void DebugSensorAction() = 0;
  // The camera view's values (nothing without a rendering area).
  virtual void GetFollowCarCamera(uint8* arMode, uint8* flag, double* first, float* second, double* third,
                                  double* fourth) = 0;
  virtual void SetFollowCarCamera(bool flag, double first, float second, double third, double fourth) = 0;
  virtual void SetCameraHeight(float metres) = 0;
  virtual float GetCameraHeight() = 0;
  virtual void SetAutomaticFieldOfView(bool on) = 0;
  virtual void SetFieldOfView(float horizontal, float vertical) = 0;
  virtual float GetHorizontalFieldOfView() = 0;
  virtual float GetVerticalFieldOfView() = 0;
  // The projection window: a up, b down, c left, d right (degrees).
  virtual void SetCameraFrustum(float a, float b, float c, float d) = 0;
  virtual float GetFrustumValue1() = 0;
  virtual float GetFrustumValue2() = 0;
  virtual float GetFrustumValue3() = 0;
  virtual float GetFrustumValue4() = 0;
  // A new empty event list the caller owns (0; -14 without memory, list
  // null), and its release.
  virtual int32 CreateRouteTrafficEventList(IList<IRouteTrafficEvent>** list) = 0;
  virtual void ReleaseRouteTrafficEventList(IList<IRouteTrafficEvent>** list) = 0;
  virtual void GetCountriesAtPosition(const ICoordinates& position, IList<IString>** names) = 0;
  virtual void DebugReserved1() = 0;
  virtual void DebugReserved2() = 0;
  virtual int32 DebugReserved3() = 0;
  virtual void GetTileArea(uint32 tileId, IRectangleGeographicArea& area) = 0;
  virtual void DebugReserved4() = 0;
  virtual void GetSensorPosition(ICoordinates& position) = 0;
  // The distances (metres) of a point along the nearest shown route within
  // the pick tolerance: to its end and from its start; false when none.
  virtual bool GetRouteDistancesAt(const ICoordinates& position, int32* toEnd, int32* fromStart) = 0;
};

}  // namespace tq7Api
