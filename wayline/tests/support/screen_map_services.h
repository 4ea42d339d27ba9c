// Map services of a navigation screen beyond the one plain map: a second map
// beside the drawn one, and the one map counting the redraw requests.
#pragma once
#include "support/nav_instructions_doubles.h"

namespace wayline_test {

// The map services of a screen with a second map beside the drawn one,
// each of them in augmented mode when the test says so (as the map
// services' controller reports them).
class TwoMapServices : public OneMapServices {
 public:
  TwoMapServices(tq7Api::IMapService* main, tq7Api::IMapService* second, int32 w, int32 h)
      : OneMapServices(main, w, h), m_main(main), m_second(second) {}
  int32 GetMapServiceCount() override { return 2; }
  tq7Api::IMapService* GetMapServiceAt(int32 i) override { return i == 1 ? m_second : m_main; }
  bool IsARModeOn(tq7Api::IMapService* ms) override {
    return (ms == m_main && mainInAR) || (ms == m_second && secondInAR);
  }
  bool IsAnyMapServiceInARMode() override { return mainInAR || secondInAR; }
  bool mainInAR = false, secondInAR = false;

 private:
  tq7Api::IMapService* m_main;
  tq7Api::IMapService* m_second;
};

// The one map service, counting the controller's redraw requests.
class MarkedMapServices : public OneMapServices {
 public:
  using OneMapServices::OneMapServices;
  void SetRedrawMark(tq7Api::IMapService*, bool on) override { marks += on; }
  int marks = 0;
};

}  // namespace wayline_test
