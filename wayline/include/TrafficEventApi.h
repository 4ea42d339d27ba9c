// One live-traffic event as the application reads it: its delay, length,
// place and area, texts, kind and icon; for an event on a route also its
// distance to the destination, the two ends of the affected stretch as
// landmarks, and the background load of the map data those landmarks need.
#pragma once

namespace tq7Api {

class ICoordinates;
class IIcon;
class ILandmark;
class IProgressListener;
class IString;
class IRouteTrafficEvent;

class ITrafficEvent {
 public:
  virtual ~ITrafficEvent() {}                                    // 0, 1
  // Copies the values every event has (not the route's).
  virtual void Assign(const ITrafficEvent& other) = 0;            // 2
  // The delay is -1.
  virtual bool IsDelayUnknown() const = 0;                        // 3
  // Seconds of extra travel time, -1 when unknown.
  virtual int GetDelay() const = 0;                               // 4
  // Metres of the affected stretch.
  virtual int GetLength() const = 0;                              // 5
  virtual const ICoordinates& GetPosition() const = 0;            // 6
  // West, east, north and south edge in degrees of the area that shows it.
  virtual const double* GetExtent() const = 0;                    // 7
  virtual const IString& GetDescription() const = 0;              // 8
  virtual int GetCategory() const = 0;                            // 9
  virtual int GetLevel() const = 0;                               // 10
  virtual const IIcon& GetIcon() const = 0;                       // 11
  virtual const IString& GetDetailText() const = 0;               // 12
  virtual bool IsCategory100() const = 0;                         // 13
  // A new event equal to this one (with the route values), or null; the
  // caller gives it back with Release.
  virtual IRouteTrafficEvent* Clone() const = 0;                  // 14
  virtual void Release() = 0;                                     // 15
};

// A traffic event on a route: where its stretch lies along the route and
// in the map data.
class IRouteTrafficEvent : public ITrafficEvent {
 public:
  using ITrafficEvent::Assign;
  // The common values, then the route's (the copy and its source share one
  // running location-data load).
  virtual void Assign(const IRouteTrafficEvent& other) = 0;       // 16
  // Metres from the start of the stretch to the route's destination, never
  // less than the length.
  virtual int GetDistanceToDestination() const = 0;               // 17
  virtual const ICoordinates& GetStartPosition() const = 0;       // 18
  virtual const ICoordinates& GetEndPosition() const = 0;         // 19
  // A new landmark of the stretch's start (end): 0 with out set (the caller
  // releases it); 0 with out untouched while the map data is not loaded
  // (LoadLocationData loads it); -15 without its map or location, -14 without
  // memory, -1 when the location cannot be read.
  virtual int GetStartLandmark(ILandmark*& out) const = 0;        // 20
  virtual int GetEndLandmark(ILandmark*& out) const = 0;          // 21
  // Loads the map data of both ends: 0 started (the listener hears
  // NotifyStart, then one NotifyComplete); -15 without map, locations or
  // listener; -10 while a load runs; -1 the map is not open; -14 no memory.
  virtual int LoadLocationData(IProgressListener* listener) = 0;  // 22
  // The running load's listener hears NotifyComplete(-3); nothing more.
  virtual void CancelLoadLocationData() = 0;                      // 23
};

}  // namespace tq7Api
