// The details of a point of interest of the map: the product started as the
// host starts it, with the Andorra map written from the extract drawn on the
// host's map screen; a tap on a drawn point of interest lists it with its
// details and opens its details page in the host's web view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonUi/common_ui_frame_host.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapOperations.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "support/feature_host.h"

namespace {

using tq7ApiImpl::TStringImpl;

class PoiDetailsFrameTest : public wayline_test::CommonUiFrameHost {
 protected:
  // the map carries the extract's points of interest
  void SetUp() override {
    rootOption = " --pois";
    CommonUiFrameHost::SetUp();
  }
  void TearDown() override {
    if (CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance()) c->SetCommonUiListener(nullptr);
    CommonUiFrameHost::TearDown();
  }
  // A point of interest whose icon the frame shows, 30 pixels or more from
  // the screen's edges: its screen point and its name; false when none.
  bool DrawnPoi(int32& x, int32& y, std::u16string& name) {
    CSceneMgr* scene = Engine()->GetSceneMgr();
    CMapService* ms = dynamic_cast<CMapService*>(main);
    for (TLabelItemBase* l : scene->GetLabelMgr()->GetLabels()) {
      TLabelNode* n = l ? l->AsNode() : nullptr;
      if (!n || !n->m_pNode || !l->m_nShown || l->m_nLayer != kLayerLOGO) continue;
      const vec2i p = n->m_pNode->GetPosition();
      vec2i s;
      if (ms->WorldToScreen(s, tq7ApiImpl::TCoordinates(p.y / 100000.0, p.x / 100000.0)) != 0) continue;
      if (s.x < 30 || s.y < 30 || s.x >= kW - 30 || s.y >= kH - 30) continue;
      x = s.x, y = s.y;
      std::vector<TTappedPoi> pois;
      CNavInstructionsRenderer::GetInstance()->GetServices().mapOperations->GetPois(main, x, y, pois);
      if (pois.empty()) continue;
      name = pois[0].landmark.name.GetString();
      return true;
    }
    return false;
  }
  // The host that shows web views: the pages it was asked to show.
  wayline_test::FeatureHost host;
};

// A tap on a drawn point of interest of the map: the point is listed with
// its details, and its details page opens. The written points have no web
// address among their texts, so the page is the application's default page.
TEST_F(PoiDetailsFrameTest, ATapOnADrawnPointOfInterestOpensItsDetailsPage) {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  controller->SetCommonUiListener(&host);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  const std::u16string start = u"http://start.example/";
  ASSERT_TRUE(settings->SetRawString(TStringImpl("DefaultWebPage"), TStringImpl(start.c_str())));
  CMapService* ms = dynamic_cast<CMapService*>(main);
  ASSERT_NE(nullptr, ms);
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.50740, 1.52180, 1500), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                  nullptr);
  Frames(30);
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  int32 x = 0, y = 0;
  std::u16string name;
  ASSERT_TRUE(DrawnPoi(x, y, name)) << "the town's shops and restaurants are drawn";
  std::vector<TTappedPoi> pois;
  ops->GetPois(main, x, y, pois);
  ASSERT_FALSE(pois.empty());
  EXPECT_TRUE(pois[0].hasDetails);
  EXPECT_TRUE(pois[0].web.IsEmpty());
  EXPECT_FALSE(name.empty());

  const auto touch = [&](int kind) {
    controller->TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent(kind), 0, x, y);
  };
  touch(0);
  timer.Tick(60);
  touch(2);
  ASSERT_TRUE(TickFor([&] { return !host.webPages.empty(); }, 20)) << LogText();
  ASSERT_EQ(1u, host.webPages.size());
  EXPECT_EQ(start, host.webPages[0]);
  EXPECT_TRUE(controller->GetBubbleItems().empty()) << "a point of interest opens its page, no bubble";
}

// The details page of a point of the map is its web address (a bare host
// name as a web page); a point without one has an empty page; a place that
// is not a point of the map has no details.
TEST(PoiDetailsPage, TheDetailsPageIsThePointsWebAddress) {
  const struct {
    bool details;
    const char16_t* web;
    bool has;
    const char16_t* page;
  } cases[] = {
      {true, u"www.casa.ad", true, u"http://www.casa.ad"},
      {true, u"https://casa.ad/menu", true, u"https://casa.ad/menu"},
      {true, u"", true, u""},
      {false, u"www.casa.ad", false, u""},
  };
  tq7CommonUi::CTQ7CommonUiMapOperations ops;
  for (const auto& c : cases) {
    TTappedPoi poi;
    poi.landmark.name = tq7PWString(u"Casa");
    poi.hasDetails = c.details;
    poi.web = tq7PWString(c.web);
    tq7PWString page(u"left over");
    EXPECT_EQ(c.has, ops.GetDetailsPage(poi, false, 0x1FAAE, 320, 480, page)) << std::string(c.web, c.web + 3);
    EXPECT_EQ(std::u16string(c.page), std::u16string(page.GetString() ? page.GetString() : u""));
  }
}

// The web address among a landmark's contacts (kind 2), the first one.
TEST(PoiDetailsPage, TheWebAddressIsTheFirstWebContact) {
  CJSRLandmark landmark;
  EXPECT_TRUE(tq7CommonUi::CTQ7CommonUiMapOperations::WebAddressOf(landmark).IsEmpty());
  landmark.GetContactInfo().AddField(0, TStringImpl(u"+376 800 000"), TStringImpl(u""));
  landmark.GetContactInfo().AddField(2, TStringImpl(u"www.first.ad"), TStringImpl(u""));
  landmark.GetContactInfo().AddField(2, TStringImpl(u"www.second.ad"), TStringImpl(u""));
  EXPECT_EQ(std::u16string(u"www.first.ad"),
            std::u16string(tq7CommonUi::CTQ7CommonUiMapOperations::WebAddressOf(landmark).GetString()));
}

}  // namespace
