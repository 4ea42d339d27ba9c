// The city models' readers over fuzzed bytes: first byte bit 0 set, the
// "*.3dcity" index records into the tile index of a fixed map; clear, a
// model's data (terrain shift from bit 1), with every part's vertex range
// checked against the vertices read. Bundle section names from the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/MapRes/3DCityModels.h"
#include "support/wayline_fuzz.h"

namespace {
struct Host : ICityModelsHost {
  const wchar* GetStorageRoot() override { return u"/nonexistent/"; }
  bool GetMapGeometry(recti& r, int32& columns, int32& level) override {
    r = recti(0, 0, 64000, 64000);
    columns = 1;
    level = 12;
    return true;
  }
  bool IsBusy() override { return false; }
  float GetAltitude() override { return 100; }
  vec2i GetCameraPosition() override { return vec2i(); }
  bool IsBoxVisible(const recti&) override { return true; }
  bool IsBeyondRange(const recti&, int32) override { return false; }
  void GetVisibleTiles(std::vector<TVisibleTile>&) override {}
  int32 GetTerrainMode() override { return 0; }
  void RequestRedraw() override {}
  uint32 CreateTexture(const tq7POffscreen&) override { return 1; }
  void DeleteTexture(uint32) override {}
  uint32 CreateVertexBuffer(const void*, uint32) override { return 1; }
  void DeleteVertexBuffer(uint32) override {}
  void BeginModels() override {}
  void EndModels() override {}
  void DrawPart(uint32, uint32, uint32, uint32, const vec2i&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const uint8 mode = data[0];
  const uint8* body = data + 1;
  const uint32 n = uint32(size - 1);
  if (mode & 1) {
    Host host;
    CCityModels models(&host);
    models.ReadIndex(body, n);
  } else {
    TCityModelData m;
    if (CCityModels::ReadModelData(body, n, (mode & 2) != 0, m)) {
      uint32 last = 0;
      for (uint32 end : m.partEnds) {
        FUZZ_CHECK(end >= last && end <= m.vertices.size());
        last = end;
      }
      FUZZ_CHECK(m.textures.size() == m.partEnds.size());
    }
  }
  std::string name(reinterpret_cast<const char*>(body), n);
  int32 q;
  uint64 id;
  CCityModels::ParseSectionName(name.c_str(), q, id);
  return 0;
}
