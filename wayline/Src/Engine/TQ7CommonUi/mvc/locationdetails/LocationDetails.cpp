/*
 * Shows the details of a place and carries out the actions chosen there. showLocationDetails picks
 * between an open directions screen, the map, the place's own web address and the built page; for
 * the last, openWebPage turns the place into JSON through facts and merges it into the installed
 * template. Links come back through handleActionUri, which loads the place into the model first,
 * because the didTap methods read it from there. One shared controller is made and destroyed by
 * the screen controller's hooks, and stores, navigation, map and web views are reached through
 * Services().
 */
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/StrOps.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/ControllerDetailsServices.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetailsForm.h"
#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {
namespace {

// g_services and g_alerts are set from outside and never deleted here. g_controllerServices is
// made on demand by Services() and freed by destroyInstance.
LocationDetailsServices* g_services = nullptr;
LocationAlertsHook* g_alerts = nullptr;
LocationDetailsController* g_instance = nullptr;
ControllerDetailsServices* g_controllerServices = nullptr;

// The set services, else those over the running screen controller (made
// once, freed with the details controller).
LocationDetailsServices* Services() {
  // Tested on every call, so services set later take over at once, even after the controller's own
  // were made.
  if (g_services) return g_services;
  if (!g_controllerServices) g_controllerServices = new ControllerDetailsServices();
  return g_controllerServices;
}

std::u16string Units(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), size_t(s.GetLength())); }

// The first contact entry of that kind, or null.
const tq7Api::IString* Contact(const tq7Api::ILandmark& place, int32 kind) {
  // The kinds as facts reads them: 0 is the phone, 1 the e-mail and 2 the web address. The
  // returned pointer refers to the place's contact info and must not be kept beyond it.
  const tq7Api::IContactInfo& c = place.GetContactInfo();
  for (int i = 0; i < c.Count(); ++i)
    if (c.GetType(i) == kind) return &c.GetValue(i);
  return nullptr;
}
std::u16string ContactText(const tq7Api::ILandmark& place, int32 kind) {
  const tq7Api::IString* v = Contact(place, kind);
  return v ? Units(*v) : std::u16string();
}

std::u16string ExtraField(const tq7Api::ILandmark& place, const wchar* key) {
  // The returned string is the caller's to free, hence the unique_ptr. A missing field and an
  // empty one look the same to callers.
  std::unique_ptr<tq7ApiImpl::TStringImpl> v(tq7CommonUi::CTQ7CommonUiLandmarkStore::GetExtraFieldValue(place, key));
  return v ? Units(*v) : std::u16string();
}

// Only tests one character for white space; SplitDetails does the removing.
bool Trim(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The detail text split at commas, parts trimmed, empty ones dropped.
std::vector<std::u16string> SplitDetails(const std::u16string& text) {
  std::vector<std::u16string> out;
  size_t start = 0;
  // With " Main St 5, , Riverton" the result is "Main St 5" and "Riverton"; the blank middle part
  // is dropped. start may equal the size after a trailing comma or for an empty text: that last
  // round finds an empty part, and start then moves past the end and stops the loop.
  while (start <= text.size()) {
    size_t end = text.find(u',', start);
    if (end == std::u16string::npos) end = text.size();
    size_t a = start, b = end;
    while (a < b && Trim(text[a])) ++a;
    while (b > a && Trim(text[b - 1])) --b;
    if (b > a) out.push_back(text.substr(a, b - a));
    start = end + 1;
  }
  return out;
}

void Titles(const tq7Api::ILandmark& place, std::u16string& title, std::u16string& detail) {
  tq7ApiImpl::TStringImpl t, d;
  // Without the utility object both texts come out empty.
  if (tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance()) util->FormatLandmarkTitles(t, d, place, 1);
  title = Units(t);
  detail = Units(d);
}

bool ValidCoordinates(const tq7Api::ILandmark& place, double& lat, double& lon) {
  const tq7Api::ICoordinates& c = place.GetQualifiedCoordinates().GetCoordinates();
  lat = c.GetLatitude();
  lon = c.GetLongitude();
  // Exactly 0, 0 counts as no position, and a NaN fails the comparisons as well. On failure the
  // pair becomes 1000, 1000, which lies outside both ranges; other OpenWebView calls here pass the
  // same pair when they have no position to give.
  if (lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180 && !(lat == 0 && lon == 0)) return true;
  lat = lon = 1000.0;
  return false;
}

// A prefix test: a link may carry further text after the part that is compared.
bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

std::string ResourceFolder(tq7PSystem::EResourceType type, bool flag) {
  tq7PWString folder;
  tq7PSystem::GetAppResBasePath(folder, type, flag);
  std::string out = tq7PAString(folder).GetString();
  // Adds the slash only when it is missing, so callers can append a relative path directly; an
  // empty folder stays empty.
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  // out is changed only when the file could be opened, so callers must check the result before
  // using it.
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::u16string FromUtf8(const std::string& s) {
  tq7ApiImpl::TStringImpl t;
  t.AssignUtf8(s.data(), int32(s.size()));
  return Units(t);
}

}  // namespace

bool LocationDetailsServices::OpenWebView(const std::u16string& title, const std::u16string& content, bool html,
                                          const std::u16string& basePath, bool preload, double latitude,
                                          double longitude) {
  // An empty title or base path is passed as null. The result tells only whether a view was
  // created, not whether its content loaded.
  return WebViewImpl::createWebView(title.empty() ? nullptr : title.c_str(), content.c_str(), 2, html,
                                    basePath.empty() ? nullptr : basePath.c_str(), true, preload,
                                    {latitude, longitude}, false) != nullptr;
}

// ---- model ----

LocationDetailsModel::~LocationDetailsModel() {
  if (m_place) m_place->Release();
}

void LocationDetailsModel::setLandmark(const tq7Api::ILandmark* place) {
  // The old copy is released before the new place is read, so place must not be the model's own
  // landmark. Passing null just empties the model.
  if (m_place) m_place->Release();
  m_place = nullptr;
  m_lines.clear();
  m_title.clear();
  m_detail.clear();
  if (!place) return;
  // The model keeps its own copy because callers may pass short-lived landmarks, such as the local
  // one in ShowBubblePlace.
  CJSRLandmark* copy = new CJSRLandmark();
  copy->CopyFrom(*place);
  m_place = copy;
  Titles(*m_place, m_title, m_detail);
  m_lines = SplitDetails(m_detail);
  TQ7_LOG(TQ7_LOG_INFO, "~~~ addressList size: %d", int(m_lines.size()));
  std::u16string value, unit;
  // The distance becomes one more detail line: value 12 and unit km are joined as 12km. A value
  // that starts with the digit 0 is left out, as is an empty one.
  if (Services()->FormatDistance(*m_place, value, unit) && !value.empty() && value[0] != u'0')
    m_lines.push_back(value + unit);
}

int32 LocationDetailsModel::getLandmarkDetailLinesCount() const {
  TQ7_LOG(TQ7_LOG_INFO, "~~~ detailedText size: %d", int(m_lines.size()));
  return int32(m_lines.size());
}

const std::u16string& LocationDetailsModel::getPhone() {
  // m_contact is shared with getWebAddress and returned by reference, so a call to either getter
  // may overwrite an earlier result. Without a phone entry the previous text stays, which is why
  // didTapCall checks Contact before it calls this.
  if (m_place && Contact(*m_place, 0)) m_contact = ContactText(*m_place, 0);
  return m_contact;
}

const std::u16string& LocationDetailsModel::getWebAddress() {
  if (m_place && Contact(*m_place, 2)) m_contact = ContactText(*m_place, 2);
  return m_contact;
}

bool LocationDetailsModel::navigateTo(bool car) { return navigate(car, false); }
bool LocationDetailsModel::navigateVia(bool car) { return navigate(car, true); }

bool LocationDetailsModel::navigate(bool car, bool via) {
  tq7Api::ITQ7CommonUiNavigation* nav = Services()->GetNavigation();
  bool added = false;
  // added stays false without a navigation control or a place. The early return below therefore
  // also guarantees that nav is not null when routing starts.
  if (nav && m_place) added = DirectionsController::setSingleDestination(*nav, *m_place, car, via);
  if (!added) {
    if (via)
      TQ7_LOG(TQ7_LOG_ERROR, "NavigationManager::navigateVia; failed to add waypoint");
    else
      TQ7_LOG(TQ7_LOG_ERROR, "NavigationManager::navigateTo; failed to add waypoint");
    return false;
  }
  nav->StartRouting(false, true);
  return true;
}

// ---- controller ----

namespace {
// The map bubble's details request: the bubble's place gets its page.
void ShowBubblePlace(const TStoredLandmark& place) {
  CJSRLandmark l;
  l.SetName(tq7ApiImpl::TStringImpl(place.name.GetString()));
  l.SetPosition(place.latitude, place.longitude);
  // A negative id means no icon. Casting it would turn -1 into 4294967295, so the landmark keeps
  // its default instead.
  if (place.iconId >= 0) l.SetIconId(uint32(place.iconId));
  LocationDetailsController::showLocationDetails(&l, false, nullptr, 0);
}
}  // namespace

void LocationDetailsController::setServices(LocationDetailsServices* services) { g_services = services; }
LocationDetailsServices* LocationDetailsController::getServices() { return Services(); }
void LocationDetailsController::setAlertsHook(LocationAlertsHook* hook) { g_alerts = hook; }
LocationAlertsHook* LocationDetailsController::getAlertsHook() { return g_alerts; }
bool LocationDetailsController::hasInstance() { return g_instance != nullptr; }

namespace {
void OpenOwnResults(tq7CommonUi::CTQ7CommonUiSearch& results) { Services()->OpenSearchResults(results); }
}  // namespace

// Forwards to the static handler, which finds the controller through g_instance, so the listener
// holds no pointer to it.
class LocationDetailsController::CResourceUpdateListener : public tq7Api::CServicesManager::IResourceUpdateListener {
 public:
  virtual ~CResourceUpdateListener() {}
  void OnResourceUpdated(const tq7PWString& path) override {
    onResourceUpdated(std::u16string(path.GetString(), size_t(path.GetLength())));
  }
};

LocationDetailsController::LocationDetailsController() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~create location details controller");
}

LocationDetailsController::~LocationDetailsController() {
  // The form was made on this controller and goes before the rest. The listener is unregistered
  // before it is deleted, so the services manager is not left with a dangling pointer.
  if (m_form) m_form->destroyNow();
  ReleaseDetailsOwnSearch(m_ownSearch);
  if (m_resourceListener) tq7Api::CServicesManager::RemoveResourceUpdateListener(m_resourceListener);
  delete m_resourceListener;
}

LocationDetailsController* LocationDetailsController::getInstance() {
  if (g_instance) return g_instance;
  // Set before the remaining setup, so a call back into getInstance during that setup returns this
  // same object and does not make a second one.
  g_instance = new LocationDetailsController();
  g_instance->m_resourceListener = new CResourceUpdateListener();
  tq7Api::CServicesManager::AddResourceUpdateListener(g_instance->m_resourceListener);
  g_instance->m_ownSearch = MakeDetailsOwnSearch(&OpenOwnResults);
  g_instance->loadProviders();
  // Installs only the page files under location_details. The providers file lies outside that
  // folder, so loading it first loses nothing.
  installResources(readOnlyResourceFolder(), writableResourceFolder());
  return g_instance;
}

void LocationDetailsController::destroyInstance() {
  // The controller goes before the services so that its teardown can still use them. Services()
  // would make a new set if asked again later.
  delete g_instance;
  g_instance = nullptr;
  delete g_controllerServices;
  g_controllerServices = nullptr;
}

namespace {
// The screen controller makes the details at its initialisation and
// destroys them with itself; the map bubble's details request reaches them
// (wherever this library is part of the program).
void MadeWithController() { LocationDetailsController::getInstance(); }
// (The directions screen's search is made from the controller's: it goes
// too.)
void GoneWithController() {
  DirectionsController::close();
  LocationDetailsController::destroyInstance();
}
// The constructor of this namespace-scope object registers the hooks during start-up, so no other
// code has to call it.
struct ControllerHooks {
  ControllerHooks() {
    CNavInstructionsRenderer::SetScreenHooks(&MadeWithController, &GoneWithController);
    CNavInstructionsBubbleHost::SetDetailsHandler(&ShowBubblePlace);
  }
} g_controllerHooks;
}  // namespace


std::string LocationDetailsController::writableResourceFolder() {
  return ResourceFolder(tq7PSystem::ertRootB, true) + "Data/Res/";
}
std::string LocationDetailsController::readOnlyResourceFolder() {
  return ResourceFolder(tq7PSystem::ertRootA, false) + "Data/Res/";
}

void LocationDetailsController::loadProviders() {
  std::string bytes;
  // Cleared before reading, so a missing file leaves no providers and not the previous list.
  m_providers.Clear();
  if (ReadWhole(writableResourceFolder() + "pois_providers.dat", bytes))
    m_providers.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void LocationDetailsController::onResourceUpdated(const std::u16string& name) {
  const size_t at = name.find(u"pois_providers.dat");
  // Something has to stand before the file name: "x/pois_providers.dat" reloads the list, the bare
  // name does not. An update that arrives without a controller is ignored, since getInstance loads
  // the list anyway.
  if (g_instance && at != std::u16string::npos && at > 0) g_instance->loadProviders();
}

void LocationDetailsController::installResources(const std::string& readOnly, const std::string& writable) {
  namespace fs = std::filesystem;
  // File system errors are collected here and not thrown; installing is best effort and does not
  // stop the controller from being made.
  std::error_code ec;
  const fs::path from = fs::path(readOnly) / "location_details";
  const fs::path to = fs::path(writable) / "location_details";
  // The test3 folder marks a finished installation, and with it present nothing is copied. Changed
  // page files therefore reach an existing installation only under a new marker name, with the old
  // one added to the removal list below. Nothing is done either when source and target are the
  // same folder.
  if (fs::weakly_canonical(from, ec) == fs::weakly_canonical(to, ec) || fs::exists(to / "test3", ec)) return;
  for (const char* old : {"test", "test1", "test2"}) fs::remove_all(to / old, ec);
  // Only the files directly inside each listed folder are copied, not its subfolders, so a new
  // folder of page files needs an entry here.
  static const char* const kFolders[] = {"", "css", "css/fonts", "img/yp_providers", "js", "js/vendor"};
  for (const char* sub : kFolders) {
    const fs::path src = from / sub, dst = to / sub;
    fs::create_directories(dst, ec);
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) fs::copy_file(it->path(), dst / it->path().filename(), fs::copy_options::overwrite_existing, ec);
    ec.clear();
  }
  // The marker is made last, so an installation that was interrupted is repeated at the next
  // start.
  fs::create_directories(to / "test3", ec);
}

bool LocationDetailsController::isFavourite(const tq7Api::ILandmark& place) {
  tq7Api::ITQ7CommonUiLandmarkStore* f = Services()->GetStore(LocationDetailsServices::kFavourites);
  return f && f->ContainsLandmark(place, false);
}

int32 LocationDetailsController::travelState() {
  tq7Api::ITQ7CommonUiNavigation* nav = Services()->GetNavigation();
  // Gives -1 when no trip is being routed, simulated or navigated. Otherwise transport type 2
  // stays 2 and every other type counts as 0, so facts offers action 4 or action 6 but never both.
  if (!nav || !(nav->IsRouting(false) || nav->IsSimulating(false) || nav->IsNavigating(false))) return -1;
  int32 type = 0;
  nav->GetTransportType(&type);
  return type == 2 ? 2 : 0;
}

LocationFacts LocationDetailsController::facts(const tq7Api::ILandmark& place) {
  LocationFacts f;
  // The stored original icon wins over the current one when the field starts with a digit. Reading
  // stops at the first other character, so "6060x" gives 6060.
  const std::u16string original = ExtraField(place, u"Original icon id");
  if (!original.empty() && original[0] >= u'0' && original[0] <= u'9') {
    uint32_t v = 0;
    for (char16_t c : original) {
      if (c < u'0' || c > u'9') break;
      v = v * 10 + uint32_t(c - u'0');
    }
    f.iconId = v;
  } else {
    f.iconId = place.GetIcon().GetId();
  }
  const bool alert = g_alerts && g_alerts->IsAlertLandmark(place);
  // Only icon 6060 is switched this way: it stays for an enabled alert and becomes 6061 for a
  // disabled one.
  if (alert && f.iconId == 6060) f.iconId = g_alerts->IsAlertEnabled(place) ? 6060 : 6061;
  const tq7Api::ICoordinates& c = place.GetQualifiedCoordinates().GetCoordinates();
  f.latitude = c.GetLatitude();
  f.longitude = c.GetLongitude();
  std::u16string detail;
  Titles(place, f.name, detail);
  // Split from the formatted detail text alone, so the distance line that setLandmark appends for
  // the model is not part of it.
  f.description = SplitDetails(detail);
  const std::u16string provider = ExtraField(place, u"Provider id");
  for (char16_t ch : provider) {
    // The limit is tested before multiplying. The largest value that passes is 100000000, and with
    // a final 9 it becomes 1000000009, which still fits in an int32. Further digits are dropped,
    // as is everything from the first non-digit on.
    if (ch < u'0' || ch > u'9' || f.providerId > 100000000) break;
    f.providerId = f.providerId * 10 + int32(ch - u'0');
  }
  static const struct {
    const char* key;
    uint32 field;
  } kAddress[] = {{"country", 13}, {"state", 11},       {"county", 10},     {"district", 15}, {"city", 9},
                  {"settlement", 8}, {"postal_code", 7}, {"street", 5}, {"house_number", 6}, {"crossing", 16}};
  // Empty address fields are left out, so a key is present only when it has a text.
  for (const auto& a : kAddress) {
    const std::u16string v = Units(place.GetAddressInfo().GetField(a.field));
    if (!v.empty()) f.address.emplace_back(a.key, v);
  }
  f.url = ContactText(place, 2);
  // A host without this capability leaves the phone empty, which also removes action 8 from the
  // offers below, since that one tests f.phone.
  if (Services()->HostCapability(2)) f.phone = ContactText(place, 0);
  f.email = ContactText(place, 1);
  f.night = Services()->IsNightColours();
  f.language = Services()->GetLanguage();
  f.favourite = isFavourite(place);
  int32 w = 0, h = 0;
  Services()->GetPageSize(w, h);
  // An unknown page size comes back as zeros and must not replace the defaults.
  if (w > 0 && h > 0) f.width = w, f.height = h;
  // Places with one of these three icons get none of the actions 1, 19, 15 and 16.
  const bool favouriteKind = f.iconId != 8056 && f.iconId != 8112 && f.iconId != 22039;
  const int32 travel = travelState();
  const bool alertsOn = Services()->AlertsSwitchOn();
  // The id identifies the action and the label is the number of its localized text; 1 and 19 share
  // label 780. Offers are added in table order. 17 and 18 exclude each other: a place that is not
  // an alert can get 17, an alert 18, and neither appears while alerts are off.
  struct Offer {
    int32 id, label;
    bool present;
  } offers[] = {{1, 780, favouriteKind},
                {19, 780, favouriteKind},
                {3, 58, true},
                {4, 60, travel == 0},
                {5, 59, true},
                {6, 61, travel == 2},
                {7, 62, true},
                {8, 63, !f.phone.empty()},
                {9, 64, !f.url.empty()},
                {10, 65, Services()->HostCapability(1)},
                {11, 66, true},
                {12, 67, true},
                {13, 68, true},
                {14, 69, true},
                {15, 720, favouriteKind},
                {16, 721, favouriteKind},
                {17, 745, alertsOn && !alert},
                {18, 751, alertsOn && alert}};
  for (const Offer& o : offers)
    if (o.present) f.actions.emplace_back(o.id, Services()->GetUiString(o.label));
  const int32 translations[5] = {92, 37, 93, 603, 733};
  for (int i = 0; i < 5; ++i) f.translations[i] = Services()->GetUiString(translations[i]);
  return f;
}

std::string LocationDetailsController::locationJson(const tq7Api::ILandmark& place) {
  return LocationJson(facts(place), m_providers);
}

int32 LocationDetailsController::showLocationDetails(const tq7Api::ILandmark* place, bool onMap, void* parent,
                                                     int32 origin) {
  (void)parent;
  if (!place) return 0;
  // An open directions screen takes the place and its result is returned. onMap has no effect in
  // that case, and no page is shown.
  if (DirectionsController::isOpen()) return DirectionsController::setLocation(place);
  if (onMap) {
    // The time stamp is set on a copy because the caller's landmark is const and must stay as it
    // is.
    CJSRLandmark copy;
    copy.CopyFrom(*place);
    tq7ApiImpl::TTimeImpl now;
    now.SetNowUTC();
    copy.SetTimeStamp(now);
    Services()->ShowOnMap(copy, origin);
    return 1;
  }
  LocationDetailsController* c = getInstance();
  if (!c) return 1;
  if (ExtraField(*place, u"Source") == u"YELLOW_PAGES") {
    c->m_model.setLandmark(place);
    double lat, lon;
    // The result is not needed: without a valid position the 1000, 1000 pair goes to the web view.
    // A place of this source without a web address opens nothing.
    ValidCoordinates(*place, lat, lon);
    const std::u16string url = ContactText(*place, 2);
    if (!url.empty()) Services()->OpenWebView(Services()->GetUiString(kTitleText), url, false, u"", false, lat, lon);
    return 1;
  }
  // The outcome is not passed on, so 1 means that the request was taken, not that a page came up.
  openWebPage(place);
  return 1;
}

void LocationDetailsController::showCoordinates(double latitude, double longitude, bool onMap) {
  tq7Api::ILandmark* place = MakeCoordinatesPlace(latitude, longitude);
  // Null for coordinates that cannot be turned into a place; nothing is shown then.
  if (!place) return;
  showLocationDetails(place, onMap, nullptr, 0);
  // Released as soon as the call returns, so whatever showLocationDetails starts must not keep
  // this pointer.
  ReleaseCoordinatesPlace(place);
}

bool LocationDetailsController::openWebPage(const tq7Api::ILandmark* place) {
  LocationDetailsController* c = getInstance();
  if (!c || !place) return false;
  // The page is built from the place itself, not from the model. The model gets the place only
  // when a link reaches handleActionUri.
  const std::string json = c->locationJson(*place);
  TQ7_LOG(TQ7_LOG_INFO, "json = %s", json.c_str());
  const std::string path = writableResourceFolder() + "location_details/template.html";
  std::string templ;
  // Without an installed template no view is opened.
  if (!ReadWhole(path, templ)) return false;
  double lat, lon;
  ValidCoordinates(*place, lat, lon);
  return Services()->OpenWebView(Services()->GetUiString(kTitleText), FromUtf8(FillTemplate(templ, json)), true,
                                    FromUtf8(path), true, lat, lon);
}

const std::u16string* LocationDetailsController::getHeaderDetailedTextLine(int32 i) const {
  const auto& lines = m_model.getDetailLines();
  // The negative test comes before the cast, which would turn -1 into a huge index. The pointer is
  // valid until the model gets another place.
  return i >= 0 && size_t(i) < lines.size() ? &lines[size_t(i)] : nullptr;
}

void LocationDetailsController::handleActionUri(LocationDetailsController* controller, const char* link,
                                                const tq7Api::ILandmark* place, bool fromPage) {
  // The controller may be null here because this is a static entry point; an empty link is ignored
  // before the model is touched.
  if (!controller || !place || !link || !*link) return;
  controller->m_model.setLandmark(place);
  typedef void (LocationDetailsController::*Action)();
  static const struct {
    const char* link;
    Action action;
    bool changesStores;
  } kLinks[] = {
      {"tarsel://?add_to_favorites", &LocationDetailsController::didTapHeaderStatusImage, true},
      {"tarsel://?show_on_map", &LocationDetailsController::didTapShowOnMap, false},
      {"tarsel://?drive_to", &LocationDetailsController::didTapDriveTo, false},
      {"tarsel://?drive_via", &LocationDetailsController::didTapDriveVia, false},
      {"tarsel://?walk_to", &LocationDetailsController::didTapWalkTo, false},
      {"tarsel://?walk_via", &LocationDetailsController::didTapWalkVia, false},
      {"tarsel://?get_directions", &LocationDetailsController::didTapGetDirections, false},
      {"tarsel://?call", &LocationDetailsController::didTapCall, false},
      {"tarsel://?open_website", &LocationDetailsController::didTapOpenWebPage, false},
      {"tarsel://?save_as_contact", &LocationDetailsController::didTapSaveAsContact, true},
      {"tarsel://?what_is_nearby", &LocationDetailsController::didTapWhatsNearby, false},
      {"tarsel://?search_around", &LocationDetailsController::didTapSearchAround, false},
      {"tarsel://?show_weather", &LocationDetailsController::didTapShowWeather, false},
      {"tarsel://?send", &LocationDetailsController::didTapSend, false},
  };
  // The first matching prefix wins and ends the search. A link that is the beginning of another
  // one must therefore stand after it in the table. A link that matches nothing here or below has
  // no effect beyond loading the place.
  for (const auto& l : kLinks) {
    if (!StartsWith(link, l.link)) continue;
    if (!fromPage && l.changesStores && !Services()->ConfirmOutsideAction(l.link + 10)) return;
    (controller->*l.action)();
    return;
  }
  struct Saving {
    const char* link;
    int32 which;
  } const kSaving[] = {{"tarsel://?save_as_home", LocationDetailsServices::kHome},
                       {"tarsel://?save_as_work", LocationDetailsServices::kWork}};
  for (const Saving& s : kSaving) {
    if (!StartsWith(link, s.link)) continue;
    if (!fromPage && !Services()->ConfirmOutsideAction(s.link + 10)) return;
    controller->saveAsCustomPlace(s.which);
    return;
  }
  for (const char* alert : {"tarsel://?save_alert", "tarsel://?edit_alert"}) {
    if (!StartsWith(link, alert)) continue;
    if (!fromPage && !Services()->ConfirmOutsideAction(alert + 10)) return;
    // Saving and editing take the same path. The hook gets the model's copy, and without a hook
    // the link does nothing.
    if (g_alerts && controller->m_model.getLandmark()) g_alerts->OpenAlert(*controller->m_model.getLandmark(), 1);
    return;
  }
}

void LocationDetailsController::didTapShowOnMap() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapShowOnMap");
  if (const tq7Api::ILandmark* p = m_model.getLandmark()) Services()->ShowOnMap(*p, -1);
}
void LocationDetailsController::didTapDriveTo() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapDriveTo");
  // A failure is logged by the model and not reported to the user here; the same holds for the
  // other three drive and walk actions.
  m_model.navigateTo(true);
}
void LocationDetailsController::didTapDriveVia() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapDriveVia");
  m_model.navigateVia(true);
}
void LocationDetailsController::didTapWalkTo() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapWalkTo");
  m_model.navigateTo(false);
}
void LocationDetailsController::didTapWalkVia() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapWalkVia");
  m_model.navigateVia(false);
}
void LocationDetailsController::didTapGetDirections() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didGetDirections");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  if (!p) return;
  DirectionsController::open(p, Services()->GetNavigation());
  // The place enters the history after the directions screen is asked to open; a missing history
  // store just skips this step.
  if (tq7Api::ITQ7CommonUiLandmarkStore* h = Services()->GetStore(LocationDetailsServices::kHistory))
    h->AddLandmark(*p, -1);
}
void LocationDetailsController::didTapCall() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapCall");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  if (p && Contact(*p, 0)) Services()->CreateUnmanagedView(4, p, m_model.getPhone());
}
void LocationDetailsController::didTapOpenWebPage() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapOpenWebPage");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  // The Contact test keeps getWebAddress from returning a text left over from an earlier call.
  if (p && Contact(*p, 2)) Services()->OpenWebView(u"", m_model.getWebAddress(), false, u"", false, 1000.0, 1000.0);
}
void LocationDetailsController::didTapSaveAsContact() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapSaveAsContact");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  tq7Api::ITQ7CommonUiLandmarkStore* contacts = Services()->GetStore(LocationDetailsServices::kContacts);
  if (!p || !contacts) return;
  // The address field and the stored contact belong to this copy, so the place in the model does
  // not gain an extra field.
  CJSRLandmark copy;
  copy.CopyFrom(*p);
  tq7ApiImpl::TStringImpl address;
  if (tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance()) util->FormatLandmarkAddress(address, *p);
  tq7CommonUi::CTQ7CommonUiLandmarkStore::AddExtraField(copy, u"Contact address id", &address);
  contacts->AddLandmark(copy, -1);
  Services()->CreateUnmanagedView(2, &copy, u"");
}
void LocationDetailsController::didTapWhatsNearby() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapWhatsNearby");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  // Only a failed start shows up here. The places arrive later through OpenOwnResults, once the
  // search has finished.
  if (p && m_ownSearch && !SearchPlacesAround(*m_ownSearch, *p))
    TQ7_LOG(TQ7_LOG_WARNING, "~~~~~ location details : the search around the place did not start");
}
void LocationDetailsController::didTapSearchAround() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapSearchAround");
  if (const tq7Api::ILandmark* p = m_model.getLandmark()) Services()->OpenSearchAround(*p);
}
void LocationDetailsController::didTapShowWeather() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapShowWeather");
  const tq7Api::ILandmark* p = m_model.getLandmark();
  if (!p) return;
  const std::u16string address = Services()->GetWeatherAddress(*p);
  // An empty address means that no weather page is available, and nothing opens.
  if (!address.empty())
    Services()->OpenWebView(Services()->GetUiString(kWeatherTitle), address, false, u"", false, 1000.0, 1000.0);
}
void LocationDetailsController::didTapSend() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapSend");
  if (const tq7Api::ILandmark* p = m_model.getLandmark()) Services()->CreateUnmanagedView(3, p, u"");
}

void LocationDetailsController::didTapHeaderStatusImage() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~~~ location details : didTapHeaderStatusImage");
  // One edit form at a time: while one exists the tap has no effect, in either direction.
  if (EditFavouriteFormController::getInstance()) return;
  const tq7Api::ILandmark* p = m_model.getLandmark();
  tq7Api::ITQ7CommonUiLandmarkStore* f = Services()->GetStore(LocationDetailsServices::kFavourites);
  if (!p || !f) return;
  // The tap works as a toggle. A place that is not yet a favourite is only handed to the form and
  // is not added here; an existing favourite is removed at once, without a question.
  if (!f->ContainsLandmark(*p, false)) {
    // The user completes the favourite in the form.
    Services()->PopToMap();
    if (EditFavouriteFormController* form = EditFavouriteFormController::create(*p, true, nullptr)) form->display();
    return;
  }
  Services()->DeleteCustomPlace(*p, false);
  f->RemoveLandmark(*p);
  // The status image is refreshed only when a form with a details view exists.
  if (m_form && m_form->getDetailsView()) m_form->getDetailsView()->didUpdateStatusImage();
}

LocationDetailsForm* LocationDetailsController::showForm() {
  // Made on first use and returned again for as long as m_form is set, so repeated calls do not
  // stack forms.
  if (!m_form) m_form = LocationDetailsForm::show(*this);
  return m_form;
}

void LocationDetailsController::saveAsCustomPlace(int32 which) {
  const tq7Api::ILandmark* p = m_model.getLandmark();
  tq7Api::ITQ7CommonUiLandmarkStore* store = Services()->GetStore(which);
  const bool home = which == LocationDetailsServices::kHome;
  // Without a place or a store nothing is saved and only the return to the map below takes place.
  if (p && store) {
    // An empty store takes the place directly. With an entry already there the user is asked
    // first, and the method returns without popping to the map, so the question stays in front.
    if (store->GetLandmarkCount() == 0) {
      tq7Api::ITQ7CommonUiLandmarkStore* f = Services()->GetStore(LocationDetailsServices::kFavourites);
      // The place leaves the favourites when it becomes Home or Work, so it is not listed in both.
      if (f && f->ContainsLandmark(*p, false)) f->RemoveLandmark(*p);
      CJSRLandmark copy;
      copy.CopyFrom(*p);
      const tq7ApiImpl::TStringImpl name(Services()->GetUiString(home ? kHomeName : kWorkName));
      // The copy is renamed to the localized Home or Work name, while the model's place keeps its
      // own.
      copy.SetName(name);
      store->AddLandmark(copy, -1);
    } else {
      // The dialog's kind is 1 for Home and 0 for Work; it is not the store index in which.
      Services()->AskReplaceCustomPlace(home ? 1 : 0, *p, Services()->GetUiString(home ? 725 : 726));
      return;
    }
  }
  // The return to the map (the page closes).
  Services()->PopToMap();
}

}  // namespace mvc
