// Read-only, sortable and filterable views over a result list of the engine:
// the guided address search shows each level's engine list through one.
// Entries are never copied: the view keeps 16-bit order entries (bits 0-13
// the source index, bit 14 marked, bit 15 visible) and the visible
// positions, and narrows them in place while the typed text grows.
#pragma once
#include <ApiList.h>
#include <ApiServices.h>
#include <LandmarkApi.h>
#include <MapDetailsApi.h>
#include <ServicesManager.h>

#include <algorithm>
#include <vector>

#include "Engine/ApiImpl/TextFilter.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {

// Presents one text to a text filter.
class StringFilterableItemAdapter : public ITextFilterSource {
 public:
  ~StringFilterableItemAdapter() override {}
  const IString* GetText(int) const override { return m_text; }
  int GetTextCount() const override { return 1; }
  void Set(const IString* text) { m_text = text; }

 private:
  const IString* m_text = nullptr;
};

// The filters' base: a text filter (made by the services manager when one
// is given) and the text an entry is matched by.
template <class I>
class TAddressFilter {
 public:
  explicit TAddressFilter(IServicesManager* manager = nullptr) : m_manager(manager) { Make(); }
  // A copy makes a text filter of its own and takes over the text, so the two objects release
  // their filters independently.
  TAddressFilter(const TAddressFilter& other) : m_manager(other.m_manager) {
    Make();
    SetFilterText(other.FilterText());
  }
  TAddressFilter& operator=(const TAddressFilter& other) {
    if (this != &other) SetFilterText(other.FilterText());
    return *this;
  }
  virtual ~TAddressFilter() {
    if (!m_textFilter) return;
    // The filter goes back the way it came: m_manager is non-null here exactly when Produce made
    // the filter.
    if (m_manager)
      m_manager->Release(m_textFilter);
    else
      m_textFilter->Release();
  }
  // The text an entry is matched by.
  virtual const IString& GetText(const I& item) = 0;

  void SetFilterText(const IString& text) {
    if (m_textFilter) m_textFilter->SetText(text);
  }
  const IString& FilterText() const { return m_textFilter ? m_textFilter->GetText() : m_match; }
  const ITextFilter* TextFilter() const { return m_textFilter; }
  bool Passes(const I& item) {
    if (!m_textFilter) return true;
    // GetText may return m_match, which the next entry can overwrite, so the adapter holds the
    // pointer just for this match.
    m_adapter.Set(&GetText(item));
    const bool pass = m_textFilter->Matches(m_adapter);
    m_adapter.Set(nullptr);
    return pass;
  }

 protected:
  tq7ApiImpl::TStringImpl m_match;

 private:
  void Make() {
    m_textFilter = nullptr;
    if (m_manager) {
      if (m_manager->Produce(m_textFilter) != 0) m_textFilter = nullptr;
    }
    if (!m_textFilter) {
      // Forgetting the manager after a failed Produce makes the destructor release the built-in
      // filter directly, not through a manager that did not make it.
      m_manager = nullptr;
      m_textFilter = new tq7ApiImpl::TTextFilterImpl();
    }
  }
  IServicesManager* m_manager;
  ITextFilter* m_textFilter = nullptr;
  StringFilterableItemAdapter m_adapter;
};

// No comparison: the engine's order stays.
class TLandmarkNoSortMethod {
 public:
  virtual ~TLandmarkNoSortMethod() {}
  int Compare(const ILandmark&, const ILandmark&) { return 0; }
};

}  // namespace tq7Api

namespace tq7CommonUi {

// Filters of a level by an address field: 6 and 16 that field; 9 the name
// and the non-empty fields 8 to 11; 11 field 12; any other the name.
class CLandmarkFilter : public tq7Api::TAddressFilter<tq7Api::ILandmark> {
 public:
  explicit CLandmarkFilter(tq7Api::IServicesManager* manager = nullptr, int32 field = 5)
      : TAddressFilter(manager), m_field(field) {}
  CLandmarkFilter(const CLandmarkFilter& other) = default;
  CLandmarkFilter& operator=(const CLandmarkFilter& other) {
    // The base assignment copies just the text into this object's existing text filter, so the
    // field has to be copied separately; otherwise the new text would be matched against the old
    // field.
    TAddressFilter::operator=(other);
    m_field = other.m_field;
    return *this;
  }
  const tq7Api::IString& GetText(const tq7Api::ILandmark& item) override;
  int32 Field() const { return m_field; }

 private:
  int32 m_field;
};

// Country names of the built-in country table (map details) by the entry's
// ISO code (field 14); the entry's own name when the table has none.
class CountryNames {
 public:
  explicit CountryNames(tq7Api::IMapDetails* details = nullptr) : m_details(details) {}
  const tq7Api::IString& NameOf(const tq7Api::ILandmark& item, tq7ApiImpl::TStringImpl& scratch) const;
  tq7Api::IMapDetails* Details() const { return m_details; }

 private:
  tq7Api::IMapDetails* m_details;
};

class CCountryFilter : public tq7Api::TAddressFilter<tq7Api::ILandmark> {
 public:
  explicit CCountryFilter(tq7Api::IServicesManager* manager = nullptr, tq7Api::IMapDetails* details = nullptr)
      : TAddressFilter(manager), m_names(details) {}
  CCountryFilter(const CCountryFilter& other) = default;
  CCountryFilter& operator=(const CCountryFilter& other) {
    TAddressFilter::operator=(other);
    m_names = other.m_names;
    return *this;
  }
  // m_match serves as the scratch buffer, so a table name returned here stays valid until the next
  // call on this filter.
  const tq7Api::IString& GetText(const tq7Api::ILandmark& item) override { return m_names.NameOf(item, m_match); }

 private:
  CountryNames m_names;
};

// Ascending by the country-table names, ignoring case and accents.
class CountrySortMethod {
 public:
  explicit CountrySortMethod(tq7Api::IMapDetails* details = nullptr) : m_names(details) {}
  virtual ~CountrySortMethod() {}
  int Compare(const tq7Api::ILandmark& a, const tq7Api::ILandmark& b);

 private:
  CountryNames m_names;
  // Compare needs both names alive at once; with one shared buffer the second lookup would
  // overwrite the first name.
  tq7ApiImpl::TStringImpl m_first, m_second;
};

// Reports each pair of entries as equal, so it gives a sort no order of its own.
class StateSortMethod {
 public:
  virtual ~StateSortMethod() {}
  int Compare(const tq7Api::ILandmark&, const tq7Api::ILandmark&) { return 0; }
};

}  // namespace tq7CommonUi

namespace tq7Api {

// A shown position is looked up in m_visible, which gives a position in m_order, whose low 14 bits
// give the source index. With m_visible {0, 2} and m_order {0x8003, 0x0001, 0x8000}, position 1
// leads to entry 0x8000 and so to source item 0. Sorting rearranges m_order and filtering changes
// its visible bits; both must then bring m_visible and m_marked back in step. The list owns the
// source from a successful SetSource until Detach or Reset.
template <class I, class Filter, class SortMethod>
class TEnhancedList : public IList<I>, public tq7Alloc {
 public:
  // Index and flags share one uint16: 0xC005 is source item 5, marked and visible. The limit of
  // 16384 entries makes 16383, or 0x3FFF, the largest index.
  enum : uint32 { kMaxEntries = 16384, kIndexMask = 0x3FFF, kMarked = 0x4000, kVisible = 0x8000 };

  // The marked entries, through the same read-only operations.
  class TMarkedList : public IList<I> {
   public:
    explicit TMarkedList(TEnhancedList* owner) : m_owner(owner) {}
    int Assign(const IList<I>&) override { return -4; }
    int Count() const override { return int(m_owner->m_marked.size()); }
    // m_marked holds shown positions of the owner, which does the remaining lookups, so marked
    // items appear in the order of the owner's view.
    const I* GetAt(int i) const override { return InRange(i) ? m_owner->GetAt(int(m_owner->m_marked[size_t(i)])) : nullptr; }
    I* GetAt(int i) override { return InRange(i) ? m_owner->GetAt(int(m_owner->m_marked[size_t(i)])) : nullptr; }
    int CopyAt(I& out, int i) override { return InRange(i) ? m_owner->CopyAt(out, int(m_owner->m_marked[size_t(i)])) : -11; }
    void Clear() override {}
    int Remove(int) override { return -4; }
    int Add(const I&) override { return -4; }
    I* AddNew() override { return nullptr; }
    int Insert(const I&, int) override { return -4; }
    // This view is a member of its owner and is destroyed with it, so there is nothing to free.
    void Release() override {}

   private:
    bool InRange(int i) const { return i >= 0 && size_t(i) < m_owner->m_marked.size(); }
    TEnhancedList* m_owner;
  };

  explicit TEnhancedList(const Filter& filter = Filter()) : m_filter(filter), m_empty(filter), m_markedView(this) {}
  ~TEnhancedList() override { Reset(); }
  TEnhancedList(const TEnhancedList&) = delete;
  TEnhancedList& operator=(const TEnhancedList&) = delete;

  // -10 while a source is attached, -15 for null or a source longer than
  // the 14-bit indexes reach; else 0.
  int32 SetSource(IList<I>* source) {
    if (m_source) return -10;
    // On a refusal the source stays with the caller. The unsigned cast also rejects a negative
    // count.
    if (!source || uint32(source->Count()) > kMaxEntries) return -15;
    m_source = source;
    const uint32 n = uint32(source->Count());
    m_order.resize(n);
    m_visible.resize(n);
    // The view starts in source order with every entry shown, without running m_filter. The count
    // is taken once, so entries added to the source later are not seen.
    for (uint32 i = 0; i < n; ++i) {
      m_order[i] = uint16(i | kVisible);
      m_visible[i] = uint16(i);
    }
    m_marked.clear();
    m_cursor = -1;
    return 0;
  }
  IList<I>* GetSource() const { return m_source; }
  // Gives the source back without releasing it.
  IList<I>* Detach() {
    IList<I>* s = m_source;
    // Clearing m_source keeps a later Reset or the destructor from releasing a list that the
    // caller now holds.
    m_source = nullptr;
    ResetView();
    return s;
  }

  void Sort(SortMethod& method, bool ascending) {
    if (!m_source) return;
    // The cursor is a shown position, which sorting makes meaningless, so the source index behind
    // it is kept for Rebuild to find again.
    const int32 remembered = m_cursor >= 0 ? int32(m_order[m_visible[size_t(m_cursor)]] & kIndexMask) : -1;
    m_cursor = -1;
    m_ascending = ascending;
    IList<I>* s = m_source;
    // Hidden entries are sorted too and carry their flag bits along, so a later, wider filter
    // shows them in sorted position.
    std::sort(m_order.begin(), m_order.end(), [&method, s, ascending](uint16 a, uint16 b) {
      const I* x = s->GetAt(int(a & kIndexMask));
      const I* y = s->GetAt(int(b & kIndexMask));
      if (!x || !y) return false;
      // Descending swaps the arguments instead of negating the result, because std::sort needs
      // equal entries to yield false both ways.
      return ascending ? method.Compare(*x, *y) < 0 : method.Compare(*y, *x) < 0;
    });
    Rebuild(remembered);
  }

  // Whether the shown entries changed.
  bool SetFilter(const Filter& filter) {
    const ITextFilter* now = m_filter.TextFilter();
    const ITextFilter* next = filter.TextFilter();
    if (now && next && next->IsSameAs(*now)) return false;
    // This must be worked out before m_filter is assigned, since the assignment rewrites the text
    // that "now" refers to. The narrowing path relies on a refinement matching nothing that the
    // old text ruled out, so it skips hidden entries.
    const bool narrows = now && next && now->GetText().GetLength() > 0 && next->IsRefinementOf(*now);
    m_filter = filter;
    if (!m_source) return false;
    // Filtering leaves m_order in place, so an order position is enough to identify the cursor's
    // entry.
    const int32 remembered = m_cursor >= 0 ? int32(m_visible[size_t(m_cursor)]) : -1;
    if (narrows) {
      const size_t before = m_visible.size();
      size_t kept = 0;
      m_cursor = -1;
      for (size_t v = 0; v < m_visible.size(); ++v) {
        uint16& entry = m_order[m_visible[v]];
        const I* item = m_source->GetAt(int(entry & kIndexMask));
        // A marked entry stays shown whatever the filter text is.
        if ((entry & kMarked) || (item && m_filter.Passes(*item))) {
          if (int32(m_visible[v]) == remembered) m_cursor = int32(kept);
          // Compacts in place: kept never runs ahead of v, so no unread position is overwritten.
          // If 0 to 3 are shown and entries 1 and 3 pass, the front becomes {1, 3} and the resize
          // drops the rest.
          m_visible[kept++] = m_visible[v];
        } else {
          entry = uint16(entry & ~kVisible);
        }
      }
      m_visible.resize(kept);
      RebuildMarked();
      return kept != before;
    }
    // A filter that may widen the view tests hidden entries again as well. This path returns true
    // without comparing the new view with the old one.
    m_visible.clear();
    m_cursor = -1;
    for (size_t o = 0; o < m_order.size(); ++o) {
      uint16& entry = m_order[o];
      const I* item = m_source->GetAt(int(entry & kIndexMask));
      if ((entry & kMarked) || (item && m_filter.Passes(*item))) {
        entry = uint16(entry | kVisible);
        if (int32(o) == remembered) m_cursor = int32(m_visible.size());
        m_visible.push_back(uint16(o));
      } else {
        entry = uint16(entry & ~kVisible);
      }
    }
    RebuildMarked();
    return true;
  }
  const Filter& GetFilter() const { return m_filter; }

  void Reset() {
    if (m_source) m_source->Release();
    m_source = nullptr;
    ResetView();
  }
  IList<I>& Marked() { return m_markedView; }

  // The read-only list.
  int Assign(const IList<I>&) override { return -4; }
  int Count() const override { return int(m_visible.size()); }
  const I* GetAt(int i) const override { return m_source && InRange(i) ? m_source->GetAt(SourceIndex(i)) : nullptr; }
  I* GetAt(int i) override { return m_source && InRange(i) ? m_source->GetAt(SourceIndex(i)) : nullptr; }
  int CopyAt(I& out, int i) override { return m_source && InRange(i) ? m_source->CopyAt(out, SourceIndex(i)) : -11; }
  void Clear() override {}
  int Remove(int) override { return -4; }
  int Add(const I&) override { return -4; }
  I* AddNew() override { return nullptr; }
  int Insert(const I&, int) override { return -4; }
  // Deletion runs Reset, which releases an attached source, so the list itself must have been
  // created with new.
  void Release() override { delete this; }

 private:
  bool InRange(int i) const { return i >= 0 && size_t(i) < m_visible.size(); }
  int SourceIndex(int i) const { return int(m_order[m_visible[size_t(i)]] & kIndexMask); }
  void ResetView() {
    // Goes back to the filter given at construction, so the next source does not inherit the
    // previous search text.
    m_filter = m_empty;
    m_ascending = true;
    m_order.clear();
    m_visible.clear();
    m_marked.clear();
    m_cursor = -1;
  }
  void Rebuild(int32 rememberedSource) {
    m_visible.clear();
    for (size_t o = 0; o < m_order.size(); ++o) {
      if (!(m_order[o] & kVisible)) continue;
      // A remembered index of -1 matches no entry, which leaves the cursor at -1.
      if (int32(m_order[o] & kIndexMask) == rememberedSource) m_cursor = int32(m_visible.size());
      m_visible.push_back(uint16(o));
    }
    RebuildMarked();
  }
  void RebuildMarked() {
    // The stored values are positions in m_visible, so this has to run after each change to that
    // table.
    m_marked.clear();
    for (size_t v = 0; v < m_visible.size(); ++v)
      if (m_order[m_visible[v]] & kMarked) m_marked.push_back(uint16(v));
  }

  IList<I>* m_source = nullptr;
  Filter m_filter;
  const Filter m_empty;
  bool m_ascending = true;
  std::vector<uint16> m_order, m_visible, m_marked;
  int32 m_cursor = -1;
  TMarkedList m_markedView;
};

}  // namespace tq7Api
