// The hardware font manager as the renderer's start-up needs it: created,
// initialised, reloaded after a resolution change and unloaded. Glyph
// rasterisation and the glyph cache live behind this interface.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRenderer;

class CFontManagerHW : public tq7Alloc {
 public:
  virtual ~CFontManagerHW() {}
  // 0 success, 1 no memory, 2 initialisation failed.
  virtual int32 Init(CRenderer* /*renderer*/) { m_loaded = true; m_reload = false; return 0; }
  virtual bool NeedsReload() const { return m_reload; }
  virtual void UnloadFonts() { m_loaded = false; }
  virtual void ReleaseFonts() { m_loaded = false; m_reload = true; }
  virtual void SelectFont(int32 size, int32 style) { m_size = size; m_style = style; }
  bool IsLoaded() const { return m_loaded; }

 protected:
  bool m_loaded = false;
  bool m_reload = false;
  int32 m_size = 0, m_style = 0;
};
