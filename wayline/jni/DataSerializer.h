// The two landmark records that cross the Java boundary as byte arrays.
//
// Full landmark record (little-endian unless said; S = int32 byte count,
// then that many bytes of UTF-16LE units, no terminator):
//   int32 id A, int32 id B, int32 id B big-endian, double latitude,
//   double longitude, double altitude, S name, 18 S address fields (0-11
//   and 13-18), int32 count then per extra field {int32 kind, S label,
//   S value}, S description, int32 count then S per category name, int32
//   icon id (-1 none), [int32 icon id again, only when flags bit 1 is
//   clear], S text A, S text B, S name, S joined label, int32 count then S
//   per detail line, S secondary label text.
// Compact location record: double latitude, double longitude, S title, 8 S
// address fields (5, 6, 7, 8, 9, 10, 13, 14), S one-line address, int32
// count then per extra field {int32 kind, S value}.
#pragma once
#include <LandmarkApi.h>
#include <stdint.h>

#include <vector>

#include "ByteBuffer.h"
#include "TString.h"

namespace tq7Api {
namespace Icon {
class Service;
}
}  // namespace tq7Api

namespace TQ7 {

// The texts of a landmark the records carry besides its own fields.
class ILandmarkTexts {
 public:
  virtual ~ILandmarkTexts() {}
  // The landmark's label: its primary and its secondary text.
  virtual void Label(const tq7Api::ILandmark& landmark, tq7Api::TString& primary, tq7Api::TString& secondary) = 0;
  // The title and the detail lines of the landmark.
  virtual void Details(const tq7Api::ILandmark& landmark, tq7Api::TString& title,
                       std::vector<tq7Api::TString>& lines) = 0;
  // The landmark's address in one line, parts joined by ", ".
  virtual void OneLineAddress(const tq7Api::ILandmark& landmark, tq7Api::TString& out) = 0;
};

// The texts as the common UI's utility gives them: the label is the name
// (the address when there is none) and the address line; the details are
// the utility's detail lines of the landmark.
class CommonUiLandmarkTexts : public ILandmarkTexts {
 public:
  void Label(const tq7Api::ILandmark& landmark, tq7Api::TString& primary, tq7Api::TString& secondary) override;
  void Details(const tq7Api::ILandmark& landmark, tq7Api::TString& title,
               std::vector<tq7Api::TString>& lines) override;
  void OneLineAddress(const tq7Api::ILandmark& landmark, tq7Api::TString& out) override;
  // The lines of a landmark shared in a message: name, address,
  // coordinates ("%2.6f %s, %2.6f %s" with the hemisphere words), the last
  // phone and the last web page, each only when not empty.
  void MessageLines(const tq7Api::ILandmark& landmark, std::vector<tq7Api::TString>& lines);
};

class DataSerializer {
 public:
  enum : int32_t { kNoSecondIcon = 2 };

  // The full landmark record; a null text is written as an empty one.
  static void serialize(ByteBuffer& buffer, const tq7Api::ILandmark& landmark, int32_t flags,
                        const tq7Api::IString* textA, const tq7Api::IString* textB, ILandmarkTexts& texts);
  // The compact location record.
  static void serializeLocation(ByteBuffer& buffer, const tq7Api::ILandmark& landmark, ILandmarkTexts& texts);
  // Reads a full landmark record (either form: the second icon id is
  // never read, the two optional texts are skipped, the trailing texts are
  // not read) into the landmark and the two ids. Reading stops at the first
  // field that does not fit; the fields read by then stay set. Counts above
  // what the bytes left can hold are refused. icons (may be null) resolves
  // the icon id. False when the record ended early.
  static bool deserialize(ByteBufferInput& in, tq7Api::ILandmark& landmark, int32_t& idA, int32_t& idB,
                          tq7Api::Icon::Service* icons = nullptr);
};

}  // namespace TQ7
