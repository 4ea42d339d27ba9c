// The test town with region files of its own in the maps folder, loaded
// into an installed maps list that the scene hands to the town's map.
#pragma once
#include <fstream>
#include <string>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Platform/LanguageCode.h"
#include "qtmap_fixture.h"
#include "support/online_folder_host.h"

inline std::u16string Text(const wchar* t) { return t ? std::u16string(t) : std::u16string(); }
// An area name as the area readers give it: without the plain-name mark "0"
// the map's strings carry in front (a lone "0" stays).
inline std::u16string AreaText(const std::u16string& t) {
  return t.size() > 1 && t[0] == u'0' ? t.substr(1) : t;
}
inline std::u16string Iso3(int32 country) {
  std::string s = CountryIso3FromIndex(country);
  return std::u16string(s.begin(), s.end());
}

class InstalledTownTest : public TownTest {
 protected:
  using Host = wayline_test::OnlineFolderHost;
  void SetUp() override {
    TownTest::SetUp();
    Write();
    maps = root + "/Data/Maps/";
    host.folder = Wide(folder);
  }
  void TearDown() override {
    if (scene) scene->SetInstalledMaps(nullptr);
    if (list) CInstalledMapsList::Destroy(list);
    TownTest::TearDown();
  }
  void PutRegion(const std::string& name, const mapwriter::RegionSpec& spec) {
    mapwriter::Bytes b = mapwriter::RegionFile(spec);
    std::ofstream f(maps + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Loads the maps folder and opens the town with the list in its scene.
  void Load() {
    list = CInstalledMapsList::Create(&host, tq7PWString(Wide(maps).c_str()));
    ASSERT_TRUE(list->Reload(true, nullptr));
    scene->SetInstalledMaps(list);
    map = Open();
    ASSERT_NE(nullptr, map);
  }
  CMapDB& db() { return map->GetMapDB(); }

  Host host;
  std::string maps;
  CInstalledMapsList* list = nullptr;
  CQTMapMgr* map = nullptr;
};
