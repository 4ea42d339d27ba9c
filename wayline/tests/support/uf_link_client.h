// The map's traffic client of a network without an upper level, as one
// with it answers: the real client, with one upper-level key added to every
// collection.
#pragma once
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"

namespace wayline_test {

class ClientWithUFLink : public IOpenLR_ClientTraffic {
 public:
  ClientWithUFLink(IOpenLR_ClientTraffic* real, uint64 uf) : m_real(real), m_uf(uf) {}
  void Release() override {}
  bool GetLinkNameIndex(uint32 t, uint32 l, uint32& v, int32& n) override { return m_real->GetLinkNameIndex(t, l, v, n); }
  const vec2i* GetLinkShape(uint32 t, uint32 l, int32& n) override { return m_real->GetLinkShape(t, l, n); }
  bool GetLinkFlag(uint32 t, uint32 l) override { return m_real->GetLinkFlag(t, l); }
  void CollectUFLinks(const TTrafficLinkRef* links, uint32 count, TUFLinkList& out) override {
    m_real->CollectUFLinks(links, count, out);
    out.push_back(m_uf);
  }

 private:
  IOpenLR_ClientTraffic* m_real;
  uint64 m_uf;
};

}  // namespace wayline_test
