// Landmarks in the engine's own frame: the engine started with the
// product's GL renderer on an 800 x 480 Mesa context over the written
// Andorra map, a map view made through the client showing the stores
// "Favourites" and "Alerts". Each frame the scene's landmarks resource
// culls the stores, hands its items to the label manager, which draws
// their icons (overlapping ones once a group) and names; the alert
// landmarks get their translucent circles under the labels. The pixels
// are read back at the landmarks' places and around the circles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Landmarks/LandmarkAlerts.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/test_fonts.h"
#include "gl_frame_host.h"
#include "routing_service_host.h"
#include "support/file_reads.h"
#include "support/generated_icons.h"
#include "support/painted_icon_images.h"
#include "support/silent_marker_overlay.h"
#include "testing/egl_headless.h"

namespace jsr_test {
namespace {

const int kWidth = 800, kHeight = 480;
// Icon colours (red in the lowest byte): the default landmark icon, the
// alert icon and the switched-off alert icon.
const uint32 kDefaultColour = 0xFFE02020u, kAlertColour = 0xFF20C020u, kAlertOffColour = 0xFF2020E0u;
// A street of Andorra la Vella under the centre of the view.
const double kLat = 42.5082, kLon = 1.5284;

int Channel(uint32 c, int k) { return int((c >> (8 * k)) & 0xFF); }
bool Near(uint32 a, uint32 b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(Channel(a, k) - Channel(b, k)) > tolerance) return false;
  return true;
}

// The icons of the frame's icon service (512 x 512 pictures): each landmark
// icon a solid square of its colour, the circle texture a quarter disc (its
// centre at the far corner) of white at alpha 160.
uint32 FrameIconPixel(uint32 id, int32 x, int32 y, int32 side) {
  if (id == uint32(CLandmarkAlerts::kCircleTexture))
    return wayline_test::PaintedIconImages::QuarterDisc(x, y, side, side, 0xA0FFFFFFu);
  return id == 6060 ? kAlertColour : id == 6061 ? kAlertOffColour : kDefaultColour;
}
// The icons a frame of the stores shows: the favourites', the alerts' (on
// and off), the circle and the group badge.
const std::vector<uint32> kFrameIcons = {6005, 6060, 6061, uint32(CLandmarkAlerts::kCircleTexture), 10157};

class LandmarkFrameTest : public GLFrameHost {
 protected:
  LandmarkFrameTest() : GLFrameHost(kWidth, kHeight) {}
  vec2i OnScreen(CMapService* s, double lat, double lon) {
    vec2i out(-1, -1);
    s->WorldToScreen(out, tq7ApiImpl::TCoordinates(lat, lon));
    return out;
  }
  // A landmark at metres north and east of the view's centre.
  static CJSRLandmark Place(const char16_t* name, double north, double east, int32 icon = 0) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(kLat + north / 111320.0, kLon + east / (111320.0 * std::cos(kLat * M_PI / 180.0)));
    if (icon) l.SetIconId(icon);
    return l;
  }
  static CJSRLandmark Alert(const char16_t* name, double north, double east, const char16_t* enabled,
                            const char16_t* radius) {
    CJSRLandmark l = Place(name, north, east, 6060);
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
    texts.Add(tq7ApiImpl::TStringImpl(enabled));
    texts.Add(tq7ApiImpl::TStringImpl(radius));
    l.SetExtraTexts(texts);
    return l;
  }
  int32 Store(const char16_t* name, const std::vector<CJSRLandmark>& landmarks) {
    CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
    const int32 id = stores.CreateLandmarkStore(tq7ApiImpl::TStringImpl(name),
                                                tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
    EXPECT_GT(id, 0);
    tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(id);
    EXPECT_NE(nullptr, store);
    if (!store) return id;
    for (CJSRLandmark l : landmarks) EXPECT_EQ(0, store->AddLandmark(l, -1));
    stores.ReleaseLandmarkStore(store);
    return id;
  }
  static double Lat(double north) { return kLat + north / 111320.0; }
  static double Lon(double east) { return kLon + east / (111320.0 * std::cos(kLat * M_PI / 180.0)); }
};

TEST_F(LandmarkFrameTest, FavouritesAndAlertCirclesAreDrawnInTheEnginesFrame) {
  // Favourites: one alone west of the centre, two a metre apart east of it
  // (one overlap group: one icon drawn). Alerts: one of 250 m north of the
  // centre, one switched off south of it.
  const int32 favourites =
      Store(u"Favourites", {Place(u"Casa", 0, -400), Place(u"Forn", 0, 400), Place(u"Font", 1, 401)});
  const int32 alerts = Store(u"Alerts", {Alert(u"Gate", 350, 0, u"alert_enabled = 1", u"alert_radius = 250"),
                                         Alert(u"Quiet", -350, 0, u"alert_enabled = 0", u"alert_radius = 250")});
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  ASSERT_NE(nullptr, scene().GetLabelMgr());
  wayline_test::GeneratedIcons icons(kFrameIcons, 512, FrameIconPixel);
  ASSERT_TRUE(icons.ok);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(kLat, kLon, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  Frames(4);
  const std::vector<uint8_t> without = pixels;

  ASSERT_EQ(0, service->GetLandmarkStores().AddStore(favourites));
  ASSERT_EQ(0, service->GetLandmarkStores().AddStore(alerts));
  Frames(8);
  testing_graphics::DumpFramebuffer(*gl, "andorra_landmarks_frame.png");

  auto* res = static_cast<CLandmarkRes*>(scene().GetMapResExtMgr().GetResource(CLandmarkRes::kKind));
  ASSERT_NE(nullptr, res);
  ASSERT_EQ(5u, res->GetItemCount());
  // Every icon where its landmark is; the switched-off alert in its own icon.
  struct Case {
    double north, east;
    uint32 colour;
  } cases[] = {{0, -400, kDefaultColour}, {0, 400, kDefaultColour}, {350, 0, kAlertColour}, {-350, 0, kAlertOffColour}};
  for (const Case& c : cases) {
    const vec2i s = OnScreen(service, Lat(c.north), Lon(c.east));
    ASSERT_TRUE(s.x > 8 && s.y > 8 && s.x < kWidth - 8 && s.y < kHeight - 8) << s.x << "," << s.y;
    EXPECT_TRUE(Near(Pixel(s.x, s.y), c.colour, 24))
        << c.north << "/" << c.east << ": " << std::hex << Pixel(s.x, s.y);
    EXPECT_FALSE(Near(testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y), c.colour, 24));
  }
  // Of the overlapping pair one item drew in this frame, the other not.
  int drawnPair = 0, drawnAll = 0;
  for (uint32 i = 0; i < res->GetItemCount(); ++i) {
    const CLandmarkItem& item = *res->GetItem(i);
    const bool now = (item.GetFlags() & CLandmarkItem::kDrawnNow) != 0;
    drawnAll += now;
    const std::u16string name(item.GetLandmark().GetName().GetBuffer());
    if (name == u"Forn" || name == u"Font") {
      drawnPair += now;
      EXPECT_NE(0u, item.GetFlags() & CLandmarkItem::kOverlaps) << "the pair overlaps";
    }
  }
  EXPECT_EQ(1, drawnPair);
  EXPECT_EQ(4, drawnAll);

  // The circle of 250 m: the circle's orange over the map 150 m from its
  // centre (beside the icon) on four sides, nothing of it 330 m away; the
  // switched-off alert has no circle.
  auto orange = [](uint32 p) { return Channel(p, 0) > Channel(p, 1) + 40 && Channel(p, 0) > Channel(p, 2) + 60; };
  int inside = 0;
  for (const auto& d : {std::pair<double, double>{150, 0}, {-150, 0}, {0, 150}, {0, -150}}) {
    const vec2i s = OnScreen(service, Lat(350 + d.first), Lon(d.second));
    const uint32 before = testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y);
    inside += orange(Pixel(s.x, s.y)) && !orange(before);
  }
  EXPECT_EQ(4, inside);
  for (const auto& d : {std::pair<double, double>{330, 0}, {0, 330}, {0, -330}}) {
    const vec2i s = OnScreen(service, Lat(350 + d.first), Lon(d.second));
    if (s.x < 0 || s.y < 0 || s.x >= kWidth || s.y >= kHeight) continue;
    EXPECT_FALSE(orange(Pixel(s.x, s.y)) && !orange(testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y)))
        << d.first << "/" << d.second;
  }
  for (const auto& d : {std::pair<double, double>{150, 0}, {0, 150}}) {
    const vec2i s = OnScreen(service, Lat(-350 + d.first), Lon(d.second));
    EXPECT_FALSE(orange(Pixel(s.x, s.y)) && !orange(testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y)));
  }
  // The circle took its texture from icon 6062 at 512 x 512: the service
  // gives that image again without a read of the icon file.
  {
    wayline_test::FileReads reads((icons.dir / "Icon.db").string());
    EXPECT_NE(nullptr, icons.service.GetIconImage(tq7Api::IconImpl(6062), 512, 512, 32));
    EXPECT_EQ(0u, reads.calls.load());
  }

  // A tap on an icon: the info tool's landmarks, nearest first, read from
  // their store; on the pair, the drawn one (the tool keeps the landmarks
  // whose label shows), while the resource's pick finds the whole group.
  CInfoToolMgr* tool = service->viewState ? service->viewState->infoTool : nullptr;
  ASSERT_NE(nullptr, tool);
  auto tap = [&](double north, double east) {
    scene().SetCursorPosition(OnScreen(service, Lat(north), Lon(east)));
    tool->PickObjects(&scene());
    tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> picked;
    tool->GetLandmarks(picked);
    std::vector<std::u16string> names;
    for (uint32 i = 0; i < picked.GetCount(); ++i) names.push_back(picked.GetAt(int(i))->GetName().GetBuffer());
    return names;
  };
  EXPECT_EQ(std::vector<std::u16string>{u"Casa"}, tap(0, -400));
  const std::vector<std::u16string> pair = tap(0, 400);
  ASSERT_EQ(1u, pair.size());
  EXPECT_TRUE(pair[0] == u"Forn" || pair[0] == u"Font");
  const vec2i at = OnScreen(service, Lat(0), Lon(400));
  vec2i ground;
  ASSERT_TRUE(scene().GetCamera()->TransformToWorldS(vec2(float(at.x), float(at.y)), ground, 0));
  tq7std::vector<CLandmarkItem*> group;
  scene().GetMapResExtMgr().Pick(recti(ground.x - 256, ground.y - 256, ground.x + 256, ground.y + 256), nullptr, nullptr, 7,
                                 group);
  ASSERT_EQ(2u, group.size());
  EXPECT_EQ(pair[0], std::u16string(group[0]->GetLandmark().GetName().GetBuffer())) << "the drawn one first";
  EXPECT_EQ(7, group[0]->pickNumber);
  EXPECT_TRUE(tap(0, 0).empty()) << "nothing between the icons";

  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  service->Release();
}

// Markers highlighted on the map: a point of interest of the online POI
// overlay shows as its category's icon where it lies, with its name and
// category; a marker of another overlay is not highlighted.
TEST_F(LandmarkFrameTest, APointOfInterestMarkerIsHighlightedWithItsCategorysIcon) {
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> none;
  service->HighlightMarkers(none, true);  // no area: nothing
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  ASSERT_NE(nullptr, scene().GetLabelMgr());
  // The icon service: the category's icon in the default colour, the badge
  // in another.
  const uint32 category = uint32(CStaticData::GetPoiCategoryResId(12));
  wayline_test::GeneratedIcons icons({category, 10157}, 64, [category](uint32 id, int32, int32, int32) {
    return id == category ? kDefaultColour : kAlertOffColour;
  });
  ASSERT_TRUE(icons.ok);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(kLat, kLon, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  Frames(4);
  const std::vector<uint8_t> without = pixels;

  wayline_test::SilentMarkerOverlay poi(CInfoToolMgr::kPoiOverlayId), other(7);
  CMarkerOverlayManagerPtr poiManager = CMarkerOverlayManager::Create(&poi);
  CMarkerOverlayManagerPtr otherManager = CMarkerOverlayManager::Create(&other);
  ASSERT_TRUE(poiManager && otherManager);
  auto marker = [](const char* name, double north, double east) {
    OnlineMarker* m = new OnlineMarker();
    m->SetName(tq7PAString(name));
    m->SetPosition(int32(std::lround(Lat(north) * 100000.0)), int32(std::lround(Lon(east) * 100000.0)));
    MarkerIconWrapper icon;
    icon.Set(std::make_shared<CDatabaseIconDataProvider>(), 12);  // category 12
    m->SetIcon(icon);
    return m;
  };
  CMarkerOverlayWrapper shown(poiManager->CreateMarkerIcon(marker("Museu", 0, -300)).StaticCast<CMarkerOverlayIcon>());
  CMarkerOverlayWrapper left(otherManager->CreateMarkerIcon(marker("Parada", 0, 300)).StaticCast<CMarkerOverlayIcon>());
  ASSERT_EQ(CInfoToolMgr::kPoiOverlayId, shown.GetOverlayId());
  tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> markers;
  ASSERT_EQ(0, markers.Add(shown));
  ASSERT_EQ(0, markers.Add(left));
  CInfoToolMgr* tool = service->viewState ? service->viewState->infoTool : nullptr;
  ASSERT_NE(nullptr, tool);
  const size_t before = tool->Highlights().size();
  service->HighlightMarkers(markers, false);
  ASSERT_EQ(before + 1, tool->Highlights().size()) << "only the point of interest";
  const CJSRLandmark& highlighted = tool->Highlights().back().m_landmark;
  EXPECT_EQ(u"Museu", std::u16string(highlighted.GetName().GetBuffer()));
  EXPECT_EQ(256 + 12, highlighted.kind);
  EXPECT_EQ(CStaticData::GetPoiCategoryResId(12), highlighted.GetIconId());
  EXPECT_NEAR(Lat(0), highlighted.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-5);
  EXPECT_NEAR(Lon(-300), highlighted.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-5);

  Frames(8);
  testing_graphics::DumpFramebuffer(*gl, "andorra_highlighted_marker_frame.png");
  const vec2i at = OnScreen(service, Lat(0), Lon(-300));
  ASSERT_TRUE(at.x > 8 && at.y > 8 && at.x < kWidth - 8 && at.y < kHeight - 8) << at.x << "," << at.y;
  // the category's icon (the only one of its colour) where the marker is
  EXPECT_TRUE(Near(Pixel(at.x, at.y), kDefaultColour, 24)) << std::hex << Pixel(at.x, at.y);
  EXPECT_FALSE(Near(testing_graphics::PixelAt(without, kWidth, kHeight, at.x, at.y), kDefaultColour, 24));
  const vec2i away = OnScreen(service, Lat(0), Lon(300));
  EXPECT_FALSE(Near(Pixel(away.x, away.y), kDefaultColour, 24)) << "the other overlay's marker is not highlighted";

  service->ClearHighlights();
  EXPECT_EQ(1, tool->Highlights().back().m_bRemove);
  service->StopRendering();
  // The debug redraw of a service that does not render draws one frame
  // now; the engine's frames stay off.
  const int drawn = service->framesDrawn;
  service->ForceRedraw();
  EXPECT_EQ(drawn + 1, service->framesDrawn);
  EXPECT_FALSE(engine->IsRenderingActive());
  EXPECT_FALSE(service->IsRendering());
  server->SetCurrentMapService(nullptr);
  service->Release();
  poiManager->Shutdown();
  otherManager->Shutdown();
}

}  // namespace
}  // namespace jsr_test
