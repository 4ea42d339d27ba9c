// What the guidance panel's drawing and its layout passes share: even
// sizes, text widths measured by the renderer and the blank between words.
#pragma once
#include "Engine/Graphics/Renderer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"

namespace NavGuidancePanelText {

inline int32 Even(int32 v) { return v + (v & 1); }

class RendererWidths : public ITextWidth {
 public:
  explicit RendererWidths(CRenderer* r) : m_r(r) {}
  int32 GetTextWidth(const wchar* text, int32 length) override { return m_r->GetTextWidth(text, length, nullptr, false); }

 private:
  CRenderer* m_r;
};

constexpr wchar kSpace[] = {' ', 0};

}  // namespace NavGuidancePanelText
