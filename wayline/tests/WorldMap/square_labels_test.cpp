// The world-map labels of a square: city points and water names become
// label items once each while their records stay marked, points of
// countries an installed map covers are hidden, water names wait above the
// low-altitude threshold, and names are cut to the name buffer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/MapRes/WorldMap/SquareData.h"
#include "support/square_label_host.h"

namespace {

using testing_platform::PlatformTest;

using Host = wayline_test::SquareLabelHost;

CSquareData::TNode City(int32 x, int32 y, int32 kind, uint32 name, int32 country = 1, int32 population = 3) {
  CSquareData::TNode n;
  n.x = x, n.y = y, n.kind = kind, n.nameOffset = name, n.country = country, n.population = population;
  n.flags = CSquareData::kRecordVisible;
  return n;
}
CSquareData::TArea Water(const std::vector<vec2i>& ring, int32 name, int32 ax, int32 ay) {
  CSquareData::TArea w;
  w.points = ring;
  w.UpdateBounds();
  w.nameOffset = name;
  w.anchorX = ax, w.anchorY = ay;
  w.flags = CSquareData::kRecordVisible;
  return w;
}
std::vector<vec2i> Square(int32 x, int32 y, int32 side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

class SquareLabelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    square.SetIndex(37);
    host.names = {{10, u"Paris"}, {11, u"Lyon"}, {12, u"Nowhere"}, {20, u"Lake"}, {21, u"Pond"}};
  }
  void TearDown() override {
    host.labels.clear();
    square.m_Nodes.clear();
    square.m_Waters.clear();
    PlatformTest::TearDown();
  }
  Host host;
  CSquareData square;
};

TEST_F(SquareLabelTest, CitiesBecomeLabelsOnce) {
  square.m_Nodes.push_back(City(100, -200, 1, 10, 1, 21));
  square.m_Nodes.push_back(City(300, 400, 0, 11));
  square.m_Nodes.push_back(City(500, 600, 2, 12));  // neither city nor capital
  square.CollectLabels(host);
  ASSERT_EQ(2u, host.labels.size());
  const TLabelNode* paris = host.Node(0);
  ASSERT_NE(nullptr, paris);
  EXPECT_EQ(kLayerWCIT, paris->m_nLayer);
  EXPECT_EQ(1, paris->m_bCapital);
  EXPECT_EQ(u"Paris", std::u16string(paris->m_pText));
  EXPECT_EQ(100 * 32, paris->m_WorldPos.x);
  EXPECT_EQ(-200 * 32, paris->m_WorldPos.y);
  EXPECT_EQ(37, paris->m_nMapId);
  EXPECT_EQ(0, paris->m_nIndex);
  EXPECT_EQ(21, paris->m_nRank);
  const TLabelNode* lyon = host.Node(1);
  EXPECT_EQ(0, lyon->m_bCapital);
  EXPECT_EQ(1, lyon->m_nIndex);
  EXPECT_EQ(CSquareData::kRecordCollected, square.IsLabelCollected(0, 1));
  // collected records wait until their label is dropped
  square.CollectLabels(host);
  EXPECT_EQ(2u, host.labels.size());
  square.ClearLabelCollected(0, 1);
  square.CollectLabels(host);
  ASSERT_EQ(3u, host.labels.size());
  EXPECT_EQ(1, host.Node(2)->m_nIndex);
}

TEST_F(SquareLabelTest, CoveredCountriesShowNoWorldCities) {
  host.checkMaps = true;
  host.covered[4] = true;
  square.m_Nodes.push_back(City(0, 0, 0, 10, 4));
  square.m_Nodes.push_back(City(10, 0, 0, 11, 5));
  square.m_Nodes.push_back(City(20, 0, 0, 12, 4));
  square.CollectLabels(host);
  ASSERT_EQ(1u, host.labels.size());
  EXPECT_EQ(u"Lyon", std::u16string(host.labels[0]->m_pText));
  EXPECT_EQ(0u, square.IsVisible(0, 0));
  EXPECT_EQ(0u, square.IsVisible(0, 2));
  EXPECT_EQ(2, host.hasCountryCalls);  // once per country
  // without the installed-maps check every visible city is labelled
  host.checkMaps = false;
  square.m_Nodes[0].flags |= CSquareData::kRecordVisible;
  square.CollectLabels(host);
  EXPECT_EQ(2u, host.labels.size());
}

TEST_F(SquareLabelTest, WaterNamesAtTheirPoint) {
  square.m_Waters.push_back(Water(Square(1000, 1000, 5000), 20, 7, 8));  // a placeholder square
  square.m_Waters.push_back(Water(Square(1000, 1000, 5001), 21, 7, 8));  // too large: its label point
  square.m_Waters.push_back(Water(Square(0, 0, 10), -1, 0, 0));          // no name
  // at low altitude no water names
  host.low = true;
  square.CollectLabels(host);
  EXPECT_TRUE(host.labels.empty());
  host.low = false;
  square.CollectLabels(host);
  ASSERT_EQ(2u, host.labels.size());
  EXPECT_EQ(kLayerWWAT, host.labels[0]->m_nLayer);
  EXPECT_EQ(3500, host.labels[0]->m_WorldPos.x);
  EXPECT_EQ(3500, host.labels[0]->m_WorldPos.y);
  EXPECT_EQ(7, host.labels[1]->m_WorldPos.x);
  EXPECT_EQ(8, host.labels[1]->m_WorldPos.y);
  EXPECT_EQ(1, host.labels[1]->m_nIndex);
  EXPECT_EQ(CSquareData::kRecordCollected, square.IsLabelCollected(3, 0));
  EXPECT_EQ(0u, square.IsLabelCollected(3, 2));
  // an uncovered square reads the main database, a covered one the other
  EXPECT_EQ(std::vector<bool>({true, true}), host.mainAsked);
  square.SetCoverId(3);
  square.ClearLabelCollected(3, 0);
  square.CollectLabels(host);
  EXPECT_FALSE(host.mainAsked.back());
}

TEST_F(SquareLabelTest, LongNamesAreCutToTheBuffer) {
  host.names[30] = std::u16string(300, u'x');
  square.m_Nodes.push_back(City(0, 0, 0, 30));
  square.CollectLabels(host);
  ASSERT_EQ(1u, host.labels.size());
  EXPECT_EQ(200u, host.capacities[0]);
  EXPECT_EQ(199u, std::u16string(host.labels[0]->m_pText).size());
}

}  // namespace
