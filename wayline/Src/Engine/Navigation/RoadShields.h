// Road numbers on their country's shield, shared by the map's road-number
// labels and the signpost pictures: the number as the country writes it,
// the shield picture and the number's colour by country and road class.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace road_shields {

// Rows of the engine's country table.
enum : int32 {
  kARG = 10, kAUS = 13, kAUT = 14, kBHR = 17, kBEL = 21, kBRA = 30, kCAN = 38, kCHL = 43, kCZE = 56,
  kFRA = 73, kDEU = 82, kHKG = 97, kIND = 100, kITA = 106, kKWT = 115, kLUX = 125, kMAC = 126,
  kMEX = 139, kMDA = 141, kMOZ = 147, kNAM = 149, kNLD = 152, kNZL = 155, kNOR = 162, kOMN = 163,
  kQAT = 175, kROU = 177, kZAF = 197, kCHE = 207, kARE = 225, kGBR = 226, kUSA = 227, kURY = 229, kVEN = 233,
};

struct TShieldStyle {
  int32 icon = 10157;
  uint32 color = 0xFF000000u;  // red in the low byte
  uint8 fit = 1;               // 1: the shield covers the text box, 0: the padded box
};

// The number as the country's shields show it (in place); two lines split
// after splitIndex characters.
bool NormalizeRoadNumber(tq7PWString& text, int32 country, int32 roadClass, bool* pTwoLines, int32* pSplitIndex,
                         bool bFromFirstDigit);
// The two lines of a number split after splitIndex characters (the
// character before the split, the hyphen, is on neither line); one line
// when it is not split.
void SplitRoadNumber(const tq7PWString& number, bool twoLines, int32 splitIndex, tq7PWString& first,
                     tq7PWString& second);
// Chooses the shield and pads rect in place by the size units and the
// line height.
TShieldStyle SelectShieldStyle(int32 country, int32 roadClass, rectf& rect, bool bTwoLines, float unitX, float unitY,
                               float lineHeight);

}  // namespace road_shields
