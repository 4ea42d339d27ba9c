/*
 * Packs numbers and UTF-16 texts into a growing byte block and unpacks them again from a block
 * owned by someone else. Every write goes through Grow(), which makes room before bytes are
 * copied, and every read tests the bytes left before it moves the cursor. The records carry no
 * type marks, so reader and writer have to agree on the order of the values.
 */
#include "ByteBuffer.h"

#include <stdlib.h>
#include <string.h>

#include <ApiString.h>

#include "Log.h"

namespace TQ7 {
namespace {

constexpr int32_t kInitialCapacity = 1024;
const char* const kTag = "TQ7Log - AndroidUI";

}  // namespace

// If malloc() fails the capacity is 0, and the first write tries to allocate again through Grow().
ByteBuffer::ByteBuffer() : m_data(static_cast<uint8_t*>(malloc(kInitialCapacity))), m_capacity(m_data ? kInitialCapacity : 0) {}

ByteBuffer::~ByteBuffer() { free(m_data); }

bool ByteBuffer::Grow(int32_t n) {
  // Keeping kInitialCapacity below INT32_MAX leaves room for the extra bytes added further down,
  // so the capacity cannot overflow.
  if (n < 0 || int64_t(m_size) + n > INT32_MAX - kInitialCapacity) return false;
  const int32_t need = m_size + n;
  if (need <= m_capacity) return true;
  // Small steps get 1024 spare bytes, large ones the exact size. With capacity 1024, a need of
  // 1100 allocates 2124, while a need of 6000 allocates 6000.
  const int32_t capacity = need - m_capacity <= kInitialCapacity ? need + kInitialCapacity : need;
  uint8_t* data = static_cast<uint8_t*>(malloc(size_t(capacity)));
  // The old block is still in place here, so a failed allocation loses nothing already written.
  if (!data) return false;
  if (m_size) memcpy(data, m_data, size_t(m_size));
  free(m_data);
  m_data = data;
  m_capacity = capacity;
  return true;
}

void ByteBuffer::Append(const void* bytes, int32_t n) {
  if (!Grow(n)) return;
  if (n) memcpy(m_data + m_size, bytes, size_t(n));
  m_size += n;
}

void ByteBuffer::WriteInt(int32_t value) {
  const uint32_t v = uint32_t(value);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Append(b, 4);
}

void ByteBuffer::WriteIntSwapped(int32_t value) {
  // Most significant byte first, the reverse of WriteInt(): 1 becomes 0, 0, 0, 1.
  const uint32_t v = uint32_t(value);
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  Append(b, 4);
}

void ByteBuffer::WriteInt64(int64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(value) >> (8 * i));
  Append(b, 8);
}

void ByteBuffer::WriteDouble(double value) {
  int64_t bits;
  memcpy(&bits, &value, sizeof bits);
  WriteInt64(bits);
}

void ByteBuffer::WriteString(const tq7Api::IString& text) {
  int32_t units = text.GetLength();
  if (units < 0 || !text.GetBuffer()) units = 0;
  // The text "AB" gives the count 4, then 0x41, 0, 0x42, 0. A null or empty text is just the count
  // 0.
  WriteInt(2 * units);
  if (!units || !Grow(2 * units)) return;
  const char16_t* buffer = text.GetBuffer();
  for (int32_t i = 0; i < units; ++i) {
    m_data[m_size++] = uint8_t(buffer[i]);
    m_data[m_size++] = uint8_t(buffer[i] >> 8);
  }
}

void ByteBuffer::WriteIcon(int32_t iconId) { WriteInt(iconId); }

jbyteArray ByteBuffer::ToJavaByteArray(JNIEnv* env) const {
  if (!env) return nullptr;
  jbyteArray array = env->NewByteArray(m_size);
  if (!array) {
    env->ExceptionClear();
    return nullptr;
  }
  env->SetByteArrayRegion(array, 0, m_size, reinterpret_cast<const jbyte*>(m_data));
  return array;
}

bool ByteBufferInput::ReadInt(int32_t& value) {
  if (!Fits(4)) {
    Log::Instance().Write(kLogError, kTag, "TQ7::ByteBufferInput::Read(int&) - Buffer overflow!");
    return false;
  }
  value = int32_t(uint32_t(m_cursor[0]) | uint32_t(m_cursor[1]) << 8 | uint32_t(m_cursor[2]) << 16 |
                  uint32_t(m_cursor[3]) << 24);
  m_cursor += 4;
  return true;
}

bool ByteBufferInput::SkipSwapped() {
  if (!Fits(4)) {
    Log::Instance().Write(kLogError, kTag, "TQ7::ByteBufferInput::Read(int&) - Buffer overflow!");
    return false;
  }
  m_cursor += 4;
  return true;
}

bool ByteBufferInput::ReadInt64(int64_t& value) {
  if (!Fits(8)) {
    Log::Instance().Write(kLogError, kTag, "TQ7::ByteBufferInput::Read(int64&) - Buffer overflow!");
    return false;
  }
  uint64_t v = 0;
  // Starts at the last byte, which is the most significant one, and shifts it up as the lower ones
  // follow.
  for (int i = 7; i >= 0; --i) v = v << 8 | m_cursor[i];
  value = int64_t(v);
  m_cursor += 8;
  return true;
}

bool ByteBufferInput::ReadDouble(double& value) {
  int64_t bits;
  if (!ReadInt64(bits)) return false;
  memcpy(&value, &bits, sizeof value);
  return true;
}

bool ByteBufferInput::ReadString(tq7Api::IString& text) {
  int32_t n = 0;
  // A record that ends before the count leaves the text as it was.
  if (!ReadInt(n)) return false;
  if (n < 0 || n > Left()) {
    Log::Instance().Write(kLogError, kTag, "TQ7::ByteBufferInput::Read(IString&) - Buffer overflow!");
    return false;
  }
  // An odd count drops its last byte from the text, but the cursor still passes it: 5 bytes give 2
  // units and move the cursor by 5.
  const int32_t units = n / 2;
  // The extra unit keeps the allocation above zero bytes for an empty text.
  char16_t* buffer = static_cast<char16_t*>(malloc(sizeof(char16_t) * (size_t(units) + 1)));
  if (buffer) {
    for (int32_t i = 0; i < units; ++i) buffer[i] = char16_t(m_cursor[2 * i] | m_cursor[2 * i + 1] << 8);
    text.Assign(buffer, units);
    free(buffer);
  }
  m_cursor += n;
  return true;
}

}  // namespace TQ7
