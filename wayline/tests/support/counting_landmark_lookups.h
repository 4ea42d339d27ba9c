// Landmark sources and filters that count the work done on them: a list
// counting the look-ups of its items and a street filter counting the
// entries it tests (all its copies together); both answer as their product
// classes do.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"

namespace wayline_test {

// A source that counts the look-ups of its items (the view looks an item
// up once for every match test).
class CountingLandmarkList : public tq7ApiImpl::CLandmarkListImpl {
 public:
  explicit CountingLandmarkList(int* lookups) : m_lookups(lookups) {}
  tq7Api::ILandmark* GetAt(int index) override {
    ++*m_lookups;
    return tq7ApiImpl::CLandmarkListImpl::GetAt(index);
  }

 private:
  int* m_lookups;
};

// A street filter that counts the entries it tests.
class CountingStreetFilter : public tq7CommonUi::CLandmarkFilter {
 public:
  CountingStreetFilter() : CLandmarkFilter(nullptr, 5) {}
  CountingStreetFilter(const CountingStreetFilter& other) : CLandmarkFilter(other) {}
  CountingStreetFilter& operator=(const CountingStreetFilter& other) {
    CLandmarkFilter::operator=(other);
    return *this;
  }
  const tq7Api::IString& GetText(const tq7Api::ILandmark& item) override {
    ++tests;
    return CLandmarkFilter::GetText(item);
  }
  inline static int tests = 0;
};

}  // namespace wayline_test
