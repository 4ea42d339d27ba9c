// The renderer as the engine, the scene and the labellers drive it: the
// frame calls, context observers, viewport and capability bits, render
// state, fonts and text, textured and filled rectangles, and the renderer's
// part of a view record. The engine owns the one it draws with; the GL
// library names the maker of the OpenGL ES renderer (CEngineRendererGL over
// COpenGLRenderer) before engines start.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/DString.h"
#include "Platform/stl/vector.h"

class CSceneMgr;
struct TMapViewState;

class tq7PFontRenderer;
class TIndexedBlockPool;

class IEngineRenderer : public tq7Alloc {
 public:
  // Makes the renderer of a scene (null when it cannot start).
  typedef IEngineRenderer* (*TMaker)(CSceneMgr* scene);

  virtual ~IEngineRenderer() {}

  // Frame cycle: BeginFrame clears and takes the camera; EndFrame draws the
  // scene's screen layer and shows the frame.
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;

  // Observers of the GL context.
  virtual void RegisterObserver(IOpenGLStatus* observer) = 0;
  virtual void UnregisterObserver(IOpenGLStatus* observer) = 0;
  virtual void ReleaseObservers() = 0;

  // Capability bits (6: several map views share the frame).
  virtual void SetCapability(uint32 bit) = 0;
  virtual bool HasCapability(uint32 bit) const = 0;
  // The drawing area (x, y, width, height) and the physical size.
  virtual void SetViewport(int32 x, int32 y, int32 w, int32 h, int32 pw, int32 ph) = 0;
  void SetViewport(const recti& r) {
    SetViewport(r.left, r.top, r.right - r.left, r.bottom - r.top, r.right - r.left, r.bottom - r.top);
  }
  virtual const recti& GetViewportRect() const = 0;

  virtual int32 GetDisplayDensity() const = 0;
  virtual double GetDensityFactor() const = 0;
  // The display scale of the screen's density: it multiplies pixel margins.
  virtual float GetDisplayScale() const = 0;
  // The pool of temporary point arrays of the label passes (null before
  // the rendering API is set up).
  virtual TIndexedBlockPool* GetPointPool() = 0;

  // Fonts: whether the font file stays open while the engine runs, and
  // unloading and reloading them around a suspension.
  virtual bool KeepsFontFileOpen() const = 0;
  virtual void ReloadFonts() = 0;
  virtual void UnloadFonts() = 0;
  // The font renderer behind the text calls (null without one).
  virtual tq7PFontRenderer* GetTextFontRenderer() { return nullptr; }
  // The info tool's bubble of text lines for point p, placed clear of the
  // avoided rectangles; result receives its rectangle. False when it is not
  // drawn (a renderer that draws no bubbles).
  virtual bool DrawInfoBubble(const vec2i& p, const tq7PWString* lines, int32 lineCount, tq7std::vector<recti>& avoid,
                              recti& result) {
    (void)p, (void)lines, (void)lineCount, (void)avoid, (void)result;
    return false;
  }

  // Colour (red in the low byte) and state flags (32 texturing, 64 alpha
  // texture, 256 blending), with a stack of one saved state a push.
  virtual uint32 GetColor() const = 0;
  virtual void SetColor(uint32 rgba, int32 apply) = 0;
  // The width of drawn lines in pixels (a renderer without lines: 1).
  virtual int32 GetPenWidth() const { return 1; }
  virtual void SetPenWidth(int32 width) { (void)width; }
  virtual void PushState() = 0;
  virtual void PopState() = 0;
  virtual void EnableState(uint32 state) = 0;
  virtual void DisableState(uint32 state) = 0;
  virtual bool IsStateEnabled(uint32 state) const = 0;
  virtual uint32 GetStateFlags() const = 0;
  virtual void SetIconDrawing(bool on) = 0;
  virtual bool IsIconDrawing() const = 0;
  virtual CSceneMgr* GetScene() const = 0;

  // Textures of the label atlases.
  virtual ITextureAtlasHost* GetAtlasHost() = 0;
  virtual uint32 GetActiveTexture() const = 0;
  // The hardware primitive buffer of icon and glyph quads.
  virtual void BeginHWBatch(uint32 mode, uint32 a, uint32 b, uint32 c) = 0;
  virtual void FlushHWBatch() = 0;
  virtual bool IsHWBatchOpen() const = 0;
  virtual bool UsesHWBuffers() const = 0;

  // The font of a label layer: size in pixels, face, alignment (1 left, 2
  // right, 4 centre; 8 top, 16 bottom, 32 middle), text and outline colour
  // bytes (red, green, blue, alpha).
  struct TFont {
    int32 size = 0, face = 0, hAlign = 4, vAlign = 32;
    uint8 text[4] = {0, 0, 0, 255}, outline[4] = {255, 255, 255, 255};
  };
  virtual void SetFont(const TFont& f) = 0;
  virtual int32 GetLineHeight() const = 0;
  virtual void SetFontSize(int32 size, bool absolute) = 0;
  virtual void SetFontStyle(int32 style) = 0;
  virtual void SetTextAlign(uint32 flags) = 0;
  virtual void SetTextPosition(int32 x, int32 y) = 0;
  virtual int32 GetTextWidth(const wchar* text, int32 n, int32* advances, int32 logical) const = 0;
  virtual int32 GetFontHeight() const = 0;
  virtual int32 GetFontDescent() const = 0;
  // Draws text at the text position in the current colour; outline: the
  // halo colour (0 none), outlineWidth its width relative to the font's.
  virtual void DrawText(const wchar* text, float scale, uint32 outline, float outlineWidth = 1.0f) = 0;
  // The same, the text running from the text position along the screen
  // direction (cosine, sine) of the x axis (y down).
  virtual void DrawTextAlong(const wchar* text, float cosine, float sine, uint32 outline, float outlineWidth) = 0;
  virtual void BeginTextBatch() = 0;
  virtual void EndTextBatch() = 0;

  // A filled rectangle in the current colour (screen pixels).
  virtual void FillRect(const rectf& rc) = 0;
  // A textured rectangle (screen pixels, texture rectangle, texture).
  virtual void DrawTexturedRect(const rectf& rc, const rectf& uv, uint32 texture) = 0;
  // Two triangles (0 1 2, 0 2 3) on the ground of four map points (x, 0,
  // y in map units) in the map camera's projection, with the active
  // texture at the texture coordinates, or without coordinates in the
  // current colour (the satellite squares). A renderer without a map
  // projection draws nothing.
  virtual void DrawGroundQuad(const int32 points[12], const vec2* uv) {
    (void)points, (void)uv;
  }
  // Shapes on the ground of map points (x, y in map units) in the map
  // camera's projection, in the current colour (with the active texture at
  // the texture coordinates when texturing is on): triangles of the index
  // list (three a triangle), a fan, a strip, or the points joined as a
  // line. The world map's lands, waters, borders and texture strips.
  enum EGroundShape { eGroundTriangles, eGroundFan, eGroundStrip, eGroundLine };
  virtual void DrawGroundShape(EGroundShape shape, const vec2i* points, uint32 n, const uint16* indexes,
                               uint32 nIndexes, const vec2* uv) {
    (void)shape, (void)points, (void)n, (void)indexes, (void)nIndexes, (void)uv;
  }

  // Projections of the label pass: 1 screen, 0 the map's.
  virtual void SetScreenProjection(int32 on) = 0;
  virtual void SetLabelProjection(int32 on) = 0;
  virtual void ResetModelTransform() = 0;
  virtual void SetFillMode(int32 mode) = 0;
  virtual void ClearTextBatchFlag() = 0;
  // The two size units of labels (density-independent pixels across and down).
  virtual float GetSizeUnitX() const = 0;
  virtual float GetSizeUnitY() const = 0;
  virtual float GetPixelsPerMm() const = 0;

  // The renderer's part of a view record.
  virtual bool CreateViewState(TMapViewState& record, int32 x, int32 y, int32 w, int32 h) = 0;
  virtual void SaveViewState(TMapViewState& record) = 0;
  virtual void RestoreViewState(TMapViewState& record) = 0;
  virtual void ReleaseViewState() = 0;

  // The host's context as a map service hands it over: made current again,
  // reset after the platform lost it (its GL objects go), the one-time
  // rendering set-up, and the next frame saved as a picture file (0, or
  // the error of the write; -15 for an empty rectangle). A renderer
  // without a GL context of its own answers true and saves no picture (-1).
  virtual bool MakeCurrent() { return true; }
  virtual bool ResetContext() { return true; }
  virtual bool InitRenderingAPI() { return true; }
  virtual int32 SaveScreenshot(const wchar* fileName, const recti& rect, bool flag, int32* tilesInViewStatus) {
    (void)fileName, (void)rect, (void)flag;
    if (tilesInViewStatus) *tilesInViewStatus = 0;
    return -1;
  }
};
