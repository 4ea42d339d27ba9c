// The engine's GL renderer that also keeps, for the last frame, the text
// runs drawn along a direction (where each starts, its direction, its width
// in the font's advances and the font's height) and the texts drawn at a
// point (with their colour, halo colour and halo width, and the size of the
// label font last set); the pixels come from the GL renderer itself.
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"

namespace wayline_test {

class TextRunRenderer : public CEngineRendererGL {
 public:
  struct TRun {
    std::u16string text;
    double x, y, cosine, sine, width, height;
    uint32 colour = 0, outline = 0;  // point texts: the text and halo colours and the halo's width
    float outlineWidth = 0;
  };
  using CEngineRendererGL::CEngineRendererGL;
  static IEngineRenderer* Make(CSceneMgr* scene) {
    TextRunRenderer* r = new TextRunRenderer(scene);
    if (!r->Start()) {
      delete r;
      return nullptr;
    }
    return r;
  }
  void BeginFrame() override {
    runs.clear();
    texts.clear();
    textFontSizes.clear();
    CEngineRendererGL::BeginFrame();
  }
  void SetTextPosition(int32 x, int32 y) override {
    position = vec2i(x, y);
    CEngineRendererGL::SetTextPosition(x, y);
  }
  void DrawTextAlong(const wchar* text, float cosine, float sine, uint32 outline, float outlineWidth) override {
    std::u16string t(text);
    runs.push_back({t, double(position.x), double(position.y), cosine, sine,
                    double(GetTextWidth(text, int32(t.size()), nullptr, 0)), double(GetFontHeight())});
    CEngineRendererGL::DrawTextAlong(text, cosine, sine, outline, outlineWidth);
  }
  // The texts drawn at a point (settlement names, the scale bar's text):
  // the point and the text's width and height.
  void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth) override {
    std::u16string t(text);
    texts.push_back({t, double(position.x), double(position.y), 1, 0,
                     double(GetTextWidth(text, int32(t.size()), nullptr, 0)), double(GetFontHeight()), GetColor(),
                     outline, outlineWidth});
    textFontSizes.push_back(fontSize);
    CEngineRendererGL::DrawText(text, scale, outline, outlineWidth);
  }
  // The size of the font record last set (the label fonts by layer).
  void SetFont(const TFont& f) override {
    fontSize = f.size;
    CEngineRendererGL::SetFont(f);
  }
  std::vector<TRun> runs, texts;
  std::vector<int32> textFontSizes;  // beside texts
  int32 fontSize = 0;
  vec2i position;
};

}  // namespace wayline_test
