/*
 * Distributes each position fix in a fixed order: navigation state, the one-time centring of the
 * map, the position service, the UI listener and last the layout. Two members carry state from one
 * fix to the next, the centring flag and the last validity seen. Initialize prepares both and
 * should run before the fixes that depend on the stored setting.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"

#include <CommonUiListener.h>
#include <GeographicArea.h>
#include <ServicesManager.h>
#include <TQ7CommonUiSettings.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

bool CTQ7CommonUiPositionListener::Initialize(tq7Api::ITQ7CommonUiSettings* settings) {
  m_settings = settings;
  // -1 matches neither 0 nor 1, so the first fix handled with a map asks for a layout update
  // whether it is valid or not.
  m_lastValidity = -1;
  if (!m_owner || !settings) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiPositionListener::Initialize() - WARNING!");
    return false;
  }
  if (m_owner->HasUiSettings() && m_centreOnFirstFix) {
    bool firstRun = m_centreOnFirstFix;
    // The setting can only be read into a flag that is still true, so a later Initialize does not
    // bring back a centring already done. If the read fails, the flag keeps its value.
    if (settings->GetBool(kFirstRun, firstRun)) m_centreOnFirstFix = firstRun;
  }
  return true;
}

// Needs both the owner and the map service, which PositionInfoUpdated has checked.
void CTQ7CommonUiPositionListener::CentreOn(const tq7Api::IPosition& position) {
  const tq7Api::IQualifiedCoordinates& q = position.GetQualifiedCoordinates();
  int32 x = 0, y = 0;
  m_owner->GetPositionScreenPoint(m_mapService, x, y);
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICircleGeographicArea* area = nullptr;
  if (q.HasHorizontalAccuracy() && manager && manager->Produce(area) == 0 && area) {
    area->SetCenter(q.GetCoordinates());
    // The circle is a tenth wider than the accuracy, cut to a whole number: 25 gives 27.5 and so
    // 27.
    area->SetRadius(int(q.GetHorizontalAccuracy() * 1.1));
    TQ7_LOG(TQ7_LOG_INFO, "~~~ CTQ7CommonUiPositionListener::PositionInfoUpdated CENTER ON AREA");
    m_mapService->CentreOnArea(*area, kCentringLevel, x, y, 0);
    manager->Release(area);
  } else {
    m_mapService->CentreOnPosition(q.GetCoordinates(), kCentringLevel, x, y, 0);
  }
}

void CTQ7CommonUiPositionListener::PositionInfoUpdated(const tq7Api::IPosition& position, int status) {
  if (!m_owner) return;
  // Before a map surface exists the fixes still keep the last known
  // position (the next start and the host read it); the rest waits for the
  // map, and so does the centring on the first fix.
  if (!m_mapService) {
    // The status is not tested here; a valid fix is handed on with whatever status it has.
    if (position.IsValid())
      if (::CTQ7CommonUiPositionService* service = m_owner->GetUiPositionService()) service->TakePosition(position, status);
    return;
  }
  if (tq7Api::ITQ7CommonUiNavigation* navigation = m_owner->GetUiNavigation()) {
    CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
    navigation->UpdateFixState(scene && scene->GetNavigationSys().HasGpsFix(false), position.GetPositionState());
    navigation->OnPositionAvailability(status == 0 && position.IsValid());
  }
  const bool valid = position.IsValid();
  // A valid fix with a non-zero status does not use up the centring; the flag waits for one with
  // status 0.
  if (status == 0 && valid && m_centreOnFirstFix) {
    const tq7Api::ICoordinates& c = position.GetQualifiedCoordinates().GetCoordinates();
    TQ7_LOG(TQ7_LOG_INFO, "~~~ CTQ7CommonUiPositionListener::PositionInfoUpdated pos.isValid = %d", valid ? 1 : 0);
    TQ7_LOG(TQ7_LOG_VERBOSE, "~~~ CTQ7CommonUiPositionListener::PositionInfoUpdated pos.lat = %f", c.GetLatitude());
    TQ7_LOG(TQ7_LOG_VERBOSE, "~~~ CTQ7CommonUiPositionListener::PositionInfoUpdated pos.long = %f", c.GetLongitude());
    CentreOn(position);
    m_centreOnFirstFix = false;
  }
  if (valid)
    if (::CTQ7CommonUiPositionService* service = m_owner->GetUiPositionService()) service->TakePosition(position, status);
  // Without a listener of its own: the controller's UI listener of the
  // moment (the host may register it after the start, or take it away).
  tq7Api::ITQ7CommonUIListener* forward = m_forward;
  // The cast brings the renderer to the owner's interface type so that the two pointers can be
  // compared; with another owner, nothing is forwarded.
  if (!forward && CNavInstructionsRenderer::HasInstance() &&
      m_owner == static_cast<tq7Api::IPositionListenerOwner*>(CNavInstructionsRenderer::GetInstance()))
    forward = CNavInstructionsRenderer::GetInstance()->GetUiListener();
  if (forward) forward->OnPositionInfoUpdated(&position, status);
  const int32 validity = valid ? 1 : 0;
  if (validity != m_lastValidity) {
    // While the layout is inactive -1 is stored, so every fix asks for an update until the layout
    // becomes active. From then on only a change of validity does.
    m_lastValidity = m_owner->IsLayoutActive() ? validity : -1;
    m_owner->UpdatePositionLayout();
  }
}
