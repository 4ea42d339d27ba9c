// A view of the match candidates of the last position, without copying
// them: the engine embeds one, the smoother publishes the count and the
// table after each match.
#pragma once
#include "Platform/System.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

#include "SearchSys/inc/Navigation/MatchCandidate.h"

class IMatchInfo {
 public:
  class IItemMatch {
   public:
    virtual ~IItemMatch() {}
    // The match is not good.
    virtual bool IsFlagSet() const = 0;
    virtual int32 GetPathLinkIndex() const = 0;
    virtual int32 GetLinkId() const = 0;
    virtual int32 GetSegmentIndex() const = 0;
    virtual vec2i GetPointA() const = 0;
    virtual vec2i GetPointB() const = 0;
  };
  virtual ~IMatchInfo() {}
  virtual int32 GetCount() const = 0;
  virtual int32 GetSelectedIndex() const = 0;
  // The same embedded object for every index: read one candidate before
  // asking for the next.
  virtual IItemMatch* GetItem(int32 i) = 0;
};

// Engine is the guidance engine; it answers GetProgress() (whose candidate
// entries are TLinkMapMatchInfo) and GetSmoother() (whose selected
// candidate is GetSelectedCandidate()).
template <class Engine>
class CMatchInfo : public IMatchInfo {
 public:
  explicit CMatchInfo(Engine* engine) : m_pGpsAndNav(engine) {}
  ~CMatchInfo() override { Clear(); }
  void Publish(int32 count, TLinkMapMatchInfo* table) {
    m_nCount = count;
    m_pItems = table;
  }
  void Clear() { Publish(0, nullptr); }
  int32 GetCount() const override { return m_nCount; }
  int32 GetSelectedIndex() const override;
  IItemMatch* GetItem(int32 i) override {
    m_item.m_pLinkMapMatchInfo = m_pItems && i >= 0 && i < m_nCount ? &m_pItems[i] : nullptr;
    TQ7_ASSERT(NULL != m_item.m_pLinkMapMatchInfo);
    return &m_item;
  }

 private:
  class CItemMatch : public IItemMatch {
   public:
    bool IsFlagSet() const override { return Item() && (Item()->nFlags & 4) != 0; }
    int32 GetPathLinkIndex() const override { return Item() ? Item()->nPathLinkID : 0; }
    int32 GetLinkId() const override { return Item() ? Item()->nLinkID : -1; }
    int32 GetSegmentIndex() const override { return Item() ? Item()->nShapeSeg : 0; }
    vec2i GetPointA() const override { return Item() ? Item()->ptStart : vec2i(0, 0); }
    vec2i GetPointB() const override { return Item() ? Item()->ptEnd : vec2i(0, 0); }
    const TLinkMapMatchInfo* Item() const {
      TQ7_ASSERT(NULL != m_pLinkMapMatchInfo);
      return m_pLinkMapMatchInfo;
    }
    const TLinkMapMatchInfo* m_pLinkMapMatchInfo = nullptr;
  };

  Engine* m_pGpsAndNav;
  int32 m_nCount = 0;
  TLinkMapMatchInfo* m_pItems = nullptr;
  CItemMatch m_item;
};

template <class Engine>
int32 CMatchInfo<Engine>::GetSelectedIndex() const {
  TQ7_ASSERT(NULL != m_pGpsAndNav);
  return m_pGpsAndNav && m_pGpsAndNav->GetSmoother() ? m_pGpsAndNav->GetSmoother()->GetSelectedCandidate() : -1;
}
