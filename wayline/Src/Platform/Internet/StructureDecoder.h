// Resumable decoders of the structure format: the tagged binary record of
// online requests and replies (varint keys and values, fixed-width values,
// length-delimited payloads, nested messages; a top-level message framed by
// the start- and end-group keys of field 0). Every decoder may stop at any
// byte and go on with the next block.
#pragma once
#include <cstring>
#include <type_traits>

#include "Platform/DString.h"
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

// The bytes available to a decoder; it advances pos over what it consumed.
struct TDecodeInput {
  const uint8* pos;
  const uint8* end;
  uint32 Available() const { return static_cast<uint32>(end - pos); }
};

// One address per decoder class: lets a structure decoder find out, without
// RTTI, whether a bound decoder can be re-aimed instead of remade.
template <typename D>
struct DecoderTag {
  static inline const char tag = 0;
};

class AbstractDecoder : public tq7Alloc {
 public:
  virtual const void* TypeTag() const { return nullptr; }
  // 1 when the value or message is complete; 0 when more input is needed
  // (error flag clear) or the input is malformed (error flag set).
  virtual int32 Decode(TDecodeInput& in) = 0;
  virtual ~AbstractDecoder() {}
  virtual void Reset() { m_error = 0; }
  bool HasError() const { return m_error != 0; }
  uint8 GetError() const { return m_error; }

 protected:
  uint8 m_error = 0;
};

// The state object of a top-level reply decoder, owned and destroyed with it.
struct AbstractDecodeTarget : public tq7Alloc {
  virtual ~AbstractDecodeTarget() {}
};

// Varint value into *target; ZigZag for signed types, any bit for bool.
template <typename T>
class VarIntDecoderBase : public AbstractDecoder {
  static_assert(std::is_integral_v<T>, "varints hold integers");
  typedef std::make_unsigned_t<std::conditional_t<std::is_same_v<T, bool>, uint8, T>> U;

 public:
  explicit VarIntDecoderBase(T* target = nullptr) : m_target(target) {}
  void SetTarget(T* target) { m_target = target; }
  T* GetTarget() const { return m_target; }
  uint32 GetGroupCount() const { return m_groups; }

  int32 Decode(TDecodeInput& in) override { return DecodeValue(in); }
  // Decode without the virtual call, for callers that know the type.
  int32 DecodeValue(TDecodeInput& in) {
    if (m_error) return 0;
    if (m_groups == 0) {
      // A whole varint in the input: no state kept between its bytes.
      const uint32 most = in.Available() < 10 ? in.Available() : 10;
      U value = 0;
      for (uint32 i = 0; i < most; ++i) {
        const uint8 b = in.pos[i];
        if (7 * i < sizeof(U) * 8) value |= static_cast<U>(static_cast<U>(b & 0x7F) << (7 * i));
        if ((b & 0x80) == 0) {
          in.pos += i + 1;
          m_value = value;
          if (m_target) *m_target = Convert(value);
          return 1;
        }
      }
      m_value = 0;
    }
    while (in.pos < in.end) {
      uint8 b = *in.pos++;
      uint32 shift = 7 * m_groups;
      if (shift < sizeof(U) * 8) m_value |= static_cast<U>(static_cast<U>(b & 0x7F) << shift);
      if (m_groups < 0xFFFF) ++m_groups;
      if ((b & 0x80) == 0) {
        m_groups = 0;
        if (m_target) *m_target = Convert(m_value);
        return 1;
      }
    }
    return 0;
  }
  void Reset() override {
    AbstractDecoder::Reset();
    m_groups = 0;
  }

  static T Convert(U v) {
    if constexpr (std::is_same_v<T, bool>) {
      return v != 0;
    } else if constexpr (std::is_signed_v<T>) {
      return static_cast<T>((v >> 1) ^ (~(v & 1) + 1));
    } else {
      return static_cast<T>(v);
    }
  }

 private:
  T* m_target;
  U m_value = 0;
  uint32 m_groups = 0;
};

template <typename T>
class VarIntDecoder : public VarIntDecoderBase<T> {
 public:
  explicit VarIntDecoder(T* target = nullptr) : VarIntDecoderBase<T>(target) {}
  const void* TypeTag() const override { return &DecoderTag<VarIntDecoder>::tag; }
};

// sizeof(T) little-endian bytes into *target.
template <typename T>
class DecoderFixed : public AbstractDecoder {
 public:
  explicit DecoderFixed(T* target) : m_target(target) {}
  const void* TypeTag() const override { return &DecoderTag<DecoderFixed>::tag; }
  void SetTarget(T* target) { m_target = target; }
  int32 Decode(TDecodeInput& in) override {
    if (m_error) return 0;
    if (m_count == sizeof(T)) m_count = 0;
    uint32 n = sizeof(T) - m_count;
    if (n > in.Available()) n = in.Available();
    memcpy(m_bytes + m_count, in.pos, n);
    in.pos += n;
    m_count += n;
    if (m_count != sizeof(T)) return 0;
    if (m_target) memcpy(m_target, m_bytes, sizeof(T));
    return 1;
  }
  void Reset() override {
    AbstractDecoder::Reset();
    m_count = 0;
  }

 private:
  T* m_target;
  uint8 m_bytes[sizeof(T)] = {};
  uint32 m_count = 0;
};

// Receiver of a length-delimited payload.
class AbstractLengthDelimitedField {
 public:
  virtual ~AbstractLengthDelimitedField() {}
  virtual void Begin(uint64 totalLength) { (void)totalLength; }
  // The payload length of a length-delimited field, before its first byte.
  virtual void BeginPayload(uint64 totalLength) { (void)totalLength; }
  // Bytes accepted; anything but size is a failure.
  virtual uint32 Write(const void* data, uint32 size) = 0;
};

class FakeLengthDelimited : public AbstractLengthDelimitedField {
 public:
  uint32 Write(const void*, uint32 size) override { return size; }
};

// Appends n raw bytes (zeros included) after the first length characters of
// s and terminates them; false when the string cannot grow.
inline bool TQ7AppendBytes(tq7PAStringBase& s, uint32 length, const void* data, uint32 n) {
  if (n == 0) return true;
  if (length > tq7PAStringBase::kMaxCapacity - 1 - n || !s.SetLength(length + n)) return false;
  memcpy(s.GetBuffer() + length, data, n);
  s.GetBuffer()[length + n] = 0;
  return true;
}

// Text or bytes; GetDataLength counts every byte (zeros too) since Clear.
class LengthDelimitedString : public AbstractLengthDelimitedField, public tq7PAString {
 public:
  LengthDelimitedString() : tq7PAString(TNoBuffer()) {}
  LengthDelimitedString(const LengthDelimitedString& o) : tq7PAString(TNoBuffer()) { CopyFrom(o); }
  LengthDelimitedString& operator=(const LengthDelimitedString& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  uint32 Write(const void* data, uint32 size) override {
    if (size == 0) return 0;
    if (!TQ7AppendBytes(*this, m_length, data, size)) return 0;
    m_length += size;
    return size;
  }
  // Room for the whole field at once (at most 64 KiB ahead: the length comes
  // from the peer).
  void Begin(uint64 totalLength) override {
    const uint64 most = totalLength < kReserveAhead ? totalLength : kReserveAhead;
    if (most) Reserve(m_length + uint32(most));
  }
  uint32 GetDataLength() const { return m_length; }
  void Clear() {
    Empty();
    m_length = 0;
  }

 private:
  static constexpr uint64 kReserveAhead = 65536;
  void CopyFrom(const LengthDelimitedString& o) {
    if (o.m_length == 0) {
      // an empty copy takes no buffer
      if (GetBuffer()) Empty();
      m_length = 0;
      return;
    }
    m_length = AssignN(o.GetString(), o.m_length) ? o.m_length : 0;
  }
  uint32 m_length = 0;
};

template <typename T>
class LengthDelimitedVector : public AbstractLengthDelimitedField, public tq7std::vector<T> {
 public:
  // Packed varints: at most one element per payload byte.
  void Begin(uint64 totalLength) override {
    uint64 most = totalLength < 4096 ? totalLength : 4096;
    this->reserve(this->size() + uint32(most));
  }
  uint32 Write(const void* data, uint32 size) override {
    if (size % sizeof(T)) return 0;
    if (!this->reserve(this->size() + size / sizeof(T))) return 0;
    const uint8* p = static_cast<const uint8*>(data);
    for (uint32 i = 0; i < size; i += sizeof(T)) {
      T v;
      memcpy(&v, p + i, sizeof(T));
      if (!this->push_back(v)) return i;
    }
    return size;
  }
};

// Appends UTF-8 payload bytes to a string; wide strings get UTF-16 (a
// character split between two blocks is completed with the next block).
template <typename T>
class tq7PStringDecoder : public AbstractLengthDelimitedField {
 public:
  explicit tq7PStringDecoder(T& target) : m_target(target) {}
  uint32 Write(const void* data, uint32 size) override {
    const char* p = static_cast<const char*>(data);
    if constexpr (std::is_base_of_v<tq7PAStringBase, T>) {
      return TQ7AppendBytes(m_target, m_target.GetLength(), p, size) ? size : 0;
    } else {
      uint32 taken = 0;
      // Complete a character held from the previous block.
      while (m_held > 0 && taken < size && m_held < Needed(m_hold[0])) m_hold[m_held++] = p[taken++];
      if (m_held > 0) {
        if (m_held < Needed(m_hold[0])) return size;
        if (!m_target.AppendUTF8N(m_hold, m_held)) return 0;
        m_held = 0;
      }
      uint32 whole = size;
      // Hold back an incomplete trailing sequence.
      for (uint32 back = 1; back <= 3 && back <= size - taken; ++back) {
        uint8 c = static_cast<uint8>(p[size - back]);
        if ((c & 0xC0) == 0x80) continue;
        if (c >= 0xC0 && Needed(static_cast<char>(c)) > back) whole = size - back;
        break;
      }
      if (whole > taken && !m_target.AppendUTF8N(p + taken, whole - taken)) return 0;
      for (uint32 i = whole; i < size; ++i) m_hold[m_held++] = p[i];
      return size;
    }
  }

 private:
  static uint32 Needed(char lead) {
    uint8 c = static_cast<uint8>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  }
  T& m_target;
  char m_hold[4] = {};
  uint32 m_held = 0;
};

// A caller's char buffer of capacity bytes (terminator included); payload
// bytes beyond its room are refused.
template <>
class tq7PStringDecoder<char*> : public AbstractLengthDelimitedField {
 public:
  tq7PStringDecoder(char* buffer, uint32 capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (m_buffer && m_capacity) m_buffer[0] = 0;
  }
  uint32 Write(const void* data, uint32 size) override {
    if (!m_buffer || m_capacity == 0) return 0;
    uint32 length = static_cast<uint32>(strnlen(m_buffer, m_capacity - 1));
    if (size > m_capacity - 1 - length) return 0;
    memcpy(m_buffer + length, data, size);
    m_buffer[length + size] = 0;
    return size;
  }

 private:
  char* m_buffer;
  uint32 m_capacity;
};

// UTF-8 payload appended to a fixed wide text of capacity units (the
// terminator included). A field is taken only when the text's length plus
// the field's byte count stays below the capacity; otherwise the whole field
// is dropped with an assertion report and the text keeps what it had, however
// the payload is split into pieces. Dropping is not an error: every byte
// counts as taken.
class tq7PFixedTextDecoder : public AbstractLengthDelimitedField {
 public:
  tq7PFixedTextDecoder(wchar* text, uint32 capacity) : m_text(text), m_capacity(capacity), m_pieces(m_scratch) {}
  void BeginPayload(uint64 totalLength) override {
    m_dropping = !m_text || m_capacity == 0 || Length() + totalLength >= m_capacity;
    if (m_dropping) TQ7_ASSERT_TEXT(false, "false");
  }
  uint32 Write(const void* data, uint32 size) override {
    if (m_dropping) return size;
    uint32 length = Length();
    m_scratch.Empty();
    if (m_pieces.Write(data, size) != size) return 0;
    const wchar* w = m_scratch.GetString();
    while (*w && length < m_capacity - 1) m_text[length++] = *w++;
    m_text[length] = 0;
    return size;
  }

 private:
  uint32 Length() const {
    uint32 n = 0;
    while (n < m_capacity - 1 && m_text[n]) ++n;
    return n;
  }
  wchar* m_text;
  uint32 m_capacity;
  bool m_dropping = false;
  tq7PWString m_scratch;
  tq7PStringDecoder<tq7PWString> m_pieces;
};

class tq7PStreamDecoder : public AbstractLengthDelimitedField {
 public:
  explicit tq7PStreamDecoder(tq7PStream& stream) : m_stream(&stream) {}
  uint32 Write(const void* data, uint32 size) override { return m_stream->Write(data, size); }

 private:
  tq7PStream* m_stream;
};

// Length varint, then the payload to the sink; with an element size only
// whole elements reach the sink.
template <typename Sink>
class DecoderLengthDelimitedFieldBase : public AbstractDecoder {
 public:
  static constexpr bool kByReference = std::is_reference_v<Sink>;
  typedef std::conditional_t<kByReference, std::remove_reference_t<Sink>*, Sink> Held;

  template <typename S>
  DecoderLengthDelimitedFieldBase(S&& sink, uint8 elementSize)
      : m_sink(Hold(std::forward<S>(sink))), m_lengthDecoder(&m_length), m_elementSize(elementSize) {}

  int32 Decode(TDecodeInput& in) override {
    if (m_error) return 0;
    if (m_state == 0) {
      if (!m_lengthDecoder.Decode(in)) {
        m_error = m_lengthDecoder.GetError();
        return 0;
      }
      m_remaining = m_length;
      m_state = 1;
      if (m_elementSize && m_remaining % m_elementSize) {
        m_error = 1;
        return 0;
      }
      Target().Begin(m_remaining);
      Target().BeginPayload(m_length);
    }
    uint64 n64 = m_remaining < in.Available() ? m_remaining : in.Available();
    uint32 n = static_cast<uint32>(n64);
    if (m_elementSize) {
      if (m_fill) {
        uint32 take = m_elementSize - m_fill;
        if (take > n) take = n;
        memcpy(m_element + m_fill, in.pos, take);
        m_fill += take;
        in.pos += take;
        n -= take;
        m_remaining -= take;
        if (m_fill < m_elementSize) return 0;
        if (Target().Write(m_element, m_elementSize) != m_elementSize) return Refuse();
        m_fill = 0;
      }
      uint32 whole = n - n % m_elementSize;
      if (whole) {
        if (Target().Write(in.pos, whole) != whole) return Refuse();
        in.pos += whole;
        m_remaining -= whole;
      }
      uint32 rest = n - whole;
      memcpy(m_element, in.pos, rest);
      m_fill = rest;
      in.pos += rest;
      m_remaining -= rest;
    } else if (n) {
      if (Target().Write(in.pos, n) != n) return Refuse();
      in.pos += n;
      m_remaining -= n;
    }
    if (m_remaining == 0) {
      m_state = 0;
      return 1;
    }
    return 0;
  }
  void Reset() override {
    AbstractDecoder::Reset();
    m_lengthDecoder.Reset();
    m_remaining = 0;
    m_state = 0;
    m_fill = 0;
  }

 protected:
  template <typename S>
  static Held Hold(S&& sink) {
    if constexpr (kByReference)
      return &sink;
    else
      return Held(std::forward<S>(sink));
  }
  AbstractLengthDelimitedField& Target() {
    if constexpr (kByReference)
      return *m_sink;
    else
      return m_sink;
  }
  int32 Refuse() {
    m_error = 1;
    return 0;
  }

  Held m_sink;
  uint64 m_length = 0;
  VarIntDecoder<uint64> m_lengthDecoder;
  uint64 m_remaining = 0;
  uint8 m_state = 0;
  uint8 m_elementSize;
  uint8 m_element[8] = {};
  uint32 m_fill = 0;
};

class DecoderLengthDelimitedField : public DecoderLengthDelimitedFieldBase<AbstractLengthDelimitedField&> {
 public:
  explicit DecoderLengthDelimitedField(AbstractLengthDelimitedField& sink, uint8 elementSize = 0)
      : DecoderLengthDelimitedFieldBase<AbstractLengthDelimitedField&>(sink, elementSize) {}
  const void* TypeTag() const override { return &DecoderTag<DecoderLengthDelimitedField>::tag; }
  void SetSink(AbstractLengthDelimitedField& sink, uint8 elementSize) {
    m_sink = &sink;
    m_elementSize = elementSize;
  }
};

template <typename Sink>
class DecoderLengthDelimitedFieldDirect : public DecoderLengthDelimitedFieldBase<Sink> {
 public:
  template <typename S>
  explicit DecoderLengthDelimitedFieldDirect(S&& sink, uint8 elementSize = 0)
      : DecoderLengthDelimitedFieldBase<Sink>(std::forward<S>(sink), elementSize) {}
};

// Packed integers: length, then varints, each written as sizeof(T) bytes.
template <typename T>
class VarIntDecoderLengthDelimitedField : public AbstractDecoder {
 public:
  explicit VarIntDecoderLengthDelimitedField(AbstractLengthDelimitedField& sink)
      : m_sink(&sink), m_lengthDecoder(&m_remaining), m_elementDecoder(&m_value) {}
  void SetSink(AbstractLengthDelimitedField& sink) { m_sink = &sink; }
  const void* TypeTag() const override { return &DecoderTag<VarIntDecoderLengthDelimitedField>::tag; }
  int32 Decode(TDecodeInput& in) override {
    if (m_error) return 0;
    if (m_state == 0) {
      if (!m_lengthDecoder.Decode(in)) {
        m_error = m_lengthDecoder.GetError();
        return 0;
      }
      m_state = 1;
      m_sink->Begin(m_remaining);
    }
    while (m_remaining) {
      TDecodeInput sub{in.pos, in.end};
      if (static_cast<uint64>(sub.Available()) > m_remaining) sub.end = sub.pos + m_remaining;
      int32 done = m_elementDecoder.Decode(sub);
      m_remaining -= static_cast<uint32>(sub.pos - in.pos);
      in.pos = sub.pos;
      if (!done) {
        // An element cut by the end of the payload is malformed.
        if (m_remaining == 0) m_error = 1;
        return 0;
      }
      if (m_sink->Write(&m_value, sizeof(T)) != sizeof(T)) {
        m_error = 1;
        return 0;
      }
    }
    m_state = 0;
    return 1;
  }
  void Reset() override {
    AbstractDecoder::Reset();
    m_lengthDecoder.Reset();
    m_elementDecoder.Reset();
    m_remaining = 0;
    m_state = 0;
  }

 private:
  AbstractLengthDelimitedField* m_sink;
  uint64 m_remaining = 0;
  VarIntDecoder<uint64> m_lengthDecoder;
  T m_value = 0;
  VarIntDecoder<T> m_elementDecoder;
  uint8 m_state = 0;
};

// The field table and binding helpers shared by all structure decoders.
class AbstractStructureDecoder : public AbstractDecoder {
 public:
  // Deeper nesting (of messages or skipped groups) is a format error.
  enum { kMaxDepth = 64 };

  AbstractStructureDecoder() = default;
  // The field table owns its decoders and points into itself.
  AbstractStructureDecoder(const AbstractStructureDecoder&) = delete;
  AbstractStructureDecoder& operator=(const AbstractStructureDecoder&) = delete;

  ~AbstractStructureDecoder() override { ClearFieldDecoders(); }
  void ClearFieldDecoders();
  // Binds decoder to fieldNumber (replacing and deleting an earlier one);
  // false (and the decoder deleted) when it cannot be stored.
  bool BindDecoder(uint16 fieldNumber, AbstractDecoder* decoder);
  AbstractDecoder* GetFieldDecoder(uint16 fieldNumber) {
    TFieldSlot* held = FindSlot(fieldNumber);
    return held ? held->decoder : nullptr;
  }
  bool MapFailed() const { return m_fields.failed(); }
  uint32 GetDepth() const { return m_depth; }
  void SetDepth(uint32 depth) { m_depth = depth; }

  template <typename V>
  bool BindVarInt(uint16 n, V* member) {
    if (auto* d = Reusable<VarIntDecoder<V>>(n)) {
      d->SetTarget(member);
      return true;
    }
    return BindDecoder(n, new VarIntDecoder<V>(member));
  }
  template <typename V>
  bool BindFixed(uint16 n, V* member) {
    if (auto* d = Reusable<DecoderFixed<V>>(n)) {
      d->SetTarget(member);
      return true;
    }
    return BindDecoder(n, new DecoderFixed<V>(member));
  }
  bool BindBytes(uint16 n, AbstractLengthDelimitedField* sink, uint8 elementSize = 0) {
    if (auto* d = Reusable<DecoderLengthDelimitedField>(n)) {
      d->SetSink(*sink, elementSize);
      return true;
    }
    return BindDecoder(n, new DecoderLengthDelimitedField(*sink, elementSize));
  }
  template <typename V>
  bool BindVector(uint16 n, LengthDelimitedVector<V>* member) {
    return BindBytes(n, member, sizeof(V));
  }
  template <typename V>
  bool BindPacked(uint16 n, AbstractLengthDelimitedField* sink) {
    if (auto* d = Reusable<VarIntDecoderLengthDelimitedField<V>>(n)) {
      d->SetSink(*sink);
      return true;
    }
    return BindDecoder(n, new VarIntDecoderLengthDelimitedField<V>(*sink));
  }
  // A nested message bound to a member of the target.
  template <typename M>
  bool BindStruct(uint16 n, M* member);
  // Repeated nested messages: one element appended per occurrence.
  template <typename C, typename E>
  bool BindStructArray(uint16 n, C* container, const tq7std::function<void, AbstractStructureDecoder*, E&>& bind,
                       const tq7std::function<void>& end = tq7std::function<void>());
  // A nested message whose fields a delegate binds to target at every
  // occurrence (rebound, not appended).
  template <typename T>
  bool BindStructDelegate(uint16 n, T* target, const tq7std::function<void, AbstractStructureDecoder*, T&>& bind,
                          const tq7std::function<void>& end = tq7std::function<void>());

 protected:
  struct TFieldSlot {
    AbstractDecoder* decoder;
    uint32 generation;
    const void* tag;  // decoder->TypeTag(), kept to re-aim without a call
  };
  // Field numbers below this are found through a table of slot addresses
  // (tree nodes never move), the others in the tree.
  enum { kDirectFields = 32 };
  TFieldSlot* FindSlot(uint32 n) { return n < kDirectFields ? m_direct[n] : m_fields.lookup(static_cast<uint16>(n)); }
  // Rebinding keeps the decoders of the fields bound again (re-aimed at the
  // new target) and deletes those of fields no longer bound.
  void BeginRebind() {
    ++m_generation;
    m_rebound = 0;
  }
  void EndRebind();
  void MarkBound(TFieldSlot& slot) {
    if (slot.generation != m_generation) {
      slot.generation = m_generation;
      ++m_rebound;
    }
  }
  // The decoder bound to n when it is of type D, reset for reuse.
  template <typename D>
  D* Reusable(uint16 n) {
    TFieldSlot* slot = FindSlot(n);
    if (!slot || slot->tag != &DecoderTag<D>::tag) return nullptr;
    D* d = static_cast<D*>(slot->decoder);
    MarkBound(*slot);
    d->D::Reset();  // the tag names the exact type
    return d;
  }

  tq7std::map<uint16, TFieldSlot> m_fields;
  TFieldSlot* m_direct[kDirectFields] = {};
  uint32 m_generation = 0;
  uint32 m_rebound = 0;  // slots bound since BeginRebind
  uint32 m_depth = 0;
};

struct FakeStruct {
  uint64 unused = 0;
};

template <typename T>
class StructureDecoderBase;

// How a message type binds its fields and what it does when a message
// begins and ends: T::BindFields(AbstractStructureDecoder&),
// T::OnDecodeBegin(uint8& state) and T::OnDecodeEnd(uint8& state) (or their
// other names T::OnStructureBegin and T::OnStructureComplete), each
// optional.
template <typename T>
struct StructureTraits {
  static void Bind(AbstractStructureDecoder& d, T& t) {
    if constexpr (requires { t.BindFields(d); }) t.BindFields(d);
  }
  static void Begin(T& t, uint8& state) {
    if constexpr (requires { t.OnStructureBegin(state); })
      t.OnStructureBegin(state);
    else if constexpr (requires { t.OnDecodeBegin(state); })
      t.OnDecodeBegin(state);
  }
  static void End(T& t, uint8& state) {
    if constexpr (requires { t.OnStructureComplete(state); })
      t.OnStructureComplete(state);
    else if constexpr (requires { t.OnDecodeEnd(state); })
      t.OnDecodeEnd(state);
  }
};

// The dispatching loop, independent of the message type.
class StructureDecoderCore : public AbstractStructureDecoder {
 public:
  int32 Decode(TDecodeInput& in) override;
  void Reset() override;
  ~StructureDecoderCore() override;
  uint16 GetFieldNumber() const { return m_fieldNumber; }
  // A skipper of an unknown group: the group's end-group key also ends it.
  void SetGroupField(uint32 field) { m_groupField = field; }

 protected:
  StructureDecoderCore(uint16 fieldNumber, bool bindNow)
      : m_fieldNumber(fieldNumber),
        m_keyDecoder(&m_key),
        m_lengthDecoder(&m_length64),
        m_bindNow(bindNow) {}
  virtual void BindFields() = 0;
  virtual void OnBegin() = 0;
  virtual void OnEnd() = 0;

 private:
  // Runs one step on the input, clipped to the message's remaining length.
  int32 Step(AbstractDecoder* decoder, TDecodeInput& in);
  // The same for the key, without the virtual call.
  int32 StepKey(TDecodeInput& in);
  bool Tracking() const { return m_fieldNumber != 0 && m_lengthKnown; }
  bool BeginMessage();
  int32 Fail() {
    m_error = 1;
    return 0;
  }

  uint64 m_scratch = 0;
  FakeLengthDelimited m_fakeSink;
  uint16 m_fieldNumber;
  uint32 m_groupField = 0;
  uint32 m_key = 0;
  VarIntDecoder<uint32> m_keyDecoder;
  uint32 m_remaining = 0;
  uint64 m_length64 = 0;
  VarIntDecoder<uint64> m_lengthDecoder;
  bool m_lengthKnown = false;
  AbstractDecoder* m_pending = nullptr;
  AbstractDecoder* m_skipper = nullptr;
  AbstractDecoder* m_dropped = nullptr;
  bool m_bindNow;

 protected:
  uint8 m_typeState = 0;
};

template <typename T>
class StructureDecoderBase : public StructureDecoderCore {
 public:
  StructureDecoderBase(T* target, uint16 fieldNumber, bool bindNow)
      : StructureDecoderCore(fieldNumber, bindNow), m_target(target) {
    if (bindNow) BindFields();
    Reset();
  }
  ~StructureDecoderBase() override { ClearFieldDecoders(); }
  T* GetTarget() const { return m_target; }
  void SetTarget(T* target) { m_target = target; }

 protected:
  void BindFields() override {
    if (m_target) StructureTraits<T>::Bind(*this, *m_target);
  }
  void OnBegin() override {
    if (m_target) StructureTraits<T>::Begin(*m_target, m_typeState);
  }
  void OnEnd() override {
    if (m_target) StructureTraits<T>::End(*m_target, m_typeState);
  }

  T* m_target;
};

// The skipper: every field is dropped.
template <>
class StructureDecoderBase<FakeStruct> : public StructureDecoderCore {
 public:
  StructureDecoderBase(uint16 fieldNumber = 0, bool bindNow = true)
      : StructureDecoderCore(fieldNumber, bindNow) {}

 protected:
  void BindFields() override {}
  void OnBegin() override {}
  void OnEnd() override {}
  FakeStruct m_target;
};

template <typename T>
class StructureDecoder : public StructureDecoderBase<T> {
 public:
  // Top-level decoders: field number 0, bound at once.
  explicit StructureDecoder(T* target, uint16 fieldNumber = 0, bool bindNow = true)
      : StructureDecoderBase<T>(target, fieldNumber, bindNow) {}
  const void* TypeTag() const override { return &DecoderTag<StructureDecoder>::tag; }
};

// One nested target whose fields a delegate binds at every occurrence; the
// optional end delegate runs when an occurrence completes.
template <typename T>
class tq7PStructDecoder : public StructureDecoderCore {
 public:
  tq7PStructDecoder(T* target, uint16 fieldNumber,
                    const tq7std::function<void, AbstractStructureDecoder*, T&>& bind,
                    const tq7std::function<void>& end = tq7std::function<void>())
      : StructureDecoderCore(fieldNumber, false), m_target(target), m_bind(bind), m_end(end) {}
  ~tq7PStructDecoder() override { ClearFieldDecoders(); }
  const void* TypeTag() const override { return &DecoderTag<tq7PStructDecoder>::tag; }
  void SetTarget(T* target, const tq7std::function<void, AbstractStructureDecoder*, T&>& bind,
                 const tq7std::function<void>& end) {
    m_target = target;
    m_bind = bind;
    m_end = end;
  }

 protected:
  void BindFields() override {
    if (m_target) m_bind(this, *m_target);
  }
  void OnBegin() override {}
  void OnEnd() override { m_end(); }
  T* m_target;
  tq7std::function<void, AbstractStructureDecoder*, T&> m_bind;
  tq7std::function<void> m_end;
};

// Repeated nested messages into a tq7std::deque or tq7std::vector: one
// element appended and bound per occurrence, the optional end delegate run
// when the occurrence completes.
template <typename C, typename E = typename std::remove_reference_t<decltype(std::declval<C&>()[0])>>
class tq7PStructArrayDecoder : public StructureDecoderCore {
 public:
  tq7PStructArrayDecoder(C* container, uint16 fieldNumber,
                         const tq7std::function<void, AbstractStructureDecoder*, E&>& bind,
                         const tq7std::function<void>& end = tq7std::function<void>())
      : StructureDecoderCore(fieldNumber, false), m_container(container), m_bind(bind), m_end(end) {}
  ~tq7PStructArrayDecoder() override { ClearFieldDecoders(); }
  const void* TypeTag() const override { return &DecoderTag<tq7PStructArrayDecoder>::tag; }
  void SetContainer(C* container, const tq7std::function<void, AbstractStructureDecoder*, E&>& bind,
                    const tq7std::function<void>& end = tq7std::function<void>()) {
    m_container = container;
    m_bind = bind;
    m_end = end;
  }

 protected:
  void BindFields() override {
    if (!m_container) return;
    if (!m_container->push_back(m_blank)) {
      m_error = 1;
      return;
    }
    m_bind(this, (*m_container)[m_container->size() - 1]);
  }
  void OnBegin() override {}
  void OnEnd() override { m_end(); }
  C* m_container;
  tq7std::function<void, AbstractStructureDecoder*, E&> m_bind;
  tq7std::function<void> m_end;
  const E m_blank{};  // copied for every new element
};

template <typename M>
bool AbstractStructureDecoder::BindStruct(uint16 n, M* member) {
  if (auto* reused = Reusable<StructureDecoder<M>>(n)) {
    reused->SetTarget(member);
    return true;
  }
  StructureDecoder<M>* d = new StructureDecoder<M>(member, n, false);
  if (d) d->SetDepth(m_depth + 1);
  return BindDecoder(n, d);
}

template <typename C, typename E>
bool AbstractStructureDecoder::BindStructArray(uint16 n, C* container,
                                               const tq7std::function<void, AbstractStructureDecoder*, E&>& bind,
                                               const tq7std::function<void>& end) {
  if (auto* reused = Reusable<tq7PStructArrayDecoder<C, E>>(n)) {
    reused->SetContainer(container, bind, end);
    return true;
  }
  auto* d = new tq7PStructArrayDecoder<C, E>(container, n, bind, end);
  if (d) d->SetDepth(m_depth + 1);
  return BindDecoder(n, d);
}

template <typename T>
bool AbstractStructureDecoder::BindStructDelegate(uint16 n, T* target,
                                                  const tq7std::function<void, AbstractStructureDecoder*, T&>& bind,
                                                  const tq7std::function<void>& end) {
  if (auto* reused = Reusable<tq7PStructDecoder<T>>(n)) {
    reused->SetTarget(target, bind, end);
    return true;
  }
  auto* d = new tq7PStructDecoder<T>(target, n, bind, end);
  if (d) d->SetDepth(m_depth + 1);
  return BindDecoder(n, d);
}
