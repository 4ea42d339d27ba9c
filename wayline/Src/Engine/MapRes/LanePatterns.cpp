/*
 * Unpacks one block of zero-terminated lane, direction and connection patterns into a single
 * buffer and answers lookups by 1-based index. Load checks the block against the map's base
 * values, drops the terminators between patterns and notes where each pattern starts. The getters
 * go through Find and hand out pointers into that buffer, which hold only until the next Load or
 * the destructor. The base values must stay the same between Load and a lookup.
 */
#include "Engine/MapRes/LanePatterns.h"

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

CLanePatterns::~CLanePatterns() { Free(); }

// Leaves the pointers null so that it can run repeatedly: Load starts with it and falls back to it
// when parsing fails.
void CLanePatterns::Free() {
  TQ7Free(m_pBuffer);
  m_pBuffer = nullptr;
  for (int t = 0; t < 3; ++t) {
    TQ7Free(m_pIndex[t]);
    m_pIndex[t] = nullptr;
    m_count[t] = 0;
  }
}

// Assembled bytewise because a count that follows the lane bytes may lie at an odd address.
static uint32 LoadU32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

bool CLanePatterns::Load(const uint8* block, uint32 length) {
  Free();
  if (length == 0) return true;
  static const char* const kErrors[3] = {"Lane patterns parsing error", "Direction patterns parsing error",
                                         "Connection patterns parsing error"};
  const uint32 maxima[3] = {m_pMBV->LINK_MAX_LANE_PATTERN, m_pMBV->LINK_MAX_LANE_FIG_PATTERN,
                            m_pMBV->LINK_MAX_LANE_CON_PATTERN};
  // The packed size: the block without the counts and the terminators of the
  // patterns, plus one terminator per table.
  int64 packed = int64(length) - 12;
  // Example: maxima 2, 1, 0 with lanes {5,6}, {7} and one direction value take 12 + 5 + 4 = 21
  // bytes, so packed is 21 - 12 - 1 - 0 = 8. An empty lane table still keeps its terminator byte;
  // an empty u16 table keeps none.
  packed -= int64(maxima[0]) - 1;
  for (int t = 1; t < 3; ++t)
    if (maxima[t] != 0) packed -= 2 * (int64(maxima[t]) - 1);
  bool anyPattern = maxima[0] || maxima[1] || maxima[2];
  if (packed == 0 && !anyPattern) return true;
  // patterns announced by the base values need at least their terminators
  if (packed <= 0 || packed > int64(length)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Corrupt lane patterns buffer");
    return false;
  }
  // one spare byte keeps the u16 tables aligned after an odd lane table
  m_pBuffer = static_cast<uint8*>(TQ7Alloc(uint32(packed) + 1));
  if (!m_pBuffer) return false;
  const uint8* p = block;
  const uint8* end = block + length;
  uint32 fill = 0, pad = 0;
  for (int t = 0; t < 3; ++t) {
    uint32 unit = t == 0 ? 1 : 2;
    // The index is sized, and later bounds-checked, by the base values, so the block's own count
    // must agree with them.
    if (end - p < 4 || LoadU32(p) != maxima[t]) {
      TQ7_LOG(TQ7_LOG_ERROR, "%s", kErrors[t]);
      Free();
      return false;
    }
    p += 4;
    m_count[t] = maxima[t];
    m_pIndex[t] = static_cast<uint32*>(TQ7Alloc((maxima[t] + 1) * 4));
    if (!m_pIndex[t]) {
      Free();
      return false;
    }
    // positions in units of the table (bytes or u16 values)
    if (t == 1 && (fill & 1)) {
      m_pBuffer[fill++] = 0;
      pad = 1;
    }
    for (uint32 k = 0; k < maxima[t]; ++k) {
      m_pIndex[t][k] = fill / unit;
      while (true) {
        if (end - p < int64(unit)) {
          TQ7_LOG(TQ7_LOG_ERROR, "%s", kErrors[t]);
          Free();
          return false;
        }
        uint32 v = unit == 1 ? p[0] : uint32(p[0] | p[1] << 8);
        p += unit;
        if (v == 0) break;
        if (fill + unit > uint32(packed) + pad) {
          TQ7_LOG(TQ7_LOG_ERROR, "%s", kErrors[t]);
          Free();
          return false;
        }
        // Direction values are stored one higher because 0 ends a pattern. An unpacked pattern may
        // thus contain 0, and its end is known only from the index.
        if (t == 1) v -= 1;
        if (unit == 1) {
          m_pBuffer[fill] = uint8(v);
        } else {
          m_pBuffer[fill] = uint8(v);
          m_pBuffer[fill + 1] = uint8(v >> 8);
        }
        fill += unit;
      }
    }
    // The extra entry lets Find take the last length as a difference too; the lanes in the example
    // give 0, 2, 3.
    m_pIndex[t][maxima[t]] = fill / unit;
    if (t == 0 || maxima[t] != 0) {
      if (fill + unit > uint32(packed) + pad) {
        TQ7_LOG(TQ7_LOG_ERROR, "Corrupt lane patterns buffer");
        Free();
        return false;
      }
      for (uint32 u = 0; u < unit; ++u) m_pBuffer[fill++] = 0;
    }
  }
  if (p != end) {
    TQ7_LOG(TQ7_LOG_ERROR, "Corrupt lane patterns section");
    Free();
    return false;
  }
  if (fill != uint32(packed) + pad) {
    TQ7_LOG(TQ7_LOG_ERROR, "Corrupt lane patterns buffer");
    Free();
    return false;
  }
  return true;
}

bool CLanePatterns::Find(int table, uint32 k, uint32 maximum, const wchar* assertion, uint32& start,
                         uint16& length) const {
  // Index 0 stands for no pattern and fails without the assertion.
  if (!m_pBuffer || k == 0) return false;
  if (k > maximum) {
    Assert(false, assertion, u"" __FILE__, __LINE__);
    return false;
  }
  start = m_pIndex[table][k - 1];
  length = uint16(m_pIndex[table][k] - start);
  return true;
}

uint16 CLanePatterns::GetLanePattern(uint32 k, const uint8*& pattern) const {
  uint32 start = 0;
  uint16 length = 0;
  if (!Find(0, k, m_pMBV->LINK_MAX_LANE_PATTERN, u"unIndex <= m_pMapDb->GetMBV()->LINK_MAX_LANE_PATTERN", start,
            length))
    return 0;
  pattern = m_pBuffer + start;
  return length;
}

uint16 CLanePatterns::GetLaneFigPattern(uint32 k, const uint16*& pattern) const {
  uint32 start = 0;
  uint16 length = 0;
  if (!Find(1, k, m_pMBV->LINK_MAX_LANE_FIG_PATTERN, u"unIndex <= m_pMapDb->GetMBV()->LINK_MAX_LANE_FIG_PATTERN",
            start, length))
    return 0;
  // start counts u16 values, which works because Load padded the lane table to an even size.
  pattern = reinterpret_cast<const uint16*>(m_pBuffer) + start;
  return length;
}

uint16 CLanePatterns::GetLaneConPattern(uint32 k, const uint16*& pattern) const {
  uint32 start = 0;
  uint16 length = 0;
  if (!Find(2, k, m_pMBV->LINK_MAX_LANE_CON_PATTERN, u"unIndex <= m_pMapDb->GetMBV()->LINK_MAX_LANE_CON_PATTERN",
            start, length))
    return 0;
  pattern = reinterpret_cast<const uint16*>(m_pBuffer) + start;
  return length;
}
