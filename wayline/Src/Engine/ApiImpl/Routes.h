// The route objects of the public interface as the navigation service hands
// them out: a route handle naming a route instance (and holding one
// reference on it), the caller's list of calculated routes, the segments of
// a route (its parts between consecutive waypoints), an instruction of a
// calculated route with its cached details, and the routes a map view shows
// with their display records.
#pragma once
#include <RouteApi.h>

#include "Engine/ApiImpl/LaneDetails.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Navigation/InstructionDetails.h"
#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/SignpostIcon.h"
#include "Icon/IconHandles.h"
#include "Sound/SoundSources.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CNavigationService;
class CMapService;

namespace tq7Api {

// The caller's result list of a route request: the navigation service
// empties it and adds the main route and the alternatives, then orders them.
class IRouteList : public IList<IRoute>, public IRouteAttachment {
 public:
  virtual void Swap(uint32 a, uint32 b) = 0;
};

}  // namespace tq7Api

namespace tq7ApiImpl {

// A handle of one route instance; while it names a service and a route it
// holds one reference on the instance (the last reference going deletes it).
class CRouteImpl : public tq7Api::IRoute, public tq7Alloc {
 public:
  enum : uint32 { kNoRoute = 0xFFFFFFFFu };
  enum : int32 { kNoBubble = 0x7FFFFFFF };
  CRouteImpl() {}
  CRouteImpl(CNavigationService* service, uint32 id);
  CRouteImpl(const CRouteImpl& other) : CRouteImpl(other.m_pNavService, other.m_RouteId) {
    m_BubbleValue = other.m_BubbleValue;
    m_BubbleAnchor[0] = other.m_BubbleAnchor[0];
    m_BubbleAnchor[1] = other.m_BubbleAnchor[1];
  }
  CRouteImpl& operator=(const CRouteImpl& other) { return Assign(other); }
  ~CRouteImpl() override;

  // Takes the other route's reference before giving back its own, so that
  // assigning a handle the route it already names never drops the route.
  CRouteImpl& Assign(const tq7Api::IRoute& other) override;

  uint32 GetRouteId() const { return m_RouteId; }
  uint32 GetRouteIndex() const { return m_RouteId; }
  CNavigationService* GetNavService() const { return m_pNavService; }
  bool IsEqual(const CRouteImpl& other) const {
    return m_pNavService == other.m_pNavService && m_RouteId == other.m_RouteId;
  }
  bool IsEqual(const tq7Api::IRoute& other) const override {
    const CRouteImpl* route = dynamic_cast<const CRouteImpl*>(&other);
    return route && IsEqual(*route);
  }
  int32 GetWaypoints(tq7Api::ILandmarkList& out) const override;
  int32 GetWaypoints(tq7Api::ILandmarkList*& out) const override;
  // Length (metres) and travel time (seconds) of the route; 0 without route.
  int32 GetLength() const override;
  int32 GetDuration() const override;
  // Whether a path link of the route carries the routing engine's flag bit
  // 12; ContainsFlaggedLinks also answers false while the route is not
  // available.
  bool HasFlaggedLinks() const override;
  bool ContainsFlaggedLinks() const override;
  // Whether the route takes a ferry (a link of road class 9 or 10), asked
  // only while the route is available.
  bool ContainsFerry() const override;
  void GetBoundingBox(tq7Api::IRectangleGeographicArea& out) const override;
  void GetName(tq7Api::IString& out) const override;
  bool SetListener(tq7Api::IRouteListener* listener) override;
  tq7Api::IRouteListener* GetListener() const override;
  int32 GetTrafficEvents(tq7Api::IList<tq7Api::IRouteTrafficEvent>*& out) const override;
  int32 GetDrivingMode() const override;
  int32 GetCarType() const override;
  bool GetUseTraffic() const override;
  int32 GetSegments(tq7Api::IList<tq7Api::IRouteSegment>& out) const override;
  int32 GetLegIndex(const tq7Api::ICoordinates& position) const override;
  // The extra travel time of traffic on the route (seconds), as the route's
  // map's traffic details give it at the route listener's look-ahead (30
  // without listener); 0 without service or route, or when the map has no
  // traffic details.
  int32 GetTrafficDelay() const;

  // The info bubble the map draws for the route (kNoBubble: none); the
  // anchor in map units (degrees x 100000).
  int32 GetBubbleValue() const { return m_BubbleValue; }
  void SetBubbleValue(int32 value) { m_BubbleValue = value; }
  void SetBubbleAnchor(int32 x, int32 y) { m_BubbleAnchor[0] = x, m_BubbleAnchor[1] = y; }
  void GetBubbleAnchor(int32& x, int32& y) const { x = m_BubbleAnchor[0], y = m_BubbleAnchor[1]; }

 private:
  void Hold(bool add);
  CNavigationService* m_pNavService = nullptr;
  uint32 m_RouteId = kNoRoute;
  int32 m_BubbleValue = kNoBubble;
  int32 m_BubbleAnchor[2] = {kNoBubble, kNoBubble};
};

// The list a caller hands to a route request.
class CRouteListImpl : public CListImpl<tq7Api::IRoute, CRouteImpl, tq7Api::IRouteList> {
 public:
  CRouteListImpl() {}
  CRouteListImpl(const CRouteListImpl&) = delete;
  CRouteListImpl& operator=(const CRouteListImpl&) = delete;
  const CRouteImpl* GetRoute(uint32 index) const { return At(int32(index)); }
  void Swap(uint32 a, uint32 b) override { SwapAt(a, b); }
};

// One segment of a route: the instructions from one waypoint to the next.
// Its length, duration, name, box and flagged-links flag are taken when it
// is made and do not follow later recalculations; it holds no reference on
// its route.
class CRouteSegmentImpl : public tq7Api::IRouteSegment, public tq7Alloc {
 public:
  enum : uint32 { kNone = 0xFFFFFFFFu };
  CRouteSegmentImpl() {}
  explicit CRouteSegmentImpl(uint32 routeId) : m_RouteId(routeId) {}
  CRouteSegmentImpl(const CRouteSegmentImpl& other) : tq7Api::IRouteSegment(), tq7Alloc() { Assign(other); }
  CRouteSegmentImpl& operator=(const CRouteSegmentImpl& other) { return Assign(other); }

  void Init(CNavigationService* service, uint32 routeId, uint32 index, const tq7Api::IRectangleGeographicArea& box,
            bool hasFlaggedLinks, int32 length, const tq7Api::IString& name, int32 duration);
  CRouteSegmentImpl& Assign(const tq7Api::IRouteSegment& other) override;
  // Not supported: -4 (the allocating form still hands out an empty list).
  int32 GetWaypoints(tq7Api::ILandmarkList& out) const override {
    (void)out;
    return -4;
  }
  int32 GetWaypoints(tq7Api::ILandmarkList*& out) const override;
  void GetBoundingBox(tq7Api::IRectangleGeographicArea& out) const override { out.Assign(m_BoundingBox); }
  int32 GetLength() const override { return m_Length; }
  int32 GetDuration() const override { return m_Duration; }
  bool HasFlaggedLinks() const override { return m_HasFlaggedLinks; }
  void GetName(tq7Api::IString& out) const override { out.Assign(m_Name); }
  bool GetShape(tq7Api::IList<tq7Api::ICoordinates>& out) const override;
  int32 GetInstructions(tq7Api::IList<tq7Api::IRouteInstruction>& out) const override;

  CNavigationService* GetNavService() const { return m_pNavService; }
  uint32 GetRouteId() const { return m_RouteId; }
  uint32 GetIndex() const { return m_Index; }

 private:
  CNavigationService* m_pNavService = nullptr;
  uint32 m_RouteId = kNone;
  uint32 m_Index = kNone;
  TRectangleGeographicArea m_BoundingBox;
  bool m_HasFlaggedLinks = false;
  int32 m_Length = 0;
  TStringImpl m_Name;
  int32 m_Duration = 0;
};

// The turn of an instruction as the interface shows it.
class TTurnDetailsImpl : public tq7Api::ITurnDetails {
 public:
  int32 GetValue() const override { return details.GetValue(); }
  int32 GetCategory() const override { return details.GetCategory(); }
  int32 GetKind() const override { return details.GetKind(); }
  const tq7Api::IIconBase& GetIcon() const override { return details.GetJunctionIcon(); }
  CTurnDetails details;
};

// The signpost of an instruction as the interface shows it.
class TSignpostDetailsImpl : public tq7Api::ISignpostDetails {
 public:
  int32 GetItemCount() const override { return int32(details.GetItemCount()); }
  const tq7Api::IString& GetItemText(int32 index) const override;
  const tq7Api::IString& GetNextStreet() const override { return nextStreet; }
  // Takes the service's signpost and next street.
  void Refill();
  CSignpostDetails details;
  TStringImpl nextStreet;

 private:
  tq7std::vector<TStringImpl> m_texts;
  TStringImpl m_empty;
};

// One instruction of a calculated route, named by (service, route,
// index). Every detail is asked from the navigation service on first use
// and kept until the object is pointed at another instruction; it holds no
// reference on its route.
class CRouteInstructionImpl : public tq7Api::IRouteInstruction, public tq7Alloc {
 public:
  enum : uint32 { kNone = 0xFFFFFFFFu, kAllDirty = 0xFFFFFFFFu };
  enum : uint32 {
    kDirtyFlags = 0x1, kDirtyTurnIcon = 0x2, kDirtyTurnDetails = 0x4, kDirtyTurnText = 0x8,
    kDirtyFollowRoad = 0x40, kDirtySignpost = 0x100, kDirtyStreet = 0x200, kDirtyLanes = 0x400,
    kDirtySignpostText = 0x800, kDirtySounds = 0x1000, kDirtyJunction = 0x2000, kDirtySegmentText = 0x4000
  };
  CRouteInstructionImpl();
  CRouteInstructionImpl(CNavigationService* service, uint32 id, uint32 index);
  CRouteInstructionImpl(const CRouteInstructionImpl& other);
  CRouteInstructionImpl& operator=(const CRouteInstructionImpl& other);
  ~CRouteInstructionImpl() override;

  // Points the object at an instruction; pointing it elsewhere drops every
  // cached value, pointing it at the same one keeps them.
  void Set(CNavigationService* service, uint32 id, uint32 index);
  void Get(CNavigationService*& service, uint32& id, uint32& index) const {
    service = m_pNavService, id = m_RouteId, index = m_Index;
  }
  uint32 GetRouteId() const override { return m_RouteId; }
  uint32 GetIndex() const override { return m_Index; }
  CNavigationService* GetNavService() const { return m_pNavService; }
  uint32 GetDirty() const { return m_Dirty; }

  bool HasSegmentText() const override { return (Flags() & 8) != 0; }
  const tq7Api::IIconBase& GetSignpostIcon() const override;
  const tq7Api::ISignpostDetails& GetSignpostDetails() const override;
  const tq7Api::IString& GetStreetName() const override;
  bool HasLanes() const override { return (Flags() & 4) != 0; }
  const tq7Api::IIconBase& GetLaneIcon() const override;
  const tq7Api::IIconBase& GetTurnDetailsIcon() const override { return m_TurnDetails.GetIcon(); }
  const tq7Api::ILaneDetails& GetLaneDetails() const override;
  const tq7Api::IString& GetSignpostText() const override;
  double GetInstructionDistance() const override;
  int32 GetInstructionTime() const override;
  int32 GetTimeToDestination() const override;
  double GetDistanceToDestination() const override;
  int32 GetTimeToNextSegment() const override;
  double GetDistanceToNextSegment() const override;
  double GetDistanceFromStart() const override;
  int32 GetTimeFromStart() const override;
  void Assign(const tq7Api::IRouteInstruction& other) override;
  bool IsEqual(const tq7Api::IRouteInstruction& other) const override;
  const tq7Api::IString& GetSegmentText() const override;
  bool IsValid() const override { return (Flags() & 1) != 0; }
  const tq7Api::IIconBase& GetTurnIcon() const override;
  const tq7Api::ITurnDetails& GetTurnDetails() const override;
  const tq7Api::IString& GetTurnText() const override;
  bool IsNotDestination() const override { return (Flags() & 2) != 0; }
  const tq7Api::IString& GetFollowRoadText() const override;
  const tq7Api::Sound::IdList& GetSounds() const override;
  const tq7Api::ICoordinates& GetJunctionPosition() const override;
  bool ContainsFerry() const override;
  bool ContainsFlaggedLinks() const override;
  void Release() override { delete this; }

 private:
  // Clears bit and answers true when the value must be recomputed; false
  // (with the assertion) without navigation service.
  bool Refresh(uint32 bit) const;
  bool HasService() const;
  uint32 Flags() const;
  int32 TurnIconNumber() const;
  // The instruction's record and the route's records; false when missing.
  bool Records(const TPathSegmentData*& record, const CPathSegmentArray*& all) const;
  // The scan of the instruction's path links.
  bool ScanLinks(bool ferry) const;

  mutable uint32 m_Dirty = kAllDirty;
  // The service's texts generation the kept values belong to.
  mutable uint32 m_TextsGeneration = 0;
  CNavigationService* m_pNavService = nullptr;
  uint32 m_RouteId = kNone;
  uint32 m_Index = kNone;
  mutable uint32 m_Flags = 0;
  mutable TTurnDetailsImpl m_TurnDetails;
  mutable tq7Api::IconImpl m_TurnIcon;
  mutable TStringImpl m_TurnText;
  mutable TCoordinates m_JunctionPosition;
  // Owned extension object of the instruction (none by default).
  struct TExtra {
    virtual ~TExtra() {}
  };
  TExtra* m_pExtra = nullptr;
  mutable CLaneDetails m_LaneDetails;
  mutable CLaneDetailsRecord m_LaneRecord;
  mutable CLaneIcon m_LaneIcon;
  mutable TStringImpl m_SignpostText;
  mutable TStringImpl m_FollowRoadText;
  mutable CSignpostIcon m_SignpostIcon;
  mutable TStringImpl m_StreetName;
  mutable TSignpostDetailsImpl m_SignpostDetails;
  mutable TStringImpl m_SegmentText;
  mutable tq7Api::Sound::IdList m_Sounds;
};

// The display record of a route shown on a map: the five leading values
// (three colours, the display mode, the label value), the label and the
// label colours.
struct TRouteDisplay : public tq7Alloc {
  tq7Api::TRgba Color1 = 0, Color2 = 0, Color3 = 0;
  tq7Api::ILandmarkDisplayCustomization::TDisplayMode DisplayMode = 0;
  int32 LabelValue = -1;
  TStringImpl Label;
  tq7Api::TRgba LabelColor1 = 0, LabelColor2 = 0, LabelColor3 = 0;
};

// The routes one map view shows, each with its display record; entry i of
// the display records describes route i. It is also a list of its routes:
// the list operations forward to the collection's own.
class CRoutesCollection : public tq7Api::IRoutesCollection, public tq7Api::IList<tq7Api::IRoute>, public tq7Alloc {
 public:
  typedef CListImpl<tq7Api::IRoute, CRouteImpl> TRouteList;
  typedef CListImpl<TRouteDisplay, TRouteDisplay> TDisplayList;
  // The route list's observer: told of each route added or inserted (null:
  // several changed) and of each route about to leave, still alive during
  // the call (null: all were removed).
  typedef TRouteList::IListImplObserver IRoutesObserver;

  CRoutesCollection() {}
  CRoutesCollection(const CRoutesCollection&) = delete;
  CRoutesCollection& operator=(const CRoutesCollection&) = delete;

  int32 GetCount() override;
  int Count() const override {
    CheckCounts();
    return m_Routes.Count();
  }
  const tq7Api::IRoute* GetRoute(int32 index) override { return Route(index); }
  const CRouteImpl* Route(int32 index) const { return m_Routes.At(index); }
  const tq7Api::IRoute* GetAt(int index) const override { return m_Routes.At(index); }
  tq7Api::IRoute* GetAt(int index) override { return m_Routes.At(index); }
  // Value k (0 to 4) of the leading values of route index's record; 0 out
  // of range.
  int32 GetDisplayValue(int32 index, int32 k) const;
  // The display record of route index, null out of range.
  const TRouteDisplay* GetDisplay(int32 index) const { return m_Display.At(index); }
  // The display values of route index; 0 (the label: null) out of range.
  tq7Api::TRgba GetColor1(int32 index) const override { return GetDisplay(index) ? GetDisplay(index)->Color1 : 0; }
  tq7Api::TRgba GetColor2(int32 index) const override { return GetDisplay(index) ? GetDisplay(index)->Color2 : 0; }
  tq7Api::TRgba GetColor3(int32 index) const override { return GetDisplay(index) ? GetDisplay(index)->Color3 : 0; }
  TDisplayMode GetDisplayMode(int32 index) const override {
    return GetDisplay(index) ? GetDisplay(index)->DisplayMode : 0;
  }
  tq7Api::TRgba GetLabelColor1(int32 index) const override {
    return GetDisplay(index) ? GetDisplay(index)->LabelColor1 : 0;
  }
  tq7Api::TRgba GetLabelColor2(int32 index) const override {
    return GetDisplay(index) ? GetDisplay(index)->LabelColor2 : 0;
  }
  tq7Api::TRgba GetLabelColor3(int32 index) const override {
    return GetDisplay(index) ? GetDisplay(index)->LabelColor3 : 0;
  }
  const tq7Api::IString* GetLabel(int32 index) const override {
    return GetDisplay(index) ? &GetDisplay(index)->Label : nullptr;
  }
  // The label value of route index; -1 (with an assertion report) out of
  // range.
  int32 GetLabelValue(int32 index) const override;
  // Appends the route with its display values; -5 (nothing changed) when an
  // equal route is already shown, -14 without memory (both lists kept the
  // same length).
  int32 AddRoute(const tq7Api::IRoute& route, tq7Api::TRgba color1, tq7Api::TRgba color2, tq7Api::TRgba color3,
                 TDisplayMode mode, int32 labelValue, const tq7Api::IString* label, tq7Api::TRgba labelColor1,
                 tq7Api::TRgba labelColor2, tq7Api::TRgba labelColor3) override;
  // AddRoute with zero colours, display mode 0, label value -1, no label.
  int Add(const tq7Api::IRoute& route) override { return AddRoute(route, 0, 0, 0, 0, -1, nullptr, 0, 0, 0); }
  // Not supported: null.
  tq7Api::IRoute* AddNew() override { return nullptr; }
  // Overwrites the display record of the first route with route's id
  // (-11 when none); bringToFront moves route and record last (the route
  // list's observer hears nothing of the move; an attached map redraws).
  int32 UpdateRoute(const tq7Api::IRoute& route, bool bringToFront, tq7Api::TRgba color1, tq7Api::TRgba color2,
                    tq7Api::TRgba color3, TDisplayMode mode, int32 labelValue, const tq7Api::IString* label,
                    tq7Api::TRgba labelColor1, tq7Api::TRgba labelColor2, tq7Api::TRgba labelColor3) override;
  // Removes route index and its record; -11 out of range.
  int32 RemoveRoute(int32 index) override;
  int Remove(int index) override { return RemoveRoute(index); }
  // Removes the first route with route's id; -11 when none.
  int32 RemoveRoute(const tq7Api::IRoute& route) override;
  // The display records go, then the routes (each list's observer told
  // with null).
  void Clear() override {
    m_Display.Clear();
    m_Routes.Clear();
  }
  // Clear, then Add of each route of other in order; the first failure's
  // result (0 when all were added).
  int Assign(const tq7Api::IList<tq7Api::IRoute>& other) override;
  // out.Assign(route index): 0; -11 out of range.
  int CopyAt(tq7Api::IRoute& out, int index) override;
  // The route before index with a default display record (neither the
  // equality check nor the drawing preparation of AddRoute): 0; -15 for an
  // index outside 0..GetCount(), -14 without memory.
  int Insert(const tq7Api::IRoute& route, int index) override;
  void Release() override { delete this; }
  // The map service that shows the collection (null detaches): it becomes
  // the route list's observer; routes added afterwards have their drawing
  // prepared for that map, removed ones dropped from it.
  void Attach(CMapService* service);
  CMapService* GetMapService() const { return m_pMapService; }
  IRoutesObserver* GetRoutesObserver() const { return m_Routes.GetObserver(); }
  // The display records, entry i describing route i.
  const TDisplayList& GetDisplayList() const { return m_Display; }

 private:
  int32 FindById(const tq7Api::IRoute& route) const;
  bool CheckCounts() const;
  // Brings the two lists back to the same length after a failed append or
  // insert at index (the extra route goes; both lists are cleared when the
  // lengths still differ).
  void RestoreCounts(int32 index);
  // With a map service attached: the route's drawing prepared for (show)
  // or dropped from its map.
  void PrepareDrawing(const CRouteImpl& route, bool show);
  TRouteList m_Routes;
  TDisplayList m_Display;
  CMapService* m_pMapService = nullptr;
};

}  // namespace tq7ApiImpl
