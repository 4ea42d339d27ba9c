// The engine's renderer on OpenGL ES: owns the COpenGLRenderer (started on
// the scene's GL context) and the GL side of the scene (map tiles' vertex
// buffers, street arrows, city models, landmarks), hands the map camera's
// matrices over at the start of each frame, and draws the labellers' texts
// through the font manager's glyph batches. A scene that was given no screen
// overlays gets the GL ones (compass, speed sign, cursor, watermark) with the
// renderer, for the renderer's lifetime.
#pragma once
#include <memory>

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/SceneGL.h"
#include "Engine/Graphics/ScreenOverlays.h"
#include "Platform/stl/vector.h"

class CEngineRendererGL : public IEngineRenderer {
 public:
  // Names this renderer's maker as the engines' and the GL surface renderer
  // as the scenes'.
  static void NameAsEngineRenderer();
  // The renderer of a scene, started on the scene's GL context, or, when
  // the scene has none yet, on the first rendering area's (InitRenderingAPI);
  // null when the GL start failed.
  static IEngineRenderer* Make(CSceneMgr* scene);

  explicit CEngineRendererGL(CSceneMgr* scene);
  ~CEngineRendererGL() override;
  bool Start();
  // The GL side: the rendering set-up and the scene's GL objects.
  bool StartGL();

  COpenGLRenderer& GL() { return *m_pGL; }
  CSceneGL* GetSceneGL() { return m_pSceneGL.get(); }
  // The screen overlays this renderer made for its scene (null when the
  // scene came with its own).
  CScreenOverlays* GetScreenOverlays() { return m_pOverlays.get(); }

  void BeginFrame() override;
  void EndFrame() override;
  void RegisterObserver(IOpenGLStatus* observer) override;
  void UnregisterObserver(IOpenGLStatus* observer) override;
  void ReleaseObservers() override;
  void SetCapability(uint32 bit) override { m_capabilities |= 1u << bit; }
  bool HasCapability(uint32 bit) const override { return (m_capabilities >> bit) & 1u; }
  void SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph) override;
  using IEngineRenderer::SetViewport;
  const recti& GetViewportRect() const override { return m_pGL->GetViewportRect(); }
  int32 GetDisplayDensity() const override;
  double GetDensityFactor() const override { return m_pGL->GetDensityFactor(); }
  float GetDisplayScale() const override { return m_pGL->GetDisplayScale(); }
  TIndexedBlockPool* GetPointPool() override { return m_pGL->GetPointPool(); }
  // The fonts were loaded from below the application's resource folder.
  bool KeepsFontFileOpen() const override;
  void ReloadFonts() override { m_pGL->InitFontRenderer(); }
  void UnloadFonts() override { m_pGL->ReleaseFontRenderer(); }
  tq7PFontRenderer* GetTextFontRenderer() override { return m_pGL ? m_pGL->GetFontRenderer() : nullptr; }
  bool DrawInfoBubble(const vec2i& p, const tq7PWString* lines, int32 lineCount, tq7std::vector<recti>& avoid,
                      recti& result) override {
    return m_pGL && m_pGL->DrawInfoBubble(p, nullptr, lines, lineCount, avoid, false, result);
  }
  uint32 GetColor() const override { return m_pGL->GetColorWord(); }
  void SetColor(uint32 rgba, int32 apply) override { m_pGL->SetColor(rgba, apply != 0); }
  int32 GetPenWidth() const override { return m_pGL->GetPenWidth(); }
  void SetPenWidth(int32 width) override { m_pGL->SetPenWidth(width); }
  void PushState() override;
  void PopState() override;
  void EnableState(uint32 state) override;
  void DisableState(uint32 state) override;
  bool IsStateEnabled(uint32 state) const override { return (m_stateFlags & state) == state; }
  uint32 GetStateFlags() const override { return m_stateFlags; }
  void SetIconDrawing(bool on) override { m_bIconDrawing = on; }
  bool IsIconDrawing() const override { return m_bIconDrawing; }
  CSceneMgr* GetScene() const override { return m_pScene; }
  ITextureAtlasHost* GetAtlasHost() override { return &m_atlasHost; }
  uint32 GetActiveTexture() const override { return m_activeTexture; }
  void BeginHWBatch(uint32, uint32, uint32, uint32) override { m_bHWBatchOpen = true; }
  void FlushHWBatch() override { m_bHWBatchOpen = false; }
  bool IsHWBatchOpen() const override { return m_bHWBatchOpen; }
  bool UsesHWBuffers() const override { return false; }
  void SetFont(const TFont& f) override;
  int32 GetLineHeight() const override { return m_pGL->GetLineHeight(); }
  void SetFontSize(int32 size, bool absolute) override { m_pGL->SetFontSize(size, absolute); }
  void SetFontStyle(int32 style) override { m_pGL->SetFontStyle(style); }
  void SetTextAlign(uint32 flags) override { m_pGL->SetTextAlign(int32(flags & 7u), int32(flags & 56u)); }
  void SetTextPosition(int32 x, int32 y) override { m_pGL->SetTextPosition(float(x), float(y)); }
  int32 GetTextWidth(const wchar* text, int32 n, int32* advances, int32 logical) const override {
    return m_pGL->GetTextWidth(text, n, advances, logical != 0);
  }
  int32 GetFontHeight() const override { return m_pGL->GetFontHeight(); }
  int32 GetFontDescent() const override { return m_pGL->GetFontDescent(); }
  void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth = 1.0f) override;
  void DrawTextAlong(const wchar* text, float cosine, float sine, uint32 outline, float outlineWidth) override;
  void BeginTextBatch() override;
  void EndTextBatch() override;
  void FillRect(const rectf& rc) override;
  void DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) override;
  void DrawGroundQuad(const int32 points[12], const vec2* uv) override;
  void DrawGroundShape(EGroundShape shape, const vec2i* points, uint32 n, const uint16* indexes, uint32 nIndexes,
                       const vec2* uv) override;
  void SetScreenProjection(int32 on) override { m_pGL->Set2DMode(on != 0); }
  void SetLabelProjection(int32 on) override { m_pGL->Set2DMode(on != 0); }
  void ResetModelTransform() override { m_pGL->ResetModelView(); }
  void SetFillMode(int32 mode) override { m_pGL->SetFillMode(mode != 0); }
  void ClearTextBatchFlag() override {}
  float GetSizeUnitX() const override { return m_pGL->GetHorizontalScale(); }
  float GetSizeUnitY() const override { return m_pGL->GetVerticalScale(); }
  float GetPixelsPerMm() const override { return m_pGL->GetPixelsPerMm(); }
  bool CreateViewState(TMapViewState& record, int32 x, int32 y, int32 w, int32 h) override;
  void SaveViewState(TMapViewState& record) override;
  void RestoreViewState(TMapViewState& record) override;
  void ReleaseViewState() override { m_pGL->ReleaseViewState(); }
  bool MakeCurrent() override { return m_pGL->MakeCurrent(); }
  bool ResetContext() override { return m_pGL->ResetContext(); }
  // Starts the GL side on the scene's context when it had none before.
  bool InitRenderingAPI() override;
  // The engine's own frame (its camera matrices and scene passes) read
  // into the picture.
  int32 SaveScreenshot(const wchar* fileName, const recti& rect, bool flag, int32* tilesInViewStatus) override;

 private:
  // The label atlases' textures through the renderer, with the bound one kept.
  class CAtlasHost : public ITextureAtlasHost {
   public:
    explicit CAtlasHost(CEngineRendererGL* owner) : m_pOwner(owner) {}
    uint32 LoadTexture(const TTextureParam& param, const void* pixels, int32 kind) override {
      return m_pOwner->m_pGL->GetAtlasHost()->LoadTexture(param, pixels, kind);
    }
    void DeleteTexture(uint32& id) override { m_pOwner->m_pGL->GetAtlasHost()->DeleteTexture(id); }
    void SetActiveTexture(uint32 id) override {
      m_pOwner->m_activeTexture = id;
      m_pOwner->m_pGL->GetAtlasHost()->SetActiveTexture(id);
    }
    bool UpdateTexture(uint32 id, const recti& r, int32 format, const void* pixels) override {
      return m_pOwner->m_pGL->GetAtlasHost()->UpdateTexture(id, r, format, pixels);
    }

   private:
    CEngineRendererGL* m_pOwner;
  };

  void ApplyStateFlags(uint32 flags);

  CSceneMgr* m_pScene;
  std::unique_ptr<COpenGLRenderer> m_pGL;
  std::unique_ptr<CSceneGL> m_pSceneGL;
  std::unique_ptr<CScreenOverlays> m_pOverlays;
  tq7std::vector<IOpenGLStatus*> m_observers;
  CAtlasHost m_atlasHost{this};
  uint32 m_capabilities = 0;
  uint32 m_stateFlags = 0;
  // The states pushed: flags and colour.
  uint32 m_stack[8][2];
  int32 m_depth = 0;
  uint32 m_activeTexture = 0xFFFFFFFFu;
  bool m_bIconDrawing = false;
  bool m_bHWBatchOpen = false;
  bool m_bTextBatch = false;
};
