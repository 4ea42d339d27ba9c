// CNodTileData: the places and points of interest (nodes) of one quadtree
// tile in fifteen node types, decoded from the tile's node section into the
// tile's arena; CNodData: one node with its position, category, identifier,
// string offsets and cached display name.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CQTMapMgr;
class CQTreeNode;
class CMapController;
class CMapScene;
class CMapDB;
class tq7PBlockAlloc;

enum : uint16 {
  kNF_Visible = 0x01,
  kNF_Labelled = 0x02,
  kNF_LabelPlaced = 0x04,
  kNF_ShortId = 0x10,
  kNF_TwoNames = 0x20,
  kNF_HiddenWhilePlaced = 0x40,
  kNF_NameForQaa = 0x80,
};

class CNodData {
 public:
  int32 x = 0, y = 0;
  uint16 flags = 0;  // bits 8-11: number of strings
  uint8 value = 0;
  uint8 category = 0xFF;
  uint8 extra = 0;
  int32 identifier = -1;   // 16 bits when kNF_ShortId
  uint32 strings[3] = {};  // relative to the string base of the string tile
  wchar* nameCache = nullptr;
  uint32 stringTileId = 0xFFFFFFFFu;

  uint32 GetStringCount() const { return (flags >> 8) & 15u; }
  // Offset of string which (0..2) for a string base; 0 for which > 2 or
  // without strings.
  uint32 GetStringOffset(uint32 which, uint32 stringBase) const {
    return which > 2 || which >= GetStringCount() ? 0 : stringBase + strings[which];
  }
  vec2i GetPosition() const { return vec2i(x, y); }

  // The name shortened for labels: cut at the first separator ('(', '[',
  // ',', ';', and for a text starting with a CJK character also ' '); a text
  // with right-to-left characters keeps what follows the last separator.
  static void ShortenName(wchar* text);

  // The display name: built from the node's strings (the first only when
  // firstOnly) under the map's name language and cached in the arena; a
  // name built under "qaa" and one built under another language are kept
  // side by side, so switching back reads no string again. The first variant
  // is shortened for labels.
  bool GetName(wchar*& out, CQTMapMgr* map, bool firstOnly, uint32 stringBase, tq7PBlockAlloc* arena);

  // A node identifier names its administrative area (16 bits, or 32 bits
  // and not negative).
  bool HasIdentifier() const { return (flags & kNF_ShortId) || identifier >= 0; }
  // The string base of the node's string tile (fetched through the map), -1.
  int64 GetStringBaseOf(CQTMapMgr* map) const;
  // The name (string 0, when count >= 1) and the detail (string 1 when
  // count >= 2, or string 2 when string 1 begins with '[' and count >= 3);
  // each of capacity units.
  bool GetNameAndDetail(CQTMapMgr* map, uint32 count, wchar* name, wchar* detail, uint32 capacity) const;
  // The description text: string 0, " ", the administrative text of the
  // identifier (all levels on one line, duplicates removed), then string 1
  // (out of capacity units, unchanged for a node without strings).
  bool GetString(wchar* out, uint32 capacity, CQTMapMgr* map, bool afterMark) const;
  // The address fields 8..11, 13 (levels 4..0) and 14 (country code) of an
  // administrative area.
  static bool GetAdminFields(CMapDB* db, struct TNodeDetails& info, uint32 areaId, uint32 stringTile);
  // A public landmark filled from the node (always true).
  bool FillLandmark(struct TNodeLandmark& landmark, CQTMapMgr* map, uint32 iconKind) const;
};

// Address and contact parts of a node's detail text.
struct TNodeDetails {
  enum { kFields = 19, kMaxContacts = 8, kTextSize = 128 };
  wchar fields[kFields][kTextSize] = {};
  struct TContact {
    int32 kind;  // 0 "Tel:", 1 "Email:", 2 "Web:"
    wchar value[kTextSize];
  } contacts[kMaxContacts] = {};
  uint32 contactCount = 0;
  // Splits the detail text into CR-separated lines and fills the fields.
  void Parse(const wchar* detail);
};

// The public landmark a node fills: its name and extra value, address info
// and contacts, category, icon and coordinates.
struct TNodeLandmark {
  enum { kNameSize = 128 };
  wchar name[kNameSize] = {};
  uint8 extra = 0;
  bool hasAddress = false;
  TNodeDetails address;  // address fields and contacts
  uint32 categoryGroup = 0, categoryId = 0;
  int32 icon = 0;
  double latitude = 0, longitude = 0, altitude = 0;
};

// Splits a text in place at any of the delimiters.
struct TNodeTokenizer {
  wchar* text = nullptr;
  const wchar* delimiters = u"";
  uint32 pos = 0;
  bool skipLeading = false;
  // The next token (its delimiter replaced by NUL), null when none is left.
  wchar* Next();
};

class CNodTileData {
 public:
  enum { kTypes = 15 };
  explicit CNodTileData(tq7PBlockAlloc* arena) : m_pArena(arena) {}
  CNodTileData(const CNodTileData&) = delete;
  CNodTileData& operator=(const CNodTileData&) = delete;

  // leaveOut: on entry, leave types 11 and 12 out; on return, whether any
  // such node was left out.
  bool Load(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size, bool& leaveOut);
  // Layer and view tests of every node (status 3 hides all, 0 shows all).
  bool Culling(CMapScene* scene, const CMapController& controller, uint32 status);
  // Whether online overlay data replace the fuel-station and parking nodes
  // (types 11 and 12) of the tile: the online service is connected, the
  // overlays' data are newer than the map's and cover a country of the tile.
  static bool AreTypes11And12Superseded(CMapScene* scene, CQTMapMgr* map, uint32 tileId);
  // The POI pass: types 12, 11 and 13 culled with status 1.
  bool CullingPOIs(CMapScene* scene, const CMapController& controller);

  uint8 m_nbNodeTypes = kTypes;
  uint32 GetNodeCount(uint32 type) const;
  CNodData* GetNodes(uint32 type) const { return type < kTypes ? m_nodes[type] : nullptr; }
  uint32 GetStringBase() const { return m_stringBase; }
  uint32 GetStringTileId() const { return m_stringTileId; }
  // The text of a name index in a name tile's name tables, copied into
  // buffer (capacity units); null when there is none.
  static const wchar* GetNameText(CMapDB* db, uint32 nameTile, uint32 index, wchar* buffer, uint32 capacity);

 private:
  // Layer, view, route and name-filter tests of one node.
  void CullNode(CNodData& node, CMapScene* scene, const CMapController& controller, uint32 group, int32 layer,
                uint32 status);
  bool PassesNameFilter(CNodData& node, CMapScene* scene, const wchar* filter);
  tq7PBlockAlloc* m_pArena;
  CQTMapMgr* m_pMap = nullptr;
  CNodData* m_nodes[kTypes] = {};
  uint32 m_count[kTypes] = {};
  uint32 m_stringBase = 0, m_stringTileId = 0xFFFFFFFFu;
  uint32 m_tileId = 0xFFFFFFFFu;
};
