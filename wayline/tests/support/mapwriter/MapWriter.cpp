/*
 * Builds, in memory, the byte images of a small map: the map file, zone files of tile records, a
 * region file, a server list and a world-wide map. Small writers for little-endian,
 * variable-length and Huffman-coded values lie at the bottom, record and section writers use them,
 * and the Town constructor drives both to lay out a whole town. Order matters throughout: symbols
 * are counted before a table is built, strings are placed before the records that name them, and
 * offsets are patched once the sizes are known. Input that breaks a checked rule throws
 * std::runtime_error. The Town object keeps the positions it gave out, so that tests can compare
 * them with what a reader finds.
 */
#include "MapWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

#include <jpeglib.h>

namespace mapwriter {

void PutU8(Bytes& b, uint8_t v) { b.push_back(v); }
// Multi-byte numbers go low byte first here and in the wider writers below, independent of the
// byte order of the machine the tests run on.
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutI32(Bytes& b, int32_t v) { PutU32(b, uint32_t(v)); }
void PutI64(Bytes& b, int64_t v) { PutU64(b, uint64_t(v)); }
void PutBytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Overwrites four bytes that are already there and does not grow the buffer, so the caller must
// have reserved at least at + 4 bytes. It is used for sizes and offsets that are known only after
// the data behind them was written.
void PatchU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Degrees become an integer count of 1e-11 degree, rounded to nearest: 6.5 is stored as
// 650000000000. Even 180 degrees stays far inside 64 bits.
void PutFixed(Bytes& b, double degrees) { PutI64(b, int64_t(std::llround(degrees * 1e11))); }

// The two lowest bits of the first byte hold the length minus one, and the value lies above them,
// low byte first. With raw 100 and n 2 the number is 100 * 4 + 1 = 401, written as 91 01. The
// caller has to choose n so that raw fits in 8 * n - 2 bits.
static int PutTagged(Bytes& b, uint32_t raw, int n) {
  uint32_t v = (raw << 2) | uint32_t(n - 1);
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return n;
}
// Takes the shortest of one to four bytes: values below 64, 16384, 4194304 and 2^30 in turn. It
// returns the number of bytes written; from 2^30 upwards nothing is written and the result is -1.
int PutCompactU(Bytes& b, uint32_t v) {
  for (int n = 1; n <= 4; ++n)
    if (v < (1u << (8 * n - 2))) return PutTagged(b, v, n);
  return -1;
}
// Signed values are kept in two's complement, cut to the 8 * n - 2 bits of the chosen length, so
// one byte covers -32 to 31 and two cover -8192 to 8191. For -1 in one byte the raw value is 0x3F
// and the byte 0xFC. Outside -2^29 to 2^29 - 1 nothing is written and -1 comes back.
int PutCompactS(Bytes& b, int32_t v) {
  for (int n = 1; n <= 4; ++n) {
    int64_t lim = int64_t(1) << (8 * n - 3);
    if (v >= -lim && v < lim) return PutTagged(b, uint32_t(v) & ((n == 4) ? 0x3FFFFFFFu : ((1u << (8 * n - 2)) - 1)), n);
  }
  return -1;
}
// The sign goes into the lowest raw bit with the magnitude above it, which is a different layout
// from PutCompactS and must be read with its counterpart: -3 gives raw 7 and the byte 0x1C here.
// The negation is done in 64 bits so that the smallest int32 does not overflow.
int PutCompactSM(Bytes& b, int32_t v) {
  uint32_t mag = uint32_t(v < 0 ? -int64_t(v) : v);
  uint32_t raw = (mag << 1) | (v < 0 ? 1u : 0u);
  // A magnitude of 2^29 or more would lose its top bits in the shift above, so it is refused
  // before raw is used.
  if (mag >= (1u << 29)) return -1;
  for (int n = 1; n <= 4; ++n)
    if (raw < (1u << (8 * n - 2))) return PutTagged(b, raw, n);
  return -1;
}
// The lowest bit tells the length: clear for one byte (0 to 127), set for two. 200 becomes 200 * 2
// + 1 = 401, written as 91 01. The shift leaves 15 bits for the value, so callers keep it below
// 32768.
void PutShort(Bytes& b, uint16_t v) {
  if (v < 128) {
    b.push_back(uint8_t(v << 1));
  } else {
    PutU16(b, uint16_t((v << 1) | 1));
  }
}
// Seven bits per byte, lowest group first, with the top bit set on all bytes but the last: 300 is
// written as AC 02, and 0 still takes one byte.
void PutVarint(Bytes& b, uint32_t v) {
  while (v >= 0x80) {
    b.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  b.push_back(uint8_t(v));
}
// Covers the half-open range from `from` up to but not including `to`; an empty range gives 0.
uint8_t XorCheck(const Bytes& b, size_t from, size_t to) {
  uint8_t x = 0;
  for (size_t i = from; i < to; ++i) x ^= b[i];
  return x;
}

// Bits go in lowest first and fill each byte from bit 0 upwards, which is the order in which the
// Huffman codes below are built. Put(1, 1) followed by Put(2, 2) leaves the bits 1, 0, 1 and thus
// the byte 5. A width of 0 writes nothing, which the string codec relies on when it has no
// language bits.
void BitWriter::Put(uint32_t value, int bits) {
  for (int j = 0; j < bits; ++j) {
    if (m_bits % 8 == 0) m_bytes.push_back(0);
    if ((value >> j) & 1) m_bytes.back() |= uint8_t(1u << (m_bits % 8));
    ++m_bits;
  }
}
// Moves the bit position to the end of the last byte so that the next Put opens a new one. The
// unused bits are already zero, and a second call changes nothing.
void BitWriter::Align() { m_bits = m_bytes.size() * 8; }

// ---- Huffman ---------------------------------------------------------------
namespace {
// Nodes refer to their children by index into the node vector and not by pointer, because that
// vector grows while the tree is being built.
struct HNode {
  uint64_t weight;
  uint32_t order;  // tie-break: creation order
  int symbol;      // -1 for inner nodes
  int left = -1, right = -1;
};
}  // namespace

// Builds the tree by merging the two lightest nodes until one is left, then derives from it the
// links, the symbols and the codes. With weights {0: 1, 65: 3} the root is node 0, its links are 1
// and 2, the symbols are 0 and 65, and their codes are the single bits 0 and 1. An alphabet of one
// symbol gives a tree that is just a leaf: no links, and a code of zero bits.
HuffTable::HuffTable(const std::map<uint16_t, uint32_t>& weights) {
  std::vector<HNode> nodes;
  // A weight of 0 is raised to 1, so a listed symbol always gets a leaf. The order number is the
  // place in the map, which ascends by symbol.
  for (auto& w : weights) nodes.push_back(HNode{std::max<uint64_t>(w.second, 1), uint32_t(nodes.size()), w.first});
  if (nodes.empty()) throw std::runtime_error("empty Huffman alphabet");
  std::vector<int> live;
  for (size_t i = 0; i < nodes.size(); ++i) live.push_back(int(i));
  // Equal weights are decided by creation order. std::sort does not keep equal elements in place,
  // so without this second key the tree, and with it the bytes of the table, could differ between
  // library implementations.
  auto less = [&](int a, int b) {
    if (nodes[a].weight != nodes[b].weight) return nodes[a].weight < nodes[b].weight;
    return nodes[a].order < nodes[b].order;
  };
  while (live.size() > 1) {
    // The merged node is simply appended at the end of the round, so the list has to be sorted
    // again before the next two are taken.
    std::sort(live.begin(), live.end(), less);
    int a = live[0], b = live[1];
    HNode n{nodes[a].weight + nodes[b].weight, uint32_t(nodes.size()), -1, a, b};
    live.erase(live.begin(), live.begin() + 2);
    nodes.push_back(n);
    live.push_back(int(nodes.size() - 1));
  }
  int root = live[0];
  // Pre-order numbering of inner nodes, then leaves in walk order.
  std::vector<int> innerOrder, leafOrder;
  // Inner nodes are noted on the way down, a parent before its children, and leaves from left to
  // right. Both orders end up in the stored table.
  std::function<void(int)> walk = [&](int n) {
    if (nodes[n].symbol >= 0) {
      leafOrder.push_back(n);
      return;
    }
    innerOrder.push_back(n);
    walk(nodes[n].left);
    walk(nodes[n].right);
  };
  walk(root);
  std::map<int, int> index;
  // Inner nodes take the numbers from 0 and leaves follow after the last of them, so a number at
  // or above the count of inner nodes means a leaf, and subtracting that count gives its place
  // among the symbols.
  for (size_t i = 0; i < innerOrder.size(); ++i) index[innerOrder[i]] = int(i);
  for (size_t i = 0; i < leafOrder.size(); ++i) index[leafOrder[i]] = int(innerOrder.size() + i);
  for (int n : innerOrder) {
    // A link is the distance from the node to its child, not the child's number. Since parents are
    // numbered before their inner children and leaves after all inner nodes, the distance is
    // always positive.
    m_links.push_back(uint16_t(index[nodes[n].left] - index[n]));
    m_links.push_back(uint16_t(index[nodes[n].right] - index[n]));
  }
  for (int n : leafOrder) m_symbols.push_back(uint16_t(nodes[n].symbol));
  // Going left adds a 0 bit and going right a 1 bit at position len, so the first branch of the
  // path lies in bit 0. BitWriter sends bit 0 first, and a reader can therefore walk the links
  // from the root as the bits arrive. Codes have to stay within 32 bits.
  std::function<void(int, uint32_t, int)> codes = [&](int n, uint32_t bits, int len) {
    if (nodes[n].symbol >= 0) {
      m_codes[uint16_t(nodes[n].symbol)] = {bits, len};
      return;
    }
    codes(nodes[n].left, bits, len + 1);
    codes(nodes[n].right, bits | (1u << len), len + 1);
  };
  codes(root, 0, 0);
}

// The stored form is two 16-bit counts, two links for each inner node and one 16-bit symbol for
// each leaf; the weights and codes are not stored, as a reader finds the codes by walking. Two
// symbols make 4 + 4 + 4 = 12 bytes.
Bytes HuffTable::Serialize() const {
  Bytes b;
  PutU16(b, Inner());
  PutU16(b, Leaves());
  for (uint16_t l : m_links) PutU16(b, l);
  for (uint16_t s : m_symbols) PutU16(b, s);
  return b;
}

// A symbol that was not counted when the table was built has no code and throws, so every text or
// geometry value has to pass through the counting step first.
void HuffTable::Encode(BitWriter& w, uint16_t symbol) const {
  auto it = m_codes.find(symbol);
  if (it == m_codes.end()) throw std::runtime_error("symbol not in table");
  w.Put(it->second.first, it->second.second);
}

// ---- Base values --------------------------------------------------------------
static ExtRecord& ExtOf(std::vector<ExtRecord>& ext, uint8_t index) {
  // The first record with this index is reused, and one is appended if there is none. The returned
  // reference points into the vector and holds only until the vector next grows.
  for (auto& r : ext)
    if (r.index == index) return r;
  ext.push_back(ExtRecord());
  ext.back().index = index;
  return ext.back();
}
// Sets the value of a slot from 0 to 4 or inserts it between the values already present, whatever
// the order of the calls. With mask 0b101 and values {a, c}, setting slot 1 gives {a, v, c} and
// mask 0b111.
void BaseValues::SetExt(uint8_t group, uint8_t slot, uint32_t v) {
  ExtRecord& r = ExtOf(ext, group);
  // values are kept in bit order
  std::vector<uint32_t> vals;
  size_t k = 0;
  for (int bit = 0; bit < 5; ++bit) {
    if (bit == slot) {
      vals.push_back(v);
      // When the slot was already set, its old value is stepped over so that the later slots still
      // pick up their own values.
      if (r.mask & (1u << bit)) ++k;
    } else if (r.mask & (1u << bit)) {
      vals.push_back(r.values[k++]);
    }
  }
  r.mask |= uint8_t(1u << slot);
  r.values = vals;
}
// Coordinates are in units of 1e-5 degree, so a west edge of 650000 is 6.5 degrees. The reference
// point is the north-west corner, hence south + side for the latitude, while the rectangle is
// stored as west, south, east, north.
void BaseValues::SetSquareMap(int32_t west, int32_t south, int32_t side, uint8_t levelCount) {
  refLongitude = west / 1e5;
  refLatitude = (south + side) / 1e5;
  rect[0] = west;
  rect[1] = south;
  rect[2] = west + side;
  rect[3] = south + side;
  levels = levelCount;
  columns = 1;
  rows = 1;
  maxLane = 2;
  maxLaneFig = 1;
  maxLaneCon = 1;
  for (int i = 0; i < 27; ++i) conScheme[i] = uint16_t(i + 1);
  SetExt(3, 0, 1u << 2);  // local link level offset 1, kind 0
  SetExt(7, 0, 2);        // string level 2
}

// Depth is checked against levels, so SetSquareMap has to run first. A count of zero is allowed
// with any depth below levels; with one to three upper levels the depth must be at least 1.
void BaseValues::SetUpperLevels(uint8_t depth, uint8_t count, uint16_t largestRecord, uint32_t largestComponents) {
  if (count > 3 || (count && depth == 0) || depth >= levels) throw std::runtime_error("upper levels out of range");
  SetExt(6, 0, depth);
  SetExt(18, 0, count);
  word4 = largestRecord;
  value17 = largestComponents;
}

void BaseValues::SetPair(uint8_t index, uint64_t first, uint64_t second) {
  ExtRecord& r = ExtOf(ext, index);
  r.first = first;
  r.second = second;
}
// The mask tells a reader which of the five slots follow, so the number of values must equal the
// number of bits set in it. A record takes 18 bytes plus 4 for each value.
Bytes SerializeExt(const ExtRecord& r) {
  Bytes b;
  PutU8(b, r.index);
  PutU64(b, r.first);
  PutU64(b, r.second);
  PutU8(b, r.mask);
  for (uint32_t v : r.values) PutU32(b, v);
  return b;
}

// Writes the fields in one fixed sequence with no tags between them, so a field added, dropped or
// moved shifts everything behind it. The optional checkAt receives the position of the check byte,
// which is the last one.
Bytes BaseValues::Serialize(size_t* checkAt) const {
  Bytes b;
  PutU64(b, mapStamp);
  PutFixed(b, refLongitude);
  PutFixed(b, refLatitude);
  for (double g : geo) PutFixed(b, g);
  b.insert(b.end(), raw, raw + 122);
  PutU16(b, builderVersion);
  PutU16(b, formatB);
  PutU16(b, formatA);
  PutU8(b, uint8_t(ext.size()));
  for (auto& r : ext) PutBytes(b, SerializeExt(r));
  PutU8(b, baseByte1);
  PutU32(b, wgsX);
  PutU32(b, wgsY);
  PutU32(b, value1);
  PutU32(b, value2);
  PutU8(b, laneCountA);
  PutU8(b, laneCountB);
  PutU32(b, maxLane);
  PutU32(b, maxLaneFig);
  PutU32(b, maxLaneCon);
  for (uint16_t v : conScheme) PutU16(b, v);
  // The count and the list exist only when laneCountA is not zero; otherwise not even a count of 0
  // is written. Each entry is brought to exactly nine bytes, filled with zeros or cut.
  if (laneCountA != 0) {
    PutU16(b, uint16_t(records9.size()));
    for (auto& r : records9)
      for (int i = 0; i < 9; ++i) PutU8(b, i < int(r.size()) ? r[i] : 0);
  }
  for (uint32_t v : values3to12) PutU32(b, v);
  PutU16(b, defaultClassLimit);
  PutU16(b, word1);
  PutU32(b, value13);
  PutU32(b, value14);
  PutU16(b, word2);
  PutU32(b, maxShapePoints);
  PutU32(b, value15);
  PutU32(b, value16);
  for (int32_t v : rect) PutI32(b, v);
  PutU16(b, word3);
  PutU8(b, levels);
  PutU32(b, value17);
  PutU16(b, columns);
  PutU16(b, rows);
  PutU16(b, word4);
  // There is one value more than there are levels. Values that were not given are filled with 100
  // + i, so that each level has a number of its own.
  for (uint32_t i = 0; i <= levels; ++i) PutU32(b, i < levelValues.size() ? levelValues[i] : 100 + i);
  if (checkAt) *checkAt = b.size();
  // The check byte covers everything from byte 8 up to itself. The first eight bytes, the map
  // stamp, lie outside it and can change without the check changing.
  PutU8(b, XorCheck(b, 8, b.size()));
  return b;
}

// ---- Strings -----------------------------------------------------------------
StringCodec::StringCodec(std::vector<Language> languages, std::vector<std::u16string> dictionary,
                         uint8_t namesPerString)
    : m_langs(std::move(languages)), m_dict(std::move(dictionary)), m_namesPerString(namesPerString) {
  // Symbol 0 ends each name and each dictionary word, so it needs a code even before a string is
  // registered. The characters of the dictionary are counted too, because DecoderBlock writes the
  // words with the same table.
  m_weights[0] = 1;
  for (auto& w : m_dict)
    for (char16_t c : w) m_weights[c] += 1;
}

// For n = 1 this gives 1 bit and for n = 2 it gives 2, since the value n itself must be
// representable, not just the values below it.
static int BitsFor(uint32_t n) {  // smallest w >= 1 with 2^w > n
  int w = 1;
  while ((uint64_t(1) << w) <= n) ++w;
  return w;
}
// Language numbers start at 1 in the town's strings, so the count itself is a valid value: two
// languages need 2 bits. With no names per string the field vanishes altogether.
int StringCodec::LangBits() const { return m_namesPerString == 0 ? 0 : BitsFor(uint32_t(m_langs.size())); }
// The field stores the number of alternatives minus one. Two names per string give BitsFor(1), a
// single bit.
int StringCodec::CountBits() const {
  if (m_namesPerString == 0) return 0;
  return BitsFor(uint32_t(m_namesPerString - 1));
}
// This is the bit length of the word count: three words take 2 bits and four take 3. An empty
// dictionary still gives a width of 1.
int StringCodec::DictBits() const {
  uint32_t n = uint32_t(m_dict.size());
  int w = 0;
  while (n >> w) ++w;
  return w == 0 ? 1 : w;
}

// Counts the characters of all texts of the string, including those a dictionary word will later
// replace, so the table is sure to hold a code for whatever EncodeName writes as a single
// character. It has to run for each string before Finish; a character seen for the first time in
// Encode throws.
void StringCodec::Register(const MapString& s) {
  auto add = [&](const std::u16string& t) {
    for (char16_t c : t) m_weights[c] += 1;
  };
  add(s.main.text);
  add(s.main.spoken);
  for (auto& a : s.alternatives) {
    add(a.text);
    add(a.spoken);
  }
  m_weights[0] += 1;
}

// Turns the weights into the table that Encode and DecoderBlock use, so it goes after the last
// Register and before either of them. m_table points into m_keep, which is why the old table is
// cleared and replaced in one place.
void StringCodec::Finish() {
  m_keep.clear();
  m_keep.emplace_back(m_weights);
  m_table = &m_keep.back();
}

// With the town's dictionary, "0Street 1" becomes the character 0, word 0, a space and the
// character 1, each preceded by a bit that says whether a word or a character follows. A text
// without a match has a single leading 0 bit and then the bare character codes, which saves the
// bit per item.
void StringCodec::EncodeName(BitWriter& w, const std::u16string& text) const {
  // Greedy longest dictionary match; the dictionary form only when used.
  std::vector<std::pair<int, size_t>> items;  // (dict index or -1, char position)
  bool usesDict = false;
  for (size_t i = 0; i < text.size();) {
    int best = -1;
    size_t bestLen = 0;
    for (size_t d = 0; d < m_dict.size(); ++d) {
      const auto& word = m_dict[d];
      // Only a strictly longer word replaces the one found so far, so "Road" would lose to
      // "Roadside" wherever both match. Empty words are passed over, as they would match without
      // moving on.
      if (!word.empty() && word.size() > bestLen && text.compare(i, word.size(), word) == 0) {
        best = int(d);
        bestLen = word.size();
      }
    }
    if (best >= 0) {
      items.push_back({best, i});
      i += bestLen;
      usesDict = true;
    } else {
      items.push_back({-1, i});
      ++i;
    }
  }
  w.Put(usesDict ? 1 : 0, 1);
  for (auto& it : items) {
    if (usesDict) w.Put(it.first >= 0 ? 1 : 0, 1);
    if (it.first >= 0)
      w.Put(uint32_t(it.first), DictBits());
    else
      m_table->Encode(w, uint16_t(text[it.second]));
  }
  // The closing 0 is an ordinary character symbol, so in the dictionary form it needs its own
  // "character" bit like the items before it.
  if (usesDict) w.Put(0, 1);
  m_table->Encode(w, 0);
}

// All flags and language numbers come first and the texts after them, so a reader knows how many
// names to expect, and which have a spoken form, before it decodes the first one. Each string
// starts in a fresh writer and therefore on a byte border, which lets others refer to it by byte
// offset.
Bytes StringCodec::Encode(const MapString& s) const {
  BitWriter w;
  bool multi = !s.alternatives.empty();
  w.Put(multi ? 1 : 0, 1);
  w.Put(s.spoken ? 1 : 0, 1);
  w.Put(uint32_t(s.main.language), LangBits());
  if (multi) {
    w.Put(uint32_t(s.alternatives.size() - 1), CountBits());
    for (auto& a : s.alternatives) {
      w.Put(uint32_t(a.language), LangBits());
      // The spoken form of the main name is written whenever the string is marked as spoken, even
      // if it is empty, while an alternative has a bit of its own for it.
      if (s.spoken) w.Put(a.spoken.empty() ? 0 : 1, 1);
    }
  }
  EncodeName(w, s.main.text);
  if (s.spoken) EncodeName(w, s.main.spoken);
  for (auto& a : s.alternatives) {
    EncodeName(w, a.text);
    if (s.spoken && !a.spoken.empty()) EncodeName(w, a.spoken);
  }
  return w.Data();
}

// Up to four letters are packed low byte first: "eng" is 0x00676E65, and with the flag in bit 24
// it is 0x01676E65. The flag shares the place of the fourth letter, so a flagged code has at most
// three.
static void PutLetters(Bytes& b, const std::string& s, uint32_t extra) {
  uint32_t v = 0;
  for (size_t i = 0; i < s.size() && i < 4; ++i) v |= uint32_t(uint8_t(s[i])) << (8 * i);
  PutU32(b, v | extra);
}

// Holds what a reader needs to decode the strings: sizes, the languages, the Huffman table and the
// dictionary. Finish must have run, because the table is serialized here and the dictionary words
// are coded with it. The maximum decoded size is written from version 202 on.
Bytes StringCodec::DecoderBlock(uint16_t maxEncoded, uint32_t version, uint16_t maxDecoded) const {
  Bytes b;
  PutU16(b, maxEncoded);
  PutU32(b, version);
  if (version >= 202) PutU16(b, maxDecoded);
  Bytes sec;
  uint8_t flagged = 0;
  for (auto& l : m_langs) flagged += l.flagged ? 1 : 0;
  PutU8(sec, uint8_t(m_langs.size()));
  PutU8(sec, flagged);
  PutU8(sec, m_namesPerString);
  for (auto& l : m_langs) {
    PutLetters(sec, l.code, l.flagged ? (1u << 24) : 0);
    PutLetters(sec, l.region, 0);
    PutLetters(sec, l.script, 0);
    PutU32(sec, l.variant);
  }
  // The names of the languages go in two rounds, first the display names of all languages and then
  // the second names of all, each closed by a zero.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& l : m_langs) {
      for (char16_t c : (pass == 0 ? l.display : l.second)) PutU16(sec, c);
      PutU16(sec, 0);
    }
  // Counting its own 4 bytes and the 8 that precede it from version 202 on, the number written
  // here is the position of the Huffman table measured from the start of the block.
  PutU32(b, uint32_t(sec.size() + 4 + 8));
  PutBytes(b, sec);
  PutBytes(b, m_table->Serialize());
  // Dictionary.
  uint32_t chars = 0;
  for (auto& w : m_dict) chars += uint32_t(w.size());
  PutU32(b, 0);
  // The room the decoded dictionary takes as 16-bit characters, plus one: Street, Avenue and Road
  // have 16 characters, which gives 34.
  PutU32(b, (chars + 1) * 2);
  PutU16(b, uint16_t(m_dict.size()));
  BitWriter bw;
  for (auto& w : m_dict) {
    for (char16_t c : w) m_table->Encode(bw, uint16_t(c));
    m_table->Encode(bw, 0);
  }
  PutBytes(b, bw.Data());
  return b;
}

// ---- Lanes ---------------------------------------------------------------------
Bytes LaneBlock(const std::vector<std::vector<uint8_t>>& lanes, const std::vector<std::vector<uint16_t>>& figures,
                const std::vector<std::vector<uint16_t>>& connections) {
  Bytes b;
  // The three lists have the same form: a 32-bit count, then each pattern closed by a zero of its
  // own width. The patterns {1, 2} and {3} become the count 2 and the bytes 01 02 00 03 00. A zero
  // inside a pattern would end it early.
  PutU32(b, uint32_t(lanes.size()));
  for (auto& p : lanes) {
    for (uint8_t v : p) PutU8(b, v);
    PutU8(b, 0);
  }
  PutU32(b, uint32_t(figures.size()));
  for (auto& p : figures) {
    for (uint16_t v : p) PutU16(b, v);
    PutU16(b, 0);
  }
  PutU32(b, uint32_t(connections.size()));
  for (auto& p : connections) {
    for (uint16_t v : p) PutU16(b, v);
    PutU16(b, 0);
  }
  return b;
}

// ---- Map information ---------------------------------------------------------------
static void PutText(Bytes& b, const std::u16string& t) {
  // The length counts 16-bit units, not bytes or whole characters, and no terminator follows.
  PutU16(b, uint16_t(t.size()));
  for (char16_t c : t) PutU16(b, c);
}
Bytes MapInfo::Serialize() const {
  Bytes b;
  PutText(b, text1);
  PutU16(b, valueB);
  PutU8(b, kind);
  PutU16(b, valueC);
  PutText(b, name);
  PutText(b, text2);
  PutU32(b, valueD);
  PutU8(b, valueE);
  PutText(b, notice);
  for (auto& t : texts4to7) PutText(b, t);
  PutU16(b, uint16_t(countries.size()));
  for (uint8_t c : countries) PutU8(b, c);
  for (int32_t v : box) PutI32(b, v);
  // The lists of squares are written as a presence word, their number, all their lengths and then
  // all their entries in one run. {1, 2} and {3} give 1, 2, the lengths 2 and 1 and the entries 1,
  // 2, 3.
  PutU32(b, squares.empty() ? 0 : 1);
  PutU8(b, uint8_t(squares.size()));
  for (auto& l : squares) PutU16(b, uint16_t(l.size()));
  for (auto& l : squares)
    for (uint16_t s : l) PutU16(b, s);
  return b;
}

// ---- Versioned map information record ---------------------------------------------
static void PutNarrow(Bytes& b, const std::string& t) {
  // These texts have no length in front and end at the first zero byte, unlike those of PutText.
  for (char c : t) PutU8(b, uint8_t(c));
  PutU8(b, 0);
}
// The wide form has a 16-bit count, the narrow one a single byte, so a narrow list holds at most
// 255 entries. The entries are the same in both.
static void PutByteList(Bytes& b, const std::vector<uint8_t>& v, bool wide) {
  if (wide)
    PutU16(b, uint16_t(v.size()));
  else
    PutU8(b, uint8_t(v.size()));
  for (uint8_t c : v) PutU8(b, c);
}
// For each country there are two levels of rings. The number of rings is shifted left by one to
// make room for the flag of the level in bit 0: three rings with the flag set are stored as 7.
Bytes MapInfoRecord::Outlines() const {
  Bytes b;
  PutCompactU(b, uint32_t(outlines.size()));
  for (auto& o : outlines) {
    PutU8(b, o.country);
    for (int level = 0; level < 2; ++level) {
      PutCompactU(b, uint32_t(o.rings[level].size() << 1) | (o.flags[level] ? 1u : 0u));
      for (auto& ring : o.rings[level]) {
        PutCompactU(b, uint32_t(ring.size()));
        for (size_t i = 0; i < ring.size(); ++i) {
          // The first point of a ring is stored whole and each later one as the step from its
          // predecessor: (100, 200) and (150, 200) become 100, 200, 50, 0. The steps start afresh
          // with each ring.
          PutCompactSM(b, i ? ring[i].first - ring[i - 1].first : ring[i].first);
          PutCompactSM(b, i ? ring[i].second - ring[i - 1].second : ring[i].second);
        }
      }
    }
  }
  return b;
}
// The parts are the same for all versions but their order is not: version 2040008 has the middle
// part before the countries and the outlines behind the tail, while the others have countries and
// outlines first and two more words at the end. Keeping the parts in lambdas means that a change
// to one reaches both orders.
Bytes MapInfoRecord::Serialize() const {
  Bytes body;
  PutU32(body, version);
  auto middle = [&](Bytes& b) {
    PutNarrow(b, texts[2]);
    PutU32(b, numberA);
    PutNarrow(b, texts[1]);
    PutU16(b, valueB);
    PutU8(b, kind);
    PutU16(b, valueC);
    for (int k = 3; k <= 6; ++k) PutNarrow(b, texts[k]);
    PutU32(b, valueD);
    PutU8(b, valueE);
    PutU32(b, valueF);
    PutU32(b, valueG);
    PutU32(b, valueH);
    PutNarrow(b, texts[7]);
  };
  auto tail = [&](Bytes& b) {
    PutByteList(b, list3, false);
    PutByteList(b, list4, false);
    PutNarrow(b, notice);
    PutNarrow(b, texts[8]);
    PutU16(b, 0);  // ignored
    PutU16(b, 0);  // two empty text lists
    PutU16(b, 0);
    for (int32_t v : box) PutCompactSM(b, v);
    PutCompactU(b, nonZero);
    PutU32(b, uint32_t(blob1.size()));
    PutBytes(b, blob1);
    PutU32(b, uint32_t(blob2.size()));
    PutBytes(b, blob2);
  };
  auto squaresPart = [&](Bytes& b) {
    PutU32(b, squaresFlag ? 1 : 0);
    if (!squaresFlag) return;
    PutU32(b, uint32_t(squares.size()));
    for (auto& l : squares) {
      PutU32(b, uint32_t(l.size()));
      for (uint32_t v : l) PutU32(b, v);
    }
  };
  PutNarrow(body, name);
  if (version == 2040008) {
    middle(body);
    PutByteList(body, countries, true);
    PutByteList(body, list2, true);
    tail(body);
    PutBytes(body, Outlines());
    squaresPart(body);
  } else {
    PutByteList(body, countries, true);
    PutByteList(body, list2, true);
    PutBytes(body, Outlines());
    middle(body);
    tail(body);
    squaresPart(body);
    PutU32(body, trailing[0]);
    PutU32(body, trailing[1]);
  }
  Bytes b;
  // The size in front does not count its own four bytes. Town::RegionSpecOf cuts it off again,
  // because the region file writes a size of its own at that place.
  PutU32(b, uint32_t(body.size()));
  PutBytes(b, body);
  return b;
}

// ---- Tile countries --------------------------------------------------------------
Bytes EncodeCountryString(const std::vector<uint8_t>& alphabet, const std::vector<uint8_t>& text) {
  Bytes b;
  // Codes are stored from last to first as indexes into the alphabet, with the top bit set while
  // more follow. For the alphabet {0x0E, 0x51, 0x22} the text {0x51, 0x0E} gives the bytes 80 01.
  // An index has to stay below 128, and an empty text writes nothing and so has no end mark.
  std::vector<uint8_t> rev(text.rbegin(), text.rend());
  for (size_t i = 0; i < rev.size(); ++i) {
    auto it = std::find(alphabet.begin(), alphabet.end(), rev[i]);
    if (it == alphabet.end()) throw std::runtime_error("country not in alphabet");
    uint8_t v = uint8_t(it - alphabet.begin());
    PutU8(b, uint8_t(v | (i + 1 < rev.size() ? 0x80 : 0)));
  }
  return b;
}
// Keys are (column, row) pairs in row order. An entry in the row of the previous one stores only
// the column step with bit 0 clear; otherwise bit 0 is set, the column is whole and a row step
// follows. The keys (42, 18) and (43, 18) start with 85 and 18 for the first and 2 for the second,
// each followed by its string index.
Bytes EncodeCountryEntries(const std::vector<std::pair<uint32_t, uint32_t>>& keys, const std::vector<uint32_t>& idx) {
  Bytes b;
  uint32_t col = 0, row = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].second == row && keys[i].first >= col) {
      PutVarint(b, (keys[i].first - col) << 1);
    } else {
      PutVarint(b, (keys[i].first << 1) | 1);
      PutVarint(b, (keys[i].second - row) & 0xFFFF);
    }
    col = keys[i].first;
    row = keys[i].second;
    PutVarint(b, idx[i]);
  }
  return b;
}
Bytes TileCountries::Serialize() const {
  Bytes b;
  PutU8(b, uint8_t(alphabet.size()));
  for (uint8_t a : alphabet) PutU8(b, a);
  PutU16(b, uint16_t(strings.size()));
  uint32_t y = 0;
  // The sum of the text lengths is also the size of the encoded strings in bytes, since
  // EncodeCountryString writes one byte for each code.
  for (auto& s : strings) y += uint32_t(s.size());
  PutU16(b, uint16_t(y));
  for (auto& s : strings) PutBytes(b, EncodeCountryString(alphabet, s));
  for (auto& level : levels) {
    // keys ascend as column | row << 16: row first, then column
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> sorted;
    // The pair is turned round to (row, column) so that the plain pair comparison sorts by row
    // first; the loop below turns it back for the encoder.
    for (auto& e : level) sorted.push_back({{e.first.second, e.first.first}, e.second});
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    std::vector<uint32_t> idx;
    for (auto& e : sorted) {
      keys.push_back({e.first.second, e.first.first});
      idx.push_back(e.second);
    }
    PutU32(b, uint32_t(keys.size()));
    PutBytes(b, EncodeCountryEntries(keys, idx));
  }
  return b;
}
// Finds the entry with the greatest key that is not above the tile's own, so an entry also holds
// for the tiles after it until the next entry. With entries at (43, 18) and (44, 18), tile (50,
// 18) gets the one at column 44. Null is returned for a level without a list and for a tile before
// the first entry.
const std::vector<uint8_t>* TileCountries::Lookup(uint32_t level, uint32_t column, uint32_t row) const {
  if (level >= levels.size()) return nullptr;
  uint64_t key = uint64_t(row) << 16 | (column & 0xFFFF);
  const std::vector<uint8_t>* found = nullptr;
  uint64_t bestKey = 0;
  for (auto& e : levels[level]) {
    uint64_t k = uint64_t(e.first.second) << 16 | e.first.first;
    if (k <= key && (!found || k >= bestKey)) {
      found = &strings[e.second];
      bestKey = k;
    }
  }
  return found;
}

// ---- Link address parts --------------------------------------------------------------------
Bytes AddressFormA(const AddressSide& side, bool firstSide, AddressLayout layout) {
  Bytes b;
  // bit 2 set: the first side (schemes 1, 3); clear: the second side (scheme 2)
  uint8_t b0 = uint8_t((side.scheme & 3) << 2);
  // Scheme 0 has bit 2 clear as well and so passes for the second side; schemes 1 and 3 pass for
  // the first side alone.
  if (firstSide != ((b0 & 0x04) != 0)) throw std::runtime_error("scheme does not fit the side");
  if (side.formatRef >= 0) b0 |= 0x10;
  if (side.downwards) b0 |= 0x20;
  if (layout == kAddrNibble) b0 |= 0x40;
  if (layout == kAddrBytes) b0 |= 0x80;
  PutU8(b, b0);
  if (side.formatRef >= 0) PutCompactU(b, uint32_t(side.formatRef));
  if (layout == kAddrNibble) {
    // Start and step share a byte, start in the upper half, so both have to be below 16 for this
    // layout: start 3 with step 9 gives 0x39.
    PutU8(b, uint8_t(side.start << 4 | (side.step & 15)));
  } else if (layout == kAddrBytes) {
    PutU8(b, uint8_t(side.start));
    PutU8(b, uint8_t(side.step));
  } else {
    PutCompactU(b, side.start);
    PutCompactU(b, side.step);
  }
  return b;
}

Bytes AddressFormB(const AddressSide& first, const AddressSide& second, bool swapSchemes, bool nibbleStarts,
                   bool nibbleSteps) {
  Bytes b;
  bool refs = first.formatRef >= 0 || second.formatRef >= 0;
  // The nibble forms are a wish: if either side has a number of 16 or more, the compact form is
  // taken for both. For the town's street, starts 0 and 1 fit and steps 19 and 19 do not, so the
  // result is 41 01 4C 4C.
  nibbleStarts = nibbleStarts && first.start < 16 && second.start < 16;
  nibbleSteps = nibbleSteps && first.step < 16 && second.step < 16;
  uint8_t b0 = 0x01;
  if (swapSchemes) b0 |= 0x04;
  if (refs) b0 |= 0x08;
  if (first.downwards) b0 |= 0x10;
  if (second.downwards) b0 |= 0x20;
  if (nibbleStarts) b0 |= 0x40;
  if (nibbleSteps) b0 |= 0x80;
  PutU8(b, b0);
  if (refs) {
    // The two references are written together or not at all, so a side without one gets 0 as soon
    // as the other side has one.
    PutCompactU(b, uint32_t(first.formatRef < 0 ? 0 : first.formatRef));
    PutCompactU(b, uint32_t(second.formatRef < 0 ? 0 : second.formatRef));
  }
  if (nibbleStarts) {
    PutU8(b, uint8_t(first.start << 4 | second.start));
  } else {
    PutCompactU(b, first.start);
    PutCompactU(b, second.start);
  }
  if (nibbleSteps) {
    PutU8(b, uint8_t(first.step << 4 | second.step));
  } else {
    PutCompactU(b, first.step);
    PutCompactU(b, second.step);
  }
  return b;
}

// Gives the first and last house number a reader should arrive at. Scheme 1 maps n to 2n + 1 and
// scheme 2 to 2n: start 0 and step 19 give 1 to 39, start 1 and step 19 give 2 to 40. A side that
// runs downwards has the two ends exchanged before the mapping.
std::pair<uint32_t, uint32_t> AddressNumbers(const AddressSide& side) {
  uint32_t a = side.downwards ? side.start + side.step : side.start;
  uint32_t z = side.downwards ? side.start : side.start + side.step;
  auto map = [&](uint32_t n) { return side.scheme == 1 ? 2 * n + 1 : (side.scheme == 2 ? 2 * n : n); };
  return {map(a), map(z)};
}

// ---- Link record headers -------------------------------------------------------------------
Bytes LinkHeaderShort(uint8_t form, uint8_t flags) {
  // Bit 0 stays clear to mark the short form, the form number sits in bits 1 to 3 and flags may
  // use bits 4 to 6 only. Bit 7 is left free, and StreetRecordBytes uses it for the master mark.
  if (form > 7 || (flags & 0x8F)) throw std::runtime_error("short link header out of range");
  return Bytes{uint8_t(form << 1 | flags)};
}

// Bit 0 set marks the long form. The second count starts at bit 1 and the first at bit 6, four
// bits each; 15 there means that an extra byte holds the rest, the first count's byte ahead of the
// second's. Counts 20 and 1 give the word 0x03C3 and the extra byte 5.
Bytes LinkHeaderLong(uint32_t count1, uint32_t count2, uint8_t flags) {
  if (count1 > 15 + 255 || count2 > 15 + 255 || (flags & 0x8F)) throw std::runtime_error("long link header out of range");
  uint32_t c1 = count1 < 15 ? count1 : 15, c2 = count2 < 15 ? count2 : 15;
  uint32_t word = 1 | c2 << 1 | c1 << 6 | uint32_t(flags) << 8;
  Bytes b{uint8_t(word), uint8_t(word >> 8)};
  if (c1 == 15) b.push_back(uint8_t(count1 - 15));
  if (c2 == 15) b.push_back(uint8_t(count2 - 15));
  return b;
}

// ---- Administrative area records ----------------------------------------------------------
Bytes AdminRecord(const AdminRecordSpec& a) {
  if (a.levelMask > 31 || a.parentOffsets.size() > 4) throw std::runtime_error("admin record out of range");
  // The highest named level is the area itself and the lower ones are its parents, so the mask
  // fixes how many offsets must be given. Mask 0x05 names levels 2 and 0: one parent, and the byte
  // written below is 1 | 5 << 3 = 0x29. An empty mask leaves own at -1 and allows no parents.
  int own = -1;
  for (int k = 4; k >= 0 && own < 0; --k)
    if (a.levelMask & (1u << k)) own = k;
  size_t parents = 0;
  for (int k = 0; k < own; ++k)
    if (a.levelMask & (1u << k)) ++parents;
  if (parents != a.parentOffsets.size()) throw std::runtime_error("admin parents do not match the level mask");
  Bytes b;
  PutCompactU(b, a.nameOffset << 1 | (a.type >= 0 ? 1u : 0u));
  if (a.type >= 0) PutU8(b, uint8_t(a.type));
  PutU8(b, a.country);
  PutU8(b, uint8_t(parents | uint32_t(a.levelMask) << 3));
  for (uint32_t o : a.parentOffsets) PutCompactU(b, o);
  return b;
}

// Sections of typed records: per type in turn, a short count and the records.
template <class T, class Key, class Put>
static void CountedGroups(Bytes& b, const std::vector<T>& items, uint8_t groups, Key key, Put put) {
  // Each group writes its count even when it is empty, since a reader knows the type of a record
  // only from the group it is in. Inside a group the records keep the order of the input, and code
  // that pairs records with their input afterwards depends on that.
  for (uint8_t g = 0; g < groups; ++g) {
    std::vector<const T*> of;
    for (auto& it : items)
      if (key(it) == g) of.push_back(&it);
    PutShort(b, uint16_t(of.size()));
    for (auto* it : of) put(*it, g);
  }
}

// ---- Node sections ----------------------------------------------------------------------------
LocationIndex MakeLocationIndex(std::vector<std::string> names) {
  LocationIndex out;
  // Sorting comes first because the index, the offsets and the records all run parallel to the
  // sorted names.
  std::sort(names.begin(), names.end());
  out.names = names;
  // Symbol 0 is given a weight at the start so that the end mark has a code in the table even if
  // no name of even length asks for it.
  std::map<uint16_t, uint32_t> weights{{0, 1}};
  std::vector<std::vector<uint16_t>> symbols;
  for (const std::string& n : names) {
    std::vector<uint16_t> s;
    for (size_t i = 0; i < n.size(); i += 2) {
      // Two bytes make one symbol, the first in the low half. "Town" becomes 0x6F54 and 0x6E77.
      const uint8_t lo = uint8_t(n[i]), hi = i + 1 < n.size() ? uint8_t(n[i + 1]) : 0;
      s.push_back(uint16_t(lo | hi << 8));
    }
    // The end of a name is a symbol whose high byte is zero. An odd length provides that by itself
    // with its last single byte; an even length needs the extra 0 symbol.
    if (n.size() % 2 == 0) s.push_back(0);
    for (uint16_t v : s) ++weights[v];
    symbols.push_back(s);
  }
  HuffTable table(weights);
  out.table = table.Serialize();
  // Coding is a second pass because the table depends on the symbols of all names. Each name has
  // its own writer, so its record starts on a byte border and can be reached through the 32-bit
  // offset placed in the index.
  for (const auto& s : symbols) {
    BitWriter w;
    for (uint16_t v : s) table.Encode(w, v);
    w.Align();
    out.offsets.push_back(uint32_t(out.records.size()));
    PutU32(out.index, uint32_t(out.records.size()));
    out.records.insert(out.records.end(), w.Data().begin(), w.Data().end());
    out.largest = std::max<uint32_t>(out.largest, uint32_t(w.Data().size()));
  }
  return out;
}

LocationIndex MakeLocationIndex(const std::vector<std::u16string>& texts) {
  // The set drops duplicates, so several strings with the same text lead to one index entry. A
  // text that is empty once its leading digit is gone is left out.
  std::set<std::string> names;
  for (const std::u16string& t : texts) {
    size_t from = !t.empty() && t[0] >= u'0' && t[0] <= u'9' ? 1 : 0;  // the part-type character
    std::string utf8;
    for (size_t i = from; i < t.size(); ++i) {
      uint32_t ch = t[i];
      // A surrogate pair is joined to one code point before it is turned into UTF-8: D83D DE00
      // gives 0x1F600, which takes the four-byte branch. The second half is consumed here by ++i.
      if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < t.size()) ch = 0x10000 + ((ch - 0xD800) << 10) + (t[++i] - 0xDC00);
      if (ch < 0x80) {
        utf8.push_back(char(ch));
      } else if (ch < 0x800) {
        utf8.push_back(char(0xC0 | ch >> 6));
        utf8.push_back(char(0x80 | (ch & 0x3F)));
      } else if (ch < 0x10000) {
        utf8.push_back(char(0xE0 | ch >> 12));
        utf8.push_back(char(0x80 | (ch >> 6 & 0x3F)));
        utf8.push_back(char(0x80 | (ch & 0x3F)));
      } else {
        utf8.push_back(char(0xF0 | ch >> 18));
        utf8.push_back(char(0x80 | (ch >> 12 & 0x3F)));
        utf8.push_back(char(0x80 | (ch >> 6 & 0x3F)));
        utf8.push_back(char(0x80 | (ch & 0x3F)));
      }
    }
    if (!utf8.empty()) names.insert(utf8);
  }
  return MakeLocationIndex(std::vector<std::string>(names.begin(), names.end()));
}

Bytes LocationSection(const std::vector<uint8_t>& countries, const int32_t box[4], const Bytes& b, const Bytes& c,
                      const Bytes& d, const Bytes& strings, uint32_t h8, uint32_t h10) {
  uint32_t groups[8];
  // The group words are filled with numbers that differ from one another, so a reader that mixes
  // them up is noticed. The two parameters replace groups 3 and 5, which are header words 8 and
  // 10.
  for (uint32_t k = 0; k < 8; ++k) groups[k] = 1005 + k;
  groups[3] = h8;
  groups[5] = h10;
  return LocationSection(countries, box, b, c, d, strings, groups);
}

// A record here is the coded key directly followed by its entry list. The keys are coded first by
// MakeLocationIndex; then index, offsets and records are rebuilt, because each inserted list moves
// the records behind it. The table is taken over unchanged, and largest still measures the coded
// keys alone.
LocationIndex MakeKeywordIndex(const std::map<std::string, Bytes>& entryLists) {
  std::vector<std::string> keys;
  for (const auto& e : entryLists) keys.push_back(e.first);
  LocationIndex keyed = MakeLocationIndex(keys);
  LocationIndex out = keyed;
  out.index.clear();
  out.records.clear();
  out.offsets.clear();
  for (size_t i = 0; i < keyed.names.size(); ++i) {
    const uint32_t from = keyed.offsets[i];
    // A key's record ends where the next one begins, and the last ends with the data.
    const uint32_t to = i + 1 < keyed.offsets.size() ? keyed.offsets[i + 1] : uint32_t(keyed.records.size());
    out.offsets.push_back(uint32_t(out.records.size()));
    PutU32(out.index, uint32_t(out.records.size()));
    out.records.insert(out.records.end(), keyed.records.begin() + from, keyed.records.begin() + to);
    const Bytes& list = entryLists.at(keyed.names[i]);
    out.records.insert(out.records.end(), list.begin(), list.end());
  }
  return out;
}

Bytes LocationSection(const std::vector<uint8_t>& countries, const int32_t box[4], const Bytes& b, const Bytes& c,
                      const Bytes& d, const Bytes& strings, const uint32_t groups[8]) {
  uint32_t h[17] = {};
  // The header has 17 words of 4 bytes, hence 68 for the first part. Each later offset adds the
  // size of the part before it, so h[4] is where the strings start, and these run to the end of
  // the section.
  h[0] = 68;
  h[1] = h[0] + uint32_t(countries.size());
  h[2] = h[1] + uint32_t(b.size());
  h[3] = h[2] + uint32_t(c.size());
  h[4] = h[3] + uint32_t(d.size());
  for (uint32_t k = 0; k < 8; ++k) h[5 + k] = groups[k];
  for (int k = 0; k < 4; ++k) h[13 + k] = uint32_t(box[k]);
  Bytes out;
  for (uint32_t v : h) PutU32(out, v);
  out.insert(out.end(), countries.begin(), countries.end());
  for (const Bytes* s : {&b, &c, &d, &strings}) out.insert(out.end(), s->begin(), s->end());
  return out;
}

Bytes NodeSection(const std::vector<NodeRecordSpec>& nodes, bool deepest) {
  Bytes b;
  for (auto& n : nodes)
    if (n.type >= 14) throw std::runtime_error("node type 14 is never read");
  // Fifteen counts are written although type 14 is refused above, so the last group is always
  // empty but its count is still there.
  CountedGroups(b, nodes, 15, [](const NodeRecordSpec& n) { return n.type; }, [&](const NodeRecordSpec& rec, uint8_t type) {
    const NodeRecordSpec* n = &rec;
    if (n->strings.empty() || n->strings.size() > 4) throw std::runtime_error("a node has 1 to 4 strings");
    // Bit 0 of x announces the category byte and bit 0 of y the value byte. With this bit and the
    // length bit of PutShort, 14 bits remain, so both coordinates have to be below 16384.
    PutShort(b, uint16_t(n->x << 1 | (n->category >= 0 ? 1 : 0)));
    PutShort(b, uint16_t(n->y << 1 | (n->value >= 0 ? 1 : 0)));
    if (n->category >= 0) PutU8(b, uint8_t(n->category));
    if (n->value >= 0) PutU8(b, uint8_t(n->value));
    // The number of strings minus one takes the two lowest bits, which is why a node has at most
    // four: offset 50 with two strings is stored as 201.
    PutCompactU(b, n->strings[0] << 2 | uint32_t(n->strings.size() - 1));
    for (size_t i = 1; i < n->strings.size(); ++i) PutCompactU(b, n->strings[i]);
    // The identifier exists only on the deepest level. Types 11 and 12 have it shifted by one with
    // bit 0 clear, the other types have it as it is.
    if (deepest) PutShort(b, uint16_t((type == 11 || type == 12) ? n->identifier << 1 : n->identifier));
  });
  return b;
}

// ---- Area sections ----------------------------------------------------------------------------------
static void PutSignedShort(Bytes& b, int32_t v) {
  // One byte holds -64 to 63 and two bytes -16384 to 16383, the lowest bit telling them apart: -1
  // is FE in one byte.
  if (v >= -64 && v < 64) {
    PutU8(b, uint8_t(v << 1));
  } else if (v >= -16384 && v < 16384) {
    PutU16(b, uint16_t((v << 1) | 1));
  } else {
    throw std::runtime_error("signed short out of range");
  }
}

Bytes AreaSection(const std::vector<AreaRecordSpec>& areas, int32_t west, int32_t north, uint32_t level,
                  uint32_t deepest) {
  // Points are written in plain map units, which holds only for a section exactly two levels above
  // the deepest, such as level 4 of 6.
  if (int(deepest) - 2 - int(level) != 0) throw std::runtime_error("only unshifted area deltas are written");
  Bytes b;
  CountedGroups(b, areas, 15, [](const AreaRecordSpec& a) { return a.type; }, [&](const AreaRecordSpec& rec, uint8_t type) {
    const AreaRecordSpec* a = &rec;
    bool polygon = type < 10;
    if (a->points.size() < (polygon ? 3u : 2u)) throw std::runtime_error("too few area points");
    uint32_t s = uint32_t(a->points.size() - 2);
    // Types from 10 upwards are lines; they have no triangles, so the fan flag is forced for them
    // and the triangle list at the end is skipped.
    bool fan = polygon ? a->fan : true;
    if (type == 13) PutU8(b, a->borderLevel);
    uint8_t low = uint8_t((fan ? 0 : 2) | (a->byteDeltas ? 4 : 0));
    // There are three forms of the head. The one-byte form has no name bit and is therefore kept
    // for named areas with s below 32; the 16-bit form has a name bit and 11 bits for s; the long
    // form sets 0x10 and puts s in a word of its own. A named triangle without a fan has s = 1 and
    // low = 2, which gives 0x0A.
    if (a->name >= 0 && s < 32) {
      PutU8(b, uint8_t(low | s << 3));
    } else if (s < 2048) {
      uint32_t w = 1u | low | (a->name >= 0 ? 8u : 0u) | s << 5;
      PutU16(b, uint16_t(w));
    } else {
      PutU8(b, uint8_t(1 | low | (a->name >= 0 ? 8 : 0) | 0x10));
      PutU8(b, 0);
      PutU16(b, uint16_t(s));
    }
    if (a->name >= 0) PutCompactU(b, uint32_t(a->name));
    // The first point is measured east from the west edge and south from the north edge. The steps
    // after it are plain differences, so there a positive y leads north, opposite to the first
    // point.
    PutCompactS(b, a->points[0].first - west);
    PutCompactS(b, north - a->points[0].second);
    for (size_t i = 1; i < a->points.size(); ++i) {
      int32_t d[2] = {a->points[i].first - a->points[i - 1].first, a->points[i].second - a->points[i - 1].second};
      for (int32_t v : d) {
        if (!a->byteDeltas) {
          PutSignedShort(b, v);
        } else if (v >= -128 && v < 128) {
          PutU8(b, uint8_t(int8_t(v)));
        } else {
          throw std::runtime_error("byte delta out of range");
        }
      }
    }
    if (polygon && !fan) {
      if (a->triangles.size() % 3) throw std::runtime_error("triangles come in threes");
      PutShort(b, uint16_t(a->triangles.size() / 3));
      // The vertex numbers take a byte each while the area has at most 254 points, and the
      // variable form beyond that, so the width follows from the point count alone and needs no
      // flag.
      bool bytes = a->points.size() + 1 < 256;
      for (uint16_t i : a->triangles) {
        if (bytes)
          PutU8(b, uint8_t(i));
        else
          PutShort(b, i);
      }
    }
  });
  return b;
}

// ---- Upper-level street sections ---------------------------------------------------------------
Bytes UpperStreetSection(const std::vector<UpperStreetSpec>& links, int32_t west, int32_t north, uint32_t shift,
                         std::vector<std::vector<std::pair<int32_t, int32_t>>>* decoded) {
  const int32_t unit = int32_t(1) << shift;
  // Rounds to the nearest grid step, where one step is 2^shift map units: with shift 2, an offset
  // of 10 becomes step 3, as lround takes halves away from zero.
  auto grid = [&](int32_t v) { return int32_t(std::lround(double(v) / unit)); };
  Bytes b;
  CountedGroups(b, links, 11, [](const UpperStreetSpec& l) { return l.roadClass; }, [&](const UpperStreetSpec& rec, uint8_t) {
    const UpperStreetSpec* l = &rec;
    if (l->points.size() < 2 || l->points.size() > 4097) throw std::runtime_error("upper street points out of range");
    uint32_t c = uint32_t(l->points.size() - 2);
    bool named = l->nameNumber >= 0;
    uint8_t u = uint8_t((named ? 1 : 0) | (l->style ? 2 : 0));
    // Up to 17 points fit one byte with c in the upper half. Beyond that bit 3 is set and c takes
    // 12 bits, its high four in this byte: c = 300, or 0x12C, gives 0x18 and 0x2C when no other
    // flag is set. That is where the limit of 4097 points comes from.
    if (c < 16) {
      PutU8(b, uint8_t(u | c << 4));
    } else {
      PutU8(b, uint8_t(u | 8 | (c >> 8) << 4));
      PutU8(b, uint8_t(c));
    }
    if (named) PutU8(b, l->country);
    // grid steps from the west and north edges
    std::vector<std::pair<int32_t, int32_t>> g;
    // All points are put on the grid before the steps are taken, so the rounding of one point does
    // not carry over to the next and the line ends where it should.
    for (auto& p : l->points) g.push_back({grid(p.first - west), grid(north - p.second)});
    if (g[0].first < 0 || g[0].second < 0) throw std::runtime_error("first point outside the tile");
    PutShort(b, uint16_t(g[0].first));
    PutShort(b, uint16_t(g[0].second));
    for (size_t i = 1; i < g.size(); ++i) {
      int32_t dx = g[i].first - g[i - 1].first, dy = g[i].second - g[i - 1].second;  // dy: southwards
      PutShort(b, uint16_t(uint32_t(dx < 0 ? -dx : dx) << 1 | (dx < 0 ? 1u : 0u)));
      PutShort(b, uint16_t(uint32_t(dy < 0 ? -dy : dy) << 1 | (dy < 0 ? 1u : 0u)));
    }
    // The name number is the last field of the record, behind the points, although its flag and
    // the country byte stand in front of them.
    if (named) PutCompactU(b, uint32_t(l->nameNumber));
    // The caller gets back the points as a reader will see them, after rounding to the grid, and
    // in the order the records are written, which is by road class and not that of the input.
    if (decoded) {
      decoded->emplace_back();
      for (auto& p : g) decoded->back().push_back({west + p.first * unit, north - p.second * unit});
    }
  });
  return b;
}

// ---- Detailed street records --------------------------------------------------------------------
namespace {
// Writes the geometry bits, or only collects their symbols.
struct GeometrySink {
  // One routine, Geometry, drives both the counting pass and the writing pass through this type,
  // so the two cannot disagree on which symbols occur. For counting, w and table are null and
  // weights is set; for writing it is the reverse.
  BitWriter* w;
  const HuffTable* table;
  Weights* weights;
  void Bit(uint32_t v) {
    if (w) w->Put(v, 1);
  }
  void Symbol(uint32_t v) {
    if (v > 0xFFFF) throw std::runtime_error("symbol out of range");
    if (weights) ++(*weights)[uint16_t(v)];
    if (w) table->Encode(*w, uint16_t(v));
  }
  // Values below 0x8000 take one symbol with bit 0 clear. Larger ones give their low 14 bits with
  // bit 0 set and then the rest: 0x8000 becomes the symbols 1 and 2. The rest has to fit a symbol
  // too, so values from 2^30 on throw.
  void Long(uint32_t v) {
    if (v < 0x8000) {
      Symbol(v << 1);
    } else {
      Symbol((v & 0x3FFF) << 1 | 1);
      Symbol(v >> 14);
    }
  }
};
// The sign is in bit 0 and the magnitude above it: -5 gives 11 and 5 gives 10.
uint32_t DeltaCode(int32_t d) { return uint32_t(d < 0 ? -d : d) << 1 | (d < 0 ? 1u : 0u); }

// A master record writes its points; a slave record writes only which points of its master it
// uses. Both go through the sink, so the routine must read nothing that changes between the
// counting and the writing pass.
void Geometry(const StreetRecord& r, int32_t left, int32_t top, GeometrySink& g) {
  if (!r.master) {
    if (r.slaveStart < 1 || r.slaveCount < 2) throw std::runtime_error("slave range out of range");
    // The range is stored as the point before the first one and the number of points minus two.
    // Two points starting at index 2 give start 1 and count 0, in one symbol 0x100. That form has
    // eight bits for the start; a larger one makes the symbol too big and throws.
    uint32_t start = r.slaveStart - 1, count = r.slaveCount - 2;
    if (count < 128) {
      g.Symbol(start << 8 | count << 1);
    } else {
      g.Symbol(count << 1 | 1);
      g.Symbol(start);
    }
    return;
  }
  // ownPoints of 0 means that all points belong to the street itself. Otherwise the points past it
  // are there for the slaves, and the record then carries both the total and the own count.
  size_t n = r.ownPoints ? r.ownPoints : r.points.size();
  if (r.points.size() < 2 || n < 2 || n > r.points.size()) throw std::runtime_error("street points out of range");
  bool extra = n < r.points.size();
  g.Bit(extra ? 1 : 0);
  g.Bit(0);  // deltas as symbols
  g.Bit(0);  // no per-point flags
  g.Symbol(uint32_t(r.points.size() - 2));
  if (extra) g.Symbol(uint32_t(n - 2));
  // Symbols are unsigned, so the first point must not lie west of or above the tile corner it is
  // measured from.
  if (r.points[0].first < left || r.points[0].second > top) throw std::runtime_error("first point outside the tile");
  g.Symbol(uint32_t(r.points[0].first - left));
  g.Symbol(uint32_t(top - r.points[0].second));
  for (size_t i = 1; i < r.points.size(); ++i) {
    g.Symbol(DeltaCode(r.points[i].first - r.points[i - 1].first));
    g.Symbol(DeltaCode(r.points[i].second - r.points[i - 1].second));
  }
  if (r.nameNumber >= 0) {
    if (r.nameNumber >= 0x2000000) throw std::runtime_error("name number too large");
    g.Long(uint32_t(r.nameNumber));
  }
  if (r.adminNumber & 1) throw std::runtime_error("the admin number is an offset << 1");
  // The admin number is an offset shifted left by one, which leaves bit 0 free to announce the
  // speed symbol. That is also why an odd number is refused.
  g.Long(r.adminNumber | (r.speedValue >= 0 ? 1u : 0u));
  if (r.speedValue >= 0) g.Symbol(uint32_t(r.speedValue));
}
}  // namespace

namespace {
// The ends' link values: running sums per end; an end reaching into
// neighbour tiles holds whole values.
void PutConnections(Bytes& b, const std::vector<uint32_t>& endA, const std::vector<uint32_t>& endB, bool neighbourA,
                    bool neighbourB) {
  // Within an end the values are stored as steps, which needs ascending order: 10 and 25 become 10
  // and 15. At an end that reaches other tiles sum stays 0, so each value is stored whole and the
  // order does not matter.
  for (int e = 0; e < 2; ++e) {
    const bool whole = e ? neighbourB : neighbourA;
    uint32_t sum = 0;
    for (uint32_t v : e ? endB : endA) {
      if (v < sum) throw std::runtime_error("connections must ascend");
      PutCompactU(b, v - sum);
      if (!whole) sum = v;
    }
  }
}
}  // namespace

// Counts the turn nibbles a record has to carry. An end counts only if it has at least two links,
// since one link leaves no choice, and only if the direction bits let traffic leave there. A
// two-way record with ends of 3 and 1 links has 3; with direction value 1 it has none.
uint32_t StreetTransitionCount(const StreetRecord& r) {
  static const uint8_t counts[8][2] = {{2, 2}, {1, 2}, {2, 1}, {1, 1}, {3, 2}, {2, 3}, {0, 2}, {2, 0}};
  uint32_t dir = r.attributes & 3;
  if (r.scheme == kLongHeader) {
    uint32_t a = uint32_t(r.endA.size()), b = uint32_t(r.endB.size());
    return (a >= 2 && dir != 1 ? a : 0) + (b >= 2 && dir != 2 ? b : 0);
  }
  uint32_t a = counts[r.scheme][0], b = counts[r.scheme][1];
  return (b >= 2 && dir != 1 ? b : 0) + (a >= 2 && dir != 2 ? a : 0);
}

// Runs the geometry without writing it, to collect weights. The table used later in
// StreetRecordBytes must come from weights that include this record.
void StreetSymbols(const StreetRecord& r, int32_t left, int32_t top, Weights& weights) {
  GeometrySink g{nullptr, nullptr, &weights};
  Geometry(r, left, top, g);
}

// Checks the record, then writes it front to back: header, presence flags, attributes, length,
// links, manoeuvres, routing part, geometry bits, lanes, signposts and address. Fields are present
// or absent according to the flags and attributes alone, so these and the data must agree.
// addressAt receives the place of the address from the start of the record, or -1 if there is
// none.
Bytes StreetRecordBytes(const StreetRecord& r, int32_t left, int32_t top, const HuffTable& table, int64_t* addressAt) {
  // Only the symmetric schemes and the long header: the readers agree on
  // which end is which.
  if (r.scheme != 0 && r.scheme != 3 && r.scheme != kLongHeader)
    throw std::runtime_error("only schemes 0, 3 and the long header are written");
  if (r.scheme == kLongHeader) {
    if (r.endA.empty() || r.endB.empty()) throw std::runtime_error("every end names a record");
  } else {
    size_t ends = r.scheme == 0 ? 2 : 1;
    if (r.endA.size() != ends || r.endB.size() != ends) throw std::runtime_error("connections do not match the scheme");
  }
  // These two attribute bits are set below from cdm and parentLink, so a caller cannot announce a
  // part that is not there.
  if (r.attributes & 0x0804) throw std::runtime_error("the parent and list bits follow from the record's fields");
  if (r.parentLink >= 0 && (r.parentLink > 0xFFFFF || r.kind > 15))
    throw std::runtime_error("a parent link takes 20 bits and a kind below 16");
  if (r.cdm.size() > 30) throw std::runtime_error("at most 30 manoeuvre entries");
  if (r.transitions.size() != (r.routingTail ? StreetTransitionCount(r) : 0))
    throw std::runtime_error("transition nibbles do not match");
  Bytes b;
  if (r.scheme == kLongHeader) {
    // the first end's count is the header's first count (bits 6-10)
    b = LinkHeaderLong(uint32_t(r.endA.size()), uint32_t(r.endB.size()), 0);
    // The master mark is bit 7 of the second byte in the long header but bit 7 of the only byte in
    // the short one.
    if (r.master) b[1] = uint8_t(b[1] | 0x80);
  } else {
    PutU8(b, uint8_t(r.scheme << 1 | (r.master ? 0x80 : 0)));  // selector 0: explicit attributes
  }
  if (r.signs.size() > 30) throw std::runtime_error("at most 30 signposts");
  if (r.lanes.size() > 255) throw std::runtime_error("at most 255 lane connections");
  for (int k = 0; k < 2; ++k) {
    if (r.lanePatterns[k] > 0xFFFF || r.laneFigures[k] > 0xFFFF)
      throw std::runtime_error("lane pattern indexes take 16 bits");
    if (!r.lanePatterns[k] && r.laneFigures[k]) throw std::runtime_error("a figure pattern needs a lane pattern");
    // Index 0 is the direction barred by attribute bit 2 and index 1 the one barred by bit 1. A
    // barred direction gets no place in the lane part further down, so a pattern for it could not
    // be written.
    if ((r.attributes & (k == 0 ? 2 : 1)) && r.lanePatterns[k])
      throw std::runtime_error("lanes for a direction the record cannot be driven in");
  }
  const bool directionValues = r.lanePatterns[0] || r.lanePatterns[1];
  uint8_t f = 0;
  if (directionValues) f |= 0x01;
  if (!r.lanes.empty()) f |= 0x02;
  if (!r.address.empty()) f |= 0x10;
  if (!r.signs.empty()) f |= 0x40;
  if (r.master && r.nameNumber >= 0) f |= 0x20;
  PutU8(b, f);
  PutU16(b, uint16_t(r.attributes | (r.cdm.empty() ? 0 : 0x0004) | (r.parentLink >= 0 ? 0x0800 : 0)));
  // The 20-bit parent link is split: its low four bits share this byte with the kind and the other
  // 16 follow as a word. Link 0x12345 with kind 5 gives the byte 0x55 and the word 0x1234.
  PutU8(b, uint8_t(r.kind | (r.parentLink >= 0 ? (r.parentLink & 15) << 4 : 0)));
  if (r.parentLink >= 0) PutU16(b, uint16_t(r.parentLink >> 4));
  PutCompactU(b, r.length << 2 | (r.neighbourA ? 1u : 0u) | (r.neighbourB ? 2u : 0u));
  PutConnections(b, r.endA, r.endB, r.neighbourA, r.neighbourB);
  if (!r.cdm.empty()) {
    PutU8(b, uint8_t(r.cdm.size()));
    for (auto& e : r.cdm) {
      if (e.flags & 0x0100) throw std::runtime_error("detail entries are not written");
      PutU16(b, e.flags);
      PutCompactU(b, e.first);
      if (e.flags & 0x0040) PutCompactU(b, e.second);
    }
  }
  if (r.routingTail) {
    PutU8(b, r.speedForward);
    if (r.attributes & 0x8000) PutU8(b, r.speedBackward);
    // Two nibbles share a byte, the earlier one in the low half; with an odd number the last high
    // half is zero. The nibbles 3, 5, 9 become 53 09.
    for (size_t i = 0; i < r.transitions.size(); i += 2)
      PutU8(b, uint8_t((r.transitions[i] & 15) | (i + 1 < r.transitions.size() ? (r.transitions[i + 1] & 15) << 4 : 0)));
    PutU8(b, r.posX);
    PutU8(b, r.posY);
  }
  if (r.master)
    PutU8(b, r.masterByte);
  else
    PutCompactU(b, r.backOffset);
  // The geometry bits have a writer of their own and are padded to whole bytes, so the lane,
  // signpost and address parts behind them start on a byte border.
  BitWriter w;
  GeometrySink g{&w, &table, nullptr};
  Geometry(r, left, top, g);
  PutBytes(b, w.Data());
  if (directionValues)
    for (int k = 0; k < 2; ++k) {
      // A direction that cannot be driven in is left out entirely, not written as 0, so a reader
      // has to consult the attributes to know how many entries there are.
      if (r.attributes & (k == 0 ? 2 : 1)) continue;
      PutVarint(b, r.lanePatterns[k]);
      if (r.lanePatterns[k]) PutVarint(b, r.laneFigures[k]);
    }
  if (!r.lanes.empty()) {
    PutU8(b, uint8_t(r.lanes.size()));
    for (const StreetRecord::LaneConnection& l : r.lanes) {
      PutCompactU(b, l.link);
      PutVarint(b, l.value);
    }
  }
  if (!r.signs.empty()) {
    PutU8(b, uint8_t(r.signs.size()));
    for (const StreetRecord::Sign& sg : r.signs) {
      PutCompactU(b, sg.text << 1);  // no sign value
      PutCompactU(b, sg.link);
    }
  }
  if (addressAt) *addressAt = r.address.empty() ? -1 : int64_t(b.size());
  PutBytes(b, r.address);
  return b;
}

// ---- Upper-level records ---------------------------------------------------------------

uint32_t UpperLevelTransitionCount(const UpperLevelRecord& r) {
  // On upper levels each link counts, even when it is the only one at its end, unlike
  // StreetTransitionCount, which starts at two.
  const uint32_t dir = r.attributes & 3;
  return (dir != 1 ? uint32_t(r.endA.size()) : 0u) + (dir != 2 ? uint32_t(r.endB.size()) : 0u);
}

Bytes UpperLevelRecordBytes(const UpperLevelRecord& r) {
  if (r.attributes & 0x0804) throw std::runtime_error("the parent and list bits follow from the record's fields");
  if (r.endA.size() + r.endB.size() > 60) throw std::runtime_error("at most 60 connected links");
  if (r.cdm.size() > 30) throw std::runtime_error("at most 30 manoeuvre entries");
  if (r.relation > 15) throw std::runtime_error("position flags take 4 bits");
  if (r.transitions.size() != (r.routingTail ? UpperLevelTransitionCount(r) : 0))
    throw std::runtime_error("transition nibbles do not match");
  Bytes b;
  PutCompactU(b, r.composedOffset);
  // The offset written before the header has a variable length, so the header's position is noted
  // in order to set the composed mark in its second byte.
  const size_t head = b.size();
  PutBytes(b, LinkHeaderLong(uint32_t(r.endA.size()), uint32_t(r.endB.size()), r.continued ? 0x40 : 0));
  if (r.composed) b[head + 1] = uint8_t(b[head + 1] | 0x80);
  PutU16(b, uint16_t(r.attributes | (r.cdm.empty() ? 0 : 0x0004) | (r.parentLink >= 0 ? 0x0800 : 0)));
  if (r.parentLink >= 0) PutCompactU(b, uint32_t(r.parentLink) << 4 | r.relation);
  PutCompactU(b, r.length << 2 | (r.neighbourA ? 1u : 0u) | (r.neighbourB ? 2u : 0u));
  // Manoeuvres are split here: the count and all flag words stand before the links, and the link
  // values follow behind them in the second loop. Both loops must run over the entries in the same
  // order.
  if (!r.cdm.empty()) {
    PutU8(b, uint8_t(r.cdm.size()));
    for (const CdmEntry& e : r.cdm) {
      if (e.flags & 0x0100) throw std::runtime_error("detail entries are not written");
      PutU16(b, e.flags);
    }
  }
  PutConnections(b, r.endA, r.endB, r.neighbourA, r.neighbourB);
  for (const CdmEntry& e : r.cdm) {
    PutCompactU(b, e.first);
    if (e.flags & 0x0040) PutCompactU(b, e.second);
  }
  if (r.routingTail) {
    PutU8(b, r.speedForward);
    if (r.attributes & 0x8000) PutU8(b, r.speedBackward);
    for (size_t i = 0; i < r.transitions.size(); i += 2)
      PutU8(b, uint8_t((r.transitions[i] & 15) | (i + 1 < r.transitions.size() ? (r.transitions[i + 1] & 15) << 4 : 0)));
    for (uint16_t v : {r.first[0], r.first[1], r.last[0], r.last[1]}) PutU16(b, v);
  }
  return b;
}

Bytes ComposedRecordBytes(const std::vector<ComposedComponent>& components) {
  // A component names a tile by one byte each for column and row and a record in it by offset, so
  // both tile numbers have to be below 256.
  Bytes b;
  PutCompactU(b, uint32_t(components.size()));
  for (const ComposedComponent& c : components) {
    PutU8(b, c.column);
    PutU8(b, c.row);
    PutCompactU(b, c.offset);
  }
  return b;
}

// ---- Detailed street sections ---------------------------------------------------------
DetailedStreets PlaceStreets(std::vector<StreetPiece>& pieces, const std::vector<StreetRule>& rules,
                             const DetailedGrid& grid, size_t maxJoins,
                             const std::vector<std::pair<uint32_t, uint32_t>>& alsoTiles,
                             const TurnNibble& turnNibble) {
  // Joins the pieces at their common end points, chooses the header scheme of each, and encodes
  // the records tile by tile until all offsets agree. It changes the records of the caller's
  // pieces: links, schemes, transitions, manoeuvres and back offsets are filled in here.
  typedef std::pair<uint32_t, uint32_t> Cell;
  auto left = [&](const StreetPiece& p) { return grid.west + int32_t(p.column * grid.side); };
  auto top = [&](const StreetPiece& p) { return grid.south + int32_t((p.row + 1) * grid.side); };
  if (maxJoins > 2) throw std::runtime_error("schemes 0 and 3 carry at most two links per end");
  DetailedStreets out;
  const size_t n = pieces.size();
  Weights w;
  // All pieces of all tiles are counted into a single table. The offsets that change from round to
  // round below are not part of the geometry symbols, so this one pass is enough.
  for (auto& p : pieces) {
    if (p.own.size() < 2) throw std::runtime_error("a street piece needs two points");
    StreetSymbols(p.rec, left(p), top(p), w);
  }
  HuffTable table(w);
  out.table = table.Serialize();
  // Junctions: pieces whose own end points coincide, in the same tile or in a
  // neighbour tile (a link cut at a tile border), found through a table of
  // end points.
  struct Join {
    size_t other;
    uint8_t nibble;  // 0: same tile
  };
  // Two ends meet only if the point and the key are equal. Different keys keep pieces apart that
  // merely share a position, as where one road crosses above another.
  auto endPoint = [&](const StreetPiece& p, int e) {
    return std::make_pair(e ? p.own.back() : p.own.front(), p.endKeys[e]);
  };
  std::map<std::pair<std::pair<int32_t, int32_t>, int64_t>, std::vector<size_t>> at;
  for (size_t i = 0; i < n; ++i)
    for (int e = 0; e < 2; ++e) {
      std::vector<size_t>& v = at[endPoint(pieces[i], e)];
      // A piece whose two ends lie on the same point is entered once. Comparing with the last
      // entry is enough because i ascends.
      if (v.empty() || v.back() != i) v.push_back(i);
    }
  std::vector<std::array<std::vector<Join>, 2>> joins(n);
  for (size_t i = 0; i < n; ++i)
    for (int e = 0; e < 2; ++e)
      for (size_t j : at[endPoint(pieces[i], e)]) {
        if (j == i) continue;
        int dc = int(pieces[j].column) - int(pieces[i].column), dr = int(pieces[j].row) - int(pieces[i].row);
        if (dc < -1 || dc > 1 || dr < -1 || dr > 1) continue;
        // The nibble tells where the other tile lies: 1 for the next column, 2 for the previous
        // one, 4 for the row above and 8 for the row below. A neighbour to the north-east has 5.
        // Pieces two or more tiles away were passed over before.
        uint8_t nibble = uint8_t((dc > 0 ? 1 : 0) | (dc < 0 ? 2 : 0) | (dr > 0 ? 4 : 0) | (dr < 0 ? 8 : 0));
        joins[i][e].push_back(Join{j, nibble});
      }
  // Order of the joins: the same link's piece first, then records of the same
  // tile, then record order; with a cap, the first maxJoins stay.
  for (size_t i = 0; i < n; ++i) {
    for (auto& js : joins[i]) {
      auto rank = [&](const Join& j) { return std::make_tuple(pieces[j.other].link != pieces[i].link, j.nibble != 0, j.other); };
      std::sort(js.begin(), js.end(), [&](const Join& a, const Join& b) { return rank(a) < rank(b); });
      // Because of the order above, the cap drops the links in neighbour tiles and the late
      // records first and keeps the continuation of the same link. A maxJoins of 0 means no cap.
      if (maxJoins && js.size() > maxJoins) js.resize(maxJoins);
    }
    // An end without any join counts as one link, since it will name its own record below.
    size_t a = std::max<size_t>(joins[i][0].size(), 1), b = std::max<size_t>(joins[i][1].size(), 1);
    // With a cap, both ends get the scheme of the larger one and the shorter end is filled up
    // later by repeating a link. Without a cap nothing is repeated, so unequal or larger numbers
    // take the long header.
    if (maxJoins)
      pieces[i].rec.scheme = std::max(a, b) == 2 ? 0 : 3;
    else
      pieces[i].rec.scheme = a == b && a <= 2 ? (a == 2 ? 0 : 3) : kLongHeader;
  }
  // Records of a tile in the order given (road classes ascending).
  std::map<Cell, std::vector<size_t>> ofTile;
  // Naming a tile here creates its entry, so a tile without any street still gets a section with
  // eleven zero counts.
  for (auto& c : alsoTiles) ofTile[c];
  for (size_t i = 0; i < n; ++i) {
    std::vector<size_t>& v = ofTile[{pieces[i].column, pieces[i].row}];
    if (pieces[i].rec.kind > 10) throw std::runtime_error("road classes are 0 to 10");
    if (!v.empty() && pieces[v.back()].rec.kind > pieces[i].rec.kind)
      throw std::runtime_error("the records of a tile go in road class order");
    v.push_back(i);
  }
  auto nibbleOf = [&](size_t from, size_t to) {
    const int dc = int(pieces[to].column) - int(pieces[from].column), dr = int(pieces[to].row) - int(pieces[from].row);
    return uint8_t((dc > 0 ? 1 : 0) | (dc < 0 ? 2 : 0) | (dr > 0 ? 4 : 0) | (dr < 0 ? 8 : 0));
  };
  for (auto& r : rules) {
    if (r.from >= n || r.to >= n) throw std::runtime_error("a turn restriction names no record");
    const int dc = int(pieces[r.to].column) - int(pieces[r.from].column), dr = int(pieces[r.to].row) - int(pieces[r.from].row);
    if (dc < -1 || dc > 1 || dr < -1 || dr > 1)
      throw std::runtime_error("a turn restriction joins records of one tile or of neighbour tiles");
  }
  // Record offsets depend on the sizes of the records before them, and the
  // connections on offsets in other tiles: encode every tile until they settle.
  std::vector<uint32_t> offsets(n, 0), before;
  out.addressAt.assign(n, -1);
  std::map<Cell, Bytes> recsOf;
  for (int round = 0; before != offsets; ++round) {
    // Offsets are written in a variable length, so a longer link can move later records and these
    // in turn lengthen other links. The limit ends the run if this does not come to rest.
    if (round == 64) throw std::runtime_error("street record offsets do not settle");
    // Links are taken from the offsets of the previous round. The loop ends only when a round
    // reproduces them, and at that point the links written in that round are the true positions.
    before = offsets;
    for (auto& tile : ofTile) {
      Bytes& recs = recsOf[tile.first];
      recs.clear();
      // A slave's back offset counts to the last master before it in the same tile, so a slave has
      // to follow its master with no other master between them.
      uint32_t masterAt = 0;
      for (size_t i : tile.second) {
        StreetRecord& r = pieces[i].rec;
        offsets[i] = uint32_t(recs.size());
        size_t count = r.scheme == 0 ? 2 : 1;
        std::vector<size_t> entered[2];  // per end: the piece of each connection, in connection order
        for (int e = 0; e < 2; ++e) {
          // One link across the border puts the whole end into the form with a nibble, where a
          // link in the own tile has nibble 0. Offset 100 in the tile to the east becomes 100 << 4
          // | 1 = 1601.
          bool across = std::any_of(joins[i][e].begin(), joins[i][e].end(), [](const Join& j) { return j.nibble != 0; });
          std::vector<std::pair<uint32_t, size_t>> values;
          for (auto& j : joins[i][e])
            values.push_back({across ? before[j.other] << 4 | j.nibble : before[j.other], j.other});
          if (values.empty()) values.push_back({across ? offsets[i] << 4 : offsets[i], i});  // none: the record itself
          // PutConnections needs ascending values within a tile. The piece number travels with
          // each value, so entered stays in step with the links for the turn nibbles.
          std::sort(values.begin(), values.end());
          while (r.scheme != kLongHeader && values.size() < count) values.push_back(values.back());
          std::vector<uint32_t>& end = e ? r.endB : r.endA;
          end.clear();
          for (auto& v : values) end.push_back(v.first), entered[e].push_back(v.second);
          (e ? r.neighbourB : r.neighbourA) = across;
        }
        // This has to follow the filling of endA and endB, because for the long header the count
        // is taken from their sizes.
        r.transitions.assign(r.routingTail ? StreetTransitionCount(r) : 0, 0);
        if (turnNibble && !r.transitions.empty()) {
          // the nibbles of the ends that carry them, end A's first
          const uint32_t dir = r.attributes & 3;
          size_t k = 0;
          for (int e = 0; e < 2; ++e) {
            const size_t ends = entered[e].size();
            if (ends < 2 || dir == uint32_t(e ? 2 : 1)) continue;
            for (size_t c = 0; c < ends && k < r.transitions.size(); ++c)
              r.transitions[k++] = turnNibble(i, e, entered[e][c], joins[i][e].size() + 1);
          }
          if (k != r.transitions.size()) throw std::runtime_error("transition nibbles and connections disagree");
        }
        if (r.master) masterAt = offsets[i];
        else r.backOffset = offsets[i] - masterAt;
        r.cdm.clear();
        for (auto& ru : rules)
          if (ru.from == i) {
            // a record with an end across tile borders stores its manoeuvre
            // links in the nibble form too (nibble 0: the record's own tile)
            const uint32_t first = before[ru.to] + 1;
            // Manoeuvre links are stored as offset plus one, so a record at offset 0 is not stored
            // as 0. The nibble form is used as soon as one end of the record crosses a border,
            // even for a target in the same tile.
            const uint8_t nibble = nibbleOf(ru.from, ru.to);
            if (nibble && !r.neighbourA && !r.neighbourB)
              throw std::runtime_error("a turn restriction into a neighbour tile needs an end across the border");
            uint32_t second = 0;
            if (ru.flags & 0x0040) {
              if (ru.first >= n || pieces[ru.first].column != pieces[i].column || pieces[ru.first].row != pieces[i].row)
                throw std::runtime_error("a manoeuvre of several links begins in the from-record's tile");
              second = (before[ru.first] + 1) << 1;
            }
            r.cdm.push_back(CdmEntry{ru.flags, r.neighbourA || r.neighbourB ? first << 4 | nibble : first, second});
          }
        // link references of signposts and lane connections: the link in
        // the record's tile, or in a neighbour tile
        auto referenceTo = [&](size_t other, const char* what) {
          if (other >= n) throw std::runtime_error(std::string(what) + " names no record");
          const int dc = int(pieces[other].column) - int(pieces[i].column),
                    dr = int(pieces[other].row) - int(pieces[i].row);
          if (dc < -1 || dc > 1 || dr < -1 || dr > 1)
            throw std::runtime_error(std::string(what) + " points into its record's tile or a neighbour tile");
          const uint32_t link = before[other];
          // Bit 0 tells the two forms apart. In the same tile the offset is just shifted: 100
          // gives 200. For another tile, row and column distance with their signs lie below the
          // offset: 100 in the tile one column to the west gives 100 << 9 | 1 << 2 | 2 | 1 =
          // 51207.
          return dc == 0 && dr == 0 ? link << 1
                                    : link << 9 | uint32_t(std::abs(dr)) << 6 | (dr < 0 ? 1u << 5 : 0u) |
                                          uint32_t(std::abs(dc)) << 2 | (dc < 0 ? 1u << 1 : 0u) | 1u;
        };
        r.signs.clear();
        for (const auto& sg : pieces[i].signsTo)
          r.signs.push_back(StreetRecord::Sign{sg.second, referenceTo(sg.first, "a signpost")});
        r.lanes.clear();
        for (const auto& ln : pieces[i].lanesTo)
          r.lanes.push_back(StreetRecord::LaneConnection{referenceTo(ln.first, "a lane connection"), ln.second});
        PutBytes(recs, StreetRecordBytes(r, left(pieces[i]), top(pieces[i]), table, &out.addressAt[i]));
      }
    }
  }
  out.offsets = offsets;
  // The joins are handed out after sorting and capping, without the links that were repeated to
  // fill an end, so a test sees what was really connected.
  for (int e = 0; e < 2; ++e) {
    out.joins[e].resize(n);
    for (size_t i = 0; i < n; ++i)
      for (auto& j : joins[i][e]) out.joins[e][i].push_back(j.other);
  }
  for (auto& tile : ofTile) {
    // Each section starts with the record count of all eleven classes, whose size varies with the
    // counts. headerSize records where the first record begins, which is the point the offsets are
    // measured from.
    std::vector<uint16_t> perClass(11, 0);
    for (size_t i : tile.second) ++perClass[pieces[i].rec.kind];
    DetailedSection& sec = out.sections[tile.first];
    for (uint16_t c : perClass) PutShort(sec.bytes, c);
    sec.headerSize = uint32_t(sec.bytes.size());
    PutBytes(sec.bytes, recsOf[tile.first]);
  }
  return out;
}

// ---- Tiles and zones ------------------------------------------------------------------
uint32_t MakeTileId(uint32_t column, uint32_t row, uint32_t level) {
  // The bit set above the row marks the level, so ids of different levels cannot coincide. There
  // is room for 16 << level columns and 8 << level rows. Column 10, row 4, level 4 gives 32768 +
  // 1024 + 10 = 33802.
  return (1u << (7 + 2 * level)) | (row << (4 + level)) | column;
}

ZoneOf ZoneOfTile(uint32_t column, uint32_t row, uint32_t level, uint32_t levels) {
  // The levels are cut into bands that each have their own zones. For 6 levels m is 6 and r1s is
  // 3, which gives the bands 0 to 2, 3 to 5 and 6 alone. A zone is the tile of the band's first
  // level together with everything below it inside the band.
  uint32_t m = std::min<uint32_t>(levels, 6);
  uint32_t r1s = std::max<int>(int(m) - 3, 1);
  uint32_t start, end;
  if (level >= m) {
    start = m;
    end = levels;
  } else if (level > r1s - 1) {
    start = r1s;
    end = m - 1;
  } else {
    start = 0;
    end = r1s - 1;
  }
  auto p4 = [](uint32_t e) { return uint32_t(1) << (2 * e); };
  uint32_t dl = level - start;
  uint32_t mask = (1u << dl) - 1;
  ZoneOf z;
  z.zone = MakeTileId(column >> dl, row >> dl, start);
  // The deepest level of the band comes first in a zone and its top tile last. For column 10, row
  // 4, level 4 in the band 3 to 5, the 16 tiles of level 5 take 0 to 15, so the index is 16. The
  // zone is the tile (5, 2) of level 3 and has 16 + 4 + 1 = 21 places.
  z.index = ((row & mask) << dl) + (column & mask) + ((p4(end - level) - 1) / 3) * p4(dl + 1);
  z.tiles = (p4(end - start + 1) - 1) / 3;
  return z;
}

TileSpec TileSpec::Of(uint32_t column, uint32_t row, uint32_t level, uint32_t number, bool empty) {
  TileSpec t;
  t.column = column;
  t.row = row;
  t.level = level;
  t.empty = empty;
  t.number = number;
  return t;
}

// An ordinary tile has a header of 73 bytes followed by its sections, an empty one just nine bytes
// with size, position and level. The offsets array may be null and is left untouched for an empty
// tile, so the caller has to set it beforehand.
Bytes TileRecord(const TileSpec& t, uint32_t offsets[kSectionCount]) {
  Bytes b;
  if (t.empty) {
    PutI32(b, 9);
    PutU32(b, t.column | (t.row << 16));
    PutU8(b, uint8_t(t.level));
    return b;
  }
  b.assign(73, 0);
  uint32_t pos = 73;
  uint32_t off[kSectionCount];
  for (int k = 0; k < kSectionCount; ++k) {
    // A missing section gets the offset where the next one starts, so taking the difference of
    // neighbouring offsets gives it size 0. What marks it as missing is the base 0xFFFFFFFF.
    off[k] = pos;
    if (t.present[k]) pos += uint32_t(t.sections[k].size());
  }
  PatchU32(b, 0, pos);
  b[4] = uint8_t(t.column);
  b[5] = uint8_t(t.column >> 8);
  b[6] = uint8_t(t.row);
  b[7] = uint8_t(t.row >> 8);
  b[8] = uint8_t(t.level);
  PatchU32(b, 9, t.number);
  PatchU32(b, 13, t.linkBase);
  static const int at[kSectionCount] = {17, 25, 33, 41, 49, 57};
  for (int k = 0; k < kSectionCount; ++k) {
    PatchU32(b, at[k], off[k]);
    PatchU32(b, at[k] + 4, t.present[k] ? t.bases[k] : 0xFFFFFFFFu);
  }
  PatchU32(b, 65, t.detailedHeaderSize);
  PatchU32(b, 69, 0);
  for (int k = 0; k < kSectionCount; ++k)
    if (t.present[k]) PutBytes(b, t.sections[k]);
  if (offsets)
    for (int k = 0; k < kSectionCount; ++k) offsets[k] = off[k];
  return b;
}

// Rounds up to a multiple of 512: 1 becomes 512, while 0 and 512 stay as they are.
static uint32_t Round512(uint32_t n) { return (n + 511) & ~511u; }

// The file begins with one 32-bit position for each tile of the zone and then holds the records,
// each starting at a multiple of 512. For 21 tiles the table is 84 bytes padded to 512, so the
// first record lies at 512. A place without a record keeps position 0, which cannot be a real one
// as the table is there.
Bytes ZoneFile(uint32_t tilesPerZone, const std::vector<std::pair<uint32_t, Bytes>>& recs,
               std::vector<uint32_t>* recordOffsets) {
  Bytes f(Round512(tilesPerZone * 4), 0);
  for (auto& r : recs) {
    uint32_t at = uint32_t(f.size());
    if (r.first >= tilesPerZone) throw std::runtime_error("zone index out of range");
    PatchU32(f, r.first * 4, at);
    PutBytes(f, r.second);
    f.resize(Round512(uint32_t(f.size())), 0);
    if (recordOffsets) recordOffsets->push_back(at);
  }
  return f;
}

// The flags byte alone tells a reader which blocks follow, as the blocks have a size but no name.
// Some bits bring several blocks that are not next to each other: 0x04 stands for the first and
// the last, 0x08 for the decoder and lanes and, further on, the two Huffman tables.
Bytes MapFile(const MapFileBlocks& m) {
  Bytes b;
  PutU8(b, m.flags);
  auto block = [&](const Bytes& x) {
    PutU32(b, uint32_t(x.size()));
    PutBytes(b, x);
  };
  if (m.flags & 0x04) block(m.baseValues);
  if (m.flags & 0x08) {
    block(m.decoder);
    block(m.lanes);
  }
  if (m.flags & 0x40) block(m.mapInfo);
  if (m.flags & 0x20) block(m.mmd);
  if (m.flags & 0x08) {
    block(m.routeHuffman);
    block(m.locHuffman);
  }
  if (m.flags & 0x10) block(m.buildings);
  if (m.flags & 0x04) block(m.tileCountries);
  return b;
}

// ---- Buildings ---------------------------------------------------------------------
void PutShortS(Bytes& b, int16_t v) {
  if (v >= -64 && v < 64) {
    b.push_back(uint8_t((uint32_t(v) & 0x7F) << 1));
  } else {
    if (v < -16384 || v >= 16384) throw std::runtime_error("signed short out of range");
    PutU16(b, uint16_t(((uint32_t(v) & 0x7FFF) << 1) | 1));
  }
}

Bytes BuildingsSection(int32_t left, int32_t top, int32_t right, int32_t bottom, const std::vector<uint32_t>& keys) {
  Bytes b;
  PutI32(b, left);
  PutI32(b, top);
  PutI32(b, right);
  PutI32(b, bottom);
  for (uint32_t k : keys) PutCompactU(b, k);
  return b;
}

// Writes all wall outlines with their heights first and the roof triangles of all polygons after
// them, in the same order. The first point of a polygon is unsigned and must not lie below left or
// top; later points are signed steps, so a polygon can turn back.
Bytes OutlineRecord(const std::vector<OutlinePolygon>& polygons, int32_t left, int32_t top) {
  Bytes b;
  PutShort(b, uint16_t(polygons.size()));
  for (const OutlinePolygon& p : polygons) {
    PutShort(b, uint16_t(p.points.size()));
    for (size_t k = 0; k < p.points.size(); ++k) {
      if (k == 0) {
        PutCompactU(b, uint32_t(p.points[0].first - left));
        PutCompactU(b, uint32_t(p.points[0].second - top));
      } else {
        PutShortS(b, int16_t(p.points[k].first - p.points[k - 1].first));
        PutShortS(b, int16_t(p.points[k].second - p.points[k - 1].second));
      }
    }
    PutShort(b, p.height);
  }
  for (const OutlinePolygon& p : polygons) {
    PutShort(b, uint16_t(p.roof.size()));
    for (uint16_t k : p.roof) PutShort(b, k);
  }
  return b;
}

// The model is not const because textureAt is set on the way: the place of the texture size from
// the start of the record, for tests that look at or alter that part.
Bytes LandmarkRecord(LandmarkModel& m) {
  Bytes b;
  PutCompactS(b, m.dx);
  PutCompactS(b, m.dy);
  for (int32_t v : m.box) PutCompactS(b, v);
  PutShort(b, uint16_t(m.vertices.size()));
  for (auto& v : m.vertices)
    for (int32_t c : v) PutCompactS(b, c);
  PutShort(b, uint16_t(m.faces.size()));
  for (const LandmarkFace& f : m.faces) {
    PutU8(b, uint8_t(f.indices.size()));
    for (uint16_t i : f.indices) PutShort(b, i);
    for (int8_t n : f.normal) PutU8(b, uint8_t(n));
    for (auto& uv : f.uv) {
      PutCompactS(b, uv.first);
      PutCompactS(b, uv.second);
    }
    PutU8(b, uint8_t(f.colour));
    PutU8(b, uint8_t(f.colour >> 8));
    PutU8(b, f.alpha);
  }
  // The mask is announced here but its bits come last, behind the JPEG data and without a length,
  // so their size follows from the width and height.
  PutU8(b, m.mask ? 1 : 0);
  m.textureAt = b.size();
  PutShort(b, m.width);
  PutShort(b, m.height);
  PutCompactU(b, uint32_t(m.jpeg.size()));
  PutBytes(b, m.jpeg);
  if (m.mask) PutBytes(b, m.maskBits);
  return b;
}

Bytes TileBuildingsBlock(const std::vector<BuildingItemSpec>& items, std::vector<size_t>* bodyAt) {
  Bytes b;
  PutCompactU(b, uint32_t(items.size()));
  for (const BuildingItemSpec& i : items) {
    PutU8(b, i.type);
    PutCompactU(b, 0x1234);
    // Noted before the body is added, so each entry is the place of the body itself, behind the
    // type byte and the key.
    if (bodyAt) bodyAt->push_back(b.size());
    PutBytes(b, i.body);
  }
  return b;
}

Bytes JpegImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager of libjpeg has to be in place before the compress object is created. With
  // jpeg_std_error a failure ends the process and does not return here.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The library allocates the output with malloc and enlarges it as needed; the caller owns it,
  // hence std::free below. Pointer and size are final only after jpeg_finish_compress, so the copy
  // is made behind that call.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // One scanline is handed over at a time; next_scanline is advanced by the library. rgb must
    // hold width * height * 3 bytes, top row first.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(c.next_scanline) * width * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  Bytes b(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return b;
}

// ---- Server maps list and region files -------------------------------------------------
Bytes ServerMapsList(const std::vector<ListEntry>& entries) {
  Bytes b;
  PutU32(b, 0);
  PutI32(b, int32_t(entries.size()));
  for (auto& e : entries) {
    PutU32(b, e.mapId);
    PutU32(b, e.version);
    PutU8(b, e.kind);
    // The name's length is a 32-bit count of 16-bit characters, not of bytes, in contrast to the
    // 16-bit length that PutText writes.
    PutU32(b, uint32_t(e.name.size()));
    for (char16_t c : e.name) PutU16(b, c);
    PutI32(b, int32_t(e.countries.size()));
    for (auto& c : e.countries) {
      PutU8(b, c.first);
      PutU8(b, c.second);
    }
    PutI32(b, int32_t(e.codes.size()));
    for (uint8_t c : e.codes) PutU8(b, c);
  }
  return b;
}

// Lays the file out front to back behind 114 reserved bytes, notes each position in the layout and
// fills in the header at the end, when all positions are known. Positions in the layout count from
// the start of the file, except countryBlocks, which counts from the country directory.
Bytes RegionFile(const RegionSpec& r, RegionLayout* layout) {
  RegionLayout lay;
  Bytes b(114, 0);
  // the embedded map block: flag, S = map file length + 1, two bytes, the
  // map file's blocks (its flags byte is the block's flag)
  lay.mapBlock = 107;
  b[107] = r.mapFile.empty() ? 0 : r.mapFile[0];
  // The map file is taken apart: its flags byte moves in front of the size, two zero bytes follow
  // at 112, and the rest of the file comes after them. The stored size is therefore the file
  // length minus one flags byte plus those two.
  PatchU32(b, 108, uint32_t(r.mapFile.size() + 1));
  if (r.mapFile.size() > 1) b.insert(b.end(), r.mapFile.begin() + 1, r.mapFile.end());
  lay.countryList = uint32_t(b.size());
  PutU32(b, uint32_t(r.countryList.size()));
  b.insert(b.end(), r.countryList.begin(), r.countryList.end());
  // country directory and blocks
  lay.countryDirectory = uint32_t(b.size());
  std::vector<Bytes> blocks;
  for (auto& c : r.countries) {
    Bytes h;
    PutU8(h, c.attribute);
    PutU32(h, c.first);
    PutU32(h, c.second);
    PutU8(h, c.country);
    PutU8(h, uint8_t(c.value24));
    PutU8(h, uint8_t(c.value24 >> 8));
    PutU8(h, uint8_t(c.value24 >> 16));
    PutCompactU(h, c.compact);
    // F: the name's offset with bit 0, bit 1 for the extra byte
    PutCompactU(h, (c.name >= 0 ? uint32_t(c.name) << 2 | 1 : 0) | (c.hasExtra ? 2 : 0));
    if (c.hasExtra) PutU8(h, c.extra);
    // Only the levels that are set are written, in ascending order; the mask in the upper five
    // bits of the next byte tells which they are.
    uint8_t mask = 0;
    for (int k = 0; k < 5; ++k)
      if (c.levels[k] >= 0) mask |= uint8_t(1 << k);
    PutU8(h, uint8_t((c.smallValue & 7) | mask << 3));
    for (int k = 0; k < 5; ++k)
      if (c.levels[k] >= 0) PutCompactU(h, uint32_t(c.levels[k]));
    PutBytes(h, c.entries);
    blocks.push_back(h);
  }
  PutU8(b, uint8_t(blocks.size()));
  uint32_t start = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    PutU32(b, start);
    PutU32(b, uint32_t(blocks[i].size()));
    // The directory takes one count byte and 8 bytes for each country, so with two countries the
    // first block lies 17 bytes behind its start. The strings of a country follow its block and
    // move the next one, but are not part of the size in the directory.
    lay.countryBlocks.push_back(uint32_t(1 + 8 * blocks.size()) + start);
    start += uint32_t(blocks[i].size() + r.countries[i].strings.size());
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    PutBytes(b, blocks[i]);
    PutBytes(b, r.countries[i].strings);
  }
  lay.countryEnd = uint32_t(b.size());
  // the location section
  lay.locationStart = uint32_t(b.size());
  PutU32(b, r.locations.empty() ? 0 : uint32_t(r.locations.size()));
  PutBytes(b, r.locations);
  // level tile index
  lay.levelIndex = uint32_t(b.size());
  if (!r.partLevels.empty()) {
    if (!r.levels.empty() || r.partLevels.size() > 3) throw std::runtime_error("level tile index out of range");
    PutU8(b, uint8_t(r.partLevels.size()));
    uint32_t start = uint32_t(b.size() + 12 * r.partLevels.size());
    // The first loop only works out positions and writes the directory, the second writes the
    // data. Both walk the levels and parts in the same order, so a change to what the second
    // writes needs the same change in the sums of the first.
    std::vector<std::vector<uint32_t>> recordAt(r.partLevels.size()), composedAt(r.partLevels.size());
    // block j feeds level K - 1 - j: the coarsest level's block first
    for (size_t j = 0; j < r.partLevels.size(); ++j) {
      const std::vector<LevelPart>& level = r.partLevels[r.partLevels.size() - 1 - j];
      uint32_t records = 0, composed = 0;
      for (const LevelPart& p : level) records += uint32_t(p.records.size());
      for (const LevelPart& p : level) composed += uint32_t(p.composed.size());
      // Within a level the table of parts comes first, 4 bytes and 16 for each part, then the
      // records of all parts and behind them the composed records of all parts. at and cat run
      // through these two stretches.
      uint32_t at = start + 4 + 16 * uint32_t(level.size()), cat = at + records;
      for (const LevelPart& p : level) {
        recordAt[j].push_back(at);
        composedAt[j].push_back(cat);
        at += uint32_t(p.records.size());
        cat += uint32_t(p.composed.size());
      }
      PutU32(b, 4 + 16 * uint32_t(level.size()));
      PutU32(b, records);
      PutU32(b, composed);
      start = cat;
    }
    for (size_t j = 0; j < r.partLevels.size(); ++j) {
      const std::vector<LevelPart>& level = r.partLevels[r.partLevels.size() - 1 - j];
      PutU32(b, uint32_t(level.size()));
      for (size_t k = 0; k < level.size(); ++k) {
        PutU32(b, level[k].tile);
        PutU32(b, recordAt[j][k]);
        PutU32(b, composedAt[j][k]);
        PutU32(b, 0);
      }
      for (const LevelPart& p : level) PutBytes(b, p.records);
      for (const LevelPart& p : level) PutBytes(b, p.composed);
    }
  }
  if (r.partLevels.empty()) PutU8(b, uint8_t(r.levels.size()));
  for (auto& level : r.levels) {
    // In this plain form the block of a level is only its count and its entries of four words, so
    // the two other sizes are 0. Entries with fewer than three values are filled with zeros.
    PutU32(b, uint32_t(4 + 16 * level.size()));
    PutU32(b, 0);
    PutU32(b, 0);
  }
  for (auto& level : r.levels) {
    PutU32(b, uint32_t(level.size()));
    for (auto& rec : level) {
      PutU32(b, rec.first);
      for (int k = 0; k < 3; ++k) PutU32(b, k < int(rec.second.size()) ? rec.second[k] : 0);
    }
  }
  // tile records, then the zone tables, then the tile index
  for (auto& z : r.zones)
    for (auto& t : z.second.second) {
      // The records are written before the zone tables because these hold record positions. Zone
      // and index are joined into one 64-bit key, since an index alone is repeated from zone to
      // zone.
      lay.recordPositions[uint64_t(z.first) << 32 | t.first] = uint32_t(b.size());
      PutBytes(b, t.second);
    }
  for (auto& z : r.zones) {
    lay.zoneTables[z.first] = uint32_t(b.size());
    const uint32_t n = z.second.first;
    if (r.bitmapZones.count(z.first)) {
      PutU8(b, 0);
      // One bit for each place in the zone, rounded up to bytes: 21 places need 3. After the
      // bitmap come positions only for the records that exist, so a reader has to count set bits
      // to find its own.
      Bytes bits((n - 1) / 8 + 1, 0);
      for (auto& t : z.second.second) bits[t.first / 8] |= uint8_t(1u << (t.first % 8));
      PutBytes(b, bits);
      for (auto& t : z.second.second) PutU32(b, lay.recordPositions[uint64_t(z.first) << 32 | t.first]);
      continue;
    }
    PutU8(b, 1);
    // The full form has a position for each place, with 0 where there is no record, and so can be
    // indexed directly.
    for (uint32_t i = 0; i < n; ++i) {
      auto it = lay.recordPositions.find(uint64_t(z.first) << 32 | i);
      PutU32(b, it == lay.recordPositions.end() ? 0 : it->second);
    }
  }
  lay.tileIndex = uint32_t(b.size());
  PutU32(b, uint32_t(r.zones.size()));
  for (auto& z : r.zones) {
    PutU32(b, z.first);
    PutU32(b, lay.zoneTables[z.first]);
  }
  // the content header and the header fields
  b[0] = 'T';
  b[1] = 'Q';
  b[2] = '7';
  PatchU32(b, 3, 3);
  PatchU32(b, 7, r.contentId);
  PatchU32(b, 11, 0);
  b[15] = 1;
  b[17] = 6;
  // The total size is taken after the last append; from here on bytes are overwritten but none
  // added.
  uint64_t total = b.size();
  for (int i = 0; i < 8; ++i) b[19 + i] = uint8_t(total >> (8 * i));
  // Stored relative to byte 68, the place right behind this field, while the section positions
  // below count from the start of the file.
  PatchU32(b, 64, lay.tileIndex - 68);
  PatchU32(b, 68, r.mapId);
  PatchU32(b, 72, r.version);
  PatchU32(b, 76, lay.locationStart);
  PatchU32(b, 80, lay.levelIndex);
  PatchU32(b, 84, lay.countryDirectory);
  PatchU32(b, 88, lay.countryEnd);
  PatchU32(b, 92, 0x22222222);
  // The check byte covers bytes 64 to 95, so it is computed after all header fields in that range
  // are filled. A test that alters one of them has to recompute it.
  b[96] = XorCheck(b, 64, 96);
  if (layout) *layout = lay;
  return b;
}

// ---- World-wide map --------------------------------------------------------------------
Bytes WorldMapFile(const std::vector<WorldLand>& lands, std::vector<uint32_t>* squareOf) {
  const int32_t left = -18000000, bottom = -9000000, right = 18000000, side = 1000000;
  // Squares of 10 degrees give 36 in a row and 18 rows, 648 in all, numbered from the south-west
  // corner.
  const uint32_t perRow = uint32_t((right - left) / side), squares = perRow * 18;
  std::map<uint32_t, Bytes> blocks;  // square -> its records
  for (auto& land : lands) {
    int32_t x = land.ring[0].first, y = land.ring[0].second;
    // The first point decides the square of a land, and its other points are stored as steps from
    // there even if they lie outside. A point at (650000, 4900000) is in column 18 and row 13,
    // which is square 13 * 36 + 18 = 486.
    uint32_t col = uint32_t(x - left) / side, row = uint32_t(y - bottom) / side;
    uint32_t sq = row * perRow + col;
    if (squareOf) squareOf->push_back(sq);
    int32_t ox = left + int32_t(col) * side, oy = bottom + int32_t(row) * side;
    Bytes& b = blocks[sq];
    PutU8(b, land.landClass);
    // The head (point count with the closing point, no name, no corners) is
    // read unshifted: its own low 2 bits are the length.
    const uint32_t head = uint32_t(land.ring.size() + 1) << 4;
    // Finds the number of bytes the head needs. A ring of 4 points gives head 80 in one byte; 16
    // points give 272, which takes two bytes and is written as 272 | 1 = 273.
    int len = 1;
    while (len < 4 && head >= (uint32_t(1) << (8 * len))) ++len;
    for (int i = 0; i < len; ++i) PutU8(b, uint8_t((head | uint32_t(len - 1)) >> (8 * i)));
    PutCompactU(b, uint32_t(land.ring[0].first - ox));
    PutCompactU(b, uint32_t(land.ring[0].second - oy));
    for (size_t i = 1; i < land.ring.size(); ++i) {
      PutCompactSM(b, land.ring[i].first - land.ring[i - 1].first);
      PutCompactSM(b, land.ring[i].second - land.ring[i - 1].second);
    }
  }
  Bytes header(700, 0);
  auto word = [&](int i, uint32_t v) { PatchU32(header, size_t(4 * i), v); };
  word(0, squares);
  word(1, squares * 4);
  word(2, squares * 16);
  word(3, uint32_t(side));
  word(4, uint32_t(side / 2));
  word(5, uint32_t(side / 4));
  word(6, uint32_t(left));
  word(7, uint32_t(bottom));
  word(8, uint32_t(right));
  word(14, 64);
  Bytes body;
  // Positions count from the start of the file: 4 bytes of version and 700 of header come before
  // the body. at has to be advanced by each part appended to body, since body itself starts at 0.
  uint32_t at = 4 + 700;
  // layer 3, level 0: presence bitmap, square-size table (mode 0), data
  Bytes bitmap((squares + 7) / 8, 0);
  // The bitmap tells which squares have data, and the sizes and data follow for those alone. Both
  // run in ascending square number because blocks is an ordered map.
  for (auto& b : blocks) bitmap[b.first >> 3] |= uint8_t(1u << (b.first & 7));
  word(35, at);
  word(37, uint32_t(bitmap.size()));
  PutBytes(body, bitmap);
  at += uint32_t(bitmap.size());
  word(26, at);
  word(27, uint32_t(blocks.size()));
  PutU8(body, 0);
  // The size of a square's data is a single byte here, so all lands whose first point shares a
  // square have to fit in 255 bytes together.
  for (auto& b : blocks) PutU8(body, uint8_t(b.second.size()));
  at += 1 + uint32_t(blocks.size());
  word(17, at);
  for (auto& b : blocks) PutBytes(body, b.second);
  word(173, 0);
  word(174, 256);
  Bytes f;
  PutU32(f, 250001);
  PutBytes(f, header);
  PutBytes(f, body);
  return f;
}

// ---- The town --------------------------------------------------------------------------
static std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

typedef std::pair<int32_t, int32_t> Pt;
// Clips the line segment by segment to the rectangle and joins consecutive parts again, so a line
// that leaves the tile and comes back gives two pieces. In a tile from 0 to 100, the segment from
// (-50, 50) to (150, 50) is kept from a quarter to three quarters of its length, as (0, 50) to
// (100, 50).
std::vector<std::vector<Pt>> ClipToTile(const std::vector<Pt>& pts, int32_t l, int32_t b, int32_t r, int32_t t) {
  std::vector<std::vector<Pt>> pieces;
  bool open = false;
  for (size_t i = 1; i < pts.size(); ++i) {
    double x0 = pts[i - 1].first, y0 = pts[i - 1].second, dx = pts[i].first - x0, dy = pts[i].second - y0;
    double t0 = 0, t1 = 1;
    bool inside = true;
    // Handles one border: p is how fast the segment moves towards it and q the distance left to
    // it. A negative p means entering, which raises t0; a positive one means leaving, which lowers
    // t1. With p at 0 the segment runs parallel to the border, and only the side it is on counts.
    auto edge = [&](double p, double q) {
      if (p == 0) {
        if (q < 0) inside = false;
      } else {
        double u = q / p;
        if (p < 0) t0 = std::max(t0, u);
        else t1 = std::min(t1, u);
      }
    };
    edge(-dx, x0 - l);
    edge(dx, r - x0);
    edge(-dy, y0 - b);
    edge(dy, t - y0);
    if (!inside || t0 > t1) {
      open = false;
      continue;
    }
    Pt a{int32_t(std::lround(x0 + t0 * dx)), int32_t(std::lround(y0 + t0 * dy))};
    Pt c{int32_t(std::lround(x0 + t1 * dx)), int32_t(std::lround(y0 + t1 * dy))};
    // A segment that merely touches the tile is a single point after rounding and gives no piece.
    if (a == c) continue;
    if (open && pieces.back().back() == a) {
      pieces.back().push_back(c);
    } else {
      pieces.push_back({a, c});
    }
    // The piece stays open only if the segment reached its own end inside the tile. Otherwise the
    // next one starts a new piece, even if it comes back in at the same point.
    open = t1 >= 1;
  }
  return pieces;
}
namespace {
uint32_t Length(const std::vector<Pt>& p) {
  double d = 0;
  // The lengths are added as real numbers and rounded once at the end, so a line of many short
  // segments does not gather rounding errors.
  for (size_t i = 1; i < p.size(); ++i) d += std::hypot(double(p[i].first - p[i - 1].first), double(p[i].second - p[i - 1].second));
  return uint32_t(std::lround(d));
}
}  // namespace

// Fills the sections of the string tile and of the detailed tiles, and notes beside each record
// what a reader should find. The strings must have been placed and the section bases set before,
// since records refer to strings by offset and the noted positions add the base. specs must not
// grow in here, as pointers into it are kept.
void Town::TownSections(std::vector<TileSpec>& specs, TileSpec& st) {
  const uint32_t levels = base.levels;
  // Gives the offset of a name from the base of the strings section, which is the form records
  // store, or -1 if no string has that main text.
  auto rel = [&](const std::u16string& name) -> int64_t {
    for (auto& s : strings)
      if (s.text.main.text == name) return int64_t(s.offset - st.bases[kStrings]);
    return -1;
  };
  auto left = [&](const TileSpec& t) { return west + int32_t(t.column * uint32_t(kSide >> t.level)); };
  auto top = [&](const TileSpec& t) { return kSouth + int32_t((t.row + 1) * uint32_t(kSide >> t.level)); };

  // The admin area: "0Town District" (level 2) with "0Town" at level 0, in
  // the string tile; every street record names it (area offset 0).
  AdminRecordSpec adm;
  adm.nameOffset = uint32_t(rel(u"0Town District"));
  adm.type = 3;
  adm.country = 0x51;
  adm.levelMask = 0x05;
  adm.parentOffsets = {uint32_t(rel(u"0Town"))};
  adminRecord = AdminRecord(adm);
  adminTile = stringTile;
  adminOffset = 0;
  st.sections[kAdmin] = adminRecord;
  // Two more records after it: every level named (level 4 and level 3 share
  // their name, level 2 has two languages), in Albania (country 2); and one
  // without a type byte and without named levels.
  AdminRecordSpec every;
  every.nameOffset = uint32_t(rel(u"0Town District"));
  every.type = 9;
  every.country = 2;
  every.levelMask = 0x1F;
  every.parentOffsets = {uint32_t(rel(u"0Park Lane")), uint32_t(rel(u"0Town")), uint32_t(rel(u"Hauptstraße")),
                       uint32_t(rel(u"0Town District"))};
  AdminRecordSpec bare;
  bare.nameOffset = 0x15;
  bare.country = 0x51;
  for (const AdminRecordSpec* a : {&every, &bare}) {
    moreAdminOffsets.push_back(uint32_t(st.sections[kAdmin].size()));
    PutBytes(st.sections[kAdmin], AdminRecord(*a));
  }

  // Nodes: the city in the string tile's grid, the POIs in their detailed tiles.
  std::map<TileSpec*, std::vector<NodeRecordSpec>> nodeSecs;
  uint32_t ident = 1;
  for (auto& n : nodes) {
    TileSpec* t = &st;
    if (n.nodeClass != 0)
      for (auto& s : specs)
        if (s.level == levels && n.pos.first >= left(s) && n.pos.first < left(s) + int32_t(kDetailSide) &&
            n.pos.second <= top(s) && n.pos.second > top(s) - int32_t(kDetailSide))
          t = &s;
    // Nodes lie on a grid that is 1 unit wide on the deepest level and coarser above it: level 4
    // of 6 has a step of 2 << 2 = 8 units.
    uint32_t step = t->level == levels ? 1 : 2u << (levels - t->level);
    NodeRecordSpec r;
    r.type = n.nodeClass;
    r.x = uint32_t(n.pos.first - left(*t)) / step;
    r.y = uint32_t(top(*t) - n.pos.second) / step;
    // Nodes on the top or the right edge of their tile are refused, so the town's places have to
    // be chosen clear of those borders.
    if (r.y == 0 || r.x * step == uint32_t(kSide >> t->level)) throw std::runtime_error("node on a tile edge");
    // the class-8 place carries no value byte and names the town's admin
    // area in place of an identifier
    if (n.nodeClass != 0 && n.nodeClass != 8) r.category = 40 + n.nodeClass;
    r.strings = {uint32_t(rel(n.name))};
    r.identifier = n.nodeClass == 8 ? adminOffset : ident;
    ++ident;
    nodeSecs[t].push_back(r);
    // The position noted is computed back from the grid steps, so it is what a reader gets and may
    // differ from the given one by less than a step.
    nodeRecords.push_back(TownNodeRecord{MakeTileId(t->column, t->row, t->level), n.nodeClass,
                                         {left(*t) + int32_t(r.x * step), top(*t) - int32_t(r.y * step)},
                                         st.bases[kStrings] + r.strings[0]});
  }
  for (auto& ns : nodeSecs) {
    ns.first->present[kNodes] = true;
    ns.first->sections[kNodes] = NodeSection(ns.second, ns.first->level == levels);
  }

  // Areas: park, lake, railway and border in the string tile (admin areas
  // are the admin section's).
  {
    std::vector<AreaRecordSpec> recs;
    for (size_t i = 0; i < areas.size(); ++i) {
      const TownArea& a = areas[i];
      AreaRecordSpec r;
      switch (a.kind) {
        case TownArea::kPark: r.type = 6; break;
        // The lake is the area with an explicit triangle list, so both ways of describing a
        // polygon's surface occur in the town, the park being the fan.
        case TownArea::kLake: r.type = 9; r.fan = false; r.triangles = {0, 1, 2}; break;
        case TownArea::kRailway: r.type = 11; break;
        case TownArea::kBorder: r.type = 13; r.borderLevel = 2; break;
        default: continue;
      }
      r.name = a.name.empty() ? -1 : rel(a.name);
      r.points = a.ring;
      recs.push_back(r);
      areaRecords.push_back(TownAreaRecord{stringTile, r.type, i});
    }
    st.present[kAreaOrBuildings] = true;
    st.sections[kAreaOrBuildings] = AreaSection(recs, left(st), top(st), st.level, levels);
  }

  // Upper-level streets of the string tile: the motorway and the ring road.
  {
    std::vector<UpperStreetSpec> ups;
    std::vector<uint32_t> ids;
    for (auto& l : links)
      if (l.roadClass <= 2) {
        int64_t name = l.name.empty() ? -1 : rel(l.name);
        ups.push_back(UpperStreetSpec{l.roadClass, l.points, name < 0 ? -1 : name << 1, 0x51, false});
        ids.push_back(l.id);
      }
    std::vector<std::vector<std::pair<int32_t, int32_t>>> got;
    st.present[kRoads] = true;
    st.sections[kRoads] = UpperStreetSection(ups, left(st), top(st), levels - st.level, &got);
    // the records follow the class order
    std::vector<size_t> order(ups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Repeats the order in which UpperStreetSection wrote its records, by class and otherwise as
    // given. The sort has to be stable, or got[k] would be paired with the id of another street of
    // the same class.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ups[a].roadClass < ups[b].roadClass; });
    for (size_t k = 0; k < order.size(); ++k) upperStreets.push_back({ids[order[k]], got[k]});
  }

  // Detailed streets: every link clipped to each detailed tile it touches; the
  // master street carries its slaves' pieces as extra points.
  struct Pending {
    TileSpec* tile;
    const TownLink* link;
    StreetRecord rec;
    std::vector<Pt> own;
  };
  std::vector<Pending> all;
  std::set<uint32_t> addressed;
  auto isSlave = [&](uint32_t id) { return std::find(slaveLinks.begin(), slaveLinks.end(), id) != slaveLinks.end(); };
  // Going through the classes inside each tile gives the ascending order that PlaceStreets
  // demands. Slaves are passed over here and added directly behind their master.
  for (auto& t : specs) {
    if (t.level != levels) continue;
    uint32_t id = MakeTileId(t.column, t.row, t.level);
    int32_t l = left(t), tp = top(t), bt = tp - int32_t(kDetailSide), rt = l + int32_t(kDetailSide);
    for (uint8_t cls = 0; cls < 11; ++cls)
      for (auto& link : links) {
        if (link.roadClass != cls || isSlave(link.id)) continue;
        if (std::find(link.tiles.begin(), link.tiles.end(), id) == link.tiles.end()) continue;
        for (auto& piece : ClipToTile(link.points, l, bt, rt, tp)) {
          StreetRecord r;
          r.attributes = uint16_t(link.oneWay & 3);
          if (link.tunnel) r.attributes |= 0x0100;
          r.kind = link.roadClass;
          r.length = Length(piece);
          r.speedForward = link.speed;
          // A fifth of the speed is put into two fields of five bits: 130 gives 26 in each,
          // together 858.
          if (link.speed) r.speedValue = link.speed / 5 | (link.speed / 5) << 5;
          r.posX = uint8_t((piece[0].first - l) * 255 / int32_t(kDetailSide));
          r.posY = uint8_t((piece[0].second - bt) * 255 / int32_t(kDetailSide));
          r.points = piece;
          int64_t name = link.name.empty() ? -1 : rel(link.name);
          // the name flag marks names that carry a road number ("0Ring Road,2B42")
          bool numbered = link.name.find(u',') != std::u16string::npos;
          r.nameNumber = name < 0 ? -1 : (name << 1 | (numbered ? 1 : 0));
          // House numbers go to the first piece of their link alone; insert reports whether the
          // link is new, so the pieces in later tiles have no address.
          for (auto& h : houseNumbers)
            if (h.link == link.id && addressed.insert(link.id).second) r.address = h.address;  // its first piece
          // The index is kept and not a reference, because pushing slaves onto the vector may move
          // its elements.
          size_t master = all.size();
          all.push_back(Pending{&t, &link, r, piece});
          if (link.id != masterLink) continue;
          for (auto& slave : links) {
            if (!isSlave(slave.id)) continue;
            for (auto& sp : ClipToTile(slave.points, l, bt, rt, tp)) {
              StreetRecord s = r;
              s.master = false;
              s.address.clear();
              s.points.clear();
              // The slave's range begins where its points are about to be appended, so this has to
              // be read before the insert below.
              s.slaveStart = uint32_t(all[master].rec.points.size());
              s.slaveCount = uint32_t(sp.size());
              s.length = Length(sp);
              s.posX = uint8_t((sp[0].first - l) * 255 / int32_t(kDetailSide));
              s.posY = uint8_t((sp[0].second - bt) * 255 / int32_t(kDetailSide));
              all[master].rec.points.insert(all[master].rec.points.end(), sp.begin(), sp.end());
              all[master].rec.ownPoints = uint32_t(piece.size());
              all.push_back(Pending{&t, &slave, s, sp});
            }
          }
        }
      }
  }
  // turn restrictions go to the first record of the from-link in the first tile
  // that holds both links
  std::vector<StreetPiece> pieces;
  for (auto& p : all) pieces.push_back(StreetPiece{p.tile->column, p.tile->row, p.link->id, p.rec, p.own, {0, 0}, {}, {}});
  std::vector<StreetRule> rules;
  std::vector<size_t> ruleOf(restrictions.size(), SIZE_MAX);
  for (auto& t : specs) {
    if (t.level != levels) continue;
    for (size_t k = 0; k < restrictions.size(); ++k) {
      size_t from = SIZE_MAX, to = SIZE_MAX;
      for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].tile != &t) continue;
        if (all[i].link->id == restrictions[k].fromLink && from == SIZE_MAX) from = i;
        if (all[i].link->id == restrictions[k].toLink && to == SIZE_MAX) to = i;
      }
      // A tile of 0 means that the restriction has no place yet, so the first tile holding both
      // links gets it and later ones do not repeat it.
      if (restrictions[k].tile == 0 && from != SIZE_MAX && to != SIZE_MAX) {
        ruleOf[k] = rules.size();
        rules.push_back(StreetRule{from, to});
        restrictions[k].tile = MakeTileId(t.column, t.row, t.level);
      }
    }
  }
  // The town's records carry at most two links per end (schemes 0 and 3).
  std::vector<std::pair<uint32_t, uint32_t>> detailed;
  for (auto& t : specs)
    if (t.level == levels) detailed.push_back({t.column, t.row});
  const bool routingTail = (options.formatVersion >> 2) > 90;
  for (auto& p : pieces) p.rec.routingTail = routingTail;
  // The cap of two links per end keeps all records in schemes 0 and 3. The list of detailed tiles
  // makes sure that each has a section, which the lookup with at() below needs.
  DetailedStreets placed = PlaceStreets(pieces, rules, DetailedGrid{west, kSouth, kDetailSide}, 2, detailed);
  streetTable = placed.table;
  for (size_t k = 0; k < restrictions.size(); ++k)
    if (ruleOf[k] != SIZE_MAX) {
      restrictions[k].fromOffset = placed.offsets[rules[ruleOf[k]].from];
      restrictions[k].toOffset = placed.offsets[rules[ruleOf[k]].to];
    }
  for (auto& t : specs) {
    if (t.level != levels) continue;
    uint32_t id = MakeTileId(t.column, t.row, t.level);
    const DetailedSection& sec = placed.sections.at({t.column, t.row});
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].tile != &t) continue;
      const StreetPiece& p = pieces[i];
      // The position adds the base of the section, the size of its class counts and the offset of
      // the record. addressAt counts from the start of the record and is therefore added to pos.
      uint32_t pos = t.bases[kDetailed] + sec.headerSize + placed.offsets[i];
      TownStreet s{id, all[i].link->id, all[i].link->roadClass, p.rec.master, placed.offsets[i], pos,
                   placed.addressAt[i] < 0 ? -1 : int64_t(pos) + placed.addressAt[i], p.own, p.rec.length,
                   uint16_t(p.rec.attributes | (p.rec.cdm.empty() ? 0 : 0x0004)), {}, {}, p.rec.scheme};
      for (int e = 0; e < 2; ++e)
        for (size_t j : placed.joins[e][i]) {
          const StreetPiece& o = pieces[j];
          (e ? s.joinsB : s.joinsA).push_back(TownJoin{MakeTileId(o.column, o.row, levels), all[j].link->id, placed.offsets[j]});
        }
      streets.push_back(s);
    }
    t.detailedHeaderSize = sec.headerSize;
    t.sections[kDetailed] = sec.bytes;
  }
}

// Builds the town in the order the data depends on: links and places, then the strings made from
// their names, the sections that refer to those strings, the zone files, and last the blocks of
// the map file. Later steps fetch links by their place in the list, so inserting a link early
// changes which streets carry the special features.
Town::Town(const TownOptions& o) : options(o), west(o.west) {
  const uint32_t levels = 6;
  base.SetSquareMap(west, kSouth, kSide, levels);
  base.builderVersion = o.builderVersion;
  base.formatA = o.formatVersion;
  base.value17 = o.upperLevelComponents;
  base.wgsX = 10;
  base.wgsY = 50;

  languages = {Language{"eng", "USA", "Latn", 0, u"English", u"English", false},
               Language{"deu", "DEU", "Latn", 0, u"German", u"Deutsch", true}};
  dictionary = {u"Street", u"Avenue", u"Road"};

  // Streets (west-east) and avenues (south-north), 90 units apart.
  const int32_t x0 = west + 68000, y0 = 4929600, step = 90;
  uint32_t linkId = 1;
  // Collects the detailed tiles that hold a point of the line, each once. It tests the listed
  // points and not the stretches between them, so these lists decide in which tiles TownSections
  // looks at a link.
  auto tilesOf = [&](const std::vector<std::pair<int32_t, int32_t>>& pts) {
    std::vector<uint32_t> ids;
    for (auto& p : pts) {
      uint32_t c = uint32_t(p.first - west) / kDetailSide, r = uint32_t(p.second - kSouth) / kDetailSide;
      uint32_t id = MakeTileId(c, r, levels);
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
  };
  // Street i + 1 gets place 2i in the list and avenue i + 1 place 2i + 1, with link ids one
  // higher. The fixed indexes further down rest on this.
  for (int i = 0; i < 20; ++i) {
    TownLink s{linkId++, {{x0, y0 + i * step}, {x0 + 19 * step, y0 + i * step}},
               u"0Street " + U16(std::to_string(i + 1)), 5, 0, {}};
    s.tiles = tilesOf(s.points);
    links.push_back(s);
    // Each third avenue is one-way, in alternating directions: i = 0 gives 1, i = 3 gives 2, i = 6
    // gives 1 again. The others are two-way.
    int oneWay = (i % 3 == 0) ? ((i / 3) % 2 == 0 ? 1 : 2) : 0;
    TownLink a{linkId++, {{x0 + i * step, y0}, {x0 + i * step, y0 + 19 * step}},
               u"0Avenue " + U16(std::to_string(i + 1)), 4, oneWay, {}};
    a.tiles = tilesOf(a.points);
    links.push_back(a);
  }
  TownLink ring{linkId++, {{x0 - 200, y0 - 200}, {x0 + 1910, y0 - 200}, {x0 + 1910, y0 + 1910},
                           {x0 - 200, y0 + 1910}, {x0 - 200, y0 - 200}},
                u"0Ring Road,2B42", 2, 0, {}};
  ring.tiles = tilesOf(ring.points);
  links.push_back(ring);
  const int32_t cx = x0 + 9 * step + 45, cy = y0 + 9 * step + 45;
  // Four one-way links without a name form a small roundabout in the middle of a block. Each link
  // ends at the point where the next begins, and the fifth entry of dx and dy closes the ring.
  for (int q = 0; q < 4; ++q) {
    static const int dx[5] = {20, 0, -20, 0, 20}, dy[5] = {0, 20, 0, -20, 0};
    TownLink r{linkId++, {{cx + dx[q], cy + dy[q]}, {cx + dx[q + 1], cy + dy[q + 1]}}, u"", 5, 1, {}};
    r.tiles = tilesOf(r.points);
    links.push_back(r);
  }
  TownLink motorway{linkId++, {{x0 - 400, y0 + 2100}, {x0 + 2300, y0 + 2100}}, u"0A 1", 0, 0, {}};
  motorway.speed = 130;
  motorway.tiles = tilesOf(motorway.points);
  links.push_back(motorway);
  // Place 3 in the list is the second avenue.
  links[3].tunnel = true;
  // one street as a master with two slaves: street 10 split at avenues 7 and 14
  masterLink = links[18].id;
  // The first slave runs from avenue position 7 to 14 and the second from 14 to 19, the end of the
  // street. They take the name and class of the master, which stays in the list at its full
  // length.
  for (int part = 0; part < 2; ++part) {
    TownLink slave{linkId++, {{x0 + (7 + 7 * part) * step, y0 + 9 * step}, {x0 + (14 + 5 * part) * step, y0 + 9 * step}},
                   links[18].name, links[18].roadClass, 0, {}};
    slave.tiles = tilesOf(slave.points);
    links.push_back(slave);
    slaveLinks.push_back(slave.id);
  }
  // one short lane of each remaining road class, inside the blocks of row 15
  for (uint8_t cls : {1, 3, 6, 7, 8, 9, 10}) {
    const int32_t bx = x0 + cls * step, by = y0 + 15 * step + 45;
    TownLink lane{linkId++, {{bx + 20, by}, {bx + 45, by + 10}, {bx + 70, by}},
                  u"0Lane " + U16(std::to_string(cls)), cls, cls == 7 ? 2 : 0, {}};
    lane.tiles = tilesOf(lane.points);
    links.push_back(lane);
  }
  restrictions = {TownRule{links[0].id, links[1].id}, TownRule{links[2].id, links[5].id}};
  {
    AddressSide odd{0, 19, 1, false, -1}, even{1, 19, 2, false, -1};  // 1..39 and 2..40
    houseNumbers = {TownHouseNumbers{links[4].id, 1, 40, AddressFormB(odd, even, false, true, true)}};
  }
  nodes = {TownNode{0, {x0 + 9 * step, y0 + 9 * step}, u"0Town"},
           TownNode{11, {x0 + 3 * step + 20, y0 + 4 * step + 20}, u"0Fuel Station"},
           TownNode{12, {x0 + 15 * step + 20, y0 + 12 * step + 20}, u"0Museum"}};
  // a place of every other stored node type, in the blocks of row 7
  for (uint8_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13})
    nodes.push_back(TownNode{type, {x0 + type * step + 30, y0 + 7 * step + 30}, u"0Place " + U16(std::to_string(type))});
  areas = {TownArea{TownArea::kPark, {{x0 + 2 * step, y0 + 14 * step}, {x0 + 5 * step, y0 + 14 * step},
                                      {x0 + 5 * step, y0 + 17 * step}, {x0 + 2 * step, y0 + 17 * step}}, u"0City Park"},
           TownArea{TownArea::kLake, {{x0 + 12 * step, y0 + 2 * step}, {x0 + 16 * step, y0 + 2 * step},
                                      {x0 + 14 * step, y0 + 5 * step}}, u"0Blue Lake"},
           TownArea{TownArea::kRailway, {{x0 - 300, y0 + 10 * step + 45}, {x0 + 2200, y0 + 10 * step + 45}}, u""},
           TownArea{TownArea::kBorder, {{x0 + 1750, y0 - 400}, {x0 + 1750, y0 + 2200}}, u""},
           TownArea{TownArea::kAdmin, {{x0 - 300, y0 - 300}, {x0 + 2200, y0 - 300}, {x0 + 2200, y0 + 2200},
                                       {x0 - 300, y0 + 2200}}, u"0Town District"}};

  // Strings: street names in the string tile two levels above the detailed
  // tiles, plus a multilingual name, a marked name and a spoken one.
  std::vector<MapString> texts;
  // A name shared by several links is stored once; the slaves, for example, have the name of their
  // master. Links without a name add no string.
  for (auto& l : links)
    if (!l.name.empty() && std::none_of(texts.begin(), texts.end(), [&](const MapString& t) { return t.main.text == l.name; }))
      texts.push_back(MapString{NameEntry{l.name, 1, u""}, {}, false});
  for (auto& n : nodes) texts.push_back(MapString{NameEntry{n.name, 1, u""}, {}, false});
  for (auto& a : areas)
    if (!a.name.empty()) texts.push_back(MapString{NameEntry{a.name, 1, u""}, {}, false});
  texts.push_back(MapString{NameEntry{u"Hauptstraße", 2, u""}, {NameEntry{u"Main Street", 1, u""}}, false});
  texts.push_back(MapString{NameEntry{u"\bA\bB", 1, u""}, {}, false});
  texts.push_back(MapString{NameEntry{u"0Park Lane", 1, u"park lein"}, {}, true});
  StringCodec codec(languages, dictionary, 2);
  // All texts are registered before Finish, as a character without a code would make Encode throw.
  for (auto& t : texts) codec.Register(t);
  codec.Finish();

  // Tile (10, 4) of level 4 lies above the four detailed tiles: 42 >> 2 and 43 >> 2 are 10, and 18
  // >> 2 and 19 >> 2 are 4.
  stringTile = MakeTileId(10, 4, 4);
  const uint32_t detailedCols[2] = {42, 43}, detailedRows[2] = {18, 19};
  std::vector<TileSpec> specs;
  // The returned pointer lasts only until the next call, which may move the vector, so it is used
  // at once. Tiles are numbered from 1 in the order they are made.
  auto spec = [&](uint32_t c, uint32_t r, uint32_t l, bool empty) {
    TileSpec t = TileSpec::Of(c, r, l, uint32_t(specs.size() + 1), empty);
    t.linkBase = 1000 * t.number;
    specs.push_back(t);
    return &specs.back();
  };
  // Gives each section kind and tile a base of its own, so an offset resolved against the wrong
  // section shows up as a wrong position: kind 0 of tile 5 has 0x105040. With zeroBases all are 0.
  auto baseOf = [&](int kind, uint32_t number) {
    return o.zeroBases ? 0u : 0x100000u * uint32_t(kind + 1) + 0x1000u * number + 0x40u;
  };
  // level 0: areas and admin placeholders; its own small strings section
  {
    TileSpec* t = spec(0, 0, 0, false);
    t->present[kAreaOrBuildings] = true;
    t->sections[kAreaOrBuildings] = Bytes{'A', 'R', 'E', 'A'};
    t->present[kAdmin] = true;
    t->sections[kAdmin] = Bytes{'A', 'D', 'M', 0x01, 0x02};
  }
  spec(1, 0, 1, true);
  spec(2, 1, 2, true);
  spec(5, 2, 3, true);
  {
    TileSpec* t = spec(10, 4, 4, false);
    t->present[kStrings] = true;
    t->present[kNodes] = true;
    t->present[kAdmin] = true;
  }
  spec(21, 9, 5, true);
  for (uint32_t r : detailedRows)
    for (uint32_t c : detailedCols) {
      TileSpec* t = spec(c, r, 6, false);
      t->present[kDetailed] = true;  // records are written once the strings are placed
    }
  // the strings section of the string tile
  for (auto& s : specs) {
    for (int k = 0; k < kSectionCount; ++k) s.bases[k] = baseOf(k, s.number);
  }
  // From here on no tile is added, so the pointer into the vector stays valid through
  // TownSections.
  TileSpec* st = nullptr;
  for (auto& s : specs)
    if (s.level == 4) st = &s;
  Bytes sec;
  for (auto& t : texts) {
    Bytes e = codec.Encode(t);
    strings.push_back(TownString{stringTile, st->bases[kStrings] + uint32_t(sec.size()), t, e});
    maxEncoded = std::max<uint16_t>(maxEncoded, uint16_t(e.size()));
    PutBytes(sec, e);
  }
  // Zeros behind the last string leave room for reading maxEncoded bytes from the start of any
  // string without leaving the section.
  sec.insert(sec.end(), size_t(maxEncoded) + 2, 0);
  st->sections[kStrings] = sec;
  TownSections(specs, *st);
  // A given node block replaces the one made for the tile, and the node records noted for that
  // tile are removed with it, since they would describe data that is no longer there.
  for (const auto& nb : o.nodeBlocks) {
    bool found = false;
    for (auto& s : specs)
      if (MakeTileId(s.column, s.row, s.level) == nb.first) {
        s.present[kNodes] = true;
        s.sections[kNodes] = nb.second;
        found = true;
      }
    if (!found) throw std::runtime_error("a node block for a tile the town does not have");
    nodeRecords.erase(std::remove_if(nodeRecords.begin(), nodeRecords.end(),
                                     [&](const TownNodeRecord& n) { return n.tile == nb.first; }),
                      nodeRecords.end());
  }
  if (o.buildings) TownBuildings(specs, x0, y0);

  // Records and zones.
  std::vector<PlacedTile> placed;
  // This fixes the bytes of all tiles, so it comes after the last change to a section.
  zoneFiles = ZoneFiles(specs, levels, &placed);
  for (size_t k = 0; k < specs.size(); ++k) {
    const TileSpec& s = specs[k];
    TownTile tt{};
    tt.id = placed[k].id;
    tt.column = s.column;
    tt.row = s.row;
    tt.level = s.level;
    tt.empty = s.empty;
    tt.size = placed[k].size;
    for (int j = 0; j < kSectionCount; ++j) {
      tt.offsets[j] = placed[k].offsets[j];
      tt.present[j] = s.present[j];
      tt.bases[j] = s.present[j] ? s.bases[j] : 0xFFFFFFFFu;
    }
    tt.zone = placed[k].zone;
    tt.index = placed[k].index;
    tt.fileOffset = placed[k].fileOffset;
    tiles.push_back(tt);
  }

  // Tile countries: the town is in country 0x51, the eastern tiles also in 0x0E.
  countries.alphabet = {0x0E, 0x51, 0x22};
  countries.strings = {{0x51}, {0x51, 0x0E}};
  countries.levels.resize(levels + 1);
  for (auto& t : tiles) countries.levels[t.level][{t.column, t.row}] = 0;
  // Tile (43, 18) has both countries. The entry at column 44, where the town has no tile, ends
  // that run: Lookup lets an entry hold until the next, so the tiles further east would otherwise
  // have both as well.
  countries.levels[6][{43, 18}] = 1;
  countries.levels[6][{44, 18}] = 0;
  blocks.tileCountries = countries.Serialize();
  // The base values record the size of the tile countries block, so that block is serialized
  // first. The size stays in them even when withTileCountries is off and the block is emptied
  // below.
  base.SetPair(4, ~0ull, blocks.tileCountries.size());

  blocks.flags = o.buildings ? uint8_t(o.flags | 0x10) : o.flags;
  if (!o.mmd.empty()) {
    blocks.flags = uint8_t(blocks.flags | 0x20);
    blocks.mmd = o.mmd;
  }
  if (o.locationIndex) {
    std::vector<std::u16string> texts;
    for (const TownString& s : strings) texts.push_back(s.text.main.text);
    locations = MakeLocationIndex(texts);
    // The largest record goes into the base values and has to be set before they are serialized.
    base.SetExt(19, 0, locations.largest);
  }
  blocks.baseValues = base.Serialize();
  blocks.decoder = codec.DecoderBlock(maxEncoded);
  if (o.withLanes) blocks.lanes = LaneBlock({{1, 2}, {3}}, {{1, 3}}, {{5, 6, 7}});
  MapInfo info;
  info.kind = o.mapKind;
  info.countries = {0x51, 0x0E};
  info.box[0] = x0;
  info.box[1] = y0;
  info.box[2] = x0 + 19 * step;
  info.box[3] = y0 + 19 * step;
  info.squares = {{1, 2}, {3}};
  blocks.mapInfo = info.Serialize();
  blocks.routeHuffman = streetTable;
  // Without a location index a table with a single symbol is written, which has no inner nodes: 00
  // 00 01 00 00 01. The block is thus well formed and not empty.
  blocks.locHuffman = o.locationIndex ? locations.table : HuffTable(Weights{{0x0100, 1}}).Serialize();
  if (!o.withTileCountries) blocks.tileCountries.clear();
  mapFile = MapFile(blocks);
}

void Town::TownBuildings(std::vector<TileSpec>& specs, int32_t x0, int32_t y0) {
  const uint32_t levels = base.levels;
  // The point that positions are measured from is the south-west corner of the town, so top is the
  // smaller of the two latitudes here and offsets grow northwards.
  const int32_t left = west, top = kSouth;
  buildingsRect[0] = left;
  buildingsRect[1] = top;
  buildingsRect[2] = left + kSide;
  buildingsRect[3] = top + kSide;
  blocks.buildings = BuildingsSection(left, top, left + kSide, top + kSide, {30, 10, 20});
  auto square = [](int32_t x, int32_t y, int32_t side, uint16_t height) {
    OutlinePolygon p;
    p.points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    p.height = height;
    return p;
  };
  // tile (42, 18): a roofed block, a plain block, and a building of two
  // parts whose second part lies left of the first
  std::vector<std::vector<OutlinePolygon>> houses;
  OutlinePolygon roofed = square(x0 + 15, y0 + 15, 60, 22);
  // Two triangles over the four corners, 0-1-2 and 0-2-3, cover the square.
  roofed.roof = {0, 1, 2, 0, 2, 3};
  houses.push_back({roofed});
  houses.push_back({square(x0 + 105, y0 + 15, 60, 11)});
  houses.push_back({square(x0 + 225, y0 + 15, 40, 33), square(x0 + 195, y0 + 35, 25, 11)});
  // tile (43, 18): a textured landmark 60 x 60, stored height 40
  LandmarkModel& m = landmark;
  m.dx = x0 + 1000 - left;
  m.dy = y0 + 100 - top;
  const int32_t box[6] = {0, 0, 0, 60, 40, 60};
  std::copy(box, box + 6, m.box);
  // Vertices 0 to 3 are the base and 4 to 7 the same corners at height 40, with the height as the
  // middle coordinate. The face lists below count on this: four walls and, as the last, the top.
  for (int32_t h : {0, 40})
    for (auto c : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {60, 0}, {60, 60}, {0, 60}})
      m.vertices.push_back({c.first, h, c.second});
  const uint16_t quads[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
  const uint16_t colours[5] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410};
  for (int f = 0; f < 5; ++f) {
    LandmarkFace face;
    face.indices.assign(quads[f], quads[f] + 4);
    face.normal[1] = int8_t(f == 4 ? -100 : 0);
    face.uv = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    face.colour = colours[f];
    face.alpha = f == 3 ? 0x80 : 0x7F;
    m.faces.push_back(face);
  }
  m.width = m.height = 16;
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      uint8_t* p = &rgb[(y * 16 + x) * 3];
      p[0] = x < 8 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 8 ? 0 : 255;
    }
  m.jpeg = JpegImage(16, 16, rgb);
  m.mask = true;
  // One bit for each of the 16 * 16 texels, lowest bit first, makes 32 bytes.
  m.maskBits.assign(32, 0);
  for (uint32_t p = 0; p < 256; ++p)
    if ((p / 16) < 8) m.maskBits[p / 8] |= uint8_t(1u << (p % 8));  // the top half shows
  Bytes landmarkBody = LandmarkRecord(m);
  for (auto& t : specs) {
    if (t.level != levels) continue;
    std::vector<BuildingItemSpec> items;
    const uint32_t id = MakeTileId(t.column, t.row, t.level);
    if (t.column == 42 && t.row == 18) {
      for (auto& h : houses) items.push_back(BuildingItemSpec{1, OutlineRecord(h, left, top)});
      outlines[id] = houses;
    }
    std::vector<size_t> at;
    if (t.column == 43 && t.row == 18) {
      items.push_back(BuildingItemSpec{3, landmarkBody});
      landmarkTile = id;
    }
    // Detailed tiles without a house or landmark get a block too, with an item count of 0.
    t.sections[kAreaOrBuildings] = TileBuildingsBlock(items, &at);
    if (t.column == 43 && t.row == 18) landmarkBodyAt = at[0];
    t.present[kAreaOrBuildings] = true;
    t.bases[kAreaOrBuildings] = 0x00B00000u + t.number;  // the block's marker
    buildingBlocks[id] = t.sections[kAreaOrBuildings];
  }
}

Town::~Town() {}

const TownTile* Town::Tile(uint32_t id) const {
  for (auto& t : tiles)
    if (t.id == id) return &t;
  return nullptr;
}
const TownString* Town::String(const std::u16string& text) const {
  for (auto& s : strings)
    if (s.text.main.text == text) return &s;
  return nullptr;
}

Bytes Town::Region(RegionLayout* layout) const { return RegionFile(RegionSpecOf(), layout); }

// Turns the finished town into the parts of a region file. The tile records are not built again
// but cut out of the zone files, so both forms hold the same bytes.
RegionSpec Town::RegionSpecOf() const {
  RegionSpec r;
  r.mapId = options.mapId;
  r.version = options.version;
  MapFileBlocks all = blocks;
  // The bits 0x04, 0x08, 0x10, 0x20 and 0x40 together select all the blocks MapFile knows. A block
  // the town has no data for is then written with size 0.
  all.flags = 0x7C;  // every block present: a region carries all nine
  r.mapFile = MapFile(all);
  // the versioned map information record at the country list position,
  // with the outline of the town's square for its country
  MapInfoRecord info;
  info.countries = {0x0E, 0x51};
  CountryOutline outline;
  outline.country = 0x51;
  outline.rings[0] = {{{west, kSouth}, {west + kSide, kSouth}, {west + kSide, kSouth + kSide}, {west, kSouth + kSide}}};
  outline.rings[1] = outline.rings[0];
  info.outlines = {outline};
  Bytes record = info.Serialize();
  // The first four bytes are the record's own size, which RegionFile writes itself in front of the
  // list.
  r.countryList.assign(record.begin() + 4, record.end());
  r.countries = {RegionCountry{1, 0x0E, 10, 20, 0x030201, 5}, RegionCountry{2, 0x51, 11, 21, 0x060504, 70000}};
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> detailed;
  for (auto& t : tiles) {
    r.zones[t.zone].first = ZoneOfTile(t.column, t.row, t.level, base.levels).tiles;
    const Bytes& z = zoneFiles.at(t.zone);
    uint32_t size = t.empty ? 9 : t.size;
    // Only the record is copied, without the zeros that pad it to 512 bytes in the zone file. An
    // empty tile has nine bytes.
    r.zones[t.zone].second[t.index] = Bytes(z.begin() + t.fileOffset, z.begin() + t.fileOffset + size);
    if (t.level == uint32_t(base.levels - 1)) detailed.push_back({t.id, {t.zone, t.index, size}});
  }
  r.levels.push_back(detailed);
  if (options.locationIndex) {
    const int32_t box[4] = {west, kSouth, west + kSide, kSouth + kSide};
    r.locations = LocationSection({0x0E, 0x51}, box, locations.index, locations.records, Bytes(), Bytes());
  }
  return r;
}

Bytes Town::WorldMap() const {
  WorldLand land;
  land.landClass = 0x51;
  land.ring = {{west, kSouth}, {west + kSide, kSouth}, {west + kSide, kSouth + kSide}, {west, kSouth + kSide}};
  return WorldMapFile({land});
}

// Creates each folder on the path in turn, from the root downwards. The result of mkdir is not
// looked at, so folders that exist are no obstacle, and a folder that could not be made shows up
// when a file in it is opened.
static void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0770);
}
static void WriteFile(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Sorts the tile records into zones and builds one file for each zone. placed may be null;
// otherwise it receives one entry for each tile, in the order of specs, which the Town constructor
// relies on when it pairs the two by index.
std::map<uint32_t, Bytes> ZoneFiles(const std::vector<TileSpec>& specs, uint32_t levels,
                                    std::vector<PlacedTile>* placed) {
  std::map<uint32_t, std::vector<std::pair<uint32_t, Bytes>>> zones;
  std::map<uint32_t, uint32_t> zoneTiles;
  std::vector<PlacedTile> out;
  for (auto& s : specs) {
    PlacedTile p{};
    p.id = MakeTileId(s.column, s.row, s.level);
    Bytes rec = TileRecord(s, p.offsets);
    p.size = uint32_t(rec.size());
    ZoneOf z = ZoneOfTile(s.column, s.row, s.level, levels);
    p.zone = z.zone;
    p.index = z.index;
    zoneTiles[z.zone] = z.tiles;
    zones[z.zone].push_back({z.index, rec});
    out.push_back(p);
  }
  std::map<uint32_t, Bytes> files;
  for (auto& z : zones) {
    std::vector<uint32_t> offs;
    files[z.first] = ZoneFile(zoneTiles[z.first], z.second, &offs);
    size_t k = 0;
    // ZoneFile reports the positions in the order the records were given, and that is the order of
    // the tiles in out. Walking out and taking the next position for each tile of the zone pairs
    // them correctly.
    for (auto& p : out)
      if (p.zone == z.first) p.fileOffset = offs[k++];
  }
  if (placed) *placed = out;
  return files;
}

// Writes the map file as <map>_<version>.map and each zone as <map>_<zone>.dat1 into the tiles
// folder, and the world-wide map into the resource folder. It returns the tiles folder with its
// closing slash, and existing files are overwritten.
std::string WriteMapFolder(const std::string& root, uint32_t mapId, uint32_t version, const Bytes& mapFile,
                           const std::map<uint32_t, Bytes>& zoneFiles, const Bytes& worldMap) {
  std::string tiles = root + "/Data/Temporary/Tiles/";
  MakeDirs(tiles);
  MakeDirs(root + "/Data/Maps");
  MakeDirs(root + "/Data/Res");
  WriteFile(root + "/Data/Res/WWM.mmd", worldMap);
  char name[64];
  std::snprintf(name, sizeof name, "%u_%u.map", mapId, version);
  WriteFile(tiles + name, mapFile);
  for (auto& z : zoneFiles) {
    std::snprintf(name, sizeof name, "%u_%u.dat1", mapId, z.first);
    WriteFile(tiles + name, z.second);
  }
  return tiles;
}

std::string Town::WriteTo(const std::string& root) const {
  return WriteMapFolder(root, options.mapId, options.version, mapFile, zoneFiles, WorldMap());
}

}  // namespace mapwriter
