// The form that edits one saved trip of the common UI's navigation: its name
// and its ordered waypoints (the last is the destination). The user deletes
// a waypoint, moves one, inserts a favourite before the destination, drops
// the current-location start and saves. A name that was made from the
// waypoints is made again after every change of them.
#pragma once
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

class EditRouteFormModel : public GenericFormModelImpl {
 public:
  enum {
    kNameHeader = 86,
    kWaypointsHeader = 174,
    kCurrentLocation = 640,
    kInsertText = 110,
    kDeleteLabel = 135,
    kStartIcon = 6036,
    kViaIcon = 6035,
    kDestinationIcon = 6034,
    kMoveIcon = 6064,
    kInsertIcon = 6063
  };
  enum { kDelete = 1, kMove = 2, kInsert = 3 };
  // The common UI's navigation keeps the trip (not owned).
  EditRouteFormModel(int32 tripIndex, tq7Api::CTQ7CommonUiNavigation* navigation);

  // The name and waypoints read from the trip; the rows built.
  void load();
  // Group 1 built again from the waypoints; the form told.
  void buildWaypointRows();
  // Row -1 is the current-location row of a trip that starts at the
  // current position; whether something was deleted.
  bool deleteRow(int32 group, int32 row);
  bool moveRow(int32 group, int32 fromRow, int32 toGroup, int32 toRow);
  // Before the destination; refused for a place at a waypoint's position.
  bool insertWaypoint(const tq7Api::ILandmark& landmark);
  // The trip's index found again by its file.
  void findTripByName();
  // The name made from the current waypoints.
  bool generatedName(tq7PWString& out);
  // Whether the shown name is the one made from the trip's stored waypoints.
  bool nameIsGenerated();
  // The name row holding the name made from the current waypoints.
  void renameFromWaypoints();

  int32 tripIndex() const { return m_tripIndex; }
  bool startsAtFirstWaypoint() const { return m_startsAtFirstWaypoint != 0; }
  bool changed() const { return m_changed != 0; }
  const tq7ApiImpl::TStringImpl& name() const { return m_name; }
  tq7Api::ILandmarkList& waypoints() { return m_trip.Waypoints(); }
  tq7Api::CTQ7CommonUiNavigation* navigation() const { return m_navigation; }

 private:
  void setNameRow(const tq7Api::IString& name);

  int32 m_tripIndex;
  uint8 m_startsAtFirstWaypoint = 0;
  uint8 m_changed = 0;
  tq7ApiImpl::TStringImpl m_name;
  tq7ApiImpl::TStringImpl m_fileName;
  tq7Api::CRouteDefinition m_trip;
  tq7Api::CTQ7CommonUiNavigation* m_navigation;
};

class EditRouteFormController : public GenericFormController {
 public:
  enum { kTitle = 537, kSave = 97, kEmptyName = 98, kNameUsed = 534 };
  // The form over the trip, launched; null without the navigation or when
  // the trip cannot be read.
  static EditRouteFormController* create(int32 tripIndex, tq7Api::CTQ7CommonUiNavigation* navigation,
                                         bool closeThroughFactory, Displayable* parent);
  ~EditRouteFormController() override;

  int32 getStyleType() override { return 2; }
  int32 getKeyboardType(int32, int32) override { return 0; }
  bool isGenericFormScrollListWithMoveAction() override { return true; }
  void notifyButtonPressed(int32 index) override;
  void notifySubmitButtonPressed() override { notifyButtonPressed(0); }
  void didChooseAction(int32 group, int32 row, int32 toGroup, int32 toRow, int32 action) override;
  // The favourites screen picked a place (or closed without one).
  void childDestroyed(Displayable* child) override;

  EditRouteFormModel* model() const { return m_routeModel; }
  bool isInsertPending() const { return m_insertPending; }

 private:
  EditRouteFormController(EditRouteFormModel* model, bool closeThroughFactory, Displayable* parent);
  void save();
  void finishInsertion();
  void releasePicked();
  void close();

  EditRouteFormModel* m_routeModel;
  bool m_closeThroughFactory;
  bool m_insertPending = false;
  tq7Api::ILandmark* m_pickedLandmark = nullptr;
};

}  // namespace mvc
