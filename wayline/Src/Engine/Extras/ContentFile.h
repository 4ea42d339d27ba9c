// What a content file tells about itself: its 64-byte content header and the
// info block that the 12-byte trailer (int64 offset, "INFO") points to: the
// countries, the language, the name and description in several languages
// (the best match of the current language wins), a preview image and typed
// properties. Also the typing of property texts and the validity of prices.
#pragma once
#include "Platform/DString.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

struct TContentInfo {
  struct Property {
    tq7PAString key;
    uint8 kind = 0;  // 0 integer, 1 text
    tq7PAString text;
    uint64 value = 0;
  };
  enum { kNoImage = -1 };

  tq7std::vector<tq7PAString> countries;
  tq7PAString language;
  tq7PWString name;
  tq7PWString description;
  int32 imageFormat = kNoImage;  // 0 BMP, 1 PNG, 2 GIF, 3 JPEG, 4 CVG
  tq7PAString image;             // the image bytes (length in imageLength)
  uint32 imageLength = 0;
  tq7std::vector<Property> properties;
  bool complete = false;  // the record's end key was read
};

// The info block of stream (a whole content file). False, with info as it
// was, when the trailer is missing or points outside 64 .. size - 12; the
// record's parts completed before a fault are kept.
bool ReadContentInfo(tq7PStream& stream, const TLanguageCode& current, TContentInfo& info);

// Header and, for a complete file, info block of the file at path: 0; -11
// the file cannot be opened; -1 no content header (magic or type missing).
int32 ReadContentFile(const wchar* path, const TLanguageCode& current, Products::TContentHeader& header,
                      TContentInfo& info);

// Value types of typed texts.
enum EContentValueType { kValueBool = 1, kValueInt32 = 2, kValueInt64 = 3, kValueDouble = 4, kValueText = 5 };
// Trims text and gives its type: "t", "true", "y", "yes" (any case) become
// "1" and "f", "false", "n", "no" become "0" (bool); texts that read back
// the same as a 32-bit or 64-bit integer or as a "%f" double take that type;
// anything else is text.
int32 TypeValueFromText(tq7PWString& text);

// A validity period in seconds as a count and unit: whole years of
// 31,536,000 s give unit 3, else whole days of 86,400 s unit 1, 0 s unit 0.
void ValidityOfPeriod(uint32 seconds, int32& count, int32& unit);
