// Searching, trimming, case mapping, replacing, sub-strings, tokenising,
// numeric parsing, encodings and hashing of the engine strings.
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <type_traits>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

// Case mapping hooks for wide text; while one is null, MapCase uses the C library's towupper or
// towlower. They are atomic so that they can be set while other threads map text.
std::atomic<TQ7CaseMapFn> g_upper{nullptr};
std::atomic<TQ7CaseMapFn> g_lower{nullptr};

// Length in units, not bytes, for either character type.
template <typename C>
inline uint32 Len(const C* s) {
  if constexpr (std::is_same_v<C, wchar>) {
    return TQ7StrLen(s);
  } else {
    return static_cast<uint32>(std::strlen(s));
  }
}

// The set is a terminated string, so the terminator itself is never a member and an empty set
// matches nothing.
template <typename C>
inline bool InSet(const C* set, C c) {
  for (; *set; ++set) {
    if (*set == c) return true;
  }
  return false;
}

template <typename C>
inline bool IsWhite(C c) {
  if (c == C('\t') || c == C('\n') || c == C('\r') || c == C(' ')) return true;
  // In wide text the invisible direction marks U+200E and U+200F count as white too, so trimming
  // removes them from the ends.
  if constexpr (std::is_same_v<C, wchar>) return c == 0x200E || c == 0x200F;
  return false;
}

template <typename C>
inline int32 CompareNoCase(const C* a, const C* b, uint32 n) {
  if constexpr (std::is_same_v<C, wchar>) {
    return TQ7StrNICmp(a, b, n);
  } else {
    return TQ7StrNICmpA(a, b, n);
  }
}

wchar MapCase(wchar c, bool upper) {
  // Each call needs just one of the two hooks, so relaxed loads are enough: no other data is read
  // on the strength of the pointer.
  TQ7CaseMapFn hook = upper ? g_upper.load(std::memory_order_relaxed) : g_lower.load(std::memory_order_relaxed);
  if (hook) return static_cast<wchar>(hook(c));
  return static_cast<wchar>(upper ? std::towupper(c) : std::towlower(c));
}

// Takes the unit as uint32, so a negative narrow char turns into a large value and falls through
// to -1 like any other non-digit.
inline int HexValue(uint32 c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

}  // namespace

// The hooks are stored one after the other, so a thread mapping text meanwhile may see the new
// upper one with the old lower one. A null argument brings back the C library mapping for that
// direction.
void TQ7SetCaseMapping(TQ7CaseMapFn upper, TQ7CaseMapFn lower) {
  g_upper.store(upper);
  g_lower.store(lower);
}

// ---- searches ----

namespace {

// The first index i >= start (the last one, searching backward) at which
// the n units from s + i match, or -1; also -1 when n units do not fit
// after start in a string of length len.
template <typename C, typename Match>
int32 SearchWindows(const C* s, uint32 len, uint32 start, uint32 n, bool backward,
                    Match match) {
  // The room is compared by subtraction, after start is known to be within len, so a large n
  // cannot wrap around. Later code may rely on start + n <= len.
  if (start > len || n > len - start) return -1;
  if (backward) {
    // The first window tried is len - n and the last is start; with len 5, n 2 and start 0 that is
    // 3 down to 0. The test comes before the decrement, so the unsigned index also ends correctly
    // at start 0.
    for (uint32 i = len - n + 1; i-- > start;) {
      if (match(s + i)) return int32(i);
    }
  } else {
    for (uint32 i = start; i + n <= len; ++i) {
      if (match(s + i)) return int32(i);
    }
  }
  return -1;
}

// Whether the text searched for was given; a missing one is reported as a
// failed check and found nowhere.
inline bool Given(const void* p, const wchar* check) {
  if (p) return true;
  Assert(false, check, u"" __FILE__, __LINE__);
  return false;
}

const wchar kNoText[] = u"pszStr != NULL";
const wchar kNoSet[] = u"pszCharSet != NULL";

// A search for the text needle; same(a, b, n) tells whether n units agree.
template <typename C, typename Same>
int32 SearchText(const C* s, uint32 len, const C* needle, uint32 start, bool backward,
                 Same same) {
  if (!Given(needle, kNoText)) return -1;
  uint32 n = Len(needle);
  // An empty needle has n = 0 and passes the range check for each start up to len. With SameUnits
  // it is found at start going forward and at len going backward.
  return SearchWindows(s, len, start, n, backward,
                       [&](const C* at) { return same(at, needle, n); });
}

template <typename C>
bool SameUnits(const C* a, const C* b, uint32 n) {
  return std::memcmp(a, b, n * sizeof(C)) == 0;
}

template <typename C>
bool SameUnitsNoCase(const C* a, const C* b, uint32 n) {
  return CompareNoCase(a, b, n) == 0;
}

}  // namespace

template <typename C>
int32 tq7PStringBaseT<C>::Find(C c, uint32 start) const {
  return SearchWindows(GetString(), GetLength(), start, 1, false,
                       [c](const C* at) { return *at == c; });
}

// start is the lowest index that may be returned, not the place where the backward search sets
// out; the search begins at the end of the text.
template <typename C>
int32 tq7PStringBaseT<C>::ReverseFind(C c, uint32 start) const {
  return SearchWindows(GetString(), GetLength(), start, 1, true,
                       [c](const C* at) { return *at == c; });
}

template <typename C>
int32 tq7PStringBaseT<C>::FindString(const C* needle, uint32 start) const {
  return SearchText(GetString(), GetLength(), needle, start, false, SameUnits<C>);
}

template <typename C>
int32 tq7PStringBaseT<C>::ReverseFindString(const C* needle, uint32 start) const {
  return SearchText(GetString(), GetLength(), needle, start, true, SameUnits<C>);
}

template <typename C>
int32 tq7PStringBaseT<C>::FindStringNoCase(const C* needle, uint32 start) const {
  return SearchText(GetString(), GetLength(), needle, start, false, SameUnitsNoCase<C>);
}

// Each window is a single unit tested against the whole set, so the result is the first position
// holding any member, whatever the order of the set.
template <typename C>
int32 tq7PStringBaseT<C>::FindOneOf(const C* set, uint32 start) const {
  if (!Given(set, kNoSet)) return -1;
  return SearchWindows(GetString(), GetLength(), start, 1, false,
                       [set](const C* at) { return InSet(set, *at); });
}

// ---- in place ----

namespace {

// Maps the case of text[start, start + count) of a string of length len (a
// count of 0 or past the end means up to the end); narrow text maps ASCII only.
template <typename C>
void MapCaseRange(C* text, uint32 len, uint32 start, uint32 count, bool upper) {
  // For a start past the end the room counts as 0, so end becomes len and the loop does not run.
  // Otherwise start + count is used only when it fits: len 10, start 4, count 3 maps 4 to 6.
  uint32 end = (count == 0 || count > len - (start < len ? start : len)) ? len : start + count;
  for (uint32 i = start; i < end; ++i) {
    if constexpr (std::is_same_v<C, wchar>) {
      text[i] = MapCase(text[i], upper);
    } else {
      // toupper and tolower are undefined for negative values, hence the unsigned byte. Bytes from
      // 0x80 up stay as they are, which keeps multi-byte UTF-8 sequences intact.
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) text[i] = char(upper ? std::toupper(b) : std::tolower(b));
    }
  }
}

}  // namespace

template <typename C>
void tq7PStringBaseT<C>::MakeUpper(uint32 start, uint32 count) {
  MapCaseRange(m_pString, GetLength(), start, count, true);
}

template <typename C>
void tq7PStringBaseT<C>::MakeLower(uint32 start, uint32 count) {
  MapCaseRange(m_pString, GetLength(), start, count, false);
}

template <typename C>
void tq7PStringBaseT<C>::TrimLeft() {
  uint32 len = GetLength(), i = 0;
  while (i < len && IsWhite(m_pString[i])) ++i;
  // The whole run goes in one Delete, so the remaining text is moved once.
  if (i) Delete(0, i);
}

template <typename C>
void tq7PStringBaseT<C>::TrimRight() {
  uint32 len = GetLength();
  while (len > 0 && IsWhite(m_pString[len - 1])) --len;
  // Storing the terminator is all it takes to shorten the text. It is written only if something
  // was trimmed, so a string with nothing to remove, or with no buffer, is not written to.
  if (m_pString && m_pString[len] != 0) m_pString[len] = 0;
}

// Each member of the set is overwritten by c in place, so the length stays the same as long as c
// is not 0.
template <typename C>
void tq7PStringBaseT<C>::ReplaceChars(const C* set, C c) {
  if (!Given(set, kNoSet)) return;
  uint32 len = GetLength();
  for (uint32 i = 0; i < len; ++i) {
    if (InSet(set, m_pString[i])) m_pString[i] = c;
  }
}

// Replaces the first match at or after start and returns its index. -1 covers a missing argument,
// an empty old text, no match and a failed growth alike.
template <typename C>
int32 tq7PStringBaseT<C>::Replace(const C* oldText, const C* newText, uint32 start) {
  if (!oldText || !newText) {
    TQ7_ASSERT_TEXT(false, "pszOld != NULL && pszNew != NULL");
    return -1;
  }
  uint32 oldLen = Len(oldText), newLen = Len(newText);
  // An empty old text would match everywhere and replace nothing, and ReplaceAll would not come to
  // an end with it.
  if (oldLen == 0) return -1;
  // An empty new text needs no copy (an empty string shares it: copying
  // would meet the same overlap again).
  if (newLen != 0 && Overlaps(newText)) {
    tq7PStringBaseT<C> copy;
    int32 r = copy.Assign(newText) ? Replace(oldText, copy.GetString(), start) : -1;
    copy.FreeBlock();
    return r;
  }
  int32 at = FindString(oldText, start);
  if (at < 0) return -1;
  uint32 len = GetLength();
  if (newLen > oldLen) {
    // The limit is tested by subtraction before the new length is formed, so that the sum cannot
    // wrap. On failure nothing has been moved yet.
    if (newLen - oldLen > kMaxCapacity - len || !Grow(len + newLen - oldLen)) return -1;
  }
  // The pointer is fetched after Grow, since growing may put the text in another block; the match
  // is kept as an index and stays valid.
  C* s = m_pString;
  // The tail moves first, or the new text could overwrite it. The extra unit carries the
  // terminator along: putting "::" for "-" in "a-b" moves 2 units, the 'b' and the 0, from index 2
  // to 3.
  std::memmove(s + at + newLen, s + at + oldLen, (len - uint32(at) - oldLen + 1) * sizeof(C));
  std::memcpy(s + at, newText, newLen * sizeof(C));
  return at;
}

template <typename C>
int32 tq7PStringBaseT<C>::ReplaceAll(const C* oldText, const C* newText, uint32 start) {
  if (!oldText || !newText) {
    TQ7_ASSERT_TEXT(false, "pszOld != NULL && pszNew != NULL");
    return 0;
  }
  int32 count = 0;
  uint32 newLen = Len(newText);
  for (int32 at; (at = Replace(oldText, newText, start)) >= 0;) {
    ++count;
    // The search resumes behind the inserted text, so a new text that contains the old one is not
    // replaced again: "a" to "aa" turns "aa" into "aaaa" with a count of 2.
    start = uint32(at) + newLen;
  }
  return count;
}

// ---- numbers ----

namespace {
// A view of part of a string. It owns nothing and need not end in a terminator, so readers must
// stop at n.
template <typename C>
struct Range {
  const C* p;
  uint32 n;
};
template <typename C>
Range<C> Span(const C* s, uint32 len, uint32 start, uint32 count) {
  // A start at or past the end gives an empty range at the terminator. A count of 0, or one too
  // large, means the rest of the text.
  if (start >= len) return {s + len, 0};
  uint32 n = (count == 0 || count > len - start) ? len - start : count;
  return {s + start, n};
}
}  // namespace

template <typename C>
int32 tq7PStringBaseT<C>::ToInt(uint32 start, uint32 count) const {
  Range<C> r = Span(GetString(), GetLength(), start, count);
  char digits[64];
  uint32 n = 0;
  // atoi needs a terminated narrow text, so at most 63 units are copied. Anything outside ASCII
  // becomes '?', which ends the number there. Leading white space and a sign are accepted, as atoi
  // does.
  for (; n < r.n && n < sizeof digits - 1; ++n) {
    uint32 c = uint32(r.p[n]);
    digits[n] = c < 0x80 ? char(c) : '?';
  }
  digits[n] = 0;
  return std::atoi(digits);
}

template <typename C>
uint32 tq7PStringBaseT<C>::ToUInt(uint32 start, uint32 count) const {
  Range<C> r = Span(GetString(), GetLength(), start, count);
  uint32 v = 0;
  // Stops at the first unit that is not a digit and takes neither sign nor white space: "12ab"
  // gives 12, " 12" gives 0. Values past 32 bits wrap, so "4294967296" gives 0.
  for (uint32 i = 0; i < r.n && r.p[i] >= C('0') && r.p[i] <= C('9'); ++i) v = v * 10 + uint32(r.p[i] - C('0'));
  return v;
}

template <typename C>
uint32 tq7PStringBaseT<C>::HexToInt(uint32 start, uint32 count) const {
  Range<C> r = Span(GetString(), GetLength(), start, count);
  uint32 v = 0;
  for (uint32 i = 0; i < r.n; ++i) {
    int h = HexValue(uint32(r.p[i]));
    // The digits read so far count: "1Fg" gives 31. A "0x" prefix is not skipped, so "0x10" stops
    // at the 'x' and gives 0. Beyond eight digits only the low 32 bits remain.
    if (h < 0) break;
    v = (v << 4) | uint32(h);
  }
  return v;
}

template <typename C>
int64 tq7PStringBaseT<C>::ToInt64(uint32 start, uint32 count) const {
  Range<C> r = Span(GetString(), GetLength(), start, count);
  uint32 i = 0;
  bool negative = r.n > 0 && r.p[0] == C('-');
  if (negative) i = 1;
  uint64 v = 0;
  for (; i < r.n; ++i) {
    // Stricter than ToUInt: one foreign unit makes the whole result 0, so "12a" gives 0 and so
    // does "+5". Only a leading '-' is accepted.
    if (r.p[i] < C('0') || r.p[i] > C('9')) return 0;
    v = v * 10 + uint64(r.p[i] - C('0'));
  }
  return negative ? -int64(v) : int64(v);
}

template <typename C>
uint32 tq7PStringBaseT<C>::Hash() const {
  // Case-sensitive, modulo 2^32, and 0 for an empty text: "ab" gives 97 * 31 + 98 = 3105.
  uint32 h = 0;
  for (const C* s = GetString(); *s; ++s) {
    if constexpr (std::is_same_v<C, wchar>) {
      h = h * 31 + uint32(*s);
    } else {
      // A narrow unit is sign-extended, so byte 0xE9 adds 0xFFFFFFE9. ASCII text hashes alike in
      // both widths; other text need not. Changing the cast would change the hashes of such text.
      h = h * 31 + uint32(int32(static_cast<int8>(*s)));
    }
  }
  return h;
}

// The member templates are defined in this source file, so other units link against these two
// instantiations. A new member must be defined above this point to be included.
template class tq7PStringBaseT<char>;
template class tq7PStringBaseT<wchar>;

// ---- narrow only ----

double tq7PAStringBase::ToDouble(uint32 start, uint32 count) const {
  Range<char> r = Span(GetString(), GetLength(), start, count);
  // The conversion gets only a pointer, so the range is copied into a terminated string; otherwise
  // it would read on past count.
  tq7PAString part(r.p, r.n);
  return TQ7StrToDouble(part.GetString());
}

namespace {
// count characters from start, both clamped to the text.
template <typename S>
S Piece(const S& s, uint32 start, uint32 count) {
  uint32 len = s.GetLength();
  if (start >= len) return S();
  // Subtracting from len avoids the wrap that start + count could have. That is why Mid can pass
  // 0xFFFFFFFF for "the rest".
  if (count > len - start) count = len - start;
  return S(s.GetString() + start, count);
}
template <typename S>
S Tail(const S& s, uint32 n) {
  uint32 len = s.GetLength();
  // An n of at least the whole length returns the full text, which keeps len - n from going below
  // zero.
  return n >= len ? Piece(s, 0, len) : Piece(s, len - n, n);
}
}  // namespace

tq7PAString tq7PAString::Left(uint32 n) const { return Piece(*this, 0, n); }
tq7PAString tq7PAString::Right(uint32 n) const { return Tail(*this, n); }
tq7PAString tq7PAString::Mid(uint32 start) const { return Piece(*this, start, 0xFFFFFFFFu); }
tq7PAString tq7PAString::Mid(uint32 start, int32 count) const {
  // A negative count gives an empty string here, while the wide Mid reports a failed check and
  // returns the rest from start.
  return count < 0 ? tq7PAString() : Piece(*this, start, uint32(count));
}

namespace {
template <typename S, typename C>
int32 TokenizeInto(const C* text, tq7std::deque<S>* list, const C* separators, bool skipRepeated) {
  if (!list || !separators) return 0;
  // The tokens are cut in a private copy by writing terminators over the separators, so the source
  // text is not changed. The list is not cleared; tokens are added behind what it already holds.
  S copy(text);
  C* cursor = copy.GetBuffer();
  // A copy without a buffer has no tokens; that counts as success.
  if (!cursor) return 1;
  C* end = cursor + copy.GetLength();
  while (cursor < end) {
    if (skipRepeated) {
      while (cursor < end && InSet(separators, *cursor)) *cursor++ = 0;
      if (cursor >= end) break;
    }
    C* token = cursor;
    while (cursor < end && !InSet(separators, *cursor)) ++cursor;
    // Ends the token so that it can be copied as a string of its own. The last token needs no
    // mark: it ends at the copy's terminator.
    if (cursor < end) *cursor++ = 0;
    // Empty tokens are left out, with or without skipRepeated: "a,,b" gives "a" and "b".
    if (*token) list->push_back(S(token));
  }
  return 1;
}
}  // namespace

int32 tq7PAString::Tokenize(tq7std::deque<tq7PAString>* list, const char* separators, bool skipRepeated) const {
  return TokenizeInto<tq7PAString, char>(GetString(), list, separators, skipRepeated);
}

tq7PAString tq7PAString::HexEncode() const {
  static const char kDigits[] = "0123456789abcdef";
  uint32 len = GetLength();
  tq7PAString out;
  // Two units for "0x" and two per byte; the limit is checked first so that 2 + 2 * len cannot
  // wrap. On failure the result is an empty string. "AZ" becomes "0x415a", an empty text "0x".
  if (len > (kMaxCapacity - 3) / 2 || !out.Reserve(2 + 2 * len)) return out;
  char* o = out.GetBuffer();
  o[0] = '0';
  o[1] = 'x';
  const unsigned char* s = reinterpret_cast<const unsigned char*>(GetString());
  for (uint32 i = 0; i < len; ++i) {
    o[2 + 2 * i] = kDigits[s[i] >> 4];
    o[3 + 2 * i] = kDigits[s[i] & 15];
  }
  o[2 + 2 * len] = 0;
  return out;
}

tq7PAString tq7PAString::HexDecode() const {
  uint32 len = GetLength();
  const char* s = GetString();
  // Text without the prefix, or with nothing after it, is returned unchanged.
  if (len <= 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return *this;
  // A last digit without a partner is dropped.
  uint32 bytes = (len - 2) / 2;
  tq7PAString out;
  if (!out.Reserve(bytes)) return out;
  char* o = out.GetBuffer();
  for (uint32 i = 0; i < bytes; ++i) {
    uint32 high = static_cast<unsigned char>(s[2 + 2 * i]);
    uint32 low = static_cast<unsigned char>(s[3 + 2 * i]);
    // The mask removes the character offsets. For "41": 52 * 16 + 49 + 208 = 1089, and its low
    // byte is 65, 'A'. For "5a" the low digit adds 169 instead: 848 + 97 + 169 = 1114, low byte
    // 90, 'Z'.
    o[i] = char(((high + (high >= 'a' ? 9 : 0)) * 16 + low + (low >= 'a' ? 169 : 208)) & 0xFF);
  }
  o[bytes] = 0;
  return out;
}

int32 tq7PAString::UrlEncode(tq7PAString& out) const {
  static const char kHex[] = "0123456789ABCDEF";
  uint32 len = GetLength();
  // Sized for the worst case, in which each byte becomes three. The limit is checked first so that
  // 3 * len cannot wrap; on failure out is left empty.
  if (len > (kMaxCapacity - 1) / 3 || !out.Resize(3 * len, '#')) {
    out.Empty();
    return 0;
  }
  char* o = out.GetBuffer();
  uint32 w = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(GetString());
  for (uint32 i = 0; i < len; ++i) {
    unsigned char b = s[i];
    // These are the unreserved characters of RFC 3986. Each other byte is escaped by itself, so a
    // multi-byte UTF-8 character becomes several escapes.
    bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                 b == '.' || b == '_' || b == '~';
    if (plain) {
      o[w++] = char(b);
    } else {
      o[w++] = '%';
      o[w++] = kHex[b >> 4];
      o[w++] = kHex[b & 15];
    }
  }
  // Cuts off the unused fill: "a b" is given 9 units and ends after 5 as "a%20b".
  o[w] = 0;
  return 1;
}

// ---- wide only ----

int32 tq7PWStringBase::ReverseFindNoCase(wchar c, uint32 start) const {
  // Each unit is compared with both forms of c, so the text itself need not be mapped. The hooks
  // of TQ7SetCaseMapping are not consulted here.
  wchar up = static_cast<wchar>(std::towupper(c)), low = static_cast<wchar>(std::towlower(c));
  const wchar* s = GetString();
  // With start at or past the end the condition fails at once, so no separate range check is
  // needed.
  for (uint32 i = GetLength(); i-- > start;) {
    if (s[i] == up || s[i] == low) return int32(i);
  }
  return -1;
}

int32 tq7PWStringBase::ReverseFindStringNoCase(const wchar* needle, uint32 start) const {
  return SearchText(GetString(), GetLength(), needle, start, true, SameUnitsNoCase<wchar>);
}

void tq7PWStringBase::Reverse() {
  uint32 len = GetLength();
  // Swaps pairs from the outside in; with an odd length the middle unit stays where it is.
  for (uint32 i = 0; i < len / 2; ++i) {
    wchar t = m_pString[i];
    m_pString[i] = m_pString[len - 1 - i];
    m_pString[len - 1 - i] = t;
  }
}

void tq7PWStringBase::TrimLeft(const wchar* set) {
  if (!Given(set, kNoSet)) return;
  uint32 len = GetLength(), i = 0;
  while (i < len && InSet(set, m_pString[i])) ++i;
  // Nothing is deleted unless a leading member of the set was found, so an unaffected text is not
  // moved.
  if (i) Delete(0, i);
}

void tq7PWStringBase::TrimRight(const wchar* set) {
  if (!Given(set, kNoSet)) return;
  uint32 len = GetLength();
  while (len > 0 && InSet(set, m_pString[len - 1])) --len;
  // As in the white-space version, the terminator is written only when the end has moved.
  if (m_pString && m_pString[len]) m_pString[len] = 0;
}

void tq7PWStringBase::TrimRightChar(wchar c) {
  uint32 len = GetLength();
  while (len > 0 && m_pString[len - 1] == c) --len;
  if (m_pString && m_pString[len]) m_pString[len] = 0;
}

void tq7PWStringBase::TruncateAtOneOf(const wchar* set) {
  int32 at = FindOneOf(set, 0);
  // An index of 0 or more means the text has at least one unit, so there is a buffer to write to.
  // The unit found goes too: "a/b/c" cut at "/" leaves "a". A missing set comes back as -1 and
  // changes nothing.
  if (at >= 0) m_pString[at] = 0;
}

void tq7PWStringBase::KeepAfterLastOf(const wchar* set) {
  if (!Given(set, kNoSet)) return;
  uint32 len = GetLength();
  for (uint32 i = len; i-- > 0;) {
    if (InSet(set, m_pString[i])) {
      // The separator is removed with all that precedes it: "a/b/c" leaves "c", and "a/" leaves an
      // empty string. Without any separator the text stays whole.
      Delete(0, i + 1);
      return;
    }
  }
}

double tq7PWStringBase::ToDouble(uint32 start, uint32 count) const {
  Range<wchar> r = Span(GetString(), GetLength(), start, count);
  // A short text of ASCII units (every number's) is read from the stack: its
  // UTF-8 form is the same bytes.
  char digits[64];
  // Strictly less than the buffer size, which leaves room for the terminator.
  if (r.n < sizeof digits) {
    uint32 n = 0;
    for (; n < r.n && r.p[n] < 0x80; ++n) digits[n] = char(r.p[n]);
    // The copy stops early at a unit outside ASCII; only a complete copy is used, and otherwise
    // the range goes through the UTF-8 conversion below.
    if (n == r.n) {
      digits[n] = 0;
      return std::strtod(digits, nullptr);
    }
  }
  tq7PAString narrow(r.p, r.n);
  return std::strtod(narrow.GetString(), nullptr);
}

// Checks the form only, not the range: "-12" passes, while "1.5", " 1" and an empty text do not.
bool tq7PWStringBase::IsInteger() const {
  const wchar* s = GetString();
  if (!*s) return false;
  if (!((*s >= u'0' && *s <= u'9') || *s == u'+' || *s == u'-')) return false;
  for (++s; *s; ++s) {
    if (*s < u'0' || *s > u'9') return false;
  }
  return true;
}

tq7PWString tq7PWString::Left(uint32 n) const { return Piece(*this, 0, n); }
tq7PWString tq7PWString::Right(uint32 n) const { return Tail(*this, n); }
tq7PWString tq7PWString::Mid(uint32 start) const { return Piece(*this, start, 0xFFFFFFFFu); }
tq7PWString tq7PWString::Mid(uint32 start, int32 count) const {
  // A negative count is reported as a failed check and then treated as "up to the end"; cast to
  // uint32 it would be clamped to the same piece.
  if (count < 0) {
    TQ7_ASSERT_TEXT(false, "(int32)nChars >= 0");
    return Piece(*this, start, 0xFFFFFFFFu);
  }
  return Piece(*this, start, uint32(count));
}

int32 tq7PWString::Tokenize(tq7std::deque<tq7PWString>* list, const wchar* separators, bool skipRepeated) const {
  return TokenizeInto<tq7PWString, wchar>(GetString(), list, separators, skipRepeated);
}
