/*
 * Carries out what a link asks for once it has been parsed: showing a place, planning a route,
 * searching, switching screens or settings, and reporting the network state. Places arrive as
 * mvc::UriPlace and are turned into landmarks by ToLandmark before they reach the map, directions
 * or search code; FromLandmark goes the other way. The work is handed to process-wide controllers,
 * which are looked up again on each call and may not exist yet, so most actions quietly do nothing
 * when their target is missing. Only the search object is created and kept here.
 */
#include "LinkActions.h"

#include <string>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "JNIEngine.h"
#include "Log.h"
#include "PositionManager.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace TQ7 {

namespace {

// Null while no renderer exists, so callers test the result before using it.
CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

tq7ApiImpl::TStringImpl Text(const tq7PWString& w) { return tq7ApiImpl::TStringImpl(w.GetString()); }

// Copies by length, so the engine string needs no terminator of its own; c_str() then supplies
// one. A null buffer with length 0, or a negative length, gives an empty string.
tq7PWString Wide(const tq7Api::IString& s) {
  const std::u16string units(s.GetBuffer() ? s.GetBuffer() : u"", size_t(s.GetLength() > 0 ? s.GetLength() : 0));
  return tq7PWString(units.c_str());
}

tq7Api::IMapService* MainMap() {
  return CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance()->GetMapService()
                                                      : nullptr;
}

}  // namespace

// Without a renderer nothing happens, not even the map move. Without a main map the bubble is
// still shown.
void LinkActions::ShowPlaceAt(const tq7Api::ILandmark& place, int32 x, int32 y) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  // The main map moves at once, its zoom kept; then the bubble.
  if (tq7Api::IMapService* main = MainMap())
    main->CentreOnPosition(place.GetQualifiedCoordinates().GetCoordinates(), main->GetZoomLevel(), x, y, 0);
  c->ShowLandmarkBubble(CNavInstructionsRenderer::FromLandmark(place));
}

namespace {

// The main map shows the place: back to the map, the navigation layout, the
// place at the middle of the surface with its bubble.
void ShowPlace(JNIEngine* engine, const tq7Api::ILandmark& place) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  if (mvc::GenericViewFactory* f = mvc::GetViewFactory()) f->popToMap();
  if (CTQ7NavLayoutMgr* layout = c->GetNavLayout()) layout->ShowNavigationLayout();
  // Half of each side gives the middle: a surface of 1080 by 1920 puts the place at 540, 960.
  // Without an engine both sizes are 0 and the place goes to 0, 0.
  const int32 w = engine ? engine->GetSurfaceWidth() : 0, h = engine ? engine->GetSurfaceHeight() : 0;
  LinkActions::ShowPlaceAt(place, w / 2, h / 2);
}

}  // namespace

// The search is owned here; if none was ever started the pointer is null and delete does nothing.
LinkActions::~LinkActions() { delete m_search; }

// Apart from the name, only the parts the place really has are written, and the rest of the
// landmark keeps what it held. Pass a fresh landmark, as the callers here do, or old values will
// show through. Contact types 0 (phone) and 2 (web page) must match the ones FromLandmark reads.
void LinkActions::ToLandmark(const mvc::UriPlace& place, CJSRLandmark& out) {
  out.SetName(place.name.GetString());
  if (place.hasCoordinates) out.SetPosition(place.latitude, place.longitude);
  for (int32 i = 0; i < mvc::UriPlace::kFields; ++i)
    if (!place.fields[i].IsEmpty()) out.Address().SetField(uint32(i), Text(place.fields[i]));
  if (place.hasIcon) out.SetIconId(place.iconId);
  if (!place.phone.IsEmpty())
    out.GetContactInfo().AddField(0, Text(place.phone), tq7ApiImpl::TStringImpl(u"Phone"));
  if (!place.web.IsEmpty())
    out.GetContactInfo().AddField(2, Text(place.web), tq7ApiImpl::TStringImpl(u"Web page"));
}

mvc::UriPlace LinkActions::FromLandmark(const tq7Api::ILandmark& landmark) {
  mvc::UriPlace p;
  p.name = Wide(landmark.GetName());
  const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
  p.hasCoordinates = true;
  p.latitude = at.GetLatitude();
  p.longitude = at.GetLongitude();
  for (int32 i = 0; i < mvc::UriPlace::kFields; ++i) p.fields[i] = Wide(landmark.GetAddressInfo().GetField(uint32(i)));
  const tq7Api::IContactInfo& contacts = landmark.GetContactInfo();
  // The first non-empty value of each type wins. With entries of types 0, 2, 0 the phone comes
  // from the first and the third is ignored, unless the first was empty.
  for (int i = 0; i < contacts.Count(); ++i) {
    if (contacts.GetType(i) == 0 && p.phone.IsEmpty()) p.phone = Wide(contacts.GetValue(i));
    if (contacts.GetType(i) == 2 && p.web.IsEmpty()) p.web = Wide(contacts.GetValue(i));
  }
  const uint32 icon = landmark.GetIcon().GetId();
  // Ids 0 and 0xFFFFFFFF both count as no icon, so ToLandmark will not set them on a landmark
  // later.
  if (icon != 0 && icon != 0xFFFFFFFFu) {
    p.hasIcon = true;
    p.iconId = icon;
  }
  return p;
}

void LinkActions::carHolderState(bool increase) {
  if (ApplicationController* app = ApplicationController::getInstance()) app->quenzelrimState(increase, true);
}

// A command outside the listed ones is ignored.
void LinkActions::runCommand(int32 command) {
  switch (command) {
    case kNavigateHome: mvc::GridController::goHome(); break;
    case kNavigateWork: mvc::GridController::goToWork(); break;
    case kOpenDirections: mvc::GridController::openDirections(); break;
    case kOpenSearch: mvc::GridController::openSearch(); break;
    case kOpenMap:
      mvc::GridController::showMap();
      if (mvc::GenericViewFactory* f = mvc::GetViewFactory()) f->popToMap();
      break;
    case kExitApplication: mvc::GridController::exitApplication(); break;
    default: break;
  }
}

void LinkActions::locationAction(const tq7PAString& uri, const mvc::UriPlace& place) {
  // Lives on the stack, so the pointer handed to the handler below is valid only until this method
  // returns.
  CJSRLandmark landmark;
  ToLandmark(place, landmark);
  // (The links controller asked the user already where the action changes
  // stored data, calls, sends or guides.)
  mvc::LocationDetailsController::handleActionUri(mvc::LocationDetailsController::getInstance(), uri.GetString(),
                                                  &landmark, true);
}

// Returns the code of the search's Start, or -14 when no search object could be created. The
// object is made on first use and reused by later searches.
int32 LinkActions::startFreeTextSearch(const tq7PWString& text, const mvc::UriPlace* near,
                                       mvc::UriSearchListener* listener) {
  if (!m_search) m_search = LinkSearch::Create();
  if (!m_search) return -14;
  // Near a place, else around the device's position (when it has one).
  CJSRLandmark centre;
  bool hasCentre = near != nullptr;
  if (near) ToLandmark(*near, centre);
  CNavInstructionsRenderer* c = Controller();
  TNavCoordinates here;
  PositionManager* positions = m_engine ? m_engine->GetPositionManager() : nullptr;
  ExternalPositionSource* source = positions ? positions->GetPositionSource() : nullptr;
  // The centre is picked in order: the given place, the position service's current position, then
  // the last fix from Java. The second branch is also reached when the service exists but has no
  // position to give. If none applies, hasCentre stays false and Start receives a null centre.
  if (!near && c && c->GetPositionService() && c->GetPositionService()->GetCurrentPosition(0, here)) {
    centre.SetPosition(here.latitude, here.longitude);
    hasCentre = true;
  } else if (!near && source && source->CurrentPosition().IsValid()) {
    // (The fix Java gave last.)
    const tq7Api::ICoordinates& at = source->CurrentPosition().GetQualifiedCoordinates().GetCoordinates();
    centre.SetPosition(at.GetLatitude(), at.GetLongitude());
    hasCentre = true;
  }
  const int32 code = m_search->Start(text, hasCentre ? &centre : nullptr, listener);
  JNI_LOG(kLogDebug, "LinkActions: the free-text search of a link started: %d", int(code));
  return code;
}

// False means no renderer, an empty text or no matching contact, and the map is then left
// untouched. The renderer is tested first because the contact store is reached through it.
bool LinkActions::showContactAddress(const tq7PWString& text) {
  CNavInstructionsRenderer* c = Controller();
  CJSRLandmark shown;
  if (!c || text.IsEmpty() || !FindContactByAddress(c->GetStore(CNavInstructionsRenderer::kStoreContacts), text, shown))
    return false;
  // Icon and time are set on the local landmark before it is shown, so the bubble is built from
  // them.
  shown.SetIconId(kContactIcon);
  tq7ApiImpl::TTimeImpl now;
  now.SetNowUTC();
  shown.SetTimeStamp(now);
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] SearchParameter.search(): found searchFilter = %s inside contacts lmk store",
          tq7PAString(text.GetString()).GetString());
  ShowPlace(m_engine, shown);
  return true;
}

void LinkActions::showOnMap(const mvc::UriPlace& place) {
  CJSRLandmark landmark;
  ToLandmark(place, landmark);
  ShowPlace(m_engine, landmark);
}

void LinkActions::planRoute(const mvc::UriPlace* origin, const mvc::UriPlace& destination, bool walking) {
  CNavInstructionsRenderer* c = Controller();
  tq7Api::ITQ7CommonUiNavigation* navigation = c ? c->GetNavigation() : nullptr;
  CJSRLandmark from, to;
  if (origin) ToLandmark(*origin, from);
  ToLandmark(destination, to);
  // A null origin is passed on as null rather than as the empty landmark. The navigation may be
  // null too; routeBetween decides, and its answer is only logged, so the caller does not learn of
  // a refusal.
  const bool planned = mvc::DirectionsController::routeBetween(origin ? &from : nullptr, &to, walking, navigation);
  JNI_LOG(kLogInfo, "LinkActions: the route of a link %s", planned ? "is planned" : "was refused");
}

void LinkActions::setZoomLevel(int32 level) {
  tq7Api::IMapService* main =
      CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance()->GetMapService()
                                                   : nullptr;
  if (main) main->ZoomToLevelAnimated(level, true);
}

void LinkActions::setSatelliteView(bool on) {
  // (Setting 58 is the map style, an integer, in this settings store.)
  tq7Api::ITQ7CommonUiSettings* settings = mvc::GetSettingsStore();
  // The integer is written only when the store refuses the boolean: for on = true, SetBool
  // returning false leads to SetInt with 1.
  if (settings && !settings->SetBool(kSatelliteSetting, on)) settings->SetInt(kSatelliteSetting, on ? 1 : 0);
}

// Checked from the outside in: no provider or no connection gives kNoConnection; connected, but
// with no engine or its offboard link down, gives kServiceDown; kOnline needs both. Exists() is
// asked before GetEngine() so that the static data is not used before it is there.
int32 LinkActions::networkState() {
  tq7CommonUi::CTQ7CommonUiNetworkProvider* network = m_engine ? m_engine->GetCommonUiNetworkProvider() : nullptr;
  if (!network || !network->IsConnected()) return kNoConnection;
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return engine && engine->IsOffboardConnected() ? kOnline : kServiceDown;
}

}  // namespace TQ7
