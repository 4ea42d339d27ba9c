// Calculated routes of the public interface: a route, its segments (the
// parts between consecutive waypoints), the guidance instructions of a
// segment, and the routes a map view shows with their display values.
// Every object names its route in the navigation service and asks it for
// each value; a route that is unknown or being recalculated answers neutral
// values (0, -1, false, empty text).
#pragma once
#include "ApiList.h"
#include "ApiString.h"
#include "Coordinates.h"
#include "GeographicArea.h"
#include "LandmarkApi.h"
#include "LandmarkDisplayApi.h"

namespace tq7Api {

class IIconBase;
class ILaneDetails;
class IRouteListener;
class IRouteTrafficEvent;
class IRouteSegment;
class IRouteInstruction;
namespace Sound {
class IdList;
}

// A colour: red in the low byte, then green, blue and alpha.
typedef uint32 TRgba;

// What routes and their segments share.
class IRouteBase {
 public:
  virtual ~IRouteBase() {}                                                   // 0, 1
  // out emptied, then one landmark per waypoint: 0; -7 without navigation
  // service, -11 for an unknown route, -4 for a segment.
  virtual int32 GetWaypoints(ILandmarkList& out) const = 0;                  // 2
  // A new list the caller releases (also when the result is not 0); -14
  // when it cannot be made.
  virtual int32 GetWaypoints(ILandmarkList*& out) const = 0;                 // 3
  // The extent in degrees; out unchanged without one.
  virtual void GetBoundingBox(IRectangleGeographicArea& out) const = 0;      // 4
  // Metres and seconds; 0 without route.
  virtual int32 GetLength() const = 0;                                       // 5
  virtual int32 GetDuration() const = 0;                                     // 6
  // Whether a path link carries the routing engine's flag bit 12.
  virtual bool HasFlaggedLinks() const = 0;                                  // 7
  // out unchanged without navigation service.
  virtual void GetName(IString& out) const = 0;                              // 8
};

class IRoute : public IRouteBase {
 public:
  virtual IRoute& Assign(const IRoute& other) = 0;                           // 9
  // Both name the same route of the same navigation service.
  virtual bool IsEqual(const IRoute& other) const = 0;                       // 10
  // False when the route is unknown.
  virtual bool SetListener(IRouteListener* listener) = 0;                    // 11
  virtual IRouteListener* GetListener() const = 0;                           // 12
  // A new list of the route's traffic events ahead (the caller releases
  // it): 0; -14 without memory; -15 (out null) without navigation service.
  virtual int32 GetTrafficEvents(IList<IRouteTrafficEvent>*& out) const = 0;  // 13
  // What the route was calculated with: driving mode, car type, traffic.
  virtual int32 GetDrivingMode() const = 0;                                  // 14
  virtual int32 GetCarType() const = 0;                                      // 15
  virtual bool GetUseTraffic() const = 0;                                    // 16
  // out emptied, then the segments: 1; 0 for an unknown or recalculating
  // route.
  virtual int32 GetSegments(IList<IRouteSegment>& out) const = 0;            // 17
  // The leg (part between two waypoints) nearest to position; -1 without
  // route.
  virtual int32 GetLegIndex(const ICoordinates& position) const = 0;         // 18
  // Whether the route takes a ferry (road class 9 or 10).
  virtual bool ContainsFerry() const = 0;                                    // 19
  // As HasFlaggedLinks, but false while the route is not available.
  virtual bool ContainsFlaggedLinks() const = 0;                             // 20
};

// One segment of a route: its values are copied in when it is made.
class IRouteSegment : public IRouteBase {
 public:
  virtual IRouteSegment& Assign(const IRouteSegment& other) = 0;             // 9
  // Appends the shape points; false without route.
  virtual bool GetShape(IList<ICoordinates>& out) const = 0;                 // 10
  // Appends the segment's instructions: 1; 0 for an unknown route or a
  // segment past the route's last.
  virtual int32 GetInstructions(IList<IRouteInstruction>& out) const = 0;    // 11
};

// The junction of an instruction: the manoeuvre's icon number and turn
// value, its category (0 none, 1 manoeuvre, 2 arrival) and kind, and the
// junction picture.
class ITurnDetails {
 public:
  virtual ~ITurnDetails() {}
  virtual int32 GetValue() const = 0;
  virtual int32 GetCategory() const = 0;
  virtual int32 GetKind() const = 0;
  virtual const IIconBase& GetIcon() const = 0;
};

// A route number of a road and the shield type it is drawn with.
class IRoadInfo {
 public:
  virtual ~IRoadInfo() {}                                                    // 0, 1
  // The other's number text and type.
  virtual void CopyFrom(const IRoadInfo& other) = 0;                         // 2
  virtual int32 GetType() const = 0;                                         // 3
  virtual void GetNumberText(IString& out) const = 0;                        // 4
};

// One element of a signpost: its kind (direction, route number, route
// name, exit sign, hidden, pictogram, other direction), texts, row and
// column on the board, two flags and three values.
class ISignpostItem {
 public:
  virtual ~ISignpostItem() {}                                                // 0, 1
  virtual void CopyFrom(const ISignpostItem& other) = 0;                     // 2
  virtual int32 GetKind() const = 0;                                         // 3
  virtual void GetText(IString& out) const = 0;                              // 4
  virtual void GetPhoneticText(IString& out) const = 0;                      // 5
  virtual int32 GetLevel() const = 0;                                        // 6
  virtual int32 GetPosition() const = 0;                                     // 7
  virtual int32 GetFlagA() const = 0;                                        // 8
  virtual int32 GetFlagB() const = 0;                                        // 9
  virtual int32 GetValueA() const = 0;                                       // 10
  virtual int32 GetValueB() const = 0;                                       // 11
  virtual int32 GetValueC() const = 0;                                       // 12
};

// The signpost of an instruction: its elements' texts in order, and the
// street the manoeuvre leads into.
class ISignpostDetails {
 public:
  virtual ~ISignpostDetails() {}
  virtual int32 GetItemCount() const = 0;
  // Empty out of range.
  virtual const IString& GetItemText(int32 index) const = 0;
  virtual const IString& GetNextStreet() const = 0;
};

// What a guidance instruction gives: texts, icons, lanes, signpost, and
// distances (metres) and times (seconds), -1 when the instruction is not
// found.
class INavigationInstructionBase {
 public:
  virtual ~INavigationInstructionBase() {}                                   // 0, 1
  virtual bool HasSegmentText() const = 0;                                   // 2
  virtual const IIconBase& GetSignpostIcon() const = 0;                      // 3
  virtual const ISignpostDetails& GetSignpostDetails() const = 0;            // 4
  virtual const IString& GetStreetName() const = 0;                          // 5
  virtual bool HasLanes() const = 0;                                         // 6
  virtual const IIconBase& GetLaneIcon() const = 0;                          // 7
  virtual const IIconBase& GetTurnDetailsIcon() const = 0;                   // 8
  virtual const ILaneDetails& GetLaneDetails() const = 0;                    // 9
  virtual const IString& GetSignpostText() const = 0;                        // 10
  virtual double GetInstructionDistance() const = 0;                         // 11
  virtual int32 GetInstructionTime() const = 0;                              // 12
  virtual int32 GetTimeToDestination() const = 0;                            // 13
  virtual double GetDistanceToDestination() const = 0;                       // 14
  virtual int32 GetTimeToNextSegment() const = 0;                            // 15
  virtual double GetDistanceToNextSegment() const = 0;                       // 16
  virtual double GetDistanceFromStart() const = 0;                           // 17
  virtual int32 GetTimeFromStart() const = 0;                                // 18
};

// One instruction of a calculated route.
class IRouteInstruction : public INavigationInstructionBase {
 public:
  virtual void Assign(const IRouteInstruction& other) = 0;                   // 19
  virtual bool IsEqual(const IRouteInstruction& other) const = 0;            // 20
  virtual const IString& GetSegmentText() const = 0;                         // 21
  // The instruction exists in a route that is not being recalculated.
  virtual bool IsValid() const = 0;                                          // 22
  virtual const IIconBase& GetTurnIcon() const = 0;                          // 23
  virtual const ITurnDetails& GetTurnDetails() const = 0;                    // 24
  virtual const IString& GetTurnText() const = 0;                            // 25
  virtual bool IsNotDestination() const = 0;                                 // 26
  virtual const IString& GetFollowRoadText() const = 0;                      // 27
  virtual const Sound::IdList& GetSounds() const = 0;                        // 28
  virtual const ICoordinates& GetJunctionPosition() const = 0;               // 29
  virtual bool ContainsFerry() const = 0;                                    // 30
  virtual bool ContainsFlaggedLinks() const = 0;                             // 31
  virtual void Release() = 0;                                                // 32

  // The route and the instruction's index in it.
  virtual uint32 GetRouteId() const = 0;
  virtual uint32 GetIndex() const = 0;
};

// The routes a map view shows, each with its display values: three line
// colours, the display mode, a label value, a label and three label
// colours. Indexes are 0-based; out of range the getters answer 0 (the
// label value -1, the label null).
class IRoutesCollection {
 public:
  typedef ILandmarkDisplayCustomization::TDisplayMode TDisplayMode;
  virtual ~IRoutesCollection() {}
  virtual int32 GetCount() = 0;
  // Null out of range.
  virtual const IRoute* GetRoute(int32 index) = 0;
  virtual TRgba GetColor1(int32 index) const = 0;
  virtual TRgba GetColor2(int32 index) const = 0;
  virtual TRgba GetColor3(int32 index) const = 0;
  virtual TDisplayMode GetDisplayMode(int32 index) const = 0;
  virtual TRgba GetLabelColor1(int32 index) const = 0;
  virtual TRgba GetLabelColor2(int32 index) const = 0;
  virtual TRgba GetLabelColor3(int32 index) const = 0;
  virtual const IString* GetLabel(int32 index) const = 0;
  virtual int32 GetLabelValue(int32 index) const = 0;
  // -5 (nothing changed) when an equal route is shown already; -14 without
  // memory.
  virtual int32 AddRoute(const IRoute& route, TRgba color1, TRgba color2, TRgba color3, TDisplayMode mode,
                         int32 labelValue, const IString* label, TRgba labelColor1, TRgba labelColor2,
                         TRgba labelColor3) = 0;
  // New display values for the first route with route's id (-11 when
  // none); bringToFront moves it last.
  virtual int32 UpdateRoute(const IRoute& route, bool bringToFront, TRgba color1, TRgba color2, TRgba color3,
                            TDisplayMode mode, int32 labelValue, const IString* label, TRgba labelColor1,
                            TRgba labelColor2, TRgba labelColor3) = 0;
  // -11 out of range or when no route has route's id.
  virtual int32 RemoveRoute(int32 index) = 0;
  virtual int32 RemoveRoute(const IRoute& route) = 0;                       // 16
  virtual void Clear() = 0;                                                  // 17
  // The list slots (the collection is also an IList of its routes): Add
  // shows a route with zero colours and label value -1, Insert with a
  // default record (taking a route that is shown already); AddNew is not
  // supported (null).
  virtual int Assign(const IList<IRoute>& other) = 0;                        // 18
  virtual const IRoute* GetAt(int index) const = 0;                          // 19
  virtual IRoute* GetAt(int index) = 0;                                      // 20
  virtual int CopyAt(IRoute& out, int index) = 0;                            // 21
  virtual int Remove(int index) = 0;                                         // 22
  virtual int Insert(const IRoute& route, int index) = 0;                    // 23
  virtual int Add(const IRoute& route) = 0;                                  // 24
  virtual IRoute* AddNew() = 0;                                              // 25
  virtual void Release() = 0;                                                // 26
};

}  // namespace tq7Api
