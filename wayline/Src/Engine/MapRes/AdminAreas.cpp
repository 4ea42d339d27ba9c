// The administrative areas of a map: tile records (their names, countries
// and parent levels), as one text or as waypoint fields, and the names of a
// string that best match typed keys.
#include <cstring>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
// The first value is also the size of DecodeAdminRecord's buffer, so no caller may ask for more.
// The second doubles as a signal to stop decoding after the country.
enum { kAdminRecordBytes = 31, kCountryBytes = 6 };
// Waypoint fields of the levels 0..4 and of the country code.
const int32 kLevelField[kADM_LEVELS] = {17, 15, 14, 2, 13};
const int32 kCountryField = 9;

// Appends nothing for an index without a code. The cast through uint8 keeps a char from being
// widened with its sign.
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
  // The two calls above edit the buffer in place and may shorten the text, so the length is set
  // anew before trimming.
  out.SetLength(TQ7StrLen(out.GetString()));
  out.TrimLeft();
  out.TrimRight();
}

// Points of one key in a folded name: 6 equal, 5 the key then a space, 4 at
// the start, 4 after a space, 2 inside a word, 0 not found.
// A country block's display texts: the level-name separator, their count.
const wchar kLevelEnd = 0x0007;
// kLevelSeparators is the count AppendLevelNames pads its text to; kEntryBytes is the buffer size
// of GetCountryBlockEntry.
enum { kLevelSeparators = 6, kEntryBytes = 64 };

// Always ends the text, so capacity must be at least 1. "Paris" with capacity 4 becomes "Par"; a
// null string becomes an empty one.
void CopyCut(const tq7PWString& from, wchar* to, uint32 capacity) {
  uint32 n = 0;
  for (const wchar* t = from.GetString(); t && t[n] && n + 1 < capacity; ++n) to[n] = t[n];
  to[n] = 0;
}

// An area's name is a map name: a leading '0' marks it as a plain name
// (not a road number) and is not part of the name.
void DropPlainNameMark(tq7PWString& name) {
  // "0Bayern" becomes "Bayern", while a name that is only "0" stays as it is.
  const wchar* t = name.GetString();
  if (t && t[0] == u'0' && t[1]) name.Delete(0, 1);
}

uint32 CountOf(const tq7PWString& s, wchar c) {
  uint32 n = 0;
  for (const wchar* t = s.GetString(); t && *t; ++t) n += *t == c;
  return n;
}

// A rank among the levels the mask names: the rank-th set bit, or the rank
// as read when the mask names fewer levels.
uint32 LevelOfRank(uint32 rank, uint8 mask) {
  // Mask 0x15 names levels 0, 2 and 4: rank 1 gives level 2, while rank 3 finds no bit and comes
  // back as 3.
  uint32 seen = 0;
  for (uint32 k = 0; k < kADM_LEVELS; ++k)
    if (mask & (1u << k)) {
      if (seen == rank) return k;
      ++seen;
    }
  return rank;
}

// Points of one key in a folded name: 6/5/4 at the start (whole name / a
// space follows / else), 4 after a space, 2 inside a word; the first three
// add the language points.
int32 KeyPoints(const tq7PWString& name, const wchar* key, int32 languagePoints) {
  uint32 klen = TQ7StrLen(key);
  if (!klen) return 0;
  const wchar* text = name.GetString();
  int32 best = 0;
  // Tries each occurrence and keeps the best. Key "new" in "renew new york" earns 2 inside the
  // first word, then 4 after the space, so 4 counts.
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
  // A find inside a word stays at 2, whatever the language.
  return best >= 4 ? best + languagePoints : best;
}
}  // namespace

// Reads a compact value, an optional type byte, the country, a level byte and the offsets of the
// parents' names. Levels the record does not name keep a negative offset, which the callers test
// for.
bool CMapDB::DecodeAdminRecord(uint32 offset, uint32 tile, uint32 bytes, TAdminRecord& r) {
  r = TAdminRecord();
  uint8 buffer[kAdminRecordBytes];
  int32 n = ReadMapData_Offbrd(tile, buffer, offset, bytes, kMDT_Admin, false, true, nullptr);
  if (n <= 0) return false;
  TQ7MapBytes in(buffer, uint32(n));
  uint8 first = buffer[0];
  uint32 h = in.Compact();
  r.hasType = (h & 1) != 0;
  // Bit 0 of the compact value says whether a type byte follows. If not, the record's first byte
  // is itself the type, although it also belongs to the compact value.
  r.type = r.hasType ? in.U8() : first;
  r.country = in.U8();
  // A country-only read ends here, with no levels or names filled in.
  if (bytes == kCountryBytes) return in.ok;
  uint8 levels = in.U8();
  if (!in.ok) return false;
  // The low three bits count the parents, the upper five name the levels. 0x51 means one parent
  // and mask 01010: levels 1 and 3.
  r.parents = levels & 7;
  r.mask = levels >> 3;
  // The highest named level is the area's own; the lower ones are its parents.
  for (int32 k = kADM_LEVELS - 1; k >= 0 && r.ownLevel < 0; --k)
    if (r.mask & (1u << k)) r.ownLevel = k;
  CQTreeNode* node = m_pOwner ? m_pOwner->GetNode(tile, true, true) : nullptr;
  // Name offsets in the record count from the tile's string base; 0 is used when the tile's header
  // has not been read.
  int64 base = node && node->IsHeaderRead() ? int64(node->m_stringBase) : 0;
  if (r.ownLevel >= 0) r.names[r.ownLevel] = base + (h >> 1);
  uint32 left = r.parents;
  TQ7_ASSERT_TEXT(left <= kNUM_ADM_PARENT_LEVELS, "nLevels <= kNUM_ADM_PARENT_LEVELS");
  // The limit also holds where the assertion above does not stop the program.
  if (left > kNUM_ADM_PARENT_LEVELS) left = kNUM_ADM_PARENT_LEVELS;
  // Parent offsets are stored from the lowest level upwards, so this loop must run in that order
  // to give each its level.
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
  // out may be null when only readability matters. Its level receives the number of parents, not a
  // level index.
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
  // The short read is enough because the decoder stops after the country. A failed read returns 0.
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
  // Only levels 1 to 4 take the language, and only a value of 1 to 255. Zero or a negative value
  // reads the name without a choice of language.
  uint8 selected = language && level > 0 && *language > 0 && *language < 256 ? uint8(*language) : 0;
  uint8* pick = selected ? &selected : nullptr;
  uint8** languages = pick ? &pick : nullptr;
  const wchar* t = ReadString_Offbrd(uint32(r.names[level]), tile, afterMark, nullptr, languages, false, 255, nullptr);
  // A name that cannot be read becomes an empty text, not an error.
  out.Assign(t ? t : u"");
  DropPlainNameMark(out);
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
  // levels works both ways: the low byte brings the requested mask, and on return the high byte
  // tells which levels were named.
  uint8 requested = uint8(levels & 0xFF);
  levels = requested;
  // With no level requested the text is the bare country code, without brackets or separator.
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
  // Runs from the most detailed level down, so a key match there sets the language for the levels
  // above it in the hierarchy.
  for (int32 k = kADM_LEVELS - 1; k >= 0; --k) {
    if (!(requested & (1u << k)) || r.names[k] < 0) continue;
    // Keys are tried only until the first match, and never on level 0; after a match the plain
    // read takes over.
    if (!haveKeys || matched || k == 0) {
      ReadAdminLevel(r, k, tile, afterMark, language, names[k]);
    } else {
      if (firstKeyed < 0) firstKeyed = k;
      bool hit = false;
      uint32 selector = 0;
      const wchar* t = GetMatchingName(keys, -1, &hit, &selector, uint32(r.names[k]), tile);
      names[k].Assign(t ? t : u"");
      DropPlainNameMark(names[k]);
      if (hit) {
        matched = true;
        matchLevel = k;
        // Hands the language of the matched name to the plain reads that follow, so the whole
        // address comes out in one language.
        if (language && selector) *language = int32(selector);
      }
    }
    // Compares with the level read just before. If levels 3 and 2 are both "Berlin", level 3's
    // text is cleared and level 2's kept, while the bit in named stays with level 3, so the text
    // is counted once.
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
    // With duplicates removed, empty names leave no separator. Otherwise each requested level
    // takes its place even when empty, so a reader can count positions.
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
  // The country code is added only when all five levels were requested.
  if (requested == 0x1F) {
    if (any) joined.Append(separator);
    AppendIso3(joined, r.country);
  }
  // One line looks like "[Mitte; Berlin; DEU]"; the other form starts with a carriage return and
  // puts one between the names.
  if (oneLine) {
    out.Append(u"[");
    out.Append(joined.GetString());
    out.Append(u"]");
  } else {
    out.AppendChar(u'\r');
    out.Append(joined.GetString());
  }
  // A request of 0x1F with levels 2 and 3 named returns 0x0C1F.
  levels = uint16(requested | uint16(named) << 8);
  // A negative language tells the caller that the match came from a lower level than the first one
  // searched. With levels 3 and 2 searched and a hit on 2, selector 5 is returned as -5.
  if (matched && language && matchLevel < firstKeyed) *language = -*language;
  return true;
}

// Fills one waypoint field per level instead of a joined text. Equal names are not removed, and
// the field of a level without a name is left as it was.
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
    // Unlike the text version, keys are tried on each requested level, level 0 included, and the
    // search goes on after a hit. The last hit with a selector, on the lowest such level, decides
    // the language.
    if (haveKeys) {
      bool hit = false;
      uint32 selector = 0;
      const wchar* t = GetMatchingName(keys, -1, &hit, &selector, uint32(r.names[k]), tile);
      text.Assign(t ? t : u"");
      DropPlainNameMark(text);
      if (hit) {
        matched = true;
        if (language && selector) *language = int32(selector);
      }
    } else {
      // Without keys, level 0 takes the selected language as well.
      uint8 selected = language && *language > 0 && *language < 256 ? uint8(*language) : 0;
      uint8* pick = selected ? &selected : nullptr;
      const wchar* t = ReadString_Offbrd(uint32(r.names[k]), tile, true, nullptr, pick ? &pick : nullptr, false, 255,
                                         nullptr);
      text.Assign(t ? t : u"");
      DropPlainNameMark(text);
    }
    waypoint.SetText(kLevelField[k], text);
    // The bit is set for each level written, even when its text came out empty.
    named |= uint8(1u << k);
  }
  levels = uint16(requested | uint16(named) << 8);
  return true;
}

namespace {
// The language record of the i-th of a string's names: the main language
// first, then the languages of the set mask bits in order (bit carries on
// from one name to the next).
uint32 NameRecord(const uint8* mask, uint32 i, uint32& bit) {
  // Byte 11 holds the main language; bytes 0 to 10 are the 88 mask bits searched below.
  if (i == 0) return mask[11];
  while (bit < 88 && !(mask[bit / 8] & (1u << (bit % 8)))) ++bit;
  // Returns the bit's number plus one and steps past it. Bits 2 and 5 set: name 1 gives 3, name 2
  // gives 6, a further name 0. So calls must go through the names in order, sharing one bit that
  // starts at 0.
  return bit < 88 ? ++bit : 0;
}
}  // namespace

// Picks the name that earns the most points over all keys and falls back to the best-suited
// language when no key is found. The result lies in m_findWork, so the next call overwrites it:
// copy it first. matched can stay false even though a key was found.
wchar* CMapDB::GetMatchingName(const wchar* keys, int32 scriptOverride, bool* matched, uint32* languageSelector,
                               uint32 offset, uint32 tile) {
  TOptionalLock lock(MapLock());
  if (matched) *matched = false;
  if (!m_pStrings) return nullptr;
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  // Set before the read, so that the string tables know the map's current language.
  m_pStrings->SetMapLanguage(scene ? scene->GetMapLanguage() : TLanguageCode());
  uint8 count = 1;
  uint8* mask = nullptr;
  // The names come back one after another, each with its own terminator; count and mask tell how
  // many there are and in which languages.
  wchar* names = ReadString_Offbrd(offset, tile, false, &count, &mask, false, 255, nullptr);
  // A lone tab counts as no keys; a tab in front of keys is skipped further down.
  bool noKeys = !keys || !keys[0] || (keys[0] == u'\t' && !keys[1]);
  // the name of the best-suited language among the string's names (the first
  // name when that language has none), its marked part kept
  const uint32 bestLanguage = names && mask ? m_pStrings->GetBestLanguage(scriptOverride, mask) : 0;
  // Walks names and mask together. With no best language, or none of the names in it, the first
  // name is taken; without any names the result is empty.
  auto assignBestLanguageName = [&]() {
    const wchar* pick = names;
    const wchar* name = names;
    uint32 bit = 0;
    for (uint32 i = 0; name && i < count && bestLanguage; ++i) {
      if (NameRecord(mask, i, bit) == bestLanguage) {
        pick = name;
        break;
      }
      name += TQ7StrLen(name) + 1;
    }
    m_findWork.Assign(pick ? pick : u"");
  };
  // With a single name, no keys or no mask there is nothing to compare, so matched stays false and
  // the selector is not written.
  if (!names || names[0] == 0 || count <= 1 || noKeys || !mask) {
    assignBestLanguageName();
    if (m_findWork.GetBuffer()) TQ7StrKeepMarkedPrefix(m_findWork.GetBuffer());
    return m_findWork.GetBuffer();
  }
  if (keys[0] == u'\t') ++keys;
  const uint32 mainLang = mask[11];
  int32 bestPoints = 0, bestScore = 0;
  uint32 bestRecord = 0;
  const wchar* bestName = nullptr;
  uint32 bestLen = 0;
  uint32 bit = 0;
  tq7PWString folded;
  const wchar* name = names;
  for (uint32 i = 0; i < count; ++i) {
    uint32 len = TQ7StrLen(name);
    // Must run for each name, also for one that earns nothing, or the mask bit and the name would
    // fall out of step.
    const uint32 record = NameRecord(mask, i, bit);
    FoldForSearch(name, len, folded);
    int32 languagePoints = m_pStrings->CompareLanguages(mainLang, record);
    int32 points = 0;
    // The keys are a list of terminated strings closed by an empty one, and their points add up.
    // For "new york", key "new" earns 5 and "york" 4, each plus the language points.
    for (const wchar* key = keys; *key; key += TQ7StrLen(key) + 1) points += KeyPoints(folded, key, languagePoints);
    // The language score only breaks ties, so it is fetched only for a name that can still win.
    int32 score = points > 0 && points >= bestPoints ? m_pStrings->GetLanguageScore(mainLang, record) : 0;
    // A full tie keeps the earlier name, and a name without points never wins.
    if (points > bestPoints || (points > 0 && points == bestPoints && score > bestScore)) {
      bestPoints = points;
      bestScore = score;
      bestRecord = record;
      bestName = name;
      bestLen = len;
    }
    name += len + 1;
  }
  if (!bestName) {
    assignBestLanguageName();
  } else {
    m_findWork.AssignN(bestName, bestLen);
    // a match in the map language's own script is no foreign-name match
    if (matched) *matched = m_pStrings->DiffersInScript(mainLang, bestRecord);
    // One more than the record, so that 0 can mean no particular language.
    if (languageSelector) *languageSelector = bestRecord ? bestRecord + 1 : 0;
  }
  if (m_findWork.GetBuffer()) TQ7StrKeepMarkedPrefix(m_findWork.GetBuffer());
  return m_findWork.GetBuffer();
}

// languageIndex 1 returns all names joined by '|', 2 and up picks an entry of the language list,
// and other values take the map language. With a key, the result is one name that matches it; a
// key that matches nothing falls back to the best name and is no error.
bool CMapDB::ReadAdmString(int32 region, uint32 offset, tq7PWString& out, bool afterMark, bool mapLanguage,
                           const tq7PWString* key, int32 languageIndex, uint8* languages, uint32* count) {
  (void)mapLanguage;  // the scene knows one map language, which both choices take
  out.Empty();
  if (count) *count = 0;
  if (!m_pStrings || !m_pStrings->IsLoaded()) return false;
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  TLanguageCode wanted = scene ? scene->GetMapLanguage() : TLanguageCode();
  if (languageIndex >= 2) {
    // Index 2 is record 1, index 3 is record 2. An unknown record leaves the map language in
    // place.
    const CMapLanguagesList::TRecord* rec = m_pStrings->GetLanguages()->GetRecord(uint32(languageIndex - 2) + 1);
    if (rec) wanted = rec->code;
  }
  // Taken before the read buffer is fetched, because that buffer belongs to m_pStrings and is
  // decoded from until the names are copied out.
  TOptionalLock lock(MapLock());
  const uint32 want = uint32(m_pStrings->GetMaxEncodedSize()) + 2;
  uint8* buffer = m_pStrings->GetReadBuffer();
  // A negative region skips the read and takes the same error path as a failed one.
  int32 n = region < 0 ? -1 : ReadMapData_Offbrd(uint32(region), buffer, offset, want, kMDT_RegionAdminStrings, false,
                                                 true, nullptr);
  if (n <= 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Fail read admin string from (%d) in tile (%u)!", int32(offset), uint32(region));
    return false;
  }
  // Decodes the single name that suits the wanted language, by way of the work string m_admWork.
  auto best = [&](tq7PWString& into) {
    if (!m_admWork.Reserve(kWorkStringUnits) || !m_admWork.GetBuffer()) return false;
    wchar* w = m_admWork.GetBuffer();
    if (!m_pStrings->DecodeString(buffer, uint32(n), wanted, w, m_admWork.GetCapacity(), false, 255)) return false;
    into.Assign(w);
    return true;
  };
  // every name, one string each, with its language record (255 the first)
  tq7std::vector<tq7PWString> names;
  tq7std::vector<uint8> records;
  // Copies each name out of the decoded list. The first one and any without a mask bit get record
  // 255.
  auto all = [&]() {
    wchar* list = nullptr;
    uint8 k = 0;
    uint8* mask = nullptr;
    if (!m_pStrings->DecodeAllNames(buffer, uint32(n), wanted, &list, &k, &mask) || !list) return false;
    uint32 bit = 0;
    for (uint32 i = 0; i < k; ++i) {
      uint32 len = TQ7StrLen(list);
      tq7PWString name;
      name.AssignN(list, len);
      uint8 record = 255;
      if (i > 0) {
        while (mask && bit < 88 && !(mask[bit / 8] & (1u << (bit % 8)))) ++bit;
        // The bare bit number here, while NameRecord returns it plus one: bit 2 is record 2 in
        // this list.
        record = uint8(bit < 88 ? bit++ : 255);
      }
      if (!names.push_back(name) || !records.push_back(record)) return false;
      list += len + 1;
    }
    return true;
  };
  if (!key) {
    if (languageIndex != 1) {
      if (!best(out)) {
        TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing admin string from offset(%i) in tile (%u)!", int32(offset),
                uint32(region));
        return false;
      }
    } else {
      if (!all()) {
        TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing string from offset(%i) in tile (%u)!", int32(offset),
                uint32(region));
        return false;
      }
      for (uint32 i = 0; i < names.size(); ++i) {
        if (i) out.AppendChar(u'|');
        out.Append(names[i].GetString());
        // languages needs room for every name; the decoder's count is a uint8, so 255 entries are
        // enough.
        if (languages) languages[i] = records[i];
      }
      if (count) *count = names.size();
    }
  } else {
    tq7PWString bestName;
    if (!all() || !best(bestName)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing string from offset(%i) in tile (%u)!", int32(offset),
              uint32(region));
      return false;
    }
    const wchar* k = key->GetString() ? key->GetString() : u"";
    // A leading carriage return in the key asks for a match anywhere in the name instead of only
    // at its start.
    const bool inside = k[0] == u'\r';
    if (inside) ++k;
    const uint32 klen = TQ7StrLen(k);
    tq7PWString folded;
    auto matches = [&](const tq7PWString& name) {
      // Only the name is folded. The key is compared as given, so the caller must pass it already
      // folded.
      FoldForSearch(name.GetString(), name.GetLength(), folded);
      const wchar* f = folded.GetString() ? folded.GetString() : u"";
      // Names that start with a CJK character other than a Hangul syllable are also searched
      // throughout, not just at the start.
      if (inside || (TQ7IsCJKChar(f[0]) && !TQ7IsHangulSyllable(f[0]))) return TQ7StrStr(f, k) != nullptr;
      return TQ7StrLen(f) >= klen && TQ7StrNCmp(f, k, klen) == 0;
    };
    int32 last = -1;
    for (uint32 i = 0; i < names.size(); ++i)
      if (matches(names[i])) last = int32(i);
    // The best-language name wins if it matches itself or if nothing does; otherwise the last
    // matching name is taken.
    if (matches(bestName) || last < 0)
      out.Assign(bestName.GetString());
    else
      out.Assign(names[uint32(last)].GetString());
  }
  // A text starting with this mark has two parts; afterMark chooses whether the part behind the
  // mark or the marked one stays.
  if (out.GetBuffer() && out.GetString()[0] == 0x0008) {
    if (afterMark)
      TQ7StrDropMarkedPrefix(out.GetBuffer());
    else
      TQ7StrKeepMarkedPrefix(out.GetBuffer());
    // The buffer was cut in place, so the stored length must follow before anything is appended.
    out.SetLength(TQ7StrLen(out.GetString()));
  }
  return true;
}

void CMapDB::AppendLevelNames(int32 region, const int32 optional[5], uint32 blockEnd, tq7PWString& out) {
  tq7PWString level;
  for (uint32 k = 0; k < kADM_LEVELS; ++k) {
    // A negative offset means the block has no name for this level; it is passed over without a
    // separator.
    if (optional[k] < 0) continue;
    uint32 at = blockEnd + uint32(optional[k]);
    if (!ReadAdmString(region, at, level, true, true, nullptr, -2, nullptr, nullptr)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing admin level string from offset(%i) in tile (%u)!", int32(at),
              uint32(region));
      // The names read so far stay, and the padding below still completes the separators. Two
      // names "A" and "B" end up with six separators in all.
      break;
    }
    out.Append(level.GetString());
    out.AppendChar(kLevelEnd);
  }
  while (CountOf(out, kLevelEnd) < kLevelSeparators) out.AppendChar(kLevelEnd);
}

// Works on whichever block is selected, so callers must call SelectCountryBlock first. It rebuilds
// the block's texts from the map data on each call.
bool CMapDB::FillAdmCtryNames() {
  CInstalledMapsList* list = GetInstalledMaps();
  CInstalledMapsList::TCountryBlock* b = list ? list->GetSelectedCountryBlock() : nullptr;
  if (!b) return false;
  TOptionalLock lock(MapLock());
  b->firstText.Empty();
  b->multiText.Empty();
  // -1 means the block has no name string; firstText then holds only the code in brackets.
  if (b->fValue != -1) {
    const uint32 at = b->end + uint32(b->fValue);
    ReadAdmString(b->owner, at, b->firstText, true, true, nullptr, -2, nullptr, nullptr);
    uint8 languages[256];
    uint32 count = 0;
    // Index 1 asks for all names, and languages then runs parallel to them. The list is stored
    // only if it could be resized.
    if (ReadAdmString(b->owner, at, b->multiText, true, true, nullptr, 1, languages, &count) &&
        b->languages.resize(count)) {
      for (uint32 i = 0; i < count; ++i) b->languages[i] = languages[i];
    }
  }
  // Gives a text such as "Germany [DEU]".
  b->firstText.Append(u" [");
  AppendIso3(b->firstText, uint8(b->country));
  b->firstText.AppendChar(u']');
  b->secondText.Empty();
  AppendLevelNames(b->owner, b->optional, b->end, b->secondText);
  return true;
}

bool CMapDB::GetCountryBlockData(uint8 block, uint16* headerSize, TAdminData& out, int32 what, bool nameOnly,
                                 tq7PWString* text) {
  CInstalledMapsList* list = GetInstalledMaps();
  if (!list || !list->SelectCountryBlock(block)) return false;
  CInstalledMapsList::TCountryBlock* b = list->GetSelectedCountryBlock();
  // Value 2 asks for the names alone: they are returned with the code after a last '|', and out
  // and headerSize are not touched.
  if ((what & 2) && text) {
    // The texts are read from the map only when the block has none yet.
    if (b->multiText.IsEmpty()) FillAdmCtryNames();
    text->Assign(b->multiText.GetString() ? b->multiText.GetString() : u"");
    text->AppendChar(u'|');
    AppendIso3(*text, uint8(b->country));
    return true;
  }
  CInstalledMapsList::TRegion* owner = b->owner >= 0 ? list->GetRegion(uint32(b->owner), false) : nullptr;
  out.value0 = b->value24;
  out.entryOffset = 0;
  out.recordSize = 0;
  out.subValue = 0;
  out.level = 0;
  out.packed = 0xFFFFFFFFu;
  // The map id sits above the low byte: country 40 in map 3 gives 40 + 768 = 808. Without an owner
  // region only the country remains.
  out.country = b->country + (owner ? owner->mapId << 8 : 0);
  out.attribute = b->attribute;
  out.type = b->extra;
  out.flags = b->compact == 1 ? 0x10 : 0;
  out.first = b->first;
  out.second = b->second;
  out.mask = b->mask;
  out.smallValue = b->smallValue;
  if (headerSize) *headerSize = b->headerSize;
  if (what & 1) {
    // With nameOnly the texts stored in the block are used as they are, even when empty.
    if (!nameOnly) FillAdmCtryNames();
    if (text) text->Assign(b->multiText.GetString() ? b->multiText.GetString() : u"");
    CopyCut(b->firstText, out.name, TAdminData::kNameUnits);
    CopyCut(b->secondText, out.levelNames, TAdminData::kLevelNameUnits);
  }
  return true;
}

bool CMapDB::GetCountryBlockEntry(uint8 block, uint32 entryOffset, uint32* size, TAdminData* out, uint32* packed,
                                  bool withName, tq7PWString* keys) {
  CInstalledMapsList* list = GetInstalledMaps();
  if (!list || !list->SelectCountryBlock(block)) return false;
  const CInstalledMapsList::TCountryBlock* b = list->GetSelectedCountryBlock();
  // A value of 1 to 63 from the header is used; 0 or anything larger falls back to 64, so the read
  // never exceeds the buffer.
  uint32 want = m_pMBV && m_pMBV->EXT_19_HIGH && m_pMBV->EXT_19_HIGH < kEntryBytes ? m_pMBV->EXT_19_HIGH
                                                                                   : uint32(kEntryBytes);
  uint8 buffer[kEntryBytes];
  // Added in 64 bits, so a sum beyond the 32-bit offset range is noticed and refused instead of
  // wrapping.
  uint64 at = uint64(b->start) + entryOffset;
  int32 n = b->owner < 0 || at > 0xFFFFFFFFu
                ? -1
                : ReadMapData_Offbrd(uint32(b->owner), buffer, uint32(at), want, kMDT_RegionAdminStrings, false, true,
                                     nullptr);
  if (n <= 0) return false;
  TQ7MapBytes in(buffer, uint32(n));
  auto u32 = [&]() {
    // Low half first. Two separate statements fix the order of the reads, which a single
    // expression would leave open.
    uint32 lo = in.U16();
    return lo | uint32(in.U16()) << 16;
  };
  in.Skip(1);
  TAdminData e;
  e.entryOffset = entryOffset;
  e.first = u32();
  e.second = u32();
  const uint32 tag = in.Compact();
  // Bit 0 says that no size field follows, bit 1 that a type byte does, and the rest is the name's
  // offset. Tag 43 has both bits set and name offset 10.
  const uint32 v = tag & 3, nameOffset = tag >> 2;
  const uint8 f5 = in.U8();
  const uint32 sizeValue = (v & 1) ? 0 : u32();
  e.packed = in.Compact();
  // The width of this field depends on the block, so the block must be the one the entry belongs
  // to.
  e.subValue = b->compact >= 32768 ? in.Compact() : in.Short();
  if (v & 2) e.type = in.U8();
  // Checked once after all fields, before any of the caller's outputs is written.
  if (!in.ok) return false;
  const uint32 length = uint32(in.pos - buffer);
  e.flags = uint8(((v & 1) ? 0x10 : 0) | (f5 & 1));
  // Bit 0 of this byte went into the flags; the rest is a rank among the block's levels. Value 5
  // has the flag set and rank 2.
  e.level = LevelOfRank(f5 >> 1, b->mask);
  // Without a size field, the record is as long as the bytes just parsed.
  e.recordSize = (v & 1) ? length : sizeValue;
  // Here country holds the block's index, the form GetCountryOfBlock expects in its low byte.
  e.country = b->index;
  if (size) *size = length;
  if (packed) *packed = e.packed;
  if (withName) {
    tq7PWString name;
    // A name that cannot be read does not fail the call; the entry is returned without it.
    if (ReadAdmString(b->owner, b->end + nameOffset, name, true, true, keys, -2, nullptr, nullptr))
      CopyCut(name, e.name, TAdminData::kNameUnits);
  }
  if (out) *out = e;
  return true;
}

int32 CMapDB::GetCountryBlockBase(uint32 region, uint32 block, uint32* total) {
  CInstalledMapsList* list = GetInstalledMaps();
  CInstalledMapsList::TRegion* r = list ? list->GetRegion(region, false) : nullptr;
  if (total) *total = 0;
  if (!r) return -1;
  uint32 sum = 0;
  int32 base = -1;
  for (uint32 i = 0; i < r->blocks.size(); ++i) {
    if (!list->SelectCountryBlock(r->blocks[i])) continue;
    // Adds up the compact values of the blocks in front. With 10, 20 and 5 the third block's base
    // is 30 and the total 35. A block not in the region gives -1, yet the total is still filled
    // in.
    if (r->blocks[i] == block && base < 0) base = int32(sum);
    sum += list->GetSelectedCountryBlock()->compact;
  }
  if (total) *total = sum;
  // The loop changed the selection, so the requested block is selected again before returning.
  list->SelectCountryBlock(int32(block));
  return base;
}

uint32 CMapDB::GetCountryBlockCount() {
  CInstalledMapsList* list = GetInstalledMaps();
  return list ? list->GetCountryBlockCount() : 0;
}

bool CMapDB::GetCountryRecord(uint32 index, IReader::TCountryRecord& out, uint32 mode, tq7PWString* names) {
  out = IReader::TCountryRecord();
  CInstalledMapsList* list = GetInstalledMaps();
  if (!list || index > 0xFF || !list->SelectCountryBlock(int32(index))) return false;
  CInstalledMapsList::TCountryBlock* b = list->GetSelectedCountryBlock();
  const CInstalledMapsList::TRegion* owner = b->owner >= 0 ? list->GetRegion(uint32(b->owner), false) : nullptr;
  const TCountryTableEntry* row = CountryRow(int32(b->country));
  const char* iso = CountryIso3FromIndex(int32(b->country));
  out.address[0] = 0;
  // Packs the three letters with the first in the low byte: "DEU" becomes 0x554544.
  for (uint32 i = 0; iso && i < 3 && iso[i]; ++i) out.address[0] |= int32(uint32(uint8(iso[i])) << (8 * i));
  out.address[2] = int32(b->value24);
  out.address[5] = -1;
  out.address[6] = int32(b->country | (owner ? owner->mapId << 8 : 0));
  // a block that another map's region holds is no record of this map
  const bool valid = owner && owner->mapId == m_mapId;
  // Bit 0 is the validity just found; the 0x10 flag is shifted up to bit 20.
  out.address[7] = int32((valid ? 1u : 0u) | uint32(b->compact == 1 ? 0x10 : 0) << 16);
  out.address[8] = row ? row->centre[0] : 0;
  out.address[9] = row ? row->centre[1] : 0;
  out.address[10] = int32(b->first);
  out.address[11] = int32(b->second);
  out.address[12] = b->attribute;
  // Must run before multiText and secondText are read below, as it refills both for the selected
  // block.
  FillAdmCtryNames();
  // the block's own names; the country table's where the block names none
  tq7PWString all(b->multiText.GetString() ? b->multiText.GetString() : u"");
  tq7PWString first;
  if (all.IsEmpty() && row) {
    first.AssignUTF8(row->name);
    all = first;
    // The native name is added only when it differs from the first, so the list does not show one
    // name twice.
    if (row->nativeName && *row->nativeName && std::strcmp(row->nativeName, row->name) != 0) {
      tq7PWString native;
      native.AssignUTF8(row->nativeName);
      all.AppendChar(u'|');
      all.Append(native.GetString());
    }
  } else {
    // The first name ends at the first bar: "Deutschland|Germany" gives "Deutschland". Without a
    // bar the whole text is taken.
    const int32 bar = all.Find(u'|');
    first.AssignN(all.GetString(), bar < 0 ? all.GetLength() : uint32(bar));
  }
  auto copy = [](const tq7PWString& from, wchar* to, uint32 units) {
    // Leaves one unit for the terminator, so a longer name is cut rather than written past the
    // field.
    uint32 n = from.GetLength() < units - 1 ? from.GetLength() : units - 1;
    for (uint32 i = 0; i < n; ++i) to[i] = from.GetString()[i];
    to[n] = 0;
  };
  copy(first, out.name, IReader::TCountryRecord::kNameUnits);
  copy(b->secondText, out.secondName, IReader::TCountryRecord::kSecondNameUnits);
  // Only mode 2 returns the full list, closed by the country code after a last bar.
  if (mode == 2 && names) {
    names->Assign(all.GetString() ? all.GetString() : u"");
    names->AppendChar(u'|');
    AppendIso3(*names, uint8(b->country));
  }
  return true;
}

int32 CMapDB::GetCountryOfBlock(const TAdminData& data) {
  CInstalledMapsList* list = GetInstalledMaps();
  // The low byte of country is taken as a block index. The block stays selected afterwards, which
  // later calls that use the selection will see.
  if (!list || !list->SelectCountryBlock(int32(data.country & 0xFF))) return -1;
  return int32(list->GetSelectedCountryBlock()->country);
}
