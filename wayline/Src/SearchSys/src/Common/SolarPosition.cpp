// Solar position: Julian dates, the Earth's heliocentric position from its
// periodic terms, nutation and aberration, the sun's apparent right
// ascension and declination, topocentric zenith and azimuth with
// refraction, the incidence on a surface, and the rise-transit-set
// interpolation over three days with the equation of time.
#include "SearchSys/inc/Common/SolarPosition.h"

#include <cmath>
#include <cstddef>

namespace {

const double kPi = 3.14159265358979323846;
// Angular radius of the sun's disc in degrees. Together with atmos_refract it sets how far below
// the horizon the sun's centre lies when its upper edge is just seen, both for the refraction
// cutoff and for sunrise and sunset.
const double kSunRadius = 0.26667;
// Stored in the six rise, transit and set fields when the sun does not cross the horizon that day,
// so callers must test for it before using them as hours.
const double kNone = -99999;

struct TPeriodicTerm {
  double a, b, c;
};

// Earth periodic terms: longitude L0..L5, latitude B0..B1, radius R0..R4.
const TPeriodicTerm kL0[] = {
    {175347046, 0, 0},         {3341656, 4.6692568, 6283.07585}, {34894, 4.6261, 12566.1517},
    {3497, 2.7441, 5753.3849}, {3418, 2.8289, 3.5231},           {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097},        {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.691},   {1199, 1.1096, 1577.3435},        {990, 5.233, 5884.927},
    {902, 2.045, 26.298},      {857, 3.508, 398.149},            {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},    {505, 4.583, 18849.228},          {492, 4.205, 775.523},
    {357, 2.92, 0.067},        {317, 5.849, 11790.629},          {284, 1.899, 796.298},
    {271, 0.315, 10977.079},   {243, 0.345, 5486.778},           {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},    {202, 2.458, 6069.777},           {156, 0.833, 213.299},
    {132, 3.411, 2942.463},    {126, 1.083, 20.775},             {115, 0.645, 0.98},
    {103, 0.636, 4694.003},    {102, 0.976, 15720.839},          {102, 4.267, 7.114},
    {99, 6.21, 2146.17},       {98, 0.68, 155.42},               {86, 5.98, 161000.69},
    {85, 1.3, 6275.96},        {85, 3.67, 71430.7},              {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},      {75, 1.76, 5088.63},              {74, 3.5, 3154.69},
    {74, 4.68, 801.82},        {70, 0.83, 9437.76},              {62, 3.98, 8827.39},
    {61, 1.82, 7084.9},        {57, 2.78, 6286.6},               {56, 4.39, 14143.5},
    {56, 3.47, 6279.55},       {52, 0.19, 12139.55},             {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},       {49, 0.49, 1194.45},              {41, 5.37, 8429.24},
    {41, 2.4, 19651.05},       {39, 6.17, 10447.39},             {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},       {36, 1.71, 2352.87},              {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},      {30, 0.44, 83996.85},             {30, 2.74, 1349.87},
    {25, 3.16, 4690.48}};
const TPeriodicTerm kL1[] = {
    {628331966747, 0, 0}, {206059, 2.678235, 6283.07585}, {4303, 2.6351, 12566.1517}, {425, 1.59, 3.523},
    {119, 5.796, 26.298}, {109, 2.966, 1577.344},        {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},   {67, 4.41, 5507.55},           {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.4, 796.3},     {36, 0.47, 775.52},            {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},  {19, 4.97, 213.3},             {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},  {15, 1.21, 10977.08},          {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},  {12, 2.08, 4694},              {11, 0.77, 553.57},         {10, 1.3, 6286.6},
    {10, 4.24, 1349.87},  {9, 2.7, 242.73},              {9, 5.64, 951.72},          {8, 5.3, 2352.87},
    {6, 2.65, 9437.76},   {6, 4.67, 4690.48}};
const TPeriodicTerm kL2[] = {{52919, 0, 0},      {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152},
                             {27, 0.05, 3.52},   {16, 5.19, 26.3},          {16, 3.68, 155.42},
                             {10, 0.76, 18849.23}, {9, 2.06, 77713.77},     {7, 0.83, 775.52},
                             {5, 4.66, 1577.34}, {4, 1.03, 7.11},           {4, 3.44, 5573.14},
                             {3, 5.14, 796.3},   {3, 6.05, 5507.55},        {3, 1.19, 242.73},
                             {3, 6.12, 529.69},  {3, 0.31, 398.15},         {3, 2.28, 553.57},
                             {2, 4.38, 5223.69}, {2, 3.75, 0.98}};
const TPeriodicTerm kL3[] = {{289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.2, 155.42},
                             {1, 4.72, 3.52},        {1, 5.3, 18849.23}, {1, 5.97, 242.73}};
const TPeriodicTerm kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
const TPeriodicTerm kL5[] = {{1, 3.14, 0}};
const TPeriodicTerm kB0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69}, {44, 3.7, 2352.87}, {32, 4, 1577.34}};
const TPeriodicTerm kB1[] = {{9, 3.9, 5507.55}, {6, 1.73, 5223.69}};
const TPeriodicTerm kR0[] = {
    {100013989, 0, 0},       {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849},     {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.77},  {542, 4.564, 3930.21},            {472, 3.661, 5884.927},
    {346, 0.964, 5507.553},  {329, 5.9, 5223.694},             {307, 0.299, 5573.143},
    {243, 4.273, 11790.629}, {212, 5.847, 1577.344},           {186, 5.022, 10977.079},
    {175, 3.012, 18849.228}, {110, 5.055, 5486.778},           {98, 0.89, 6069.78},
    {86, 5.69, 15720.84},    {86, 1.27, 161000.69},            {65, 0.27, 17260.15},
    {63, 0.92, 529.69},      {57, 2.01, 83996.85},             {56, 5.24, 71430.7},
    {49, 3.25, 2544.31},     {47, 2.58, 775.52},               {45, 5.54, 9437.76},
    {43, 6.01, 6275.96},     {39, 5.36, 4694},                 {38, 2.39, 8827.39},
    {37, 0.83, 19651.05},    {37, 4.9, 12139.55},              {36, 1.67, 12036.46},
    {35, 1.84, 2942.46},     {33, 0.24, 7084.9},               {32, 0.18, 5088.63},
    {32, 1.78, 398.15},      {28, 1.21, 6286.6},               {28, 1.9, 6279.55},
    {26, 4.59, 10447.39}};
const TPeriodicTerm kR1[] = {{103019, 1.10749, 6283.07585}, {1721, 1.0644, 12566.1517}, {702, 3.142, 0},
                             {32, 1.02, 18849.23},          {31, 2.84, 5507.55},         {25, 1.32, 5223.69},
                             {18, 1.42, 1577.34},           {10, 5.91, 10977.08},        {9, 1.42, 6275.96},
                             {9, 0.27, 5486.78}};
const TPeriodicTerm kR2[] = {{4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
                             {9, 3.63, 77713.77},       {6, 1.87, 5573.14},      {3, 5.47, 18849.23}};
const TPeriodicTerm kR3[] = {{145, 4.273, 6283.076}, {7, 3.92, 12566.15}};
const TPeriodicTerm kR4[] = {{4, 2.56, 6283.08}};

struct TTermSeries {
  const TPeriodicTerm* terms;
  size_t count;
};
template <size_t N>
constexpr TTermSeries Series(const TPeriodicTerm (&t)[N]) {
  return {t, N};
}

// The position of a series is the power of jme it is multiplied by, so the order matters.
// GeocentricSun passes the lengths 6, 2 and 5 as literals; they must follow any change here.
const TTermSeries kLTerms[] = {Series(kL0), Series(kL1), Series(kL2), Series(kL3), Series(kL4), Series(kL5)};
const TTermSeries kBTerms[] = {Series(kB0), Series(kB1)};
const TTermSeries kRTerms[] = {Series(kR0), Series(kR1), Series(kR2), Series(kR3), Series(kR4)};

// Nutation: multipliers of the five arguments, and the coefficients of the
// nutation in longitude (a + b T) and in obliquity (c + d T), 0.0001".
const int8 kNutationY[][5] = {
    {0, 0, 0, 0, 1},   {-2, 0, 0, 2, 2}, {0, 0, 0, 2, 2},   {0, 0, 0, 0, 2},   {0, 1, 0, 0, 0},   {0, 0, 1, 0, 0},
    {-2, 1, 0, 2, 2},  {0, 0, 0, 2, 1},  {0, 0, 1, 2, 2},   {-2, -1, 0, 2, 2}, {-2, 0, 1, 0, 0},  {-2, 0, 0, 2, 1},
    {0, 0, -1, 2, 2},  {2, 0, 0, 0, 0},  {0, 0, 1, 0, 1},   {2, 0, -1, 2, 2},  {0, 0, -1, 0, 1},  {0, 0, 1, 2, 1},
    {-2, 0, 2, 0, 0},  {0, 0, -2, 2, 1}, {2, 0, 0, 2, 2},   {0, 0, 2, 2, 2},   {0, 0, 2, 0, 0},   {-2, 0, 1, 2, 2},
    {0, 0, 0, 2, 0},   {-2, 0, 0, 2, 0}, {0, 0, -1, 2, 1},  {0, 2, 0, 0, 0},   {2, 0, -1, 0, 1},  {-2, 2, 0, 2, 2},
    {0, 1, 0, 0, 1},   {-2, 0, 1, 0, 1}, {0, -1, 0, 0, 1},  {0, 0, 2, -2, 0},  {2, 0, -1, 2, 1},  {2, 0, 1, 2, 2},
    {0, 1, 0, 2, 2},   {-2, 1, 1, 0, 0}, {0, -1, 0, 2, 2},  {2, 0, 0, 2, 1},   {2, 0, 1, 0, 0},   {-2, 0, 2, 2, 2},
    {-2, 0, 1, 2, 1},  {2, 0, -2, 0, 1}, {2, 0, 0, 0, 1},   {0, -1, 1, 0, 0},  {-2, -1, 0, 2, 1}, {-2, 0, 0, 0, 1},
    {0, 0, 2, 2, 1},   {-2, 0, 2, 0, 1}, {-2, 1, 0, 2, 1},  {0, 0, 1, -2, 0},  {-1, 0, 1, 0, 0},  {-2, 1, 0, 0, 0},
    {1, 0, 0, 0, 0},   {0, 0, 1, 2, 0},  {0, 0, -2, 2, 2},  {-1, -1, 1, 0, 0}, {0, 1, 1, 0, 0},   {0, -1, 1, 2, 2},
    {2, -1, -1, 2, 2}, {0, 0, 3, 2, 2},  {2, -1, 0, 2, 2}};
const double kNutationPE[][4] = {
    {-171996, -174.2, 92025, 8.9}, {-13187, -1.6, 5736, -3.1}, {-2274, -0.2, 977, -0.5}, {2062, 0.2, -895, 0.5},
    {1426, -3.4, 54, -0.1},        {712, 0.1, -7, 0},          {-517, 1.2, 224, -0.6},   {-386, -0.4, 200, 0},
    {-301, 0, 129, -0.1},          {217, -0.5, -95, 0.3},      {-158, 0, 0, 0},          {129, 0.1, -70, 0},
    {123, 0, -53, 0},              {63, 0, 0, 0},              {63, 0.1, -33, 0},        {-59, 0, 26, 0},
    {-58, -0.1, 32, 0},            {-51, 0, 27, 0},            {48, 0, 0, 0},            {46, 0, -24, 0},
    {-38, 0, 16, 0},               {-31, 0, 13, 0},            {29, 0, 0, 0},            {29, 0, -12, 0},
    {26, 0, 0, 0},                 {-22, 0, 0, 0},             {21, 0, -10, 0},          {17, -0.1, 0, 0},
    {16, 0, -8, 0},                {-16, 0.1, 7, 0},           {-15, 0, 9, 0},           {-13, 0, 7, 0},
    {-12, 0, 6, 0},                {11, 0, 0, 0},              {-10, 0, 5, 0},           {-8, 0, 3, 0},
    {7, 0, -3, 0},                 {-7, 0, 0, 0},              {-7, 0, 3, 0},            {-7, 0, 3, 0},
    {6, 0, 0, 0},                  {6, 0, -3, 0},              {6, 0, -3, 0},            {-6, 0, 3, 0},
    {-6, 0, 3, 0},                 {5, 0, 0, 0},               {-5, 0, 3, 0},            {-5, 0, 3, 0},
    {-5, 0, 3, 0},                 {4, 0, 0, 0},               {4, 0, 0, 0},             {4, 0, 0, 0},
    {-4, 0, 0, 0},                 {-4, 0, 0, 0},              {-4, 0, 0, 0},            {3, 0, 0, 0},
    {-3, 0, 0, 0},                 {-3, 0, 0, 0},              {-3, 0, 0, 0},            {-3, 0, 0, 0},
    {-3, 0, 0, 0},                 {-3, 0, 0, 0},              {-3, 0, 0, 0}};
const size_t kNutationRows = sizeof(kNutationPE) / sizeof(kNutationPE[0]);
static_assert(sizeof(kNutationY) / sizeof(kNutationY[0]) == 63, "63 nutation argument rows");
static_assert(kNutationRows == 63, "63 nutation coefficient rows");

// The five process-wide table references; null until the set-up.
struct TSpaTables {
  const TTermSeries* l;
  const TTermSeries* b;
  const TTermSeries* r;
  const int8 (*y)[5];
  const double (*pe)[4];
};
// LoadSpaData sets this and GeocentricSun dereferences it without a test; the check in
// TQ7SpaValidate is what keeps a null from reaching it.
const TSpaTables* g_tables = nullptr;
const TSpaTables kTables = {kLTerms, kBTerms, kRTerms, kNutationY, kNutationPE};

double Rad(double d) { return d * kPi / 180.0; }
double Deg(double r) { return r * 180.0 / kPi; }

// fmod keeps the sign of its argument, hence the added turn: -30 becomes 330.
double Limit360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}

double Limit180pm(double d) {
  d = Limit360(d);
  return d > 180.0 ? d - 360.0 : d;
}

double LimitZeroToOne(double v) { return v - std::floor(v); }

// A difference of angles may be off by a full turn, which at four minutes a degree is 1440
// minutes. The equation of time stays within about 17 minutes, so 1430 stands for -10.
double LimitMinutes(double m) {
  if (m < -20.0) return m + 1440.0;
  if (m > 20.0) return m - 1440.0;
  return m;
}

// Converts a civil time in zone tz to a Julian day in universal time. For noon on 1 January 2000
// at tz 0, the sums are 2452653 + 428 + 1.5 - 1524.5 = 2451558, and the century correction of -13
// gives 2451545, the epoch subtracted in GeocentricSun.
double JulianDay(int32 year, int32 month, int32 day, int32 hour, int32 minute, double second, double tz) {
  double dayDecimal = day + (hour - tz + (minute + second / 60.0) / 60.0) / 24.0;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month < 3) {
    month += 12;
    year--;
  }
  double jd = std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1)) + dayDecimal - 1524.5;
  // Only later days get the Gregorian century correction; earlier dates are taken as Julian
  // calendar dates.
  if (jd > 2299160.0) {
    double a = std::floor(year / 100.0);
    jd += 2 - a + std::floor(a / 4);
  }
  return jd;
}

// A heliocentric value from its series: sum_i (sum_k A cos(B + C jme)) jme^i.
double EarthValue(const TTermSeries* series, size_t count, double jme) {
  double value = 0;
  double power = 1;
  for (size_t i = 0; i < count; ++i) {
    double sum = 0;
    for (size_t k = 0; k < series[i].count; ++k) {
      const TPeriodicTerm& t = series[i].terms[k];
      sum += t.a * std::cos(t.b + t.c * jme);
    }
    value += sum * power;
    power *= jme;
  }
  return value / 1.0e8;
}

double ThirdOrder(double a, double b, double c, double d, double x) { return ((d * x + c) * x + b) * x + a; }

// Everything from the Julian day to the geocentric right ascension and
// declination (jd, jc, jde, jce, jme and the values between).
void GeocentricSun(TQ7SpaData& s) {
  const TSpaTables& t = *g_tables;
  // jc counts centuries in universal time and serves the sidereal time; jde, jce and jme add
  // delta_t seconds to reach terrestrial time, which the planetary series and the nutation use.
  s.jc = (s.jd - 2451545.0) / 36525.0;
  s.jde = s.jd + s.delta_t / 86400.0;
  s.jce = (s.jde - 2451545.0) / 36525.0;
  s.jme = s.jce / 10.0;

  s.l = Limit360(Deg(EarthValue(t.l, 6, s.jme)));
  s.b = Deg(EarthValue(t.b, 2, s.jme));
  s.r = EarthValue(t.r, 5, s.jme);
  // The sun seen from the Earth lies opposite the Earth seen from the sun, so longitude turns by
  // 180 degrees and latitude changes sign.
  s.theta = Limit360(s.l + 180.0);
  s.beta = -s.b;

  const double jce = s.jce;
  // The five arguments, in degrees, must keep the column order of kNutationY, because the loop
  // below pairs x[j] with column j.
  s.x0 = ThirdOrder(297.85036, 445267.111480, -0.0019142, 1.0 / 189474.0, jce);
  s.x1 = ThirdOrder(357.52772, 35999.050340, -0.0001603, -1.0 / 300000.0, jce);
  s.x2 = ThirdOrder(134.96298, 477198.867398, 0.0086972, 1.0 / 56250.0, jce);
  s.x3 = ThirdOrder(93.27191, 483202.017538, -0.0036825, 1.0 / 327270.0, jce);
  s.x4 = ThirdOrder(125.04452, -1934.136261, 0.0020708, 1.0 / 450000.0, jce);
  const double x[5] = {s.x0, s.x1, s.x2, s.x3, s.x4};
  double sumPsi = 0, sumEpsilon = 0;
  for (size_t i = 0; i < kNutationRows; ++i) {
    double arg = 0;
    for (int j = 0; j < 5; ++j) arg += x[j] * t.y[i][j];
    arg = Rad(arg);
    sumPsi += (t.pe[i][0] + jce * t.pe[i][1]) * std::sin(arg);
    sumEpsilon += (t.pe[i][2] + jce * t.pe[i][3]) * std::cos(arg);
  }
  // Coefficients are in 0.0001 arcsecond, so dividing by 10000 * 3600 gives degrees: the first row
  // alone contributes up to 171996 / 36000000, about 0.0048 degrees.
  s.del_psi = sumPsi / 36000000.0;
  s.del_epsilon = sumEpsilon / 36000000.0;

  const double u = s.jme / 10.0;
  // The mean obliquity's polynomial in u (coefficients from the highest power).
  const double obliquity[] = {2.45, 5.79, 27.87, 7.12, -39.05, -249.67, -51.38, 1999.25, -1.55, -4680.93, 84381.448};
  s.epsilon0 = 0;
  // Horner evaluation in arcseconds; at the year 2000 u is almost 0, leaving 84381.448 / 3600,
  // about 23.439 degrees.
  for (double c : obliquity) s.epsilon0 = s.epsilon0 * u + c;
  s.epsilon = s.del_epsilon + s.epsilon0 / 3600.0;
  // Aberration in degrees: about 20.5 arcseconds backwards along the ecliptic, smaller when the
  // sun is farther away.
  s.del_tau = -20.4898 / (3600.0 * s.r);
  s.lamda = s.theta + s.del_psi + s.del_tau;

  // Sidereal time follows the Earth's rotation, so it takes jd and jc rather than the terrestrial
  // jde and jce.
  s.nu0 = Limit360(280.46061837 + 360.98564736629 * (s.jd - 2451545.0) +
                   s.jc * s.jc * (0.000387933 - s.jc / 38710000.0));
  s.nu = s.nu0 + s.del_psi * std::cos(Rad(s.epsilon));

  const double lamda = Rad(s.lamda), epsilon = Rad(s.epsilon), beta = Rad(s.beta);
  s.alpha = Limit360(Deg(std::atan2(std::sin(lamda) * std::cos(epsilon) - std::tan(beta) * std::sin(epsilon),
                                    std::cos(lamda))));
  s.delta = Deg(std::asin(std::sin(beta) * std::cos(epsilon) + std::cos(beta) * std::sin(epsilon) * std::sin(lamda)));
}

double SunMeanLongitude(double jme) {
  return Limit360(280.4664567 +
                  jme * (360007.6982779 +
                         jme * (0.03032028 + jme * (1 / 49931.0 + jme * (-1 / 15300.0 + jme * (-1 / 2000000.0))))));
}

// Moves the geocentric sun to the observer, so it needs nu, r, alpha and delta from GeocentricSun
// first. It then derives elevation, refraction, zenith and both azimuths.
void TopocentricSun(TQ7SpaData& s) {
  s.h = Limit360(s.nu + s.longitude - s.alpha);
  s.xi = 8.794 / (3600.0 * s.r);
  const double lat = Rad(s.latitude), xi = Rad(s.xi), h = Rad(s.h), delta = Rad(s.delta);
  // The Earth is flattened: 0.99664719 is the ratio of its polar to its equatorial radius. x and y
  // are the observer's distances from the axis and the equatorial plane in equatorial radii, so
  // elevation is in metres.
  const double u = std::atan(0.99664719 * std::tan(lat));
  const double x = std::cos(u) + s.elevation * std::cos(lat) / 6378140.0;
  const double y = 0.99664719 * std::sin(u) + s.elevation * std::sin(lat) / 6378140.0;
  const double delAlpha = std::atan2(-x * std::sin(xi) * std::sin(h), std::cos(delta) - x * std::sin(xi) * std::cos(h));
  s.del_alpha = Deg(delAlpha);
  s.delta_prime = Deg(std::atan2((std::sin(delta) - y * std::sin(xi)) * std::cos(delAlpha),
                                 std::cos(delta) - x * std::sin(xi) * std::cos(h)));
  s.alpha_prime = s.alpha + s.del_alpha;
  s.h_prime = s.h - s.del_alpha;

  const double hp = Rad(s.h_prime), dp = Rad(s.delta_prime);
  s.e0 = Deg(std::asin(std::sin(lat) * std::sin(dp) + std::cos(lat) * std::cos(dp) * std::cos(hp)));
  s.del_e = 0;
  // Refraction is added only while some of the disc can be seen. With a pressure of 1010 and a
  // temperature of 10, a sun at e0 = 0 is lifted by 1.02 / (60 * tan(2.016 degrees)), about 0.48
  // degrees.
  if (s.e0 >= -(kSunRadius + s.atmos_refract))
    s.del_e = (s.pressure / 1010.0) * (283.0 / (273.0 + s.temperature)) * 1.02 /
              (60.0 * std::tan(Rad(s.e0 + 10.3 / (s.e0 + 5.11))));
  s.e = s.e0 + s.del_e;
  s.zenith = 90.0 - s.e;
  // azimuth_astro counts westward from south; adding 180 makes azimuth count eastward from north.
  s.azimuth_astro =
      Limit360(Deg(std::atan2(std::sin(hp), std::cos(hp) * std::sin(lat) - std::tan(dp) * std::cos(lat))));
  s.azimuth = Limit360(s.azimuth_astro + 180.0);
}

void Incidence(TQ7SpaData& s) {
  const double z = Rad(s.zenith), slope = Rad(s.slope);
  // A slope of 0 makes the incidence equal to the zenith angle. The surface rotation is measured
  // from south like azimuth_astro, which is why that azimuth is used.
  s.incidence = Deg(std::acos(std::cos(z) * std::cos(slope) +
                              std::sin(slope) * std::sin(z) * std::cos(Rad(s.azimuth_astro - s.azm_rotation))));
}

double Interpolate(double n, const double v[3]) {
  double a = v[1] - v[0];
  double b = v[2] - v[1];
  if (std::fabs(a) >= 2.0) a = LimitZeroToOne(a);
  if (std::fabs(b) >= 2.0) b = LimitZeroToOne(b);
  return v[1] + n * (a + b + (b - a) * n) / 2.0;
}

double Altitude(double latitude, double dec, double hourAngle) {
  const double lat = Rad(latitude), d = Rad(dec);
  return Deg(std::asin(std::sin(lat) * std::sin(d) + std::cos(lat) * std::cos(d) * std::cos(Rad(hourAngle))));
}

// The sum wraps within one day: 0.9 with tz 6 is 1.15, so 0.15 of a day, or 3.6 hours.
double DayFractionToLocalHours(double fraction, double tz) { return 24.0 * LimitZeroToOne(fraction + tz / 24.0); }

// Approximates transit, sunrise and sunset as fractions of the universal day, then corrects each
// once with the sun's position at that moment. It needs jme, alpha, del_psi and epsilon of the
// requested time in s, and works on the copy day so that these values are not overwritten.
void RiseTransitSet(TQ7SpaData& s) {
  const double m = SunMeanLongitude(s.jme);
  s.eot = LimitMinutes(4.0 * (m - 0.0057183 - s.alpha + s.del_psi * std::cos(Rad(s.epsilon))));

  // The sun at 0 h UT (terrestrial time for its coordinates) of the day
  // before, the day and the day after.
  TQ7SpaData day = s;
  day.hour = day.minute = day.second = 0;
  day.timezone = 0;
  day.jd = JulianDay(day.year, day.month, day.day, 0, 0, 0, 0);
  // This first pass only supplies the sidereal time at 0 h UT; it runs before delta_t is cleared
  // for the coordinates.
  GeocentricSun(day);
  const double nu = day.nu;
  day.delta_t = 0;
  day.jd--;
  double alpha[3], delta[3];
  for (int i = 0; i < 3; ++i) {
    GeocentricSun(day);
    alpha[i] = day.alpha;
    delta[i] = day.delta;
    day.jd++;
  }

  double mRts[3];
  mRts[0] = (alpha[1] - s.longitude - nu) / 360.0;
  const double h0Prime = -(kSunRadius + s.atmos_refract);
  const double lat = Rad(s.latitude);
  const double arg = (std::sin(Rad(h0Prime)) - std::sin(lat) * std::sin(Rad(delta[1]))) /
                     (std::cos(lat) * std::cos(Rad(delta[1])));
  // arg is the cosine of the hour angle at which the sun's centre reaches h0Prime. Beyond 1 there
  // is no such angle: the sun stays up or down the whole day. eot is already set by now, and
  // TQ7SolarPosition still returns 0.
  if (std::fabs(arg) > 1.0) {
    s.srha = s.ssha = s.sta = s.suntransit = s.sunrise = s.sunset = kNone;
    return;
  }
  const double h0 = Deg(std::acos(arg));
  mRts[1] = LimitZeroToOne(mRts[0] - h0 / 360.0);
  mRts[2] = LimitZeroToOne(mRts[0] + h0 / 360.0);
  mRts[0] = LimitZeroToOne(mRts[0]);

  double hPrime[3], deltaPrime[3], height[3];
  for (int i = 0; i < 3; ++i) {
    const double nuI = nu + 360.985647 * mRts[i];
    // The coordinates were computed for 0 h terrestrial time, so delta_t is added in days to the
    // universal fraction.
    const double n = mRts[i] + s.delta_t / 86400.0;
    const double alphaPrime = Interpolate(n, alpha);
    deltaPrime[i] = Interpolate(n, delta);
    hPrime[i] = Limit180pm(nuI + s.longitude - alphaPrime);
    height[i] = Altitude(s.latitude, deltaPrime[i], hPrime[i]);
  }
  s.srha = hPrime[1];
  s.ssha = hPrime[2];
  s.sta = height[0];
  s.suntransit = DayFractionToLocalHours(mRts[0] - hPrime[0] / 360.0, s.timezone);
  // One correction step: the altitude error divided by how fast the altitude changes per day. The
  // sine of the hour angle is negative at sunrise, so a sun already too high moves the time
  // earlier there and later at sunset.
  auto riseOrSet = [&](int i) {
    return mRts[i] + (height[i] - h0Prime) /
                         (360.0 * std::cos(Rad(deltaPrime[i])) * std::cos(lat) * std::sin(Rad(hPrime[i])));
  };
  s.sunrise = DayFractionToLocalHours(riseOrSet(1), s.timezone);
  s.sunset = DayFractionToLocalHours(riseOrSet(2), s.timezone);
}

}  // namespace

// Must run before the first TQ7SolarPosition call, which otherwise fails with 17 on valid input.
// It only points at static tables, so repeating it changes nothing.
int32 LoadSpaData() {
  g_tables = &kTables;
  return 1;
}

void UnloadSpaData() {}

// Returns the code of the first failed check, or 0. The checks do not run in code order, so with
// several bad fields pressure (12) is reported before delta_t (7). Conditions written as negated
// ranges also reject NaN, which would slip through a plain out-of-range comparison.
int32 TQ7SpaValidate(const TQ7SpaData& s) {
  if (s.year < -2000 || s.year > 6000) return 1;
  if (s.month < 1 || s.month > 12) return 2;
  if (s.day < 1 || s.day > 31) return 3;
  if (s.hour < 0 || s.hour > 24) return 4;
  if (s.minute < 0 || s.minute > 59) return 5;
  if (s.second < 0 || s.second > 59) return 6;
  if (!(s.pressure >= 0 && s.pressure <= 5000)) return 12;
  if (!(s.temperature > -273 && s.temperature <= 6000)) return 13;
  // Hour 24 is allowed only with zero minutes and seconds, which JulianDay turns into the start of
  // the next day.
  if (s.hour == 24 && s.minute > 0) return 5;
  if (s.hour == 24 && s.second > 0) return 6;
  if (!(std::fabs(s.delta_t) <= 8000)) return 7;
  if (!(std::fabs(s.timezone) <= 12)) return 8;
  if (!(std::fabs(s.longitude) <= 180)) return 9;
  if (!(std::fabs(s.latitude) <= 90)) return 10;
  if (!(s.elevation >= -6500000)) return 11;
  const bool withSurface = s.function == SPA_ZA_INC || s.function == SPA_ALL;
  if (withSurface && !(std::fabs(s.slope) <= 360)) return 14;
  if (withSurface && !(std::fabs(s.azm_rotation) <= 360)) return 15;
  if ((s.function == SPA_ZA_RTS || s.function == SPA_ALL) && !(std::fabs(s.atmos_refract) <= 10)) return 16;
  if (!g_tables) return 17;
  return 0;
}

// The steps build on each other through spa: GeocentricSun needs jd, TopocentricSun needs its
// results, Incidence needs zenith and azimuth_astro, and RiseTransitSet needs jme and alpha. A
// nonzero return leaves spa unchanged; result fields of steps that the function does not request
// keep their old contents.
int32 TQ7SolarPosition(TQ7SpaData& spa) {
  const int32 error = TQ7SpaValidate(spa);
  if (error) return error;
  spa.jd = JulianDay(spa.year, spa.month, spa.day, spa.hour, spa.minute, spa.second, spa.timezone);
  GeocentricSun(spa);
  TopocentricSun(spa);
  if (spa.function == SPA_ZA_INC || spa.function == SPA_ALL) Incidence(spa);
  if (spa.function == SPA_ZA_RTS || spa.function == SPA_ALL) RiseTransitSet(spa);
  return 0;
}
