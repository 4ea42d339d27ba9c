// Extension resources and their manager: the resources Init makes, how the
// manager's calls reach the resources and combine their answers, the
// visibility step, settings, key look-up, dataset replacement.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Engine/MapResExt/Buildings.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "platform_fixture.h"
#include "support/resext_dataset_list.h"
#include "support/resext_plain_item.h"
#include "support/resext_probe.h"
#include "support/resext_scene.h"

namespace {

using Probe = wayline_test::ResExtProbe;

// Probes write their calls into the calls list. Managers are locals of the tests, so they are gone
// before this list is.
class MapResExtTest : public testing_platform::PlatformTest {
 protected:
  // Four different numbers, so that a rectangle passed on with swapped or missing sides is noticed
  // when a probe's seenView is compared with it.
  MapResExtTest() { scene.view = recti(1, 2, 3, 4); }
  wayline_test::PlainResExtScene scene;
  std::vector<std::string> calls;
};

TEST_F(MapResExtTest, InitMakesBuildingsThenLandmarks) {
  CMapResExtMgr mgr(&scene);
  ASSERT_TRUE(mgr.Init());
  ASSERT_EQ(2u, mgr.GetResourceCount());
  // The argument is the resource's kind, not its place in the list: two resources exist, yet 0 and
  // 1 find nothing while 2 and 3 do.
  IMapResExt* b = mgr.GetResource(3);
  IMapResExt* l = mgr.GetResource(2);
  ASSERT_NE(nullptr, b);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(std::u16string(u"Buildings"), std::u16string(b->GetName().GetString()));
  EXPECT_EQ(std::u16string(u"Landmarks"), std::u16string(l->GetName().GetString()));
  EXPECT_EQ(nullptr, mgr.GetResource(1));
  EXPECT_EQ(nullptr, mgr.GetResource(0));
  EXPECT_NE(nullptr, b->GetDatabaseItem());
  EXPECT_EQ(nullptr, l->GetDatabaseItem());
}

TEST_F(MapResExtTest, StoppingCallsEndAtTheFirstFailureAndRefreshAsksEveryone) {
  CMapResExtMgr mgr(&scene);
  ASSERT_TRUE(mgr.AddResource(new Probe(5, &calls)));
  // The middle probe is the one that answers false. Kind 7 behind it shows whether a call stopped
  // there or went on to the end.
  ASSERT_TRUE(mgr.AddResource(new Probe(6, &calls, false)));
  ASSERT_TRUE(mgr.AddResource(new Probe(7, &calls)));
  struct Case {
    const char* name;
    std::function<bool()> call;
    // Culling prepares and culls one resource before it turns to the next, so probe 5 is finished
    // when 6 fails. Refresh asks all three and still reports the failure.
    std::vector<std::string> expected;
  } cases[] = {
      {"visibility", [&] { return mgr.UpdateVisibility(3.0f); }, {"visibility 5", "visibility 6"}},
      {"render", [&] { return mgr.Render(); }, {"render 5", "render 6"}},
      {"labels", [&] { return mgr.CollectLabels(nullptr); }, {"labels 5", "labels 6"}},
      {"culling", [&] { return mgr.Culling(); }, {"prepare 5", "cull 5", "prepare 6", "cull 6"}},
      {"refresh", [&] { return mgr.Refresh(); }, {"refresh 5", "refresh 6", "refresh 7"}},
  };
  for (auto& c : cases) {
    calls.clear();
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_EQ(c.expected, calls) << c.name;
  }
  EXPECT_EQ(scene.view, static_cast<Probe*>(mgr.GetResource(5))->seenView);
}

TEST_F(MapResExtTest, ResourcesWithoutVisibleDatasetsAreNotCulledDrawnOrLabelled) {
  CMapResExtMgr mgr(&scene);
  Probe* hidden = new Probe(5, &calls);
  ASSERT_TRUE(mgr.AddResource(hidden));
  ASSERT_TRUE(mgr.AddResource(new Probe(6, &calls)));
  hidden->Hide();
  EXPECT_TRUE(mgr.Culling());
  EXPECT_TRUE(mgr.Render());
  EXPECT_TRUE(mgr.CollectLabels(nullptr));
  // Releasing is not limited to visible resources: the hidden probe 5 is asked as well. It may
  // still hold an item from the time it was shown.
  mgr.CursorMoved(false);
  EXPECT_EQ((std::vector<std::string>{"prepare 6", "cull 6", "render 6", "labels 6", "release 5", "release 6"}),
            calls);
}

TEST_F(MapResExtTest, AlarmsGoToLandmarksThenKindOneWithACurrentMap) {
  CMapResExtMgr mgr(&scene);
  ASSERT_TRUE(mgr.AddResource(new Probe(1, &calls)));
  ASSERT_TRUE(mgr.AddResource(new Probe(3, &calls)));
  // Added in the order 1, 3, 2 but asked 2 then 1, so the order is fixed by kind and not by
  // insertion. Kind 3 is not asked.
  ASSERT_TRUE(mgr.AddResource(new Probe(2, &calls)));
  EXPECT_TRUE(mgr.UpdateAlarms(9));
  EXPECT_EQ((std::vector<std::string>{"alarms 2", "alarms 1"}), calls);
  calls.clear();
  // Without a current map no resource is asked, and that counts as success.
  scene.currentMap = false;
  EXPECT_TRUE(mgr.UpdateAlarms(9));
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(mgr.UpdateFollowedRoute());  // no navigation service
}

TEST_F(MapResExtTest, GoingInvisibleDropsLabelsAndReleasesEveryItemOnce) {
  CMapResExtMgr mgr(&scene);
  ASSERT_TRUE(mgr.Init());
  CBuildings* b = static_cast<CBuildings*>(mgr.GetResource(3));
  // Hiding this layer makes the buildings resource invisible at its next visibility step. Labels
  // are dropped on the change from visible to hidden, so neither a repeated step nor the return to
  // visible adds a second entry.
  scene.hiddenLayers.insert("3DBL");
  EXPECT_TRUE(b->UpdateVisibility(1.0f));
  EXPECT_EQ(0, b->GetVisible());
  EXPECT_TRUE(b->UpdateVisibility(1.0f));  // no change: nothing dropped again
  EXPECT_EQ(std::vector<uint32>{3}, scene.dropped);
  scene.hiddenLayers.erase("3DBL");
  EXPECT_TRUE(b->UpdateVisibility(1.0f));
  EXPECT_EQ(1, b->GetVisible());
  EXPECT_EQ(std::vector<uint32>{3}, scene.dropped);
}

TEST_F(MapResExtTest, SettingsRestoreKindsZeroOneAndThreeAndLeaveLandmarksToTheirOwn) {
  CMapResExtMgr mgr(&scene);
  ASSERT_TRUE(mgr.Init());
  Probe* k0 = new Probe(0, &calls);
  Probe* k1 = new Probe(1, &calls);
  ASSERT_TRUE(mgr.AddResource(k0));
  ASSERT_TRUE(mgr.AddResource(k1));
  scene.hiddenLayers.insert("3DBL");
  mgr.GetResource(3)->UpdateVisibility(0);
  k1->Hide();
  TMapResExtSettings record;
  // 7 is neither of the two values a save writes, so a slot that SaveState passed over would stand
  // out.
  record.visible[0] = record.visible[1] = record.visible[2] = 7;
  ASSERT_TRUE(mgr.SaveState(record, 0));
  // The slots don't follow the kind numbers: slot 0 belongs to kind 3, slot 1 to kind 0 and slot 2
  // to kind 1. Saving and restoring have to agree on this.
  EXPECT_EQ(0, record.visible[0]);  // kind 3
  EXPECT_EQ(1, record.visible[1]);  // kind 0
  EXPECT_EQ(0, record.visible[2]);  // kind 1
  // everything changes, then the record comes back
  TMapResExtSettings flipped;
  // The opposite of the saved record in all three slots, so restoring the record afterwards must
  // change each of the three resources again.
  flipped.visible[0] = 1;
  flipped.visible[1] = 0;
  flipped.visible[2] = 1;
  ASSERT_TRUE(mgr.RestoreState(flipped));
  EXPECT_EQ(1, mgr.GetResource(3)->GetVisible());
  EXPECT_EQ(0, k0->GetVisible());
  EXPECT_EQ(1, k1->GetVisible());
  ASSERT_TRUE(mgr.RestoreState(record));
  EXPECT_EQ(0, mgr.GetResource(3)->GetVisible());
  EXPECT_EQ(1, k0->GetVisible());
  EXPECT_EQ(0, k1->GetVisible());
  EXPECT_EQ(1, mgr.GetResource(2)->GetVisible());  // its own setting, not a byte of the record
}

using NamedDataset = wayline_test::NamedResExtDataset;
using DatasetList = wayline_test::ResExtDatasetList;

TEST_F(MapResExtTest, DatasetsFoundByIndexMapAndReplacedByFileName) {
  std::string dir = ::testing::TempDir() + "mapresext_replace";
  // A file left by an earlier run must not be taken for this one's.
  std::remove((dir + "_old.dat").c_str());
  { std::ofstream(dir + "_old.dat") << "old"; }
  DatasetList list;
  tq7PWString oldPath(( dir + "_old.dat").c_str());
  list.Push(new NamedDataset(4, u"x/other.dat"));
  list.Push(new NamedDataset(9, oldPath.GetString()));
  // FindDataset goes by map id, GetDataset by position. With two datasets position 2 is one past
  // the end, which gives null and a logged check.
  EXPECT_EQ(9u, list.FindDataset(9)->GetMapId());
  EXPECT_EQ(nullptr, list.FindDataset(5));
  EXPECT_EQ(nullptr, list.GetCurrentDataset());
  EXPECT_EQ(nullptr, list.GetDataset(2));
  EXPECT_EQ(1, log->Count("nIdx < m_Datasets.size()"));
  // a new file of the same name (other case, other folder) replaces the old one
  std::string incoming = ::testing::TempDir() + "in/";
  std::system(("mkdir -p " + incoming).c_str());
  std::string newPath = incoming + "MAPRESEXT_REPLACE_OLD.DAT";
  { std::ofstream(newPath) << "new"; }
  // Matching ignores folder and case. The new content ends up under the old path, the incoming
  // file is gone, and the list shrinks from two to one with one dataset reported as added.
  EXPECT_TRUE(list.ReplaceDataset(nullptr, tq7PWString(newPath.c_str()).GetString()));
  EXPECT_EQ(1u, list.GetDatasetCount());
  EXPECT_EQ(1, list.added);
  std::ifstream replaced(dir + "_old.dat");
  std::string text;
  replaced >> text;
  EXPECT_EQ("new", text);
  EXPECT_FALSE(std::ifstream(newPath).good());
}

TEST_F(MapResExtTest, KeyLookUpAndItemRectangles) {
  NamedDataset d(1, u"k");
  // Keys are appended in rising order, as the loaded sections have them. The misses tried below
  // lie before the first key, between two keys and after the last.
  for (uint32 k : {2u, 5u, 9u}) d.Keys().push_back(TMapResExtKey{k, k * 10, 0});
  for (uint32 k : {0u, 3u, 10u}) EXPECT_EQ(nullptr, d.FindKey(k)) << k;
  ASSERT_NE(nullptr, d.FindKey(5));
  EXPECT_EQ(50u, d.FindKey(5)->a);
  EXPECT_EQ(90u, d.FindKey(9)->a);
  wayline_test::PlainResExtItem item;
  item.Set(7, vec2i(10, 20), u"name", &d);
  // The left and top sides belong to a rectangle, the right and bottom sides don't: (10, 20) is
  // inside the first one and outside the one that ends there.
  EXPECT_TRUE(item.IsInRect(recti(10, 20, 11, 21)));
  EXPECT_FALSE(item.IsInRect(recti(0, 0, 10, 20)));
  // The position is multiplied by 32 before the comparison: 10 x 32 = 320 and 20 x 32 = 640.
  EXPECT_TRUE(item.IsInRectScaled(recti(320, 640, 321, 641)));
  // Marks the position as being in camera units already. It is then compared without the factor,
  // and 10, 20 is far from the rectangle.
  item.Camera();
  EXPECT_FALSE(item.IsInRectScaled(recti(320, 640, 321, 641)));
  TMapResExtLandmark l;
  item.FillLandmark(l);
  // One unit is 0.00001 degree. Latitude comes from the second coordinate, 20, and longitude from
  // the first, 10.
  EXPECT_DOUBLE_EQ(0.0002, l.latitude);
  EXPECT_DOUBLE_EQ(0.0001, l.longitude);
  EXPECT_EQ(7, l.id);
  // the label manager's view of the same item: collecting its label marks it
  // done, clearing drops the done and shown bits, visible is flag bit 1
  ILabelItemExt& label = item;
  item.SetShown(true);
  EXPECT_TRUE(label.IsVisible());
  label.SetLabelCollected();
  EXPECT_TRUE(item.IsLabelDone());
  label.ClearLabelCollected();
  EXPECT_FALSE(item.IsLabelDone());
  // Both the done and the shown bit are gone, while visible and the camera mark set earlier
  // survive.
  EXPECT_EQ(CMapResExtItem::kVisible | CMapResExtItem::kCameraUnits, item.GetFlags());
  EXPECT_TRUE(label.IsVisible()) << "bit 1 stays";
  item.SetShown(false);
  // The cast names the interface that is asked; above, the same item was asked through its label
  // interface.
  EXPECT_FALSE(static_cast<IMapResExtItem&>(item).IsVisible());
}

}  // namespace
