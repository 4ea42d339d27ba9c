// The landmarks resource of the scene over the written Andorra map: the
// current map view shows real stores; culling passes through the scene's
// resource manager keep one item per visible landmark, read once while it
// stays visible, purge what left the view, filter by the selected
// categories, and widen the view by the "Alerts" store's circles; the
// circles' fans and the items' information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Landmarks/LandmarkAlerts.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Platform/Startup/StaticData.h"
#include "landmark_view_host.h"
#include "support/landmark_labels_recorder.h"
#include "support/measured_landmark_display.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::TStringImpl;

std::string Text(const tq7PWString& s) { return tq7PAString(s.GetString()).GetString(); }

class LandmarkResTest : public LandmarkViewHost {
 protected:
  void SetUp() override {
    LandmarkViewHost::SetUp();
    if (HasFatalFailure()) return;
    res = static_cast<CLandmarkRes*>(scene().GetMapResExtMgr().GetResource(CLandmarkRes::kKind));
    ASSERT_NE(nullptr, res);
    centre = vec2i(int32(std::lround(kLon * 100000)), int32(std::lround(kLat * 100000)));
  }
  // The view over a point from a low camera, and a culling pass.
  recti Look(const vec2i& at) {
    CMapController* mc = engine->GetMapController();
    mc->MoveCameraTo(at, 600.0f, true);
    mc->UpdateView(false);
    recti view;
    mc->GetVisibleRect(view, false);
    EXPECT_TRUE(scene().GetMapResExtMgr().UpdateVisibility(mc->GetAltitude()));
    EXPECT_TRUE(scene().GetMapResExtMgr().Culling());
    return view;
  }
  CJSRLandmark Named(const char16_t* name, const vec2i& p, const char16_t* description = u"") {
    CJSRLandmark l = At(name, p);
    l.SetDescription(description);
    return l;
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    for (uint32 i = 0; i < res->GetItemCount(); ++i) out.push_back(Text(res->GetItem(i)->GetLabelText()));
    return out;
  }
  static CJSRLandmark Alert(const char16_t* name, const vec2i& p, const char16_t* enabled, const char16_t* radius) {
    CJSRLandmark l = At(name, p);
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
    texts.Add(TStringImpl(enabled));
    texts.Add(TStringImpl(radius));
    l.SetExtraTexts(texts);
    return l;
  }
  CLandmarkRes* res = nullptr;
  vec2i centre;
};

TEST_F(LandmarkResTest, CullingKeepsOneItemPerVisibleLandmarkOfTheShownStoresAndPurgesWhatLeft) {
  const recti seen = Look(centre);
  ASSERT_TRUE(seen.left < centre.x && centre.x < seen.right && seen.top < centre.y && centre.y < seen.bottom);
  const int32 height = seen.bottom - seen.top;
  const vec2i outside(centre.x, seen.bottom + height);
  // Two stores with a landmark of the same id at the centre, one outside
  // the view; a third store that is not shown.
  const int32 a = Store(u"Favourites", {Named(u"Casa", centre, u"door 2"), Named(u"Far", outside)});
  const int32 b = Store(u"Walks", {Named(u"Start", centre)});
  Store(u"Hidden", {Named(u"Secret", centre)});
  TLandmarkStoresSelection& shown = view->GetLandmarkStores();
  ASSERT_EQ(0, shown.AddStore(b));
  ASSERT_EQ(0, shown.AddStore(a));
  const int32 usesA = stores().FindInfo(a)->useCount;

  Look(centre);
  EXPECT_EQ((std::vector<std::string>{"Casa\rdoor 2", "Start\r"}), Items()) << "ordered by store id for one id";
  ASSERT_EQ(2u, res->GetItemCount());
  EXPECT_EQ(res->GetItem(0)->GetId(), res->GetItem(1)->GetId());
  EXPECT_LT(res->GetItem(0)->GetStoreId(), res->GetItem(1)->GetStoreId());
  EXPECT_EQ(CLandmarkItem::kDefaultIcon, res->GetItem(0)->GetLandmark().GetIconId());
  EXPECT_EQ(centre, *res->GetItem(0)->GetPosition());
  EXPECT_EQ(1, usesA) << "held by the view while shown";
  EXPECT_EQ(usesA, stores().FindInfo(a)->useCount) << "every store the pass opened was given back";

  // items that stay visible are kept, not made again
  CLandmarkItem* kept = res->GetItem(0);
  Look(centre);
  Look(centre);
  EXPECT_EQ(kept, res->GetItem(0));
  EXPECT_EQ(2u, res->GetItemCount());

  // the item's information comes from its store
  CJSRLandmark info;
  EXPECT_EQ(0, kept->FillInfo(stores(), info));
  EXPECT_EQ(u"Casa", std::u16string(info.GetName().GetBuffer()));
  // a landmark changed in its store is read again into its item
  info.SetName(u"Casa Nova");
  tq7Api::ILandmarkStore* store = stores().OpenLandmarkStore(a);
  ASSERT_NE(nullptr, store);
  ASSERT_EQ(0, store->UpdateLandmark(info));
  stores().ReleaseLandmarkStore(store);
  EXPECT_EQ("Casa Nova\rdoor 2", Text(kept->GetLabelText()));
  EXPECT_EQ(kept, res->GetItem(0));

  // out of view: alive until the next purge after a pass
  Look(outside);
  EXPECT_EQ((std::vector<std::string>{"Casa Nova\rdoor 2", "Start\r", "Far\r"}), Items());
  scene().GetMapResExtMgr().CursorMoved(false);
  EXPECT_EQ((std::vector<std::string>{"Far\r"}), Items());
  scene().GetMapResExtMgr().CursorMoved(false);
  EXPECT_EQ(1u, res->GetItemCount()) << "no pass since: nothing purged";
}

// Landmarks drawn without their details are read up to their icon, and
// the store's later reads still get the whole landmark; a store shown
// with details (display mode 2) gives its items the whole landmark.
TEST_F(LandmarkResTest, ItemsWithoutDetailsAreReadShortAndTheStoreStaysWhole) {
  const recti seen = Look(centre);
  const vec2i outside(centre.x, seen.bottom + (seen.bottom - seen.top));
  CJSRLandmark casa = Named(u"Casa", centre, u"door 2");
  ASSERT_EQ(0, casa.GetAddressInfo().SetField(9, TStringImpl(u"Andorra la Vella")));
  const int32 a = Store(u"Favourites", {casa});
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(a));
  auto city = [](const CJSRLandmark& l) { return Text(tq7PWString(l.GetAddressInfo().GetField(9).GetBuffer())); };

  Look(centre);
  ASSERT_EQ((std::vector<std::string>{"Casa\rdoor 2"}), Items()) << "name and description stay";
  EXPECT_EQ("", city(res->GetItem(0)->GetLandmark())) << "read up to the icon";
  CJSRLandmark info;
  ASSERT_EQ(0, res->GetItem(0)->FillInfo(stores(), info));
  EXPECT_EQ("Andorra la Vella", city(info)) << "the store still reads it whole";
  EXPECT_EQ(0, CStaticData::GetLandmarkFlag()) << "cleared after the pass";

  // Shown with details: a new item holds the whole landmark.
  view->GetLandmarkDisplayCustomization().SetDisplayMode(a, 2);
  Look(outside);
  scene().GetMapResExtMgr().CursorMoved(false);
  ASSERT_EQ(0u, res->GetItemCount());
  Look(centre);
  ASSERT_EQ(1u, res->GetItemCount());
  EXPECT_EQ("Andorra la Vella", city(res->GetItem(0)->GetLandmark()));
}

// A map view's items are put away in its state while another view is
// current and taken back whole; a state released while it holds them
// deletes them.
TEST_F(LandmarkResTest, AViewsItemsLiveInItsStateWhileAnotherViewIsCurrent) {
  const int32 id = Store(u"Favourites", {Named(u"Casa", centre), Named(u"Forn", vec2i(centre.x + 30, centre.y))});
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(id));
  Look(centre);
  ASSERT_EQ(2u, res->GetItemCount());
  CLandmarkItem* first = res->GetItem(0);
  TLandmarkViewState mine, other;
  EXPECT_TRUE(res->SaveState(mine, true));
  EXPECT_TRUE(mine.items.empty()) << "the flag only";
  EXPECT_TRUE(res->SaveState(mine, false));
  EXPECT_EQ(1, mine.visible);
  ASSERT_EQ(2u, mine.items.size());
  // another view (nothing shown, hidden) becomes current: the items stay
  // with the first view's state
  other.visible = 0;
  EXPECT_FALSE(res->LoadState(other));
  EXPECT_EQ(0u, res->GetItemCount());
  EXPECT_EQ(0, res->GetVisible());
  // back again: the same items, in their order
  EXPECT_FALSE(res->LoadState(mine));
  EXPECT_TRUE(mine.items.empty()) << "taken back";
  ASSERT_EQ(2u, res->GetItemCount());
  EXPECT_EQ(first, res->GetItem(0));
  EXPECT_EQ(1, res->GetVisible());
  // a view that goes away while another is current deletes its items
  EXPECT_TRUE(res->SaveState(mine, false));
  EXPECT_FALSE(res->LoadState(other));
  res->ReleaseState(mine);
  EXPECT_TRUE(mine.items.empty());
  EXPECT_EQ(0u, res->GetItemCount());
  // and the next pass reads the landmarks anew
  Look(centre);
  EXPECT_EQ(2u, res->GetItemCount());
}

// Through the map services: a second view made current shows its own
// (none); the first one made current again has its items back as they were.
TEST_F(LandmarkResTest, EachMapViewKeepsItsItemsAcrossSwitches) {
  const int32 id = Store(u"Favourites", {Named(u"Casa", centre)});
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(id));
  Look(centre);
  ASSERT_EQ(1u, res->GetItemCount());
  CLandmarkItem* casa = res->GetItem(0);
  CMapService* second = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(0, second->AttachRenderingArea(&context, 0));
  view->DeactivateView();
  second->ActivateView();
  EXPECT_EQ(0u, res->GetItemCount()) << "the second view's own items";
  Look(centre);
  EXPECT_EQ(0u, res->GetItemCount());
  second->DeactivateView();
  view->ActivateView();
  ASSERT_EQ(1u, res->GetItemCount());
  EXPECT_EQ(casa, res->GetItem(0)) << "the same item, not read again";
  client().ReleaseMapService(second);
  Look(centre);
  EXPECT_EQ(casa, res->GetItem(0));
}

TEST_F(LandmarkResTest, OnlyLandmarksOfSelectedCategoriesOrWithoutCategoriesShow) {
  const int32 id = Store(u"Favourites", {});
  tq7Api::ILandmarkStore* store = stores().OpenLandmarkStore(id);
  ASSERT_NE(nullptr, store);
  CJSRLandmarkCategoryRecord walks, food;
  walks.SetName(u"Walks");
  food.SetName(u"Food");
  ASSERT_EQ(0, store->AddCategory(walks));
  ASSERT_EQ(0, store->AddCategory(food));
  CJSRLandmark plain = Named(u"Plain", centre), trail = Named(u"Trail", centre), lunch = Named(u"Lunch", centre);
  ASSERT_EQ(0, store->AddLandmark(plain, -1));
  ASSERT_EQ(0, store->AddLandmark(trail, walks.GetId()));
  ASSERT_EQ(0, store->AddLandmark(lunch, food.GetId()));
  stores().ReleaseLandmarkStore(store);
  TLandmarkStoresSelection& shown = view->GetLandmarkStores();
  ASSERT_EQ(0, shown.AddCategory(id, walks.GetId()));
  Look(centre);
  std::vector<std::string> items = Items();
  std::sort(items.begin(), items.end());
  EXPECT_EQ((std::vector<std::string>{"Plain\r", "Trail\r"}), items);
}

TEST_F(LandmarkResTest, TheAlertsStoreWidensTheViewByItsCirclesAndOtherNamesDoNot) {
  const recti seen = Look(centre);
  // 100 m beyond the view's northern edge: inside a 250 m circle's reach
  const int32 beyond = seen.bottom + 90;
  const vec2i near(centre.x, beyond), far(centre.x, seen.bottom + 2000);
  const std::vector<std::string> none, gate = {"Gate\r"}, both = {"Gate\r", "Peak\r"};
  struct Case {
    const char16_t* store;
    const char16_t *enabled, *radius;
    std::vector<std::string> shown;
  } cases[] = {
      {u"Alerts", u"alert_enabled = 1", u"alert_radius = 250", gate},
      {u"Alerts", u"alert_enabled = 0", u"alert_radius = 250", none},
      {u"Alerts", u"alert_enabled = 1", u"Alert_radius = 250", none},
      {u"Alerts", u"alert_enabled = 1", u"alert_radius = nan", none},
      {u"alerts", u"alert_enabled = 1", u"alert_radius = 250", none},
      {u"Alerts ", u"alert_enabled = 1", u"alert_radius = 250", none},
      // an imported radius beyond reason counts as 100 km: a sane view
      {u"Alerts", u"alert_enabled = 1", u"alert_radius = 1e30", both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(tq7PWString(c.store)) + " " + Text(tq7PWString(c.radius)));
    const int32 id = Store(c.store, {Alert(u"Gate", near, c.enabled, c.radius), Alert(u"Peak", far, c.enabled, c.radius)});
    TLandmarkStoresSelection& shown = view->GetLandmarkStores();
    ASSERT_EQ(0, shown.AddStore(id));
    Look(centre);
    EXPECT_EQ(c.shown, Items());
    ASSERT_EQ(0, shown.RemoveStore(id));
    ASSERT_EQ(0, stores().DeleteLandmarkStore(id)) << "the view gave it back";
    Look(centre);
    scene().GetMapResExtMgr().CursorMoved(true);
  }
}

TEST_F(LandmarkResTest, AnAlertCircleIsAFanOfItsRadiusInCameraUnits) {
  Look(centre);
  ILandmarkDisplayHost& host = *res->GetScene()->GetLandmarkDisplay();
  vec2i fan[10];
  ASSERT_TRUE(CLandmarkRes::AlertCircle(host, Alert(u"Gate", centre, u"alert_enabled = 1", u"alert_radius = 250"), fan));
  const vec2i c(int32(kLon * 100000) * 32, int32(kLat * 100000) * 32);
  const int32 xs = fan[4].x - c.x, ys = fan[6].y - c.y;
  const std::vector<vec2i> want = {c,
                                   vec2i(c.x - xs, c.y - ys),
                                   vec2i(c.x, c.y - ys),
                                   vec2i(c.x + xs, c.y - ys),
                                   vec2i(c.x + xs, c.y),
                                   vec2i(c.x + xs, c.y + ys),
                                   vec2i(c.x, c.y + ys),
                                   vec2i(c.x - xs, c.y + ys),
                                   vec2i(c.x - xs, c.y),
                                   vec2i(c.x - xs, c.y - ys)};
  EXPECT_EQ(want, std::vector<vec2i>(fan, fan + 10));
  // 250 m on the ground both ways (1.1132 m a map unit north-south, the
  // east-west units shrink with the latitude's cosine)
  const double unit = 1.1132, lat = kLat * M_PI / 180.0;
  EXPECT_NEAR(250.0, ys / 32.0 * unit, 1.0);
  EXPECT_NEAR(250.0, xs / 32.0 * unit * std::cos(lat), 1.0);
  // switched off, below a metre, or outside the view: no circle
  EXPECT_FALSE(CLandmarkRes::AlertCircle(host, Alert(u"Off", centre, u"alert_enabled = 0", u"alert_radius = 250"), fan));
  EXPECT_FALSE(CLandmarkRes::AlertCircle(host, Alert(u"Tiny", centre, u"alert_enabled = 1", u"alert_radius = 0.5"), fan));
  EXPECT_FALSE(CLandmarkRes::AlertCircle(
      host, Alert(u"Away", vec2i(centre.x, centre.y + 50000), u"alert_enabled = 1", u"alert_radius = 250"), fan));
}


// The scene's view of the landmarks with icons measured as 20-pixel squares
// around a screen point a fifth of the map position (none when off).
using wayline_test::MeasuredDisplay;

using RecordingLabels = wayline_test::LandmarkLabelsRecorder;

TEST_F(LandmarkResTest, LabelsAreHandedOnceAndOverlappingIconsOfOneKindShareAGroup) {
  // a and b 20 pixels apart: their icons meet; c 30 pixels west; d 4 pixels from a
  // place with its own icon, which never groups with the default one
  const vec2i pa = centre, pb(centre.x + 100, centre.y), pc(centre.x - 150, centre.y), pd(centre.x + 20, centre.y);
  CJSRLandmark d = Named(u"D", pd);
  d.SetIconId(6060);
  const int32 id = Store(u"Favourites", {Named(u"A", pa), Named(u"B", pb), d, Named(u"C", pc)});
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(id));
  Look(centre);
  ASSERT_EQ(4u, res->GetItemCount()) << ::testing::PrintToString(Items());
  auto item = [&](const char* name) {
    for (uint32 i = 0; i < res->GetItemCount(); ++i)
      if (Text(res->GetItem(i)->GetLabelText()) == std::string(name) + "\r") return res->GetItem(i);
    return static_cast<CLandmarkItem*>(nullptr);
  };
  CLandmarkItem *a = item("A"), *b = item("B"), *c = item("C"), *di = item("D");
  ASSERT_TRUE(a && b && c && di);
  // the scene's host measures each icon through the label manager (the
  // icon rectangle grown by 2 pixels) and each item lands in a group
  RecordingLabels labels;
  ASSERT_TRUE(res->CollectLabels(&labels));
  EXPECT_EQ(4u, labels.added.size());
  for (CLandmarkItem* i : labels.added) {
    EXPECT_EQ(90, i->labelClass) << "the map's points of interest are not named";
    EXPECT_FALSE(i->IsScreenRectEmpty());
    EXPECT_GE(i->screenRect.right - i->screenRect.left, 4.0f);
    EXPECT_TRUE(i->GetFlags() & (CLandmarkItem::kOverlaps | CLandmarkItem::kLeader));
  }
  // a second frame: the label records exist, nothing is handed again
  ASSERT_TRUE(res->CollectLabels(&labels));
  EXPECT_EQ(4u, labels.added.size());

  MeasuredDisplay host(*res->GetScene()->GetLandmarkDisplay());
  for (uint32 i = 0; i < res->GetItemCount(); ++i) res->GetItem(i)->ResetFrame();
  res->GroupOverlaps(host);
  EXPECT_EQ(4, host.measured);
  // measured once per frame
  res->GroupOverlaps(host);
  EXPECT_EQ(4, host.measured);
  EXPECT_EQ(a->groupId, b->groupId);
  EXPECT_NE(a->groupId, c->groupId);
  EXPECT_NE(a->groupId, di->groupId);
  const uint32 both = CLandmarkItem::kOverlaps | CLandmarkItem::kLeader;
  // grown by two pixels
  const float ax = float(pa.x % 100000) / 5.0f;
  EXPECT_FLOAT_EQ(ax - 12, a->screenRect.left);
  EXPECT_FLOAT_EQ(ax + 12, a->screenRect.right);

  // Picking: the drawn items nearest the tap's centre first, then its group
  for (CLandmarkItem* i : {a, b, c, di}) i->ResetFrame();
  res->GroupOverlaps(host);
  EXPECT_EQ(both, a->GetFlags() & both) << "first of its group leads";
  EXPECT_EQ(CLandmarkItem::kOverlaps, b->GetFlags() & both);
  EXPECT_EQ(CLandmarkItem::kLeader, c->GetFlags() & both);
  a->SetFlag(CLandmarkItem::kDrawn, true);
  b->SetFlag(CLandmarkItem::kDrawn, true);
  c->SetFlag(CLandmarkItem::kDrawn, true);
  // a tap covering a and b, centred nearer b (1/32 map units)
  const recti tap((pa.x - 20) * 32, (pa.y - 20) * 32, (pb.x + 60) * 32, (pb.y + 20) * 32);
  std::vector<CLandmarkItem*> picked;
  res->Pick(host, tap, nullptr, nullptr, 7, picked);
  ASSERT_EQ(2u, picked.size());
  EXPECT_EQ(b, picked[0]) << "nearest the centre, though later in order";
  EXPECT_EQ(a, picked[1]) << "its group follows";
  EXPECT_EQ(7, b->pickNumber);
  EXPECT_EQ(-1, a->pickNumber);
  // an item not drawn this frame is never picked first
  b->SetFlag(CLandmarkItem::kDrawn, false);
  picked.clear();
  res->Pick(host, tap, nullptr, nullptr, 8, picked);
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(a, picked[0]);
  // nothing drawn in the tap: nothing picked
  picked.clear();
  const recti empty(pc.x * 32 + 64, pc.y * 32 + 64, pc.x * 32 + 96, pc.y * 32 + 96);
  res->Pick(host, empty, nullptr, nullptr, 9, picked);
  EXPECT_TRUE(picked.empty());

  // Names of the map's points of interest shown: non-default icons get the
  // named class
  view->GetLandmarkDisplayCustomization().SetDisplayMode(TLandmarkStoresSelection::kMapPoiStore, 1);
  scene().GetMapResExtMgr().CursorMoved(true);
  Look(centre);
  RecordingLabels named;
  ASSERT_TRUE(res->CollectLabels(&named));
  ASSERT_EQ(4u, named.added.size());
  for (CLandmarkItem* i : named.added)
    EXPECT_EQ(i->GetLandmark().GetIconId() == 6060 ? 91 : 90, i->labelClass) << Text(i->GetLabelText());
}

TEST_F(LandmarkResTest, APickTestsNamedPlacesWithTheNamesRectangleOnlyWhileNamesAreShown) {
  // a place with its own icon and one with the default icon, both 40 map
  // units east of a small tap at the centre
  const vec2i pn(centre.x + 40, centre.y), pd(centre.x + 40, centre.y + 2);
  CJSRLandmark named = Named(u"Named", pn);
  named.SetIconId(6060);
  const int32 id = Store(u"Favourites", {named, Named(u"Plain", pd)});
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(id));
  Look(centre);
  ASSERT_EQ(2u, res->GetItemCount());
  CLandmarkItem* itemNamed = nullptr;
  CLandmarkItem* itemPlain = nullptr;
  for (uint32 i = 0; i < res->GetItemCount(); ++i) {
    CLandmarkItem* it = res->GetItem(i);
    it->SetFlag(CLandmarkItem::kDrawn, true);
    (it->GetLandmark().GetIconId() == 6060 ? itemNamed : itemPlain) = it;
  }
  ASSERT_TRUE(itemNamed && itemPlain);
  MeasuredDisplay host(*res->GetScene()->GetLandmarkDisplay());
  const recti tap((centre.x - 4) * 32, (centre.y - 4) * 32, (centre.x + 4) * 32, (centre.y + 4) * 32);
  const recti wide((centre.x - 60) * 32, (centre.y - 60) * 32, (centre.x + 60) * 32, (centre.y + 60) * 32);
  struct Case {
    const char* what;
    int32 poiMode;           // display mode of the map's points of interest
    int32 storeMode;         // display mode of the places' store
    bool plainRect;          // the default-icon rectangle given
    CLandmarkItem* expected;
  } cases[] = {
      {"no names shown: only the tap counts", 0, 0, false, nullptr},
      {"names of the map's points of interest shown", 1, 0, false, itemNamed},
      {"names of the first item's store shown", 0, 2, false, itemNamed},
      {"the default-icon rectangle takes the plain place", 0, 0, true, itemPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->GetLandmarkDisplayCustomization().SetDisplayMode(TLandmarkStoresSelection::kMapPoiStore, c.poiMode);
    view->GetLandmarkDisplayCustomization().SetDisplayMode(id, c.storeMode);
    std::vector<CLandmarkItem*> picked;
    res->Pick(host, tap, &wide, c.plainRect ? &wide : nullptr, 3, picked);
    if (!c.expected) {
      EXPECT_TRUE(picked.empty());
    } else {
      ASSERT_FALSE(picked.empty());
      EXPECT_EQ(c.expected, picked[0]);
    }
  }
}

}  // namespace
}  // namespace jsr_test
