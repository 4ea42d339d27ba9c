// The history (screen 19) on the engine started through the common UI: the
// recent places of the top-level controller's History store and the trips
// stored through its navigation control, their filters and filter menu, a
// tap that shows a place or starts a trip, the trip's edit form and the
// deletions, read through the recording list view as the Java list reads
// them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/editroute/EditRouteForm.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/HistoryController.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Time.h"
#include "support/ui_views.h"
#include "support/clock_calls.h"
#include "support/common_ui_host.h"

namespace {

using mvc::HistoryController;
using tq7Api::CRouteDefinition;
using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::UiText;

// A recent place of the History store.
struct Place {
  const char* name;
  int32 icon;
  const char16_t* alertLine;
};
const Place kPlaces[] = {{"Casa de la Vall", 22065, nullptr},
                         {"Speed camera", 6060, u"alert_enabled = 0"},
                         {"Bridge alert", 6060, u"alert_enabled = 1"},
                         {"Museu del Tabac", 6030, nullptr},
                         {"Friends", 6005, nullptr}};

// The wall clock while places are stored: each place gets its own
// millisecond in the last tenth of a second, as places a user stores do (two
// stored within one are in the order of the store's time sort alone), and a
// place stored after them is newer.
std::atomic<int64> g_placeClock{0};
int64 PlaceClock() { return g_placeClock.load(); }

class HistoryTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{20, u"Show"},         {41, u"History"},     {84, u"Edit"},          {135, u"Delete"},
                    {112, u"%s > %s"},     {113, u"> %s"},       {543, u"%s > %s via %s"}, {544, u"> %s via %s"},
                    {640, u"Here"},        {537, u"Edit route"}, {97, u"Save"},          {789, u"Everything"},
                    {794, u"Favourites"},  {795, u"Places"},     {796, u"Alerts"},       {797, u"Points of interest"},
                    {798, u"Routes"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    control = dynamic_cast<CTQ7CommonUiNavigation*>(R()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_NE(nullptr, control->GetTripsFolder());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(R()->InitializeStores());
    // Nothing left from an earlier case of the same process.
    while (CNavInstructionsRenderer::GetPlaceCount(Store()) > 0)
      ASSERT_TRUE(CNavInstructionsRenderer::DeletePlaceAt(Store(), 0));
    control->DeleteAllRecentTrips();
    mvc::SetViewFactory(&views);
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    for (auto& f : views.forms)
      if (!f->released && f->delegate) f->delegate->notifyCloseView();
    for (auto& v : views.views)
      if (!v->released) v->Close();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    CommonUiHost::TearDown();
  }
  CNavInstructionsRenderer* R() { return CNavInstructionsRenderer::GetInstance(); }
  CTQ7CommonUiLandmarkStore& Store() { return R()->GetStore(CNavInstructionsRenderer::kStoreHistory); }
  void AddPlaces() {
    g_placeClock = tq7PTime::NowMicros() - 100000;
    wayline_test::SetNowFunction(&PlaceClock);
    for (const Place& p : kPlaces) {
      g_placeClock += 10000;
      TStoredLandmark l;
      l.name = tq7PWString(TStringImpl(p.name).GetBuffer());
      l.latitude = 42.5063;
      l.longitude = 1.5218;
      l.iconId = p.icon;
      if (p.alertLine) l.extraTexts.push_back(p.alertLine);
      ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Store(), l));
    }
    wayline_test::SetNowFunction(nullptr);
  }
  // A trip of two stops through the navigation control (the newest is 0).
  void AddTrip(double lat, bool startGiven) {
    CRouteDefinition trip;
    for (int i = 0; i < 2; ++i) {
      CJSRLandmark l;
      l.SetName(TStringImpl(i == 0 ? "Vella" : "Encamp"));
      l.SetPosition(i == 0 ? lat : 42.5346, i == 0 ? 1.5218 : 1.5801);
      trip.Waypoints().Add(l);
    }
    trip.startGiven = startGiven;
    ASSERT_TRUE(control->AddRecentTrip(trip));
  }
  wayline_test::RecordingListView* Open() {
    if (mvc::ControllerLauncher::Instance().CreateController(HistoryController::kScreen) != 1) return nullptr;
    wayline_test::RecordingListView* v = views.Last();
    if (v) v->Read();
    return v;
  }
  static std::vector<std::string> Texts(wayline_test::RecordingListView* v) {
    std::vector<std::string> out;
    for (const auto& r : v->chapters.at(0).rows) out.push_back(r.text);
    return out;
  }
  mvc::HistoryModelItem* Row(int32 i) {
    HistoryController* h = HistoryController::getInstance();
    return h && h->getModel() ? static_cast<mvc::HistoryModelItem*>(h->getModel()->getItem(0, i)) : nullptr;
  }
  // The filter chosen on the filter menu as the user chooses it.
  void ChooseFilter(int32 filter) {
    HistoryController* h = HistoryController::getInstance();
    h->onPushButton(HistoryController::kFilterButtonChapter, 0);
    wayline_test::RecordingListView* menu = views.Last();
    ASSERT_NE(nullptr, h->getFilterMenu());
    menu->Read();
    menu->Tap(0, filter);
    views.PlayRequestedCloses();
    timer.Tick(5);
  }

  wayline_test::RecordingViewFactory views;
  CTQ7CommonUiNavigation* control = nullptr;
};

TEST_F(HistoryTest, FiftyOfSixtyTripsAndThePlacesByKindWithTheirActions) {
  tq7CommonUi::CRecentTripsFolder* folder = control->GetTripsFolder();
  for (int i = 0; i < 60; ++i) {
    CJSRLandmark a, b;
    a.SetName(TStringImpl("Vella"));
    a.SetPosition(42.5063, 1.5218);
    b.SetName(TStringImpl(("Stop " + std::to_string(i)).c_str()));
    b.SetPosition(42.5346, 1.5801);
    tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> points;
    points.Add(a);
    points.Add(b);
    CRouteDefinition prefs;
    tq7PWString name;
    name.Format(u"Route%d;1;1;0;;", i + 1);
    ASSERT_EQ(0, folder->Add(name, points, prefs.Preferences()));
  }
  ASSERT_EQ(60, control->GetTripCount());
  AddPlaces();
  wayline_test::RecordingListView* v = Open();
  ASSERT_NE(nullptr, v);
  EXPECT_EQ("History", v->title);
  ASSERT_EQ(1u, v->chapters.size());
  ASSERT_EQ(size_t(50 + 5), v->chapters[0].rows.size());
  // The trips have their file times, the places none: the trips come first.
  int trips = 0;
  for (size_t i = 0; i < 50; ++i) {
    const wayline_test::ReadRow& r = v->chapters[0].rows[i];
    trips += Row(int32(i))->isTrip();
    EXPECT_EQ((std::vector<int32>{0, 1}), r.actions) << r.text;
    EXPECT_EQ((std::vector<std::string>{"Edit", "Delete"}), r.actionLabels);
    EXPECT_EQ("Vella > Stop " + std::to_string(59 - Row(int32(i))->getIndex()), r.text) << "newest trip is 0";
  }
  EXPECT_EQ(50, trips);
  EXPECT_EQ(mvc::HistoryModelItem::kFlaggedTripIcon, Row(0)->getIconId()) << "a trip with its own start";
  const wayline_test::ReadRow& place = v->chapters[0].rows[50];
  EXPECT_EQ((std::vector<int32>{1}), place.actions);
  EXPECT_EQ((std::vector<std::string>{"Delete"}), place.actionLabels);
  EXPECT_FALSE(Row(50)->isTrip());
  // Filters by the places' icons (the place added last first); an alert
  // that is off shows 6061.
  struct Case {
    int32 filter;
    std::vector<std::string> rows;
  } cases[] = {{1, {"Friends"}},
               {2, {"Casa de la Vall"}},
               {3, {"Bridge alert", "Speed camera"}},
               {4, {"Museu del Tabac"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    ChooseFilter(c.filter);
    v->Read();
    EXPECT_EQ(c.rows, Texts(v));
    EXPECT_EQ(c.filter, HistoryController::getInstance()->getCurrentFilter());
    if (c.filter != 3 || Texts(v).size() != 2) continue;
    EXPECT_EQ(6060, Row(0)->getIconId());
    EXPECT_EQ(mvc::HistoryModelItem::kAlertOffIcon, Row(1)->getIconId());
  }
  ChooseFilter(5);
  v->Read();
  EXPECT_EQ(50u, v->chapters[0].rows.size());
  EXPECT_TRUE(Row(49)->isTrip());
}

TEST_F(HistoryTest, TheFilterMenuChecksTheShownFilterAndTheSameChoiceDoesNothing) {
  AddPlaces();
  wayline_test::RecordingListView* v = Open();
  ASSERT_NE(nullptr, v);
  HistoryController* h = HistoryController::getInstance();
  ASSERT_TRUE(h->onHardwareButtonPressed(1));
  wayline_test::RecordingListView* menu = views.Last();
  ASSERT_NE(v, menu);
  menu->Read();
  EXPECT_EQ("Show", menu->title);
  std::vector<std::string> entries;
  for (const auto& r : menu->chapters.at(0).rows) entries.push_back(r.text + (r.checked ? " *" : ""));
  EXPECT_EQ((std::vector<std::string>{"Everything *", "Favourites", "Places", "Alerts", "Points of interest", "Routes"}),
            entries);
  // The back key closes the open menu; without one it is not handled.
  EXPECT_TRUE(h->onHardwareButtonPressed(0));
  views.PlayRequestedCloses();
  timer.Tick(5);
  EXPECT_EQ(nullptr, h->getFilterMenu());
  EXPECT_FALSE(h->onHardwareButtonPressed(0));

  // The shown filter chosen again: no rebuild (a place added since stays
  // out of the list).
  TStoredLandmark later;
  later.name = tq7PWString(u"Later");
  later.iconId = 22065;
  ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(Store(), later));
  const int reads = v->reads;
  ChooseFilter(0);
  EXPECT_EQ(reads, v->reads);
  EXPECT_EQ(5, h->getModel()->getItemsCount(0));
  // A refresh from outside reads the stores again.
  HistoryController::refreshActive(true);
  EXPECT_EQ(6u, v->chapters[0].rows.size());
  // One history at a time.
  EXPECT_EQ(h, HistoryController::open(3));
}

TEST_F(HistoryTest, TapsShowThePlaceOrStartTheTripAndActionsEditOrDelete) {
  AddTrip(42.5063, false);
  AddTrip(42.5070, true);
  AddPlaces();
  wayline_test::RecordingListView* v = Open();
  ASSERT_NE(nullptr, v);
  ASSERT_EQ(7u, v->chapters[0].rows.size()) << ::testing::PrintToString(Texts(v));
  ASSERT_TRUE(Row(0)->isTrip());
  EXPECT_EQ(0, Row(0)->getIndex()) << "the newer trip first";
  EXPECT_EQ(mvc::HistoryModelItem::kFlaggedTripIcon, Row(0)->getIconId());
  EXPECT_EQ(mvc::HistoryModelItem::kTripIcon, Row(1)->getIconId());

  // A place: shown on the map.
  v->Tap(0, 2);
  EXPECT_EQ(1, views.popsToMap);
  // A trip: its waypoints loaded and the route asked for.
  v->Tap(0, 1);
  EXPECT_EQ(2, control->GetWaypointCount());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionRouting, control->GetPendingAction());

  // Edit of a trip: the edit form over that trip, the history its parent;
  // its close reads the list again.
  v->delegate->didChooseAction(0, 0, 0);
  ASSERT_EQ(1u, views.forms.size());
  const int reads = v->reads;
  views.forms[0]->delegate->notifyCloseView();
  timer.Tick(5);
  EXPECT_GT(v->reads, reads);
  // A place row has no edit.
  v->delegate->didChooseAction(0, 2, 0);
  EXPECT_EQ(1u, views.forms.size());

  // Delete: the place leaves the store (the place shown above came into
  // it as the newest recent place), the trip its folder.
  const int32 places = CNavInstructionsRenderer::GetPlaceCount(Store());
  ASSERT_FALSE(Row(2)->isTrip());
  v->delegate->didChooseAction(0, 2, 1);
  EXPECT_EQ(places - 1, CNavInstructionsRenderer::GetPlaceCount(Store()));
  EXPECT_EQ(size_t(2 + places - 1), v->chapters[0].rows.size());
  v->delegate->didChooseAction(0, 0, 1);
  EXPECT_EQ(1, control->GetTripCount());
  EXPECT_EQ(size_t(1 + places - 1), v->chapters[0].rows.size());

  // A place shown on the map comes first: it is the newest.
  TStoredLandmark newest;
  newest.name = tq7PWString(u"Caldea");
  newest.latitude = 42.5112;
  newest.longitude = 1.5383;
  R()->ShowLandmarkBubble(newest);
  HistoryController::refreshActive(true);
  ASSERT_GE(v->chapters[0].rows.size(), 2u);
  EXPECT_EQ("Caldea", v->chapters[0].rows[1].text) << ::testing::PrintToString(Texts(v));
  EXPECT_EQ(0, Row(1)->getIndex()) << "the store keeps the newest place first";

  // A trip that went underneath the list: logged, nothing started.
  ASSERT_TRUE(control->GetTripsFolder()->Remove(0));
  const size_t mark = log().lines.size();
  ASSERT_TRUE(Row(0)->isTrip());
  v->Tap(0, 0);
  EXPECT_EQ(1, log().CountSince(mark, "HistoryModelItem::handleTap; failed to add waypoint"));
}

}  // namespace
