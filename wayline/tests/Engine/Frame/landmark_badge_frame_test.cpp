// A numbered landmark on a plate in the engine's GL frame over Andorra la
// Vella: a store shown with details on the map service draws its landmark's
// icon on a plate with the landmark's number in a badge; the badge takes
// the look the service's customisation gives (background icon, text
// colour, corner of the plate). Pixels are read back around the landmark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/NodTileData.h"
#include "MapCustomizationApi.h"
#include "Platform/Periphery/ApiString.h"
#include "map_service_gl_fixture.h"
#include "support/generated_icons.h"

namespace engine_test {
namespace {

const double kLat = 42.5063, kLon = 1.5218;
const uint32 kPlate = 24258;        // the plate of a point that is not selected
const uint32 kPlainBadge = 10083;   // the badge background when none is set
const uint32 kOwnBadge = 0xF00A;    // a (green) background of the application's own
const uint32 kBlueText = 0xFFFF0000u;  // opaque blue (red in the low byte)

// Each channel within tolerance (icons pass through 16-bit textures).
bool Near(uint32 a, uint32 b, int tolerance = 16) {
  for (int k = 0; k < 24; k += 8)
    if (std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)) > tolerance) return false;
  return true;
}

class LandmarkBadgeFrameTest : public MapServiceGLFixture {
 protected:
  void SetUp() override {
    MapServiceGLFixture::SetUp();
    if (HasFatalFailure()) return;
    // the point icons with the plate and both badge backgrounds
    std::vector<uint32> ids = PoiCategoryIcons();
    icon = ids.front();
    ids.insert(ids.end(), {kPlate, kPlainBadge, kOwnBadge});
    for (const std::string& base : {phone, card})
      ASSERT_TRUE(apiimpl_test::WriteIconDb(base + "Data/Res/Icon.db", ids));
  }
  static uint32 Colour(uint32 id) { return wayline_test::GeneratedIcons::PixelOf(id) & 0xFFFFFFu; }
  // The service shows the town with a store holding one landmark numbered
  // 7 at the screen's middle, its store shown with details (mode 2).
  CMapService* Show() {
    CMapService* s = StartService();
    if (!s) return nullptr;
    EXPECT_EQ(0, s->StartRendering(false, nullptr));
    s->SetCenterEx(tq7ApiImpl::TCoordinates(kLat, kLon, 1500), nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2),
                   0, nullptr);
    CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
    const int32 id = stores.CreateLandmarkStore(tq7ApiImpl::TStringImpl(u"Trip"),
                                                tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
    EXPECT_GT(id, 0);
    tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(id);
    EXPECT_NE(nullptr, store);
    if (!store) return s;
    CJSRLandmark l;
    l.SetName(u"Stop");
    l.SetPosition(kLat, kLon);
    l.SetIconId(icon);
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
    texts.Add(tq7ApiImpl::TStringImpl(u"##7"));
    l.SetExtraTexts(texts);
    EXPECT_EQ(0, store->AddLandmark(l, -1));
    stores.ReleaseLandmarkStore(store);
    EXPECT_EQ(0, s->GetLandmarkStores().AddStore(id));
    s->GetLandmarkDisplayCustomization().SetDisplayMode(id, 2);
    return s;
  }
  // Where the landmark lies on the screen of the service's view.
  vec2i Landmark(CMapService* s) { return OnScreen(s, int32(kLon * 100000 + 0.5), int32(kLat * 100000 + 0.5)); }
  tq7Api::IMapCustomization& Custom(CMapService* s) {
    return *static_cast<tq7Api::IMapCustomization*>(s->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  }
  // Pixels near a colour (0xBBGGRR) within 80 pixels of the landmark, with
  // their mean place.
  struct TFound {
    int32 count = 0;
    double x = 0, y = 0;
  };
  TFound Find(uint32 colour, const vec2i& at) const {
    TFound f;
    for (int32 y = at.y - 80; y <= at.y + 80; ++y)
      for (int32 x = at.x - 80; x <= at.x + 80; ++x)
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && Near(Pixel(x, y), colour)) {
          ++f.count;
          f.x += x;
          f.y += y;
        }
    if (f.count) f.x /= f.count, f.y /= f.count;
    return f;
  }
  // Pixels near pure blue (the badge's number) within 80 pixels.
  int32 BlueNear(const vec2i& at) const {
    int32 n = 0;
    for (int32 y = at.y - 80; y <= at.y + 80; ++y)
      for (int32 x = at.x - 80; x <= at.x + 80; ++x) {
        const uint32 c = Pixel(x, y);
        n += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
      }
    return n;
  }
  uint32 icon = 0;
};

TEST_F(LandmarkBadgeFrameTest, ANumberedLandmarkWearsTheBadgeItsServiceDescribes) {
  CMapService* s = Show();
  ASSERT_NE(nullptr, s);
  ASSERT_TRUE(Frame());
  const vec2i at = Landmark(s);
  testing_graphics::DumpFramebuffer(*gl, "landmark_badge.png");

  // On the plate, the icon, with the plain badge at the icon's top right.
  const TFound plate = Find(Colour(kPlate), at), mark = Find(Colour(icon), at);
  const TFound badge = Find(Colour(kPlainBadge), at);
  ASSERT_GT(plate.count, 200) << "the plate is drawn";
  ASSERT_GT(mark.count, 100) << "the icon is drawn on it";
  ASSERT_GT(badge.count, 20) << "the badge is drawn";
  EXPECT_LT(plate.y, at.y) << "the plate stands on the point";
  EXPECT_GT(badge.x, mark.x) << "right of the icon's middle";
  EXPECT_LT(badge.y, mark.y) << "above it";
  EXPECT_EQ(0, BlueNear(at));

  // The application's own background, blue text and the bottom-left corner.
  tq7Api::IMapCustomization& custom = Custom(s);
  ASSERT_NE(nullptr, custom.SetFirstCustomIcon(tq7Api::IconImpl(kOwnBadge)));
  custom.SetFirstCustomIconStyle(-1, kBlueText);
  custom.SetCustomIconOption(3);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "landmark_badge_own.png");
  const TFound own = Find(Colour(kOwnBadge), at), moved = Find(Colour(icon), at);
  EXPECT_EQ(0, Find(Colour(kPlainBadge), at).count) << "the plain background is gone";
  ASSERT_GT(own.count, 20) << "the own background is drawn";
  EXPECT_LT(own.x, moved.x) << "left of the icon's middle";
  EXPECT_GT(own.y, moved.y) << "below it";
  EXPECT_GT(BlueNear(at), 5) << "the number is written in blue";

  // A larger text size makes a larger badge.
  custom.SetFirstCustomIconStyle(30, kBlueText);
  ASSERT_TRUE(Frame());
  EXPECT_GT(Find(Colour(kOwnBadge), at).count, own.count * 3 / 2);
  s->StopRendering();
  s->Release();
}

// The surface taken away and given back while another view keeps the map
// loaded. While the view is only left for another one, the map points it
// labels stay marked as labelled; while its surface goes, the record saved
// lets the marks go (the labels are taken again from the map). Given back,
// the view draws the landmark on its plate and its points again.
TEST_F(LandmarkBadgeFrameTest, ADetachLetsTheLabelledMarksGoAndTheReattachedViewDrawsItsLabelsAgain) {
  CMapService* s = Show();
  ASSERT_NE(nullptr, s);
  ASSERT_TRUE(Frame());
  const vec2i at = Landmark(s);
  ASSERT_GT(Find(Colour(kPlate), at).count, 200) << "the plate is drawn";
  std::vector<const CNodData*> points;
  for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels())
    if (const TLabelNode* n = dynamic_cast<const TLabelNode*>(l))
      if (n->m_pNode) points.push_back(n->m_pNode);
  ASSERT_GE(points.size(), 2u) << "points of the town are labelled";
  auto labelled = [&points] {
    size_t n = 0;
    for (const CNodData* p : points) n += (p->flags & kNF_Labelled) != 0;
    return n;
  };
  EXPECT_EQ(points.size(), labelled());
  CMapService* other = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, other);
  ASSERT_EQ(1, other->SetMap(kAndorra));
  {
    CMapServiceScope scope(other);
    EXPECT_EQ(points.size(), labelled()) << "left for another view, the marks stay";
  }
  s->DetachRenderingArea();
  EXPECT_EQ(0u, labelled()) << "the surface gone, the marks go";

  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "landmark_after_reattach.png");
  const vec2i again = Landmark(s);
  EXPECT_NEAR(at.x, again.x, 2);
  EXPECT_NEAR(at.y, again.y, 2);
  EXPECT_GT(Find(Colour(kPlate), again).count, 200) << "the plate is drawn again";
  EXPECT_GT(Find(Colour(icon), again).count, 100) << "with its icon";
  EXPECT_EQ(points.size(), labelled()) << "the same points labelled again";
  s->StopRendering();
  s->Release();
  other->Release();
}

// A second view attached while the first one renders has no map yet: while
// it is current the scene lets its map and its labels go, and the labels the
// first view's record keeps must not be among them. Back to the first view,
// its labels are drawn as before and their points are still marked.
TEST_F(LandmarkBadgeFrameTest, AViewWithoutAMapAttachedMeanwhileLeavesTheFirstViewsLabelsSound) {
  CMapService* s = Show();
  ASSERT_NE(nullptr, s);
  ASSERT_TRUE(Frame());
  const vec2i at = Landmark(s);
  ASSERT_GT(Find(Colour(kPlate), at).count, 200) << "the plate is drawn";
  CMapService* other = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, other);
  ASSERT_EQ(0, other->AttachRenderingArea(context.get(), 0));
  {
    CMapServiceScope scope(other);
    EXPECT_EQ(nullptr, scene().GetCurrentMap()) << "the new view shows no map";
  }
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  const vec2i again = Landmark(s);
  EXPECT_GT(Find(Colour(kPlate), again).count, 200) << "the plate is drawn again";
  EXPECT_GT(Find(Colour(icon), again).count, 100) << "with its icon";
  size_t labelled = 0, points = 0;
  for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels())
    if (const TLabelNode* n = dynamic_cast<const TLabelNode*>(l))
      if (n->m_pNode) ++points, labelled += (n->m_pNode->flags & kNF_Labelled) != 0;
  EXPECT_GE(points, 2u) << "points of the town are labelled again";
  EXPECT_EQ(points, labelled);
  other->DetachRenderingArea();
  s->StopRendering();
  s->Release();
  other->Release();
}

}  // namespace
}  // namespace engine_test
