// UI values with their bound and step companions, the shared empty value,
// and the two numberings of landmark categories.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

// A typed UI value. Only what the companions need is kept here; the value's
// type and content belong to the UI models.
class CValue : public tq7Alloc {
 public:
  CValue() {}
  virtual ~CValue();
  CValue(const CValue&) = delete;
  CValue& operator=(const CValue&) = delete;

  // 1 makes the three companions as new empty values, anything else
  // destroys them.
  void SetRange(int32 on);

  // The companion, or the shared empty value when there is none.
  CValue* GetMinValue() const;
  CValue* GetMaxValue() const;
  CValue* GetStepValue() const;

  int32 type = 0;
  int64 content = 0;

 private:
  void DestroyCompanions();
  CValue* m_companions[3] = {nullptr, nullptr, nullptr};
};

}  // namespace mvc

// One process-wide empty value, made on first use and kept until the end.
mvc::CValue* GetSharedEmptyValue();

// Category ids below 15 are stored doubled; stored ids below 29 are halved.
uint32 LandmarkCategoryFromStoredId(uint32 stored);
uint32 LandmarkCategoryToStoredId(uint32 category);
