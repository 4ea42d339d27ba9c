// A vertex buffer scene whose road colours (by kind: 0 casing, 1 fill, and
// class) and area colours (by pass) are what a test gives; every other
// answer is the fake scene's.
#pragma once
#include <functional>
#include <utility>

#include "support/vbo_fakes.h"

namespace wayline_test {

class ColourVBOScene : public vbo_test::FakeVBOScene {
 public:
  ColourVBOScene(IVBORenderer* r, std::function<uint32(int32 kind, int32 cls)> roadColour,
                 std::function<uint32(int32 pass)> areaColour)
      : FakeVBOScene(r), m_road(std::move(roadColour)), m_area(std::move(areaColour)) {}
  uint32 GetRoadColour(int32 kind, int32 cls) override { return m_road(kind, cls); }
  uint32 GetAreaColour(int32 pass) override { return m_area(pass); }

 private:
  std::function<uint32(int32, int32)> m_road;
  std::function<uint32(int32)> m_area;
};

}  // namespace wayline_test
