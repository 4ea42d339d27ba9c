/*
 * Converts routing-engine records into the values of a guidance instruction: icon numbers, turn
 * categories, signposts and lane signatures. An instruction type first becomes an icon number, and
 * CTurnDetails::Classify derives category and kind from such a number. The two signpost fillers
 * clear the object, add items one by one and compute the signature last, because it covers items,
 * colours and country together. Texts cross the API interfaces through a temporary string and an
 * explicit length. Signatures and the boolean results of Update and SetGeometry tell a caller that
 * content has changed.
 */
#include "Engine/Navigation/InstructionDetails.h"

#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"

namespace {

bool SameText(const tq7PWString& a, const tq7PWString& b) { return TQ7StrCmp(a.GetString(), b.GetString()) == 0; }

// Instruction types 21..49: the icon numbers of variants 0, 1 and 2 (one
// number where the variant does not count).
struct TTurnIconRow {
  int32 icons[3];
  // When false, the lookup ignores the caller's variant and reads the first number of the row.
  bool variants;
};
const TTurnIconRow kTurnIcons[] = {
    {{6036, 6036, 6036}, false},    {{6034, 6034, 6034}, false},    {{16045, 16045, 16045}, false},
    {{16028, 16030, 16031}, true},  {{16017, 16019, 16020}, true},  {{16021, 16022, 16023}, true},
    {{16024, 16025, 16026}, true},  {{16040, 16041, 16042}, true},  {{16037, 16038, 16039}, true},
    {{16034, 16034, 16034}, false}, {{16032, 16032, 16032}, false}, {{16036, 16036, 16036}, false},
    {{16035, 16035, 16035}, false}, {{16009, 16010, 16011}, true},  {{16043, 16043, 16043}, false},
    {{16004, 16004, 16004}, false}, {{16008, 16008, 16008}, false}, {{16005, 16006, 16007}, true},
    {{16033, 16033, 16033}, false}, {{16013, 16013, 16013}, false}, {{16044, 16044, 16044}, false},
    {{16003, 16003, 16003}, false}, {{16027, 16027, 16027}, false}, {{16016, 16016, 16016}, false},
    {{16012, 16012, 16012}, false}, {{16018, 16018, 16018}, false}, {{16029, 16029, 16029}, false},
    {{16014, 16014, 16014}, false}, {{16015, 16015, 16015}, false},
};
// The row count comes from the table itself, so the accepted types end at 21 + 29 - 1 = 49, and a
// row appended to the table extends the range.
enum { kFirstTurnType = 21, kTurnTypes = sizeof(kTurnIcons) / sizeof(kTurnIcons[0]) };

// Manoeuvre kinds of the icon numbers 16003..16045.
const int8 kManoeuvreKinds[] = {
    35, 27, 29, 30, 31, 28, 23, 24, 25, 26, 33, 41, 42, 37, 4,  39, 5,  6,  7,  8,  9,  10,
    11, 12, 36, 1,  40, 2,  3,  20, 32, 19, 22, 21, 16, 17, 18, 13, 14, 15, 38, 34, 0,
};
enum { kFirstManoeuvreIcon = 16003, kLastManoeuvreIcon = 16045 };
// Entries are one byte each, so sizeof counts them: 16045 - 16003 + 1 = 43. With fewer entries
// Classify would read past the end of the table.
static_assert(sizeof(kManoeuvreKinds) == kLastManoeuvreIcon - kFirstManoeuvreIcon + 1, "one kind per icon");

constexpr uint64 kFnvOffset = 14695981039346656037ull, kFnvPrime = 1099511628211ull;

uint64 Fnv(uint64 h, const uint8 (&bytes)[8]) {
  for (uint8 b : bytes) {
    h ^= b;
    h *= kFnvPrime;
  }
  return h;
}

// Bytes are taken by shifts, lowest first, so the hashes do not depend on the byte order of the
// machine.
void Pack(uint8 (&out)[8], uint32 a, uint32 b) {
  for (int i = 0; i < 4; ++i) {
    out[i] = uint8(a >> (8 * i));
    out[4 + i] = uint8(b >> (8 * i));
  }
}

// The shift makes equal values at different places count differently. The modulus keeps it below
// 64, since shifting by the full width is undefined. The position advances by reference, so
// successive calls continue one sequence.
uint64 Fold(uint64 sig, uint64 value, uint32& position) {
  sig ^= value << (position % 64);
  ++position;
  return sig;
}

}  // namespace

// For example, type 24 with variant 1 selects row 3 and gives 16030; variant 5 falls back to 0 and
// gives 16028.
int32 ManoeuvreIconFromCode(int32 type, int32 variant) {
  if (type < kFirstTurnType || type >= kFirstTurnType + kTurnTypes) return -1;
  const TTurnIconRow& row = kTurnIcons[type - kFirstTurnType];
  if (!row.variants || variant < 0 || variant >= 3) variant = 0;
  return row.icons[variant];
}

namespace {

void TextOut(const tq7PWString& text, tq7Api::IString& out) { out.Assign(text.GetString(), int32(text.GetLength())); }

void TextIn(tq7PWString& text, const tq7Api::ISignpostItem& item, bool phonetic) {
  tq7ApiImpl::TStringImpl s;
  if (phonetic)
    item.GetPhoneticText(s);
  else
    item.GetText(s);
  text.AssignN(s.GetBuffer(), uint32(s.GetLength()));
}

}  // namespace

void TRoadInfo::CopyFrom(const tq7Api::IRoadInfo& other) {
  if (&other == this) return;
  tq7ApiImpl::TStringImpl text;
  other.GetNumberText(text);
  m_wszText.AssignN(text.GetBuffer(), uint32(text.GetLength()));
  m_nType = other.GetType();
}

void TRoadInfo::GetNumberText(tq7Api::IString& out) const { TextOut(m_wszText, out); }

// Level, position and flags are stored in one byte each, so only the low eight bits of the
// interface's values survive: 256 would become 0.
void CSignpostItem::CopyFrom(const tq7Api::ISignpostItem& other) {
  if (&other == this) return;
  kind = other.GetKind();
  TextIn(text, other, false);
  TextIn(phonetic, other, true);
  level = uint8(other.GetLevel());
  position = uint8(other.GetPosition());
  flagA = uint8(other.GetFlagA());
  flagB = uint8(other.GetFlagB());
  valueA = other.GetValueA();
  valueB = other.GetValueB();
  valueC = other.GetValueC();
}

void CSignpostItem::GetText(tq7Api::IString& out) const { TextOut(text, out); }
void CSignpostItem::GetPhoneticText(tq7Api::IString& out) const { TextOut(phonetic, out); }

CSignpostItem::CSignpostItem(const TSignDetailItem& item)
    : flagA(item.bFlag),
      flagB(item.nShieldLevel),
      text(item.wszText),
      phonetic(item.wszPhoneme),
      kind(int32(item.nType)),
      level(item.nRow),
      position(item.nColumn),
      valueA(int32(item.nConnection)),
      valueB(int32(item.nPictogram)),
      valueC(int32(item.nShieldType)) {}

// Numbers are compared before texts, so the string comparisons run only for items that agree in
// everything else.
bool CSignpostItem::IsEqual(const CSignpostItem& o) const {
  return flagA == o.flagA && flagB == o.flagB && kind == o.kind && level == o.level && position == o.position &&
         valueA == o.valueA && valueB == o.valueB && valueC == o.valueC && SameText(text, o.text) &&
         SameText(phonetic, o.phonetic);
}

// Shorter texts leave the rest of the code zero, which also terminates it. A character outside
// ASCII ends the search at once, because narrowing it to char could produce a different,
// valid-looking letter.
int8 SignpostCountryIndex(const tq7PWString& iso3) {
  char code[4] = {0, 0, 0, 0};
  for (uint32 i = 0; i < 3 && i < iso3.GetLength(); ++i) {
    const wchar c = iso3[i];
    if (c == 0 || c > 0x7F) return -1;
    code[i] = char(c);
  }
  const int32 index = CountryIndexFromIso3(code);
  // The index is kept in eight signed bits, so anything above 127 is reported as unknown rather
  // than wrapped.
  return index >= 0 && index <= 127 ? int8(index) : int8(-1);
}

void CSignpostDetails::Clear() {
  m_numbered = false;
  m_items.Clear();
  m_colours[0] = m_colours[1] = m_colours[2] = kNoColour;
  m_country = -1;
  m_signature = 0;
}

void CSignpostDetails::SetFromRecord(const CSignDetailRecord& record, const tq7PWString& country) {
  Clear();
  m_colours[0] = record.nColor1;
  m_colours[1] = record.nColor2;
  m_colours[2] = record.nColor3;
  m_country = SignpostCountryIndex(country);
  // A failed add ends the loop but not the call: items stored so far stay, and the signature
  // covers just those.
  for (uint32 i = 0; i < record.arrItems.size(); ++i)
    if (!AddItem(CSignpostItem(record.arrItems[i]))) break;
  ComputeSignature();
}

void CSignpostDetails::SetFromRoadNumbers(const TRoadInfoList& numbers, const tq7PWString& country) {
  Clear();
  m_colours[2] = 0xFFFFFFFFu;
  m_country = SignpostCountryIndex(country);
  for (uint32 i = 0; i < numbers.GetCount(); ++i) {
    CSignpostItem item;
    item.kind = CSignpostItem::eRouteNumber;
    item.text = numbers.At(int32(i))->m_wszText;
    item.level = 1;
    item.position = uint8(i + 1);
    item.valueA = 1;
    item.valueB = 0;
    item.valueC = numbers.At(int32(i))->m_nType;
    // A default item starts with flagB at 1, so both flags have to be reset explicitly.
    item.flagA = item.flagB = 0;
    if (!AddItem(item)) break;
  }
  ComputeSignature();
}

void CSignpostDetails::CopyFrom(const CSignpostDetails& other) {
  m_items.Clear();
  for (uint32 i = 0; i < other.GetItemCount(); ++i)
    if (!AddItem(*other.GetItem(i))) break;
  for (int i = 0; i < 3; ++i) m_colours[i] = other.m_colours[i];
  m_country = 0;
}

// Order matters, as items are compared index by index; the count test first keeps both lists
// within range.
bool CSignpostDetails::ItemsEqual(const CSignpostDetails& other) const {
  if (GetItemCount() != other.GetItemCount()) return false;
  for (uint32 i = 0; i < GetItemCount(); ++i)
    if (!GetItem(i)->IsEqual(*other.GetItem(i))) return false;
  return true;
}

// The mark is set before the checks, so a signpost that does not qualify is not examined again
// until Clear. With two direction texts on level 2 and a route number between them, the three
// items get positions 1, 2, 3 and level 1.
void CSignpostDetails::NumberItems() {
  if (m_numbered) return;
  m_numbered = true;
  uint32 texts = 0;
  int32 level = -1;
  for (uint32 i = 0; i < GetItemCount(); ++i) {
    const CSignpostItem& item = *GetItem(i);
    if (!item.IsDirectionText()) continue;
    // Only direction texts take part in the level test; a route number or exit sign on another
    // level does not prevent the numbering.
    if (texts > 0 && item.level != level) return;
    level = item.level;
    ++texts;
  }
  if (texts < 2) return;
  for (uint32 i = 0; i < GetItemCount(); ++i) {
    m_items.At(int32(i))->position = uint8(i + 1);
    m_items.At(int32(i))->level = 1;
  }
}

void CSignpostDetails::ComputeSignature() {
  uint32 low = 0, high = 0;
  for (uint32 i = 0; i < GetItemCount(); ++i) {
    const CSignpostItem& item = *GetItem(i);
    low = item.text.Hash() ^ item.phonetic.Hash() ^ 1u ^ low;
    // The four small fields take one byte each: flagA 0, flagB 1, level 1 and position 2 give
    // 0x02010100.
    high ^= uint32(item.flagA) | uint32(item.flagB) << 8 | uint32(item.level) << 16 | uint32(item.position) << 24;
    high ^= uint32(item.kind) ^ uint32(item.valueA) << 4 ^ uint32(item.valueB) << 12 ^ uint32(item.valueC) << 20;
  }
  high ^= m_colours[0] ^ m_colours[1] ^ m_colours[2];
  // The cast to uint8 stops sign extension: an unknown country, -1, sets the lowest eight bits of
  // this half and leaves the others alone.
  high |= uint32(uint8(m_country));
  m_signature = uint64(high) << 32 | low;
}

// A kind has meaning only with its category: 0 stands for icon 6036 in category 2 but for 16045 in
// category 1. Icon 16030 gives category 1 and kind 2; numbers outside both groups, such as the -1
// of ManoeuvreIconFromCode, give 0 and -1.
void CTurnDetails::Classify(int32 icon, int32& category, int32& kind) {
  category = 0;
  kind = -1;
  if (icon == 6036 || icon == kWaypointTurnIcon || icon == 6034) {
    category = 2;
    kind = icon == 6036 ? 0 : icon == kWaypointTurnIcon ? 1 : 2;
  } else if (icon >= kFirstManoeuvreIcon && icon <= kLastManoeuvreIcon) {
    category = 1;
    kind = kManoeuvreKinds[icon - kFirstManoeuvreIcon];
  }
}

void CTurnDetails::Clear() {
  m_value = -1;
  m_category = 0;
  m_kind = -1;
  m_geometry.Clear();
  m_icon.SetGeometry(&m_geometry);
}

// The comparison uses the derived pair, not the icon number, so switching between two icons
// without a category is no change. The old values must be compared before they are overwritten.
bool CTurnDetails::Update(int32 icon, int32 value) {
  int32 category, kind;
  Classify(icon, category, kind);
  const bool changed = category != m_category || kind != m_kind || value != m_value;
  m_category = category;
  m_kind = kind;
  m_value = value;
  return changed;
}

// The icon is bound to this object's own copy, so the caller's geometry need not outlive the call.
bool CTurnDetails::SetGeometry(const CAbstractGeometry& geometry) {
  if (m_geometry.IsEqual(geometry)) return false;
  m_geometry.CopyFrom(geometry);
  m_icon.SetGeometry(&m_geometry);
  return true;
}

// With two lanes, their hashes are shifted by 0 and 1, then traffic side, distance, link index and
// the all-followed flag by 2 to 5.
uint64 LaneRecordSignature(const CLaneDetailsRecord& lanes) {
  uint64 sig = 0;
  uint32 position = 0;
  uint8 bytes[8];
  for (uint32 i = 0; i < lanes.m_arrItems.size(); ++i) {
    const CLaneItemRecord& lane = lanes.m_arrItems[i];
    uint64 h = kFnvOffset;
    Pack(bytes, uint32(lane.m_nKind), uint32(lane.m_bFollowed) | uint32(lane.m_arrDirections.size()) << 8);
    h = Fnv(h, bytes);
    Pack(bytes, uint32(lane.m_arrArrowSets[0]) | uint32(lane.m_arrArrowSets[1]) << 16, lane.m_arrArrowSets[2]);
    h = Fnv(h, bytes);
    for (uint32 k = 0; k < lane.m_arrDirections.size(); ++k) {
      const CLaneDirectionRecord& d = lane.m_arrDirections[k];
      Pack(bytes, uint32(d.m_eType), uint32(d.m_bFollowed) | uint32(d.m_bFigure) << 1);
      h = Fnv(h, bytes);
    }
    for (uint32 k = 0; k < lane.m_arrAttributes.size(); ++k) {
      // The index is hashed along with the attribute, tying each value to its place in the list.
      Pack(bytes, uint32(lane.m_arrAttributes[k]), k);
      h = Fnv(h, bytes);
    }
    sig = Fold(sig, h, position);
  }
  sig = Fold(sig, uint32(lanes.m_nTrafficSide), position);
  sig = Fold(sig, uint32(lanes.m_nDistance), position);
  sig = Fold(sig, uint32(lanes.m_nPathLinkIndex), position);
  return Fold(sig, lanes.m_bAllFollowed ? 1 : 0, position);
}

// "Bonn (Nord) Mitte" has its parentheses at 5 and 10: four characters are kept, then the text
// from 11 on, giving "Bonn Mitte". The result is built in a second string because the source is
// still being read.
bool StripFirstParenthesised(tq7PWString& text) {
  const int32 open = text.Find(u'(');
  if (open < 0) return false;
  const int32 close = text.Find(u')', uint32(open));
  if (close < 0) return false;
  tq7PWString result;
  // The character just before "(" (the blank) goes with it; a "(" at the
  // start has none.
  if (open > 0) result.AssignN(text.GetString(), uint32(open - 1));
  result.Append(text.GetString() + close + 1);
  text = result;
  return true;
}
