// Language codes: an ISO 639-2 language, an ISO 3166 alpha-3 region, an
// ISO 15924 script and a variant. Each letter field is also read as a 32-bit
// little-endian integer (first letter in the low byte).
#pragma once
#include "Platform/TQ7Types.h"

struct TLanguageCode {
  uint32 language = 0;  // 3 lower-case letters and a 0 byte
  uint32 region = 0;    // 3 upper-case letters and a 0 byte
  uint32 script = 0;    // 4 letters, the first upper-case
  uint32 variant = 0;   // 0, 256 or 512

  TLanguageCode() {}
  // Parses "lng[-REG][-Scrp][-v]"; a text that does not parse leaves the
  // code all zero.
  explicit TLanguageCode(const char* text) { Parse(text, this); }

  // 1 when text parses; out may be null (validation only).
  static int32 Parse(const char* text, TLanguageCode* out);
  // "lng[-REG][-Scrp-v]"; out holds at least 20 bytes.
  void ToString(char* out) const;

  // The letter integer of a code text ("deu" -> 'd' | 'e' << 8 | 'u' << 16).
  static constexpr uint32 Letters(const char* s) {
    uint32 v = 0;
    for (int i = 0; i < 4 && s[i]; ++i) v |= uint32(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
  }
};
