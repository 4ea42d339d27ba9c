/*
 * Presents a landmark list sorted and filtered through index tables, leaving the landmarks where
 * they are. m_entries holds one packed entry per source item in sort order, m_visible the
 * positions in m_entries that pass the filter, and m_marked positions within m_visible. Whatever
 * reorders m_entries or changes its flags must therefore rebuild or remap the other two. The view
 * remembers the last keys and filter, so a repeated request costs next to nothing and a reversed
 * or narrowed one little.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkList.h"

#include <CommonUiApi.h>

#include <algorithm>

namespace tq7Api {

const IString* TCommonUiFilterableLandmark::GetText(int index) const {
  if (!landmark) return nullptr;
  if (index == 1) return &landmark->GetDescription();
  if (index != 0) return nullptr;
  if (landmark->GetName().GetLength() > 0) return &landmark->GetName();
  if (landmark->GetDescription().GetLength() > 0) return nullptr;
  // The address is built in the shared m_text, so the returned pointer holds only until the next
  // such call. Setting it first drops the text of the previous landmark when no util instance
  // exists.
  m_text.Set(u"");
  if (ITQ7CommonUiUtil* util = ITQ7CommonUiUtil::Instance()) util->FormatLandmarkAddress(m_text, *landmark);
  return &m_text;
}

bool TLandmarkSortMethod::CompareByName(const ICoordinates&, const ILandmark& a, const ILandmark& b) {
  return a.GetName().CompareNoCase(b.GetName()) < 0;
}

bool TLandmarkSortMethod::CompareByDescription(const ICoordinates&, const ILandmark& a, const ILandmark& b) {
  return a.GetDescription().CompareNoCase(b.GetDescription()) < 0;
}

bool TLandmarkSortMethod::CompareByDistance(const ICoordinates& reference, const ILandmark& a, const ILandmark& b) {
  const ICoordinates& ca = a.GetQualifiedCoordinates().GetCoordinates();
  const ICoordinates& cb = b.GetQualifiedCoordinates().GetCoordinates();
  if (!reference.IsValid() || !ca.IsValid() || !cb.IsValid()) return false;
  return reference.DistanceTo(ca) < reference.DistanceTo(cb);
}

// Both branches must yield the same unit, as values from either are compared: milliseconds times
// 1000 gives microseconds, so 1,500 ms becomes 1,500,000.
int64 TLandmarkSortMethod::TimeValue(const ILandmark& landmark) {
  const ITime& t = landmark.GetTimeStamp();
  if (!t.IsValid()) return 0;
  if (const CJSRLandmark* l = dynamic_cast<const CJSRLandmark*>(&landmark)) return l->GetTimeValue();
  return t.GetMillisecondsSince1970() * 1000;
}

bool TLandmarkSortMethod::CompareByTime(const ICoordinates&, const ILandmark& a, const ILandmark& b) {
  // An invalid stamp orders neither way, leaving the pair to the next key instead of sorting as
  // time 0.
  if (!a.GetTimeStamp().IsValid() || !b.GetTimeStamp().IsValid()) return false;
  return TimeValue(a) < TimeValue(b);
}

TLandmarkSortMethod::Predicate TLandmarkSortMethod::ForKey(int32 key) {
  static const Predicate table[4] = {&CompareByName, &CompareByDescription, &CompareByDistance, &CompareByTime};
  // Keys count from 1 and the table from 0. The result is never null, so Before can call it
  // untested.
  return key >= 1 && key <= 4 ? table[key - 1] : &NoOrder;
}

using TView = TEnhancedList<ILandmark, TCommonUiLandmarkFilter, TLandmarkSortMethod>;

// Starts in source order with everything visible. Remembered keys and filter are not applied here,
// so a used view needs Reset first; otherwise Sort could take the same keys for a repetition and
// leave the new entries unsorted.
int32 TView::SetSource(IList<ILandmark>* list) {
  if (m_source) return -10;
  if (!list || list->Count() < 0 || list->Count() > kMaxItems) return -15;
  m_source = list;
  const uint32 n = uint32(list->Count());
  m_entries.assign(n, 0);
  m_visible.assign(n, 0);
  m_marked.assign(n, 0);
  for (uint32 i = 0; i < n; ++i) {
    m_entries[i] = uint16(i | kVisible);
    m_visible[i] = uint16(i);
  }
  m_visibleCount = int32(n);
  return 0;
}

void TView::Reset() {
  if (m_source) m_source->Release();
  m_source = nullptr;
  tq7ApiImpl::TStringImpl empty(u"");
  m_filter.SetText(empty);
  m_sort = TLandmarkSortKeys();
  m_ascending = true;
  m_entries.clear();
  m_visible.clear();
  m_marked.clear();
  m_visibleCount = m_markedCount = 0;
}

bool TView::Before(uint16 x, uint16 y) const {
  const ILandmark* a = m_source->GetAt(int(x & kIndex));
  const ILandmark* b = m_source->GetAt(int(y & kIndex));
  if (!a || !b) return false;
  // Swapping the operands reverses all three keys at once; a later key is asked only when the
  // earlier ones order the pair neither way.
  if (!m_ascending) std::swap(a, b);
  const ICoordinates& r = m_sort.reference;
  for (int k = 0; k < 2; ++k) {
    if (m_sort.keys[k](r, *a, *b)) return true;
    if (m_sort.keys[k](r, *b, *a)) return false;
  }
  return m_sort.keys[2](r, *a, *b);
}

// Hoare's partition; the smaller part is
// sorted by recursion and the larger by the loop, so the depth stays
// logarithmic even over an already sorted list.
void TView::QuickSort(uint32 first, uint32 last) {
  while (last - first >= 2) {
    // The middle entry is the pivot (moved to the front first): an already
    // sorted range splits in halves.
    std::swap(m_entries[first], m_entries[first + (last - first) / 2]);
    // With the pivot in front, the first upward scan stops at once and j ends below last - 1. Both
    // parts are thus non-empty and the loop must end.
    const uint16 pivot = m_entries[first];
    int64 i = int64(first) - 1, j = int64(last);
    for (;;) {
      do ++i;
      while (Before(m_entries[size_t(i)], pivot));
      do --j;
      while (Before(pivot, m_entries[size_t(j)]));
      if (i >= j) break;
      std::swap(m_entries[size_t(i)], m_entries[size_t(j)]);
    }
    const uint32 split = uint32(j) + 1;
    if (split - first < last - split) {
      QuickSort(first, split);
      first = split;
    } else {
      QuickSort(split, last);
      last = split;
    }
  }
}

void TView::RebuildVisible() {
  m_visibleCount = m_markedCount = 0;
  for (uint32 i = 0; i < m_entries.size(); ++i) {
    if (!(m_entries[i] & kVisible)) continue;
    if (m_entries[i] & kMarked) m_marked[uint32(m_markedCount++)] = uint16(m_visibleCount);
    m_visible[uint32(m_visibleCount++)] = uint16(i);
  }
}

int32 TView::Sort(const TLandmarkSortKeys& keys, bool ascending) {
  const bool sameKeys = std::equal(keys.keys, keys.keys + 3, m_sort.keys);
  const bool sameReference = (!keys.reference.IsValid() && !m_sort.reference.IsValid()) ||
                             keys.reference.IsEqual(m_sort.reference);
  if (sameKeys && sameReference) {
    if (ascending == m_ascending) return 0;
    m_ascending = ascending;
    // Reversing replaces a new sort. With 5 entries and visible positions 0 and 3, the remapping
    // gives 4 and 1, and the reversal restores rising order as 1 and 4.
    std::reverse(m_entries.begin(), m_entries.end());
    const int32 last = int32(m_entries.size()) - 1;
    for (int32 v = 0; v < m_visibleCount; ++v) m_visible[uint32(v)] = uint16(last - m_visible[uint32(v)]);
    std::reverse(m_visible.begin(), m_visible.begin() + m_visibleCount);
    for (int32 m = 0; m < m_markedCount; ++m) m_marked[uint32(m)] = uint16(m_visibleCount - 1 - m_marked[uint32(m)]);
    std::reverse(m_marked.begin(), m_marked.begin() + m_markedCount);
    return 1;
  }
  std::copy(keys.keys, keys.keys + 3, m_sort.keys);
  m_sort.reference.Assign(keys.reference);
  m_ascending = ascending;
  if (m_source) QuickSort(0, uint32(m_entries.size()));
  RebuildVisible();
  return 1;
}

// A marked entry stays visible whatever the filter says. The item's landmark pointer is set just
// for the match, so none is kept into the source.
bool TView::Passes(uint16 entry) {
  if (entry & kMarked) return true;
  m_item.landmark = m_source->GetAt(int(entry & kIndex));
  const bool ok = m_item.landmark && m_filter.Matches(m_item);
  m_item.landmark = nullptr;
  return ok;
}

int32 TView::ApplyFilter(const TCommonUiLandmarkFilter& criteria) {
  if (!criteria.filter) return -15;
  const ITextFilter& next = *criteria.filter;
  if (next.IsSameAs(m_filter)) return 0;
  tq7ApiImpl::TTextFilterImpl empty;
  tq7ApiImpl::TStringImpl nothing(u"");
  empty.SetText(nothing);
  // Whatever failed the old filter also fails a refinement of it, so hidden entries need no test.
  // Survivors are packed in place, which works because kept never passes v; RebuildVisible then
  // renews the marked positions.
  if (m_source && next.IsRefinementOf(m_filter) && !m_filter.IsSameAs(empty)) {
    m_filter.Assign(next);
    const int32 before = m_visibleCount;
    int32 kept = 0;
    for (int32 v = 0; v < m_visibleCount; ++v) {
      const uint16 position = m_visible[uint32(v)];
      if (Passes(m_entries[position])) {
        m_visible[uint32(kept++)] = position;
      } else {
        m_entries[position] = uint16(m_entries[position] & ~kVisible);
      }
    }
    m_visibleCount = kept;
    RebuildVisible();
    return m_visibleCount != before ? 1 : 0;
  }
  m_filter.Assign(next);
  if (m_source)
    for (uint16& e : m_entries) e = Passes(e) ? uint16(e | kVisible) : uint16(e & ~kVisible);
  RebuildVisible();
  return 1;
}

}  // namespace tq7Api
