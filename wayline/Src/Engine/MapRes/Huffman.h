// CHuffman: a Huffman table of 16-bit symbols (I inner nodes with their two
// positive steps, then K leaf symbols), and the LSB-first bit reader of map
// strings. The tree is walked a bit at a time as the table defines it; a
// look-up of the walk's first steps (Huffman.cpp), made when the table is
// loaded, takes those steps at once where that many bits are left.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// Reads bits least significant first from bytes [data, end).
struct TQ7BitReader {
  const uint8* data = nullptr;
  uint32 size = 0;  // bytes
  uint32 pos = 0;   // bits
  bool ok = true;
  TQ7BitReader() {}
  TQ7BitReader(const uint8* d, uint32 n) : data(d), size(n) {}
  uint32 Bit() {
    if (pos >= size * 8) {
      ok = false;
      return 0;
    }
    uint32 b = (data[pos >> 3] >> (pos & 7)) & 1;
    ++pos;
    return b;
  }
  uint32 Bits(uint32 n) {
    uint32 v = 0;
    for (uint32 j = 0; j < n; ++j) v |= Bit() << j;
    return v;
  }
  void AlignByte() { pos = (pos + 7) & ~7u; }
};

class CHuffman : public tq7Alloc {
 public:
  CHuffman() {}
  ~CHuffman();
  CHuffman(const CHuffman&) = delete;
  CHuffman& operator=(const CHuffman&) = delete;

  // Loads from cursor (advancing it) within [cursor, end); false when the
  // table does not fit or a step leaves the table.
  bool Load(const uint8*& cursor, const uint8* end);
  // One symbol; false when the walk leaves the table or the bits end.
  bool Decode(TQ7BitReader& bits, uint16& symbol) const;
  // Symbols carrying two bytes (low first) into out until a 0 byte or until
  // capacity bytes are written; returns
  // the whole bytes of input consumed, modulo 256.
  uint8 DecodePairs(TQ7BitReader& bits, uint8* out, uint32 capacity) const;
  bool IsLoaded() const { return m_pSymbols != nullptr; }
  uint16 InnerCount() const { return m_inner; }
  uint16 LeafCount() const { return m_leaves; }

 private:
  void Free();
  bool BuildLookup();
  uint16 m_inner = 0, m_leaves = 0;
  // per pattern of the look-up's bits (first bit lowest): bits 0-15 the node the
  // walk reaches (a leaf's symbol index when bit 16 is set), bits 20-23 the
  // bits it takes
  uint32* m_pLookup = nullptr;
  uint16* m_pLinks = nullptr;
  uint16* m_pSymbols = nullptr;
};
