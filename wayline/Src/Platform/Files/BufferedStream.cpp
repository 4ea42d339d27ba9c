/*
 * Reads or writes bits, bytes and tagged compact integers over another stream, using a buffer
 * supplied by the caller. It works in one direction at a time: Rebind starts in reading mode, and
 * StartWriting must come before output. Refilling and draining go through the cursor, with
 * m_pDataEnd marking the end of fetched input. m_bitState is a mask of the next bit when reading
 * but a bit index from 0 to 7 when writing. Switching direction resets the buffer, so Flush must
 * come before StartReading or Rebind if output is pending.
 */
#include "Platform/Files/BufferedStream.h"

#include <cstring>

#include "Platform/Files/CompactInt.h"

namespace {
// The mask one shift beyond 0x80, so ReadBits arrives at it by itself after the eighth bit of a
// byte.
const uint32 kNoBits = 0x100;
}

tq7PBufferedStream::tq7PBufferedStream(tq7PStream* stream, uint8* buffer, uint32 bufferSize) {
  Rebind(stream, buffer, bufferSize);
}

// In writing mode this still uses the stream and the buffer, so both must outlive this object.
tq7PBufferedStream::~tq7PBufferedStream() {
  if (!m_reading) Flush();
}

void tq7PBufferedStream::Rebind(tq7PStream* stream, uint8* buffer, uint32 bufferSize) {
  m_pStream = stream;
  // Without a usable buffer, bytes go straight to and from the stream.
  bool buffered = buffer && bufferSize;
  m_pBuffer = buffered ? buffer : nullptr;
  m_bufferSize = buffered ? bufferSize : 0;
  m_pCursor = m_pBuffer;
  m_pDataEnd = m_pBuffer;
  m_reading = true;
  m_current = 0;
  m_bitState = kNoBits;
}

void tq7PBufferedStream::StartReading() {
  m_reading = true;
  m_current = 0;
  m_bitState = kNoBits;
  m_pCursor = m_pDataEnd = m_pBuffer;
}

void tq7PBufferedStream::StartWriting() {
  m_reading = false;
  m_current = 0;
  m_bitState = 0;
  m_pCursor = m_pDataEnd = m_pBuffer;
}

bool tq7PBufferedStream::FetchByte(uint8& b) {
  if (!m_pStream) return false;
  if (!m_pBuffer) return m_pStream->ReadUInt8(&b) != 0;
  if (m_pCursor >= m_pDataEnd) {
    uint32 got = m_pStream->Read(m_pBuffer, m_bufferSize);
    if (got == 0) return false;
    m_pCursor = m_pBuffer;
    m_pDataEnd = m_pBuffer + got;
  }
  b = *m_pCursor++;
  return true;
}

bool tq7PBufferedStream::EmitByte(uint8 b) {
  if (!m_pStream) return false;
  if (!m_pBuffer) return m_pStream->WriteUInt8(b) != 0;
  // A full buffer is written only when the next byte arrives, so the final bytes wait for Flush.
  if (m_pCursor >= m_pBuffer + m_bufferSize) {
    if (m_pStream->Write(m_pBuffer, m_bufferSize) != m_bufferSize) return false;
    m_pCursor = m_pBuffer;
  }
  *m_pCursor++ = b;
  return true;
}

// Bits are taken lowest first and packed the same way: 3 bits from 0x05 give out[0] = 5. Unused
// high bits of the last output byte are 0.
bool tq7PBufferedStream::ReadBits(uint8* out, uint32 count) {
  if (!m_reading || !out) return false;
  out[0] = 0;
  for (uint32 i = 0; i < count; ++i) {
    if (m_bitState == kNoBits) {
      uint8 b;
      if (!FetchByte(b)) return false;
      m_current = b;
      m_bitState = 1;
    }
    if (i % 8 == 0 && i) out[i / 8] = 0;
    if (m_current & m_bitState) out[i / 8] |= uint8(1u << (i % 8));
    m_bitState <<= 1;
  }
  return true;
}

bool tq7PBufferedStream::WriteBits(const uint8* in, uint32 count) {
  if (m_reading || !in) return false;
  for (uint32 i = 0; i < count; ++i) {
    if (in[i / 8] & (1u << (i % 8))) m_current |= 1u << m_bitState;
    if (++m_bitState == 8) {
      if (!EmitByte(uint8(m_current))) return false;
      m_current = 0;
      m_bitState = 0;
    }
  }
  return true;
}

bool tq7PBufferedStream::ReadBytes(uint8* out, uint32 count) {
  if (!m_reading || !m_pStream) return false;
  // Byte reads start at a whole byte, so the unread bits of the current one are dropped, even when
  // count is 0.
  m_bitState = kNoBits;
  if (count == 0) return true;
  if (count == 1) return FetchByte(out[0]);
  if (!m_pBuffer) return m_pStream->Read(out, count) == count;
  while (count > 0) {
    if (m_pCursor >= m_pDataEnd) {
      uint32 got = m_pStream->Read(m_pBuffer, m_bufferSize);
      if (got == 0) return false;
      m_pCursor = m_pBuffer;
      m_pDataEnd = m_pBuffer + got;
    }
    uint32 n = uint32(m_pDataEnd - m_pCursor);
    if (n > count) n = count;
    if (out) {
      std::memcpy(out, m_pCursor, n);
      out += n;
    }
    m_pCursor += n;
    count -= n;
  }
  return true;
}

bool tq7PBufferedStream::SkipBytes(uint32 count) {
  if (!m_reading || !m_pStream) return false;
  if (!m_pBuffer) {
    m_bitState = kNoBits;
    return count == 0 || m_pStream->Skip(count) != 0;
  }
  return ReadBytes(nullptr, count);
}

bool tq7PBufferedStream::ReadTagged(uint32* value, uint32 tagBits, bool isSigned) {
  if (!m_reading || !value) return false;
  m_bitState = kNoBits;
  uint8 b0;
  if (!FetchByte(b0)) return false;
  uint32 mask = (1u << tagBits) - 1;
  // The low tagBits of the first byte tell how many bytes follow, lowest first. For 0x91 0x01 with
  // two tag bits, 0x91 & 3 = 1 more byte, and raw becomes 0x191.
  uint32 extra = b0 & mask;
  uint32 raw = b0;
  for (uint32 i = 1; i <= extra; ++i) {
    uint8 b;
    if (!FetchByte(b)) return false;
    raw |= uint32(b) << (8 * i);
  }
  *value = tq7PCompactDetail::Untag(raw, extra + 1, tagBits, isSigned);
  return true;
}

bool tq7PBufferedStream::ReadCompactUInt32(uint32* value, bool isSigned) { return ReadTagged(value, 2, isSigned); }

bool tq7PBufferedStream::ReadCompactUInt16(uint16* value, bool isSigned) {
  uint32 v;
  if (!ReadTagged(&v, 1, isSigned)) return false;
  *value = uint16(v);
  return true;
}

// A partly filled byte goes out with its high bits 0, matching the reader, which drops them before
// a byte or compact read.
bool tq7PBufferedStream::EmitPendingBits() {
  if (m_bitState == 0) return true;
  if (!EmitByte(uint8(m_current))) return false;
  m_current = 0;
  m_bitState = 0;
  return true;
}

bool tq7PBufferedStream::WriteTagged(int32 value, uint32 tagBits, bool isSigned, int maxCode) {
  if (m_reading) return false;
  int code = CompactSizeCode(value, tagBits, isSigned);
  // The size is checked before pending bits are emitted, so a refused value writes nothing.
  if (code < 0 || code > maxCode || !EmitPendingBits()) return false;
  // With two tag bits, value 100 and size code 1 give 100 * 4 + 1 = 401, or 0x191, sent as 0x91
  // 0x01.
  uint32 raw = (uint32(value) << tagBits) | uint32(code);
  for (int i = 0; i <= code; ++i) {
    if (!EmitByte(uint8(raw >> (8 * i)))) return false;
  }
  return true;
}

bool tq7PBufferedStream::WriteCompactInt(int32 value, bool isSigned) { return WriteTagged(value, 2, isSigned, 3); }

bool tq7PBufferedStream::WriteCompactUInt16(int32 value, bool isSigned) {
  return WriteTagged(value, 1, isSigned, 1);
}

// Completes a partial byte, so bits written afterwards begin a new one. The underlying stream
// receives the bytes but is not itself flushed.
bool tq7PBufferedStream::Flush() {
  if (m_reading || !m_pStream) return false;
  if (!EmitPendingBits()) return false;
  if (m_pBuffer && m_pCursor > m_pBuffer) {
    uint32 n = uint32(m_pCursor - m_pBuffer);
    if (m_pStream->Write(m_pBuffer, n) != n) return false;
    m_pCursor = m_pBuffer;
  }
  m_current = 0;
  m_bitState = 0;
  return true;
}

uint64 tq7PBufferedStream::GetPosition() {
  if (!m_pStream) return 0;
  uint64 pos = m_pStream->GetPosition();
  if (!m_pBuffer) return pos;
  // The stream is ahead by the input not yet consumed: at 4096 with 4000 bytes unread, the
  // position is 96. When writing it lags by the buffered bytes; pending bits are not counted.
  if (m_reading) return pos - uint64(m_pDataEnd - m_pCursor);
  return pos + uint64(m_pCursor - m_pBuffer);
}
