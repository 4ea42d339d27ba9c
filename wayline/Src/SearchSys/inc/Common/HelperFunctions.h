// Text helpers of the road network shared by routing, guidance and search.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/deque.h"

class IRoadNetworkReader;
class CWGS84Utils;

// One name part of a road (a road number or a name) with its order number.
struct CRoadInfoRecord {
  tq7PWString m_wszText;
  int32 m_nOrder = 0;
  typedef tq7std::deque<CRoadInfoRecord> list;
};

struct TLanguageCode;

// Spoken unit codes of FormatDistance for navigation output.
enum TSpokenUnit : int32 {
  eSpokenNone = 0,  // not navigation output, or feet
  eSpokenYardsFew = 1,
  eSpokenYards = 2,
  eSpokenAboutOneMile = 3,
  eSpokenMiles = 4,
  eSpokenMetresFew = 5,
  eSpokenMetres = 6,
  eSpokenKilometresOne = 7,
  eSpokenKilometres = 8,
};

class CHelperFunctions {
 public:
  enum { kMaxNameLength = 1024, kNumberLabelMapId = 35057 };
  // The display name of a stored link name (parts separated by ','; a part
  // may start with a road-number type digit '1'-'9', a '0', or '#' for a
  // hidden part); the road numbers go to parts. Returns where the first
  // plain name starts, -1 for none (or an empty name).
  static int32 _ProcessLinkName(tq7PWString& name, IRoadNetworkReader* reader, uint8 roadType, int64 linkId,
                                uint16 flags, const wchar* countryISO3, CRoadInfoRecord::list* parts);
  // The point at percent (0-100) of a shape's length in metres (local map
  // units), kept 20 m from the ends with keepMargin, moved aside by that
  // margin with shiftAside (to the side the flag chooses); the segment it
  // lies on through segment (may be null).
  static vec2i _GetPointFromPercent(CWGS84Utils* geo, const vec2i* points, int32 count, int32 percent,
                                    bool shiftAside, bool side, int32* segment, bool keepMargin);
  // Drops the leading road-number parts and one leading '0'.
  static void RemoveRoadNumbers(tq7PWString& name);
  // A distance as text; unit system 1 yards and miles, 2 feet and miles,
  // otherwise metres and kilometres. Returns the spoken unit code.
  static int32 FormatDistance(tq7PWString& out, uint32 metres, int32 unitSystem, IRoadNetworkReader* reader,
                              bool forNavigation, const TLanguageCode& language, const wchar* decimalSeparator,
                              const wchar* groupSeparator);
  static void FormatIntWithUnit(tq7PWString& out, int32 value, IRoadNetworkReader* reader, int32 unitId,
                                const TLanguageCode& language, const wchar* groupSeparator);
  static void FormatFloatWithUnit(tq7PWString& out, double value, const wchar* numberFormat,
                                  const wchar* numberUnitFormat, IRoadNetworkReader* reader, int32 unitId,
                                  const TLanguageCode& language, const wchar* groupSeparator,
                                  const wchar* decimalSeparator);
  static void FormatGroupedInt(tq7PWString& out, const TLanguageCode& language, int32 value,
                               const wchar* groupSeparator);
  static void FormatGroupedFloat(tq7PWString& out, double value, const wchar* numberFormat,
                                 const TLanguageCode& language, const wchar* decimalSeparator,
                                 const wchar* groupSeparator);
  // Hours and minutes from an hour on, else minutes and seconds; 0 s empty.
  static void FormatDuration(tq7PWString& out, uint32 seconds, IRoadNetworkReader* reader,
                             const TLanguageCode& language);
  // "%.2f %s  %.2f %s": longitude in degrees with E or W, latitude with N or
  // S (the numbers keep their sign).
  static void FormatCoordinates(const vec2i* mapPosition, tq7PWString& out);
  // Removes everything up to the later of the first '}' and the first '>',
  // with the spaces after it (nothing when that character is the first).
  static void StripTextPrefix(tq7PWString& text);
};
