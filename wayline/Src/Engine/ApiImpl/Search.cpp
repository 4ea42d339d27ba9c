/*
 * Runs one query over the registered searchables at once and merges their results into one ordered
 * list. A start clears the previous run, puts each searchable on the active list and launches it;
 * OnSearchFinished, called by the searchable or by Poll, moves it from active to finished. Once
 * the active list is empty, IsFinished or MergeIfComplete starts the merge. The merged list holds
 * only pairs of searchable and index, so the result sets must stay readable as long as it is used,
 * and ReleaseFinished belongs after the results were copied out.
 */
#include "Engine/ApiImpl/Search.h"

#include <algorithm>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace search_order {
namespace {
// Characters from U+2000 up, such as CJK ones, skip the lookup and compare by code value.
wchar Folded(wchar c) { return c < 0x2000 ? TQ7SearchFoldEntry(c) : c; }
}  // namespace

// A strict order: equal classes with equal folded names give false both ways, so the merge keeps
// the earlier searchable on a tie. "Bar" and "Barn" of one class agree over three characters, and
// the shorter length puts "Bar" first.
bool Before(uint8 classA, const tq7Api::IString& nameA, uint8 classB, const tq7Api::IString& nameB) {
  if (classA != classB) return classA < classB;
  const int32 la = nameA.GetLength(), lb = nameB.GetLength();
  const wchar* a = nameA.GetBuffer();
  const wchar* b = nameB.GetBuffer();
  const int32 n = la < lb ? la : lb;
  for (int32 i = 0; i < n; ++i) {
    const wchar fa = Folded(a[i]), fb = Folded(b[i]);
    if (fa != fb) return fa < fb;
  }
  return la < lb;
}
}  // namespace search_order

namespace {
// Searchables are matched by kind, not by pointer, which is why a search may hold just one of each
// kind.
auto OfKind(int32 kind) {
  return [kind](ISearchLocationDataset* d) { return d->GetKind() == kind; };
}
}  // namespace

CSearch* CSearch::Create(const ISearchAreaOwner* owner) {
  if (!owner) return nullptr;
  return new CSearch(owner);
}

// Only the registration goes, nothing is deleted. Null or an unregistered kind changes nothing and
// ends in the assertion.
void CSearch::RemoveSearchable(ISearchLocationDataset* searchable) {
  if (searchable) {
    auto it = std::find_if(m_searchables.begin(), m_searchables.end(), OfKind(searchable->GetKind()));
    if (it != m_searchables.end()) {
      m_searchables.erase(it);
      return;
    }
  }
  TQ7_ASSERT_TEXT(false, "false");
}

// Registrations, position, radius and result limit are kept, so the settings carry over to the
// next run.
void CSearch::Reset() {
  m_active.clear();
  m_finished.clear();
  m_merged.clear();
  m_mergedOnce = false;
  m_pLastFinished = nullptr;
  m_query.Assign(u"");
}

// how: 0 text search with the settings, 1 around the point, 2 plain text.
void CSearch::StartAll(const vec2i& point, tq7ApiImpl::TStringImpl& text, int32 how) {
  // A copy: a searchable may finish (and leave the active list) inside its start.
  const std::deque<ISearchLocationDataset*> searchables = m_searchables;
  for (ISearchLocationDataset* d : searchables) {
    // Listed before its start: OnSearchFinished looks the kind up in the active list and would not
    // find a searchable that finishes inside its start.
    m_active.push_back(d);
    if (how != 2) {
      // An x of -1 (the initial value) or 0x7FFFFFFF means that no position is set; likewise a
      // radius or limit of 0 is not sent.
      if (how == 0 && m_position.x != -1 && m_position.x != 0x7FFFFFFF) d->SetPosition(m_position);
      if (m_radius) d->SetRadius(m_radius);
      if (m_maxResults) d->SetMaxResults(m_maxResults);
    }
    if (how == 1) {
      d->AsyncSearchAround(point, this, &text);
    } else {
      d->AsyncSearchText(text, this, 0);
    }
  }
}

void CSearch::StartTextSearch(const tq7Api::IString& text) {
  TQ7_ASSERT_TEXT(m_active.empty() && m_finished.empty(), "!m_ActiveSearchables.size() && !m_FinishedSearchables.size()");
  Reset();
  // Has to follow Reset, which empties m_query.
  m_query.Assign(text.GetBuffer(), text.GetLength());
  StartAll(vec2i(0, 0), m_query, 0);
}

void CSearch::StartSearchAround(double latitude, double longitude, tq7Api::IString* text) {
  // (Conversion to int truncates toward zero.)
  const vec2i point(int32(longitude * 100000), int32(latitude * 100000));
  TQ7_ASSERT_TEXT(m_active.empty() && m_finished.empty(), "!m_ActiveSearchables.size() && !m_FinishedSearchables.size()");
  tq7ApiImpl::TStringImpl query;
  if (text) query.Assign(text->GetBuffer(), text->GetLength());
  Reset();
  StartAll(point, query, 1);
}

void CSearch::StartPlainTextSearch(double, double, tq7Api::IString* text) {
  TQ7_ASSERT_TEXT(m_active.empty() && m_finished.empty(), "!m_ActiveSearchables.size() && !m_FinishedSearchables.size()");
  tq7ApiImpl::TStringImpl query;
  if (text) query.Assign(text->GetBuffer(), text->GetLength());
  Reset();
  StartAll(vec2i(0, 0), query, 2);
}

void CSearch::Cancel(int32 reason) {
  // A copy: a searchable may report its end from inside its Cancel.
  const std::deque<ISearchLocationDataset*> active = m_active;
  // A cancelled searchable stays active until it reports its end or Poll finds it finished and
  // idle.
  for (ISearchLocationDataset* d : active) d->Cancel(reason);
}

void CSearch::OnSearchFinished(int32 kind) {
  TQ7_ASSERT_TEXT(!m_active.empty(), "m_ActiveSearchables.size() > 0");
  auto it = std::find_if(m_active.begin(), m_active.end(), OfKind(kind));
  if (it == m_active.end()) {
    TQ7_ASSERT_TEXT(false, "false");
  } else {
    m_active.erase(it);
  }
  auto reg = std::find_if(m_searchables.begin(), m_searchables.end(), OfKind(kind));
  if (reg == m_searchables.end()) {
    TQ7_ASSERT_TEXT(false, "pNotifier");
    return;
  }
  m_finished.push_back(*reg);
  // The last one to report, not the last one started, is asked for the status.
  m_pLastFinished = *reg;
}

bool CSearch::Poll() {
  // The kinds are gathered first because OnSearchFinished erases from m_active, which would
  // invalidate the loop over it.
  std::deque<int32> done;
  for (ISearchLocationDataset* d : m_active)
    if (d->IsSearchFinished() && d->IsIdle()) done.push_back(d->GetKind());
  for (int32 kind : done) OnSearchFinished(kind);
  return m_active.empty();
}

bool CSearch::MergeIfComplete() {
  // Unlike IsFinished this does not poll, and each call that gets past this check merges anew.
  if (!m_active.empty() || m_finished.empty()) return false;
  return MergeResults();
}

bool CSearch::IsFinished() {
  if (!Poll()) return false;
  // The flag keeps repeated calls from merging again until Reset clears it. With no searchable
  // registered the search counts as finished at once and nothing is merged.
  if (!m_mergedOnce && !m_finished.empty()) {
    m_mergedOnce = true;
    MergeResults();
  }
  return true;
}

bool CSearch::IsInArea(ISearchResultSet* set, int32 index, CJSRLandmark& scratch) const {
  scratch.Clear();
  set->CopyAt(index, &scratch, 0x01);
  const vec2i p = scratch.GetIntCoordinates();
  return m_pOwner->IsInArea(p.x, p.y);
}

bool CSearch::MergeResults() {
  TQ7_ASSERT_TEXT(!m_finished.empty(), "m_FinishedSearchables.size() > 0");
  // The merge consumes a working copy: the finished list stays whole for
  // ReleaseFinished and the status of the last finished searchable.
  std::deque<ISearchLocationDataset*> work = m_finished;
  int32 total = 0;
  // Searchables without results are dropped, so every cursor starts on an existing result. The
  // index advances only when nothing was erased, since an erase moves the next entry into its
  // place.
  for (uint32 i = 0; i < work.size();) {
    ISearchResultSet* set = work[i]->GetResultSet();
    const int32 n = set ? set->Count() : 0;
    if (n <= 0) {
      work.erase(work.begin() + int32(i));
      continue;
    }
    total += n;
    ++i;
  }
  m_merged.clear();
  // False means that no set held a result; if all results lie outside the area, the merge still
  // returns true with an empty list.
  if (total == 0) return false;
  std::deque<int32> cursor(work.size(), 0);
  uint32 excluded = 0;
  CJSRLandmark scratch;

  // World cities first, only beside map locations.
  auto mapIt = std::find_if(work.begin(), work.end(), OfKind(ISearchLocationDataset::kKindMapLocations));
  auto cityIt = std::find_if(work.begin(), work.end(), OfKind(ISearchLocationDataset::kKindWorldCities));
  if (mapIt != work.end() && cityIt != work.end()) {
    ISearchResultSet* maps = (*mapIt)->GetResultSet();
    // Class 0 results at the head of the map locations use up the places of the cities: with one
    // of them a single city is put first, with two or more none.
    int32 leading = 0;
    for (int32 i = 0; i < maps->Count(); ++i) {
      scratch.Clear();
      maps->CopyAt(i, &scratch, 0x20);
      if (scratch.resultClass != 0) break;
      ++leading;
    }
    ISearchLocationDataset* cities = *cityIt;
    ISearchResultSet* citySet = cities->GetResultSet();
    for (int32 i = 0; leading < 2 && i < citySet->Count() && leading + int32(m_merged.size()) < 2; ++i) {
      if (IsInArea(citySet, i, scratch)) {
        m_merged.push_back(TEntry{cities, i});
      } else {
        ++excluded;
      }
    }
    const uint32 at = uint32(cityIt - work.begin());
    // The cities leave the merge together with their cursor, because both lists are indexed alike.
    work.erase(work.begin() + int32(at));
    cursor.erase(cursor.begin() + int32(at));
  }

  // k-way merge by class and folded name. Each list's head (its name and
  // class) is copied once, when the list's cursor reaches it.
  std::deque<CJSRLandmark> heads(work.size());
  auto readHead = [&](uint32 k) {
    heads[k].Clear();
    work[k]->GetResultSet()->CopyAt(cursor[k], &heads[k], 0x30);
  };
  for (uint32 k = 0; k < work.size(); ++k) readHead(k);
  // The total also counts excluded results and cities, so with those it is the emptying of work
  // that ends the loop.
  while (int32(m_merged.size()) < total && !work.empty()) {
    uint32 bestAt = 0;
    for (uint32 k = 1; k < work.size(); ++k) {
      const CJSRLandmark& candidate = heads[k];
      const CJSRLandmark& best = heads[bestAt];
      if (search_order::Before(candidate.resultClass, candidate.GetName(), best.resultClass, best.GetName()))
        bestAt = k;
    }
    ISearchResultSet* set = work[bestAt]->GetResultSet();
    if (IsInArea(set, cursor[bestAt], scratch)) {
      m_merged.push_back(TEntry{work[bestAt], cursor[bestAt]});
    } else {
      ++excluded;
    }
    // The cursor moves on for an excluded result too. A used-up list is erased from work, cursor
    // and heads together, so that one index names the same searchable in all three.
    if (++cursor[bestAt] >= set->Count()) {
      work.erase(work.begin() + int32(bestAt));
      cursor.erase(cursor.begin() + int32(bestAt));
      heads.erase(heads.begin() + int32(bestAt));
    } else {
      readHead(bestAt);
    }
  }
  if (excluded)
    TQ7_LOG(TQ7_LOG_WARNING, "Found %i locations which are not included in provided geographical area !", int(excluded));
  return true;
}

void CSearch::ReleaseFinished() {
  for (ISearchLocationDataset* d : m_finished) d->ReleaseSearchData();
}

void CSearch::GetStatus(int32& error, int32& hint) const {
  error = 0;
  hint = 19;
  if (!m_pLastFinished) return;
  m_pLastFinished->GetAlgError(&error);
  m_pLastFinished->GetAlgHint(&hint);
}

const tq7Api::ILandmark* CSearch::GetAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  const TEntry& e = m_merged[uint32(index)];
  // Looked up in the searchable's own set at each read; nothing is cached here.
  ISearchResultSet* set = e.searchable->GetResultSet();
  return set ? set->GetAt(e.index) : nullptr;
}

int CSearch::CopyAt(tq7Api::ILandmark& out, int index) {
  // The cast picks the const GetAt; the other overload is the stub of the read-only list and gives
  // null.
  const tq7Api::ILandmark* at = static_cast<const CSearch*>(this)->GetAt(index);
  if (!at) return -11;
  out.CopyFrom(*at);
  return 0;
}

bool CSearch::CopyAt(int32 index, CJSRLandmark* out) const {
  if (index < 0 || index >= Count() || !out) return false;
  const TEntry& e = m_merged[uint32(index)];
  ISearchResultSet* set = e.searchable->GetResultSet();
  if (!set) return false;
  set->CopyAt(e.index, out, 255);
  return true;
}
