// Signposts of the map: the sign text (items split at U+0007, a colour token
// after U+FFFF, a shield-level token after U+FFFE) and the phoneme text
// (split at ']' and U+0007) parsed into a CSignDetailRecord; and the
// route-number flags the segment builder appends to a sign text.
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"

// Turns the packed sign text of a route segment into items, phonemes and a summary, and writes the
// shield-level token that the same parser reads back. Items are parsed first, since the phoneme
// tokens address them by position and the summary reads their texts. The split drops empty tokens,
// so a token's first character can be read without a test. Structural problems are logged and
// parsing goes on.
#define SIGNPOST_LOG_D(text) \
  tq7PLogRecord::Begin(TQ7_LOG_DEBUG, __PRETTY_FUNCTION__, __FILE__, __LINE__, "D").Write("%s", text)

namespace {

const wchar kItemSeparator = 0x0007;
const wchar kColourMarker = 0xFFFF;
const wchar kShieldLevelMarker = 0xFFFE;

// Tokens of a text split at any of the separators, empty ones dropped.
tq7std::vector<tq7PWString> Split(const tq7PWString& text, wchar a, wchar b) {
  tq7std::vector<tq7PWString> out;
  const wchar* s = text.GetString();
  const uint32 n = text.GetLength();
  uint32 start = 0;
  for (uint32 i = 0; i <= n; ++i) {
    if (i < n && s[i] != a && s[i] != b) continue;
    if (i > start) {
      tq7PWString t;
      t.AssignN(s + start, i - start);
      out.push_back(t);
    }
    start = i + 1;
  }
  return out;
}

int32 HexValue(wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// One byte from the pair at `at` of the token; a pair stops at its first
// character that is not a hexadecimal digit, and digits past the token's
// end count as missing (0).
uint32 HexPair(const tq7PWString& t, uint32 at) {
  uint32 v = 0;
  for (uint32 k = 0; k < 2; ++k) {
    int32 d = at + k < t.GetLength() ? HexValue(t[at + k]) : -1;
    if (d < 0) return k == 0 ? 0 : v;
    v = v * 16 + uint32(d);
  }
  return v;
}

// The first pair of digits becomes the lowest byte and the top byte is fixed at 0xFF: "112233"
// gives 0xFF332211. A token that ends early yields 0 for the missing bytes.
uint32 Colour(const tq7PWString& t, uint32 at) {
  return 0xFF000000u + HexPair(t, at + 4) * 65536u + HexPair(t, at + 2) * 256u + HexPair(t, at);
}

bool IsExitKind(uint32 type) {
  return type == TSignDetailItem::eExitNumber || type == TSignDetailItem::eExitName ||
         type == TSignDetailItem::ePictogram;
}

void TrimList(tq7PWString& s) { s.TrimRight(u", "); }

void AppendListed(tq7PWString& list, const tq7PWString& text) {
  list.Append(text);
  list.Append(u", ");
}

}  // namespace

// Returns true when at least one item is something other than an exit number, exit name or
// pictogram; an empty sign gives false. The record is reset first, so it can be reused.
bool CRoutingEngine::ParseSignpostInformation(const tq7PWString& strPhonemes, const tq7PWString& strSign,
                                              CSignDetailRecord& rRecord) {
  rRecord.arrItems.clear();
  rRecord.nColor1 = rRecord.nColor2 = rRecord.nColor3 = CSignDetailRecord::kNoColour;
  rRecord.wszText.Empty();
  tq7std::vector<tq7PWString> tokens = Split(strSign, kItemSeparator, kItemSeparator);
  tq7std::vector<uint8> levels;
  uint8 routeNumbers = 0;
  bool moreThanExits = false;
  for (uint32 t = 0; t < tokens.size(); ++t) {
    const tq7PWString& tok = tokens[t];
    const wchar c = tok[0];
    if (c == kColourMarker) {
      rRecord.nColor1 = Colour(tok, 1);
      rRecord.nColor2 = Colour(tok, 7);
      rRecord.nColor3 = Colour(tok, 13);
      continue;
    }
    if (c == kShieldLevelMarker) {
      // Levels are just collected here and handed out after the loop, so this token may stand
      // before or after the route numbers it describes.
      for (uint32 i = 1; i < tok.GetLength(); ++i) levels.push_back(tok[i] == u'1' ? 1 : 0);
      continue;
    }
    TSignDetailItem item;
    // The first character packs the header: type in bits 0-3, connection in 4-5, flag in 6. The
    // short form has the column in bits 7-9 and the row in 10-12, so 0x0495 is type 5, connection
    // 1, flag 0, column 1, row 1. If the top three bits are 001, the row takes bits 7-12 and a
    // second character carries the column.
    const bool longHeader = (c & 0xE000) == 0x2000;
    const uint32 header = longHeader && tok.GetLength() >= 2 ? 2 : 1;
    item.nType = c & 0x0F;
    item.nConnection = (c >> 4) & 0x03;
    item.bFlag = uint8((c >> 6) & 1);
    if (longHeader) {
      item.nRow = uint8((c >> 7) & 0x3F);
      item.nColumn = header == 2 ? uint8(tok[1] & 0x0F) : 0;
    } else {
      item.nRow = uint8((c >> 10) & 0x07);
      item.nColumn = uint8((c >> 7) & 0x07);
    }
    item.nIndex = uint8(rRecord.arrItems.size());
    if (!IsExitKind(item.nType)) moreThanExits = true;
    const uint32 len = tok.GetLength();
    if (item.nType == TSignDetailItem::eRouteNumber) {
      ++routeNumbers;
      if (len <= header + 1) {
        SIGNPOST_LOG_D("Signpost structural problem: invalid route number");
      } else if (tok[header] < u'0' || tok[header] > u'9') {
        SIGNPOST_LOG_D("Signpost structural problem: invalid route number shield type");
      } else {
        // A digit for the shield type precedes the text: "3E45" after the header gives shield type
        // 3 and text "E45".
        item.nShieldType = uint32(tok[header] - u'0');
        item.wszText.AssignN(tok.GetString() + header + 1, len - header - 1);
      }
    } else if (item.nType == TSignDetailItem::ePictogram) {
      if (len <= header) {
        SIGNPOST_LOG_D("Signpost structural problem: invalid pictogram");
      } else {
        uint32 v = 0;
        for (uint32 i = header; i < len && tok[i] >= u'0' && tok[i] <= u'9'; ++i) v = v * 10 + uint32(tok[i] - u'0');
        // Only the low eight bits are kept, so "300" becomes 44.
        item.nPictogram = v & 0xFF;
      }
    } else if (len <= header) {
      SIGNPOST_LOG_D("Signpost structural problem: invalid signpost item");
    } else {
      item.wszText.AssignN(tok.GetString() + header, len - header);
    }
    // Items with a logged problem are added as well: leaving one out would shift the positions
    // that the phoneme tokens and shield levels rely on.
    rRecord.arrItems.push_back(item);
  }
  if (rRecord.arrItems.failed()) rRecord.arrItems.clear_failed();

  // Levels go to route numbers in order of appearance, and only if the counts agree: with two
  // route numbers, "10" gives the first level 1 and the second 0. On a mismatch no item's level is
  // set.
  if (levels.size() == routeNumbers) {
    uint32 k = 0;
    for (uint32 i = 0; i < rRecord.arrItems.size(); ++i)
      if (rRecord.arrItems[i].nType == TSignDetailItem::eRouteNumber && k < levels.size())
        rRecord.arrItems[i].nShieldLevel = levels[k++];
  } else if (!levels.empty()) {
    SIGNPOST_LOG_D("Signpost structural problem: invalid signpost shield level");
  }

  ParseSignpostPhonemes(strPhonemes, rRecord);
  ComposeSignSummary(rRecord);
  return moreThanExits;
}

// The text must open with a group such as "P[x]" or "S[x]", or no item is changed. Either one
// gives items a default of group plus own text. Only P lets further tokens follow, which name an
// item and add its phonemes behind that default.
void CRoutingEngine::ParseSignpostPhonemes(const tq7PWString& strPhonemes, CSignDetailRecord& rRecord) {
  tq7std::vector<tq7PWString> tokens = Split(strPhonemes, u']', kItemSeparator);
  tq7PWString group;
  bool perItem = false;
  for (uint32 t = 0; t < tokens.size(); ++t) {
    const tq7PWString& tok = tokens[t];
    if (group.IsEmpty() && tok.GetLength() >= 2 && (tok[0] == u'P' || tok[0] == u'S') && tok[1] == u'[') {
      group = tok;
      group.Append(u"]");
      perItem = tok[0] == u'P';
      group.GetBuffer()[0] = u'S';
      for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
        TSignDetailItem& item = rRecord.arrItems[i];
        if (item.nType == TSignDetailItem::ePictogram) continue;
        item.wszPhoneme = group;
        if (item.nType == TSignDetailItem::eRouteNumber || item.nType == TSignDetailItem::eExitNumber)
          item.wszPhoneme.GetBuffer()[0] = u'R';
        item.wszPhoneme.Append(item.wszText);
      }
      continue;
    }
    if (!perItem) break;
    const bool open = tok[0] == u'(';
    if (open && tok.GetLength() < 2) {
      SIGNPOST_LOG_D("Signpost structural problem: phoneme order does not match");
      continue;
    }
    // The item's position is stored as a character code offset by 20: code 22 means item 2. A code
    // below 20 wraps to a high number, 19 to 255, which the range test rejects for shorter lists.
    const uint32 index = uint8(uint32(tok[open ? 1 : 0]) - 20u);
    if (index >= rRecord.arrItems.size()) {
      SIGNPOST_LOG_D("Signpost structural problem: phoneme order does not match");
      continue;
    }
    group.GetBuffer()[0] = u'P';
    TSignDetailItem& item = rRecord.arrItems[index];
    // U+0008 divides the variants of one item. A pictogram got no default above, so its first
    // variant goes in without the divider.
    if (!item.wszPhoneme.IsEmpty()) item.wszPhoneme.AppendChar(wchar(0x0008));
    item.wszPhoneme.Append(group);
    item.wszPhoneme.Append(u"(");
    const uint32 skip = open ? 2 : 1;
    tq7PWString rest;
    rest.AssignN(tok.GetString() + skip, tok.GetLength() - skip);
    item.wszPhoneme.Append(rest);
    const uint32 n = item.wszPhoneme.GetLength();
    if (n == 0 || item.wszPhoneme[n - 1] != u')') item.wszPhoneme.Append(u")");
  }
}

// Gathers destinations in d and route numbers in n. The long form puts numbers before
// destinations, passes them through a UI format and ends with a full stop; the compact form is d
// alone.
void CRoutingEngine::ComposeSignSummary(CSignDetailRecord& rRecord) {
  rRecord.wszText.Empty();
  // Signs read out while guidance runs get the short summary.
  const bool compact = m_pGpsAndNav && m_pGpsAndNav->IsNavigationActive();
  bool hasPlace = false, hasOther = false, hasNumber = false;
  for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
    const TSignDetailItem& it = rRecord.arrItems[i];
    if (it.wszText.IsEmpty()) continue;
    hasPlace |= it.nType == TSignDetailItem::ePlaceName;
    hasOther |= it.nType == TSignDetailItem::eOtherDestination;
    hasNumber |= it.nType == TSignDetailItem::eRouteNumber;
  }
  tq7PWString d, n;
  int32 places = 0;
  for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
    const TSignDetailItem& it = rRecord.arrItems[i];
    if (it.nType != TSignDetailItem::ePlaceName || it.wszText.IsEmpty()) continue;
    if (compact && places >= 2) break;
    ++places;
    AppendListed(d, it.wszText);
  }
  for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
    const TSignDetailItem& it = rRecord.arrItems[i];
    if (it.nType == TSignDetailItem::eRouteNumber && !it.wszText.IsEmpty()) AppendListed(n, it.wszText);
  }
  // In the compact form, route names are used only if no place, other destination or route number
  // has text, and other destinations only if no place has. The long form takes them all, ordered
  // places, route names, other destinations.
  if (!(compact && (hasPlace || hasOther || hasNumber))) {
    for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
      const TSignDetailItem& it = rRecord.arrItems[i];
      if (it.nType == TSignDetailItem::eRouteName && !it.wszText.IsEmpty()) AppendListed(d, it.wszText);
    }
  }
  if (!(compact && hasPlace)) {
    for (uint32 i = 0; i < rRecord.arrItems.size(); ++i) {
      const TSignDetailItem& it = rRecord.arrItems[i];
      if (it.nType == TSignDetailItem::eOtherDestination && !it.wszText.IsEmpty()) AppendListed(d, it.wszText);
    }
  }
  TrimList(d);
  TrimList(n);
  if (compact) {
    rRecord.wszText = d;
    return;
  }
  tq7PWString t;
  const wchar* format = UIText(1086);
  if (!n.IsEmpty() && !d.IsEmpty()) {
    tq7PWString both(n);
    both.Append(u", ");
    both.Append(d);
    t.Format(format, both.GetString());
  } else if (!n.IsEmpty()) {
    t.Format(format, n.GetString());
  } else if (!d.IsEmpty()) {
    t.Format(format, d.GetString());
  }
  if (t.GetLength() > 0) t.MakeUpper(0, 1);
  rRecord.wszText = t;
  rRecord.wszText.Append(u".");
}

// Writes one flag per route number in item order, so the count matches when
// ParseSignpostInformation reads the text back. Shield types 2 and 3 with a single road record of
// order 3 give "01". Exit numbers are joined into joinedTexts.
void CRoutingEngine::ComposeSignRouteFlags(tq7PWString& signText, tq7PWString& joinedTexts, CSignDetailRecord& sign,
                                           const tq7std::vector<CRoadInfoRecord>& routeNumbers) {
  joinedTexts.Empty();
  tq7PWString flags;
  for (uint32 i = 0; i < sign.arrItems.size(); ++i) {
    TSignDetailItem& it = sign.arrItems[i];
    if (it.nType == TSignDetailItem::eExitNumber) {
      if (!joinedTexts.IsEmpty()) joinedTexts.Append(u", ");
      joinedTexts.Append(it.wszText);
    } else if (it.nType == TSignDetailItem::eRouteNumber) {
      bool onRoad = routeNumbers.empty();
      for (uint32 k = routeNumbers.size(); !onRoad && k-- > 0;)
        onRoad = routeNumbers[k].m_nOrder == int32(it.nShieldType);
      it.nShieldLevel = onRoad ? 1 : 0;
      flags.Append(onRoad ? u"1" : u"0");
    }
  }
  if (flags.IsEmpty()) return;
  signText.AppendChar(kItemSeparator);
  signText.AppendChar(kShieldLevelMarker);
  signText.Append(flags);
}

// Parses the stored sign afresh on each call, so the text follows the guidance state of that
// moment.
bool CRoutingEngine::GetSignpostText(tq7PWString& out, const TPathSegmentData& segment) {
  CSignDetailRecord record;
  ParseSignpostInformation(segment.m_wszSignVoice, segment.m_wszSign, record);
  out = record.wszText;
  return true;
}
