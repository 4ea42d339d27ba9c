// The links' application side in the tests (see RecordingIntentActions).
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

inline std::string PlaceText(const tq7PWString& w) {
  tq7PAString a;
  a.AssignW(w.GetString());
  return a.GetString();
}

inline std::string DescribePlace(const mvc::UriPlace& p) {
  std::string s = PlaceText(p.name);
  if (p.hasCoordinates) s += "@" + std::to_string(p.latitude).substr(0, 7) + "," + std::to_string(p.longitude).substr(0, 6);
  return s;
}

// The application's side of the links, recorded: each action is logged as
// a short line; a free-text search starts (answering startResult, 0 as the
// application's search does when it starts) and waits for the test to answer
// it through answer() or its listener, as the application's search answers
// later; the network state is the one the test sets (online by default); no
// search text is a stored contact's address.
struct RecordingIntentActions : mvc::IntentActions {
  void carHolderState(bool increase) override { log.push_back(increase ? "holder+" : "holder-"); }
  void runCommand(int32 command) override { log.push_back("command " + std::to_string(command)); }
  void locationAction(const tq7PAString& uri, const mvc::UriPlace& p) override {
    log.push_back(std::string("action ") + uri.GetString());
    place = p;
  }
  int32 startFreeTextSearch(const tq7PWString& text, const mvc::UriPlace* near,
                            mvc::UriSearchListener* listener) override {
    log.push_back("search " + PlaceText(text) + (near ? " near " + DescribePlace(*near) : ""));
    searches.push_back(listener);
    return startResult;
  }
  void showOnMap(const mvc::UriPlace& p) override { log.push_back("show " + DescribePlace(p)); }
  void planRoute(const mvc::UriPlace* origin, const mvc::UriPlace& to, bool walking) override {
    log.push_back(std::string("route ") + (origin ? DescribePlace(*origin) : "here") + " -> " + DescribePlace(to) +
                  (walking ? " walking" : " driving"));
  }
  void setZoomLevel(int32 level) override { log.push_back("zoom " + std::to_string(level)); }
  void setSatelliteView(bool on) override { log.push_back(on ? "satellite on" : "satellite off"); }
  int32 networkState() override { return network; }

  // Answers the oldest running search with a place of that name.
  void answer(const char* name, double lat, double lon) {
    mvc::UriSearchListener* l = searches.front();
    searches.erase(searches.begin());
    mvc::UriPlace p;
    p.name.AssignUTF8(name);
    p.hasCoordinates = true;
    p.latitude = lat;
    p.longitude = lon;
    l->onFreeTextSearchFinished(0, true, p);
  }
  // The log, each line followed by ';'.
  std::string joined() const {
    std::string s;
    for (const std::string& l : log) s += l + ";";
    return s;
  }

  std::vector<std::string> log;
  std::vector<mvc::UriSearchListener*> searches;
  mvc::UriPlace place;
  int32 startResult = 0;
  int32 network = kOnline;
};

}  // namespace wayline_test
