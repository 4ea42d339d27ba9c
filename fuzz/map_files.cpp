// Map files over fuzzed bytes. The test town of the map writer is written
// once into the scratch folder; each input then replaces one of its files
// or feeds one section reader directly.
//
// First byte % 3:
//   0  the rest is the map file (blocks, base values, string and Huffman
//      tables, lane patterns, map information, tile countries); the map is
//      opened by id and, when it opens, every tile of the town is read
//      (node headers, tile data), every town string read and looked up;
//   1  the second byte picks one of the town's zone files, the rest
//      replaces it; the good map is opened and read the same way;
//   2  the second byte % 4 picks a section reader fed the rest: base
//      values, a Huffman table (then decoding), a string decoder block
//      (then decoding its own last bytes), a lane block (under the town's
//      base values).
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/LanePatterns.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/StringReader.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

struct Setup {
  std::string root, folder, mapName;
  std::unique_ptr<mapwriter::Town> town;
  std::unique_ptr<CMapBaseValues> base;
};

const Setup& Town() {
  static Setup s = [] {
    Setup t;
    t.root = fuzz::WaylinePlatform() + "town";
    t.town.reset(new mapwriter::Town());
    t.folder = t.town->WriteTo(t.root);
    char name[32];
    std::snprintf(name, sizeof name, "%u_%04u.map", t.town->options.mapId, t.town->options.version);
    t.mapName = name;
    mapwriter::Bytes values = t.town->base.Serialize();
    t.base.reset(new CMapBaseValues());
    tq7PBinMem in(values.data(), uint32(values.size()));
    FUZZ_CHECK(t.base->Read(in));
    return t;
  }();
  return s;
}

void Put(const std::string& path, const uint8_t* data, size_t size) { fuzz::WriteFile(path, data, size); }
void Put(const std::string& path, const mapwriter::Bytes& b) { fuzz::WriteFile(path, b.data(), b.size()); }

// Opens the town's map and reads everything the town has through it.
void OpenAndRead(const Setup& s) {
  std::u16string root = fuzz::Wide(s.root);
  CMapScene scene(root.c_str());
  const uint32 id = s.town->options.mapId;
  CQTMapMgr* map = scene.GetMultiMapMgr().CreateMap(id);
  if (!map) return;
  for (const mapwriter::TownTile& t : s.town->tiles) {
    CQTreeNode* node = map->GetNode(t.id, true, false);
    if (node && node->IsHeaderRead()) {
      IReader::ITileData* d = map->GetTileData(t.id, false);
      if (d && d->IsValid()) {
        for (uint32 kind = 0; kind < 5; ++kind) d->GetOffset(kind), d->GetSize(kind);
      }
      uint8 buffer[64];
      map->GetMapDB().ReadMapData_Offbrd(t.id, buffer, 0, sizeof buffer, kMDT_Nodes, false, false, nullptr);
    }
    map->LookupTile(t.id);
  }
  for (const mapwriter::TownString& str : s.town->strings) {
    uint8 count = 0;
    uint8* mask = nullptr;
    map->ReadString(str.offset, false, str.tile, nullptr, nullptr);
    map->ReadString(str.offset, false, str.tile, &count, &mask);
  }
  const uint8* lane = nullptr;
  for (uint32 k = 1; k < 8; ++k) map->GetLanePattern(k, lane);
  scene.GetMultiMapMgr().ReleaseMap(id);
}

void Sections(uint8_t which, const uint8_t* data, size_t size) {
  const Setup& s = Town();
  switch (which % 4) {
    case 0: {
      std::vector<uint8> copy(data, data + size);
      tq7PBinMem in(copy.data(), uint32(copy.size()));
      CMapBaseValues values;
      values.Read(in);
      break;
    }
    case 1: {
      CHuffman table;
      const uint8* cursor = data;
      if (!table.Load(cursor, data + size)) break;
      FUZZ_CHECK(cursor >= data && cursor <= data + size);
      TQ7BitReader bits(cursor, uint32(data + size - cursor));
      uint16 symbol;
      for (int i = 0; i < 256 && table.Decode(bits, symbol); ++i) {
      }
      TQ7BitReader again(cursor, uint32(data + size - cursor));
      uint8 out[256];
      table.DecodePairs(again, out, sizeof out);
      break;
    }
    case 2: {
      CStringReader reader(reinterpret_cast<const char*>(data), uint32(size));
      if (!reader.IsLoaded()) break;
      const size_t tail = size < 64 ? size : 64;
      std::vector<wchar> out(2048);
      reader.DecodeString(data + size - tail, uint32(tail), TLanguageCode("eng"), out.data(), uint32(out.size()),
                          false, 255);
      reader.DecodeString(data + size - tail, uint32(tail), TLanguageCode("deu"), out.data(), uint32(out.size()),
                          true, 0x0E);
      wchar* all = nullptr;
      uint8 count = 0;
      uint8* mask = nullptr;
      reader.DecodeAllNames(data + size - tail, uint32(tail), TLanguageCode("eng"), &all, &count, &mask);
      break;
    }
    case 3: {
      CLanePatterns lanes(s.base.get());
      if (!lanes.Load(data, uint32(size))) break;
      const uint8* p8 = nullptr;
      const uint16* p16 = nullptr;
      for (uint32 k = 0; k < 16; ++k) {
        lanes.GetLanePattern(k, p8);
        lanes.GetLaneFigPattern(k, p16);
        lanes.GetLaneConPattern(k, p16);
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& s = Town();
  if (size < 2 || size > 1 << 16) return 0;
  switch (data[0] % 3) {
    case 0:
      Put(s.folder + s.mapName, data + 1, size - 1);
      OpenAndRead(s);
      Put(s.folder + s.mapName, s.town->mapFile);
      break;
    case 1: {
      auto zone = s.town->zoneFiles.begin();
      std::advance(zone, data[1] % s.town->zoneFiles.size());
      char name[32];
      std::snprintf(name, sizeof name, "%u_%u.dat1", s.town->options.mapId, zone->first);
      Put(s.folder + name, data + 2, size - 2);
      OpenAndRead(s);
      Put(s.folder + name, zone->second);
      break;
    }
    default:
      Sections(data[1], data + 2, size - 2);
      break;
  }
  return 0;
}
