// The route preferences of the public interface: what a route calculation
// avoids, how the vehicle is driven, whether traffic information is used,
// and rectangles the route keeps out of.
#pragma once
#include "ApiList.h"
#include "GeographicArea.h"

namespace tq7Api {

class IRoutePreferences {
 public:
  virtual ~IRoutePreferences() {}                                                   // 0, 1
  // Copies every option and the areas of the other object; 0.
  virtual int Assign(const IRoutePreferences& other) = 0;                           // 2
  // Replaces the contents of out by copies of the areas.
  virtual void GetAreas(IList<IRectangleGeographicArea>& out) const = 0;           // 3
  virtual void SetAreas(const IList<IRectangleGeographicArea>& areas) = 0;         // 4
  virtual bool GetAvoidMotorways() const = 0;                                       // 5
  virtual void SetAvoidMotorways(bool value) = 0;                                   // 6
  virtual bool GetAvoidTollRoads() const = 0;                                       // 7
  virtual void SetAvoidTollRoads(bool value) = 0;                                   // 8
  virtual bool GetAvoidFerries() const = 0;                                         // 9
  virtual void SetAvoidFerries(bool value) = 0;                                     // 10
  virtual bool GetAvoidTurnAroundInstructions() const = 0;                          // 11
  virtual void SetAvoidTurnAroundInstructions(bool value) = 0;                      // 12
  // The route type: 0 fastest.
  virtual int GetDrivingMode() const = 0;                                           // 13
  virtual void SetDrivingMode(int value) = 0;                                       // 14
  // The vehicle: 2 pedestrian.
  virtual int GetCarType() const = 0;                                               // 15
  virtual void SetCarType(int value) = 0;                                           // 16
  virtual bool GetUseTraffic() const = 0;                                           // 17
  virtual void SetUseTraffic(bool value) = 0;                                       // 18

  // The guidance's U-turn value: 1 while turn-around instructions are
  // avoided, so a position off the route goes straight to a new route
  // instead of waiting for a U-turn; else 0.
  int GetUTurnValue() const { return GetAvoidTurnAroundInstructions() ? 1 : 0; }
};

}  // namespace tq7Api
