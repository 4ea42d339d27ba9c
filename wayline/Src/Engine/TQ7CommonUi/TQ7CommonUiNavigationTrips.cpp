// The navigation control's recent trips: every calculated route kept as a
// trip file with its waypoints, preferences and a description
// "<free text>;<start given>;<second flag>;<custom-name flag>;<custom name>;",
// the trips' titles, their edits and the limit of 50.
#include <cmath>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTripNames.h"
#include "Engine/TQ7CommonUi/TQ7WaypointsMgr.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"

namespace tq7Api {

namespace {

// The four title texts are format strings. MakeTripTitle fills them in the order start,
// destination, via and leaves out whatever a title lacks.
enum : int32 { kNoWaypoints = 56, kStartAndDestination = 112, kDestination = 113, kStartDestinationVia = 543,
               kDestinationVia = 544, kCurrentPositionText = 640 };

void AssignWide(IString& out, const tq7PWString& text) { out.Assign(text.GetString(), int32(text.GetLength())); }

// A null string and a null buffer both come back as an empty text, so callers need to test only
// the length.
tq7PWString Wide(const IString* s) { return tq7PWString(s && s->GetBuffer() ? s->GetBuffer() : u""); }

tq7PWString DisplayText(const ILandmark& landmark) {
  CJSRLandmark shown;
  shown.CopyFrom(landmark);
  tq7PWString text;
  GetLandmarkDisplayName(shown, text, true);
  return text;
}

}  // namespace

// Without a store the count is 0, so range checks and loops built on it reject every index.
int32 CTQ7CommonUiNavigation::GetTripCount() { return Trips() ? Trips()->GetCount() : 0; }

// MakeTripTitle can fail and still leave the "no waypoints" text behind. It is emptied here,
// whereas GetRecentTripName hands that text on.
tq7PWString CTQ7CommonUiNavigation::GetTripName(int32 index) {
  tq7PWString title;
  bool custom = false;
  if (!GetTripTitle(index, title, custom)) title.Empty();
  return title;
}

// The two flags are not stored on their own: they are worked out from the description and the
// number of waypoints, so the load must come first. After a failure out may be partly changed, as
// its waypoints are cleared before the load.
bool CTQ7CommonUiNavigation::ReadTrip(int32 index, CRouteDefinition& out) {
  if (!Trips()) return false;
  out.Waypoints().Clear();
  if (!Trips()->Load(index, out.Waypoints(), out.Preferences(), out.description, out.timestamp)) return false;
  tq7CommonUi::ReadTripFlags(out.description, out.Waypoints().Count(), out.startGiven, out.secondFlag);
  return true;
}

// A custom name kept in the description wins over a title made from the waypoints, and custom is
// true in that case alone. If the trip cannot be read, out keeps its earlier text.
bool CTQ7CommonUiNavigation::GetTripTitle(int32 index, tq7PWString& out, bool& custom) {
  custom = false;
  CRouteDefinition trip;
  if (!ReadTrip(index, trip)) return false;
  if (tq7CommonUi::GetTripCustomName(trip.description, out)) {
    custom = true;
    return true;
  }
  return MakeTripTitle(trip.Waypoints(), trip.startGiven, trip.secondFlag, out);
}

// The last point is the destination and the first is the start if startGiven is set. Points A, B,
// C give start A, destination C, via "B" with a start, and destination C, via "A, B" without one.
bool CTQ7CommonUiNavigation::MakeTripTitle(const IList<ILandmark>& points, bool startGiven, bool secondFlag,
                                           tq7PWString& out) {
  const int32 w = points.Count();
  if (w < 1) {
    out = GetLocalizedString(kNoWaypoints);
    return false;
  }
  // The whole list is checked before the first access, because the code below dereferences its
  // points unchecked.
  for (int32 i = 0; i < w; ++i)
    if (!points.GetAt(i)) return false;
  const tq7PWString start = startGiven ? DisplayText(*points.GetAt(0)) : tq7PWString();
  tq7PWString destination = DisplayText(*points.GetAt(w - 1));
  tq7PWString via;
  for (int32 i = startGiven ? 1 : 0; i < w - 1; ++i) {
    if (via.GetLength()) via.Append(u", ");
    via.Append(DisplayText(*points.GetAt(i)).GetString());
  }
  // With neither flag set, the current-position text stands in for the last point's name. The
  // other points still appear in the via text.
  if (!startGiven && !secondFlag) destination = GetLocalizedString(kCurrentPositionText);
  if (!startGiven) {
    if (w < 2)
      out.Format(GetLocalizedString(kDestination).GetString(), destination.GetString());
    else
      out.Format(GetLocalizedString(kDestinationVia).GetString(), destination.GetString(), via.GetString());
  } else if (w < 3) {
    // A given start with a single point also ends here: index 0 and index w - 1 are then the same
    // point, which is named twice.
    out.Format(GetLocalizedString(kStartAndDestination).GetString(), start.GetString(), destination.GetString());
  } else {
    out.Format(GetLocalizedString(kStartDestinationVia).GetString(), start.GetString(), destination.GetString(),
               via.GetString());
  }
  return true;
}

// The waypoints and route type are reset before the trip is read into the member routeDefinition.
// A failed read therefore leaves the control without waypoints, while loadedTripIndex and
// vehicleRoute keep their previous values.
bool CTQ7CommonUiNavigation::LoadRecentTrip(int32 index) {
  if (index < 0 || index >= GetTripCount()) return false;
  waypoints.Clear();
  routeType = -1;
  if (!ReadTrip(index, routeDefinition)) return false;
  waypoints.SetWaypoints(routeDefinition.Waypoints());
  loadedTripIndex = index;
  // Car type 0 counts as a vehicle route; RestoreViewAngle treats the others as walking. Of the
  // trip's preferences, only the car type is passed on to the shared routePreferences here.
  vehicleRoute = routeDefinition.Preferences().GetCarType() == 0;
  if (routePreferences) routePreferences->SetCarType(routeDefinition.Preferences().GetCarType());
  routeEdited = false;
  return true;
}

// Both outputs are written even on failure: the title is then empty or the "no waypoints" text,
// and generated is true. Callers must look at the result to tell this from a real generated title.
bool CTQ7CommonUiNavigation::GetRecentTripName(int32 index, IString* out, bool* generated) {
  tq7PWString title;
  bool custom = false;
  const bool ok = GetTripTitle(index, title, custom);
  if (out) AssignWide(*out, title);
  if (generated) *generated = !custom;
  return ok;
}

bool CTQ7CommonUiNavigation::GetRecentTripTitle(int32 index, IString* out) {
  return GetRecentTripName(index, out, nullptr);
}

// Reports the opposite sense of GetRecentTripName's generated flag: true means the title was
// stored by a rename.
bool CTQ7CommonUiNavigation::GetRecentTripTitleKind(int32 index, bool* custom) {
  tq7PWString title;
  bool c = false;
  const bool ok = GetTripTitle(index, title, c);
  if (custom) *custom = c;
  return ok;
}

bool CTQ7CommonUiNavigation::GetRecentTripStartFlag(int32 index, bool* out) {
  CRouteDefinition trip;
  const bool ok = ReadTrip(index, trip);
  if (out) *out = ok && trip.startGiven;
  return ok;
}

bool CTQ7CommonUiNavigation::DeleteRecentTrip(int32 index) {
  const bool removed = Trips() && Trips()->Remove(index);
  if (removed) CountTripsInSettings();
  return removed;
}

// Called after a trip is added or removed so that the settings' count follows the store. Without a
// controller or settings there is nothing to update.
void CTQ7CommonUiNavigation::CountTripsInSettings() {
  CNavInstructionsRenderer* controller = Controller();
  if (controller && controller->GetSettings()) controller->GetSettings()->UpdateRecentTripCount();
}

bool CTQ7CommonUiNavigation::DeleteAllRecentTrips() {
  const bool removed = Trips() && Trips()->RemoveAll();
  if (removed) CountTripsInSettings();
  return removed;
}

// Returns 0 on success or when nothing changes, -15 for an empty name, a name with a semicolon or
// an unreadable trip, and -5 when another trip already bears the title. Generated titles take part
// in that comparison too.
int32 CTQ7CommonUiNavigation::RenameRecentTrip(int32 index, const IString* name) {
  const tq7PWString wanted = Wide(name);
  if (wanted.GetLength() == 0) return -15;
  // The field separator cannot be part of a name (it would cut it).
  for (uint32 i = 0; i < wanted.GetLength(); ++i)
    if (wanted[i] == u';') return -15;
  for (int32 i = 0; i < GetTripCount(); ++i) {
    // The trip's own title is no conflict, so a name that differs from it just in accents gets
    // past this loop and is written below.
    if (i == index) continue;
    tq7PWString title;
    bool custom = false;
    if (GetTripTitle(i, title, custom) && TQ7StrICmpNoAccent(title.GetString(), wanted.GetString()) == 0) return -5;
  }
  CRouteDefinition trip;
  if (!ReadTrip(index, trip)) return -15;
  tq7PWString current;
  bool custom = false;
  GetTripTitle(index, current, custom);
  // Its own title (ignoring case): nothing to write.
  if (TQ7StrICmp(current.GetString(), wanted.GetString()) == 0) return 0;
  // Update takes a whole trip, so the waypoints and preferences just read go back unchanged with
  // the new description. ReadTrip succeeds only with a store, hence no further check of Trips().
  const tq7PWString description =
      tq7CommonUi::RenamedTripDescription(trip.description, trip.Waypoints().Count(), trip.secondFlag, wanted);
  return Trips()->Update(index, description, trip.Waypoints(), trip.Preferences());
}

// The flags live in the description, so changing them means rewriting that text and saving the
// trip with its other parts as read.
bool CTQ7CommonUiNavigation::SetRecentTripFlags(int32 index, bool startGiven, bool secondFlag) {
  CRouteDefinition trip;
  if (!ReadTrip(index, trip)) return false;
  const tq7PWString description = tq7CommonUi::TripDescriptionWithFlags(trip.description, startGiven, secondFlag);
  return Trips()->Update(index, description, trip.Waypoints(), trip.Preferences()) == 0;
}

// Once the name is gone, GetTripTitle generates the title from the waypoints again. The flags just
// read are passed along so that they survive the rewrite.
bool CTQ7CommonUiNavigation::ClearRecentTripName(int32 index) {
  CRouteDefinition trip;
  if (!ReadTrip(index, trip)) return false;
  const tq7PWString description = tq7CommonUi::TripDescriptionWithoutName(trip.description, trip.startGiven, trip.secondFlag);
  return Trips()->Update(index, description, trip.Waypoints(), trip.Preferences()) == 0;
}

bool CTQ7CommonUiNavigation::GetRecentTripWaypoints(int32 index, IList<ILandmark>* out) {
  CRouteDefinition trip;
  if (!out || !ReadTrip(index, trip)) return false;
  return out->Assign(trip.Waypoints()) == 0;
}

bool CTQ7CommonUiNavigation::SetRecentTripWaypoints(int32 index, const IList<ILandmark>* list) {
  CRouteDefinition trip;
  if (!list || list->Count() == 0 || !ReadTrip(index, trip)) return false;
  if (trip.Waypoints().Assign(*list) != 0) return false;
  return Trips()->Update(index, trip.description, trip.Waypoints(), trip.Preferences()) == 0;
}

// A null name, or one equal to the present title ignoring case, skips the rename. The codes of
// RenameRecentTrip and of the list and store calls are passed through; a missing or empty list
// gives -15.
int32 CTQ7CommonUiNavigation::UpdateRecentTrip(int32 index, const IString* name, const IList<ILandmark>* list) {
  if (!Trips()) return -1;
  tq7PWString current;
  bool custom = false;
  GetTripTitle(index, current, custom);
  const bool renamed = name && TQ7StrICmp(Wide(name).GetString(), current.GetString()) != 0;
  if (renamed) {
    const int32 r = RenameRecentTrip(index, name);
    if (r != 0) return r;
  }
  // Read after the rename, so that the update below writes the new description back and not the
  // old one.
  CRouteDefinition trip;
  if (!list || list->Count() == 0 || !ReadTrip(index, trip)) return -15;
  const int32 r = trip.Waypoints().Assign(*list);
  if (r != 0) return r;
  return Trips()->Update(index, trip.description, trip.Waypoints(), trip.Preferences());
}

bool CTQ7CommonUiNavigation::RemoveRecentTripWaypoint(int32 tripIndex, int32 index) {
  CRouteDefinition trip;
  if (!ReadTrip(tripIndex, trip) || index < 0 || index >= trip.Waypoints().Count()) return false;
  if (trip.Waypoints().Remove(index) != 0) return false;
  return Trips()->Update(tripIndex, trip.description, trip.Waypoints(), trip.Preferences()) == 0;
}

// An index equal to the number of waypoints is allowed and appends the landmark.
bool CTQ7CommonUiNavigation::InsertRecentTripWaypoint(int32 tripIndex, const ILandmark* landmark, int32 index) {
  CRouteDefinition trip;
  if (!landmark || !ReadTrip(tripIndex, trip) || index < 0 || index > trip.Waypoints().Count()) return false;
  if (trip.Waypoints().Insert(*landmark, index) != 0) return false;
  return Trips()->Update(tripIndex, trip.description, trip.Waypoints(), trip.Preferences()) == 0;
}

// Swaps two waypoints that lie step places apart; those between them stay put. For A, B, C, D with
// index 3, step 2 and up, the partner is 1 and the result is A, D, C, B.
bool CTQ7CommonUiNavigation::MoveRecentTripWaypoint(int32 tripIndex, int32 index, int32 step, bool up) {
  CRouteDefinition trip;
  if (!ReadTrip(tripIndex, trip)) return false;
  const int32 n = trip.Waypoints().Count();
  if (index < 0 || index >= n || step < 0) return false;
  const int32 partner = up ? index - step : index + step;
  if (partner < 0 || partner >= n) return false;
  CJSRLandmark a, b;
  a.CopyFrom(*trip.Waypoints().GetAt(index));
  b.CopyFrom(*trip.Waypoints().GetAt(partner));
  // The new order is built in a separate list and saved at the end, so a failing Add leaves the
  // stored trip as it was.
  tq7ApiImpl::CLandmarkListImpl swapped;
  for (int32 i = 0; i < n; ++i) {
    const ILandmark& l = i == index ? static_cast<const ILandmark&>(b)
                         : i == partner ? static_cast<const ILandmark&>(a)
                                        : *trip.Waypoints().GetAt(i);
    if (swapped.Add(l) != 0) return false;
  }
  return Trips()->Update(tripIndex, trip.description, swapped, trip.Preferences()) == 0;
}

// The picture lies beside the trip file under the same path with ".jpeg" added. Returns -21
// without a services manager or store, -15 for a bad index and -11 if there is no picture.
int32 CTQ7CommonUiNavigation::GetRecentTripImage(int32 index, IIconBase*& out) {
  out = nullptr;
  if (!servicesManager || !Trips()) return -21;
  if (index < 0 || index >= Trips()->GetCount()) return -15;
  tq7PWString path = Trips()->GetPath(index);
  path.Append(u".jpeg");
  if (!tq7PFiles::Exists(path.GetString())) return -11;
  tq7ApiImpl::TStringImpl file(path.GetString());
  return servicesManager->Produce(out, file);
}

// The highest index is taken as the oldest trip, so removal runs from the end and the remaining
// indices stay valid.
bool CTQ7CommonUiNavigation::RemoveTheOldestTrip(int32 maxRemovals) {
  if (maxRemovals < 1 || !Trips()) return false;
  int32 n = Trips()->GetCount();
  if (n <= kMaxTrips) return false;
  bool removed = false;
  int32 done = 0;
  while (true) {
    const int32 before = n;
    if (!DeleteRecentTrip(n - 1)) break;
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNavigation::RemoveTheOldestTrip(): removed trip %d", n - 1);
    removed = true;
    --n;
    // before is the count ahead of this removal, so a value below kMaxTrips + 2 means the limit is
    // now met. With a limit of 50 and 53 trips, removals start at 53, 52 and 51 and then stop at
    // 50, unless maxRemovals ends them sooner.
    if (++done >= maxRemovals || before < kMaxTrips + 2) break;
  }
  return removed;
}

void CTQ7CommonUiNavigation::StoreRouteDefinition() {
  tq7ApiImpl::CLandmarkListImpl list;
  waypoints.FillWaypointList(list);
  routeDefinition.Waypoints().Assign(list);
  if (routePreferences) {
    // The control's traffic choice goes into the shared preferences first, since the definition
    // copies it from there three lines down.
    routePreferences->SetUseTraffic(useTraffic ? 1 : 0);
    routeDefinition.Preferences().SetCarType(routePreferences->GetCarType());
    routeDefinition.Preferences().SetDrivingMode(routePreferences->GetDrivingMode());
    routeDefinition.Preferences().SetUseTraffic(routePreferences->GetUseTraffic());
    routeDefinition.Preferences().SetAvoidMotorways(routePreferences->GetAvoidMotorways());
    routeDefinition.Preferences().SetAvoidTollRoads(routePreferences->GetAvoidTollRoads());
    routeDefinition.Preferences().SetAvoidFerries(routePreferences->GetAvoidFerries());
  }
  AddRecentTrip(routeDefinition);
  // Trimming follows the adding: 50 trips become 51 and then 50 again. If an existing trip was
  // updated instead, the count has not grown and one within the limit is left alone.
  RemoveTheOldestTrip(1);
}

// A trip with a description is matched by that text, ignoring case; one without is matched by car
// type and places through SameTrip. The result only tells whether there was a store.
bool CTQ7CommonUiNavigation::AddRecentTrip(CRouteDefinition& trip) {
  if (!Trips()) return false;
  const int32 n = Trips()->GetCount();
  // One slot per stored trip, filled with the largest int32 so that unused slots sort behind the
  // real numbers.
  std::vector<int32> numbers(size_t(n), 2147483647);
  bool matched = false;
  for (int32 i = 0; i < n && !matched; ++i) {
    CRouteDefinition stored;
    tq7PWString storedName;
    const bool ok = Trips()->Load(i, stored.Waypoints(), stored.Preferences(), storedName, stored.timestamp);
    if (trip.description.GetLength() == 0) {
      matched = ok && tq7CommonUi::CTQ7CommonUiSettings::SameTrip(trip, stored);
    } else {
      matched = ok && TQ7StrICmp(trip.description.GetString(), storedName.GetString()) == 0;
    }
    if (matched) {
      // A match takes over the new waypoints but keeps its stored description, and with it a
      // custom name, as well as its stored preferences.
      Trips()->Update(i, storedName, trip.Waypoints(), stored.Preferences());
      break;
    }
    tq7CommonUi::CTQ7CommonUiSettings::CollectTripNumber(numbers, storedName, ok);
  }
  if (!matched) {
    // Finds the lowest free number, which works because numbers is ascending: 1, 2, 4 gives 3, and
    // the repeat in 1, 1, 2 does no harm. With a start given and the second flag unset, the
    // description becomes "Route3;1;0;0;;".
    int32 next = 1;
    for (int32 number : numbers)
      if (number == next) ++next;
    tq7PWString name;
    name.Format(u"%s%d;%d;%d;%d;;", u"Route", next, trip.startGiven ? 1 : 0, trip.secondFlag ? 1 : 0, 0);
    Trips()->Add(name, trip.Waypoints(), trip.Preferences());
    // The definition remembers its description, so storing it again finds this trip by text even
    // after its waypoints have changed.
    trip.description = name;
  }
  CountTripsInSettings();
  return true;
}

}  // namespace tq7Api

// The store's trip comparison and numbering, shared with the control's trip
// keeping above.
namespace tq7CommonUi {

// The order of the waypoints counts, and car type is the one preference compared. Two trips
// without waypoints are not the same trip.
bool CTQ7CommonUiSettings::SameTrip(tq7Api::CRouteDefinition& a, tq7Api::CRouteDefinition& b) {
  if (a.Preferences().GetCarType() != b.Preferences().GetCarType()) return false;
  const int32 n = a.Waypoints().Count();
  if (n < 1 || n != b.Waypoints().Count()) return false;
  for (int32 i = 0; i < n; ++i) {
    const tq7Api::ILandmark* wa = a.Waypoints().GetAt(i);
    const tq7Api::ILandmark* wb = b.Waypoints().GetAt(i);
    if (!wa || !wb || !SameWaypointPlace(*wa, *wb)) return false;
  }
  return true;
}

// Inserts the number in ascending order, as the search for a free number needs: 2 put into 1, 4,
// filler gives 1, 2, 4. The last slot drops out, which is a filler because there is a slot for
// each stored trip.
void CTQ7CommonUiSettings::CollectTripNumber(std::vector<int32>& numbers, const tq7PWString& name, bool ok) {
  if (!ok || name.GetLength() == 0) return;
  const int32 number = GetTripNumber(name);
  if (number < 1) return;
  for (size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] < number) continue;
    // Shifts from the back, so that a value is copied on before it is overwritten.
    for (size_t m = numbers.size() - 1; m > k; --m) numbers[m] = numbers[m - 1];
    numbers[k] = number;
    return;
  }
}

}  // namespace tq7CommonUi
