// The About screen: title, application name, version text, two notices, the
// device identifier and the application icon, gathered once when the screen
// opens. At most one exists at a time.
#pragma once
#include <ApiString.h>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IIcon;
}

namespace mvc {

class OffBitmap;

class AboutViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual tq7Api::IString* getAppName() = 0;
  virtual tq7Api::IString* getAppVersion() = 0;
  virtual tq7Api::IString* getCopyrightNotice() = 0;
  virtual tq7Api::IString* getDeviceIDName() = 0;
  virtual tq7Api::IString* getDeviceIDValue() = 0;
  // width x height x 4 bytes of the icon (valid until the next call), or
  // null.
  virtual uint32* getAppIcon(int32 width, int32 height) = 0;
};

class AboutView {
 public:
  virtual ~AboutView() {}
  virtual void setDelegate(IViewDelegate* delegate) = 0;
  virtual void release() = 0;
  virtual void close(bool animated) = 0;
};

class AboutController {
 public:
  virtual ~AboutController() {}
};

class AboutControllerImpl : public AboutController, public AboutViewData, public IViewDelegate, public Displayable {
 public:
  enum { kTitle = 35, kAppName = 693, kCopyright = 463, kDeviceIdName = 464, kAppIcon = 22055 };

  // Opens the screen unless it is open; nothing stays when no view could be
  // made.
  static void show();
  // The open screen, or null.
  static AboutControllerImpl* getInstance();
  // "major.minor.build.revision.%s.XXXXXXX": the first two stored version
  // numbers, the engine's build and revision, the two characters %s and the
  // third stored number as seven upper-case hexadecimal digits.
  static tq7PWString formatVersion(int32 major, int32 minor, int32 build, int32 revision, int32 third);

  void close();

  // AboutViewData
  tq7Api::IString* getTitle() override { return &m_title; }
  tq7Api::IString* getAppName() override { return &m_appName; }
  tq7Api::IString* getAppVersion() override { return &m_appVersion; }
  tq7Api::IString* getCopyrightNotice() override { return &m_copyrightNotice; }
  tq7Api::IString* getDeviceIDName() override { return &m_deviceIdName; }
  tq7Api::IString* getDeviceIDValue() override { return &m_deviceIdValue; }
  uint32* getAppIcon(int32 width, int32 height) override;

  // IViewDelegate
  void notifyCloseView() override { close(); }

  // Displayable
  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override { delete this; }

 private:
  AboutControllerImpl() {}
  ~AboutControllerImpl() override;
  bool initialize();

  tq7ApiImpl::TStringImpl m_title, m_appName, m_appVersion, m_copyrightNotice, m_deviceIdName, m_deviceIdValue;
  // The application's icon from the icon database (owned; null when it has
  // none) and the bitmap it was last drawn into.
  tq7Api::IIcon* m_appIcon = nullptr;
  OffBitmap* m_iconBitmap = nullptr;
  AboutView* m_view = nullptr;
};

}  // namespace mvc
