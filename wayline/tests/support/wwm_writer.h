// A writer of small world-wide map databases for the tests: the header, the
// layers' presence bitmaps, square-size tables and blocks, node records,
// multilingual names and the languages block, with the format's compact
// numbers.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace wwm_test {

using Bytes = std::vector<uint8_t>;

// Compact unsigned: (v << 2) | (length - 1) in 1 to 4 bytes.
inline void Compact(Bytes& b, uint32_t v) {
  uint32_t len = 1;
  while (len < 4 && (uint64_t(v) << 2) >= (uint64_t(1) << (8 * len))) ++len;
  const uint32_t raw = v << 2 | (len - 1);
  for (uint32_t i = 0; i < len; ++i) b.push_back(uint8_t(raw >> (8 * i)));
}
// Compact signed: magnitude << 3, bit 2 the sign.
inline void Signed(Bytes& b, int32_t v) {
  const uint32_t m = uint32_t(v < 0 ? -v : v);
  uint32_t len = 1;
  while (len < 4 && (uint64_t(m) << 3) >= (uint64_t(1) << (8 * len))) ++len;
  const uint32_t raw = m << 3 | (v < 0 ? 4u : 0u) | (len - 1);
  for (uint32_t i = 0; i < len; ++i) b.push_back(uint8_t(raw >> (8 * i)));
}
// Short form: the value's low 2 bits hold the length, 0 meaning 4 bytes.
inline void ShortForm(Bytes& b, uint32_t shifted, uint32_t len) {
  const uint32_t raw = shifted | (len & 3);
  for (uint32_t i = 0; i < (len & 3 ? len : 4); ++i) b.push_back(uint8_t(raw >> (8 * i)));
}
inline void U16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

struct Point {
  int32_t x, y;
};

// A border record: class, count, first point, deltas.
inline Bytes Border(const std::vector<Point>& pts, bool withClass = true) {
  Bytes b;
  if (withClass) b.push_back(7);
  Compact(b, uint32_t(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) {
      Compact(b, uint32_t(pts[0].x));
      Compact(b, uint32_t(pts[0].y));
    } else {
      Signed(b, pts[i].x - pts[i - 1].x);
      Signed(b, pts[i].y - pts[i - 1].y);
    }
  }
  return b;
}

// An area record. count is the ring's point count (corners and the closing
// point included); stored are the points after the corners but the last.
struct Area {
  int cls = -1;  // land class byte, -1 for none
  uint32_t count = 0;
  int corner = -1;  // corner byte, -1 for none
  int32_t anchorX = 0, anchorY = 0;
  int64_t name = -1;
  std::vector<Point> stored;
  std::vector<uint32_t> triangles;
};
inline Bytes AreaRecord(const Area& a) {
  Bytes b;
  if (a.cls >= 0) b.push_back(uint8_t(a.cls));
  uint32_t head = a.count << 4 | (a.name >= 0 ? 8u : 0u) | (a.corner >= 0 ? 4u : 0u);
  // The head is taken unshifted: its low 2 bits are the length.
  uint32_t len = 1;
  while (len < 4 && head >= (uint64_t(1) << (8 * len))) ++len;
  head |= len - 1;
  for (uint32_t i = 0; i < len; ++i) b.push_back(uint8_t(head >> (8 * i)));
  if (a.corner >= 0) {
    b.push_back(uint8_t(a.corner));
    if (a.corner & 0x80) {
      Signed(b, a.anchorX);
      Signed(b, a.anchorY);
    }
  }
  if (a.name >= 0) Compact(b, uint32_t(a.name));
  for (size_t i = 0; i < a.stored.size(); ++i) {
    if (i == 0) {
      Compact(b, uint32_t(a.stored[0].x));
      Compact(b, uint32_t(a.stored[0].y));
    } else {
      Signed(b, a.stored[i].x - a.stored[i - 1].x);
      Signed(b, a.stored[i].y - a.stored[i - 1].y);
    }
  }
  for (uint32_t t : a.triangles) Compact(b, t);
  return b;
}

inline Bytes NodeRecord(uint8_t country, uint32_t x, uint32_t y, uint32_t population, bool flag, uint32_t name) {
  Bytes b;
  b.push_back(country);
  ShortForm(b, x << 2, 3);
  ShortForm(b, y << 2, 3);
  ShortForm(b, population << 3 | (flag ? 4u : 0u), 0);
  Compact(b, name);
  return b;
}

class Writer {
 public:
  enum { kNodes = 1, kBorders = 2, kLands = 3, kWaters = 4, kTextures = 5, kFlagged = 10 };
  uint32_t version = 250001;
  uint32_t words[175] = {};
  // blocks[layer][level][square]
  std::map<int, std::map<int, std::map<uint32_t, Bytes>>> blocks;
  // Names: each a list of {language number, text}; UTF-16 unless utf8.
  std::vector<std::vector<std::pair<uint16_t, std::string>>> names;
  bool utf8 = false;
  std::vector<std::string> languages;  // three lower-case letters each
  // Name/node pairs: {name index, variant index, node offset}, in the order
  // the search forms sort.
  struct Pair {
    size_t name, variant;
    uint32_t node;
  };
  std::vector<Pair> pairs;

  Writer() {
    // Level 0: 8 x 4 squares of 4500000; level 1: 2 x 1 of 18000000;
    // level 2: one of 36000000.
    const uint32_t counts[3] = {32, 2, 1}, sides[3] = {4500000, 18000000, 36000000};
    for (int l = 0; l < 3; ++l) {
      words[l] = counts[l];
      words[3 + l] = sides[l];
      words[14 + l] = 1000;
    }
    words[6] = uint32_t(-18000000);
    words[7] = uint32_t(-9000000);
    words[8] = 18000000;
    words[174] = 64;
  }

  // Builds the file; the offsets of the names (in order) go to nameOffsets.
  Bytes Build(std::vector<uint32_t>* nameOffsets = nullptr) {
    Bytes f(4 + 700, 0);
    struct LW {
      int layer, data, tables, bitmaps;
    } layers[] = {{kLands, 17, 26, 35},   {kBorders, 44, 53, 62}, {kWaters, 71, 80, 89},
                  {kFlagged, 98, 107, 116}, {kNodes, 125, 128, 131}, {kTextures, 146, 155, 164}};
    for (const LW& lw : layers) {
      for (int l = 0; l < 3; ++l) {
        auto li = blocks.find(lw.layer);
        if (li == blocks.end() || !li->second.count(l)) continue;
        const auto& squares = li->second.at(l);
        const uint32_t n = words[l];
        Bytes bitmap((n + 7) / 8, 0);
        Bytes table{2};
        Bytes data;
        for (const auto& s : squares) {
          bitmap[s.first / 8] |= uint8_t(1 << (s.first & 7));
          ShortForm(table, uint32_t(s.second.size()) << 2, 0);
          data.insert(data.end(), s.second.begin(), s.second.end());
        }
        const uint32_t count = uint32_t(squares.size());
        words[lw.data + 3 * l] = Append(f, data);
        if (lw.layer == kTextures) words[lw.data + 3 * l + 1] = count;
        words[lw.tables + 3 * l] = Append(f, table);
        words[lw.tables + 3 * l + 1] = count;
        words[lw.bitmaps + 3 * l] = Append(f, bitmap);
        words[lw.bitmaps + 3 * l + 2] = uint32_t(bitmap.size());
      }
    }
    if (!languages.empty()) {
      Bytes block;
      U16(block, uint32_t(languages.size()));
      for (const std::string& s : languages)
        U16(block, uint32_t(s[0] - 'a') << 11 | uint32_t(s[1] - 'a') << 6 | uint32_t(s[2] - 'a') << 1);
      words[140] = Append(f, block);
      words[141] = 1;
      words[142] = uint32_t(block.size());
    }
    if (!names.empty()) {
      Bytes strings{0, 0}, headers{0};
      std::vector<std::vector<uint32_t>> at(names.size());
      size_t k = 0;
      for (const auto& name : names) {
        if (nameOffsets) nameOffsets->push_back(uint32_t(headers.size()));
        headers.push_back(uint8_t(name.size()));
        for (const auto& v : name) U16(headers, v.first);
        uint32_t previous = 0;
        for (size_t i = 0; i < name.size(); ++i) {
          const uint32_t here = uint32_t(strings.size());
          at[k].push_back(here);
          if (i == 0) {
            Compact(headers, here);
          } else {
            Signed(headers, int32_t(here) - int32_t(previous));
          }
          previous = here;
          for (unsigned char c : name[i].second) {
            if (utf8) {
              strings.push_back(c);
            } else {
              U16(strings, c);
            }
          }
          strings.push_back(0);
          if (!utf8) strings.push_back(0);
        }
        ++k;
      }
      words[134] = Append(f, headers);
      words[136] = uint32_t(headers.size());
      words[137] = Append(f, strings);
      words[139] = uint32_t(strings.size());
      if (!pairs.empty()) {
        Bytes table;
        for (const Pair& p : pairs) {
          Compact(table, at[p.name][p.variant]);
          Compact(table, p.node);
        }
        words[143] = Append(f, table);
        words[144] = uint32_t(pairs.size());
      }
    }
    Put32(f, 0, version);
    for (int i = 0; i < 175; ++i) Put32(f, 4 + 4 * i, words[i]);
    return f;
  }

  static uint32_t Append(Bytes& f, const Bytes& b) {
    const uint32_t at = uint32_t(f.size());
    f.insert(f.end(), b.begin(), b.end());
    return at;
  }
  static void Put32(Bytes& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  }
};

// A world map whose one land is the country (index) round the principality
// of Andorra, so that places there find the map written with that country.
inline Bytes AndorraWorld(uint8_t country) {
  Writer w;
  Area land;
  land.cls = country;
  land.count = 5;
  land.stored = {{140000, 4240000}, {170000, 4240000}, {170000, 4265000}, {140000, 4265000}};
  w.blocks[Writer::kLands][0][20] = AreaRecord(land);
  return w.Build();
}

}  // namespace wwm_test
