/*
 * Decodes the road links of one map tile, class by class, into arena memory, and then answers
 * visibility and nearest-link queries on them. Upper-level data give each class its own count
 * followed by self-contained records; detailed data put the counts first and contain slave records
 * that borrow points and names from the latest master. A loader can run again on the same section
 * when more classes become visible: m_loaded marks the classes already done and m_sectionLength
 * lets a measured one be jumped over. Label chains are built from the loaded links and
 * reference-counted, because a labeller may outlive the tile's own hold on them.
 */
#include "Engine/MapRes/RoaTileData.h"

#include <new>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/StreetChains.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Logger.h"

using namespace TQ7LinkCodec;

CRoaTileData::CRoaTileData(tq7PBlockAlloc* arena) : m_pArena(arena) {
  // -1 means not yet measured; 0 has to stay distinct, as it is the true length of an empty class.
  for (auto& l : m_sectionLength) l = -1;
}

CRoaTileData::~CRoaTileData() {
  // A labeller still holding the chains lays them out afresh.
  if (m_pChains) m_pChains->MarkAll(CStreetChain::kResetLayout);
  ReleaseLabelChains();
}

bool CRoaTileData::BuildLabelChains(TTileArena* tileArena) {
  // Succeeds without building when chains exist already or the tile is more than two levels above
  // full resolution, so true does not imply that m_pChains is set. A class loaded after the build
  // gets into the chains only after ReleaseLabelChains and another call.
  if (m_pChains || m_shift > 2) return true;
  CStreetChainSet* set = CStreetChainSet::Create(tileArena);
  if (!set) return false;
  TRoadClass classes[kClasses];
  for (uint32 cls = 0; cls < kClasses; ++cls) {
    classes[cls].links = m_links[cls];
    classes[cls].count = int32(m_count[cls]);
  }
  set->Build(classes, int32(m_shift));
  m_pChains = set;
  return true;
}

void CRoaTileData::ReleaseLabelChains() {
  if (m_pChains) m_pChains->Release();
  m_pChains = nullptr;
}

// Settles which tile's string base the name offsets count from. Detailed tiles use the ancestor
// two levels up. Other tiles use themselves unless they lie deeper than levels - 2: with 14
// levels, a level 12 tile is its own string tile and a level 13 tile uses its ancestor at level
// 12.
bool CRoaTileData::FindStringTile(CQTMapMgr* map, CQTreeNode* node, bool detailed) {
  CMapBaseValues* mbv = map->GetMapBaseVal();
  uint32 levels = mbv ? mbv->QTREE_LEVELS : map->GetDepth();
  CQTreeNode* strings = node;
  if (detailed || uint32(node->GetLevel()) + 2 > levels) {
    uint32 level = detailed ? (node->GetLevel() >= 2 ? node->GetLevel() - 2u : 0u) : levels - 2;
    const recti& r = node->GetRect();
    // The ancestor is found as the tile of the wanted level that covers this tile's centre. The
    // sums are made in 64 bits because two large coordinates would overflow int32.
    vec2i centre(int32((int64(r.left) + r.right) / 2), int32((int64(r.top) + r.bottom) / 2));
    uint32 id = map->GetTileId(centre, level);
    strings = id == kNoTile ? nullptr : map->GetNode(id, true, false);
    // m_stringBase is copied from the ancestor below, so one whose header has not been read is
    // refused.
    if (!strings || !strings->IsHeaderRead()) {
      if (detailed)
        TQ7_LOG(TQ7_LOG_ERROR, "LoadDetailedLevelStreets: Missing parent tile %i!", int32(id));
      else
        TQ7_LOG(TQ7_LOG_ERROR, "LoadUpperLevelStreets: Missing parent tile %i!", int32(id));
      return false;
    }
  }
  m_stringBase = strings->m_stringBase;
  m_stringTileId = strings->GetTileId();
  return true;
}

// Reserves room for count links, but leaves m_count at 0. The loaders raise it after each complete
// record, so queries never reach a slot whose parsing failed.
bool CRoaTileData::GrowClass(uint32 cls, uint32 count) {
  void* mem = m_pArena ? m_pArena->Alloc(count * uint32(sizeof(CLink))) : nullptr;
  if (!mem) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
    return false;
  }
  CLink* links = static_cast<CLink*>(mem);
  // Arena memory is raw, so each link is constructed in place before a parser sets single fields
  // or ORs flags into it.
  for (uint32 i = 0; i < count; ++i) new (&links[i]) CLink();
  m_links[cls] = links;
  m_count[cls] = 0;  // grows as records are parsed
  return true;
}

// Unlike GrowClass, counts every link as present at once, so the caller has to fill them all
// before a query runs. The class also becomes loaded, and the loaders then step over its section.
CLink* CRoaTileData::NewClassLinks(uint32 cls, uint32 count) {
  if (cls >= kClasses || !count || !GrowClass(cls, count)) return nullptr;
  m_count[cls] = count;
  m_loaded[cls] = 1;
  return m_links[cls];
}

static uint8 FlagsOfAttributes(uint16 attributes) {
  uint8 f = 0;
  // Direction values other than 1 and 2 set neither one-way flag.
  uint32 dir = attributes & kA_DirectionMask;
  if (dir == 1) f |= kLF_OneWayForward;
  if (dir == 2) f |= kLF_OneWayBackward;
  if (attributes & kA_Tunnel) f |= kLF_Tunnel;
  if (attributes & kA_Style) f |= kLF_Style;
  return f;
}

// ---- Upper levels ---------------------------------------------------------------------------

bool CRoaTileData::ParseUpperRecord(TQ7MapBytes& in, CLink& link, const TFrame& frame) {
  // The high nibble counts the points beyond the two end points; bit 3 extends it by a byte. 0x30
  // gives 3 + 2 = 5 points, and 0x18 followed by 0x05 gives 261 + 2 = 263. On failure, in.ok tells
  // the caller the reason: false when the data ran out, true when the record was rejected or
  // memory was short.
  uint8 u = in.U8();
  uint32 count = (u & 0x08) ? (uint32(u >> 4) << 8 | in.U8()) : uint32(u >> 4);
  uint32 n = count + 2;
  if (!in.ok) return false;
  uint32 limit = m_pDB && m_pDB->GetMBV() ? m_pDB->GetMBV()->LINK_MAX_SHAPE_POINTS : 0xFFFF;
  if (n > limit) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRoaTileData::load : m_uiNumPoints(%i) > LINK_MAX_SHAPE_POINTS(%i)", int32(n),
            int32(limit));
    return false;
  }
  if (u & 0x01) link.m_country = in.U8();
  if (u & 0x02) link.m_flags |= kLF_Style;
  vec2i* pts = static_cast<vec2i*>(m_pArena->Alloc(n * uint32(sizeof(vec2i))));
  if (!pts) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
    return false;
  }
  const uint32 shift = m_shift;
  // The first point is an offset from the north-west corner, in units of 1 << shift.
  int64 x = int64(frame.west) + (int64(in.Short()) << shift);
  int64 y = int64(frame.north) - (int64(in.Short()) << shift);
  for (uint32 i = 0; i < n && in.ok; ++i) {
    if (i > 0) {
      uint32 dx = in.Short(), dy = in.Short();
      // Bit 0 is the sign and the rest the magnitude. With shift 2, a value of 7 means 3 << 2 =
      // 12, moving x west but y north; 6 has the same size and moves x east but y south.
      int64 mx = int64(dx >> 1) << shift, my = int64(dy >> 1) << shift;
      x += (dx & 1) ? -mx : mx;
      y += (dy & 1) ? my : -my;
    }
    // Only the stored point is clamped to the tile. The running x and y keep their exact values,
    // or the deltas that follow would start from a shifted place.
    int64 cx = x < frame.west ? frame.west : (x > frame.east ? frame.east : x);
    int64 cy = y < frame.south ? frame.south : (y > frame.north ? frame.north : y);
    pts[i] = vec2i(int32(cx), int32(cy));
  }
  if (u & 0x01) {
    uint32 number = in.Compact();
    // The low bit is a flag, so this bound keeps the offset itself within 24 bits. For example,
    // 0x2001 yields offset 0x1000 with flag 1.
    if (in.ok && number >= 0x2000000u) {
      TQ7_LOG(TQ7_LOG_ERROR, "LoadUpperLevelsStreets - string offset(%i) > 0x00FFFFFF", int32(number));
      return false;
    }
    link.m_nameOffset = number >> 1;
    link.m_nameFlag = uint8(number & 1);
  }
  if (!in.ok) return false;
  link.m_pPoints = pts;
  link.m_uiNumPoints = uint16(n);
  link.ComputeExtremeIndexes();
  return true;
}

// A tile whose load failed reports nothing to load, so this test does not trigger another attempt
// on it.
bool CRoaTileData::HasShownClassToLoad(const CMapScene* scene) const {
  if (m_failed || !scene) return false;
  for (uint32 cls = 0; cls < kClasses; ++cls)
    if (!m_loaded[cls] && scene->GetLayerVisibility(kRoadsLayerGroup, int32(cls))) return true;
  return false;
}

bool CRoaTileData::LoadUpperLevelsStreets(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size,
                                          bool loadAll) {
  // Stays set through every early return and is cleared only once the whole section has been
  // walked.
  m_failed = 1;
  m_dataSize = size;
  m_detailed = 0;
  m_tileId = node->GetTileId();
  m_pDB = &map->GetMapDB();
  CMapBaseValues* mbv = map->GetMapBaseVal();
  uint32 levels = mbv ? mbv->QTREE_LEVELS : map->GetDepth();
  // Coordinates are stored coarser by one bit for each level above the deepest: level 10 of 14
  // gives shift 4, or steps of 16 map units.
  m_shift = levels > node->GetLevel() ? levels - node->GetLevel() : 0;
  if (!FindStringTile(map, node, false)) return false;
  m_sectionBase = node->m_roadBase;
  TFrame frame = TFrame::Of(node->GetRect());
  CMapScene* scene = map->GetScene();
  TQ7MapBytes in(data, size);
  for (uint32 cls = 0; cls < kClasses; ++cls) {
    uint32 count = in.Short();
    if (!in.ok) break;
    // Taken after the count, so the saved section length covers the records alone. A later pass
    // reads the count again and then skips exactly that length.
    const uint8* start = in.pos;
    if (count == 0) {
      m_loaded[cls] = 1;
      m_sectionLength[cls] = 0;
      continue;
    }
    bool visible = loadAll || !scene || scene->GetLayerVisibility(kRoadsLayerGroup, int32(cls));
    if (!visible || m_loaded[cls]) {
      // A class that is hidden or already loaded must still be stepped over to reach the next one.
      // Without a known length its records are parsed into a throwaway link, which measures the
      // section for next time.
      if (m_sectionLength[cls] >= 0) {
        in.Skip(uint32(m_sectionLength[cls]));
      } else {
        for (uint32 i = 0; i < count && in.ok; ++i) {
          CLink probe;
          probe.m_pPoints = nullptr;
          if (!ParseUpperRecord(in, probe, frame) && in.ok) return false;
        }
      }
    } else {
      m_loaded[cls] = 1;
      if (!GrowClass(cls, count)) return false;
      for (uint32 i = 0; i < count; ++i) {
        CLink& link = m_links[cls][i];
        // Taken before parsing moves the read position, so it points at the record's first byte.
        link.m_recordPosition = int32(m_sectionBase + uint32(in.pos - data));
        if (!ParseUpperRecord(in, link, frame)) {
          // Running out of data leaves through the common message at the end; other failures were
          // logged by the record parser and return directly.
          if (!in.ok) break;
          return false;
        }
        ++m_count[cls];
      }
    }
    if (!in.ok) break;
    m_sectionLength[cls] = int32(in.pos - start);
  }
  if (!in.ok) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CRoaTileData::LoadUpperLevelsStreets - invalid parsing ( pBufPos - pData )(%i) > (int32)uiDataSize(%i)",
            int32(size + 1), int32(size));
    return false;
  }
  m_failed = 0;
  return true;
}

// ---- Detailed level -----------------------------------------------------------------------

bool CRoaTileData::ParseDetailedRecord(TQ7MapBytes& in, CLink* link, const uint8* data, TMaster& master,
                                       uint32 recordNumber) {
  // Reads the head and routing part bytewise, then the geometry and names from a symbol stream,
  // then the tail and address bytewise again. A master record replaces the state in master, which
  // the slaves after it draw on, so records have to be parsed in stored order. As in the upper
  // levels, in.ok turns false only when reading itself broke down.
  const int32 position = int32(m_sectionBase + uint32(in.pos - data));
  const CMapBaseValues* mbv = m_pDB->GetMBV();
  TLinkRecordHead h;
  TLinkRoutingPart part;
  if (!ReadHead(in, mbv, h) || !ReadRoutingPart(in, h, part)) return false;
  TQ7SymbolStream s(m_pDB->GetRouteHuffman(), in.pos, in.Left());
  uint8 flags = FlagsOfAttributes(h.attributes);
  const bool reversed = (h.display & kD_Reversed) != 0;
  if (reversed) flags |= kLF_Reversed;
  if (h.master) {
    TMasterGeometry g;
    uint32 limit = mbv ? mbv->LINK_MAX_SHAPE_POINTS : 0;
    if (!ReadMasterCounts(s, g, 0)) {
      if (!s.ok) in.ok = false;
      else
        TQ7_LOG(TQ7_LOG_ERROR, "Points reading for street offset %d failed!", position);
      return false;
    }
    if (limit && g.total > limit) {
      TQ7_LOG(TQ7_LOG_ERROR, "CRoaTileData::load : m_uiNumPoints(%i) > LINK_MAX_SHAPE_POINTS(%i)", int32(g.total),
              int32(limit));
      return false;
    }
    if (reversed && !g.extra) {
      TQ7_LOG(TQ7_LOG_ERROR, "Strange link for offset %d. Points are inverted and no slave links exist", position);
      return false;
    }
    // The block holds the points of the master and those its slaves refer to, so it has to live as
    // long as any of these links; the arena provides for that.
    vec2i* block = static_cast<vec2i*>(m_pArena->Alloc(g.total * uint32(sizeof(vec2i))));
    if (!block) {
      TQ7_LOG(TQ7_LOG_ERROR, "ProcessStreetPoints: Memory allocation failed!");
      return false;
    }
    TFrame frame;
    frame.west = m_west;
    frame.south = m_south;
    frame.east = m_east;
    frame.north = m_north;
    if (!ReadMasterPoints(s, g, frame, block)) {
      in.ok = false;
      return false;
    }
    // Reversing the whole block moves the master's own points from its front to its end. With 10
    // points in total and 4 of its own, the link starts at block[6].
    if (reversed)
      for (uint32 i = 0, j = g.total - 1; i < j; ++i, --j) {
        vec2i t = block[i];
        block[i] = block[j];
        block[j] = t;
      }
    TLinkNames names;
    if (!ReadNames(s, (h.display & kD_Named) != 0, names)) {
      if (names.nameTooLarge) {
        TQ7_LOG(TQ7_LOG_ERROR, "LoadDetailedLevelStreets - string offset(%i) > 0x00FFFFFF !",
                int32(names.nameNumber));
        return false;
      }
      in.ok = false;
      return false;
    }
    master = TMaster();
    master.block = block;
    master.total = g.total;
    master.reversed = reversed;
    master.position = position;
    // A negative number means no name, and the defaults of the fresh TMaster stay.
    if (names.nameNumber >= 0) {
      master.name = uint32(names.nameNumber >> 1);
      master.nameFlag = uint8(names.nameNumber & 1);
    }
    master.admin = names.adminNumber >> 1;
    if (h.display & kD_Named) {
      // the country of the link's administrative area, looked up when the
      // area differs from the previous record's
      if (int64(master.admin) != m_lastAdminOffset && m_pDB) {
        m_lastAdminOffset = int64(master.admin);
        m_lastAdminCountry = m_pDB->GetAdminAreaCtry(master.admin, m_stringTileId);
      }
      master.country = m_lastAdminCountry;
    }
    if (link) {
      link->m_flags = flags;
      link->m_pPoints = reversed ? block + (g.total - g.own) : block;
      link->m_uiNumPoints = uint16(g.own);
      // The total sits above the five low flag bits: 10 points contribute 10 << 5 = 320.
      link->m_extFlags = uint16(g.total << 5 | kLX_Master | (reversed ? kLX_Reversed : 0));
      link->m_nameOffset = master.name;
      link->m_nameFlag = master.nameFlag;
      link->m_adminOffset = master.admin;
      link->m_country = master.country;
    }
  } else {
    uint32 start = 0, count = 0;
    if (!ReadSlaveRange(s, start, count)) {
      in.ok = false;
      return false;
    }
    // A slave is accepted only if its back offset leads exactly to the latest master: position
    // 1500 with offset 120 needs a master at 1380. The range is summed in 64 bits so that a huge
    // start cannot wrap around and pass.
    if (!master.block || int64(position) - int64(part.backOffset) != int64(master.position) ||
        uint64(start) + count > master.total) {
      TQ7_LOG(TQ7_LOG_ERROR, "Invalid slave road record:Tile %d Pos = %d - could not find master", int32(m_tileId),
              int32(recordNumber));
      return false;
    }
    if (link) {
      vec2i* pts = static_cast<vec2i*>(m_pArena->Alloc(count * uint32(sizeof(vec2i))));
      if (!pts) {
        TQ7_LOG(TQ7_LOG_ERROR, "ProcessStreetPoints: Memory allocation failed!");
        return false;
      }
      for (uint32 i = 0; i < count; ++i) {
        // Slave ranges count in stream order, while a reversed master's block is stored backwards.
        // With 10 points, a range of 3 from 5 takes block[4], block[3] and block[2]. The slave's
        // own reversal is applied afterwards, independently of the master's.
        uint32 g = start + i;  // in stream order
        pts[i] = master.reversed ? master.block[master.total - 1 - g] : master.block[g];
      }
      if (reversed)
        for (uint32 i = 0, j = count - 1; i < j; ++i, --j) {
          vec2i t = pts[i];
          pts[i] = pts[j];
          pts[j] = t;
        }
      link->m_flags = flags;
      if (reversed) link->m_extFlags |= kLX_Reversed;
      link->m_pPoints = pts;
      link->m_uiNumPoints = uint16(count);
      link->m_nameOffset = master.name;
      link->m_nameFlag = master.nameFlag;
      link->m_adminOffset = master.admin;
      link->m_country = master.country;
    }
  }
  // The symbol stream advanced on its own, so the byte reader has to catch up before the tail is
  // read.
  in.Skip(s.BytesUsed());
  if (!SkipTail(in, h)) return false;
  if (h.display & kD_Address) {
    // Only the place of the address is kept; the read below merely steps over it.
    uint32 at = m_sectionBase + uint32(in.pos - data);
    if (!ReadAddress(in, nullptr)) {
      if (in.ok) TQ7_LOG(TQ7_LOG_ERROR, "ProcessAddress failed!");
      return false;
    }
    if (link) link->m_addressPosition = at;
  }
  if (link) {
    link->m_recordPosition = position;
    link->ComputeExtremeIndexes();
  }
  return in.ok;
}

// All class counts come before the first record here, so they are read in one go. The master and
// the record number run on across class borders, and a failed record ends the load, since the
// start of the next one is then unknown.
bool CRoaTileData::LoadDetailedLevelStreets(CQTMapMgr* map, CQTreeNode* node, const uint8* data, uint32 size,
                                            bool loadAll) {
  m_failed = 1;
  m_dataSize = size;
  m_detailed = 1;
  m_shift = 0;
  m_tileId = node->GetTileId();
  m_pDB = &map->GetMapDB();
  if (!FindStringTile(map, node, true)) return false;
  // record positions count from the section base at the deepest level only
  m_sectionBase = node->GetLevelKind() == 2 ? node->m_detailedBase : 0xFFFFFFFFu;
  const recti& r = node->GetRect();
  // The rectangle's top is its smaller y, which is the southern edge, as y grows northwards.
  m_west = r.left;
  m_south = r.top;
  m_east = r.right;
  m_north = r.bottom;
  CMapScene* scene = map->GetScene();
  TQ7MapBytes in(data, size);
  uint32 counts[kClasses];
  for (uint32 cls = 0; cls < kClasses; ++cls) counts[cls] = in.Short();
  m_countsSize = uint32(in.pos - data);
  bool failed = false;
  uint32 record = 0;
  TMaster master;
  for (uint32 cls = 0; cls < kClasses && in.ok && !failed; ++cls) {
    const uint8* start = in.pos;
    if (counts[cls] == 0) {
      m_loaded[cls] = 1;
      m_sectionLength[cls] = 0;
      continue;
    }
    bool visible = loadAll || !scene || scene->GetLayerVisibility(kRoadsLayerGroup, int32(cls));
    if (!visible || m_loaded[cls]) {
      if (m_sectionLength[cls] >= 0) {
        in.Skip(uint32(m_sectionLength[cls]));
        // Keeps the record numbers in log messages the same whether a class is parsed or jumped
        // over.
        record += counts[cls];
      } else {
        // invisible classes are stepped over without decoding points
        for (uint32 i = 0; i < counts[cls] && !failed; ++i, ++record) {
          // Steps over the record on a copy of the reader; its position and state are then carried
          // back by hand.
          TQ7MapBytes probe = in;
          if (!SkipRecord(probe, m_pDB->GetMBV(), m_pDB->GetRouteHuffman(), 0)) {
            if (probe.ok) {
              TQ7_LOG(TQ7_LOG_ERROR, "ProcessDetailedLevelFake: Points reading for street!");
              TQ7_LOG(TQ7_LOG_ERROR, "ProcessUpperLevelFake failed!");
            }
            in.ok = probe.ok;
            failed = true;
          }
          in.pos = probe.pos;
        }
      }
    } else {
      m_loaded[cls] = 1;
      if (!GrowClass(cls, counts[cls])) return false;
      for (uint32 i = 0; i < counts[cls]; ++i, ++record) {
        CLink* link = &m_links[cls][i];
        if (!ParseDetailedRecord(in, link, data, master, record)) {
          failed = true;
          break;
        }
        ++m_count[cls];
      }
    }
    // A class that broke off gets no length, as a partial one would misplace every later skip.
    if (in.ok && !failed) m_sectionLength[cls] = int32(in.pos - start);
  }
  if (!in.ok) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CRoaTileData::LoadDetailedLevelStreets - invalid parsing ( pBufPos - pData )(%i) > "
            "(int32)uiDataSize(%i)",
            int32(size + 1), int32(size));
    return false;
  }
  m_failed = failed ? 1 : 0;
  return !failed;
}

// ---- Queries -------------------------------------------------------------------------------

void CRoaTileData::CullLinks(const CMapController& controller, int32 mode, int32 request, IStreetChainView* chainView) {
  // Modes other than 1 leave the link flags alone and only pass the mode to the chains, whose
  // layout is reset unless they were in mode 0.
  if (mode != 1) {
    if (m_pChains && m_pChains->GetMode() != 0) m_pChains->MarkAll(CStreetChain::kResetLayout);
    if (m_pChains) m_pChains->SetMode(mode);
    return;
  }
  CMapControllerChainView ownView(controller);
  IStreetChainView& view = chainView ? *chainView : ownView;
  for (uint32 cls = 0; cls < kClasses; ++cls) {
    for (uint32 i = 0; i < m_count[cls]; ++i) {
      CLink& l = m_links[cls][i];
      if (request == kCullTest) {
        l.TestVisibility(controller);
      } else if (request == kCullHide || request == kCullHideAll) {
        // Has to be tested before the visible flag is cleared: it records that a link disappeared
        // while its names were labelled. Showing the link again removes the mark.
        if ((l.m_flags & kLF_Visible) && (l.m_flags & kLF_NamesLabelled)) l.m_extFlags |= kLX_HiddenAfterLabel;
        l.m_flags &= uint8(~kLF_Visible);
      } else {
        l.m_flags |= kLF_Visible;
        l.m_extFlags &= uint16(~kLX_HiddenAfterLabel);
      }
    }
    // Runs once the links of the class have their new flags. The last argument tells whether the
    // tile holds the only reference, with no labeller sharing the chains.
    if (m_pChains) m_pChains->UpdateVisibility(view, int32(cls), m_pChains->GetRefCount() == 1);
  }
  if (m_pChains) m_pChains->SetMode(mode);
}

// Compares every parsed link. On equal distances the first one found wins; without links the
// result is null, the distance 0x7fffffff, and clsOut is left untouched.
CLink* CRoaTileData::FindNearestLink(const vec2i& p, int32* distance, uint32* clsOut) const {
  CLink* best = nullptr;
  int32 bestDistance = 0x7fffffff;
  for (uint32 cls = 0; cls < kClasses; ++cls)
    for (uint32 i = 0; i < m_count[cls]; ++i) {
      vec2i foot;
      int32 segment = 0;
      int32 d = m_links[cls][i].NearestPoint(p, false, foot, segment);
      if (d < bestDistance) {
        bestDistance = d;
        best = &m_links[cls][i];
        if (clsOut) *clsOut = cls;
      }
    }
  if (distance) *distance = bestDistance;
  return best;
}

// Visits only links counted in m_count, so unfilled slots of a class that broke off are left out.
void CRoaTileData::ForgetNames() {
  for (uint32 cls = 0; cls < kClasses; ++cls)
    for (uint32 i = 0; i < m_count[cls]; ++i) m_links[cls][i].ForgetNames();
}
