// The details of a chosen place: the one entry point every screen shows a
// place through (on the map, into the open directions screen, its own web
// address, or the details page built from "template.html" with the place's
// JSON), the dispatcher of the page's action links ("tarsel://?drive_to",
// ...) and the process-wide controller and model that carry the actions
// out on the current place.
#pragma once
#include <ApiString.h>
#include <CommonUiApi.h>
#include <LandmarkApi.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationJson.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}

namespace mvc {

class DetailsOwnSearch;
class LocationDetailsForm;

// What the details need of the application around them (the top-level
// controller's side): its stores, its navigation control, the map, the
// host's answers and the screens they open. Stores and navigation may be
// missing (null): the actions needing them then do nothing.
class LocationDetailsServices {
 public:
  enum Store : int32 { kFavourites = 0, kHome, kWork, kHistory, kAlerts, kContacts, kStoreCount };
  virtual ~LocationDetailsServices() {}
  virtual tq7Api::ITQ7CommonUiLandmarkStore* GetStore(int32 which) = 0;
  virtual tq7Api::ITQ7CommonUiNavigation* GetNavigation() = 0;
  // The view factory's return to the map, the navigation layout shown and
  // the place shown on the main map with its marker (origin -1: none).
  virtual void ShowOnMap(const tq7Api::ILandmark& place, int32 origin) = 0;
  virtual void PopToMap() = 0;
  virtual bool IsNightColours() = 0;
  virtual bool AlertsSwitchOn() = 0;
  // The host's capability question (1 contacts can be written, 2 calls).
  virtual bool HostCapability(int32 question) = 0;
  // The screen width and its height minus the bottom inset.
  virtual void GetPageSize(int32& width, int32& height) = 0;
  // "<language>-<region>", empty when unknown.
  virtual std::u16string GetLanguage() = 0;
  virtual std::u16string GetUiString(int32 id) = 0;
  // The place's distance from the current position as value and unit;
  // false without one.
  virtual bool FormatDistance(const tq7Api::ILandmark& place, std::u16string& value, std::u16string& unit) = 0;
  // The custom place behind a stored favourite goes (with its trips when
  // withTrips).
  virtual void DeleteCustomPlace(const tq7Api::ILandmark& place, bool withTrips) = 0;
  // The places of the screens not in this library: the view factory's
  // unmanaged views (2 new phone contact, 3 send, 4 call), the edit-favourite
  // the replace question of Home (1) or Work (0), the search screen
  // around a place and the results of the places around one.
  virtual void CreateUnmanagedView(int32 kind, const tq7Api::ILandmark* place, const std::u16string& text) = 0;
  virtual void AskReplaceCustomPlace(int32 kind, const tq7Api::ILandmark& place, const std::u16string& question) = 0;
  virtual void OpenSearchAround(const tq7Api::ILandmark& place) = 0;
  // The search results screen for the details' own search (the places
  // around a place).
  virtual void OpenSearchResults(tq7CommonUi::CTQ7CommonUiSearch& results) = 0;
  // The weather page's address for the place (empty: none).
  virtual std::u16string GetWeatherAddress(const tq7Api::ILandmark& place) = 0;
  // The web view (mvc::WebViewImpl::createWebView, orientation 2): title,
  // content (an address, or the page's text when html), base path, the
  // preload flag and the reference point; false when nothing opened.
  virtual bool OpenWebView(const std::u16string& title, const std::u16string& content, bool html,
                           const std::u16string& basePath, bool preload, double latitude, double longitude);
  // Whether the user confirms an action that changes stored places asked
  // for by a link from outside the engine's own page (the action's name).
  virtual bool ConfirmOutsideAction(const char* action) = 0;
};

// The alert screen's side of the details: whether a place is an alert and
// its switch is on, and the alert editor opened for a place. The alerts
// screens implement it; without one the alert actions do nothing.
class LocationAlertsHook {
 public:
  virtual ~LocationAlertsHook() {}
  virtual bool IsAlertLandmark(const tq7Api::ILandmark& place) = 0;
  virtual bool IsAlertEnabled(const tq7Api::ILandmark& place) = 0;
  // mode 1: save a new alert or edit the place's alert.
  virtual void OpenAlert(const tq7Api::ILandmark& place, int32 mode) = 0;
};

// The current place and its texts.
class LocationDetailsModel {
 public:
  LocationDetailsModel() {}
  ~LocationDetailsModel();
  void setLandmark(const tq7Api::ILandmark* place);
  const tq7Api::ILandmark* getLandmark() const { return m_place; }
  const std::u16string& getTitle() const { return m_title; }
  const std::u16string& getDetailText() const { return m_detail; }
  int32 getLandmarkDetailLinesCount() const;
  const std::vector<std::u16string>& getDetailLines() const { return m_lines; }
  // The first contact of kind 0 (phone) or 2 (web address) of the place into
  // the contact text; the text is kept when the place has none.
  const std::u16string& getPhone();
  const std::u16string& getWebAddress();
  // A single destination from the current position (car or on foot), or
  // the place added as a waypoint, then routing; false when refused.
  bool navigateTo(bool car);
  bool navigateVia(bool car);

 private:
  bool navigate(bool car, bool via);
  tq7Api::ILandmark* m_place = nullptr;
  std::u16string m_title, m_detail, m_contact;
  std::vector<std::u16string> m_lines;
};

class LocationDetailsController {
 public:
  enum : int32 { kTitleText = 55, kWeatherTitle = 119, kHomeName = 718, kWorkName = 719 };
  // The services the details work with (not owned; kept until set again);
  // without them the details work over the running screen controller
  // (ControllerDetailsServices). The alerts hook likewise.
  static void setServices(LocationDetailsServices* services);
  static LocationDetailsServices* getServices();
  static void setAlertsHook(LocationAlertsHook* hook);
  static LocationAlertsHook* getAlertsHook();

  // Made on the first call: listens to the resource updater, loads the
  // provider table and installs the page's resource files. The screen
  // controller makes it at its initialisation and destroys it with itself.
  static LocationDetailsController* getInstance();
  static void destroyInstance();
  static bool hasInstance();

  // The entry point of every screen: 0 for no place, the directions
  // screen's answer while it is open, else 1.
  static int32 showLocationDetails(const tq7Api::ILandmark* place, bool onMap, void* parent, int32 origin);
  // The details page of the place in the web view; false when the page
  // could not be made (no template) or the web view refused it.
  static bool openWebPage(const tq7Api::ILandmark* place);
  // The coordinates' place (the search's coordinates landmark) shown as
  // showLocationDetails(place, onMap, none, 0) does.
  static void showCoordinates(double latitude, double longitude, bool onMap);
  // An action link of the page for the place. fromPage is false for links
  // from outside the engine's own page: actions that change or delete
  // stored places are then confirmed first.
  static void handleActionUri(LocationDetailsController* controller, const char* link,
                              const tq7Api::ILandmark* place, bool fromPage = true);

  // The actions on the model's place.
  void didTapShowOnMap();
  void didTapDriveTo();
  void didTapDriveVia();
  void didTapWalkTo();
  void didTapWalkVia();
  void didTapGetDirections();
  void didTapCall();
  void didTapOpenWebPage();
  void didTapSaveAsContact();
  void didTapWhatsNearby();
  void didTapSearchAround();
  void didTapShowWeather();
  void didTapSend();
  void didTapHeaderStatusImage();
  void saveAsCustomPlace(int32 which);

  // The header of the list form.
  const std::u16string& getHeaderSimpleText() const { return m_model.getTitle(); }
  int32 getHeaderDetailedTextLinesCount() const { return m_model.getLandmarkDetailLinesCount(); }
  const std::u16string* getHeaderDetailedTextLine(int32 i) const;

  LocationDetailsModel& getModel() { return m_model; }
  DetailsOwnSearch* getOwnSearch() const { return m_ownSearch; }
  const ProviderTable& getProviders() const { return m_providers; }
  // The location JSON of a place (the page's facts from its services).
  std::string locationJson(const tq7Api::ILandmark& place);
  LocationFacts facts(const tq7Api::ILandmark& place);
  // The provider table read again from "Data/Res/pois_providers.dat" of the
  // writable resource folder (empty when missing).
  void loadProviders();
  // The page's resource folders copied once from the read-only into the
  // writable resource folder (marker folder "test3").
  static void installResources(const std::string& readOnly, const std::string& writable);
  // The resource updater's report of a new file.
  static void onResourceUpdated(const std::u16string& name);
  // Its listener, registered with the updater while the controller lives.
  class CResourceUpdateListener;

  // The folders of the page (with trailing separators).
  static std::string writableResourceFolder();
  static std::string readOnlyResourceFolder();

  bool isFavourite(const tq7Api::ILandmark& place);
  // -1 while the navigation control is idle, else 0 by car or 2 on foot.
  int32 travelState();
  // The list form over the current place (launched as a screen); null when
  // it cannot be made. The open form, or null.
  LocationDetailsForm* showForm();
  LocationDetailsForm* getForm() const { return m_form; }
  void forgetForm(LocationDetailsForm* form) {
    if (m_form == form) m_form = nullptr;
  }

 private:
  LocationDetailsController();
  ~LocationDetailsController();
  LocationDetailsModel m_model;
  ProviderTable m_providers;
  CResourceUpdateListener* m_resourceListener = nullptr;
  // Its own search of the places around a place (null without the screen
  // controller's search).
  DetailsOwnSearch* m_ownSearch = nullptr;
  LocationDetailsForm* m_form = nullptr;
};

}  // namespace mvc
