// The route label manager's scene over a GL screen: the labels of the shown
// routes are drawn on GL by the engine's label renderer, whose map points
// go to the screen's pixels (a square of `size` pixels over `span` map
// units from (x0, y0), y downwards); no top limit, no application
// contents.
#pragma once
#include "Engine/Graphics/PeripheryGL.h"
#include "support/route_label_host.h"

namespace wayline_test {

struct ScreenLabels : RouteLabelHost {
  struct Renderer : CRouteLabelRendererGL {
    Renderer(COpenGLRenderer* r, int32 x0, int32 y0, int32 span, int32 size)
        : CRouteLabelRendererGL(r), x0(x0), y0(y0), span(span), size(size) {}
    bool WorldToScreen(const vec2& m, vec2& s) override {
      s = vec2(float((m.x - float(x0)) * float(size) / float(span)),
               float(size) - float((m.y - float(y0)) * float(size) / float(span)));
      return true;
    }
    int32 GetLabelTopLimit() override { return 0; }
    bool DrawRouteLabelContents(int32, int32, int32) override { return false; }
    int32 x0, y0, span, size;
  };
  explicit ScreenLabels(Renderer* r) : gl(r) {}
  IRouteLabelRenderer* GetLabelRenderer() override { return gl; }
  Renderer* gl;
};

}  // namespace wayline_test
