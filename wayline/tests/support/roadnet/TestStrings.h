// Interface texts with known wordings for routing and guidance tests.
#pragma once
#include <map>
#include <string>

#include "SearchSys/inc/Common/RoadNetwork.h"

namespace roadnet_test {

class TestStrings : public IUIString {
 public:
  TestStrings();
  const wchar* GetStringUI(const int32& id) override;
  // The wording of an id ("" for an unknown id).
  std::u16string Text(int32 id) const;
  void Set(int32 id, const std::u16string& text) { m_texts[id] = text; }

 private:
  std::map<int32, std::u16string> m_texts;
};

// A map data source stand-in: the double needs none, the engine passes one.
IReader* FakeReader();

}  // namespace roadnet_test
