/*
 * Owns one zero-terminated UTF-16 buffer per string through a small holder, and converts UTF-8 and
 * UTF-32 input into it. Constructors fill an empty holder, while assignments free the old buffer
 * or take over that of a temporary copy. A null buffer means no text and counts as length 0.
 * Comparisons work on single units, not on code points or by language rules.
 */
#include "TString.h"

#include <stdlib.h>
#include <string.h>

namespace tq7Api {
namespace {

int Length(const char16_t* units) {
  int n = 0;
  if (units)
    while (units[n]) ++n;
  return n;
}

// The platform's lower-case table for the first 256 units (Latin-1).
char16_t Lower(char16_t c) {
  // Upper and lower case lie 32 apart in both ranges: 0xC9 becomes 0xE9. 0xD7 is the
  // multiplication sign, which has no lower case and stays as it is.
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  return c;
}

int CompareUnits(const char16_t* a, const char16_t* b, bool fold) {
  // Null sorts before every text, even an empty one, and two nulls are equal.
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  for (int i = 0;; ++i) {
    char16_t x = a[i], y = b[i];
    if (fold) {
      // Folding stops at the first 256 units, so Greek or Cyrillic letters differing in case stay
      // different.
      x = x < 256 ? Lower(x) : x;
      y = y < 256 ? Lower(y) : y;
    }
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

}  // namespace

// The holder lives as long as the string; only its units are replaced.
TString::TString() : m_holder(new Holder) {}
TString::TString(const IString& other) : m_holder(new Holder) {
  const int n = other.GetLength();
  CopyUnits(other.GetBuffer(), n < 0 ? 0 : n);
}
TString::TString(const TString& other) : TString(static_cast<const IString&>(other)) {}
TString::TString(const char16_t* text) : m_holder(new Holder) { CopyUnits(text, Length(text)); }
TString::TString(const char16_t* text, int count) : m_holder(new Holder) { CopyUnits(text, text ? count : 0); }
TString::TString(const char* utf8) : m_holder(new Holder) { AssignUtf8(utf8, utf8 ? int(strlen(utf8)) : 0); }

TString::~TString() {
  Reset();
  delete m_holder;
}

TString& TString::operator=(const TString& other) {
  if (this != &other) Assign(other);
  return *this;
}

void TString::Reset() {
  if (m_holder) free(m_holder->units);
  if (m_holder) m_holder->units = nullptr;
}

// Does not free earlier units, so the holder must be empty, as it is in the constructors. If the
// allocation fails, the string is left without text.
void TString::CopyUnits(const char16_t* text, int count) {
  if (count < 0) count = 0;
  char16_t* units = static_cast<char16_t*>(malloc(sizeof(char16_t) * (size_t(count) + 1)));
  if (!units) return;
  if (count) memcpy(units, text, sizeof(char16_t) * size_t(count));
  units[count] = 0;
  m_holder->units = units;
}

int TString::Assign(const IString& other) {
  if (&other == this) return 0;
  TString copy(other);
  Reset();
  m_holder->units = copy.m_holder->units;
  // The buffer now belongs to this string. Without the null, the destructor of the copy would free
  // it a second time.
  copy.m_holder->units = nullptr;
  return 0;
}

int TString::Assign(const char16_t* text, int count) {
  // (The source may lie inside this string's own buffer.)
  TString copy(text, count);
  return Assign(copy);
}

int TString::Assign(const char32_t* text, int count) {
  Reset();
  if (!text || count < 0) count = 0;
  // Room for the worst case, in which each code point needs two units, plus the terminator.
  char16_t* units = static_cast<char16_t*>(malloc(sizeof(char16_t) * (2 * size_t(count) + 1)));
  if (!units) return 0;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const char32_t cp = text[i];
    if (cp >= 0x10000) {
      // 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves a subtraction. U+1F600 gives 0xD7C0 +
      // 0x7D = 0xD83D, then 0xDC00 | 0x200 = 0xDE00.
      units[n++] = char16_t(0xD7C0 + (cp >> 10));
      units[n++] = char16_t(0xDC00 | (cp & 0x3FF));
    } else {
      units[n++] = char16_t(cp);
    }
  }
  units[n] = 0;
  char16_t* shrunk = static_cast<char16_t*>(realloc(units, sizeof(char16_t) * (size_t(n) + 1)));
  // When realloc fails the larger block is still valid, so it is kept.
  m_holder->units = shrunk ? shrunk : units;
  return 0;
}

int TString::DecodeUtf8(const unsigned char* in, int count, char16_t* out, int room) {
  int written = 0;
  unsigned long unit = 0;  // the pending code point
  int expected = 0, got = 0;
  bool pending = false;
  auto put = [&](unsigned long cp) {
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // Four bytes in leave room for the two units of the pair.
      if (written + 2 > room) return;
      out[written++] = char16_t(0xD7C0 + (cp >> 10));
      out[written++] = char16_t(0xDC00 | (cp & 0x3FF));
    } else if (written < room) {
      out[written++] = char16_t(cp);
    }
  };
  for (int i = 0; i < count && written < room; ++i) {
    const unsigned char b = in[i];
    if (b < 0x80) {
      pending = false;  // a partial unit is replaced
      put(b);
    } else if ((b & 0xC0) == 0xC0) {
      if (pending) {
        pending = false;  // completes the partial unit; the lead byte is dropped
        put(unit);
        continue;
      }
      // The leading one bits give the sequence length. For E2 82 AC, ones is 3, two more bytes are
      // expected and unit starts as 2; the next bytes make it 0x82 and then 0x20AC.
      int ones = 0;
      while (ones < 8 && (b & (0x80 >> ones))) ++ones;
      expected = ones - 1;
      got = 0;
      unit = b & (0xFFu >> (ones + 1));
      pending = true;
    } else if (pending) {
      unit = (unit << 6) | (b & 0x3F);
      if (++got == expected) {
        pending = false;
        put(unit);
      }
    }
    // (a continuation byte without a sequence is skipped)
  }
  // A sequence still pending when the input ends writes nothing.
  return written;
}

int TString::AssignUtf8(const char* text, int byteCount) {
  Reset();
  if (!text || byteCount < 0) byteCount = 0;
  // One unit per byte is enough, since only a four-byte sequence gives two units.
  char16_t* units = static_cast<char16_t*>(malloc(sizeof(char16_t) * (size_t(byteCount) + 1)));
  if (!units) return 0;
  const int n = DecodeUtf8(reinterpret_cast<const unsigned char*>(text), byteCount, units, byteCount);
  units[n] = 0;
  char16_t* shrunk = static_cast<char16_t*>(realloc(units, sizeof(char16_t) * (size_t(n) + 1)));
  m_holder->units = shrunk ? shrunk : units;
  return 0;
}

const char16_t* TString::GetBuffer() const { return m_holder ? m_holder->units : nullptr; }

int TString::GetLength() const {
  if (!m_holder) return -1;
  // Counted up to the first zero unit on each call, so text behind an embedded zero is not seen,
  // and loops should keep the result.
  return Length(m_holder->units);
}

int TString::CompareNoCase(const IString& other) const { return CompareUnits(GetBuffer(), other.GetBuffer(), true); }
int TString::Compare(const IString& other) const { return CompareUnits(GetBuffer(), other.GetBuffer(), false); }
// Ignores case, unlike the IString overload.
int TString::Compare(const char* utf8) const { return CompareNoCase(TString(utf8)); }

bool TString::Append(const TString& other) {
  const int add = other.GetLength();
  if (add <= 0) return true;
  const int have = GetLength();
  char16_t* units = static_cast<char16_t*>(malloc(sizeof(char16_t) * (size_t(have) + size_t(add) + 1)));
  if (!units) return false;
  if (have > 0) memcpy(units, GetBuffer(), sizeof(char16_t) * size_t(have));
  memcpy(units + have, other.GetBuffer(), sizeof(char16_t) * size_t(add));
  units[have + add] = 0;
  // The old buffer goes only after both copies are made, so a string can be appended to itself.
  // "abc" and "de" need 3 + 2 + 1 units.
  Reset();
  m_holder->units = units;
  return true;
}

}  // namespace tq7Api
