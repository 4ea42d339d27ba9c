// Street-name chains for tests: a labeller scene with fixed answers (names
// 10 pixels a character, bisection levels of 2^k positions) and road links
// with their own point and name storage, contiguous as a tile class holds
// them (names "Elm" unless set).
#pragma once
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/MapRes/StreetChains.h"
#include "Engine/QTMap/QTreeNode.h"

namespace testing_support {

class ChainScene : public IStreetChainScene {
 public:
  bool FollowsRoute() override { return route; }
  bool IsRouteLink(int32 id) override { return id == routeLink; }
  float GetScale() override { return scale; }
  // The answer is the inverse of the flag, so the horizon test is off by default.
  bool HorizonTestOff() override { return !horizon; }
  bool IsRectBeyondHorizon(const recti&) override { return beyond; }
  vec2i GetOrigin() override { return origin; }
  float GetHorizontalFactor() override { return hf; }
  float GetTextScale() override { return textScale; }
  // The advances are replaced, not appended to, and add up to the returned width: "Elm" gives
  // three of 10 and returns 30. The float argument is ignored.
  float MeasureName(const tq7PWString& name, float, tq7std::vector<float>& adv) override {
    ++measures;
    adv.clear();
    for (uint32 i = 0; i < name.GetLength(); ++i) adv.push_back(10.0f);
    return 10.0f * float(name.GetLength());
  }
  float GetLabelSpacing() override { return spacing; }
  float GetUnit() override { return 1; }
  float GetFactor() override { return 1; }
  float GetLabelGap() override { return 2; }
  // Level k of the bisection order holds 2^k positions.
  int32 GetLevelCount(int32 n, int32 level) override { return level < 16 && (1 << level) <= n ? 1 << level : 0; }
  // Leaves the points as they are, so a chain keeps its corners.
  void Simplify(tq7std::vector<vec2>&) override { ++simplified; }

  bool route = false, horizon = false, beyond = false;
  // Links added without an id get 0, so none of them is a route link until a test sets this.
  int32 routeLink = -5;
  float scale = 1, hf = 1, textScale = 1, spacing = 5;
  vec2i origin{0, 0};
  int measures = 0, simplified = 0;
};

// Links hold raw pointers into the tile's points and names, so the tile must outlive every use of
// them.
class ChainTile {
 public:
  enum { kMaxLinks = 16 };
  // Allocated once at full size, so references returned by Add stay valid as further links come.
  // Add does not check the limit: at most 16 links per tile.
  ChainTile() : links(new CLink[kMaxLinks]) {}
  CLink& Add(int32 nameId, const std::vector<vec2i>& pts, int32 linkId = 0) {
    CLink& l = links[count++];
    points.emplace_back(pts);
    l.m_nameOffset = nameId == -1 ? CLink::kNone : uint32(nameId);
    l.m_recordPosition = linkId;
    l.m_pPoints = points.back().data();
    l.m_uiNumPoints = uint16(points.back().size());
    l.m_flags = kLF_Visible;
    l.ComputeExtremeIndexes();
    SetNames(l, {{-1, u"Elm"}});
    return l;
  }
  // Can be called again to rename a link; the earlier list stays stored until the tile goes.
  void SetNames(CLink& l, std::vector<TLinkName> entries) {
    names.emplace_back();
    // The entries must be in their final place before items takes their address.
    names.back().first = std::move(entries);
    names.back().second.items = names.back().first.data();
    names.back().second.count = uint32(names.back().first.size());
    l.m_pNames = &names.back().second;
  }
  // Resets all the classes, then fills just cls (0 to 10). The count is copied, so call this again
  // after adding links.
  TRoadClass* Classes(int32 cls = 0) {
    for (TRoadClass& c : classes) c = TRoadClass();
    classes[cls].links = links.get();
    classes[cls].count = count;
    return classes;
  }
  std::unique_ptr<CLink[]> links;
  int32 count = 0;
  std::deque<std::vector<vec2i>> points;
  // A deque, because m_pNames points at the list inside an element, and growing at the end does
  // not move existing elements.
  std::deque<std::pair<std::vector<TLinkName>, TLinkNameList>> names;
  TRoadClass classes[11];
};

}  // namespace testing_support
