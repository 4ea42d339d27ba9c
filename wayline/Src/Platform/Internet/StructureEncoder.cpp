/*
 * Encodes messages into bytes for a buffered sink: a cursor copies varints and raw bytes into
 * regions it takes from a stream, and takes a new region when the current one is full. A top-level
 * encoder writes straight to its sink between a start and an end marker. A nested one fills its
 * own growable buffer, because its length has to precede its bytes in the parent and is known only
 * at Close. A buffer's length is right only after the cursor's Flush, which hands the unused tail
 * back. Nested encoders are therefore closed before their parent.
 */
#include "Platform/Internet/StructureEncoder.h"

StructureOutputStream::StructureOutputStream()
    : m_data(static_cast<uint8*>(TQ7Alloc(kStep))), m_backedUp(0), m_size(0) {
  // The whole first block counts as backed up, so the data length starts at 0. After a failed
  // allocation both counts stay 0 and Next tries again through the realloc.
  if (m_data) m_size = m_backedUp = kStep;
}

StructureOutputStream::~StructureOutputStream() {
  if (m_data) TQ7Free(m_data);
}

// A handed-out region counts as data in full until BackUp returns its tail. Growing may move the
// block, so pointers from earlier calls are invalid afterwards.
int32 StructureOutputStream::Next(void** data, uint32* size) {
  if (m_backedUp) {
    *data = m_data + m_size - m_backedUp;
    *size = m_backedUp;
    m_backedUp = 0;
    return 1;
  }
  // Keeps m_size + kStep from wrapping around 32 bits.
  if (m_size > 0xFFFFFFFFu - kStep) return 0;
  uint8* grown = static_cast<uint8*>(TQ7Realloc(m_data, m_size + kStep));
  if (!grown) return 0;
  m_data = grown;
  *data = m_data + m_size;
  *size = kStep;
  m_size += kStep;
  return 1;
}

int32 StructureOutputStream::BackUp(uint32 count) {
  if (count > m_size) return 0;
  // The count replaces the old one and is not added to it: after a 1,024-byte region with 10 bytes
  // used, BackUp(1014) leaves a data length of 10.
  m_backedUp = count;
  return 1;
}

bool TEncodeCursor::PutBytes(const void* data, uint32 size) {
  const uint8* p = static_cast<const uint8*>(data);
  while (size) {
    if (cur == end) {
      void* region = nullptr;
      uint32 length = 0;
      // A region of length 0 counts as failure, since the loop would otherwise never advance.
      // Bytes copied before a failure stay written.
      if (!stream || !stream->Next(&region, &length) || length == 0) return false;
      cur = static_cast<uint8*>(region);
      end = cur + length;
    }
    uint32 n = static_cast<uint32>(end - cur);
    if (n > size) n = size;
    memcpy(cur, p, n);
    cur += n;
    p += n;
    size -= n;
  }
  return true;
}

bool TEncodeCursor::PutByte(uint8 b) {
  if (cur != end) {
    *cur++ = b;
    return true;
  }
  return PutBytes(&b, 1);
}

bool TEncodeCursor::PutVarint(uint64 v) {
  // 64 bits in groups of 7 need at most 10 bytes. Low groups go first, and the high bit says that
  // more follow: 300 becomes AC 02. The do-while makes 0 one byte.
  uint8 buf[10];
  uint32 n = 0;
  do {
    uint8 b = v & 0x7F;
    v >>= 7;
    buf[n++] = v ? (b | 0x80) : b;
  } while (v);
  return PutBytes(buf, n);
}

bool TEncodeCursor::Flush() {
  if (!stream) return false;
  // Backing up 0 bytes here would make an untouched buffer count as 1,024 bytes of data.
  if (!cur) return true;  // no region taken since the last flush
  uint32 unused = static_cast<uint32>(end - cur);
  // With the pointers cleared, the next write asks the stream again and continues right behind the
  // last byte.
  cur = end = nullptr;
  return stream->BackUp(unused) != 0;
}

int32 EncodeValue(TEncodeCursor& c, uint8 code, uint64 bits, double real) {
  uint64 v;
  switch (code) {
    // The narrow signed kinds shift the 32-bit value as given: a signed
    // argument arrives sign-extended, a 16-bit one zero-extended (so 0x8000
    // of the 16-bit form is the positive 32768, not -32768).
    case 1: {
      uint32 n = static_cast<uint32>(bits);
      // Zigzag coding keeps small negative values short: -1 gives FE ^ FF = 1 in the low byte, and
      // -128 gives 255.
      v = static_cast<uint8>((n << 1) ^ (n >> 7));
      break;
    }
    case 2: v = static_cast<uint8>(bits); break;
    case 3: {
      uint32 n = static_cast<uint32>(bits);
      v = static_cast<uint16>((n << 1) ^ (n >> 15));
      break;
    }
    case 4: v = static_cast<uint16>(bits); break;
    case 5: {
      int32 n = static_cast<int32>(bits);
      // The signed shift spreads the sign over all bits: -3 gives FFFFFFFA ^ FFFFFFFF = 5, and 3
      // gives 6.
      v = static_cast<uint32>((static_cast<uint32>(n) << 1) ^ static_cast<uint32>(n >> 31));
      break;
    }
    case 6: v = static_cast<uint32>(bits); break;
    case 7: {
      int64 n = static_cast<int64>(bits);
      v = (static_cast<uint64>(n) << 1) ^ static_cast<uint64>(n >> 63);
      break;
    }
    case 8: v = bits; break;
    case 9:
    // Raw bytes in memory order, without a varint.
    case 12: return c.PutBytes(&real, 8) ? 1 : 0;
    case 10:
    case 11: {
      // A float holds integers exactly only up to 2^24, so 16777217 is written as 16777216.
      float f = static_cast<float>(real);
      return c.PutBytes(&f, 4) ? 1 : 0;
    }
    default: return 0;
  }
  return c.PutVarint(v) ? 1 : 0;
}

int32 EncodeBytes(TEncodeCursor& cursor, uint32 key, const void* data, uint32 size) {
  if (size == 0) return 1;
  return cursor.PutVarint(key) && cursor.PutVarint(size) && cursor.PutBytes(data, size) ? 1 : 0;
}

namespace {
template <typename T>
int32 EncodePacked(TEncodeCursor& cursor, uint32 key, const T* values, uint32 count) {
  // The values are staged first because their byte length precedes them: {1, 300} gives the
  // payload 01 AC 02 with length 3. A failure while staging leaves the target cursor untouched.
  if (count == 0) return 1;
  StructureOutputStream staging;
  TEncodeCursor temp;
  temp.stream = &staging;
  for (uint32 i = 0; i < count; ++i) {
    if (!temp.PutVarint(values[i])) return 0;
  }
  if (!temp.Flush()) return 0;
  return EncodeBytes(cursor, key, staging.GetData(), staging.GetDataLength());
}
}  // namespace

int32 EncodePackedUInt32(TEncodeCursor& cursor, uint32 key, const uint32* values, uint32 count) {
  return EncodePacked(cursor, key, values, count);
}

int32 EncodePackedUInt16(TEncodeCursor& cursor, uint32 key, const uint16* values, uint32 count) {
  return EncodePacked(cursor, key, values, count);
}

// The sink is borrowed and has to outlive the encoder. Without a cursor, Begin and Close return 0.
StructureEncoder::StructureEncoder(AbstractBufferedOutputStream* sink)
    : m_pParent(nullptr), m_fieldNumber(0), m_pCursor(nullptr), m_pOwnBuffer(nullptr) {
  if (sink) {
    void* raw = TQ7Alloc(sizeof(TEncodeCursor));
    if (raw) {
      m_pCursor = new (raw) TEncodeCursor();
      m_pCursor->stream = sink;
    }
  }
}

StructureEncoder::StructureEncoder(StructureEncoder* parent, uint16 fieldNumber)
    : m_pParent(parent), m_fieldNumber(fieldNumber), m_pCursor(nullptr), m_pOwnBuffer(nullptr) {
  m_pOwnBuffer = new StructureOutputStream();
  void* raw = TQ7Alloc(sizeof(TEncodeCursor));
  if (raw) {
    m_pCursor = new (raw) TEncodeCursor();
    m_pCursor->stream = m_pOwnBuffer;
  }
  // The parent's map only reserves the field number; it does not own the nested encoder.
  if (parent && !parent->IsTaken(fieldNumber)) parent->m_nestedEncoders.insert(fieldNumber, this);
}

StructureEncoder::~StructureEncoder() {
  if (m_pParent) {
    StructureEncoder** held = m_pParent->m_nestedEncoders.lookup(m_fieldNumber);
    // The entry may belong to another encoder that took the number first, so only its own is
    // removed. This access to the parent means that nested encoders have to be destroyed before
    // it.
    if (held && *held == this) m_pParent->m_nestedEncoders.erase(m_fieldNumber);
  }
  delete m_pOwnBuffer;
  if (m_pCursor) TQ7Free(m_pCursor);
  for (auto it = m_fieldEncoders.begin(); it != m_fieldEncoders.end(); ++it) delete it->second;
  m_fieldEncoders.clear();
  m_nestedEncoders.clear();
}

bool StructureEncoder::IsTaken(uint16 fieldNumber) {
  return m_fieldEncoders.lookup(fieldNumber) || m_nestedEncoders.lookup(fieldNumber);
}

int32 StructureEncoder::Begin() {
  // A nested message writes its key in Close, together with the length.
  if (m_pParent) return 1;
  if (!m_pCursor) return 0;
  return m_pCursor->PutVarint(uint32(m_fieldNumber) << 3 | 3) ? 1 : 0;
}

LengthDelimitedEncoder* StructureEncoder::AddLengthDelimitedField(uint16 fieldNumber) {
  if (IsTaken(fieldNumber)) return nullptr;
  return Keep(fieldNumber, new LengthDelimitedEncoder(this, fieldNumber));
}

int32 StructureEncoder::Close() {
  if (!m_pCursor) return 0;
  if (m_pParent) {
    // Flush has to come before GetDataLength, or the unused rest of the block would be sent too.
    // An empty message still writes its key and length 0; field 5 has the key 5 << 3 | 2 = 42.
    if (!m_pOwnBuffer || !m_pCursor->Flush()) return 0;
    TEncodeCursor* target = m_pParent->GetCursor();
    int32 ok = target && target->PutVarint(uint32(m_fieldNumber) << 3 | 2) &&
               target->PutVarint(m_pOwnBuffer->GetDataLength()) &&
               target->PutBytes(m_pOwnBuffer->GetData(), m_pOwnBuffer->GetDataLength());
    // The buffer is emptied even when the parent refused the bytes, so a later Close sends only
    // what was written since.
    m_pOwnBuffer->MarkEmpty();
    return ok ? 1 : 0;
  }
  if (!m_pCursor->PutVarint(uint32(m_fieldNumber) << 3 | 4)) return 0;
  return m_pCursor->Flush() ? 1 : 0;
}
