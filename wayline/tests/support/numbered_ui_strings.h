// Interface strings that answer every id with a prefix and its number
// ("ui12" by default), or with the text a test names for that id. Each
// answer stays valid for the strings' lifetime.
#pragma once
#include <map>
#include <string>
#include <utility>

#include "SearchSys/inc/Common/UIString.h"

namespace wayline_test {

class NumberedUiStrings : public IUIString {
 public:
  explicit NumberedUiStrings(std::string prefix = "ui") : m_prefix(std::move(prefix)) {}
  const wchar* GetUIString(uint32 id) override {
    auto n = named.find(id);
    if (n != named.end()) {
      texts[id] = n->second;
    } else {
      const std::string s = m_prefix + std::to_string(id);
      texts[id] = std::u16string(s.begin(), s.end());
    }
    return reinterpret_cast<const wchar*>(texts[id].c_str());
  }
  // Ids answered with their own text.
  std::map<uint32, std::u16string> named;
  std::map<uint32, std::u16string> texts;

 private:
  std::string m_prefix;
};

}  // namespace wayline_test
