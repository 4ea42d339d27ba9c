// Helpers shared by the image-file readers and writers.
#pragma once
#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace imagefiles {

const wchar kFile[] = u"Platform/ImageFiles";
enum : uint32 { kWorkBytes = 65536 };

inline void Raise(int32 type) { TQ7_RAISE(type, 0, kFile); }

// A 64 KiB half of the calling thread's scratch buffer.
class ScratchHalf {
 public:
  ScratchHalf() {
    if (tq7Platform::GetScratchBufferSize(1) >= kWorkBytes) {
      tq7Platform::AcquireScratchBuffer(m_handle, m_ptr, 1);
    }
  }
  ~ScratchHalf() {
    if (m_ptr) tq7Platform::ReleaseScratchBuffer(m_handle);
  }
  ScratchHalf(const ScratchHalf&) = delete;
  ScratchHalf& operator=(const ScratchHalf&) = delete;
  uint8* Get() const { return static_cast<uint8*>(m_ptr); }

 private:
  tq7PScratchHandle m_handle = TQ7_SCRATCH_NONE;
  void* m_ptr = nullptr;
};

// Memory from the engine's manager, freed with the scope.
class Block {
 public:
  explicit Block(uint64 size) : m_ptr(size && size <= 0xFFFFFFFFu ? TQ7Alloc(uint32(size)) : nullptr) {}
  ~Block() {
    if (m_ptr) TQ7Free(m_ptr);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8* Get() const { return static_cast<uint8*>(m_ptr); }
  void* Release() {
    void* p = m_ptr;
    m_ptr = nullptr;
    return p;
  }

 private:
  void* m_ptr;
};

// Makes the target: Create for ptMemory, CreateSys (then blue-green-red)
// otherwise. colorType becomes the type the rows must be converted to.
bool MakeTarget(tq7POffscreen& image, int32 kind, int32 width, int32 height, int32 depth,
                int32& colorType, int32 alignment);

// Converts rows of a source into the image, starting at row `first` and
// going down, or up when upward.
bool ConvertRowsInto(tq7POffscreen& image, int32 first, bool upward, int32 rows, const uint8* src,
                     int32 srcDepth, int32 srcRowSkip, const uint32* table, bool swap);

// Copies count table entries (b0 | b1 << 8 | b2 << 16) into an 8-bit
// image's colour table, exchanging bytes 0 and 2 when swap.
void FillColorTable(tq7POffscreen& image, const uint32* entries, int32 count, bool swap);

inline uint32 SwapRB(uint32 v) { return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF); }

// UTF-8 form of a wide path for the C library; false when it does not fit.
bool NarrowPath(const wchar* path, char* out, uint32 capacity);

}  // namespace imagefiles
