// Start-up questions, the stores registered for cloud backup, the answer to
// the online question, actions of other applications, the push token and
// the custom places of the History store.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {

// A coordinate of an intent: present, a number as a whole, finite, within
// [-limit, limit].
bool Coordinate(const std::map<std::string, std::string>& p, const char* name, double limit, double& out) {
  auto it = p.find(name);
  if (it == p.end() || it->second.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would reject a good number.
  errno = 0;
  const double v = std::strtod(it->second.c_str(), &end);
  // The test on *end refuses trailing text: "48.1x" stops at the x and fails. strtod also accepts
  // "nan" and "inf", which isfinite turns away. On failure out keeps its former value.
  if (errno || *end || !std::isfinite(v) || v < -limit || v > limit) return false;
  out = v;
  return true;
}

// The latitude is written before the longitude is checked, so a false result can leave out half
// filled. Callers must not use the place unless this returns true.
bool Place(const std::map<std::string, std::string>& p, const char* lat, const char* lon, TStoredLandmark& out) {
  return Coordinate(p, lat, 90, out.latitude) && Coordinate(p, lon, 180, out.longitude);
}

bool Is(const tq7PWString& a, const wchar* b) { return TQ7StrICmp(a.GetString(), b) == 0; }

}  // namespace

// An earlier acceptance is passed to the same handler that takes the answer 1. Without settings
// nothing is known of an acceptance, so the question is asked.
void CNavInstructionsRenderer::CheckTermsAndConditions() {
  CTQ7CommonUiSettings* settings = GetSettings();
  if (settings && settings->IsOn(CTQ7CommonUiSettings::EUCSTermsAndConditionsAccepted)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNavigation::CheckTermsAndConditions - already accepted!");
    OnTermsAndConditionsConfirmation(1);
    return;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNavigation::CheckTermsAndConditions - notification sent!");
  if (m_hostListener) m_hostListener->AskTermsAndConditions(&m_termsConfirmation);
}

// The acceptance is tested before the "don't show again" flag, so a user who has both set still
// gets the confirming call.
void CNavInstructionsRenderer::CheckLocationAccess() {
  CTQ7CommonUiSettings* settings = GetSettings();
  if (settings && settings->IsOn(CTQ7CommonUiSettings::EUCSLocationAccess)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CheckLocationAccess - already accepted!");
    OnLocationAccessConfirmation(1);
    return;
  }
  // The question is suppressed without an answer: OnLocationAccessConfirmation is not called here,
  // so code that waits for it hears nothing on this path.
  if (settings && settings->IsOn(CTQ7CommonUiSettings::EUCSDontShowAgainLocationAccessDialog)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CheckLocationAccess - bDontShowAgain is true!!");
    return;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CheckLocationAccess - notification sent!");
  if (m_hostListener) m_hostListener->AskLocationAccess(&m_locationConfirmation);
}

void CNavInstructionsRenderer::OnTermsAndConditionsConfirmation(int32 answer) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CAcceptTermsAndConditionsConfirmation::OnConfirmation: %d", answer);
  if (answer == 1)
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CAcceptTermsAndConditionsConfirmation::OnConfirmation: Allow");
}

void CNavInstructionsRenderer::OnLocationAccessConfirmation(int32 answer) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CAcceptLocationAccessConfirmation::OnConfirmation: %d", answer);
}

// Only 1 counts as consent; every other value takes the refusal branch. The consent is recorded
// even when there is no engine to switch.
void CNavInstructionsRenderer::OnOnlineModeConfirmation(int32 answer) {
  IEngineServices* engine = m_services.engineServices;
  if (answer == 1) {
    m_onlineAccepted = true;
    if (engine) engine->SetOnlineMode(true);
    std::vector<TLocalMap> maps;
    // m_localMapIds is replaced only when the engine delivers its list; otherwise the ids of an
    // earlier answer stay. An empty list that is delivered successfully does clear them.
    if (engine && engine->GetLocalMaps(maps)) {
      std::vector<uint64> ids;
      for (size_t i = 0; i < maps.size(); ++i) {
        TQ7_LOG(TQ7_LOG_DEBUG, "COnlineModeActionConfirmation::OnConfirmation(): localMapsList[%d]: name = %s, id = %llu",
                int32(i), tq7PAString(maps[i].name).GetString(), static_cast<unsigned long long>(maps[i].id));
        ids.push_back(maps[i].id);
      }
      std::sort(ids.begin(), ids.end());
      m_localMapIds = ids;
    }
  } else {
    // Refused: the online mode stays as it was before the question.
    m_onlineAccepted = false;
  }
  OnOnlineModeAnswer(answer);
}

// Each type is a bit of its own, so several stores fit into one mask. A saved mask of 10 is 8 + 2
// and marks Work and Favourites as pending. The mask is the one that ReleaseCloudSync writes, and
// both sides must keep to the same type values.
void CNavInstructionsRenderer::RegisterCloudSyncItems() {
  static const struct {
    int32 store, type;
  } kItems[] = {{kStoreFavourites, 2}, {kStoreHome, 4},     {kStoreWork, 8},      {kStoreCar, 16},
                {kStoreHistory, 128},  {kStoreAlerts, 64}, {kStoreContacts, 32}};
  for (const auto& k : kItems) RegisterCloudSyncItem(StorePath(k.store), k.type);
  CTQ7CommonUiSettings* settings = GetSettings();
  int32 mask = 0;
  if (settings && settings->GetInt(CTQ7CommonUiSettings::EUCSCloudBackupUpdateMask, mask) && mask >= 1)
    for (TCloudItem& item : m_cloudItems)
      if (mask & item.type) {
        item.pending = true;
        TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::RegisterCloudSyncItems(): request update on cloud for: %s",
                tq7PAString(item.path).GetString());
      }
  // The saved requests are used up here, whether or not an item matched them. From now on they
  // live in the pending flags until ReleaseCloudSync turns these back into a mask.
  if (settings) settings->SetInt(CTQ7CommonUiSettings::EUCSCloudBackupUpdateMask, 0);
}

// The type is compared as a whole, not as a mask: 8 reaches the Work item, while 10 matches none
// of the types registered above. A type without an item is ignored.
void CNavInstructionsRenderer::MarkCloudItemPending(int32 type, bool pending) {
  for (TCloudItem& item : m_cloudItems)
    if (item.type == type) item.pending = pending;
}

// The pending flags are gathered before m_cloudItems is cleared, since the list is their only
// source here. A second call would find no items and overwrite the saved mask with 0.
void CNavInstructionsRenderer::ReleaseCloudSync() {
  int32 mask = 0;
  for (const TCloudItem& item : m_cloudItems)
    if (item.pending) {
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ReleaseCloudSync(): request update on cloud for: %s",
              tq7PAString(item.path).GetString());
      mask |= item.type;
    }
  if (CTQ7CommonUiSettings* settings = GetSettings()) settings->SetInt(CTQ7CommonUiSettings::EUCSCloudBackupUpdateMask, mask);
  m_cloudItems.clear();
  if (m_cloudSync && m_cloudSyncListener) m_cloudSync->removeCloudSyncListener(m_cloudSyncListener.get());
  m_contentListeners.clear();
}

// True means the action was recognised and its calls were made. An unknown action, a missing or
// bad coordinate, or absent navigation where it is needed gives false, and these checks come
// before the first call that changes anything. A latitude of "91" is refused, a longitude of "91"
// is accepted.
bool CNavInstructionsRenderer::HandleIntentAction(const tq7PWString& action,
                                                  const std::map<std::string, std::string>& parameters) {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TStoredLandmark place, destination;
  if (Is(action, u"ShowOnMap")) {
    if (!Place(parameters, "latitude", "longitude", place)) return false;
    // The layout is optional: without it the place is still shown in its bubble. Unlike the two
    // actions below, this one needs no navigation.
    if (CTQ7NavLayoutMgr* layout = GetNavLayout()) {
      layout->SetDisplayMode(0);
      layout->ShowNavigationLayout();
    }
    ShowLandmarkBubble(place);
    if (m_hostListener) m_hostListener->BringMapScreenForward();
    return true;
  }
  if (Is(action, u"DriveTo")) {
    if (!Place(parameters, "latitude", "longitude", place) || !navigation) return false;
    navigation->StartGuidance(place.latitude, place.longitude, 1, 0, 1);
    navigation->GuidanceFollowUp(0, 1);
    return true;
  }
  if (Is(action, u"Route")) {
    if (!Place(parameters, "departure-latitude", "departure-longitude", place) ||
        !Place(parameters, "destination-latitude", "destination-longitude", destination) || !navigation)
      return false;
    navigation->CalculateRoute(place.latitude, place.longitude, destination.latitude, destination.longitude, 1);
    navigation->GuidanceFollowUp(0, 1);
    return true;
  }
  return false;
}

// The token is kept even when it is not sent. Sending needs a connection and a token that differs
// from the one saved in the settings, so a token confirmed earlier is not sent twice.
void CNavInstructionsRenderer::SetPushNotificationToken(const tq7PWString& token) {
  IEngineServices* engine = m_services.engineServices;
  if (token.IsEmpty() || !engine) return;
  CTQ7CommonUiSettings* settings = GetSettings();
  const std::string stored = settings ? settings->GetText(CTQ7CommonUiSettings::EUCSPushNotificationId) : std::string();
  // This has to be set before the token is sent, because NotifyPushComplete saves m_pushToken and
  // not a token handed to it.
  m_pushToken = token;
  // A Wi-Fi or mobile connection: the network provider's word once it exists.
  const bool connected = m_networkProvider ? m_networkProvider->IsConnected()
                                           : !m_services.scene || m_services.scene->IsNetworkConnected();
  const tq7PAString narrow(token);
  if (stored != (narrow.GetString() ? narrow.GetString() : "") && connected) engine->SendPushToken(token);
}

// The token reaches the settings only after a result of 0. After a failure the old one stays
// there, so the next SetPushNotificationToken with the same token still sees a difference and
// sends again.
void CNavInstructionsRenderer::NotifyPushComplete(int32 result) {
  if (result != 0 || !m_settings) return;
  const tq7PAString token(m_pushToken);
  m_settings->SetText(CTQ7CommonUiSettings::EUCSPushNotificationId, token.GetString() ? token.GetString() : "");
}

// The result is -1 for a null place, an unknown name or a failed deletion. It is 0 after a
// deletion and also when the entry of that name has another icon, which is then left in place.
int32 CNavInstructionsRenderer::DeleteCustomPlace(const TStoredLandmark* place, bool withTrips) {
  if (!place) return -1;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (withTrips && navigation && !place->name.IsEmpty() && m_settings) {
    // A trip belongs to the place when it carries its name or "To " and its
    // name; trips that merely contain the name are someone else's.
    tq7PWString to(u"To ");
    to.Append(place->name.GetString());
    int32 count = navigation->GetTripCount();
    // At most 50 trips are looked at.
    for (int32 i = 0, examined = 0; i < count && examined < 50; ++examined) {
      const tq7PWString trip = navigation->GetTripName(i);
      if (!trip.IsEmpty() && (TQ7StrCmp(trip.GetString(), place->name.GetString()) == 0 ||
                              TQ7StrCmp(trip.GetString(), to.GetString()) == 0)) {
        // The following trip moves into slot i, so i stays and only count shrinks. With "Gym", "To
        // Gym", "Work" and the place "Gym", slot 0 is deleted twice, then "Work" is passed over
        // and the loop ends with count 1.
        navigation->DeleteTrip(i);
        --count;
        continue;
      }
      ++i;
    }
  }
  const int32 i = FindPlace(kStoreHistory, place->name);
  TStoredLandmark stored;
  if (i < 0 || !GetPlaceAt(kStoreHistory, i, stored)) return -1;
  if (stored.iconId != place->iconId) return 0;
  return DeletePlaceAt(kStoreHistory, i) ? 0 : -1;
}

// The entry is found by the name in place, so this cannot rename one. An entry with the same name
// but another icon is not touched, and that still returns 0.
int32 CNavInstructionsRenderer::UpdateCustomPlace(const TStoredLandmark& place) {
  const int32 i = FindPlace(kStoreHistory, place.name);
  TStoredLandmark stored;
  if (i < 0 || !GetPlaceAt(kStoreHistory, i, stored)) return -1;
  if (stored.iconId != place.iconId) return 0;
  return StorePlace(kStoreHistory, i, place) ? 0 : -1;
}
