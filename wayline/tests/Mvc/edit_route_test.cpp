// The edit-route form over trips stored through the common UI's navigation
// control on the engine started through the common UI: the rows of a trip
// from the current position and of one with a given start, deleting the
// current-location start, moving and inserting waypoints (a favourite of
// the top-level controller's store picked on the favourites screen), the
// name made again from the waypoints, and the save with its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/mvc/editroute/EditRouteForm.h"
#include "Platform/Periphery/ApiString.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"

namespace {

using tq7Api::CRouteDefinition;
using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::UiText;

struct Place {
  const char* name;
  double lat, lon;
};
const Place kVella = {"Vella", 42.5063, 1.5218};
const Place kEscaldes = {"Escaldes", 42.5100, 1.5380};
const Place kEncamp = {"Encamp", 42.5346, 1.5801};
const Place kCanillo = {"Canillo", 42.5450, 1.5960};

// A row of group 1 as the Java form reads it.
struct Row {
  std::string label;
  bool enabled;
  std::vector<int32> actions;
  std::vector<std::string> labels;
};

class EditRouteTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{56, u"No trip"},       {112, u"%s > %s"},  {113, u"> %s"},   {543, u"%s > %s via %s"},
                    {544, u"> %s via %s"}, {640, u"Here"},     {135, u"Delete"}, {110, u"Add a stop"},
                    {98, u"Name missing"}, {534, u"Name used"}, {537, u"Edit route"}, {97, u"Save"},
                    {39, u"Favourites"},   {718, u"Home"},     {719, u"Work"},   {722, u"Not set"}, {729, u"Car"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The controller readies its stores at its first frame.)
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->InitializeStores());
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_NE(nullptr, control->GetTripsFolder());
    mvc::SetViewFactory(&views);
  }
  void TearDown() override {
    for (auto& v : views.views)
      if (!v->released) v->Close();
    for (auto& f : views.forms)
      if (!f->released && f->delegate) f->delegate->notifyCloseView();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    CommonUiHost::TearDown();
  }
  static void Fill(tq7Api::IList<tq7Api::ILandmark>& list, const std::vector<Place>& places) {
    list.Clear();
    for (const Place& p : places) {
      CJSRLandmark l;
      l.SetName(TStringImpl(p.name));
      l.SetPosition(p.lat, p.lon);
      list.Add(l);
    }
  }
  // A trip stored through the navigation control (the newest is trip 0).
  void Store(const std::vector<Place>& places, bool startGiven) {
    CRouteDefinition trip;
    Fill(trip.Waypoints(), places);
    trip.startGiven = startGiven;
    EXPECT_TRUE(control->AddRecentTrip(trip));
  }
  mvc::EditRouteFormController* Open(int32 trip) {
    form = mvc::EditRouteFormController::create(trip, control, false, nullptr);
    return form;
  }
  std::vector<Row> Rows() {
    std::vector<Row> out;
    mvc::GenericFormViewData& d = *form;
    for (int32 r = 0; r < d.getRowsCount(1); ++r) {
      Row row{UiText(d.getLabel(1, r)), d.isRowEnabled(1, r), {}, {}};
      for (int32 a = 0; a < d.getItemActionsCount(1, r); ++a) {
        row.actions.push_back(d.getItemAction(1, r, a));
        row.labels.push_back(UiText(d.getItemActionLabel(1, r, a)));
      }
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (const Row& r : Rows()) out.push_back(r.label);
    return out;
  }
  std::string Name() {
    mvc::IValue* v = static_cast<mvc::GenericFormViewData&>(*form).getValue(0, 0);
    return v ? UiText(v->getValueAsString()) : "<none>";
  }
  std::string StoredTitle(int32 index) {
    TStringImpl s;
    control->GetRecentTripTitle(index, &s);
    return UiText(&s);
  }
  std::vector<std::string> StoredNames(int32 index) {
    CRouteDefinition trip;
    std::vector<std::string> out;
    if (!control->ReadTrip(index, trip)) return out;
    for (int32 i = 0; i < trip.Waypoints().Count(); ++i) out.push_back(UiText(&trip.Waypoints().GetAt(i)->GetName()));
    return out;
  }
  int32 Icon(int32 row) {
    auto* m = form->model();
    return m ? m->getRowContentImageId(1, row) : -2;
  }

  CTQ7CommonUiNavigation* control = nullptr;
  mvc::EditRouteFormController* form = nullptr;
  wayline_test::RecordingViewFactory views;
};

// A trip of one waypoint from the current position: the current-location
// row disabled without actions, the waypoint without actions either, the
// insert row last; the form's title, button and list style.
TEST_F(EditRouteTest, AOneWaypointTripFromHereShowsNoActionsButInsert) {
  Store({kCanillo}, false);
  ASSERT_NE(nullptr, Open(0));
  mvc::GenericFormViewData& d = *form;
  EXPECT_EQ("Edit route", UiText(d.getTitle()));
  EXPECT_EQ("Save", UiText(d.getButtonLabel(0)));
  EXPECT_EQ(2, form->getStyleType());
  EXPECT_TRUE(d.isGenericFormScrollListWithMoveAction());
  EXPECT_EQ("> Canillo", Name());
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("Here", rows[0].label);
  EXPECT_FALSE(rows[0].enabled);
  EXPECT_TRUE(rows[0].actions.empty());
  EXPECT_EQ("Canillo", rows[1].label);
  EXPECT_FALSE(rows[1].enabled);
  EXPECT_TRUE(rows[1].actions.empty()) << "no Move with one waypoint";
  EXPECT_EQ("Add a stop", rows[2].label);
  EXPECT_TRUE(rows[2].enabled);
  EXPECT_EQ(std::vector<int32>{3}, rows[2].actions);
  EXPECT_EQ(std::vector<std::string>{"Insert"}, rows[2].labels);
  EXPECT_EQ(6036, Icon(0));
  EXPECT_EQ(6034, Icon(1));
  EXPECT_EQ(6063, Icon(2));
}

// Deleting the current-location row of a two-waypoint trip makes the first
// waypoint the start; the made name follows, and the save keeps the trip's
// new start.
TEST_F(EditRouteTest, DeletingHereMakesTheFirstWaypointTheStart) {
  Store({kVella, kCanillo}, false);
  ASSERT_NE(nullptr, Open(0));
  std::vector<Row> rows = Rows();
  ASSERT_EQ(4u, rows.size());
  EXPECT_TRUE(rows[0].enabled);
  EXPECT_EQ(std::vector<int32>{1}, rows[0].actions);
  EXPECT_EQ((std::vector<int32>{1, 2}), rows[1].actions);
  EXPECT_EQ((std::vector<std::string>{"Delete", "Move"}), rows[1].labels);
  EXPECT_EQ("> Canillo via Vella", Name());
  form->didChooseAction(1, 0, 1, 0, 1);
  EXPECT_EQ((std::vector<std::string>{"Vella", "Canillo", "Add a stop"}), Labels());
  EXPECT_TRUE(form->model()->startsAtFirstWaypoint());
  EXPECT_EQ(6036, Icon(0));
  EXPECT_EQ(6034, Icon(1));
  EXPECT_EQ("Vella > Canillo", Name()) << "the made name made again";
  form->notifySubmitButtonPressed();
  EXPECT_TRUE(views.messages.empty());
  EXPECT_EQ(1, views.forms.back()->closeRequests);
  bool start = false;
  ASSERT_TRUE(control->GetRecentTripStartFlag(0, &start));
  EXPECT_TRUE(start);
  EXPECT_EQ("Vella > Canillo", StoredTitle(0));
  bool generated = false;
  TStringImpl n;
  ASSERT_TRUE(control->GetRecentTripName(0, &n, &generated));
  EXPECT_TRUE(generated) << "still a made name";
}

// Moving waypoint 0 to position 2 of four gives 1, 2, 0, 3; a move onto
// itself or out of the list changes nothing. The made name follows and
// the saved trip keeps the order.
TEST_F(EditRouteTest, MovingAWaypointReordersTheTripAndItsName) {
  Store({kVella, kEscaldes, kEncamp, kCanillo}, true);
  ASSERT_NE(nullptr, Open(0));
  EXPECT_EQ((std::vector<std::string>{"Vella", "Escaldes", "Encamp", "Canillo", "Add a stop"}), Labels());
  form->didChooseAction(1, 0, 1, 2, 2);
  EXPECT_EQ((std::vector<std::string>{"Escaldes", "Encamp", "Vella", "Canillo", "Add a stop"}), Labels());
  EXPECT_EQ("Escaldes > Canillo via Encamp, Vella", Name());
  for (int32 to : {1, 4, -1}) form->didChooseAction(1, 1, 1, to, 2);
  EXPECT_EQ((std::vector<std::string>{"Escaldes", "Encamp", "Vella", "Canillo", "Add a stop"}), Labels());
  form->didChooseAction(1, 3, 1, 1, 2);
  EXPECT_EQ((std::vector<std::string>{"Escaldes", "Canillo", "Encamp", "Vella", "Add a stop"}), Labels());
  form->notifyButtonPressed(0);
  EXPECT_EQ((std::vector<std::string>{"Escaldes", "Canillo", "Encamp", "Vella"}), StoredNames(0));
}

// A custom name stays through changes of the waypoints; an empty name and a
// name another trip has refuse the save with their messages and keep the
// form open.
TEST_F(EditRouteTest, TheSaveRefusesAnEmptyOrUsedNameAndKeepsACustomOne) {
  Store({kVella, kEncamp}, true);
  Store({kVella, kCanillo}, true);
  ASSERT_EQ(2, control->GetTripCount());
  ASSERT_EQ((std::vector<std::string>{"Vella", "Canillo"}), StoredNames(0)) << "the newest first";
  const std::string other = StoredTitle(1);
  ASSERT_NE(nullptr, Open(0));
  wayline_test::RecordingFormView* view = views.forms.back().get();
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {{"", "Name missing"}, {other, "Name used"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TStringImpl text(k.name.c_str());
    mvc::CValue value(text.GetBuffer() ? text.GetBuffer() : u"");
    form->didChangeValue(0, 0, &value);
    const size_t before = views.messages.size();
    form->notifyButtonPressed(0);
    ASSERT_EQ(before + 1, views.messages.size());
    EXPECT_EQ(k.message, views.messages.back());
    EXPECT_EQ(0, view->closeRequests);
  }
  mvc::CValue mine(u"To the lakes");
  form->didChangeValue(0, 0, &mine);
  form->didChooseAction(1, 0, 1, 1, 2);
  EXPECT_EQ("To the lakes", Name()) << "a custom name is not made again";
  form->notifyButtonPressed(0);
  EXPECT_EQ(1, view->closeRequests);
  bool generated = true;
  TStringImpl n;
  ASSERT_TRUE(control->GetRecentTripName(0, &n, &generated));
  EXPECT_FALSE(generated);
  EXPECT_EQ("To the lakes", UiText(&n));
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Vella"}), StoredNames(0));
  // The made name typed back over the custom one makes the title a made one
  // again.
  ASSERT_NE(nullptr, Open(0));
  wayline_test::RecordingFormView* again = views.forms.back().get();
  tq7PWString made;
  ASSERT_TRUE(form->model()->generatedName(made));
  const TStringImpl madeText(made.GetString());
  ASSERT_NE("To the lakes", UiText(&madeText));
  mvc::CValue typed(made.GetString());
  form->didChangeValue(0, 0, &typed);
  form->notifyButtonPressed(0);
  EXPECT_EQ(1, again->closeRequests);
  ASSERT_TRUE(control->GetRecentTripName(0, &n, &generated));
  EXPECT_TRUE(generated) << UiText(&n);
  EXPECT_EQ(UiText(&madeText), UiText(&n));
  // Any other button closes without saving.
  ASSERT_NE(nullptr, Open(1));
  form->notifyButtonPressed(1);
  EXPECT_EQ(1, views.forms.back()->closeRequests);
}

// Insert opens the favourites in selection mode; a favourite within
// 0.0001 degree of a waypoint is not inserted, another one goes before the
// destination and the made name follows.
TEST_F(EditRouteTest, AnInsertedFavouriteGoesBeforeTheDestination) {
  CTQ7CommonUiLandmarkStore& favourites = CNavInstructionsRenderer::GetInstance()->GetStore(0);
  TStoredLandmark near, far;
  near.name = u"Near Canillo";
  near.latitude = kCanillo.lat + 0.00005;
  near.longitude = kCanillo.lon - 0.00005;
  far.name = u"Ordino";
  far.latitude = 42.5560;
  far.longitude = 1.5330;
  ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(favourites, near));
  ASSERT_TRUE(CNavInstructionsRenderer::AddPlace(favourites, far));
  Store({kVella, kCanillo}, true);
  ASSERT_NE(nullptr, Open(0));
  EXPECT_EQ("Vella > Canillo", Name());
  struct Case {
    std::string favourite;
    std::vector<std::string> after;
  } cases[] = {{"Near Canillo", {"Vella", "Canillo", "Add a stop"}},
               {"Ordino", {"Vella", "Ordino", "Canillo", "Add a stop"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.favourite);
    const size_t lists = views.views.size();
    form->didChooseAction(1, 2, 1, 2, 3);
    EXPECT_TRUE(form->isInsertPending());
    ASSERT_EQ(lists + 1, views.views.size()) << "the favourites screen opened";
    wayline_test::RecordingListView* list = views.views.back().get();
    list->Read();
    int32 row = -1;
    for (size_t i = 0; i < list->chapters.at(0).rows.size(); ++i)
      if (list->chapters[0].rows[i].text == k.favourite) row = int32(i);
    ASSERT_GE(row, 0);
    list->Tap(0, row);
    views.PlayRequestedCloses();
    timer.Tick(5);
    EXPECT_FALSE(form->isInsertPending());
    EXPECT_EQ(k.after, Labels());
  }
  EXPECT_EQ("Vella > Canillo via Ordino", Name());
  EXPECT_EQ(6035, Icon(1));
}

}  // namespace
