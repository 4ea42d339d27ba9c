// The route objects of the public interface as the navigation service hands
// them out: a route handle naming a route instance (and holding one
// reference on it), the caller's list of calculated routes, an instruction
// of a calculated route, and the routes a map view shows with their display
// records.
#pragma once
#include "Engine/Standins/ScreenServices.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CNavigationService;

namespace tq7Api {

// The caller's result list of a route request: the navigation service
// empties it and adds the main route and the alternatives, then orders them.
class IRouteList : public IList<IRoute>, public IRouteAttachment {
 public:
  virtual void Swap(uint32 a, uint32 b) = 0;
};

// One instruction (route segment) of a calculated route.
class IRouteInstruction {
 public:
  virtual ~IRouteInstruction() {}
  virtual uint32 GetRouteId() const = 0;
  virtual uint32 GetIndex() const = 0;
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
  CRouteImpl& Assign(const tq7Api::IRoute& other);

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
  int32 GetDrivingMode() const override;
  int32 GetCarType() const override;
  bool GetUseTraffic() const override;
  // The extra travel time of traffic on the route (seconds); 0 while the
  // maps carry no traffic details.
  int32 GetTrafficDelay() const { return 0; }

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
  void Swap(uint32 a, uint32 b) override { CListImpl::Swap(int32(a), int32(b)); }
};

class CRouteInstructionImpl : public tq7Api::IRouteInstruction, public tq7Alloc {
 public:
  CRouteInstructionImpl(CNavigationService* service, uint32 id, uint32 index)
      : m_pNavService(service), m_RouteId(id), m_Index(index) {}
  uint32 GetRouteId() const override { return m_RouteId; }
  uint32 GetIndex() const override { return m_Index; }
  CNavigationService* GetNavService() const { return m_pNavService; }

 private:
  CNavigationService* m_pNavService;
  uint32 m_RouteId;
  uint32 m_Index;
};

// The display record of a route shown on a map: the five leading values
// (three colours, the display mode, the label value), the label and the
// label colours.
struct TRouteDisplay {
  tq7Api::TRgba Color1 = 0, Color2 = 0, Color3 = 0;
  int32 DisplayMode = 0;
  int32 LabelValue = -1;
  TStringImpl Label;
  tq7Api::TRgba LabelColor1 = 0, LabelColor2 = 0, LabelColor3 = 0;
};

// The routes one map view shows, each with its display record; entry i of
// the display records describes route i.
class CRoutesCollection : public tq7Api::IRoutesCollection, public tq7Alloc {
 public:
  // Told after routes were added or a display record changed, and after a
  // route left the collection (the removed handle, still alive during the
  // call; null when all were cleared).
  class IObserver {
   public:
    virtual void OnRoutesChanged() = 0;
    virtual void OnRouteRemoved(const tq7Api::IRoute* route) = 0;

   protected:
    ~IObserver() {}
  };
  void SetObserver(IObserver* observer) { m_pObserver = observer; }
  IObserver* GetObserver() const { return m_pObserver; }

  int32 GetCount() override;
  const tq7Api::IRoute* GetRoute(int32 index) override { return Route(index); }
  const CRouteImpl* Route(int32 index) const {
    return index >= 0 && uint32(index) < m_Routes.size() ? &m_Routes[uint32(index)] : nullptr;
  }
  // Value k (0 to 4) of the leading values of route index's record; 0 out
  // of range.
  int32 GetDisplayValue(int32 index, int32 k) const;
  // The display record of route index, null out of range.
  const TRouteDisplay* GetDisplay(int32 index) const {
    return index >= 0 && uint32(index) < m_Display.size() ? &m_Display[uint32(index)] : nullptr;
  }
  // The display values of route index; 0 (the label: null) out of range.
  tq7Api::TRgba GetColor1(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->Color1 : 0; }
  tq7Api::TRgba GetColor2(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->Color2 : 0; }
  tq7Api::TRgba GetColor3(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->Color3 : 0; }
  int32 GetDisplayMode(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->DisplayMode : 0; }
  tq7Api::TRgba GetLabelColor1(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->LabelColor1 : 0; }
  tq7Api::TRgba GetLabelColor2(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->LabelColor2 : 0; }
  tq7Api::TRgba GetLabelColor3(int32 index) const { return GetDisplay(index) ? GetDisplay(index)->LabelColor3 : 0; }
  const tq7Api::IString* GetLabel(int32 index) const { return GetDisplay(index) ? &GetDisplay(index)->Label : nullptr; }
  // The label value of route index; -1 (with an assertion report) out of
  // range.
  int32 GetLabelValue(int32 index) const;
  // Appends the route with its display values; -5 (nothing changed) when an
  // equal route is already shown, -14 without memory (both lists kept the
  // same length).
  int32 AddRoute(const tq7Api::IRoute& route, uint32 colour, uint32 outline, uint32 arrow, int32 displayMode,
                 int32 index, const tq7Api::IString* name, uint32 c1, uint32 c2, uint32 c3) override;
  // AddRoute with zero colours, display mode 0, label value -1, no label.
  int32 Add(const tq7Api::IRoute& route) { return AddRoute(route, 0, 0, 0, 0, -1, nullptr, 0, 0, 0); }
  // Overwrites the display record of the first route with route's id
  // (-11 when none); bringToFront moves route and record last.
  int32 UpdateRoute(const tq7Api::IRoute& route, bool bringToFront, uint32 colour, uint32 outline, uint32 arrow,
                    int32 displayMode, int32 index, const tq7Api::IString* name, uint32 c1, uint32 c2, uint32 c3);
  // Removes route index and its record; -11 out of range.
  int32 RemoveRoute(int32 index);
  // Removes the first route with route's id; -11 when none.
  int32 RemoveRoute(const tq7Api::IRoute& route);
  void Clear() {
    m_Display.clear();
    m_Routes.clear();
    if (m_pObserver) m_pObserver->OnRouteRemoved(nullptr);
  }

 private:
  int32 FindById(const tq7Api::IRoute& route) const;
  bool CheckCounts() const;
  tq7std::vector<CRouteImpl> m_Routes;
  tq7std::vector<TRouteDisplay> m_Display;
  IObserver* m_pObserver = nullptr;
};

}  // namespace tq7ApiImpl
