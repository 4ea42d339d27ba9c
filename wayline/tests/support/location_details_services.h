// The application's side of the location details and directions screens
// for tests.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/ControllerDetailsServices.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// The std::string copies the characters before the temporary tq7PAString is destroyed at the end
// of the statement.
inline std::string DetailsText(const std::u16string& s) {
  tq7ApiImpl::TStringImpl t(s);
  return std::string(tq7PAString(t.GetBuffer(), t.GetLength()).GetString());
}
// A null pointer reads as "<null>", which keeps it apart from an empty string in the recorded
// events.
inline std::string DetailsText(const tq7Api::IString* s) {
  return s ? std::string(tq7PAString(s->GetBuffer(), s->GetLength()).GetString()) : "<null>";
}

// The application's side of the place pages over the real stores and the
// controller's navigation control (the showing on the map handed to the
// controller's own services when a test asks); the screens and questions it
// would open are recorded as events, and the page size, language, texts
// ("S<id>"), distance and current position are the test's.
struct RecordingDetailsServices : mvc::LocationDetailsServices, mvc::DirectionsServices {
  // An index outside 0 to kStoreCount - 1 gives null, as does a slot the test has not filled.
  tq7Api::ITQ7CommonUiLandmarkStore* GetStore(int32 which) override {
    return which >= 0 && which < kStoreCount ? stores[which] : nullptr;
  }
  tq7Api::ITQ7CommonUiNavigation* GetNavigation() override { return navigation; }
  // Both lists grow by one on each call, so entry i of shownOnMap and entry i of origins belong
  // together. They are filled before any forwarding, whether or not realMap is set.
  void ShowOnMap(const tq7Api::ILandmark& place, int32 origin) override {
    shownOnMap.push_back(DetailsText(&place.GetName()));
    origins.push_back(origin);
    if (realMap) static_cast<LocationDetailsServices&>(controllerSide).ShowOnMap(place, origin);
  }
  // The controller's own showing on the map besides (the map screen tests).
  bool realMap = false;
  mvc::ControllerDetailsServices controllerSide;
  void PopToMap() override { ++popsToMap; }
  bool IsNightColours() override { return false; }
  bool AlertsSwitchOn() override { return alertsOn; }
  // Question 2 is answered by calls, any other number by contacts; with the defaults that is true
  // for 2 and false for the rest.
  bool HostCapability(int32 q) override { return q == 2 ? calls : contacts; }
  void GetPageSize(int32& w, int32& h) override { w = 480, h = 800 - 48; }
  std::u16string GetLanguage() override { return u"en-GB"; }
  // Id 12 gives "S12", so a test can check which text was asked for without depending on a
  // translation.
  std::u16string GetUiString(int32 id) override {
    tq7ApiImpl::TStringImpl t(("S" + std::to_string(id)).c_str());
    return std::u16string(t.GetBuffer());
  }
  // The place is ignored: every one gets the test's distance in km, and the call always succeeds.
  bool FormatDistance(const tq7Api::ILandmark&, std::u16string& value, std::u16string& unit) override {
    value = distance;
    unit = u"km";
    return true;
  }
  // Only the request is recorded; nothing is removed from the stores here.
  void DeleteCustomPlace(const tq7Api::ILandmark& p, bool withTrips) override {
    events.push_back("delete custom " + DetailsText(&p.GetName()) + (withTrips ? " with trips" : ""));
  }
  void CreateUnmanagedView(int32 kind, const tq7Api::ILandmark*, const std::u16string& text) override {
    events.push_back("unmanaged " + std::to_string(kind) + " " + DetailsText(text));
  }
  // Records the question and returns no answer; a test that wants the replacement has to carry it
  // out itself.
  void AskReplaceCustomPlace(int32 kind, const tq7Api::ILandmark&, const std::u16string& q) override {
    events.push_back("replace " + std::to_string(kind) + " " + DetailsText(q));
  }
  void OpenSearchAround(const tq7Api::ILandmark& p) override {
    events.push_back("search around " + DetailsText(&p.GetName()));
  }
  // The count is taken at the time of the call, so later changes to the search do not alter the
  // event: three results give "results 3".
  void OpenSearchResults(tq7CommonUi::CTQ7CommonUiSearch& results) override {
    events.push_back("results " + std::to_string(mvc::AroundResultCount(results)));
  }
  std::u16string GetWeatherAddress(const tq7Api::ILandmark&) override { return u""; }
  // The question is recorded even when the answer is no, which it is until a test sets confirm.
  bool ConfirmOutsideAction(const char* action) override {
    events.push_back(std::string("confirm ") + action);
    return confirm;
  }
  // The coordinates are written even when fix is false; only the return value tells that there is
  // no position.
  bool GetCurrentPosition(double& lat, double& lon) override {
    lat = fixLat, lon = fixLon;
    return fix;
  }
  void ShowMessage(const std::u16string& text) override { events.push_back("message " + DetailsText(text)); }
  tq7CommonUi::CTQ7CommonUiSearch* GetMainSearch() override { return mvc::ControllerMainSearch(); }
  // Home and work give the same pointers as GetStore does for kHome and kWork. Any other value
  // falls through to car, which is null until a test sets it.
  tq7Api::ITQ7CommonUiLandmarkStore* GetShortcutStore(int32 which) override {
    return which == kHomeStore ? stores[kHome] : which == kWorkStore ? stores[kWork] : car;
  }
  void OpenShortcutScreen(int32 action) override { events.push_back("shortcut screen " + std::to_string(action)); }
  tq7Api::ITQ7CommonUiLandmarkStore* car = nullptr;

  // Plain pointers that this struct does not free; whoever sets them keeps the stores alive while
  // the screens use them.
  tq7Api::ITQ7CommonUiLandmarkStore* stores[kStoreCount] = {};
  tq7Api::ITQ7CommonUiNavigation* navigation = nullptr;
  // The events share one list in call order. Showings on the map go to shownOnMap instead, so
  // their order relative to the events is not kept.
  std::vector<std::string> shownOnMap, events;
  std::vector<int32> origins;
  std::u16string distance = u"1.2";
  int popsToMap = 0;
  bool alertsOn = false, calls = true, contacts = false, confirm = false, fix = true;
  double fixLat = 42.5063, fixLon = 1.5218;
};

}  // namespace wayline_test
