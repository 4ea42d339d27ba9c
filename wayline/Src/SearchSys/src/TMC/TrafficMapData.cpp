/*
 * Prepares raw road names for traffic display and packs grid positions into tile ids. The name
 * formatter splits a bounded copy at separators, trims each part and joins the parts again. The id
 * functions all end in MakeGridTileIdAtLevel and differ only in how they choose the level.
 */
#include "SearchSys/src/TMC/TrafficMapData.h"

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

const uint32 kWorkChars = 4096;

}  // namespace

bool FormatTrafficRoadName(const TTrafficNameSettings& settings, const wchar* raw, tq7PWString& out) {
  out.Assign(nullptr);
  if (!raw || !raw[0]) return true;
  // the work copy, cut to 4095 characters
  wchar work[kWorkChars];
  uint32 n = 0;
  while (n + 1 < kWorkChars && raw[n]) {
    work[n] = raw[n];
    ++n;
  }
  work[n] = 0;
  const bool coded = work[0] == 7;
  for (uint32 i = 0; i < n; ++i) {
    if (work[i] != u',') continue;
    // In a coded text a comma stays if it is among the first three characters or directly follows
    // the first character after a tab.
    if (!coded || (i >= 3 && work[i - 2] != u'\t')) work[i] = u'\t';
  }
  int32 lastComma = -1;
  bool first = true;
  uint32 i = 0;
  while (i < n) {
    while (i < n && work[i] == u'\t') ++i;
    if (i >= n) break;
    uint32 end = i;
    while (end < n && work[end] != u'\t') ++end;
    const wchar* token = work + i;
    uint32 len = end - i;
    i = end;
    if (coded && first) {
      TQ7_ASSERT_TEXT(len >= 3, "wcslen(token) >= 3");
      ++token, --len;
    }
    first = false;
    if (len == 0) continue;
    const wchar* text = token;
    uint32 textLen = len;
    if (token[0] == u'0') {
      ++text, --textLen;
    } else if (token[0] >= u'1' && token[0] <= u'9') {
      ++text, --textLen;
      // Keeps what lies between the first two dashes, or up to a space if there is no second dash:
      // "3US-101-N" gives "101" and "2A-7 Nord" gives "7".
      if (settings.shortNumbers == 1) {
        uint32 dash = 0;
        while (dash < textLen && text[dash] != u'-') ++dash;
        if (dash < textLen) {
          const wchar* part = text + dash + 1;
          const uint32 rest = textLen - dash - 1;
          uint32 stop = 0;
          while (stop < rest && part[stop] != u'-') ++stop;
          if (stop == rest) {
            stop = 0;
            while (stop < rest && part[stop] != u' ') ++stop;
          }
          text = part;
          textLen = stop;
        }
      }
    }
    while (textLen && text[0] == u'#') ++text, --textLen;
    if (out.GetLength()) {
      lastComma = int32(out.GetLength());
      out.AppendChar(u',');
    }
    for (uint32 k = 0; k < textLen; ++k) out.AppendChar(text[k]);
  }
  // Only the last joining comma becomes a line break: parts A, B and C give "A,B", then C on a new
  // line.
  if (lastComma >= 0) {
    tq7PWString head, tail;
    head.AssignN(out.GetString(), uint32(lastComma));
    tail.Assign(out.GetString() + lastComma + 1);
    head.AppendChar(u'\n');
    head.Append(tail.GetString());
    out.Assign(head.GetString());
  }
  return true;
}

// x takes the low level + 1 bits, y the next level bits, and all higher bits are set. Level 2 with
// x 3 and y 1 gives 3 | 8 | 0xFFFFFFE0 = 0xFFFFFFEB. Larger coordinates would overlap the
// neighbouring field.
uint32 MakeGridTileIdAtLevel(uint32 level, uint32 x, uint32 y) {
  const uint32 high = 2 * level + 1;
  // Shifting a 32-bit value by 32 or more is undefined, hence the guards here and for y.
  const uint32 marker = high >= 32 ? 0 : ~((1u << high) - 1);
  return x | (level + 1 < 32 ? y << (level + 1) : 0) | marker;
}

uint32 MakeGridTileId9(uint32 x, uint32 y) { return MakeGridTileIdAtLevel(9, x, y); }

uint32 MakeGridTileId(const CMapBaseValues& map, uint32 x, uint32 y) {
  // Subtracted as signed so that a negative depth can be raised to 0. With 12 levels and an upper
  // depth of 5 the level is 9.
  const int32 depth = int32(map.QTREE_LEVELS) - int32(map.GetUpperLevelDepth());
  return MakeGridTileIdAtLevel(uint32(depth < 0 ? 0 : depth) + 2, x, y);
}
