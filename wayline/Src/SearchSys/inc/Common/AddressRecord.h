// The address part of a link record: house numbers of the two sides of the
// street, their numbering scheme and their number texts.
#pragma once
#include "SearchSys/inc/Common/LinkRecords.h"

struct TQ7MapBytes;

// The format texts of a string tile by reference; null when the string tile
// is not available.
class IAddressFormats {
 public:
  virtual ~IAddressFormats() {}
  virtual const wchar* GetFormat(uint32 reference) = 0;
};

// Decodes the address part at in (advanced past it) into address; with no
// address or no formats the part is only stepped over and the record is left
// as it was. False when the part runs past the bytes.
bool TQ7DecodeAddressRecord(TQ7MapBytes& in, TLocAddressRecord* address, IAddressFormats* formats);

// Writes number into out (capacity characters with the terminator) through
// format: its first integer conversion (%d, %i or %u with optional flags 0,
// - and a width below 12) takes the number, "%%" is one '%', everything else
// is copied as it stands. A format without a conversion is copied whole.
void TQ7FormatHouseNumber(const wchar* format, uint32 number, wchar* out, uint32 capacity);
