// Stand-ins of the screen-layer drawers and of the engine's side of the map
// renderer (the frame calls the engine makes, text drawing of the font
// manager, renderer options, per-view records): the least the scene and the
// engine call, each call written to the stand-in journal (one line per draw,
// with its arguments). The GL renderer itself is Engine/Graphics.
#pragma once
#include "Platform/Imaging/TextureAtlas.h"
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Standins/NavInstructionsApi.h"
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CSceneMgr;
struct TMapViewState;

// An observer of the GL context among the stand-ins: they keep no GL
// objects yet, so a context loss changes nothing for them.
class CStandinGLObserver : public IOpenGLStatus {
 public:
  void OnContextReset() override {}
};

// A navigation-instructions renderer that only records.
class CNavInstructionsRendererStandin : public tq7Api::INavInstructionsRenderer {
 public:
  bool Initialize() override { return standin::Call("CNavInstructionsRenderer::Initialize"); }
  void Close(int32 reason) override { standin::Record("CNavInstructionsRenderer::Close %d", reason); }
  void OnTick() override { ++ticks; }
  void OnOnlineState(bool online) override {
    standin::Record("CNavInstructionsRenderer::OnOnlineState %d", online ? 1 : 0);
  }
  void PreOverlay() override { standin::Record("CNavInstructionsRenderer::PreOverlay"); }
  void Overlay() override { standin::Record("CNavInstructionsRenderer::Overlay"); }
  int ticks = 0;
};

class CFontRenderer {
 public:
  bool keepsFileOpen = false;
};

// The renderer as the engine drives it until the engine owns the GL
// renderer: records the frame calls and answers what the tests set.
class CRendererStandin : public tq7Alloc {
 public:
  STANDIN_NEW(CRendererStandin)
  explicit CRendererStandin(CSceneMgr* scene) : m_pScene(scene) {}
  virtual ~CRendererStandin() {}

  void BeginFrame() { standin::Record("CRenderer::BeginFrame"); }
  // Ends the frame: the scene's screen layer, then the swap.
  void EndFrame();

  void RegisterObserver(IOpenGLStatus* observer) { m_observers.push_back(observer); }
  void UnregisterObserver(IOpenGLStatus* observer);
  void ReleaseObservers() { m_observers.clear(); }
  const tq7std::vector<IOpenGLStatus*>& GetObservers() const { return m_observers; }

  void SetCapability(uint32 bit) { m_capabilities |= 1u << bit; }
  bool HasCapability(uint32 bit) const { return (m_capabilities >> bit) & 1u; }
  void SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph);
  void SetViewport(const recti& r) { SetViewport(r.left, r.top, r.right - r.left, r.bottom - r.top, r.right - r.left, r.bottom - r.top); }
  const recti& GetViewportRect() const { return m_viewport; }

  int32 GetDisplayDensity() const { return displayDensity; }
  double GetDensityFactor() const { return densityFactor; }

  CFontRenderer* GetFontRenderer() { return &m_fontRenderer; }
  void ReloadFonts() { standin::Record("CRenderer::ReloadFonts"); }
  void UnloadFonts() { standin::Record("CRenderer::UnloadFonts"); }

  // Text and state operations of the watermark.
  uint32 GetColor() const { return m_color; }
  void SetColor(uint32 rgba, int32 apply) {
    m_color = rgba;
    standin::Record("CRenderer::SetColor %08x %d", rgba, apply);
  }
  void PushState() { standin::Record("CRenderer::PushState"); }
  void PopState() { standin::Record("CRenderer::PopState"); }
  void EnableState(uint32 state) {
    m_stateFlags |= state;
    standin::Record("CRenderer::EnableState %u", state);
  }
  void DisableState(uint32 state) {
    m_stateFlags &= ~state;
    standin::Record("CRenderer::DisableState %u", state);
  }
  // State flags: 32 texturing, 256 blending.
  bool IsStateEnabled(uint32 state) const { return (m_stateFlags & state) == state; }
  uint32 GetStateFlags() const { return m_stateFlags; }
  void SetIconDrawing(bool on) { m_bIconDrawing = on; }
  bool IsIconDrawing() const { return m_bIconDrawing; }
  CSceneMgr* GetScene() const { return m_pScene; }
  // Textures: ids from 1 up, refused while failTextures is set.
  ITextureAtlasHost* GetAtlasHost() { return &m_atlasHost; }
  uint32 GetActiveTexture() const { return m_activeTexture; }
  // The hardware primitive buffer of icon and glyph quads.
  void BeginHWBatch(uint32 mode, uint32 a, uint32 b, uint32 c) {
    m_bHWBatchOpen = true;
    standin::Record("CHWBuffer::Begin %u %u %u %u", mode, a, b, c);
  }
  void FlushHWBatch() { standin::Record("CHWBuffer::Flush"); }
  bool IsHWBatchOpen() const { return m_bHWBatchOpen; }
  bool UsesHWBuffers() const { return useHWBuffers; }
  // The font of a label layer: size in pixels, face, alignment (1 left, 2
  // right, 4 centre; 8 top, 16 bottom, 32 middle), text and outline colour
  // bytes (red, green, blue, alpha).
  struct TFont {
    int32 size = 0, face = 0, hAlign = 4, vAlign = 32;
    uint8 text[4] = {0, 0, 0, 255}, outline[4] = {255, 255, 255, 255};
  };
  void SetFont(const TFont& f) {
    font = f;
    standin::Record("CRenderer::SetFont %d %d %d %d", f.size, f.face, f.hAlign, f.vAlign);
  }
  // The line height of the current font.
  int32 GetLineHeight() const { return lineHeight > 0 ? lineHeight : textHeight; }
  // A filled rectangle in the current colour.
  void FillRect(const rectf& rc) { fills.push_back(TQuad{rc, rectf(), 0, m_color}); }
  void SetFontSize(int32 size, bool absolute) { standin::Record("CRenderer::SetFontSize %d %d", size, absolute ? 1 : 0); }
  void SetFontStyle(int32 style) { standin::Record("CRenderer::SetFontStyle %d", style); }
  void SetTextAlign(uint32 flags) {
    m_textAlign = flags;
    standin::Record("CRenderer::SetTextAlign %u", flags);
  }
  void SetTextPosition(int32 x, int32 y) {
    m_textPos = vec2i(x, y);
    standin::Record("CRenderer::SetTextPosition %d %d", x, y);
  }
  // Every text is textWidth wide, or charWidth per character when set.
  int32 GetTextWidth(const wchar* text, int32 n, int32*, int32) const {
    if (charWidth <= 0) return textWidth;
    if (n < 0) {
      n = 0;
      while (text && text[n]) ++n;
    }
    return n * charWidth;
  }
  int32 GetFontHeight() const { return textHeight; }
  int32 GetFontDescent() const { return textDescent; }
  // outline: the halo colour (0 none); outlineWidth: its width relative
  // to the font's.
  void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth = 1.0f) {
    standin::Record("CRenderer::DrawText %.1f %08x", scale, outline);
    if (text) texts.push_back(TTextRecord{std::u16string(text), m_textPos, m_color, m_textAlign, outline, outlineWidth});
  }
  // Projections of the label pass: 1 screen, 0 the map's.
  void SetScreenProjection(int32 on) { standin::Record("CRenderer::SetScreenProjection %d", on); }
  void SetLabelProjection(int32 on) { standin::Record("CRenderer::SetLabelProjection %d", on); }
  void ResetModelTransform() { standin::Record("CRenderer::ResetModelTransform"); }
  void SetFillMode(int32 mode) { standin::Record("CRenderer::SetFillMode %d", mode); }
  void ClearTextBatchFlag() { standin::Record("CRenderer::ClearTextBatchFlag"); }
  // The two size units of labels (density-independent pixels across and down).
  float GetSizeUnitX() const { return sizeUnitX; }
  float GetSizeUnitY() const { return sizeUnitY; }
  float GetPixelsPerMm() const { return pixelsPerMm; }
  // A textured rectangle (screen pixels, texture rectangle, texture, colour).
  struct TQuad {
    rectf rc, uv;
    uint32 texture;
    uint32 color;
  };
  void DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) {
    quads.push_back(TQuad{rc, uv, texture, m_color});
  }
  struct TTextRecord {
    std::u16string text;
    vec2i pos;
    uint32 color;
    uint32 align;  // 1 left, 2 right, 4 centre; 8 top, 16 bottom, 32 middle
    uint32 outline;
    float outlineWidth;
  };
  void BeginTextBatch() { standin::Record("CFontManagerHW::BeginTextBatch"); }
  void EndTextBatch() { standin::Record("CFontManagerHW::EndTextBatch"); }

  // The renderer's part of a view record.
  bool CreateViewState(TMapViewState&, int32 x, int32 y, int32 w, int32 h) {
    standin::Record("CRenderer::CreateViewState %d %d %d %d", x, y, w, h);
    return !standin::Fails("CRenderer::CreateViewState");
  }
  void SaveViewState(TMapViewState&) { standin::Record("CRenderer::SaveViewState"); }
  void RestoreViewState(TMapViewState&) { standin::Record("CRenderer::RestoreViewState"); }
  void ReleaseViewState() { standin::Record("CRenderer::ReleaseViewState"); }

  // Answers the tests set.
  bool failTextures = false;
  uint32 texturesLoaded = 0, texturesDeleted = 0;
  int32 displayDensity = 160;
  double densityFactor = 1.0;
  int32 textWidth = 150;
  int32 textHeight = 20;
  int32 textDescent = 0;
  int32 charWidth = 0;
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
  tq7std::vector<IOpenGLStatus*> m_observers;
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
    explicit CAtlasHost(CRendererStandin* r) : m_pR(r) {}
    uint32 LoadTexture(const TTextureParam& p, const void* pixels, int32) override {
      standin::Record("CRenderer::LoadTexture %d %d %x", p.width, p.height, p.format);
      if (pixels && p.format == 0x4200 && p.width > 0 && p.height > 0) {
        const uint8* b = static_cast<const uint8*>(pixels);
        m_pR->loadedPixels.emplace_back(b, b + size_t(p.width) * size_t(p.height) * 4);
      }
      return m_pR->failTextures ? 0xFFFFFFFFu : ++m_pR->texturesLoaded;
    }
    void DeleteTexture(uint32& id) override {
      ++m_pR->texturesDeleted;
      standin::Record("CRenderer::DeleteTexture %u", id);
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
    CRendererStandin* m_pR;
  } m_atlasHost{this};
};
