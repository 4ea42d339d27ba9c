// Conversion of WGS-84 positions into the national datum of China maps
// (GCJ-02, the published formula over the Krasovsky 1940 ellipsoid).
//
// Coordinates in and out are unsigned 32-bit counts of 1/3686400 degree
// (1/1024 arc second). The altitude, the GPS week and the time of week are
// accepted for the interface but do not enter the formula. Positions outside
// the box of longitude 72.004..137.8347 and latitude 0.8293..55.8271 are
// refused with kDatumOutside.
//
// The state word is the caller's pointer-sized slot, 0 before the first use;
// IniCasm (also called by the first conversion) sets it to a block taken
// with the system allocator, which the caller releases with free().
#pragma once
#include <cstdint>

extern "C" {

enum {
  kDatumOk = 0,
  kDatumNoState = 1,   // no state word given, or its block could not be made
  kDatumOutside = 2,   // the position lies outside the datum's box
};

// Units per degree of the coordinates.
static const double kDatumUnitsPerDegree = 3686400.0;
// The GPS week the sensor system passes.
static const int32_t kDatumGpsWeek = 1024;

int32_t IniCasm(uintptr_t* state, uint32_t seed);
// A number of the state's generator in 0..1; the published formula adds no
// noise, so the conversion does not draw from it.
double random_yj(uintptr_t* state);
// sin(x) squared.
double yj_sin2(double x);
// Latitude and longitude shifts (metres on the ellipsoid, before scaling) at
// x = longitude - 105, y = latitude - 35.
double Transform_yj5(double x, double y);
double Transform_jy5(double x, double y);
// Degrees per metre of shift in latitude and in longitude at a latitude.
double Transform_yjy5(double latitude);
double Transform_jyj5(double latitude);

int32_t wgtochina_lb_static(uintptr_t* state, uint32_t longitude, uint32_t latitude, int32_t altitude,
                            int32_t gpsWeek, uint32_t timeOfWeekMs, uint32_t* outLongitude,
                            uint32_t* outLatitude);
}
