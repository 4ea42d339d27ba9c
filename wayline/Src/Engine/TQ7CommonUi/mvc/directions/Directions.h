// The directions screen's controller: a start (field 1) and a destination
// (field 2), each the current location or a chosen place, the travel mode,
// the route button's rule (a valid fix where the current location is used,
// and two different places) and the route request it makes of the
// navigation control: a single destination from the current position, or a
// trip of the two places. At most one screen is open; places shown while it
// is open go into its focused field.
#pragma once
#include <LandmarkApi.h>

#include <memory>
#include <string>

#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Platform/TQ7Types.h"

class CJSRLandmark;
namespace tq7Api {
class ITQ7CommonUiLandmarkStore;
}

namespace mvc {

// The first entry of a landmark store, or null (store missing or empty).
const tq7Api::ILandmark* FirstStoredLandmark(tq7Api::ITQ7CommonUiLandmarkStore* store);

// What the screen needs of the application: the last valid fix, the UI
// texts and the message dialog.
class DirectionsServices {
 public:
  virtual ~DirectionsServices() {}
  // False without a valid fix.
  virtual bool GetCurrentPosition(double& latitude, double& longitude) = 0;
  virtual std::u16string GetUiString(int32 id) = 0;
  virtual void ShowMessage(const std::u16string& text) = 0;
};

class DirectionsController {
 public:
  enum : int32 { kStartField = 1, kDestinationField = 2, kRouteFailedText = 483 };
  // Set before open (not owned).
  static void setServices(DirectionsServices* services);

  static bool isOpen();
  static DirectionsController* instance();
  // Opens the screen with the place as destination (focused) and the
  // current location as start; an open screen is kept as it is.
  static DirectionsController* open(const tq7Api::ILandmark* place, tq7Api::ITQ7CommonUiNavigation* navigation);
  static void close();
  // A place handed in while the screen is open: into the focused field, the
  // focus moving on to the next field without a place; 1 taken, 0 not.
  static int32 setLocation(const tq7Api::ILandmark* place);

  // The navigation control's single destination (dest, car, not a waypoint,
  // from the current position); via adds the place before the destination
  // of the current waypoints instead. False when refused.
  static bool setSingleDestination(tq7Api::ITQ7CommonUiNavigation& navigation, const tq7Api::ILandmark& place,
                                   bool car, bool via);

  // The field's place; null for the current location or an empty field.
  const tq7Api::ILandmark* getPlace(int32 field) const;
  bool isCurrentLocation(int32 field) const;
  // The field's shown text (the place's name or the current location's).
  std::u16string getFieldText(int32 field) const;
  int32 getFocusedField() const { return m_focused; }
  void setFocusedField(int32 field);
  void setCurrentLocation(int32 field);
  void switchFields();
  void selectWalkMode() { m_walking = true; }
  void selectDriveMode() { m_walking = false; }
  bool isWalking() const { return m_walking; }
  bool isRouteEnabled() const;
  // The route request; false (a message with text 483) when the route
  // button is disabled.
  bool startRoute();
  // The current position as a place named "%.6f %s, %.6f %s" with the
  // hemisphere texts 280 (N), 281 (S), 282 (E), 283 (W); false without a fix.
  bool makeCurrentPositionLandmark(CJSRLandmark& out) const;

 private:
  explicit DirectionsController(tq7Api::ITQ7CommonUiNavigation* navigation);
  ~DirectionsController();
  bool usable(int32 field, double& lat, double& lon) const;
  struct Field {
    bool current = false;
    std::unique_ptr<CJSRLandmark> place;
  };
  Field& field(int32 f) { return f == kStartField ? m_start : m_destination; }
  const Field& field(int32 f) const { return f == kStartField ? m_start : m_destination; }
  tq7Api::ITQ7CommonUiNavigation* m_navigation;
  Field m_start, m_destination;
  int32 m_focused = kDestinationField;
  bool m_walking = false;
};

}  // namespace mvc
