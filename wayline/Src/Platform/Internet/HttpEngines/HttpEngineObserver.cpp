#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"

#include <cstring>

#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Streams/Compression.h"
#include "Platform/stl/vector.h"

namespace {
const char kMagic[] = "RODID";
const uint32 kMagicSize = 5;
const int kBadData = -21;
}  // namespace

class HttpEngineObserverPrivateData : public tq7Alloc, public LZMAChunkedDecoder::LZMAChunkedDecoderListener {
 public:
  enum { kMagicState = 0, kCompressionState = 1, kLengthState = 2, kPayloadState = 3 };

  explicit HttpEngineObserverPrivateData(HttpEngineObserver* observer)
      : m_pObserver(observer), m_lzma(this), m_compressionDecoder(&m_compression), m_lengthDecoder(&m_remaining) {}

  void ChunkBegin(const uint64& unpackedSize) override {
    m_hold.clear();
    m_pObserver->ChunkStarted(static_cast<uint32>(unpackedSize));
  }
  int ChunkData(const void* bytes, uint32 size) override { return Deliver(static_cast<const uint8*>(bytes), size); }
  void ChunkEnd() override { CompleteChunk(); }

  void OnHeader(const HttpEngineHeader& header) {
    ResetParser();
    m_chunked = strcmp(header.GetEncoding().GetString(), "Chunked") == 0;
  }
  int OnData(const void* data, uint32 size) {
    if (!m_chunked) return m_pObserver->DataReceived(data, size);
    return Parse(static_cast<const uint8*>(data), size);
  }
  void ResetParser() {
    m_chunked = false;
    m_compression = 0;
    m_remaining = 0;
    m_state = kMagicState;
    m_carry.clear();
    m_hold.clear();
    m_compressionDecoder.Reset();
    m_lengthDecoder.Reset();
    m_lzma.Reset();
  }
  bool IsChunked() const { return m_chunked; }

 private:
  void CompleteChunk() {
    m_pObserver->ChunkCompleted(m_hold.empty() ? nullptr : m_hold.data(), m_hold.size());
    m_hold.clear();
  }

  // Offers the held bytes and the new ones; what the observer leaves is held.
  int Deliver(const uint8* data, uint32 size) {
    const uint8* run = data;
    uint32 runSize = size;
    if (!m_hold.empty()) {
      if (!Append(m_hold, data, size)) return -14;
      run = m_hold.data();
      runSize = m_hold.size();
    }
    uint32 consumed = runSize;
    int result = m_pObserver->ChunkDataReceived(run, consumed);
    if (result == 0 && consumed < runSize) {
      if (run == m_hold.data()) {
        m_hold.erase(m_hold.begin(), m_hold.begin() + consumed);
      } else if (!Append(m_hold, run + consumed, runSize - consumed)) {
        return -14;
      }
    } else {
      m_hold.clear();
    }
    return result;
  }

  static bool Append(tq7std::vector<uint8>& v, const uint8* data, uint32 size) {
    if (size == 0) return true;
    uint32 old = v.size();
    if (!v.resize(old + size)) return false;
    memcpy(v.data() + old, data, size);
    return true;
  }

  int Parse(const uint8* block, uint32 size) {
    bool fromCarry = !m_carry.empty();
    if (fromCarry && !Append(m_carry, block, size)) return -14;
    const uint8* p = fromCarry ? m_carry.data() : block;
    const uint8* end = fromCarry ? m_carry.data() + m_carry.size() : block + size;
    int result = 0;
    while (p < end && result == 0) {
      if (m_state == kMagicState) {
        if (end - p < static_cast<int64>(kMagicSize)) break;  // kept below
        if (memcmp(p, kMagic, kMagicSize) != 0) {
          m_carry.clear();
          return kBadData;
        }
        p += kMagicSize;
        m_state = kLengthState;
        continue;
      }
      if (m_state == kLengthState) {
        TDecodeInput in{p, end};
        int32 done = m_lengthDecoder.Decode(in);
        p = in.pos;
        if (!done) break;
        m_state = kCompressionState;
        continue;
      }
      if (m_state == kCompressionState) {
        TDecodeInput in{p, end};
        int32 done = m_compressionDecoder.Decode(in);
        p = in.pos;
        if (!done) break;
        m_state = kPayloadState;
        if (m_compression == 0)
          m_pObserver->ChunkStarted(static_cast<uint32>(m_remaining));
        else
          m_lzma.Reset();
        if (m_remaining == 0) {
          if (m_compression == 0) CompleteChunk();
          m_state = kMagicState;
        }
        continue;
      }
      // Payload.
      uint64 avail = static_cast<uint64>(end - p);
      uint32 n = static_cast<uint32>(m_remaining < avail ? m_remaining : avail);
      uint32 consumed = n;
      if (m_compression != 0) {
        result = m_lzma.Decode(p, consumed);
        if (consumed == 0) {
          // An LZMA header not yet complete: offered again with more bytes.
          if (result == 0) return Keep(p, end, fromCarry);
          m_carry.clear();
          return result;
        }
      } else {
        result = Deliver(p, n);
      }
      p += consumed;
      m_remaining -= consumed;
      if (m_remaining == 0) {
        if (m_compression == 0 && result == 0) CompleteChunk();
        m_state = kMagicState;
      }
    }
    if (result != 0) {
      m_carry.clear();
      return result;
    }
    return Keep(p, end, fromCarry);
  }

  // Keeps the unread bytes [p, end) at the start of the carry buffer.
  int Keep(const uint8* p, const uint8* end, bool fromCarry) {
    uint32 rest = static_cast<uint32>(end - p);
    if (fromCarry) {
      m_carry.erase(m_carry.begin(), m_carry.begin() + (m_carry.size() - rest));
      return 0;
    }
    return Append(m_carry, p, rest) ? 0 : -14;
  }

  HttpEngineObserver* m_pObserver;
  LZMAChunkedDecoder m_lzma;
  bool m_chunked = false;
  uint32 m_compression = 0;
  uint64 m_remaining = 0;
  uint8 m_state = kMagicState;
  tq7std::vector<uint8> m_carry;
  tq7std::vector<uint8> m_hold;
  VarIntDecoder<uint32> m_compressionDecoder;
  VarIntDecoder<uint64> m_lengthDecoder;
};

HttpEngineObserver::HttpEngineObserver() : m_pPrivate(new HttpEngineObserverPrivateData(this)) {}

HttpEngineObserver::~HttpEngineObserver() { delete m_pPrivate; }

void HttpEngineObserver::DispatchHeader(const HttpEngineHeader& header) {
  if (m_pPrivate) m_pPrivate->OnHeader(header);
  HeaderRecieved(header);
}

int HttpEngineObserver::DispatchData(const void* data, uint32 size) {
  if (!m_pPrivate) return DataReceived(data, size);
  return m_pPrivate->OnData(data, size);
}

void HttpEngineObserver::DispatchCompleted(int result) {
  if (m_pPrivate) m_pPrivate->ResetParser();
  HttRequestCompleted(result);
}

bool HttpEngineObserver::IsChunked() const { return m_pPrivate && m_pPrivate->IsChunked(); }
