/*
 * Reads and writes trip files through one waypoints engine that both directions share. Loading
 * fills the engine from the file and turns its waypoints into landmarks; saving goes the other
 * way. Both empty the engine first, so a trip's waypoints stay there only until the next load or
 * save.
 */
#include "Engine/ApiImpl/RouteUtils.h"

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace tq7ApiImpl {

namespace {

tq7PWString PathOf(const tq7Api::IString& path) {
  tq7PWString out;
  out.Assign(path.GetBuffer() ? path.GetBuffer() : u"");
  return out;
}

}  // namespace

CRouteUtils::~CRouteUtils() {
  // The engine was given m_pPreferences, so it goes before they are deleted.
  if (m_pWaypoints) DestroyWaypointsEngine(m_pWaypoints);
  delete m_pPreferences;
}

IWaypointsEng* CRouteUtils::Waypoints() {
  if (!m_pPreferences && !(m_pPreferences = new CRoutePreferencesImpl())) return nullptr;
  // The preferences are set once, when the engine is made; if making it fails, the next call tries
  // again with the same preferences.
  if (!m_pWaypoints && (m_pWaypoints = CreateWaypointsEngine()) != nullptr) m_pWaypoints->SetPreferences(m_pPreferences);
  return m_pWaypoints;
}

int32 CRouteUtils::LoadTrip(tq7Api::ILandmarkList& out, const tq7Api::IString& path) {
  IWaypointsEng* w = Waypoints();
  if (!w) return -14;
  w->DeleteAllWaypoints();
  if (!w->Load(PathOf(path))) return -15;
  for (int32 i = 0; i < w->GetCount(); ++i) {
    const TWayPoint* point = w->GetWaypoint(i);
    if (!point) continue;
    CJSRLandmark landmark;
    FillLandmarkFromWaypoint(landmark, *point, true);
    if (out.Add(landmark) != 0) return -14;
  }
  return 0;
}

int32 CRouteUtils::LoadTrip(tq7Api::ILandmarkList*& out, const tq7Api::IString& path) {
  // The caller gets this list even when loading fails.
  out = new CLandmarkListImpl();
  if (!out) return -14;
  return LoadTrip(*out, path);
}

int32 CRouteUtils::SaveTrip(const tq7Api::IString& path, const tq7Api::ILandmarkList& waypoints, bool overwrite) {
  IWaypointsEng* w = Waypoints();
  if (!w) return -14;
  w->DeleteAllWaypoints();
  for (int32 i = 0; i < waypoints.Count(); ++i) {
    const CJSRLandmark* landmark = dynamic_cast<const CJSRLandmark*>(waypoints.GetAt(i));
    // Entries that are not CJSRLandmark objects are skipped, so the file can hold fewer waypoints
    // than the list.
    if (!landmark) continue;
    CBaseWaypoint point;
    FillWaypointFromLandmark(point, *landmark);
    if (!w->InsertWaypoint(point, w->GetCount(), false)) return -14;
  }
  switch (w->Save(PathOf(path), overwrite, false)) {
    case IWaypointsEng::eSaveFileExists: return -5;
    case IWaypointsEng::eSaveFailed: return CStaticData::TakeLastErrorCode();
    default: return 0;
  }
}

}  // namespace tq7ApiImpl
