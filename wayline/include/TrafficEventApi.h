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
  virtual ITrafficEvent* Clone() const = 0;                       // 14
  virtual void Release() = 0;                                     // 15
};

}  // namespace tq7Api
