// A decoder of the test's own for the online services' protocol-buffer
// bodies: the fields between the 03 and 04 frame bytes, in wire order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace wayline_test {

// One field as read back by a decoder of the test's own.
struct Field {
  uint32 tag;
  uint64 value;       // varints
  std::string bytes;  // length-delimited fields
};

inline bool ReadVarint(const std::string& s, size_t& i, uint64& v, int* length = nullptr) {
  v = 0;
  int shift = 0, n = 0;
  while (i < s.size() && shift < 70) {
    uint8 b = uint8(s[i++]);
    ++n;
    v |= uint64(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) {
      if (length) *length = n;
      return true;
    }
  }
  return false;
}

// The fields between the 03 and 04 frame bytes, in wire order.
inline std::vector<Field> Fields(const std::string& body) {
  std::vector<Field> out;
  EXPECT_GE(body.size(), 2u);
  if (body.size() < 2) return out;
  EXPECT_EQ('\x03', body.front());
  EXPECT_EQ('\x04', body.back());
  std::string inner = body.substr(1, body.size() - 2);
  size_t i = 0;
  while (i < inner.size()) {
    uint64 tag, v;
    if (!ReadVarint(inner, i, tag)) break;
    Field f{uint32(tag), 0, std::string()};
    if (!ReadVarint(inner, i, v)) break;
    if ((tag & 7) == 2) {
      f.bytes = inner.substr(i, size_t(v));
      i += size_t(v);
    } else {
      f.value = v;
    }
    out.push_back(f);
  }
  EXPECT_EQ(inner.size(), i);
  return out;
}

// The fields of a nested message (no frame bytes).
inline std::vector<Field> NestedFields(const std::string& bytes) { return Fields("\x03" + bytes + "\x04"); }

}  // namespace wayline_test
