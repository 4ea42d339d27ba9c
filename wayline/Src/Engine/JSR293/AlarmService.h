// The proximity alarm service of the public interface. While a listener is
// set it checks every 800 ms on the engine's timer: the trapezoid ahead of
// the vehicle, or in along-route mode the corridor of the route guidance
// follows, is the alarm area; the landmarks of the selected stores (the
// landmark map resource), the map's points of interest and the service's
// own landmarks inside it within the alarm distance fill a ranked table of
// at most 20; the markers of attached overlays are collected; watched
// geographic areas are tracked; and the listener hears what changed. It
// also relays the navigation system's position, guidance and speed notices
// and keeps the speed thresholds the navigation system reads.
#pragma once
#include <memory>
#include <vector>

#include "AlarmApi.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/AlarmTable.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "Engine/JSR293/PoiAlarmMaps.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapPOIAlarm.h"
#include "Engine/MapOverlay/Markers/MarkerAlarms.h"
#include "GeographicArea.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Timers.h"

class CEngine;
class CJSRClient;
class CAlarmService;

// What a marker overlay reads of the running check and how it adds its
// marker alarms.
class IAlarmServiceData {
 public:
  virtual ~IAlarmServiceData() {}
  virtual const recti& GetAlarmRect() = 0;
  virtual double GetAlarmDistance() = 0;
  virtual bool IsAlongRoute() = 0;
  virtual vec2i GetCurrentPosition() = 0;
  virtual float GetHeadingSin() = 0;
  virtual float GetHeadingCos() = 0;
  // 1, or 0 when the alarm could not be kept.
  virtual int32 AddMarkerAlarm(const TMarkerReference& marker, float distance) = 0;
  virtual tq7Api::ILandmarkStoresSelection& GetLandmarkStoresSelection() = 0;
};

// The marker alarms of a check, sorted by distance once prepared; the
// nearest and second-nearest markers are marked in their marker data.
class TMarkerAlarmsImplementation : public tq7Api::IAlarmList<tq7Api::IMarkerWrapper>, public tq7Alloc {
 public:
  enum : uint32 { kNearest = 0x80, kSecond = 0x100 };
  int GetCount() override;
  tq7Api::IMarkerWrapper* GetAt(int index) override;
  float GetDistance(int index) override;
  int32 AddMarkerAlarm(const TMarkerReference& marker, float distance);
  // Clears the marks and distances the last check wrote, then empties.
  void Reset();
  void Prepare();
  bool IsPrepared() const { return m_prepared; }
  int32 Size() const { return int32(m_elements.size()); }

 private:
  struct TElement {
    CAlarmMarkerWrapper wrapper;
    float distance;
  };
  std::vector<TElement> m_elements;
  bool m_prepared = false;
};

// The watched areas a check saw entered or left (not owned).
class CAlarmServiceGeographicAreaList : public tq7Api::IList<tq7Api::IGeographicArea>, public tq7Alloc {
 public:
  int Assign(const tq7Api::IList<tq7Api::IGeographicArea>&) override { return -4; }
  int Count() const override { return int(m_areas.size()); }
  const tq7Api::IGeographicArea* GetAt(int index) const override;
  tq7Api::IGeographicArea* GetAt(int index) override;
  int CopyAt(tq7Api::IGeographicArea&, int index) override { return index < 0 || index >= Count() ? -11 : 0; }
  void Clear() override { m_areas.clear(); }
  int Remove(int) override { return -4; }
  int Add(const tq7Api::IGeographicArea& area) override;
  tq7Api::IGeographicArea* AddNew() override { return nullptr; }
  int Insert(const tq7Api::IGeographicArea&, int) override { return -4; }
  void Release() override {}

 private:
  std::vector<tq7Api::IGeographicArea*> m_areas;
};

class CAlarmService : public tq7Api::IAlarmService,
                      public tq7Api::ILandmarkAlarms,
                      public tq7PEmulTimer,
                      public IPoiAlarmService,
                      public ILandmarkAlarmSearch,
                      public CSceneMgr::IRouteFollower {
 public:
  enum : uint32 { kIntervalMs = 800 };
  CAlarmService(CJSRClient& client, CEngine* engine);
  ~CAlarmService() override;
  CAlarmService(const CAlarmService&) = delete;
  CAlarmService& operator=(const CAlarmService&) = delete;

  // tq7Api::IAlarmService
  int ReservedAlarmOp1() override { return 0; }
  void ReservedAlarmOp2() override {}
  void SetListener(tq7Api::IAlarmListener* listener) override;
  int AddGeographicArea(const tq7Api::IGeographicArea& area) override;
  int RemoveGeographicArea(const tq7Api::IGeographicArea& area) override;
  int SetAlarmDistance(double metres) override;
  double GetAlarmDistance() override { return m_alarmDistance; }
  tq7Api::ILandmarkStoresSelection& GetLandmarkStoresSelection() override { return m_selection; }
  CMarkerOverlayCollectionBase& GetMarkerOverlays() override { return m_overlays; }
  tq7Api::IList<tq7Api::ILandmark>& GetLandmarks() override { return m_landmarks; }
  void SetAlongRoute(bool alongRoute) override;
  bool IsAlongRoute() override { return m_alongRoute; }
  void SetMaxSpeed(double v) override { m_maxSpeed = v; }
  double GetMaxSpeed() override { return m_maxSpeed; }
  void SetMinSpeed(double v) override { m_minSpeed = v; }
  double GetMinSpeed() override { return m_minSpeed; }
  void SetSpeedTolerance(double kmh, int selector) override { (selector == 1 ? m_toleranceUpTo60 : m_toleranceAbove60) = kmh; }
  double GetSpeedTolerance(int selector) override { return selector != 0 ? m_toleranceUpTo60 : m_toleranceAbove60; }

  // tq7Api::ILandmarkAlarms
  int GetCount() override { return m_table.GetCount(); }
  int GetLandmark(tq7Api::ILandmark& out, unsigned index) override;
  double GetDistance(unsigned index) override;

  // One alarm check (each firing, and at once from SetAlarmDistance and
  // SetAlongRoute).
  void OnTimer() override;

  // The navigation system's notices.
  void NotifyPositionStatus(int32 status);
  void NotifyUTurnWaitingStarted();
  void NotifyUTurnWaitingEnded();
  void NotifyGuidanceNotice1();
  void NotifyGuidanceNotice2();
  void NotifySpeedAboveMaximum(double limit);
  void NotifySpeedBelowMinimum(double minimum);
  void NotifySpeedNormal();

  vec2i GetPosition() override { return m_position; }
  float GetHeadingSin() const { return m_headingSin; }
  float GetHeadingCos() const { return m_headingCos; }
  int32 GetDistanceTo(const vec2i& point) const override { return m_geometry.Distance(m_position, point); }
  // The emptied record of the entry the alarm takes, or null.
  CJSRLandmark* InsertLandmarkAlarm(int32 distance, int32 kind) override { return m_table.Insert(distance, kind); }
  bool WouldKeepAlarm(int32 distance, int32 kind) const override { return m_table.WouldKeep(distance, kind); }
  int32 IntersectsAlarmArea(const recti& r) const;
  const recti& GetAlarmRect() const override { return m_areaRect; }
  const std::vector<vec2i>& GetAlarmPolygon() const { return m_polygon; }
  bool IsPointInAlarmArea(const vec2i& p) const override;
  bool IsPointAhead(const vec2i& p) const override;
  tq7Api::ILandmarkStoreManager& GetStoreManager() override;
  tq7Api::ILandmarkStoresSelection& GetAlarmSelection() override { return m_selection; }
  TLandmarkStoresSelection& GetSelection() { return m_selection; }
  CJSRClient& GetClient() const { return m_client; }
  CEngine* GetEngine() const { return m_pEngine; }
  const CLandmarkAlarmTable& GetTable() const { return m_table; }
  TMarkerAlarmsImplementation& GetMarkerAlarms() { return m_markers; }
  tq7Api::IAlarmListener* GetListener() const { return m_pListener; }
  // IPoiAlarmService (the map-POI alarm finder's view)
  bool WantsMapPois() override;
  // The direction of travel in map axes (east, north): the bearing's sine
  // and cosine.
  void GetDirection(double& c, double& s) override {
    c = m_headingSin;
    s = m_headingCos;
  }
  const std::vector<vec2i>& GetAlarmArea() override { return m_polygon; }
  bool IsLayerSelected(uint32 store, uint32 layer) override {
    return m_selection.IsCategorySelected(int(store), int(layer)) == 1;
  }
  bool MeasureAlongRoute() override;
  bool MeasureAlongCompleteRoute() override;
  bool RouteDistanceTo(const vec2i& point, int32 tolerance, int32& distance) override;
  int32 StraightDistanceTo(const vec2i& point) override { return GetDistanceTo(point); }
  TPoiAlarmLandmark* NewAlarmLandmark(int32 kind, int32 distance) override;
  int32 GetCategoryIcon(uint8 category) override;

  // CSceneMgr::IRouteFollower: in along-route mode with a listener the
  // followed route's pieces reach the alarm distance ahead.
  double GetLookAheadDistance() override { return m_alongRoute && m_pListener ? m_alarmDistance : 0.0; }

 private:
  // The scene's navigation service while guidance follows a route that is
  // available (complete: with its complete-route flag) and drawn; null
  // otherwise.
  CNavigationService* FollowedRouteService(bool complete) const;
  struct TWatchedArea {
    tq7Api::IGeographicArea* area;
    int32 inside;
  };
  void BuildAlarmArea();
  void CheckOwnLandmarks();
  void CheckAreas();
  void SearchMarkerAlarms();
  void SearchMapPois();

  CEngine* m_pEngine;
  CJSRClient& m_client;
  bool m_alongRoute = false;
  double m_alarmDistance = 100.0;
  tq7Api::IAlarmListener* m_pListener = nullptr;
  TLandmarkStoresSelection m_selection;
  // The selected stores, held open while selected.
  CHeldLandmarkStores m_heldStores;
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> m_landmarks;
  std::vector<TWatchedArea> m_areas;
  CAlarmServiceGeographicAreaList m_changed;
  CLandmarkAlarmTable m_table;
  // The scene's maps the map's points of interest are read from, and the
  // finder over them (none without a scene).
  std::unique_ptr<CScenePoiAlarmMaps> m_pPoiMaps;
  std::unique_ptr<CMapPoiAlarm> m_pPoiAlarm;
  // The map points the finder filled this check, by pool record.
  std::vector<std::pair<CJSRLandmark*, TPoiAlarmLandmark>> m_poiFills;
  TMarkerAlarmsImplementation m_markers;
  CMarkerOverlayCollectionBase m_overlays;
  vec2i m_position{0, 0};
  double m_heading = 0;
  float m_headingSin = 0, m_headingCos = 1;
  CAlarmGeometry m_geometry;
  recti m_areaRect{0, 0, 0, 0};
  std::vector<vec2i> m_polygon;
  double m_maxSpeed = -1.0, m_minSpeed = -1.0;
  double m_toleranceUpTo60 = 0.0, m_toleranceAbove60 = 0.0;
  bool m_speedNormal = true;
  int32 m_lastStatus = 0;
};

// The check's parameters for one marker overlay.
class CAlarmServiceDataImplementation : public IAlarmServiceData {
 public:
  CAlarmServiceDataImplementation(CAlarmService* service, TMarkerAlarmsImplementation* alarms);
  const recti& GetAlarmRect() override { return m_pService->GetAlarmRect(); }
  double GetAlarmDistance() override { return m_pService->GetAlarmDistance(); }
  bool IsAlongRoute() override { return m_pService->IsAlongRoute(); }
  vec2i GetCurrentPosition() override;
  float GetHeadingSin() override { return m_pService->GetHeadingSin(); }
  float GetHeadingCos() override { return m_pService->GetHeadingCos(); }
  int32 AddMarkerAlarm(const TMarkerReference& marker, float distance) override {
    return m_pAlarms->AddMarkerAlarm(marker, distance);
  }
  tq7Api::ILandmarkStoresSelection& GetLandmarkStoresSelection() override {
    return m_pService->GetLandmarkStoresSelection();
  }

 private:
  CAlarmService* m_pService;
  TMarkerAlarmsImplementation* m_pAlarms;
};
