// The link records of a tile as the bytes a test gives, by their offset (an
// offset without a record reads as none).
#pragma once
#include <map>

#include "SearchSys/inc/Common/LinkDecoding.h"
#include "support/mapwriter/MapWriter.h"

namespace wayline_test {

struct LinkRecordBytes : public ILinkRecordSource {
  std::map<uint32, mapwriter::Bytes> at;
  const uint8* RecordAt(uint32 offset, uint32& size) override {
    auto it = at.find(offset);
    if (it == at.end()) return nullptr;
    size = uint32(it->second.size());
    return it->second.data();
  }
};

}  // namespace wayline_test
