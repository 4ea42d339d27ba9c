#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"

#include <vector>

#include "Platform/Streams/Stream.h"

namespace tq7ApiImpl {

int TGeocodingPreferencesImpl::Deserialize(tq7PStream& stream) {
  uint8 flag = 0;
  int32 value = 0;
  if (!stream.ReadUInt8(&flag)) return 0;
  m_Option1 = flag != 0;
  if (!stream.ReadInt32(&value)) return 0;
  m_MaxResults = value;
  if (!stream.ReadInt32(&value)) return 0;
  m_Number1 = value;
  if (!stream.ReadUInt8(&flag)) return 0;
  m_Option2 = flag != 0;
  if (!stream.ReadUInt8(&flag)) return 0;
  m_SearchContacts = flag != 0;
  return 1;
}

int TGeocodingPreferencesImpl::Serialize(tq7PStream& stream) const {
  return stream.WriteUInt8(m_Option1 ? 1 : 0) && stream.WriteInt32(m_MaxResults) && stream.WriteInt32(m_Number1) &&
                 stream.WriteUInt8(m_Option2 ? 1 : 0) && stream.WriteUInt8(m_SearchContacts ? 1 : 0)
             ? 1
             : 0;
}

int32 TGeocodingPreferencesImpl::CopyStoresSelection(tq7Api::ILandmarkStoresSelection& other) {
  std::vector<int> gone;
  for (int i = 0; i < m_StoresSelection.GetStoreCount(); ++i) {
    const int id = m_StoresSelection.GetStoreId(i);
    if (!other.IsStoreSelected(id)) gone.push_back(id);
  }
  for (int id : gone) m_StoresSelection.RemoveStore(id);
  for (int i = 0; i < other.GetStoreCount(); ++i) {
    const int id = other.GetStoreId(i);
    if (m_StoresSelection.IsStoreSelected(id)) continue;
    for (int c = 0; c < other.GetCategoryCount(id); ++c) {
      const int r = m_StoresSelection.AddCategory(id, other.GetCategoryId(id, c));
      if (r != 0 && r != -5) return r;
    }
  }
  return 0;
}

}  // namespace tq7ApiImpl
