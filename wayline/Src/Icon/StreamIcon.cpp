/*
 * Makes an icon from the bytes of an image file held in memory. Raster formats are decoded once,
 * at construction, and stretched to the bitmap on each render; vector data is kept as a stream and
 * drawn anew at the size asked for. Copies of an icon share the decoded image or stream through an
 * atomic count. Rendering goes through a temporary 32-bit image, which the icon service writes
 * into the bitmap.
 */
#include "Icon/IconService.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Streams/MemStream.h"

namespace tq7Api {

namespace {
const int32 kStretchMode = 2;

// The image decoded from bytes of an image file at 32 bits per pixel; false
// when they are not one of the format.
bool Decode(uint32 format, const uint8* data, uint32 size, tq7POffscreen& image) {
  const int32 kind = tq7POffscreen::ptMemory, type = tq7POffscreen::clrTypeRGB;
  switch (format) {
    case Icon::DB::kFormatBmp: {
      tq7PBinMem bytes(const_cast<uint8*>(data), size);
      return LoadBMP(bytes, image, kind, 32, type, 4);
    }
    case Icon::DB::kFormatJpeg:
      return LoadJPGFromMemory(data, size, image, kind, 32, type, 4);
    case Icon::DB::kFormatPng:
      return tq7LoadPNGFromMemory(data, size, image, kind, 32, type, 4);
    default:
      return false;
  }
}
}  // namespace

template <class T>
void StreamIconImpl::Shared<T>::Acquire(const Shared& other) {
  // Overwrites both pointers without dropping them, so it is meant for a holder that is still
  // empty.
  count = other.count;
  object = other.object;
  if (count) count->fetch_add(1);
}

template <class T>
void StreamIconImpl::Shared<T>::Drop() {
  // fetch_sub answers the count before the subtraction, so 1 means this was the last holder. An
  // empty holder has no count and is passed over.
  if (count && count->fetch_sub(1) == 1) {
    delete count;
    delete object;
  }
  count = nullptr;
  object = nullptr;
}

StreamIconImpl::StreamIconImpl(uint32 format, const uint8* data, uint32 size) : BaseIconImpl(kStreamIconId) {
  // Every early return leaves both holders empty, and Render then answers -15.
  if (!data || size == 0) return;
  if (format <= Icon::DB::kFormatPng) {
    tq7POffscreen* image = new tq7POffscreen();
    if (!image || !Decode(format, data, size, *image)) {
      delete image;
      return;
    }
    // Stored only after decoding has succeeded, so a holder never carries a failed image.
    m_image.object = image;
    m_image.count = new std::atomic<uint32>(1);
  } else if (format == Icon::DB::kFormatCvg) {
    tq7PBinMem* bytes = new tq7PBinMem();
    if (!bytes || bytes->Write(data, size) != size) {
      delete bytes;
      return;
    }
    m_vector.object = bytes;
    m_vector.count = new std::atomic<uint32>(1);
  }
}

StreamIconImpl::StreamIconImpl(const StreamIconImpl& other) : BaseIconImpl(kStreamIconId) {
  m_image.Acquire(other.m_image);
  m_vector.Acquire(other.m_vector);
}

StreamIconImpl::~StreamIconImpl() {
  m_image.Drop();
  m_vector.Drop();
}

int32 StreamIconImpl::Render(IBitmap& bitmap, bool) {
  if (!m_image.object && !m_vector.object) return -15;
  // Drawn at 32 bits per pixel, then written at the bitmap's own depth (a
  // 16- or 24-bit bitmap is not a 32-bit buffer).
  const int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  tq7POffscreen drawn;
  if (w <= 0 || h <= 0 || !drawn.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return -21;
  bool ok = false;
  if (const tq7POffscreen* image = m_image.object) {
    ok = drawn.Stretch(0, 0, w, h, *image, 0, 0, image->GetWidth(), image->GetHeight(), kStretchMode);
  } else {
    // The stream is shared by copies and read from its current position, so each render has to
    // rewind it first.
    m_vector.object->SeekToBegin();
    const float size[2] = {float(w), float(h)};
    CCVGMgr cvg;
    ok = cvg.RenderCVG(drawn, *m_vector.object, size);
  }
  return ok && Icon::Service::CopyIntoBitmap(bitmap, drawn) ? 0 : -21;
}

TSize StreamIconImpl::GetSize() const {
  const tq7POffscreen* image = m_image.object;
  // Vector icons have no size of their own here and answer 0 x 0.
  return image ? TSize{image->GetWidth(), image->GetHeight()} : TSize{0, 0};
}

uint32 StreamIconImpl::GetSerialSize() const {
  const tq7POffscreen* image = m_image.object;
  // Counts the decoded pixels with row padding, not the file's bytes: 10 x 10 at 32 bits is 40 *
  // 10 = 400.
  return image ? uint32(image->GetLineSize()) * uint32(image->GetHeight()) : 0;
}

}  // namespace tq7Api
