// Landmarks and route waypoints: the conversion in both directions and the
// texts that describe a landmark to the user. Free functions, no state.
#pragma once
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "LandmarkApi.h"
#include "Platform/DString.h"
#include "Platform/stl/vector.h"

class IWaypointsEng;

// The waypoint fields of a landmark (address fields, description, identity
// number as text), its icon (6005 without one), position (the first
// entrance when there is one; map units rounded half away from zero), name
// and numeric property. Always true.
bool FillWaypointFromLandmark(CBaseWaypoint& waypoint, const CJSRLandmark& landmark);
// The landmark of a waypoint: address, description and identity number
// from the fields (0 without a number), coordinates, name (field 0) and
// the display name. Always true.
bool FillLandmarkFromWaypoint(CJSRLandmark& landmark, const CBaseWaypoint& waypoint, bool completeAddress);
// The address fields of a waypoint's texts, by the same pairs as the
// landmark of a waypoint: texts are CBaseWaypoint::kTexts + 1 texts in the
// order of a waypoint's (1 the street); null empties every field.
void FillAddressFromWaypointTexts(tq7ApiImpl::TAddressInfoImpl& address, const tq7PWString* texts);
// The number after "##" in the first text property of 3 or more characters
// that begins with "##"; -1 when there is none or it is not a 32-bit number.
int32 LandmarkNumericProperty(const CJSRLandmark& landmark);
// The address fields in the order given (null: [6, 5, 9, 8, 15, 10, 13], or
// without 13 in the short order), trimmed, the empty ones and repeats of
// the field before left out, joined by ", ". Always 0.
int JoinAddressFields(tq7PWString& out, const CJSRLandmark& landmark, const tq7std::vector<int32>* fields,
                      bool shortOrder);
// The one-line description: the name unless ignoreName; else the street
// (field 5) with field 6 unless noField6; else the first of fields 8, 10,
// 11, 13, or the UI text 209 without them; else field 9 (with field 7 for
// icon 22051).
void GetLandmarkShortDescription(tq7PWString& out, const CJSRLandmark& landmark, bool ignoreName, bool noField6);
// The two description lines: the short description (the street with its
// number for a "<...>" text), then the address fields not in it (5 and 6,
// 8, 9, 15, 10, 11, and 13 unless noField13), a city named twice once;
// both empty: the name as the second.
void GetLandmarkDescriptionLines(tq7PWString& first, tq7PWString& second, const CJSRLandmark& landmark,
                                 bool noField13, bool ignoreName, bool noField6);
// The name shown for a waypoint, destination or instruction: the address
// lines for a street (a name part equal to the street, or the "<...>" form)
// or an empty name (UI text 71 without lines), else the name with the
// second line unless a name part repeats it or the place.
void GetLandmarkDisplayName(CJSRLandmark& landmark, tq7PWString& out, bool completeAddress);
// Landmark index of the list: the engine's own record, or another
// implementation copied into copy; null when the list has none there.
const CJSRLandmark* LandmarkAt(const tq7Api::ILandmarkList& landmarks, uint32 index, CJSRLandmark& copy);
// Appends the waypoints of every landmark in order; false at the first one
// that cannot be copied or inserted (the ones before stay). True for none.
bool InsertRouteWaypoints(IWaypointsEng* waypoints, const tq7Api::ILandmarkList& landmarks);
