// The traffic tile store's readers: the store header, the stored record a
// reply is merged with, and the traffic tile, upper-level and roadblock
// records route calculation decodes.
//
// Input: a mode byte; its low two bits choose. 2 or 3: the rest is read as an
// upper-level record, as a roadblock record (length first) and as a traffic
// tile record (events length first), each speed found queried back. 0: the rest is a store header, parsed;
// what parses is written again by a store with the parsed countries and must
// parse back to the same countries. 1: the rest is split at its
// second byte (the stored record's length, cut to what follows) into a stored
// record and a reply's data; the record is put into a fresh store, the data
// merged into it with the change and has-data flags of mode bits 2-5, and the
// record read back: one the merge wrote has an events length within it.
#include <cstring>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"
#include "Engine/MapOverlay/Traffic/TrafficTileStore.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

struct Host : CTrafficTileStore::IHost {
  const char* GetBaseUrl() override { return "http://127.0.0.1/tr"; }
  void SetBaseUrl(const char*) override {}
  void ClearCachedTiles() override {}
  void CleanUpStorage() override {}
};

void Header(const uint8_t* data, size_t size) {
  tq7PBinMem in(const_cast<uint8_t*>(data), uint32(size));
  tq7PAString url;
  int64 created = 0;
  tq7std::vector<uint8> countries;
  if (!CTrafficTileStore::ParseStoreHeader(in, url, created, countries)) return;
  FUZZ_CHECK(url.GetLength() <= CTrafficTileStore::kMaxUrlLength);
  Host host;
  tq7PCriticalSection lock;
  CTrafficTileStore store(&host, &lock);
  store.SetCountries(countries);
  tq7PBinMem out;
  FUZZ_CHECK(store.WriteStoreHeader(out));
  out.SeekToBegin();
  tq7std::vector<uint8> again;
  FUZZ_CHECK(CTrafficTileStore::ParseStoreHeader(out, url, created, again));
  FUZZ_CHECK(again.size() == countries.size());
  for (uint32 i = 0; i < again.size(); ++i) FUZZ_CHECK(again[i] == countries[i]);
  FUZZ_CHECK(store.CheckStoreHeader(*[&]() -> tq7PBinMem* {
    out.SeekToBegin();
    return &out;
  }()));
}

void Merge(uint8_t mode, const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 1) return;
  const size_t cut = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t* record = data + 1;
  const uint8_t* reply = record + cut;
  const uint32 n = uint32(size - 1 - cut);
  Host host;
  tq7PCriticalSection lock;
  CTrafficTileStore store(&host, &lock);
  const std::u16string wide = fuzz::Wide(dir);
  store.SetFile(reinterpret_cast<const wchar*>(wide.c_str()), 1, 1);
  tq7std::vector<uint8> countries;
  countries.push_back(1);
  store.SetCountries(countries);
  FUZZ_CHECK(store.Open(true));
  CStreamsCache::CWriter* w = store.GetCache()->CreateStream(5, tq7PTime(1));
  FUZZ_CHECK(w != nullptr);
  if (cut) FUZZ_CHECK(w->Write(record, uint32(cut)) == cut);
  w->Close(true);
  delete w;
  const bool E = mode & 4, F = mode & 8, e = mode & 16, f = mode & 32;
  const tq7PTime expiry(2);
  store.ReceiveTileData(5, n ? reply : nullptr, n, E, F, e, f, n ? reply[0] % (n + 1) : 0, &expiry, nullptr);
  tq7PBinMem out;
  bool found = false;
  FUZZ_CHECK(store.ReadTileRecord(out, 5, found, nullptr));
  FUZZ_CHECK(found);
  const bool same = out.GetSize() == cut && (cut == 0 || std::memcmp(out.GetData(), record, cut) == 0);
  if (!same && out.GetSize() > 0) {
    FUZZ_CHECK(out.GetSize() >= 4);
    uint32 length = 0;
    std::memcpy(&length, out.GetData(), 4);
    FUZZ_CHECK(length <= out.GetSize() - 4);
  }
}

void RoutingRecords(const uint8_t* data, size_t size) {
  CTrafficRoutingData d;
  tq7PBinMem uf(const_cast<uint8_t*>(data), uint32(size));
  d.LoadUFTileRoutingData(7, uf, -1);
  tq7PBinMem rb(const_cast<uint8_t*>(data), uint32(size));
  d.LoadRBTileRoutingData(9, rb, -1, true);
  tq7PBinMem tile(const_cast<uint8_t*>(data), uint32(size));
  d.LoadTileRoutingData(11, recti(), tile, -1, (size & 1) != 0);
  TTrafficLinkMap& links = d.GetLinkTrafficMap();
  for (TTrafficLinkMap::iterator it = links.begin(); it != links.end(); ++it) {
    uint32 event = 1;
    FUZZ_CHECK(d.FindLinkTraffic(it->first.tile, it->first.link, event, 0xFFFFFFFFu, nullptr) ==
               int32(it->second.value));
  }
  d.Clear();
  FUZZ_CHECK(d.GetLinkTrafficMap().size() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1 || size > 1 << 14) return 0;
  switch (data[0] & 3) {
    case 0:
      Header(data + 1, size - 1);
      break;
    case 1:
      Merge(data[0], data + 1, size - 1);
      break;
    default:
      RoutingRecords(data + 1, size - 1);
  }
  return 0;
}
