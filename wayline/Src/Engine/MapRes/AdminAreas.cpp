// The administrative areas of a map: tile records (their names, countries
// and parent levels), as one text or as waypoint fields, and the names of a
// string that best match typed keys.
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
enum { kAdminRecordBytes = 31, kCountryBytes = 6 };
// Waypoint fields of the levels 0..4 and of the country code.
const int32 kLevelField[kADM_LEVELS] = {17, 15, 14, 2, 13};
const int32 kCountryField = 9;

void AppendIso3(tq7PWString& out, uint8 country) {
  const char* iso = CountryIso3FromIndex(country);
  for (; iso && *iso; ++iso) out.AppendChar(wchar(uint8(*iso)));
}

// A name prepared for key matching: marked part kept, folded, trimmed.
void FoldForSearch(const wchar* name, uint32 len, tq7PWString& out) {
  out.AssignN(name, len);
  if (!out.GetBuffer()) return;
  TQ7StrKeepMarkedPrefix(out.GetBuffer());
  TQ7StrNormalizeForSearch(out.GetBuffer(), false);
  out.SetLength(TQ7StrLen(out.GetString()));
  out.TrimLeft();
  out.TrimRight();
}

// Points of one key in a folded name: 6 equal, 5 the key then a space, 4 at
// the start, 4 after a space, 2 inside a word, 0 not found.
int32 KeyPoints(const tq7PWString& name, const wchar* key) {
  uint32 klen = TQ7StrLen(key);
  if (!klen) return 0;
  const wchar* text = name.GetString();
  int32 best = 0;
  for (int32 at = name.FindString(key); at >= 0; at = name.FindString(key, uint32(at) + 1)) {
    int32 p = 2;
    if (at == 0) {
      wchar next = text[klen];
      p = next == 0 ? 6 : next == u' ' ? 5 : 4;
    } else if (text[at - 1] == u' ') {
      p = 4;
    }
    if (p > best) best = p;
  }
  return best;
}
}  // namespace

bool CMapDB::DecodeAdminRecord(uint32 offset, uint32 tile, uint32 bytes, TAdminRecord& r) {
  r = TAdminRecord();
  uint8 buffer[kAdminRecordBytes];
  int32 n = ReadMapData_Offbrd(tile, buffer, offset, bytes, kMDT_Admin, false, true, nullptr);
  if (n <= 0) return false;
  TQ7MapBytes in(buffer, uint32(n));
  uint8 first = buffer[0];
  uint32 h = in.Compact();
  r.hasType = (h & 1) != 0;
  r.type = r.hasType ? in.U8() : first;
  r.country = in.U8();
  if (bytes == kCountryBytes) return in.ok;
  uint8 levels = in.U8();
  if (!in.ok) return false;
  r.parents = levels & 7;
  r.mask = levels >> 3;
  for (int32 k = kADM_LEVELS - 1; k >= 0 && r.ownLevel < 0; --k)
    if (r.mask & (1u << k)) r.ownLevel = k;
  CQTreeNode* node = m_pOwner ? m_pOwner->GetNode(tile, true, true) : nullptr;
  int64 base = node && node->IsHeaderRead() ? int64(node->m_stringBase) : 0;
  if (r.ownLevel >= 0) r.names[r.ownLevel] = base + (h >> 1);
  uint32 left = r.parents;
  TQ7_ASSERT_TEXT(left <= kNUM_ADM_PARENT_LEVELS, "nLevels <= kNUM_ADM_PARENT_LEVELS");
  if (left > kNUM_ADM_PARENT_LEVELS) left = kNUM_ADM_PARENT_LEVELS;
  for (int32 k = 0; k < r.ownLevel && left > 0; ++k) {
    if (!(r.mask & (1u << k))) continue;
    uint32 v = in.Compact();
    if (!in.ok) return false;
    r.names[k] = base + v;
    --left;
  }
  TQ7_ASSERT_TEXT(left == 0, "nLevels == 0");
  return in.ok;
}

bool CMapDB::GetAdminArea(uint32 offset, uint32 tile, TAdminData* out) {
  TOptionalLock lock(MapLock());
  TAdminRecord r;
  if (!DecodeAdminRecord(offset, tile, kAdminRecordBytes, r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetAdminArea: Record at offset %i could not be read! ", int32(offset));
    return false;
  }
  if (out) {
    out->type = r.type;
    out->country = r.country;
    out->level = r.parents;
  }
  return true;
}

uint8 CMapDB::GetAdminAreaCtry(uint32 offset, uint32 tile) {
  TOptionalLock lock(MapLock());
  TAdminRecord r;
  if (!DecodeAdminRecord(offset, tile, kCountryBytes, r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetAdminAreaCtry: Record at offset %i could not be read! ", int32(offset));
    return 0;
  }
  return r.country;
}

// One level's name: the plain read, with the language that *language
// selects (levels 1..4).
void CMapDB::ReadAdminLevel(const TAdminRecord& r, int32 level, uint32 tile, bool afterMark, int32* language,
                            tq7PWString& out) {
  uint8 selected = language && level > 0 && *language > 0 && *language < 256 ? uint8(*language) : 0;
  uint8* pick = selected ? &selected : nullptr;
  uint8** languages = pick ? &pick : nullptr;
  const wchar* t = ReadString_Offbrd(uint32(r.names[level]), tile, afterMark, nullptr, languages, false, 255, nullptr);
  out.Assign(t ? t : u"");
}

bool CMapDB::GetAdminAreaName(uint32 offset, uint32 tile, tq7PWString& out, uint16& country, uint16& levels,
                              bool oneLine, bool removeDuplicates, bool afterMark, bool& matched, int32* language,
                              const wchar* keys) {
  TOptionalLock lock(MapLock());
  out.Empty();
  matched = false;
  TAdminRecord r;
  if (!DecodeAdminRecord(offset, tile, kAdminRecordBytes, r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetAdminAreaName: Record at offset %i could not be read! ", int32(offset));
    return false;
  }
  country = r.country;
  uint8 requested = uint8(levels & 0xFF);
  levels = requested;
  if (requested == 0) {
    AppendIso3(out, r.country);
    return true;
  }
  tq7PWString names[kADM_LEVELS];
  uint8 named = 0;
  int32 previous = -1;       // the level read just before
  int32 firstKeyed = -1;     // the first level searched with keys
  int32 matchLevel = -1;
  bool haveKeys = keys && keys[0];
  for (int32 k = kADM_LEVELS - 1; k >= 0; --k) {
    if (!(requested & (1u << k)) || r.names[k] < 0) continue;
    if (!haveKeys || matched || k == 0) {
      ReadAdminLevel(r, k, tile, afterMark, language, names[k]);
    } else {
      if (firstKeyed < 0) firstKeyed = k;
      bool hit = false;
      uint32 selector = 0;
      const wchar* t = GetMatchingName(keys, -1, &hit, &selector, uint32(r.names[k]), tile);
      names[k].Assign(t ? t : u"");
      if (hit) {
        matched = true;
        matchLevel = k;
        if (language && selector) *language = int32(selector);
      }
    }
    if (removeDuplicates && previous >= 0 && TQ7StrCmp(names[k].GetString(), names[previous].GetString()) == 0) {
      names[previous].Empty();
    } else {
      named |= uint8(1u << k);
    }
    previous = k;
  }
  const wchar* separator = oneLine ? u"; " : u"\r";
  tq7PWString joined;
  bool any = false;
  for (int32 k = kADM_LEVELS - 1; k >= 0; --k) {
    if (removeDuplicates) {
      if (names[k].IsEmpty()) continue;
      if (any) joined.Append(separator);
      joined.Append(names[k].GetString());
      any = true;
    } else if (requested & (1u << k)) {
      if (any) joined.Append(separator);
      joined.Append(names[k].GetString());
      any = true;
    }
  }
  if (requested == 0x1F) {
    if (any) joined.Append(separator);
    AppendIso3(joined, r.country);
  }
  if (oneLine) {
    out.Append(u"[");
    out.Append(joined.GetString());
    out.Append(u"]");
  } else {
    out.AppendChar(u'\r');
    out.Append(joined.GetString());
  }
  levels = uint16(requested | uint16(named) << 8);
  if (matched && language && matchLevel < firstKeyed) *language = -*language;
  return true;
}

bool CMapDB::GetAdminAreaName(uint32 offset, uint32 tile, CBaseWaypoint& waypoint, uint16& levels, bool& matched,
                              int32* language, const wchar* keys) {
  TOptionalLock lock(MapLock());
  matched = false;
  TAdminRecord r;
  if (!DecodeAdminRecord(offset, tile, kAdminRecordBytes, r)) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetAdminAreaName: Record at offset %i could not be read! ", int32(offset));
    return false;
  }
  tq7PWString text;
  AppendIso3(text, r.country);
  waypoint.SetText(kCountryField, text);
  uint8 requested = uint8(levels & 0xFF);
  uint8 named = 0;
  bool haveKeys = keys && keys[0];
  for (int32 k = kADM_LEVELS - 1; k >= 0; --k) {
    if (!(requested & (1u << k)) || r.names[k] < 0) continue;
    if (haveKeys) {
      bool hit = false;
      uint32 selector = 0;
      const wchar* t = GetMatchingName(keys, -1, &hit, &selector, uint32(r.names[k]), tile);
      text.Assign(t ? t : u"");
      if (hit) {
        matched = true;
        if (language && selector) *language = int32(selector);
      }
    } else {
      uint8 selected = language && *language > 0 && *language < 256 ? uint8(*language) : 0;
      uint8* pick = selected ? &selected : nullptr;
      const wchar* t = ReadString_Offbrd(uint32(r.names[k]), tile, true, nullptr, pick ? &pick : nullptr, false, 255,
                                         nullptr);
      text.Assign(t ? t : u"");
    }
    waypoint.SetText(kLevelField[k], text);
    named |= uint8(1u << k);
  }
  levels = uint16(requested | uint16(named) << 8);
  return true;
}

wchar* CMapDB::GetMatchingName(const wchar* keys, int32 scriptOverride, bool* matched, uint32* languageSelector,
                               uint32 offset, uint32 tile) {
  TOptionalLock lock(MapLock());
  (void)scriptOverride;
  if (matched) *matched = false;
  if (!m_pStrings) return nullptr;
  uint8 count = 1;
  uint8* mask = nullptr;
  wchar* names = ReadString_Offbrd(offset, tile, false, &count, &mask, false, 255, nullptr);
  bool noKeys = !keys || !keys[0] || (keys[0] == u'\t' && !keys[1]);
  if (!names || names[0] == 0 || count <= 1 || noKeys || !mask) {
    // the best language's name, its marked part kept
    const wchar* best = ReadString_Offbrd(offset, tile, false, nullptr, nullptr, false, 255, nullptr);
    m_findWork.Assign(best ? best : u"");
    if (m_findWork.GetBuffer()) TQ7StrKeepMarkedPrefix(m_findWork.GetBuffer());
    return m_findWork.GetBuffer();
  }
  if (keys[0] == u'\t') ++keys;
  int32 bestPoints = 0;
  uint32 bestIndex = 0, bestRecord = 0;
  const wchar* bestName = nullptr;
  uint32 bestLen = 0;
  uint32 bit = 0;
  tq7PWString folded;
  const wchar* name = names;
  for (uint32 i = 0; i < count; ++i) {
    uint32 len = TQ7StrLen(name);
    uint32 record = 0;
    if (i == 0) {
      record = mask[11];
    } else {
      while (bit < 88 && !(mask[bit / 8] & (1u << (bit % 8)))) ++bit;
      record = bit < 88 ? ++bit : 0;
    }
    FoldForSearch(name, len, folded);
    int32 points = 0;
    for (const wchar* key = keys; *key; key += TQ7StrLen(key) + 1) points += KeyPoints(folded, key);
    if (points > bestPoints) {
      bestPoints = points;
      bestIndex = i;
      bestRecord = record;
      bestName = name;
      bestLen = len;
    }
    name += len + 1;
  }
  (void)bestIndex;
  if (!bestName) {
    const wchar* best = ReadString_Offbrd(offset, tile, false, nullptr, nullptr, false, 255, nullptr);
    m_findWork.Assign(best ? best : u"");
  } else {
    m_findWork.AssignN(bestName, bestLen);
    if (matched) *matched = true;
    if (languageSelector) *languageSelector = bestRecord ? bestRecord - 1 + 2 : 0;
  }
  if (m_findWork.GetBuffer()) TQ7StrKeepMarkedPrefix(m_findWork.GetBuffer());
  return m_findWork.GetBuffer();
}
