// Taps on the engine's own map over Andorra la Vella: the engine started as
// the product starts it with the GL renderer, the map written from the OSM
// extract; the application's map service moves its cursor to a tapped
// point and reads what the scene's info tool picked there: the map's points
// of interest drawn as icons, the street at the map centre in the
// navigation view, nothing on empty land; a selected point gets its info
// bubble drawn into the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/MapRes/NodTileData.h"
#include "Frame/engine_gl_fixture.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "support/gps_fix.h"
#include "support/queried_marker_overlay.h"
#include "support/clock_calls.h"
#include "support/map_selection_recorder.h"

namespace engine_test {
namespace {

const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f;

std::u16string Text(const tq7Api::IString& s) {
  const char16_t* t = s.GetBuffer();
  return t ? std::u16string(t) : std::u16string();
}

class InfoToolFrameTest : public EngineGLTest {
 protected:
  // The engine started over the Andorra map, installed in the scene's
  // list of maps for its country's land on the world map, looking at the
  // town at street level.
  bool Start() {
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::WorldAroundAndorra::Build(osmmap::Options().country));
    if (!StartOverAndorra() || !InstallWrittenMap(kAndorra)) return false;
    LookAt(kCentreX, kCentreY, kStreetAltitude);
    return Frame() && Frame();
  }
  // The extract's named point of interest (not a place name) nearest the
  // town's centre; null when it has none.
  static const osmroads::Place* PointNearestTheCentre(const osmroads::Network& net) {
    const osmroads::Place* nearest = nullptr;
    for (const osmroads::Place& p : net.places)
      if (p.key != "place" && !p.name.empty() &&
          (!nearest || std::hypot(p.point.first - kCentreX, p.point.second - kCentreY) <
                           std::hypot(nearest->point.first - kCentreX, nearest->point.second - kCentreY)))
        nearest = &p;
    return nearest;
  }
  CSceneMgr& scene() const { return *engine->GetSceneMgr(); }
  const C3DCamera& camera() const { return engine->GetMapController()->GetCamera(); }
  bool OnScreen(const vec2i& mapPoint, vec2i& s) const {
    return camera().TransformToScreen(mapPoint, s) && s.x >= 20 && s.y >= 20 && s.x < kWidth - 20 && s.y < kHeight - 20;
  }
  // Moves the map's cursor to the screen point as the map service does for
  // a tap, and returns the landmarks the scene's info tool picked there.
  const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& TapAt(const vec2i& s) {
    scene().SetCursorPosition(s);
    EXPECT_TRUE(scene().CursorMove());
    return scene().GetInfoTool()->Landmarks();
  }
  // Starts the engine and taps the first drawn point of interest; chosen
  // receives the first picked landmark. Returns the drawn points.
  std::vector<std::pair<const osmroads::Place*, vec2i>> StartAndTapAPoint(CJSRLandmark& chosen) {
    std::vector<std::pair<const osmroads::Place*, vec2i>> pois;
    if (!Start()) return pois;
    pois = DrawnPois();
    if (pois.empty()) return pois;
    const auto& picked = TapAt(pois[0].second);
    if (picked.Count() < 1) return {};
    chosen.CopyFrom(*picked.At(0));
    return pois;
  }
  // The extract's point of interest at a map point (null: none).
  static const osmroads::Place* PlaceAt(const vec2i& p) {
    for (const osmroads::Place& place : AndorraNetwork().places)
      if (place.key != "place" && place.point.first == p.x && place.point.second == p.y) return &place;
    return nullptr;
  }
  // The points of interest whose icons the label pass drew in the frame,
  // with a name in the extract, at least 30 pixels apart from any other
  // point of interest on the screen.
  std::vector<std::pair<const osmroads::Place*, vec2i>> DrawnPois() const {
    std::vector<std::pair<const CNodData*, vec2i>> all;
    for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
      TLabelNode* n = l ? l->AsNode() : nullptr;
      vec2i s;
      if (!n || !n->m_pNode || l->m_nShown == 0 || (l->m_nLayer != kLayerLOGO && l->m_nLayer != kLayerIMLO)) continue;
      if (OnScreen(n->m_pNode->GetPosition(), s)) all.push_back({n->m_pNode, s});
    }
    std::vector<std::pair<const osmroads::Place*, vec2i>> out;
    for (const auto& a : all) {
      bool alone = true;
      for (const auto& b : all)
        alone = alone && (a.first == b.first || std::hypot(a.second.x - b.second.x, a.second.y - b.second.y) >= 30);
      const osmroads::Place* place = PlaceAt(a.first->GetPosition());
      if (alone && place && !place->name.empty()) out.push_back({place, a.second});
    }
    return out;
  }
  // A screen point whose ground lies at least the given map units from
  // every street and point of interest of the extract.
  bool EmptyLand(vec2i& out, double clearance) const {
    for (int y = 40; y < kHeight - 40; y += 20)
      for (int x = 40; x < kWidth - 40; x += 20) {
        vec2i m;
        if (!camera().TransformToWorld(vec2(float(x), float(y)), m, 0.f)) continue;
        bool clear = true;
        for (const osmmap::Record& r : map->records)
          for (size_t i = 0; clear && i + 1 < r.points.size(); ++i) {
            const double ax = r.points[i].first, ay = r.points[i].second;
            const double dx = r.points[i + 1].first - ax, dy = r.points[i + 1].second - ay;
            const double len = dx * dx + dy * dy;
            double t = len > 0 ? ((m.x - ax) * dx + (m.y - ay) * dy) / len : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            clear = std::hypot(ax + t * dx - m.x, ay + t * dy - m.y) >= clearance;
          }
        for (const osmroads::Place& p : AndorraNetwork().places)
          clear = clear && std::hypot(p.point.first - m.x, p.point.second - m.y) >= clearance;
        if (clear) {
          out = vec2i(x, y);
          return true;
        }
      }
    return false;
  }
};

TEST_F(InfoToolFrameTest, ATapOnADrawnPointOfInterestPicksItAndATapOnEmptyLandPicksNothing) {
  ASSERT_TRUE(Start());
  const auto pois = DrawnPois();
  std::printf("%zu points of interest drawn apart from the others\n", pois.size());
  ASSERT_GE(pois.size(), 2u) << "the town's shops and restaurants are drawn at street level";
  // the view's map service hears of each pick that found or dropped something
  wayline_test::MapSelectionRecorder listener;
  CMapService* app = scene().GetCurrentMapService();
  ASSERT_NE(nullptr, app);
  tq7Api::IMapServiceListener* before = app->SetMapServiceListener(&listener);
  for (size_t k = 0; k < 2; ++k) {
    const auto& picked = TapAt(pois[k].second);
    ASSERT_GE(picked.Count(), 1) << pois[k].first->name;
    const CJSRLandmark& first = *picked.At(0);
    EXPECT_EQ(osmmap::Utf16(pois[k].first->name), Text(first.GetName()));
    EXPECT_EQ(CLandmarkStoreMgr::kMapPoiId, first.GetStoreId());
    EXPECT_EQ(pois[k].first->point.first, first.MapPosition().x);
    EXPECT_EQ(pois[k].first->point.second, first.MapPosition().y);
  }
  vec2i empty;
  ASSERT_TRUE(EmptyLand(empty, 300)) << "the view holds mountainside away from the streets";
  EXPECT_EQ(2, listener.changes);
  EXPECT_EQ(0, TapAt(empty).Count());
  EXPECT_EQ(0, scene().GetInfoTool()->Markers().Count());
  EXPECT_EQ(3, listener.changes) << "the point picked before was dropped";
  TapAt(empty);
  EXPECT_EQ(3, listener.changes) << "nothing before, nothing after";
  app->SetMapServiceListener(before);
}

// A picked point of interest tells its kind: the name of its category
// (and of its value, where it has one) describes it beside its own name.
TEST_F(InfoToolFrameTest, APickedPointOfInterestIsDescribedByItsCategory) {
  ASSERT_TRUE(Start());
  const auto pois = DrawnPois();
  ASSERT_GE(pois.size(), 2u) << "the town's shops and restaurants are drawn at street level";
  auto nodeAt = [this](const vec2i& p) -> const CNodData* {
    for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
      TLabelNode* n = l ? l->AsNode() : nullptr;
      if (n && n->m_pNode && n->m_pNode->GetPosition() == p) return n->m_pNode;
    }
    return nullptr;
  };
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(pois[k].first->name);
    const auto& picked = TapAt(pois[k].second);
    ASSERT_GE(picked.Count(), 1);
    const CJSRLandmark& first = *picked.At(0);
    const CNodData* node = nodeAt(first.MapPosition());
    ASSERT_NE(nullptr, node);
    ASSERT_LT(node->category, 81) << "a category with a name";
    const wchar* category = scene().GetUIString(197u + node->category);
    ASSERT_TRUE(category && *category);
    std::u16string kind(category);
    if (uint8(node->value - 1) < 52) kind += u" " + std::u16string(scene().GetUIString(73u + node->value));
    EXPECT_EQ(osmmap::Utf16(pois[k].first->name), Text(first.GetName()));
    EXPECT_EQ(kind, Text(first.GetDescription()));
  }
}

// An application's marker is drawn as its icon with its name beside it, in
// the dark text of the markers' names; a tap on the
// drawn name picks the marker even where the tap lies beyond the overlay's
// own pick reach around the marker's point and outside the icon: the label
// pass keeps the box it put the name in.
TEST_F(InfoToolFrameTest, AMarkersNameIsDrawnBesideItsIconAndATapOnItPicksTheMarker) {
  ASSERT_TRUE(Start());
  vec2i empty;
  ASSERT_TRUE(EmptyLand(empty, 300)) << "the view holds mountainside away from the streets";
  vec2i point;
  ASSERT_TRUE(camera().TransformToWorld(vec2(float(empty.x), float(empty.y)), point, 0.f));
  CMapService* service = scene().GetCurrentMapService();
  ASSERT_NE(nullptr, service);
  // (One marker: a square icon, solid magenta, with its pick reach, the
  // overlay's icon width, a few pixels.)
  wayline_test::QueriedMarkerOverlay overlay(0x4A2, 4);
  overlay.PlaceMarker(point);
  ASSERT_EQ(0, service->GetMarkerOverlays()->AddOverlay(&overlay));
  bool answered = false;
  for (int i = 0; i < 40 && !answered; ++i) {
    ASSERT_TRUE(Frame());
    answered = overlay.AnswerAll();
  }
  ASSERT_TRUE(answered) << "the shown tiles' markers asked for";
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "marker_with_name.png");
  // the icon's box as drawn in the frame
  int32 left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Pixel(x, y) == 0xFF00FFu)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right - left, 30) << "the marker's icon was drawn";
  ASSERT_GE(bottom - top, 30);
  // the name's box kept by the marker's label
  const TLabelText* record = nullptr;
  for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels())
    if (l && (l->m_nLayer == kLayerOVR0 || l->m_nLayer == kLayerOVR1))
      if (const TLabelText* t = dynamic_cast<const TLabelText*>(l)) record = t;
  ASSERT_NE(nullptr, record) << "the marker's label";
  const recti name(int32(record->m_rcText[0]), int32(record->m_rcText[1]), int32(record->m_rcText[2]),
                   int32(record->m_rcText[3]));
  ASSERT_GT(name.right - name.left, 20) << "the name was put beside the icon";
  ASSERT_GT(name.bottom - name.top, 6);
  const bool apart = name.left >= right - 1 || name.right <= left + 1 || name.top >= bottom - 1 || name.bottom <= top + 1;
  EXPECT_TRUE(apart) << "the name (" << name.left << "," << name.top << ")-(" << name.right << "," << name.bottom
                     << ") beside the icon (" << left << "," << top << ")-(" << right << "," << bottom << ")";
  // its glyphs: text of (30, 30, 30)
  int dark = 0;
  for (int y = std::max(0, name.top); y < std::min(kHeight, name.bottom); ++y)
    for (int x = std::max(0, name.left); x < std::min(kWidth, name.right); ++x)
      dark += testing_graphics::IsGrey(Pixel(x, y), 30, 12);
  EXPECT_GT(dark, 20) << "the name's letters";
  vec2i anchor;
  ASSERT_TRUE(camera().TransformToScreen(point, anchor));
  const vec2i onName((name.left + name.right) / 2, (name.top + name.bottom) / 2);
  ASSERT_GT(std::max(std::abs(onName.x - anchor.x), std::abs(onName.y - anchor.y)), 12) << "beyond the pick reach";
  TapAt(onName);
  const auto& markers = scene().GetInfoTool()->Markers();
  ASSERT_EQ(1, markers.Count()) << "tap at (" << onName.x << "," << onName.y << ") on the name";
  ASSERT_NE(nullptr, markers.At(0)->GetMarker());
  EXPECT_EQ(wayline_test::QueriedMarkerOverlay::kMarkerId, markers.At(0)->GetMarker()->GetId());
  // inside the icon, the farthest corner from the marker's point, away from the name
  const int32 x = std::abs(left + 2 - anchor.x) > std::abs(right - 2 - anchor.x) ? left + 2 : right - 2;
  const int32 y = std::abs(top + 2 - anchor.y) > std::abs(bottom - 2 - anchor.y) ? top + 2 : bottom - 2;
  if (x < name.left || x > name.right || y < name.top || y > name.bottom) {
    TapAt(vec2i(x, y));
    EXPECT_EQ(0, markers.Count()) << "the icon's corner lies beyond the overlay's pick reach";
  }
  TapAt(vec2i(left >= 30 ? left - 20 : right + 20, top >= 30 ? top - 20 : bottom + 20));
  EXPECT_EQ(0, markers.Count()) << "beside the icon";
  EXPECT_EQ(0, service->GetMarkerOverlays()->RemoveOverlay(0));
  overlay.AnswerAll();
}

// The street at the map centre is picked in the navigation view while the
// navigation system reads the shown map: its names as the address's street,
// at a point of the road. Outside the navigation view, and over land away
// from the roads, no street is picked.
TEST_F(InfoToolFrameTest, TheNavigationViewPicksTheStreetAtTheMapCentre) {
  ASSERT_TRUE(Start());
  // a named street of the town, its middle point at the map centre
  const osmmap::Record* street = nullptr;
  for (const osmmap::Record& r : map->records)
    if (!r.name.empty() && r.name[0] != u'0' && r.points.size() >= 2 &&
        std::hypot(r.points[0].first - kCentreX, r.points[0].second - kCentreY) < 400 &&
        std::hypot(r.points[0].first - r.points[1].first, r.points[0].second - r.points[1].second) > 40) {
      street = &r;
      break;
    }
  ASSERT_NE(nullptr, street);
  const int32 mx = (street->points[0].first + street->points[1].first) / 2;
  const int32 my = (street->points[0].second + street->points[1].second) / 2;
  LookAt(mx, my, kStreetAltitude);
  ASSERT_TRUE(Frame());
  vec2i centre;
  ASSERT_TRUE(camera().TransformToScreen(vec2i(mx, my), centre));
  auto streetEntry = [&](const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& picked) -> const CJSRLandmark* {
    for (int32 i = 0; i < picked.Count(); ++i)
      if (picked.At(i)->GetIconId() == CInfoToolMgr::kStreetIcon) return picked.At(i);
    return nullptr;
  };
  EXPECT_EQ(nullptr, streetEntry(TapAt(centre))) << "the browsed map picks no street";

  scene().SetNavigationView(true);
  ASSERT_TRUE(scene().GetNavigationSys().InitGpsAndNav(kAndorra));
  const CJSRLandmark* entry = streetEntry(TapAt(centre));
  ASSERT_NE(nullptr, entry);
  EXPECT_TRUE(scene().GetInfoTool()->IsStreetPicked());
  const std::u16string shown = Text(entry->Address().GetField(5));
  // the written names (each after its kind digit) joined as one text
  std::u16string names;
  for (size_t from = 0; from < street->name.size();) {
    const size_t to = std::min(street->name.find(u',', from), street->name.size());
    if (!names.empty()) names += u", ";
    names += street->name.substr(from + 1, to - from - 1);
    from = to + 1;
  }
  EXPECT_EQ(names, shown);
  // at the foot point on the road, or beside it at the house number's side
  const vec2i at = entry->MapPosition();
  EXPECT_LT(std::hypot(at.x - mx, at.y - my), 30.0);

  vec2i empty;
  ASSERT_TRUE(EmptyLand(empty, 300));
  vec2i ground;
  ASSERT_TRUE(camera().TransformToWorld(vec2(float(empty.x), float(empty.y)), ground, 0.f));
  LookAt(ground.x, ground.y, kStreetAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(camera().TransformToScreen(ground, centre));
  EXPECT_EQ(0, TapAt(centre).Count()) << "no street near the mountainside";
  EXPECT_FALSE(scene().GetInfoTool()->IsStreetPicked());
}

// Whether a map point lies inside a ring (even-odd rule).
bool InsideRing(const std::vector<std::pair<int32_t, int32_t>>& ring, int32 x, int32 y) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].first, yi = ring[i].second, xj = ring[j].first, yj = ring[j].second;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// On a map that carries the extract's administrative areas (its parishes)
// and the country around them, the street entry names the areas its street
// lies in, each in the address field of its rank: the country's name as the
// country, the parish as the city; no other field holds an area's name.
TEST_F(InfoToolFrameTest, ThePickedStreetNamesTheAreasItLiesIn) {
  static const osmroads::Network withAreas = [] {
    osmroads::Network n = AndorraNetwork();
    n.admins = osmroads::ReadAdminAreas(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    // the country: a box around all its parishes
    osmroads::AdminArea country;
    country.name = "Andorra";
    country.adminLevel = 2;
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const osmroads::AdminArea& a : n.admins)
      for (const auto& ring : a.rings)
        for (const auto& p : ring)
          x0 = std::min(x0, p.first), y0 = std::min(y0, p.second), x1 = std::max(x1, p.first),
          y1 = std::max(y1, p.second);
    country.rings.push_back({{x0 - 10, y0 - 10}, {x1 + 10, y0 - 10}, {x1 + 10, y1 + 10}, {x0 - 10, y1 + 10}});
    if (!n.admins.empty()) n.admins.push_back(country);
    return n;
  }();
  ASSERT_GE(withAreas.admins.size(), 2u);
  map.reset(new osmmap::OsmMap(withAreas));
  ASSERT_TRUE(Start());
  scene().SetNavigationView(true);
  ASSERT_TRUE(scene().GetNavigationSys().InitGpsAndNav(kAndorra));
  vec2i centre;
  ASSERT_TRUE(camera().TransformToScreen(vec2i(kCentreX, kCentreY), centre));
  const auto& picked = TapAt(centre);
  const CJSRLandmark* entry = nullptr;
  for (int32 i = 0; i < picked.Count(); ++i)
    if (picked.At(i)->GetIconId() == CInfoToolMgr::kStreetIcon) entry = picked.At(i);
  ASSERT_NE(nullptr, entry) << "a street at the town's centre";
  const vec2i at = entry->MapPosition();
  // the address field of an area's admin_level: the country's name (2), the
  // state (3-4), the county (5-6), the city (7-8), the settlement (9-10)
  const int kFieldOf[11] = {-1, -1, 13, 11, 11, 10, 10, 9, 9, 8, 8};
  std::set<uint32> named;
  for (const osmroads::AdminArea& a : withAreas.admins) {
    bool inside = false;
    for (const auto& ring : a.rings) inside = inside || (ring.size() >= 3 && InsideRing(ring, at.x, at.y));
    if (!inside || a.adminLevel < 0 || a.adminLevel > 10 || kFieldOf[a.adminLevel] < 0) continue;
    const uint32 field = uint32(kFieldOf[a.adminLevel]);
    EXPECT_EQ(osmmap::Utf16(a.name), Text(entry->Address().GetField(field)))
        << "the area " << a.name << " (admin_level " << a.adminLevel << ") in field " << field;
    named.insert(field);
  }
  EXPECT_EQ(2u, named.size()) << "the town lies in its parish and the country";
  EXPECT_EQ(1u, named.count(9)) << "its parish as the city";
  for (uint32 f : {8u, 10u, 11u, 13u}) {
    if (!named.count(f)) {
      EXPECT_EQ(u"", Text(entry->Address().GetField(f))) << "field " << f;
    }
  }
}

// A picked point of interest chosen as the selection is drawn with its info
// bubble: the bubble's rectangle is reported and the frame changes inside it.
TEST_F(InfoToolFrameTest, ASelectedPointOfInterestIsDrawnWithItsInfoBubble) {
  CJSRLandmark chosen;
  const auto pois = StartAndTapAPoint(chosen);
  ASSERT_FALSE(pois.empty()) << "a drawn point of interest was picked";
  // the pick's rectangle: the point's icon at its place, of the size the
  // render style gives the points of interest there
  CInfoToolMgr& picks = *scene().GetInfoTool();
  recti rect;
  picks.GetSelectionRect(rect);
  EXPECT_NEAR(pois[0].second.x, (rect.left + rect.right) / 2, 2);
  EXPECT_NEAR(pois[0].second.y, (rect.top + rect.bottom) / 2, 2);
  const CRenderStyleMgr& styles = *scene().GetRenderStyleMgr();
  const int32 icon = int32(styles.GetPerspectiveSize(float(pois[0].second.y), styles.GetPoiIconSize(2), 0));
  ASSERT_GT(icon, 0);
  EXPECT_NEAR(icon + 2, rect.right - rect.left, 1) << "the icon of the points of interest layer";
  const std::vector<uint8_t> before = pixels;
  CInfoToolMgr& tool = *scene().GetInfoTool();
  tool.SetSelectedLandmark(&chosen);
  ASSERT_FALSE(tool.BubbleLines().empty());
  EXPECT_EQ(osmmap::Utf16(pois[0].first->name), std::u16string(tool.BubbleLines()[0].GetString()));
  ASSERT_TRUE(Frame());
  const recti bubble = tool.GetBubbleRect();
  ASSERT_GT(bubble.right - bubble.left, 10) << "the bubble was drawn";
  ASSERT_GT(bubble.bottom - bubble.top, 10);
  // the share of the bubble's pixels that differ from the frame without it
  auto changedShare = [&] {
    int changed = 0, inside = 0;
    for (int y = std::max(0, bubble.top); y < std::min(kHeight, bubble.bottom); ++y)
      for (int x = std::max(0, bubble.left); x < std::min(kWidth, bubble.right); ++x, ++inside) {
        const uint32 a = testing_graphics::PixelAt(before, kWidth, kHeight, x, y), b = Pixel(x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF));
        changed += d > 24;
      }
    return inside ? double(changed) / inside : 0.0;
  };
  testing_graphics::DumpFramebuffer(*gl, "info_tool_bubble.png");
  const double withBubble = changedShare();
  EXPECT_GT(withBubble, 0.3) << "the bubble covers the map inside its rectangle";
  tool.SetSelectedLandmark(nullptr);
  ASSERT_TRUE(Frame());
  EXPECT_LT(changedShare(), withBubble / 4) << "without the selection the map shows again";
}

// While the map cursor is drawn the bubble keeps off it: with the cursor
// put where the bubble stood, the bubble moves off the cursor's middle;
// once the cursor is no longer drawn it stands where it did.
TEST_F(InfoToolFrameTest, TheInfoBubbleKeepsOffTheDrawnMapCursor) {
  // the GL renderer's own screen overlays, which draw the cursor
  manager.SetScreenOverlays(nullptr);
  CJSRLandmark chosen;
  ASSERT_FALSE(StartAndTapAPoint(chosen).empty()) << "a drawn point of interest was picked";
  CInfoToolMgr& tool = *scene().GetInfoTool();
  tool.SetSelectedLandmark(&chosen);
  ASSERT_TRUE(Frame());
  const recti alone = tool.GetBubbleRect();
  ASSERT_GT(alone.right - alone.left, 10) << "the bubble was drawn";

  CMapService* service = engine->GetJSRServer()->GetCurrentMapService();
  ASSERT_NE(nullptr, service);
  ASSERT_NE(nullptr, scene().GetScreenOverlays());
  scene().SetCursorPosition(vec2i((alone.left + alone.right) / 2, (alone.top + alone.bottom) / 2));
  scene().ShowCursor(true);
  ASSERT_TRUE(scene().IsCursorVisible());
  ASSERT_TRUE(Frame());
  recti cursor;
  scene().GetScreenOverlays()->GetCursorScreenRect(&scene(), cursor);
  ASSERT_GT(cursor.right - cursor.left, 8) << "the cross-hair has its size on this display";
  const int32 qw = (cursor.right - cursor.left) / 4, qh = (cursor.bottom - cursor.top) / 4;
  const recti middle(cursor.left + qw, cursor.top + qh, cursor.right - qw, cursor.bottom - qh);
  const recti moved = tool.GetBubbleRect();
  ASSERT_GT(moved.right - moved.left, 10) << "the bubble was drawn";
  const bool overlaps = moved.left <= middle.right && middle.left <= moved.right && moved.top <= middle.bottom &&
                        middle.top <= moved.bottom;
  EXPECT_FALSE(overlaps) << "bubble (" << moved.left << "," << moved.top << ")-(" << moved.right << "," << moved.bottom
                         << ") over the cursor's middle (" << middle.left << "," << middle.top << ")-(" << middle.right
                         << "," << middle.bottom << ")";

  scene().GetScreenOverlays()->SetCursorShown(false);
  ASSERT_TRUE(Frame());
  const recti back = tool.GetBubbleRect();
  EXPECT_EQ(alone.left, back.left) << "a cursor that is not drawn is not kept off";
  EXPECT_EQ(alone.top, back.top);
}

// A tap between two points of interest within the pick's reach lists both,
// the nearer one first: the extract's point of interest nearest the town's
// centre gets a twin 14 map units east of it (a few pixels on the screen).
TEST_F(InfoToolFrameTest, ATapBetweenTwoPointsOfInterestListsTheNearerFirst) {
  osmroads::Network net = AndorraNetwork();
  const osmroads::Place* nearest = PointNearestTheCentre(net);
  ASSERT_NE(nullptr, nearest);
  osmroads::Place twin = *nearest;
  twin.id = 1;
  twin.name += " (annex)";
  twin.point.first += 14;
  const vec2i first(nearest->point.first, nearest->point.second), second(twin.point.first, twin.point.second);
  net.places.push_back(twin);
  map.reset(new osmmap::OsmMap(net));
  ASSERT_TRUE(StartOverAndorra() && InstallWrittenMap(kAndorra));
  LookAt(first.x, first.y, kStreetAltitude);
  ASSERT_TRUE(Frame());
  vec2i sa, sb;
  ASSERT_TRUE(camera().TransformToScreen(first, sa));
  ASSERT_TRUE(camera().TransformToScreen(second, sb));
  ASSERT_GE(sb.x - sa.x, 4) << "apart on the screen";
  ASSERT_LE(sb.x - sa.x, 7) << "within the pick's reach";
  // 40 % of the way from one to the other, each way
  for (int turn = 0; turn < 2; ++turn) {
    const vec2i from = turn ? sb : sa, to = turn ? sa : sb;
    const vec2i nearer = turn ? second : first, farther = turn ? first : second;
    const auto& picked = TapAt(vec2i(int32(std::lround(from.x + (to.x - from.x) * 0.4)), from.y));
    ASSERT_EQ(2, picked.Count());
    EXPECT_EQ(nearer, picked.At(0)->MapPosition());
    EXPECT_EQ(farther, picked.At(1)->MapPosition());
  }
}

// A tap lists the drawn point of interest nearest to it inside the pick
// rectangle first, then the points around it in the search square (the
// pick rectangle grown by half its size on each side); a tap with no point
// in the pick rectangle lists nothing, and points of a category the view
// does not show are left out. Two twins of the extract's point nearest the
// town's centre: one 14 map units east (6 pixels: outside the pick
// rectangle of a tap on the point, inside its search square), one 30 units
// west (13 pixels: outside it).
TEST_F(InfoToolFrameTest, ATapListsTheNearestPointFirstThenThoseOfTheSearchSquare) {
  osmroads::Network net = AndorraNetwork();
  const osmroads::Place* nearest = PointNearestTheCentre(net);
  ASSERT_NE(nullptr, nearest);
  osmroads::Place east = *nearest, west = *nearest;
  east.id = 1;
  east.name += " (east)";
  east.point.first += 14;
  west.id = 2;
  west.name += " (west)";
  west.point.first -= 30;
  const vec2i P(nearest->point.first, nearest->point.second), E(east.point.first, east.point.second),
      W(west.point.first, west.point.second);
  net.places.push_back(east);
  net.places.push_back(west);
  map.reset(new osmmap::OsmMap(net));
  ASSERT_TRUE(StartOverAndorra() && InstallWrittenMap(kAndorra));
  LookAt(P.x, P.y, kStreetAltitude);
  ASSERT_TRUE(Frame());
  vec2i sp, se, sw;
  ASSERT_TRUE(camera().TransformToScreen(P, sp));
  ASSERT_TRUE(camera().TransformToScreen(E, se));
  ASSERT_TRUE(camera().TransformToScreen(W, sw));
  ASSERT_EQ(6, se.x - sp.x) << "the scale the layout was made for";
  ASSERT_EQ(13, sp.x - sw.x);
  ASSERT_EQ(1.0, engine->GetRenderer()->GetDensityFactor()) << "a pick rectangle of 4 pixels around the tap";
  struct Row {
    const char* tap;
    vec2i at;
    std::vector<vec2i> listed;
  } rows[] = {
      {"on the point", sp, {P, E}},
      {"on the east twin", se, {E, P}},
      {"on the west twin", sw, {W}},
      {"7 pixels north of the point", vec2i(sp.x, sp.y - 7), {}},
      {"between the point and the west twin", vec2i(sp.x - 7, sp.y), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tap);
    const auto& picked = TapAt(r.at);
    std::vector<vec2i> got;
    for (int32 i = 0; i < picked.Count(); ++i) got.push_back(picked.At(i)->MapPosition());
    EXPECT_EQ(r.listed, got);
    for (int32 i = 0; i < picked.Count(); ++i) EXPECT_EQ(CLandmarkStoreMgr::kMapPoiId, picked.At(i)->GetStoreId());
  }
  // The view's filter of the map's point categories (published to the
  // scene by its landmark store selection) leaves out the point's own.
  const int32 category = int32(TapAt(sp).At(0)->poiType);
  ASSERT_LT(category, 88);
  scene().GetMapScene().SetPoiCategoryHidden(uint8(category), true);
  scene().GetCurrentMap()->RequestRefresh();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(0, TapAt(sp).Count()) << "a category the view does not show";
  EXPECT_EQ(0, TapAt(se).Count());
}

// The clock of the fixes the test delivers (microseconds).
int64& FixNow() {
  static int64 now = 0;
  return now;
}
int64 ReadFixNow() { return FixNow(); }

// On the car device (kind 48) a tap also lists the current position as
// "[GPS]" while the navigation system has a fix; without one it does not.
TEST_F(InfoToolFrameTest, OnTheCarDeviceATapListsTheCurrentPosition) {
  ASSERT_TRUE(Start());
  vec2i empty;
  ASSERT_TRUE(EmptyLand(empty, 300));
  const uint32 variant = tq7Platform::GetAppVariant();
  tq7Platform::SetAppVariant(48);
  EXPECT_EQ(0, TapAt(empty).Count()) << "no fix yet";
  FixNow() = int64(1554642000) * 1000000;
  wayline_test::SetNowFunction(&ReadFixNow);
  AttachPositions();
  const double latitude = kCentreY / 100000.0, longitude = kCentreX / 100000.0;
  for (int i = 0; i < 3; ++i) {
    FixNow() += 1000000;
    positions.Deliver(wayline_test::MovingFix(latitude, longitude, 10.0f, 0.0f, FixNow()));
    engine->GetSensorSys().SensorDataUpdate();
    Ticks(4, 250);
  }
  const auto& picked = TapAt(empty);
  // on the map the navigation system's current position runs a little
  // ahead of the last fix along the way the car moves
  vec2i current;
  scene().GetNavigationSys().GetCurrentPosition(&current);
  tq7Platform::SetAppVariant(variant);
  engine->GetSensorSys().SetPositionSource(nullptr);
  wayline_test::SetNowFunction(nullptr);
  ASSERT_EQ(1, picked.Count());
  const CJSRLandmark& gps = *picked.At(0);
  EXPECT_EQ(std::u16string(u"[GPS]"), Text(gps.GetName()));
  EXPECT_EQ(std::u16string(u"[GPS]"), Text(gps.GetDescription()));
  EXPECT_NEAR(current.x, gps.MapPosition().x, 1);
  EXPECT_NEAR(current.y, gps.MapPosition().y, 1);
  EXPECT_NEAR(kCentreX, gps.MapPosition().x, 2);
  EXPECT_NEAR(kCentreY, gps.MapPosition().y, 12) << "north of the fix by the way of 10 m/s";
}

}  // namespace
}  // namespace engine_test
