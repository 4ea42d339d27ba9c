/*
 * Decodes a tile's node records into arena arrays, one per type, and decides on each culling pass
 * which nodes are visible. Load has to run first: it fills the arrays and counts, and the map and
 * string base that culling and name reading depend on. Nodes hold string offsets rather than text;
 * the text is read through the map database on demand, and GetName keeps its result in the node.
 * Culling and CullingPOIs send nodes through CullNode, whose outcome is left in the node's flags.
 * Other methods split names, addresses and contacts into fields for display.
 */
#include "Engine/MapRes/NodTileData.h"

#include <new>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/NodeServices.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/MapDB.h"
#include "Platform/LanguageCode.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
enum { kPlacesLayerGroup = 1, kPoiLayerGroup = 6 };
// Map units a parking place may lie off the followed route.
enum { kRouteNodeDistance = 100 };

// Covers Hangul, kana and the ideographs; ShortenName uses it on the first character to decide
// whether a space ends the name.
bool IsCjk(wchar c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAD9);
}
bool IsRightToLeft(wchar c) { return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }
// U+000D is not counted, since the strings use it to separate lines; Trim therefore leaves it in
// place.
bool IsSpace(wchar c) { return c == u' ' || c == u'\t' || c == 0x00A0; }
uint32 WLen(const wchar* s) {
  uint32 n = 0;
  while (s[n]) ++n;
  return n;
}
void Trim(wchar* s) {
  uint32 n = WLen(s), a = 0;
  while (a < n && IsSpace(s[a])) ++a;
  while (n > a && IsSpace(s[n - 1])) --n;
  uint32 k = 0;
  // Copying forward in place works because k never passes i.
  for (uint32 i = a; i < n; ++i) s[k++] = s[i];
  s[k] = 0;
}
// room includes the terminator and must be at least 1; longer text is cut to fit.
void Copy(wchar* to, uint32 room, const wchar* from, uint32 n) {
  if (n + 1 > room) n = room - 1;
  for (uint32 i = 0; i < n; ++i) to[i] = from[i];
  to[n] = 0;
}
// On success len is the length of the prefix, so the caller can continue right behind it.
bool StartsWith(const wchar* s, uint32 n, const char* prefix, uint32& len) {
  len = 0;
  while (prefix[len]) {
    if (len >= n || s[len] != wchar(prefix[len])) return false;
    ++len;
  }
  return true;
}
// Replaces the first occurrence of what (one or two characters) by a space.
void ReplaceFirst(wchar* s, const char* what) {
  uint32 n = WLen(s), w = what[1] ? 2 : 1;
  for (uint32 i = 0; i + w <= n; ++i) {
    if (s[i] != wchar(what[0]) || (w == 2 && s[i + 1] != wchar(what[1]))) continue;
    s[i] = u' ';
    if (w == 2)
      for (uint32 k = i + 1; k < n; ++k) s[k] = s[k + 1];
    return;
  }
}
}  // namespace

// Cuts the text in place at the first separator: "Berlin (Mitte)" becomes "Berlin". If a
// right-to-left character occurs anywhere, the part after the last separator is kept instead.
void CNodData::ShortenName(wchar* text) {
  if (!text || !text[0]) return;
  const bool cjk = IsCjk(text[0]);
  auto separator = [&](wchar c) { return c == u'(' || c == u'[' || c == u',' || c == u';' || (cjk && c == u' '); };
  uint32 n = WLen(text);
  bool rtl = false;
  for (uint32 i = 0; i < n && !rtl; ++i) rtl = IsRightToLeft(text[i]);
  if (rtl) {
    int32 last = -1;
    for (uint32 i = 0; i < n; ++i)
      if (separator(text[i])) last = int32(i);
    if (last < 0) return;
    uint32 from = uint32(last) + 1;
    if (!cjk)
      while (from < n && IsSpace(text[from])) ++from;
    uint32 k = 0;
    // Running to i == n copies the terminator too.
    for (uint32 i = from; i <= n; ++i) text[k++] = text[i];
    return;
  }
  for (uint32 i = 0; i < n; ++i)
    if (separator(text[i])) {
      text[i] = 0;
      // the label drops the white space before the cut
      while (i > 0 && IsSpace(text[i - 1])) text[--i] = 0;
      return;
    }
}

// The cache can hold two texts back to back, one read under "qaa" and one under another map
// language; kNF_NameForQaa tells which comes first. A cached text is returned without regard to
// firstOnly or stringBase. The pointer handed out leads into arena memory owned by neither node
// nor caller.
bool CNodData::GetName(wchar*& out, CQTMapMgr* map, bool firstOnly, uint32 stringBase, tq7PBlockAlloc* arena) {
  CMapScene* scene = map ? map->GetScene() : nullptr;
  const bool qaa = scene && scene->GetMapLanguage() == TLanguageCode("qaa");
  if (nameCache && nameCache[0]) {
    // Compares the language of the first cached text with the present one. If they differ, the
    // second text is the right one, provided it has been read.
    if (((flags & kNF_NameForQaa) != 0) == qaa) {
      out = nameCache;
      return true;
    }
    if (flags & kNF_TwoNames) {
      out = nameCache + WLen(nameCache) + 1;
      return true;
    }
  } else if (qaa) {
    flags |= kNF_NameForQaa;
  }
  const bool second = nameCache && nameCache[0];
  enum { kRoom = 512 };
  wchar text[kRoom];
  uint32 n = 0;
  text[0] = 0;
  // The bound leaves room for a separator and the terminator. The second string follows a space,
  // the third a U+000D.
  for (uint32 i = 0; i < GetStringCount() && n + 2 < kRoom; ++i) {
    if (i == 1) text[n++] = u' ';
    if (i == 2) text[n++] = 0x000D;
    uint32 got = map->GetMapDB().ReadStringCopy(GetStringOffset(i, stringBase), stringTileId, true, text + n, kRoom - n);
    if (!got && !text[n]) {
      TQ7_LOG(TQ7_LOG_ERROR, "Reading of a string from the cache failed!");
      return false;
    }
    n += got;
    if (firstOnly) break;
  }
  text[n] = 0;
  if (n >= 256)
    TQ7_LOG(TQ7_LOG_ERROR, "Unusually long string with length %d - %s", int32(n), tq7PAString(text).GetString());
  // Only the first text cached is shortened; the second is kept at full length.
  if (!second) ShortenName(text);
  const uint32 len = WLen(text);
  // old counts the first text with its terminator. With "Roma" cached and "Rome" added, old is 5,
  // the block holds "Roma", 0, "Rome", 0, and out points at index 5.
  const uint32 old = second ? WLen(nameCache) + 1 : 0;
  wchar* cache = arena ? static_cast<wchar*>(arena->Alloc((old + len + 1) * uint32(sizeof(wchar)))) : nullptr;
  if (!cache) return false;
  for (uint32 i = 0; i < old; ++i) cache[i] = nameCache[i];
  for (uint32 i = 0; i <= len; ++i) cache[old + i] = text[i];
  nameCache = cache;
  if (second) flags |= kNF_TwoNames;
  out = cache + old;
  return true;
}

// The wider return type leaves -1 free to mean that the string tile or its header is not there,
// whatever the 32-bit base.
int64 CNodData::GetStringBaseOf(CQTMapMgr* map) const {
  CQTreeNode* tile = map && stringTileId != kNoTile ? map->GetNode(stringTileId, true, false) : nullptr;
  return tile && tile->IsHeaderRead() ? int64(tile->m_stringBase) : -1;
}

// True means that the string tile was found, not that both texts were read. Both buffers share the
// one capacity.
bool CNodData::GetNameAndDetail(CQTMapMgr* map, uint32 count, wchar* name, wchar* detail, uint32 capacity) const {
  if (!map || !capacity) return false;
  if (name) name[0] = 0;
  if (detail) detail[0] = 0;
  const int64 base = GetStringBaseOf(map);
  if (base < 0) return false;
  if (count > GetStringCount()) count = GetStringCount();
  CMapDB& db = map->GetMapDB();
  if (name && count >= 1) db.ReadStringCopy(GetStringOffset(0, uint32(base)), stringTileId, true, name, capacity);
  if (detail && count >= 2) {
    db.ReadStringCopy(GetStringOffset(1, uint32(base)), stringTileId, true, detail, capacity);
    // A second string starting with '[' is not used as detail; the third takes its place, or the
    // detail stays empty if there is none.
    if (detail[0] == u'[') {
      detail[0] = 0;
      if (count >= 3) db.ReadStringCopy(GetStringOffset(2, uint32(base)), stringTileId, true, detail, capacity);
    }
  }
  return true;
}

// Joins the first string, a space, the area name if the node has an identifier, and the second
// string. A node without strings returns true and leaves out untouched.
bool CNodData::GetString(wchar* out, uint32 capacity, CQTMapMgr* map, bool afterMark) const {
  if (!out || !capacity || !map) return false;
  if (GetStringCount() == 0) return true;
  const int64 base = GetStringBaseOf(map);
  CMapDB& db = map->GetMapDB();
  auto failed = [&]() {
    TQ7_LOG(TQ7_LOG_ERROR, "Reading of node string failed!");
    return false;
  };
  if (base < 0) return failed();
  out[0] = 0;
  uint32 n = db.ReadStringCopy(GetStringOffset(0, uint32(base)), stringTileId, afterMark, out, capacity);
  if (!n) return failed();
  auto append = [&](const wchar* t) {
    // Stops one short of capacity to keep room for the terminator, so a long area name is cut
    // without an error.
    for (; t && *t && n + 1 < capacity; ++t) out[n++] = *t;
    out[n] = 0;
  };
  append(u" ");
  if (HasIdentifier()) {
    tq7PWString admin;
    // 0x1F sets the five bits that GetAdminFields asks for one at a time.
    uint16 country = 0, levels = 0x1F;
    bool matched = false;
    db.GetAdminAreaName(uint32(identifier), stringTileId, admin, country, levels, true, true, afterMark, matched,
                        nullptr, nullptr);
    append(admin.GetString());
  }
  if (GetStringCount() >= 2 && n + 1 < capacity) {  // a full buffer keeps what it holds
    uint32 got = db.ReadStringCopy(GetStringOffset(1, uint32(base)), stringTileId, afterMark, out + n, capacity - n);
    if (!got) return failed();
    n += got;
  }
  return true;
}

const wchar* CNodTileData::GetNameText(CMapDB* db, uint32 nameTile, uint32 index, wchar* buffer, uint32 capacity) {
  if (!db || !buffer || !capacity) return nullptr;
  return db->ReadStringCopy(index, nameTile, true, buffer, capacity) ? buffer : nullptr;
}

// Asks for each part of the address separately and files it under its own field number. An empty
// part leaves the field as it was; a failed lookup returns false with the earlier fields already
// written.
bool CNodData::GetAdminFields(CMapDB* db, TNodeDetails& info, uint32 areaId, uint32 stringTile) {
  if (!db) return false;
  static const struct {
    uint16 selector;
    uint32 field;
  } kFields[] = {{1, 13}, {0, 14}, {2, 11}, {4, 10}, {8, 9}, {16, 8}};
  tq7PWString text;
  for (const auto& f : kFields) {
    uint16 country = 0, levels = f.selector;
    bool matched = false;
    if (!db->GetAdminAreaName(areaId, stringTile, text, country, levels, false, false, true, matched, nullptr,
                              nullptr))
      return false;
    wchar value[TNodeDetails::kTextSize];
    Copy(value, TNodeDetails::kTextSize, text.GetString() ? text.GetString() : u"", text.GetLength());
    // Line ends must become spaces first, because Trim does not remove them.
    for (wchar* c = value; *c; ++c)
      if (*c == 0x000D) *c = u' ';
    Trim(value);
    if (value[0]) Copy(info.fields[f.field], TNodeDetails::kTextSize, value, WLen(value));
  }
  return true;
}

bool CNodData::FillLandmark(TNodeLandmark& lm, CQTMapMgr* map, uint32 iconKind) const {
  if (GetStringCount() == 0) return true;
  enum { kRoom = 512 };
  wchar name[kRoom], detail[kRoom];
  GetNameAndDetail(map, 3, name, detail, kRoom);
  Copy(lm.name, TNodeLandmark::kNameSize, name, WLen(name));
  lm.extra = extra;
  if (HasIdentifier() && map) {
    TNodeDetails fresh;
    GetAdminFields(&map->GetMapDB(), fresh, uint32(identifier), stringTileId);
    // Replacing the whole address drops fields left from an earlier use of lm. It has to precede
    // Parse, which adds fields 5 to 7 and the contacts to it; the area fields have other numbers,
    // so neither overwrites the other.
    lm.address = fresh;
    lm.hasAddress = true;
  }
  lm.address.Parse(detail);
  lm.hasAddress = true;
  lm.categoryGroup = 0x6000000;
  lm.categoryId = uint32(category) + 0x100;
  // An iconKind of 8 or more selects the icon by the node's own category.
  lm.icon = iconKind < 8 ? CStaticData::GetCategoryIconResId(iconKind) : CStaticData::GetPoiCategoryResId(category);
  // Positions are in units of 1/100000 degree: 5212345 becomes 52.12345.
  lm.latitude = y / 100000.0;
  lm.longitude = x / 100000.0;
  lm.altitude = 0;
  return true;
}

// Splits the text in place by writing zeros over delimiters, so the text must be writable and
// outlive its tokens. Without skipLeading, "a,,b" split at commas gives "a", an empty token and
// "b", then null; with it, the empty token disappears.
wchar* TNodeTokenizer::Next() {
  if (!text) return nullptr;
  auto isDelimiter = [&](wchar c) {
    for (const wchar* d = delimiters; d && *d; ++d)
      if (*d == c) return true;
    return false;
  };
  if (skipLeading)
    while (text[pos] && isDelimiter(text[pos])) text[pos++] = 0;
  const uint32 start = pos;
  while (text[pos] && !isDelimiter(text[pos])) ++pos;
  if (text[pos]) {
    text[pos++] = 0;
  }
  // An empty token still moves pos past its delimiter, so equality occurs only at the end of the
  // text.
  return start == pos ? nullptr : text + start;
}

// Handles the text line by line, with U+000D between lines. A line in round brackets goes to field
// 7, a contact line to contacts, a part in angle brackets to field 6 and the remaining text to
// field 5. A later line of the same form overwrites the field, while contacts add up until
// kMaxContacts and further ones are dropped.
void TNodeDetails::Parse(const wchar* detail) {
  if (!detail) return;
  const wchar* p = detail;
  while (*p) {
    while (*p == 0x000D) ++p;
    if (!*p) break;
    const wchar* e = p;
    while (*e && *e != 0x000D) ++e;
    uint32 n = uint32(e - p);
    uint32 len = 0;
    static const char* const kContacts[3] = {"Tel:", "Email:", "Web:"};
    int32 contact = -1;
    for (int32 k = 0; k < 3 && contact < 0; ++k)
      if (StartsWith(p, n, kContacts[k], len)) contact = k;
    if (n >= 2 && p[0] == u'(' && p[n - 1] == u')') {
      Copy(fields[7], kTextSize, p + 1, n - 2);
    } else if (contact >= 0) {
      if (contactCount < kMaxContacts) {
        contacts[contactCount].kind = contact;
        Copy(contacts[contactCount].value, kTextSize, p + len, n - len);
        ++contactCount;
      }
    } else {
      const wchar* rest = p;
      uint32 restLen = n;
      uint32 close = 0;
      while (close < n && p[close] != u'>') ++close;
      // close is the first '>' and open the last '<'; n stands for not found.
      uint32 open = n;
      for (uint32 i = 0; i < n; ++i)
        if (p[i] == u'<') open = i;
      if (n > 0 && p[0] == u'<' && close < n) {
        // For "<1000>Main, 5" close is 5: field 6 gets the 4 characters "1000" and the rest starts
        // at index 6.
        Copy(fields[6], kTextSize, p + 1, close - 1);
        rest = p + close + 1;
        restLen = n - close - 1;
      } else if (n > 0 && p[n - 1] == u'>' && open < n) {
        // For "Main 5 <1000>" n is 13 and open 7, so 13 - 7 - 2 = 4 characters are taken and the
        // rest is the first 7.
        Copy(fields[6], kTextSize, p + open + 1, n - open - 2);
        restLen = open;
      }
      wchar remainder[kTextSize];
      Copy(remainder, kTextSize, rest, restLen);
      if (remainder[0]) {
        // The pair goes first so that comma and space leave a single space. At most two commas are
        // replaced: "a, b,c" becomes "a b c".
        ReplaceFirst(remainder, ", ");
        ReplaceFirst(remainder, ",");
        Trim(remainder);
        Copy(fields[5], kTextSize, remainder, WLen(remainder));
      }
    }
    p = e;
  }
}

uint32 CNodTileData::GetNodeCount(uint32 type) const {
  TQ7_ASSERT_TEXT(type < m_nbNodeTypes, "uiType < m_nbNodeTypes");
  return type < kTypes ? m_count[type] : 0;
}

// Decodes the records of one tile. On entry leaveOut asks for types 11 and 12 to be skipped; on
// return it tells whether the tile had such nodes that were skipped. False means that the string
// tile was not ready, memory ran out or the data ended early.
bool CNodTileData::Load(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size, bool& leaveOut) {
  m_nbNodeTypes = kTypes;
  const bool leaveOutPois = leaveOut;
  leaveOut = false;
  CMapBaseValues* mbv = map->GetMapBaseVal();
  const uint32 levels = mbv ? mbv->QTREE_LEVELS : map->GetDepth();
  const uint32 level = node->GetLevel();
  // the string tile
  CQTreeNode* strings = node;
  // Tiles on the two deepest levels take their strings from the ancestor two levels above the
  // deepest: with 16 levels, tiles of level 15 and 16 use level 14. That ancestor's header must
  // have been read before.
  if (uint32(level) + 2 > levels) {
    const recti& r = node->GetRect();
    vec2i centre(int32((int64(r.left) + r.right) / 2), int32((int64(r.top) + r.bottom) / 2));
    uint32 id = map->GetTileId(centre, levels - 2);
    strings = id == kNoTile ? nullptr : map->GetNode(id, true, false);
    if (!strings || !strings->IsHeaderRead()) {
      TQ7_LOG(TQ7_LOG_ERROR, "CNodTileData::Load: Inavlid parent tile: %i", int32(id));
      return false;
    }
  }
  m_stringBase = strings->m_stringBase;
  m_stringTileId = strings->GetTileId();
  m_pMap = map;
  m_tileId = node->GetTileId();
  const bool deepest = level == levels;
  // Stored coordinates are scaled by the tile's level: 1 on the deepest, 4 one level above it, 8
  // two above.
  const uint32 step = deepest ? 1u : (2u << (levels - level));
  const recti& r = node->GetRect();
  const int64 width = int64(r.right) - r.left;
  TQ7MapBytes in(data, size);
  uint32 all = 0;
  for (uint32 type = 0; type < kTypes; ++type) {
    uint32 count = in.Short();
    if (!in.ok) break;
    all += count;
    // The count of type 14 enters the total, but its records are not decoded.
    if (type == 14) break;
    if (count == 0) continue;
    const bool poi = type == 11 || type == 12;
    // Records vary in length, so those not stored are still read through to reach the next type.
    bool store = type != 8 && !(poi && leaveOutPois);
    if (poi && leaveOutPois) leaveOut = true;
    CNodData* nodes = nullptr;
    if (store) {
      void* mem = m_pArena ? m_pArena->Alloc(count * uint32(sizeof(CNodData))) : nullptr;
      if (!mem) {
        TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
        return false;
      }
      nodes = static_cast<CNodData*>(mem);
      for (uint32 i = 0; i < count; ++i) new (&nodes[i]) CNodData();
      m_nodes[type] = nodes;
    }
    for (uint32 i = 0; i < count; ++i) {
      // The upper 15 bits are the coordinate; the low bit tells whether a category byte (x) or a
      // value byte (y) follows. An xs of 101 means coordinate 50 with a category.
      uint32 xs = in.Short(), ys = in.Short();
      int32 category = (xs & 1) ? int32(in.U8()) : -1;
      int32 value = (ys & 1) ? int32(in.U8()) : -1;
      uint32 c = in.Compact();
      // The low two bits count the further strings and the rest is the first offset: 41 gives
      // offset 10 and one more string.
      uint32 strs[4] = {c >> 2, 0, 0, 0};
      for (uint32 k = 1; k <= (c & 3); ++k) strs[k] = in.Compact();
      int32 identifier = -1;
      bool shortId = false;
      if (deepest) {
        uint32 v = in.Short();
        if (poi) {
          // Types 11 and 12 keep 15 bits of identifier; the low bit announces two more shorts,
          // which are read only to move past them.
          identifier = int32(v >> 1);
          if (v & 1) {
            in.Short();
            in.Short();
          }
        } else {
          identifier = int32(v);
        }
        shortId = true;
      }
      if (!in.ok) break;
      if (!store) continue;
      CNodData& n = nodes[i];
      int64 ox = int64(xs >> 1) * step, oy = int64(ys >> 1) * step;
      // y counts upwards from the bottom edge. With left 1000, bottom 2000 and step 4, coordinate
      // 50 gives x 1200 and y 1800. A point on the right or bottom edge is moved one unit inwards,
      // so it stays inside this tile.
      n.x = int32(int64(r.left) + ox - (ox == width ? 1 : 0));
      n.y = int32(int64(r.bottom) - oy - ((ys >> 1) == 0 ? 1 : 0));
      n.category = category >= 0 ? uint8(category) : 0xFF;
      n.value = value >= 0 ? uint8(value) : 0;
      if (poi) {
        // In types 11 and 12 a value without a category implies category 6. Values from 129 up are
        // moved to extra: 130 becomes extra 2 and value 0.
        if (value >= 0 && category < 0) n.category = 6;
        if (value >= 129) {
          n.extra = uint8(value - 128);
          n.value = 0;
        }
      }
      uint32 kept = 1 + (c & 3);
      // A fourth string offset may be read from the data, but the node keeps three.
      if (kept > 3) kept = 3;
      for (uint32 k = 0; k < kept; ++k) n.strings[k] = strs[k];
      // The number of strings sits in bits 8 to 11: two strings give 0x200.
      n.flags = uint16((kept & 15u) << 8 | (shortId ? kNF_ShortId : 0));
      n.identifier = identifier;
      n.stringTileId = m_stringTileId;
      // Raised only once a node is complete, so after a read error the counts cover filled nodes
      // only.
      ++m_count[type];
    }
    if (!in.ok) break;
  }
  if (!in.ok) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error parsing area for tile : %d", int32(node->GetTileId()));
    return false;
  }
  TQ7_ASSERT_TEXT(all != 0, "nNumAllNodes");
  return true;
}

// Accepts the node if the filter text occurs anywhere in its first name, in the present map
// language or under "qaa". The scene must not be null.
bool CNodTileData::PassesNameFilter(CNodData& node, CMapScene* scene, const wchar* filter) {
  if (!m_pMap) return false;
  const uint32 flen = WLen(filter);
  auto holds = [&](const wchar* name) {
    const uint32 n = name ? WLen(name) : 0;
    for (uint32 i = 0; i + flen <= n; ++i)
      if (TQ7StrNICmp(name + i, filter, flen) == 0) return true;
    return false;
  };
  wchar* name = nullptr;
  if (node.GetName(name, m_pMap, true, m_stringBase, m_pArena) && holds(name)) return true;
  // the short name under "qaa", read with the name language switched over
  const TLanguageCode language = scene->GetMapLanguage();
  // GetName takes the language from the scene, so the switch has to surround the call; the old
  // language is restored before the result is returned.
  scene->SetMapLanguage(TLanguageCode("qaa"));
  bool ok = node.GetName(name, m_pMap, true, m_stringBase, m_pArena) && holds(name);
  scene->SetMapLanguage(language);
  return ok;
}

// Runs the tests in turn, each only while the node is still to be shown, and records the outcome
// in flags. Status 3 hides the node outright, 1 and 2 add the view tests, and other values leave
// those out.
void CNodTileData::CullNode(CNodData& n, CMapScene* scene, const CMapController& controller, uint32 group,
                            int32 layer, uint32 status) {
  bool show = status != 3;
  if (show && scene) {
    show = scene->GetLayerVisibility(group, layer);
    // A node without a category carries 0xFF and so skips both the category and the icon test.
    if (show && group == kPoiLayerGroup && n.category <= 87) {
      show = scene->IsPoiCategoryVisible(n.category);
      // the icon's size at the node's screen row
      vec2 screen;
      const vec2i p = n.GetPosition();
      // The camera transform takes positions scaled by 32, unlike IsPointVisible below. If the
      // transform fails, the node stays shown.
      if (show && controller.GetCamera().TransformToScreenS(vec2i(p.x * 32, p.y * 32), screen))
        show = scene->IsPoiIconShownAtRow(screen.y, layer, (n.flags & kNF_LabelPlaced) != 0);
    }
  }
  if (show && (status == 1 || status == 2)) {
    // in a tilted view nothing beyond the far horizon line, and a point whose
    // label is not placed nothing beyond the nearer one either
    const vec2i p = n.GetPosition();
    show = controller.IsPointVisible(p);
    if (show && !controller.IsFlatView())
      show = !controller.IsPointBeyondHorizon(p, 6) &&
             ((n.flags & kNF_LabelPlaced) || !controller.IsPointBeyondHorizon(p, 5));
  }
  // the parking places near the followed route only
  INodeServices* services = scene ? scene->GetNodeServices() : nullptr;
  if (show && layer == 12 && services && services->IsRouteShown())
    show = services->IsNearRoute(n.GetPosition(), kRouteNodeDistance);
  const wchar* filter = services ? services->GetPoiNameFilter() : nullptr;
  if (show && filter && filter[0]) show = PassesNameFilter(n, scene, filter);
  if (show) {
    // A node marked kNF_HiddenWhilePlaced is not made visible again while the mark is set, even
    // when it passes every test.
    if (!(n.flags & kNF_HiddenWhilePlaced)) n.flags |= kNF_Visible;
  } else {
    // The mark depends on the node having been visible until now, so it must be set before
    // kNF_Visible is cleared.
    if ((n.flags & kNF_Visible) && (n.flags & kNF_LabelPlaced)) n.flags |= kNF_HiddenWhilePlaced;
    n.flags &= uint16(~kNF_Visible);
  }
}

// True only while online, when the overlay data is newer than the map's and covers the tile's
// countries. Equal stamps keep the map's own nodes.
bool CNodTileData::AreTypes11And12Superseded(CMapScene* scene, CQTMapMgr* map, uint32 tileId) {
  INodeServices* services = scene ? scene->GetNodeServices() : nullptr;
  if (!services || !map || !scene->IsOnlineConnected()) return false;
  if (services->GetOverlayDataStamp() <= map->GetDataStamp()) return false;
  const uint8* countries = map->LookupTile(tileId);
  return countries && countries[0] && services->CoversCountry(countries);
}

bool CNodTileData::Culling(CMapScene* scene, const CMapController& controller, uint32 status) {
  // -1 means not yet asked, then 0 or 1; types 11 and 12 share the answer.
  int32 superseded = -1;  // asked once per pass
  for (uint32 type = 0; type < kTypes; ++type) {
    if (type == 8) continue;
    const uint32 group = (type >= 11 && type <= 13) ? kPoiLayerGroup : kPlacesLayerGroup;
    // types 11 and 12 only while the render style shows their layer at this
    // altitude and online overlays do not replace them; otherwise all of
    // them are hidden
    bool hideAll = false;
    if ((type == 11 || type == 12) && scene) {
      hideAll = !scene->IsPoiLayerShown(int32(type));
      if (!hideAll && superseded < 0) superseded = AreTypes11And12Superseded(scene, m_pMap, m_tileId) ? 1 : 0;
      if (!hideAll) hideAll = superseded == 1;
    }
    // Hidden types still go through CullNode, with status 3, because skipping them would leave
    // nodes visible from an earlier pass.
    for (uint32 i = 0; i < m_count[type]; ++i)
      CullNode(m_nodes[type][i], scene, controller, group, int32(type), hideAll ? 3 : status);
  }
  return true;
}

// Refreshes types 11 to 13 alone, with the view tests of status 1; the layer and overlay questions
// of Culling are not asked here.
bool CNodTileData::CullingPOIs(CMapScene* scene, const CMapController& controller) {
  for (uint32 type : {12u, 11u, 13u})
    for (uint32 i = 0; i < m_count[type]; ++i)
      CullNode(m_nodes[type][i], scene, controller, kPoiLayerGroup, int32(type), 1);
  return true;
}
