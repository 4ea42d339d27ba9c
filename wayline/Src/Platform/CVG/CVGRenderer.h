// The CVG renderer: loads a CVG image from a stream, draws its operations
// through cairo straight into a 32-bit bitmap of the requested size and
// turns cairo's premultiplied pixels into straight colours with bled edges.
#pragma once
#include "Platform/CVG/CVGElements.h"
#include "Platform/CVG/CVGImageStream.h"
#include "Platform/CVG/CairoMgr.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"

// Half-way values round away from zero.
inline int32 TQ7ROUND(double x) { return int32(x > 0 ? x + 0.5 : x - 0.5); }

// Width and height of a rendering.
struct TCVGSize {
  float m_fXSize;
  float m_fYSize;
};

class CCVGRenderer : public tq7Alloc {
 public:
  CCVGRenderer();
  ~CCVGRenderer();
  CCVGRenderer(const CCVGRenderer&) = delete;
  CCVGRenderer& operator=(const CCVGRenderer&) = delete;

  // The element table and an empty zlib image stream.
  bool Init();

  // Renders the CVG image that fills the stream (positioned at its start)
  // into bitmap, re-created at TQ7ROUND(size) pixels with its own depth,
  // which must be 32 bits. Renderings are serialised.
  bool RenderCVG(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]);

  // Keeps the image stream of this kind, else makes one (0 plain, 1 lite,
  // 2 zlib); any other kind leaves no image stream.
  bool SetStreamKind(uint8 kind);
  // The header and nominal size of the image stream.
  bool ReadImageSize(float& width, float& height);
  // The operation loop over the image stream.
  bool Render();

  // The last pass over a finished rendering (rows of stride bytes): removes
  // the white under partly covered pixels, undoes the premultiplication and
  // bleeds colours into fully transparent neighbours.
  static void FinishPixels(uint8* pixels, int32 width, int32 height, int32 stride);

  CCairoMgr& GetContext() { return m_context; }
  ICVGImageStream* GetImageStream() const { return m_pStream; }
  uint8 GetStreamKind() const { return m_kind; }

  // The process's renderer (the platform's), reached by CCVGMgr.
  static void SetShared(CCVGRenderer* renderer);
  static CCVGRenderer* GetShared();

 private:
  bool LoadCVGImage(tq7PStream& stream);
  bool PrepareBitmap(tq7POffscreen& bitmap, const TCVGSize& size);
  void FinishBitmap(tq7POffscreen& bitmap, const TCVGSize& size);
  bool RenderLocked(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]);

  CElementsMgr m_elements;
  CCairoMgr m_context;
  ICVGImageStream* m_pStream;
  uint8 m_kind;
  tq7PCriticalSection m_lock;
};

// The handle through which callers render CVG images.
class CCVGMgr : public tq7Alloc {
 public:
  // Without a renderer the process's shared one is used.
  explicit CCVGMgr(CCVGRenderer* renderer = nullptr) : m_pRenderer(renderer) {}
  bool RenderCVG(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]);

 private:
  CCVGRenderer* m_pRenderer;
};

// Nominal width and height of a CVG image held in memory, read in place
// without rendering, in the coding of the image's body kind.
bool GetCVGSize(const tq7PBinMem& image, float& width, float& height);
