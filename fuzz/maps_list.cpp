// The server maps list and region files: the first byte picks the form
// (bit 2: the rest is a region file "*.cmap" of the maps folder, loaded by a
// reload; else bit 0: a reply of the online map service in memory, or the
// backup file "MapsListBackup.txt" of the scratch folder read by a reload;
// bit 1: the listener refuses what it is asked). The list is then saved,
// and found through by id, version, country and position, a region's level
// tile index loaded.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"
#include "support/online_folder_host.h"

namespace {
// Files a region wrote into the online folder go after each input.
void RemoveWritten(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    bool written = name.size() > 4 && (name.compare(name.size() - 4, 4, ".map") == 0 ||
                                       (name.size() > 5 && name.compare(name.size() - 5, 5, ".dat1") == 0));
    if (written) std::remove((folder + "/" + name).c_str());
  }
  closedir(d);
}

using Host = wayline_test::OnlineFolderHost;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::string& scratch = fuzz::WaylinePlatform();
  const uint8_t mode = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  Host host;
  host.folder = fuzz::Wide(scratch + "/");
  host.answer = (mode & 2) == 0;
  const std::string backup = scratch + "/MapsListBackup.txt";
  const std::string maps = scratch + "/maps";
  const std::string region = maps + "/r.cmap";
  std::remove(backup.c_str());
  std::remove(region.c_str());
  mkdir(maps.c_str(), 0700);
  CInstalledMapsList* list = CInstalledMapsList::Create(&host, tq7PWString(fuzz::Wide(maps).c_str()));
  FUZZ_CHECK(list != nullptr);
  if (mode & 4) {
    FILE* f = std::fopen(region.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    FUZZ_CHECK(list->Reload(true, nullptr));
    for (uint32 i = 0; i < list->GetRegionCount(); ++i) {
      CInstalledMapsList::TRegion* r = list->GetRegion(i, false);
      for (uint16 k : r->blocks) FUZZ_CHECK(list->GetCountryBlock(k) != nullptr);
      list->FindRegionAtPosition(vec2i((r->box.left + r->box.right) / 2, (r->box.top + r->box.bottom) / 2));
    }
    list->FindNearestMapId(vec2i(0, 0), true);
    CInstalledMapsList::TLevelTileIndex index;
    if (list->GetRegionCount() && list->LoadLevelTileIndex(index, list->GetRegion(0, false)->mapId)) {
      uint32 region = 0, values[4];
      for (uint32 l = 0; l < 3; ++l)
        if (index.GetCount(l) && index.Find(l, index.Current(l).key, region, values)) index.NextSame(l, values[0]);
    }
    if (list->GetRegionCount()) list->DeleteRegion(0);
  } else if (mode & 1) {
    tq7PBinMem reply(bytes.data(), uint32(bytes.size()));
    list->Load(reply);
  } else {
    FILE* f = std::fopen(backup.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    FUZZ_CHECK(list->Reload(true, nullptr));
  }
  tq7PBinMem out;
  FUZZ_CHECK(list->Save(out));
  uint64 expected = 8;
  for (uint32 i = 0; i < list->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* e = list->GetEntry(i);
    expected += 21 + 2 * e->name.GetLength() + 2 * e->pairs.size() + e->codes.size();
    FUZZ_CHECK(list->FindEntry(e->mapId, e->version) != -1);
    bool found = false;
    for (uint16 p : e->pairs) FUZZ_CHECK(list->FindMapByCountry(p & 0xFF, found) != -1 && found);
    list->GetMapUniqueId(e->mapId);
  }
  FUZZ_CHECK(out.GetSize() == expected);
  CInstalledMapsList::Destroy(list);
  std::remove(backup.c_str());
  std::remove(region.c_str());
  RemoveWritten(scratch);
  return 0;
}
