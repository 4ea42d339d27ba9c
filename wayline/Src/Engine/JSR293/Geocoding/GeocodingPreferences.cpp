#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"

#include <vector>

namespace tq7ApiImpl {

int32 TGeocodingPreferencesImpl::CopySelection(tq7Api::ILandmarkStoresSelection& other) {
  std::vector<int> gone;
  for (int i = 0; i < m_selection.GetStoreCount(); ++i) {
    const int id = m_selection.GetStoreId(i);
    if (!other.IsStoreSelected(id)) gone.push_back(id);
  }
  for (int id : gone) m_selection.RemoveStore(id);
  for (int i = 0; i < other.GetStoreCount(); ++i) {
    const int id = other.GetStoreId(i);
    if (m_selection.IsStoreSelected(id)) continue;
    for (int c = 0; c < other.GetCategoryCount(id); ++c) {
      const int r = m_selection.AddCategory(id, other.GetCategoryId(id, c));
      if (r != 0 && r != -5) return r;
    }
  }
  return 0;
}

}  // namespace tq7ApiImpl
