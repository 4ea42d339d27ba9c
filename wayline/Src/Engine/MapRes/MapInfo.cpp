#include "Engine/MapRes/MapInfo.h"

#include "Platform/System.h"
#include "Platform/Streams/Stream.h"

namespace {
// A u16 count and that many UTF-16 units; used counts the work area.
bool ReadText(tq7PStream& s, tq7PWString& out, uint32& used) {
  uint16 n = 0;
  if (!s.ReadUInt16(&n)) return false;
  used += ((uint32(n) + 1) * 2 + 3) & ~3u;
  if (used > CTQ7MapInfo::kWorkAreaSize) return false;
  if (s.GetSize() - s.GetPosition() < uint64(n) * 2) return false;
  out.Empty();
  for (uint32 i = 0; i < n; ++i) {
    uint16 c = 0;
    if (!s.ReadUInt16(&c)) return false;
    out.AppendChar(wchar(c));
  }
  return true;
}
}  // namespace

void CTQ7MapInfo::Release() {
  m_text1.Empty();
  m_name.Empty();
  m_text2.Empty();
  m_notice.Empty();
  for (auto& t : m_texts) t.Empty();
  m_valueB = m_valueC = 0;
  m_kind = m_valueE = 0;
  m_valueD = 0;
  m_countries.clear();
  m_box = recti();
  m_hasSquares = false;
  m_squares.clear();
}

bool CTQ7MapInfo::FillOffboardInfo(tq7PStream& s) {
  Release();
  uint32 used = 0;
  if (!ReadText(s, m_text1, used) || !s.ReadUInt16(&m_valueB) || !s.ReadUInt8(&m_kind) || !s.ReadUInt16(&m_valueC) ||
      !ReadText(s, m_name, used) || !ReadText(s, m_text2, used) || !s.ReadUInt32(&m_valueD) ||
      !s.ReadUInt8(&m_valueE) || !ReadText(s, m_notice, used))
    return false;
  for (auto& t : m_texts)
    if (!ReadText(s, t, used)) return false;
  uint16 count = 0;
  if (!s.ReadUInt16(&count) || s.GetSize() - s.GetPosition() < count) return false;
  used += (uint32(count) + 3) & ~3u;
  if (used > kWorkAreaSize || !m_countries.resize(count)) return false;
  if (count && s.Read(m_countries.data(), count) != count) return false;
  for (uint32 i = 1; i < count; ++i)
    for (uint32 j = i; j > 0 && m_countries[j] < m_countries[j - 1]; --j) {
      uint8 t = m_countries[j];
      m_countries[j] = m_countries[j - 1];
      m_countries[j - 1] = t;
    }
  int32 box[4];
  for (auto& v : box)
    if (!s.ReadInt32(&v)) return false;
  m_box = recti(box[0], box[1], box[2], box[3], true);
  uint32 flag = 0;
  uint8 levels = 0;
  if (!s.ReadUInt32(&flag) || !s.ReadUInt8(&levels)) return false;
  m_hasSquares = flag == 1;
  if (!m_squares.resize(levels)) return false;
  uint16 counts[256];
  for (uint32 l = 0; l < levels; ++l)
    if (!s.ReadUInt16(&counts[l])) return false;
  for (uint32 l = 0; l < levels; ++l) {
    if (s.GetSize() - s.GetPosition() < uint64(counts[l]) * 2) return false;
    used += (uint32(counts[l]) * 2 + 3) & ~3u;
    if (used > kWorkAreaSize || !m_squares[l].resize(counts[l])) return false;
    for (uint32 i = 0; i < counts[l]; ++i)
      if (!s.ReadUInt16(&m_squares[l][i])) return false;
  }
  return true;
}

bool CTQ7MapInfo::HasCountry(uint8 c) const {
  uint32 lo = 0, hi = m_countries.size();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (m_countries[mid] == c) return true;
    if (m_countries[mid] < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  return c == 189 && HasCountry(188);
}

uint32 CTQ7MapInfo::GetSquareCount(uint32 level) const {
  if (!m_hasSquares || level >= m_squares.size()) {
    TQ7_ASSERT_TEXT(false, "nLevel < ds.m_unMapDetailedSquaresLevelsCount");
    return 0;
  }
  return m_squares[level].size();
}

const uint16* CTQ7MapInfo::GetSquares(uint32 level) const {
  return GetSquareCount(level) ? m_squares[level].data() : nullptr;
}
