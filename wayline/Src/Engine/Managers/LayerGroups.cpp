/*
 * Builds and owns the table of prototype layers, one per group and index, from a fixed list of
 * rows. InitLayersDefaultData first builds the default properties, then makes an icon and a layer
 * for each row and enters its item number in the group's record. The table and the records are
 * shared state behind Statics, so the lookups at the end give null or 0 until a build has run.
 * ReleaseLayersDefaultData takes everything down again and also copes with a build that stopped
 * halfway.
 */
#include "Engine/Managers/LayerGroups.h"

#include <cstring>

#include "Platform/TQ7MemMgr.h"

namespace {

// The table owns its layers and is indexed by group, then by position in the group. The records
// run parallel to the groups and get their size in InitLayersDefaultData.
struct TLayerStatics {
  CLayer*** table = nullptr;
  std::vector<TLayerGroupRecord> records;
};
// Being local to the function, the state is constructed at the first call, so it does not depend
// on the initialisation order of other globals.
TLayerStatics& Statics() {
  static TLayerStatics s;
  return s;
}

enum EIconKind { kNone, kTwo, kOne, kLetters, kPlain };

// One prototype layer. Rows must be sorted by group and index without gaps, because
// InitLayersDefaultData takes them with a running counter and does not read the group and index
// stored here; a misplaced row would silently give its data to another layer.
struct TRow {
  uint8 group, index;
  const char* code;
  uint32 nameId;
  // Key of the layer in its group's item map, or -1 for a layer without an item. It can differ
  // from the index: URBN has index 3 but item 2, since the layer before it has no item.
  int8 item;
  int8 limits[3];
  uint8 icon;
  uint8 kindA, kindB;  // colour kinds; letters: letters-only flag in kindB
  const char* letters;
  uint32 iconId;
};

const uint32 kBox = 24008;
const uint32 kNoName = 0xFFFFFFFFu;

// clang-format off
const TRow kRows[] = {
  {0, 0, "R100", 130, 0, {62, 62, 62}, kTwo, 1, 0, nullptr, kBox},
  {0, 1, "R080", 131, 1, {87, 87, 87}, kTwo, 1, 0, nullptr, kBox},
  {0, 2, "R060", 132, 2, {95, 95, 95}, kTwo, 1, 0, nullptr, kBox},
  {0, 3, "R040", 133, 3, {95, 95, 95}, kTwo, 1, 0, nullptr, kBox},
  {0, 4, "R030", 134, 4, {95, 95, 95}, kTwo, 1, 0, nullptr, kBox},
  {0, 5, "R020", 135, 5, {98, 98, 98}, kTwo, 1, 0, nullptr, kBox},
  {0, 6, "R015", 136, 6, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {0, 7, "R010", 137, 7, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {0, 8, "R005", 138, 8, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {0, 9, "FERY", 139, 9, {93, 93, 93}, kTwo, 1, 0, nullptr, kBox},
  {0, 10, "TRFR", 124, 10, {93, 93, 93}, kTwo, 1, 0, nullptr, kBox},
  {0, 11, "TUNL", 140, 11, {95, 95, 95}, kOne, 1, 0, nullptr, kBox},
  {1, 0, "ROUT", 141, 0, {68, 68, 68}, kTwo, 1, 0, nullptr, kBox},
  {1, 1, "TURN", 142, 1, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {1, 2, "ROUT", 85, 2, {68, 68, 68}, kTwo, 1, 0, nullptr, kBox},
  {1, 3, "ROUT", 86, 3, {68, 68, 68}, kTwo, 1, 0, nullptr, kBox},
  {1, 4, "ROUT", 88, 4, {68, 68, 68}, kOne, 0, 0, nullptr, kBox},
  {2, 0, "GPS", 306, 0, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {2, 1, "GPS", 307, 1, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {2, 2, "GPS", 182, 2, {103, 103, 103}, kTwo, 1, 0, nullptr, kBox},
  {2, 3, "GPS", 151, -1, {17, 17, 17}, kNone, 0, 0, nullptr, 0},
  {2, 4, "GPS", 84, 3, {103, 103, 103}, kOne, 1, 0, nullptr, kBox},
  {3, 0, "BGND", 144, 0, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 1, "ISL1", 151, 1, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 2, "WOOD", 151, -1, {17, 17, 17}, kNone, 0, 0, nullptr, 0},
  {3, 3, "URBN", 145, 2, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 4, "IND1", 148, 3, {68, 68, 68}, kOne, 1, 0, nullptr, kBox},
  {3, 5, "IND1", 155, 4, {68, 68, 68}, kOne, 1, 0, nullptr, kBox},
  {3, 6, "GRN1", 146, 5, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 7, "BLD1", 149, 6, {83, 83, 83}, kOne, 1, 0, nullptr, kBox},
  {3, 8, "IND1", 155, -1, {68, 68, 68}, kOne, 1, 0, nullptr, kBox},
  {3, 9, "W030", 150, -1, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 10, "W010", 159, 7, {83, 83, 83}, kOne, 1, 0, nullptr, kBox},
  {3, 11, "RAIL", 160, 8, {95, 95, 95}, kTwo, 1, 0, nullptr, kBox},
  {3, 12, "PRK1", 161, 9, {68, 68, 68}, kOne, 1, 0, nullptr, kBox},
  {3, 13, "BRD3", 162, -1, {17, 17, 17}, kNone, 0, 0, nullptr, 0},
  {3, 14, "BRD3", 162, 10, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {3, 15, "INFO", 163, 11, {17, 17, 17}, kTwo, 1, 0, nullptr, kBox},
  {3, 16, "3DBL", 154, 12, {98, 103, 103}, kTwo, 1, 3, nullptr, kBox},
  {3, 17, "3DOL", 87, 13, {-1, -1, -1}, kTwo, 1, 3, nullptr, kBox},
  {4, 0, "URB8", 177, 0, {17, 17, 17}, kPlain, 1, 0, nullptr, 6033},
  {4, 1, "URB7", 178, 1, {68, 68, 68}, kPlain, 1, 0, nullptr, 6028},
  {4, 2, "URB5", 179, 2, {87, 87, 87}, kPlain, 1, 0, nullptr, 6032},
  {4, 3, "URB3", 180, 3, {90, 90, 90}, kPlain, 1, 0, nullptr, 6030},
  {4, 4, "URB0", 181, 4, {90, 90, 90}, kPlain, 1, 0, nullptr, 6027},
  {5, 0, "EXNM", 164, 0, {95, 95, 95}, kLetters, 1, 1, "abcd", kBox},
  {5, 1, "FRWY", 165, 1, {95, 95, 95}, kLetters, 1, 0, "99", kBox},
  {5, 2, "1WAY", 166, 2, {109, 109, 109}, kOne, 1, 0, nullptr, kBox},
  {5, 3, "TWAY", 167, 3, {17, 17, 17}, kOne, 1, 0, nullptr, kBox},
  {5, 4, "SN01", 73, 4, {95, 95, 95}, kLetters, 1, 1, "abcd", kBox},
  {5, 5, "SN02", 74, 5, {95, 95, 95}, kLetters, 1, 1, "abcd", kBox},
  {5, 6, "SN03", 75, 6, {95, 95, 95}, kLetters, 1, 1, "abcd", kBox},
  {5, 7, "SN04", 76, 7, {95, 95, 95}, kLetters, 1, 1, "abcd", kBox},
  {5, 8, "SN05", 77, 8, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 9, "SN06", 78, 9, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 10, "SN07", 79, 10, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 11, "SN08", 80, 11, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 12, "SN09", 81, 12, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 13, "SN10", 82, 13, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 14, "SN11", 83, 14, {98, 98, 98}, kLetters, 1, 1, "abcd", kBox},
  {5, 15, "RNRE", 172, 15, {68, 68, 68}, kLetters, 1, 0, "E1", kBox},
  {5, 16, "RNRA", 170, 16, {62, 62, 62}, kLetters, 1, 0, "A2", kBox},
  {5, 17, "RNRN", 173, 17, {95, 95, 95}, kLetters, 1, 0, "N3", kBox},
  {5, 18, "RNRC", 171, 18, {95, 95, 95}, kLetters, 1, 0, "C4", kBox},
  {6, 0, "IMLO", kNoName, 0, {93, 93, 93}, kNone, 0, 0, nullptr, 0},
  {6, 1, "IMLO", kNoName, 1, {95, 95, 95}, kNone, 0, 0, nullptr, 0},
  {6, 2, "LOGO", kNoName, 2, {103, 103, 103}, kNone, 0, 0, nullptr, 0},
  {6, 3, "LOGO", kNoName, 3, {103, 103, 103}, kNone, 0, 0, nullptr, 0},
  {6, 4, "LOGO", kNoName, 4, {-1, -1, -1}, kNone, 0, 0, nullptr, 0},
  {6, 5, "LOGO", kNoName, 5, {-1, -1, -1}, kNone, 0, 0, nullptr, 0},
  {6, 6, "LOGO", kNoName, 6, {-1, -1, -1}, kNone, 0, 0, nullptr, 0},
  {6, 7, "LOGO", kNoName, 7, {-1, -1, -1}, kNone, 0, 0, nullptr, 0},
};
// clang-format on
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 72, "72 layers");

// Null stands for kNone as well as for a failed allocation, so the caller asks only for rows that
// have an icon. For letters, kindA colours the box and kindB tells whether the box is left out:
// "abcd" rows show bare text, the "99" row text on a box. A plain icon takes no kind, as it paints
// with eColor1.
CLayerIcon* MakeIcon(const TRow& r) {
  switch (r.icon) {
    case kTwo: return new CLayerIconTwoColors(r.iconId, r.kindA, r.kindB);
    case kOne: return new CLayerIconOneColor(r.iconId, r.kindA);
    case kLetters: return new CLayerIconLetters(r.iconId, r.kindA, r.letters, r.kindB != 0);
    case kPlain: return new CLayerIcon(r.iconId);
    default: return nullptr;
  }
}

}  // namespace

// Needs table[group] allocated and the group records already sized, as neither is checked. It also
// returns false when the item number is already taken in the group; the layer is then in the table
// all the same and is freed with it.
bool CreateDefaultLayer(CLayer*** table, uint32 group, uint32 index, CLayerIcon* icon, int32 recordCount,
                        int32 enabled, int32 visible, int32 zoomLimit1, int32 zoomLimit2, int32 zoomLimit3,
                        uint32 nameId, const char* code, uint32 itemNumber) {
  // The icon is the layer's once made; a layer that cannot be made frees it.
  TDefaultLayerProperty*** defaults = DefaultLayerProperties();
  const TDefaultLayerProperty* records = defaults ? defaults[group][index] : nullptr;
  // Missing records matter only when properties are expected; a layer with a count of 0 is made
  // without an array.
  if (recordCount > 0 && !records) {
    delete icon;
    return false;
  }
  CLayerProperty** props = nullptr;
  if (recordCount > 0) {
    props = static_cast<CLayerProperty**>(tq7PMemMgr::Get()->Alloc(uint32(recordCount) * sizeof(CLayerProperty*)));
    if (!props) {
      delete icon;
      return false;
    }
    for (int32 k = 0; k < recordCount; ++k) {
      props[k] = new CLayerProperty(records[k]);
      if (!props[k]) {
        // Only the properties made so far are deleted: a failure at k = 2 deletes 0 and 1. The
        // slots from k on hold nothing to delete.
        for (int32 j = 0; j < k; ++j) delete props[j];
        tq7PMemMgr::Get()->Free(props);
        delete icon;
        return false;
      }
    }
  }
  CLayer* layer = new CLayer();
  if (!layer) {
    for (int32 j = 0; j < recordCount; ++j) delete props[j];
    tq7PMemMgr::Get()->Free(props);
    delete icon;
    return false;
  }
  layer->m_group = uint8(group);
  layer->m_index = uint8(index);
  // From here on the layer owns the properties, their array and the icon, so none of them may be
  // freed separately any more.
  layer->Adopt(props, uint32(recordCount), icon);
  layer->m_bEnabled = uint8(enabled);
  layer->m_bVisible = uint8(visible);
  // Limits are narrowed to 8 bits with their sign, so -1 stays -1 and values up to 127 survive.
  // The current and the default limits start out equal.
  int32 limits[3] = {int8(zoomLimit1), int8(zoomLimit2), int8(zoomLimit3)};
  for (int k = 0; k < 3; ++k) layer->m_zoomLimits[k] = layer->m_defaultZoomLimits[k] = limits[k];
  layer->m_nameId = nameId;
  // Copies at most 7 characters; the eighth byte of m_code is still 0 from construction and ends
  // the text.
  std::strncpy(layer->m_code, code, sizeof layer->m_code - 1);
  // Entered before the item number is registered, so that ReleaseLayersDefaultData finds the layer
  // even if the registration fails.
  table[group][index] = layer;
  uint8 item = uint8(itemNumber);
  // An item of -1 arrives as 255 after the conversion to uint8; such a layer gets no entry in the
  // item map, and that counts as success.
  if (item == 255) return true;
  return Statics().records[group].items.emplace(int8(item), uint8(index)).second;
}

// Works on the record of group 3 only. Repeated calls for one layer add to its list, and a call
// before the records exist returns false.
bool AddCompanionLayer(int32 layer, uint32 companion) {
  TLayerStatics& s = Statics();
  if (s.records.size() <= 3) return false;
  s.records[3].companions[int8(layer)].push_back(uint8(companion));
  return true;
}

bool InitLayersDefaultData() {
  TLayerStatics& s = Statics();
  // Must come before the default properties are built, because the release drops those too.
  if (s.table) ReleaseLayersDefaultData();  // a new build replaces the old one
  BuildDefaultLayerProperties();
  CLayer*** table = static_cast<CLayer***>(tq7PMemMgr::Get()->Calloc(kLayerGroupCount, sizeof(CLayer**)));
  if (!table) return false;
  // CreateDefaultLayer writes into these records by group number, so they are sized before the
  // first layer is made. Assigning also discards entries of an earlier build.
  s.records.assign(kLayerGroupCount, TLayerGroupRecord());
  // Published while still empty: if a later step fails and returns false, the layers made so far
  // can be reached and freed by ReleaseLayersDefaultData. Calloc leaves the slots not yet filled
  // null.
  s.table = table;
  // Runs on across the groups: group 0 takes rows 0 to 11, so group 1 starts at row 12.
  uint32 row = 0;
  for (uint32 g = 0; g < kLayerGroupCount; ++g) {
    table[g] = static_cast<CLayer**>(tq7PMemMgr::Get()->Calloc(kLayersInGroup[g], sizeof(CLayer*)));
    if (!table[g]) return false;
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i, ++row) {
      const TRow& r = kRows[row];
      CLayerIcon* icon = nullptr;
      if (r.icon != kNone) {
        icon = MakeIcon(r);
        // The row asks for an icon, so null can only mean that none could be allocated.
        if (!icon) return false;
      }
      int32 count = DefaultLayerPropertyPresent(g, i) ? int32(DefaultLayerPropertyCount(g, i)) : 0;
      // Each prototype starts enabled and visible. The inner cast turns an item of -1 into 255,
      // the value that stands for no item.
      if (!CreateDefaultLayer(table, g, i, icon, count, 1, 1, r.limits[0], r.limits[1], r.limits[2], r.nameId,
                              r.code, uint32(uint8(r.item))))
        return false;
    }
  }
  // Layers 8 and 9 of group 3 have no item number; they are recorded as companions under 4 and 10
  // instead. Both calls depend on the same size test, so the second result speaks for both.
  AddCompanionLayer(4, 8);
  return AddCompanionLayer(10, 9);
}

// May be called without a build or twice in a row: with a null table only the records and the
// default properties are handled.
void ReleaseLayersDefaultData() {
  TLayerStatics& s = Statics();
  if (s.table) {
    for (uint32 g = 0; g < kLayerGroupCount; ++g) {
      // A group whose array was never allocated is null after an interrupted build. Within an
      // allocated group, null layers need no test, since deleting null does nothing.
      if (!s.table[g]) continue;
      for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
        delete s.table[g][i];
        s.table[g][i] = nullptr;
      }
      tq7PMemMgr::Get()->Free(s.table[g]);
    }
    tq7PMemMgr::Get()->Free(s.table);
    s.table = nullptr;
  }
  // The group records are emptied too, so that a later build starts clean.
  for (TLayerGroupRecord& r : s.records) {
    // The records are emptied but not removed, so their number stays the same after a release.
    r.items.clear();
    r.companions.clear();
  }
  ReleaseDefaultLayerProperties();
}

// Null for a group or index out of range, without a build, and for a slot that an interrupted
// build left empty. The layer remains the table's property, and the pointer is void after a
// release or a new build; CLayer::Assign makes a copy that outlives it.
CLayer* LayerPrototype(uint32 group, uint32 index) {
  TLayerStatics& s = Statics();
  if (!s.table || group >= kLayerGroupCount || index >= kLayersInGroup[group] || !s.table[group]) return nullptr;
  return s.table[group][index];
}

const TLayerGroupRecord* LayerGroupRecord(uint32 group) {
  TLayerStatics& s = Statics();
  // Null before the first build or for a group out of range. After a release the pointer is still
  // given, but to an empty record.
  return group < s.records.size() ? &s.records[group] : nullptr;
}

// 0 before the first build, then kLayerGroupCount, even after a release.
uint32 LayerGroupRecordCount() { return uint32(Statics().records.size()); }
