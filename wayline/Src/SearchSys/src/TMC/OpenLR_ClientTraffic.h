// The traffic code's client of a map's road network: link shapes, name
// indexes and flags of links the map tiles do not hold, and the upper-level
// (UF) links that carry a list of detailed links. It keeps a reader of its
// own over the map; queries overwrite its work record and shape array.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/LinkRecords.h"

class C3DFile;
class CRoutingUFUtil;
class IReader;
class IUIString;

// Keys of UF links: low word (low 32 bits of the UF link id) << 1 |
// (direction XOR 1), high word the high 32 bits of the id.
typedef tq7std::vector<uint64> TUFLinkList;

// One link of a list: link key = link id << 1 | direction bit.
struct TTrafficLinkRef {
  uint32 key;
  uint32 tile;
};

class IOpenLR_ClientTraffic {
 public:
  virtual void Release() = 0;
  virtual bool GetLinkNameIndex(uint32 tileId, uint32 linkId, uint32& value, int32& nameIndex) = 0;
  // The link's shape in map units (y northwards); null when the link cannot
  // be decoded or has more points than the client has room for.
  virtual const vec2i* GetLinkShape(uint32 tileId, uint32 linkId, int32& count) = 0;
  // The link record's side flag; true when the link cannot be decoded.
  virtual bool GetLinkFlag(uint32 tileId, uint32 linkId) = 0;
  virtual void CollectUFLinks(const TTrafficLinkRef* links, uint32 count, TUFLinkList& out) = 0;

 protected:
  virtual ~IOpenLR_ClientTraffic() {}
};

class COpenLR_ClientTraffic : public IOpenLR_ClientTraffic, public tq7Alloc {
 public:
  // Budgets of CollectUFLinks (from its start, microseconds).
  static constexpr uint64 kCollectBudgetUs = 1999999, kExtendBudgetUs = 2999999;

  // A client over the map of reader; null when it cannot be made.
  static COpenLR_ClientTraffic* Create(IReader* reader, IUIString* strings);

  void Release() override;
  bool GetLinkNameIndex(uint32 tileId, uint32 linkId, uint32& value, int32& nameIndex) override;
  const vec2i* GetLinkShape(uint32 tileId, uint32 linkId, int32& count) override;
  bool GetLinkFlag(uint32 tileId, uint32 linkId) override;
  void CollectUFLinks(const TTrafficLinkRef* links, uint32 count, TUFLinkList& out) override;

  C3DFile* GetReader() const { return m_pReader; }
  uint32 GetShapeCapacity() const { return m_shapeCapacity; }

 private:
  COpenLR_ClientTraffic() = default;
  ~COpenLR_ClientTraffic() override;
  bool Init(IReader* reader, IUIString* strings);
  // Follows the road from link (class group g, travel sense) until a UF
  // link; appends its key.
  void ExtendToUFLink(CRoutingUFUtil& uf, const TLinkRoutingData& link, int32 group, bool forward, uint64 start,
                      TUFLinkList& out);
  bool AppendUFKey(CRoutingUFUtil& uf, const TLinkRoutingData& link, bool forward, uint64 ufLink,
                   TUFLinkList& out, bool& onNetwork);

  C3DFile* m_pReader = nullptr;
  TLinkAllData m_link;
  vec2i* m_pShape = nullptr;
  uint32 m_shapeCapacity = 0;
  uint32 m_mapId = 0;
};
