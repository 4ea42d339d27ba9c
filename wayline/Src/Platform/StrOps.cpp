#include "Platform/StrOps.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "Platform/DString.h"
#include "Platform/System.h"

namespace {

const wchar kSearchFold[0x2000] = {
#include "Platform/SearchFoldTable.inc"
};

struct UnitRange {
  wchar first, last;
};

const UnitRange kCombiningMarks[18] = {
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},
    {0x0610, 0x0615}, {0x064B, 0x065E}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x07A6, 0x07B0}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0xD80E, 0xD80E}, {0xFB1E, 0xFB1E},
};

inline int32 Sign(int32 d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

inline wchar Fold(wchar c) { return c < 0x2000 ? kSearchFold[c] : c; }
inline wchar Lower(wchar c) { return static_cast<wchar>(std::towlower(c)); }

// Compares two unit sequences after mapping each unit; limit < 0 is unlimited.
template <typename Map>
int32 CompareMapped(const wchar* a, const wchar* b, int64 limit, Map map) {
  for (int64 i = 0; limit < 0 || i < limit; ++i) {
    wchar ca = a[i], cb = b[i];
    if (!ca || !cb) return ca ? 1 : (cb ? -1 : 0);
    uint32 ma = map(ca), mb = map(cb);
    if (ma != mb) return ma < mb ? -1 : 1;
  }
  return 0;
}

inline bool IsHigh(uint32 u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32 u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline int32 Utf8Length(uint32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

inline char* PutUtf8(char* out, uint32 cp) {
  if (cp < 0x80) {
    *out++ = char(cp);
  } else if (cp < 0x800) {
    *out++ = char(0xC0 | (cp >> 6));
    *out++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = char(0xE0 | (cp >> 12));
    *out++ = char(0x80 | ((cp >> 6) & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  } else {
    *out++ = char(0xF0 | (cp >> 18));
    *out++ = char(0x80 | ((cp >> 12) & 0x3F));
    *out++ = char(0x80 | ((cp >> 6) & 0x3F));
    *out++ = char(0x80 | (cp & 0x3F));
  }
  return out;
}

// The next code point of a UTF-16 text: a pair is combined, anything else
// (a lone surrogate included) stands for itself.
inline uint32 NextCodePoint(const wchar* src, int32 n, int32& i) {
  uint32 u = src[i++];
  if (IsHigh(u) && i < n && IsLow(src[i])) {
    u = 0x10000 + ((u - 0xD800) << 10) + (src[i] - 0xDC00u);
    ++i;
  }
  return u;
}

}  // namespace

uint32 TQ7StrLen(const wchar* s) {
  const wchar* p = s;
  while (*p) ++p;
  return static_cast<uint32>(p - s);
}

wchar* TQ7StrCpy(wchar* dst, const wchar* src) {
  wchar* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

wchar* TQ7StrNCpy(wchar* dst, const wchar* src, uint32 n) {
  uint32 i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  bool exact = (i == n) && src[i] == 0;
  if (!exact) dst[i] = 0;
  return dst;
}

wchar* TQ7StrCat(wchar* dst, const wchar* src) {
  TQ7StrCpy(dst + TQ7StrLen(dst), src);
  return dst;
}

const wchar* TQ7StrChr(const wchar* s, wchar c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

const wchar* TQ7StrRChr(const wchar* s, wchar c) {
  const wchar* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}

const wchar* TQ7StrStr(const wchar* hay, const wchar* needle) {
  if (!*hay) return nullptr;
  if (!*needle) return hay;
  for (; *hay; ++hay) {
    const wchar* h = hay;
    const wchar* n = needle;
    while (*n && *h == *n) {
      ++h;
      ++n;
    }
    if (!*n) return hay;
  }
  return nullptr;
}

const wchar* TQ7StrPBrk(const wchar* s, const wchar* set) {
  for (; *s; ++s) {
    for (const wchar* t = set; *t; ++t) {
      if (*s == *t) return s;
    }
  }
  return nullptr;
}

int32 TQ7StrCmp(const wchar* a, const wchar* b) {
  return CompareMapped(a, b, -1, [](wchar c) { return uint32(c); });
}
int32 TQ7StrNCmp(const wchar* a, const wchar* b, uint32 n) {
  return CompareMapped(a, b, n, [](wchar c) { return uint32(c); });
}
int32 TQ7StrICmp(const wchar* a, const wchar* b) {
  return CompareMapped(a, b, -1, [](wchar c) { return uint32(Lower(c)); });
}
int32 TQ7StrNICmp(const wchar* a, const wchar* b, uint32 n) {
  return CompareMapped(a, b, n, [](wchar c) { return uint32(Lower(c)); });
}
int32 TQ7StrCmpNoAccent(const wchar* a, const wchar* b) {
  return CompareMapped(a, b, -1, [](wchar c) { return uint32(Fold(c)); });
}
int32 TQ7StrNCmpNoAccent(const wchar* a, const wchar* b, int32 n) {
  if (n <= 0) return 0;
  return CompareMapped(a, b, n, [](wchar c) { return uint32(Fold(c)); });
}
int32 TQ7StrICmpNoAccent(const wchar* a, const wchar* b) {
  return CompareMapped(a, b, -1, [](wchar c) { return uint32(Lower(Fold(c))); });
}
int32 TQ7StrNICmpNoAccent(const wchar* a, const wchar* b, int32 n) {
  if (n <= 0) return 0;
  return CompareMapped(a, b, n, [](wchar c) { return uint32(Lower(Fold(c))); });
}

namespace {
int32 CompareNarrowI(const char* a, const char* b, int64 limit) {
  for (int64 i = 0; limit < 0 || i < limit; ++i) {
    unsigned char ua = static_cast<unsigned char>(a[i]);
    unsigned char ub = static_cast<unsigned char>(b[i]);
    if (!ua || !ub) return ua ? 1 : (ub ? -1 : 0);
    int32 ca = ua < 0x80 ? std::tolower(ua) : int32(static_cast<int8>(ua));
    int32 cb = ub < 0x80 ? std::tolower(ub) : int32(static_cast<int8>(ub));
    if (ca != cb) return Sign(ca - cb);
  }
  return 0;
}
}  // namespace

int32 TQ7StrICmpA(const char* a, const char* b) { return CompareNarrowI(a, b, -1); }
int32 TQ7StrNICmpA(const char* a, const char* b, uint32 n) {
  return n == 0 ? 0 : CompareNarrowI(a, b, n);
}

wchar* TQ7StrTok(wchar* s, const wchar* delims, wchar** context) {
  wchar* p = s ? s : *context;
  while (*p && TQ7StrChr(delims, *p) && *p) ++p;
  if (!*p) {
    *context = p;
    return nullptr;
  }
  wchar* token = p;
  while (*p && !(*delims && TQ7StrChr(delims, *p))) ++p;
  if (*p) {
    *p = 0;
    *context = p + 1;
  } else {
    *context = p;
  }
  return token;
}

wchar TQ7SearchFoldEntry(wchar c) { return Fold(c); }

wchar TQ7FoldSearchChar(wchar c) {
  if (c >= 0x2000) return c;
  wchar f = kSearchFold[c];
  return f == 0x20 ? c : f;
}

void TQ7StrNormalizeForSearch(wchar* s, bool keepDigraphs) {
  uint32 len = 0;
  for (wchar* p = s; *p; ++p, ++len) *p = Fold(*p);
  if (keepDigraphs || len < 2) return;
  static const wchar kPairs[4][2] = {{u'a', u'e'}, {u'o', u'e'}, {u'u', u'e'}, {u's', u's'}};
  for (const auto& pair : kPairs) {
    uint32 out = 0;
    for (uint32 i = 0; i < len; ++i) {
      s[out++] = s[i];
      if (s[i] == pair[0] && i + 1 < len && s[i + 1] == pair[1]) ++i;
    }
    len = out;
    s[len] = 0;
  }
}

namespace {
// Position of the closing mark of a marked string, or null.
wchar* ClosingMark(wchar* s) {
  for (wchar* p = s + 1; *p; ++p) {
    if (*p == 0x0008) return p;
  }
  return nullptr;
}
}  // namespace

void TQ7StrDropMarkedPrefix(wchar* s) {
  if (!s || s[0] != 0x0008) return;
  wchar* close = ClosingMark(s);
  if (!close) {
    TQ7_ASSERT_TEXT(false, "false");
    return;
  }
  std::memmove(s, close + 1, (TQ7StrLen(close + 1) + 1) * sizeof(wchar));
}

void TQ7StrKeepMarkedPrefix(wchar* s) {
  if (!s || s[0] != 0x0008) return;
  wchar* close = ClosingMark(s);
  if (!close) {
    TQ7_ASSERT_TEXT(false, "false");
    return;
  }
  *close = 0;
  std::memmove(s, s + 1, (TQ7StrLen(s + 1) + 1) * sizeof(wchar));
}

bool TQ7IsRightToLeftChar(wchar c) {
  return (c >= 0x0590 && c <= 0x07FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

bool TQ7StrHasRightToLeft(const wchar* s) {
  for (; *s; ++s) {
    if (TQ7IsRightToLeftChar(*s)) return true;
  }
  return false;
}

bool TQ7StrNeedsComplexLayout(const wchar* s) {
  if (!s) {
    TQ7_ASSERT_TEXT(false, "pwszString != NULL");
    return false;
  }
  for (; *s; ++s) {
    wchar c = *s;
    if ((c >= 0x0530 && c <= 0x07FF) || (c >= 0x0900 && c <= 0x109F) ||
        (c >= 0x1780 && c <= 0x18AF) || (c >= 0x200E && c <= 0x200F) ||
        (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFB13 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF)) {
      return true;
    }
  }
  return false;
}

bool TQ7IsCJKChar(wchar c) {
  return (c >= 0x3000 && c <= 0x33FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAD9);
}

bool TQ7IsHangulSyllable(wchar c) { return c >= 0xAC00 && c <= 0xD7A3; }

bool TQ7IsRightToLeftRange(wchar c) {
  if (c < 0x0591) return false;
  for (const UnitRange& r : kCombiningMarks) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

int32 TQ7WideToUTF8(const wchar* src, int32 n, char* dst, int32 dstSize) {
  if (n < 1) {
    if (dst) dst[0] = 0;
    return 0;
  }
  int32 limit = 0;
  while (limit < n && src[limit]) ++limit;
  if (dstSize == 0) {
    int32 bytes = 0;
    for (int32 i = 0; i < limit;) bytes += Utf8Length(NextCodePoint(src, limit, i));
    return bytes;
  }
  char* out = dst;
  for (int32 i = 0; i < limit;) {
    uint32 cp = NextCodePoint(src, limit, i);
    if ((out - dst) + Utf8Length(cp) > dstSize) {
      dst[0] = 0;
      return 0;
    }
    out = PutUtf8(out, cp);
  }
  *out = 0;
  return static_cast<int32>(out - dst);
}

int32 TQ7UTF8ToWide(const char* src, int32 n, wchar* dst, int32 dstSize) {
  if (n < 1) {
    if (dst) dst[0] = 0;
    return 0;
  }
  static const uint32 kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  int32 count = 0;
  int32 expected = 0;
  int32 length = 0;  // continuation bytes of the sequence being built
  uint32 cp = 0;
  bool skipping = false;  // continuation bytes of a dropped lead byte
  for (int32 i = 0; i < n; ++i) {
    if (dstSize != 0 && count >= dstSize) {
      dst[0] = 0;
      return 0;
    }
    unsigned char b = static_cast<unsigned char>(src[i]);
    if (b < 0x80) {
      expected = 0;
      skipping = false;
      if (dstSize != 0) dst[count] = b;
      ++count;
    } else if ((b & 0xC0) == 0xC0) {
      if (expected != 0) {
        // A new lead byte in the middle of a sequence: the broken sequence
        // and this lead byte are dropped, its continuation bytes ignored.
        expected = 0;
        skipping = true;
        continue;
      }
      skipping = false;
      int32 ones = 0;
      while (ones < 8 && (b & (0x80u >> ones))) ++ones;
      expected = ones - 1;
      length = expected;
      cp = (ones < 8) ? (b & (0xFFu >> (ones + 1))) : 0;
    } else {
      if (expected == 0 || skipping) continue;
      cp = (cp << 6) | (b & 0x3F);
      if (--expected != 0) continue;
      if (length > 3 || cp < kMinimum[length] || cp > 0x10FFFF) continue;  // overlong or out of range
      if (cp >= 0x10000) {
        if (dstSize != 0) {
          if (count + 2 > dstSize) {
            dst[0] = 0;
            return 0;
          }
          dst[count] = static_cast<wchar>(0xD7C0 + (cp >> 10));
          dst[count + 1] = static_cast<wchar>(0xDC00 | (cp & 0x3FF));
        }
        count += 2;
      } else {
        if (dstSize != 0) dst[count] = static_cast<wchar>(cp);
        ++count;
      }
    }
  }
  if (dstSize != 0) dst[count] = 0;
  return count;
}

int32 TQ7UTF16ToUTF32(const wchar* src, int32 n, uint32* dst, int32 dstCount) {
  if (n < 0 || dstCount < 0) return -1;
  if (n == 0 || dstCount == 0) return 0;
  int32 written = 0;
  for (int32 i = 0; i < n && written < dstCount;) dst[written++] = NextCodePoint(src, n, i);
  return written;
}

int32 TQ7UTF32ToUTF16(const uint32* src, int32 n, wchar* dst, int32 dstSize) {
  if (n < 1) {
    if (dst) dst[0] = 0;
    return 0;
  }
  if (dstSize == 0) return 0;
  int32 out = 0;
  for (int32 i = 0; i < n; ++i) {
    uint32 c = src[i];
    if (c > 0x10FFFF) c = 0xFFFD;  // not a code point
    if (c >= 0x10000) {
      if (out + 2 > dstSize) break;
      dst[out++] = static_cast<wchar>(0xD7C0 + (c >> 10));
      dst[out++] = static_cast<wchar>(0xDC00 | (c & 0x3FF));
    } else {
      if (out + 1 > dstSize) break;
      dst[out++] = static_cast<wchar>(c);
    }
  }
  if (out < dstSize) dst[out] = 0;
  return out;
}

int32 TQ7WideToUTF8Sized(const wchar* src, int32 n, char* dst, uint32 capacity) {
  if (capacity == 0) return 0;
  if (n < 0) n = static_cast<int32>(TQ7StrLen(src));
  dst[0] = 0;
  if (capacity == 1) return 0;
  return TQ7WideToUTF8(src, n, dst, static_cast<int32>(capacity - 1));
}

int32 TQ7UTF8ToWideSized(const char* src, int32 n, wchar* dst, uint32 capacity) {
  if (capacity == 0) return 0;
  if (n < 0) n = static_cast<int32>(std::strlen(src));
  dst[0] = 0;
  if (capacity == 1) return 0;
  return TQ7UTF8ToWide(src, n, dst, static_cast<int32>(capacity - 1));
}

double TQ7StrToDouble(const char* s) {
  if (!s) return 0.0;
  double sign = (s[0] == '-') ? -1.0 : 1.0;
  const char* dot = std::strchr(s, '.');
  if (!dot) return std::strtod(s, nullptr);
  size_t intLen = static_cast<size_t>(dot - s);
  char intPart[64];
  double whole;
  if (intLen < sizeof intPart) {
    std::memcpy(intPart, s, intLen);
    intPart[intLen] = 0;
    whole = std::strtod(intPart, nullptr);
  } else {
    tq7PAString copy(s, static_cast<uint32>(intLen));
    whole = std::strtod(copy.GetString(), nullptr);
  }
  // The fraction is its digits only: what follows them (a unit, a space)
  // must not scale it. An exponent behind them applies to the whole number.
  const char* frac = dot + 1;
  size_t fracLen = 0;
  while (frac[fracLen] >= '0' && frac[fracLen] <= '9') ++fracLen;
  double fraction = 0.0;
  if (fracLen) {
    char digits[64];
    if (fracLen < sizeof digits) {
      std::memcpy(digits, frac, fracLen);
      digits[fracLen] = 0;
      fraction = std::strtod(digits, nullptr);
    } else {
      tq7PAString copy(frac, static_cast<uint32>(fracLen));
      fraction = std::strtod(copy.GetString(), nullptr);
    }
  }
  double value = whole + sign * fraction * std::pow(10.0, -static_cast<double>(fracLen));
  const char* e = frac + fracLen;
  if (*e == 'e' || *e == 'E') {
    const char* p = e + 1;
    int32 expSign = 1;
    if (*p == '+' || *p == '-') expSign = (*p++ == '-') ? -1 : 1;
    if (*p >= '0' && *p <= '9') {
      int32 exponent = 0;
      for (; *p >= '0' && *p <= '9'; ++p) {
        if (exponent < 10000) exponent = exponent * 10 + (*p - '0');
      }
      // Dividing by an exact power of ten rounds better than multiplying
      // by an inexact negative one.
      const double scale = std::pow(10.0, static_cast<double>(exponent));
      value = expSign < 0 ? value / scale : value * scale;
    }
  }
  return value;
}

double TQ7WStrToDouble(const wchar* s) {
  if (!s) return 0.0;
  tq7PAString narrow(s);
  return TQ7StrToDouble(narrow.GetString());
}
