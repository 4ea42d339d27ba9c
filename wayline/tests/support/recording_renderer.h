// A renderer that records: every frame call and draw written to the call
// journal (one line each, with its arguments), texts, quads and fills kept
// with their positions, and answers (text sizes, densities, texture loads)
// that a test sets. For tests that check the calls rather than the pixels;
// the engine draws with the GL renderer.
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "call_journal.h"
#include "Platform/DString.h"
#include "Platform/IndexedBlockPool.h"
#include "Platform/stl/vector.h"

class CFontRenderer {
 public:
  bool keepsFileOpen = false;
};

// A renderer that records the frame calls in the call journal and answers
// what the tests set: for tests that check the calls rather than pixels.
class CRecordingRenderer : public IEngineRenderer {
 public:
  JOURNAL_FAILING_NEW(CRecordingRenderer)
  // The maker the engine tests name (a scene's recording renderer).
  static IEngineRenderer* Make(CSceneMgr* scene) { return new CRecordingRenderer(scene); }
  // It draws the navigation symbols of its scene, as the GL renderer's
  // scene side does: each time as one journal line.
  explicit CRecordingRenderer(CSceneMgr* scene) : m_pScene(scene) {
    if (m_pScene) m_pScene->GetNavigationSys().SetSymbolsDrawer(&m_symbols);
  }
  ~CRecordingRenderer() override {
    if (m_pScene && m_pScene->GetNavigationSys().GetSymbolsDrawer() == &m_symbols)
      m_pScene->GetNavigationSys().SetSymbolsDrawer(nullptr);
  }

  void BeginFrame() override { wayline_test::journal::Record("CRenderer::BeginFrame"); }
  // Ends the frame: the scene's screen layer, then the swap.
  void EndFrame() override {
    if (m_pScene) m_pScene->DrawScreenLayer(false);
    wayline_test::journal::Record("CRenderer::EndFrame");
  }

  void RegisterObserver(IOpenGLStatus* observer) override { m_observers.push_back(observer); }
  void UnregisterObserver(IOpenGLStatus* observer) override {
    for (uint32 i = 0; i < m_observers.size(); ++i) {
      if (m_observers[i] == observer) {
        m_observers.erase(&m_observers[i]);
        return;
      }
    }
  }
  void ReleaseObservers() override { m_observers.clear(); }
  const tq7std::vector<IOpenGLStatus*>& GetObservers() const { return m_observers; }

  void SetCapability(uint32 bit) override { m_capabilities |= 1u << bit; }
  bool HasCapability(uint32 bit) const override { return (m_capabilities >> bit) & 1u; }
  void SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph) override {
    m_viewport.left = x;
    m_viewport.top = y;
    m_viewport.right = x + w;
    m_viewport.bottom = y + h;
    wayline_test::journal::Record("CRenderer::SetViewport %d %d %d %d %d %d", x, y, w, h, pw, ph);
  }
  using IEngineRenderer::SetViewport;
  const recti& GetViewportRect() const override { return m_viewport; }

  int32 GetDisplayDensity() const override { return displayDensity; }
  double GetDensityFactor() const override { return densityFactor; }
  float GetDisplayScale() const override { return displayScale; }
  // The renderer's own pool: five 8 KB blocks grown in 1 KB steps.
  TIndexedBlockPool* GetPointPool() override { return &m_pointPool; }

  CFontRenderer* GetFontRenderer() { return &m_fontRenderer; }
  bool KeepsFontFileOpen() const override { return m_fontRenderer.keepsFileOpen; }
  void ReloadFonts() override { wayline_test::journal::Record("CRenderer::ReloadFonts"); }
  void UnloadFonts() override { wayline_test::journal::Record("CRenderer::UnloadFonts"); }

  // Text and state operations of the watermark.
  uint32 GetColor() const override { return m_color; }
  int32 GetPenWidth() const override { return penWidth; }
  void SetPenWidth(int32 width) override {
    penWidth = width;
    wayline_test::journal::Record("CRenderer::SetPenWidth %d", width);
  }
  void SetColor(uint32 rgba, int32 apply) override {
    m_color = rgba;
    wayline_test::journal::Record("CRenderer::SetColor %08x %d", rgba, apply);
  }
  void PushState() override { wayline_test::journal::Record("CRenderer::PushState"); }
  void PopState() override { wayline_test::journal::Record("CRenderer::PopState"); }
  void EnableState(uint32 state) override {
    m_stateFlags |= state;
    wayline_test::journal::Record("CRenderer::EnableState %u", state);
  }
  void DisableState(uint32 state) override {
    m_stateFlags &= ~state;
    wayline_test::journal::Record("CRenderer::DisableState %u", state);
  }
  // State flags: 32 texturing, 256 blending.
  bool IsStateEnabled(uint32 state) const override { return (m_stateFlags & state) == state; }
  uint32 GetStateFlags() const override { return m_stateFlags; }
  void SetIconDrawing(bool on) override { m_bIconDrawing = on; }
  bool IsIconDrawing() const override { return m_bIconDrawing; }
  CSceneMgr* GetScene() const override { return m_pScene; }
  // Textures: ids from 1 up, refused while failTextures is set.
  ITextureAtlasHost* GetAtlasHost() override { return &m_atlasHost; }
  uint32 GetActiveTexture() const override { return m_activeTexture; }
  // The hardware primitive buffer of icon and glyph quads.
  void BeginHWBatch(uint32 mode, uint32 a, uint32 b, uint32 c) override {
    m_bHWBatchOpen = true;
    wayline_test::journal::Record("CHWBuffer::Begin %u %u %u %u", mode, a, b, c);
  }
  void FlushHWBatch() override { wayline_test::journal::Record("CHWBuffer::Flush"); }
  bool IsHWBatchOpen() const override { return m_bHWBatchOpen; }
  bool UsesHWBuffers() const override { return useHWBuffers; }
  using IEngineRenderer::TFont;
  void SetFont(const TFont& f) override {
    font = f;
    wayline_test::journal::Record("CRenderer::SetFont %d %d %d %d", f.size, f.face, f.hAlign, f.vAlign);
  }
  // The line height of the current font.
  int32 GetLineHeight() const override { return lineHeight > 0 ? lineHeight : textHeight; }
  // A filled rectangle in the current colour.
  void FillRect(const rectf& rc) override { fills.push_back(TQuad{rc, rectf(), 0, m_color}); }
  void SetFontSize(int32 size, bool absolute) override { wayline_test::journal::Record("CRenderer::SetFontSize %d %d", size, absolute ? 1 : 0); }
  void SetFontStyle(int32 style) override { wayline_test::journal::Record("CRenderer::SetFontStyle %d", style); }
  void SetTextAlign(uint32 flags) override {
    m_textAlign = flags;
    wayline_test::journal::Record("CRenderer::SetTextAlign %u", flags);
  }
  void SetTextPosition(int32 x, int32 y) override {
    m_textPos = vec2i(x, y);
    wayline_test::journal::Record("CRenderer::SetTextPosition %d %d", x, y);
  }
  // Every text is textWidth wide, or charWidth per character when set.
  int32 GetTextWidth(const wchar* text, int32 n, int32* advances, int32) const override {
    if (n < 0) {
      n = 0;
      while (text && text[n]) ++n;
    }
    // and the characters' advances, as the GL renderer gives them
    const int32 total = charWidth <= 0 ? textWidth : n * charWidth;
    for (int32 i = 0; advances && i < n; ++i) advances[i] = total * (i + 1) / n - total * i / n;
    return total;
  }
  int32 GetFontHeight() const override { return textHeight; }
  int32 GetFontDescent() const override { return textDescent; }
  // outline: the halo colour (0 none); outlineWidth: its width relative
  // to the font's.
  void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth = 1.0f) override {
    wayline_test::journal::Record("CRenderer::DrawText %.1f %08x", scale, outline);
    if (text) texts.push_back(TTextRecord{std::u16string(text), m_textPos, m_color, m_textAlign, outline, outlineWidth});
  }
  // Text along a direction, recorded as text of scale 1 (its direction in
  // the record).
  void DrawTextAlong(const wchar* text, float cosine, float sine, uint32 outline, float outlineWidth) override {
    DrawText(text, 1.0f, outline, outlineWidth);
    if (text) texts.back().direction = vec2(cosine, sine);
  }
  // Projections of the label pass: 1 screen, 0 the map's.
  void SetScreenProjection(int32 on) override { wayline_test::journal::Record("CRenderer::SetScreenProjection %d", on); }
  void SetLabelProjection(int32 on) override { wayline_test::journal::Record("CRenderer::SetLabelProjection %d", on); }
  void ResetModelTransform() override { wayline_test::journal::Record("CRenderer::ResetModelTransform"); }
  void SetFillMode(int32 mode) override { wayline_test::journal::Record("CRenderer::SetFillMode %d", mode); }
  void ClearTextBatchFlag() override { wayline_test::journal::Record("CRenderer::ClearTextBatchFlag"); }
  // The two size units of labels (density-independent pixels across and down).
  float GetSizeUnitX() const override { return sizeUnitX; }
  float GetSizeUnitY() const override { return sizeUnitY; }
  float GetPixelsPerMm() const override { return pixelsPerMm; }
  // A textured rectangle (screen pixels, texture rectangle, texture, colour).
  struct TQuad {
    rectf rc, uv;
    uint32 texture;
    uint32 color;
  };
  void DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) override {
    quads.push_back(TQuad{rc, uv, texture, m_color});
  }
  struct TTextRecord {
    std::u16string text;
    vec2i pos;
    uint32 color;
    uint32 align;  // 1 left, 2 right, 4 centre; 8 top, 16 bottom, 32 middle
    uint32 outline;
    float outlineWidth;
    vec2 direction = vec2(1, 0);  // of the text's x axis on the screen
  };
  void BeginTextBatch() override { wayline_test::journal::Record("CFontManagerHW::BeginTextBatch"); }
  void EndTextBatch() override { wayline_test::journal::Record("CFontManagerHW::EndTextBatch"); }

  // The renderer's part of a view record.
  bool CreateViewState(TMapViewState&, int32 x, int32 y, int32 w, int32 h) override {
    wayline_test::journal::Record("CRenderer::CreateViewState %d %d %d %d", x, y, w, h);
    return !wayline_test::journal::Fails("CRenderer::CreateViewState");
  }
  void SaveViewState(TMapViewState&) override { wayline_test::journal::Record("CRenderer::SaveViewState"); }
  void RestoreViewState(TMapViewState&) override { wayline_test::journal::Record("CRenderer::RestoreViewState"); }
  void ReleaseViewState() override { wayline_test::journal::Record("CRenderer::ReleaseViewState"); }
  bool MakeCurrent() override {
    wayline_test::journal::Record("CRenderer::MakeCurrent");
    return !wayline_test::journal::Fails("CRenderer::MakeCurrent");
  }
  bool ResetContext() override {
    wayline_test::journal::Record("CRenderer::ResetContext");
    return true;
  }
  bool InitRenderingAPI() override {
    wayline_test::journal::Record("CRenderer::InitRenderingAPI");
    return !wayline_test::journal::Fails("CRenderer::InitRenderingAPI");
  }
  int32 SaveScreenshot(const wchar* fileName, const recti& rect, bool flag, int32* tilesInViewStatus) override {
    std::string name;
    for (const wchar* c = fileName; c && *c; ++c) name += char(*c < 128 ? *c : '?');
    wayline_test::journal::Record("CRenderer::SaveScreenshot %s %d %d %d %d %d", name.c_str(), rect.left, rect.top,
                    rect.right, rect.bottom, flag ? 1 : 0);
    if (tilesInViewStatus) *tilesInViewStatus = 0;
    return screenshotResult;
  }
  int32 screenshotResult = 0;

  // Answers the tests set.
  bool failTextures = false;
  uint32 texturesLoaded = 0, texturesDeleted = 0;
  int32 displayDensity = 160;
  double densityFactor = 1.0;
  float displayScale = 1.0f;
  int32 textWidth = 150;
  int32 textHeight = 20;
  int32 textDescent = 0;
  int32 charWidth = 0;
  int32 penWidth = 1;
  int32 lineHeight = 0;  // 0: the font height
  TFont font;
  float sizeUnitX = 1.0f, sizeUnitY = 1.0f;
  float pixelsPerMm = 0.0f;
  bool useHWBuffers = false;
  struct TUpload {
    uint32 texture;
    recti rect;
    int32 format;
    std::vector<uint8> pixels;
  };
  std::vector<TUpload> uploads;     // sub-rectangle updates of textures
  std::vector<std::vector<uint8>> loadedPixels;  // whole 32-bit textures loaded
  std::vector<TQuad> quads;         // textured rectangles drawn
  std::vector<TTextRecord> texts;   // texts drawn, with the text position
  std::vector<TQuad> fills;         // filled rectangles

 protected:
  CSceneMgr* m_pScene;
  struct TSymbols : INavigationSymbolsDrawer {
    void DrawSymbols(CNavigationSys&) override { wayline_test::journal::Record("CNavigationSys::DrawSymbols"); }
  } m_symbols;
  tq7std::vector<IOpenGLStatus*> m_observers;
  TIndexedBlockPool m_pointPool{5, 8192, 1024};
  uint32 m_capabilities = 0;
  recti m_viewport{0, 0, 480, 640};
  CFontRenderer m_fontRenderer;
  uint32 m_color = 0xFFFFFFFF;
  uint32 m_stateFlags = 0;
  bool m_bIconDrawing = false;
  bool m_bHWBatchOpen = false;
  vec2i m_textPos;
  uint32 m_textAlign = 0;
  uint32 m_activeTexture = 0xFFFFFFFFu;
  class CAtlasHost : public ITextureAtlasHost {
   public:
    explicit CAtlasHost(CRecordingRenderer* r) : m_pR(r) {}
    uint32 LoadTexture(const TTextureParam& p, const void* pixels, int32) override {
      wayline_test::journal::Record("CRenderer::LoadTexture %d %d %x", p.width, p.height, p.format);
      if (pixels && p.format == 0x4200 && p.width > 0 && p.height > 0) {
        const uint8* b = static_cast<const uint8*>(pixels);
        m_pR->loadedPixels.emplace_back(b, b + size_t(p.width) * size_t(p.height) * 4);
      }
      return m_pR->failTextures ? 0xFFFFFFFFu : ++m_pR->texturesLoaded;
    }
    void DeleteTexture(uint32& id) override {
      ++m_pR->texturesDeleted;
      wayline_test::journal::Record("CRenderer::DeleteTexture %u", id);
      id = 0xFFFFFFFFu;
    }
    void SetActiveTexture(uint32 id) override { m_pR->m_activeTexture = id; }
    bool UpdateTexture(uint32 id, const recti& r, int32 format, const void* pixels) override {
      TUpload u{id, r, format, {}};
      uint32 bytes = format == 0x4200 ? 4 : 2;
      const uint32 line = uint32(r.right - r.left) * bytes;
      const uint8* p = static_cast<const uint8*>(pixels);
      u.pixels.assign(p, p + size_t(line) * uint32(r.bottom - r.top));
      m_pR->uploads.push_back(u);
      return !m_pR->failTextures;
    }

   private:
    CRecordingRenderer* m_pR;
  } m_atlasHost{this};
};
