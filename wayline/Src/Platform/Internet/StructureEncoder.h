// Writers of the structure format: message encoders over a buffered byte
// sink. A nested message is staged in a growable buffer of its own and lands
// in its parent, with its length, when it is closed.
#pragma once
#include <cstring>
#include <type_traits>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/tree.h"

class AbstractBufferedOutputStream {
 public:
  virtual ~AbstractBufferedOutputStream() {}
  // A writable region; 1 on success.
  virtual int32 Next(void** data, uint32* size) = 0;
  // Gives back the unused tail of the last region; 1 on success.
  virtual int32 BackUp(uint32 count) = 0;
};

// A growable heap buffer in 1,024-byte steps.
class StructureOutputStream : public AbstractBufferedOutputStream, public tq7Alloc {
 public:
  enum { kStep = 1024 };
  StructureOutputStream();
  ~StructureOutputStream() override;
  int32 Next(void** data, uint32* size) override;
  int32 BackUp(uint32 count) override;
  const uint8* GetData() const { return m_data; }
  uint32 GetDataLength() const { return m_size - m_backedUp; }
  // Holds no data from here on (the memory stays).
  void MarkEmpty() { m_backedUp = m_size; }

 private:
  uint8* m_data;
  uint32 m_backedUp;
  uint32 m_size;
};

struct TEncodeCursor {
  uint8* cur = nullptr;
  uint8* end = nullptr;
  AbstractBufferedOutputStream* stream = nullptr;

  bool PutByte(uint8 b);
  bool PutBytes(const void* data, uint32 size);
  bool PutVarint(uint64 v);
  // Returns the unused part of the current region to the stream.
  bool Flush();
};

class StructureEncoder;

class BaseEncoder : public tq7Alloc {
 public:
  BaseEncoder(StructureEncoder* owner, uint32 key, uint8 typeCode)
      : m_owner(owner), m_key(key), m_typeCode(typeCode) {}
  virtual ~BaseEncoder() {}
  uint32 GetKey() const { return m_key; }
  uint8 GetTypeCode() const { return m_typeCode; }

  // The key and the value by the type code; 1 on success.
  template <typename V>
  int32 Write(V value);

 protected:
  StructureEncoder* m_owner;
  uint32 m_key;
  uint8 m_typeCode;
};

class LengthDelimitedEncoder : public BaseEncoder {
 public:
  LengthDelimitedEncoder(StructureEncoder* owner, uint32 fieldNumber)
      : BaseEncoder(owner, fieldNumber << 3 | 2, 13) {}
};

// The type code of a varint field of value type V.
template <typename V>
constexpr uint8 VarIntTypeCode() {
  if constexpr (std::is_same_v<V, signed char> || std::is_same_v<V, int8>) return 1;
  else if constexpr (std::is_same_v<V, unsigned char>) return 2;
  else if constexpr (std::is_same_v<V, short>) return 3;
  else if constexpr (std::is_same_v<V, unsigned short>) return 4;
  else if constexpr (std::is_same_v<V, int>) return 5;
  else if constexpr (std::is_same_v<V, unsigned int>) return 6;
  else if constexpr (std::is_same_v<V, long long> || std::is_same_v<V, long>) return 7;
  else if constexpr (std::is_same_v<V, unsigned long long> || std::is_same_v<V, unsigned long>) return 8;
  else if constexpr (std::is_same_v<V, bool>) return 2;
  else return 0;
}

class StructureEncoder : public tq7Alloc {
 public:
  // A top-level message over sink (no cursor without a sink).
  explicit StructureEncoder(AbstractBufferedOutputStream* sink);
  // A nested message of field fieldNumber of parent.
  StructureEncoder(StructureEncoder* parent, uint16 fieldNumber);
  ~StructureEncoder();

  int32 Begin();
  template <typename V>
  BaseEncoder* AddVarIntField(uint16 fieldNumber) {
    if (IsTaken(fieldNumber)) return nullptr;
    return Keep(fieldNumber, new BaseEncoder(this, uint32(fieldNumber) << 3, VarIntTypeCode<V>()));
  }
  LengthDelimitedEncoder* AddLengthDelimitedField(uint16 fieldNumber);
  int32 Close();

  TEncodeCursor* GetCursor() { return m_pCursor; }
  uint16 GetFieldNumber() const { return m_fieldNumber; }

 private:
  bool IsTaken(uint16 fieldNumber);
  template <typename E>
  E* Keep(uint16 fieldNumber, E* encoder) {
    if (!encoder) return nullptr;
    if (!m_fieldEncoders.insert(fieldNumber, encoder).second) {
      delete encoder;
      return nullptr;
    }
    return encoder;
  }

  tq7std::map<uint16, BaseEncoder*> m_fieldEncoders;
  tq7std::map<uint16, StructureEncoder*> m_nestedEncoders;
  StructureEncoder* m_pParent;
  uint16 m_fieldNumber;
  TEncodeCursor* m_pCursor;
  StructureOutputStream* m_pOwnBuffer;
};

// Key, varint length and the bytes; nothing (and 1) for size 0.
int32 EncodeBytes(TEncodeCursor& cursor, uint32 key, const void* data, uint32 size);
int32 EncodePackedUInt32(TEncodeCursor& cursor, uint32 key, const uint32* values, uint32 count);
int32 EncodePackedUInt16(TEncodeCursor& cursor, uint32 key, const uint16* values, uint32 count);

// Writes one value of type code code (without key).
int32 EncodeValue(TEncodeCursor& cursor, uint8 code, uint64 bits, double real);

template <typename V>
int32 BaseEncoder::Write(V value) {
  // Values are integers; the fixed-width kinds write them as a double or
  // a float.
  static_assert(std::is_integral_v<V>, "field values are integers");
  TEncodeCursor* c = m_owner ? m_owner->GetCursor() : nullptr;
  if (!c || m_typeCode == 0 || m_typeCode == 13) return 0;
  if (!c->PutVarint(m_key)) return 0;
  return EncodeValue(*c, m_typeCode, static_cast<uint64>(value), static_cast<double>(value));
}
