// The label manager collects the labels of the test town's visible tiles:
// the tile collectors hand it their items through the scene.
#include <gtest/gtest.h>

#include <set>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "qtmap_fixture.h"
#include "support/label_scene.h"
#include "support/recording_renderer.h"
#include "support/map_tiles_label_source.h"

namespace {
using TownSource = wayline_test::MapTilesLabelSource;

}  // namespace

class TownLabelsTest : public OpenTownTest {
 protected:
  // The town opened with its tiles of the central view settled.
  void SetUp() override {
    OpenTownTest::SetUp();
    view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
    view.unitsPerPixel = 2.0;
    Settle(map, view);
  }
  CMapController view;
};

TEST_F(TownLabelsTest, TheTownsTilesGiveTheManagerItsLabels) {

  TownSource source(map);
  wayline_test::LabelScene labelScene{nullptr, &source};
  CRecordingRenderer renderer(&labelScene);
  IEngineRenderer* pRenderer = &renderer;
  CLabelMgr labels(&pRenderer);
  scene->SetLabelSink(&labels);
  labels.CollectLabels();
  EXPECT_EQ(0u, scene->GetLabelCount());  // everything went to the manager
  const tq7std::vector<TLabelItemBase*>& list = labels.GetLabels();
  std::multiset<std::u16string> houses;
  std::set<std::u16string> texts;
  uint32 nodes = 0, areas = 0, icons = 0;
  for (TLabelItemBase* l : list) {
    // points of interest show their icon, everything else a text
    if (l->m_nLayer == kLayerLOGO || l->m_nLayer == kLayerIMLO) {
      EXPECT_EQ(nullptr, l->m_pText);
      ++icons;
      ++nodes;
      continue;
    }
    ASSERT_NE(nullptr, l->m_pText);
    texts.insert(l->m_pText);
    if (dynamic_cast<THouseNumberLabel*>(l)) houses.insert(l->m_pText);
    nodes += dynamic_cast<TLabelNode*>(l) != nullptr;
    areas += dynamic_cast<TLabelArea*>(l) != nullptr;
  }
  EXPECT_EQ((std::multiset<std::u16string>{u"1", u"2", u"39", u"40"}), houses);
  EXPECT_EQ(12u, nodes);
  EXPECT_EQ(2u, areas);
  EXPECT_TRUE(texts.count(u"B42"));
  EXPECT_EQ(3u, icons);
  // (the place's map name "0Place 1" without its plain-name mark)
  EXPECT_TRUE(texts.count(u"Place 1"));
  EXPECT_EQ(12u, LabelledNodes(map));
  // the list is in drawing order
  for (uint32 i = 1; i < list.size(); ++i) EXPECT_FALSE(LabelDrawsBefore(list[i], list[i - 1])) << i;
  // collected records are not collected again
  const uint32 count = list.size();
  labels.CollectLabels();
  EXPECT_EQ(count, labels.GetLabels().size());
  // cleared with their marks, the labels come back with the next pass
  labels.ClearLabels(false);
  EXPECT_EQ(0u, LabelledNodes(map));
  labels.CollectLabels();
  EXPECT_EQ(count, labels.GetLabels().size());
  labels.ClearLabels(false);
  scene->SetLabelSink(nullptr);
}
