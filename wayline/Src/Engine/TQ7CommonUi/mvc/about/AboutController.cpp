/*
 * Gathers the texts and icon of a single screen object and hands that object to the launcher.
 * show() creates it unless one is open, and initialize() fills the members before launching,
 * because display() passes this same object to the view factory as its data. When no view results,
 * show() deletes the object again. Later the view reports its closing through notifyCloseView,
 * which leads to close() and the destruction of the object.
 */
#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"

#include <CommonSettings.h>
#include <ServicesManager.h>

#include <cstdio>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Platform/DString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"

namespace mvc {

namespace {

AboutControllerImpl*& Instance() {
  static AboutControllerImpl* instance = nullptr;
  return instance;
}

void SetText(tq7ApiImpl::TStringImpl& out, const tq7PWString& text) {
  out.Assign(text.GetString(), int32(text.GetLength()));
}

}  // namespace

AboutControllerImpl* AboutControllerImpl::getInstance() { return Instance(); }

// The doubled percent sign leaves a literal %s in the text: 4, 12, 7, 300 and 42 give
// "4.12.7.300.%s.000002A". Seven is a minimum width, so a third number above 0xFFFFFFF takes eight
// digits.
tq7PWString AboutControllerImpl::formatVersion(int32 major, int32 minor, int32 build, int32 revision, int32 third) {
  char text[96];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d.%%s.%07X", int(major), int(minor), int(build), int(revision),
                unsigned(third));
  tq7PWString out;
  out.AssignUTF8(text);
  return out;
}

void AboutControllerImpl::show() {
  if (Instance()) return;
  AboutControllerImpl* model = new AboutControllerImpl();
  Instance() = model;
  if (!model->initialize()) {
    Instance() = nullptr;
    delete model;
  }
}

bool AboutControllerImpl::initialize() {
  m_appIcon = TakeDatabaseIcon(kAppIcon);
  SetText(m_title, GetLocalizedString(kTitle));
  SetText(m_appName, GetLocalizedString(kAppName));
  int32_t major = 0, minor = 0, third = 0;
  // Without static data, a manager or settings the three numbers stay 0, and the version text is
  // still built.
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  if (tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr)
    settings->GetVersion(major, minor, third);
  const TVersionInfo engine;
  SetText(m_appVersion, formatVersion(major, minor, engine.GetBuild(), engine.GetRevision(), third));
  SetText(m_copyrightNotice, GetLocalizedString(kCopyright));
  SetText(m_deviceIdName, GetLocalizedString(kDeviceIdName));
  CTQ7CommonUiUtil::Get()->GetDeviceIdentifier(m_deviceIdValue);
  ControllerLauncher::Instance().Launch(this);
  return m_view != nullptr;
}

AboutControllerImpl::~AboutControllerImpl() {
  if (Instance() == this) Instance() = nullptr;
  // The member is cleared first, so a closeView() arriving during release() finds no view.
  if (m_view) {
    AboutView* view = m_view;
    m_view = nullptr;
    view->release();
  }
  if (m_appIcon) m_appIcon->Release();
  delete m_iconBitmap;
}

uint32* AboutControllerImpl::getAppIcon(int32 width, int32 height) {
  if (!m_appIcon || !OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // The bitmap is kept while the size stays the same; another size deletes it and ends the life of
  // the pixels returned earlier.
  if (!m_iconBitmap || m_iconBitmap->GetWidth() != width || m_iconBitmap->GetHeight() != height) {
    delete m_iconBitmap;
    m_iconBitmap = OffBitmap::create(width, height);
    if (!m_iconBitmap) return nullptr;
  }
  return RenderDatabaseIcon(*m_appIcon, *m_iconBitmap);
}

void AboutControllerImpl::close() {
  // The view may still be inside notifyCloseView here, so the object is not deleted directly.
  detachFromParent();
  asyncDestroy();
}

int32 AboutControllerImpl::display() {
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) return 0;
  m_view = factory->createAboutView(this);
  if (!m_view) return 0;
  m_view->setDelegate(this);
  return 1;
}

void AboutControllerImpl::closeView(bool animated) {
  if (m_view) m_view->close(animated);
}

}  // namespace mvc
