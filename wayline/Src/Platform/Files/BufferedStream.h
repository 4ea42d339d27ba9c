// tq7PBufferedStream: bit fields, bytes and compact integers read from or
// written to any stream, through an optional private buffer (then the
// stream is called once per buffer of bytes instead of once per byte).
#pragma once
#include "Platform/Streams/Stream.h"

class tq7PBufferedStream {
 public:
  tq7PBufferedStream(tq7PStream* stream, uint8* buffer, uint32 bufferSize);
  // A writer flushes.
  ~tq7PBufferedStream();
  tq7PBufferedStream(const tq7PBufferedStream&) = delete;
  tq7PBufferedStream& operator=(const tq7PBufferedStream&) = delete;

  // The buffer is used only when buffer and bufferSize are both non-zero.
  void Rebind(tq7PStream* stream, uint8* buffer, uint32 bufferSize);
  // Directions: a reader starts at the next byte, a writer with an empty byte.
  void StartReading();
  void StartWriting();

  bool ReadBits(uint8* out, uint32 count);
  bool WriteBits(const uint8* in, uint32 count);
  bool ReadBytes(uint8* out, uint32 count);
  bool SkipBytes(uint32 count);
  bool ReadCompactUInt32(uint32* value, bool isSigned);
  bool WriteCompactInt(int32 value, bool isSigned);
  bool ReadCompactUInt16(uint16* value, bool isSigned);
  bool WriteCompactUInt16(int32 value, bool isSigned);
  bool Flush();
  // The stream's position corrected by the bytes held in the buffer; pending
  // bits are not counted.
  uint64 GetPosition();

 private:
  bool FetchByte(uint8& b);
  bool EmitByte(uint8 b);
  // Byte-level writes start with a partly filled byte emitted.
  bool EmitPendingBits();
  bool WriteTagged(int32 value, uint32 tagBits, bool isSigned, int maxCode);
  bool ReadTagged(uint32* value, uint32 tagBits, bool isSigned);

  tq7PStream* m_pStream;
  uint32 m_current;
  uint32 m_bitState;
  uint8* m_pBuffer;
  uint32 m_bufferSize;
  uint8* m_pCursor;
  uint8* m_pDataEnd;
  bool m_reading;
};

// The bit and byte stream of the map readers is this stream.
typedef tq7PBufferedStream tq7PBitStream;
