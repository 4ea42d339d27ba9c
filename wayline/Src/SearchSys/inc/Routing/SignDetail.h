// A parsed signpost: its items (place names, route numbers, exits,
// pictograms) with kind, place on the sign, connection, text, pronunciation,
// pictogram, shield type and shield level; the sign's three colours; and a
// one-line summary text.
#pragma once
#include "Platform/DString.h"
#include "Platform/stl/vector.h"

struct TSignDetailItem {
  enum TType : uint32 {
    eInvalid = 0,
    ePlaceName = 1,
    eRouteNumber = 2,
    eRouteName = 3,
    eExitNumber = 4,
    eExitName = 5,
    ePictogram = 6,
    eOtherDestination = 7,
  };
  enum TConnection : uint32 { eNoConnection = 0, eBranch = 1, eTowards = 2, eExit = 3 };

  uint8 bFlag = 0;
  uint8 nShieldLevel = 1;
  tq7PWString wszText;
  tq7PWString wszPhoneme;
  uint32 nType = eInvalid;
  uint8 nRow = 0;
  uint8 nColumn = 0;
  uint32 nConnection = eNoConnection;
  uint32 nPictogram = 0;
  uint32 nShieldType = 0;
  uint8 nIndex = 0;
};

struct CSignDetailRecord {
  enum : uint32 { kNoColour = 0xFF000000u };
  tq7std::vector<TSignDetailItem> arrItems;
  uint32 nReserved = 0;
  uint32 nColor2 = kNoColour;
  uint32 nColor3 = kNoColour;
  uint32 nColor1 = kNoColour;
  tq7PWString wszText;
  void Clear() { *this = CSignDetailRecord(); }
};
