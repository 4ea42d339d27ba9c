/*
 * Turns a landmark's address fields into display lines by walking a country's template. The
 * constructor settles the template, from the country code or the position; Format marks the wanted
 * fields, cuts the template at "!" and has FormatSegment build one line from each piece. GetLine
 * then reads the lines of the last Format call. The country lookup shares a one-entry cache,
 * guarded by a mutex, between all formatters.
 */
#include "Engine/ApiImpl/AddressFormatter.h"

#include <cmath>
#include <mutex>
#include <string>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

namespace {

std::mutex g_CacheLock;
// Standard storage: the cache outlives the platform (it goes at program exit).
std::basic_string<wchar> g_CachedCode;
int32 g_CachedRow = -1;

// Halves go away from zero (2.5 gives 3, -2.5 gives -3) and results beyond int32 stop at its
// limits.
int32 RoundAwayFromZero(double v) {
  const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(r);
}

// The country containing a point of the engine's world map; -1 without
// an engine, outside the world or outside every country.
int32 CountryAt(double latitude, double longitude) {
  if (!CStaticData::Exists()) return -1;
  CEngine* engine = CStaticData::GetEngine();
  CSceneMgr* scene = engine ? engine->GetSceneMgr() : nullptr;
  if (!scene) return -1;
  // Written as a negated range test so that NaN fails it too and never reaches the rounding.
  if (!(longitude >= -180.0 && longitude <= 180.0 && latitude >= -90.0 && latitude <= 90.0)) return -1;
  // Longitude comes first, in 1/100000 degree: 19.05 becomes 1905000.
  const vec2i p(RoundAwayFromZero(longitude * 100000.0), RoundAwayFromZero(latitude * 100000.0));
  return scene->GetWorldMap().data.GetCountryAt(p, 0);
}

struct TTag {
  const wchar* name;
  int32 field;
};
const TTag kTags[] = {{u"street", 5},     {u"number", 6}, {u"zip code", 7},  {u"City", 9},
                      {u"SETTLEMENT", 8}, {u"COUNTY", 10}, {u"COUNTRY", 13}};
const int32 kStateField = 11;

}  // namespace

int32 TAddressFormatter::CountryRowOfCode(const wchar* code) {
  if (!code || !*code) return -1;
  std::lock_guard<std::mutex> lock(g_CacheLock);
  // The row test keeps an empty cache from matching.
  if (g_CachedRow >= 0 && TQ7StrICmp(code, g_CachedCode.c_str()) == 0) return g_CachedRow;
  for (int32 row = 0; row < kCountryRows; ++row) {
    tq7PWString iso;
    iso.AssignUTF8(CountryRow(row)->iso3);
    if (TQ7StrICmp(code, iso.GetString()) == 0) {
      g_CachedCode.assign(code);
      g_CachedRow = row;
      return row;
    }
  }
  return -1;
}

void TAddressFormatter::ResetCountryCache() {
  std::lock_guard<std::mutex> lock(g_CacheLock);
  g_CachedCode.clear();
  g_CachedRow = -1;
}

TAddressFormatter::TAddressFormatter(const tq7Api::ILandmark& landmark) : m_pAddress(&landmark.GetAddressInfo()) {
  for (bool& b : m_Selected) b = false;
  const tq7Api::IString& code = m_pAddress->GetField(14);
  int32 row;
  // The position counts only when field 14 is empty; a code that no row has goes straight to the
  // default row.
  if (code.GetLength() > 0) {
    row = CountryRowOfCode(code.GetBuffer());
  } else {
    const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
    row = CountryAt(c.GetLatitude(), c.GetLongitude());
  }
  if (row < 0 || row >= kCountryRows) row = kDefaultCountryRow;
  m_Template.AssignUTF8(CountryRow(row)->addressFormat);
}

// The order of these lists has no effect: Format turns them into flags, and the template decides
// the order shown.
void TAddressFormatter::SelectFields(int32 mode, TFieldList& out) {
  out.clear();
  if (mode == 1) {
    out = {6, 5, 9};
  } else if (mode == 0) {
    out = {6, 5, 9, 8, 15, 10, 13};
  } else {
    out = {6, 5, 9, 8, 15, 10};
  }
}

const tq7PWString& TAddressFormatter::GetLine(int32 index) const {
  return index >= 0 && index < int32(m_Lines.size()) ? m_Lines[size_t(index)] : m_Empty;
}

void TAddressFormatter::Format(const TFieldList& fields) {
  for (bool& b : m_Selected) b = false;
  for (int32 f : fields)
    if (f >= 0 && f < int32(tq7Api::IAddressInfo::kFieldCount)) m_Selected[f] = true;
  m_Lines.clear();
  const wchar* text = m_Template.GetString();
  const uint32 length = text ? TQ7StrLen(text) : 0;
  // "A!!B" gives three lines, the middle one empty, while a "!" at the very end adds none. An
  // empty template gives no lines.
  for (m_Position = 0; m_Position < length;) {
    uint32 end = m_Position;
    while (end < length && text[end] != u'!') ++end;
    FormatSegment(text + m_Position, text + end);
    m_Position = end + 1;
  }
}

// Separators are written ahead and taken back when no value follows; pending is the length of the
// one still open. With "<number>?<street>,<City>", number 12, no street and city Paris, the line
// grows as "12", "12 ", back to "12", "12, " and "12, Paris". A separator before the first value
// is not written.
void TAddressFormatter::FormatSegment(const wchar* p, const wchar* end) {
  std::u16string out;
  size_t pending = 0;
  bool added = false;
  bool tilde = false;
  while (p < end) {
    const wchar c = *p;
    if (c == u'?' || c == u',' || c == u'~') {
      if (pending) out.resize(out.size() - pending);
      if (!out.empty()) {
        out += c == u'?' ? u" " : u", ";
        pending = c == u'?' ? 1 : 2;
      } else {
        pending = 0;
      }
      // Remembers whether the tag before "~" showed a value. In "<City>~<COUNTY>|<COUNTRY>" a
      // shown city thus skips the country even when the county is empty.
      tilde = c == u'~' ? added : false;
      ++p;
      continue;
    }
    if (c == u'|') {
      ++p;
      // The skipped tag leaves added as it was, so in a chain of "|" alternatives only the first
      // one with a value shows.
      if (added || tilde) {
        const wchar* close = p;
        while (close < end && *close != u'>') ++close;
        if (close == end) {
          TQ7_ASSERT_TEXT(false, "nAdvance != -1");
          break;
        }
        p = close + 1;
      } else {
        added = false;
      }
      continue;
    }
    // A tag: from this character to the next ">".
    const wchar* close = p;
    while (close < end && *close != u'>') ++close;
    if (close == end) {
      TQ7_ASSERT_TEXT(false, "nAdvance != -1");
      break;
    }
    // The first character is dropped as the "<" without a check, so a template cannot carry plain
    // text.
    std::u16string name(p + 1, close);
    int32 field = kStateField;
    for (const TTag& tag : kTags) {
      // Only the tag's own length is compared, so a shortened tag takes the first entry it fits:
      // "<co>" reads COUNTY, not COUNTRY. A tag that fits none reads kStateField.
      if (TQ7StrNICmp(name.c_str(), tag.name, uint32(name.size())) == 0) {
        field = tag.field;
        break;
      }
    }
    const tq7Api::IString& value = m_pAddress->GetField(uint32(field));
    added = false;
    // A field that is empty or not selected leaves pending alone, so the separator before it is
    // still taken back.
    if (m_Selected[field] && value.GetLength() > 0) {
      out.append(value.GetBuffer(), size_t(value.GetLength()));
      added = true;
      pending = 0;
    }
    p = close + 1;
  }
  if (pending) out.resize(out.size() - pending);
  tq7PWString line;
  line.Assign(out.c_str());
  m_Lines.push_back(line);
}

}  // namespace tq7ApiImpl
