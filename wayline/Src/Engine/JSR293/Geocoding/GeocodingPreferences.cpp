#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"

#include <vector>

#include "Engine/JSR293/RecordStream.h"
#include "Platform/Streams/Stream.h"

namespace tq7ApiImpl {

namespace {

// The saved form: option 1, the maximum, number 1, option 2 and the
// contacts switch (bytes and 32-bit values of the record stream).
enum : uint32 { kSavedSize = 11 };

}  // namespace

int TGeocodingPreferencesImpl::Deserialize(tq7PStream& stream) {
  uint8 bytes[kSavedSize];
  TRecordInput in;
  in.position = bytes;
  in.end = bytes + stream.Read(bytes, kSavedSize);
  TRecordStream record;
  record.input = &in;
  uint8 flag = 0;
  uint32 value = 0;
  if (!ReadRecordByte(record, flag)) return 0;
  m_Option1 = flag != 0;
  if (!ReadRecordUInt32(record, value)) return 0;
  m_MaxResults = int32(value);
  if (!ReadRecordUInt32(record, value)) return 0;
  m_Number1 = int32(value);
  if (!ReadRecordByte(record, flag)) return 0;
  m_Option2 = flag != 0;
  if (!ReadRecordByte(record, flag)) return 0;
  m_SearchContacts = flag != 0;
  return 1;
}

int TGeocodingPreferencesImpl::Serialize(tq7PStream& stream) const {
  TRecordOutput out;
  if (!ResizeRecordBuffer(out, kSavedSize, 0)) return 0;
  TRecordStream record;
  record.output = &out;
  const bool made = WriteRecordByte(record, m_Option1 ? 1 : 0) && WriteRecordUInt32(record, uint32(m_MaxResults)) &&
                    WriteRecordUInt32(record, uint32(m_Number1)) && WriteRecordByte(record, m_Option2 ? 1 : 0) &&
                    WriteRecordByte(record, m_SearchContacts ? 1 : 0);
  const uint32 size = uint32(out.written - out.start);
  const bool sent = made && stream.Write(out.start, size) == size;
  ResizeRecordBuffer(out, 0, 0);
  return sent ? 1 : 0;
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
