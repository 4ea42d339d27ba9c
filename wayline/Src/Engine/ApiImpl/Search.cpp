#include "Engine/ApiImpl/Search.h"

#include <algorithm>
#include <cmath>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

CSearch* CSearch::Create(const ISearchAreaOwner* owner) { return owner ? new CSearch(owner) : nullptr; }

void CSearch::RemoveDataset(ISearchLocationDataset* dataset) {
  for (auto it = m_datasets.begin(); dataset && it != m_datasets.end(); ++it)
    if ((*it)->GetKind() == dataset->GetKind()) {
      m_datasets.erase(it);
      return;
    }
  TQ7_ASSERT_TEXT(false, "false");
}

void CSearch::Reset() {
  m_active.clear();
  m_finished.clear();
  m_merged.clear();
  m_mergedOnce = false;
  m_pLastFinished = nullptr;
  m_query.Assign(u"");
}

void CSearch::StartTextSearch(const tq7Api::IString& text) {
  TQ7_ASSERT_TEXT(m_active.empty() && m_finished.empty(), "!m_ActiveSearchables.size() && !m_FinishedSearchables.size()");
  Reset();
  m_query.Assign(text.GetBuffer(), text.GetLength());
  // A copy: a dataset may finish (and leave the active list) inside its start.
  const std::deque<ISearchLocationDataset*> datasets = m_datasets;
  for (ISearchLocationDataset* d : datasets) {
    m_active.push_back(d);
    if (m_position.x != -1 && m_position.x != 0x7FFFFFFF) d->SetPosition(m_position);
    if (m_radius) d->SetRadius(m_radius);
    if (m_maxResults) d->SetMaxResults(m_maxResults);
    d->AsyncSearchText(m_query, this, 0);
  }
}

void CSearch::StartSearchAround(double latitude, double longitude, const tq7Api::IString* text) {
  const vec2i point(int32(longitude * 100000), int32(latitude * 100000));
  TQ7_ASSERT_TEXT(m_active.empty() && m_finished.empty(), "!m_ActiveSearchables.size() && !m_FinishedSearchables.size()");
  tq7ApiImpl::TStringImpl query;
  if (text) query.Assign(text->GetBuffer(), text->GetLength());
  Reset();
  const std::deque<ISearchLocationDataset*> datasets = m_datasets;
  for (ISearchLocationDataset* d : datasets) {
    m_active.push_back(d);
    if (m_radius) d->SetRadius(m_radius);
    if (m_maxResults) d->SetMaxResults(m_maxResults);
    d->AsyncSearchAround(point, this, &query);
  }
}

void CSearch::Cancel(int32 reason) {
  const std::deque<ISearchLocationDataset*> active = m_active;
  for (ISearchLocationDataset* d : active) d->Cancel(reason);
}

void CSearch::OnSearchFinished(int32 kind) {
  TQ7_ASSERT_TEXT(!m_active.empty(), "m_ActiveSearchables.size() > 0");
  auto it = std::find_if(m_active.begin(), m_active.end(), [kind](ISearchLocationDataset* d) { return d->GetKind() == kind; });
  if (it == m_active.end()) {
    TQ7_ASSERT_TEXT(false, "false");
  } else {
    m_active.erase(it);
  }
  auto reg = std::find_if(m_datasets.begin(), m_datasets.end(), [kind](ISearchLocationDataset* d) { return d->GetKind() == kind; });
  if (reg == m_datasets.end()) {
    TQ7_ASSERT_TEXT(false, "pNotifier");
    return;
  }
  m_finished.push_back(*reg);
  m_pLastFinished = *reg;
}

bool CSearch::IsFinished() {
  std::deque<int32> done;
  for (ISearchLocationDataset* d : m_active)
    if (d->IsSearchFinished() && d->IsIdle()) done.push_back(d->GetKind());
  for (int32 kind : done) OnSearchFinished(kind);
  if (!m_active.empty()) return false;
  if (!m_mergedOnce && !m_finished.empty()) Merge();
  return true;
}

void CSearch::Merge() {
  m_mergedOnce = true;
  m_merged.clear();
  uint32 excluded = 0;
  for (ISearchLocationDataset* d : m_finished) {
    ISearchResultSet* set = d->GetResultSet();
    const int32 n = set ? set->Count() : 0;
    for (int32 i = 0; i < n; ++i) {
      CJSRLandmark at;
      set->CopyAt(i, &at, 0x01);
      const vec2i p = at.GetIntCoordinates();
      if (m_pOwner->IsInArea(p.x, p.y)) {
        m_merged.push_back(TEntry{d, i});
      } else {
        ++excluded;
      }
    }
  }
  if (excluded) TQ7_LOG(TQ7_LOG_WARNING, "Found %i locations which are not included in provided geographical area !", int(excluded));
}

void CSearch::GetStatus(int32& error, int32& hint) {
  error = 0;
  hint = 19;
  if (!m_pLastFinished) return;
  m_pLastFinished->GetAlgError(&error);
  m_pLastFinished->GetAlgHint(&hint);
}

void CSearch::EndSearch() {
  for (ISearchLocationDataset* d : m_finished) d->ReleaseSearchData();
}

const CJSRLandmark* CSearch::GetAt(int32 index) const {
  if (index < 0 || index >= Count()) return nullptr;
  const TEntry& e = m_merged[uint32(index)];
  ISearchResultSet* set = e.dataset->GetResultSet();
  return set ? set->GetAt(e.index) : nullptr;
}

bool CSearch::CopyAt(int32 index, CJSRLandmark* out) const {
  if (index < 0 || index >= Count() || !out) return false;
  const TEntry& e = m_merged[uint32(index)];
  ISearchResultSet* set = e.dataset->GetResultSet();
  if (!set) return false;
  set->CopyAt(e.index, out, 255);
  return true;
}
