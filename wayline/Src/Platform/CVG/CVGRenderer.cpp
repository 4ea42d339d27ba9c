/*
 * Renders a CVG image into a 32-bit bitmap. CCVGMgr passes the request to a CCVGRenderer, which
 * holds its lock while it loads the image into its own stream, reads the nominal size, binds cairo
 * to the bitmap's pixels, scales, runs the operations and corrects the pixels. The order matters,
 * as the steps rely on the stream position and cairo context left by earlier ones. GetCVGSize
 * stands apart: it needs no renderer and inflates no more than the start of a zlib body.
 */
#include "Platform/CVG/CVGRenderer.h"

#include <atomic>
#include <cfloat>
#include <cstring>

#include "Platform/CVG/CVGLog.h"
#include "Platform/Streams/Compression.h"
#include "Platform/System.h"

namespace {

std::atomic<CCVGRenderer*> s_shared{nullptr};

// White with zero alpha. Blending leaves the uncovered share of it in each partly covered pixel,
// and FinishPixels takes it off again.
const uint32 kBackground = 0x00FFFFFFu;
const float kMinNominalSide = 0.01f;

inline uint8 AlphaOf(uint32 p) { return uint8(p >> 24); }

inline uint32 LoadPixel(const uint8* p) {
  uint32 v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void StorePixel(uint8* p, uint32 v) { std::memcpy(p, &v, 4); }

ICVGImageStream* MakeImageStream(uint8 kind) {
  switch (kind) {
    case CVG_KIND_PLAIN: return new ICVGImageStream();
    case CVG_KIND_LITE: return new CLiteCompressedCVGImageStream();
    case CVG_KIND_ZLIB: return new CZlibCompressedCVGImageStream();
    default: return nullptr;
  }
}

}  // namespace

CCVGRenderer::CCVGRenderer() : m_pStream(nullptr), m_kind(0) {}

CCVGRenderer::~CCVGRenderer() {
  // compare_exchange_strong overwrites its first argument when the values differ, hence the local
  // copy. The shared pointer is cleared only if it still names this renderer.
  CCVGRenderer* self = this;
  s_shared.compare_exchange_strong(self, nullptr);
  delete m_pStream;
  m_pStream = nullptr;
  m_context.Release();
}

void CCVGRenderer::SetShared(CCVGRenderer* renderer) { s_shared.store(renderer); }
CCVGRenderer* CCVGRenderer::GetShared() { return s_shared.load(); }

bool CCVGRenderer::Init() {
  if (!m_elements.Init()) return false;
  if (!m_pStream) {
    m_pStream = new CZlibCompressedCVGImageStream();
    if (!m_pStream) return false;
  }
  m_kind = CVG_KIND_ZLIB;
  return true;
}

bool CCVGRenderer::SetStreamKind(uint8 kind) {
  // m_kind counts only while a stream exists, so the old kind left behind by a failed call does
  // not match on the next one.
  if (m_pStream && m_kind == kind) return true;
  delete m_pStream;
  m_pStream = nullptr;
  if (kind > CVG_KIND_ZLIB) {
    Assert(false, u"false", u"Platform/CVGRenderer", __LINE__);
    return false;
  }
  m_pStream = MakeImageStream(kind);
  if (!m_pStream) return false;
  m_kind = kind;
  return true;
}

// Leaves the stream at the first operation code, where Render starts, and relies on LoadCVGImage
// having rewound it.
bool CCVGRenderer::ReadImageSize(float& width, float& height) {
  if (!m_pStream) return false;
  uint8 kind = 0;
  if (!ReadCVGHeader(*m_pStream, kind)) return false;
  return m_pStream->ReadFloat(&width) && m_pStream->ReadFloat(&height);
}

bool CCVGRenderer::LoadCVGImage(tq7PStream& stream) {
  if (!stream.IsOpen()) return false;
  uint64 size = stream.GetSize();
  uint8 kind = 0;
  if (!ReadCVGHeader(stream, kind)) return false;
  if (!SetStreamKind(kind)) return false;
  // Copying the image stream onto itself would read what it overwrites.
  if (static_cast<tq7PStream*>(m_pStream) == &stream) {
    Assert(false, u"static_cast<tq7PStream*>( &rImgStream ) != &rStream", u"Platform/CVGMgr",
           __LINE__);
    return false;
  }
  if (size > tq7PBinMem::kMaxBytes) return false;
  if (!m_pStream->SetSize(size)) return false;
  // Copies from position 0, header included, whatever the header check has already read. The call
  // is virtual: a zlib stream resizes itself again, to the header plus the inflated body.
  if (!m_pStream->CopyFrom(stream, 0, 0, uint32(size))) return false;
  return m_pStream->SeekToBegin() != 0;
}

bool CCVGRenderer::PrepareBitmap(tq7POffscreen& bitmap, const TCVGSize& size) {
  // cairo takes at most 32767 pixels a side; larger, negative or NaN sizes
  // would not even convert to an integer.
  if (!(size.m_fXSize >= 0 && size.m_fXSize < 32768) ||
      !(size.m_fYSize >= 0 && size.m_fYSize < 32768)) {
    return false;
  }
  const int32 w = TQ7ROUND(size.m_fXSize);
  const int32 h = TQ7ROUND(size.m_fYSize);
  // cairo writes four bytes a pixel: any other depth would overrun the rows.
  if (bitmap.GetColorDepth() != tq7POffscreen::clrDepthRGBA) return false;
  bool made = bitmap.IsSysOffscreen()
                  ? bitmap.CreateSys(w, h, bitmap.GetColorDepth())
                  : bitmap.Create(w, h, bitmap.GetColorDepth(), bitmap.GetColorType(),
                                  bitmap.GetAlignment());
  if (!made || bitmap.GetWidth() != w || bitmap.GetHeight() != h) return false;
  bitmap.Lock();
  uint8* bits = bitmap.GetBits();
  const int32 stride = bitmap.GetLineSize();
  // A null pointer is an error only if there are pixels to draw.
  if (!bits && w > 0 && h > 0) {
    bitmap.Unlock();
    return false;
  }
  for (int32 y = 0; y < h; ++y) {
    uint8* row = bits + int64(y) * stride;
    for (int32 x = 0; x < w; ++x) StorePixel(row + 4 * x, kBackground);
  }
  bool ok = m_context.CreateForData(bits, CAIRO_FORMAT_ARGB32, w, h, stride);
  // The pixels in the bitmap's own order, as the image loaders give them.
  m_context.SetRedFirst(bitmap.GetColorType() == tq7POffscreen::clrTypeRGB);
  bitmap.Unlock();
  return ok;
}

void CCVGRenderer::FinishPixels(uint8* pixels, int32 width, int32 height, int32 stride) {
  for (int32 y = 0; y < height; ++y) {
    uint8* row = pixels + int64(y) * stride;
    for (int32 x = 0; x < width; ++x) {
      uint8* p = row + 4 * x;
      const int32 a = p[3];
      if (a == 0 || a == 255) continue;
      for (int32 i = 0; i < 3; ++i) {
        // Over the white background cairo leaves p = c * a / 255 + 255 - a for a straight colour
        // c. Solved for c, that is (255 * p + 255 * a - 65025) / a, with a / 2 added for rounding.
        // For a = 128 and p = 177 this is 12814 / 128, so c = 100. Cairo's own rounding can push
        // the result just outside a byte, hence the clamp.
        int32 c = (255 * int32(p[i]) + 255 * a + a / 2 - 65025) / a;
        p[i] = uint8(c < 0 ? 0 : (c > 255 ? 255 : c));
      }
      const uint32 colour = LoadPixel(p) & 0x00FFFFFFu;
      // p[-1] and p[7] are the alpha bytes of the left and right neighbours. The colour is stored
      // with alpha 0, so the neighbour stays transparent and is skipped at its own turn instead of
      // spreading the colour further. Where several pixels border it, the last one visited wins.
      if (x > 0 && p[-1] == 0) StorePixel(p - 4, colour);
      if (x + 1 < width && p[7] == 0) StorePixel(p + 4, colour);
      if (y > 0 && AlphaOf(LoadPixel(p - stride)) == 0) StorePixel(p - stride, colour);
      if (y + 1 < height && AlphaOf(LoadPixel(p + stride)) == 0) StorePixel(p + stride, colour);
    }
  }
}

void CCVGRenderer::FinishBitmap(tq7POffscreen& bitmap, const TCVGSize& size) {
  TQ7_ASSERT_TEXT(bitmap.GetWidth() == TQ7ROUND(size.m_fXSize) &&
                      bitmap.GetHeight() == TQ7ROUND(size.m_fYSize),
                  "rOffscreen.GetWidth() == TQ7ROUND( rSize.m_fXSize ) && "
                  "rOffscreen.GetHeight() == TQ7ROUND( rSize.m_fYSize )");
  bitmap.Lock();
  uint8* bits = bitmap.GetBits();
  if (bits) FinishPixels(bits, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetLineSize());
  bitmap.Unlock();
}

// Each pass reads one code byte and hands the context and the stream to that code's element.
// Success needs the last handled code to be CVG_OP_EOF: an element that returns false on another
// code, or a stream that runs out first, fails the rendering.
bool CCVGRenderer::Render() {
  if (!m_pStream) return false;
  uint8 code = 0;
  bool ended = false;
  for (;;) {
    // A failed read then logs 0 rather than the previous operation's code.
    code = 0;
    if (!m_pStream->ReadUInt8(&code) || code >= CVG_OP_COUNT) {
      CVG_LOG_ERROR("Platform/CVGRenderer", CVG_MSG_READING, int32(code));
      return false;
    }
    IElement* element = m_elements.GetElement(code);
    if (!element) {
      CVG_LOG_ERROR("Platform/CVGRenderer", CVG_MSG_HANDLING, int32(code));
      return false;
    }
    ended = code == CVG_OP_EOF;
    if (!element->Handle(m_context, *m_pStream)) break;
    if (m_context.IsOutOfRange()) {
      // A shape beyond what cairo can hold fails the rendering.
      ended = false;
      break;
    }
    if (m_pStream->IsEof()) break;
  }
  if (ended) return true;
  tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, "Platform/CVGRenderer", __LINE__, "E")
      .Write("Error parsing operation type: %d", int32(code));
  return false;
}

// A failure after PrepareBitmap has succeeded leaves the bitmap re-created and perhaps partly
// drawn, without the final pixel pass.
bool CCVGRenderer::RenderLocked(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]) {
  if (!LoadCVGImage(stream)) return false;
  float w = 0, h = 0;
  if (!ReadImageSize(w, h)) return false;
  // The nominal size maps the image onto the bitmap: it must be a real size
  // of at least the smallest step of the compact numbers.
  if (!(w >= kMinNominalSide && w <= FLT_MAX) || !(h >= kMinNominalSide && h <= FLT_MAX)) {
    return false;
  }
  const TCVGSize target = {size[0], size[1]};
  if (!PrepareBitmap(bitmap, target)) return false;
  // Must follow PrepareBitmap, which makes a new cairo context. The axes scale separately: a 24 by
  // 24 image drawn at 48 by 96 gets the factors 2 and 4.
  m_context.Scale(size[0] / w, size[1] / h);
  if (!Render()) return false;
  FinishBitmap(bitmap, target);
  return true;
}

bool CCVGRenderer::RenderCVG(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]) {
  // The image stream and cairo context serve all renderings of this object. SetStreamKind,
  // ReadImageSize and Render are public but do not take the lock themselves.
  tq7PAutoLock hold(m_lock);
  bool ok = RenderLocked(bitmap, stream, size);
  // The surface points into the caller's bitmap: never keep it past the call.
  m_context.Release();
  return ok;
}

bool CCVGMgr::RenderCVG(tq7POffscreen& bitmap, tq7PStream& stream, const float size[2]) {
  // Looked up at each call, so a shared renderer set after this handle was made is still found.
  // With neither, the result is false.
  CCVGRenderer* renderer = m_pRenderer ? m_pRenderer : CCVGRenderer::GetShared();
  return renderer && renderer->RenderCVG(bitmap, stream, size);
}

namespace {

// Up to n bytes of the start of a zlib body.
uint32 InflatePrefix(const uint8* data, uint32 size, uint8* out, uint32 n) {
  tq7PZStream z = nullptr;
  if (!ZLibStreamBegin(z, true)) return 0;
  uint32 got = 0;
  while (got < n && size > 0) {
    // Both go in as the room available and come back as the amounts used. An inflate error ends
    // the loop, but the bytes already produced still count.
    uint32 in = size, produced = n - got;
    if (!ZLibStreamInflate(z, data, in, out + got, produced)) break;
    // Without progress on either side the loop would not end.
    if (in == 0 && produced == 0) break;
    data += in;
    size -= in;
    got += produced;
  }
  ZLibStreamEnd(z);
  return got;
}

}  // namespace

bool GetCVGSize(const tq7PBinMem& image, float& width, float& height) {
  tq7PBinMem& source = const_cast<tq7PBinMem&>(image);
  uint8* data = image.GetData();
  uint64 size = source.GetSize();
  if (!data || size > tq7PBinMem::kMaxBytes) return false;
  CLiteCompressedCVGImageStream lite;
  lite.Attach(data, uint32(size), false);
  uint8 kind = 0;
  if (!ReadCVGHeader(lite, kind)) return false;
  switch (kind) {
    case CVG_KIND_PLAIN: {
      ICVGImageStream plain;
      plain.Attach(data, uint32(size), false);
      // The lite stream has just read the header, so its position is where the body starts.
      if (!plain.Seek(int64(lite.GetPosition()), 0)) return false;
      return plain.ReadFloat(&width) && plain.ReadFloat(&height);
    }
    case CVG_KIND_LITE:
      return lite.ReadFloat(&width) && lite.ReadFloat(&height);
    case CVG_KIND_ZLIB: {
      // The two numbers take at most 6 bytes of the inflated body.
      const uint32 start = uint32(GetCVGHeaderSize()) + 4;
      // Also keeps size - start below from wrapping.
      if (size <= start) return false;
      uint8 prefix[6];
      uint32 got = InflatePrefix(data + start, uint32(size - start), prefix, sizeof(prefix));
      CLiteCompressedCVGImageStream body;
      body.Attach(prefix, got, false);
      return got > 0 && body.ReadFloat(&width) && body.ReadFloat(&height);
    }
    default:
      return false;
  }
}
