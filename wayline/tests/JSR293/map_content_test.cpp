// What a map service finds at a place on the service host with the written
// Andorra map (installed under the country of the world map around the
// principality): beside a street, the street the routing engine matches;
// far from every map and country, nothing. And the view operations that
// place an area into a screen rectangle, pinch and keep the last position.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "support/sized_gl_context.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

class MapContentTest : public RoutingServiceHost {
 protected:
  void SetUp() override {
    RoutingServiceHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    MakeResourceFiles();
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
  }
  void TearDown() override {
    if (service) service->Release();
    RoutingServiceHost::TearDown();
  }
  // Attached over Andorra la Vella (the map under it selected).
  void AttachOverTheTown() {
    ASSERT_EQ(0, service->AttachRenderingArea(&context, 0));
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1500), nullptr, nullptr, -1, vec2i(240, 400), 0,
                         nullptr);
    ASSERT_EQ(kMapId, service->GetMapId());
  }
  // A named street's longest piece within 600 map units of the point, and
  // a point 4 map units (about 4 m) to its left at its middle.
  bool StreetBeside(const vec2i& centre, std::u16string& name, vec2i& beside) {
    const osmmap::OsmMap written(Network(), MapOptions());
    double best = 0;
    for (const osmmap::Record& r : written.records) {
      if (r.name.empty()) continue;
      for (size_t i = 0; i + 1 < r.points.size(); ++i) {
        const double ax = r.points[i].first, ay = r.points[i].second;
        const double bx = r.points[i + 1].first, by = r.points[i + 1].second;
        const double mx = (ax + bx) / 2, my = (ay + by) / 2, length = std::hypot(bx - ax, by - ay);
        if (std::hypot(mx - centre.x, my - centre.y) > 600 || length <= best) continue;
        best = length;
        // (the written string begins with the name's class digit)
        name = r.name[0] >= u'0' && r.name[0] <= u'9' ? r.name.substr(1) : r.name;
        beside = vec2i(int32(std::lround(mx - (by - ay) / length * 4)), int32(std::lround(my + (bx - ax) / length * 4)));
      }
    }
    return best > 40;
  }
  vec2i OnScreen(double latitude, double longitude) {
    if (CMapController* mc = engine->GetMapController()) mc->UpdateView(false);
    vec2i out(-1, -1);
    EXPECT_EQ(0, service->WorldToScreen(out, tq7ApiImpl::TCoordinates(latitude, longitude)));
    return out;
  }

  wayline_test::SizedGLContext context{480, 800};
  CMapService* service = nullptr;
};

TEST_F(MapContentTest, BesideAStreetLiesThatStreetAndFarFromEveryMapAndCountryNothing) {
  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  EXPECT_EQ(-1, service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(42.5063, 1.5218))) << "no area";
  EXPECT_EQ(nullptr, found);
  ASSERT_NO_FATAL_FAILURE(AttachOverTheTown());

  std::u16string street;
  vec2i beside;
  ASSERT_TRUE(StreetBeside(vec2i(152180, 4250630), street, beside));
  ASSERT_EQ(0, service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(beside.y / 100000.0, beside.x / 100000.0)));
  ASSERT_NE(nullptr, found);
  ASSERT_EQ(1, found->GetCount());
  const tq7Api::ILandmark* landmark = found->GetAt(0);
  ASSERT_NE(nullptr, landmark);
  const std::u16string name(landmark->GetName().GetBuffer(), landmark->GetName().GetLength());
  EXPECT_EQ(0u, name.find(street))
      << std::string(street.begin(), street.end()) << " / " << std::string(name.begin(), name.end());
  // On the street itself, a few metres from the point asked about.
  const tq7Api::ICoordinates& at = landmark->GetQualifiedCoordinates().GetCoordinates();
  EXPECT_NEAR(beside.y / 100000.0, at.GetLatitude(), 0.0003);
  EXPECT_NEAR(beside.x / 100000.0, at.GetLongitude(), 0.0003);
  delete found;
  found = nullptr;

  // The Gulf of Guinea: no map, no country; the empty list is the caller's.
  EXPECT_EQ(0, service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(0.5, 0.5)));
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(0, found->GetCount());
  delete found;
  found = nullptr;
  // Outside the world: refused before any list is made.
  EXPECT_EQ(-1, service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(95.0, 0.5)));
  EXPECT_EQ(nullptr, found);
  EXPECT_FALSE(service->HitTestFollowCar(vec2i(240, 400))) << "no following car";
  service->DetachRenderingArea();
}

// The map written with the extract's settlements and points of interest
// too: the string tiles hold the settlements' nodes.
class MapPointsContentTest : public MapContentTest {
 protected:
  const osmroads::Network& Network() override { return AndorraWithPlaces(); }
};

std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(char16_t(v));
    i += size_t(n);
  }
  return out;
}

// Where the map's roads do not reach (a detailed tile without streets), a
// place is named after the map's nearest settlement around it.
TEST_F(MapPointsContentTest, AwayFromTheRoadsLiesTheMapsNearestSettlement) {
  ASSERT_NO_FATAL_FAILURE(AttachOverTheTown());
  const osmmap::OsmMap written(Network(), MapOptions());
  std::vector<const osmmap::PlaceNode*> settlements;
  for (const auto& tile : written.placeNodes)
    for (const osmmap::PlaceNode& n : tile.second) settlements.push_back(&n);
  ASSERT_GT(settlements.size(), 10u);
  const std::set<uint32_t> withStreets(written.detailedTiles.begin(), written.detailedTiles.end());
  // A place on a road-less tile whose nearest settlement lies well within
  // a string tile's side and clearly nearer than the next one.
  const recti& rect = *map->GetMapRect();
  vec2i place(-1, -1);
  const osmmap::PlaceNode* nearest = nullptr;
  for (int32 y = rect.top + 800; y < rect.bottom && !nearest; y += 1600)
    for (int32 x = rect.left + 800; x < rect.right && !nearest; x += 1600) {
      if (withStreets.count(map->GetTileId(vec2i(x, y), map->GetDepth()))) continue;
      double first = 1e18, second = 1e18;
      const osmmap::PlaceNode* best = nullptr;
      for (const osmmap::PlaceNode* n : settlements) {
        const double d = std::hypot(double(n->pos.first - x), double(n->pos.second - y));
        if (d < first) {
          second = first;
          first = d;
          best = n;
        } else if (d < second) {
          second = d;
        }
      }
      if (first < 3000 && second - first > 300) {
        nearest = best;
        place = vec2i(x, y);
      }
    }
  ASSERT_NE(nullptr, nearest) << "no road-less tile near a settlement";

  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  ASSERT_EQ(0, service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(place.y / 100000.0, place.x / 100000.0)));
  ASSERT_NE(nullptr, found);
  ASSERT_EQ(1, found->GetCount());
  const tq7Api::ILandmark* landmark = found->GetAt(0);
  const std::u16string name(landmark->GetName().GetBuffer(), landmark->GetName().GetLength());
  EXPECT_EQ(FromUtf8(Network().places[nearest->place].name), name) << place.x << "," << place.y;
  // at the settlement's node on the finest grid the map gives it (the tiles
  // below the string tiles)
  std::pair<int32_t, int32_t> pos = nearest->pos;
  for (const auto& tile : written.middleNodes)
    for (const osmmap::PlaceNode& n : tile.second)
      if (n.place == nearest->place) pos = n.pos;
  const tq7Api::ICoordinates& at = landmark->GetQualifiedCoordinates().GetCoordinates();
  EXPECT_NEAR(pos.second / 100000.0, at.GetLatitude(), 1e-6);
  EXPECT_NEAR(pos.first / 100000.0, at.GetLongitude(), 1e-6);
  delete found;
  service->DetachRenderingArea();
}

std::u16string Field(const CJSRLandmark& l, uint32 f) {
  const tq7Api::IString& text = l.GetAddressInfo().GetField(f);
  return std::u16string(text.GetBuffer(), text.GetLength());
}

TEST_F(MapContentTest, ALandmarkWithoutPlaceOrCityTakesTheStreetTheMapFindsWhereItLies) {
  ASSERT_NO_FATAL_FAILURE(AttachOverTheTown());
  std::u16string street;
  vec2i beside;
  ASSERT_TRUE(StreetBeside(vec2i(152180, 4250630), street, beside));
  // (a place without name or address is the short description's fallback)
  const std::u16string noWords(scene().GetUIString(209));
  ASSERT_FALSE(noWords.empty());
  auto at = [&](CJSRLandmark& l) { l.SetPosition(beside.y / 100000.0, beside.x / 100000.0); };

  // Without the look-up a bare place has no words of its own.
  CJSRLandmark bare;
  at(bare);
  tq7PWString name;
  GetLandmarkDisplayName(bare, name, false);
  EXPECT_EQ(noWords, std::u16string(name.GetString()));
  EXPECT_TRUE(Field(bare, 5).empty());

  // With it the street there becomes the landmark's, and its name.
  GetLandmarkDisplayName(bare, name, true);
  const std::u16string completed(name.GetString());
  EXPECT_EQ(0u, completed.find(street)) << std::string(completed.begin(), completed.end());
  EXPECT_EQ(0u, Field(bare, 5).find(street));

  // A landmark that names its street and city keeps them: nothing is asked.
  CJSRLandmark own;
  at(own);
  own.Address().Field(5).Assign(u"Carrer Major");
  own.Address().Field(8).Assign(u"Encamp");
  GetLandmarkDisplayName(own, name, true);
  EXPECT_EQ(u"Carrer Major", Field(own, 5));
  EXPECT_EQ(0u, std::u16string(name.GetString()).find(u"Carrer Major"));
  // Only empty fields are filled: a named street stays, the city is added.
  CJSRLandmark street5;
  at(street5);
  street5.Address().Field(5).Assign(u"Carrer Major");
  GetLandmarkDisplayName(street5, name, true);
  EXPECT_EQ(u"Carrer Major", Field(street5, 5));

  // Far from every map and country nothing is found and nothing changes.
  CJSRLandmark sea;
  sea.SetPosition(0.5, 0.5);
  GetLandmarkDisplayName(sea, name, true);
  EXPECT_EQ(noWords, std::u16string(name.GetString()));
  service->DetachRenderingArea();
}

TEST_F(MapContentTest, AnAreaIsFittedIntoAScreenRectangleOrCentredInItAtALevel) {
  ASSERT_NO_FATAL_FAILURE(AttachOverTheTown());
  // The old town's few streets, into the lower left quarter of the area.
  const tq7ApiImpl::TRectangleGeographicArea area(42.5080, 1.5190, 42.5050, 1.5240);
  const tq7Api::TScreenRect rect{20, 420, 200, 300};
  service->ShowAreaInRect(area, -1, rect, 0, nullptr);
  for (const auto& corner : {std::make_pair(42.5080, 1.5190), std::make_pair(42.5050, 1.5240)}) {
    const vec2i p = OnScreen(corner.first, corner.second);
    EXPECT_GE(p.x, rect.x - 2);
    EXPECT_LE(p.x, rect.x + rect.width + 2);
    EXPECT_GE(p.y, rect.y - 2);
    EXPECT_LE(p.y, rect.y + rect.height + 2);
  }
  // At a level the area's centre stands under the rectangle's centre.
  service->ShowAreaInRect(area, 80, rect, 0, nullptr);
  const vec2i centre = OnScreen(42.5065, 1.5215);
  EXPECT_NEAR(rect.x + rect.width / 2, centre.x, 2);
  EXPECT_NEAR(rect.y + rect.height / 2, centre.y, 2);
  EXPECT_EQ(80, service->GetZoomLevel());

  // Two fingers moving apart bring the map nearer.
  CMapController* mc = engine->GetMapController();
  ASSERT_NE(nullptr, mc);
  const float before = mc->GetAltitude();
  service->Pinch(vec2i(200, 400), vec2i(280, 400), vec2i(150, 400), vec2i(330, 400), true);
  mc->UpdateView(false);
  EXPECT_LT(mc->GetAltitude(), before);

  // The last position the command server broadcast: longitude first.
  service->SetLastPosition(vec2d(1.5218, 42.5063));
  EXPECT_DOUBLE_EQ(42.5063, service->GetLastPosition().GetLatitude());
  EXPECT_DOUBLE_EQ(1.5218, service->GetLastPosition().GetLongitude());
  EXPECT_DOUBLE_EQ(0.0, service->GetLastPosition().GetAltitude());
  EXPECT_EQ(&scene().GetTransferStatistics(), service->GetDataTransferStatistics());
  service->DetachRenderingArea();
}

}  // namespace
}  // namespace jsr_test
