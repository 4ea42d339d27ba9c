// The description a recent trip is stored under:
// "<free text>;<start given>;<second flag>;<custom-name flag>;<custom name>;".
#pragma once
#include <vector>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

// The fields (the text split at ";"; the empty piece after the last ";"
// dropped, empty pieces between kept).
std::vector<tq7PWString> TripDescriptionFields(const tq7PWString& description);

// The route definition's flags read from a stored description: with fewer
// than two fields the start is given when the trip has more than one
// waypoint, with two the second flag is set.
void ReadTripFlags(const tq7PWString& description, int32 waypointCount, bool& startGiven, bool& secondFlag);

// The custom name (field 4) when field 3 is non-zero and it is not empty;
// false otherwise.
bool GetTripCustomName(const tq7PWString& description, tq7PWString& name);

// The trip's number: the integer after the last "Route" of the first
// non-empty field; 0 when there is none.
int32 GetTripNumber(const tq7PWString& name);

// The description after a rename to name: fields 0 to 2 kept (or made from
// the flags when the description has fewer than three), then 1 and name.
tq7PWString RenamedTripDescription(const tq7PWString& description, int32 waypointCount, bool secondFlag,
                                   const tq7PWString& name);

// The description with fields 1 and 2 set from the flags ("1" or "0"); the
// custom name is kept when the description has one (five fields), missing
// fields before it are written empty (field 3 as "0").
tq7PWString TripDescriptionWithFlags(const tq7PWString& description, bool startGiven, bool secondFlag);

// The description without its custom name: field 3 "0" and field 4 empty;
// fields 1 and 2 it lacks are written from the flags read from it.
tq7PWString TripDescriptionWithoutName(const tq7PWString& description, bool startGiven, bool secondFlag);

}  // namespace tq7CommonUi
