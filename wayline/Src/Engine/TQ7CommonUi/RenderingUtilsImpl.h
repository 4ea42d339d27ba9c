// The public interface's text utilities over the engine's font renderer:
// a string drawn into a client bitmap of format 0 (24-bit), 1 (16-bit) or
// 2 (32-bit), optionally turned and shortened with "...", and measured.
#pragma once
#include <RenderingUtilsApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7PFontRenderer;

namespace tq7ApiImpl {

class RenderingUtilsImpl : public tq7Api::IRenderingUtils, public tq7Alloc {
 public:
  // Where the font renderer comes from (null: none now).
  typedef tq7PFontRenderer* (*TFontSource)();
  // Without a source: the engine renderer's font renderer.
  explicit RenderingUtilsImpl(TFontSource source = nullptr) : m_source(source) {}

  int DrawText(tq7Api::IBitmap& image, const tq7Api::IString& text, int fontId, const tq7Api::TXy& position,
               uint32_t colour, int outlineWidth, uint32_t outlineColour, double angleDegrees) override;
  int MeasureText(const tq7Api::IString& text, int fontId, tq7Api::TSize& size) override;

  // The engine renderer's font renderer, or null.
  static tq7PFontRenderer* EngineFontRenderer();

 private:
  tq7PFontRenderer* Fonts() const { return m_source ? m_source() : EngineFontRenderer(); }
  TFontSource m_source;
};

}  // namespace tq7ApiImpl
