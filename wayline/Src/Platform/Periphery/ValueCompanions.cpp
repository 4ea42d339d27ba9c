#include "Platform/Periphery/ValueCompanions.h"


namespace mvc {

CValue::~CValue() { DestroyCompanions(); }

void CValue::DestroyCompanions() {
  for (CValue*& c : m_companions) {
    delete c;
    c = nullptr;
  }
}

void CValue::SetRange(int32 on) {
  DestroyCompanions();
  if (on != 1) return;
  for (CValue*& c : m_companions) c = new CValue();
}

CValue* CValue::GetMinValue() const { return m_companions[0] ? m_companions[0] : GetSharedEmptyValue(); }
CValue* CValue::GetMaxValue() const { return m_companions[1] ? m_companions[1] : GetSharedEmptyValue(); }
CValue* CValue::GetStepValue() const { return m_companions[2] ? m_companions[2] : GetSharedEmptyValue(); }

}  // namespace mvc

mvc::CValue* GetSharedEmptyValue() {
  // Never freed: callers keep the pointer for the life of the process. Made
  // with the global allocator so that it outlives the memory manager too.
  static mvc::CValue* const s_empty = [] {
    void* p = ::operator new(sizeof(mvc::CValue));
    return ::new (p) mvc::CValue();
  }();
  return s_empty;
}

uint32 LandmarkCategoryFromStoredId(uint32 stored) { return stored < 29 ? stored >> 1 : stored; }
uint32 LandmarkCategoryToStoredId(uint32 category) { return category < 15 ? category << 1 : category; }
