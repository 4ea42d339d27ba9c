// Links and intents handed over by the platform: the application's own
// scheme ("tarsel://", "tq7://") with car-holder events, application commands
// and actions on a place, and map links ("geo:" and map query parameters)
// whose searches run one at a time before the request is carried out. A link
// that comes before the UI is ready waits (the newest one only) until the
// 4-second start-up timer ends or the device goes online.
#pragma once
#include <ApiString.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"

namespace mvc {

// A place named by a link: what a location action or a search result
// carries. Address fields by their landmark indexes (5 street ... 15
// district).
struct UriPlace {
  enum { kFields = 16 };
  tq7PWString name, provider, phone, web;
  tq7PWString fields[kFields];
  bool hasCoordinates = false;
  double latitude = 0, longitude = 0;
  bool hasIcon = false;
  uint32 iconId = 0;
  int32 providerId = 0;
};

class UriSearchListener {
 public:
  virtual ~UriSearchListener() {}
  // reason 0: done; found tells whether first holds the first result.
  virtual void onFreeTextSearchFinished(int32 reason, bool found, const UriPlace& first) = 0;
  // text: the searcher's message (may be empty).
  virtual void onSearchError(int32 reason, const tq7PWString& text) = 0;
};

// What the links do in the application; the platform's UI sets the one
// object (not owned). Without it links are recognised and parsed but do
// nothing.
class IntentActions {
 public:
  enum Command { kNavigateHome, kNavigateWork, kOpenDirections, kOpenSearch, kOpenMap, kExitApplication };
  // Network states for the no-result message.
  enum { kNoConnection = 0, kServiceDown = 1, kOnline = 2 };
  virtual ~IntentActions() {}
  virtual void carHolderState(bool increase) = 0;
  virtual void runCommand(int32 command) = 0;
  virtual void locationAction(const tq7PAString& uri, const UriPlace& place) = 0;
  // Starts a free-text search near the place (null: anywhere) reporting to
  // the listener later; non-zero when it did not start.
  virtual int32 startFreeTextSearch(const tq7PWString& text, const UriPlace* near, UriSearchListener* listener) = 0;
  // A search text that is the address of a stored contact shows that
  // contact on the map (true); the request then goes no further.
  virtual bool showContactAddress(const tq7PWString& text) {
    (void)text;
    return false;
  }
  virtual void showOnMap(const UriPlace& place) = 0;
  // origin null: from the current position.
  virtual void planRoute(const UriPlace* origin, const UriPlace& destination, bool walking) = 0;
  virtual void setZoomLevel(int32 level) = 0;
  // The satellite view (UI setting 58).
  virtual void setSatelliteView(bool on) = 0;
  virtual int32 networkState() = 0;
};

void SetIntentActions(IntentActions* actions);
IntentActions* GetIntentActions();

class IntentsUriControllerImpl;

// One key=value pair of a map link. The kind names the controller's slot
// that holds the first parameter of its key.
class UriParameter : public tq7Alloc {
 public:
  class SearchObserver {
   public:
    virtual ~SearchObserver() {}
    virtual void searchFinished(UriParameter* parameter) = 0;
    // text: the searcher's message (may be empty).
    virtual void searchFailed(UriParameter* parameter, int32 code, const tq7PWString& text) = 0;
  };
  enum Kind { kGeneric, kQuery, kNear, kCenter, kSearchCenter, kSpan, kSearchSpan, kMapType, kZoom, kDeparture,
              kDestination, kDirectionsMode };

  virtual ~UriParameter() {}
  Kind kind() const { return m_kind; }
  const tq7PAString& key() const { return m_key; }
  const tq7PAString& value() const { return m_value; }

  // Base: key and value both non-empty.
  virtual bool isValid() const { return !m_key.IsEmpty() && !m_value.IsEmpty(); }
  virtual void parse() {}
  virtual void execute() {}
  virtual bool executesAtTheEnd() const { return false; }
  // The base reports finished at once.
  virtual void search(SearchObserver* observer, const UriPlace*) { observer->searchFinished(this); }
  // Destructor and free.
  void destroy() { delete this; }

  // Reads "lat,lon" (spaces removed): both within range and away from 0;
  // else the utility's reading of degree texts ("12.5 E").
  static bool parseCoordinates(const tq7PAString& text, double& latitude, double& longitude);
  // The longitude text the second reading hands to the utility.
  static tq7PWString scanLongitude(const tq7PWString& text);

 protected:
  UriParameter(Kind kind, const tq7PAString& key, const tq7PAString& value) : m_kind(kind), m_key(key), m_value(value) {}

 private:
  Kind m_kind;
  tq7PAString m_key, m_value;
};

// Any other key, and every repeated one: kept, never acted on.
class GenericParameter : public UriParameter {
 public:
  GenericParameter(const tq7PAString& key, const tq7PAString& value) : UriParameter(kGeneric, key, value) {}
};

// "sll": the centre of a search area; kept, not acted on.
class SearchCenterParameter : public UriParameter {
 public:
  SearchCenterParameter(const tq7PAString& key, const tq7PAString& value) : UriParameter(kSearchCenter, key, value) {}
};

// "spn": the span of the map view; kept, not acted on.
class LocationSpanParameter : public UriParameter {
 public:
  LocationSpanParameter(const tq7PAString& key, const tq7PAString& value) : UriParameter(kSpan, key, value) {}
};

// "sspn": the span of the search area; kept, not acted on.
class AppleLocationSpanParameter : public UriParameter {
 public:
  AppleLocationSpanParameter(const tq7PAString& key, const tq7PAString& value)
      : UriParameter(kSearchSpan, key, value) {}
};

// "directionsmode": "driving" 0, "walking" 1.
class DirectionsModeParameter : public UriParameter {
 public:
  DirectionsModeParameter(const tq7PAString& key, const tq7PAString& value)
      : UriParameter(kDirectionsMode, key, value) {}
  bool isValid() const override { return m_valid; }
  void parse() override;
  int32 mode() const { return m_mode; }

 private:
  bool m_valid = true;
  int32 m_mode = -1;
};

// "t", "views", "mapmode": "m"/"standard" 0, "k"/"satellite" 1; sets the
// satellite view after the main action.
class MapTypeParameter : public UriParameter {
 public:
  MapTypeParameter(const tq7PAString& key, const tq7PAString& value) : UriParameter(kMapType, key, value) {}
  bool isValid() const override { return m_valid; }
  void parse() override;
  void execute() override;
  bool executesAtTheEnd() const override { return true; }
  int32 type() const { return m_type; }

 private:
  bool m_valid = false;
  int32 m_type = -1;
};

// "z", "zoom": the main map's zoom level, set after the main action.
class ZoomLevelParameter : public UriParameter {
 public:
  ZoomLevelParameter(const tq7PAString& key, const tq7PAString& value) : UriParameter(kZoom, key, value) {}
  bool isValid() const override { return m_valid; }
  void parse() override;
  void execute() override;
  bool executesAtTheEnd() const override { return true; }
  int32 level() const { return m_level; }

 private:
  bool m_valid = false;
  int32 m_level = -1;
};

class CoordinatesParameter : public UriParameter {
 public:
  bool coordinatesParsed() const { return m_parsed; }
  double latitude() const { return m_latitude; }
  double longitude() const { return m_longitude; }

 protected:
  using UriParameter::UriParameter;
  bool m_parsed = false;
  double m_latitude = 0, m_longitude = 0;
};

// "ll", "center": the map is centred on the coordinates.
class MapCenterParameter : public CoordinatesParameter {
 public:
  MapCenterParameter(const tq7PAString& key, const tq7PAString& value) : CoordinatesParameter(kCenter, key, value) {}
  bool isValid() const override { return m_parsed; }
  void parse() override { m_parsed = parseCoordinates(value(), m_latitude, m_longitude); }
  void execute() override;
};

// A parameter naming a place: coordinates are taken as they are, a stored
// contact's address shows that contact, anything else is searched as free
// text through the search queue. Valid once it has a place.
class SearchParameter : public CoordinatesParameter, public UriSearchListener {
 public:
  ~SearchParameter() override;
  bool isValid() const override { return m_hasResult; }
  void parse() override;
  void execute() override;
  void search(SearchObserver* observer, const UriPlace* near) override;
  void onFreeTextSearchFinished(int32 reason, bool found, const UriPlace& first) override;
  void onSearchError(int32 reason, const tq7PWString& text) override;
  const UriPlace* result() const { return m_hasResult ? &m_result : nullptr; }
  bool isSearching() const { return m_searching; }

 protected:
  using CoordinatesParameter::CoordinatesParameter;

 private:
  UriPlace m_result;
  bool m_hasResult = false;
  bool m_searching = false;
  SearchObserver* m_observer = nullptr;
};

// "q": the place shown on the map (when no destination is given).
class QueryParameter : public SearchParameter {
 public:
  QueryParameter(const tq7PAString& key, const tq7PAString& value) : SearchParameter(kQuery, key, value) {}
};

// "near": the place round which the query is searched again.
class QueryNearParameter : public SearchParameter {
 public:
  QueryNearParameter(const tq7PAString& key, const tq7PAString& value) : SearchParameter(kNear, key, value) {}
};

// "saddr": where a route starts (else the current position).
class DepartureParameter : public SearchParameter {
 public:
  DepartureParameter(const tq7PAString& key, const tq7PAString& value) : SearchParameter(kDeparture, key, value) {}
};

// "daddr": where a route goes.
class DestinationParameter : public SearchParameter {
 public:
  DestinationParameter(const tq7PAString& key, const tq7PAString& value)
      : SearchParameter(kDestination, key, value) {}
};

// Free-text searches of the links, one at a time in arrival order.
class SearchQueue : public UriSearchListener, public tq7Alloc {
 public:
  static SearchQueue& instance();
  void enqueue(const tq7PWString& text, const UriPlace* near, UriSearchListener* listener);
  // Forgets the requests of a listener that goes away.
  void forget(UriSearchListener* listener);
  // Forgets every request, the running one too (the engine stops).
  void clear();
  void onFreeTextSearchFinished(int32 reason, bool found, const UriPlace& first) override;
  void onSearchError(int32 reason, const tq7PWString& text) override;
  size_t pending() const { return m_queue.size() + (m_busy ? 1 : 0); }

 private:
  struct Request {
    tq7PWString text;
    bool hasNear = false;
    UriPlace near;
    UriSearchListener* listener = nullptr;
  };
  void process();
  void finishCurrent();
  std::deque<Request> m_queue;
  Request m_current;
  bool m_busy = false;
};

class IntentsUriController {
 public:
  virtual ~IntentsUriController() {}
  virtual void OnConnectionStatusUpdate(bool online) = 0;
  virtual bool isTarselURIScheme(const tq7Api::IString& text) = 0;
  virtual void handleIntentURI(const tq7Api::IString& text) = 0;
  virtual void startWaiting() = 0;
  virtual void doProcessPendingIntent() = 0;
};

class IntentsUriControllerImpl : public IntentsUriController, public UriParameter::SearchObserver, public tq7Alloc {
 public:
  enum { kWaitMs = 4000 };
  // The one controller, made on first use.
  static IntentsUriControllerImpl* getInstance();
  static void releaseInstance();

  void OnConnectionStatusUpdate(bool online) override;
  bool isTarselURIScheme(const tq7Api::IString& text) override;
  void handleIntentURI(const tq7Api::IString& text) override;
  void startWaiting() override;
  void doProcessPendingIntent() override;
  void searchFinished(UriParameter* parameter) override;
  void searchFailed(UriParameter* parameter, int32 code, const tq7PWString& text) override;

  // The link as kept (after the "geo:" rewrite).
  const tq7PAString& uri() const { return m_uri; }
  bool isReady() const { return m_ready; }
  bool isPending() const { return m_pending; }
  bool isWaiting() { return m_timer.IsActive(); }
  const std::vector<UriParameter*>& parameters() const { return m_parameters; }
  UriParameter* slot(UriParameter::Kind kind) const { return m_slots[kind]; }
  int32 outstanding() const { return m_outstanding; }

  // Replaces "%XY" by its byte where two hexadecimal digits follow (any
  // other "%" stays), "+" by a space when plusIsSpace; the bytes read as
  // UTF-8.
  static tq7PWString urlDecode(const tq7PAString& value, bool plusIsSpace);
  // The place of a location action's parameters.
  static UriPlace placeFromParameters(const std::vector<std::pair<tq7PAString, tq7PAString>>& pairs);
  // Every key=value pair of the text, keys lower-cased, values too unless
  // keepCase.
  static std::vector<std::pair<tq7PAString, tq7PAString>> pairsOf(const tq7PAString& uri, bool keepCase);

 private:
  IntentsUriControllerImpl();
  ~IntentsUriControllerImpl() override;
  void clearParameters();
  void dispatch();
  // The map request's parameters of the link, in link order, values
  // lower-cased unless keepCase.
  void extractParameters(bool keepCase);
  void compileParameter(const tq7PAString& key, const tq7PAString& value);
  void completeOne();
  void execute();
  // Runs what changes stored data, calls, sends, guides or exits only after
  // the user agreed.
  void ask(const tq7PAString& what, std::function<void()> action);

  tq7PAString m_uri;
  bool m_pending = false;
  bool m_ready = false;
  // Owned; freed by their destroy().
  std::vector<UriParameter*> m_parameters;
  UriParameter* m_slots[UriParameter::kDirectionsMode + 1] = {};
  int32 m_outstanding = 0;
  bool m_nearSearchDone = false;
  tq7PEmulTimer m_timer;
};

}  // namespace mvc
