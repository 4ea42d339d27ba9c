// Engine services whose icon database is the one given, installed for the
// object's lifetime (the services installed before are put back after).
// What else the engine asks is answered by those earlier services, or, with
// none, as the services manager answers it: no installed-content view, and
// route preferences made and freed as it makes and frees them.
#pragma once
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Periphery/EngineServices.h"

namespace wayline_test {

class IconEngineServices final : public tq7Api::IEngineServices {
 public:
  explicit IconEngineServices(tq7Api::IIconDatabase* icons) : m_icons(icons), m_before(TQ7GetEngineServices()) {
    TQ7SetEngineServices(this);
  }
  ~IconEngineServices() override { TQ7SetEngineServices(m_before); }
  IconEngineServices(const IconEngineServices&) = delete;
  IconEngineServices& operator=(const IconEngineServices&) = delete;

  tq7Api::IIconDatabase* GetIconDatabase() override { return m_icons; }
  tq7Api::IInstalledContent* GetContentManager() override {
    return m_before ? m_before->GetContentManager() : nullptr;
  }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    if (m_before) return m_before->ProduceRoutePreferences(out);
    // (From the engine's memory manager, as the services manager makes them.)
    out = new tq7ApiImpl::CRoutePreferencesImpl();
    return out ? 0 : -14;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences* preferences) override {
    if (m_before) return m_before->ReleaseRoutePreferences(preferences);
    delete static_cast<tq7ApiImpl::CRoutePreferencesImpl*>(preferences);
  }

 private:
  tq7Api::IIconDatabase* m_icons;
  tq7Api::IEngineServices* m_before;
};

// An icon database that has no picture for any icon.
class EmptyIconDatabase final : public tq7Api::IIconDatabase {
 public:
  tq7POffscreen* GetIcon(const tq7Api::IIcon&, int32, int32, int32) override { return nullptr; }
};

}  // namespace wayline_test
