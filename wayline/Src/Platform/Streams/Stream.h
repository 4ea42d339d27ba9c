// tq7PStream: the one byte-stream interface of the engine. The order of the
// virtual operations is fixed; readers of every data format depend on it.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Types.h"

// Stream type codes of GetStreamType.
enum {
  TQ7_STREAM_FILE = 0,
  TQ7_STREAM_MEMORY = 1,
  TQ7_STREAM_CLUSTER = 3,
  TQ7_STREAM_SECTION = 4,
};

// Soft error types raised by the streams.
enum {
  TQ7_EXC_BUFFER = 1,
  TQ7_EXC_SHORT_COPY = 2,
  TQ7_EXC_OPEN = 3,
  TQ7_EXC_POSITION = 4,
  TQ7_EXC_FLUSH = 6,
  TQ7_EXC_SIZE = 7,
  TQ7_EXC_ARGUMENT = 9,
  TQ7_EXC_FIXED_MEMORY = 12,
};

class tq7PStream : public tq7Alloc {
 public:
  tq7PStream() {}
  virtual ~tq7PStream() {}
  tq7PStream(const tq7PStream&) = delete;
  tq7PStream& operator=(const tq7PStream&) = delete;

  virtual void Close() = 0;                                       // 2
  virtual uint64 GetSize() = 0;                                   // 3
  virtual uint32 SetSize(uint64 size) = 0;                        // 4
  virtual uint32 Extend(uint64 n);                                // 5
  virtual uint32 Seek(int64 offset, int origin) = 0;              // 6
  virtual uint32 SeekToBegin() { return Seek(0, 0); }             // 7
  virtual uint32 SeekToEnd() { return Seek(0, 2); }               // 8
  virtual uint64 GetPosition() = 0;                               // 9
  virtual uint32 Skip(int64 offset) { return Seek(offset, 1); }   // 10
  virtual uint32 Read(void* buffer, uint32 count) = 0;            // 11
  virtual uint32 Write(const void* buffer, uint32 count) = 0;     // 12
  virtual uint32 ReadUntil(tq7PAString& text, const char* delimiters, bool* found);   // 13
  virtual uint32 ReadUntil(tq7PWString& text, const wchar* delimiters, bool* found);  // 14
  virtual uint32 SkipChars(const char* set);                      // 15
  virtual uint32 SkipChars(const wchar* set);                     // 16
  virtual uint32 SkipUntil(const char* set);                      // 17
  virtual uint32 SkipUntil(const wchar* set);                     // 18
  virtual uint32 ReadLine(tq7PAString& line);                     // 19
  virtual uint32 ReadLine(tq7PWString& line);                     // 20
  virtual uint32 ReadCompleteLine(tq7PAString& line);             // 21
  virtual uint32 ReadCompleteLine(tq7PWString& line);             // 22
  virtual uint32 ReadChar(char* v) { return ReadRaw(v, 1); }              // 23
  virtual uint32 ReadInt8(int8* v) { return ReadRaw(v, 1); }              // 24
  virtual uint32 ReadUInt8(uint8* v) { return ReadRaw(v, 1); }            // 25
  virtual uint32 ReadInt16(int16* v) { return ReadRaw(v, 2); }            // 26
  virtual uint32 ReadUInt16(uint16* v) { return ReadRaw(v, 2); }          // 27
  virtual uint32 ReadInt32(int32* v) { return ReadRaw(v, 4); }            // 28
  virtual uint32 ReadUInt32(uint32* v) { return ReadRaw(v, 4); }          // 29
  virtual uint32 ReadInt64(int64* v) { return ReadRaw(v, 8); }            // 30
  virtual uint32 ReadUInt64(uint64* v) { return ReadRaw(v, 8); }          // 31
  virtual uint32 ReadFloat(float* v) { return ReadRaw(v, 4); }            // 32
  virtual uint32 ReadDouble(double* v) { return ReadRaw(v, 8); }          // 33
  // Length-prefixed text into a caller buffer of capacity units (terminator
  // included). A text that does not fit is refused: 0, nothing consumed.
  virtual uint32 ReadString(char* buffer, uint32 capacity);               // 34
  virtual uint32 ReadString(wchar* buffer, uint32 capacity);              // 35
  virtual uint32 ReadString(tq7PAString& text);                           // 36
  virtual uint32 ReadString(tq7PWString& text);                           // 37
  virtual uint32 ReadLong(long* v);                                       // 38
  virtual uint32 WriteChar(char v) { return WriteRaw(&v, 1); }            // 39
  virtual uint32 WriteInt8(int8 v) { return WriteRaw(&v, 1); }            // 40
  virtual uint32 WriteUInt8(uint8 v) { return WriteRaw(&v, 1); }          // 41
  virtual uint32 WriteInt16(int16 v) { return WriteRaw(&v, 2); }          // 42
  virtual uint32 WriteUInt16(uint16 v) { return WriteRaw(&v, 2); }        // 43
  virtual uint32 WriteInt32(int32 v) { return WriteRaw(&v, 4); }          // 44
  virtual uint32 WriteUInt32(uint32 v) { return WriteRaw(&v, 4); }        // 45
  virtual uint32 WriteInt64(const int64& v) { return WriteRaw(&v, 8); }   // 46
  virtual uint32 WriteUInt64(const uint64& v) { return WriteRaw(&v, 8); } // 47
  virtual uint32 WriteFloat(float v) { return WriteRaw(&v, 4); }          // 48
  virtual uint32 WriteDouble(double v) { return WriteRaw(&v, 8); }        // 49
  virtual uint32 WriteString(const char* text);                           // 50
  virtual uint32 WriteString(const wchar* text);                          // 51
  virtual uint32 WriteString(const tq7PAString& text);                    // 52
  virtual uint32 WriteString(const tq7PWString& text);                    // 53
  virtual uint32 WriteLong(long v) { return WriteInt32(static_cast<int32>(v)); }  // 54
  virtual uint32 ReadArray(void* buffer, uint32 byteCount, uint32 elementSize, int byteOrder);   // 55
  virtual uint32 WriteArray(void* buffer, uint32 byteCount, uint32 elementSize, int byteOrder);  // 56
  virtual uint32 CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                        uint32 count) = 0;                                // 57
  virtual uint32 CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                          uint32 count) = 0;                              // 58
  virtual bool IsOpen() = 0;                                              // 59
  virtual bool IsEof();                                                   // 60
  virtual int GetStreamType() = 0;                                        // 61

  // Longest text a string read accepts (the string classes hold 24 bits).
  enum : uint32 { kMaxStringUnits = 0x00FFFFFEu };

 protected:
  // Typed values: little-endian bytes (this platform's own order) through
  // Read/Write; 1 only when all bytes moved.
  uint32 ReadRaw(void* v, uint32 n) { return Read(v, n) == n ? 1 : 0; }
  uint32 WriteRaw(const void* v, uint32 n) { return Write(v, n) == n ? 1 : 0; }
  // Whether units x unitSize bytes can still follow the position.
  bool StringFits(uint32 units, uint32 unitSize);
  // Length prefix of a string read; on a refused length the prefix is given
  // back so that nothing is consumed.
  bool ReadStringLength(uint32& units, uint32 unitSize, uint32 capacity);
  // The platform's byte order (0 little-endian).
  static int PlatformByteOrder();
};

// A work buffer for one operation of one thread: half or all of the
// thread's scratch buffer, else a block of the memory manager.
class tq7PTempBuffer {
 public:
  explicit tq7PTempBuffer(uint32 size);
  ~tq7PTempBuffer();
  tq7PTempBuffer(const tq7PTempBuffer&) = delete;
  tq7PTempBuffer& operator=(const tq7PTempBuffer&) = delete;

  void* Get() const { return m_ptr; }
  uint32 GetSize() const { return m_size; }
  bool IsScratch() const { return m_handle != TQ7_SCRATCH_NONE; }

 private:
  void* m_ptr;
  tq7PScratchHandle m_handle;
  uint32 m_size;
};

// The fixed-size values of a stream: the name part of its Read/Write
// operations, the value type, and the type the write takes.
#define TQ7_STREAM_VALUES(X)                                                       \
  X(Char, char, char) X(Int8, int8, int8) X(UInt8, uint8, uint8)                   \
  X(Int16, int16, int16) X(UInt16, uint16, uint16) X(Int32, int32, int32)          \
  X(UInt32, uint32, uint32) X(Int64, int64, const int64&)                          \
  X(UInt64, uint64, const uint64&) X(Float, float, float) X(Double, double, double)

#define TQ7_STREAM_GET_ONE_(name, T, P) \
  uint32 Read##name(T* v) override { return Get(v); }
#define TQ7_STREAM_PUT_ONE_(name, T, P) \
  uint32 Write##name(P v) override { return Put(v); }

// Inside a stream class that has `template <typename T> uint32 Get(T* v)`:
// every fixed-size read calls it (a long is read as 32 bits).
#define TQ7_STREAM_GET_FORWARDERS              \
  TQ7_STREAM_VALUES(TQ7_STREAM_GET_ONE_)       \
  uint32 ReadLong(long* v) override {          \
    int32 x;                                   \
    if (!Get(&x)) return 0;                    \
    *v = x;                                    \
    return 1;                                  \
  }

// Likewise every fixed-size write through `template <typename T> uint32
// Put(T v)` (a long is written as 32 bits).
#define TQ7_STREAM_PUT_FORWARDERS        \
  TQ7_STREAM_VALUES(TQ7_STREAM_PUT_ONE_) \
  uint32 WriteLong(long v) override { return Put(static_cast<int32>(v)); }

// Raises a stream failure on the calling thread.
#define TQ7_STREAM_RAISE(type) TQ7_RAISE((type), 0, u"" __FILE__)
