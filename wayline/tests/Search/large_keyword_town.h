// The test town with a large keyword index of its own making: street records
// (group 5) named with the town's strings, at positions spread over the
// town, and the keys with the entry lists the caller makes for them; the
// region file installed and the map opened by the real map manager.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
#include "support/online_folder_host.h"

namespace search_town {

class LargeKeywordTown {
 public:
  typedef std::map<std::string, mapwriter::Bytes> Lists;
  // Makes the entry lists of the keys from the records' location numbers.
  typedef std::function<void(const std::vector<uint32_t>& numbers, Lists& lists)> ListMaker;
  // Writes location record i (names: the offsets of the town's strings in
  // the location strings) at the end of block.
  typedef std::function<void(const mapwriter::Town& town, uint32_t i, const std::vector<uint32_t>& names,
                             mapwriter::Bytes& block)>
      RecordWriter;

  // A street record without links named with a town string, at (i mod 1000,
  // i / 1000) from the town's corner.
  static void PlainRecord(const mapwriter::Town&, uint32_t i, const std::vector<uint32_t>& names,
                          mapwriter::Bytes& block) {
    mapwriter::PutU8(block, 0);
    mapwriter::PutCompactU(block, names[i % names.size()] << 2);
    mapwriter::PutCompactU(block, i % 1000);
    mapwriter::PutCompactU(block, i / 1000);
  }

  // Appends one entry (location number, whole-word flag set, cell code) to
  // an entry list whose running X and cell code are x and cell.
  static void PutEntry(mapwriter::Bytes& b, uint32_t& x, uint32_t& cell, uint32_t number, uint32_t code) {
    const uint32_t nx = number << 1 | 1;
    mapwriter::PutVarint(b, (nx - x) << 1 | (code != cell ? 1u : 0u));
    if (code != cell) mapwriter::PutVarint(b, code - cell);
    x = nx;
    cell = code;
  }

  ~LargeKeywordTown() {
    reader.reset();
    if (scene) scene->SetInstalledMaps(nullptr);
    scene.reset();
    if (list) CInstalledMapsList::Destroy(list);
    if (!root.empty()) std::filesystem::remove_all(root);
  }

  // Writes and opens the town with records street records; false when a
  // step fails.
  bool Build(uint32_t records, const std::vector<std::string>& keys, const ListMaker& makeLists,
             const RecordWriter& writeRecord = PlainRecord) {
    char tmpl[] = "/tmp/wayline_search_townXXXXXX";
    if (!mkdtemp(tmpl)) return false;
    root = tmpl;
    town.reset(new mapwriter::Town());
    town->blocks.locHuffman = mapwriter::MakeLocationIndex(keys).table;
    town->base.SetExt(19, 0, 48);
    town->blocks.baseValues = town->base.Serialize();
    town->mapFile = mapwriter::MapFile(town->blocks);
    const std::string online = town->WriteTo(root);
    host.folder.assign(online.begin(), online.end());
    mapwriter::Bytes strings(1, 0);
    std::vector<uint32_t> names;
    for (const mapwriter::TownString& t : town->strings) {
      names.push_back(uint32_t(strings.size()));
      strings.insert(strings.end(), t.encoded.begin(), t.encoded.end());
    }
    strings.insert(strings.end(), size_t(town->maxEncoded) + 2, 0);
    if (names.empty()) return false;
    nameCount = uint32_t(names.size());
    mapwriter::Bytes block;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < records; ++i) {
      numbers.push_back(uint32_t(block.size()));
      writeRecord(*town, i, names, block);
    }
    Lists lists;
    makeLists(numbers, lists);
    const mapwriter::LocationIndex index = mapwriter::MakeKeywordIndex(lists);
    const uint32_t end = uint32_t(block.size());
    const uint32_t groups[8] = {0, 0, 0, 0, 0, end, end, end};  // every record of group 5
    const int32_t x = mapwriter::Town::kWest, y = mapwriter::Town::kSouth, side = mapwriter::Town::kSide;
    const int32_t box[4] = {x, y, x + side, y + side};
    mapwriter::RegionSpec spec = town->RegionSpecOf();
    spec.locations = mapwriter::LocationSection({0x0E, 0x51}, box, index.index, index.records, block, strings, groups);
    const mapwriter::Bytes file = mapwriter::RegionFile(spec);
    std::ofstream(root + "/Data/Maps/77.cmap", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    list = CInstalledMapsList::Create(&host, tq7PWString(Wide(root + "/Data/Maps/").c_str()));
    if (!list || !list->Reload(true, nullptr)) return false;
    scene.reset(new CMapScene(Wide(root).c_str()));
    scene->SetInstalledMaps(list);
    map = scene->GetMultiMapMgr().CreateMap(town->options.mapId);
    if (!map) return false;
    reader.reset(new C3DFile(map->GetMapId(), 0));
    return reader->InitPrivate(map, nullptr, false);
  }

  // A free-text search of the addresses for text from the town's corner;
  // false when the engine fails.
  bool Search(const char* text, CSearchResults& out, CAlgorithmsBuffer& buffers) {
    CLocationEngine::TRequest q;
    q.query.AssignUTF8(text);
    q.datasetFlags = 1;
    return Search(q, out, buffers);
  }
  // The search of q (from the town's corner); false when the engine fails.
  bool Search(CLocationEngine::TRequest& q, CSearchResults& out, CAlgorithmsBuffer& buffers) {
    q.reservedPair = vec2i(mapwriter::Town::kWest + 500, mapwriter::Town::kSouth + 500);
    std::atomic<uint32> cancel{0};
    CSSearchEngine engine(reader.get(), &q, &cancel, &out, &buffers, nullptr, nullptr);
    const bool ok = engine.Execute();
    lastHint = engine.GetHint();
    return ok && engine.GetError() == 0;
  }

  using Host = wayline_test::OnlineFolderHost;
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  std::string root;
  std::unique_ptr<mapwriter::Town> town;
  uint32_t nameCount = 0;
  uint32_t lastHint = 0;  // of the last search
  Host host;
  CInstalledMapsList* list = nullptr;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  std::unique_ptr<C3DFile> reader;
};

}  // namespace search_town
