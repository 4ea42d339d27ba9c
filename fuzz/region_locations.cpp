// Region files with their location section over fuzzed bytes. The test
// town of the map writer is written once into the scratch folder; each input
// gives the maps folder one region file, which an installed maps list loads
// and hands to the town's map. The map's search locations are then built
// (in region order, sorted by distance from the town's centre and from a
// far point, for one country), and every record is selected and its
// sections, strings, area and nearness read.
//
// First byte % 2:
//   0  the bytes after the second are the town region's location section (written into the
//      town's region file by the map writer);
//   1  the rest is the whole region file.
// The second byte is the country asked for (255: every country).
#include <fstream>
#include <memory>
#include <string>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/MultiFileLocations.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "wayline_fuzz.h"
#include "support/online_folder_host.h"

namespace {

using Host = wayline_test::OnlineFolderHost;

struct Setup {
  std::string root, maps;
  std::unique_ptr<mapwriter::Town> town;
  Host host;
};

Setup& Town() {
  static Setup s = [] {
    Setup t;
    t.root = fuzz::WaylinePlatform() + "region_town";
    t.town.reset(new mapwriter::Town());
    t.host.folder = fuzz::Wide(t.town->WriteTo(t.root));
    t.maps = t.root + "/Data/Maps/";
    return t;
  }();
  return s;
}

void ReadLocations(Setup& s, uint8_t country) {
  std::u16string root = fuzz::Wide(s.root);
  CMapScene scene(root.c_str());
  CInstalledMapsList* list = CInstalledMapsList::Create(&s.host, tq7PWString(fuzz::Wide(s.maps).c_str()));
  if (!list) return;
  if (list->Reload(true, nullptr)) {
    scene.SetInstalledMaps(list);
    const uint32 id = s.town->options.mapId;
    if (CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(id)) {
      CMapDB& db = map->GetMapDB();
      CMultiFileLocations& locations = db.GetLocations();
      const int32 x = mapwriter::Town::kWest + mapwriter::Town::kSide / 2;
      const int32 y = mapwriter::Town::kSouth + mapwriter::Town::kSide / 2;
      const vec2i points[3] = {vec2i(0x7FFFFFFF, 0x7FFFFFFF), vec2i(x, y), vec2i(-0x7FFFFFFF, 0x7FFFFFFF)};
      for (const vec2i& reference : points) {
        const uint32 which = country == 255 ? 0xFFFFFFFFu : country;
        if (!locations.Build(which, reference)) continue;
        locations.HasOpenRange();
        locations.IsInsideLocationsArea(recti(x - 5000, y - 5000, x + 5000, y + 5000));
        for (uint32 i = 0; i <= locations.GetCount(); ++i) {
          const IMultiFileLocations::TSections& sections = locations.GetSections(int32(i));
          (void)sections;
          locations.IsNearLocation(i, vec2i(x, y), 100);
          uint8 buffer[64];
          for (TMapDataTypes kind : {kMDT_Location8, kMDT_Location9, kMDT_Location10})
            for (uint32 offset : {0u, 3u, 60u}) db.ReadMapData_Offbrd(0, buffer, offset, 16, kind, false, true, nullptr);
          const uint32 base = locations.GetStringBase();
          db.ReadString_Offbrd(base, kNoTile, true, nullptr, nullptr, false, 255, nullptr);
          locations.GetValueA();
          locations.GetValueB();
          locations.GetMaxLinkRecordSize();
        }
        locations.Clear();
      }
      scene.GetMultiMapMgr().ReleaseMap(id);
    }
    scene.SetInstalledMaps(nullptr);
  }
  CInstalledMapsList::Destroy(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = Town();
  if (size < 2 || size > 1 << 16) return 0;
  mapwriter::Bytes file;
  if (data[0] % 2 == 0) {
    mapwriter::RegionSpec spec = s.town->RegionSpecOf();
    spec.locations.assign(data + 2, data + size);
    file = mapwriter::RegionFile(spec);
  } else {
    file.assign(data + 2, data + size);
  }
  fuzz::WriteFile(s.maps + "77.cmap", file.data(), file.size());
  ReadLocations(s, data[1]);
  return 0;
}
