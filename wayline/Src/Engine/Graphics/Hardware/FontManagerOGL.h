// The GL renderer's text: the engine font (regular, bold, italic faces) is
// rasterised glyph by glyph into one 1024 x 1024 alpha texture atlas, the
// glyphs placed there are kept in a least-recently-used cache, and strings
// become one textured quad per glyph that the renderer draws or batches.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Text/FontRenderer.h"
#include "Platform/stl/lru_data_cache.h"

class CRenderer;

// A line label placed by the label manager: text, length, start and the
// direction of the line (one more word the drawing does not read).
struct TPlacedText {
  const wchar* text = nullptr;
  int32 length = 0;
  float x = 0, y = 0;
  float dirX = 1, dirY = 0;
  int32 reserved = 0;
};

class CFontManagerHW : public IOpenGLStatus, public tq7Alloc {
 public:
  enum { kAtlasSize = 1024, kAtlasFormat = 0x1080, kCacheCapacity = 4096 };

  class CFontRenderer : public tq7PFontRenderer {
   public:
    struct TextureCacheData {
      float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
      uint32 glyphIndex = 0;
      uint16 width = 0, height = 0;
      int16 top = 0, left = 0;
      int32 advanceX = 0, advanceY = 0;  // 1/64 pixel
    };
    typedef tq7std_ex::data_cache<TextureCacheData, 1, long long, tq7std_ex::_cache_hfnct<long long>> TGlyphCache;
    enum : uint32 { kNoTexture = 0xFFFFFFFFu };

    // One coverage bitmap as the rasteriser leaves it: rows pitch bytes
    // apart (negative: bottom-up), 8-bit grey or 1-bit mono.
    struct TGlyphBitmap {
      const uint8* buffer = nullptr;
      int32 width = 0, rows = 0, pitch = 0;
      bool mono = false;
    };

    CFontRenderer();
    ~CFontRenderer() override;

    // Makes the metrics of (size, face of style) current; keeps the
    // current font when they cannot be had.
    void SetFont(uint32 size, PFontStyle style);
    // The atlas texture of the glyph (texture coordinates and the cache
    // entry out); kNoTexture without entry, atlas, memory or atlas space,
    // 0 when the glyph cannot be rasterised.
    uint32 GetGlyphTexture(TFontMetrics* font, int32 code, float uv[4], bool& found, TextureCacheData*& entry,
                           bool outline);
    void UnloadFonts() override;
    void FlushTextBatch();
    static int32 TextBatchBindCallback(void* self);

    // Screen text from (x, y) on the baseline along (dirX, dirY); narrow:
    // one signed byte a character, else UTF-16. length 0: zero-terminated.
    int32 DrawText(const void* text, uint32 narrow, float x, float y, float dirX, float dirY, float outlineWidth,
                   uint32 outlineColour, int32 length);
    int32 DrawScreenLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour);
    int32 DrawWorldLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour);
    int32 DrawTiltedWorldLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour, const float* view);
    // A zero-terminated UTF-8 text in logical order.
    int32 DrawLogicalText(const char* text, float x, float y, float dirX, float dirY, float outlineWidth,
                          uint32 outlineColour);

    // The cell of a glyph: cw x ch bytes, the bitmap at (1, 1) framed by
    // copies of its edge pixels.
    static void FillCell(const TGlyphBitmap& bm, uint8* cell, int32 cw, int32 ch);
    static uint64 GlyphKey(uint32 size, uint32 face, bool outline, int32 code) {
      return uint64((int64(size + 256u * face + (outline ? 32768u : 0u)) << 32) + int64(code));
    }

    void SetRenderer(CRenderer* r) { m_pRenderer = r; }
    CRenderer* GetRenderer() const { return m_pRenderer; }
    bool ReplaceAtlas();
    void ResetCache();
    CTextureAtlas* GetAtlas() const { return m_pAtlas; }
    TGlyphCache& GetCache() { return *m_pCache; }
    bool LoadedFromResources() const { return m_inResources; }
    bool NeedsReload() const { return m_flag; }
    void SetNeedsReload(bool on) { m_flag = on; }
    // Face index a style draws with.
    int32 FaceIndexOf(int32 style) const { return HasFace(style) ? style : 0; }
    // Begins the text buffer's batch; last is its last option.
    void BeginBatch(bool last);

   private:
    enum EForm { eScreen, eWorld, eTilted };
    struct TLoop;
    int32 GlyphLoop(const void* text, bool narrow, int32 length, EForm form, float x, float y, float dirX, float dirY,
                    bool outline, uint32 outlineColour, const float* view);
    bool RenderGlyph(TFontMetrics* font, uint32 glyphIndex, bool outline, TGlyphBitmap& out, int32& left, int32& top);
    void ReleaseStroke();

    CRenderer* m_pRenderer = nullptr;
    uint8* m_pUpload = nullptr;
    uint32 m_uploadSize = 0;
    TGlyphCache* m_pCache = nullptr;
    CTextureAtlas* m_pAtlas = nullptr;
    void* m_pStroked = nullptr;  // the bitmap glyph of the last outline glyph
    bool m_batchLast = false;
    // The texture and blend states around the open text batch, taken when
    // a draw inside the batch first set the glyphs' states.
    bool m_aroundSaved = false, m_aroundAlpha = false, m_aroundTexture = false, m_aroundBlend = false;
  };

  CFontManagerHW();
  ~CFontManagerHW() override;

  virtual bool Init(CRenderer* renderer);
  // Whether the last Init failed for lack of memory (no atlas).
  bool OutOfMemory() const { return m_outOfMemory; }
  bool LoadFonts();
  virtual bool ReleaseFonts();
  virtual void UnloadFonts();
  virtual bool NeedsReload() const { return m_fonts.NeedsReload(); }
  static uint32 GetFontStyle(uint32 style) { return style == 1 || style == 2 ? style : 0; }
  void OnContextReset() override;
  void BeginTextBatch(uint32 flag) { m_fonts.BeginBatch(flag == 1); }
  void EndTextBatch() { m_fonts.FlushTextBatch(); }
  CFontRenderer& GetFontRenderer() { return m_fonts; }
  bool IsLoaded() const { return m_fonts.HasFace(0); }

 protected:
  tq7PBinFile m_file;
  CFontRenderer m_fonts;
  CRenderer* m_pRenderer = nullptr;
  bool m_outOfMemory = false;
};
