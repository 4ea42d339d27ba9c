// tq7PBinFile: a stream over one file through the C library's buffered file
// functions. Open files are registered with the platform, which may suspend
// them (close the handle, keep path and position); the stream re-opens
// itself on its next use.
#pragma once
#include <cstdio>

#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/Stream.h"

class tq7PBinFile : public tq7PStream {
 public:
  enum { kStateClosed = 0, kStateSuspended = 1 };
  enum : uint32 { kUnbuffered = 0xFFFFFFFFu, kCopyBufferSize = 0x40000 };

  tq7PBinFile();
  tq7PBinFile(const wchar* path, int mode);
  ~tq7PBinFile() override;

  void Close() override;
  uint64 GetSize() override;
  uint32 SetSize(uint64 size) override;
  uint32 Extend(uint64 n) override;
  uint32 Seek(int64 offset, int origin) override;
  uint32 SeekToBegin() override { return Seek(0, 0); }
  uint32 SeekToEnd() override { return Seek(0, 2); }
  uint64 GetPosition() override;
  uint32 Skip(int64 offset) override { return Seek(offset, 1); }
  uint32 Read(void* buffer, uint32 count) override;
  uint32 Write(const void* buffer, uint32 count) override;

  // The compact integer codings of the engine's formats (CompactInt.h) on
  // any stream: the 2-bit-tag form (30 value bits), its 1-bit-tag 16-bit
  // sibling and the 3-bit-tag form whose code 4 escapes to a full word.
  static bool WriteCompactInt(tq7PStream& stream, int32 value, bool isSigned) {
    return TQ7WriteCompactInt(stream, value, isSigned);
  }
  static bool ReadCompactInt(tq7PStream& stream, uint32* value, bool isSigned) {
    return TQ7ReadCompactInt(stream, value, isSigned);
  }
  static bool ReadCompactInt16(tq7PStream& stream, uint16* value, bool isSigned) {
    return TQ7ReadCompactInt16(stream, value, isSigned);
  }
  static bool WriteCompactInt32(tq7PStream& stream, int32 value, bool isSigned) {
    return TQ7WriteCompactInt3(stream, value, isSigned);
  }
  static bool ReadCompactInt32(tq7PStream& stream, uint32* value, bool isSigned) {
    return TQ7ReadCompactInt3(stream, value, isSigned);
  }

  using tq7PStream::ReadString;
  uint32 WriteChar(char v) override { return PutValue(&v, 1); }
  uint32 WriteInt8(int8 v) override { return PutValue(&v, 1); }
  uint32 WriteUInt8(uint8 v) override { return PutValue(&v, 1); }
  uint32 WriteInt16(int16 v) override { return PutValue(&v, 2); }
  uint32 WriteUInt16(uint16 v) override { return PutValue(&v, 2); }
  uint32 WriteInt32(int32 v) override { return PutValue(&v, 4); }
  uint32 WriteUInt32(uint32 v) override { return PutValue(&v, 4); }
  uint32 WriteInt64(const int64& v) override { return PutValue(&v, 8); }
  uint32 WriteUInt64(const uint64& v) override { return PutValue(&v, 8); }
  uint32 WriteFloat(float v) override { return PutValue(&v, 4); }
  uint32 WriteDouble(double v) override { return PutValue(&v, 8); }
  uint32 WriteString(const char* text) override;
  uint32 WriteString(const wchar* text) override;
  uint32 WriteString(const tq7PAString& text) override;
  uint32 WriteString(const tq7PWString& text) override;
  uint32 WriteLong(long v) override {
    int32 x = static_cast<int32>(v);
    return PutValue(&x, 4);
  }

  uint32 CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                uint32 count) override;
  uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                  uint32 count) override;
  bool IsOpen() override { return m_pFile != nullptr || m_state == kStateSuspended; }
  bool IsEof() override;
  int GetStreamType() override { return TQ7_STREAM_FILE; }

  // mode: 2 rb, 3 wb, 4 r+b, 5 w+b, 6 ab, 7 r+b else w+b. offsetMode 0
  // chooses 64-bit positioning from the file's size, 2 sets it, others clear it.
  virtual uint32 Open(const wchar* path, int mode, uint32 bufferSize, int offsetMode);  // 62
  virtual uint32 Flush();                                                               // 63

  // kUnbuffered (all ones) makes the file unbuffered; 0 with 64-bit positioning.
  uint32 SetBufferSize(uint32 size);
  uint32 Suspend();
  // newPath (when given) replaces the stored path first.
  uint32 Resume(const wchar* newPath);
  bool IsOnSecondaryStorage() const;

  const tq7PWString& GetPath() const { return m_path; }
  int32 GetState() const { return m_state; }
  int64 GetSavedPosition() const { return m_savedPosition; }
  FILE* GetHandle() const { return m_pFile; }

  // The mode a suspended file is re-opened with: never one that truncates,
  // and never append-only, so positioned writes stay where they were aimed.
  static int32 ReopenModeOf(int32 mode);

  // The free space of the volume of path, from the system object (all bits
  // set without one).
  static uint64 FreeSpaceOf(const wchar* path);

 private:
  // Re-opens a suspended file; false leaves nothing touched.
  bool EnsureOpen() { return m_state != kStateSuspended || Resume(nullptr); }
  // fopen of the stored path in the mode (7: r+b, else w+b).
  FILE* OpenHandle(int32 mode);
  void NoteSpaceFailure();
  uint32 PutValue(const void* v, uint32 n);
  uint32 PutChars(const void* text, uint32 bytes);

  FILE* m_pFile;
  tq7PWString m_path;
  int32 m_state;
  int32 m_reopenMode;
  int64 m_savedPosition;
  bool m_64bit;
};
