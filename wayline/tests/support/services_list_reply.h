// The services directory's reply as the loopback server sends it: records of
// a service id, its base addresses and its country exceptions.
#pragma once
#include <stdint.h>

#include <string>

namespace wayline_test {

inline std::string Varint(uint64_t v) {
  std::string out;
  do {
    uint8_t b = uint8_t(v & 0x7F);
    v >>= 7;
    out += char(v ? b | 0x80 : b);
  } while (v);
  return out;
}
inline std::string Text(uint32_t field, const std::string& s) { return Varint(field * 8 + 2) + Varint(s.size()) + s; }
// One record: 03, the service id, the base addresses, the exceptions, 04.
inline std::string Record(uint32_t id, const std::string& addresses, const std::string& excAddresses = "",
                          const std::string& excCountries = "") {
  std::string r = "\x03" + Varint(1 * 8 + 0) + Varint(id);
  if (!addresses.empty()) r += Text(2, addresses);
  if (!excCountries.empty()) r += Text(3, Text(1, excAddresses) + Text(2, excCountries));
  return r + "\x04";
}

}  // namespace wayline_test
