/*
 * Answers the category query with one record built on the spot, whose name is empty when no owner
 * or no string is there.
 */
#include "Engine/ZembraSearch/ZembraLocalSearchLandmarkStore.h"

#include "Icon/IconHandles.h"

int32 CZembraLocalSearchLandmarkStore::GetCategories(tq7Api::ICategoryOutList& out) {
  CZembraLocalSearchLandmarkCategoryRecord c;
  const wchar* name = m_owner ? m_owner->InterfaceString(kNameString) : nullptr;
  c.SetName(name ? name : u"");
  c.SetId(0);
  c.SetIconOwned(new tq7Api::IconImpl(kIcon));
  out.Append(c);
  return 0;
}
