/*
 * Builds the texts shown for roads, distances, durations and coordinates, and finds the point at a
 * given percentage of a link's length. Interface strings all come through UIText, which gives
 * empty text when one is missing, so the formatters can pass its result straight to "%s".
 * FormatDistance chooses unit and rounding and hands the number to FormatIntWithUnit or
 * FormatFloatWithUnit, which group the digits first when they are given separators. Nothing is
 * kept between calls: results go into the caller's string or the return value.
 */
#include "SearchSys/inc/Common/HelperFunctions.h"

#include <cmath>

#include "Engine/QTMap/IReader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/WGS84Utils.h"

namespace {

// Half away from zero.
double Round(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }
int32 RoundInt(double v) { return int32(Round(v)); }

// Zero is left out because it has another role: in a stored name a leading 1 to 9 marks a road
// number and gives its type, while a leading 0 is just dropped.
bool IsNumberDigit(wchar c) { return c >= u'1' && c <= u'9'; }

// Never returns null, whichever of the reader, the string table or the string itself is absent.
const wchar* UIText(IRoadNetworkReader* reader, int32 id) {
  IUIString* strings = reader ? reader->GetUIString() : nullptr;
  const wchar* text = strings ? strings->GetStringUI(id) : nullptr;
  return text ? text : u"";
}

bool HasText(const wchar* s) { return s && s[0]; }

// The label format of a road number with the number substituted for its
// first "%s" (nothing else of the format is read as a conversion).
void ApplyLabel(tq7PWString& out, const wchar* format, const tq7PWString& number) {
  out.Empty();
  tq7PWString f(format);
  // Without a placeholder the format itself becomes the label and the number does not appear in
  // it.
  const int32 at = f.FindString(u"%s");
  if (at < 0) {
    out = f;
    return;
  }
  out = f;
  out.Delete(uint32(at), 2);
  out.Insert(uint32(at), number.GetString());
}

// Inserts sep before every third digit counted leftwards from end (never
// before the first character or right after a sign).
void Group(tq7PWString& text, uint32 end, const wchar* sep) {
  uint32 first = (text.GetLength() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
  uint32 digits = 0;
  // Runs from right to left so that an insertion moves only digits already counted. With end 7,
  // "1234567" gets a separator at index 4 and then at index 1, giving "1,234,567"; "123" stays as
  // it is because the third digit is the first character.
  for (uint32 i = end; i > first; --i) {
    if (++digits % 3 == 0 && i - 1 > first) text.Insert(i - 1, sep);
  }
}

void LogDivideByZero() {
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E")
      .Write("_GetPointFromPercent(): Divide by 0!");
}

}  // namespace

// Rewrites a stored name, a comma-separated list of parts, in place and returns the index at which
// the first plain name starts, or -1 when there is none. In plain mode "4123,0Main" becomes "123,
// Main" with result 5, and parts receives the text "123" with order 4. If the link record can't be
// read the result is -1 and name keeps its stored form, though parts may already hold entries.
int32 CHelperFunctions::_ProcessLinkName(tq7PWString& name, IRoadNetworkReader* reader, uint8 category, int64 linkId,
                                         uint16 flags, const wchar* country, CRoadInfoRecord::list* parts) {
  if (parts) parts->clear();
  if (name.IsEmpty()) return -1;
  enum { kReaderless, kPlain, kNumberLabel } mode = kReaderless;
  if (reader) {
    bool label;
    if (HasText(country)) {
      // A given country decides alone, and only an exact match counts: found at index 0 and three
      // characters long. The map id is asked only when no country is passed.
      label = tq7PWString(country).FindString(u"TWN") == 0 && tq7PWString(country).GetLength() == 3;
    } else {
      IReader* r = reader->GetReader();
      label = r && r->GetMapId() == kNumberLabelMapId;
    }
    mode = label ? kNumberLabel : kPlain;
  }
  const uint32 length = name.GetLength();
  const wchar* s = name.GetString();
  // Does the name end with a plain name (number-label mode)?
  const int32 lastComma = name.ReverseFind(u',');
  const uint32 lastStart = lastComma < 0 ? 0 : uint32(lastComma) + 1;
  // In number-label mode a plain last part suppresses the numbers altogether. A part starting with
  // '#' doesn't count as plain here, as it is never shown.
  const bool endsPlain = lastStart < length && !IsNumberDigit(s[lastStart]) && s[lastStart] != u'#';
  tq7PWString out;
  int32 result = -1;
  int32 separators = 0;
  bool labelled = false;
  uint32 pos = 0;
  while (pos < length) {
    bool number = false;
    uint32 type = 0;
    if (IsNumberDigit(s[pos])) {
      number = true;
      type = uint32(s[pos] - u'0');
      ++pos;
    }
    // One zero is dropped after a type digit too, so "4012" is type 4 with the text "12".
    if (pos < length && s[pos] == u'0') ++pos;
    uint32 end = pos;
    while (end < length && s[end] != u',') ++end;
    tq7PWString part(s + pos, end - pos);
    const bool hidden = pos < length && s[pos] == u'#';
    // Collected before the hidden test, so a number marked with '#' is still reported to the
    // caller, with the '#' in its text.
    if (number && parts) {
      CRoadInfoRecord r;
      r.m_wszText = part;
      r.m_nOrder = int32(type);
      parts->push_back(r);
    }
    pos = end < length ? end + 1 : length;
    if (hidden) continue;
    if (mode == kNumberLabel && number) {
      // Only the first visible number gets a label; later ones are left out of the text.
      if (labelled || endsPlain) continue;
      labelled = true;
      TLinkRoutingData record;
      if (!reader->ReadLinkRouteData(&record, linkId, nullptr)) {
        tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E")
            .Write("CHelperFunctions::_ProcessLinkName() failed reading record(%i) from tile (%i)", int32(linkId),
                   int32(uint64(linkId) >> 32));
        return -1;
      }
      tq7PWString label;
      // The order matters: flag 0x40 wins over the category, and 0x4000 is tested before the
      // general case of category 1. In category 2, type 4 gets a label, type 5 shows the bare
      // number, and whatever is left gets a fixed text without the number.
      if (flags & 0x40)
        ApplyLabel(label, UIText(reader, 878), part);
      else if (category == 1 && (flags & 0x4000))
        ApplyLabel(label, UIText(reader, 877), part);
      else if (category == 0)
        ApplyLabel(label, UIText(reader, 876), part);
      else if (category == 1)
        ApplyLabel(label, UIText(reader, 879), part);
      else if (category == 2 && type == 4)
        ApplyLabel(label, UIText(reader, 880), part);
      else if (category == 2 && type == 5)
        label = part;
      else
        label = tq7PWString(UIText(reader, 71));
      part = label;
    }
    if (!out.IsEmpty()) {
      // Each ", " is one character longer than the stored comma. Without a reader the space is
      // added only while the stored length plus the spaces so far leaves room below
      // kMaxNameLength.
      const bool full = mode != kReaderless || separators < int32(kMaxNameLength - 1) - int32(length);
      out.Append(full ? u", " : u",");
      ++separators;
    }
    // Taken after the separator and before the part is appended, so the index is that of the
    // name's first character.
    if (!number && result < 0) result = int32(out.GetLength());
    out.Append(part.GetString());
  }
  if (out.GetLength() > kMaxNameLength) out.SetLength(kMaxNameLength);
  name = out;
  return result;
}

// Measures the shape in metres, walks to the wanted share of its length and interpolates in map
// units. segment receives the index of the segment used, so points[segment + 1] also exists
// whenever the shape has two or more points. Without geo nothing can be measured and the first
// point is returned.
vec2i CHelperFunctions::_GetPointFromPercent(CWGS84Utils* geo, const vec2i* points, int32 count, int32 percent,
                                             bool shiftAside, bool side, int32* segment, bool keepMargin) {
  int32 dummy = 0;
  int32& seg = segment ? *segment : dummy;
  seg = 0;
  if (!points || count < 1) return vec2i();
  if (count == 1 || !geo) return points[0];
  const double margin = keepMargin ? 20.0 : 0.0;
  if (!shiftAside && percent >= 100) {
    seg = count - 2;
    return points[count - 1];
  }
  if (!shiftAside && percent <= 0) return points[0];
  auto length = [&](int32 i) {
    vec2i a = geo->MapUnitsToMetres(points[i]), b = geo->MapUnitsToMetres(points[i + 1]);
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  double total = 0;
  for (int32 i = 0; i + 1 < count; ++i) total += length(i);
  // Whole metres: a shape shorter than half a metre counts as having no length, which keeps the
  // divisions by T below defined.
  const double T = Round(total);
  if (T == 0) {
    // A shape of no length: its first point.
    LogDivideByZero();
    return points[0];
  }
  // Margin as a percentage, by which the range is narrowed at both ends. For 200 m and a margin of
  // 20, m is 5, so 0, 50 and 100 percent become 5, 50 and 95.
  const double m = Round(margin / T * 0.5 * 100);
  const double p = Round(m + percent / 100.0 * (100 - 2 * m));
  vec2i point;
  if (p > 99) {
    seg = count - 2;
    point = points[count - 1];
  } else {
    const double target = T * p / 100;
    double walked = 0;
    int32 i = 0;
    for (; i + 1 < count; ++i) {
      // Strictly greater, so a target exactly on a vertex belongs to the segment that starts
      // there.
      if (walked + length(i) > target) break;
      walked += length(i);
    }
    if (i + 1 >= count) {
      // Rounding took the target to the whole length: the last point.
      seg = count - 2;
      point = points[count - 1];
    } else {
      double rem = target - walked;
      const double sl = length(i);
      // Keeps the point a margin away from both ends of its segment, or puts it in the middle when
      // the segment is too short for two margins. With a margin of 20, 5 m into a 100 m segment
      // moves to 20 and 90 m moves to 80, while a 30 m segment always gives 15.
      if (rem < margin) rem = sl < 2 * margin ? sl / 2 : margin;
      if (sl - rem < margin) rem = sl < 2 * margin ? sl / 2 : sl - margin;
      seg = i;
      if (sl == 0) {
        LogDivideByZero();
        point = points[i];
      } else {
        const double f = rem / sl;
        point = vec2i(points[i].x + RoundInt(f * (double(points[i + 1].x) - points[i].x)),
                      points[i].y + RoundInt(f * (double(points[i + 1].y) - points[i].y)));
      }
    }
  }
  if (shiftAside && margin > 0) {
    vec2i a = geo->MapUnitsToMetres(points[seg]), b = geo->MapUnitsToMetres(points[seg + 1]);
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l = std::sqrt(dx * dx + dy * dy);
    // Coinciding end points have no direction to turn, so the point then stays on the line.
    if (l > 0) {
      const double d = side ? margin : -margin;
      // The segment's direction turned by a quarter, scaled to the margin in metres and converted
      // back to map units; side picks the sign.
      const vec2i offset = geo->MetresToMapUnits(vec2i(RoundInt(-dy / l * d), RoundInt(dx / l * d)));
      point = vec2i(point.x + offset.x, point.y + offset.y);
    }
  }
  return point;
}

// Drops the leading number parts, then the zero in front of the plain name: "4123,5A1,0Main"
// becomes "Main". Numbers after a plain name stay, and a name made only of numbers ends up empty.
void CHelperFunctions::RemoveRoadNumbers(tq7PWString& name) {
  while (name.GetLength() && IsNumberDigit(name[0])) {
    const int32 comma = name.Find(u',');
    name.Delete(0, comma < 0 ? name.GetLength() : uint32(comma) + 1);
  }
  if (name.GetLength() && name[0] == u'0') name.Delete(0, 1);
}

void CHelperFunctions::FormatGroupedInt(tq7PWString& out, const TLanguageCode& language, int32 value,
                                        const wchar* sep) {
  out.FormatForLanguage(language, u"%d", value);
  if (HasText(sep)) Group(out, out.GetLength(), sep);
}

void CHelperFunctions::FormatGroupedFloat(tq7PWString& out, double value, const wchar* numberFormat,
                                          const TLanguageCode& language, const wchar* dec, const wchar* group) {
  out.FormatForLanguage(language, numberFormat, value);
  // The decimal sign is settled before grouping; done afterwards, the replacement would also
  // change the group separators.
  if (dec && dec[0] == u'.' && !dec[1]) out.ReplaceChars(u",", u'.');
  if (dec && dec[0] == u',' && !dec[1]) out.ReplaceChars(u".", u',');
  if (HasText(group)) {
    // Only digits in front of the decimal sign are grouped. With dec "," and group ".", 1234.5
    // printed to one decimal becomes "1234,5", the sign is found at 4 and the result is "1.234,5".
    const int32 at = HasText(dec) ? out.FindStringNoCase(dec) : -1;
    Group(out, at < 0 ? out.GetLength() : uint32(at), group);
  }
}

void CHelperFunctions::FormatIntWithUnit(tq7PWString& out, int32 value, IRoadNetworkReader* reader, int32 unitId,
                                         const TLanguageCode& language, const wchar* sep) {
  const bool unit = reader && reader->GetUIString();
  if (HasText(sep)) {
    tq7PWString digits;
    FormatGroupedInt(digits, language, value, sep);
    if (unit)
      out.FormatForLanguage(language, u"%s %s", digits.GetString(), UIText(reader, unitId));
    else
      out.FormatForLanguage(language, u"%s", digits.GetString());
  } else if (unit) {
    out.FormatForLanguage(language, u"%d %s", value, UIText(reader, unitId));
  } else {
    out.FormatForLanguage(language, u"%d", value);
  }
}

// numberFormat must take just the value, numberUnitFormat the value and then a string. Grouping
// needs both separators; with one missing the formats are used directly. Mind the argument order:
// group precedes dec here, but follows it in FormatGroupedFloat.
void CHelperFunctions::FormatFloatWithUnit(tq7PWString& out, double value, const wchar* numberFormat,
                                           const wchar* numberUnitFormat, IRoadNetworkReader* reader, int32 unitId,
                                           const TLanguageCode& language, const wchar* group, const wchar* dec) {
  const bool unit = reader && reader->GetUIString();
  if (HasText(group) && HasText(dec)) {
    tq7PWString number;
    FormatGroupedFloat(number, value, numberFormat, language, dec, group);
    if (unit)
      out.FormatForLanguage(language, u"%s %s", number.GetString(), UIText(reader, unitId));
    else
      out.FormatForLanguage(language, u"%s", number.GetString());
  } else if (unit) {
    out.FormatForLanguage(language, numberUnitFormat, value, UIText(reader, unitId));
  } else {
    out.FormatForLanguage(language, numberFormat, value);
  }
}

// Writes the distance to out and returns the code of the matching spoken phrase, which is
// eSpokenNone outside navigation. Units 1 means yards and 2 feet, both changing to miles further
// up; other values mean metric.
int32 CHelperFunctions::FormatDistance(tq7PWString& out, uint32 metres, int32 units, IRoadNetworkReader* reader,
                                       bool nav, const TLanguageCode& lang, const wchar* dec, const wchar* group) {
  TQ7_ASSERT_TEXT(nav || (reader && reader->GetUIString()), "bForNavigation || pUIString != NULL");
  out.Empty();
  auto steps = [](double v, double n) { return Round(v / n) * n; };
  // The step depends on the metres even when v is in yards or feet. So 47 m reads 50 and 130 m
  // reads 150, while 50 m in feet is 164 and reads 160.
  auto stepped = [&](double v) { return metres < 10 ? steps(v, 5) : metres < 100 ? steps(v, 10) : steps(v, 50); };
  if (units != 1 && units != 2) {
    if (metres >= 1000) {
      const double km = metres / 1000.0;
      if (!nav) {
        FormatFloatWithUnit(out, km, u"%.2f", u"%.2f %s", reader, 286, lang, group, dec);
        return eSpokenNone;
      }
      const int32 code = km < 1.05 ? eSpokenKilometresOne : eSpokenKilometres;
      const double k = Round(km);
      // Whole kilometres only when the tenths are within 50 m of them, on
      // either side (2.5 km reads "2.5", not "3").
      if (std::fabs((km - k) * 1000) < 50 || k >= 10)
        FormatIntWithUnit(out, int32(k), reader, 286, lang, group);
      else
        FormatFloatWithUnit(out, km, u"%.1f", u"%.1f %s", reader, 286, lang, group, dec);
      return code;
    }
    if (!nav) {
      FormatIntWithUnit(out, int32(metres), reader, 285, lang, group);
      return eSpokenNone;
    }
    const int32 code = metres < 2 ? eSpokenMetresFew : eSpokenMetres;
    const int32 v = int32(stepped(metres));
    // Up to 2 m rounds to 0: the text stays empty and only the code is returned.
    if (v != 0) FormatIntWithUnit(out, v, reader, 285, lang, group);
    return code;
  }
  const bool yards = units == 1;
  const double v = Round(metres * (yards ? 1.0936 : 3.2808));
  const int32 unit = yards ? 287 : 289;
  // The same limit serves both units, so miles start at 892 m when counting in yards but at 298 m
  // when counting in feet.
  if (v > 974) {
    const double miles = metres * 0.0006214;
    if (!nav) {
      FormatFloatWithUnit(out, miles, u"%.2f", u"%.2f %s", reader, 288, lang, group, dec);
      return eSpokenNone;
    }
    const int32 code = miles > 0.95 && miles < 1.05 ? eSpokenAboutOneMile : eSpokenMiles;
    const double k = Round(miles);
    // Tenths are dropped above nine miles or when they are practically zero: 9.4 reads "9.4", 9.6
    // reads "10" and 1.04 reads "1".
    if (k > 9 || std::fabs((miles - k) * 1000) < 50)
      FormatIntWithUnit(out, int32(k), reader, 288, lang, group);
    else
      FormatFloatWithUnit(out, miles, u"%.1f", u"%.1f %s", reader, 288, lang, group, dec);
    return code;
  }
  if (!nav) {
    FormatIntWithUnit(out, int32(v), reader, unit, lang, group);
    return eSpokenNone;
  }
  const int32 value = int32(stepped(v));
  // Feet have no spoken code of their own, so below the mile limit only the text is delivered.
  const int32 code = yards ? (value < 2 ? eSpokenYardsFew : eSpokenYards) : eSpokenNone;
  if (value != 0) FormatIntWithUnit(out, value, reader, unit, lang, group);
  return code;
}

// From one hour up the text has hours and minutes and drops the seconds, below that minutes and
// seconds: 3725 s gives 1 and 2, 125 s gives 2 and 5. Zero gives an empty text.
void CHelperFunctions::FormatDuration(tq7PWString& out, uint32 seconds, IRoadNetworkReader* reader,
                                      const TLanguageCode& language) {
  out.Empty();
  if (seconds == 0) return;
  if (seconds >= 3600)
    out.FormatForLanguage(language, u"%d %s %d %s", int32(seconds / 3600), UIText(reader, 706),
                          int32(seconds % 3600 / 60), UIText(reader, 707));
  else
    out.FormatForLanguage(language, u"%d %s %d %s", int32(seconds / 60), UIText(reader, 707), int32(seconds % 60),
                          UIText(reader, 708));
}

void CHelperFunctions::FormatCoordinates(const vec2i* p, tq7PWString& out) {
  out.Empty();
  if (!p) return;
  const float lon = float(p->x) / 100000.0f, lat = float(p->y) / 100000.0f;
  out.Format(u"%.2f %s  %.2f %s", double(lon), lon < 0 ? u"W" : u"E", double(lat), lat < 0 ? u"S" : u"N");
}

void CHelperFunctions::StripTextPrefix(tq7PWString& text) {
  const int32 brace = text.Find(u'}');
  const int32 angle = text.Find(u'>');
  // The later of the two marks ends the prefix, so "{a}<b> Text" is cut after index 5 and, with
  // the spaces skipped, leaves "Text".
  const int32 cut = brace > angle ? brace : angle;
  // Covers both no mark at all and a mark at index 0; the text is left alone in either case.
  if (cut <= 0) return;
  uint32 end = uint32(cut) + 1;
  while (end < text.GetLength() && text[end] == u' ') ++end;
  text.Delete(0, end);
}
