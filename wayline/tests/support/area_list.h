// A caller's list of rectangular geographic areas (the areas of a map
// download, say): it owns what is pushed into it; like the engine's lists of
// areas it refuses the list operations it does not offer (-4).
#pragma once
#include <ApiList.h>

#include <memory>
#include <vector>

#include "Engine/ApiImpl/Values/GeographicAreas.h"

namespace wayline_test {

class AreaList : public tq7Api::IList<tq7Api::IGeographicArea> {
 public:
  void Push(double north, double west, double south, double east) {
    m_areas.emplace_back(new tq7ApiImpl::TRectangleGeographicArea(north, west, south, east));
  }
  int Assign(const IList&) override { return -4; }
  int Count() const override { return int(m_areas.size()); }
  const tq7Api::IGeographicArea* GetAt(int i) const override {
    return i >= 0 && i < Count() ? m_areas[size_t(i)].get() : nullptr;
  }
  tq7Api::IGeographicArea* GetAt(int i) override { return i >= 0 && i < Count() ? m_areas[size_t(i)].get() : nullptr; }
  int CopyAt(tq7Api::IGeographicArea&, int) override { return -4; }
  void Clear() override { m_areas.clear(); }
  int Remove(int) override { return -4; }
  int Add(const tq7Api::IGeographicArea&) override { return -4; }
  tq7Api::IGeographicArea* AddNew() override { return nullptr; }
  int Insert(const tq7Api::IGeographicArea&, int) override { return -4; }
  void Release() override {}

 private:
  std::vector<std::unique_ptr<tq7ApiImpl::TRectangleGeographicArea>> m_areas;
};

}  // namespace wayline_test
