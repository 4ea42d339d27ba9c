// What links handed over by Java do in the running application: car-holder
// events through the application controller, commands through the grid
// menu, location actions through the location details, free-text searches
// over the installed maps through the common UI's search, places shown on the
// main map by the screen controller, routes planned by the directions
// service of the UI models, the zoom of the main map, the satellite view
// setting, and the network state for the no-result message. A search text
// that names a stored contact's address shows that contact instead.
#pragma once
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"

class CJSRLandmark;
namespace tq7CommonUi {
class CTQ7CommonUiLandmarkStore;
}

namespace TQ7 {

class JNIEngine;

// The free-text search of the links: a search object of its own, made from
// the screen controller's; one search at a time, its first result reported.
class LinkSearch {
 public:
  virtual ~LinkSearch() {}
  // Null without the screen controller's search.
  static LinkSearch* Create();
  // centre null: around the current position. Non-zero when it did not start.
  virtual int32 Start(const tq7PWString& text, const CJSRLandmark* centre, mvc::UriSearchListener* listener) = 0;
};

// The first landmark of the store whose "Contact address id" is the text
// (letters A-Z in any case: map links arrive lower-cased), copied into out;
// false when none is.
bool FindContactByAddress(tq7CommonUi::CTQ7CommonUiLandmarkStore& store, const tq7PWString& text, CJSRLandmark& out);

class LinkActions : public mvc::IntentActions {
 public:
  enum { kContactIcon = 22062, kSatelliteSetting = 58 };
  explicit LinkActions(JNIEngine* engine) : m_engine(engine) {}
  ~LinkActions() override;
  LinkActions(const LinkActions&) = delete;
  LinkActions& operator=(const LinkActions&) = delete;

  // The engine landmark of a link's place (and back).
  static void ToLandmark(const mvc::UriPlace& place, CJSRLandmark& out);
  static mvc::UriPlace FromLandmark(const tq7Api::ILandmark& landmark);
  // The place on the main map at the screen point (x, y), its zoom kept,
  // with the screen controller's bubble.
  static void ShowPlaceAt(const tq7Api::ILandmark& place, int32 x, int32 y);

  // mvc::IntentActions
  void carHolderState(bool increase) override;
  void runCommand(int32 command) override;
  void locationAction(const tq7PAString& uri, const mvc::UriPlace& place) override;
  int32 startFreeTextSearch(const tq7PWString& text, const mvc::UriPlace* near,
                            mvc::UriSearchListener* listener) override;
  bool showContactAddress(const tq7PWString& text) override;
  void showOnMap(const mvc::UriPlace& place) override;
  void planRoute(const mvc::UriPlace* origin, const mvc::UriPlace& destination, bool walking) override;
  void setZoomLevel(int32 level) override;
  void setSatelliteView(bool on) override;
  int32 networkState() override;

 private:
  JNIEngine* m_engine;
  // Made on the first search.
  LinkSearch* m_search = nullptr;
};

}  // namespace TQ7
