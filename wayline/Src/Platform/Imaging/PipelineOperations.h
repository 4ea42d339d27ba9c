// The pipeline flag word shared by every drawable, with its save stack.
#pragma once
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class tq7IPipelineOperations {
 public:
  virtual ~tq7IPipelineOperations() {}
  virtual void ClearAll() { m_flags = 0; }
  virtual void Enable(uint32 flags) { m_flags |= flags; }
  virtual void Disable(uint32 flags) { m_flags &= ~flags; }
  virtual bool IsEnabled(uint32 flags) const { return (m_flags & flags) != 0; }
  virtual bool IsAnyEnabled() const { return m_flags != 0; }
  // The word is lost when the stack cannot grow (the stack's failure flag
  // is then set); a later pop restores an older word or the current one.
  virtual void PushState() { m_stack.push_back(m_flags); }
  // Restores the saved word through Enable and Disable, lowest bit first,
  // and returns the flags then in force.
  virtual uint32 PopState() {
    uint32 saved = PopValue();
    for (uint32 bit = 0; bit < 32; ++bit) {
      uint32 mask = 1u << bit;
      if ((saved & mask) == (m_flags & mask)) continue;
      if (saved & mask) Enable(mask); else Disable(mask);
    }
    return m_flags;
  }
  // The last saved word (removed), or the current word with an empty stack.
  virtual uint32 PopValue() {
    if (m_stack.empty()) return m_flags;
    uint32 v = m_stack.back();
    m_stack.pop_back();
    return v;
  }
  uint32 GetFlags() const { return m_flags; }

 protected:
  uint32 m_flags = 0;
  tq7std::vector<uint32> m_stack;
};
