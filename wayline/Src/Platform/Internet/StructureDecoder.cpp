#include "Platform/Internet/StructureDecoder.h"

void AbstractStructureDecoder::ClearFieldDecoders() {
  for (auto it = m_fields.begin(); it != m_fields.end(); ++it) delete it->second.decoder;
  m_fields.clear();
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
    }
  }
}

bool AbstractStructureDecoder::BindDecoder(uint16 fieldNumber, AbstractDecoder* decoder) {
  if (!decoder) return false;
  if (TFieldSlot* held = m_fields.lookup(fieldNumber)) {
    delete held->decoder;
    held->decoder = decoder;
    MarkBound(*held);
    return true;
  }
  if (!m_fields.insert(fieldNumber, TFieldSlot{decoder, m_generation}).second) {
    delete decoder;
    return false;
  }
  ++m_rebound;
  return true;
}

AbstractDecoder* AbstractStructureDecoder::GetFieldDecoder(uint16 fieldNumber) {
  TFieldSlot* held = m_fields.lookup(fieldNumber);
  return held ? held->decoder : nullptr;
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
    if (!Step(&m_keyDecoder, in)) {
      m_error |= m_keyDecoder.GetError();
      return 0;
    }
    // The whole field number: one above 16 bits is no bound field (it is
    // skipped by its wire type), never the bound field it folds onto.
    const uint32 field = m_key >> 3;
    AbstractDecoder* decoder = field <= 0xFFFF ? GetFieldDecoder(static_cast<uint16>(field)) : nullptr;
    if (!decoder) {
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
    if (!Step(decoder, in)) {
      m_error |= decoder->GetError();
      m_pending = decoder;
      return 0;
    }
  }
  m_lengthKnown = false;
  OnEnd();
  return 1;
}
