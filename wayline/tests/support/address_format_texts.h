// The number formats of a map's address records as the texts a test gives,
// by their reference (a reference without one reads as none).
#pragma once
#include <map>
#include <string>

#include "SearchSys/inc/Common/AddressRecord.h"

namespace wayline_test {

struct AddressFormatTexts : IAddressFormats {
  const wchar* GetFormat(uint32 reference) override {
    auto it = texts.find(reference);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
  std::map<uint32, std::u16string> texts;
};

}  // namespace wayline_test
