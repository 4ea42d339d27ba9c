// The label manager: icon drawing state, atlases after a context loss, the
// drawing order, the per-frame collection with its kept-label rules, view
// state save and restore, and tile jobs on one or five workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "../../Platform/platform_fixture.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/NodTileData.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include <BitmapApi.h>
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadsPool.h"
#include "support/label_source_doubles.h"
#include "support/test_icons.h"
#include "support/styled_label_source.h"
#include "Platform/TQ7Types.h"

namespace {

using testing_platform::FailingHeap;

using wayline_test::Alive;
using wayline_test::FakeLabel;
using wayline_test::FakeSource;
using wayline_test::FakeTile;

// Runs the manager over a recording renderer and a fake source that tests steer through plain
// fields: loaded maps, countries, tiles, suspension. Labels are followed by address with Alive(),
// which tells whether the manager has deleted them.
class LabelMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mgr.reset(new CLabelMgr(&pRenderer));
    source.mgr = mgr.get();
  }
  void TearDown() override {
    // The labels go first, then the manager, and last the country labels, which belong to the
    // source's list and are not deleted by the manager.
    mgr->ClearLabels(false);
    mgr.reset();
    for (TLabelItemBase* c : source.countries) delete c;
  }
  // Hands a new label at y = 0 to the manager, which owns it from then on. The returned pointer
  // may be used for as long as the manager keeps the label; after a step that may drop it, ask
  // Alive() first.
  FakeLabel* Add(int32 layer, int32 x, int32 map = 1) {
    FakeLabel* l = new FakeLabel(layer, x, 0, map);
    mgr->AddLabel(l);
    return l;
  }
  // Returns a copy, so a list taken earlier is not changed by later collections. The pointers in
  // it still refer to the manager's labels.
  std::vector<const TLabelItemBase*> List() const {
    return std::vector<const TLabelItemBase*>(mgr->GetLabels().begin(), mgr->GetLabels().end());
  }

  // The scene takes the addresses of source and icons, which are declared after it and therefore
  // not yet constructed at this point.
  wayline_test::LabelScene scene{nullptr, &source, &icons};
  CRecordingRenderer renderer{&scene};
  // The manager is given the address of this pointer, so a test can take the renderer away by
  // setting it to null.
  IEngineRenderer* pRenderer = &renderer;
  FakeSource source;
  NumberedIcons icons;
  std::unique_ptr<CLabelMgr> mgr;
};

// ---------------------------------------------------------------------------

TEST_F(LabelMgrTest, IconDrawingRestoresTheStatesItSwitchedOn) {
  ASSERT_TRUE(mgr->Init());
  // Covers the four combinations of the two state bits that icon drawing needs.
  struct Case {
    uint32 before;
  } cases[] = {{0}, {32}, {256}, {32 | 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // Clears both bits first, so each round starts with exactly the bits of its case.
    renderer.DisableState(32 | 256);
    renderer.EnableState(c.before);
    rectf rc;
    // Switches on whichever of the two bits is missing. With 32 set before, 256 is added here, and
    // EndIconDrawing takes away 256 alone.
    EXPECT_EQ(1, mgr->DrawIcon(7, rc, 24, 24, 0, 0));
    EXPECT_TRUE(renderer.IsStateEnabled(32 | 256));
    EXPECT_TRUE(renderer.IsIconDrawing());
    mgr->EndIconDrawing();
    EXPECT_EQ(c.before, renderer.GetStateFlags());
    EXPECT_FALSE(renderer.IsIconDrawing());
  }
  // Without a DrawIcon only the icon-drawing flag changes.
  renderer.DisableState(32 | 256);
  // One of the two bits is on, but not through the manager, so EndIconDrawing must leave it on.
  renderer.EnableState(32);
  renderer.SetIconDrawing(true);
  mgr->EndIconDrawing();
  EXPECT_EQ(32u, renderer.GetStateFlags());
  EXPECT_FALSE(renderer.IsIconDrawing());
  // Batch 1 leaves the state to its caller.
  renderer.DisableState(32 | 256);
  rectf rc;
  EXPECT_EQ(2, mgr->DrawIcon(7, rc, 24, 24, 1, 0)) << "the second atlas has its own texture";
  EXPECT_EQ(0u, renderer.GetStateFlags());
}

// Follows an icon from its first packing through the repeated lookup to the loss of the context,
// after which the place is forgotten and the texture is loaded anew. The numbers returned by
// DrawIcon go with the textures: 1 for the first one loaded, 2 for the one after the loss.
TEST_F(LabelMgrTest, AtlasesAndIconPlacesStartAgainAfterAContextLoss) {
  ASSERT_TRUE(mgr->Init());
  EXPECT_EQ(1024, mgr->GetIconAtlas(0)->GetWidth());
  EXPECT_EQ(512, mgr->GetIconAtlas(0)->GetHeight());
  EXPECT_EQ(128, mgr->GetIconAtlas(1)->GetWidth());
  EXPECT_EQ(512, mgr->GetIconAtlas(1)->GetHeight());
  EXPECT_EQ(0u, renderer.texturesLoaded) << "textures come with the first icon";
  rectf first, again, second;
  ASSERT_EQ(1, mgr->DrawIcon(7, first, 20, 10, 0, 0));
  // The icon starts one texel in from the corner. Its 20 x 10 texels therefore end at 21 and 11,
  // divided by the atlas size of 1024 x 512.
  EXPECT_FLOAT_EQ(1.f / 1024, first.left);
  EXPECT_FLOAT_EQ(21.f / 1024, first.right);
  EXPECT_FLOAT_EQ(11.f / 512, first.bottom);
  ASSERT_EQ(1, mgr->DrawIcon(8, second, 20, 10, 0, 0));
  // The first icon ends at 21; its border and that of the second take one texel each, which gives
  // 23.
  EXPECT_FLOAT_EQ(23.f / 1024, second.left) << "one texel of border on each side";
  // The same icon in the same size comes from the cache: same place, and no second texture.
  ASSERT_EQ(1, mgr->DrawIcon(7, again, 20, 10, 0, 0));
  EXPECT_EQ(first.left, again.left);
  EXPECT_EQ(1u, renderer.texturesLoaded);

  mgr->OnContextReset();
  EXPECT_EQ(0u, renderer.texturesDeleted) << "ids of the lost context may name new textures";
  rectf packed;
  EXPECT_EQ(2, mgr->DrawIcon(7, packed, 20, 10, 0, 0)) << "packed again into the new atlas texture";
  EXPECT_FLOAT_EQ(1.f / 1024, packed.left);
  EXPECT_EQ(2u, renderer.texturesLoaded);
  // An icon that does not fit is not remembered as placed.
  rectf none;
  // The second atlas is 128 texels wide, so an icon of 1000 cannot fit.
  EXPECT_EQ(-1, mgr->DrawIcon(9, none, 1000, 10, 1, 0));
  CLabelMgr::TextureCacheDataA* entry = nullptr;
  // The key has the icon number in the low 32 bits and the size above: width in the lower ten
  // bits, height shifted left by ten. Here 1000 | 10 << 10 is 11240. The key must be built as the
  // manager builds it, or the lookup would miss for the wrong reason.
  EXPECT_FALSE(mgr->GetIconUvCacheRGBA().Find(int64(9) | int64(1000 | 10 << 10) << 32, entry, false));
  // A renderer that goes first takes its texture host with it.
  pRenderer = nullptr;
  mgr.reset();
  EXPECT_EQ(0u, renderer.texturesDeleted);
  // TearDown calls the manager without a null test, so it needs one to clear.
  mgr.reset(new CLabelMgr(&pRenderer));
}

TEST_F(LabelMgrTest, InitFailsWhenAnAtlasCannotBeMade) {
  // The failing heap is in place during Init alone and removed before the result is checked. The
  // second Init shows that a failed one leaves the manager able to try again.
  FailingHeap::Install(1 << 20);
  const bool ok = mgr->Init();
  FailingHeap::Remove();
  EXPECT_FALSE(ok);
  ASSERT_TRUE(mgr->Init());
}

// Values right after construction, before Init: the caches have their sizes, but there are no
// atlases yet.
TEST_F(LabelMgrTest, ConstructionValues) {
  EXPECT_EQ(96, mgr->GetDpi()) << "no screen metrics: at least 96";
  EXPECT_EQ(20, mgr->GetScreenMargin());
  EXPECT_EQ(FLT_MAX, mgr->GetAltitude());
  EXPECT_EQ(251u, mgr->GetIconUvCache().BucketCount());
  EXPECT_EQ(127u, mgr->GetIconUvCacheRGBA().BucketCount());
  EXPECT_EQ(89u, mgr->GetImageIconUvCache().BucketCount());
  EXPECT_EQ(101u, mgr->GetIconTextureCache().EntryCount());
  EXPECT_EQ(nullptr, mgr->GetIconAtlas(0));
  EXPECT_EQ(1u, renderer.GetObservers().size()) << "hears about context loss";
  // The new manager is constructed before reset() destroys the old one, so for a moment both are
  // registered. The old one has to remove itself and leave the new one in place.
  mgr.reset(new CLabelMgr(&pRenderer));
  EXPECT_EQ(1u, renderer.GetObservers().size()) << "the old one unregistered";
}

// ---------------------------------------------------------------------------
// Order

TEST(LabelOrder, LayerTable) {
  // Samples of the table, among them negative priorities and the last row, whose code is 111
  // although it stands at index 109.
  struct Row {
    int32 row;
    const char* code;
    int32 n, group, style, priority, kind;
  } rows[] = {{0, "NULL", 0, 255, 0, -1, 255},  {3, "ISL1", 3, 7, 1, 16, 1},    {34, "BRD3", 34, 7, 14, 4, 1},
              {56, "FRWY", 56, 5, 0, 14, 3},    {61, "RNRC", 61, 6, 18, 20, 5}, {65, "URB9", 65, 5, 0, 1, 2},
              {80, "DEM2", 80, 255, 0, 99, 255}, {88, "INFO", 88, 255, 0, 99, 255}, {99, "WAYP", 99, 255, 10, -5, 3},
              {106, "WLND", 106, 255, 1, -2, 4}, {109, "UNDF", 111, 255, 0, 99, 255}};
  for (const Row& r : rows) {
    const TLabelLayerInfo& i = kLabelLayerInfo[r.row];
    EXPECT_STREQ(r.code, i.m_pszCode) << r.row;
    EXPECT_EQ(std::make_tuple(r.n, r.group, r.style, r.priority, r.kind),
              std::make_tuple(int32(i.m_nCode), int32(i.m_nGroup), int32(i.m_nStyle), int32(i.m_nPriority),
                              int32(i.m_nKind)))
        << r.row;
  }
  // The rows before the last one carry their own index as code, so a layer number can be used
  // directly as an index into the table.
  for (int32 r = 0; r < 109; ++r) EXPECT_EQ(r, kLabelLayerInfo[r].m_nCode);
}

// In each pair of the table the label expected first has the larger x. An order that went by
// position alone would therefore fail every case; position decides after the other rules, as the
// last check shows.
TEST(LabelOrder, Rules) {
  FakeLabel drawn(40, 50), drawnEarlier(40, 60), undrawn(40, 10);
  drawn.m_nShown = 100;
  drawnEarlier.m_nShown = 200;
  FakeLabel capital(67, 90), city5(65, 10), waypoint(99, 500), country(106, 700), road(37, 0);
  capital.info.capital = 1;
  city5.info.nodeClass = 5;
  FakeLabel lmA(90, 90), lmB(90, 10), lmC(90, 50);
  lmA.info.flags = 0x800;
  lmC.info.categoryOrder = 3;
  struct Case {
    const char* what;
    const TLabelItemBase *first, *second;
  } cases[] = {
      {"equal priority: higher draw order first", &drawnEarlier, &drawn},
      {"undrawn after drawn", &drawn, &undrawn},
      {"capital before a class-5 city of lower priority", &capital, &city5},
      {"waypoint before a major city", &waypoint, &city5},
      {"country before a major city", &country, &capital},
      {"major city before a road of lower priority", &city5, &road},
      {"landmark flag 0x800 first", &lmA, &lmB},
      {"lower category order first", &lmC, &lmB},
  };
  // Asked both ways round, because the sort needs a strict order: if one label draws before
  // another, the reverse must be false.
  for (const Case& c : cases) {
    EXPECT_TRUE(LabelDrawsBefore(c.first, c.second)) << c.what;
    EXPECT_FALSE(LabelDrawsBefore(c.second, c.first)) << c.what;
  }
  // Everything but y is equal here, 9 against 3.
  FakeLabel p1(40, 5, 9), p2(40, 5, 3);
  EXPECT_TRUE(LabelDrawsBefore(&p2, &p1)) << "same x: smaller y first";
}

// The heap sort puts a shuffled list in order, whatever its length.
TEST(LabelOrder, HeapSortOrdersEveryLength) {
  // Includes the empty list, a single label and other small sizes, where a heap has missing
  // children.
  for (uint32 n : {0u, 1u, 2u, 3u, 17u, 500u}) {
    std::vector<std::unique_ptr<FakeLabel>> owned;
    std::vector<TLabelItemBase*> items;
    const int32 layers[] = {3, 40, 58, 66, 93, 99};
    for (uint32 i = 0; i < n; ++i) {
      // Mixes six layers with scattered x values, and y = i keeps any two labels from being equal
      // in position.
      owned.emplace_back(new FakeLabel(layers[i % 6], int32(i * 7919 % 1000), int32(i)));
      owned.back()->m_nShown = uint16(i % 3 * 50);
      items.push_back(owned.back().get());
    }
    // The length is the seed, so a failing order can be repeated.
    std::shuffle(items.begin(), items.end(), std::mt19937(n));
    TQ7SortLabelItems(items.data(), n);
    // Neighbours are compared backwards: no label may belong before the one it follows.
    for (uint32 i = 1; i < n; ++i) EXPECT_FALSE(LabelDrawsBefore(items[i], items[i - 1])) << n << " at " << i;
  }
}

// ---------------------------------------------------------------------------
// Collection

// A label the list cannot take is not kept half-way: its mark is cleared
// and it is deleted, so that a later collection offers it again.
TEST_F(LabelMgrTest, ALabelTheListCannotTakeIsDeleted) {
  // Ownership passes to AddLabel even when it fails, so the test neither deletes the label nor
  // reads through the pointer afterwards.
  FakeLabel* l = new FakeLabel(40, 1);
  FailingHeap::Install(1 << 20);
  mgr->AddLabel(l);
  FailingHeap::Remove();
  EXPECT_TRUE(mgr->GetLabels().empty());
  EXPECT_FALSE(Alive(l));
  mgr->AddLabel(nullptr);  // an item that could not be made
  EXPECT_TRUE(mgr->GetLabels().empty());
}

TEST_F(LabelMgrTest, SuspendedLabelsAreAllReleased) {
  FakeLabel* a = Add(40, 1);
  FakeLabel* b = Add(4, 2);
  // While the source reports suspension, a collection gathers nothing and deletes what the list
  // holds, whatever its layer.
  source.suspended = true;
  mgr->CollectLabels();
  EXPECT_TRUE(mgr->GetLabels().empty());
  EXPECT_FALSE(Alive(a));
  EXPECT_FALSE(Alive(b));
}

TEST_F(LabelMgrTest, AnUnloadedMapDropsItsLabelsOnly) {
  FakeLabel* keep = Add(40, 1, 1);
  FakeLabel* road = Add(40, 2, 2);
  FakeLabel* border = Add(31, 3, 2);
  FakeLabel* world = Add(105, 4);
  // Layer 105 is a world-map layer: its label stays because the source still marks it as
  // collected, not because of a loaded map.
  source.worldCollected.insert(world);
  // The country label is not added by hand; the collection takes it from the source's country
  // list.
  FakeLabel* country = new FakeLabel(106, 5);
  source.countries.push_back(country);
  source.loaded[2] = 0x4;
  mgr->CollectLabels();
  // The four labels added above and the country.
  EXPECT_EQ(5u, mgr->GetLabels().size());
  // Now the map is unknown to the source. Its labels on layers 40 and 31 go, which leaves the
  // label of map 1, the world label and the country.
  source.loaded.erase(2);
  mgr->CollectLabels();
  EXPECT_TRUE(Alive(keep));
  EXPECT_FALSE(Alive(road));
  EXPECT_FALSE(Alive(border));
  EXPECT_TRUE(Alive(world));
  auto list = List();
  EXPECT_EQ(3u, list.size());
  EXPECT_EQ(country, list[0]) << "countries draw first";
  EXPECT_NE(list.end(), std::find(list.begin(), list.end(), world));
}

TEST_F(LabelMgrTest, KeptLabelRules) {
  // A road of a map that stops showing roads is dropped with its mark
  // cleared; an area name of a map that stops showing areas is kept while its
  // record cannot go yet.
  source.loaded[3] = 0x2 | 0x4;
  FakeLabel* road = Add(40, 1, 3);
  FakeLabel* area = Add(4, 2, 3);
  FakeLabel* city = Add(66, 3, 3);
  // The map keeps its entry but shows nothing any more, unlike the test above, where the entry is
  // erased.
  source.loaded[3] = 0;
  mgr->UpdateKeptLabels();
  EXPECT_FALSE(Alive(road));
  EXPECT_TRUE(Alive(area));
  EXPECT_TRUE(Alive(city));
  // The surviving label of layer 66 sets this state, which the takeover by namesakes below builds
  // on.
  EXPECT_TRUE(mgr->AreCitiesKept());
  // Once its record can go, nothing holds the area label, and the next update deletes it.
  area->removable = true;
  mgr->UpdateKeptLabels();
  EXPECT_FALSE(Alive(area));
  // A world-map label whose square no longer marks it goes.
  FakeLabel* square = Add(107, 9);
  mgr->UpdateKeptLabels();
  EXPECT_FALSE(Alive(square));
  EXPECT_EQ(1u, mgr->GetLabels().size());
}

// Picture labels ("IMLO") of a map that shows its cities but drops its
// pictures (flag 0x20) go, whether or not their record could go anyway;
// logos stay, and without the flag pictures stay.
TEST_F(LabelMgrTest, PictureLabelsOfAMapThatDropsPicturesGo) {
  // Columns are layer, map flags, whether the record could go, and whether the label stays. The
  // last row shows the ordinary rule: without the flag 0x20 a removable picture still goes.
  struct Case {
    int32 layer;
    uint32 flags;
    bool removable, kept;
  } cases[] = {
      {kLayerIMLO, 0x8 | 0x20, false, false}, {kLayerIMLO, 0x8 | 0x20, true, false},
      {kLayerLOGO, 0x8 | 0x20, false, true},  {kLayerIMLO, 0x8, false, true},
      {kLayerIMLO, 0x8, true, false},
  };
  for (const Case& c : cases) {
    source.loaded[4] = c.flags;
    FakeLabel* label = Add(c.layer, 1, 4);
    label->removable = c.removable;
    mgr->UpdateKeptLabels();
    EXPECT_EQ(c.kept, Alive(label)) << c.layer << " " << c.flags << " " << c.removable;
    EXPECT_EQ(c.kept ? 1u : 0u, mgr->GetLabels().size());
    // Empties the list, so the count of the next case starts from nothing.
    mgr->ClearLabels(false);
  }
}

// A settlement label a tile job appended takes over from its kept namesake
// even when other jobs appended after it: it shows at once, the old one
// leaves the screen and gives up its keep mark.
TEST_F(LabelMgrTest, ASettlementLabelTakesOverFromItsKeptNamesake) {
  CNodData oldRecord, otherRecord;
  oldRecord.flags = kNF_HiddenWhilePlaced;
  otherRecord.flags = kNF_HiddenWhilePlaced;
  // Makes a settlement label of map 3 on layer 66. The texts are string literals, so the pointer
  // kept in m_pText stays valid for the whole test.
  auto settlement = [](CNodData* record, const wchar* text, int32 x) {
    TLabelNode* l = new TLabelNode();
    l->m_nLayer = 66;
    l->m_nMapId = 3;
    l->m_pNode = record;
    l->m_pText = text;
    l->m_WorldPos = vec2i(x, 0);
    return l;
  };
  TLabelNode* other = settlement(&otherRecord, u"Elsewhere", 5);
  TLabelNode* old = settlement(&oldRecord, u"Avila", 10);
  // Both old labels count as being on the screen, the state a takeover starts from.
  other->m_nShown = old->m_nShown = 50;
  mgr->AddLabel(other);
  mgr->AddLabel(old);
  source.loaded[3] = 0;  // its map is gone: the settlements are kept
  // Has to run before the new label comes in: it brings about the kept state asserted on the next
  // line.
  mgr->UpdateKeptLabels();
  ASSERT_TRUE(mgr->AreCitiesKept());
  CNodData freshRecord;
  TLabelNode* fresh = settlement(&freshRecord, u"Avila", 20);
  // Any value but 0 will do, since the takeover is expected to set the fade-in start to 0.
  fresh->m_nFadeInStart = 1234;
  mgr->AddLabel(fresh);
  // The new label is now no longer the last in the list, so OrderCityLabels has to find it by its
  // address and not take the end of the list for it.
  Add(40, 30);  // another tile's label came in meanwhile
  mgr->OrderCityLabels(fresh);
  EXPECT_EQ(0, fresh->m_nFadeInStart);
  EXPECT_EQ(0x7FFFFFFF, old->m_WorldPos.x);
  EXPECT_FALSE(oldRecord.flags & kNF_HiddenWhilePlaced);
  EXPECT_EQ(5, other->m_WorldPos.x) << "another name is not taken over";
  EXPECT_TRUE(otherRecord.flags & kNF_HiddenWhilePlaced);
  // a label not in the list changes nothing
  TLabelNode stray;
  // The stray label has the name of the kept settlement that was left alone. If its name were
  // enough, "Elsewhere" would now lose its place at x = 5.
  stray.m_nLayer = 66;
  stray.m_pText = u"Elsewhere";
  mgr->OrderCityLabels(&stray);
  EXPECT_EQ(5, other->m_WorldPos.x);
  mgr->ClearLabels(false);  // before the records go
}

// The node labels the tile jobs make: the places while settlements are
// shown at the render style's level, minor settlements below level 76.
TEST_F(LabelMgrTest, NodeLabelSwitchesFollowTheStyleLevel) {
  wayline_test::StyledLabelSource styled;
  // Points the scene at a source local to this test, so it has to be set back at the end.
  scene.source = &styled;
  struct Case {
    int32 level;
    bool cities, allClasses, minor;
  } cases[] = {{75, true, true, true}, {76, true, true, false}, {103, false, false, false}, {50, false, false, true}};
  // Levels 75 and 76 lie on both sides of the limit for minor settlements. The switch for all node
  // classes follows the cities flag and not the level: it is off at 103 and at 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    styled.level = c.level;
    styled.cities = c.cities;
    EXPECT_EQ(c.allClasses, mgr->ShowsAllNodeClasses());
    EXPECT_EQ(c.minor, mgr->ShowsMinorSettlements());
  }
  // TearDown still uses the manager after the styled source has been destroyed, so the scene must
  // not keep pointing to it.
  scene.source = &source;
}

TEST_F(LabelMgrTest, ACountryLabelOffScreenLeavesTheListAndComesBack) {
  FakeLabel* country = new FakeLabel(106, 5);
  source.countries.push_back(country);
  mgr->CollectLabels();
  ASSERT_EQ(1u, mgr->GetLabels().size());
  country->m_nShown = 50;
  // A hidden country leaves the list without being deleted. Its mark and its shown value are
  // reset, so that it comes back like a label not yet drawn.
  source.hiddenCountries.insert(country);
  mgr->CollectLabels();
  EXPECT_TRUE(mgr->GetLabels().empty());
  EXPECT_TRUE(Alive(country));
  EXPECT_FALSE(country->collected);
  EXPECT_EQ(0, country->m_nShown);
  source.hiddenCountries.clear();
  mgr->CollectLabels();
  EXPECT_EQ(1u, mgr->GetLabels().size());
}

TEST_F(LabelMgrTest, RemoveWorldLabelsTakesLayers105To108) {
  std::vector<FakeLabel*> made;
  // The layer serves as x as well. The position in this vector matters below: made[1] is layer 105
  // and made[2] is layer 106.
  for (int32 layer : {104, 105, 106, 107, 108, 109, 40}) made.push_back(Add(layer, layer));
  mgr->RemoveWorldLabels();
  std::set<int32> left;
  for (const TLabelItemBase* l : List()) left.insert(l->m_nLayer);
  EXPECT_EQ((std::set<int32>{104, 109, 40}), left);
  EXPECT_TRUE(Alive(made[2])) << "the country list owns country labels";
  // Removal took this label out of the list without deleting it, and it is not in the source's
  // country list either, so the test has to free it.
  delete made[2];
  EXPECT_FALSE(Alive(made[1]));
}

// Switches between two views that each have their own labels, names, values and records. Saving
// puts the manager's content into a state and restoring hands it back, so at any time either the
// manager or one state holds a label, not both.
TEST_F(LabelMgrTest, ViewStatesRoundTrip) {
  FakeLabel* a = Add(40, 1);
  mgr->GetNameIndex().Add(u"Main", vec2i(10, 10), 1);
  mgr->GetPoiValues().push_back(std::make_pair(static_cast<const void*>(a), 77u));
  tq7std::vector<uint32>* record = new tq7std::vector<uint32>();
  mgr->GetRecordList().push_back(record);
  TLabelViewState first, second;
  mgr->SaveLabelState(first, false);
  // The second state was never saved to, so restoring it gives the manager an empty list and an
  // empty name index.
  mgr->RestoreLabelState(second);  // a new view: empty
  EXPECT_TRUE(mgr->GetLabels().empty());
  EXPECT_EQ(0u, mgr->GetNameIndex().Count());
  FakeLabel* b = Add(40, 2);
  mgr->SaveLabelState(second, false);
  mgr->RestoreLabelState(first);
  EXPECT_EQ((std::vector<const TLabelItemBase*>{a}), List());
  EXPECT_EQ(1u, mgr->GetNameIndex().Count());
  ASSERT_EQ(1u, mgr->GetPoiValues().size());
  EXPECT_EQ(77u, mgr->GetPoiValues()[0].second);
  ASSERT_EQ(1u, mgr->GetRecordList().size());
  // The same pointer comes back, so the record was handed over and not copied.
  EXPECT_EQ(record, mgr->GetRecordList()[0]);
  // The restored state is left empty. If it kept its labels, two owners would hold the same
  // pointers.
  EXPECT_TRUE(first.labels.empty());
  EXPECT_EQ(0u, first.names.Count());
  mgr->SaveLabelState(first, false);
  mgr->RestoreLabelState(second);
  EXPECT_EQ((std::vector<const TLabelItemBase*>{b}), List());
  // Deletes b, the second view's label, before the first view's content takes its place.
  mgr->ClearLabels(false);
  mgr->RestoreLabelState(first);
  EXPECT_EQ((std::vector<const TLabelItemBase*>{a}), List());
}

// The record carries a count of no-label rectangles but not the rectangles:
// a restored count never exceeds what the manager's array holds.
TEST_F(LabelMgrTest, ARestoredNoLabelCountStaysWithinTheArray) {
  // No rectangles have been set, so the array holds none and the restored 5 comes back as 0.
  TLabelViewState state;
  state.nNoLabelsRect = 5;
  mgr->RestoreLabelState(state);
  TLabelViewState back;
  mgr->SaveLabelState(back, true);
  EXPECT_EQ(0, back.nNoLabelsRect);
}

TEST_F(LabelMgrTest, NoLabelRectanglesAreReplacedAndFreed) {
  tq7Api::TRect rects[2];
  rects[0].left = 1, rects[0].top = 2, rects[0].right = 30, rects[0].bottom = 40;
  rects[1].left = 5, rects[1].top = 6, rects[1].right = 7, rects[1].bottom = 8;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(rects, 2));
  int32 n = 0;
  // The pointer leads to the manager's own array. It stays good as long as the count stays the
  // same, and must not be read once another count has been set.
  const recti* kept = mgr->GetNoLabelsRectangles(n);
  ASSERT_EQ(2, n);
  EXPECT_EQ(recti(1, 2, 30, 40), kept[0]);
  EXPECT_EQ(recti(5, 6, 7, 8), kept[1]);
  // the same count keeps the array, another count replaces it
  rects[0].left = 9;
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(rects, 2));
  EXPECT_EQ(kept, mgr->GetNoLabelsRectangles(n));
  EXPECT_EQ(9, kept[0].left);
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(rects, 1));
  mgr->GetNoLabelsRectangles(n);
  EXPECT_EQ(1, n);
  // a saved count comes back within the array
  TLabelViewState state;
  state.nNoLabelsRect = 5;
  // The array has one rectangle, so the 5 in the state is limited to 1.
  mgr->RestoreLabelState(state);
  mgr->GetNoLabelsRectangles(n);
  EXPECT_EQ(1, n);
  // none
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(nullptr, 0));
  EXPECT_EQ(nullptr, mgr->GetNoLabelsRectangles(n));
  EXPECT_EQ(0, n);
  // a negative count is refused and frees the rectangles
  ASSERT_TRUE(mgr->SetNoLabelsRectangles(rects, 2));
  EXPECT_FALSE(mgr->SetNoLabelsRectangles(rects, -2));
  EXPECT_EQ(nullptr, mgr->GetNoLabelsRectangles(n));
  EXPECT_EQ(0, n);
  // rectangles that cannot be kept: false and none in force
  struct Case {
    int32 count;
    bool failHeap;
  } cases[] = {{(1 << 28) + 1, false}, {3, true}, {-1, false}, {INT_MIN, false}};
  // The first count, 268435457, at 16 bytes a rectangle needs 16 bytes more than 32 bits can
  // express, and a narrow size would shrink to 16. INT_MIN has no positive counterpart, so
  // negating it would not help. Since rects holds two entries, the call has to fail before it
  // copies any of the larger counts.
  for (const Case& c : cases) {
    if (c.failHeap) FailingHeap::Install(1 << 20);
    EXPECT_FALSE(mgr->SetNoLabelsRectangles(rects, c.count)) << c.count;
    FailingHeap::Remove();
    EXPECT_EQ(nullptr, mgr->GetNoLabelsRectangles(n));
    EXPECT_EQ(0, n);
  }
}

// The anchor at (500, 500) lies inside the view and the one at (5000, 500) far to its right, with
// the same answers in both modes. Without a view nothing is visible.
TEST(LabelAnchor, VisibleInTheViewOnly) {
  CMapController view;
  view.SetView(recti(0, 0, 1000, 1000), 6);
  struct Case {
    vec2i p;
    bool world;
    int32 visible;
  } cases[] = {
      {vec2i(500, 500), false, 1},
      {vec2i(5000, 500), false, 0},
      {vec2i(500, 500), true, 1},
      {vec2i(5000, 500), true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.visible, CLabelMgr::IsLabelAnchorVisible(c.p, &view, c.world)) << c.p.x;
  EXPECT_EQ(0, CLabelMgr::IsLabelAnchorVisible(vec2i(500, 500), nullptr, false));
}

TEST_F(LabelMgrTest, RemarkDropsLabelsOfUnloadedMapsAndMarksTheRest) {
  FakeLabel* a = Add(40, 1, 1);
  FakeLabel* b = Add(40, 2, 5);
  FakeLabel* ext = Add(89, 3, 5);
  // Both marks are taken away first, so that a set mark afterwards can come from RemarkLabels
  // alone.
  a->collected = ext->collected = false;
  mgr->RemarkLabels();
  EXPECT_TRUE(a->collected);
  EXPECT_FALSE(Alive(b));
  EXPECT_TRUE(ext->collected) << "extension labels are not bound to a map";
}

// Worker threads need the platform.
class LabelMgrPoolTest : public LabelMgrTest {
 protected:
  void SetUp() override {
    // The platform starts before the manager is made, and TearDown goes the other way: the manager
    // is gone before the platform and its workers shut down.
    ASSERT_EQ(1, tq7Platform::Init(0));
    LabelMgrTest::SetUp();
  }
  void TearDown() override {
    LabelMgrTest::TearDown();
    tq7Platform::Shutdown(0);
  }
};

// Tile jobs on the platform's workers, queued in different orders, give the
// list the same labels sort into when they are added on one thread.
TEST_F(LabelMgrPoolTest, TileCollectionOnThePlatformsWorkersIsTheOneThreadOrder) {
  ASSERT_NE(nullptr, tq7Platform::Get()->GetThreadsPool());
  // With a single worker the jobs would run one after another and the test would say nothing about
  // parallel collection.
  ASSERT_GT(tq7Platform::Get()->GetThreadsPool()->GetWorkerCount(), 1u);
  std::vector<FakeTile> tiles(64);
  const int32 layers[] = {4, 40, 58, 66, 93, 37};
  int32 x = 0;
  for (FakeTile& t : tiles) {
    t.mgr = mgr.get();
    // 64 tiles of 31 labels make 1984. Since 7919 and 100003 have no common factor, the 1984 x
    // values all differ. No two labels tie, so there is one right order to compare with.
    for (int32 k = 0; k < 31; ++k, ++x) t.labels.push_back(std::make_pair(layers[(x * 5 + k) % 6], (x * 7919) % 100003));
    source.tiles.push_back(&t);
  }
  // Copies layer and position as plain values and then clears the list, which deletes the labels.
  // Each run makes new ones, so pointers could not be compared between runs.
  auto take = [&] {
    std::vector<std::tuple<int32, int32, int32>> out;
    for (const TLabelItemBase* l : List()) out.emplace_back(l->m_nLayer, l->m_WorldPos.x, l->m_WorldPos.y);
    mgr->ClearLabels(false);
    return out;
  };
  // The reference run: the jobs are executed here on the test's own thread and just add their
  // labels, so the sort has to be called separately.
  for (FakeTile& t : tiles) t.Execute(3);
  mgr->SortLabels();
  const auto oneThread = take();
  // Queues the tiles through the source, in an order given by the seed. No sort is called here:
  // CollectLabels must deliver the list already in drawing order.
  auto collect = [&](uint32 seed) {
    source.shuffleSeed = seed;
    mgr->CollectLabels();
    return take();
  };
  const auto inOrder = collect(0);
  const auto shuffled = collect(12345);
  // Checks the number too, since two runs that lost the same labels would still be equal.
  EXPECT_EQ(64u * 31u, oneThread.size());
  EXPECT_EQ(oneThread, inOrder);
  EXPECT_EQ(oneThread, shuffled);
}

}  // namespace
