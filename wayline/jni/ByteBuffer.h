// The little-endian byte records exchanged with Java as byte arrays.
#pragma once
#include <jni.h>
#include <stdint.h>

namespace tq7Api {
class IString;
}

namespace TQ7 {

class ByteBuffer {
 public:
  ByteBuffer();
  virtual ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  void WriteInt(int32_t value);
  void WriteIntSwapped(int32_t value);
  void WriteInt64(int64_t value);
  void WriteDouble(double value);
  // The byte count (two per unit), then the units.
  void WriteString(const tq7Api::IString& text);
  // An icon id (-1: none).
  void WriteIcon(int32_t iconId);
  // A new Java byte array with the bytes written (null when it could not be
  // made).
  jbyteArray ToJavaByteArray(JNIEnv* env) const;

  const uint8_t* Data() const { return m_data; }
  int32_t Size() const { return m_size; }
  int32_t Capacity() const { return m_capacity; }

 private:
  bool Grow(int32_t n);
  void Append(const void* bytes, int32_t n);
  uint8_t* m_data;
  int32_t m_capacity;
  int32_t m_size = 0;
};

// Reads a byte array it does not own; a read past the end is logged and
// changes neither the target nor the cursor.
class ByteBufferInput {
 public:
  ByteBufferInput(const uint8_t* data, int32_t size) : m_start(data), m_cursor(data), m_size(data ? size : 0) {}
  virtual ~ByteBufferInput() {}

  bool ReadInt(int32_t& value);
  bool ReadInt64(int64_t& value);
  bool ReadDouble(double& value);
  bool ReadString(tq7Api::IString& text);
  bool SkipSwapped();
  int32_t Consumed() const { return int32_t(m_cursor - m_start); }
  int32_t Left() const { return m_size - Consumed(); }

 private:
  bool Fits(int32_t n) const { return n >= 0 && Consumed() + int64_t(n) <= m_size; }
  const uint8_t* m_start;
  const uint8_t* m_cursor;
  int32_t m_size;
};

}  // namespace TQ7
