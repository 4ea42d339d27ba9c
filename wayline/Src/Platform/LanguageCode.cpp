#include "Platform/LanguageCode.h"

#include <cstring>

namespace {

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint32 Pack(const char* s, int n) {
  uint32 v = 0;
  for (int i = 0; i < n; ++i) v |= uint32(static_cast<unsigned char>(s[i])) << (8 * i);
  return v;
}

void Unpack(uint32 v, char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

int32 TLanguageCode::Parse(const char* text, TLanguageCode* out) {
  TLanguageCode code;
  if (!text || std::strlen(text) < 3) return 0;
  int next = 0;  // 0 language, 1 region, 2 script, 3 variant
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, '-');
    size_t n = end ? size_t(end - p) : std::strlen(p);
    // A part of the wrong length is tried as the next kind of part.
    while (next < 4) {
      size_t want = next == 2 ? 4 : (next == 3 ? 1 : 3);
      if (n == want) break;
      ++next;
    }
    if (next >= 4) return 0;
    char part[4];
    for (size_t i = 0; i < n; ++i) {
      char c = p[i];
      if (next == 0) c = Lower(c);
      if (next == 1) c = Upper(c);
      if (next == 2) c = i == 0 ? Upper(c) : Lower(c);
      part[i] = c;
      bool ok = next == 3 ? (c >= '0' && c <= '2') : IsAlpha(c);
      if (!ok) return 0;
    }
    if (next == 0) code.language = Pack(part, 3);
    if (next == 1) code.region = Pack(part, 3);
    if (next == 2) code.script = Pack(part, 4);
    if (next == 3) code.variant = uint32(part[0] - '0') * 256;
    ++next;
    if (!end) break;
    p = end + 1;
  }
  if (out) *out = code;
  return 1;
}

void TLanguageCode::ToString(char* out) const {
  char* o = out;
  Unpack(language, o, 3);
  o += 3;
  if (region) {
    *o++ = '-';
    Unpack(region, o, 3);
    o += 3;
  }
  if (script) {
    *o++ = '-';
    Unpack(script, o, 4);
    o += 4;
    *o++ = '-';
    *o++ = char('0' + variant / 256);
  }
  *o = 0;
}
