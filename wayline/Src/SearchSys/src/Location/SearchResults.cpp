/*
 * Holds the places and areas found by a search and lets callers add, merge, sort, cut and read
 * them. GetPOIItem and GetAdminItem each return one shared view, so a later call points the same
 * view at another record. SortPOIs, TruncatePOIs and RemovePOI move or drop records and therefore
 * empty the POI view. RemoveDuplicates compares neighbours, so records with equal names must
 * already stand side by side.
 */
#include "SearchSys/inc/Location/SearchResults.h"

#include <utility>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/stl/vector.h"

void CSearchResults::RemoveDuplicates() {
  const uint32 n = results.size();
  tq7std::vector<uint32> removals;
  uint32 i = 0;
  while (i + 1 < n) {
    TLocationData& first = results[i];
    uint32 j = i + 1;
    for (; j < n; ++j) {
      TLocationData& item = results[j];
      if (TQ7StrCmp(first.name.GetString(), item.name.GetString()) != 0) break;
      // The lowest order wins the first slot unless Keep() protects the record there: orders 7, 3,
      // 5 under one name leave 3.
      if (item.order < first.order && !first.Keep()) first = item;
      removals.push_back(j);
    }
    i = j;
  }
  // Erased from the back, so the positions still to be erased stay valid.
  for (uint32 k = removals.size(); k-- > 0;) results.erase(removals[k]);
}

TLocationData TLocationData::Blank() {
  TLocationData d;
  d.values[0] = d.values[1] = 0x7FFFFFFF;
  d.values[3] = d.values[4] = -1;
  d.order = 0x7FFFFFFF;
  d.value2 = 0xFFFFFF00u;
  d.value3 = 0xFFFF;
  d.value4 = 0xFF;
  return d;
}

CSearchResults::ItemPOI* CSearchResults::GetPOIItem(int32 index) {
  if (index < 0 || uint32(index) >= results.size()) return nullptr;
  m_poiView.m_pItem = &results[uint32(index)];
  return &m_poiView;
}

CSearchResults::ItemAdmin* CSearchResults::GetAdminItem(int32 index) {
  if (index < 0 || uint32(index) >= admins.size()) return nullptr;
  m_adminView.m_pItem = &admins[uint32(index)];
  return &m_adminView;
}

bool CSearchResults::AddItem(const TLocationData& item, bool front) {
  const bool ok = front ? results.push_front(item) : results.push_back(item);
  if (ok && !results.failed()) return true;
  // The failure mark is cleared so that the next add is judged on its own.
  results.clear_failed();
  TQ7_LOG(TQ7_LOG_ERROR, "Stl library push_back() failed! Memory allocation error!");
  return false;
}

bool CSearchResults::AddItem(TLocationData&& item, bool front) {
  // an empty record is added (its name holds no block) and takes item's place
  const TLocationData empty;
  const bool ok = front ? results.push_front(empty) : results.push_back(empty);
  if (ok && !results.failed()) {
    // The swap waits until the push has succeeded, so after a failure item still holds its data.
    swap(front ? results.front() : results.back(), item);
    return true;
  }
  results.clear_failed();
  TQ7_LOG(TQ7_LOG_ERROR, "Stl library push_back() failed! Memory allocation error!");
  return false;
}

namespace {

bool Before(const TLocationData& a, const TLocationData& b) {
  if (a.Group() != b.Group()) return a.Group() < b.Group();
  return a.Distance() < b.Distance();
}

}  // namespace

void CSearchResults::SortPOIs() {
  // a heap sort in place: the list may be long and must not be copied
  const uint32 n = results.size();
  auto sift = [this](uint32 root, uint32 end) {
    while (2 * root + 1 < end) {
      uint32 child = 2 * root + 1;
      if (child + 1 < end && Before(results[child], results[child + 1])) ++child;
      if (!Before(results[root], results[child])) return;
      swap(results[root], results[child]);
      root = child;
    }
  };
  // Builds a heap with the last record by Before at its root. For n = 5 it sifts roots 1 and 0, as
  // the others have no children.
  for (uint32 i = n / 2; i-- > 0;) sift(i, n);
  for (uint32 end = n; end > 1; --end) {
    // The root goes behind the shrinking heap, which leaves groups ascending and distances
    // ascending within a group; equal records may change places.
    swap(results[0], results[end - 1]);
    sift(0, end - 1);
  }
  m_poiView.m_pItem = nullptr;
}

void CSearchResults::TruncatePOIs(uint32 maximum) {
  while (results.size() > maximum) results.pop_back();
  m_poiView.m_pItem = nullptr;
}

void CSearchResults::RemovePOI(uint32 position) {
  if (position >= results.size()) return;
  results.erase(position);
  m_poiView.m_pItem = nullptr;
}

bool CSearchResults::ItemPOI::GetEntrancePosition(vec3& out) const {
  const uint8 type = GetType();
  const int32 word = m_pItem->LinkIndex();
  if ((type != TLocationData::kTypePlace && type != TLocationData::kTypePlace2) || word == 0) return false;
  // Two signed 16-bit offsets share the word: 0x0003FFFE gives dx = -2 and dy = 3.
  const int16 dx = int16(uint32(word) & 0xFFFF), dy = int16(uint32(word) >> 16);
  out = vec3(float(m_pItem->X() + dx), 0.0f, float(m_pItem->Y() + dy));
  return true;
}
