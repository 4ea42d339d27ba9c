// Car archives for the following car: the properties record of
// "cars3d.info", a file bundle of named sections and an archive of one
// triangle a part.
#pragma once
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Navigation/FollowCar.h"
#include "Periphery/model_writer.h"

namespace car_archive {

using model_writer::Bytes;
using model_writer::Put16;
using model_writer::Put32;

inline void PutDouble(Bytes& b, double v) {
  uint8_t raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}

// The properties record: start group, fixed 64-bit fields 1..10, end group.
inline Bytes Properties(const std::vector<double>& values, const Bytes& extra = {}, bool close = true) {
  Bytes b{0x03};
  b.insert(b.end(), extra.begin(), extra.end());
  for (size_t i = 0; i < values.size(); ++i) {
    b.push_back(uint8_t((i + 1) << 3 | 1));
    PutDouble(b, values[i]);
  }
  if (close) b.push_back(0x04);
  return b;
}

inline const std::vector<double> kCar = {2.0, 4.0, 1.5, 1.25, 7, 8, 9, 0.5, 0.25, 1.0};

inline uint32_t NameHash(const std::string& name) {
  uint32_t h = 0;
  for (unsigned char c : name) h = h * 31u + uint32_t(int32_t(int8_t(c)));
  return h;
}

inline void Put64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A file bundle: 64 leading bytes, "BD", count, reserved, end offset, the
// entries by ascending name hash, then each section (name length, name,
// data).
inline Bytes Bundle(std::vector<std::pair<std::string, Bytes>> sections) {
  std::sort(sections.begin(), sections.end(),
            [](const auto& a, const auto& b) { return NameHash(a.first) < NameHash(b.first); });
  const uint64_t n = sections.size();
  Bytes body;
  std::vector<uint64_t> offsets;
  uint64_t at = 78 + 12 * n;
  for (auto& s : sections) {
    offsets.push_back(at);
    Put32(body, uint32_t(s.first.size()));
    body.insert(body.end(), s.first.begin(), s.first.end());
    body.insert(body.end(), s.second.begin(), s.second.end());
    at += 4 + s.first.size() + s.second.size();
  }
  Bytes out(64, 0);
  out.push_back('B');
  out.push_back('D');
  Put16(out, uint16_t(n));
  Put16(out, 0);
  Put64(out, at);
  for (size_t i = 0; i < sections.size(); ++i) {
    Put32(out, NameHash(sections[i].first));
    Put64(out, offsets[i]);
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// One triangle; part p is moved by p along x so that parts differ.
inline Bytes Part(int p) {
  using namespace model_writer;
  const float x = float(p);
  return Model(Object("P", Chunk(0x4100, Cat({Positions({x - 1, -1, 0, x + 1, -1, 0, x, 1, 2}), Faces({0, 1, 2}, {})}))));
}

// The properties and parts 0 to 10, less the skipped ones.
inline std::vector<std::pair<std::string, Bytes>> Archive(const Bytes& info, std::initializer_list<int> skipped = {}) {
  std::vector<std::pair<std::string, Bytes>> s;
  if (!info.empty()) s.push_back({"cars3d.info", info});
  for (int p = 0; p < CFollowCar::kParts; ++p)
    if (std::find(skipped.begin(), skipped.end(), p) == skipped.end())
      s.push_back({"part_" + std::to_string(p) + ".3ds", Part(p)});
  return s;
}

}  // namespace car_archive
