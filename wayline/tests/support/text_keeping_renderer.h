// The engine's GL renderer that also keeps where the texts and the textured
// quads of the frame went: each text with its position, alignment, colour,
// width and font height, each quad with its rectangle and colour (the
// pixels come from the GL renderer itself).
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"

namespace wayline_test {

class TextKeepingRenderer : public CEngineRendererGL {
 public:
  struct TText {
    std::u16string text;
    vec2i pos;
    uint32 align, color;
    int32 width, height;
  };
  struct TQuad {
    rectf rc;
    uint32 color;
  };
  using CEngineRendererGL::CEngineRendererGL;
  void SetTextAlign(uint32 flags) override {
    align = flags;
    CEngineRendererGL::SetTextAlign(flags);
  }
  void SetTextPosition(int32 x, int32 y) override {
    position = vec2i(x, y);
    CEngineRendererGL::SetTextPosition(x, y);
  }
  void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth) override {
    if (text)
      texts.push_back({std::u16string(text), position, align, GetColor(), GetTextWidth(text, -1, nullptr, 0),
                       GetFontHeight()});
    CEngineRendererGL::DrawText(text, scale, outline, outlineWidth);
  }
  void DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) override {
    quads.push_back({rc, GetColor()});
    CEngineRendererGL::DrawTexturedRect(rc, uv, texture);
  }
  void Forget() {
    texts.clear();
    quads.clear();
  }
  std::vector<TText> texts;
  std::vector<TQuad> quads;
  vec2i position;
  uint32 align = 0;
};

}  // namespace wayline_test
