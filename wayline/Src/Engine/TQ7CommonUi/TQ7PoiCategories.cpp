/*
 * Fills the category list from the common UI's helper and sets up the visibility flags from the
 * ids, matching the two by index.
 */
#include "Engine/TQ7CommonUi/TQ7PoiCategories.h"

#include <CommonUiApi.h>
#include <ServicesManager.h>

bool CTQ7PoiCategories::Init(const std::vector<int32>& defaultIds) {
  if (!tq7Api::IServicesManager::ServicesManager(true)) return false;
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util ? util->GetLandmarkCategoryHelper() : nullptr;
  tq7Api::IList<tq7Api::ILandmarkCategory>* source = helper ? helper->GetSourceCategories() : nullptr;
  if (!source) return false;
  m_categories.Assign(*source);
  std::vector<int32> ids;
  for (int i = 0; i < m_categories.Count(); ++i) {
    const tq7Api::ILandmarkCategory* c = m_categories.GetAt(i);
    // A null entry still takes a place, as -1, so that later ids keep their category's index.
    ids.push_back(c ? int32(c->GetId()) : -1);
  }
  if (!m_flags.Init(ids, defaultIds)) {
    // Emptied again, so a failed call leaves no categories without matching flags.
    m_categories.Clear();
    return false;
  }
  return true;
}
