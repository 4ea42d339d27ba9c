// Entries of the online overlay service's overlay list as the service sends
// them and as the list cache file keeps them: each 03 ... 04.
#pragma once
#include <cstdint>
#include <string>

#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"

namespace wayline_test {

inline std::string OverlayVarint(uint64_t v) {
  std::string out;
  do {
    const uint8_t b = uint8_t(v & 0x7F);
    v >>= 7;
    out += char(v ? b | 0x80 : b);
  } while (v);
  return out;
}

// An entry with its id, name, the level range 3-6 and the version of the
// overlay's init data.
inline std::string OverlayListEntry(uint16_t id, const std::string& name, uint32_t initVersion) {
  return "\x03\x08" + OverlayVarint(id) + "\x12" + OverlayVarint(name.size()) + name + std::string("\x90\x01") +
         OverlayVarint(3) + std::string("\x98\x01") + OverlayVarint(6) + std::string("\xA0\x01") +
         OverlayVarint(initVersion) + "\x04";
}

// Writes a finished list cache file ("olst", format 1, body); false when it
// cannot be written.
inline bool WriteOverlayListFile(const TSharedPath& path, const std::string& body) {
  OverlayListFileWriter w(path);
  return w.Begin() && w.Write(body.data(), uint32(body.size())) && w.Finish();
}

}  // namespace wayline_test
