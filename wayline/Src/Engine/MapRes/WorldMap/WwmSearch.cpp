// The city search of the world-wide map database: by name through the
// name/node pairs sorted by the names' search forms, and around a point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {
// Characters from 0x2000 up compare as they stand; the fold table is asked only below that.
wchar Fold(wchar c) { return c < 0x2000 ? TQ7SearchFoldEntry(c) : c; }

// Tab, line feed, carriage return, space and the invisible left-to-right and right-to-left marks.
bool IsTrimmed(wchar c) { return c == 9 || c == 10 || c == 13 || c == 32 || c == 0x200E || c == 0x200F; }

// Trims s in place on both sides.
void Trim(wchar* s) {
  size_t n = 0;
  while (s[n]) ++n;
  // The front is measured first and the back loop stops there, so a text of nothing but blanks
  // ends with n equal to from and becomes empty.
  size_t from = 0;
  while (from < n && IsTrimmed(s[from])) ++from;
  while (n > from && IsTrimmed(s[n - 1])) --n;
  // The two ranges overlap, which memmove allows and memcpy does not.
  std::memmove(s, s + from, (n - from) * sizeof(wchar));
  s[n - from] = 0;
}

size_t Length(const wchar* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The first n units of name against text, both folded: <0, 0, >0.
int Compare(const wchar* name, const wchar* text, size_t n) {
  // A name that ends early meets its terminator against a letter and sorts first: "Par" against
  // the 5 units of "Paris" gives -1. "Parisian" gives 0, because only the first n units count;
  // that is the prefix match the search relies on.
  for (size_t i = 0; i < n; ++i) {
    const wchar a = Fold(name[i]), b = Fold(text[i]);
    if (a != b) return a < b ? -1 : 1;
    if (!a) return 0;
  }
  return 0;
}

const wchar* Find(const wchar* hay, const wchar* needle) {
  const size_t n = Length(needle);
  // An empty needle is found at the start of a text that has letters, but not in an empty text,
  // where the loop body never runs.
  for (const wchar* p = hay; *p; ++p)
    if (std::equal(needle, needle + n, p, [](wchar a, wchar b) { return a == b; }) && Length(p) >= n) return p;
  return nullptr;
}

// out must have room for kNameUnits units. One is kept for the terminator, so a longer result is
// cut at 199 units without a report.
void Append(wchar* out, const wchar* more) {
  size_t n = Length(out);
  for (size_t i = 0; more[i] && n + 1 < CTQ7WwmReader::kNameUnits; ++i) out[n++] = more[i];
  out[n] = 0;
}
}  // namespace

// The plain substring test comes first. Only CJK text gets the letter-by-letter test, and there
// one typed letter missing from the name is enough for 255.
uint8 CTQ7WwmReader::ClassifyNameMatch(const wchar* typed, const wchar* name, bool wholeWord, bool cjk) {
  const size_t n = Length(typed);
  uint8 result;
  if (Find(name, typed)) {
    result = 1;
  } else {
    if (!cjk || n == 0) return 255;
    int64 prev = -1;
    result = 255;
    const size_t names = Length(name);
    for (size_t k = 0; k < n; ++k) {
      size_t p = 0;
      for (;;) {
        while (p < names && name[p] != typed[k]) ++p;
        if (p >= names) return 255;
        if (int64(p) > prev) {
          result = 2;
          prev = int64(p);
          break;
        }
        if (++p >= n) {
          result = 3;
          break;
        }
      }
    }
  }
  if (wholeWord) {
    // Only the name's first word, up to a space or hyphen, is measured. Typed "new" against "new
    // york" has the same length 3 and keeps its class; typed "york" is 4 against 3 and becomes
    // 254.
    size_t word = 0;
    while (name[word] && name[word] != u' ' && name[word] != u'-') ++word;
    if (word != n) result = 254;
  }
  return result;
}

// Finds the set bit number rank, counted from 0 with the low bit of each byte first. With a first
// byte of 0x0A (bits 1 and 3), rank 1 gives square 3. This is how a position in the size table
// becomes a square number.
bool CTQ7WwmReader::SquareRankToIndex(uint32 rank, uint32& square) const {
  uint32 seen = 0;
  for (uint32 i = 0; i < 8 * m_Bitmap.size(); ++i) {
    if (!(m_Bitmap[i / 8] >> (i & 7) & 1)) continue;
    if (seen++ == rank) {
      square = i;
      return true;
    }
  }
  return false;
}

// A node record holds only a position relative to its square, so the square is found from where
// the record lies: the block sizes are summed up to the offset, and the rank reached is turned
// into a square through the bitmap.
bool CTQ7WwmReader::GetNodePosition(uint32 nodeOffset, int32 dx, int32 dy, int32& x, int32& y) {
  SelectDatabase(true);
  if (NodeSquares() == 0 || m_Sizes.empty()) return false;
  // The last square whose block starts at or before the offset.
  uint64 start = 0;
  uint32 rank = 0;
  // With sizes 100, 50 and 70, offset 120 passes the starts 0 and 100 and stops at 150, so the
  // rank is 1.
  for (uint32 k = 0; k < m_Sizes.size(); ++k) {
    if (start > nodeOffset) break;
    rank = k;
    start += m_Sizes[k];
  }
  uint32 square;
  int64 x0, y0, side;
  if (!SquareRankToIndex(rank, square) || !SquareCorner(square, 0, x0, y0, side)) return false;
  const int64 ax = x0 + dx, ay = y0 + dy;
  if (ax < INT32_MIN || ax > INT32_MAX || ay < INT32_MIN || ay > INT32_MAX) return false;
  x = int32(x0 + dx);
  y = int32(y0 + dy);
  return true;
}

// Squares are numbered from the south-west corner, row by row to the north. With a side of
// 1,000,000 there are 36 in a row, and the point (0, 0) lies in row 9, column 18: square 342. A
// header without a square size gives 0.
uint32 CTQ7WwmReader::GetSquareIndexAt(float x, float y) const {
  const float left = -18000000.0f, bottom = -9000000.0f, right = 18000000.0f, top = 9000000.0f;
  const float s = float(m_main.header[3]);
  if (s <= 0) return 0;
  // Past the west edge the point moves a full turn east and one row down, which keeps the numbers
  // running: with the side above, (-18,500,000, 0) gives 323, just before 324, the first square of
  // its row. The east edge mirrors this.
  if (x < left) {
    x = right - (left - x);
    y -= s;
  }
  if (x > right) {
    x = x - right + left;
    y += s;
  }
  y = std::min(std::max(y, bottom), top);
  const uint32 perRow = uint32((right - left) / s);
  uint32 index = uint32((y + 9000000.0f) / s) * perRow + uint32((x + 18000000.0f) / s);
  // Exactly on the east or north edge the division lands one column or row past the last, so the
  // index steps back.
  if (x == right) --index;
  if (y == top) index -= perRow;
  return index;
}

// out is written only when a variant begins with the typed text, so a caller that wants to notice
// "none" must empty it first. An absent name also succeeds with out untouched.
bool CTQ7WwmReader::ReadMultilanguageStringMatching(uint32 nameOffset, const tq7PWString& typed, wchar* out) {
  SelectDatabase(true);
  if (nameOffset == 0xFFFFFFFFu || m_main.header[136] == 0) return true;
  if (!InitMultilanguageStringHeader(nameOffset)) return false;
  const TLanguageCode eng("eng"), qaa("qaa", TLanguageCode::enLegacy);
  const size_t n = typed.GetLength();
  // A copy of the list that InitMultilanguageStringHeader filled, so the string reads in the loop
  // cannot disturb it.
  const std::vector<TVariant> variants = m_Variants;
  int kept = 0;
  wchar text[kNameUnits];
  for (const TVariant& v : variants) {
    if (!ReadString(v.offset, text, true, false)) return false;
    if (Length(text) < n || Compare(text, typed.GetString(), n) != 0) continue;
    const TLanguageCode& code = VariantLanguage(m_main.languages, v.language);
    const int32 sp = TLanguageCode::MatchScore(m_PreferredLanguage, code);
    const int32 se = TLanguageCode::MatchScore(eng, code), sq = TLanguageCode::MatchScore(qaa, code);
    // Ranks the variant: 4 when the preferred language fits at least as well as the others, 3 for
    // English, 2 for "qaa", 1 for the rest. Only a higher rank replaces the kept text, so among
    // equals the first one stays.
    const int cls = sp > 0 && sp >= se && sp >= sq ? 4 : se > sp ? 3 : (sq > sp && sq > se) ? 2 : 1;
    if (cls > kept) {
      kept = cls;
      std::memcpy(out, text, (Length(text) + 1) * sizeof(wchar));
    }
  }
  return true;
}

// The model must have a result set here; the callers check that before they start. Map units are
// 1/100000 degree, so y = 5230000 becomes latitude 52.3.
bool CTQ7WwmReader::AddItem(ISearchModel& model, const wchar* text, uint32 nodeOffset, const TNode& n, uint32 value,
                            uint32 code) {
  int32 x, y;
  if (!GetNodePosition(nodeOffset, int32(n.x), int32(n.y), x, y)) return false;
  TSearchItem item;
  item.text.Assign(text);
  item.latitude = y / 100000.0;
  item.longitude = x / 100000.0;
  item.value = value;
  item.code = code;
  item.icon = kCityIcon;
  model.GetResults()->push_back(item);
  return true;
}

// Needs m_Pairs sorted in the order of Compare. It gives whichever match the halving meets, not
// the lowest one, so the caller must scan both ways from it. False means either no match or a
// failed read.
bool CTQ7WwmReader::FindFirstNameMatch(const wchar* text, int32& index) {
  const size_t n = Length(text);
  int32 lo = 0, hi = int32(m_Pairs.size()) - 1;
  wchar name[kNameUnits];
  // A whole binary search: every candidate is looked at.
  while (lo <= hi) {
    const int32 mid = lo + (hi - lo) / 2;
    if (!ReadString(m_Pairs[mid].first, name, true, false)) return false;
    const int c = Compare(name, text, n);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c > 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

// Walks the pairs from start in one direction and adds a result for each new node. A start outside
// the list is an empty scan and succeeds, as when the match was pair 0 and the downward scan
// begins at -1.
bool CTQ7WwmReader::ScanNameMatches(const wchar* text, int32 start, int32 step, std::set<uint32>& visited,
                                    ISearchModel& model) {
  if (start < 0 || start >= int32(m_Pairs.size())) return true;
  bool cjk = false;
  // Hangul is left out, so Korean text is matched by substring only.
  for (const wchar* p = text; *p; ++p) cjk |= TQ7IsCJKChar(*p) && !TQ7IsHangulSyllable(*p);
  wchar typed[kNameUnits];
  std::memcpy(typed, text, (Length(text) + 1) * sizeof(wchar));
  TQ7StrNormalizeForSearch(typed, false);
  Trim(typed);
  tq7PWString raw(text);
  wchar name[kNameUnits], display[kNameUnits];
  tq7PWString country;
  for (int32 i = start; i >= 0 && i < int32(m_Pairs.size()); i += step) {
    if (!ReadString(m_Pairs[i].first, name, true, false)) return false;
    TQ7StrNormalizeForSearch(name, false);
    Trim(name);
    const uint8 cls = ClassifyNameMatch(typed, name, model.WholeWord(), cjk);
    // Names with the same beginning stand side by side in the sorted pairs, so the first name that
    // does not match ends this direction.
    if (cls == 255) return true;
    const uint32 nodeOffset = m_Pairs[i].second;
    if (visited.count(nodeOffset)) continue;
    TNode node;
    if (!ReadNodeAt(nodeOffset, node)) return false;
    // Emptied because the next call leaves it alone when no variant matches; the test after it
    // depends on that.
    display[0] = 0;
    if (!ReadMultilanguageStringMatching(node.nameOffset, raw, display)) return false;
    // Matched inside the name (no variant begins with the text): the name
    // in the best language, not an empty one.
    if (!display[0] && !ReadMultilanguageString(node.nameOffset, display, true, false)) return false;
    // Marked before the filters, so a city that is left out is not read again through another of
    // its names.
    visited.insert(nodeOffset);
    if (cls == 254 || model.SkipCoveredCountry(node.country)) continue;
    model.GetCountryName(node.country, country);
    Append(display, u" [");
    Append(display, country.GetString());
    Append(display, u"]");
    if (!AddItem(model, display, nodeOffset, node, node.population, 0)) return false;
  }
  return true;
}

// The typed text is cut to 199 units and trimmed. Nothing left to search is a success with an
// empty list, but a text that no name begins with returns false.
bool CTQ7WwmReader::FindLocationsByName(const tq7PWString& text, ISearchModel& model) {
  SelectDatabase(true);
  std::vector<TSearchItem>* results = model.GetResults();
  if (m_Pairs.empty()) {
    if (results) results->clear();
    return true;
  }
  if (!results) return false;
  results->clear();
  wchar typed[kNameUnits];
  const size_t n = std::min<size_t>(text.GetLength(), kNameUnits - 1);
  std::memcpy(typed, text.GetString(), n * sizeof(wchar));
  typed[n] = 0;
  Trim(typed);
  if (!typed[0]) return true;
  int32 mid;
  if (!FindFirstNameMatch(typed, mid)) return false;
  if (NodeSquares() == 0) return false;
  std::set<uint32> visited;
  // The match may lie in the middle of its run, so one scan goes down from the pair before it and
  // one goes up from the match itself. They share visited, so a city with several matching names
  // is listed once. Both run even if the first fails.
  const bool down = ScanNameMatches(typed, mid - 1, -1, visited, model);
  const bool up = ScanNameMatches(typed, mid, 1, visited, model);
  return down && up;
}

// Goes through the whole pair list, since it is sorted by name and not by place; seen keeps a node
// with several names from being tested twice.
bool CTQ7WwmReader::FindLocationsNear(const vec2i& point, ISearchModel& model) {
  if (m_Pairs.empty()) return false;
  SelectDatabase(true);
  std::vector<TSearchItem>* results = model.GetResults();
  if (!results) return false;
  results->clear();
  if (NodeSquares() == 0) return false;
  const int64 radius = model.GetRadius();
  std::set<uint32> seen;
  wchar name[kNameUnits];
  tq7PWString country;
  for (const auto& pair : m_Pairs) {
    if (seen.count(pair.second)) continue;
    TNode node;
    if (!ReadNodeAt(pair.second, node)) return false;
    seen.insert(pair.second);
    if (!ReadMultilanguageString(node.nameOffset, name, true, false)) return false;
    if (model.IsCurrentMapCountry(node.country)) continue;
    int32 x, y;
    if (!GetNodePosition(pair.second, int32(node.x), int32(node.y), x, y)) return false;
    // In 64 bits: one degree is 100,000 units, and its square, 10,000,000,000, already exceeds 32
    // bits.
    const int64 dx = int64(x) - point.x, dy = int64(y) - point.y;
    if (dx * dx + dy * dy > radius * radius) continue;
    model.GetCountryName(node.country, country);
    Append(name, u", ");
    Append(name, country.GetString());
    if (!AddItem(model, name, pair.second, node, 0, 255)) return false;
  }
  return true;
}

// False means a failed read or projection, or a database without pairs. Finding no city still
// returns true, and the caller recognises it by the invalid longitude.
bool CTQ7WwmReader::PickLocation(const double position[2], TSearchItem& result, bool anyCountry, int32 country,
                                 ISearchModel& model, IPickView& view) {
  if (m_Pairs.empty()) return false;
  SelectDatabase(true);
  const bool excludeCurrent = view.HasCurrentMapInfo() && !anyCountry;
  bool found = false;
  CSquareData::TNode best;
  const bool search = country != 0 && !(country >= 1 && excludeCurrent && model.IsCurrentMapCountry(uint32(country)));
  if (search) {
    // position holds latitude first, while map points hold x, the longitude, first.
    const vec2i p(int32(std::lround(position[1] * 100000.0)), int32(std::lround(position[0] * 100000.0)));
    vec2 s;
    if (!view.ToScreen(p, s)) return false;
    // Ten millimetres on the screen plus two pixels: at 96 dpi 37.8 rounds to 38, giving 40.
    const float radius = float(std::lround(view.ScreenDpi() * 10.0f / 25.4f) + 2);
    const vec2 corners[4] = {vec2(s.x - radius, s.y - radius), vec2(s.x + radius, s.y - radius),
                             vec2(s.x + radius, s.y + radius), vec2(s.x - radius, s.y + radius)};
    // The view may be turned or tilted, so the four screen corners are projected one by one and
    // the map box is drawn around them.
    int64 left = INT64_MAX, right = INT64_MIN, bottom = INT64_MAX, top = INT64_MIN;
    for (const vec2& c : corners) {
      vec2i m;
      if (!view.ToMap(c, m)) return false;
      left = std::min<int64>(left, m.x), right = std::max<int64>(right, m.x);
      bottom = std::min<int64>(bottom, m.y), top = std::max<int64>(top, m.y);
    }
    const float cx = float(left + right) / 2, cy = float(bottom + top) / 2;
    const float hx = float(right - left) / 2, hy = float(top - bottom) / 2;
    const uint32 perRow = SquaresPerRow(0), squares = m_main.header[0];
    if (!perRow) return false;
    const uint32 a = GetSquareIndexAt(cx - hx, cy + hy), b = GetSquareIndexAt(cx - hx, cy - hy),
                 e = GetSquareIndexAt(cx + hx, cy - hy);
    // a, b and e are the squares of the box's upper left, lower left and lower right corners. The
    // walk goes from b to e and climbs rows from each: with 36 squares a row, b = 100, a = 172 and
    // e = 102 give two extra rows, and the first column is 100, 136, 172.
    const uint32 rows = a > b ? (a - b) / perRow : 0;
    float bestDistance = 0;
    // Squares past the file's count end a column and the walk (the corners
    // come from the file's grid and may lie far outside it).
    for (uint64 q = b; q <= e && q < squares; ++q) {
      for (uint32 r = 0; r <= rows; ++r) {
        const uint64 square = q + uint64(r) * perRow;
        if (square >= squares) break;
        CSquareData::TNodes nodes;
        uint32 count;
        if (!ReadSquareNodes(nodes, uint32(square), count)) return false;
        for (const CSquareData::TNode& n : nodes) {
          // Squares reach beyond the box, so each node is tested against it too.
          if (n.x < left || n.x >= right || n.y < bottom || n.y >= top) continue;
          if (country == -1 ? excludeCurrent && model.IsCurrentMapCountry(uint32(n.country)) : n.country != country)
            continue;
          // Squared distance from the centre of the map box; it is only compared, so no root is
          // needed.
          const float dx = float(n.x) - cx, dy = float(n.y) - cy, d = dx * dx + dy * dy;
          if (!found || d < bestDistance) {
            best = n;
            bestDistance = d;
            found = true;
          }
        }
      }
    }
  }
  tq7PWString countryName;
  result = TSearchItem();
  result.icon = kCityIcon;
  result.code = 255;
  result.value = 0;
  if (found) {
    wchar name[kNameUnits];
    if (!ReadMultilanguageString(best.nameOffset, name, true, false)) return false;
    model.GetCountryName(uint32(best.country), countryName);
    Append(name, u", ");
    Append(name, countryName.GetString());
    result.text.Assign(name);
    result.latitude = best.y / 100000.0;
    result.longitude = best.x / 100000.0;
    return true;
  }
  // For country -1 or 0 the text stays empty from the reset above.
  if (country >= 1) model.GetCountryName(uint32(country), result.text);
  result.latitude = 0;
  result.longitude = kInvalidX / 100000.0;
  return true;
}
