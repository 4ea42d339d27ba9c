// The wide formatter and the length estimate used by the growing formats.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/StrOps.h"

namespace {

enum Length { kInt, kChar, kShort, kLong, kLongLong };

struct Spec {
  bool plus = false, space = false, zero = false;
  uint32 width = 0;
  int32 precision = -1;  // -1: none (a precision of 0 counts as none)
  Length length = kInt;
  wchar conv = 0;
};

class Out {
 public:
  Out(wchar* dst, uint32 size) : m_dst(dst), m_size(size), m_count(0) {}
  // False once the output is full.
  bool Put(wchar c) {
    if (m_count >= m_size) return false;
    m_dst[m_count++] = c;
    return m_count < m_size;
  }
  bool Full() const { return m_count >= m_size; }
  uint32 Count() const { return m_count; }

 private:
  wchar* m_dst;
  uint32 m_size;
  uint32 m_count;
};

// Parses flags, width, precision and length; p is left on the conversion.
template <typename C>
Spec ParseSpec(const C*& p, va_list* args) {
  Spec s;
  for (;; ++p) {
    if (*p == C('+')) {
      s.plus = true;
    } else if (*p == C(' ')) {
      s.space = true;
    } else if (*p == C('0')) {
      s.zero = true;
    } else if (*p == C('-') || *p == C('#')) {
    } else if (*p == C('*')) {
      int w = va_arg(*args, int);
      s.width = w > 0 ? uint32(w) : 0;
    } else {
      break;
    }
  }
  while (*p >= C('0') && *p <= C('9')) s.width = s.width * 10 + uint32(*p++ - C('0'));
  if (*p == C('.')) {
    ++p;
    int32 prec = 0;
    if (*p == C('*')) {
      prec = va_arg(*args, int);
      ++p;
    } else {
      while (*p >= C('0') && *p <= C('9')) prec = prec * 10 + int32(*p++ - C('0'));
    }
    s.precision = prec > 0 ? prec : -1;
  }
  for (;;) {
    if (*p == C('h')) {
      s.length = (p[1] == C('h')) ? kChar : kShort;
      p += (p[1] == C('h')) ? 2 : 1;
    } else if (*p == C('l')) {
      if (p[1] == C('l')) {
        s.length = kLongLong;
        p += 2;
      } else {
        s.length = kLong;
        ++p;
      }
    } else if (*p == C('I') && p[1] == C('6') && p[2] == C('4')) {
      s.length = kLongLong;
      p += 3;
    } else if (*p == C('I') && p[1] == C('3') && p[2] == C('2')) {
      p += 3;
    } else if (*p == C('F') || *p == C('L') || *p == C('N')) {
      ++p;
    } else {
      break;
    }
  }
  s.conv = wchar(*p);
  return s;
}

int64 SignedArg(const Spec& s, va_list* args) {
  switch (s.length) {
    case kLongLong: return va_arg(*args, long long);
    case kLong: return va_arg(*args, long);
    case kShort: return int16(va_arg(*args, int));
    case kChar: return int8(va_arg(*args, int));
    default: return va_arg(*args, int);
  }
}

uint64 UnsignedArg(const Spec& s, va_list* args) {
  switch (s.length) {
    case kLongLong: return va_arg(*args, unsigned long long);
    case kLong: return va_arg(*args, unsigned long);
    case kShort: return uint16(va_arg(*args, unsigned int));
    case kChar: return uint8(va_arg(*args, unsigned int));
    default: return va_arg(*args, unsigned int);
  }
}

// Digits of v in the base, most significant first; their count.
int Digits(uint64 v, unsigned base, bool upper, char* out) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char tmp[32];
  int n = 0;
  do {
    tmp[n++] = set[v % base];
    v /= base;
  } while (v);
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

bool PutInteger(Out& o, const Spec& s, bool negative, uint64 magnitude, unsigned base, bool upper,
                bool allowSign) {
  char digits[32];
  int n = Digits(magnitude, base, upper, digits);
  wchar sign = 0;
  if (negative) {
    sign = u'-';
  } else if (allowSign && s.plus) {
    sign = u'+';
  } else if (allowSign && s.space) {
    sign = u' ';
  }
  uint32 used = uint32(n) + (sign ? 1 : 0);
  uint32 pad = s.width > used ? s.width - used : 0;
  if (s.zero) {
    if (sign && !o.Put(sign)) return false;
    for (uint32 i = 0; i < pad; ++i) {
      if (!o.Put(u'0')) return false;
    }
  } else {
    for (uint32 i = 0; i < pad; ++i) {
      if (!o.Put(u' ')) return false;
    }
    if (sign && !o.Put(sign)) return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!o.Put(wchar(digits[i]))) return false;
  }
  return true;
}

bool PutFixed(Out& o, double value, int32 precision) {
  int32 p = precision > 0 ? precision : 2;
  if (value == 0.0) {
    if (!o.Put(u'0')) return false;
    if (precision > 0) {
      if (!o.Put(u'.')) return false;
      for (int32 i = 0; i < p; ++i) {
        if (!o.Put(u'0')) return false;
      }
    }
    return true;
  }
  if (value < 0) {
    if (!o.Put(u'-')) return false;
    value = -value;
  }
  if (!(value < 9.2e18)) {
    // Beyond the 64-bit integer part (or not a number): the C library's form.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", int(p), value);
    for (const char* c = text; *c; ++c) {
      if (!o.Put(wchar(*c))) return false;
    }
    return true;
  }
  int64 whole = int64(value);
  double fraction = value - double(whole);
  double scale = std::pow(10.0, p);
  fraction = (scale * fraction + 0.5) / scale;
  if (fraction >= 1.0) {
    fraction -= 1.0;
    ++whole;
  }
  char digits[32];
  int n = Digits(uint64(whole), 10, false, digits);
  for (int i = 0; i < n; ++i) {
    if (!o.Put(wchar(digits[i]))) return false;
  }
  if (!o.Put(u'.')) return false;
  for (int32 i = 0; i < p; ++i) {
    fraction *= 10.0;
    int d = int(fraction);
    if (d > 9) d = 9;
    fraction -= d;
    if (!o.Put(wchar(u'0' + d))) return false;
  }
  return true;
}

bool PutNarrow(Out& o, const char* text) {
  for (const char* c = text; *c; ++c) {
    if (!o.Put(wchar(static_cast<unsigned char>(*c)))) return false;
  }
  return true;
}

}  // namespace

int32 TQ7VSNPrintfW(wchar* dst, uint32 size, const wchar* format, va_list args) {
  va_list ap;
  va_copy(ap, args);
  Out o(dst, size);
  bool going = size > 0;
  for (const wchar* p = format; going && *p; ++p) {
    if (*p != u'%') {
      going = o.Put(*p);
      continue;
    }
    ++p;
    if (*p == u'%') {
      going = o.Put(u'%');
      continue;
    }
    if (!*p) break;
    Spec s = ParseSpec(p, &ap);
    switch (s.conv) {
      case u'c':
      case u'C':
        going = o.Put(wchar(va_arg(ap, int) & 0xFFFF));
        break;
      case u's': {
        const wchar* text = va_arg(ap, const wchar*);
        if (!text) text = u"(null)";
        for (; going && *text; ++text) going = o.Put(*text);
        break;
      }
      case u'S': {
        // A narrow UTF-8 text.
        const char* text = va_arg(ap, const char*);
        if (!text) text = "(null)";
        wchar buf[256];
        for (size_t at = 0, len = std::strlen(text); going && at < len;) {
          size_t chunk = len - at < 200 ? len - at : 200;
          while (chunk < len - at && (static_cast<unsigned char>(text[at + chunk]) & 0xC0) == 0x80) --chunk;
          int32 n = TQ7UTF8ToWide(text + at, int32(chunk), buf, 255);
          for (int32 i = 0; going && i < n; ++i) going = o.Put(buf[i]);
          at += chunk;
        }
        break;
      }
      case u'd':
      case u'i': {
        int64 v = SignedArg(s, &ap);
        going = PutInteger(o, s, v < 0, v < 0 ? uint64(0) - uint64(v) : uint64(v), 10, false, true);
        break;
      }
      case u'u':
      case u'o':
        going = PutInteger(o, s, false, UnsignedArg(s, &ap), 10, false, false);
        break;
      case u'x':
      case u'X':
        going = PutInteger(o, s, false, UnsignedArg(s, &ap), 16, s.conv == u'X', false);
        break;
      case u'p': {
        uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
        Spec ps;
        ps.zero = s.zero;
        ps.width = s.width;
        going = PutInteger(o, ps, false, uint64(v), 16, true, false);
        break;
      }
      case u'f':
        going = PutFixed(o, va_arg(ap, double), s.precision);
        break;
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        // Printed by the C library rather than dropped.
        char fmt[8] = {'%', '.', '*', char(s.conv), 0};
        char text[400];
        std::snprintf(text, sizeof text, fmt, int(s.precision > 0 ? s.precision : 6), va_arg(ap, double));
        going = PutNarrow(o, text);
        break;
      }
      case u'n':
        (void)va_arg(ap, void*);
        break;
      default:
        if (!s.conv) going = false;
        break;
    }
  }
  va_end(ap);
  return int32(o.Count());
}

int32 TQ7SNPrintfW(wchar* dst, uint32 size, const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSNPrintfW(dst, size, format, args);
  va_end(args);
  return n;
}

namespace {

template <typename C, bool kWideDefault>
uint32 Estimate(const C* format, va_list args) {
  va_list ap;
  va_copy(ap, args);
  uint64 total = 0;
  for (const C* p = format; *p; ++p) {
    if (*p != C('%')) {
      ++total;
      continue;
    }
    ++p;
    if (*p == C('%')) {
      ++total;
      continue;
    }
    if (!*p) break;
    const C* specStart = p;
    uint32 hashes = 0;
    for (const C* q = specStart; *q == C('#') || *q == C('+') || *q == C(' ') || *q == C('0') || *q == C('-'); ++q)
      hashes += (*q == C('#')) ? 2 : 0;
    total += hashes;
    Spec s = ParseSpec(p, &ap);
    uint64 prec = s.precision > 0 ? uint64(s.precision) : 0;
    switch (s.conv) {
      case 's':
      case 'S': {
        bool wide = (s.conv == 's') == kWideDefault;
        uint64 len;
        if (wide) {
          const wchar* t = va_arg(ap, const wchar*);
          len = t ? (*t ? TQ7StrLen(t) : 1) : 6;
        } else {
          const char* t = va_arg(ap, const char*);
          len = t ? (*t ? std::strlen(t) : 1) : 6;
        }
        if (s.precision > 0 && prec < len) len = prec;
        total += len > s.width ? len : s.width;
        break;
      }
      case 'c':
      case 'C': {
        (void)va_arg(ap, int);
        uint64 n = (s.precision > 0 && prec < 3) ? prec : 2;
        total += n > s.width ? n : s.width;
        break;
      }
      case 'd':
      case 'i':
        (void)SignedArg(s, &ap);
        total += (prec + s.width) > 32 ? prec + s.width : 32;
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        (void)UnsignedArg(s, &ap);
        total += (prec + s.width) > 32 ? prec + s.width : 32;
        break;
      case 'p':
        (void)va_arg(ap, void*);
        total += (prec + s.width) > 32 ? prec + s.width : 32;
        break;
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        (void)va_arg(ap, double);
        total += (prec + s.width) > 128 ? prec + s.width : 128;
        break;
      case 'f':
        (void)va_arg(ap, double);
        total += (prec + 318) > s.width ? prec + 318 : s.width;
        break;
      case 'n':
        (void)va_arg(ap, void*);
        break;
      default:
        if (!s.conv) p = p - 1;
        break;
    }
    if (!*p) break;
  }
  va_end(ap);
  return total > 0x00FFFFF0u ? 0x00FFFFF0u : uint32(total);
}

}  // namespace

uint32 TQ7EstimateFormatW(const wchar* format, va_list args) { return Estimate<wchar, true>(format, args); }
uint32 TQ7EstimateFormatA(const char* format, va_list args) { return Estimate<char, false>(format, args); }
