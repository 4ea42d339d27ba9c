/*
 * Loads a table of Huffman links and symbols, then decodes symbols from a bit stream. Load checks
 * the links once, and the look-up and later walks rely on it: node numbers below the inner count
 * are branches, the rest leaves. Decode takes up to eight bits through the look-up and finishes
 * bit by bit, and DecodePairs repeats it to fill a byte buffer.
 */
#include "Engine/MapRes/Huffman.h"

#include "Platform/Logger.h"
#include "Platform/System.h"

CHuffman::~CHuffman() { Free(); }

void CHuffman::Free() {
  TQ7Free(m_pLinks);
  TQ7Free(m_pSymbols);
  TQ7Free(m_pLookup);
  m_pLinks = m_pSymbols = nullptr;
  m_pLookup = nullptr;
  m_inner = m_leaves = 0;
}

static uint16 LoadU16(const uint8* p) { return uint16(p[0] | p[1] << 8); }

bool CHuffman::Load(const uint8*& cursor, const uint8* end) {
  // The old table goes first, so a failed load leaves none; the cursor moves only on success.
  Free();
  if (end - cursor < 4) return false;
  uint16 inner = LoadU16(cursor), leaves = LoadU16(cursor + 2);
  uint64 bytes = 4 + uint64(inner) * 4 + uint64(leaves) * 2;
  if (leaves == 0 || uint64(end - cursor) < bytes) return false;
  // every inner node has two children: a binary tree has inner + 1 leaves
  if (uint32(leaves) != uint32(inner) + 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading huffman tree: there are too few or too much nodes created");
    TQ7_ASSERT(false);
    return false;
  }
  // The extra 2 bytes keep the size above zero for a one-leaf table, which has no links.
  m_pLinks = static_cast<uint16*>(TQ7Alloc(uint32(inner) * 4 + 2));
  m_pSymbols = static_cast<uint16*>(TQ7Alloc(uint32(leaves) * 2));
  if (!m_pLinks || !m_pSymbols) {
    Free();
    return false;
  }
  const uint8* p = cursor + 4;
  for (uint32 i = 0; i < uint32(inner) * 2; ++i, p += 2) {
    m_pLinks[i] = LoadU16(p);
    // A link is relative to its node. A zero step would keep the walk in place forever, and the
    // upper bound keeps every leaf inside the symbols.
    uint32 target = i / 2 + m_pLinks[i];
    if (m_pLinks[i] == 0 || target >= uint32(inner) + leaves) {
      TQ7_LOG(TQ7_LOG_ERROR, "Loading huffman tree: there are too few or too much nodes created");
      TQ7_ASSERT(false);
      Free();
      return false;
    }
  }
  for (uint32 i = 0; i < leaves; ++i, p += 2) m_pSymbols[i] = LoadU16(p);
  // BuildLookup reads m_inner, so it is set first.
  m_inner = inner;
  m_leaves = leaves;
  if (!BuildLookup()) {
    Free();
    return false;
  }
  cursor = p;
  return true;
}

namespace {
// the bits of the walk's first steps taken at once
const uint32 kLookBits = 8;
const uint32 kLookLeaf = 1u << 16;
const uint32 kLookShift = 20;
}  // namespace

bool CHuffman::BuildLookup() {
  const uint32 n = 1u << kLookBits;
  m_pLookup = static_cast<uint32*>(TQ7Alloc(n * 4));
  if (!m_pLookup) return false;
  for (uint32 pattern = 0; pattern < n; ++pattern) {
    uint32 node = 0, used = 0;
    while (node < m_inner && used < kLookBits) node += m_pLinks[2 * node + ((pattern >> used++) & 1)];
    // With one inner node and links 1 and 2, a pattern whose first bit is 1 reaches node 2, leaf
    // 1, after one bit: 0x110001.
    m_pLookup[pattern] = node < m_inner ? node | used << kLookShift : (node - m_inner) | kLookLeaf | used << kLookShift;
  }
  return true;
}

bool CHuffman::Decode(TQ7BitReader& bits, uint16& symbol) const {
  if (!m_pSymbols) return false;
  uint32 node = 0;
  // With fewer than eight bits left a short code may still fit, so the walk below handles them
  // singly.
  if (bits.ok && bits.pos + kLookBits <= bits.size * 8) {
    // the next kLookBits bits, from the bytes they lie in
    const uint32 at = bits.pos >> 3, shift = bits.pos & 7, bytes = (shift + kLookBits + 7) >> 3;
    uint32 window = 0;
    for (uint32 k = 0; k < bytes; ++k) window |= uint32(bits.data[at + k]) << (8 * k);
    const uint32 step = m_pLookup[(window >> shift) & ((1u << kLookBits) - 1)];
    // Consumes only the bits the walk used, not all eight.
    bits.pos += step >> kLookShift;
    if (step & kLookLeaf) {
      symbol = m_pSymbols[step & 0xFFFF];
      return true;
    }
    node = step & 0xFFFF;
  }
  while (node < m_inner) {
    uint32 b = bits.Bit();
    if (!bits.ok) return false;
    node += m_pLinks[2 * node + b];
  }
  node -= m_inner;
  if (node >= m_leaves) return false;
  symbol = m_pSymbols[node];
  return true;
}

uint8 CHuffman::DecodePairs(TQ7BitReader& bits, uint8* out, uint32 capacity) const {
  uint32 start = bits.pos, n = 0;
  uint16 s = 0;
  // A table of one symbol decodes without taking bits: the room ends it.
  while (n < capacity && Decode(bits, s)) {
    uint8 lo = uint8(s), hi = uint8(s >> 8);
    // The ending 0 byte is stored too, but none is added when the room runs out first.
    if (n < capacity) out[n++] = lo;
    if (lo == 0) break;
    if (n < capacity) out[n++] = hi;
    if (hi == 0) break;
  }
  // A part byte is dropped: 20 bits return 2, and 300 bytes return 44.
  return uint8(((bits.pos - start) / 8) & 0xFF);
}
