// The world squares' label host for tests: which countries have installed
// maps, the names at string offsets (a name longer than the buffer fills it
// without a terminator, as the reader does), the altitude a test sets; the
// string reads, the country checks and the labels made are kept.
#pragma once
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/LabelItems.h"
#include "Engine/MapRes/WorldMap/SquareData.h"

namespace wayline_test {

struct SquareLabelHost : CSquareData::ILabelHost {
  bool checkMaps = false, low = false;
  std::map<int32, bool> covered;
  std::map<uint32, std::u16string> names;
  std::vector<bool> mainAsked;
  std::vector<uint32> capacities;
  int hasCountryCalls = 0;
  uint8 cache[255];
  std::vector<std::unique_ptr<TLabelItemBase>> labels;
  SquareLabelHost() { std::fill(std::begin(cache), std::end(cache), uint8(255)); }
  bool ChecksInstalledMaps() override { return checkMaps; }
  bool HasCountry(int32 c) override {
    ++hasCountryCalls;
    return covered[c];
  }
  // A reader that fills the whole buffer without a terminator when the
  // name is longer.
  bool GetString(uint32 offset, bool main, wchar* buffer, uint32 capacity) override {
    mainAsked.push_back(main);
    capacities.push_back(capacity);
    const std::u16string& s = names[offset];
    const size_t n = s.size() < capacity ? s.size() : capacity;
    std::copy(s.begin(), s.begin() + long(n), buffer);
    if (n < capacity) buffer[n] = 0;
    return true;
  }
  bool IsAtLowAltitude() override { return low; }
  void AddLabel(TLabelItemBase* l) override { labels.emplace_back(l); }
  uint8* CountryCache() override { return cache; }
  const TLabelNode* Node(size_t i) { return labels[i]->AsNode(); }
};

}  // namespace wayline_test
