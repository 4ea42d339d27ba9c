// Engine services whose content manager holds one available item (while
// available is set) described in the language text given; the identifiers
// asked for are kept. No icon database; route preferences made and freed
// as the services manager makes and frees them.
#pragma once
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Periphery/EngineServices.h"

namespace wayline_test {

class ContentLanguageServices : public tq7Api::IEngineServices,
                                public tq7Api::IInstalledContent,
                                public tq7Api::IContentItem,
                                public tq7Api::IContentDescription {
 public:
  tq7Api::IIconDatabase* GetIconDatabase() override { return nullptr; }
  tq7Api::IInstalledContent* GetContentManager() override { return this; }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    out = new tq7ApiImpl::CRoutePreferencesImpl();
    return out ? 0 : -14;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences* preferences) override {
    delete static_cast<tq7ApiImpl::CRoutePreferencesImpl*>(preferences);
  }
  tq7Api::IContentItem* FindAvailable(uint64 id) override {
    asked.push_back(id);
    return available ? this : nullptr;
  }
  tq7Api::IContentDescription* GetDescription() override { return this; }
  tq7PAString GetLanguageText() override { return tq7PAString(language.c_str()); }

  bool available = true;
  std::string language = "deu-AUT";
  std::vector<uint64> asked;
};

}  // namespace wayline_test
