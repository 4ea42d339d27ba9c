// The route objects of the public interface as the navigation service hands
// them out: a route handle naming a route instance (and holding one
// reference on it), the caller's list of calculated routes, an instruction
// of a calculated route, and the routes a map view shows with their display
// records.
#pragma once
#include "Engine/Standins/ScreenServices.h"
#include "Platform/Periphery/ApiList.h"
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
  virtual void Clear() = 0;
  // 1 when a copy of the route was added.
  virtual int32 Add(const IRoute& route) = 0;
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
  CRouteImpl() {}
  CRouteImpl(CNavigationService* service, uint32 id);
  CRouteImpl(const CRouteImpl& other) : CRouteImpl(other.m_pNavService, other.m_RouteId) {}
  CRouteImpl& operator=(const CRouteImpl& other);
  ~CRouteImpl() override;

  uint32 GetRouteId() const { return m_RouteId; }
  uint32 GetRouteIndex() const { return m_RouteId; }
  CNavigationService* GetNavService() const { return m_pNavService; }
  bool IsEqual(const CRouteImpl& other) const {
    return m_pNavService == other.m_pNavService && m_RouteId == other.m_RouteId;
  }
  // Length (metres) and travel time (seconds) of the route; 0 without route.
  int32 GetLength() const;
  int32 GetDuration() const;
  // The extra travel time of traffic on the route (seconds); 0 while the
  // maps carry no traffic details.
  int32 GetTrafficDelay() const { return 0; }

 private:
  void Hold(bool add);
  CNavigationService* m_pNavService = nullptr;
  uint32 m_RouteId = kNoRoute;
};

// The list a caller hands to a route request.
class CRouteListImpl : public tq7Api::IRouteList, public tq7Alloc {
 public:
  CRouteListImpl() {}
  CRouteListImpl(const CRouteListImpl&) = delete;
  CRouteListImpl& operator=(const CRouteListImpl&) = delete;
  ~CRouteListImpl() override { m_items.Clear(); }
  uint32 GetCount() const override { return m_items.GetCount(); }
  tq7Api::IRoute* GetAt(uint32 index) const override { return m_items.GetAt(index); }
  const CRouteImpl* GetRoute(uint32 index) const { return static_cast<const CRouteImpl*>(m_items.GetAt(index)); }
  void Clear() override { m_items.Clear(); }
  int32 Add(const tq7Api::IRoute& route) override { return m_items.Add(static_cast<const CRouteImpl&>(route)); }
  void Swap(uint32 a, uint32 b) override { m_items.Swap(a, b); }

 private:
  CListImpl<tq7Api::IRoute, CRouteImpl> m_items;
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
// (three colours, the display mode, the label value) and the label colours.
struct TRouteDisplay {
  uint32 Color1 = 0, Color2 = 0, Color3 = 0;
  int32 DisplayMode = 0;
  int32 LabelValue = -1;
  uint32 LabelColor1 = 0, LabelColor2 = 0, LabelColor3 = 0;
};

// The routes one map view shows, each with its display record.
class CRoutesCollection : public tq7Api::IRoutesCollection, public tq7Alloc {
 public:
  int32 GetCount() override { return int32(m_Routes.size()); }
  const tq7Api::IRoute* GetRoute(int32 index) override { return Route(index); }
  const CRouteImpl* Route(int32 index) const {
    return index >= 0 && uint32(index) < m_Routes.size() ? &m_Routes[uint32(index)].route : nullptr;
  }
  // Value k (0 to 4) of the leading values of route index's record; 0 out
  // of range.
  int32 GetDisplayValue(int32 index, int32 k) const;
  int32 AddRoute(const tq7Api::IRoute& route, uint32 colour, uint32 outline, uint32 arrow, int32 displayMode,
                 int32 index, const tq7Api::IString* name, uint32 c1, uint32 c2, uint32 c3) override;
  void Clear() { m_Routes.clear(); }

 private:
  struct TEntry {
    CRouteImpl route;
    TRouteDisplay display;
  };
  tq7std::vector<TEntry> m_Routes;
};

}  // namespace tq7ApiImpl
