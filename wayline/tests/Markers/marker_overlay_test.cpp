// Marker overlays over the real engine start: an application overlay that
// answers marker queries later (as an overlay answering on the timer thread
// does), shown through collections that share one manager per overlay.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "MarkerApi.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "support/marker_icons.h"
#include "support/scripted_marker_overlay.h"

namespace {

using TestInfo = wayline_test::ScriptedOverlayInfo;

using SolidIcon = wayline_test::SolidMarkerIcon;

using TestMarker = wayline_test::ReleaseCountingMarker;

using TestOverlay = wayline_test::ScriptedMarkerOverlay;

class MarkerOverlayTest : public apiimpl_test::StartedProduct {
 protected:
  CMarkerOverlayRegistry* Registry() { return CMarkerOverlayRegistry::Get(); }
};

TEST_F(MarkerOverlayTest, CollectionsShareOneManagerPerOverlay) {
  ASSERT_NE(nullptr, Registry());
  ASSERT_EQ(Registry(), CStaticData::GetEngine()->GetOverlays());
  TestOverlay overlay;
  CMarkerOverlayCollectionBase a, b;
  ASSERT_EQ(0, a.AddOverlay(&overlay));
  ASSERT_EQ(0, b.AddOverlay(&overlay));
  ASSERT_EQ(1u, Registry()->GetCount());
  EXPECT_EQ(2u, Registry()->GetEntry(0)->m_References);
  CMarkerOverlayManagerPtr manager = a.GetManagerAt(0);
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager, b.GetManagerAt(0));
  EXPECT_EQ(manager.get(), overlay.listener) << "the manager listens to its overlay";
  EXPECT_EQ(&overlay.info, a.GetOverlayInfo(0));
  EXPECT_EQ(&overlay.info, a.GetOverlayInfoById(7));

  // Indexes and ids not in the collection.
  EXPECT_EQ(-12, a.RemoveOverlay(-1));
  EXPECT_EQ(-12, a.RemoveOverlay(a.GetOverlayCount()));
  EXPECT_EQ(nullptr, a.GetOverlayInfo(1));
  EXPECT_EQ(nullptr, a.GetOverlayInfoById(8));
  EXPECT_EQ(-12, a.RemoveOverlayById(8));
  EXPECT_EQ(-11, a.RequestTilesForInstalledCountries(8, nullptr));
  EXPECT_EQ(-4, a.RequestTilesForInstalledCountries(7, nullptr)) << "an application overlay has no countries";

  // One collection lets it go: the manager runs on for the other.
  EXPECT_EQ(0, a.RemoveOverlayById(7));
  EXPECT_EQ(0, a.GetOverlayCount());
  ASSERT_EQ(1u, Registry()->GetCount());
  EXPECT_EQ(1u, Registry()->GetEntry(0)->m_References);
  EXPECT_FALSE(manager->IsStopping());
  // The last one shuts it down; it goes with the last pointer.
  EXPECT_EQ(0, b.RemoveOverlay(0));
  EXPECT_EQ(0u, Registry()->GetCount());
  EXPECT_TRUE(manager->IsStopping());
  EXPECT_EQ(0, overlay.gone);
  manager.reset();
  EXPECT_EQ(1, overlay.gone);
  EXPECT_EQ(nullptr, overlay.listener);
}

TEST_F(MarkerOverlayTest, TheQuadtreeFollowsTheOverlaysLevels) {
  struct Case {
    int32_t level, minLevel, maxLevel;
    uint32 expectMin, expectMax;
  } cases[] = {{-1, 3, 6, 3, 6}, {5, -1, -1, 5, 5}, {5, 3, -1, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.minLevel * 10 + c.maxLevel);
    TestOverlay overlay;
    overlay.info.level = c.level, overlay.info.minLevel = c.minLevel, overlay.info.maxLevel = c.maxLevel;
    CMarkerOverlayManagerPtr m = CMarkerOverlayManager::Create(&overlay);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->EnsureQuadtree());
    ASSERT_TRUE(m->GetQuadtree());
    const TQuadtreeDefinition& d = *m->GetDefinition();
    EXPECT_EQ(c.expectMin, d.m_MinLevel);
    EXPECT_EQ(c.expectMax, d.m_MaxLevel);
    EXPECT_EQ(-18000000, d.m_OriginX);
    EXPECT_EQ(-9000000, d.m_OriginY);
    EXPECT_EQ(1100 << (15 - c.expectMax), d.m_TileWidth);
    EXPECT_EQ(550 << (15 - c.expectMax), d.m_TileHeight);
    recti world;
    ASSERT_TRUE(d.GetTileRect(0, 0, 0, world));
    // Level 0 is one tile over the whole world.
    EXPECT_EQ(1100 << 15, world.right - world.left);
    EXPECT_EQ(550 << 15, world.bottom - world.top);
    EXPECT_GE(world.right - world.left, 36000000);
    EXPECT_EQ(uint32(24 * CStaticData::GetRenderer()->GetDensityFactor()), m->GetPickRadius());
    m->Shutdown();
  }
  // Altitude levels.
  EXPECT_EQ(0u, CMarkerOverlayManager::AltitudeLevel(2129920.f, 15));
  EXPECT_EQ(0u, CMarkerOverlayManager::AltitudeLevel(5000000.f, 15));
  EXPECT_EQ(2u, CMarkerOverlayManager::AltitudeLevel(1000000.f, 15));
  EXPECT_EQ(1u, CMarkerOverlayManager::AltitudeLevel(1000000.f, 1));
  EXPECT_EQ(15u, CMarkerOverlayManager::AltitudeLevel(1.f, 15));
  // Label styles.
  TestOverlay poi, other;
  poi.info.id = 40960;
  CMarkerOverlayManagerPtr p = CMarkerOverlayManager::Create(&poi), o = CMarkerOverlayManager::Create(&other);
  EXPECT_EQ(104u, p->GetLabelStyle()[0]);
  EXPECT_EQ(0u, p->GetLabelStyle()[1]);
  EXPECT_EQ(103u, o->GetLabelStyle()[0]);
  p->Shutdown(), o->Shutdown();
}

TEST_F(MarkerOverlayTest, RequestsStartInTileOrderAndTheirMarkersBecomeIcons) {
  TestOverlay overlay;
  overlay.info.minLevel = overlay.info.maxLevel = 3;
  CMarkerOverlayManagerPtr m = CMarkerOverlayManager::Create(&overlay);
  ASSERT_TRUE(m && m->EnsureQuadtree());
  const TQuadtreeDefinitionPtr d = m->GetDefinition();
  // Three tiles of level 3, in the order 9, 5, 7 of their ids.
  std::vector<COverlayQuadtreeTilePtr> tiles;
  for (uint32 id : {d->GetTileId(1, 2, 3), d->GetTileId(1, 1, 3), d->GetTileId(1, 1, 3) + 1}) {
    tiles.push_back(m->GetTileById(id));
    ASSERT_TRUE(tiles.back());
    ASSERT_EQ(id, tiles.back()->m_Id);
  }
  std::vector<uint32> ids;
  for (auto& t : tiles) ids.push_back(t->m_Id);
  std::vector<uint32> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_NE(sorted, ids) << "queued out of order";
  TOverlayItemList items;
  TOverlayIconList icons;
  for (auto& t : tiles) EXPECT_FALSE(m->LoadTileData(items, icons, t.get()));
  ASSERT_EQ(3u, m->GetRequests().size());

  // The first start fails: nothing after it starts; the next call retries it.
  overlay.failNext = 1;
  m->RequestMissingData();
  EXPECT_TRUE(overlay.queries.empty());
  for (auto& r : m->GetRequests()) EXPECT_FALSE(r.second->m_Started);
  tq7PTime before;
  before.SetNowUTC();
  m->RequestMissingData();
  ASSERT_EQ(3u, overlay.queries.size());
  for (size_t i = 0; i < 3; ++i) {
    auto* request = static_cast<CMarkerOverlayManager::TReqTile*>(overlay.queries[i].listener);
    EXPECT_EQ(sorted[i], request->m_TileId) << i;
    EXPECT_EQ(0x7FFFFFFF, overlay.queries[i].max);
    EXPECT_GE(request->m_Expiration.GetValue(), before.GetValue() + 600000000);
    EXPECT_LT(request->m_Expiration.GetValue(), before.GetValue() + 660000000);
    // The query's rectangle is the tile's, in degrees (west, east, south, north).
    int32 x, y;
    uint32 level;
    d->DecodeTileId(sorted[i], x, y, level);
    recti r;
    d->GetTileRect(x, y, level, r);
    EXPECT_DOUBLE_EQ(r.left / 100000.0, overlay.queries[i].west);
    EXPECT_DOUBLE_EQ(r.right / 100000.0, overlay.queries[i].east);
    EXPECT_DOUBLE_EQ(r.top / 100000.0, overlay.queries[i].south);
    EXPECT_DOUBLE_EQ(r.bottom / 100000.0, overlay.queries[i].north);
    EXPECT_LT(overlay.queries[i].west, overlay.queries[i].east);
    EXPECT_LT(overlay.queries[i].south, overlay.queries[i].north);
  }
  COverlayQuadtreeTilePtr first = m->GetTileById(sorted[0]);
  COverlayQuadtreeTilePtr second = m->GetTileById(sorted[1]);
  COverlayQuadtreeTilePtr third = m->GetTileById(sorted[2]);

  // Two markers for the first tile: two icons at their map positions.
  overlay.Answer(0, 0, 2, 43.5, 1.5);
  EXPECT_EQ(2u, m->GetRequests().size());
  EXPECT_TRUE(first->m_Loaded);
  ASSERT_EQ(2u, first->m_Icons.size());
  EXPECT_EQ(150000, first->m_Icons[0]->m_X);
  EXPECT_EQ(4350000, first->m_Icons[0]->m_Y);
  EXPECT_EQ(0, overlay.released) << "the icons hold their markers";
  // A failed answer drops its request; the tile stays unloaded.
  overlay.Answer(1, -21, 1);
  EXPECT_FALSE(second->m_Loaded);
  EXPECT_EQ(1, overlay.released);
  // A partial answer fills a tile not yet loaded.
  overlay.Answer(2, -39, 1);
  EXPECT_TRUE(third->m_Loaded);
  EXPECT_EQ(1u, third->m_Icons.size());
  EXPECT_TRUE(m->GetRequests().empty());

  // A partial answer for a loaded tile leaves its icons; its markers go back.
  EXPECT_FALSE(m->LoadTileData(items, icons, first.get()));
  m->RequestMissingData();
  ASSERT_EQ(4u, overlay.queries.size());
  overlay.Answer(3, -39, 3);
  EXPECT_EQ(2u, first->m_Icons.size());
  EXPECT_EQ(4, overlay.released);
  // A full answer replaces them.
  EXPECT_FALSE(m->LoadTileData(items, icons, first.get()));
  m->RequestMissingData();
  ASSERT_EQ(5u, overlay.queries.size());
  overlay.Answer(4, 0, 1);
  EXPECT_EQ(1u, first->m_Icons.size());
  EXPECT_EQ(6, overlay.released) << "the replaced icons gave their markers back";

  // Releasing a tile cancels its started request.
  EXPECT_FALSE(m->LoadTileData(items, icons, second.get()));
  m->RequestMissingData();
  ASSERT_EQ(6u, overlay.queries.size());
  m->ReleaseTile(second, true);
  ASSERT_EQ(1u, overlay.cancelled.size());
  EXPECT_TRUE(m->GetRequests().empty());
  EXPECT_EQ(nullptr, m->GetTilesCache().Lookup(second->m_Id).get()) << "discarded from the cache";
  // A tile not in the cache is only cleared.
  COverlayQuadtreeTilePtr loose = m->CreateTile(*d, 0, 0, 3);
  m->ReleaseTile(loose, true);
  EXPECT_FALSE(loose->m_Loaded);

  m->Shutdown();
  EXPECT_TRUE(m->GetRequests().empty());
  first.reset(), second.reset(), third.reset();
  m.reset();
  EXPECT_EQ(1, overlay.gone);
  EXPECT_EQ(8, overlay.released) << "every icon gave its marker back";
}

// Marker icons take their screen boxes from the manager's pool (which grows
// in steps of 128 and gets every box back) and draw the marker's icon at the
// marker's size through the manager's 32-bit bitmap.
TEST_F(MarkerOverlayTest, MarkerIconsTakePooledBoxesAndDrawTheirMarkersIcons) {
  TestOverlay overlay;
  overlay.info.minLevel = overlay.info.maxLevel = 3;
  CMarkerOverlayManagerPtr m = CMarkerOverlayManager::Create(&overlay);
  ASSERT_TRUE(m && m->EnsureQuadtree());
  EXPECT_EQ(10u, m->GetIconBoxPool().GetCapacity());
  EXPECT_EQ(10u, m->GetIconBoxPool().GetFreeCount());
  COverlayQuadtreeTilePtr tile = m->GetTileById(m->GetDefinition()->GetTileId(1, 1, 3));
  ASSERT_TRUE(tile);
  TOverlayItemList items;
  TOverlayIconList icons;
  EXPECT_FALSE(m->LoadTileData(items, icons, tile.get()));
  m->RequestMissingData();
  ASSERT_EQ(1u, overlay.queries.size());
  SolidIcon solid;
  overlay.Answer(0, 0, 12, 43.5, 1.5, &solid);
  ASSERT_EQ(12u, tile->m_Icons.size());
  EXPECT_EQ(10u + 128u, m->GetIconBoxPool().GetCapacity());
  EXPECT_EQ(10u + 128u - 12u, m->GetIconBoxPool().GetFreeCount());
  std::set<IOverlayIcon::TScreenBox*> boxes;
  for (uint32 i = 0; i < tile->m_Icons.size(); ++i) boxes.insert(tile->m_Icons[i]->m_pScreenBox);
  EXPECT_EQ(12u, boxes.size());
  EXPECT_EQ(0u, boxes.count(nullptr));

  IOverlayIcon& icon = *tile->m_Icons[0];
  EXPECT_EQ(21u | 7u << 16, icon.GetIconId()) << "the marker icon's id and the overlay's";
  EXPECT_FALSE(icon.IsImageReady()) << "drawn when first asked for";
  tq7POffscreen* image = icon.GetImage();
  ASSERT_NE(nullptr, image);
  EXPECT_TRUE(icon.IsImageReady());
  EXPECT_EQ(24, image->GetWidth());
  EXPECT_EQ(24, image->GetHeight());
  EXPECT_EQ(32, image->GetColorDepth());
  for (int32 y : {0, 11, 23})
    for (int32 x : {0, 12, 23}) {
      uint32 pixel = 0;
      std::memcpy(&pixel, image->GetBits() + y * image->GetLineSize() + x * 4, 4);
      EXPECT_EQ(SolidIcon::kColour, pixel) << x << "," << y;
    }
  EXPECT_EQ(image, icon.GetImage());
  EXPECT_EQ(1, solid.draws) << "drawn once";
  EXPECT_EQ(2, m->GetBitmap().GetFormat());

  // A marker without an icon shows no image.
  EXPECT_FALSE(m->LoadTileData(items, icons, tile.get()));
  m->RequestMissingData();
  ASSERT_EQ(2u, overlay.queries.size());
  overlay.Answer(1, 0, 1);
  ASSERT_EQ(1u, tile->m_Icons.size());
  EXPECT_EQ(6005u | 7u << 16, tile->m_Icons[0]->GetIconId()) << "the no-icon picture's id";
  EXPECT_EQ(nullptr, tile->m_Icons[0]->GetImage());
  EXPECT_EQ(m->GetIconBoxPool().GetCapacity() - 1, m->GetIconBoxPool().GetFreeCount())
      << "the replaced icons gave their boxes back";
  m->ReleaseTile(tile, true);
  EXPECT_EQ(m->GetIconBoxPool().GetCapacity(), m->GetIconBoxPool().GetFreeCount());

  // Grouping: one icon drawn per group in a pass.
  EXPECT_TRUE(m->MarkGroupDrawn(3));
  EXPECT_TRUE(m->MarkGroupDrawn(3)) << "without grouping every icon is drawn";
  m->m_GroupIcons = true;
  EXPECT_TRUE(m->IsGroupingEnabled());
  m->BeginIconsPass();
  EXPECT_TRUE(m->MarkGroupDrawn(3));
  EXPECT_FALSE(m->MarkGroupDrawn(3));
  EXPECT_TRUE(m->MarkGroupDrawn(4));
  m->BeginIconsPass();
  EXPECT_TRUE(m->MarkGroupDrawn(3));

  // A picked icon becomes the info tool's marker: the nearest at the front.
  {
    tile = m->GetTileById(tile->m_Id);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(m->LoadTileData(items, icons, tile.get()));
    m->RequestMissingData();
    ASSERT_EQ(3u, overlay.queries.size());
    overlay.Answer(2, 0, 1, 42.5, 1.25);
    ASSERT_EQ(1u, tile->m_Icons.size());
    CInfoToolMgr tool(CStaticData::GetEngine());
    EXPECT_TRUE(m->AddPickedIcon(&tool, tile->m_Icons[0], false));
    EXPECT_TRUE(m->AddPickedIcon(&tool, tile->m_Icons[0], true));
    tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> picked;
    ASSERT_TRUE(tool.GetMarkers(picked));
    ASSERT_EQ(2, picked.Count());
    const CMarkerOverlayWrapper* first = picked.At(0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->GetMarker());
    vec2i position;
    ASSERT_TRUE(first->GetPosition(position));
    EXPECT_EQ(125000, position.x);
    EXPECT_EQ(4250000, position.y);
    EXPECT_EQ(first->GetMarker()->GetCoordinates().GetLatitude(), 42.5);
    EXPECT_EQ(picked.At(1)->GetMarker(), first->GetMarker()) << "both picks share the icon's marker";
    EXPECT_FALSE(m->AddPickedIcon(nullptr, tile->m_Icons[0], true));
    m->ReleaseTile(tile, true);
  }

  // The engine is not connected: no tile is asked for online.
  EXPECT_FALSE(m->IsOnline());
  EXPECT_FALSE(m->CanRequestTile(tile->m_Id));
  m->Shutdown();
  tile.reset();
  m.reset();
  EXPECT_EQ(14, overlay.released);
}

// Wrappers handed out for a marker share its icon: both report the marker
// and its overlay, copies made through the public interface too, and the
// marker goes only when the tile and every wrapper have let the icon go.
TEST_F(MarkerOverlayTest, WrappersShareTheirMarkerUntilTheLastLetsGo) {
  TestOverlay overlay;
  overlay.info.minLevel = overlay.info.maxLevel = 3;
  CMarkerOverlayManagerPtr m = CMarkerOverlayManager::Create(&overlay);
  ASSERT_TRUE(m && m->EnsureQuadtree());
  COverlayQuadtreeTilePtr tile = m->GetTileById(m->GetDefinition()->GetTileId(1, 1, 3));
  ASSERT_TRUE(tile);
  TOverlayItemList items;
  TOverlayIconList icons;
  EXPECT_FALSE(m->LoadTileData(items, icons, tile.get()));
  m->RequestMissingData();
  ASSERT_EQ(1u, overlay.queries.size());
  overlay.Answer(0, 0, 1, 42.5, 1.25);
  ASSERT_EQ(1u, tile->m_Icons.size());
  std::unique_ptr<CMarkerOverlayWrapper> owned(
      new CMarkerOverlayWrapper(tile->m_Icons[0].StaticCast<CMarkerOverlayIcon>()));
  const CMarkerOverlayWrapper& first = *owned;
  CMarkerOverlayWrapper second;
  EXPECT_EQ(nullptr, second.GetMarker());
  EXPECT_EQ(0u, second.GetOverlayId());
  second.Assign(first);
  ASSERT_NE(nullptr, first.GetMarker());
  EXPECT_EQ(first.GetMarker(), second.GetMarker());
  EXPECT_EQ(7u, first.GetOverlayId());
  EXPECT_EQ(7u, second.GetOverlayId());
  tq7Api::IMarkerWrapper* clone = second.Clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(first.GetMarker(), clone->GetMarker());
  // The info tool's list keeps its own copies.
  tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper> list;
  ASSERT_EQ(0, list.Add(*clone));
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(first.GetMarker(), list.GetAt(0)->GetMarker());
  EXPECT_EQ(7u, list.GetAt(0)->GetOverlayId());

  // The tile drops its icons: the wrappers still hold the marker.
  m->ReleaseTile(tile, true);
  tile.reset();
  EXPECT_EQ(0, overlay.released);
  clone->Release();
  list.Clear();
  second.Assign(CMarkerOverlayWrapper());
  EXPECT_EQ(nullptr, second.GetMarker());
  EXPECT_EQ(0, overlay.released) << "the first wrapper still holds it";
  {
    CMarkerOverlayWrapper last(first);
    EXPECT_NE(nullptr, last.GetMarker());
  }
  EXPECT_EQ(0, overlay.released);
  // A wrapper outliving its overlay's manager still holds its marker, of
  // no overlay now.
  m->Shutdown();
  m.reset();
  EXPECT_NE(nullptr, first.GetMarker());
  EXPECT_EQ(0u, first.GetOverlayId());
  owned.reset();
  EXPECT_EQ(1, overlay.released) << "the last wrapper let the marker go";
}

// The public bitmap over an off-screen image: its format number by depth.
TEST(BitmapImplTest, FormatsByDepth) {
  struct Case {
    int32 depth, format;
  } cases[] = {{16, 1}, {24, 0}, {32, 2}};
  for (const Case& c : cases) {
    tq7ApiImpl::CBitmapImpl bitmap;
    ASSERT_TRUE(bitmap.Create(5, 3, c.depth, tq7POffscreen::clrTypeRGB, 4)) << c.depth;
    EXPECT_EQ(c.format, bitmap.GetFormat()) << c.depth;
    EXPECT_EQ(5, bitmap.GetWidth());
    EXPECT_EQ(3, bitmap.GetHeight());
    EXPECT_EQ(bitmap.GetLineSize(), bitmap.GetRowLength());
    EXPECT_GE(bitmap.GetRowLength(), 5 * c.depth / 8);
    EXPECT_EQ(static_cast<void*>(bitmap.tq7POffscreen::GetBits()), bitmap.GetBits());
  }
}

}  // namespace
