// A world-wide map around the Pyrenees for the tests' world data, written
// by the world map writer.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "support/wwm_writer.h"

namespace wwm_test {

// A world map around the Pyrenees for the scene's world data, the same at
// its three levels: the lands of Spain, France and the lands north of them
// as convex pieces north and west of a coarse Mediterranean coast, the
// waters of the Mediterranean and the Atlantic round them (together they
// cover 20 W to 20 E, 30 N to 55 N, with no overlap), and the border along
// the Pyrenees, in degrees. No piece crosses a square's side at any level
// (the pieces are split at 0 degrees and at 45 N).
struct WorldAroundAndorra {
  typedef std::vector<std::pair<double, double>> Ring;
  typedef std::vector<uint8_t> Bytes;
  // The land pieces: each convex, in order round its outline.
  static std::vector<Ring> Lands() {
    // the coast from the south-west to the east, the land north-west of it
    const Ring coast = {{-2.0, 36.7}, {-0.5, 38.5}, {0.0, 40.0},  {0.9, 40.7}, {2.2, 41.4},
                        {3.3, 42.4},  {3.4, 43.3},  {4.6, 43.45}, {7.5, 43.8}, {12.0, 44.0}};
    std::vector<Ring> lands;
    for (size_t i = 0; i + 1 < coast.size(); ++i)
      lands.push_back({coast[i], coast[i + 1], {coast[i + 1].first, 45.0}, {coast[i].first, 45.0}});
    // the inland west of the coast's first point
    lands.push_back({{-9.5, 36.7}, {-2.0, 36.7}, {-2.0, 45.0}, {-9.5, 45.0}});
    // north of 45 N (split at 0 degrees), and east of the coast's end
    lands.push_back({{-1.5, 45.0}, {0.0, 45.0}, {0.0, 55.0}, {-1.5, 55.0}});
    lands.push_back({{0.0, 45.0}, {20.0, 45.0}, {20.0, 55.0}, {0.0, 55.0}});
    lands.push_back({{12.0, 44.0}, {20.0, 44.0}, {20.0, 45.0}, {12.0, 45.0}});
    return lands;
  }
  // The water pieces: the sea south-east of the coast down to 30 N, the
  // sea east of its end, and the Atlantic west of the lands.
  static std::vector<Ring> Waters() {
    const std::vector<Ring> lands = Lands();
    std::vector<Ring> waters;
    for (size_t i = 0; i < 9; ++i) {  // under each coast piece
      const auto a = lands[i][0], b = lands[i][1];
      waters.push_back({a, {a.first, 30.0}, {b.first, 30.0}, b});
    }
    waters.push_back({{-9.5, 30.0}, {-2.0, 30.0}, {-2.0, 36.7}, {-9.5, 36.7}});
    waters.push_back({{12.0, 30.0}, {20.0, 30.0}, {20.0, 44.0}, {12.0, 44.0}});
    waters.push_back({{-20.0, 30.0}, {-9.5, 30.0}, {-9.5, 45.0}, {-20.0, 45.0}});
    waters.push_back({{-20.0, 45.0}, {-1.5, 45.0}, {-1.5, 55.0}, {-20.0, 55.0}});
    return waters;
  }
  // The border between Spain and France (Andorra's valleys south of it).
  static Ring Border() {
    return {{-1.78, 43.37}, {-0.7, 42.9}, {0.7, 42.85}, {1.45, 42.65}, {1.72, 42.62}, {2.5, 42.42}, {3.17, 42.43}};
  }
  static int32_t Units(double degrees) { return int32_t(std::lround(degrees * 100000)); }
  // The lands are of country 0 but the piece round Andorra (0.9 E to 2.2 E),
  // which is of country andorra. The file has no textures: with oneColour
  // it asks for its lands to be drawn in one colour at every altitude.
  static Bytes Build(uint8_t andorra = 0, bool oneColour = true) {
    Writer w;
    // the squares of each level (their corners in map units) the pieces
    // fall in: 45 degrees at level 0, 180 at level 1, the world at level 2
    const int64_t sides[3] = {4500000, 18000000, 36000000};
    const uint32_t columns[3] = {8, 2, 1};
    for (int level = 0; level < 3; ++level) {
      const int64_t side = sides[level];
      auto square = [&](int32_t x, int32_t y) {
        return uint32_t((int64_t(y) + 9000000) / side) * columns[level] + uint32_t((int64_t(x) + 18000000) / side);
      };
      auto corner = [&](uint32_t sq, int64_t& x0, int64_t& y0) {
        x0 = -18000000 + int64_t(sq % columns[level]) * side;
        y0 = -9000000 + int64_t(sq / columns[level]) * side;
      };
      std::map<uint32_t, Bytes> lands, waters, borders;
      // a piece lies in the square of its first corner, on its west side
      // (lands carry their class byte, waters none)
      auto put = [&](const Ring& ring, int cls, std::map<uint32_t, Bytes>& layer) {
        const uint32_t sq = square(Units(ring[0].first) + 1, Units(ring[0].second));
        int64_t x0, y0;
        corner(sq, x0, y0);
        Area a;
        a.cls = cls;
        for (const auto& p : ring)
          a.stored.push_back({int32_t(Units(p.first) - x0), int32_t(Units(p.second) - y0)});
        a.count = uint32_t(a.stored.size() + 1);
        const Bytes r = AreaRecord(a);
        layer[sq].insert(layer[sq].end(), r.begin(), r.end());
      };
      for (const Ring& ring : Lands()) put(ring, ring[0].first == 0.9 ? andorra : 0, lands);
      for (const Ring& ring : Waters()) put(ring, -1, waters);
      // the border cut where it crosses 0 degrees at level 0
      std::vector<std::vector<Point>> pieces(1);
      std::vector<uint32_t> squares(1, square(Units(Border()[0].first), Units(Border()[0].second)));
      for (const auto& p : Border()) {
        const uint32_t sq = square(Units(p.first), Units(p.second));
        if (sq != squares.back()) {
          // both pieces end on the squares' common side (x of the new
          // square's west side: the line runs east)
          int64_t x0, y0;
          corner(sq, x0, y0);
          const Point a = pieces.back().back(), b = {Units(p.first), Units(p.second)};
          const int32_t y = int32_t(a.y + (b.y - a.y) * double(x0 - a.x) / double(b.x - a.x));
          pieces.back().push_back({int32_t(x0), y});
          pieces.emplace_back();
          pieces.back().push_back({int32_t(x0), y});
          squares.push_back(sq);
        }
        pieces.back().push_back({Units(p.first), Units(p.second)});
      }
      for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].size() < 2) continue;
        int64_t x0, y0;
        corner(squares[k], x0, y0);
        for (auto& p : pieces[k]) p = {int32_t(p.x - x0), int32_t(p.y - y0)};
        const Bytes r = ::wwm_test::Border(pieces[k]);
        borders[squares[k]].insert(borders[squares[k]].end(), r.begin(), r.end());
      }
      w.blocks[Writer::kLands][level] = lands;
      w.blocks[Writer::kWaters][level] = waters;
      w.blocks[Writer::kBorders][level] = borders;
    }
    if (oneColour) w.words[173] |= 2;
    return w.Build();
  }
};

}  // namespace wwm_test
