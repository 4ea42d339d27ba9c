// The traffic tile reader: a stored tile record's payload read at the
// detailed level (links grouped by road class) or an overview level
// (points), each reported polyline made into a traffic item whose side
// offsets, draw points (into a room that may be too small) and drawn quads
// are computed.
//
// Input: a mode byte (bit 0: detailed; bits 1-7: the draw room, in points),
// then the payload.
#include <cmath>

#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"
#include "Engine/MapRes/LineQuads.h"
#include "wayline_fuzz.h"

namespace {

class Sink : public ITrafficTileSink {
 public:
  explicit Sink(uint32 room) : room(room) {}
  bool OnLinkGroup(const TTrafficRecordInfo& r, int32 kind, const TTrafficDecodedLink* links, uint32 count,
                   uint8 roadClass, uint32, bool) override {
    FUZZ_CHECK(count > 0 && count <= CTrafficTileReader::kMaxRecordEntries);
    FUZZ_CHECK(roadClass < 8 && (kind == 0 || kind == 1) && r.speedClass <= 4);
    // the links' ends as a polyline
    tq7std::vector<vec2i> points;
    for (uint32 i = 0; i < count; ++i) {
      FUZZ_CHECK(links[i].direction <= 1);
      points.push_back(vec2i(links[i].id, int32(i)));
    }
    return Item(kind, true, points.data(), points.size(), r.side);
  }
  bool OnPolyline(const TTrafficRecordInfo& r, int32 kind, const vec2i* p, uint32 n) override {
    FUZZ_CHECK(n <= CTrafficTileReader::kMaxRecordEntries);
    return Item(kind, false, p, n, r.side);
  }
  bool OnPointIcon(const TTrafficRecordInfo& r) override {
    FUZZ_CHECK(r.speedClass == 4);
    CTrafficIcon icon;
    icon.m_EventType = r.type;
    icon.m_EventCode = r.code;
    FUZZ_CHECK((icon.GetIconId() & 0xFFFF) >= 14000 && (icon.GetIconId() & 0xFFFF) <= 14080);
    return true;
  }

 private:
  bool Item(int32 kind, bool detailed, const vec2i* p, uint32 n, bool side) {
    CTrafficItem* item = MakeTrafficItem(kind, detailed, 0, 0);
    if (!item) return false;
    bool ok = item->SetPoints(p, n) && item->ComputeSideOffsets(side);
    if (ok) {
      FUZZ_CHECK(item->m_SideOffsets.size() == 0 || item->m_SideOffsets.size() == n);
      FUZZ_CHECK(item->m_PointsCount == item->m_Points.size() && item->m_SideOffsetsCount == item->m_SideOffsets.size());
      for (uint32 i = 0; i < item->m_SideOffsets.size(); ++i) {
        const vec2& o = item->m_SideOffsets[i];
        FUZZ_CHECK(std::fabs(o.x) <= 2.0001f && std::fabs(o.y) <= 2.0001f);
      }
      vec2i out[128];
      uint32 count = 0;
      const vec2i* d = item->GetDrawPoints(count, 3.0f, 1.0f, out, room);
      FUZZ_CHECK(count == n);
      FUZZ_CHECK(!d || item->m_SideOffsets.size() == 0 || n <= room);
      // the drawn quads of the points, with texture coordinates
      if (d && n <= 128) {
        vec2i quads[4 * 128];
        float texture[8 * 128];
        uint32 made = 99;
        BuildLineQuads(d, n, 3.0f, made, quads, texture, item->m_SideOffsets.size() != 0, 0.75f);
        FUZZ_CHECK(made == (n < 2 ? 0 : 4 * (n - 1)));
      }
    }
    delete item;
    return ok;
  }
  uint32 room;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1 || size > 1 << 16) return 0;
  const uint8_t mode = data[0];
  Sink sink(uint32(mode >> 1));
  CTrafficTileReader reader;
  CTrafficTileReader::TSections sections;
  reader.Read(data + 1, uint32(size - 1), (mode & 1) != 0, recti(1000, 2000, 1100, 2100), sink, sections);
  return 0;
}
