// The upper-level (UF) network as the Trellis search and its path
// generation see it: how a link relates to the UF link above it, whether a
// UF link may be used, and its components in driving order. The cache keeps
// the decompositions of one leg so that the routes of the leg decompose each
// UF link once.
#pragma once
#include "Platform/stl/shash_map.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/LinkRecords.h"

class IRoadNetworkReader;

// A directed link: bit 31 of the link word set when driven in the digitised
// direction.
struct SEdgeDirID {
  uint32 nTileId = 0;
  uint32 nLink = 0;
  SEdgeDirID() {}
  SEdgeDirID(uint32 tile, uint32 link) : nTileId(tile), nLink(link) {}
  // The cache key: the tile id in the low 32 bits.
  uint64 Key() const { return uint64(nLink) << 32 | nTileId; }
  bool operator==(const SEdgeDirID& o) const { return nTileId == o.nTileId && nLink == o.nLink; }
};

class CRoutingUFUtil {
 public:
  CRoutingUFUtil() {}
  virtual ~CRoutingUFUtil();
  CRoutingUFUtil(const CRoutingUFUtil&) = delete;
  CRoutingUFUtil& operator=(const CRoutingUFUtil&) = delete;

  bool SetInfo(IRoadNetworkReader* reader);
  // How `link`, entered along its digitised direction or not, continues
  // onto the UF link `ufLink` {tile id << 32 | offset}: whether the UF link
  // is then driven along its stored order, and whether the vehicle leaving
  // `link` reaches the UF link's next component.
  bool GetLinkUFRelationship(const TLinkRoutingData& link, bool enteredAlong, uint64 ufLink, bool& entersAlong,
                             bool& connected);
  // The same for a link of a lower UF level, from its relation bits.
  bool GetUfLinkUFRelationship(const TLinkRoutingData& link, bool enteredAlong, bool& entersAlong, bool& connected);
  // False for a UF link marked invalid or one whose components lie in a
  // tile that is not available; a link not marked as UF link passes.
  bool VerifyUFLink(const TLinkRoutingData& link, bool log);
  bool VerifyUFLink() { return VerifyUFLink(m_UFLink, false); }
  uint8 GetUFRoadClass() const { return m_UFLink.uiLayer; }
  // The components of `ufLink` in driving order, each connected to the one
  // before (the first to `previous`, unless that is {0, 0}); null when the
  // link cannot be decomposed.
  const tq7std::vector<SEdgeDirID>* GetUFComponents(const SEdgeDirID& previous, const SEdgeDirID& ufLink);
  bool AppendComponent(const SEdgeDirID& previous, uint32 index);

  const TLinkRoutingData& GetUFLinkRecord() const { return m_UFLink; }
  uint32 GetComponentCount() const { return m_nComponents; }

 protected:
  // Reads the components of the own record's link; 0xFFFFFFFF on an error.
  uint32 ReadComponents(uint64 ufLink);

  IRoadNetworkReader* m_pReader = nullptr;
  TLinkRoutingData m_UFLink;
  uint32 m_nComponents = 0;
  int64* m_pComponents = nullptr;
  uint32 m_nCapacity = 0;
  TLinkRoutingData m_Component;
  tq7std::vector<SEdgeDirID> m_arrOut;
};

class CRoutingUFCache : public CRoutingUFUtil {
 public:
  struct TUFData {
    uint32 nOffset = 0;
    uint32 nCount = 0;
  };
  struct TRange {
    const SEdgeDirID* begin = nullptr;
    const SEdgeDirID* end = nullptr;
    uint32 size() const { return uint32(end - begin); }
  };

  explicit CRoutingUFCache(IRoadNetworkReader* reader);
  ~CRoutingUFCache() override {}

  // Sizes the cache for a path of n edges.
  bool Prepare(uint32 n);
  bool IsPrepared() const { return m_arrStore.size() > 0 || m_bPrepared; }
  // The components of `ufLink` (cached after the first request); null when
  // it cannot be decomposed.
  const TRange* GetComponents(const SEdgeDirID& previous, const SEdgeDirID& ufLink);

  uint32 GetHits() const { return m_nHits; }
  uint32 GetMisses() const { return m_nMisses; }
  uint32 GetHitPercent() const { return m_nHits ? m_nHits * 100 / (m_nHits + m_nMisses) : 0; }
  uint32 GetMemory() const;
  uint32 GetMapCapacity() const { return m_Map.slot_count(); }

 private:
  tq7std::vector<SEdgeDirID> m_arrStore;
  TRange m_Range;
  tq7std_ex::shash_map<unsigned long long, TUFData, tq7std_ex::_cache_hfnct<unsigned long long>> m_Map;
  uint32 m_nMisses = 0;
  uint32 m_nHits = 0;
  bool m_bPrepared = false;
};
