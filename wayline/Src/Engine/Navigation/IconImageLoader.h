// The icon database's loader of one image file: the file's own bytes when
// they are wanted or the picture fits into 256 x 256, else the picture
// scaled into 256 x 256 and encoded again (PNG at 32 bits, JPEG otherwise).
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Types.h"

class CIconImageLoader : public tq7POffscreen {
 public:
  enum : uint32 { kSide = 256, kJpegQuality = 80 };
  // Image kinds of the stored bytes.
  enum : uint32 { eKindBmpGif = 0, eKindJpeg = 1, eKindPng = 2, eKindTga = 4 };

  explicit CIconImageLoader(tq7POffscreen* target) : m_pTarget(target) {}
  CIconImageLoader(const CIconImageLoader&) = delete;
  CIconImageLoader& operator=(const CIconImageLoader&) = delete;

  // 1 when the bytes to store are in GetData (GetLength of them), 0 on failure.
  int32 Load(const wchar* path, uint32 keepFile);
  void Release();

  // The fitted size of a width x height picture: the longer side 256, the
  // other in proportion (rounded down, at least 1).
  static void FitSize(int32 width, int32 height, int32& outWidth, int32& outHeight);

  tq7PBinMem& GetData() { return m_data; }
  uint32 GetLength() const { return m_nLength; }
  uint32 GetKind() const { return m_nKind; }

 private:
  tq7POffscreen* m_pTarget;
  tq7PBinMem m_data;
  uint32 m_nLength = 0;
  uint32 m_nKind = 0;
};
