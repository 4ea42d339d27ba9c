/*
 * Edits a stored trip in a form with two groups, 0 for the name and 1 for the waypoints. The
 * controller loads the trip into the model; each delete or move changes the model's waypoint list,
 * and the rows are then built again from it. An insertion takes two steps, as the place is picked
 * on a child screen and added when that screen detaches. Nothing is written to the stored trip
 * before save. Rows and waypoint indexes differ by one while the trip starts at the current
 * location, because that row has no waypoint behind it.
 */
#include "Engine/TQ7CommonUi/mvc/editroute/EditRouteForm.h"

#include <Coordinates.h>

#include <cmath>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace mvc {

namespace {

// Turns a null buffer into an empty string, so callers can compare and copy without a test. The
// pointer belongs to the string passed in.
const wchar* Units(const tq7Api::IString& s) { return s.GetBuffer() ? s.GetBuffer() : u""; }

void ShowMessage(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  MessageDialog::show(nullptr, text.GetString(), false);
}

tq7ApiImpl::TStringImpl Text(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  tq7ApiImpl::TStringImpl out;
  out.Assign(text.GetString(), int32(text.GetLength()));
  return out;
}

bool SameText(const tq7Api::IString& a, const wchar* b) { return TQ7StrICmpNoAccent(Units(a), b) == 0; }

// Valid coordinates within 0.0001 degree in both directions.
bool CloseTogether(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  const tq7Api::ICoordinates& p = const_cast<tq7Api::ILandmark&>(a).GetQualifiedCoordinates().GetCoordinates();
  const tq7Api::ICoordinates& q = const_cast<tq7Api::ILandmark&>(b).GetQualifiedCoordinates().GetCoordinates();
  // Latitudes 52.50000 and 52.50008 count as close, 52.50000 and 52.50020 do not; 0.0001 degree of
  // latitude is about 11 metres.
  if (!tq7Api::CTQ7CommonUiNavigation::IsValidPosition(p.GetLatitude(), p.GetLongitude())) return false;
  return std::fabs(p.GetLatitude() - q.GetLatitude()) <= 0.0001 && std::fabs(p.GetLongitude() - q.GetLongitude()) <= 0.0001;
}

// Both places turned into route waypoints lie on the same route position.
bool SameRoutePosition(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  // A landmark that is not an engine landmark, or cannot be turned into a waypoint, counts as a
  // different position.
  const auto* la = dynamic_cast<const CJSRLandmark*>(&a);
  const auto* lb = dynamic_cast<const CJSRLandmark*>(&b);
  if (!la || !lb) return false;
  CBaseWaypoint wa, wb;
  if (!FillWaypointFromLandmark(wa, *la) || !FillWaypointFromLandmark(wb, *lb)) return false;
  return wa.GetPosition() == wb.GetPosition();
}

}  // namespace

// ---- model ----

EditRouteFormModel::EditRouteFormModel(int32 tripIndex, tq7Api::CTQ7CommonUiNavigation* navigation)
    : m_tripIndex(tripIndex), m_navigation(navigation) {
  TQ7_ASSERT_TEXT(navigation, "navigation");
  tq7CommonUi::CRecentTripsFolder* folder = navigation ? navigation->GetTripsFolder() : nullptr;
  if (folder) {
    // The path is remembered beside the index because the index can stop matching once the trip is
    // rewritten; findTripByName looks the path up again.
    const tq7PWString path = folder->GetPath(tripIndex);
    m_fileName.Assign(path.GetString(), int32(path.GetLength()));
  }
}

// The order of the two addGroup calls fixes the group numbers 0 and 1 used everywhere else. If the
// trip cannot be read, the rows are still built, from whatever the waypoint list holds.
void EditRouteFormModel::load() {
  if (m_navigation) {
    tq7ApiImpl::TStringImpl name;
    if (m_navigation->GetRecentTripName(m_tripIndex, &name, nullptr)) m_name.Assign(name);
  }
  addGroup(GetLocalizedString(kNameHeader).GetString(), u"", false, false, false);
  setNameRow(m_name);
  addGroup(GetLocalizedString(kWaypointsHeader).GetString(), u"", false, false, false);
  if (m_navigation && m_navigation->ReadTrip(m_tripIndex, m_trip)) {
    m_startsAtFirstWaypoint = m_trip.startGiven ? 1 : 0;
    m_changed = 0;
  }
  buildWaypointRows();
}

// Replaces the row instead of adding one, so the name stays at group 0, row 0, where
// nameIsGenerated and save read it.
void EditRouteFormModel::setNameRow(const tq7Api::IString& name) {
  removeAllRows(0, false);
  CValue value(Units(name));
  addRow(0, true, u"", &value, kNoImage, kNoImage, false);
}

// With three waypoints and a start at the current location the rows are 0 current location, 1 and
// 2 via, 3 destination, 4 insert. With a start at the first waypoint they are 0 start, 1 via, 2
// destination, 3 insert.
void EditRouteFormModel::buildWaypointRows() {
  removeAllRows(1, false);
  tq7Api::ILandmarkList& points = waypoints();
  const int32 n = points.Count();
  const tq7ApiImpl::TStringImpl deleteLabel = Text(kDeleteLabel);
  const CValue none(u"");
  int32 row = 0;
  if (!m_startsAtFirstWaypoint) {
    addRow(1, n > 1, GetLocalizedString(kCurrentLocation).GetString(), &none, kStartIcon, kNoImage, false);
    if (n > 1) addItemAction(1, row, kDelete, deleteLabel);
    ++row;
  }
  const tq7ApiImpl::TStringImpl move(u"Move"), insert(u"Insert");
  for (int32 i = 0; i < n; ++i, ++row) {
    const tq7Api::ILandmark* point = points.GetAt(i);
    // The destination is tested first, so a lone waypoint gets the destination icon even when the
    // trip starts at its first waypoint.
    const int32 icon = i == n - 1 ? kDestinationIcon : (m_startsAtFirstWaypoint && i == 0 ? kStartIcon : kViaIcon);
    addRow(1, false, point ? Units(point->GetName()) : u"", &none, icon, n > 1 ? int32(kMoveIcon) : int32(kNoImage), false);
    // A lone waypoint gets neither action, which keeps the form from emptying the route.
    if (n > 1) {
      addItemAction(1, row, kDelete, deleteLabel);
      addItemAction(1, row, kMove, move);
    }
  }
  addRow(1, true, GetLocalizedString(kInsertText).GetString(), &none, kInsertIcon, kNoImage, false);
  // The loop leaves row one past the last waypoint, which is the index of the insert row just
  // added.
  addItemAction(1, row, kInsert, insert);
  TQ7_ASSERT_TEXT(getRowsCount(1) > 0, "nRowCount");
  notifyDidUpdateAllValues();
}

// Takes a waypoint index, not a form row; -1 stands for the current location and is accepted only
// while the trip starts there.
bool EditRouteFormModel::deleteRow(int32 group, int32 row) {
  if (group != 1) return false;
  tq7Api::ILandmarkList& points = waypoints();
  const int32 n = points.Count();
  const int32 first = m_startsAtFirstWaypoint ? 0 : -1;
  if (row < first || row >= n) return false;
  // The current location has no entry in the list, so for -1 nothing is removed and only the start
  // flag may change below.
  if (row >= 0 && points.Remove(row) != 0) return false;
  // A trip from A to B that loses A keeps B alone, which can only be a destination, so the start
  // becomes the current location.
  if (m_startsAtFirstWaypoint && points.Count() == 1) {
    m_startsAtFirstWaypoint = 0;
    m_changed = 1;
  } else if (!m_startsAtFirstWaypoint && row == -1 && points.Count() >= 2) {
    // The current location was deleted and at least two waypoints remain, so the first of them
    // becomes the start.
    m_startsAtFirstWaypoint = 1;
    m_changed = 1;
  }
  return true;
}

// Both rows are waypoint indexes. The range test rejects the current location (-1) and the insert
// row (n) as source and as target.
bool EditRouteFormModel::moveRow(int32 group, int32 fromRow, int32 toGroup, int32 toRow) {
  tq7Api::ILandmarkList& points = waypoints();
  const int32 n = points.Count();
  if (group != 1 || toGroup != 1 || fromRow < 0 || fromRow >= n || toRow < 0 || toRow >= n || fromRow == toRow)
    return false;
  const tq7Api::ILandmark* moved = points.GetAt(fromRow);
  if (!moved) return false;
  CJSRLandmark copy;
  copy.CopyFrom(*moved);
  const bool down = toRow > fromRow;
  // The copy goes in before the original comes out, so a failed insertion leaves the list as it
  // was. Moving 0 to 2 in A B C D inserts at 3, giving A B C A D, and removes 0: B C A D. Moving 3
  // to 1 inserts at 1, giving A D B C D, and removes 4: A D B C.
  if (points.Insert(copy, down ? toRow + 1 : toRow) != 0) return false;
  return points.Remove(down ? fromRow : fromRow + 1) == 0;
}

// Refuses a place that matches any waypoint already in the list, by coordinates or by route
// position.
bool EditRouteFormModel::insertWaypoint(const tq7Api::ILandmark& landmark) {
  tq7Api::ILandmarkList& points = waypoints();
  const int32 n = points.Count();
  for (int32 i = 0; i < n; ++i) {
    const tq7Api::ILandmark* point = points.GetAt(i);
    if (point && (CloseTogether(*point, landmark) || SameRoutePosition(*point, landmark))) return false;
  }
  // The new place goes before the destination, which stays last: with three waypoints it gets
  // index 2. In an empty list it gets 0.
  return points.Insert(landmark, n > 0 ? n - 1 : 0) == 0;
}

// Finds the trip's index again from its file path after a write. Index 0 is the result when the
// path is empty or not found.
void EditRouteFormModel::findTripByName() {
  m_tripIndex = 0;
  tq7CommonUi::CRecentTripsFolder* folder = m_navigation ? m_navigation->GetTripsFolder() : nullptr;
  if (!folder || m_fileName.GetLength() == 0) return;
  for (int32 i = 0; i < folder->GetCount(); ++i) {
    if (SameText(m_fileName, folder->GetPath(i).GetString())) {
      m_tripIndex = i;
      return;
    }
  }
}

bool EditRouteFormModel::generatedName(tq7PWString& out) {
  return m_navigation && m_navigation->MakeTripTitle(waypoints(), m_startsAtFirstWaypoint != 0, m_trip.secondFlag, out);
}

// True when the trip has no custom name and the name row still shows the stored title. A different
// name typed by the user makes it false, so editing the waypoints does not overwrite it.
bool EditRouteFormModel::nameIsGenerated() {
  if (!m_navigation) return false;
  tq7PWString stored;
  bool custom = false;
  if (!m_navigation->GetTripTitle(m_tripIndex, stored, custom) || custom) return false;
  IValue* v = getValue(0, 0);
  return v && v->getValueAsString() && SameText(*v->getValueAsString(), stored.GetString());
}

// When no title can be made the present name stays.
void EditRouteFormModel::renameFromWaypoints() {
  tq7PWString made;
  if (!generatedName(made)) return;
  m_name.Assign(made.GetString(), int32(made.GetLength()));
  setNameRow(m_name);
  notifyDidUpdateAllValues();
}

// ---- controller ----

EditRouteFormController* EditRouteFormController::create(int32 tripIndex, tq7Api::CTQ7CommonUiNavigation* navigation,
                                                         bool closeThroughFactory, Displayable* parent) {
  // The index is checked here once, so the model is created only for a trip that exists at that
  // moment.
  if (!navigation || tripIndex < 0 || tripIndex >= navigation->GetTripCount()) return nullptr;
  auto* model = new EditRouteFormModel(tripIndex, navigation);
  auto* controller = new EditRouteFormController(model, closeThroughFactory, parent);
  controller->display();
  return controller;
}

EditRouteFormController::EditRouteFormController(EditRouteFormModel* model, bool closeThroughFactory,
                                                 Displayable* parent)
    : GenericFormController(parent), m_routeModel(model), m_closeThroughFactory(closeThroughFactory) {
  model->setDelegate(this);
  model->setTitle(GetLocalizedString(kTitle).GetString());
  model->addButton(GetLocalizedString(kSave).GetString());
  setModel(model);
  model->load();
}

// The delegate is cleared before the model is deleted, and m_model afterwards, so that the base
// class's destructor does not find a pointer to the deleted model.
EditRouteFormController::~EditRouteFormController() {
  releasePicked();
  if (m_routeModel) m_routeModel->setDelegate(nullptr);
  delete m_routeModel;
  m_model = nullptr;
}

void EditRouteFormController::didChooseAction(int32 group, int32 row, int32, int32 toRow, int32 action) {
  EditRouteFormModel* m = m_routeModel;
  tq7Api::CTQ7CommonUiNavigation* navigation = m->navigation();
  tq7Api::CRouteDefinition options;
  // The trip must still be readable.
  if (!navigation || !navigation->ReadTrip(m->tripIndex(), options)) return;
  // Form rows become waypoint indexes: with the current location on top, row 0 becomes -1 and row
  // 2 becomes 1.
  if (!m->startsAtFirstWaypoint() && group == 1) {
    --row;
    --toRow;
  }
  const bool automatic = m->nameIsGenerated();
  switch (action) {
    case EditRouteFormModel::kDelete:
      if (!m->deleteRow(group, row)) return;
      break;
    case EditRouteFormModel::kMove:
      if (!m->moveRow(group, row, group, toRow)) return;
      break;
    case EditRouteFormModel::kInsert: {
      // The flag is set before the child screen is attached, since childDetached relies on it to
      // know that a pick is due. The old pick is released first because the favourites screen is
      // given the address of the same pointer. The rows are rebuilt later, in finishInsertion.
      m_insertPending = true;
      releasePicked();
      auto* favourites = new FavouritesController(this, true, &m_pickedLandmark);
      setChild(favourites);
      return;
    }
    default:
      return;
  }
  m->buildWaypointRows();
  if (automatic) m->renameFromWaypoints();
}

void EditRouteFormController::childDetached(Displayable* child) {
  GenericFormController::childDetached(child);
  if (m_insertPending) finishInsertion();
}

// Without a pick, or with a place already in the route, the rows stay as they are. The flag and
// the pick are cleared in every case, so a later detach does not insert again.
void EditRouteFormController::finishInsertion() {
  EditRouteFormModel* m = m_routeModel;
  if (m_pickedLandmark && m->insertWaypoint(*m_pickedLandmark)) {
    const bool automatic = m->nameIsGenerated();
    m->buildWaypointRows();
    if (automatic) m->renameFromWaypoints();
  }
  m_insertPending = false;
  releasePicked();
}

// Deleted through its concrete type; with no pick the pointer is null and the delete does nothing.
void EditRouteFormController::releasePicked() {
  // The favourites screen hands out a new engine landmark.
  delete static_cast<CJSRLandmark*>(m_pickedLandmark);
  m_pickedLandmark = nullptr;
}

// Button 0 is Save, the one the constructor adds; any other index leaves without saving.
void EditRouteFormController::notifyButtonPressed(int32 index) {
  if (index == 0)
    save();
  else
    close();
}

// The form closes only after the update succeeds. An empty name or an error code shows a message
// and leaves the form open with the edits still in it.
void EditRouteFormController::save() {
  EditRouteFormModel* m = m_routeModel;
  IValue* v = m->getValue(0, 0);
  const tq7Api::IString* text = v ? v->getValueAsString() : nullptr;
  if (!text || text->GetLength() == 0) {
    ShowMessage(kEmptyName);
    return;
  }
  const tq7ApiImpl::TStringImpl name(Units(*text));
  tq7Api::CTQ7CommonUiNavigation* navigation = m->navigation();
  TQ7_ASSERT_TEXT(navigation, "navigation");
  if (!navigation) return;
  tq7Api::CRouteDefinition stored;
  if (!navigation->ReadTrip(m->tripIndex(), stored)) return;
  // The flags are written only if the start changed, and the trip is then looked up again because
  // the calls below need its present index.
  if (m->changed() && navigation->SetRecentTripFlags(m->tripIndex(), m->startsAtFirstWaypoint(), stored.secondFlag))
    m->findTripByName();
  // The waypoint rows' labels are the waypoints' names.
  tq7Api::ILandmarkList& points = m->waypoints();
  // With the current location in row 0, waypoint 0 has its label in row 1.
  const int32 offset = m->startsAtFirstWaypoint() ? 0 : 1;
  for (int32 i = 0; i < points.Count(); ++i) {
    tq7Api::ILandmark* point = points.GetAt(i);
    const tq7Api::IString* label = m->getLabel(1, i + offset);
    if (point && label) point->SetName(*label);
  }
  // A name that is the one made from the waypoints is a made name: a
  // custom name the trip had goes, so that the title follows its waypoints.
  tq7PWString made;
  // Comes after the loop above, so the title is made from waypoints that already carry their final
  // names.
  const bool madeName = m->generatedName(made) && SameText(name, made.GetString());
  if (madeName && navigation->ClearRecentTripName(m->tripIndex())) m->findTripByName();
  // A null name marks one made from the waypoints; a name of the user's own is passed as it is.
  const int32 result = navigation->UpdateRecentTrip(m->tripIndex(), madeName ? nullptr : &name, &points);
  if (result == -5) {
    ShowMessage(kNameUsed);
    return;
  }
  if (result != 0) {
    ShowMessage(CTQ7CommonUiUtil::Get()->GetErrorStringId(result));
    return;
  }
  close();
}

void EditRouteFormController::close() {
  if (m_closeThroughFactory) {
    if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
    return;
  }
  closeView(true);
}

}  // namespace mvc
