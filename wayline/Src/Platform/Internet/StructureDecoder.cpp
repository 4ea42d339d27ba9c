#include "Platform/Internet/StructureDecoder.h"

namespace {

// StructureDecoderCore::Step for a decoder of a known varint type: the same
// clipping and checks, the value read without the virtual call.
template <typename D>
int32 ClippedStep(D& decoder, TDecodeInput& in, bool tracking, uint32& remaining, uint8& error) {
  if (!tracking) return decoder.DecodeValue(in);
  TDecodeInput sub{in.pos, in.end};
  if (sub.Available() > remaining) sub.end = sub.pos + remaining;
  int32 done = decoder.DecodeValue(sub);
  remaining -= static_cast<uint32>(sub.pos - in.pos);
  in.pos = sub.pos;
  if (!done && !decoder.HasError() && remaining == 0) error = 1;
  return done;
}

template <typename V>
bool Is(const void* tag) {
  return tag == &DecoderTag<VarIntDecoder<V>>::tag;
}

// The step of a field whose decoder is one of the common varint types (by
// its slot's tag); false when it is of another type.
bool StepVarInt(const void* tag, AbstractDecoder* decoder, TDecodeInput& in, bool tracking, uint32& remaining,
                uint8& error, int32& done) {
  if (Is<int32>(tag))
    done = ClippedStep(*static_cast<VarIntDecoder<int32>*>(decoder), in, tracking, remaining, error);
  else if (Is<uint32>(tag))
    done = ClippedStep(*static_cast<VarIntDecoder<uint32>*>(decoder), in, tracking, remaining, error);
  else if (Is<uint8>(tag))
    done = ClippedStep(*static_cast<VarIntDecoder<uint8>*>(decoder), in, tracking, remaining, error);
  else
    return false;
  return true;
}

}  // namespace

void AbstractStructureDecoder::ClearFieldDecoders() {
  for (auto it = m_fields.begin(); it != m_fields.end(); ++it) delete it->second.decoder;
  m_fields.clear();
  for (TFieldSlot*& slot : m_direct) slot = nullptr;
}

void AbstractStructureDecoder::EndRebind() {
  if (m_rebound == m_fields.size()) return;  // every field bound again
  uint16 stale[16];
  for (;;) {
    uint32 n = 0;
    for (auto it = m_fields.begin(); it != m_fields.end() && n < 16; ++it)
      if (it->second.generation != m_generation) stale[n++] = it->first;
    if (n == 0) return;
    for (uint32 i = 0; i < n; ++i) {
      delete m_fields.lookup(stale[i])->decoder;
      m_fields.erase(stale[i]);
      if (stale[i] < kDirectFields) m_direct[stale[i]] = nullptr;
    }
  }
}

bool AbstractStructureDecoder::BindDecoder(uint16 fieldNumber, AbstractDecoder* decoder) {
  if (!decoder) return false;
  if (TFieldSlot* held = FindSlot(fieldNumber)) {
    delete held->decoder;
    held->decoder = decoder;
    held->tag = decoder->TypeTag();
    MarkBound(*held);
    return true;
  }
  auto inserted = m_fields.insert(fieldNumber, TFieldSlot{decoder, m_generation, decoder->TypeTag()});
  if (!inserted.second) {
    delete decoder;
    return false;
  }
  if (fieldNumber < kDirectFields) m_direct[fieldNumber] = &inserted.first->second;
  ++m_rebound;
  return true;
}

StructureDecoderCore::~StructureDecoderCore() {
  delete m_skipper;
  delete m_dropped;
}

void StructureDecoderCore::Reset() {
  AbstractDecoder::Reset();
  m_pending = nullptr;
  delete m_skipper;
  m_skipper = nullptr;
  delete m_dropped;
  m_dropped = nullptr;
  m_keyDecoder.Reset();
  m_lengthDecoder.Reset();
  for (auto it = m_fields.begin(); it != m_fields.end(); ++it) it->second.decoder->Reset();
  m_remaining = 0;
  m_lengthKnown = false;
  m_key = 0;
}

int32 StructureDecoderCore::Step(AbstractDecoder* decoder, TDecodeInput& in) {
  if (!Tracking()) return decoder->Decode(in);
  TDecodeInput sub{in.pos, in.end};
  if (sub.Available() > m_remaining) sub.end = sub.pos + m_remaining;
  int32 done = decoder->Decode(sub);
  m_remaining -= static_cast<uint32>(sub.pos - in.pos);
  in.pos = sub.pos;
  // A field that needs more bytes than its message holds.
  if (!done && !decoder->HasError() && m_remaining == 0) m_error = 1;
  return done;
}

int32 StructureDecoderCore::StepKey(TDecodeInput& in) {
  return ClippedStep(m_keyDecoder, in, Tracking(), m_remaining, m_error);
}


bool StructureDecoderCore::BeginMessage() {
  m_lengthKnown = true;
  if (m_length64 > 0xFFFFFFFFull || m_depth > kMaxDepth) {
    m_error = 1;
    return false;
  }
  m_remaining = static_cast<uint32>(m_length64);
  if (!m_bindNow) {
    BeginRebind();
    BindFields();
    EndRebind();
    if (m_error || MapFailed()) {
      m_error = 1;
      return false;
    }
  }
  OnBegin();
  return true;
}

int32 StructureDecoderCore::Decode(TDecodeInput& in) {
  if (m_error) return 0;
  bool finished = false;
  if (m_pending) {
    AbstractDecoder* pending = m_pending;
    bool lengthStep = pending == &m_lengthDecoder;
    int32 done = lengthStep ? pending->Decode(in) : Step(pending, in);
    if (!done) {
      m_error |= pending->GetError();
      return 0;
    }
    m_pending = nullptr;
    if (lengthStep) {
      if (!BeginMessage()) return 0;
      finished = m_remaining == 0;
    }
  }
  while (!finished) {
    if (m_fieldNumber != 0) {
      if (m_lengthKnown && m_remaining == 0) break;
      if (!m_lengthKnown) {
        if (!m_lengthDecoder.Decode(in)) {
          m_error |= m_lengthDecoder.GetError();
          m_pending = &m_lengthDecoder;
          return 0;
        }
        if (!BeginMessage()) return 0;
        if (m_remaining == 0) break;
      }
    }
    if (!StepKey(in)) {
      m_error |= m_keyDecoder.GetError();
      return 0;
    }
    // The whole field number: one above 16 bits is no bound field (it is
    // skipped by its wire type), never the bound field it folds onto.
    const uint32 field = m_key >> 3;
    TFieldSlot* slot = field <= 0xFFFF ? FindSlot(field) : nullptr;
    AbstractDecoder* decoder = slot ? slot->decoder : nullptr;
    const void* tag = slot ? slot->tag : nullptr;
    if (!decoder) {
      tag = nullptr;
      switch (m_key & 7) {
        case 0:
          delete m_dropped;
          m_dropped = decoder = new VarIntDecoder<uint64>(&m_scratch);
          break;
        case 1:
          delete m_dropped;
          m_dropped = decoder = new DecoderFixed<uint64>(&m_scratch);
          break;
        case 2:
          delete m_dropped;
          m_dropped = decoder = new DecoderLengthDelimitedField(m_fakeSink, 0);
          break;
        case 5:
          delete m_dropped;
          m_dropped = decoder = new DecoderFixed<uint32>(reinterpret_cast<uint32*>(&m_scratch));
          break;
        case 3:
          if (field == m_fieldNumber) {
            if (!m_bindNow) {
              BeginRebind();
              BindFields();
              EndRebind();
            }
            OnBegin();
            continue;
          }
          if (m_depth >= kMaxDepth) return Fail();
          delete m_skipper;
          m_skipper = decoder = new StructureDecoderBase<FakeStruct>(0, true);
          if (m_skipper) {
            // The skipped group ends with its own end-group key (or, as
            // before, one of field number 0).
            auto* skipper = static_cast<StructureDecoderBase<FakeStruct>*>(m_skipper);
            skipper->SetDepth(m_depth + 1);
            skipper->SetGroupField(field);
          }
          break;
        case 4:
          if (field == m_fieldNumber || (m_groupField != 0 && field == m_groupField)) {
            OnEnd();
            return 1;
          }
          return Fail();
        default:
          return Fail();
      }
      if (!decoder) return Fail();
    }
    int32 done = 0;
    if (!StepVarInt(tag, decoder, in, Tracking(), m_remaining, m_error, done)) done = Step(decoder, in);
    if (!done) {
      m_error |= decoder->GetError();
      m_pending = decoder;
      return 0;
    }
  }
  m_lengthKnown = false;
  OnEnd();
  return 1;
}
