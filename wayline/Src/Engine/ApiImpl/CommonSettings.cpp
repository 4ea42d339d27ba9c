/*
 * Holds the settings a host application makes for the engine and passes each on to the parts that
 * use it: map scene, labels, HTTP engine, downloads, services list and voice prompts. Network
 * events arrive in OnConnectFinished and OnNetworkFailed, which keep the connected flag, the
 * downloads and the services list in step. Language changes run through RefreshLanguage, which has
 * cached names and texts read again and ends by rebuilding the voice list. Voice queries and
 * selection rebuild that list first, so pointers into it last only until the next rebuild. Many
 * parts are reached through the engine, and the methods cope with it being absent.
 */
#include "Engine/ApiImpl/CommonSettings.h"

#include <algorithm>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "Sound/Prompt.h"

namespace {
typedef tq7std::function<void, char const*, int, unsigned int, unsigned int> TFinishedCallback;
}

CCommonSettingsImpl::CCommonSettingsImpl(CEngine* engine) : m_pEngine(engine) {
  const TVersionInfo info;
  m_version[0] = info.GetMajor();
  m_version[1] = info.GetMinor();
  m_version[2] = ParseBuildTag(info.GetBuildTag());
  // Without a pool the services list is still made; only the completion callback is left out.
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  m_pServices = new ServicesListService(this, pool);
  // The timeouts are defaults of HttpEngine as a whole, not of this object, so the initial values
  // are pushed at once and the two setters push each change.
  HttpEngine::SetDefaultConnectTimeout(m_connectTimeout);
  HttpEngine::SetDefaultOperationTimeout(m_noProgressTimeout);
  if (pool)
    pool->SetRequestFinishedCallback(TFinishedCallback(m_pServices, &ServicesListService::OnPoolTransferCompleted));
}

CCommonSettingsImpl::~CCommonSettingsImpl() {
  // (Asked only when this object registered: asking makes the counter.)
  if (m_bCountsTraffic)
    if (tq7PTrafficCounter* counter = tq7PRegistries::GetTrafficCounter()) counter->RemoveListener(this);
  // The pool outlives the engine: its failure reports stop reaching the list
  // before the list goes.
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) pool->SetRequestFinishedCallback(TFinishedCallback());
  delete m_pServices;
}

// Reads up to the last eight characters as hexadecimal digits, starting from the end: "1a2f" gives
// 0x1A2F, 6703. Other characters count as a zero digit but still take up their place; a null or
// empty tag gives 0.
int32 CCommonSettingsImpl::ParseBuildTag(const char* tag) {
  uint32 value = 0;
  if (!tag) return 0;
  size_t n = strlen(tag);
  for (size_t i = 0; i < n && i < 8; ++i) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    const char c = char(toupper(static_cast<unsigned char>(tag[n - 1 - i])));
    const uint32 digit = c >= '0' && c <= '9' ? uint32(c - '0') : c >= 'A' && c <= 'F' ? uint32(c - 'A' + 10) : 0;
    value |= digit << (4 * i);
  }
  return int32(value);
}

// System 0 is the metric one and every other value counts as not metric, so SetMetric(false) keeps
// a non-metric system already chosen instead of resetting it to 1.
void CCommonSettingsImpl::SetMetric(bool metric) {
  if (metric && m_unitSystem != 0)
    SetUnitSystem(0);
  else if (!metric && m_unitSystem == 0)
    SetUnitSystem(1);
}

void CCommonSettingsImpl::SetAllowConnection(bool allow) {
  TQ7_LOG(TQ7_LOG_ERROR, "### Set allow connection: %d", allow ? 1 : 0);
  // Repeating the current value does nothing, so a running connection is not dropped or started
  // twice.
  if (allow == m_bAllowConnection) return;
  m_bAllowConnection = allow;
  if (allow) {
    // A provider is asked to connect and reports back through OnConnectFinished. Without one the
    // network is taken as ready, and success on Wi-Fi without a proxy is reported right here.
    if (m_pProvider)
      m_pProvider->Connect();
    else
      OnConnectFinished(0, eWifi, eNoProxy, nullptr, 0);
  } else {
    // Refusing the connection takes the same path as a network failure, so downloads, network
    // clients and the services list are all told.
    OnNetworkFailed(-23);
  }
}

int32 CCommonSettingsImpl::SetOnlineStorageLimit(int32 kib) {
  // The sign has to be checked before the cast, which would turn -1 into the largest limit.
  if (kib < 0) return -15;
  m_onlineStorageLimit.store(uint32(kib));
  return 0;
}

void CCommonSettingsImpl::SetAllowOffboardServices(bool allow) {
  TQ7_LOG(TQ7_LOG_ERROR, "### Set allow offboard services: %d", allow ? 1 : 0);
  if (allow == m_bAllowOffboard) return;
  m_bAllowOffboard = allow;
  // A list that is not loaded yet is left alone; only the flag changes.
  if (m_pServices->IsLoaded()) m_pServices->SetOffboardConnection();
}

int32 CCommonSettingsImpl::SetScreenDpi(int32 x, int32 y) {
  // Both values must lie in 86 to 1000, ends included; otherwise neither is stored. Without an
  // engine they are stored but applied to nothing.
  if (x < 86 || x > 1000 || y < 86 || y > 1000) return -15;
  m_dpiX = x;
  m_dpiY = y;
  if (!m_pEngine) return 0;
  m_pEngine->SetRedraw();
  CSceneMgr* scene = m_pEngine->GetSceneMgr();
  // the screen the map views are laid out for
  if (scene) scene->SetDpi(x, y);
  if (CLabelMgr* labels = scene ? scene->GetLabelMgr() : nullptr) {
    // Labels take one value for both directions, the larger: 160 x 240 gives 240. The labels
    // already made are then dropped.
    labels->SetDpi(x > y ? x : y);
    labels->ClearLabels();
  }
  if (CJSRServer* server = m_pEngine->GetJSRServer()) server->RedrawActiveMapServices();
  return 0;
}

int32 CCommonSettingsImpl::GetScreenDpi(int32& x, int32& y) const {
  // Both must be set: if either is still -1, 250 is reported for both.
  const bool set = m_dpiX != -1 && m_dpiY != -1;
  x = set ? m_dpiX : 250;
  y = set ? m_dpiY : 250;
  return 0;
}

// The listener goes to the offboard connection and is also kept here for the traffic totals, which
// arrive in OnCountersChanged. This object registers with the counter even for a null listener;
// the totals then go nowhere. The flag tells the destructor to unregister.
int32 CCommonSettingsImpl::SetOffboardListener(tq7Api::IOffboardListener* listener) {
  if (HTTPOffboard* offboard = m_pEngine ? m_pEngine->GetOffboard() : nullptr) offboard->offboardListener = listener;
  m_pOffboardListener.store(listener);
  if (tq7PTrafficCounter* counter = tq7PRegistries::GetTrafficCounter()) {
    counter->SetListener(this);
    m_bCountsTraffic = true;
  }
  return 0;
}

void CCommonSettingsImpl::SetOffboardDetails(int32 value) {
  if (HTTPOffboard* offboard = m_pEngine ? m_pEngine->GetOffboard() : nullptr) offboard->offboardDetails = value;
}

void CCommonSettingsImpl::OnCountersChanged(int32 sentKiB, int32 receivedKiB) {
  // Loaded once into a local, so the null test and the call see the same pointer even if the
  // listener is replaced meanwhile.
  if (tq7Api::IOffboardListener* listener = m_pOffboardListener.load()) listener->OnTrafficTotals(sentKiB, receivedKiB);
}

// Null is allowed: SetAllowConnection(true) then reports the connection itself instead of asking a
// provider.
int32 CCommonSettingsImpl::SetNetworkProvider(tq7Api::INetworkProvider* provider) {
  m_pProvider = provider;
  if (provider) provider->SetPrimaryListener(this);
  return 0;
}

void CCommonSettingsImpl::SetConnectTimeout(int32 seconds) {
  m_connectTimeout = seconds;
  HttpEngine::SetDefaultConnectTimeout(seconds);
}

void CCommonSettingsImpl::SetNoProgressTimeout(int32 seconds) {
  m_noProgressTimeout = seconds;
  HttpEngine::SetDefaultOperationTimeout(seconds);
}

int32 CCommonSettingsImpl::SetMapCacheSize(int32 kilobytes) {
  if (kilobytes < 0) return -15;
  m_mapCacheSize = kilobytes;
  return 0;
}

void CCommonSettingsImpl::SetVersion(int32 major, int32 minor, int32 build) {
  m_version[0] = major;
  m_version[1] = minor;
  m_version[2] = build;
}

void CCommonSettingsImpl::GetVersion(int32& major, int32& minor, int32& build) const {
  major = m_version[0];
  minor = m_version[1];
  build = m_version[2];
}

// The host's set-once value of the platform record; the start's variant is
// another field (the services manager's, which the drawing and the screens
// read).
int32 CCommonSettingsImpl::SetHostValue(int32 value) {
  tq7PRegistries::SetNetworkValue(value);
  return 0;
}

int32 CCommonSettingsImpl::GetHostValue() const { return tq7PRegistries::GetNetworkValue(); }

// ---------------------------------------------------------------------------
// The network

void CCommonSettingsImpl::TellDownloadsNetworkGone() {
  if (tq7PDownloadManager* downloads = tq7Platform::GetDownloadManager())
    downloads->SetNetworkMode(tq7PDownloadManager::kModeSuspended);
}

void CCommonSettingsImpl::OnConnectFinished(int32 result, TNetworkType type, TProxyType proxyType,
                                            const tq7Api::IString* proxyHost, int32 proxyPort) {
  TQ7_LOG(TQ7_LOG_INFO, "CCommonSettingsImpl::OnConnectFinished, result %d, type %s", int(result),
          type == eWifi ? "WI-FI" : "Mobile");
  // A failed attempt only clears the flag and suspends the downloads; proxy settings and services
  // list stay as they are.
  if (result != 0) {
    m_bConnected = false;
    TellDownloadsNetworkGone();
    return;
  }
  // A proxy needs both a type and a host, otherwise any earlier proxy is cleared. Every type other
  // than HTTP is set up as SOCKS5.
  if (proxyType != eNoProxy && proxyHost) {
    tq7PAString host;
    if (proxyHost->GetBuffer()) host.AssignWN(reinterpret_cast<const wchar*>(proxyHost->GetBuffer()), uint32(proxyHost->GetLength()));
    const bool http = proxyType == eHttpProxy;
    tq7PRegistries::SetProxy(host.GetString(), proxyPort, http ? CURLPROXY_HTTP : CURLPROXY_SOCKS5);
    TQ7_LOG(TQ7_LOG_ERROR, "### PROXY SETTINGS : %s:%d type: %s", host.GetString(), int(proxyPort),
            http ? "HTTP" : "SOCKS");
  } else {
    tq7PRegistries::SetProxy(nullptr, 0, 0);
    TQ7_LOG(TQ7_LOG_ERROR, "### NO PROXY");
  }
  // A loaded list belongs to an earlier connection, so the full failure path resets it before it
  // connects again. The proxy is already set by then, and m_bConnected must be set after this call
  // because the call clears it.
  if (m_pServices->IsLoaded()) OnNetworkFailed(-23);
  m_bConnected = true;
  tq7PRegistries::NotifyNetworkClients(0, 0);
  // Set before Connect, so that connecting starts with the new network type.
  m_pServices->SetNetworkType(int32(type));
  m_pServices->Connect();
}

// Takes everything offline in one place, whether a failure is reported, the host withdraws its
// permission or a new connection replaces an old one. The offboard connection is closed only while
// offboard services are allowed, whereas the downloads are suspended in any case.
void CCommonSettingsImpl::OnNetworkFailed(int32 reason) {
  TQ7_LOG(TQ7_LOG_INFO, "CCommonSettingsImpl::OnNetworkFailed reason:%d", int(reason));
  m_bConnected = false;
  if (m_bAllowOffboard) SetOnline(false);
  if (m_pProvider) m_pProvider->Disconnect();
  TellDownloadsNetworkGone();
  tq7PRegistries::NotifyNetworkClients(0, reason);
  m_pServices->Reset();
}

// ---------------------------------------------------------------------------
// The services list's owner

void CCommonSettingsImpl::SetOnline(bool online) {
  HTTPOffboard* offboard = m_pEngine ? m_pEngine->GetOffboard() : nullptr;
  if (!offboard) return;
  if (online)
    offboard->Connect();
  else
    offboard->Disconnect();
}

void CCommonSettingsImpl::SetDownloadNetworkKind(int32 kind) {
  // Only kind 1 gives unrestricted downloads; any other value is treated as metered.
  if (tq7PDownloadManager* downloads = tq7Platform::GetDownloadManager())
    downloads->SetNetworkMode(kind == 1 ? tq7PDownloadManager::kModeUnrestricted : tq7PDownloadManager::kModeMetered);
}

HTTPConnectionPool::ITransfer* CCommonSettingsImpl::GetTransferStatistics() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  // The statistics belong to the scene manager, so the pointer must not be kept beyond it.
  return scene ? &scene->GetTransferStatistics() : nullptr;
}

std::vector<std::string> CCommonSettingsImpl::MapCountries(int64 mapId) {
  std::vector<std::string> countries;
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  // The id is 64 bits wide so that -1 can stand for no map while the whole uint32 range stays
  // usable. Ids outside that range give an empty list, not a truncated id.
  if (!maps || mapId < 0 || mapId > int64(0xFFFFFFFF)) return countries;
  const int32 index = maps->FindMapIndex(uint32(mapId));
  const CInstalledMapsList::TMapEntry* entry = index < 0 ? nullptr : maps->GetEntry(uint32(index));
  if (!entry) return countries;
  for (uint16 pair : entry->pairs) {
    // The country index is the low byte of a pair: 0x0312 gives 0x12, 18. Pairs that share a
    // country add its code again, so the list can hold duplicates.
    const int32 country = pair & 0xFF;
    if (country >= kNoCountry) continue;
    if (const char* iso3 = CountryIso3FromIndex(country)) countries.push_back(iso3);
  }
  return countries;
}

TServiceUrl CCommonSettingsImpl::GetServiceUrlForMap(uint32 serviceId, bool reload, int64 mapId) {
  // Only the first country is used, and none at all is passed as null. The vector has to stay in a
  // local because the call receives a pointer into its first string.
  const std::vector<std::string> countries = MapCountries(mapId);
  return m_pServices->GetServiceUrl(serviceId, reload, countries.empty() ? nullptr : countries[0].c_str());
}

bool CCommonSettingsImpl::IsServiceUrlForMap(uint32 serviceId, const char* address, int64 mapId) {
  // (A map that names no country is served by the service's general
  // addresses, as GetServiceUrlForMap answers for it.)
  return m_pServices->HasServiceUrl(serviceId, address, mapId);
}

void CCommonSettingsImpl::SetLocalSearchAddress(const char* host) {
  std::lock_guard<std::mutex> g(m_localSearchLock);
  m_localSearchAddress = host ? host : "";
}

// Returns a copy made under the lock, so the caller's text is unaffected by a later
// SetLocalSearchAddress.
std::string CCommonSettingsImpl::GetLocalSearchAddress() const {
  std::lock_guard<std::mutex> g(m_localSearchLock);
  return m_localSearchAddress;
}

// Service 4 takes the secure address whatever the map; for the others a map id of -1 asks without
// a country. When no address is found, out is left untouched.
bool CCommonSettingsImpl::GetServiceAddress(uint32 serviceId, int64 mapId, tq7PAString& out) {
  TServiceUrl url;
  if (serviceId == 4)
    url = m_pServices->GetSecureServiceUrl(serviceId, true, nullptr);
  else if (mapId == -1)
    url = m_pServices->GetServiceUrl(serviceId, true, nullptr);
  else
    url = GetServiceUrlForMap(serviceId, true, mapId);
  if (!url) return false;
  out = url->c_str();
  return true;
}

uint32 CCommonSettingsImpl::GetServiceAddressCount(uint32 serviceId) {
  const int32 n = m_pServices->GetServiceUrlCount(serviceId, nullptr);
  // A negative count is reported as 0, since the cast would make it a huge number.
  return n > 0 ? uint32(n) : 0;
}

// ---------------------------------------------------------------------------
// Languages and voices

namespace {

typedef tq7ApiImpl::CListImpl<tq7Api::ILanguage, tq7ApiImpl::CLanguageImpl> TLanguageList;
typedef tq7ApiImpl::CListImpl<tq7Api::IVoice, tq7ApiImpl::CVoiceImpl> TVoiceList;

// Builds a complete code from the letters of a language alone, with Normalize filling in the
// defaults.
TLanguageCode NormalizedCode(const char* text) {
  TLanguageCode code;
  code.language = TLanguageCode::Letters(text);
  code.Normalize(TLanguageCode::enDefaults);
  return code;
}

// A voice's language as a language code (its language and region).
TLanguageCode VoiceCode(const tq7ApiImpl::CVoiceImpl& voice) {
  return static_cast<const tq7ApiImpl::CLanguageImpl&>(voice.GetLanguage()).GetCode();
}

// Speech voices are told from recorded ones by the last five characters of the path, compared with
// case: "x.langz" matches, "x.LANGZ" does not. SelectVoice branches on this.
bool IsTextToSpeechPath(const tq7Api::IString& path) {
  const int32 n = path.GetLength();
  const char16_t* b = path.GetBuffer();
  static const char16_t kTail[] = u"langz";
  if (n < 5 || !b) return false;
  for (int32 i = 0; i < 5; ++i)
    if (b[n - 5 + i] != kTail[i]) return false;
  return true;
}

}  // namespace

// Null without an engine or scene manager; callers have to test for it.
CStringResourceManager* CCommonSettingsImpl::UIStrings() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  return scene ? &scene->GetUIStrings() : nullptr;
}

CStringResourceManager* CCommonSettingsImpl::VoiceStrings() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  return scene ? &scene->GetVoiceStrings() : nullptr;
}

void CCommonSettingsImpl::SetMapLabelLanguage(const TLanguageCode& code) {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  if (!scene) return;
  // Compared before the new language is set, as afterwards the two would always be equal.
  const bool changed = !(scene->GetMapScene().GetMapLanguage() == code);
  scene->GetMapScene().SetMapLanguage(code);
  // the open maps' tiles hold names read in the old language
  if (changed) scene->GetMultiMapMgr().ResetTiles();
}

int32 CCommonSettingsImpl::GetLanguage(tq7Api::ILanguage*& out) {
  out = nullptr;
  CStringResourceManager* strings = UIStrings();
  // Without a string manager the caller still gets a language object, holding a default code.
  const TLanguageCode code = strings ? strings->GetLanguage().code : TLanguageCode();
  out = new tq7ApiImpl::CLanguageImpl(code);
  return out ? 0 : -14;
}

int32 CCommonSettingsImpl::GetBestLanguage(tq7Api::ILanguage*& out, const tq7Api::IISOCode& language,
                                           const tq7Api::IISOCode& region, const tq7Api::IISOCode& script,
                                           int32 variant) {
  // The language is required, while region and script may be 0, meaning not given. This check runs
  // before out is cleared, so on -15 the caller's pointer is unchanged.
  if (!language.IsOfType(1) || (region.GetCode() != 0 && !region.IsOfType(1)) ||
      (script.GetCode() != 0 && !script.IsOfType(2)))
    return -15;
  out = nullptr;
  TLanguageCode wanted;
  wanted.language = language.GetCode();
  wanted.region = region.GetCode();
  wanted.script = script.GetCode();
  wanted.variant = uint32(variant);
  wanted.Normalize(TLanguageCode::enDefaults);
  CStringResourceManager* strings = UIStrings();
  if (!strings) return -36;
  strings->RefreshAvailableLanguages();
  int32 best = 0;
  const TLanguageCode* winner = nullptr;
  for (const CStringResourceManager::TLanguage& l : strings->GetAvailableLanguages()) {
    const int32 score = TLanguageCode::GetMatchScore(wanted, l.code);
    // Starting from 0, a language that scores nothing can never win, and among equal scores the
    // first one listed stays.
    if (score > best) {
      best = score;
      winner = &l.code;
    }
  }
  if (!winner) return -36;
  out = new tq7ApiImpl::CLanguageImpl(*winner);
  return out ? 0 : -14;
}

int32 CCommonSettingsImpl::GetLanguages(tq7Api::ILanguageList*& out) {
  TLanguageList* list = new TLanguageList();
  out = list;
  if (!list) return -14;
  CStringResourceManager* strings = UIStrings();
  // Without a string manager the result is an empty list and success, not an error.
  if (!strings) return 0;
  strings->RefreshAvailableLanguages();
  for (int32 i = 0; i < strings->GetAvailableCount(); ++i) {
    TLanguageCode code;
    strings->GetAvailableLanguage(code, i);
    list->Adopt(new tq7ApiImpl::CLanguageImpl(code, strings->GetAvailableLanguageName(i)));
  }
  return 0;
}

int32 CCommonSettingsImpl::SetLanguage(const tq7Api::IString& name) {
  CStringResourceManager* strings = UIStrings();
  if (!strings) return -11;
  int32 index = 0;
  for (; index < strings->GetAvailableCount(); ++index) {
    // Languages are picked by their listed name, searched in the list as it was last read.
    const tq7Api::IString* listed = strings->GetAvailableLanguageName(index);
    if (listed && listed->Compare(name) == 0) break;
  }
  TLanguageCode code;
  // A name that was not found leaves index equal to the count, and this call has to refuse it.
  if (!strings->GetAvailableLanguage(code, index)) return -11;
  if (!strings->SelectLanguage(code)) return -11;
  // While native map names are on, the labels stay on "qaa", a code ISO 639 reserves for private
  // use, and only the interface language changes. The result of RefreshLanguage is ignored, so a
  // lack of voices does not fail the language change.
  SetMapLabelLanguage(m_bNativeMapLanguage ? NormalizedCode("qaa") : strings->GetLanguage().code);
  RefreshLanguage();
  return 0;
}

int32 CCommonSettingsImpl::SetNativeMapLanguage(bool on) {
  m_bNativeMapLanguage = on;
  SetMapLabelLanguage(on ? NormalizedCode("qaa") : NormalizedCode(""));
  // The result is that of rebuilding the voices: -11 means that no voice was found, while the map
  // language has been switched all the same.
  return RefreshLanguage();
}

// Has everything that caches names or texts read them again: labels, overlays, world map, map
// resources, route texts, installed content and finally the voices. Callers set the new language
// first, because the reloads read whatever is current. Parts that do not exist are passed over.
int32 CCommonSettingsImpl::RefreshLanguage() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CJSRServer* server = m_pEngine ? m_pEngine->GetJSRServer() : nullptr;
  if (server) server->ResetMapServicesLanguage();
  if (scene) {
    if (CLabelMgr* labels = scene->GetLabelMgr()) {
      labels->ClearLabels();
      if (server) server->RedrawActiveMapServices();
      labels->ClearIconCaches();
    }
    if (COverlayQuadtreesManager* overlays = scene->GetMapOverlays()) overlays->ReloadOverlays(m_pEngine->GetOverlays());
    if (scene->GetWorldMap().data.IsOpen()) scene->GetWorldMap().data.Reload();
    scene->SetRedrawFlags(3);
    scene->GetMapResExtMgr().ReloadAll();
    scene->GetMultiMapMgr().Reload();
    if (CNavigationService* navigation = scene->GetNavigationService()) navigation->RebuildRouteTexts();
  }
  // Installed content items read their localised names again; the category
  // mappings made so far read their names again when next asked.
  if (tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr) {
    if (CContentManager* content = manager->GetContentManager(false)) content->RefreshInstalledContent();
    manager->ResetPoiCategoryMappings();
  }
  return RebuildVoices(true);
}

// Fills m_voices with the recorded voices first and the speech voices after them, so where both
// share a name SelectVoice finds the recorded one. With dropping false a list that already has
// entries is kept. Returns -11 when no voice was found, and -1 when the content manager is
// missing.
int32 CCommonSettingsImpl::RebuildVoices(bool dropping) {
  if (dropping)
    m_voices.clear();
  else if (!m_voices.empty())
    return 0;
  // Recorded voices are the content manager's installed voice items (the
  // settings of a start through the services manager; standalone settings
  // have none). The current voice takes its item's name.
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  if (manager && manager->GetEngine() && &manager->GetEngine()->GetCommonSettings() == this) {
    CContentManager* content = manager->GetContentManager(true);
    if (!content) return -1;
    CExtrasList* installed = content->GetVoicesList();
    for (int32 i = 0; installed && i < installed->Count(); ++i) {
      CContentStoreItem* item = installed->GetAt(i);
      if (!item) continue;
      const tq7ApiImpl::TStringImpl name(item->GetName().GetString()), path(item->GetFilePath().GetString());
      m_voices.emplace_back(item->GetLanguage(), name, path, int32(tq7Api::IVoice::eHuman));
      // The current voice is recognised by its path, because its name may just have been read in
      // another language.
      if (!path.IsEmpty() && path.Compare(m_currentVoice.GetPath()) == 0) m_currentVoice.SetName(name);
    }
  }
  if (CStringResourceManager* tts = VoiceStrings()) {
    for (const CStringResourceManager::TLanguage& l : tts->GetAvailableLanguages()) {
      const tq7ApiImpl::TStringImpl name(l.name.GetString()), path(l.path.GetString());
      m_voices.emplace_back(l.code, name, path, int32(tq7Api::IVoice::eComputer));
    }
  }
  return m_voices.empty() ? -11 : 0;
}

int32 CCommonSettingsImpl::GetVoice(tq7Api::IVoice*& out) {
  // A copy, so the caller's object is unaffected when another voice is selected.
  out = new tq7ApiImpl::CVoiceImpl(m_currentVoice);
  return out ? 0 : -14;
}

int32 CCommonSettingsImpl::GetVoices(tq7Api::IVoiceList*& out) {
  out = nullptr;
  const int32 result = RebuildVoices(true);
  if (result != 0) return result;
  TVoiceList* list = new TVoiceList();
  if (!list) return -14;
  // The caller gets copies because the next rebuild clears m_voices.
  for (const tq7ApiImpl::CVoiceImpl& v : m_voices) list->Adopt(new tq7ApiImpl::CVoiceImpl(v));
  out = list;
  return 0;
}

int32 CCommonSettingsImpl::GetVoicesForLanguage(tq7Api::IVoiceList*& out, const tq7Api::IISOCode& language,
                                                const tq7Api::IISOCode& region) {
  out = nullptr;
  const int32 rebuilt = RebuildVoices(true);
  if (rebuilt != 0) return rebuilt;
  TVoiceList* list = new TVoiceList();
  // From here on out holds the list, so the -15 and -11 returns below hand back an empty list, not
  // null.
  out = list;
  if (!list) return -14;
  if (!language.IsOfType(1) || (region.GetCode() != 0 && !region.IsOfType(1))) return -15;
  TLanguageCode wanted;
  wanted.language = language.GetCode();
  // Normalized twice: once from the language alone, then again with the caller's region in place,
  // where 0 wipes the region filled in before. A resulting region of ZZZ counts as none.
  wanted.Normalize(TLanguageCode::enDefaults);
  wanted.region = region.GetCode();
  wanted.Normalize(TLanguageCode::enDefaults);
  if (wanted.region == TLanguageCode::Letters("ZZZ")) wanted.region = 0;

  // Each pass accepts lower scores, until both types (0 recorded, 1 speech) have a voice. Take a
  // recorded voice scoring 9 and a speech voice scoring 12. The first pass only remembers the
  // recorded one and chooses the speech one; the second also chooses the recorded one, and the
  // third is not needed. The list then holds speech before recorded.
  const int32 kThresholds[] = {12, 9, 4};
  const tq7ApiImpl::CVoiceImpl* remembered[2] = {nullptr, nullptr};
  int32 added[2] = {0, 0};
  std::vector<const tq7ApiImpl::CVoiceImpl*> chosen;
  int32 running = 0;
  for (int32 threshold : kThresholds) {
    if (added[0] != 0 && added[1] != 0) break;
    for (const tq7ApiImpl::CVoiceImpl& v : m_voices) {
      const int32 score = TLanguageCode::GetMatchScore(wanted, VoiceCode(v));
      // A voice below the threshold goes on only if it beats the running score, and is then
      // remembered without being chosen. As running starts at 0, a score of 0 or less never gets
      // through.
      if (score <= running && score < threshold) continue;
      const int32 type = v.GetType() == tq7Api::IVoice::eHuman ? 0 : 1;
      remembered[type] = &v;
      running = score;
      if (score < threshold) continue;
      // Voices chosen in an earlier pass also meet the lower threshold, so they come by again and
      // must not be added twice.
      if (std::find(chosen.begin(), chosen.end(), &v) != chosen.end()) continue;
      chosen.push_back(&v);
      ++added[type];
    }
  }
  if (!remembered[0] && !remembered[1]) return -11;
  // A type with nothing at 4 or above still gets the voice last remembered for it, if there is
  // one, so a weak match is offered rather than none.
  for (int32 type = 0; type < 2; ++type)
    if (added[type] == 0 && remembered[type] &&
        std::find(chosen.begin(), chosen.end(), remembered[type]) == chosen.end())
      chosen.push_back(remembered[type]);
  for (const tq7ApiImpl::CVoiceImpl* v : chosen) list->Adopt(new tq7ApiImpl::CVoiceImpl(*v));
  return 0;
}

int32 CCommonSettingsImpl::SetVoice(const tq7Api::IString& name) { return SelectVoice(name, false); }

int32 CCommonSettingsImpl::SetVoiceByPath(const tq7Api::IString& path) { return SelectVoice(path, true); }

// Finds a voice by name or path, switches the speech language and the prompt to it, and only then
// makes it current. Every early return leaves m_currentVoice as it was, though the speech language
// may already have changed. Where several voices share the key, the first in the list is taken.
int32 CCommonSettingsImpl::SelectVoice(const tq7Api::IString& key, bool byPath) {
  const int32 rebuilt = RebuildVoices(true);
  if (rebuilt != 0) return rebuilt;
  CJSRServer* server = m_pEngine ? m_pEngine->GetJSRServer() : nullptr;
  tq7Api::Audio::Prompt* prompt = server ? server->GetAudio() : nullptr;
  // Without a prompt player nothing can be switched, so this fails before the voice is even looked
  // up.
  if (!prompt) return -1;
  const tq7ApiImpl::CVoiceImpl* found = nullptr;
  for (const tq7ApiImpl::CVoiceImpl& v : m_voices)
    if ((byPath ? v.GetPath() : v.GetName()).Compare(key) == 0) {
      found = &v;
      break;
    }
  if (!found) return -11;
  CStringResourceManager* tts = VoiceStrings();
  TLanguageCode code = VoiceCode(*found);
  code.Normalize(TLanguageCode::enDefaults);
  if (IsTextToSpeechPath(found->GetPath())) {
    if (tts) tts->SelectLanguage(code);
    prompt->SetTtsEnabled(true);
  } else {
    // By name the speech language follows the voice before its recordings
    // load (and stays so when they do not); by path only once they did.
    if (!byPath && tts) tts->SelectLanguage(code);
    if (!prompt->SetVoiceBundle(tq7PWString(found->GetPath().GetBuffer()))) {
      TQ7_LOG(TQ7_LOG_ERROR, "Invalid human voice resource!");
      return -15;
    }
    if (byPath && tts) tts->SelectLanguage(code);
  }
  // Stored as a copy, since found points into m_voices, which the next rebuild clears.
  m_currentVoice = *found;
  return 0;
}
