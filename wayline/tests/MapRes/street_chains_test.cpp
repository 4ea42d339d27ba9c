// Street-name chains over synthetic road-tile links: chaining, visibility,
// names and the label layout.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "../Platform/platform_fixture.h"
#include "Engine/MapRes/StreetChains.h"
#include "Engine/QTMap/QTreeNode.h"
#include "support/street_chain_tile.h"

namespace {

using FakeScene = testing_support::ChainScene;
using Tile = testing_support::ChainTile;

// The links (by their first x) of every chain of class k, "R" after a
// reversed one, chains separated by "|".
std::string Chains(CStreetChainSet& set, int32 k) {
  // An empty result means the class has no chain, which is how the tests below show that a level
  // leaves a class out.
  std::string out;
  for (CStreetChain* c = set.FirstChain(k); c; c = set.NextChain(k, c)) {
    if (!out.empty()) out += "|";
    // The links hang in a ring whose head node holds no link of its own, so the walk starts at its
    // next node and stops on coming back to it.
    const CStreetChain::TLinkNode* s = c->GetLinks();
    for (const CStreetChain::TLinkNode* n = s->next; n != s; n = n->next) {
      // The x is that of the first stored point whatever the direction: a link stored from 20 to
      // 10 and walked from 10 to 20 prints as "20R".
      out += std::to_string(n->link->m_pPoints[0].x) + ((n->link->m_flags & kLF_Reversed) ? "R" : "") +
             (n->next != s ? "," : "");
    }
  }
  return out;
}

// The text is made while the set still lives, since the chains go with it on return. The default
// class 0 is one that the levels used here take.
std::string Build(Tile& t, int32 level, int32 cls = 0) {
  CStreetChainSet set(nullptr);
  set.Build(t.Classes(cls), level);
  return Chains(set, cls);
}

class StreetChainsTest : public testing_platform::PlatformTest {};

TEST_F(StreetChainsTest, LinksMeetingEndToEndMakeOneChain) {
  // Links are added in the listed order, and that order matters: the first starts a chain, and
  // later ones join it in front or behind, or start another. In "head to head" the first link is
  // turned round, so the chain runs 10, 0, -10 and reads "0R,0".
  struct Case {
    const char* what;
    std::vector<std::pair<int32, std::vector<vec2i>>> links;
    int32 level;
    const char* chains;
  } cases[] = {
      {"head to head", {{1, {{0, 0}, {10, 0}}}, {1, {{0, 0}, {-10, 0}}}}, 0, "0R,0"},
      {"tail to head", {{1, {{0, 0}, {10, 0}}}, {1, {{-10, 0}, {0, 0}}}}, 0, "-10,0"},
      {"head to tail", {{1, {{0, 0}, {10, 0}}}, {1, {{10, 0}, {20, 0}}}}, 0, "0,10"},
      {"tail to tail", {{1, {{0, 0}, {10, 0}}}, {1, {{20, 0}, {10, 0}}}}, 0, "0,20R"},
      {"apart", {{1, {{0, 0}, {10, 0}}}, {1, {{11, 0}, {20, 0}}}}, 0, "0|11"},
      {"other name", {{1, {{0, 0}, {10, 0}}}, {2, {{10, 0}, {20, 0}}}}, 0, "0|10"},
      {"no name", {{1, {{0, 0}, {10, 0}}}, {-1, {{10, 0}, {20, 0}}}, {1, {{10, 0}, {30, 0}}}}, 0, "0,10"},
      {"lowest two bits at level 2", {{1, {{0, 0}, {100, 0}}}, {1, {{103, 3}, {200, 0}}}}, 2, "0,103"},
      {"lowest two bits at level 0", {{1, {{0, 0}, {100, 0}}}, {1, {{103, 3}, {200, 0}}}}, 0, "0|103"},
      {"third bit at level 2", {{1, {{0, 0}, {100, 0}}}, {1, {{104, 0}, {200, 0}}}}, 2, "0|104"},
      // Only the last chain of the class is tried.
      {"last chain only", {{1, {{0, 0}, {10, 0}}}, {2, {{50, 0}, {60, 0}}}, {1, {{10, 0}, {20, 0}}}}, 0, "0|50|10"},
  };
  // Ends are compared after dropping as many low bits as the level says. At level 2, 100 and 103
  // both give 25 and meet, while 104 gives 26 and stays apart; at level 0 the coordinates must be
  // equal.
  for (const Case& c : cases) {
    Tile t;
    for (auto& l : c.links) t.Add(l.first, l.second);
    EXPECT_EQ(c.chains, Build(t, c.level)) << c.what;
  }
}

// The class limit falls as the level rises: level 1 takes class 4 but not 5, level 2 takes class 3
// but not 4.
TEST_F(StreetChainsTest, LevelsTakeTheirClasses) {
  Tile t;
  t.Add(1, {{0, 0}, {10, 0}});
  EXPECT_EQ("0", Build(t, 0, 10));
  EXPECT_EQ("", Build(t, 1, 5));
  EXPECT_EQ("0", Build(t, 1, 4));
  EXPECT_EQ("", Build(t, 2, 4));
  EXPECT_EQ("0", Build(t, 2, 3));
}

// Fixture for tests on a single chain of class 0 at level 0. The chain's nodes point at the tile's
// links, so flags and names changed through Link() reach the chain without another Build.
class OneChain : public StreetChainsTest {
 protected:
  CStreetChain& Make(std::initializer_list<std::vector<vec2i>> links) {
    for (auto& l : links) t.Add(1, l, t.count + 100);
    set.reset(new CStreetChainSet(nullptr));
    set->Build(t.Classes(), 0);
    // EXPECT is used because the ASSERT macros return without a value, which a method returning a
    // reference can't do. That reference is good for as long as the set is kept.
    EXPECT_EQ(1u, set->GetChainCount(0));
    return *set->FirstChain(0);
  }
  // The arena goes back to the platform before it shuts down.
  void TearDown() override {
    set.reset();
    StreetChainsTest::TearDown();
  }
  CLink& Link(int32 i) { return t.links[i]; }
  Tile t;
  std::unique_ptr<CStreetChainSet> set;
  FakeScene scene;
};

TEST_F(OneChain, VisibilityFollowsTheDiagonalAtTheScale) {
  CStreetChain& c = Make({{{0, 0}, {90, 0}}, {{90, 0}, {90, 120}}});  // box 90 x 120: diagonal 150
  scene.scale = 10;  // 15.0
  set->UpdateVisibility(scene, 0, true);
  EXPECT_EQ(150, c.GetDiagonal());
  EXPECT_TRUE(c.flags & CStreetChain::kVisible);
  // At this scale the diagonal measures 150 / (150 / 14.9) = 14.9, just short of the 15.0 that
  // passed above.
  scene.scale = 150.0f / 14.9f;
  set->UpdateVisibility(scene, 0, true);
  EXPECT_FALSE(c.flags & CStreetChain::kVisible);
  // Scale 1 makes the diagonal 150 again, large enough, so that the horizon alone can hide the
  // chain.
  scene.scale = 1;
  scene.horizon = scene.beyond = true;
  set->UpdateVisibility(scene, 0, true);
  EXPECT_FALSE(c.flags & CStreetChain::kVisible) << "beyond the horizon";
  scene.horizon = scene.beyond = false;
  for (int32 i = 0; i < t.count; ++i) Link(i).m_flags &= uint8(~kLF_Visible);
  set->UpdateVisibility(scene, 0, true);
  EXPECT_FALSE(c.flags & CStreetChain::kVisible) << "no link shown";
  // One shown link is enough to bring the whole chain back.
  Link(1).m_flags |= kLF_Visible;
  scene.route = true;
  scene.routeLink = Link(1).m_recordPosition;
  set->UpdateVisibility(scene, 0, true);
  EXPECT_TRUE(c.flags & CStreetChain::kVisible);
  EXPECT_TRUE(c.flags & CStreetChain::kOnRoute);
  // The chain itself stays visible through link 1, but a route link counts only while it is shown
  // itself.
  scene.routeLink = Link(0).m_recordPosition;  // not shown
  set->UpdateVisibility(scene, 0, true);
  EXPECT_FALSE(c.flags & CStreetChain::kOnRoute);
}

TEST_F(OneChain, HugeBoxesKeepTheirDiagonal) {
  // The box is 4,000,000,000 wide, which overflows a 32-bit int, and its diagonal is longer still.
  // The result must stop at INT_MAX, because a wrapped value could turn negative and hide the
  // chain.
  CStreetChain& c = Make({{{-2000000000, -2000000000}, {2000000000, 2000000000}}});
  set->UpdateVisibility(scene, 0, true);
  EXPECT_EQ(INT_MAX, c.GetDiagonal());
  EXPECT_TRUE(c.flags & CStreetChain::kVisible);
}

TEST_F(OneChain, LayoutResetsOnlyForTheSoleOwner) {
  CStreetChain& c = Make({{{0, 0}, {500, 0}}});
  ASSERT_TRUE(c.FindName(nullptr));
  ASSERT_TRUE(c.UpdateLayout(scene));
  // A placed label is entered by hand so that the reset has something to clear.
  c.GetPlaced().push_back(0);
  set->MarkAll(CStreetChain::kResetLayout);
  // With false as the last argument the reset stays pending: flag and placed labels are both kept
  // until a call with true carries it out.
  set->UpdateVisibility(scene, 0, false);
  EXPECT_TRUE(c.flags & CStreetChain::kResetLayout);
  EXPECT_EQ(1u, c.GetPlaced().size());
  set->UpdateVisibility(scene, 0, true);
  EXPECT_FALSE(c.flags & CStreetChain::kResetLayout);
  EXPECT_TRUE(c.GetPlaced().empty());
  EXPECT_EQ(0.0f, c.GetScale());
  const int before = scene.measures;
  ASSERT_TRUE(c.UpdateLayout(scene));
  EXPECT_EQ(before + 1, scene.measures) << "the name is measured again";
}

TEST_F(OneChain, NamesComeFromTheFirstLinksMarkedEntry) {
  CStreetChain& c = Make({{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}});
  ASSERT_TRUE(c.FindName(nullptr));
  EXPECT_EQ(std::u16string(u"Elm"), std::u16string(c.GetName().GetString()));
  t.SetNames(Link(0), {{7, u"Elm"}});
  EXPECT_FALSE(c.FindName(nullptr)) << "no plain-name entry";
  // The first entry is passed over for its id 7 and the second for its empty text, so "Oak" wins
  // and "Ash" is never reached.
  t.SetNames(Link(0), {{7, u"A7"}, {-1, u""}, {-1, u"Oak"}, {-1, u"Ash"}});
  ASSERT_TRUE(c.FindName(nullptr)) << "empty entries are skipped";
  EXPECT_EQ(std::u16string(u"Oak"), std::u16string(c.GetName().GetString()));
  t.SetNames(Link(1), {{-1, u""}});
  EXPECT_FALSE(c.FindName(nullptr)) << "every link needs a valid name";
  // Link 1 gets a valid name again, so the next failure can come from the missing name offset
  // alone.
  t.SetNames(Link(1), {{-1, u"Elm"}});
  Link(1).m_nameOffset = CLink::kNone;
  EXPECT_FALSE(c.FindName(nullptr)) << "every link needs a name id";
}

TEST_F(OneChain, PolylineFollowsTheChainInTheLabellersFrame) {
  // The second link is stored backwards; a degenerate two-point link is
  // taken whole.
  CStreetChain& c = Make({{{10, 20}, {30, 20}}, {{50, 20}, {30, 20}}, {{50, 20}, {50, 20}}});
  ASSERT_TRUE(c.FindName(nullptr));
  scene.origin = vec2i(10, 100);
  scene.hf = 0.5f;
  ASSERT_TRUE(c.UpdateLayout(scene));
  std::string pts;
  // x is (map x - origin x) * hf and y is origin y - map y, unscaled: (30, 20) gives (30 - 10) *
  // 0.5 = 10 and 100 - 20 = 80. The second link adds just its far end, as the joint is already
  // there; the degenerate one adds both points, which makes five.
  for (const vec2& p : c.GetPolyline()) pts += std::to_string(int(p.x)) + ":" + std::to_string(int(p.y)) + " ";
  EXPECT_EQ("0:80 10:80 20:80 20:80 20:80 ", pts);
  EXPECT_EQ(1, scene.simplified);
  // Without the rebuild flag only the first point follows the origin.
  scene.origin = vec2i(0, 100);
  // The first point moves to (10 - 0) * 0.5 = 5 while the second keeps its old 10. After kRebuild
  // it becomes 30 * 0.5 = 15, and the layout clears the flag.
  ASSERT_TRUE(c.UpdateLayout(scene));
  EXPECT_EQ(5.0f, c.GetPolyline()[0].x);
  EXPECT_EQ(10.0f, c.GetPolyline()[1].x);
  c.flags |= CStreetChain::kRebuild;
  ASSERT_TRUE(c.UpdateLayout(scene));
  EXPECT_EQ(15.0f, c.GetPolyline()[1].x);
  EXPECT_FALSE(c.flags & CStreetChain::kRebuild);
}

// The repetitions are the largest power of two not above length / D, less one. For 139, 139 / 35
// gives 3, so 2 - 1 = 1; for 140 it gives 4, so 4 - 1 = 3. With no repetition there is still one
// label to place. The caps 0x3FFF and 0x7FFF keep the counts within int16.
TEST_F(StreetChainsTest, RepetitionsArePowersOfTwoLessOne) {
  // Name "Elm": 30 pixels; spacing 5: D = 35.
  struct Case {
    int32 length;
    float spacing;
    int16 reps;
    int16 fit;
    int16 toPlace;
  } cases[] = {
      {34, 5, 0, 1, 1},     {69, 5, 0, 2, 1},     {70, 5, 1, 2, 1},    {139, 5, 1, 4, 1},
      {140, 5, 3, 4, 3},    {280, 5, 7, 8, 7},    {559, 5, 7, 17, 7},     {1119, 5, 15, 34, 15},
      // A spacing that gives D = 0 places one label; a huge count is capped.
      {500, -30, 0, 15, 1}, {2000000, 0.0001f - 30, 0x3FFF, 0x7FFF, 0x3FFF},
  };
  for (const Case& k : cases) {
    Tile t;
    t.Add(1, {{0, 0}, {k.length, 0}});
    CStreetChainSet set(nullptr);
    set.Build(t.Classes(), 0);
    CStreetChain& c = *set.FirstChain(0);
    ASSERT_TRUE(c.FindName(nullptr));
    FakeScene scene;
    scene.spacing = k.spacing;
    ASSERT_TRUE(c.UpdateLayout(scene)) << k.length;
    ASSERT_EQ(1u, c.GetSections().size());
    const TChainSection& s = c.GetSections()[0];
    EXPECT_EQ(k.reps, s.repetitions) << k.length;
    EXPECT_EQ(k.fit, s.labelsFit) << k.length;
    EXPECT_EQ(k.toPlace, s.labelsToPlace) << k.length;
    ASSERT_EQ(size_t(k.reps > 0 ? k.reps : 1), c.GetPositions().size()) << k.length;
    if (k.reps > 0 && k.reps < 100) {
      // This comes to length / repetitions, with half a step free at either end: 280 with 7 labels
      // gives 40, so the first sits at 20 and the last at 260.
      const float d = (float(k.length) - k.reps * 30.0f) / k.reps + 30.0f;
      EXPECT_FLOAT_EQ(d / 2, c.GetPositions()[0]) << k.length;
      EXPECT_FLOAT_EQ(d / 2 + (k.reps - 1) * d, c.GetPositions().back()) << k.length;
    } else if (k.reps == 0) {
      // A single label goes to the middle of the street.
      EXPECT_FLOAT_EQ(k.length / 2.0f, c.GetPositions()[0]);
    }
    EXPECT_EQ(1u, c.GetSectionOrder().size());
    EXPECT_FALSE(c.AllPlaced());
  }
}

// Seven labels of "Elm" (30 pixels) 40 apart along a street of 280: a placed
// label is too close to another position when it lies nearer than the name
// width plus the distance asked for.
TEST_F(StreetChainsTest, PlacedLabelsKeepOthersAtTheirNameWidthPlusADistance) {
  Tile t;
  t.Add(1, {{0, 0}, {280, 0}});
  CStreetChainSet set(nullptr);
  set.Build(t.Classes(), 0);
  CStreetChain& c = *set.FirstChain(0);
  ASSERT_TRUE(c.FindName(nullptr));
  FakeScene scene;
  scene.spacing = 5;
  ASSERT_TRUE(c.UpdateLayout(scene));
  ASSERT_EQ(7u, c.GetPositions().size());
  ASSERT_FLOAT_EQ(40.f, c.GetPositions()[1] - c.GetPositions()[0]);
  EXPECT_FALSE(c.IsTooClose(1, 5)) << "nothing placed";
  // The entry is an index into the positions, so the label at position 0 now counts as placed.
  c.GetPlaced().push_back(0);
  const struct {
    int32 index;
    float distance;
    bool skipSame, tooClose;
  } cases[] = {
      {1, 5, false, false},  {1, 10.5f, false, true}, {2, 49, false, false}, {2, 51, false, true},
      {0, 0, false, true},   {0, 0, true, false},     {7, 1000, false, false}, {-1, 1000, false, false},
  };
  // Position 1 is 40 away: 30 + 5 = 35 leaves it free, 30 + 10.5 = 40.5 does not. Position 2 is 80
  // away, between 79 and 81. Position 0 clashes with itself unless skipSame is set, and indexes
  // outside 0 to 6 are never too close, whatever the distance.
  for (const auto& k : cases)
    EXPECT_EQ(k.tooClose, c.IsTooClose(k.index, k.distance, k.skipSame)) << k.index << " " << k.distance;
}

TEST_F(OneChain, AChainOfOnePointIsUnusable) {
  CStreetChain& c = Make({{{5, 5}}});
  ASSERT_TRUE(c.FindName(nullptr));
  EXPECT_FALSE(c.UpdateLayout(scene));
  EXPECT_TRUE(c.flags & CStreetChain::kUnusable);
  // The chain is refused again once it is marked unusable.
  EXPECT_FALSE(c.UpdateLayout(scene));
}

}  // namespace
