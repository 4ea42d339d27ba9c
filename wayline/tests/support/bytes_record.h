// A database record of fixed bytes (a damaged or foreign body): it writes
// them as they are and reads nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "Platform/Database/db_record.h"
#include "Platform/Streams/Stream.h"

namespace wayline_test {

class BytesRecord : public dbrecord {
 public:
  explicit BytesRecord(const std::vector<uint8>& b) : bytes(b) {}
  bool read(tq7PStream&) override { return false; }
  bool write(tq7PStream& s) override { return s.Write(bytes.data(), uint32(bytes.size())) == bytes.size(); }
  std::vector<uint8> bytes;
};

}  // namespace wayline_test
