// Helpers of the traffic map-data client: the road-name formatter of
// traffic details and the grid tile ids that key the traffic tile store's
// records.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class CMapBaseValues;

// What the formatter reads of the caller's settings.
struct TTrafficNameSettings {
  uint16 shortNumbers = 0;  // 1: of a numbered token only the part after its first "-"
};

// Raw road names ("0Main,Elm", or led by code 7) into a display text: the
// tokens' prefixes dropped, a comma between them and the last comma a line
// feed. Texts past 4095 characters are cut. Always true.
bool FormatTrafficRoadName(const TTrafficNameSettings& settings, const wchar* raw, tq7PWString& out);

// Grid tile (x, y) of grid level L: x | y << (L + 1) | all bits from 2L + 1 up.
uint32 MakeGridTileIdAtLevel(uint32 level, uint32 x, uint32 y);
// Level 9 (x below 1024, y below 512): the keys of the roadblock records.
uint32 MakeGridTileId9(uint32 x, uint32 y);
// Level d + 2, d the map's depth less its upper routing depth: the keys of
// the upper-level routing records.
uint32 MakeGridTileId(const CMapBaseValues& map, uint32 x, uint32 y);
