// The application-wide answers the Java bridge's natives reach: failures of
// the Java side to make a view, the busy flags, and the view-navigation
// object with the background screen and the bitmap shown behind views.
#pragma once
#include <ApiString.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {
class OffBitmap;
}

class ViewNavigationController {
 public:
  // Made on first use.
  static ViewNavigationController* getInstance();
  static void destroyInstance();

  // The pixels of the background bitmap: made at the first call's size with
  // icon 22131 drawn at (0, 0), the same bitmap whatever later calls ask.
  virtual uint32* getBackgroundBitmap(int32 width, int32 height) = 0;
  // Opens the menu screen (screen 8).
  virtual void createBackgroundView() = 0;
  virtual bool isEnabled() = 0;
  virtual ~ViewNavigationController() {}
};

class ViewNavigationControllerImpl : public ViewNavigationController, public tq7Alloc {
 public:
  enum { kBackgroundIcon = 22131, kMenuScreen = 8 };
  ~ViewNavigationControllerImpl() override;
  uint32* getBackgroundBitmap(int32 width, int32 height) override;
  void createBackgroundView() override;
  bool isEnabled() override { return m_enabled != 0; }

 private:
  mvc::OffBitmap* m_background = nullptr;
  uint8 m_enabled = 1;
};

class ApplicationController {
 public:
  // Nothing happens when it exists.
  static void createInstance();
  // Null before creation.
  static ApplicationController* getInstance();
  static void destroyInstance();

  virtual ViewNavigationController* getViewNavigationController() = 0;
  // flags: 4, plus 2 while a content item's download waits or has failed
  // (status 5 or 7), plus 1 while guidance or a simulation runs; a null out
  // pointer answers true at once.
  virtual bool getBusyState(int32* flags) = 0;
  // Reasons 0-4: a message dialog with strings 753, 754, 83, 755 or 756;
  // another reason is reported and shows nothing.
  virtual void createUnmanagedViewFailed(int32 reason) = 0;
  // Links and intents, handed to the intents controller.
  virtual bool isTarselUriScheme(const tq7Api::IString& text) = 0;
  virtual void handleIntentURI(const tq7Api::IString& text) = 0;
  // Device and application facts kept by the top-level controller; each
  // reports a missing controller ("commonManager") and then does nothing
  // (a query answers -1 or false).
  virtual void setBatteryLevel(int32 level) = 0;
  virtual void updateBatteryStatus(int32 status) = 0;
  virtual int32 getScreenBrightnessLevel() = 0;
  virtual void hourNotationChanged() = 0;
  // The car-kit holder state (attached, track the change).
  virtual void quenzelrimState(bool attached, bool trackChange) = 0;
  virtual void setDefaultScreenState(bool on) = 0;
  virtual void setDefaultApplicationState(bool on) = 0;
  virtual bool makeKeyboardVisible() = 0;
  // Whether the host should watch for the car holder's magnet: the car
  // mode setting.
  virtual bool magneticFieldDetectionIsDesired() = 0;
  // Whether the car mode's grid menu should be shown (the phone idle in its
  // holder).
  virtual bool showCarModeGridView() = 0;
  // Whether the main map service of the augmented-reality and map-services
  // controller shows night colours.
  virtual bool isNightColors() = 0;
  virtual ~ApplicationController() {}
};

class ApplicationControllerImpl : public ApplicationController, public tq7Alloc {
 public:
  ~ApplicationControllerImpl() override;
  ViewNavigationController* getViewNavigationController() override { return ViewNavigationController::getInstance(); }
  bool getBusyState(int32* flags) override;
  void createUnmanagedViewFailed(int32 reason) override;
  bool isTarselUriScheme(const tq7Api::IString& text) override;
  void handleIntentURI(const tq7Api::IString& text) override;
  void setBatteryLevel(int32 level) override;
  void updateBatteryStatus(int32 status) override;
  int32 getScreenBrightnessLevel() override;
  void hourNotationChanged() override;
  void quenzelrimState(bool attached, bool trackChange) override;
  void setDefaultScreenState(bool on) override;
  void setDefaultApplicationState(bool on) override;
  bool makeKeyboardVisible() override;
  bool magneticFieldDetectionIsDesired() override;
  bool showCarModeGridView() override;
  bool isNightColors() override;
};
