// A set of 32 feature bits (the renderer keeps one per supported extension).
#pragma once
#include "Platform/TQ7Types.h"

class TQ7FeatureFlags {
 public:
  TQ7FeatureFlags() : m_word(0) {}
  bool IsSet(uint32 bit) const { return bit < 32 && (m_word & (1u << bit)) != 0; }
  void Set(uint32 bit) {
    if (bit < 32) m_word |= 1u << bit;
  }
  void Clear() { m_word = 0; }

 private:
  uint32 m_word;
};
