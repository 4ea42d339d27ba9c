// The face of the common UI's navigation control: the operations the
// screens use, in slot order, and what the top-level screen controller, the
// augmented-reality controller and the map screens ask of it. Each operation
// answers neutrally here; the navigation control (TQ7CommonUiNavigation.h)
// gives them their behaviour.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ILandmark;
class IRoute;
class IString;
template <class I>
class IList;

class ITQ7CommonUiNavigation {
 public:
  // Told when an operation starts, progresses or ends, and when the main
  // map's follow state changes.
  class IOperationStatusListener {
   public:
    virtual ~IOperationStatusListener() {}
    virtual void OnOperationStatusChanged() = 0;
  };
  // Told (with no argument) when guidance starts or stops, when a
  // calculation ends with its routes and when a run fails.
  class IGuidanceEventListener {
   public:
    virtual ~IGuidanceEventListener() {}
    virtual void OnGuidanceEvent() = 0;
  };

  virtual ~ITQ7CommonUiNavigation() {}                                                  // 0, 1
  // The slots; the recent-trip slots 4 to 17 and 41 are the trips' own.
  virtual int32 SetRouteWaypoints(const IList<ILandmark>* list, bool vehicle) {         // 2
    (void)list, (void)vehicle;
    return 0;
  }
  virtual int32 SetRoute(const IRoute* route, bool vehicle, bool merge, bool secondFlag) {  // 3
    (void)route, (void)vehicle, (void)merge, (void)secondFlag;
    return 0;
  }
  virtual void StartRouting(bool directToGuidance, bool offerSingleRoute) {            // 18
    (void)directToGuidance, (void)offerSingleRoute;
  }
  virtual void ResumeGuidance() {}                                                      // 19
  virtual void Reset() {}                                                               // 20
  virtual int32 ResetQuietly() { return 0; }                                            // 21
  // strict: without counting a request that waits to start.
  virtual bool IsRouting(bool strict) {                                                 // 22
    (void)strict;
    return false;
  }
  virtual bool IsSimulating(bool strict) {                                              // 23
    (void)strict;
    return false;
  }
  virtual bool IsNavigating(bool strict) {                                              // 24
    (void)strict;
    return false;
  }
  virtual bool IsGuidancePossible() { return false; }                                   // 25
  virtual int32 GetWaypointCount() { return 0; }                                        // 26
  virtual int32 GetCurrentRoute(IRoute* out) {                                          // 27
    (void)out;
    return 0;
  }
  virtual bool GetMarkedItem(int32* out) {                                              // 28
    if (out) *out = -1;
    return false;
  }
  virtual int32 ShowRouteOverview() { return 0; }                                       // 29
  // The route overview withdrawn (the navigation layout's hide).
  virtual void HideRouteOverview() {}
  // The route overview is shown for the running operation.
  virtual bool IsRouteOverviewShown() { return false; }                                 // 30
  virtual void GetTransportType(int32* out) {                                           // 31
    if (out) *out = 0;
  }
  virtual void StartSimulation() {}                                                     // 32
  virtual void StartNavigation() {}                                                     // 33
  virtual void SetRoadblock(int32 a, int32 b) { (void)a, (void)b; }                    // 34
  virtual int32 SetRoadblockAhead(int32 distance) {                                     // 35
    (void)distance;
    return -15;
  }
  virtual int32 GetRouteTotals(int32* length, int32* time, int32* delay, const IRoute* route) {  // 36
    (void)length, (void)time, (void)delay, (void)route;
    return 0;
  }
  virtual void Reserved37() {}                                                          // 37
  virtual void Reserved38() {}                                                          // 38
  virtual int32 GetWaypointTexts(int32 index, IString* name, IString* details) {        // 39
    (void)index, (void)name, (void)details;
    return -15;
  }
  virtual int32 GetWaypointTextCount() { return 0; }                                    // 40
  virtual bool GetOriginText(IString* out) {                                            // 42
    (void)out;
    return false;
  }
  virtual bool GetDestinationText(IString* out) {                                       // 43
    (void)out;
    return false;
  }
  virtual bool GetRouteSummaryText(IString* out) {                                      // 44
    (void)out;
    return false;
  }
  virtual void OnTimer() {}                                                             // 45

  // What the top-level screen controller asks of the navigation control.
  virtual bool Initialize() { return true; }
  // The running guidance or simulation stopped and calculated again under
  // changed settings (nothing when neither runs).
  virtual void Restart() {}
  virtual void Release() {}
  virtual void AddOperationStatusListener(IOperationStatusListener* listener) { (void)listener; }
  virtual void RemoveOperationStatusListener(IOperationStatusListener* listener) { (void)listener; }
  virtual void AddGuidanceEventListener(IGuidanceEventListener* listener) { (void)listener; }
  virtual void RemoveGuidanceEventListener(IGuidanceEventListener* listener) { (void)listener; }
  // 1 while the main map follows the position, 2 otherwise.
  virtual int32 GetOperationStatus() { return 2; }
  virtual int32 IsGuidanceRunning(bool query) {
    (void)query;
    return 0;
  }
  virtual bool HasGpsFix() { return false; }
  // Every fix of the position listener: the navigation system's fix state
  // and the fix's position state.
  virtual void UpdateFixState(bool fix, int32 positionState) { (void)fix, (void)positionState; }
  // Whether the position listener's fix is a valid position.
  virtual void OnPositionAvailability(bool available) { (void)available; }
  virtual void ReenterFollowing() {}
  virtual void RestoreViewAngle(bool a, bool b) { (void)a, (void)b; }
  virtual void RefreshInstructionView() {}
  virtual void RefreshState() {}
  // Route alternatives: travel time in seconds, length in metres and the
  // traffic delay.
  virtual int32 GetRouteCount() { return 0; }
  virtual void GetRouteValues(int32 index, int32& seconds, int32& metres, int32& third) {
    (void)index;
    seconds = metres = third = 0;
  }
  virtual int32 GetGuidanceState(int32 query) {
    (void)query;
    return 0;
  }
  virtual bool IsGuidanceView() { return false; }
  // The mark the traffic toolbar leaves for deferred view updates.
  virtual bool HasDeferredUpdateMark() { return false; }
  virtual void ClearDeferredUpdateMark() {}
  // The one stored (key, value) navigation request, and acting on it (which
  // empties the store).
  virtual void StoreNavigationRequest(const tq7PWString& key, const tq7PWString& value) { (void)key, (void)value; }
  virtual void ActOnNavigationRequest() {}
  // A link the navigation control carries out (or opens as a web page).
  virtual void HandleLink(const tq7PWString& link) { (void)link; }
  virtual bool HasRoute() { return false; }
  // Guidance to a place, its follow-up, and a route through two places.
  virtual void StartGuidance(double latitude, double longitude, int32 a, int32 b, int32 c) {
    (void)latitude, (void)longitude, (void)a, (void)b, (void)c;
  }
  virtual void GuidanceFollowUp(int32 a, int32 b) { (void)a, (void)b; }
  virtual void CalculateRoute(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude,
                              int32 a) {
    (void)fromLatitude, (void)fromLongitude, (void)toLatitude, (void)toLongitude, (void)a;
  }
  // The stored trips by index.
  virtual int32 GetTripCount() { return 0; }
  virtual tq7PWString GetTripName(int32 index) {
    (void)index;
    return tq7PWString();
  }
  virtual void DeleteTrip(int32 index) { (void)index; }
  virtual bool IsRouteInfoView() { return false; }
  virtual int32 GetCurrentRouteIndex() { return -1; }
  virtual void SelectRoute(int32 index) { (void)index; }
  // The id of route index (-1 when none), the route-choice state (1 while
  // alternatives are offered), the traffic-delay action and the colouring of
  // the routes on the map (style 1 normal, 2 the AR page).
  virtual int32 GetRouteId(int32 index) {
    (void)index;
    return -1;
  }
  virtual int32 GetRouteChoice() { return 0; }
  virtual void TrafficDelayAction() {}
  virtual void ColourRoutes(int32 style) { (void)style; }
  // Guidance ends with the application.
  virtual void Shutdown() {}
  // The time a better route offered during guidance saves, seconds; 0
  // while none is offered.
  virtual int32 GetOfferedBetterRouteSaving() { return 0; }
  // What the map's touch handling asks: the zoom before a simulation is
  // running, and cancelled by a touch; the routes-shown flag cleared when
  // the user moves the map; whether the map returns to the position by
  // itself after the user moved it.
  virtual bool IsZoomRunning() { return false; }
  virtual void CancelRunningZoom() {}
  virtual void ClearRoutesShown() {}
  virtual bool ReturnsToPositionAutomatically() { return false; }

  // The better route offered during guidance, as the navigation layout
  // decides on it: the offer copied into out with its gain (false, nothing
  // written, while none is offered) and dropped; a route's drawings taken
  // off every map service; a route drawn on the main map as the guided one;
  // the way back from the comparison to the current route alone.
  virtual bool GetBetterRoute(IRoute* out, int32* gain) {
    (void)out, (void)gain;
    return false;
  }
  virtual void ReleaseBetterRoute() {}
  virtual void RemoveRouteFromMaps(const IRoute& route) { (void)route; }
  virtual void DrawRouteForGuidance(const IRoute& route) { (void)route; }
  virtual void ReturnToCurrentRoute() {}
  // The choice left for the screen controller's next layout change
  // (kDeferNone, kDeferReturn: back to the current route, kDeferBetterRoute:
  // the running operation restarted on the better route); taking it clears it.
  enum : int32 { kDeferNone = 0, kDeferReturn = 1, kDeferBetterRoute = 2 };
  virtual void SetDeferredRouteChoice(int32 choice) { (void)choice; }
  virtual int32 TakeDeferredRouteChoice() { return kDeferNone; }
  // Guidance to start at the screen controller's next layout change (the
  // route overview's start with "FullScreen" on); taking it clears it.
  virtual bool TakePendingStart() { return false; }
  // The start of guidance along the route the overview shows: a simulation
  // that took guidance's place gives it back, another simulation is
  // restarted as guidance, else guidance starts on the calculated route.
  virtual void StartGuidanceOnRoute() {}
  // The requests and the stop of guidance (each asking first when ask is
  // set and someone can ask).
  virtual void RequestNavigation(bool ask) { (void)ask; }
  virtual void RequestSimulation(bool ask) { (void)ask; }
  virtual void RequestRouting() {}
  virtual void StopNavigation(bool ask) { (void)ask; }
  // The better route's question kept off the route overview while it shows.
  virtual bool IsBetterRouteQuestionSuppressed() { return false; }
  // What the car kit asks: whether guidance is suspended (its route kept for
  // the resume question), the suspension itself, and a new calculation
  // through the current route's remaining waypoints (false, nothing done,
  // without a current route or when its waypoints cannot be read).
  virtual bool IsGuidanceSuspended() { return false; }
  // Whether guidance was started with the phone in its holder and the car
  // mode on; the car kit clears it once it has acted on it.
  virtual bool IsCarModeGuidance() { return false; }
  virtual void ClearCarModeGuidance() {}
  virtual void SuspendGuidance() {}
  virtual bool RouteThroughRemainingWaypoints() { return false; }
};

}  // namespace tq7Api
