// tq7PBuffBinFile: the file stream of large read-mostly resources. The file
// is read and written through a window buffer holding a 512-byte aligned
// slice of the file around the position; transfers larger than the window
// bypass it. IResStreamLoader is the interface through which the string
// resources read their files.
#pragma once
#include <vector>

#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"

class IResStreamLoader : public tq7Alloc {
 public:
  virtual ~IResStreamLoader() {}
  virtual uint32 Read(void* buffer, uint32 count) = 0;
  virtual uint32 Write(const void* buffer, uint32 count) = 0;
  virtual uint32 ReadInt8(int8* v) = 0;
  virtual uint32 ReadUInt8(uint8* v) = 0;
  virtual uint32 ReadInt16(int16* v) = 0;
  virtual uint32 ReadUInt16(uint16* v) = 0;
  virtual uint32 ReadInt32(int32* v) = 0;
  virtual uint32 ReadUInt32(uint32* v) = 0;
  virtual uint32 ReadInt64(int64* v) = 0;
  virtual uint32 ReadUInt64(uint64* v) = 0;
  virtual uint32 ReadFloat(float* v) = 0;
  virtual uint32 ReadDouble(double* v) = 0;
  virtual uint32 ReadString(char* buffer, uint32 capacity) = 0;
  virtual uint32 ReadString(wchar* buffer, uint32 capacity) = 0;
  virtual uint32 ReadString(tq7PAString& text) = 0;
  virtual uint32 ReadString(tq7PWString& text) = 0;
  virtual uint32 ReadLong(long* v) = 0;
  virtual uint32 WriteInt8(int8 v) = 0;
  virtual uint32 WriteUInt8(uint8 v) = 0;
  virtual uint32 WriteInt16(int16 v) = 0;
  virtual uint32 WriteUInt16(uint16 v) = 0;
  virtual uint32 WriteInt32(int32 v) = 0;
  virtual uint32 WriteUInt32(uint32 v) = 0;
  virtual uint32 WriteInt64(const int64& v) = 0;
  virtual uint32 WriteUInt64(const uint64& v) = 0;
  virtual uint32 WriteFloat(float v) = 0;
  virtual uint32 WriteDouble(double v) = 0;
  virtual uint32 WriteString(const char* text) = 0;
  virtual uint32 WriteString(const wchar* text) = 0;
  virtual uint32 WriteString(const tq7PAString& text) = 0;
  virtual uint32 WriteString(const tq7PWString& text) = 0;
  virtual uint32 WriteLong(long v) = 0;
  virtual uint32 SetPosition(uint32 position) = 0;
  virtual uint32 SeekToEnd() = 0;
  virtual uint32 SeekToBegin() = 0;
  virtual uint64 GetPosition() = 0;
  // Reserved; 0 for files.
  virtual uint32 Reserved1() { return 0; }
  virtual uint32 Reserved2() { return 0; }
  virtual uint32 Reserved3() { return 0; }
  // The size of the file on disk (not counting bytes still in a window).
  virtual uint64 GetDiskSize() = 0;
  virtual tq7PStream* GetStream() = 0;
};

// A file stream that is also a resource loader: every loader operation is
// the stream's own.
class tq7PBinResFile : public tq7PBinFile, public IResStreamLoader {
 public:
  using tq7PBinFile::tq7PBinFile;

#define TQ7_RES_FORWARD(R, name, P, a) \
  R name(P a) override { return tq7PBinFile::name(a); }
  TQ7_RES_FORWARD(uint32, ReadInt8, int8*, v)
  TQ7_RES_FORWARD(uint32, ReadUInt8, uint8*, v)
  TQ7_RES_FORWARD(uint32, ReadInt16, int16*, v)
  TQ7_RES_FORWARD(uint32, ReadUInt16, uint16*, v)
  TQ7_RES_FORWARD(uint32, ReadInt32, int32*, v)
  TQ7_RES_FORWARD(uint32, ReadUInt32, uint32*, v)
  TQ7_RES_FORWARD(uint32, ReadInt64, int64*, v)
  TQ7_RES_FORWARD(uint32, ReadUInt64, uint64*, v)
  TQ7_RES_FORWARD(uint32, ReadFloat, float*, v)
  TQ7_RES_FORWARD(uint32, ReadDouble, double*, v)
  TQ7_RES_FORWARD(uint32, ReadString, tq7PAString&, t)
  TQ7_RES_FORWARD(uint32, ReadString, tq7PWString&, t)
  TQ7_RES_FORWARD(uint32, ReadLong, long*, v)
  TQ7_RES_FORWARD(uint32, WriteInt8, int8, v)
  TQ7_RES_FORWARD(uint32, WriteUInt8, uint8, v)
  TQ7_RES_FORWARD(uint32, WriteInt16, int16, v)
  TQ7_RES_FORWARD(uint32, WriteUInt16, uint16, v)
  TQ7_RES_FORWARD(uint32, WriteInt32, int32, v)
  TQ7_RES_FORWARD(uint32, WriteUInt32, uint32, v)
  TQ7_RES_FORWARD(uint32, WriteInt64, const int64&, v)
  TQ7_RES_FORWARD(uint32, WriteUInt64, const uint64&, v)
  TQ7_RES_FORWARD(uint32, WriteFloat, float, v)
  TQ7_RES_FORWARD(uint32, WriteDouble, double, v)
  TQ7_RES_FORWARD(uint32, WriteString, const char*, t)
  TQ7_RES_FORWARD(uint32, WriteString, const wchar*, t)
  TQ7_RES_FORWARD(uint32, WriteString, const tq7PAString&, t)
  TQ7_RES_FORWARD(uint32, WriteString, const tq7PWString&, t)
  TQ7_RES_FORWARD(uint32, WriteLong, long, v)
#undef TQ7_RES_FORWARD
  uint32 Read(void* buffer, uint32 count) override { return tq7PBinFile::Read(buffer, count); }
  uint32 Write(const void* buffer, uint32 count) override { return tq7PBinFile::Write(buffer, count); }
  uint32 ReadString(char* buffer, uint32 capacity) override { return tq7PBinFile::ReadString(buffer, capacity); }
  uint32 ReadString(wchar* buffer, uint32 capacity) override { return tq7PBinFile::ReadString(buffer, capacity); }
  uint32 SeekToEnd() override { return tq7PBinFile::SeekToEnd(); }
  uint32 SeekToBegin() override { return tq7PBinFile::SeekToBegin(); }
  uint64 GetPosition() override { return tq7PBinFile::GetPosition(); }
  uint32 SetPosition(uint32 position) override { return Seek(int64(position), 0); }
  uint64 GetDiskSize() override;
  tq7PStream* GetStream() override { return this; }
};

class tq7PBuffBinFile : public tq7PBinResFile {
 public:
  tq7PBuffBinFile();
  // Dirty bytes are written back.
  ~tq7PBuffBinFile() override;

  // bufferSize is raised to two file blocks (1024 bytes) at least.
  uint32 Open(const wchar* path, int mode, uint32 bufferSize, int offsetMode) override;
  void Close() override;
  uint32 Flush() override;

  uint64 GetSize() override { return m_fileSize; }
  uint32 SetSize(uint64 size) override;
  uint32 Extend(uint64 n) override;
  uint32 Seek(int64 offset, int origin) override;
  uint32 SeekToBegin() override { return Seek(0, 0); }
  uint32 SeekToEnd() override { return Seek(0, 2); }
  uint64 GetPosition() override { return m_position; }
  uint32 Skip(int64 offset) override { return Seek(offset, 1); }
  uint32 Read(void* buffer, uint32 count) override;
  uint32 Write(const void* buffer, uint32 count) override;
  bool IsEof() override { return m_position == m_fileSize; }

  TQ7_STREAM_GET_FORWARDERS
  uint32 ReadString(char* buffer, uint32 capacity) override { return tq7PStream::ReadString(buffer, capacity); }
  uint32 ReadString(wchar* buffer, uint32 capacity) override { return tq7PStream::ReadString(buffer, capacity); }
  uint32 ReadString(tq7PAString& text) override { return tq7PStream::ReadString(text); }
  uint32 ReadString(tq7PWString& text) override { return tq7PStream::ReadString(text); }
  TQ7_STREAM_PUT_FORWARDERS
  uint32 WriteString(const char* text) override;
  uint32 WriteString(const wchar* text) override;
  uint32 WriteString(const tq7PAString& text) override;
  uint32 WriteString(const tq7PWString& text) override;

  // The window logic run before every transfer: count may be clipped (reads
  // at the end of the file); direct tells that the transfer bypasses the
  // window. 0 when a write-back or a load failed.
  uint32 PrepareBuffer(uint32& count, bool forRead, bool& direct);

  uint32 GetBufferSize() const { return m_bufferSize; }
  uint64 GetWindowStart() const { return m_windowStart; }
  uint64 GetWindowEnd() const { return m_windowEnd; }
  bool IsDirty() const { return m_dirty; }

 private:
  uint32 WriteBack();
  void Reset();
  // The window's bytes come from the file in pieces, as transfers reach
  // them: a window that only a few short reads touch costs those pieces, not
  // a copy of the whole window. Before a write the whole window is loaded,
  // so a write-back always writes the file's bytes around the written ones.
  enum : uint32 { kWindowPiece = 4096 };
  uint32 LoadWindowBytes(uint64 from, uint64 to);
  uint32 LoadWholeWindow();
  // Re-opens a suspended file without letting its re-positioning move the
  // logical position.
  bool Resumed();
  template <typename T>
  uint32 Get(T* v);
  template <typename T>
  uint32 Put(T v);
  uint32 PutChars(const void* chars, uint32 bytes);

  uint64 m_fileSize;
  uint64 m_windowStart;
  uint64 m_windowEnd;
  uint32 m_bufferSize;
  uint64 m_position;
  tq7PBinMem* m_pBuffer;
  bool m_dirty;
  // One flag per piece of the window: its bytes are the file's.
  std::vector<uint8> m_pieceLoaded;
  bool m_wholeWindowLoaded;
  // Pieces read past a request when the loads run on from one another.
  uint32 m_readAhead;
  uint64 m_lastLoadEnd;
};

template <typename T>
inline uint32 tq7PBuffBinFile::Get(T* v) {
  uint32 n = sizeof(T);
  bool direct;
  if (!m_pBuffer || !PrepareBuffer(n, true, direct)) return 0;
  m_position += n;
  if (n < sizeof(T)) return 0;
  uint8* p = m_pBuffer->GetData() + (m_position - n - m_windowStart);
  *v = tq7PMemDetail::LoadLE<T>(p);
  m_pBuffer->Seek(int64(m_position - m_windowStart), 0);
  return 1;
}

template <typename T>
inline uint32 tq7PBuffBinFile::Put(T v) {
  uint32 n = sizeof(T);
  bool direct;
  if (!m_pBuffer || !PrepareBuffer(n, false, direct)) return 0;
  uint8 bytes[sizeof(T)];
  tq7PMemDetail::StoreLE(bytes, v);
  m_dirty = true;
  m_position += n;
  return m_pBuffer->Write(bytes, n) == n ? 1 : 0;
}
