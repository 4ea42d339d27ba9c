// An item a text filter is applied to, with the given texts (a null entry
// stands for a missing text).
#pragma once
#include <ApiServices.h>

#include <vector>

#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class TextFilterItem : public tq7Api::ITextFilterSource {
 public:
  explicit TextFilterItem(std::vector<const char*> texts) {
    for (const char* t : texts) strings.emplace_back(t ? t : ""), present.push_back(t != nullptr);
  }
  const tq7Api::IString* GetText(int index) const override {
    return present[size_t(index)] ? &strings[size_t(index)] : nullptr;
  }
  int GetTextCount() const override { return int(strings.size()); }
  std::vector<tq7ApiImpl::TStringImpl> strings;
  std::vector<bool> present;
};

}  // namespace wayline_test
