/*
 * Decodes the binary traffic records of a tile and reports them to a sink, without knowing about
 * items or icons. Read takes a whole record, while ReadRecords serves callers that have read a
 * section's head themselves; both end in ReadEvents or ReadFlows. Detailed records list links,
 * which ReadLinks hands over in runs of one road class; overview records list points. Links and
 * points pass through two member vectors that are reused, so a sink must copy what it keeps. A
 * read past the end or a false from the sink ends the reading with false.
 */
#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"

// Little-endian reads of [p, end); every read fails past the end.
struct CTrafficTileReader::TInput {
  const uint8* p;
  const uint8* end;
  bool U8(uint8& v) {
    // The bytes left are compared, so no pointer beyond the end is formed, and a failed read does
    // not move p.
    if (end - p < 1) return false;
    v = *p++;
    return true;
  }
  bool U16(uint16& v) {
    if (end - p < 2) return false;
    v = uint16(p[0] | p[1] << 8);
    p += 2;
    return true;
  }
  bool U32(uint32& v) {
    if (end - p < 4) return false;
    v = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
    p += 4;
    return true;
  }
  // 1 to 4 bytes: the first byte's low 2 bits count the bytes that follow;
  // the word shifted right by 2, sign-extended from its top bit when signed.
  bool Compact(int32& v, bool isSigned) {
    // Byte 0x14 has low bits 0, so it stands alone and gives 5. Bytes 0x91 0x01 form 0x191, whose
    // low bits 1 announce one more byte, and give 100.
    if (end - p < 1) return false;
    const uint32 n = 1 + (p[0] & 3);
    if (uint32(end - p) < n) return false;
    uint32 word = 0;
    for (uint32 i = 0; i < n; ++i) word |= uint32(p[i]) << (8 * i);
    p += n;
    const uint32 bits = 8 * n - 2;
    uint32 value = word >> 2;
    // Fills the bits above the value with ones: the single byte 0xFC gives 63 in 6 bits, bit 5 is
    // set, and the result is -1. At most 30 bits are used, so the shifts stay in range.
    if (isSigned && (value & (1u << (bits - 1)))) value |= ~((1u << bits) - 1);
    v = int32(value);
    return true;
  }
  // 1 or 2 bytes: bit 0 tells whether a high byte follows; the word shifted
  // right by 1, sign-extended from bit 6 or 14 when signed.
  bool Compact16(int32& v, bool isSigned) {
    // Byte 0x0A gives 5; bytes 0x91 0x01 give 200. Signed, the single byte 0xFE gives 127 in 7
    // bits and becomes -1.
    if (end - p < 1) return false;
    const uint32 n = 1 + (p[0] & 1);
    if (uint32(end - p) < n) return false;
    const uint32 word = n == 2 ? uint32(p[0] | p[1] << 8) : p[0];
    p += n;
    const uint32 bits = 8 * n - 1;
    uint32 value = word >> 1;
    if (isSigned && (value & (1u << (bits - 1)))) value |= ~((1u << bits) - 1);
    v = int32(value);
    return true;
  }
};

CTrafficTileReader::CTrafficTileReader() {
  // the largest records: no growth while tiles are read
  m_links.reserve(256);
  m_points.reserve(1024);
}

// Reference 80 and current 60 give 75. A reference of 0 is never above current, so it yields 100
// without a division.
uint8 CTrafficTileReader::Percentage(uint8 reference, uint8 current) {
  return current < reference ? uint8(uint32(current) * 100 / reference) : 100;
}

// The tests run from high to low: 75 to 99 gives 2, 26 to 74 gives 1, 25 and less gives 0.
// Percentage stays within 100, so here class 4 can come only from a percentage byte stored in an
// overview record.
uint8 CTrafficTileReader::SpeedClass(uint32 percentage) {
  if (percentage > 100) return 4;
  if (percentage == 100) return 3;
  if (percentage >= 75) return 2;
  if (percentage >= 26) return 1;
  return 0;
}

// The sections are filled in as their heads are read, so after a false return they may describe
// records that were not all reported.
bool CTrafficTileReader::Read(const uint8* data, uint32 size, bool detailed, const recti& rect,
                              ITrafficTileSink& sink, TSections& sections) {
  sections = TSections();
  if (size == 0) return true;
  TInput in{data, data + size};
  uint32 length = 0;
  if (!in.U32(length)) return false;
  if (length > size - 4) return false;
  if (length != 0) {
    // The events section is read within its length.
    TInput ev{in.p, in.p + length};
    uint16 count = 0;
    if (!ev.U32(sections.eventsValue) || !ev.U16(count)) return false;
    sections.hasEvents = true;
    sections.eventCount = count;
    if (!ReadEvents(ev, count, detailed, rect, sink)) return false;
  }
  if (uint64(size) > uint64(length) + 4) {
    // The start comes from the length field, not from where the events stopped, so bytes left over
    // in the events section are skipped.
    TInput fl{data + 4 + length, data + size};
    uint16 count = 0;
    if (!fl.U32(sections.flowsValue) || !fl.U16(count)) return false;
    sections.hasFlows = true;
    sections.flowCount = count;
    if (!ReadFlows(fl, count, detailed, rect, sink)) return false;
  }
  return true;
}

// Expects pos at the link base, right behind the section head, and moves it to where reading
// stopped, also on failure.
bool CTrafficTileReader::ReadRecords(bool events, const uint8*& pos, const uint8* end, uint32 count, bool detailed,
                                     const recti& rect, ITrafficTileSink& sink) {
  if (!pos || pos > end) return false;
  TInput in{pos, end};
  const bool ok = events ? ReadEvents(in, count, detailed, rect, sink) : ReadFlows(in, count, detailed, rect, sink);
  pos = in.p;
  return ok;
}

// Each value packs a direction bit, three bits of road class and a signed step from the previous
// id. 87 gives direction 0, class 3 and step 5, so id 5; a following -10 gives direction 1, class
// 3 and step -1, so id 4.
bool CTrafficTileReader::ReadLinks(TInput& in, uint32 count, const TTrafficRecordInfo& record, int32 kind,
                                   uint32 linkBase, ITrafficTileSink& sink) {
  m_links.clear();
  int32 id = 0;
  int32 groupClass = -1;
  bool first = true;
  for (uint32 i = 0; i < count; ++i) {
    int32 v = 0;
    if (!in.Compact(v, true)) return false;
    const int32 roadClass = (v & 0x0F) >> 1;
    if (groupClass >= 0 && roadClass != groupClass) {
      // A change of class hands over the links so far, while the id keeps running because steps
      // count across runs. With a count of 0 the sink is not called at all.
      if (!sink.OnLinkGroup(record, kind, m_links.data(), m_links.size(), uint8(groupClass), linkBase, first))
        return false;
      first = false;
      m_links.clear();
    }
    groupClass = roadClass;
    id = int32(uint32(id) + uint32(v >> 4));
    if (!m_links.push_back(TTrafficDecodedLink{id, uint8((v & 1) ^ 1)})) {
      m_links.clear_failed();
      return false;
    }
  }
  if (groupClass >= 0 && !sink.OnLinkGroup(record, kind, m_links.data(), m_links.size(), uint8(groupClass), linkBase,
                                           first))
    return false;
  return true;
}

// The first pair is an unsigned offset from the rectangle's left and top, later pairs are signed
// steps. From 1000, 2000 the pairs (10, 20) and (-3, 5) give (1010, 2020) and (1007, 2025).
bool CTrafficTileReader::ReadPoints(TInput& in, uint32 count, bool small, const recti& rect) {
  m_points.clear();
  int32 x = rect.left, y = rect.top;
  for (uint32 i = 0; i < count; ++i) {
    int32 dx = 0, dy = 0;
    const bool isSigned = i > 0;
    if (small ? !(in.Compact16(dx, isSigned) && in.Compact16(dy, isSigned))
              : !(in.Compact(dx, isSigned) && in.Compact(dy, isSigned)))
      return false;
    x = int32(uint32(x) + uint32(dx));
    y = int32(uint32(y) + uint32(dy));
    if (!m_points.push_back(vec2i(x, y))) {
      m_points.clear_failed();
      return false;
    }
  }
  return true;
}

bool CTrafficTileReader::ReadEvents(TInput& in, uint32 count, bool detailed, const recti& rect,
                                    ITrafficTileSink& sink) {
  uint32 linkBase = 0;
  // The link base stands before the records of overview sections too and must be read there to
  // reach the first record.
  if (!in.U32(linkBase)) return false;
  for (uint32 r = 0; r < count; ++r) {
    TTrafficRecordInfo e;
    if (!in.U32(e.id) || !in.U8(e.flags)) return false;
    const bool icon = (e.flags & 0x10) != 0;
    bool linear;
    int32 code = 0;
    // The flag bits change meaning with the level: 0x40 is the side in detailed records but marks
    // a line in overview ones, where 0x80 is the side and 0x20 selects the short point format.
    if (detailed) {
      if (!in.U8(e.type) || !in.Compact16(code, false)) return false;
      e.code = uint16(code);
      e.side = (e.flags & 0x40) != 0;
      e.hasPosition = icon && !(e.flags & 0x20);
      linear = !icon || (e.flags & 0x20);
    } else {
      if (icon && (!in.U8(e.type) || !in.Compact16(code, false))) return false;
      e.code = uint16(code);
      e.side = (e.flags & 0x80) != 0;
      e.hasPosition = icon && !(e.flags & 0x40);
      linear = (e.flags & 0x40) != 0;
    }
    e.hasIcon = icon;
    if (icon) {
      // Only point events store a position; the icon of a line takes its place from the line's
      // first point.
      if (e.hasPosition) {
        int32 dx = 0, dy = 0;
        if (!in.Compact(dx, false) || !in.Compact(dy, false)) return false;
        e.position = vec2i(int32(uint32(rect.left) + uint32(dx)), int32(uint32(rect.top) + uint32(dy)));
      }
      if (e.flags & 0x02) {
        uint16 a = 0;
        if (!in.U16(a)) return false;
        e.valueA = a;
      } else if (!in.U32(e.valueA)) {
        return false;
      }
      if (e.flags & 0x01) {
        uint8 b = 0;
        if (!in.U8(b)) return false;
        e.valueB = b;
      } else if (!in.U16(e.valueB)) {
        return false;
      }
    }
    // An overview event with neither icon nor line ends here too and reports nothing.
    if (!linear) {
      // a point event: its icon only
      e.speedClass = 4;
      if (icon && !sink.OnPointIcon(e)) return false;
      continue;
    }
    if (detailed) {
      uint8 reference = 0, current = 0;
      uint16 links = 0;
      if (!in.U8(reference) || !in.U8(current) || !in.U16(links)) return false;
      e.percentage = Percentage(reference, current);
      e.speedClass = SpeedClass(e.percentage);
      if (!ReadLinks(in, links, e, 1, linkBase, sink)) return false;
    } else {
      uint16 points = 0;
      if (!in.U8(e.percentage) || !in.U8(e.roadClass) || !in.U16(points)) return false;
      e.speedClass = SpeedClass(e.percentage);
      if (!ReadPoints(in, points, (e.flags & 0x20) != 0, rect)) return false;
      if (!sink.OnPolyline(e, 1, m_points.data(), m_points.size())) return false;
    }
  }
  return true;
}

bool CTrafficTileReader::ReadFlows(TInput& in, uint32 count, bool detailed, const recti& rect,
                                   ITrafficTileSink& sink) {
  uint32 linkBase = 0;
  if (!in.U32(linkBase)) return false;
  for (uint32 r = 0; r < count; ++r) {
    TTrafficRecordInfo f;
    uint16 w = 0;
    if (detailed) {
      uint8 reference = 0, current = 0;
      if (!in.U32(f.id) || !in.U8(reference) || !in.U8(current) || !in.U16(w)) return false;
      f.percentage = Percentage(reference, current);
      f.speedClass = SpeedClass(f.percentage);
      f.side = (w & 1) != 0;
      // Bit 0 is the side and the rest the link count: 7 means three links with the side set. 0
      // and 1 mean no links, so nothing follows to be read.
      if (w > 1 && !ReadLinks(in, w >> 1, f, 0, linkBase, sink)) return false;
    } else {
      if (!in.U8(f.percentage) || !in.U16(w)) return false;
      f.speedClass = SpeedClass(f.percentage);
      // For w = 109 the side bit is set, the short format is off, the road class is 3 and three
      // points follow; the count has 11 bits, so at most 2047.
      f.roadClass = uint8((w >> 2) & 7);
      f.side = (w & 1) != 0;
      if (!ReadPoints(in, w >> 5, (w & 2) != 0, rect)) return false;
      if (!sink.OnPolyline(f, 0, m_points.data(), m_points.size())) return false;
    }
  }
  return true;
}
