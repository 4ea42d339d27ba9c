// The map renderer: render state that does not depend on the graphics API
// (pipeline flags, render-mode flags, colour, pen width, matrices handed over
// by the camera), the objects that serve it, and the frame cycle shared by
// every back end. GL work is done by COpenGLRenderer.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapVBO.h"
#include "Platform/DString.h"
#include "Platform/BuffSystem/BufferPool.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/PipelineOperations.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/IndexedBlockPool.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/vector.h"

class CTextureManager;
class CTessellator;
class CHWBuffer;
class tq7PStream;

// Owners of GL textures and buffers, for log messages.
enum ETextureOwner {
  ETO_Engine = 0, ETO_LabelMgr, ETO_NavArrow, ETO_NavLanes, ETO_VisualAlarm, ETO_Mesh,
  ETO_BackBuffer, ETO_Buildings, ETO_Atlas, ETO_Compass, ETO_Cursor, ETO_Sky, ETO_Sattelite,
  ETO_WorldData, ETO_Planet, ETO_MapControls, ETO_Watermark
};
// (A fixed type: an unknown kind is handed on and refused by the manager.)
enum EVBOType : int32 { EVBO_Vertex = 0, EVBO_Index = 1 };
enum EImageFileType { EIFT_BMP = 0, EIFT_JPEG, EIFT_GIF, EIFT_PNG, EIFT_TGA, EIFT_PVR };

// What the engine keeps of one map view when it draws several with one
// renderer: the renderer's view fields and the view's own camera matrices.
struct TEngineViewState {
  recti viewRect;
  int32 viewportSize[2] = {0, 0};
  int32 viewport[4] = {0, 0, 0, 0};
  int32 physicalSize[2] = {0, 0};
  float screenMatrix[16] = {0};
  C3DCamera* pCamera = nullptr;
  int32 penWidth = 0;
  uint8 color[4] = {0, 0, 0, 0};
  uint8 appliedColor[4] = {0, 0, 0, 0};
  uint8 appliedStale = 0;
  int32 fontRecord[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float alternate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Camera matrices reach the renderer through this.
class IHardwareComputation {
 public:
  virtual ~IHardwareComputation() {}
  virtual int32 GetCapability() = 0;
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void TranslateModelView(const vec3& p) = 0;
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void HandMatrices(const float* projection, const float* modelView, const float* alternate) = 0;
};

// The polygon description of DrawPolygon3D (eight words).
struct TPolygonDesc {
  int32 nVertices = 0;
  int32 nIndices = 0;
  const void* pPositions = nullptr;
  const uint8* pColors = nullptr;
  const float* pTexCoords = nullptr;
  const float* pNormals = nullptr;
  const uint16* pIndices = nullptr;
  uint32 nFlags = 0;
};

// A polygon in buffer objects (or client memory where a name is -1).
struct TVBOInfo {
  uint32 nFlags = 0;
  int32 nVertices = 0;
  int32 nIndices = 0;
  uint32 nPositionBuffer = 0xFFFFFFFFu, nNormalBuffer = 0xFFFFFFFFu, nColorBuffer = 0xFFFFFFFFu,
         nTexCoordBuffer = 0xFFFFFFFFu, nIndexBuffer = 0xFFFFFFFFu;
  const void* pPositions = nullptr;
  const void* pNormals = nullptr;
  const void* pColors = nullptr;
  const void* pTexCoords = nullptr;
  const void* pIndices = nullptr;
  int32 nPositionStride = 0, nNormalStride = 0, nColorStride = 0, nTexCoordStride = 0;
  uint8 bTexCoords16 = 0, bPositions2D = 0, bPositions16 = 0;
  int32 nFirst = 0;  // first vertex of a draw without indexes
};

// Pipeline flags.
enum : uint32 {
  PF_DepthTest = 1, PF_StencilTest = 2, PF_PolygonOffset = 8, PF_Texture = 32, PF_AlphaTexture = 64,
  PF_CullFace = 128, PF_Blend = 256, PF_Lighting = 2048, PF_AlphaTest = 4096, PF_Reserved = 16384
};
// Render flags.
enum : uint32 {
  RF_Outline = 4, RF_ScreenMode = 8, RF_DrawingBuffers = 16, RF_MatricesChanged = 32,
  RF_ResolutionUpdate = 64, RF_DefaultEnvironment = 128
};

class CRenderer : public tq7IPipelineOperations, public IHardwareComputation, public tq7Alloc {
 public:
  // Size, pixel format, levels, filters and wrap modes of a new texture.
  typedef ITextureAtlasHost::TTextureParam TTextureParam;
  enum TDrawAraType { eAreaFilled = 0 };
  // The build arrays of the map vertex buffers (nSpare: bytes used).
  typedef TVBOBuildArray TWorkingBuffer;

  explicit CRenderer(CSceneMgr* scene);
  ~CRenderer() override;

  // Start-up.
  bool InitRenderingAPI();
  bool Init();
  void SetScreen(int32 x, int32 y, int32 physicalWidth, int32 physicalHeight, int32 width, int32 height);
  bool AdjustOnScreenResolution();
  void RequestResolutionUpdate() { m_renderFlags |= RF_ResolutionUpdate; }
  static bool IsValidDPI(int32 dpiX, int32 dpiY);
  void ReleaseDrawingBuffers();

  // Frame cycle.
  virtual void BeginFrame() = 0;
  void EndFrame();
  int32 SaveScreenshot(const wchar* fileName, const recti& rect, bool flag, int32* tilesInViewStatus);
  // The two ends of SaveScreenshot around a frame drawn by its owner: the
  // file and the rectangle taken (0, -15 for an empty rectangle, -14), and
  // the frame's result once its end read the pixels.
  int32 BeginScreenshot(const wchar* fileName, const recti& rect);
  int32 EndScreenshot(bool flag, int32* tilesInViewStatus);

  // Context.
  bool MakeCurrent();
  bool ResetContext();
  void RegisterObserver(IOpenGLStatus* observer);
  void UnregisterObserver(IOpenGLStatus* observer);

  // Pipeline flags (GL meaning in the back end).
  void ClearAll() override { m_flags = 0; }
  virtual bool SetDefaultEnvironment() { m_renderFlags |= RF_DefaultEnvironment; return true; }
  virtual void PostInit() {}
  virtual bool InitShader() = 0;
  virtual void HandleHWError(const wchar* text, int32 engineRef) = 0;
  virtual int32 ReadScreenshot() = 0;
  virtual void SetColor(uint32 color, bool apply) = 0;
  virtual void SetPenWidth(int32 width) = 0;
  virtual bool DrawPolygon3D(const TPolygonDesc& desc, bool batched) = 0;
  virtual bool DrawPolygonVBO(const TVBOInfo& info) = 0;
  virtual bool ApplyState(uint32 flag) = 0;
  void SetBlending(bool on) { if (on) Enable(PF_Blend); else Disable(PF_Blend); }
  void SetCameraMatrices(const float* projection, const float* modelView, const float* alternate);
  virtual void Set2DMode(bool on) = 0;
  virtual int32 CheckError(const wchar* context) = 0;
  virtual void SetCullFace(int32 mode) = 0;

  // GL objects for the texture manager.
  virtual uint32 GLLoadTexture(const TTextureParam& param, const uint8* data, uint32 compressedSize) = 0;
  virtual void GLSetActiveTexture(uint32 name) = 0;
  virtual bool GLDeleteTexture(uint32& name) = 0;
  // Replaces rectangle r of the active texture (rows tightly packed).
  virtual bool UpdateTextureRect(const recti& r, int32 format, const void* pixels) {
    (void)r, (void)format, (void)pixels;
    return false;
  }
  virtual uint32 CreateVBO(int32 kind, const void* data, uint32 size) = 0;
  virtual bool BindVBO(int32 kind, uint32 name) = 0;
  virtual bool ReleaseVBO(uint32& name) = 0;
  virtual void SetUnpackAlignment(int32 alignment) = 0;
  virtual int32 GetMaxTextureSize() = 0;
  bool IsExtensionSupported(int32 index) const;
  void SetExtensionSupported(int32 index);
  uint32 GetExtensionMask() const;
  void DetectExtensions();
  // The driver's space-separated extension list.
  virtual const char* GetExtensionString() = 0;
  // The GL context was lost: forget what is cached of it.
  virtual void OnContextLost() {}

  // Texture and buffer forwarding to the texture manager.
  uint32 LoadTexture(const TTextureParam& param, const uint8* pixels, ETextureOwner owner);
  uint32 LoadTextureFromFile(const tq7PWString& fileName, EImageFileType type, uint32 bitsPerPixel,
                             const TTextureParam& param, ETextureOwner owner);
  uint32 LoadTextureFromStream(tq7PStream& stream, EImageFileType type, uint32 bitsPerPixel,
                               const TTextureParam& param, ETextureOwner owner);
  uint32 LoadTextureFromOffscreen(const tq7POffscreen& bitmap, const TTextureParam& param, ETextureOwner owner);
  // Queues the texture's deletion (true when it was known) and sets the
  // caller's id to -1; nothing without a texture manager.
  bool DeleteTexture(uint32& id);
  void SetActiveTexture(uint32 id);
  // The renderer as the texture host of a texture atlas (its textures are
  // loaded, bound and deleted through the texture manager).
  ITextureAtlasHost* GetAtlasHost() { return &m_atlasHost; }
  uint32 LoadVBO(EVBOType type, void* data, uint32 size, ETextureOwner owner);
  bool DeleteVBO(uint32& id);
  void SetActiveVertexBuffer(uint32 id);
  void SetActiveIndexBuffer(uint32 id);
  void ResetActiveVertexBuffer();
  void ResetActiveIndexBuffer();

  // Areas, wide lines, rectangles and textured quads.
  bool DrawAreaOGL(const void* points, int32 count, int32 type, bool cameraUnits, bool batched,
                   const vec2* texCoords, bool floatPoints);
  void DrawAreaOGL(const void* points, int32 count, bool batched, const vec2* texCoords);
  bool DrawWideLine(const vec2i* points, int32 count, int32 ignored, bool cameraUnits, bool batched);
  // The strip of a wide line: up to 6 vertices per point into out; returns the count.
  static int32 BuildWideLineStrip(const vec2i* p, int32 m, float aspect, float halfWidth, vec2i* out);
  void DrawRectOutline(const recti& r);
  void FillRect(const recti& r);
  bool DrawTextureRect(const recti& r, uint32 texture, const double* scale, bool batched);
  void DrawTexture(const recti& r, uint32 texture);
  void DrawTexturedQuad(const void* corners, uint32 texture, const vec2* texCoords, bool blend,
                        bool batched, bool int32Corners);
  void DrawTextureRegion(const recti& r, uint32 texture, const recti& region, bool blend, bool batched);
  void DrawTextureRegionF(const rectf& r, uint32 texture, const rectf& region, bool blend, bool batched);
  void DrawRotatedTexture(const recti& r, uint32 texture, const float a[2]);
  void DrawTexturedQuad3D(const float* positions, uint32 texture, const vec2* texCoords, bool blend,
                          bool batched, bool flat);
  bool DrawSimplePolygon3D(int32 nVertices, int32 nIndices, const void* positions, const uint16* indices,
                           uint32 flags, const float* texCoords, bool batched);
  bool DrawPolygon3DToBuffer(const TPolygonDesc& desc, CHWBuffer* buffer);
  CTessellator* GetTessellator() { return m_pTessellator; }
  // Fills indices with the triangles of a simple polygon (empty while the
  // tessellator is switched off).
  bool Tesselate(const vec2i* points, int32 count, class TesselationVector& indices);
  CFontManagerHW* GetFontManager() { return m_pFontMgr; }
  // Creates the font manager, or loads its fonts again after a release:
  // 0 done, 1 no memory, 2 the fonts could not be loaded.
  int32 InitFontRenderer();
  void ReleaseFontRenderer();
  CFontManagerHW::CFontRenderer* GetFontRenderer();

  // Text: font, position and alignment state, measuring and drawing
  // through the font manager's glyph atlas.
  void SetTextPosition(float x, float y) { m_textPos[0] = x; m_textPos[1] = y; }
  void SetFontSize(int32 size, bool absolute);
  void SetFontStyle(int32 style);
  void SetTextAlign(int32 horizontal, int32 vertical) { m_fontRecord[3] = horizontal; m_fontRecord[4] = vertical; }
  // size, style, horizontal and vertical alignment, text colour, outline
  // colour (4 bytes R, G, B, A each).
  struct TFontRecord {
    int32 size, style, horizontal, vertical;
    uint8 color[4], outline[4];
  };
  void SetFont(const TFontRecord& f);
  int32 GetFontSize() const { return m_fontRecord[1]; }
  int32 GetFontStyle() const { return m_fontRecord[2]; }
  void GetOutlineColor(uint8 out[4]) const;
  void ApplyFont();
  int32 GetFontHeight();
  int32 GetFontDescent();
  int32 GetLineHeight();
  int32 GetTextWidth(const wchar* text, int32 length, int32* advances, bool logical);
  int32 GetTextWidthUTF8(const char* text);
  int32 GetTextFit(const wchar* text, int32 maxWidth, int32* fitCount);
  void DrawText(const wchar* text, const float* k, const float* a, int32 outlineWidth, uint32 outlineColour,
                bool logical);
  void DrawTextRotated(const char* text, const float* cosine, const float* sine, float outlineWidth,
                       uint32 outlineColour);
  void DrawScreenLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour);
  void DrawWorldLabel(const TPlacedText& t, float outlineWidth, uint32 outlineColour, const float* view);

  // Callout bubbles. The outline of a rounded rectangle (n points a corner,
  // the pointer's three points after corner side when it has one); the
  // point count.
  static int32 BuildRoundedRect(const float rect[4], vec2 out[], int32 n, int32 radius, int32 side,
                                const vec2 pointer[3]);
  void DrawBubble(const float rect[4], int32 paddingX, int32 paddingY, const vec2 pointer[3], int32 side,
                  const tq7PWString* lines, int32 lineCount, int32 gap, int32 band, bool light);
  void DrawBubbleText(const float rect[4], int32 paddingX, int32 top, const tq7PWString* lines, int32 lineCount,
                      int32 gap);
  // The bubble of count map objects above point p with its caption and up
  // to two icons (the second scaled by iconScale; an icon without an id
  // takes no room); out (when given) receives the rectangle. False when
  // there is nothing.
  bool DrawMapBubble(const float p[2], const tq7Api::IIcon* icon, const tq7Api::IIcon* icon2, float iconScale,
                     int32 count, const wchar* caption, float out[4]);
  // The info tool's bubble for point p with its icon, placed clear of the
  // protected rectangles (those given up are removed from the list); result
  // receives its rectangle. False when it is not drawn.
  bool DrawInfoBubble(const vec2i& p, const tq7Api::IIcon* icon, const tq7PWString* lines, int32 lineCount,
                      tq7std::vector<recti>& protectedRects, bool larger, recti& result);
  // Draws the scene's cellW x cellH image of the icon on the quad of corners
  // (x0, y0), (x0, y1), (x1, y1), (x1, y0) in opaque white, blended; the
  // colour is kept. False when the icon gives no image.
  bool DrawBubbleIcon(const tq7Api::IIcon* icon, int32 cellW, int32 cellH, const float quad[4]);
  // Candidate centres of the info bubble on a W x H view (rows of columns
  // and the view's middle, then p) into out; their count, 0 for a view too
  // small for the grid.
  static int32 InfoBubbleCandidates(int32 W, int32 H, const vec2i& p, vec2i* out, int32 capacity);
  // The side the last info bubble's pointer came out of (4: none).
  int32 GetInfoBubbleSide() const { return m_infoBubbleSide; }

  // View states of further map views drawn with this renderer.
  void SaveViewState(TEngineViewState& v) const;
  void RestoreViewState(TEngineViewState& v);
  void InitViewState(TEngineViewState& v, int32 width, int32 height) const;
  void ReleaseViewState();

  // Accessors.
  const recti& GetViewportRect() const { return m_viewRect; }
  void SetViewportRect(const recti& r) { m_viewRect = r; }
  void GetScreenRect(recti& out, int32 which) const;
  tq7POffscreen& GetOffscreen() { return m_offscreen; }
  void GetColor(uint8 out[4]) const { for (int i = 0; i < 4; ++i) out[i] = m_color[i]; }
  uint32 GetColorWord() const {
    return uint32(m_color[0]) | uint32(m_color[1]) << 8 | uint32(m_color[2]) << 16 | uint32(m_color[3]) << 24;
  }
  int32 GetPenWidth() const { return m_penWidth; }
  CSceneMgr*& GetSceneManager() { return m_pScene; }
  void SetFillMode(bool fill) { if (fill) m_renderFlags &= ~RF_Outline; else m_renderFlags |= RF_Outline; }
  void SetRenderFlag(bool on) { if (on) m_renderFlags |= RF_ScreenMode; else m_renderFlags &= ~RF_ScreenMode; }
  void ClearRenderFlags(uint32 bits) { m_renderFlags &= ~bits; }
  uint32 TestRenderFlags(uint32 bits) const { return m_renderFlags & bits; }
  void SetParameter(int32 kind, const void* value);
  // Forgets the view counters and has the scene bring its centre back into
  // the view rectangle.
  void InvalidateView();
  static void RoundTextureSize(int32 w, int32 h, int32& outW, int32& outH);
  CTextureManager* GetTextureManager() { return m_pTextureMgr; }
  CHWBuffer* GetCurrentHWBuffer() { return m_pHWBuffers[m_batchSelector ? 1 : 0]; }
  void SelectHWBuffer(uint8 which) { m_batchSelector = which; }
  CHWBuffer* GetHWBuffer(int32 i) const { return i == 0 || i == 1 ? m_pHWBuffers[i] : nullptr; }
  const TWorkingBuffer* GetWorkingBuffer(int32 i) const { return m_pWorking ? &m_pWorking[i] : nullptr; }
  TWorkingBuffer* GetWorkingBuffer(int32 i) { return m_pWorking && i >= 0 && i < 18 ? &m_pWorking[i] : nullptr; }
  // The map vertex buffers' builder thread (started by Init).
  TVBOThreadRecord& GetVBOThreadRecord() { return m_vboThread; }
  float GetHorizontalScale() const { return m_hScale; }
  float GetVerticalScale() const { return m_vScale; }
  float GetDensityFactor() const { return m_density; }
  // The display scale of the screen's density (set with the density).
  float GetDisplayScale() const { return m_scale3; }
  // The pool of temporary point arrays (null before the drawing buffers).
  TIndexedBlockPool* GetPointPool() const { return m_pBlockPool; }
  float GetPixelsPerMm() const { return m_pixelsPerMm; }
  double GetMetersPerPixel() const { return m_metersPerPixel; }
  int32 GetScreenOrientation() const;
  const float* GetScreenMatrix() const { return m_screenMatrix; }
  const float* GetProjection() const { return m_pProjection; }
  const float* GetModelView() const { return m_pModelView; }
  int32 GetCullMode(int32 i) const { return m_cullModes[i]; }
  bool IsScreenshotPending() const { return m_screenshotPending; }

  // Scratch buffers of the drawing code (point lists, clipped polygons):
  // borrowed with Get, given back with Release, on the rendering thread.
  tq7PBufferPool& GetBufferPool() { return m_bufferPool; }

  // IHardwareComputation.
  int32 GetCapability() override { return 1; }
  void HandMatrices(const float* p, const float* m, const float* a) override { SetCameraMatrices(p, m, a); }

 private:
  class CAtlasHost : public ITextureAtlasHost {
   public:
    explicit CAtlasHost(CRenderer* renderer) : m_pRenderer(renderer) {}
    uint32 LoadTexture(const TTextureParam& param, const void* pixels, int32 kind) override {
      return m_pRenderer->LoadTexture(param, static_cast<const uint8*>(pixels), ETextureOwner(kind));
    }
    void DeleteTexture(uint32& id) override { m_pRenderer->DeleteTexture(id); }
    void SetActiveTexture(uint32 id) override { m_pRenderer->SetActiveTexture(id); }
    bool UpdateTexture(uint32 id, const recti& r, int32 format, const void* pixels) override {
      m_pRenderer->SetActiveTexture(id);
      return m_pRenderer->UpdateTextureRect(r, format, pixels);
    }

   private:
    CRenderer* m_pRenderer;
  };
  CAtlasHost m_atlasHost{this};
  tq7PBufferPool m_bufferPool;

 protected:
  bool CreateDrawingBuffers();
  void BuildScreenMatrix(int32 width, int32 height);
  // Turns the (x, y) entries of the four columns of m by the orientation.
  static void ApplyOrientation(float* m, int32 orientation);
  bool EnsureScratch(int32 nVertices);
  C3DCamera* Camera() const { return m_pScene ? m_pScene->GetCamera() : nullptr; }

  bool m_screenshotPending = false;
  tq7PWString m_screenshotFile;
  recti m_screenshotRect;
  int32 m_screenshotResult = 1;
  float m_textPos[2] = {0, 0};
  int32 m_penWidth = 0;
  uint8 m_color[4] = {0, 0, 0, 0};
  uint8 m_appliedColor[4] = {0, 0, 0, 0};
  uint8 m_appliedStale = 0;
  int32 m_fontRecord[8] = {1, 0, 0, 1, 8, 0, 0, 0};
  bool m_fontDirty = false;
  float m_hScale = 1.f, m_vScale = 1.f, m_scale3 = 1.f, m_scale4 = 1.f;
  float m_density = 1.f;
  CSceneMgr* m_pScene;
  recti m_viewRect;
  int32 m_viewportSize[2] = {0, 0};
  int32 m_viewport[4] = {0, 0, 0, 0};
  int32 m_physicalSize[2] = {0, 0};
  int32 m_glRequirements[4] = {32, 24, 8, 4};
  double m_metersPerPixel = 0;
  int32 m_verticalDpi = 0;
  float m_pixelsPerMm = 0;
  TIndexedBlockPool* m_pBlockPool = nullptr;
  int32 m_cullModes[2] = {0, 0};
  uint32 m_renderFlags = 0;
  uint32 m_appliedMask = 0;
  CTessellator* m_pTessellator = nullptr;
  CFontManagerHW* m_pFontMgr = nullptr;
  CTextureManager* m_pTextureMgr = nullptr;
  struct TExtensions* m_pExtensions = nullptr;
  CHWBuffer* m_pHWBuffers[2] = {nullptr, nullptr};
  uint8 m_batchSelector = 0;
  int32 m_infoBubbleSide = 4;
  float* m_pScratch = nullptr;
  vec2i* m_pWideLine = nullptr;
  uint32 m_wideLineBytes = 0;
  uint32 m_scratchBytes = 0;
  uint32 m_currentTexture = 0xFFFFFFFFu;
  tq7POffscreen m_offscreen;
  tq7PWString m_glMessage;
  float m_screenMatrix[16];
  float m_projection[16];
  float m_modelView[16];
  float m_alternate[16];
  const float* m_pProjection;
  float* m_pModelView;
  const float* m_pAlternate;
  TWorkingBuffer* m_pWorking = nullptr;
  TVBOThreadRecord m_vboThread;
  int32 m_viewCounters[2] = {0, 0};
  tq7PCriticalSection m_lock;
};

// GL extensions queried by name, in mask-bit order.
struct TExtensions : public tq7Alloc {
  tq7PAString names[7];
  uint32 mask = 0;
};
