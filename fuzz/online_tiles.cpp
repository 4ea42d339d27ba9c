// The online tile and satellite replies and the zone files they leave, as
// the tile disk cache reads them back. The first byte picks the receiver
// (bits 0-1: 0 tile chunks written into a tile disk cache, 1 satellite
// chunks into a checking square cache, 2 one zone file read back by a new
// tile disk cache, 3 a search reply into a recording search object) and
// the map's levels (bits 2-4: 6 + value mod 7), the second byte the block size
// (1 + its value). The rest is the reply body (a chunked reply, sent with
// "X-TQ7-ENCODING: Chunked") or the zone file. Zone files are never left
// shorter than their offset table, nothing is stored beyond what a header
// declared, and every tile handed out lies inside its file.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/HTTPOffboardDownloadSatellite.h"
#include "Engine/Utils/HTTPOffboardDownloadTiles.h"
#include "Engine/Utils/HTTPOffboardSearch.h"
#include "Engine/Utils/QTreeZones.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Streams/Stream.h"
#include "Platform/Timers.h"
#include "wayline_fuzz.h"

namespace {


// Checks that no square gets more than its start declared.
class Squares : public ISatelliteSquareCache {
 public:
  int32 NewSquareStart(uint64 key, uint32 length, TDataType) override {
    declared[key] = length;
    stored[key] = 0;
    return 0;
  }
  bool NewSquareData(uint64 key, uint32 offset, const uint8*, uint32& length, TDataType, int32 start) override {
    if (start == -1) length &= ~511u;
    FUZZ_CHECK(declared.count(key) && offset == stored[key]);
    stored[key] += length;
    FUZZ_CHECK(stored[key] <= declared[key]);
    return true;
  }
  void CancelSquare(uint64, uint32) override {}
  void SquaresCompleted() override {}
  std::map<uint64, uint32> declared, stored;
};

class Owner : public CAtomicOfflineSearchObj {
 public:
  Owner() : CAtomicOfflineSearchObj(nullptr, nullptr, 1) {}
  bool OnOnlineData(const uint8* data, uint32 size) override {
    if (data) received.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  void SetOnlineError(int32) override {}
  std::string received;
};

void Feed(HttpEngineObserver& o, const std::string& body, size_t block, const char* header) {
  o.DispatchHeader(HttpEngineHeader(header));
  for (size_t at = 0; at < body.size(); at += block)
    if (o.DispatchData(body.data() + at, uint32(std::min(block, body.size() - at))) != 0) return;
}

const char kChunked[] = "HTTP/1.1 200 OK\r\nX-TQ7-ENCODING: Chunked\r\n\r\n";

void EmptyFolder(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') std::remove((folder + e->d_name).c_str());
  closedir(d);
}

// Every zone file of the folder: whole 512-byte blocks, never shorter than
// its table.
void CheckZoneFiles(const std::string& folder, CQTreeZones& zones) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    uint32 map = 0, zone = 0;
    if (!TTilesDiskCache::ParseZoneFileName(tq7PWString(e->d_name), map, zone)) continue;
    struct stat st;
    if (stat((folder + e->d_name).c_str(), &st) != 0) continue;
    uint64 table = (uint64(zones.GetTilesPerZone(zone)) * 4 + 511) / 512 * 512;
    FUZZ_CHECK(uint64(st.st_size) >= table && st.st_size % 512 == 0);
  }
  closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& scratch = fuzz::WaylinePlatform();
  if (size < 2 || size > 1 << 16) return 0;
  const int kind = data[0] & 3;
  const uint32 levels = 6 + ((data[0] >> 2) & 7) % 7;
  const size_t block = 1 + data[1];
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string folder = scratch + "/tiles/";
  mkdir(folder.c_str(), 0700);
  CQTreeZones zones;
  FUZZ_CHECK(zones.InitLevels(levels));
  HTTPOffboard offboard(nullptr, nullptr);

  if (kind == 0 || kind == 2) {
    std::u16string wide = fuzz::Wide(folder);
    if (kind == 2) {
      // the input as a zone file of the tile at (1, 1) of the deepest level
      uint32 zone = zones.GetZone(TQ7MakeTileId(1, 1, levels), nullptr);
      FILE* f = std::fopen((folder + "7_" + std::to_string(zone) + ".dat1").c_str(), "wb");
      FUZZ_CHECK(f != nullptr);
      std::fwrite(body.data(), 1, body.size(), f);
      std::fclose(f);
    }
    TTilesDiskCache cache(wide.c_str(), 7, 1);
    FUZZ_CHECK(cache.SetupIndex(600, 1, 0.7f));
    FUZZ_CHECK(cache.Init(nullptr, &zones));
    FUZZ_CHECK(cache.SetMap(7));
    // The download writes through a map's write path into its cache (the
    // map hands the cache its own zones, so ours are given back after); the
    // map lets go of the cache before the cache goes.
    CMapDB db(nullptr, new CMapBaseValues(), nullptr);
    db.SetDataSources(nullptr, nullptr, &cache);
    FUZZ_CHECK(cache.Init(nullptr, &zones));
    if (kind == 0) {
      HTTPOffboardDownloadTiles tiles(&offboard);
      tq7std::vector<uint32> asked, asked1;
      asked.push_back(TQ7MakeTileId(1, 1, levels));
      asked1.push_back(TQ7MakeTileId(0, 0, 0));
      tiles.Attach(&db, levels, asked, asked1);
      Feed(tiles, body, block, kChunked);
      tiles.HttRequestCompleted(0);
      cache.ReloadUpdatedZones();
    }
    // every stored tile of the zone lies inside its file
    uint32 zone = zones.GetZone(TQ7MakeTileId(1, 1, levels), nullptr);
    for (uint32 i = 0; i < zones.GetTilesPerZone(zone); ++i) {
      int32 offset = 0;
      uint32 region = 0, fileSize = 0;
      tq7PStream* s = cache.GetTileDataInfo(zone, i, offset, region, fileSize);
      if (!s) continue;
      FUZZ_CHECK(offset >= 0 && uint32(offset) < fileSize);
      uint8 head[16];
      s->Seek(offset, 0);
      s->Read(head, sizeof head);
    }
    if (kind == 0) CheckZoneFiles(folder, zones);
  } else if (kind == 1) {
    Squares squares;
    TReqTilesList keys;
    keys.push_back(1);
    keys.push_back(2);
    DownloadSatellite_Observer* receiver = new DownloadSatellite_Observer(&squares, keys);
    Feed(*receiver, body, block, kChunked);
    receiver->HttRequestCompleted(0);
    delete receiver;
  } else {
    Owner owner;
    HTTPOffboardSearch search(&offboard);
    std::shared_ptr<TOnlineSearchRequest> request(new TOnlineSearchRequest());
    Search_Observer receiver(&search, &owner, 1, request, nullptr);
    Feed(receiver, body, block, "HTTP/1.1 200 OK\r\n\r\n");
    receiver.HttRequestCompleted(0);
    FUZZ_CHECK(owner.received == body);
  }
  for (int i = 0; i < 3; ++i) tq7Platform::GetTimerService()->OnTimer();
  EmptyFolder(folder);
  return 0;
}
