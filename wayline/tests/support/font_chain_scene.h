// The street chains' labeller scene with the renderer's text widths at a
// font size a test gives (font style 0).
#pragma once
#include "Engine/Graphics/Renderer.h"
#include "support/street_chain_tile.h"

namespace wayline_test {

class FontChainScene : public testing_support::ChainScene {
 public:
  FontChainScene(CRenderer& r, int32 fontSize) : m_r(r), m_fontSize(fontSize) {}
  float MeasureName(const tq7PWString& name, float, tq7std::vector<float>& adv) override {
    m_r.SetFontStyle(0);
    m_r.SetFontSize(m_fontSize, true);
    adv.clear();
    for (uint32 i = 0; i < name.GetLength(); ++i) adv.push_back(float(m_r.GetTextWidth(name.GetString() + i, 1, nullptr, false)));
    return float(m_r.GetTextWidth(name.GetString(), int32(name.GetLength()), nullptr, false));
  }

 private:
  CRenderer& m_r;
  int32 m_fontSize;
};

}  // namespace wayline_test
