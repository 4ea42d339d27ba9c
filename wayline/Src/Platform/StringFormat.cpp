// Format operations of the engine strings.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

// The decimal separator of a language: ',' for the languages that write it.
char SeparatorOf(const TLanguageCode& language) {
  // Only the language field is compared, and a language outside this list gets '.'.
  static const uint32 kComma[] = {
      TLanguageCode::Letters("deu"), TLanguageCode::Letters("ell"), TLanguageCode::Letters("fra"),
      TLanguageCode::Letters("ita"), TLanguageCode::Letters("nld"), TLanguageCode::Letters("pol"),
      TLanguageCode::Letters("por"), TLanguageCode::Letters("spa"), TLanguageCode::Letters("swe"),
      TLanguageCode::Letters("tur")};
  for (uint32 code : kComma) {
    if (language.language == code) return ',';
  }
  return '.';
}

// Encloses every "f" conversion in '`' marks: "%f" and "%.<...>f".
template <typename S, typename C>
bool MarkFormat(const C* format, S& marked) {
  for (const C* p = format; *p; ++p) {
    // Both percent signs are copied in one step. Taken singly, the second one of "%%f" would look
    // like the start of a conversion.
    if (*p == C('%') && p[1] == C('%')) {
      if (!marked.AppendChar(*p) || !marked.AppendChar(p[1])) return false;
      ++p;
      continue;
    }
    if (*p == C('%') && (p[1] == C('f') || p[1] == C('.'))) {
      const C* f = p + 1;
      while (*f && *f != C('f')) ++f;
      // No 'f' follows up to the end, so there is nothing left to mark and the rest is copied as
      // it stands.
      if (!*f) return marked.Append(p) != 0;
      if (!marked.AppendChar(C('`'))) return false;
      for (const C* q = p; q <= f; ++q) {
        if (!marked.AppendChar(*q)) return false;
      }
      if (!marked.AppendChar(C('`'))) return false;
      // p stops on the 'f' itself and the loop's own increment moves past it.
      p = f;
      continue;
    }
    if (!marked.AppendChar(*p)) return false;
  }
  return true;
}

// Replaces the decimal point between each pair of marks and removes the
// marks. Only a separator inside its own pair is touched: a number printed
// without a point ("0") leaves the text around it alone.
template <typename C>
bool ApplySeparator(C* text, C separator) {
  // The text is compacted in place: out never gets ahead of p, because dropping marks only
  // shortens it. With ',' as separator "`3.50`" becomes "3,50".
  C* out = text;
  for (C* p = text; *p;) {
    if (*p != C('`')) {
      *out++ = *p++;
      continue;
    }
    C* close = p + 1;
    while (*close && *close != C('`')) ++close;
    // A mark without its partner is a failure. It can come from a fixed buffer that cut the text
    // before the closing mark.
    if (!*close) return false;
    for (C* q = p + 1; q < close; ++q) {
      C c = *q;
      // Both signs are accepted because the C library prints the decimal point of the current
      // locale.
      if (c == C('.') || c == C(',')) c = separator;
      *out++ = c;
    }
    p = close + 1;
  }
  *out = 0;
  return true;
}

}  // namespace

// ---- narrow ----

int32 tq7PAStringBase::FormatV(const char* format, va_list args) {
  if (!format) return 0;
  if (!IsDynamic()) {
    // With no capacity there is not even room for the terminator.
    if (GetCapacity() == 0) return 0;
    int n = std::vsnprintf(m_pString, GetCapacity(), format, args);
    // vsnprintf returns the length the whole text needs, so a text cut to the fixed buffer still
    // gives 1. An empty result gives 0, as an error does.
    return n > 0 ? 1 : 0;
  }
  uint32 estimate = TQ7EstimateFormatA(format, args);
  if (!Reserve(estimate)) return 0;
  int n = std::vsnprintf(m_pString, GetCapacity(), format, args);
  return n != 0 && n > -1 ? 1 : 0;
}

int32 tq7PAStringBase::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32 r = FormatV(format, args);
  va_end(args);
  return r;
}

int32 tq7PAStringBase::FormatForLanguage(const TLanguageCode& language, const char* format, ...) {
  tq7PAString marked;
  if (!format || !MarkFormat(format, marked)) return 0;
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The marks are plain characters around the conversions. Number and order of the conversions
  // stay the same, so the caller's arguments still match.
  int32 r = FormatV(marked.GetString(), args);
#pragma GCC diagnostic pop
  va_end(args);
  if (!r) return 0;
  return ApplySeparator(m_pString, SeparatorOf(language)) ? 1 : 0;
}

// ---- wide ----

int32 tq7PWStringBase::FormatV(const wchar* format, va_list args) {
  if (!format) return 0;
  int32 n;
  if (!IsDynamic()) {
    uint32 cap = GetCapacity();
    if (cap == 0) return 0;
    // One unit is held back for the terminator stored after printing.
    n = TQ7VSNPrintfW(m_pString, cap - 1, format, args);
  } else {
    uint32 estimate = TQ7EstimateFormatW(format, args);
    if (estimate == 0) {
      // A zero estimate clears the string, so the previous text does not stay behind a returned 0.
      Empty();
      return 0;
    }
    if (!Reserve(estimate)) return 0;
    n = TQ7VSNPrintfW(m_pString, estimate, format, args);
  }
  m_pString[n] = 0;
  return n > 0 ? 1 : 0;
}

int32 tq7PWStringBase::Format(const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  int32 r = FormatV(format, args);
  va_end(args);
  return r;
}

int32 tq7PWStringBase::AppendFormat(const wchar* format, ...) {
  // The piece is printed into a string of its own. The present text stays untouched if formatting
  // fails, and arguments may point into it. A piece that comes out empty returns 0 and appends
  // nothing.
  tq7PWString piece;
  va_list args;
  va_start(args, format);
  int32 r = piece.FormatV(format, args);
  va_end(args);
  if (!r) return 0;
  return Append(piece.GetString());
}

int32 tq7PWStringBase::FormatForLanguage(const TLanguageCode& language, const wchar* format, ...) {
  tq7PWString marked;
  if (!format || !MarkFormat(format, marked)) return 0;
  va_list args;
  va_start(args, format);
  int32 r = FormatV(marked.GetString(), args);
  va_end(args);
  if (!r) return 0;
  return ApplySeparator(m_pString, wchar(SeparatorOf(language))) ? 1 : 0;
}

int32 tq7PWStringBase::FormatSize(uint64 bytes, bool binaryUnits) {
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lluB", static_cast<unsigned long long>(bytes));
    return AssignUTF8(text);
  }
  static const char kUnits[] = "KMGTPE";
  // k indexes kUnits and rises while the next unit is reached: 1048576 bytes stop at k = 1, 'M'.
  // The limit of 5 keeps the shift at 60 bits or less.
  int k = 0;
  while (k < 5 && bytes >= (uint64(1) << (10 * (k + 2)))) ++k;
  const uint64 whole = bytes >> (10 * (k + 1));
  // Hundredths, cut (not rounded) so that the whole part never grows.
  const uint64 hundredths = ((bytes >> (10 * k)) & 0x3FF) * 100 >> 10;
  int n = std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(whole));
  // A trailing zero is dropped and a zero fraction is left out: 1536 bytes give 50 hundredths and
  // "1.5KB", 1076 bytes give 5 and "1.05KB", 2048 bytes give "2KB".
  if (hundredths != 0) {
    n += std::snprintf(text + n, sizeof text - size_t(n), hundredths % 10 ? ".%02u" : ".%u",
                       unsigned(hundredths % 10 ? hundredths : hundredths / 10));
  }
  std::snprintf(text + n, sizeof text - size_t(n), "%c%s", kUnits[k], binaryUnits ? "iB" : "B");
  return AssignUTF8(text);
}

int32 tq7PWStringBase::FormatByteSize(uint64 bytes, int32 style) {
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%uB", unsigned(bytes));
  } else {
    static const char kUnits[] = "KMGTPE";
    int k = 0;
    while (k < 5 && bytes >= (uint64(1) << (10 * (k + 2)))) ++k;
    uint64 whole = bytes >> (10 * (k + 1));
    uint64 rest = (bytes >> (10 * k)) & 0x3FF;
    int n;
    // The decimals shrink as the whole part grows: 1536 gives "1.50KB", 10752 gives "10.5KB" and
    // 102400 gives "100KB". Unlike FormatSize, zeros are kept.
    if (whole <= 9) {
      n = std::snprintf(text, sizeof text, "%u.%02u", unsigned(whole), unsigned((rest * 100) >> 10));
    } else if (whole <= 99) {
      // rest * 5 / 512 is rest * 10 / 1024, the tenths cut to one digit; the largest rest, 1023,
      // gives 9.
      n = std::snprintf(text, sizeof text, "%u.%u", unsigned(whole), unsigned((rest * 5) >> 9));
    } else {
      n = std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(whole));
    }
    std::snprintf(text + n, sizeof text - size_t(n), "%c%s", kUnits[k], style == 1 ? "iB" : "B");
  }
  return AssignUTF8(text);
}
