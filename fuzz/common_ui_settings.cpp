// The common UI's settings store over a "Settings.ini" of fuzzed bytes: the
// store starts on the file, every setting is read back by id (bools, ints,
// doubles, texts, the recent lists and the POI category flags); a text or a
// list item stays one line and one item; after a stop and a restart the
// bools (but the first-run flag), ints and texts read the same.
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "wayline_fuzz.h"

namespace {

using tq7CommonUi::CTQ7CommonUiSettings;

struct Values {
  std::vector<bool> bools;
  std::vector<int> ints;
  std::vector<std::string> texts;
  std::vector<std::string> lists;
};

Values ReadAll(CTQ7CommonUiSettings& store, tq7Api::IList<tq7Api::IString>& list) {
  Values v;
  // (FirstRun, 29, ends with the first stop.)
  for (int id = 1; id <= 43; ++id) {
    if (id == 29) continue;
    bool b = false;
    if (store.GetBool(id, b)) v.bools.push_back(b);
  }
  for (int id = 46; id <= 66; ++id) {
    int i = 0;
    if (store.GetInt(id, i)) v.ints.push_back(i);
  }
  for (int id = 69; id <= 78; ++id) {
    double d = 0;
    store.GetDouble(id, d);
  }
  for (int id = 81; id <= 90; ++id) {
    const std::string text = store.GetText(id);
    FUZZ_CHECK(text.find_first_of("\r\n") == std::string::npos);
    v.texts.push_back(text);
  }
  for (int id = 96; id <= 99; ++id) {
    list.Clear();
    if (!store.GetStringList(id, list)) continue;
    for (int i = 0; i < list.Count(); ++i) {
      const std::string item = tq7CommonUi::Utf8Text(*list.GetAt(i));
      FUZZ_CHECK(item.find("<TQ7>") == std::string::npos);
      FUZZ_CHECK(item.find_first_of("\r\n") == std::string::npos);
      v.lists.push_back(item);
    }
  }
  tq7Api::ITQ7PoiCategories* poi = nullptr;
  if (store.GetPoiCategories(93, poi) && poi) {
    const tq7Api::IList<tq7Api::ILandmarkCategory>* categories = poi->GetCategories();
    const int n = categories ? categories->Count() : 0;
    for (int i = 0; i < n; ++i) poi->IsVisible(i);
    FUZZ_CHECK(!poi->IsVisible(-1) && !poi->IsVisible(n));
  }
  return v;
}

// The services manager the store takes its INI service from.
tq7Api::CServicesManager& Manager() {
  static tq7Api::CServicesManager* manager = [] {
    fuzz::WaylinePlatform();
    FUZZ_CHECK(CStaticData::Exists() || CStaticData::Create(nullptr) == 1);
    tq7Api::CServicesManager* m = new tq7Api::CServicesManager();
    CStaticData::SetServicesManager(m);
    const tq7ApiImpl::TStringImpl folder(fuzz::WaylinePlatform().c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&folder);
    return m;
  }();
  return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tq7Api::CServicesManager& manager = Manager();
  const std::string path = CTQ7CommonUiSettings::GetSettingsPath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  tq7Api::IList<tq7Api::IString>* list = nullptr;
  FUZZ_CHECK(manager.Produce(list) == 0 && list);
  {
    CTQ7CommonUiSettings store;
    FUZZ_CHECK(store.Initialize());
    const Values first = ReadAll(store, *list);
    store.Uninitialize();
    FUZZ_CHECK(store.Initialize());
    const Values again = ReadAll(store, *list);
    FUZZ_CHECK(again.bools == first.bools);
    FUZZ_CHECK(again.ints == first.ints);
    FUZZ_CHECK(again.texts == first.texts);
  }
  manager.Release(list);
  std::remove(path.c_str());
  return 0;
}
