// Road numbers on their country's shield: which classes are reduced to
// their digits, where two-line numbers split, and the shield and number
// colour of each country and class.
#include "Engine/Navigation/RoadShields.h"

#include <initializer_list>

namespace road_shields {

namespace {

// Classes (bit c) whose numbers are reduced to their digits.
uint32 ReducedClasses(int32 country) {
  // A country that returns this mask has its number reduced for any class from 0 to 31.
  const uint32 all = 0xFFFFFFFFu;
  // Builds a mask with one bit per listed class, so bits({3, 4}) gives 0x18. A listed class must
  // lie between 0 and 31.
  auto bits = [](std::initializer_list<int32> l) {
    uint32 b = 0;
    for (int32 c : l) b |= 1u << c;
    return b;
  };
  switch (country) {
    case kBEL: case kAUT: return bits({4});
    case kCHE: case kCZE: case kNOR: case kBRA: return bits({2});
    case kMEX: case kCHL: case kCAN: case kVEN: case kUSA: case kNZL: case kURY: return all;
    case kLUX: return bits({3, 4});
    case kMAC: case kHKG: case kBHR: return bits({1});
    case kKWT: case kOMN: return bits({1, 2});
    case kDEU: return bits({2, 3, 5});
    case kARG: return bits({2, 3});
    // Classes 1 and 5 keep their full number here; the mask is 0xFFFFFFDD.
    case kAUS: return all & ~bits({1, 5});
    case kARE: case kQAT: return bits({1, 2, 3});
    case kZAF: return bits({1, 2, 4});
    case kROU: return bits({3, 4, 5});
    case kMOZ: return bits({3});
    case kNAM: return bits({5});
    default: return 0;
  }
}

bool IsDigit(wchar c) { return c >= u'0' && c <= u'9'; }

const uint32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Packs red into the low byte, so Rgb(255, 212, 28) becomes 0xFF1CD4FF.
constexpr uint32 Rgb(uint32 r, uint32 g, uint32 b) { return 0xFF000000u | b << 16 | g << 8 | r; }

}  // namespace

// Rewrites text in place and returns true on every path, also when nothing changed. The two
// outputs may be null and are reset first, so a caller sees one line and split 0 unless a hyphen
// is found. kIND, and kBRA for class 1, look for the first hyphen, leave the text whole and skip
// the reduction to digits.
bool NormalizeRoadNumber(tq7PWString& text, int32 country, int32 roadClass, bool* pTwoLines, int32* pSplitIndex,
                         bool bFromFirstDigit) {
  if (pTwoLines) *pTwoLines = false;
  if (pSplitIndex) *pSplitIndex = 0;
  if (country == kIND || (country == kBRA && roadClass == 1)) {
    const int32 dash = text.Find(u'-');
    if (dash >= 0) {
      if (pTwoLines) *pTwoLines = true;
      // The split counts the hyphen: in "BR-101" the hyphen is at 2, the split is 3, and
      // SplitRoadNumber gives "BR" and "101".
      if (pSplitIndex) *pSplitIndex = dash + 1;
    }
    return true;
  }
  // The range test comes first because shifting a 32-bit value by a negative count, or by 32 or
  // more, is undefined.
  if (roadClass < 0 || roadClass > 31 || !(ReducedClasses(country) >> roadClass & 1u)) return true;
  // s points into text's own buffer, so text must stay unchanged until the shortened copy has been
  // built.
  const wchar* s = text.GetString();
  const uint32 n = text.GetLength();
  uint32 first = 0;
  while (first < n && !IsDigit(s[first])) ++first;
  if (first == n) return true;  // no digit: kept as it is
  uint32 end = first;
  // With the flag "A12b" becomes "12b", without it "12". kROU keeps the tail either way.
  if (bFromFirstDigit || country == kROU)
    end = n;
  else
    while (end < n && IsDigit(s[end])) ++end;
  // characters before the first digit become spaces, then leading spaces go
  text = tq7PWString(s + first, end - first);
  return true;
}

// Starts from the default style and overrides it where the country and class have a case;
// otherwise the default and the rectangle stay as they came. Padding also clears fit, which tells
// the caller to use the padded rectangle instead of its own box.
TShieldStyle SelectShieldStyle(int32 country, int32 roadClass, rectf& rc, bool bTwoLines, float unitX, float unitY,
                               float lineHeight) {
  const float u = unitX, v = unitY, line = lineHeight;
  TShieldStyle st;
  // pads: left/right by pu x u, top by pt x v, bottom by pb x v
  auto pad = [&](float pu, float pt, float pb) {
    rc = rectf(rc.left - pu * u, rc.top - pt * v, rc.right + pu * u, rc.bottom + pb * v);
    st.fit = 0;
  };
  auto set = [&](int32 icon, uint32 color) {
    st.icon = icon;
    st.color = color;
  };
  switch (country) {
    case kDEU:
      if (roadClass == 1) set(10068, kWhite);
      else if (roadClass == 2) set(10066, kWhite), pad(0, 2, 2);
      else if (roadClass == 3) set(10067, kBlack);
      else if (roadClass == 4 || roadClass == 5) set(10069, kBlack);
      break;
    case kFRA:
      if (roadClass == 1) set(10091, kWhite);
      else if (roadClass == 2 || roadClass == 3) set(10089, kWhite);
      else if (roadClass == 4) set(10090, kBlack);
      break;
    case kGBR:
      if (roadClass == 1) set(10097, kWhite);
      else if (roadClass == 2) set(10094, kWhite);
      else if (roadClass == 3) set(10095, Rgb(255, 212, 28));
      else if (roadClass == 4) set(10096, kBlack);
      break;
    case kUSA:
      if (roadClass == 1) set(10267, kWhite), pad(2, 2, 2);
      else if (roadClass == 2) set(10268, kBlack), pad(2, 2, 2);
      else if (roadClass == 3) set(10269, kWhite);
      else if (roadClass == 4) set(10270, kBlack);
      else if (roadClass == 5) set(10271, kBlack), pad(2, 2, 2);
      else if (roadClass == 6) set(10272, kBlack);
      break;
    case kITA:
      if (roadClass == 1) set(10126, kWhite);
      else if (roadClass == 2) set(10124, kWhite), pad(1, 2, 2);
      else if (roadClass == 3) set(10125, kWhite);
      else if (roadClass == 4) set(10127, kBlack);
      else if (roadClass == 5) set(10128, kWhite);
      break;
    case kNLD:
      if (roadClass == 1) set(10190, kWhite);
      else if (roadClass == 2) set(10188, kWhite);
      else if (roadClass == 3) set(10189, kBlack);
      else if (roadClass == 4) set(10192, kBlack);
      else if (roadClass == 6) set(10191, kBlack), pad(1, 1, 1);
      break;
    case kAUS:
      if (roadClass == 3) set(10015, Rgb(22, 75, 151)), pad(0, 3, 3);
      else if (roadClass == 6) set(10018, kWhite), pad(0, 3, 3);
      else if (roadClass >= 1 && roadClass <= 5) {
        // Classes 3 and 6 are handled before this table, and the range test keeps out 0, so the
        // zero entries are not read.
        static const int32 icons[] = {0, 10013, 10014, 0, 10016, 10017};
        static const uint32 colors[] = {0, kBlack, kBlack, 0, kWhite, Rgb(253, 227, 82)};
        set(icons[roadClass], colors[roadClass]);
        pad(0, 1, 5);
        // Set after pad, which cleared it: the shield covers the unpadded box although rc has
        // grown.
        if (roadClass == 5) st.fit = 1;
      }
      break;
    case kMDA:
      if (roadClass == 1) set(10158, kWhite);
      else if (roadClass == 2) set(10156, kWhite);
      else if (roadClass == 3) set(10157, kBlack);
      else set(10157, kWhite);
      break;
    case kIND:
      st.color = kBlack;
      if (roadClass >= 1 && roadClass <= 4) {
        st.icon = 10114 + roadClass;
        pad(2, 2, 2);
        if (bTwoLines) {
          // Two lines move the box down by about half a line without changing its height.
          const float d = roadClass == 4 ? line / 2 - 1 : line / 2;
          rc = rectf(rc.left, rc.top + d, rc.right, rc.bottom + d);
        }
      } else if (roadClass == 5) {
        st.icon = 10119;
      }
      break;
    case kBRA:
      st.color = kBlack;
      if (roadClass == 1) {
        st.icon = 10034;
        if (bTwoLines) {
          // The top drops by half a line and the bottom by one and a half, so the box gains one
          // line of height.
          rc = rectf(rc.left - 2 * u, rc.top + line / 2, rc.right + 2 * u, rc.bottom + 1.5f * line);
          st.fit = 0;
        } else {
          pad(2, 1, 3);
        }
      } else if (roadClass == 2) {
        st.icon = 10035;
        pad(2, 4, 0);
      }
      break;
    default:
      break;
  }
  if (st.icon == 10157 && country != kMDA) st.color = kBlack;
  return st;
}

void SplitRoadNumber(const tq7PWString& number, bool twoLines, int32 split, tq7PWString& first, tq7PWString& second) {
  first = number;
  second = tq7PWString();
  if (!twoLines) return;
  // Leaves out the hyphen that split counts. A split of 0 asks for no characters here and puts the
  // whole number on the second line.
  first = tq7PWString(number.GetString(), uint32(split > 0 ? split - 1 : 0));
  second = tq7PWString(number.GetString() + split);
}

}  // namespace road_shields
