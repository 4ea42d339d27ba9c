// The map details: the country table, the world map of the scene, the
// installed maps and the interface's strings.
#include "Engine/ApiImpl/MapDetails.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

#include <LandmarkApi.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include <IconApi.h>
#include "Icon/IconHandles.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/SunriseSunset.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

namespace {

// The country whose maps use the national datum (its row of the country
// table) and how far from its land a position is still taken as in it.
const int32 kDatumCountry = 44;
// Serves twice in CorrectNationalDatum, as the search limit given to GetNearestCountry and as the
// bound on the distance it returns; exactly 60000 still counts as inside.
const int32 kDatumReach = 60000;

// One row of the flag table. iso3 has room for three letters and the closing zero, so a literal of
// four letters would not compile.
struct TFlag {
  char iso3[4];
  uint32 icon;
};
// The rows are in code order, but FlagIconId scans them one by one and does not rely on it. An
// icon id cannot be worked out from the row's position: the ids have gaps (2003 is followed by
// 2005), FXX shares 2074 with FRA, and KOS, SXM and SSD carry ids out of sequence.
const TFlag kFlags[] = {
    {"ABW", 2000},
    {"AFG", 2001},
    {"AGO", 2002},
    {"AIA", 2003},
    {"ALB", 2005},
    {"AND", 2006},
    {"ANT", 2007},
    {"ARE", 2008},
    {"ARG", 2009},
    {"ARM", 2010},
    {"ASM", 2011},
    {"ATA", 2012},
    {"ATF", 2013},
    {"ATG", 2014},
    {"AUS", 2015},
    {"AUT", 2016},
    {"AZE", 2017},
    {"BDI", 2018},
    {"BEL", 2019},
    {"BEN", 2020},
    {"BFA", 2021},
    {"BGD", 2022},
    {"BGR", 2023},
    {"BHR", 2024},
    {"BHS", 2025},
    {"BIH", 2026},
    {"BLM", 2027},
    {"BLR", 2028},
    {"BLZ", 2029},
    {"BMU", 2030},
    {"BOL", 2031},
    {"BRA", 2032},
    {"BRB", 2033},
    {"BRN", 2034},
    {"BTN", 2035},
    {"BVT", 2036},
    {"BWA", 2037},
    {"CAF", 2038},
    {"CAN", 2039},
    {"CCK", 2040},
    {"CHE", 2041},
    {"CHL", 2042},
    {"CHN", 2043},
    {"CIV", 2044},
    {"CMR", 2045},
    {"COD", 2046},
    {"COG", 2047},
    {"COK", 2048},
    {"COL", 2049},
    {"COM", 2050},
    {"CPV", 2051},
    {"CRI", 2052},
    {"CUB", 2053},
    {"CXR", 2054},
    {"CYM", 2055},
    {"CYP", 2056},
    {"CZE", 2057},
    {"DEU", 2058},
    {"DJI", 2059},
    {"DMA", 2060},
    {"DNK", 2061},
    {"DOM", 2062},
    {"DZA", 2063},
    {"ECU", 2064},
    {"EGY", 2065},
    {"ERI", 2066},
    {"ESH", 2067},
    {"ESP", 2068},
    {"EST", 2069},
    {"ETH", 2070},
    {"FIN", 2071},
    {"FJI", 2072},
    {"FLK", 2073},
    {"FRA", 2074},
    {"FRO", 2075},
    {"FSM", 2076},
    {"FXX", 2074},
    {"GAB", 2077},
    {"GBR", 2078},
    {"GEO", 2079},
    {"GHA", 2081},
    {"GIB", 2082},
    {"GIN", 2083},
    {"GLP", 2084},
    {"GMB", 2085},
    {"GNB", 2086},
    {"GNQ", 2087},
    {"GRC", 2088},
    {"GRD", 2089},
    {"GRL", 2090},
    {"GTM", 2091},
    {"GUF", 2092},
    {"GUM", 2093},
    {"GUY", 2094},
    {"HKG", 2095},
    {"HMD", 2096},
    {"HND", 2097},
    {"HRV", 2098},
    {"HTI", 2099},
    {"HUN", 2100},
    {"IDN", 2101},
    {"IND", 2103},
    {"IOT", 2104},
    {"IRL", 2105},
    {"IRN", 2106},
    {"IRQ", 2107},
    {"ISL", 2108},
    {"ISR", 2109},
    {"ITA", 2110},
    {"JAM", 2111},
    {"JOR", 2113},
    {"JPN", 2114},
    {"KAZ", 2115},
    {"KEN", 2116},
    {"KGZ", 2117},
    {"KHM", 2118},
    {"KIR", 2119},
    {"KNA", 2120},
    {"KOR", 2121},
    {"KOS", 2245},
    {"KWT", 2122},
    {"LAO", 2123},
    {"LBN", 2124},
    {"LBR", 2125},
    {"LBY", 2126},
    {"LCA", 2127},
    {"LIE", 2128},
    {"LKA", 2129},
    {"LSO", 2130},
    {"LTU", 2131},
    {"LUX", 2132},
    {"LVA", 2133},
    {"MAC", 2134},
    {"MAF", 2135},
    {"MAR", 2136},
    {"MCO", 2137},
    {"MDA", 2138},
    {"MDG", 2139},
    {"MDV", 2140},
    {"MEX", 2141},
    {"MHL", 2142},
    {"MKD", 2143},
    {"MLI", 2144},
    {"MLT", 2145},
    {"MMR", 2146},
    {"MNE", 2147},
    {"MNG", 2148},
    {"MNP", 2149},
    {"MOZ", 2150},
    {"MRT", 2151},
    {"MSR", 2152},
    {"MTQ", 2153},
    {"MUS", 2154},
    {"MWI", 2155},
    {"MYS", 2156},
    {"MYT", 2157},
    {"NAM", 2158},
    {"NCL", 2159},
    {"NER", 2160},
    {"NFK", 2161},
    {"NGA", 2162},
    {"NIC", 2163},
    {"NIU", 2164},
    {"NLD", 2165},
    {"NOR", 2166},
    {"NPL", 2167},
    {"NRU", 2168},
    {"NZL", 2169},
    {"OMN", 2170},
    {"PAK", 2171},
    {"PAN", 2172},
    {"PCN", 2173},
    {"PER", 2174},
    {"PHL", 2175},
    {"PLW", 2176},
    {"PNG", 2177},
    {"POL", 2178},
    {"PRI", 2179},
    {"PRK", 2180},
    {"PRT", 2181},
    {"PRY", 2182},
    {"PSE", 2183},
    {"PYF", 2184},
    {"QAT", 2185},
    {"REU", 2186},
    {"ROU", 2187},
    {"RUS", 2188},
    {"RWA", 2190},
    {"SAU", 2191},
    {"SDN", 2193},
    {"SEN", 2194},
    {"SGP", 2195},
    {"SGS", 2196},
    {"SHN", 2197},
    {"SJM", 2198},
    {"SLB", 2199},
    {"SLE", 2200},
    {"SLV", 2201},
    {"SMR", 2202},
    {"SOM", 2203},
    {"SPM", 2204},
    {"SRB", 2205},
    {"SSD", 2252},
    {"STP", 2206},
    {"SUR", 2207},
    {"SVK", 2208},
    {"SVN", 2209},
    {"SWE", 2210},
    {"SWZ", 2211},
    {"SXM", 2251},
    {"SYC", 2212},
    {"SYR", 2213},
    {"TCA", 2214},
    {"TCD", 2215},
    {"TGO", 2216},
    {"THA", 2217},
    {"TJK", 2218},
    {"TKL", 2219},
    {"TKM", 2220},
    {"TLS", 2221},
    {"TON", 2222},
    {"TTO", 2223},
    {"TUN", 2224},
    {"TUR", 2225},
    {"TUV", 2226},
    {"TWN", 2227},
    {"TZA", 2228},
    {"UGA", 2229},
    {"UKR", 2230},
    {"UMI", 2231},
    {"URY", 2233},
    {"USA", 2234},
    {"UZB", 2235},
    {"VAT", 2236},
    {"VCT", 2237},
    {"VEN", 2238},
    {"VGB", 2239},
    {"VIR", 2240},
    {"VNM", 2241},
    {"VUT", 2242},
    {"WLF", 2243},
    {"WSM", 2244},
    {"YEM", 2246},
    {"ZAF", 2247},
    {"ZMB", 2248},
    {"ZWE", 2249},
};

// One row of the mobile country code table. Iso3FromMcc hands out a pointer to iso3 itself, so the
// field must keep its closing zero; an empty iso3 marks a code that has no country to return.
struct TMcc {
  int32 mcc;
  char iso3[4];
};
// ITU-T E.212, sorted by code; several codes may name one country.
const TMcc kMccs[] = {
    {202, "GRC"},
    {204, "NLD"},
    {206, "BEL"},
    {208, "FRA"},
    {212, "MCO"},
    {213, "AND"},
    {214, "ESP"},
    {216, "HUN"},
    {218, "BIH"},
    {219, "HRV"},
    {220, "SRB"},
    {221, "KOS"},
    {222, "ITA"},
    {225, "VAT"},
    {226, "ROU"},
    {228, "CHE"},
    {230, "CZE"},
    {231, "SVK"},
    {232, "AUT"},
    {234, "GBR"},
    {235, "GBR"},
    {238, "DNK"},
    {240, "SWE"},
    {242, "NOR"},
    {244, "FIN"},
    {246, "LTU"},
    {247, "LVA"},
    {248, "EST"},
    {250, "RUS"},
    {255, "UKR"},
    {257, "BLR"},
    {259, "MDA"},
    {260, "POL"},
    {262, "DEU"},
    {266, "GIB"},
    {268, "PRT"},
    {270, "LUX"},
    {272, "IRL"},
    {274, "ISL"},
    {276, "ALB"},
    {278, "MLT"},
    {280, "CYP"},
    {282, "GEO"},
    {283, "ARM"},
    {284, "BGR"},
    {286, "TUR"},
    {288, "FRO"},
    {289, "GEO"},
    {290, "GRL"},
    {292, "SMR"},
    {293, "SVN"},
    {294, "MKD"},
    {295, "LIE"},
    {297, "MNE"},
    {302, "CAN"},
    {308, "SPM"},
    {310, "USA"},
    {311, "USA"},
    {312, "USA"},
    {313, "USA"},
    {314, "USA"},
    {315, "USA"},
    {316, "USA"},
    {330, "PRI"},
    {332, "VIR"},
    {334, "MEX"},
    {338, "JAM"},
    {340, "GLP"},
    {342, "BRB"},
    {344, "ATG"},
    {346, "CYM"},
    {348, "VGB"},
    {350, "BMU"},
    {352, "GRD"},
    {354, "MSR"},
    {356, "KNA"},
    {358, "LCA"},
    {360, "VCT"},
    {362, "ANT"},
    {363, "ABW"},
    {364, "BHS"},
    {365, "AIA"},
    {366, "DMA"},
    {368, "CUB"},
    {370, "DOM"},
    {372, "HTI"},
    {374, "TTO"},
    {376, "TCA"},
    {400, "AZE"},
    {401, "KAZ"},
    {402, "BTN"},
    {404, "IND"},
    {405, "IND"},
    {406, "IND"},
    {410, "PAK"},
    {412, "AFG"},
    {413, "LKA"},
    {414, "MMR"},
    {415, "LBN"},
    {416, "JOR"},
    {417, "SYR"},
    {418, "IRQ"},
    {419, "KWT"},
    {420, "SAU"},
    {421, "YEM"},
    {422, "OMN"},
    {424, "ARE"},
    {425, "ISR"},
    {426, "BHR"},
    {427, "QAT"},
    {428, "MNG"},
    {429, "NPL"},
    {430, "ARE"},
    {431, "ARE"},
    {432, "IRN"},
    {434, "UZB"},
    {436, "TJK"},
    {437, "KGZ"},
    {438, "TKM"},
    {440, "JPN"},
    {441, "JPN"},
    {450, "KOR"},
    {452, "VNM"},
    {454, "HKG"},
    {455, "MAC"},
    {456, "KHM"},
    {457, "LAO"},
    {460, "CHN"},
    {461, "CHN"},
    {466, "TWN"},
    {467, "PRK"},
    {470, "BGD"},
    {472, "MDV"},
    {502, "MYS"},
    {505, "AUS"},
    {510, "IDN"},
    {514, "TLS"},
    {515, "PHL"},
    {520, "THA"},
    {525, "SGP"},
    {528, "BRN"},
    {530, "NZL"},
    {536, "NRU"},
    {537, "PNG"},
    {539, "TON"},
    {540, "SLB"},
    {541, "VUT"},
    {542, "FJI"},
    {543, "WLF"},
    {544, "ASM"},
    {545, "KIR"},
    {546, "NCL"},
    {547, "PYF"},
    {548, "COK"},
    {549, "WSM"},
    {550, "FSM"},
    {551, "MHL"},
    {552, "PLW"},
    {553, "TUV"},
    {554, "TKL"},
    {555, "NIU"},
    {602, "EGY"},
    {603, "DZA"},
    {604, "MAR"},
    {605, "TUN"},
    {606, "LBY"},
    {607, "GMB"},
    {608, "SEN"},
    {609, "MRT"},
    {610, "MLI"},
    {611, "GIN"},
    {612, "CIV"},
    {613, "BFA"},
    {614, "NER"},
    {615, "TGO"},
    {616, "BEN"},
    {617, "MUS"},
    {618, "LBR"},
    {619, "SLE"},
    {620, "GHA"},
    {621, "NGA"},
    {622, "TCD"},
    {623, "CAF"},
    {624, "CMR"},
    {625, "CPV"},
    {626, "STP"},
    {627, "GNQ"},
    {628, "GAB"},
    {629, "COG"},
    {630, "COD"},
    {631, "AGO"},
    {632, "GNB"},
    {633, "SYC"},
    {634, "SDN"},
    {635, "RWA"},
    {636, "ETH"},
    {637, "SOM"},
    {638, "DJI"},
    {639, "KEN"},
    {640, "TZA"},
    {641, "UGA"},
    {642, "BDI"},
    {643, "MOZ"},
    {645, "ZMB"},
    {646, "MDG"},
    {647, "REU"},
    {648, "ZWE"},
    {649, "NAM"},
    {650, "MWI"},
    {651, "LSO"},
    {652, "BWA"},
    {653, "SWZ"},
    {654, "COM"},
    {655, "ZAF"},
    {657, "ERI"},
    {658, "SHN"},
    {659, "SSD"},
    {702, "BLZ"},
    {704, "GTM"},
    {706, "SLV"},
    {708, "HND"},
    {710, "NIC"},
    {712, "CRI"},
    {714, "PAN"},
    {716, "PER"},
    {722, "ARG"},
    {724, "BRA"},
    {730, "CHL"},
    {732, "COL"},
    {734, "VEN"},
    {736, "BOL"},
    {738, "GUY"},
    {740, "ECU"},
    {742, "GUF"},
    {744, "PRY"},
    {746, "SUR"},
    {748, "URY"},
    {750, "FLK"},
    // Listed without a country: the code is known, yet no country answers it.
    {768, ""},
};

// Null until the static data exist and again once they are gone. Callers test the result, so a
// call made too early or too late ends in an error code or an empty answer instead of a null
// access.
CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

// Rounds to the nearest 1/100000 degree, where a plain cast would cut towards zero: 13.4 becomes
// 1340000 and -0.25 becomes -25000. Even 180 degrees gives just 18000000, far inside int32.
int32 ToMapUnits(double degrees) { return int32(lround(degrees * 100000.0)); }
// Longitude goes first as x and latitude second as y, the reverse of the latitude, longitude order
// in which coordinates are set elsewhere here.
vec2i ToMapUnits(const tq7Api::ICoordinates& c) {
  return vec2i(ToMapUnits(c.GetLongitude()), ToMapUnits(c.GetLatitude()));
}

// The first three characters of a code as ASCII (the rest of the text
// ignored); empty when it is shorter or not ASCII.
std::string Code3(const tq7Api::IString& text) {
  // The length is tested before three units are read. Longer texts pass, so "DEU-BY" gives "DEU";
  // callers that want exactly three characters check the length themselves.
  if (text.GetLength() < 3 || !text.GetBuffer()) return "";
  std::string out;
  for (int i = 0; i < 3; ++i) {
    const char16_t c = text.GetBuffer()[i];
    // Units above 0x7F are refused because narrowing would turn them into other letters: 0x0144
    // would lose its high byte and become 0x44, a plain D. A zero inside the first three counts as
    // a text that is too short.
    if (c == 0 || c > 0x7F) return "";
    out += char(c);
  }
  return out;
}

// Hands over the length along with the pointer, so the target need not look for a closing zero.
void AssignText(tq7Api::IString& out, const tq7PWString& text) {
  out.Assign(text.GetString(), int32(text.GetLength()));
}

// Index of the world map's country at the position within the radius, 255
// when none.
int32 CountryAt(CSceneMgr* scene, const vec2i& p, int32 radius) {
  // A missing scene gives the same answer as open sea, so callers need no scene test of their own.
  // They must still bound the result by kCountryRows before using it as a row index.
  return scene ? scene->GetWorldMap().data.GetCountryAt(p, radius) : int32(kNoCountry);
}

// Field by field copy without any time zone conversion; the caller gets the clock values just as
// they were calculated.
void SetTime(tq7Api::ITime& out, const TQ7SystemTime& t) {
  out.SetYear(t.year);
  out.SetMonth(t.month);
  out.SetDay(t.day);
  out.SetHour(t.hour);
  out.SetMinute(t.minute);
  out.SetSecond(t.second);
  out.SetMillisecond(t.millisecond);
}

// Carries a position into the sun calculation through the ISunPlace interface, in degrees. The
// fields have no initial values, so all three must be set before the object is passed on.
struct TPlace : ISunPlace {
  double latitude, longitude;
  float elevation;
  double GetLatitude() const override { return latitude; }
  double GetLongitude() const override { return longitude; }
  float GetElevation() const override { return elevation; }
};

}  // namespace

// The length test comes first so that the three-byte comparison stays within the text and longer
// codes cannot match by their beginning. The comparison is case-sensitive: "DEU" gives 2058, "deu"
// gives 0. Zero can stand for none because the table's ids start at 2000.
uint32 CMapDetails::FlagIconId(const char* iso3) {
  if (!iso3 || strlen(iso3) != 3) return 0;
  for (const TFlag& f : kFlags)
    if (memcmp(f.iso3, iso3, 3) == 0) return f.icon;
  return 0;
}

// The result points into the constant table: it stays valid for the life of the program and must
// not be freed.
const char* CMapDetails::Iso3FromMcc(int32 mcc) {
  const TMcc* end = kMccs + sizeof kMccs / sizeof kMccs[0];
  // Binary search for the first row whose code is not below mcc, which is why the table must stay
  // sorted; a row put in the wrong place could hide others. 236 lands on the row of 238 and is
  // refused by the equality test, 235 gives GBR, and 768 is found but has an empty code, so it
  // gives null.
  const TMcc* it = std::lower_bound(kMccs, end, mcc, [](const TMcc& e, int32 v) { return e.mcc < v; });
  return it != end && it->mcc == mcc && it->iso3[0] ? it->iso3 : nullptr;
}

// Finds the installed-list entry at the position, then grades it: no entry, a map file the scene
// has, a map on the device whose file the scene lacks, or a map that is listed but not on the
// device. Without a scene or list the answer is eNoMap too.
int CMapDetails::GetMapStatus(const tq7Api::ICoordinates& position) {
  CSceneMgr* scene = Scene();
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  if (!maps) return eNoMap;
  const int32 index = maps->FindMapAtPosition(ToMapUnits(position), 5000);
  // The sign is tested before the cast, since -1 as uint32 would ask for entry 4294967295.
  const CInstalledMapsList::TMapEntry* entry = index >= 0 ? maps->GetEntry(uint32(index)) : nullptr;
  if (!entry) return eNoMap;
  // Asked before onDevice is looked at, so a file the scene has decides the answer whatever the
  // entry's flag says.
  if (scene->HasMapFile(entry->mapId)) return eMapPresent;
  // Listed by the online map service only: its data come online.
  return entry->onDevice ? eMapNotLoaded : eMapOnline;
}

// Judges a country by a single point, the centre in its table row. A map that covers just another
// part of the country does not count, so the result is no statement about full coverage.
int CMapDetails::GetCountryMapStatus(const tq7Api::IString& iso3) {
  const std::string code = Code3(iso3);
  const int32 index = code.empty() ? -1 : CountryIndexFromIso3(code.c_str());
  const TCountryTableEntry* row = index >= 0 ? CountryRow(index) : nullptr;
  if (!row) return eNoMap;
  tq7ApiImpl::TCoordinates centre;
  // The row keeps longitude at 0 and latitude at 1 in 1/100000 degree, while Set wants latitude
  // first in degrees: a centre of {1040000, 5120000} becomes 51.2, 10.4.
  centre.Set(row->centre[1] / 100000.0, row->centre[0] / 100000.0, 0);
  return GetMapStatus(centre);
}

// Looks up the exact position with radius 0, so a point just off the coast may find no country. In
// that case out keeps its earlier text, and as nothing is returned the caller should empty it
// beforehand.
void CMapDetails::GetCountryName(tq7Api::IString& out, const tq7Api::ICoordinates& position) {
  const int32 index = CountryAt(Scene(), ToMapUnits(position), 0);
  if (index < 0 || index >= kCountryRows) return;
  tq7PWString name;
  CountryLocalizedNameFromIndex(index, name);
  AssignText(out, name);
}

void CMapDetails::GetCountryIso3(tq7Api::IString& out, const tq7Api::ICoordinates& position) {
  CSceneMgr* scene = Scene();
  const vec2i p = ToMapUnits(position);
  // Five tries with radius 0, 1000, 2000, 3000 and 4000. Starting small lets the country under the
  // position win over a neighbour, while the wider rounds still catch points slightly off the
  // land.
  for (int32 radius = 0; radius <= 4000; radius += 1000) {
    const int32 index = CountryAt(scene, p, radius);
    const char* code = index >= 0 && index < kCountryRows ? CountryIso3FromIndex(index) : nullptr;
    // A country without a code does not end the search; the next, wider round may find one that
    // has a code.
    if (code && *code) {
      out.AssignUtf8(code, int32(strlen(code)));
      return;
    }
  }
  // Unlike the name lookup by position, this one clears the text when nothing is found.
  out.Assign(u"", 0);
}

// Finds the value the installed maps list for a country. Returns -1 without an installed list and
// -11 when the code is unknown or no entry names the country. The result is set to 0 before any of
// these tests, and out may be null when just the return code matters.
int CMapDetails::GetCountryMapValue(int* out, const tq7Api::IString& iso3) {
  if (out) *out = 0;
  CSceneMgr* scene = Scene();
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  if (!maps) return -1;
  const std::string code = Code3(iso3);
  const int32 country = code.empty() ? -1 : CountryIndexFromIso3(code.c_str());
  if (country < 0) return -11;
  for (uint32 i = 0; i < maps->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* entry = maps->GetEntry(i);
    if (!entry) continue;
    for (uint16 pair : entry->pairs) {
      // Each pair packs the country's table index in the low byte and the value in the high byte:
      // 0x0C2C is country 44 with value 12. The first match in list order is taken, even if a
      // later map has another value for the country.
      if ((pair & 0xFF) != uint32(country)) continue;
      if (out) *out = int(pair >> 8);
      return 0;
    }
  }
  return -11;
}

// Separates two failures: -15 for a text shorter than three characters, -11 for a code that is not
// ASCII, not in the table or without a name. The out text is changed on success only.
int CMapDetails::GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso3) {
  if (iso3.GetLength() < 3) return -15;
  const std::string code = Code3(iso3);
  const int32 index = code.empty() ? -1 : CountryIndexFromIso3(code.c_str());
  if (index < 0) return -11;
  tq7PWString name;
  CountryLocalizedNameFromIndex(index, name);
  if (name.GetLength() == 0) return -11;
  AssignText(out, name);
  return 0;
}

int CMapDetails::GetCountryFlag(tq7Api::IIcon& out, const tq7Api::IString& iso3) {
  // Stricter than the name lookup: a longer text is refused here and not cut to its first three
  // characters.
  if (iso3.GetLength() != 3) return -11;
  const std::string code = Code3(iso3);
  // Code3 gives an empty string for a code that is not ASCII; FlagIconId turns that into 0 through
  // its length test, so no separate check is needed.
  const uint32 icon = FlagIconId(code.c_str());
  if (!icon) return -11;
  out.CopyFrom(tq7Api::IconImpl(icon));
  return 0;
}

// Returns 0 whether or not a row matched. An unknown or malformed code shows only in out being
// left unchanged, so a caller that must tell the difference has to preset the area.
int CMapDetails::GetCountryBoundingBox(tq7Api::IRectangleGeographicArea& out, const tq7Api::IString& iso3) {
  const std::string code = Code3(iso3);
  if (code.empty() || iso3.GetLength() != 3) return 0;
  for (int32 i = 0; i < kCountryRows; ++i) {
    const TCountryTableEntry* row = CountryRow(i);
    // Case is ignored here, so "deu" finds its box although it finds no flag. Rows without a code
    // are skipped before the comparison would read them.
    if (!row || !row->iso3 || strcasecmp(row->iso3, code.c_str()) != 0) continue;
    // The entries are reordered for Set, 1 and 3 before 0 and 2, and scaled from 1/100000 degree:
    // 4727000 becomes 47.27.
    out.Set(row->box[1] / 100000.0, row->box[3] / 100000.0, row->box[0] / 100000.0, row->box[2] / 100000.0);
  }
  return 0;
}

int CMapDetails::GetCountryIso3FromMcc(tq7Api::IString& out, int mcc) {
  const char* code = Iso3FromMcc(mcc);
  if (!code) return -11;
  // The fixed length of 3 holds because Iso3FromMcc has already turned rows with an empty code
  // into null.
  out.AssignUtf8(code, 3);
  return 0;
}

// Calculates for the given date, or for today by the local clock when date is null. Both results
// are written after the calculation has succeeded, so on -1 neither output has changed.
int CMapDetails::GetSunriseSunset(tq7Api::ITime& sunrise, tq7Api::ITime& sunset, const tq7Api::ICoordinates& position,
                                  const tq7Api::ITime* date) {
  TQ7SystemTime day;
  if (date) {
    day.year = int16(date->GetYear());
    day.month = int16(date->GetMonth());
    day.day = int16(date->GetDay());
  } else {
    tq7PTime now;
    now.SetNowLocal();
    now.ToSystemTime(day);
  }
  // The day is pinned to noon, so the time of day in the current clock has no influence and two
  // calls on one date work from the same input.
  day.hour = 12;
  day.minute = day.second = day.millisecond = 0;
  TPlace place;
  place.latitude = position.GetLatitude();
  place.longitude = position.GetLongitude();
  // The position's own altitude is not used; the times are calculated for elevation 0.
  place.elevation = 0;
  TQ7SystemTime rise, set;
  // The leading colons pick the free function. Without them the name would resolve to this member,
  // whose parameters do not fit.
  if (!::GetSunriseSunset(day, place, rise, set)) return -1;
  SetTime(sunrise, rise);
  SetTime(sunset, set);
  return 0;
}

// The national datum correction needs the guidance's datum conversion,
// which this engine has not; positions stay as they are.
int CMapDetails::CorrectNationalDatum(tq7Api::ICoordinates& position) {
  CSceneMgr* scene = Scene();
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (!scene || !engine) return 0;
  int32 distance = 0;
  const int32 country = scene->GetWorldMap().data.GetNearestCountry(ToMapUnits(position), distance, kDatumReach);
  // Positions of other countries, or too far from this one, are left alone, and the return value
  // is 0 all the same; the caller cannot tell from it whether the position was changed.
  if (country != kDatumCountry || distance > kDatumReach) return 0;
  TQ7::TGpsPosition fix;
  fix.latitude = position.GetLatitude();
  fix.longitude = position.GetLongitude();
  fix.altitude = float(position.GetAltitude());
  tq7PTime now;
  now.SetNowUTC();
  // The fix gets the current UTC time, since a bare position has no time of its own.
  fix.fixTime = now.GetValue();
  engine->GetSensorSys().WGS84ToChinaCoordinates(fix);
  // Latitude and longitude are read back from the fix, but the altitude comes from the position
  // again: the fix got it narrowed to float, and writing that back would lose digits.
  position.Set(fix.latitude, fix.longitude, position.GetAltitude());
  return 0;
}

// Adds to whatever out already holds and does not empty it first. On an error the ids added so far
// stay in the list.
int CMapDetails::GetInstalledMapIds(tq7Api::IList<int>& out) {
  CSceneMgr* scene = Scene();
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  if (!maps) return -1;
  for (uint32 i = 0; i < maps->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* entry = maps->GetEntry(i);
    if (!entry) return -1;
    const int id = int(entry->mapId);
    bool listed = false;
    // Several entries may share one map id, so each id is looked for in the whole of out before it
    // is added; ids the caller had put there count as listed too.
    for (int k = 0; k < out.Count() && !listed; ++k) listed = out.GetAt(k) && *out.GetAt(k) == id;
    if (listed) continue;
    const int result = out.Add(id);
    if (result != 0) return result;
  }
  return 0;
}

int CMapDetails::GetStatusText(tq7Api::IString& out, unsigned index) {
  CSceneMgr* scene = Scene();
  if (!scene) return -1;
  // Indexes 0 to 14 reach the strings 956 to 970. The next one, 971, is the format of
  // FormatStatusText, so this bound keeps it from being handed out as a status.
  if (index > kLastStatusIndex) return -11;
  const wchar* text = scene->GetUIStrings().GetString(kFirstStatusText + index);
  // A string missing from the resources gives an empty text and still returns 0.
  out.Assign(text ? text : u"", text ? int32(TQ7StrLen(text)) : 0);
  return 0;
}

// The format's first "%s" (or "%ls") takes the status text; the resource
// text is never handed to a printf-style formatter.
int CMapDetails::FormatStatusText(tq7Api::IString& out, unsigned index) {
  CSceneMgr* scene = Scene();
  if (!scene) return -1;
  if (index > kLastStatusIndex) return -11;
  const wchar* format = scene->GetUIStrings().GetString(kStatusFormat);
  const wchar* argument = scene->GetUIStrings().GetString(kFirstStatusText + index);
  // A null pointer must not reach the string constructor, hence the empty literal; the copy is
  // also what allows the replacement without touching the resource.
  std::u16string f = format ? format : u"";
  const std::u16string a = argument ? argument : u"";
  // "%ls" is looked for in the whole format before "%s" is tried, so it wins even if a "%s" stands
  // further left. The length found with it, 3 or 2, is the number of characters cut out.
  size_t at = f.find(u"%ls");
  size_t length = 3;
  if (at == std::u16string::npos) {
    at = f.find(u"%s");
    length = 2;
  }
  // One placeholder is replaced and the inserted text is not scanned again, so a percent sign in
  // it stays as it is. A format without a placeholder goes out unchanged.
  if (at != std::u16string::npos) f.replace(at, length, a);
  out.Assign(f.c_str(), int32(f.size()));
  return 0;
}

// Only the statuses 1 and 2 have an icon. The others, including valid text indexes such as 0 or
// 14, return -11 and leave out alone.
int CMapDetails::GetStatusIcon(tq7Api::IIcon& out, unsigned index) {
  if (index == 1) {
    out.CopyFrom(tq7Api::IconImpl(kOnlineIcon));
    return 0;
  }
  if (index == 2) {
    out.CopyFrom(tq7Api::IconImpl(kDownloadIcon));
    return 0;
  }
  return -11;
}

// The world data's map information text is not kept by this engine.
int CMapDetails::GetMapInfoText(tq7Api::IString& out) {
  // The map information of the world data: the detailed map's it covers.
  CSceneMgr* scene = Scene();
  CQTMapMgr* map = scene ? scene->GetCurrentMap() : nullptr;
  // The map information hangs on the scene's current map, so there is none while no map is
  // current.
  const CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
  if (!info) return -11;
  // Information without a notice is a success with an empty text, distinct from the -11 for no
  // information at all.
  const wchar* text = info->GetNotice();
  out.Assign(text ? text : u"", text ? int32(TQ7StrLen(text)) : 0);
  return 0;
}

}  // namespace tq7ApiImpl
