// Text measurers of the layout renderer: one where a dot is 20 pixels wide
// and every other character 10, and one that measures with a font renderer.
#pragma once
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/Text/FontRenderer.h"

namespace wayline_test {

// Widths of a fixed table: letters 10 px, "." 20 px.
class WideDots : public ITextWidth {
 public:
  int32 GetTextWidth(const wchar* text, int32 n) override {
    int32 w = 0;
    for (int32 i = 0; i < n; ++i) w += text[i] == u'.' ? 20 : 10;
    return w;
  }
};

// The platform's font renderer with DejaVu Sans at 16 px.
class FontWidths : public ITextWidth {
 public:
  explicit FontWidths(tq7PFontRenderer& f) : m_fonts(f) {}
  int32 GetTextWidth(const wchar* text, int32 n) override {
    return m_fonts.GetTextWidth(text, n, false, 0x7FFFFFFF, nullptr, nullptr);
  }

 private:
  tq7PFontRenderer& m_fonts;
};

}  // namespace wayline_test
