// Writers of the traffic records the tests store and feed: upper-level (UF)
// and roadblock (RB) routing records, with their uint32 length and value;
// the traffic service's tiles and translations replies.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/MemStream.h"

namespace traffic_test {

inline std::string Bytes(tq7PBinMem& m) {
  return std::string(reinterpret_cast<const char*>(m.GetData()), size_t(m.GetSize()));
}

inline std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// The record around a body: uint32 length (of value and body), uint32 value.
inline std::string Record(const std::string& body, uint32_t value = 0x1234) {
  return U32(uint32_t(body.size() + 4)) + U32(value) + body;
}

// One link of an upper-level record: speeds against (bit 0, link key id * 2
// + 1) and along (bit 1, id * 2); -1 for none.
struct UFLink {
  uint32_t id;
  int against, along;
};

// An upper-level body: uint16 count, per link compact(delta << 2 | bits)
// then the speeds (against first).
inline std::string UFBody(const std::vector<UFLink>& links) {
  tq7PBinMem m;
  m.WriteUInt16(uint16_t(links.size()));
  uint32_t last = 0;
  for (const UFLink& l : links) {
    const uint32_t bits = (l.against >= 0 ? 1u : 0u) | (l.along >= 0 ? 2u : 0u);
    TQ7WriteCompactInt(m, int32(((l.id - last) << 2) | bits), false);
    last = l.id;
    if (l.against >= 0) m.WriteUInt8(uint8_t(l.against));
    if (l.along >= 0) m.WriteUInt8(uint8_t(l.along));
  }
  return Bytes(m);
}

// A roadblock group: a tile key and its links {id, bits} (bit 0 blocks id * 2
// + 1, bit 1 id * 2), ascending ids.
struct RBGroup {
  uint32_t tile;
  std::vector<std::pair<uint32_t, uint32_t>> links;
};

// A roadblock body: uint16 group count; the first tile key as a uint32, the
// others as compact3 deltas; uint16 link count, compact(delta << 2 | bits).
inline std::string RBBody(const std::vector<RBGroup>& groups) {
  tq7PBinMem m;
  m.WriteUInt16(uint16_t(groups.size()));
  uint32_t lastTile = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g == 0)
      m.WriteUInt32(groups[g].tile);
    else
      TQ7WriteCompactInt3(m, int32(groups[g].tile - lastTile), false);
    lastTile = groups[g].tile;
    m.WriteUInt16(uint16_t(groups[g].links.size()));
    uint32_t last = 0;
    for (const auto& l : groups[g].links) {
      TQ7WriteCompactInt(m, int32(((l.first - last) << 2) | l.second), false);
      last = l.first;
    }
  }
  return Bytes(m);
}

// A compact 16-bit value: v << 1, with bit 0 set and a second byte when v
// needs more than 7 bits.
inline std::string Compact16(uint16_t v) {
  if (v < 128) return std::string(1, char(v << 1));
  return U16(uint16_t((v << 1) | 1));
}

// One link of a traffic tile: its id, whether it is travelled against its
// digitisation and its road class.
struct TileLink {
  uint32_t id;
  bool against;
  uint8_t roadClass = 3;
};

// Link values: signed compact (id delta << 4 | road class << 1 | against).
inline std::string LinkValues(const std::vector<TileLink>& links) {
  tq7PBinMem m;
  uint32_t last = 0;
  for (const TileLink& l : links) {
    TQ7WriteCompactInt(m, int32((int32(l.id - last) * 16) | ((l.roadClass & 7) << 1) | (l.against ? 1 : 0)), true);
    last = l.id;
  }
  return Bytes(m);
}

// A detailed-level event. flags 0x10 without 0x20: a point icon (position,
// values A and B, no links); 0x10 | 0x20: a linear event with an icon;
// without 0x10: a linear event.
struct TileEvent {
  uint32_t id;
  uint8_t flags;
  uint8_t type;
  uint16_t code;
  uint8_t reference, current;
  std::vector<TileLink> links;
};

// A detailed-level flow.
struct TileFlow {
  uint32_t id;
  uint8_t reference, current;
  std::vector<TileLink> links;
};

// The events section of a tile record (value, count, link base, events);
// empty without events.
inline std::string EventsSection(const std::vector<TileEvent>& events, uint32_t value = 0x51,
                                 uint32_t linkBase = 1000) {
  if (events.empty()) return std::string();
  std::string ev = U32(value) + U16(uint16_t(events.size())) + U32(linkBase);
  for (const TileEvent& e : events) {
    ev += U32(e.id) + char(e.flags) + char(e.type) + Compact16(e.code);
    if (e.flags & 0x10) {
      if (!(e.flags & 0x20)) ev += std::string(2, '\0');  // dx, dy: one-byte compact ints of 0
      ev += (e.flags & 0x02) ? U16(7) : U32(7);
      ev += (e.flags & 0x01) ? std::string(1, '\x09') : U16(9);
      if (!(e.flags & 0x20)) continue;
    }
    ev += char(e.reference) + std::string(1, char(e.current)) + U16(uint16_t(e.links.size())) + LinkValues(e.links);
  }
  return ev;
}

// The flows section (value, count, link base, flows); empty without flows.
inline std::string FlowsSection(const std::vector<TileFlow>& flows, uint32_t value = 0x52) {
  if (flows.empty()) return std::string();
  std::string out = U32(value) + U16(uint16_t(flows.size())) + U32(2000);
  for (const TileFlow& f : flows)
    out += U32(f.id) + char(f.reference) + std::string(1, char(f.current)) + U16(uint16_t(f.links.size() << 1)) +
           LinkValues(f.links);
  return out;
}

// A stored tile record's payload: events length, events section, flows
// section. (A tiles reply carries the sections, the events length beside.)
inline std::string TilePayload(const std::vector<TileEvent>& events, const std::vector<TileFlow>& flows) {
  const std::string ev = EventsSection(events);
  return U32(uint32_t(ev.size())) + ev + FlowsSection(flows);
}

// Raw deflate (no zlib header) of bytes.
inline std::string RawDeflate(const std::string& in) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
  std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One tile record of a tiles reply. flags: bit 0 events, bit 1 flows, bit 2
// events changed, bit 3 flows changed, bit 4 compressed. eventsLength is
// written only with both sections; inflated overrides the announced payload
// size of a compressed record (-1: the payload's own).
struct TileRecord {
  uint32_t key;
  uint8_t flags;
  std::string payload;
  uint32_t eventsLength = 0;
  int64_t inflated = -1;
};

// A compact 32-bit value: (v << 3) | (bytes - 1), or 4 and the uint32.
inline std::string Compact32(uint32_t v) {
  tq7PBinMem m;
  TQ7WriteCompactInt3(m, int32(v), false);
  return Bytes(m);
}

// A tiles reply body: compact 16-bit validity, the speed-factor block when
// factors are given (the reply's "TFFLAGS" must then have bit 0), records.
inline std::string TilesReply(uint16_t validity, const std::vector<TileRecord>& records,
                              const std::vector<float>* factors = nullptr, float threshold = 0.f) {
  std::string out;
  if (validity < 128)
    out += char(validity << 1);
  else
    out += U16(uint16_t((validity << 1) | 1));
  if (factors) {
    out += char(factors->size());
    for (float f : *factors) out += std::string(reinterpret_cast<const char*>(&f), 4);
    out += std::string(reinterpret_cast<const char*>(&threshold), 4);
  }
  uint32_t last = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const TileRecord& r = records[i];
    out += (i == 0 || last == 0) ? U32(r.key) : Compact32(r.key - last);
    last = r.key;
    out += char(r.flags);
    if ((r.flags & 3) == 3) out += U32(r.eventsLength);
    if (r.flags & 3) {
      if (r.flags & 0x10) {
        std::string z = RawDeflate(r.payload);
        out += U32(r.inflated >= 0 ? uint32_t(r.inflated) : uint32_t(r.payload.size())) + U32(uint32_t(z.size())) + z;
      } else {
        out += U32(uint32_t(r.payload.size())) + r.payload;
      }
    }
  }
  return out;
}

// A translations reply: the language code's four int32, compressed and
// inflated sizes, raw deflate data.
inline std::string TranslationReply(const uint32_t code[4], const std::string& table) {
  std::string z = RawDeflate(table);
  std::string out;
  for (int i = 0; i < 4; ++i) out += U32(code[i]);
  return out + U32(uint32_t(z.size())) + U32(uint32_t(table.size())) + z;
}

}  // namespace traffic_test
