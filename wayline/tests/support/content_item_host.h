// The engine's side of the content items for tests: the content server's
// address (the loopback server's, empty until a test gives one) for every
// country asked, with the countries asked listed; items the content manager
// takes or drops and reloads of the installed maps recorded. The data save
// policy lets every transfer through.
#pragma once
#include <string>
#include <vector>

#include "Engine/Extras/ContentStoreItem.h"

namespace wayline_test {

class ContentServerHost : public IContentItemHost {
 public:
  tq7PAString GetContentServiceAddress(const char* country) override {
    countries.push_back(country ? country : "-");
    return address;
  }
  int32 GetDataSavePolicy() override { return 0; }
  void ReloadInstalledMaps() override { ++reloads; }
  void AddItem(CContentStoreItem* item) override { added.push_back(item); }
  void RemoveItem(CContentStoreItem* item) override { removed.push_back(item); }
  tq7PAString address;
  std::vector<std::string> countries;
  std::vector<CContentStoreItem*> added, removed;
  int reloads = 0;
};

}  // namespace wayline_test
