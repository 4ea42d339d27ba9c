// The recording renderer with the text widths the GL renderer gives with
// the label font loaded (the glyph renderer over DejaVu at 20 pixels); no
// fonts: every text is 0 wide.
#pragma once
#include "Platform/StrOps.h"
#include "support/dejavu_measure.h"
#include "support/recording_renderer.h"

namespace wayline_test {

struct DejaVuWidthRenderer : CRecordingRenderer {
  explicit DejaVuWidthRenderer(CSceneMgr* scene) : CRecordingRenderer(scene) {}
  DejaVuMeasure* fonts = nullptr;
  int32 GetTextWidth(const wchar* text, int32 n, int32* advances, int32 logical) const override {
    if (!fonts || !text) return 0;
    if (n < 0) n = int32(TQ7StrLen(text));
    return fonts->Width(text, n, advances, logical != 0);
  }
};

}  // namespace wayline_test
