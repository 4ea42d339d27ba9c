/*
 * Answers the controller's requests from the running engine: online data, local maps, the current
 * route and the push token. Calls go through pointers given at construction, and when a needed
 * object is absent they do nothing or return false. A push token's outcome comes back through
 * m_push, so a pending request has to be cancelled before this object goes.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineServices.h"

#include <ServicesManager.h>
#include <WebLBSApi.h>

#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapsManager.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"

namespace tq7CommonUi {

namespace {

tq7Api::WebLBS::IPushNotificationService* PushService(tq7Api::IServicesManager* manager) {
  return manager ? static_cast<tq7Api::WebLBS::IPushNotificationService*>(
                       manager->GetFeature(tq7Api::WebLBS::IPushNotificationService::kFeatureId))
                 : nullptr;
}

}  // namespace

CTQ7CommonUiEngineServices::CTQ7CommonUiEngineServices(CNavInstructionsRenderer* controller,
                                                       tq7Api::IServicesManager* manager,
                                                       CTQ7CommonUiMapsManager* maps)
    : m_controller(controller), m_manager(manager), m_maps(maps) {
  m_push.controller = controller;
}

// The controller is cleared first so that a completion delivered during Cancel is not passed on to
// it. Cancel matters because the service was given the address of m_push, which dies with this
// object.
CTQ7CommonUiEngineServices::~CTQ7CommonUiEngineServices() {
  m_push.controller = nullptr;
  if (!m_push.pending) return;
  if (tq7Api::WebLBS::IPushNotificationService* push = PushService(m_manager)) push->Cancel();
  m_push.pending = false;
}

void CTQ7CommonUiEngineServices::SetOnlineMode(bool on) {
  // The engine's online data connects or disconnects.
  CEngine* engine = m_manager && CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  HTTPOffboard* offboard = engine ? engine->GetOffboard() : nullptr;
  if (!offboard) return;
  if (on)
    offboard->Connect();
  else
    offboard->Disconnect();
}

// Null items are skipped, so three maps with a null second one give two entries. False covers both
// a missing maps manager and an empty result.
bool CTQ7CommonUiEngineServices::GetLocalMaps(std::vector<TLocalMap>& out) {
  out.clear();
  if (!m_maps) return false;
  const int32 count = m_maps->GetLocalMapsCount();
  for (int32 i = 0; i < count; ++i) {
    CContentStoreItem* item = m_maps->GetLocalMap(i);
    if (!item) continue;
    TLocalMap map;
    map.name = item->GetName();
    map.id = item->GetId();
    out.push_back(map);
  }
  return !out.empty();
}

bool CTQ7CommonUiEngineServices::ReadCurrentRoute(TBrowsedRoute& out) {
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  tq7ApiImpl::CRouteImpl route;
  // Success is 1 here, not 0 as with the push call; on failure out stays untouched.
  if (!navigation || !navigation->IsNavigating(true) || navigation->GetCurrentRoute(&route) != 1) return false;
  return ReadBrowsedRoute(route, out);
}

bool CTQ7CommonUiEngineServices::SendPushToken(const tq7PWString& token) {
  tq7Api::WebLBS::IPushNotificationService* push = PushService(m_manager);
  if (!push || token.IsEmpty()) return false;
  const tq7ApiImpl::TStringImpl text(token.GetString());
  // The service answers at once only when it refuses; else the result
  // reaches the listener later.
  m_push.pending = true;
  // Were pending set only after this call, a completion arriving before it returned would be
  // overwritten and the flag would stay true.
  const int r = push->AsyncSetPushNotificationToken(text, &m_push);
  if (r != 0) {
    m_push.pending = false;
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiEngineServices::SendPushToken() - refused: %d", r);
    return false;
  }
  return true;
}

void CTQ7CommonUiEngineServices::PushListener::NotifyComplete(int code, const tq7Api::IString* message) {
  (void)message;
  // Cleared before the controller is told, so a token sent from within that notification keeps its
  // own pending flag.
  pending = false;
  if (controller) controller->NotifyPushComplete(code);
}

}  // namespace tq7CommonUi
