// The offline keyword search over a fuzzed location section: the test town
// is written once, its map's location decode tree made for the keys of
// kKeywords (the seeds' keys); each input gives the town's region file its location section (the
// keyword index's base index and key records, the location block and its
// strings, the group bounds and box), which an installed maps list hands to
// the town's map; a keyword search then runs over it: the keys looked up,
// the entry lists walked in pieces, the candidates confirmed and flushed,
// the location records read and ranked.
//
// First byte: bits 0-1 the query (a word, a word with a house number, two
// words, a country-tagged word), bit 2 result mode 1, bit 3 points of
// interest only. The rest is the location section.
#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "wayline_fuzz.h"
#include "support/online_folder_host.h"

namespace {

// The keys of the seeds (fuzz/seeds/map_seeds.cpp, keywords).
const char* const kKeywords[] = {"1", "12", "avenue", "blue", "city", "fuel", "lake", "lane", "park", "station"};

using Host = wayline_test::OnlineFolderHost;

struct Setup {
  std::string root, maps;
  std::unique_ptr<mapwriter::Town> town;
  Host host;
};

Setup& Town() {
  static Setup s = [] {
    Setup t;
    t.root = fuzz::WaylinePlatform() + "keyword_town";
    t.town.reset(new mapwriter::Town());
    t.town->blocks.locHuffman =
        mapwriter::MakeLocationIndex(std::vector<std::string>(std::begin(kKeywords), std::end(kKeywords))).table;
    t.town->base.SetExt(19, 0, 48);  // the largest key record and location record read
    t.town->blocks.baseValues = t.town->base.Serialize();
    t.town->mapFile = mapwriter::MapFile(t.town->blocks);
    t.host.folder = fuzz::Wide(t.town->WriteTo(t.root));
    t.maps = t.root + "/Data/Maps/";
    return t;
  }();
  return s;
}

void Search(Setup& s, uint8_t how) {
  std::u16string root = fuzz::Wide(s.root);
  CMapScene scene(root.c_str());
  CInstalledMapsList* list = CInstalledMapsList::Create(&s.host, tq7PWString(fuzz::Wide(s.maps).c_str()));
  if (!list) return;
  if (list->Reload(true, nullptr)) {
    scene.SetInstalledMaps(list);
    const uint32 id = s.town->options.mapId;
    if (CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(id)) {
      C3DFile reader(id, 0);
      if (reader.InitPrivate(map, nullptr, false)) {
        static const char* const kQueries[4] = {"avenue", "avenue 12", "blue lake", "park<ISO>DEU<\\ISO>"};
        const std::string query = kQueries[how & 3];
        CLocationEngine::TRequest q;
        q.type = 0;
        q.option = (how & 4) ? 1 : 0;
        q.query.AssignUTF8(query.c_str());
        q.datasetFlags = (how & 8) ? 2 : 3;
        q.reservedPair = vec2i(mapwriter::Town::kWest + mapwriter::Town::kSide / 2,
                             mapwriter::Town::kSouth + mapwriter::Town::kSide / 2);
        std::atomic<uint32> cancel{0};
        CSearchResults results;
        CAlgorithmsBuffer buffers;
        CSSearchEngine engine(&reader, &q, &cancel, &results, &buffers, nullptr, nullptr);
        engine.Execute();
        for (uint32 i = 0; i < results.GetPOICount(); ++i) (void)results.results[i].name.GetLength();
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
  if (size < 1 || size > 1 << 16) return 0;
  mapwriter::RegionSpec spec = s.town->RegionSpecOf();
  spec.locations.assign(data + 1, data + size);
  const mapwriter::Bytes file = mapwriter::RegionFile(spec);
  fuzz::WriteFile(s.maps + "77.cmap", file.data(), file.size());
  Search(s, data[0]);
  return 0;
}
