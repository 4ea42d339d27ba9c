/*
 * Builds the built-in property records of the map layers from compact constant tables and provides
 * the typed value they are stored in. Each of the 69 tables is one flat array of records, and
 * kLayouts decides which property kinds it holds and in what order. That same list yields
 * kLayerPropertyIndex, which tells where a kind starts, so building and look-up agree as long as
 * both walk it alike. The built tables live in one shared holder until they are released or
 * rebuilt. Stored properties are read back with type and range checks against the built-in ones,
 * and CopyToCompanionLayers passes colours and two integer kinds from a layer to its companions.
 */
#include "Engine/Managers/LayerProperty.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Engine/Managers/Layer.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerHost.h"
#include "Platform/System.h"

// One rising level per zoom step, in the stored form that CValue keeps, that is with
// kStoredLevelOffset still included. Step 10, for example, has 94. The first and last entries, 46
// and 122, are also the level limits in RangeOf, so a change at either end must be made there too.
const int32 kZoomStepThresholds[KNumZoomLevels] = {46, 54, 61, 66, 72, 76, 81, 84, 88, 91, 94,
                                                   97, 100, 102, 105, 106, 107, 108, 111, 114, 117, 122};
// Bounds for the second index of the arrays that BuildDefaultLayerProperties returns. They count
// the layers of a group, including those without a default table.
const uint32 kLayersInGroup[kLayerGroupCount] = {12, 5, 5, 18, 5, 19, 8};

namespace {

// Copying the bytes keeps the exact bit pattern and avoids the undefined behaviour of reading a
// float through an integer pointer. CValue relies on it to keep floats and integers in the same
// 32-bit fields.
uint32 FloatBits(float f) {
  uint32 u;
  std::memcpy(&u, &f, 4);
  return u;
}
float BitsFloat(uint32 u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// ---------------------------------------------------------------------------
// The layout of the 69 default tables.

struct TTableLayout {
  // group and index say where the layer sits in the manager, while category and number go into the
  // record key. The two pairs can differ: group 3, index 5 has category 1, number 22.
  uint8 group, index, category, number, kindCount;
  uint8 kinds[6];
};

// The order of the kinds is the order of the records and need not be ascending. Layer 1/1 lists 0,
// 1, 4, 6, 5, so kind 6 starts at record 26 and kind 5 follows at 27. Rows are matched by position
// with kColours. Layers 2/3, 3/2 and 3/16 have no row and so no default table.
constexpr TTableLayout kLayouts[] = {
    {0, 0, 0, 0, 4, {0, 1, 4, 10}},      {0, 1, 0, 1, 4, {0, 1, 4, 10}},    {0, 2, 0, 2, 4, {0, 1, 4, 10}},
    {0, 3, 0, 3, 4, {0, 1, 4, 10}},      {0, 4, 0, 4, 4, {0, 1, 4, 10}},    {0, 5, 0, 5, 4, {0, 1, 4, 10}},
    {0, 6, 0, 6, 4, {0, 1, 4, 10}},      {0, 7, 0, 7, 4, {0, 1, 4, 10}},    {0, 8, 0, 8, 4, {0, 1, 4, 10}},
    {0, 9, 0, 9, 4, {0, 1, 4, 10}},      {0, 10, 0, 16, 4, {0, 1, 4, 10}},  {0, 11, 0, 10, 1, {1}},
    {1, 0, 5, 0, 4, {0, 1, 3, 4}},       {1, 1, 5, 1, 5, {0, 1, 4, 6, 5}},  {1, 2, 5, 2, 4, {0, 1, 3, 4}},
    {1, 3, 5, 3, 3, {0, 1, 2}},          {1, 4, 5, 4, 5, {0, 1, 2, 3, 4}},  {2, 0, 6, 0, 2, {0, 1}},
    {2, 1, 6, 1, 2, {0, 1}},             {2, 2, 6, 2, 2, {0, 1}},           {2, 4, 6, 4, 1, {1}},
    {3, 0, 1, 0, 5, {1, 2, 3, 8, 9}},    {3, 1, 1, 7, 3, {1, 2, 9}},        {3, 3, 1, 1, 3, {1, 2, 9}},
    {3, 4, 1, 4, 3, {1, 2, 9}},          {3, 5, 1, 22, 3, {1, 2, 9}},       {3, 6, 1, 2, 3, {1, 2, 9}},
    {3, 7, 1, 5, 3, {1, 2, 9}},          {3, 8, 1, 11, 3, {1, 2, 9}},       {3, 9, 1, 6, 5, {1, 2, 3, 8, 9}},
    {3, 10, 1, 15, 6, {1, 2, 3, 4, 8, 9}}, {3, 11, 1, 16, 3, {0, 1, 4}},    {3, 12, 1, 17, 4, {1, 2, 4, 9}},
    {3, 13, 1, 23, 2, {1, 4}},           {3, 14, 1, 18, 2, {1, 4}},         {3, 15, 1, 19, 2, {0, 1}},
    {3, 17, 1, 24, 2, {1, 3}},           {4, 0, 2, 0, 5, {1, 2, 3, 8, 9}},  {4, 1, 2, 1, 6, {1, 2, 3, 7, 8, 9}},
    {4, 2, 2, 2, 5, {1, 2, 3, 8, 9}},    {4, 3, 2, 3, 5, {1, 2, 3, 8, 9}},  {4, 4, 2, 4, 5, {1, 2, 3, 8, 9}},
    {5, 0, 3, 0, 2, {2, 9}},             {5, 1, 3, 1, 4, {0, 1, 2, 9}},     {5, 2, 3, 2, 1, {1}},
    {5, 3, 3, 3, 1, {1}},                {5, 4, 3, 10, 4, {2, 3, 8, 9}},    {5, 5, 3, 11, 4, {2, 3, 8, 9}},
    {5, 6, 3, 12, 4, {2, 3, 8, 9}},      {5, 7, 3, 13, 4, {2, 3, 8, 9}},    {5, 8, 3, 14, 4, {2, 3, 8, 9}},
    {5, 9, 3, 15, 4, {2, 3, 8, 9}},      {5, 10, 3, 16, 4, {2, 3, 8, 9}},   {5, 11, 3, 17, 4, {2, 3, 8, 9}},
    {5, 12, 3, 18, 4, {2, 3, 8, 9}},     {5, 13, 3, 19, 4, {2, 3, 8, 9}},   {5, 14, 3, 20, 4, {2, 3, 8, 9}},
    {5, 15, 3, 6, 4, {0, 1, 2, 9}},      {5, 16, 3, 7, 4, {0, 1, 2, 9}},    {5, 17, 3, 8, 4, {0, 1, 2, 9}},
    {5, 18, 3, 9, 4, {0, 1, 2, 9}},      {6, 0, 4, 0, 2, {6, 5}},           {6, 1, 4, 4, 2, {6, 5}},
    {6, 2, 4, 3, 2, {6, 5}},             {6, 3, 4, 5, 2, {6, 5}},           {6, 4, 4, 6, 2, {6, 5}},
    {6, 5, 4, 7, 2, {6, 5}},             {6, 6, 4, 8, 2, {6, 5}},           {6, 7, 4, 9, 2, {6, 5}},
};
constexpr uint32 kTableCount = sizeof(kLayouts) / sizeof(kLayouts[0]);
static_assert(kTableCount == 69, "69 default tables");

// Colour kinds 0 to 3 take a day and a night record. Kinds 4, 9 and 10 take one record per zoom
// step, and kinds 5 to 8 a single one. Both the index table and the builder count with this
// function, which keeps their positions equal.
constexpr uint32 RecordsOfKind(uint8 kind) {
  return kind <= 3 ? 2 : (kind == 4 || kind == 9 || kind == 10) ? KNumZoomLevels : 1;
}

// The array is wrapped in a struct because a function cannot return a bare array, and
// MakeIndexTable has to return it at compile time.
struct TIndexTable {
  int8 v[kLayerGroupCount][kMaxLayersInGroup][kPropertyKindCount];
};

// Adds up the record counts of the kinds before each one. For layer 3/10 with kinds 1, 2, 3, 4, 8,
// 9 the starts are 0, 2, 4, 6, 28 and 29. That 29 is the largest start of all, well inside int8.
// Kinds a layer lacks stay at -1.
constexpr TIndexTable MakeIndexTable() {
  TIndexTable t{};
  for (uint32 g = 0; g < kLayerGroupCount; ++g)
    for (uint32 l = 0; l < kMaxLayersInGroup; ++l)
      for (uint32 k = 0; k < kPropertyKindCount; ++k) t.v[g][l][k] = -1;
  for (uint32 n = 0; n < kTableCount; ++n) {
    const TTableLayout& L = kLayouts[n];
    // Only the look-up entries are left at -1. The builder does not skip this layer and still
    // creates its 24 records.
    if (L.group == 3 && L.index == 13) continue;  // never looked up
    int32 pos = 0;
    for (uint32 k = 0; k < L.kindCount; ++k) {
      t.v[L.group][L.index][L.kinds[k]] = int8(pos);
      pos += int32(RecordsOfKind(L.kinds[k]));
    }
  }
  return t;
}
constexpr TIndexTable kIndexTable = MakeIndexTable();

// Colour defaults per table: name id (0: none), day, night per colour kind.
struct TColours {
  // The column is the colour kind, so a kind that the layer does not list simply holds 0 here and
  // is not turned into a record.
  uint16 name[4];
  uint32 day[4];
  uint32 night[4];
};

// clang-format off
const TColours kColours[kTableCount] = {
  {{190, 186, 0, 0}, {0xFF027FCC, 0xFF60E2FC}, {0xFF0099FF, 0xFF007ACC}},
  {{190, 186, 0, 0}, {0xFF027FCC, 0xFFB9F0F8}, {0xFF00C3FF, 0xFF009CCC}},
  {{190, 186, 0, 0}, {0xFF027FCC, 0xFFB9F0F8}, {0xFF66E5FF, 0xFF52B8CC}},
  {{190, 186, 0, 0}, {0xFF027FCC, 0xFFB9F0F8}, {0xFFC2E7FF, 0xFF9BB8CC}},
  {{190, 186, 0, 0}, {0xFF9BAFBD, 0xFFF8FCF8}, {0xFF5C6770, 0xFF717F8A}},
  {{190, 186, 0, 0}, {0xFF9BAFBD, 0xFFF8FCF8}, {0xFF5C6770, 0xFF717F8A}},
  {{190, 186, 0, 0}, {0xFFE6F5E8, 0xFFFAFFFB}, {0xFF342E2C, 0xFF506060}},
  {{190, 186, 0, 0}, {0xFFF5FAFF, 0xFFFFFFFF}, {0xFF342E2C, 0xFF685C58}},
  {{190, 186, 0, 0}, {0xFFE6E8EC, 0xFFFFFFFF}, {0xFF101414, 0xFF405050}},
  {{190, 186, 0, 0}, {0xFF9F7555, 0xFF532622}, {0xFFA87850, 0xFFA85820}},
  {{190, 186, 0, 0}, {0xFF686C68, 0xFFF0F4F0}, {0xFF686C68, 0xFFC8D0C8}},
  {{0, 185, 0, 0}, {0, 0xFFA0A0A0}, {0, 0xFF404040}},
  // routes
  {{190, 186, 0, 186}, {0xFFFF8C00, 0xFFFFD07F, 0, 0xFFFFD07F}, {0xFFF83488, 0xFFF83488, 0, 0xFFF83488}},
  {{190, 186, 0, 0}, {0xFFFFFFFF, 0xFF000000}, {0xFF00EC30, 0xFF00EC30}},
  {{190, 186, 0, 186}, {0xFF982860, 0xFF802050, 0, 0xFF802050}, {0xFFF83078, 0xFFF83078, 0, 0xFFF83078}},
  {{194, 183, 190, 0}, {0xFFFFFFFF, 0xFFD0D0D0, 0xFF4B4B4B}, {0xFFD0D0D0, 0xFFD0D0D0, 0xFF00EC30}},
  {{194, 194, 194, 194}, {0xFF808080, 0xFF00AAFF, 0xFF2479F1, 0xFF0000FF}, {0xFF808080, 0xFF00AAFF, 0xFF2479F1, 0xFF0000FF}},
  // GPS
  {{195, 182, 0, 0}, {0xFF000000, 0xFF0000F8}, {0xFFF8FCF8, 0xFF0000F8}},
  {{195, 182, 0, 0}, {0xFFC0C0C0, 0xFF0000F8}, {0xFFF8FCF8, 0xFF0000F8}},
  {{190, 194, 0, 0}, {0xFF181C18, 0x40808080}, {0x40080808, 0x40808080}},
  {{0, 194, 0, 0}, {0, 0xFF0000F8}, {0, 0x400000F8}},
  // areas
  {{0, 194, 183, 190}, {0, 0xFFE2FFF0, 0xFF303C38, 0xFFE8F0F0}, {0, 0xFF504440, 0xFFC0DEC0, 0xFF383430}},
  {{0, 194, 183, 0}, {0, 0xFFE2FFF0, 0xFF303C38}, {0, 0xFF504440, 0xFFC0DEC0}},
  {{0, 194, 183, 0}, {0, 0xFFF7F5FC, 0xFF707478}, {0, 0xFF705050, 0xFFD0D0D0}},
  {{0, 194, 183, 0}, {0, 0xFFE3E5E7, 0xFF747878}, {0, 0xFF685C52, 0xFFD0D0D0}},
  {{0, 194, 183, 0}, {0, 0xFFD6DBE6, 0xFF6F95B3}, {0, 0xFF785858, 0xFFC8BCB8}},
  {{0, 194, 183, 0}, {0, 0xFFAAE0CA, 0xFF205829}, {0, 0xFF285C48, 0xFF90C0A8}},
  {{0, 194, 183, 0}, {0, 0xFFBDDDE8, 0xFF4F5252}, {0, 0xFF484840, 0xFFD0C4B8}},
  {{0, 194, 183, 0}, {0, 0xFFE3E5E7, 0xFF747878}, {0, 0xFF685C52, 0xFFD0D0D0}},
  {{0, 194, 183, 183}, {0, 0xFFFFD1B3, 0xFFA85838, 0xFFE0B490}, {0, 0xFF9C6048, 0xFFF8D0B0, 0xFF684030}},
  {{0, 194, 183, 190}, {0, 0xFFFFD1B3, 0xFFA85838, 0xFFE0B490}, {0, 0xFF9C6048, 0xFFF8D0B0, 0xFF684030}},
  {{190, 186, 0, 0}, {0xFFF0F4F0, 0xFF585858}, {0xFF585858, 0xFFC8D0C8}},
  {{0, 194, 183, 0}, {0, 0xFF68C880, 0xFF2B523B}, {0, 0xFF28A040, 0xFFA8FC90}},
  {{0, 194, 0, 0}, {0, 0xFFAF8595}, {0, 0xFFB4B4B4}},
  {{0, 194, 0, 0}, {0, 0xFF808078}, {0, 0xFF585C50}},
  {{196, 195, 0, 0}, {0xFFF8FCF8, 0xFF100800}, {0xFF081818, 0xFFB8D8D0}},
  {{0, 194, 0, 190}, {0, 0xFFF8FCF8, 0, 0xFF404040}, {0, 0xFF988880, 0, 0xFF181818}},
  // cities
  {{0, 182, 183, 190}, {0, 0xFF080808, 0xFF080808, 0xFFE8E8E8}, {0, 0xFFC8DCC8, 0xFF85BBDC, 0xFF002000}},
  {{0, 182, 183, 190}, {0, 0xFF202818, 0xFF080808, 0xFFE8E8E8}, {0, 0xFFC8C8C8, 0xFFFFFFFF, 0xFF404440}},
  {{0, 182, 183, 190}, {0, 0xFF080808, 0xFF101010, 0xFFE8E8E8}, {0, 0xFFC8C8C8, 0xFFD0D0D0, 0xFF303030}},
  {{0, 182, 183, 190}, {0, 0xFF080808, 0xFF202020, 0xFFE8E8E8}, {0, 0xFF080808, 0xFFC8ECE8, 0xFF303030}},
  {{0, 182, 183, 190}, {0, 0xFF080808, 0xFF303030, 0xFFE8E8E8}, {0, 0xFF080808, 0xFFF8E4E0, 0xFF080808}},
  // symbols
  {{0, 0, 183, 0}, {0, 0, 0xFF080808}, {0, 0, 0xFFE0E4E0}},
  {{190, 182, 184, 0}, {0xFF000000, 0xFFFFFFFF, 0xFF080808}, {0xFF080808, 0xFF3098E0, 0xFF080808}},
  {{0, 182, 0, 0}, {0, 0xFF027FCC}, {0, 0xFF302020}},
  {{0, 182, 0, 0}, {0, 0xFF2828B0}, {0, 0xFF5858F8}},
  {{0, 0, 183, 190}, {0, 0, 0xFF012F4D, 0xFFF8FCF8}, {0, 0, 0xFFFCFCFC, 0xFF000000}},
  {{0, 0, 183, 190}, {0, 0, 0xFF1D454D, 0xFFF8FCF8}, {0, 0, 0xFFFFFFFF, 0xFF000000}},
  {{0, 0, 183, 190}, {0, 0, 0xFF1F3742, 0xFFF8FCF8}, {0, 0, 0xFF000000, 0xFFFFFFFF}},
  {{0, 0, 183, 190}, {0, 0, 0xFF1F3742, 0xFFF8FCF8}, {0, 0, 0xFF000000, 0xFFFFFFFF}},
  {{0, 0, 183, 190}, {0, 0, 0xFF080808, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF000000}},
  {{0, 0, 183, 190}, {0, 0, 0xFF080808, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF181818}},
  {{0, 0, 183, 190}, {0, 0, 0xFF2E4239, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF181818}},
  {{0, 0, 183, 190}, {0, 0, 0xFF2E4239, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF181818}},
  {{0, 0, 183, 190}, {0, 0, 0xFF080808, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF181818}},
  {{0, 0, 183, 190}, {0, 0, 0xFF532622, 0xFFF0C098}, {0, 0, 0xFFF0F0E0, 0xFF502C20}},
  {{0, 0, 183, 190}, {0, 0, 0xFF000000, 0xFFF8FCF8}, {0, 0, 0xFFF8FCF8, 0xFF181818}},
  {{190, 182, 184, 0}, {0xFF080808, 0xFF905448, 0xFFF8FCF8}, {0xFFF8FCF8, 0xFF905448, 0xFFF8FCF8}},
  {{190, 182, 184, 0}, {0xFF080808, 0xFFF8FCF8, 0xFF080808}, {0xFFF8FCF8, 0xFF2018C8, 0xFFF8FCF8}},
  {{190, 182, 184, 0}, {0xFF080808, 0xFF505400, 0xFFF8FCF8}, {0xFFF8FCF8, 0xFF080808, 0xFFE0F4F8}},
  {{190, 182, 184, 0}, {0xFF080808, 0xFF80FCF8, 0xFF080808}, {0xFFF8FCF8, 0xFF606460, 0xFFF8FCF8}},
  // POIs: no colours
  {}, {}, {}, {}, {}, {}, {}, {},
};

// Widths: the two layers given step by step.
const float kMotorwayWidths[KNumZoomLevels][2] = {
  {0.0529f, 0.2116f}, {0.2664f, 0}, {0.3174f, 0}, {0.476f, 0.0005f}, {0.4232f, 0.2116f}, {0.5026f, 0.2116f},
  {0.5026f, 0.2116f}, {0.5819f, 0.2116f}, {0.6613f, 0.2644f}, {0.6878f, 0.2644f}, {0.7936f, 0.2644f},
  {1.3229f, 0.3174f}, {2.6458f, 0.2644f}, {3.1749f, 0.2645f}, {2.9104f, 0.2645f}, {3.0427f, 0.2645f},
  {3.1749f, 0.2645f}, {3.1749f, 0.2644f}, {4.2329f, 0.476f}, {5.2898f, 0.5819f}, {9.258f, 0.5819f},
  {13.225f, 0.6876f}};
const float kRouteWidths[KNumZoomLevels][2] = {
  {0.2644f, 0.1058f}, {0.2644f, 0.1058f}, {0.2645f, 0.1058f}, {0.2645f, 0.1058f}, {0.3174f, 0.1058f},
  {0.3174f, 0.1058f}, {0.3703f, 0.1058f}, {0.3702f, 0.1058f}, {0.4232f, 0.1058f}, {0.3174f, 0.1058f},
  {0.3174f, 0.1058f}, {0.3174f, 0.1058f}, {0.3702f, 0.1058f}, {0.5289f, 0.1058f}, {0.7936f, 0.1058f},
  {0.7936f, 0.1058f}, {0.7936f, 0.1058f}, {0.9258f, 0.1058f}, {1.0583f, 0.1058f}, {1.0583f, 0.2116f},
  {2.6458f, 0.2644f}, {3.1749f, 0.2644f}};

// The other width layers: first step that is not 0/0 and the pairs at
// steps 0, 10 and 21; the steps between are interpolated.
struct TWidthAnchors {
  // p0 is read only when first is 0. With a later first step the line grows from 0/0 at the step
  // before it, so p0 stays zero in those rows.
  uint8 group, index, first;
  float p0[2], p10[2], p21[2];
};
const TWidthAnchors kWidthAnchors[] = {
  {0, 1, 1, {0, 0}, {0.7936f, 0.2644f}, {11.903f, 0.6877f}},
  {0, 2, 5, {0, 0}, {0.6876f, 0.2381f}, {9.258f, 0.5819f}},
  {0, 3, 5, {0, 0}, {0.5289f, 0.2644f}, {9.258f, 0.5819f}},
  {0, 4, 7, {0, 0}, {0, 0.1587f}, {8.729f, 0.6877f}},
  {0, 5, 10, {0, 0}, {0, 0.1058f}, {8.779f, 0.6876f}},
  {0, 6, 10, {0, 0}, {0, 0.1058f}, {7.937f, 0.5819f}},
  {0, 7, 10, {0, 0}, {0, 0.1058f}, {6.878f, 0.5819f}},
  {0, 8, 11, {0, 0}, {0, 0}, {7.937f, 0.5819f}},
  {0, 9, 3, {0, 0}, {0.2645f, 0}, {2.5127f, 0}},
  {0, 10, 0, {0.1587f, 0}, {0.3703f, 0.1058f}, {0.9258f, 0.2116f}},
  {1, 1, 0, {0.1322f, 0.0001f}, {0.4762f, 0.1058f}, {6.8779f, 0.2644f}},
  {1, 2, 0, {0.2645f, 0.1058f}, {0.3174f, 0.1058f}, {3.1749f, 0.2644f}},
  {1, 4, 4, {0, 0}, {0, 0.2644f}, {0, 0.5819f}},
  {3, 10, 6, {0, 0}, {0.2f, 0}, {0.4f, 0}},
  {3, 11, 0, {0.1587f, 0}, {0.2644f, 0}, {0.9258f, 0}},
  {3, 12, 2, {0, 0}, {0.2644f, 0}, {0.5291f, 0}},
  {3, 13, 0, {1, 0}, {1, 0}, {8, 0}},
  {3, 14, 0, {0.1058f, 0}, {0.2116f, 0}, {0.5291f, 0}},
};

// Font sizes by zoom-step ranges: (size, last step of the range) pairs.
struct TFontRanges {
  // Ranges are listed by rising last step, and each starts right after the one before. The final
  // range of each row ends at step 21, so every zoom step finds a size.
  uint8 group, index, count;
  struct {
    float size;
    uint8 last;
  } r[8];
};
const TFontRanges kFonts[] = {
  {3, 0, 1, {{3.335f, 21}}},
  {3, 1, 1, {{3.335f, 21}}},
  {3, 3, 3, {{2.56f, 13}, {2.82f, 16}, {3.335f, 21}}},
  {3, 4, 3, {{2.56f, 13}, {2.82f, 16}, {3.335f, 21}}},
  {3, 5, 3, {{2.56f, 13}, {2.82f, 16}, {3.335f, 21}}},
  {3, 6, 3, {{2.56f, 13}, {2.82f, 16}, {3.335f, 21}}},
  {3, 7, 3, {{2.56f, 13}, {2.82f, 16}, {3.335f, 21}}},
  {3, 8, 1, {{2.82f, 21}}},
  {3, 9, 1, {{2.82f, 21}}},
  {3, 10, 3, {{2.309f, 11}, {2.56f, 13}, {2.82f, 21}}},
  {3, 12, 2, {{2.82f, 13}, {3.335f, 21}}},
  {4, 0, 5, {{2.56f, 1}, {3.05f, 7}, {3.39f, 8}, {3.5915f, 9}, {3.5919f, 21}}},
  {4, 1, 7, {{2.309f, 2}, {2.56f, 4}, {2.82f, 6}, {2.56f, 7}, {2.82f, 9}, {3.05f, 11}, {3.335f, 21}}},
  {4, 2, 8, {{2.02f, 1}, {2.309f, 2}, {2.02f, 4}, {2.56f, 6}, {2.309f, 7}, {2.56f, 9}, {2.82f, 11}, {3.335f, 21}}},
  {4, 3, 3, {{2.02f, 7}, {2.309f, 9}, {2.56f, 21}}},
  {4, 4, 6, {{2.02f, 8}, {2.309f, 10}, {2.56f, 12}, {2.82f, 13}, {3.05f, 16}, {3.335f, 21}}},
  {5, 0, 4, {{2.309f, 9}, {2.56f, 11}, {2.309f, 19}, {2.82f, 21}}},
  {5, 1, 2, {{2.309f, 19}, {2.82f, 21}}},
  {5, 4, 5, {{2.02f, 9}, {2.309f, 11}, {2.56f, 12}, {2.82f, 19}, {3.05f, 21}}},
  {5, 5, 5, {{2.02f, 9}, {2.309f, 11}, {2.56f, 12}, {2.82f, 19}, {3.05f, 21}}},
  {5, 6, 6, {{2.02f, 9}, {2.309f, 12}, {2.56f, 13}, {2.82f, 19}, {3.05f, 20}, {2.82f, 21}}},
  {5, 7, 6, {{2.02f, 9}, {2.309f, 12}, {2.56f, 13}, {2.82f, 19}, {3.05f, 20}, {2.82f, 21}}},
  {5, 8, 4, {{2.02f, 12}, {2.309f, 14}, {2.56f, 16}, {2.82f, 21}}},
  {5, 9, 4, {{2.02f, 12}, {2.309f, 14}, {2.56f, 16}, {2.82f, 21}}},
  {5, 10, 4, {{2.02f, 14}, {2.309f, 16}, {2.56f, 18}, {2.82f, 21}}},
  {5, 11, 3, {{2.82f, 10}, {1.82f, 11}, {2.82f, 21}}},
  {5, 12, 4, {{2.02f, 16}, {2.309f, 18}, {2.56f, 19}, {2.82f, 21}}},
  {5, 13, 2, {{2.309f, 17}, {2.56f, 21}}},
  {5, 14, 2, {{2.309f, 17}, {2.56f, 21}}},
  {5, 15, 2, {{2.309f, 8}, {2.56f, 21}}},
  {5, 16, 2, {{2.309f, 10}, {2.56f, 21}}},
  {5, 17, 1, {{2.309f, 21}}},
  {5, 18, 3, {{2.309f, 6}, {2.02f, 9}, {2.309f, 21}}},
};
// clang-format on

void WidthOf(uint32 group, uint32 index, uint32 step, float& w, float& o) {
  // Set first because several paths below return without a value, and the caller passes
  // uninitialised variables.
  w = o = 0.0f;
  if (group == 0 && index == 0) {
    w = kMotorwayWidths[step][0];
    o = kMotorwayWidths[step][1];
    return;
  }
  if (group == 1 && index == 0) {
    w = kRouteWidths[step][0];
    o = kRouteWidths[step][1];
    return;
  }
  for (const TWidthAnchors& A : kWidthAnchors) {
    if (A.group != group || A.index != index) continue;
    if (step < A.first) return;
    // Anchors: the step before the first (0/0) or step 0, step 10, step 21.
    float x0, y0w, y0o, x1, y1w, y1o;
    // Up to step 10 the line runs from the start to the p10 pair. Layer 0/2 first shows at step 5,
    // so its line starts with 0 at step 4. Step 7 is then halfway, t = 3 / 6 = 0.5, which gives
    // width 0.3438 and outline about 0.119.
    if (step <= 10) {
      if (A.first == 0) {
        x0 = 0, y0w = A.p0[0], y0o = A.p0[1];
      } else {
        x0 = float(A.first) - 1.0f, y0w = 0, y0o = 0;
      }
      x1 = 10, y1w = A.p10[0], y1o = A.p10[1];
      if (A.first > 10) return;
    } else {
      // Above step 10 the line runs from the p10 pair to the p21 pair. If the layer first appears
      // after step 10, as 0/8 does at step 11, it rises from zero at the step before instead.
      if (A.first > 10) {
        x0 = float(A.first) - 1.0f, y0w = 0, y0o = 0;
      } else {
        x0 = 10, y0w = A.p10[0], y0o = A.p10[1];
      }
      x1 = 21, y1w = A.p21[0], y1o = A.p21[1];
    }
    float t = x1 > x0 ? (float(step) - x0) / (x1 - x0) : 1.0f;
    w = y0w + (y1w - y0w) * t;
    o = y0o + (y1o - y0o) * t;
    return;
  }
}

// The first range whose last step is not below the given step wins. For layer 4/0 at step 5 the
// range ending at 1 is passed over and the one ending at 7 gives 3.05. Sizes need not grow with
// the step: layer 4/1 drops from 2.82 at step 6 to 2.56 at step 7.
float FontOf(uint32 group, uint32 index, uint32 step) {
  for (const TFontRanges& F : kFonts)
    if (F.group == group && F.index == index)
      for (uint32 r = 0; r < F.count; ++r)
        if (step <= F.r[r].last) return F.r[r].size;
  return 0.0f;
}

// Kind 10 is 1 at every zoom step and kind 7 is 0. What remains is kind 8, which is 1 except for
// area layers 9 and 10.
int32 IntegerOf(uint32 group, uint32 index, uint32 kind) {
  if (kind == 10) return 1;
  if (kind == 7) return 0;
  // eInteger1
  if (group == 3 && (index == 9 || index == 10)) return 0;
  return 1;
}

// Reached for kinds 5 and 6 only, which kLayouts gives to layer 1/1 and to group 6. After the
// group 1 case, index 0 can therefore only mean the first layer of group 6.
float FloatOf(uint32 group, uint32 index, uint32 kind) {
  if (group == 1) return kind == 5 ? 1.8226f : 0.8934f;
  if (index == 0) return kind == 5 ? 3.2f : 2.2f;
  return kind == 5 ? 3.0f : 2.0f;
}

// The case numbers are compared with CValue::type and have to follow that enum. The limits are
// used by CLayerProperty::Clamp when stored values are read. The level bounds of widths and fonts
// are in stored form, like the levels they limit.
void RangeOf(uint32 type, CValue& mn, CValue& mx) {
  switch (type) {
    case 0: mn = CValue::Unsigned(0), mx = CValue::Unsigned(0xFFFFFFFFu); break;
    case 1: mn = CValue::Integer(0), mx = CValue::Integer(0x7FFFFFFF); break;
    case 2: mn = CValue::Float(0.0f), mx = CValue::Float(FLT_MAX); break;
    case 3: mn = CValue::Width(0.0f, 0.0f, 46), mx = CValue::Width(36.3f, 27.0f, 122); break;
    default: mn = CValue::FontItem(0.0f, 46), mx = CValue::FontItem(50.0f, 122); break;
  }
}

// tables owns the records. The group arrays and all own only their pointer arrays, so each record
// table is freed exactly once, through tables.
struct TDefaultHolders {
  TDefaultLayerProperty* tables[kTableCount] = {};
  uint32 counts[kTableCount] = {};
  uint8 present[kTableCount] = {};
  TDefaultLayerProperty** groups[kLayerGroupCount] = {};
  TDefaultLayerProperty*** all = nullptr;
};
// A local static is constructed at the first call, so the holder is usable even from the start-up
// code of other source files.
TDefaultHolders& Holders() {
  static TDefaultHolders h;
  return h;
}

// Gives the row in kLayouts, which is also the position in the holder's arrays, or -1 for a layer
// without a default table.
int32 TableOf(uint32 group, uint32 layer) {
  for (uint32 n = 0; n < kTableCount; ++n)
    if (kLayouts[n].group == group && kLayouts[n].index == layer) return int32(n);
  return -1;
}

}  // namespace

// Copies the compile-time table into the array that other sources use. Its entries are constants,
// so it is filled before any start-up code runs. The macros spell out 19 layers and 11 kinds, and
// must be extended if kMaxLayersInGroup or kPropertyKindCount grows.
const int8 kLayerPropertyIndex[kLayerGroupCount][kMaxLayersInGroup][kPropertyKindCount] = {
#define ROW(g, l)                                                                                    \
  {kIndexTable.v[g][l][0], kIndexTable.v[g][l][1], kIndexTable.v[g][l][2], kIndexTable.v[g][l][3], \
   kIndexTable.v[g][l][4], kIndexTable.v[g][l][5], kIndexTable.v[g][l][6], kIndexTable.v[g][l][7], \
   kIndexTable.v[g][l][8], kIndexTable.v[g][l][9], kIndexTable.v[g][l][10]}
#define GROUP(g)                                                                                       \
  {ROW(g, 0),  ROW(g, 1),  ROW(g, 2),  ROW(g, 3),  ROW(g, 4),  ROW(g, 5),  ROW(g, 6),  ROW(g, 7),  \
   ROW(g, 8),  ROW(g, 9),  ROW(g, 10), ROW(g, 11), ROW(g, 12), ROW(g, 13), ROW(g, 14), ROW(g, 15), \
   ROW(g, 16), ROW(g, 17), ROW(g, 18)}
    GROUP(0), GROUP(1), GROUP(2), GROUP(3), GROUP(4), GROUP(5), GROUP(6),
#undef GROUP
#undef ROW
};

// ---------------------------------------------------------------------------
// CValue

CValue CValue::Unsigned(uint32 v) {
  CValue r;
  r.a = v;
  r.type = eUnsigned;
  return r;
}
CValue CValue::Integer(int32 v) {
  CValue r;
  r.a = uint32(v);
  r.type = eInteger;
  return r;
}
CValue CValue::Float(float v) {
  CValue r;
  r.a = FloatBits(v);
  r.type = eFloat;
  return r;
}
// Takes the level in stored form and keeps it unchanged, unlike SetWidth, which takes a plain
// level and adds kStoredLevelOffset. FontItem and SetFontItem differ in the same way, so passing a
// plain level here would shift it by the offset.
CValue CValue::Width(float width, float outline, int32 storedLevel) {
  CValue r;
  r.a = FloatBits(width);
  r.b = FloatBits(outline);
  r.c = uint32(storedLevel);
  r.type = eWidth;
  return r;
}
CValue CValue::FontItem(float size, int32 storedLevel) {
  CValue r;
  r.a = FloatBits(size);
  r.b = uint32(storedLevel);
  r.type = eFontItem;
  return r;
}

float CValue::FloatA() const { return BitsFloat(a); }
float CValue::FloatB() const { return BitsFloat(b); }

// All typed getters and setters work alike: 0 means success, and on kWrongType neither the output
// nor the stored value is touched. A setter cannot change the type of a value.
int32 CValue::GetUnsigned(uint32& out) const {
  if (type != eUnsigned) return kWrongType;
  out = a;
  return 0;
}
int32 CValue::GetInteger(int32& out) const {
  if (type != eInteger) return kWrongType;
  out = int32(a);
  return 0;
}
int32 CValue::GetFloat(float& out) const {
  if (type != eFloat) return kWrongType;
  out = BitsFloat(a);
  return 0;
}
int32 CValue::GetWidth(float& width, float& outline, int32& level) const {
  if (type != eWidth) return kWrongType;
  width = BitsFloat(a);
  outline = BitsFloat(b);
  // Removes the offset that SetWidth adds, so callers see plain levels while the field, the limits
  // and the stream hold the stored form.
  level = int32(c) - kStoredLevelOffset;
  return 0;
}
int32 CValue::GetFontItem(tq7Api::TFont& out) const {
  if (type != eFontItem) return kWrongType;
  out.size = BitsFloat(a);
  out.level = int32(b) - kStoredLevelOffset;
  return 0;
}
int32 CValue::SetUnsigned(uint32 v) {
  if (type != eUnsigned) return kWrongType;
  a = v;
  return 0;
}
int32 CValue::SetInteger(int32 v) {
  if (type != eInteger) return kWrongType;
  a = uint32(v);
  return 0;
}
int32 CValue::SetFloat(float v) {
  if (type != eFloat) return kWrongType;
  a = FloatBits(v);
  return 0;
}
int32 CValue::SetWidth(float width, float outline, int32 level) {
  if (type != eWidth) return kWrongType;
  a = FloatBits(width);
  b = FloatBits(outline);
  c = uint32(level + kStoredLevelOffset);
  return 0;
}
int32 CValue::SetFontItem(const tq7Api::TFont& in) {
  if (type != eFontItem) return kWrongType;
  a = FloatBits(in.size);
  b = uint32(in.level + kStoredLevelOffset);
  return 0;
}

// Writes one type byte and then only the fields this type uses: 4 bytes of data for a single
// number, 12 for a width, 8 for a font item. Read must take the fields in the same order.
bool CValue::Write(tq7PStream& s) const {
  if (s.WriteInt8(int8(type)) == 0) return false;
  switch (type) {
    case eUnsigned:
    case eInteger: return s.WriteInt32(int32(a)) != 0;
    case eFloat: return s.WriteFloat(BitsFloat(a)) != 0;
    case eWidth:
      return s.WriteFloat(BitsFloat(a)) != 0 && s.WriteFloat(BitsFloat(b)) != 0 && s.WriteInt32(int32(c)) != 0;
    case eFontItem: return s.WriteFloat(BitsFloat(a)) != 0 && s.WriteInt32(int32(b)) != 0;
    default: return false;
  }
}

// May leave the value half changed when the stream ends early, since the type is set before the
// fields arrive. Callers that need the old value should read into a temporary, as
// CLayerProperty::read does.
bool CValue::Read(tq7PStream& s) {
  uint8 t = 0;
  if (s.ReadUInt8(&t) == 0) return false;
  // Without this check an unknown type would fall into the default branch below and be read as a
  // font item.
  if (t >= eTypeCount) return false;
  // Replaces only the low byte and keeps the upper bits of type. Later comparisons use the whole
  // field, so it should start at 0 if a plain type is expected.
  type = (type & ~0xFFu) | t;
  int32 i = 0;
  float f = 0, g = 0;
  switch (t) {
    case eUnsigned:
    case eInteger:
      if (s.ReadInt32(&i) == 0) return false;
      a = uint32(i);
      return true;
    case eFloat:
      if (s.ReadFloat(&f) == 0) return false;
      a = FloatBits(f);
      return true;
    case eWidth:
      if (s.ReadFloat(&f) == 0) return false;
      a = FloatBits(f);
      if (s.ReadFloat(&g) == 0) return false;
      b = FloatBits(g);
      if (s.ReadInt32(&i) == 0) return false;
      c = uint32(i);
      return true;
    default:
      if (s.ReadFloat(&f) == 0) return false;
      a = FloatBits(f);
      if (s.ReadInt32(&i) == 0) return false;
      b = uint32(i);
      return true;
  }
}

// ---------------------------------------------------------------------------
// CLayerProperty

tq7Api::IString& CLayerProperty::GetName() {
  TLayerHost* host = TLayerHost::Current();
  m_name.Assign(host ? host->GetString(nameId) : std::u16string());
  return m_name;
}

int32 CLayerProperty::Unsupported() {
  TQ7_ASSERT(false);
  return 1;
}

// The type must match the built-in one. NaN is refused here because Clamp could not catch it: both
// of its comparisons are false for NaN, and the value would pass through.
bool CLayerProperty::Accept(const CValue& v) const {
  if (v.type != currentValue.type) return false;
  if (v.type == CValue::eFloat || v.type == CValue::eWidth || v.type == CValue::eFontItem) {
    if (std::isnan(v.FloatA())) return false;
    if (v.type == CValue::eWidth && std::isnan(v.FloatB())) return false;
  }
  return true;
}

// Brings each field inside its own limits. A width of 40 with outline 30 and stored level 130
// becomes 36.3, 27.0 and 122. Colours are returned unchanged, as any 32-bit value is a valid one.
CValue CLayerProperty::Clamp(const CValue& v) const {
  CValue r = v;
  auto clampF = [](uint32 bits, uint32 lo, uint32 hi) {
    float f = BitsFloat(bits), l = BitsFloat(lo), h = BitsFloat(hi);
    return FloatBits(f < l ? l : f > h ? h : f);
  };
  // Compares as signed numbers, because the fields are kept unsigned. A stored 0xFFFFFFFF counts
  // as -1 and is raised to a minimum of 0, not lowered to the maximum.
  auto clampI = [](uint32 v, uint32 lo, uint32 hi) {
    int32 i = int32(v), l = int32(lo), h = int32(hi);
    return uint32(i < l ? l : i > h ? h : i);
  };
  switch (v.type) {
    case CValue::eInteger: r.a = clampI(v.a, minimum.a, maximum.a); break;
    case CValue::eFloat: r.a = clampF(v.a, minimum.a, maximum.a); break;
    case CValue::eWidth:
      r.a = clampF(v.a, minimum.a, maximum.a);
      r.b = clampF(v.b, minimum.b, maximum.b);
      r.c = clampI(v.c, minimum.c, maximum.c);
      break;
    case CValue::eFontItem:
      r.a = clampF(v.a, minimum.a, maximum.a);
      r.b = clampI(v.b, minimum.b, maximum.b);
      break;
    default: break;
  }
  return r;
}

// Both values are read before either is assigned, so a stream that ends early leaves the property
// as it was. A value refused by Accept still returns true: its bytes have been consumed, and the
// next property starts at the right place.
bool CLayerProperty::read(tq7PStream& stream) {
  CValue d, c;
  d.type = c.type = 0;
  if (!d.Read(stream)) return false;
  if (!c.Read(stream)) return false;
  // A value of another type than the built-in one is left out; numbers
  // outside the property's range are brought inside it.
  if (Accept(d)) defaultValue = Clamp(d);
  if (Accept(c)) currentValue = Clamp(c);
  return true;
}

bool CLayerProperty::write(tq7PStream& stream) { return defaultValue.Write(stream) && currentValue.Write(stream); }

// ---------------------------------------------------------------------------
// Default tables

TDefaultLayerProperty*** BuildDefaultLayerProperties() {
  TDefaultHolders& h = Holders();
  ReleaseDefaultLayerProperties();  // a rebuild frees the earlier tables
  for (uint32 n = 0; n < kTableCount; ++n) {
    const TTableLayout& L = kLayouts[n];
    uint32 count = 0;
    // The array size has to be known before filling. For a road layer with kinds 0, 1, 4 and 10 it
    // is 2 + 2 + 22 + 22 = 48 records.
    for (uint32 k = 0; k < L.kindCount; ++k) count += RecordsOfKind(L.kinds[k]);
    TDefaultLayerProperty* t = new TDefaultLayerProperty[count];
    uint32 pos = 0;
    for (uint32 k = 0; k < L.kindCount; ++k) {
      uint32 kind = L.kinds[k];
      for (uint32 sub = 0; sub < RecordsOfKind(uint8(kind)); ++sub) {
        TDefaultLayerProperty& r = t[pos++];
        // Packs four numbers into one key: category from bit 28, number from bit 22, kind from bit
        // 16, and the sub-index below. Layer 3/10 with category 1, number 15, kind 4 and step 2
        // gives 0x13C40002. A number has six bits and must stay below 64.
        r.key = (uint32(L.category) << 28) | (uint32(L.number) << 22) | (kind << 16) | sub;
        r.nameId = 188;
        CValue v;
        if (kind <= 3) {
          r.nameId = kColours[n].name[kind];
          // For colours the sub-index chooses the time of day: 0 is day, 1 is night. For the kinds
          // with one record per step it is the zoom step.
          v = CValue::Unsigned(sub == 0 ? kColours[n].day[kind] : kColours[n].night[kind]);
        } else if (kind == 4) {
          float w, o;
          WidthOf(L.group, L.index, sub, w, o);
          v = CValue::Width(w, o, kZoomStepThresholds[sub]);
        } else if (kind == 9) {
          v = CValue::FontItem(FontOf(L.group, L.index, sub), kZoomStepThresholds[sub]);
        } else if (kind == 5 || kind == 6) {
          v = CValue::Float(FloatOf(L.group, L.index, kind));
        } else {
          v = CValue::Integer(IntegerOf(L.group, L.index, kind));
        }
        // Default and current value start out equal, so a property that is never loaded or changed
        // reports its built-in value either way.
        r.defaultValue = v;
        r.currentValue = v;
        RangeOf(v.type, r.minimum, r.maximum);
      }
    }
    h.tables[n] = t;
    h.counts[n] = count;
    h.present[n] = 1;
  }
  for (uint32 g = 0; g < kLayerGroupCount; ++g) {
    // Each array is only as long as its group, not kMaxLayersInGroup, so the layer index must be
    // checked against kLayersInGroup before use.
    h.groups[g] = new TDefaultLayerProperty*[kLayersInGroup[g]]();
    for (uint32 l = 0; l < kLayersInGroup[g]; ++l) {
      int32 n = TableOf(g, l);
      // Layers without a default table get a null pointer, which users of the returned arrays have
      // to check.
      h.groups[g][l] = n < 0 ? nullptr : h.tables[n];
    }
  }
  h.all = new TDefaultLayerProperty**[kLayerGroupCount];
  for (uint32 g = 0; g < kLayerGroupCount; ++g) h.all[g] = h.groups[g];
  return h.all;
}

// May be called before the first build and more than once, as deleting null does nothing and every
// pointer is reset. The present marks are left set, so after a release the null table pointer is
// what shows that a table is gone.
void ReleaseDefaultLayerProperties() {
  TDefaultHolders& h = Holders();
  for (uint32 n = 0; n < kTableCount; ++n) {
    delete[] h.tables[n];
    h.tables[n] = nullptr;
    h.counts[n] = 0;
  }
  for (uint32 g = 0; g < kLayerGroupCount; ++g) {
    delete[] h.groups[g];
    h.groups[g] = nullptr;
  }
  delete[] h.all;
  h.all = nullptr;
}

// Gives 0 for a layer without a table as well as before the first build and after a release. Layer
// 3/10, once built, has 51 records.
uint32 DefaultLayerPropertyCount(uint32 group, uint32 layer) {
  int32 n = TableOf(group, layer);
  return n < 0 ? 0 : Holders().counts[n];
}

bool DefaultLayerPropertyPresent(uint32 group, uint32 layer) {
  int32 n = TableOf(group, layer);
  return n >= 0 && Holders().present[n] && Holders().tables[n];
}

// Null until BuildDefaultLayerProperties has run, and again after a release.
TDefaultLayerProperty*** DefaultLayerProperties() { return Holders().all; }

// ---------------------------------------------------------------------------
// Companions

void CopyToCompanionLayers(CLayer& layer, CLayer* const* groupLayers) {
  const TLayerGroupRecord* rec = LayerGroupRecord(layer.m_group);
  if (!rec || !groupLayers) return;
  auto it = rec->companions.find(int8(layer.m_index));
  if (it == rec->companions.end() || it->second.empty()) return;
  auto companion = [&](uint8 c) -> CLayer* {
    // The companion numbers come from the group record, so they are checked against the group size
    // before they index the array. An unknown number gives null and is skipped by the loops below.
    return c < kLayersInGroup[layer.m_group] ? groupLayers[c] : nullptr;
  };
  for (uint32 kind = 0; kind <= 3; ++kind) {
    CLayerProperty* day = layer.At(kind, 0);
    CLayerProperty* night = layer.At(kind, 1);
    // A colour is copied only when both the day and the night record exist, so a companion never
    // gets half of a pair from this layer.
    if (!day || !night || day->currentValue.type != CValue::eUnsigned) continue;
    uint32 v[4];
    // The four reads are checked one by one, and only values that were really read are passed on.
    // An entry of v whose read failed is uninitialised and must not be used.
    bool ok[4] = {day->currentValue.GetUnsigned(v[0]) == 0, night->currentValue.GetUnsigned(v[1]) == 0,
                  day->defaultValue.GetUnsigned(v[2]) == 0, night->defaultValue.GetUnsigned(v[3]) == 0};
    for (uint8 c : it->second) {
      CLayer* other = companion(c);
      CLayerProperty* oDay = other ? other->At(kind, 0) : nullptr;
      CLayerProperty* oNight = other ? other->At(kind, 1) : nullptr;
      if (!oDay || !oNight || oDay->currentValue.type != CValue::eUnsigned) continue;
      if (ok[0]) oDay->currentValue.SetUnsigned(v[0]);
      if (ok[1]) oNight->currentValue.SetUnsigned(v[1]);
      if (ok[2]) oDay->defaultValue.SetUnsigned(v[2]);
      if (ok[3]) oNight->defaultValue.SetUnsigned(v[3]);
    }
  }
  // These two kinds have a single record each, hence sub-index 0 and no day and night pair.
  for (uint32 kind : {8u, 7u}) {
    CLayerProperty* p = layer.At(kind, 0);
    if (!p || p->currentValue.type != CValue::eInteger) continue;
    int32 dv = 0, cv = 0;
    bool okD = p->defaultValue.GetInteger(dv) == 0;
    bool okC = p->currentValue.GetInteger(cv) == 0;
    for (uint8 c : it->second) {
      CLayer* other = companion(c);
      CLayerProperty* q = other ? other->At(kind, 0) : nullptr;
      if (!q || q->currentValue.type != CValue::eInteger) continue;
      if (okD) q->defaultValue.SetInteger(dv);
      if (okC) q->currentValue.SetInteger(cv);
    }
  }
}
