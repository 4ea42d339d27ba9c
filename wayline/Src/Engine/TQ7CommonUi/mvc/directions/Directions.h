// The directions screen's controller: a start (field 1) and a destination
// (field 2), each the current location, a chosen place or typed text, the
// travel mode, the route button's rule (a valid fix where the current
// location is used, and two different places) and the route request it
// makes of the navigation control: a single destination from the current
// position, or a trip of the two places. While the user types in a field
// the list under the fields shows the free-text results of that text (the
// first one the field's tentative place), else the shortcuts. At most one
// screen is open; places shown while it is open go into its focused field.
#pragma once
#include <LandmarkApi.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactSearchListener.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsTimer.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/ListViewSide.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

class CJSRLandmark;
namespace tq7Api {
class ITQ7CommonUiLandmarkStore;
}
namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}

namespace mvc {

class DirectionsModel;
class DirectionsController;

// A field of the screen: its text, the place chosen for it (owned; null for
// none), whether it stands for the current position (its text empty then),
// has the focus, and whether its place came from the search results.
class DirectionsWaypoint : public tq7Alloc {
 public:
  DirectionsWaypoint() {}
  ~DirectionsWaypoint() { releaseLandmark(); }
  DirectionsWaypoint(const DirectionsWaypoint&) = delete;
  DirectionsWaypoint& operator=(const DirectionsWaypoint&) = delete;
  // The text; the place dropped too when dropLandmark.
  void setText(const tq7Api::IString& text, bool dropLandmark);
  // A copy of the place (made on first use); with rewriteText the text is
  // the place's formatted title.
  void setLandmark(const tq7Api::ILandmark& place, bool fromResults, bool rewriteText);
  void becomeCurrentLocation();
  void releaseLandmark();
  // Blank text, not the current location, no place.
  bool isEmpty() const;

  tq7ApiImpl::TStringImpl m_text;
  CJSRLandmark* m_landmark = nullptr;
  bool m_isCurrentLocation = false;
  bool m_isFocused = false;
  bool m_fromResults = false;
};

// The screen's buttons: the travel modes (row 0: drive at 0, walk at 1)
// and the route button (row 1), drawn from the screen's state; a push does
// what the screen's push of that row and index does.
class DirectionsButton : public GenericButtonImpl {
 public:
  DirectionsButton(DirectionsController& owner, int32 row, const tq7Api::IString& label)
      : GenericButtonImpl(label, -1, -1), m_owner(owner), m_row(row) {}
  int32 getRow() const { return m_row; }
  int32 getIndex() const { return m_index; }
  void setIndex(int32 index) { m_index = index; }
  void push();

 protected:
  DirectionsController& m_owner;
  int32 m_row;
  int32 m_index = -1;
};

class DriveToButton : public DirectionsButton {
 public:
  explicit DriveToButton(DirectionsController& owner);
  uint32* getIcon(int32 width, int32 height) override;
  bool isEnabled() override { return true; }
  bool isSelected() override;
};

class WalkToButton : public DirectionsButton {
 public:
  explicit WalkToButton(DirectionsController& owner);
  uint32* getIcon(int32 width, int32 height) override;
  bool isEnabled() override { return true; }
  bool isSelected() override;
};

class RouteButton : public DirectionsButton {
 public:
  explicit RouteButton(DirectionsController& owner);
  uint32* getIcon(int32, int32) override { return nullptr; }
  // The screen model's route-enabled flag.
  bool isEnabled() override;
};

// The first entry of a landmark store, or null (store missing or empty).
const tq7Api::ILandmark* FirstStoredLandmark(tq7Api::ITQ7CommonUiLandmarkStore* store);

// What the screen needs of the application: the last valid fix, the UI
// texts, the message dialog, the search the screen's own search is made
// from, the Home, Work and Car stores, the alerts switch and the screens
// the shortcuts open.
class DirectionsServices {
 public:
  enum ShortcutStore : int32 { kHomeStore = 0, kWorkStore, kCarStore };
  virtual ~DirectionsServices() {}
  // False without a valid fix.
  virtual bool GetCurrentPosition(double& latitude, double& longitude) = 0;
  virtual std::u16string GetUiString(int32 id) = 0;
  virtual void ShowMessage(const std::u16string& text) = 0;
  // The search factory (null: the screen cannot search).
  virtual tq7CommonUi::CTQ7CommonUiSearch* GetMainSearch() { return nullptr; }
  virtual tq7Api::ITQ7CommonUiLandmarkStore* GetShortcutStore(int32 which) {
    (void)which;
    return nullptr;
  }
  virtual bool AlertsSwitchOn() { return false; }
  // The address the map gives the point (the first place found there);
  // false when the map has none.
  virtual bool GetAddressAt(double latitude, double longitude, tq7Api::IAddressInfo& out) {
    (void)latitude;
    (void)longitude;
    (void)out;
    return false;
  }
  // A shortcut's screen: the row's action (0 history, 1 favourites, 2 the
  // contact picker, 3 alerts, 4 address, 5 points of interest, 6
  // coordinates, 7 the Home search, 8 the Work search).
  virtual void OpenShortcutScreen(int32 action) { (void)action; }
};

class DirectionsController : public GenericControllerImpl,
                             public ITQ7ContactSearchListener,
                             public tq7Api::ITQ7CommonUISearchListener,
                             public DirectionsTimer::Observer {
 public:
  enum : int32 { kNoField = 0, kStartField = 1, kDestinationField = 2 };
  // The screen id of the controller launcher and of the pending landmark
  // choice.
  enum : int32 { kScreenId = 16 };
  enum : int32 {
    kRouteFailedText = 483,
    kTitleText = 22,
    kRouteText = 637,
    kStartHint = 638,
    kDestinationHint = 639,
    kCurrentLocationText = 640,
    kUnnamedStreet = 71
  };
  enum : int32 { kDriveIcon = 22113, kDriveSelected = 22114, kWalkIcon = 22121, kWalkSelected = 22122 };
  // What the timer does when it fires.
  enum : int32 { kTimerNothing = 0, kTimerRunSearch = 3 };
  // The view factory's unmanaged view of the device's contact picker.
  enum : int32 { kContactPicker = 1 };
  // Set before open (not owned).
  static void setServices(DirectionsServices* services);
  static DirectionsServices* getServices();

  static bool isOpen();
  static DirectionsController* instance();
  // Opens the screen with the place as destination (focused) and the
  // current location as start; an open screen is kept as it is (its
  // instance answered).
  static DirectionsController* open(const tq7Api::ILandmark* place, tq7Api::ITQ7CommonUiNavigation* navigation);
  // The screen closed at once (its view closed, the controller deleted).
  static void close();
  // A place handed in while the screen is open: into the focused field; a
  // focused destination with the route button enabled starts the route;
  // 1 taken, 0 not.
  static int32 setLocation(const tq7Api::ILandmark* place);
  // The shortcuts rebuilt (Home or Work changed).
  static void refreshShortcuts();
  // A route asked for without the screen (another application's
  // directions): a trip of the two places when a start is given, the
  // destination from the current position when none is (or the start is
  // at the current fix); false for no destination or a refused request.
  static bool routeBetween(const tq7Api::ILandmark* start, const tq7Api::ILandmark* destination, bool walking,
                           tq7Api::ITQ7CommonUiNavigation* navigation);

  // The navigation control's single destination (dest, car, not a waypoint,
  // from the current position); via adds the place before the destination
  // of the current waypoints instead. False when refused.
  static bool setSingleDestination(tq7Api::ITQ7CommonUiNavigation& navigation, const tq7Api::ILandmark& place,
                                   bool car, bool via);

  // The field's place; null for the current location or an empty field.
  const tq7Api::ILandmark* getPlace(int32 field) const;
  bool isCurrentLocation(int32 field) const;
  void setCurrentLocation(int32 field);
  void selectWalkMode();
  void selectDriveMode();
  bool isWalking() const;
  // The route button's state as last checked (at every field change).
  bool isRouteEnabled() const;
  DirectionsModel* getDirectionsModel() const { return m_directionsModel; }
  // The route request; false (a message with text 483) when the route
  // button is disabled or a place is missing.
  bool startRoute();
  // The current position as a place named "%.6f %s, %.6f %s" with the
  // hemisphere texts 280 (N) or 282 (S) and 281 (E) or 283 (W), icon 22064;
  // false without a fix.
  bool makeCurrentPositionLandmark(CJSRLandmark& out) const;

  // GenericControllerImpl
  tq7Api::IString* getTitle() override;
  void createView() override;
  void closeView(bool animated) override;
  void notifyCloseView() override;
  void didTapItem(int32 chapter, int32 item) override;
  void onPushButton(int32 row, int32 index) override;
  void onPushKeyboardSubmitButton() override { startRoute(); }
  // False while the screen controller's pending landmark choice is this
  // screen's (the grid menu opened it to choose a destination).
  virtual bool getViewExtraFlag();

  // The screen's data and delegate for its view: the list's (the
  // controller's) and the fields'.
  class ViewSide : public ListViewSide<DirectionsViewData, DirectionsViewDelegate> {
   public:
    explicit ViewSide(DirectionsController& owner) : ListViewSide(owner), m_screen(owner) {}
    uint32* getSwitchFieldsButtonIcon(int32 w, int32 h) override { return m_screen.getSwitchFieldsButtonIcon(w, h); }
    tq7Api::IString* getFieldHint(int32 f) override { return m_screen.getFieldHint(f); }
    tq7Api::IString* getFieldText(int32 f) override { return m_screen.getFieldText(f); }
    int32 getFieldForCurrentLocation() override { return m_screen.getFieldForCurrentLocation(); }
    int32 getFocusedField() override { return m_screen.getFocusedField(); }
    tq7Api::IString* getCurrentLocationText() override { return m_screen.getCurrentLocationText(); }
    bool hasSwitchButton() override { return m_screen.hasSwitchButton(); }
    int32 getSwitchButtonState() override { return m_screen.getSwitchButtonState(); }
    uint32* getSwitchButtonIconForState(bool s, int32 w, int32 h) override {
      return m_screen.getSwitchButtonIconForState(s, w, h);
    }
    void onPushSwitchFieldsButton() override { m_screen.onPushSwitchFieldsButton(); }
    void onChangeFieldValue(int32 f, const tq7Api::IString& t) override { m_screen.onChangeFieldValue(f, t); }
    void onFocusField(int32 f) override { m_screen.onFocusField(f); }
    void onPushSwitchButton() override { m_screen.onPushSwitchButton(); }

   private:
    DirectionsController& m_screen;
  };
  ViewSide& getViewSide() { return m_side; }

  // The fields' data and delegate (through ViewSide).
  uint32* getSwitchFieldsButtonIcon(int32 width, int32 height);
  tq7Api::IString* getFieldHint(int32 field);
  tq7Api::IString* getFieldText(int32 field);
  int32 getFieldForCurrentLocation();
  int32 getFocusedField();
  tq7Api::IString* getCurrentLocationText();
  bool hasSwitchButton() { return false; }
  int32 getSwitchButtonState() { return m_switchState ? 1 : 0; }
  uint32* getSwitchButtonIconForState(bool state, int32 width, int32 height);

  // DirectionsViewDelegate
  void onPushSwitchFieldsButton();
  void onChangeFieldValue(int32 field, const tq7Api::IString& text);
  void onFocusField(int32 field);
  void onPushSwitchButton();

  // The list's taps.
  void onResultTapped(int32 item);
  void onShortcutTapped(int32 chapter, int32 item);
  // The search's end (0: results).
  void searchFinished(int32 result);
  bool isSearching() const { return m_searching; }
  bool isRestartPending() const { return m_restartPending; }
  int32 getTimerAction() const { return m_timerAction; }
  // The text of the last search started.
  const tq7Api::IString& getLastSearchText() const { return m_lastSearchText; }
  tq7CommonUi::CTQ7CommonUiSearch* getSearch() const { return m_search; }
  // The list shows the search results (else the shortcuts).
  bool isShowingResults() const;
  // The buttons in creation order (drive, walk, route; owned by the model's
  // button rows).
  const std::vector<DirectionsButton*>& getDirectionsButtons() const { return m_buttons; }

  // The screen's search object (its own; the free-text searches).
  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int result, const tq7Api::IString*) override { searchFinished(result); }
  void OnSearchError(int result, const tq7Api::IString*) override { searchFinished(result); }
  void OnCountrySearchFinished(int, const tq7Api::IString*) override {}
  void OnStateSearchFinished(int, const tq7Api::IString*) override {}
  void OnCitySearchFinished(int, const tq7Api::IString*) override {}
  void OnStreetSearchFinished(int, const tq7Api::IString*) override {}
  void OnHouseNumberSearchFinished(int, const tq7Api::IString*) override {}
  void OnCrossingSearchFinished(int, const tq7Api::IString*) override {}
  void OnAddressSearchFinished(int, const tq7Api::IString*) override {}
  void OnPostalCodesSearchFinished(int, const tq7Api::IString*) override {}
  void OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) override {}
  // The person picked in the address book: a located place goes into the
  // focused field; several places open the results screen to choose from
  // (text 520 there for none).
  void OnContactLocated(const tq7Api::ILandmark* place) override { setLocation(place); }
  void OnContactSearchCompleted(const tq7Api::ILandmarkList* places) override;
  // The device's contact picker, this screen hearing the pick (nothing
  // without a view factory).
  void pickContact();
  // DirectionsTimer::Observer
  void onTimer() override;
  void onTimerDestroyed() override {}

 private:
  explicit DirectionsController(tq7Api::ITQ7CommonUiNavigation* navigation);
  ~DirectionsController() override;
  bool initialize(const tq7Api::ILandmark* destination);
  void forgetInstance();
  // The contacts manager no longer reports here.
  void forgetContacts();
  bool addButton(int32 row, DirectionsButton* button);
  bool usable(const DirectionsWaypoint& w) const;
  bool computeRouteEnabled() const;
  DirectionsWaypoint* focused();
  DirectionsWaypoint& field(int32 f) { return f == kStartField ? *m_start : *m_destination; }
  const DirectionsWaypoint& field(int32 f) const { return f == kStartField ? *m_start : *m_destination; }
  int32 focusedNumber() const;
  void updateRouteButton();
  void updateListMode();
  void runSearch();
  void selectFirstResult();
  void focusNextEmptyField();
  void takeLocation(const tq7Api::ILandmark& place);
  void selectMode(bool walking);
  void tellFieldChanged(int32 f);
  // The search stops reporting here and a running one is cancelled.
  void detachSearch();
  tq7Api::ILandmark* referenceLandmark();

  tq7Api::ITQ7CommonUiNavigation* m_navigation;
  DirectionsView* m_directionsView = nullptr;
  DirectionsModel* m_directionsModel = nullptr;
  DirectionsWaypoint* m_start;
  DirectionsWaypoint* m_destination;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* m_searchFactory = nullptr;
  tq7ApiImpl::TStringImpl m_lastSearchText;
  bool m_searching = false;
  bool m_restartPending = false;
  bool m_switchState = true;
  DirectionsTimer m_timer;
  int32 m_timerAction = kTimerNothing;
  DirectionsButton* m_driveButton = nullptr;
  DirectionsButton* m_walkButton = nullptr;
  DirectionsButton* m_routeButton = nullptr;
  std::vector<DirectionsButton*> m_buttons;
  bool m_routeEnabled = false;  // (kept too while the model is gone)
  CJSRLandmark* m_around = nullptr;
  tq7ApiImpl::TStringImpl m_text;
  ViewSide m_side{*this};
};

}  // namespace mvc
