// The screens' "Favourites" and "Alerts" stores on the map: the engine
// started with the product's GL renderer over the written Andorra map, the
// two stores made as categories of ".lmk" files through the engine's store
// manager and shown through the map service's store selection when they
// start. The frame is read back at the places and written as
// commonui_stores_map.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Landmarks/LandmarkAlerts.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Graphics/gl_picture.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "gl_frame_host.h"
#include "support/generated_icons.h"
#include "support/painted_icon_images.h"
#include "support/landmark_store_host.h"

namespace {

using Store = tq7CommonUi::CTQ7CommonUiLandmarkStore;
const int kWidth = 800, kHeight = 480;
// Icon colours (the pixel's red byte lowest): the favourites' icon 6005
// blue, the alerts' 6060 green.
const uint32 kFavouriteColour = 0xFFE02020u, kAlertColour = 0xFF20C020u;
// Andorra la Vella around Avinguda Meritxell.
const double kLat = 42.5082, kLon = 1.5284;

int Channel(uint32 c, int k) { return int((c >> (8 * k)) & 0xFF); }
bool Near(uint32 a, uint32 b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(Channel(a, k) - Channel(b, k)) > tolerance) return false;
  return true;
}

// The icons of the icon service: the stores' icons (6005 the favourites',
// 6060 the alerts') each a solid square of its colour, the alert circle a
// quarter disc of translucent white.
uint32 StoreIconPixel(uint32 id, int32 x, int32 y, int32 side) {
  if (id == uint32(CLandmarkAlerts::kCircleTexture))
    return wayline_test::PaintedIconImages::QuarterDisc(x, y, side, side, 0xA0FFFFFFu);
  return id == 6060 ? kAlertColour : kFavouriteColour;
}

using MapSide = wayline_test::StoreHost;

class StoresMapTest : public jsr_test::GLFrameHost {
 protected:
  StoresMapTest() : GLFrameHost(kWidth, kHeight) {}
  void SetUp() override {
    GLFrameHost::SetUp();
    if (HasFatalFailure()) return;
    // The stores reach the engine's store manager through the services manager.
    CStaticData::SetServicesManager(&manager);
    Store::SetHost(&side);
  }
  void TearDown() override {
    for (auto& s : stores) s->Close();
    stores.clear();
    Store::SetHost(nullptr);
    CStaticData::SetServicesManager(nullptr);
    GLFrameHost::TearDown();
  }
  static double Lat(double north) { return kLat + north / 111320.0; }
  static double Lon(double east) { return kLon + east / (111320.0 * std::cos(kLat * M_PI / 180.0)); }
  static CJSRLandmark Place(const char16_t* name, double north, double east) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(Lat(north), Lon(east));
    return l;
  }
  vec2i OnScreen(CMapService* s, double lat, double lon) {
    vec2i out(-1, -1);
    s->WorldToScreen(out, tq7ApiImpl::TCoordinates(lat, lon));
    return out;
  }

  MapSide side;
  std::vector<std::unique_ptr<Store>> stores;
};

TEST_F(StoresMapTest, TheFavouritesAndAlertsStoresAreShownOnTheMapWithTheirIcons) {
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  ASSERT_NE(nullptr, scene().GetLabelMgr());
  wayline_test::GeneratedIcons icons({6005, 6060, uint32(CLandmarkAlerts::kCircleTexture)}, 512, StoreIconPixel);
  ASSERT_TRUE(icons.ok);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(kLat, kLon, 2500), nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2),
                       0, nullptr);
  side.map = service;
  Frames(30);
  scene().UpdateMapLayersShown();
  Frames(4);
  const std::vector<uint8_t> without = pixels;

  // The two stores start as the controller starts them: shown on the map,
  // their icons given to the places they take.
  stores.emplace_back(new Store(u"Favourites", 50, false));
  stores.emplace_back(new Store(u"Alerts", 20, false));
  Store& favourites = *stores[0];
  Store& alerts = *stores[1];
  ASSERT_TRUE(favourites.Initialize(6005, true));
  ASSERT_TRUE(alerts.Initialize(6060, true));
  EXPECT_NE(0, service->GetLandmarkStores().IsCategorySelected(favourites.GetStoreId(), favourites.GetCategoryId()));
  EXPECT_NE(0, service->GetLandmarkStores().IsCategorySelected(alerts.GetStoreId(), alerts.GetCategoryId()));
  ASSERT_EQ(0, favourites.AddLandmark(Place(u"Avinguda Meritxell", 0, -400), -1));
  ASSERT_EQ(0, favourites.AddLandmark(Place(u"Carrer Major", 0, 400), -1));
  // An alert switched on, with its zone of 250 m.
  CJSRLandmark school = Place(u"Escola", 300, 0);
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> fields;
  fields.Add(tq7ApiImpl::TStringImpl(u"alert_enabled = 1"));
  fields.Add(tq7ApiImpl::TStringImpl(u"alert_radius = 250"));
  school.SetExtraTexts(fields);
  ASSERT_EQ(0, alerts.AddLandmark(school, -1));
  Frames(8);
  testing_graphics::DumpFramebuffer(*gl, "commonui_stores_map.png");

  const struct {
    double north, east;
    uint32 colour;
  } cases[] = {{0, -400, kFavouriteColour}, {0, 400, kFavouriteColour}, {300, 0, kAlertColour}};
  for (const auto& c : cases) {
    const vec2i s = OnScreen(service, Lat(c.north), Lon(c.east));
    ASSERT_TRUE(s.x > 8 && s.y > 8 && s.x < kWidth - 8 && s.y < kHeight - 8) << s.x << "," << s.y;
    EXPECT_TRUE(Near(Pixel(s.x, s.y), c.colour, 24)) << c.north << "/" << c.east << ": " << std::hex << Pixel(s.x, s.y);
    EXPECT_FALSE(Near(testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y), c.colour, 24));
  }
  // Nothing of either colour where no place is.
  const vec2i empty = OnScreen(service, Lat(-300), Lon(0));
  EXPECT_FALSE(Near(Pixel(empty.x, empty.y), kFavouriteColour, 24));
  EXPECT_FALSE(Near(Pixel(empty.x, empty.y), kAlertColour, 24));

  // A closed store leaves the map.
  const int32 favouritesId = favourites.GetStoreId(), favouritesCategory = favourites.GetCategoryId();
  favourites.Close();
  EXPECT_EQ(0, service->GetLandmarkStores().IsCategorySelected(favouritesId, favouritesCategory));
  Frames(8);
  const vec2i west = OnScreen(service, Lat(0), Lon(-400));
  EXPECT_FALSE(Near(Pixel(west.x, west.y), kFavouriteColour, 24)) << "hidden with its store";
  const vec2i north = OnScreen(service, Lat(300), Lon(0));
  EXPECT_TRUE(Near(Pixel(north.x, north.y), kAlertColour, 24)) << "the alerts stay";
}

}  // namespace
