/*
 * Draws and measures single lines of text with a font renderer that is looked up anew on each
 * call. DrawText wraps the client's bitmap, works out the room left for the line, shortens the
 * text to it and draws, while MeasureText only selects the font and asks for its sizes. Both save
 * the font state before SelectFont, since the renderer is shared with others. Both return 0 on
 * success and -21 without a font renderer.
 */
#include "Engine/TQ7CommonUi/RenderingUtilsImpl.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Utils/BitmapDepth.h"
#include <BitmapApi.h>
#include <MapServiceApi.h>
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Text/FontRenderer.h"
#include "Platform/stl/vector.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

namespace {

const double kDegrees = 0.017453292519943295;
// The smallest |cos| the available width is divided by.
const double kMinCos = 1e-3;

// Wraps the bitmap's pixels for drawing; false when it has none or its rows
// are too short.
bool Wrap(tq7Api::IBitmap& bitmap, tq7POffscreen& target, TOffscreenInfo& info) {
  const int32 w = bitmap.GetWidth(), h = bitmap.GetHeight(), bits = GetBitmapBitsPerPixel(bitmap);
  if (!bitmap.GetBits() || !DescribeClientPixels(info, w, h, bits, bitmap.GetRowLength())) return false;
  target.Attach(bitmap.GetBits(), info);
  return true;
}

// The id itself serves as the size given to SelectFont; zero and negative ids become 1.
uint32 FontSize(int fontId) { return fontId > 0 ? uint32(fontId) : 1u; }

}  // namespace

tq7PFontRenderer* RenderingUtilsImpl::EngineFontRenderer() {
  // Exists is tested before GetRenderer, and null is returned when either the static data or the
  // renderer is absent.
  IEngineRenderer* renderer = CStaticData::Exists() ? CStaticData::GetRenderer() : nullptr;
  return renderer ? renderer->GetTextFontRenderer() : nullptr;
}

int RenderingUtilsImpl::DrawText(tq7Api::IBitmap& image, const tq7Api::IString& text, int fontId,
                                 const tq7Api::TXy& position, uint32_t colour, int outlineWidth,
                                 uint32_t outlineColour, double angleDegrees) {
  tq7PFontRenderer* fonts = Fonts();
  if (!fonts) return -21;
  // An infinite or NaN angle would make the sine and cosine NaN and the rounded position
  // meaningless, so it is refused with -2, like a bitmap that can't be wrapped.
  if (!std::isfinite(angleDegrees)) return -2;
  tq7POffscreen target;
  TOffscreenInfo info;
  if (!Wrap(image, target, info)) return -2;

  tq7PFontRenderer::PFontStateSaver keep(*fonts);
  tq7PFontRenderer::TFontMetrics* metrics = nullptr;
  fonts->SelectFont(metrics, FontSize(fontId), tq7PFontRenderer::fsRegular);
  const int32 w = info.nWidth, h = info.nHeight;
  // The caller gives the top of the line; adding the ascent moves y down to the baseline.
  int32 x = position.x, y = position.y + (metrics ? metrics->ascent : 0);
  double available = double(w) - double(position.x);
  double c = 1, s = 0;
  if (angleDegrees != 0) {
    c = std::cos(angleDegrees * kDegrees);
    s = std::sin(angleDegrees * kDegrees);
    const double px = x, py = y;
    // The baseline point is turned about (0, 0) of the bitmap, not about the text's own start.
    // Both results need the unturned values, hence the copies px and py.
    x = int32(std::lround(px * c - py * s));
    y = int32(std::lround(py * c + px * s));
    // A steep or reversed line would get an endless or negative width: the
    // image's diagonal is the most a line inside it can take.
    available = std::min(available / std::max(std::fabs(c), kMinCos), std::hypot(double(w), double(h)));
  }
  const char16_t* chars = text.GetBuffer();
  const int32 length = text.GetLength();
  // Converting a double outside the int32 range is undefined, so both ends are cut first. In a 200
  // by 100 image with x 20, 60 degrees gives 180 / 0.5 = 360, cut to the diagonal and then to 223.
  const int32 limit = available <= 0 ? 0 : available >= double(std::numeric_limits<int32>::max()) ?
                                           std::numeric_limits<int32>::max() : int32(available);
  int32 fit = 0;
  fonts->GetTextWidth(chars, length, false, limit, &fit, nullptr);
  tq7std::vector<char16_t> shown;
  if (fit >= length) {
    shown.assign(chars, chars + length);
  } else {
    // Three of the fitting characters give way to the dots: if 10 of 20 fit, 7 are kept. Below 4
    // only the dots remain.
    const int32 kept = fit < 4 ? 0 : fit - 3;
    shown.assign(chars, chars + kept);
    for (int i = 0; i < 3; ++i) shown.push_back(u'.');
  }
  // The renderer's DrawText gets no length, so the copy has to end with a zero.
  shown.push_back(0);
  const recti clip(0, 0, w, h);
  fonts->DrawText(shown.data(), false, x, y, float(c), float(-s), target, colour, outlineWidth, outlineColour, clip,
                  false);
  // Lets go of the client's pixels, which belong to the bitmap and not to target.
  target.Attach(nullptr, info);
  return 0;
}

int RenderingUtilsImpl::MeasureText(const tq7Api::IString& text, int fontId, tq7Api::TSize& size) {
  tq7PFontRenderer* fonts = Fonts();
  if (!fonts) return -21;
  tq7PFontRenderer::PFontStateSaver keep(*fonts);
  tq7PFontRenderer::TFontMetrics* metrics = nullptr;
  fonts->SelectFont(metrics, FontSize(fontId), tq7PFontRenderer::fsRegular);
  // The largest limit keeps the width from being cut. Empty text has width 0 but still the font's
  // full height.
  size.width = text.GetLength() > 0 ? fonts->GetTextWidth(text.GetBuffer(), text.GetLength(), false,
                                                          std::numeric_limits<int32>::max(), nullptr, nullptr)
                                    : 0;
  size.height = metrics ? metrics->ascent + metrics->descent : 0;
  return 0;
}

}  // namespace tq7ApiImpl
