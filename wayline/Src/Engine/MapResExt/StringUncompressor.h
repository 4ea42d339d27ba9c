// The sink and source of one string decoding run of the Huffman decoder: an
// input buffer refilled from a stream, a growing output buffer, and where a
// string ends (at NUL, or at any character of a stop set).
#pragma once
#include <cstring>

#include "Engine/MapRes/HuffmanUncompressor.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/shash_map.h"
#include "Platform/stl/vector.h"

template <typename T>
class tq7PStringUncompressor : public tq7PHuffmanUncompressor<T>::PObserver, public tq7Alloc {
 public:
  enum : uint32 { kGrowth = 32 };
  // stream: where input comes from (may be null: nothing to refill from).
  explicit tq7PStringUncompressor(tq7PStream* stream = nullptr, uint32 inputSize = 512)
      : m_pStream(stream), m_stops(16) {
    m_input.resize(inputSize ? inputSize : 1);
  }
  // With stop-at-NUL on a string ends at 0; off, at a character of the stop
  // set (the set cannot hold 255, its empty marker).
  void SetStopAtNul(bool on) { m_stopAtNul = on; }
  bool AddStop(T c) { return m_stops.insert(c); }

  bool AcceptChar(T c) override {
    if (m_stopAtNul) return c != T(0);
    return c == T(-1) || !m_stops.contains(c);
  }
  bool Refill(uint32& position) override {
    if (position < m_inputUsed) return true;
    if (!m_pStream) {
      TQ7_ASSERT_TEXT(false, "m_pStream != NULL");
      return false;
    }
    const uint32 got = m_pStream->Read(m_input.data(), m_input.size() * uint32(sizeof(T))) / uint32(sizeof(T));
    if (!got) return false;
    m_inputUsed = got;
    position = 0;
    return true;
  }
  bool Grow(uint32 position, uint32 needed) override {
    if (position > m_output.size()) return false;
    if (needed <= m_output.size() - position) return true;
    const uint32 more = needed - (m_output.size() - position);
    return m_output.resize(m_output.size() + (more > kGrowth ? more : uint32(kGrowth)));
  }

  const T* GetInput() const { return m_input.data(); }
  uint32 GetInputCount() const { return m_inputUsed; }
  T* GetOutput() { return m_output.size() ? m_output.data() : nullptr; }
  uint32 GetOutputSize() const { return m_output.size(); }

 private:
  tq7PStream* m_pStream;
  tq7std::vector<T> m_input;
  uint32 m_inputUsed = 0;
  tq7std::vector<T> m_output;
  bool m_stopAtNul = true;
  tq7std_ex::shash_set<T> m_stops;
};
