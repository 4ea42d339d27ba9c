// A part of the calling thread's scratch buffer for the length of a scope:
// mode 0 the whole buffer, 1 a free half (as tq7Platform hands them out).
#pragma once
#include "Platform/TQ7Platform.h"

class TScratchScope {
 public:
  // Data is null without a buffer, or when the part is smaller than needed.
  explicit TScratchScope(int32 mode, uint32 needed = 0) {
    void* ptr = nullptr;
    tq7Platform::AcquireScratchBuffer(m_handle, ptr, mode);
    if (ptr && tq7Platform::GetScratchBufferSize(mode == 0 ? 0 : 1) >= needed) m_pData = static_cast<uint8*>(ptr);
  }
  ~TScratchScope() {
    if (m_handle != TQ7_SCRATCH_NONE) tq7Platform::ReleaseScratchBuffer(m_handle);
  }
  TScratchScope(const TScratchScope&) = delete;
  TScratchScope& operator=(const TScratchScope&) = delete;
  uint8* Data() const { return m_pData; }

 private:
  tq7PScratchHandle m_handle = TQ7_SCRATCH_NONE;
  uint8* m_pData = nullptr;
};
