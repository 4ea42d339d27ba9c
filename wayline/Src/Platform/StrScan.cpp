// The engine's scanners over narrow and wide text.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

constexpr int kWidthDigits = 5;   // a width has at most 4 digits
constexpr int kMaxDigits = 100;   // a number has at most 99 characters

template <typename C>
inline bool IsBlank(C c) {
  return c == C('\t') || c == C('\n') || c == C(' ');
}

template <typename C>
inline bool IsDigit(C c) {
  return c >= C('0') && c <= C('9');
}

template <typename C>
inline bool IsHex(C c) {
  return IsDigit(c) || (c >= C('a') && c <= C('f')) || (c >= C('A') && c <= C('F'));
}

template <typename C>
bool IsFieldLetter(C c) {
  switch (c) {
    case C('c'): case C('C'): case C('d'): case C('i'): case C('o'): case C('u'): case C('x'):
    case C('s'): case C('S'): case C('e'): case C('E'): case C('f'): case C('g'): case C('G'):
    case C('p'):
      return true;
    default:
      return false;
  }
}

template <typename C>
double ToFloat(const char* text) {
  if constexpr (std::is_same_v<C, wchar>) {
    tq7PWString w(text);
    return w.ToDouble();
  } else {
    return TQ7StrToDouble(text);
  }
}

template <typename C>
int32 Scan(const C* in, const C* format, va_list args) {
  va_list ap;
  va_copy(ap, args);
  int32 stored = 0;
  const C* f = format;
  while (*f) {
    if (IsBlank(*f)) {
      while (IsBlank(*f)) ++f;
      while (IsBlank(*in)) ++in;
      continue;
    }
    if (*f != C('%')) {
      if (*in != *f) break;
      ++in;
      ++f;
      continue;
    }
    // A field: '%', '*', width, letter; anything else is compared literally.
    const C* spec = f + 1;
    bool suppress = *spec == C('*');
    if (suppress) ++spec;
    int widthDigits = 0;
    uint32 width = 0;
    while (IsDigit(*spec)) {
      if (widthDigits < kWidthDigits - 1) width = width * 10 + uint32(*spec - C('0'));
      ++widthDigits;
      ++spec;
    }
    if (widthDigits >= kWidthDigits) TQ7_ASSERT_TEXT(false, "nCount < KWIDTH_DIGIT");
    if (!IsFieldLetter(*spec)) {
      if (*in != *f) break;
      ++in;
      ++f;
      continue;
    }
    C letter = *spec;
    f = spec + 1;
    uint32 limit = width ? width : 0xFFFFFFFFu;
    if (letter == C('p')) {
      if (!suppress) {
        *va_arg(ap, const C**) = in;
        ++stored;
      }
      continue;
    }
    if (!*in) break;
    if (letter == C('c') || letter == C('C')) {
      if (!suppress) {
        *va_arg(ap, C*) = *in;
        ++stored;
      }
      ++in;
      continue;
    }
    if (letter == C('s') || letter == C('S')) {
      C* out = suppress ? nullptr : va_arg(ap, C*);
      if (width == 0 && !suppress) {
        // The caller's buffer size is unknown without a width.
        TQ7_ASSERT_TEXT(false, "nWidth != 0");
        break;
      }
      uint32 n = 0;
      while (in[n] && !IsBlank(in[n]) && n < limit) ++n;
      if (n == 0) break;
      if (!suppress) {
        std::memcpy(out, in, n * sizeof(C));
        out[n] = 0;
        ++stored;
      }
      in += n;
      continue;
    }
    // Numbers: collect the characters first.
    char digits[kMaxDigits];
    int count = 0;
    uint32 taken = 0;
    bool tooLong = false;
    auto take = [&](C c) {
      if (count < kMaxDigits - 1) {
        digits[count++] = char(c);
      } else {
        tooLong = true;
      }
      ++taken;
      ++in;
    };
    if (letter == C('x')) {
      while (*in && taken < limit && IsHex(*in)) take(*in);
    } else {
      bool isFloat = letter == C('e') || letter == C('E') || letter == C('f') || letter == C('g') ||
                     letter == C('G');
      if ((*in == C('+') || *in == C('-')) && taken < limit) take(*in);
      bool dot = false;
      while (*in && taken < limit) {
        if (IsDigit(*in)) {
          take(*in);
        } else if (isFloat && *in == C('.') && !dot) {
          dot = true;
          take(*in);
        } else {
          break;
        }
      }
    }
    if (tooLong) TQ7_ASSERT_TEXT(false, "nDigitsNo < KMAX_DIGIT_NO");
    if (taken == 0) break;
    digits[count] = 0;
    if (letter == C('x')) {
      uint32 v = 0;
      for (int i = 0; i < count; ++i) {
        char c = digits[i];
        uint32 d = (c >= '0' && c <= '9') ? uint32(c - '0') : (c >= 'a' ? uint32(c - 'a' + 10) : uint32(c - 'A' + 10));
        v = (v << 4) | d;
      }
      if (!suppress) {
        *va_arg(ap, int*) = int(v);
        ++stored;
      }
    } else if (letter == C('d') || letter == C('i') || letter == C('o') || letter == C('u')) {
      if (!suppress) {
        *va_arg(ap, int*) = std::atoi(digits);
        ++stored;
      }
    } else {
      if (!suppress) {
        *va_arg(ap, float*) = float(ToFloat<C>(digits));
        ++stored;
      }
    }
  }
  va_end(ap);
  return stored;
}

}  // namespace

int32 TQ7VSScanfW(const wchar* input, const wchar* format, va_list args) {
  if (!input || !format) return 0;
  return Scan<wchar>(input, format, args);
}

int32 TQ7VSScanfA(const char* input, const char* format, va_list args) {
  if (!input || !format) return 0;
  return Scan<char>(input, format, args);
}

int32 TQ7SScanfA(const char* input, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSScanfA(input, format, args);
  va_end(args);
  return n;
}

int32 TQ7SScanfW(const wchar* input, const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSScanfW(input, format, args);
  va_end(args);
  return n;
}

int32 tq7PAStringBase::Scan(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSScanfA(GetString(), format, args);
  va_end(args);
  return n;
}

int32 tq7PWStringBase::Scan(const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSScanfW(GetString(), format, args);
  va_end(args);
  return n;
}
