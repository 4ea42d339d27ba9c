/*
 * Prepares one image file for storage in memory. The loader is itself an image, so Load decodes
 * the file into its own pixels to learn kind and size, then either copies the file's bytes or
 * scales those pixels into the target and encodes them. Both ways end in the same buffer, and
 * callers must go by the stored length, since the buffer can be larger.
 */
#include "Engine/Navigation/IconImageLoader.h"

#include "Platform/Streams/FileStream.h"

// 1024 x 512 gives 256 x 128 and 300 x 1000 gives 76 x 256. A picture that already fits keeps its
// size, and 1000 x 2 would round to a height of 0, which the final checks raise to 1.
void CIconImageLoader::FitSize(int32 width, int32 height, int32& outWidth, int32& outHeight) {
  outWidth = width < int32(kSide) ? width : int32(kSide);
  outHeight = height < int32(kSide) ? height : int32(kSide);
  if (width > height && outWidth < width)
    outHeight = int32(int64(height) * outWidth / width);
  else if (width <= height && outHeight < height)
    outWidth = int32(int64(outHeight) * width / height);
  // an elongated picture keeps at least one pixel across
  if (outWidth < 1) outWidth = 1;
  if (outHeight < 1) outHeight = 1;
}

int32 CIconImageLoader::Load(const wchar* path, uint32 keepFile) {
  const int32 loaded = LoadImage(path, 1, 0, 1, 1);
  if (loaded == 0) return 0;
  // LoadImage returns the kind plus one, which leaves 0 free for failure.
  m_nKind = uint32(loaded - 1);
  m_data.SeekToBegin();
  const int32 width = GetWidth(), height = GetHeight(), depth = GetColorDepth();
  if (keepFile || (width <= int32(kSide) && height <= int32(kSide))) {
    tq7PBinFile file(path, 2);
    if (!file.IsOpen()) return 0;
    const uint64 size = file.GetSize();
    int32 result = 0;
    // The length is kept in 32 bits, so a larger file skips the copy and returns 0.
    if (size <= 0xFFFFFFFFu) {
      m_nLength = uint32(size);
      if (m_data.GetSize() >= m_nLength || m_data.SetSize(m_nLength))
        result = file.CopyTo(m_data, 0, 0, m_nLength) ? 1 : 0;
    }
    m_data.SeekToBegin();
    file.Close();
    return result;
  }
  if (!m_pTarget) return 0;
  int32 targetWidth = 0, targetHeight = 0;
  FitSize(width, height, targetWidth, targetHeight);
  if (!m_pTarget->Create(targetWidth, targetHeight, depth, 1, 1)) return 0;
  const uint64 row = (uint64(targetWidth) * uint64(depth) + 7) / 8 + uint64(m_pTarget->GetLinePadding());
  // room for the encoded picture: the raw pixels do not always hold an
  // incompressible picture's PNG, which adds a byte per row and its headers
  const uint64 capacity = row * uint64(targetHeight) + uint64(targetHeight) + 1024;
  if (!m_pTarget->Stretch(0, 0, targetWidth, targetHeight, *this, 0, 0, width, height, 2)) return 0;
  if (m_data.GetSize() < capacity && !m_data.SetSize(capacity)) return 0;
  m_data.SeekToBegin();
  // Gives the encoder the room it has in the buffer.
  m_nLength = uint32(capacity);
  uint8* buffer = static_cast<uint8*>(m_data.GetData());
  // PNG keeps the alpha channel of 32-bit pictures, which JPEG cannot store.
  if (depth == 32) return m_pTarget->SavePNGToMemory(buffer, m_nLength) ? 1 : 0;
  m_nKind = eKindJpeg;
  return m_pTarget->SaveJPGToMemory(buffer, m_nLength, int32(kJpegQuality)) ? 1 : 0;
}

// Frees the decoded pixels and the stored bytes; the target belongs to the caller and is left
// alone.
void CIconImageLoader::Release() {
  Destroy();
  m_data.Close();
}
