// tq7PBinMem: a stream over a block of memory, owned (grows in 64-byte
// steps) or the caller's (fixed capacity).
#pragma once
#include <cstring>
#include <type_traits>

#include "Platform/Streams/Stream.h"

namespace tq7PMemDetail {
// Stores / loads the value least significant byte first, whatever the host.
template <typename T>
inline void StoreLE(uint8* p, T v) {
  typedef std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
      std::conditional_t<sizeof(T) == 4, int32, int64>, T>> U;
  U u;
  std::memcpy(&u, &v, sizeof u);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = uint8(u >> (8 * i));
}

template <typename T>
inline T LoadLE(const uint8* p) {
  typedef std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
      std::conditional_t<sizeof(T) == 4, int32, int64>, T>> U;
  U u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= U(p[i]) << (8 * i);
  T v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace tq7PMemDetail

class tq7PBinMem : public tq7PStream {
 public:
  // The largest size or position a memory stream takes: above it the
  // 64-byte growth step would not fit in 32 bits.
  enum : uint32 { kMaxBytes = 0xFFFFFFFFu - 64u };

  tq7PBinMem();
  explicit tq7PBinMem(uint32 size);
  tq7PBinMem(void* data, uint32 size);
  ~tq7PBinMem() override;

  void Close() override;
  uint64 GetSize() override { return m_size; }
  uint32 SetSize(uint64 size) override;
  uint32 Seek(int64 offset, int origin) override;
  uint32 SeekToBegin() override;
  uint32 SeekToEnd() override;
  uint64 GetPosition() override { return m_position; }
  uint32 Skip(int64 offset) override { return Seek(offset, 1); }
  uint32 Read(void* buffer, uint32 count) override;
  uint32 Write(const void* buffer, uint32 count) override;

  using tq7PStream::ReadString;
  using tq7PStream::WriteString;
  TQ7_STREAM_GET_FORWARDERS
  TQ7_STREAM_PUT_FORWARDERS

  uint32 CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                uint32 count) override;
  uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                  uint32 count) override;
  bool IsOpen() override { return m_pData != nullptr; }
  int GetStreamType() override { return TQ7_STREAM_MEMORY; }

  virtual uint32 Create(uint32 size, bool empty);                  // 62
  virtual uint32 Attach(void* data, uint32 capacity, bool empty);  // 63

  uint32 Remove(uint32 offset, uint32 count);
  uint32 ShrinkCapacity(uint32 capacity);

  uint8* GetData() const { return m_pData; }
  uint32 GetCapacity() const { return m_capacity; }

 protected:
  // Room for n bytes: owned blocks grow to (n + 64) & ~63; caller memory
  // cannot grow (type 12). Nothing changes on failure.
  bool Grow(uint64 n);

 private:
  template <typename T>
  uint32 Get(T* v);
  template <typename T>
  uint32 Put(T v);

  uint8* m_pData;
  uint32 m_size;
  uint32 m_capacity;
  uint32 m_position;
  bool m_owned;
};

template <typename T>
inline uint32 tq7PBinMem::Get(T* v) {
  if (m_size - m_position < sizeof(T)) return 0;
  *v = tq7PMemDetail::LoadLE<T>(m_pData + m_position);
  m_position += sizeof(T);
  return 1;
}

template <typename T>
inline uint32 tq7PBinMem::Put(T v) {
  uint64 end = uint64(m_position) + sizeof(T);
  if (end > m_capacity && !Grow(end)) return 0;
  tq7PMemDetail::StoreLE(m_pData + m_position, v);
  m_position = uint32(end);
  if (m_position > m_size) m_size = m_position;
  return 1;
}
