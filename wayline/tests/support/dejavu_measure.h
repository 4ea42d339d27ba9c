// Text widths for label tests from the engine's glyph renderer over
// Debian's DejaVu faces (right-to-left texts through the bidi parser).
#pragma once
#include <string>

#include "Graphics/test_fonts.h"
#include "Engine/Managers/LabelMgr.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Text/FontRenderer.h"

inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Widths from the engine's glyph renderer at 20 pixels.
struct DejaVuMeasure {
  tq7PFontRenderer fonts;
  bool ok = false;
  void Load() {
    const std::string res = testing_graphics::TestFonts::Install("label_fit_fonts");
    const std::u16string chf = W(res + "Fonts.chf"), font = W(res + "Font.sys");
    tq7PBinFile file(chf.c_str(), 2);
    ok = fonts.LoadFont(file, font.c_str(), 0, 1.f);
    tq7PFontRenderer::TFontMetrics* m = nullptr;
    if (ok) fonts.SelectFont(m, 20, tq7PFontRenderer::fsRegular);
  }
  // The width of a text as the GL renderer measures it: as one bidi
  // paragraph when logical, else glyph by glyph.
  int32 Width(const wchar* text, int32 n, int32* advances, bool logical) {
    return logical ? fonts.GetStringWidth(std::u16string(text, size_t(n)).c_str())
                   : fonts.GetTextWidth(text, n, false, 0x7FFFFFFF, nullptr, advances);
  }
  // Per-character widths (0 for right-to-left characters, whose width the
  // bidi measurement gives as a whole).
  int32 Widths(const wchar* text, int32 n, int32* widths) {
    return fonts.GetTextWidth(text, n, false, 1 << 30, nullptr, widths);
  }
};

