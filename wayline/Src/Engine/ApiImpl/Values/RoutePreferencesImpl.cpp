/*
 * Copies route preferences from another implementation of the interface and exchanges the area
 * list with callers' lists, item by item. Assign reads the source through its public getters and
 * has it fill m_Areas directly, so SetAreas and its observer calls are not involved.
 */
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"

namespace tq7ApiImpl {

int CRoutePreferencesImpl::Assign(const tq7Api::IRoutePreferences& other) {
  if (&other == this) return 0;
  m_AvoidMotorways = other.GetAvoidMotorways();
  m_AvoidTollRoads = other.GetAvoidTollRoads();
  m_AvoidFerries = other.GetAvoidFerries();
  m_AvoidTurnAroundInstructions = other.GetAvoidTurnAroundInstructions();
  m_DrivingMode = other.GetDrivingMode();
  m_CarType = other.GetCarType();
  m_UseTraffic = other.GetUseTraffic();
  other.GetAreas(m_Areas);
  return 0;
}

void CRoutePreferencesImpl::GetAreas(tq7Api::IList<tq7Api::IRectangleGeographicArea>& out) const {
  // Clearing the own list as the target would empty the source before the copy.
  if (&out == &m_Areas) return;
  out.Clear();
  for (int i = 0; i < m_Areas.Count(); ++i) {
    const tq7Api::IRectangleGeographicArea* area = m_Areas.GetAt(i);
    // Null entries are skipped; a failed Add ends the copy and leaves the areas copied so far.
    if (area && out.Add(*area) != 0) break;
  }
}

void CRoutePreferencesImpl::SetAreas(const tq7Api::IList<tq7Api::IRectangleGeographicArea>& areas) {
  if (&areas == &m_Areas) return;
  m_Areas.Clear();
  // (The count is read again after each step: an observer may change the
  // source list.)
  for (int i = 0; i < areas.Count(); ++i) {
    const tq7Api::IRectangleGeographicArea* area = areas.GetAt(i);
    if (area && m_Areas.Add(*area) != 0) break;
  }
  // One removal and one addition with null for the item, sent after the list has its final
  // content, even if it is empty or an Add failed.
  if (TAreaList::IListImplObserver* observer = m_Areas.GetObserver()) {
    observer->OnItemRemoved(nullptr);
    observer->OnItemAdded(nullptr);
  }
}

}  // namespace tq7ApiImpl
