/*
 * Implements a byte stream over one memory block that is either owned and growable or supplied by
 * the caller with a fixed capacity. Operations that need room go through Grow, which may move an
 * owned block, so m_pData must be read again after it. Offsets arrive as 64-bit values and are
 * checked against kMaxBytes before they are narrowed to the 32-bit members. The read and write
 * paths rely on m_position never passing m_size, and operations that shorten the data pull the
 * position back to keep that true.
 */
#include "Platform/Streams/MemStream.h"

#include <cstring>

#include "Platform/System.h"

namespace {

// The result is a multiple of 64 that is always greater than n: 63 gives 64, while 64 gives 128.
inline uint32 GrownCapacity(uint64 n) { return uint32((n + 64) & ~uint64(63)); }

}  // namespace

tq7PBinMem::tq7PBinMem() : m_pData(nullptr), m_size(0), m_capacity(0), m_position(0), m_owned(true) {}

// If the size is 0 or too large, or memory runs out, the stream stays empty, so a caller has to
// look at IsOpen or GetSize. The new bytes are not cleared.
tq7PBinMem::tq7PBinMem(uint32 size) : tq7PBinMem() {
  if (size == 0 || size > kMaxBytes) return;
  uint32 cap = GrownCapacity(size);
  m_pData = static_cast<uint8*>(TQ7Alloc(cap));
  if (!m_pData) return;
  m_capacity = cap;
  m_size = size;
}

tq7PBinMem::tq7PBinMem(void* data, uint32 size)
    : m_pData(static_cast<uint8*>(data)), m_size(size), m_capacity(size), m_position(0), m_owned(false) {}

tq7PBinMem::~tq7PBinMem() {
  if (m_owned && m_pData) TQ7Free(m_pData);
}

bool tq7PBinMem::Grow(uint64 n) {
  // This test comes first so that caller memory still accepts whatever fits in its capacity.
  if (n <= m_capacity) return true;
  if (!m_owned) {
    TQ7_STREAM_RAISE(TQ7_EXC_FIXED_MEMORY);
    return false;
  }
  if (n > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return false;
  }
  uint32 cap = GrownCapacity(n);
  void* grown = TQ7Realloc(m_pData, cap);
  if (!grown) return false;
  m_pData = static_cast<uint8*>(grown);
  m_capacity = cap;
  return true;
}

void tq7PBinMem::Close() {
  if (m_owned && m_pData) TQ7Free(m_pData);
  m_pData = nullptr;
  m_size = m_capacity = m_position = 0;
  // A closed stream counts as owned again, so a later Write allocates a fresh block even if caller
  // memory was attached before.
  m_owned = true;
}

uint32 tq7PBinMem::SetSize(uint64 size) {
  if (size > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (!Grow(size)) return 0;
  // Bytes a larger size takes in read back as zeros, never as whatever the
  // block held before.
  if (size > m_size) std::memset(m_pData + m_size, 0, size_t(size - m_size));
  m_size = uint32(size);
  if (m_position > m_size) m_position = m_size;
  return 1;
}

// Seeking past the end enlarges the stream. With size 10 and capacity 64, a seek to 100 grows the
// capacity to 128, zeroes bytes 10 to 99 and sets the size to 100. A target before the start fails
// and leaves the position alone.
uint32 tq7PBinMem::Seek(int64 offset, int origin) {
  int64 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_position; break;
    case 2: base = m_size; break;
    default:
      TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
      return 0;
  }
  // Offsets near the int64 limits must not wrap.
  if ((offset > 0 && base > INT64_MAX - offset)) return 0;
  int64 pos = base + offset;
  if (pos < 0) return 0;
  if (uint64(pos) > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (uint64(pos) > m_size) {
    if (!Grow(uint64(pos))) return 0;
    // The gap between the old end and the position reads as zeros.
    std::memset(m_pData + m_size, 0, size_t(uint64(pos) - m_size));
    m_size = uint32(pos);
  }
  m_position = uint32(pos);
  return 1;
}

uint32 tq7PBinMem::SeekToBegin() {
  m_position = 0;
  return 1;
}

uint32 tq7PBinMem::SeekToEnd() {
  m_position = m_size;
  return 1;
}

uint32 tq7PBinMem::Read(void* buffer, uint32 count) {
  // This cannot wrap below zero because the position is never beyond the size.
  uint32 n = m_size - m_position;
  if (count < n) n = count;
  if (n == 0 || !buffer) return 0;
  std::memcpy(buffer, m_pData + m_position, n);
  m_position += n;
  return n;
}

uint32 tq7PBinMem::Write(const void* buffer, uint32 count) {
  if (count == 0 || !buffer) return 0;
  // The sum is formed in 64 bits, so a position and count near the 32-bit limit cannot wrap past
  // the check.
  uint64 end = uint64(m_position) + count;
  if (end > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (!Grow(end)) return 0;
  std::memmove(m_pData + m_position, buffer, count);
  m_position = uint32(end);
  if (m_position > m_size) m_size = m_position;
  return count;
}

uint32 tq7PBinMem::CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                          uint32 count) {
  // The first comparison bounds sourcePos, so the sum in the second one cannot wrap.
  if (sourcePos > m_size || sourcePos + count > m_size) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (!destination.Seek(int64(destinationPos), 0)) return 0;
  // A count of 0 means everything from sourcePos on: size 100 and sourcePos 40 copy 60 bytes.
  if (count == 0) count = uint32(m_size - sourcePos);
  if (count == 0) return 1;
  uint32 written;
  if (&destination == this) {
    // Writing into this block may move it: go through a copy.
    tq7PTempBuffer copy(count);
    if (!copy.Get()) {
      TQ7_STREAM_RAISE(TQ7_EXC_BUFFER);
      return 0;
    }
    std::memcpy(copy.Get(), m_pData + sourcePos, count);
    written = Write(copy.Get(), count);
  } else {
    written = destination.Write(m_pData + sourcePos, count);
  }
  if (written < count) {
    TQ7_STREAM_RAISE(TQ7_EXC_SHORT_COPY);
    return 0;
  }
  return 1;
}

// The bytes are read straight into the block at destinationPos, without a temporary copy. A count
// of 0 takes the rest of the source, and a source with nothing left counts as success.
uint32 tq7PBinMem::CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                            uint32 count) {
  if (&source == this) return CopyTo(*this, sourcePos, destinationPos, count);
  if (!source.Seek(int64(sourcePos), 0)) return 0;
  if (count == 0) {
    uint64 size = source.GetSize();
    uint64 rest = size > sourcePos ? size - sourcePos : 0;
    if (rest > 0xFFFFFFFFu) {
      TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
      return 0;
    }
    count = uint32(rest);
  }
  uint64 end = destinationPos + count;
  // Testing destinationPos by itself catches the values for which the sum above would wrap.
  if (destinationPos > kMaxBytes || end > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (count == 0) return 1;
  if (!Grow(end)) return 0;
  if (end > m_size) m_size = uint32(end);
  uint32 got = source.Read(m_pData + destinationPos, count);
  if (got < count) {
    TQ7_STREAM_RAISE(TQ7_EXC_SHORT_COPY);
    return 0;
  }
  // The position advances from where it stood, not from destinationPos, and stops at the size:
  // position 10, count 50 and size 40 give 40.
  uint64 pos = uint64(m_position) + count;
  m_position = pos > m_size ? m_size : uint32(pos);
  return 1;
}

// An owned block is kept and reused when it is large enough, while attached memory is let go
// without being freed. Bytes covered by a non-empty size are not cleared.
uint32 tq7PBinMem::Create(uint32 size, bool empty) {
  if (m_pData) {
    if (m_owned) {
      m_size = 0;
      m_position = 0;
    } else {
      Close();
    }
  }
  m_owned = true;
  if (size > kMaxBytes) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (m_capacity < size && !Grow(size)) return 0;
  m_size = empty ? 0 : size;
  m_position = 0;
  return 1;
}

uint32 tq7PBinMem::Attach(void* data, uint32 capacity, bool empty) {
  // Only an owned block is freed here; memory attached earlier remains the caller's to release.
  if (m_owned) Close();
  m_pData = static_cast<uint8*>(data);
  m_capacity = capacity;
  m_position = 0;
  m_owned = false;
  m_size = empty ? 0 : capacity;
  return 1;
}

// Closes the gap by moving the tail down. With size 10, offset 4 and count 3, bytes 7 to 9 move to
// 4 and the size becomes 7. A count beyond the end is clipped, and the number of bytes removed is
// returned.
uint32 tq7PBinMem::Remove(uint32 offset, uint32 count) {
  if (count == 0 || offset > m_size) return 0;
  uint32 n = m_size - offset;
  if (count < n) n = count;
  if (n == 0) return 0;
  std::memmove(m_pData + offset, m_pData + offset + n, m_size - offset - n);
  m_size -= n;
  if (m_position > m_size) m_position = m_size;
  return n;
}

uint32 tq7PBinMem::ShrinkCapacity(uint32 capacity) {
  // Never below the data held.
  if (capacity < m_size) capacity = m_size;
  if (m_capacity <= capacity) return 1;
  if (!m_owned) {
    TQ7_STREAM_RAISE(TQ7_EXC_FIXED_MEMORY);
    return 0;
  }
  // With nothing left to hold, the block is freed outright, after which IsOpen reports false.
  if (capacity == 0) {
    TQ7Free(m_pData);
    m_pData = nullptr;
    m_capacity = 0;
    return 1;
  }
  void* shrunk = TQ7Realloc(m_pData, capacity);
  if (!shrunk) return 0;
  m_pData = static_cast<uint8*>(shrunk);
  m_capacity = capacity;
  return 1;
}
