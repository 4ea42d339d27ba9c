/*
 * Counts calls to two camera controller functions and one scene function, then lets them run. Each
 * __wrap_ function stands where the linker sends calls for the mangled name; it notes the call in
 * one shared record and forwards the same arguments to its __real_ counterpart. Calls() hands out
 * that record and empties it when the running test changes.
 */
#include "support/camera_calls.h"

#include <gtest/gtest.h>

// The names must stay global and exact, as they are part of the mangled symbols; pointers are all
// that is passed, so declarations are enough.
class CMapController;
class CSceneMgr;
class CEngine;

// CMapController::FlyAlongPoints(const double*, int, double, float, const float*)
extern "C" int __real__ZN14CMapController14FlyAlongPointsEPKdidfPKf(CMapController* self, const double* pts, int n,
                                                                    double length, float altitude,
                                                                    const float* angles);
// CMapController::FollowPosition(const double*, float, float)
extern "C" void __real__ZN14CMapController14FollowPositionEPKdff(CMapController* self, const double* pos,
                                                                 float heading, float speedAltitude);
// CSceneMgr::SetRedrawFlags(uint32)
extern "C" CEngine* __real__ZN9CSceneMgr14SetRedrawFlagsEj(CSceneMgr* self, uint32_t flags);

namespace {
wayline_test::CameraCalls g_calls;
const ::testing::TestInfo* g_test = nullptr;

// The record belongs to the running test: a new test starts it empty.
wayline_test::CameraCalls& Calls() {
  const ::testing::TestInfo* now = ::testing::UnitTest::GetInstance()->current_test_info();
  // Compares the identity of the test, so no fixture has to reset anything; calls made before the
  // first test are dropped once that test touches the record.
  if (now != g_test) {
    g_test = now;
    g_calls = wayline_test::CameraCalls();
  }
  return g_calls;
}
}  // namespace

// A member function is entered here as a plain C function: self takes the place of this, so the
// parameter order must match the member's.
extern "C" int __wrap__ZN14CMapController14FlyAlongPointsEPKdidfPKf(CMapController* self, const double* pts, int n,
                                                                    double length, float altitude,
                                                                    const float* angles) {
  ++Calls().flights;
  // Noted before the flight runs, whatever it returns: flights of 5 and then 2 points leave
  // flights at 2 and this at 2.
  Calls().lastFlightPoints = n;
  return __real__ZN14CMapController14FlyAlongPointsEPKdidfPKf(self, pts, n, length, altitude, angles);
}

extern "C" void __wrap__ZN14CMapController14FollowPositionEPKdff(CMapController* self, const double* pos,
                                                                 float heading, float speedAltitude) {
  ++Calls().follows;
  __real__ZN14CMapController14FollowPositionEPKdff(self, pos, heading, speedAltitude);
}

extern "C" CEngine* __wrap__ZN9CSceneMgr14SetRedrawFlagsEj(CSceneMgr* self, uint32_t flags) {
  // Equal flags are not merged, so the same request made twice gives two entries.
  Calls().redraws.push_back(flags);
  return __real__ZN9CSceneMgr14SetRedrawFlagsEj(self, flags);
}

namespace wayline_test {

// Goes through Calls() so that a test without any camera call sees zeros, not the previous test's
// counts. The reference follows later calls; copy it to compare before and after.
const CameraCalls& SeenCameraCalls() { return Calls(); }

}  // namespace wayline_test
