// A road network too large to hold as a double: street grids whose routing
// records are made when read. The network is a double of one seed link (its
// tile, attributes and map frame); the grids' links live in the seed's tile
// under link words from kFirstWord on. `grids` square grids of n x n nodes,
// `spacing` metres apart, side by side and never joined; every link two-way
// at `kmh`.
#pragma once
#include <memory>

#include "support/roadnet/RoadNetworkDouble.h"

namespace roadnet_test {

class GeneratedGrids : public RoadNetworkDouble {
 public:
  enum : uint32 { kFirstWord = 1024 };

  GeneratedGrids(int32 grids, int32 n, double spacing, uint8 kmh)
      : RoadNetworkDouble(SeedPlan(spacing, kmh), BuildOptions()), m_grids(grids), m_n(n), m_spacing(spacing) {
    m_seed = RouteRecord(0);
    m_seed.arrConnected.clear();
    m_seed.nConnectedAtStart = m_seed.nConnectedAtEnd = 0;
    // Local units per metre, from the seed link (spacing metres along x).
    m_unitsPerMetre = double(m_seed.ptLastNode.x - m_seed.ptFirstNode.x) / spacing;
  }

  // Links per grid: n - 1 across per row, then n - 1 down per column.
  int32 LinksPerGrid() const { return 2 * m_n * (m_n - 1); }
  int32 GeneratedLinks() const { return m_grids * LinksPerGrid(); }
  uint32 Tile() const { return m_seed.nTileId; }
  uint32 Word(int32 link) const { return kFirstWord + uint32(link); }
  // The record of generated link `link` (as ReadLinkRouteData gives it).
  TLinkRoutingData Generated(int32 link) const {
    TLinkRoutingData r = m_seed;
    int32 a = 0, b = 0;
    Ends(link, a, b);
    r.dwLinkOffset = r.dwRequestedWord = Word(link);
    r.ptFirstNode = Position(a);
    r.ptLastNode = Position(b);
    r.nLength = int32(m_spacing);
    for (int32 node : {a, b}) {
      uint8 count = 0;
      for (int32 other : LinksAt(node)) {
        if (other == link) continue;
        TConnectedLink c;
        c.nLinkId = int64(uint64(m_seed.nTileId) << 32 | Word(other));
        r.arrConnected.push_back(c);
        ++count;
      }
      (node == a ? r.nConnectedAtStart : r.nConnectedAtEnd) = count;
    }
    return r;
  }

  bool ReadLinkRouteData(TLinkRoutingData* out, int64 linkId, void* reserved) override {
    const uint32 tile = uint32(uint64(linkId) >> 32), word = uint32(linkId) & 0x7FFFFFFFu;
    if (!out || tile != m_seed.nTileId || word < kFirstWord || word - kFirstWord >= uint32(GeneratedLinks()))
      return RoadNetworkDouble::ReadLinkRouteData(out, linkId, reserved);
    *out = Generated(int32(word - kFirstWord));
    return true;
  }

 private:
  static TownPlan SeedPlan(double spacing, uint8 kmh) {
    TownPlan plan;
    plan.tileWidth = 1 << 20;
    plan.AddNode(0, 0);
    plan.AddNode(spacing, 0);
    TownLink& l = plan.AddLink(0, 1);
    l.speedAlong = l.speedAgainst = kmh;
    return plan;
  }
  // Nodes: grid g, row y, column x -> (g * n + y) * n + x.
  void Ends(int32 link, int32& a, int32& b) const {
    const int32 g = link / LinksPerGrid(), k = link % LinksPerGrid(), across = m_n * (m_n - 1);
    const int32 base = g * m_n * m_n;
    if (k < across) {
      const int32 y = k / (m_n - 1), x = k % (m_n - 1);
      a = base + y * m_n + x;
      b = a + 1;
    } else {
      const int32 x = (k - across) / (m_n - 1), y = (k - across) % (m_n - 1);
      a = base + y * m_n + x;
      b = a + m_n;
    }
  }
  std::vector<int32> LinksAt(int32 node) const {
    const int32 g = node / (m_n * m_n), y = node % (m_n * m_n) / m_n, x = node % m_n;
    const int32 base = g * LinksPerGrid(), across = m_n * (m_n - 1);
    std::vector<int32> out;
    if (x > 0) out.push_back(base + y * (m_n - 1) + x - 1);
    if (x + 1 < m_n) out.push_back(base + y * (m_n - 1) + x);
    if (y > 0) out.push_back(base + across + x * (m_n - 1) + y - 1);
    if (y + 1 < m_n) out.push_back(base + across + x * (m_n - 1) + y);
    return out;
  }
  vec2i Position(int32 node) const {
    const int32 g = node / (m_n * m_n), y = node % (m_n * m_n) / m_n, x = node % m_n;
    const double east = (g * (m_n + 10) + x) * m_spacing, north = y * m_spacing;
    return vec2i(m_seed.ptFirstNode.x + int32(east * m_unitsPerMetre),
                 m_seed.ptFirstNode.y + int32(north * m_unitsPerMetre));
  }

  int32 m_grids, m_n;
  double m_spacing;
  double m_unitsPerMetre = 1;
  TLinkRoutingData m_seed;
};

}  // namespace roadnet_test
