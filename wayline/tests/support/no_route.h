// A route object that names no route, for tests of code that only hands
// routes on: it answers as the public route handle without a navigation
// service does (no waypoints -7, traffic -15 with no list, the rest 0,
// false or nothing); the allocating waypoints form, which would need the
// engine's landmark list, hands out no list.
#pragma once
#include <RouteApi.h>

namespace wayline_test {

class NoRoute : public tq7Api::IRoute {
 public:
  int32 GetWaypoints(tq7Api::ILandmarkList& out) const override {
    out.Clear();
    return -7;
  }
  int32 GetWaypoints(tq7Api::ILandmarkList*& out) const override {
    out = nullptr;
    return -7;
  }
  void GetBoundingBox(tq7Api::IRectangleGeographicArea&) const override {}
  int32 GetLength() const override { return 0; }
  int32 GetDuration() const override { return 0; }
  bool HasFlaggedLinks() const override { return false; }
  void GetName(tq7Api::IString&) const override {}
  tq7Api::IRoute& Assign(const tq7Api::IRoute&) override { return *this; }
  bool IsEqual(const tq7Api::IRoute& other) const override { return this == &other; }
  bool SetListener(tq7Api::IRouteListener*) override { return false; }
  tq7Api::IRouteListener* GetListener() const override { return nullptr; }
  int32 GetTrafficEvents(tq7Api::IList<tq7Api::IRouteTrafficEvent>*& out) const override {
    out = nullptr;
    return -15;
  }
  int32 GetDrivingMode() const override { return 0; }
  int32 GetCarType() const override { return 0; }
  bool GetUseTraffic() const override { return false; }
  int32 GetSegments(tq7Api::IList<tq7Api::IRouteSegment>& out) const override {
    out.Clear();
    return 0;
  }
  int32 GetLegIndex(const tq7Api::ICoordinates&) const override { return -1; }
  bool ContainsFerry() const override { return false; }
  bool ContainsFlaggedLinks() const override { return false; }
};

}  // namespace wayline_test
