/*
 * Turns a URI handed to the application into actions on the IntentActions object. handleIntentURI
 * stores the URI and, until the waiting time is over or the application comes online, leaves it
 * pending; dispatch then matches it against fixed prefixes or splits it into parameters. Each
 * parameter is asked to search, completeOne counts the answers, and execute acts on the results
 * once the count runs out. Free-text searches pass through one SearchQueue, which runs them one at
 * a time and reports back to the parameter that asked.
 */
#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Text/RegExp.h"

namespace mvc {

namespace {

// Set from outside and not deleted here. It may be null, so each use tests it first and the action
// is then skipped.
IntentActions* g_actions = nullptr;
IntentsUriControllerImpl* g_controller = nullptr;

enum { kNoResultOffline = 774, kNoResultServiceDown = 773, kNoResult = 775 };

// Case-sensitive, and whatever follows the prefix is accepted, so parameters may come after a
// matched command.
bool StartsWith(const tq7PAString& text, const char* prefix) {
  const char* s = text.GetString();
  size_t n = std::char_traits<char>::length(prefix);
  return text.GetLength() >= n && std::char_traits<char>::compare(s, prefix, n) == 0;
}

// Changes ASCII letters alone; the bytes of multi-byte UTF-8 characters lie outside A to Z and
// pass unchanged.
tq7PAString Lower(const tq7PAString& s) {
  std::string out(s.GetString(), s.GetLength());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return tq7PAString(out.c_str());
}

// The -1 for a character that is no hex digit is what lets urlDecode recognise a broken escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void PopToMap() {
  if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
}

void ShowLocalizedMessage(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  MessageDialog::show(nullptr, text.GetString(), false);
}

// A URI prefix and the command number it runs; asks puts a confirmation dialog in front.
struct Command {
  const char* prefix;
  int32 command;
  bool asks;
};
// The first entry whose prefix fits wins, so an entry that extends another entry's prefix would
// have to stand before it.
const Command kCommands[] = {
    {"tarsel://?navigate_home", IntentActions::kNavigateHome, true},
    {"tarsel://?navigate_work", IntentActions::kNavigateWork, true},
    {"tarsel://?open_directions", IntentActions::kOpenDirections, false},
    {"tarsel://?open_search", IntentActions::kOpenSearch, false},
    {"tarsel://?open_map", IntentActions::kOpenMap, false},
    {"tarsel://?exit_application", IntentActions::kExitApplication, true},
};

// Carries no command number, because locationAction receives the whole URI together with the place
// read from it.
struct Action {
  const char* prefix;
  bool asks;
};
// Those that write stored data, call or send ask first.
const Action kLocationActions[] = {
    {"tarsel://?add_to_favorites", true}, {"tarsel://?show_on_map", false},  {"tarsel://?drive_to", false},
    {"tarsel://?drive_via", false},       {"tarsel://?walk_to", false},      {"tarsel://?walk_via", false},
    {"tarsel://?get_directions", false},  {"tarsel://?call", true},          {"tarsel://?open_website", false},
    {"tarsel://?save_as_contact", true},  {"tarsel://?what_is_nearby", false}, {"tarsel://?search_around", false},
    {"tarsel://?show_weather", false},    {"tarsel://?send", true},          {"tarsel://?save_as_home", true},
    {"tarsel://?save_as_work", true},     {"tarsel://?save_alert", true},    {"tarsel://?edit_alert", true},
};

// Frees the expression on every way out of the scope, including the early returns when compiling
// fails. Create may give null, so users test re first.
struct RegExpHolder {
  tq7PRegExp* re = tq7PRegExp::Create();
  ~RegExpHolder() {
    if (re) tq7PRegExp::Destroy(re);
  }
};

tq7PAString Utf8(const tq7PWString& w) {
  tq7PAString a;
  a.AssignW(w.GetString());
  return a;
}

}  // namespace

void SetIntentActions(IntentActions* actions) { g_actions = actions; }
IntentActions* GetIntentActions() { return g_actions; }

// ---- decoding and parsing ----

tq7PWString IntentsUriControllerImpl::urlDecode(const tq7PAString& value, bool plusIsSpace) {
  // Works on bytes and collects them all before converting, because one character may be spread
  // over several escapes: "%C3%A9" is two bytes but a single letter.
  const char* s = value.GetString();
  const size_t n = value.GetLength();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < n && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. An incomplete or non-hex escape, such as the
      // end of "100%", falls to the last branch and is kept as written.
      out.push_back(char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  tq7PWString w;
  w.AssignUTF8(out.c_str());
  return w;
}

std::vector<std::pair<tq7PAString, tq7PAString>> IntentsUriControllerImpl::pairsOf(const tq7PAString& uri,
                                                                                    bool keepCase) {
  // Splits the still encoded URI, so an escaped "%26" inside a value does not end it.
  // "geo:?q=Foo&z=5" gives q=foo and z=5 without keepCase. A key with nothing after its "=" gives
  // no pair, since the pattern wants at least one character.
  std::vector<std::pair<tq7PAString, tq7PAString>> pairs;
  RegExpHolder holder;
  tq7PRegExp* re = holder.re;
  if (!re) return pairs;
  re->SetUTF8(true);
  re->SetPattern("\\b(\\w+)=([^&\\b]+)");
  if (re->Compile() != 1) return pairs;
  re->SetText(uri);
  tq7PAString key, value;
  re->ClearArgs();
  re->AddStringArg(&key);
  re->AddStringArg(&value);
  // Each round goes on behind the previous match, so the pairs come out in URI order.
  while (re->FindAndConsume() == 1) {
    // Keys are lowered in either mode, as the later comparisons are all with lower-case names.
    // Lowering a value leaves its escapes readable, because HexDigit takes both cases.
    pairs.emplace_back(Lower(key), keepCase ? value : Lower(value));
    key.Empty();
    value.Empty();
  }
  return pairs;
}

UriPlace IntentsUriControllerImpl::placeFromParameters(const std::vector<std::pair<tq7PAString, tq7PAString>>& pairs) {
  // Maps the address keys to their index in UriPlace::fields. A key that is neither here nor in
  // the chain below is ignored.
  static const struct {
    const char* key;
    int32 field;
  } kFields[] = {{"str", 5}, {"no", 6},     {"zip", 7},   {"sett", 8}, {"cnty", 10},
                 {"city", 9}, {"state", 11}, {"ctry", 13}, {"dist", 15}};
  UriPlace place;
  bool hasLat = false, hasLon = false;
  for (const auto& p : pairs) {
    const char* key = p.first.GetString();
    const std::string k(key);
    const tq7PAString raw = Utf8(urlDecode(p.second, false));
    if (k == "lat" || k == "lon") {
      float f = 0;
      // Without a leading number the field and its flag stay as they were. When a key comes twice,
      // the later readable value wins.
      if (std::sscanf(raw.GetString(), "%f", &f) == 1) {
        (k == "lat" ? place.latitude : place.longitude) = double(f);
        (k == "lat" ? hasLat : hasLon) = true;
      }
    } else if (k == "name") {
      place.name = urlDecode(p.second, true);
    } else if (k == "provider") {
      place.provider = urlDecode(p.second, true);
    } else if (k == "img_id") {
      unsigned id = 0;
      if (std::sscanf(raw.GetString(), "%u", &id) == 1) {
        place.hasIcon = true;
        place.iconId = uint32(id);
      }
    } else if (k == "phone") {
      // The plus sign stays, since turning it into a space would lose the international prefix of
      // a number like +49.
      place.phone = urlDecode(p.second, false);
    } else if (k == "web") {
      place.web = urlDecode(p.second, false);
    } else if (k == "provider_id") {
      int id = 0;
      if (std::sscanf(raw.GetString(), "%d", &id) == 1) place.providerId = int32(id);
    } else {
      for (const auto& f : kFields)
        if (k == f.key) place.fields[f.field] = urlDecode(p.second, true);
    }
  }
  // One of the two alone is not a position: "lat=52.5" without lon leaves this false.
  place.hasCoordinates = hasLat && hasLon;
  return place;
}

// Copies the longitude at the start of a text and stops where something else begins. "1.5 E" gives
// "1.5E", "E 1.5" gives "E1.5", and "12.5 Europe" gives "12.5" because the E there starts a word.
// Spaces are not copied, but one after the digits is remembered, so that a second number is not
// joined to the first.
tq7PWString UriParameter::scanLongitude(const tq7PWString& text) {
  const wchar* s = text.GetString();
  const uint32 n = text.GetLength();
  std::u16string kept;
  bool minus = false, letter = false, digits = false, spaceAfterDigits = false, dot = false;
  auto isLetter = [](wchar c) { return c == 'e' || c == 'E' || c == 'w' || c == 'W'; };
  auto isDigit = [](wchar c) { return c >= '0' && c <= '9'; };
  for (uint32 i = 0; i < n; ++i) {
    const wchar c = s[i];
    if (c == ' ') {
      if (digits) spaceAfterDigits = true;
      continue;
    }
    if (c == '-') {
      // A minus counts only as the first kept character; later it ends the number.
      if (!kept.empty()) break;
      kept.push_back(c);
      minus = true;
      continue;
    }
    if (isDigit(c)) {
      if ((!digits && c == '0') || spaceAfterDigits) break;
      kept.push_back(c);
      digits = true;
      continue;
    }
    if (c == '.') {
      // The dot needs a digit on both sides and may come once, so "12.Berlin" yields "12" and
      // "1.5." yields "1.5".
      if (dot || !digits || i + 1 >= n || !isDigit(s[i + 1])) break;
      kept.push_back(c);
      dot = true;
      continue;
    }
    if (isLetter(c)) {
      if (!minus && !letter) {
        if (!digits) {
          kept.push_back(c);
          letter = true;
          continue;
        }
        // A letter behind the digits is taken as the hemisphere only when it stands alone, at the
        // end or before a space. It ends the scan either way.
        if (i + 1 == n || s[i + 1] == ' ') kept.push_back(c);
        break;
      }
      // After a minus or an earlier letter a further one is skipped while no digit has come: "-E
      // 1.5" gives "-1.5".
      if (!digits) continue;
      break;
    }
    break;
  }
  return tq7PWString(kept.c_str());
}

namespace {

bool InRange(double lat, double lon) {
  // The margin of 0.000001 lets exactly 90 and 180 pass. Values that close to zero are refused on
  // either axis, and zero is also what strtod returns for a match without a number, such as "-".
  return lat > -90.000001 && lat < 90.000001 && lon > -180.000001 && lon < 180.000001 && std::fabs(lat) > 0.000001 &&
         std::fabs(lon) > 0.000001;
}

std::u16string Trimmed(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// True when the first dot is neither the first nor the last character: "1.5E" passes, "42N" does
// not. The second reading therefore refuses whole degrees.
bool DotInside(const std::u16string& s) {
  const size_t at = s.find(u'.');
  return at != std::u16string::npos && at != 0 && at + 1 != s.size();
}

}  // namespace

// Tries a plain pair of decimal numbers first and degree texts with hemisphere letters second. The
// outputs may have been written even when the result is false, so callers must look at the result
// before using them.
bool UriParameter::parseCoordinates(const tq7PAString& text, double& latitude, double& longitude) {
  // Without spaces "42.5, 1.5" becomes "42.5,1.5", which the pattern needs, as it allows nothing
  // between the number and the comma. "42.5N,1.5E" does not match because of the N, and so reaches
  // the second reading.
  std::string compact;
  for (size_t i = 0; i < text.GetLength(); ++i)
    if (text.GetString()[i] != ' ') compact.push_back(text.GetString()[i]);
  bool ok = false;
  bool matched = false;
  {
    RegExpHolder holder;
    if (tq7PRegExp* re = holder.re) {
      re->SetPattern("([\\d-\\.]+),([\\d-\\.]+)");
      if (re->Compile() == 1) {
        re->SetText(tq7PAString(compact.c_str()));
        tq7PAString a, b;
        re->ClearArgs();
        re->AddStringArg(&a);
        re->AddStringArg(&b);
        if (re->FindAndConsume() == 1 && a.GetLength() < 200 && b.GetLength() < 200) {
          matched = true;
          latitude = std::strtod(a.GetString(), nullptr);
          longitude = std::strtod(b.GetString(), nullptr);
        }
      }
    }
  }
  // A match out of range is not final; the second reading still gets its turn.
  ok = matched && InRange(latitude, longitude);
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] parseCoordinates(): result = %d, lat = %.6f, lon = %.6f", int(ok),
          matched ? latitude : 0.0, matched ? longitude : 0.0);
  if (ok) return true;
  if (matched) TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] parseCoordinates(): invalid coordinates!");
  // The second reading: degree texts such as "42.5 N, 1.5 E".
  tq7PWString wide;
  wide.AssignUTF8(text.GetString());
  const std::u16string all(wide.GetString(), wide.GetLength());
  const size_t comma = all.find(u',');
  if (comma == std::u16string::npos || comma == 0 || comma + 1 == all.size()) return false;
  std::u16string lat, lon;
  for (char16_t c : all.substr(0, comma))
    if (c != u' ' && c != u'+') lat.push_back(c);
  lat = Trimmed(lat);
  // A plus turns into a space here, while the latitude simply drops it, because scanLongitude
  // needs the gap: "1.5+E" must reach it as "1.5 E".
  for (char16_t c : all.substr(comma + 1)) lon.push_back(c == u'+' ? u' ' : c);
  lon = Trimmed(lon);
  // Anything from a second comma on is cut off, so a name after the coordinates does not disturb
  // them.
  const size_t further = lon.find(u',');
  if (further != std::u16string::npos) lon.resize(further);
  const tq7PWString scanned = scanLongitude(tq7PWString(lon.c_str()));
  lon.clear();
  for (uint32 i = 0; i < scanned.GetLength(); ++i)
    if (scanned.GetString()[i] != ' ') lon.push_back(scanned.GetString()[i]);
  if (!DotInside(lat) || !DotInside(lon)) return false;
  double la = 0, lo = 0;
  tq7ApiImpl::TStringImpl latText(lat), lonText(lon);
  // Both halves must be read with the result 2; otherwise the pair is refused and the outputs are
  // not overwritten by this reading.
  if (CTQ7CommonUiUtil::ParseCoordinate(latText, true, la) != 2 ||
      CTQ7CommonUiUtil::ParseCoordinate(lonText, false, lo) != 2)
    return false;
  latitude = la;
  longitude = lo;
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] parseCoordinates(ui_util): lat = %.6f, lon = %.6f", latitude, longitude);
  return true;
}

// ---- the parameters ----

void DirectionsModeParameter::parse() {
  // Compared in lower case, which pairsOf has already produced on this path. Mode 1, walking, is
  // the one execute() asks about; -1 means not recognised.
  const std::string v(value().GetString());
  if (v == "driving") {
    m_mode = 0;
  } else if (v == "walking") {
    m_mode = 1;
  }
  m_valid = m_mode != -1;
}

void MapTypeParameter::parse() {
  // Type 1 is the satellite view and 0 the standard map; a value matching neither leaves m_type as
  // it was.
  const std::string v(value().GetString());
  if (v == "m" || v == "standard")
    m_type = 0;
  else if (v == "k" || v == "satellite")
    m_type = 1;
  m_valid = m_type != -1;
}

void MapTypeParameter::execute() {
  if (!m_valid) return;
  PopToMap();
  if (g_actions) g_actions->setSatelliteView(m_type == 1);
}

void ZoomLevelParameter::parse() {
  // Reads the leading whole number, so "14.5" gives level 14.
  m_level = std::atoi(value().GetString());
  m_valid = m_level != -1;
}

void ZoomLevelParameter::execute() {
  if (!m_valid) return;
  // The map is brought to the front before its setting changes.
  PopToMap();
  if (g_actions) g_actions->setZoomLevel(m_level);
}

void MapCenterParameter::execute() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] MapCenterParameter.execute(): isValid = %d", int(isValid()));
  if (!isValid()) return;
  PopToMap();
  // A place with coordinates alone; name and address fields stay at their defaults.
  UriPlace place;
  place.hasCoordinates = true;
  place.latitude = m_latitude;
  place.longitude = m_longitude;
  if (g_actions) g_actions->showOnMap(place);
}

void SearchParameter::parse() {
  // A value that reads as coordinates is its own result and needs no search; search() then reports
  // at once. Other text is left for the queue.
  m_parsed = parseCoordinates(value(), m_latitude, m_longitude);
  if (!m_parsed) return;
  m_result = UriPlace();
  m_result.hasCoordinates = true;
  m_result.latitude = m_latitude;
  m_result.longitude = m_longitude;
  m_hasResult = true;
}

// The queue holds a plain pointer to this listener and would otherwise call a destroyed object
// when the answer arrives.
SearchParameter::~SearchParameter() { SearchQueue::instance().forget(this); }

void SearchParameter::search(SearchObserver* observer, const UriPlace* near) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] SearchParameter.search()");
  if (m_parsed) {
    observer->searchFinished(this);
    return;
  }
  // One search per parameter at a time; a second request meanwhile is dropped without telling the
  // observer.
  if (m_searching) return;
  const tq7PWString text = IntentsUriControllerImpl::urlDecode(value(), true);
  // A contact's address: the contact is shown, nothing more is done.
  if (g_actions && g_actions->showContactAddress(text)) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] search for: %s", Utf8(text).GetString());
  if (!g_actions) return;
  // Both are set before enqueue, since a search that fails to start calls onSearchError from
  // inside that call. Set afterwards, m_searching would stay true and block later searches.
  m_observer = observer;
  m_searching = true;
  SearchQueue::instance().enqueue(text, near, this);
}

void SearchParameter::onFreeTextSearchFinished(int32 reason, bool found, const UriPlace& first) {
  // Cleared before the observer hears of it, because the observer may start another search on this
  // same parameter.
  m_searching = false;
  if (reason != 0) {
    if (m_observer) m_observer->searchFailed(this, reason, tq7PWString());
    return;
  }
  // Finding nothing is not a failure: the user gets a message chosen by the network state and the
  // search still counts as finished. m_result and m_hasResult are left alone, so a result from an
  // earlier search survives.
  if (!found) {
    const int32 state = g_actions ? g_actions->networkState() : IntentActions::kNoConnection;
    ShowLocalizedMessage(state == IntentActions::kNoConnection  ? kNoResultOffline
                         : state == IntentActions::kServiceDown ? kNoResultServiceDown
                                                                : kNoResult);
  } else {
    TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] result: %s", Utf8(first.name).GetString());
    m_result = first;
    m_hasResult = true;
  }
  if (m_observer) m_observer->searchFinished(this);
}

void SearchParameter::onSearchError(int32 reason, const tq7PWString& text) {
  m_searching = false;
  if (m_observer) m_observer->searchFailed(this, reason, text);
}

void SearchParameter::execute() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] SearchParameter.execute(): isValid = %d", int(isValid()));
  if (!isValid()) return;
  PopToMap();
  if (g_actions) g_actions->showOnMap(m_result);
}

// ---- the search queue ----

SearchQueue& SearchQueue::instance() {
  // Never destroyed: its texts come from the platform's memory manager,
  // which is gone by the time the process's statics are destroyed.
  static SearchQueue* queue = ::new SearchQueue();
  return *queue;
}

void SearchQueue::enqueue(const tq7PWString& text, const UriPlace* near, UriSearchListener* listener) {
  Request r;
  r.text = text;
  // The place is copied, since the caller's may be a local variable that is gone before the
  // request gets its turn.
  if (near) {
    r.hasNear = true;
    r.near = *near;
  }
  r.listener = listener;
  m_queue.push_back(r);
  // While a search runs the request just waits; the end of that search calls process() again.
  if (!m_busy) process();
}

// Removes the waiting requests of this listener. One already running is not stopped but loses its
// listener, so its answer is dropped and the queue moves on.
void SearchQueue::forget(UriSearchListener* listener) {
  for (auto it = m_queue.begin(); it != m_queue.end();)
    it = it->listener == listener ? m_queue.erase(it) : it + 1;
  if (m_current.listener == listener) m_current.listener = nullptr;
}

void SearchQueue::clear() {
  m_queue.clear();
  finishCurrent();
}

void SearchQueue::process() {
  // A search that starts leaves m_busy set and ends the loop until its answer comes. One that
  // fails to start is reported and the next is tried.
  while (!m_queue.empty() && !m_busy) {
    m_current = m_queue.front();
    m_queue.pop_front();
    // Set before the start, so that a request added during that call is queued and does not start
    // a second search.
    m_busy = true;
    const int32 code = g_actions ? g_actions->startFreeTextSearch(m_current.text,
                                                                  m_current.hasNear ? &m_current.near : nullptr, this)
                                 : -1;
    if (code != 0) {
      // Taken out first, because finishCurrent() resets m_current.
      UriSearchListener* listener = m_current.listener;
      finishCurrent();
      if (listener) listener->onSearchError(code, tq7PWString());
    }
  }
}

void SearchQueue::finishCurrent() {
  m_busy = false;
  m_current = Request();
}

void SearchQueue::onFreeTextSearchFinished(int32 reason, bool found, const UriPlace& first) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] SearchQueue::OnFreeTextSearchFinished reason=%d", int(reason));
  UriSearchListener* listener = m_current.listener;
  // A copy, so the place stays whole whatever happens to the referenced one while the current
  // request is reset and the listener runs.
  const UriPlace result = first;
  finishCurrent();
  m_busy = true;  // the listener's own searches wait for this one's end
  if (listener) listener->onFreeTextSearchFinished(reason, found, result);
  m_busy = false;
  // Starts what the listener has queued meanwhile, such as the repeated query around a near place.
  process();
}

void SearchQueue::onSearchError(int32 reason, const tq7PWString& text) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] SearchQueue::OnSearchError reason=%d", int(reason));
  UriSearchListener* listener = m_current.listener;
  finishCurrent();
  m_busy = true;
  if (listener) listener->onSearchError(reason, text);
  m_busy = false;
  process();
}

// ---- the controller ----

IntentsUriControllerImpl* IntentsUriControllerImpl::getInstance() {
  // Created on first use. After releaseInstance() the next call builds a new controller, which
  // starts again without the earlier URI.
  if (!g_controller) g_controller = new IntentsUriControllerImpl();
  return g_controller;
}

void IntentsUriControllerImpl::releaseInstance() {
  delete g_controller;
  g_controller = nullptr;
  SearchQueue::instance().clear();
}

IntentsUriControllerImpl::IntentsUriControllerImpl() {
  m_timer.SetCallback(tq7std::procedure<void>(this, &IntentsUriControllerImpl::doProcessPendingIntent));
}

IntentsUriControllerImpl::~IntentsUriControllerImpl() {
  // The callback is bound to this object, so the timer is stopped and unbound before anything is
  // torn down.
  m_timer.Stop();
  m_timer.ClearCallback();
  clearParameters();
}

void IntentsUriControllerImpl::clearParameters() {
  for (UriParameter* p : m_parameters) p->destroy();
  m_parameters.clear();
  // The slots point at objects that m_parameters also holds, so they are set to null and not
  // destroyed a second time.
  for (UriParameter*& s : m_slots) s = nullptr;
  m_outstanding = 0;
  m_nearSearchDone = false;
}

bool IntentsUriControllerImpl::isTarselURIScheme(const tq7Api::IString& text) {
  tq7PAString a;
  a.AssignW(text.GetBuffer() ? text.GetBuffer() : u"");
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] isTarselURIScheme: %s", a.GetString());
  // Covers the application's own schemes; handleIntentURI itself also takes others, such as
  // "geo:".
  return !a.IsEmpty() && (StartsWith(a, "tarsel://") || StartsWith(a, "tq7://"));
}

void IntentsUriControllerImpl::handleIntentURI(const tq7Api::IString& text) {
  tq7PAString a;
  a.AssignW(text.GetBuffer() ? text.GetBuffer() : u"");
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] handleIntentURI: %s", a.GetString());
  if (a.IsEmpty()) return;
  // A new URI replaces the previous one, even one still pending, and the old parameters go before
  // the new text is read.
  if (!m_uri.IsEmpty()) clearParameters();
  m_uri = a;
  if (StartsWith(m_uri, "geo:")) {
    const std::string s(m_uri.GetString());
    // A bare position has no key for pairsOf to find, so "geo:52.5,13.4" is rewritten as
    // "geo:?q=52.5,13.4". A URI with a question mark or an equals sign is left as it is.
    if (s.find('?') == std::string::npos && s.find('=') == std::string::npos)
      m_uri = tq7PAString(("geo:?q=" + s.substr(4)).c_str());
  }
  // Before the first doProcessPendingIntent() the URI is only remembered; after it, each one is
  // dispatched directly.
  if (!m_ready) {
    m_pending = true;
    return;
  }
  dispatch();
}

void IntentsUriControllerImpl::startWaiting() { m_timer.Start(kWaitMs, 1, 1); }

// Reached from the timer or from the connection becoming available, whichever is first. From then
// on the controller is ready, whether or not a URI was pending.
void IntentsUriControllerImpl::doProcessPendingIntent() {
  m_ready = true;
  m_timer.Stop();
  if (!m_pending) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] doProcessPendingIntent");
  // Cleared before the dispatch, so a further call does not run the same URI twice.
  m_pending = false;
  dispatch();
}

void IntentsUriControllerImpl::OnConnectionStatusUpdate(bool online) {
  // Going online shortens a running wait; once the timer is no longer active there is nothing to
  // do.
  if (!online || !m_timer.IsActive()) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "IntentsUriControllerImpl::OnConnectionStatusUpdate(): app is online, handle pending intent");
  doProcessPendingIntent();
}

// Shows the URI itself as the question and hands the action to the dialog, which may run it long
// after this function has returned. The action must therefore own what it uses.
void IntentsUriControllerImpl::ask(const tq7PAString& what, std::function<void()> action) {
  YesNoDialog* dialog = YesNoDialog::create(false);
  tq7PWString message;
  message.AssignUTF8(what.GetString());
  tq7ApiImpl::TStringImpl title, text(message.GetString()), none;
  dialog->setup(title, text, none, none);
  dialog->setCallbacks(std::move(action), nullptr, nullptr, nullptr);
  dialog->show();
}

void IntentsUriControllerImpl::dispatch() {
  // The two holder signals are tested first and run without a question.
  if (StartsWith(m_uri, "tarsel://?magnetic_field_increase_detected")) {
    if (g_actions) g_actions->carHolderState(true);
    return;
  }
  if (StartsWith(m_uri, "tarsel://?magnetic_field_decrease_detected")) {
    if (g_actions) g_actions->carHolderState(false);
    return;
  }
  for (const Command& c : kCommands) {
    if (!StartsWith(m_uri, c.prefix)) continue;
    // Captured by value, as the question may be answered after dispatch() has returned.
    const int32 command = c.command;
    auto run = [command] {
      if (g_actions) g_actions->runCommand(command);
    };
    if (c.asks)
      ask(m_uri, run);
    else
      run();
    return;
  }
  for (const Action& a : kLocationActions) {
    if (!StartsWith(m_uri, a.prefix)) continue;
    // The case is kept because these values are names, addresses and numbers to be shown or
    // stored.
    extractParameters(true);
    std::vector<std::pair<tq7PAString, tq7PAString>> pairs;
    for (const UriParameter* p : m_parameters) pairs.emplace_back(p->key(), p->value());
    const UriPlace place = placeFromParameters(pairs);
    // m_uri may hold another URI by the time the user answers, so the action keeps its own copy.
    const tq7PAString uri = m_uri;
    auto run = [uri, place] {
      if (g_actions) g_actions->locationAction(uri, place);
    };
    if (a.asks)
      ask(m_uri, run);
    else
      run();
    return;
  }
  extractParameters(false);
  // The full count is set before the first search. Counting while starting would let a search that
  // finishes at once bring it to zero and run execute() too early. A URI without parameters starts
  // nothing.
  m_outstanding = int32(m_parameters.size());
  // (A search may finish at once; the vector stays as it is meanwhile.)
  for (size_t i = 0; i < m_parameters.size(); ++i) m_parameters[i]->search(this, nullptr);
}

void IntentsUriControllerImpl::extractParameters(bool keepCase) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] uri=%s", m_uri.GetString());
  for (const auto& p : pairsOf(m_uri, keepCase)) compileParameter(p.first, p.second);
}

void IntentsUriControllerImpl::compileParameter(const tq7PAString& key, const tq7PAString& value) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[INTENT] name=%s value=%s", key.GetString(), value.GetString());
  const std::string k(key.GetString());
  typedef UriParameter P;
  P::Kind kind = P::kGeneric;
  if (k == "q")
    kind = P::kQuery;
  else if (k == "near")
    kind = P::kNear;
  else if (k == "ll" || k == "center")
    kind = P::kCenter;
  else if (k == "sll")
    kind = P::kSearchCenter;
  else if (k == "spn")
    kind = P::kSpan;
  else if (k == "sspn")
    kind = P::kSearchSpan;
  else if (k == "t" || k == "views" || k == "mapmode")
    kind = P::kMapType;
  else if (k == "z" || k == "zoom")
    kind = P::kZoom;
  else if (k == "saddr")
    kind = P::kDeparture;
  else if (k == "daddr")
    kind = P::kDestination;
  else if (k == "directionsmode")
    kind = P::kDirectionsMode;
  // Each kind has one slot and the first parameter takes it: in "q=a&q=b" the second becomes a
  // generic one. Keys of the same kind, such as ll and center, compete for the same slot.
  if (kind != P::kGeneric && m_slots[kind]) kind = P::kGeneric;
  UriParameter* made = nullptr;
  switch (kind) {
    case P::kQuery: made = new QueryParameter(key, value); break;
    case P::kNear: made = new QueryNearParameter(key, value); break;
    case P::kDeparture: made = new DepartureParameter(key, value); break;
    case P::kDestination: made = new DestinationParameter(key, value); break;
    case P::kCenter: made = new MapCenterParameter(key, value); break;
    case P::kSearchCenter: made = new SearchCenterParameter(key, value); break;
    case P::kSpan: made = new LocationSpanParameter(key, value); break;
    case P::kSearchSpan: made = new AppleLocationSpanParameter(key, value); break;
    case P::kMapType: made = new MapTypeParameter(key, value); break;
    case P::kZoom: made = new ZoomLevelParameter(key, value); break;
    case P::kDirectionsMode: made = new DirectionsModeParameter(key, value); break;
    default: made = new GenericParameter(key, value); break;
  }
  // The slot is a second pointer to the object; m_parameters is the list through which it is
  // destroyed.
  if (kind != P::kGeneric) m_slots[kind] = made;
  m_parameters.push_back(made);
  made->parse();
}

void IntentsUriControllerImpl::searchFinished(UriParameter*) { completeOne(); }

void IntentsUriControllerImpl::searchFailed(UriParameter*, int32 code, const tq7PWString& text) {
  const tq7ApiImpl::TStringImpl message(text.GetString());
  // An empty text is passed as null, leaving the code as the sole description of the failure.
  CTQ7CommonUiUtil::Get()->DisplayMessage(code, text.IsEmpty() ? nullptr : &message);
  // A failure counts as an answer too, so the remaining parameters still get to execute().
  completeOne();
}

void IntentsUriControllerImpl::completeOne() {
  // For "q=pizza&near=berlin" the count starts at 2. When the second answer arrives, before is 1
  // and, with both valid, the query is searched again around the place. Its answer finds
  // m_nearSearchDone set, and the count of 0 leads to execute().
  const int32 before = m_outstanding--;
  UriParameter* q = m_slots[UriParameter::kQuery];
  UriParameter* near = m_slots[UriParameter::kNear];
  if (before == 1 && !m_nearSearchDone && q && near && q->isValid() && near->isValid()) {
    // The query once more, around the near place's result.
    m_nearSearchDone = true;
    // One more answer is expected, that of the repeated query.
    m_outstanding = 1;
    SearchParameter* query = static_cast<SearchParameter*>(q);
    const UriPlace around = *static_cast<SearchParameter*>(near)->result();
    if (query->coordinatesParsed()) {
      // Coordinates need no second search, so the expected answer is counted here. The call goes
      // one level deep, as m_nearSearchDone is already set.
      completeOne();
      return;
    }
    // The earlier result gives way to the one near the place.
    query->search(this, &around);
    return;
  }
  if (m_outstanding <= 0) execute();
}

void IntentsUriControllerImpl::execute() {
  typedef UriParameter P;
  // These casts rely on compileParameter, which puts into each slot only an object of the class
  // made for that kind.
  SearchParameter* destination = static_cast<SearchParameter*>(m_slots[P::kDestination]);
  SearchParameter* departure = static_cast<SearchParameter*>(m_slots[P::kDeparture]);
  DirectionsModeParameter* mode = static_cast<DirectionsModeParameter*>(m_slots[P::kDirectionsMode]);
  SearchParameter* q = static_cast<SearchParameter*>(m_slots[P::kQuery]);
  UriParameter* center = m_slots[P::kCenter];
  // One main action is chosen: a route if there is a valid destination, else the query's place,
  // else the map centre.
  if (destination && destination->isValid()) {
    // A missing or unresolved departure is passed as null and does not stop the route.
    const UriPlace* origin = departure && departure->isValid() ? departure->result() : nullptr;
    const bool walking = mode && mode->isValid() && mode->mode() == 1;
    if (g_actions) g_actions->planRoute(origin, *destination->result(), walking);
  } else if (q && q->isValid()) {
    q->execute();
  } else if (center && center->isValid()) {
    center->execute();
  }
  // Runs after the main action, and also when there was none, so a URI that sets only the map's
  // appearance still takes effect.
  for (UriParameter* p : m_parameters)
    if (p->executesAtTheEnd()) p->execute();
}

}  // namespace mvc
