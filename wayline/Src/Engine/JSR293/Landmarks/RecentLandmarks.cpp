/*
 * Keeps the list in memory and rewrites the whole file through Write after a change, whose result
 * the changing methods return. Load fills the entries first; without it, the first change would
 * replace the file with only what is in memory.
 */
#include "Engine/JSR293/Landmarks/RecentLandmarks.h"

#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

namespace {

// Coordinates are compared exactly, without a tolerance, so a slightly moved position makes a new
// entry.
bool SameEntry(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b) {
  return a.GetStoreId() == b.GetStoreId() && a.GetName().CompareNoCase(b.GetName()) == 0 &&
         a.GetQualifiedCoordinates().GetCoordinates().GetLatitude() == b.GetQualifiedCoordinates().GetCoordinates().GetLatitude() &&
         a.GetQualifiedCoordinates().GetCoordinates().GetLongitude() == b.GetQualifiedCoordinates().GetCoordinates().GetLongitude();
}

}  // namespace

int32 CRecentLandmarks::Load() {
  tq7ApiImpl::CLandmarkListImpl list;
  int32 r = CLandmarkListFile::ReadLandmarkListFile(list, m_path.GetBuffer());
  // The old entries go whatever the read returned, and are replaced by the landmarks that were
  // read.
  m_entries.clear();
  for (uint32 i = 0; i < list.GetCount(); ++i) {
    std::unique_ptr<CJSRLandmark> copy(new CJSRLandmark());
    copy->CopyFrom(*list.At(i));
    m_entries.push_back(std::move(copy));
  }
  return r;
}

tq7Api::ILandmark* CRecentLandmarks::GetAt(int32 index) const {
  return index >= 0 && index < GetCount() ? m_entries[size_t(index)].get() : nullptr;
}

int32 CRecentLandmarks::Write() {
  // A list loaded longer than the capacity is cut here.
  if (m_entries.size() > size_t(kCapacity)) m_entries.resize(size_t(kCapacity));
  // the entries as the list file writer takes them (at most the capacity)
  tq7ApiImpl::CLandmarkListImpl list;
  for (const auto& entry : m_entries)
    if (!list.Append(*entry)) return -14;
  return CLandmarkListFile::WriteLandmarkListFile(m_path.GetBuffer(), list, true);
}

int32 CRecentLandmarks::Add(const tq7Api::ILandmark& landmark) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (!SameEntry(*m_entries[i], landmark)) continue;
    // Already the most recent: the order does not change, so the file is not written.
    if (i == 0) return 0;
    // The stored entry moves to the front with its own values.
    std::unique_ptr<CJSRLandmark> entry = std::move(m_entries[i]);
    // The moved-out slot is empty and must go before the entry is put back: adding C to A, B, C
    // gives C, A, B.
    m_entries.erase(m_entries.begin() + long(i));
    m_entries.insert(m_entries.begin(), std::move(entry));
    return Write();
  }
  std::unique_ptr<CJSRLandmark> copy(new CJSRLandmark());
  copy->CopyFrom(landmark);
  // On a full list this makes eleven entries for a moment; Write cuts the last one before saving.
  m_entries.insert(m_entries.begin(), std::move(copy));
  return Write();
}

int32 CRecentLandmarks::Remove(int32 index) {
  if (index < 0 || index >= GetCount()) return -15;
  m_entries.erase(m_entries.begin() + index);
  return Write();
}

int32 CRecentLandmarks::Clear() {
  m_entries.clear();
  return Write();
}
