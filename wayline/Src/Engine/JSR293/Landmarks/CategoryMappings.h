// The three mappings from broad category lists onto the map's
// point-of-interest categories: one machine (CCustomCategoryMapping) fed by
// each member through its provider face with its source range, its source
// categories and its table. Everything is made on first use and cached:
// the sorted source view, and per source id the sorted list of its
// point-of-interest categories (read from the map-POI store). Lookups by
// id index arrays directly.
#pragma once
#include <vector>

#include "CategoryMappingApi.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"

// Categories by name, ignoring case.
struct TLandmarkCategorySortMethod {
  static int Compare(const tq7Api::ILandmarkCategory& a, const tq7Api::ILandmarkCategory& b) {
    return a.GetName().CompareNoCase(b.GetName());
  }
};

namespace tq7Api {

// Every element passes.
struct TLandmarkNoFilter {
  static bool Passes(const ILandmarkCategory&) { return true; }
};

// A read-only list over the marked elements of a view (the view keeps the
// marks); Clear and Release do nothing: the view owns it.
template <typename I>
class TMarkedList : public IList<I> {
 public:
  TMarkedList(const std::vector<uint16>& marked, const std::vector<uint16>& entries, IList<I>* const& list)
      : m_marked(marked), m_entries(entries), m_list(list) {}
  int Assign(const IList<I>&) override { return -4; }
  int Count() const override { return int(m_marked.size()); }
  const I* GetAt(int index) const override { return Item(index); }
  I* GetAt(int index) override { return Item(index); }
  int CopyAt(I& out, int index) override {
    const I* item = Item(index);
    if (!item) return -12;
    out.CopyFrom(*item);
    return 0;
  }
  void Clear() override {}
  int Remove(int) override { return -4; }
  int Add(const I&) override { return -4; }
  I* AddNew() override { return nullptr; }
  int Insert(const I&, int) override { return -4; }
  void Release() override {}

 private:
  I* Item(int index) const {
    if (index < 0 || uint32(index) >= m_marked.size() || !m_list) return nullptr;
    return m_list->GetAt(int(m_entries[m_marked[uint32(index)]] & 0x3FFF));
  }
  const std::vector<uint16>& m_marked;
  const std::vector<uint16>& m_entries;
  IList<I>* const& m_list;
};

// The enhanced list over categories: a read-only, sorted view over a list
// it owns: one 16-bit entry per element (bit 15 passes the filter, bit 14
// marked, bits 0-13 the element's position in the attached list; sorting
// permutes the entries) and the order of the visible entries. Lists of more
// than 16,384 elements are refused.
template <>
class TEnhancedList<ILandmarkCategory, TLandmarkNoFilter, TLandmarkCategorySortMethod>
    : public IList<ILandmarkCategory>, public tq7Alloc {
  using I = ILandmarkCategory;
  using Filter = TLandmarkNoFilter;
  using Sort = TLandmarkCategorySortMethod;

 public:
  enum : uint16 { kPasses = 0x8000, kMarked = 0x4000, kPosition = 0x3FFF };
  TEnhancedList() {}
  TEnhancedList(const TEnhancedList&) = delete;
  TEnhancedList& operator=(const TEnhancedList&) = delete;
  ~TEnhancedList() override { Detach(); }

  // 0; -10 when a list is attached already, -15 for no list or one too long.
  int32 Attach(IList<I>* list) {
    if (m_list) return -10;
    if (!list || list->GetCount() > kPosition + 1u) return -15;
    m_list = list;
    m_entries.clear();
    for (uint32 i = 0; i < list->GetCount(); ++i) {
      const I* item = static_cast<const IList<I>*>(list)->GetAt(int(i));
      m_entries.push_back(uint16(i | (item && Filter::Passes(*item) ? kPasses : 0)));
    }
    Rebuild();
    return 0;
  }
  // Releases the attached list.
  void Detach() {
    if (m_list) m_list->Release();
    m_list = nullptr;
    m_entries.clear();
    m_order.clear();
    m_marked.clear();
  }
  bool IsAttached() const { return m_list != nullptr; }
  // The marked elements (none under a filter that marks nothing).
  IList<I>& GetMarkedList() { return m_markedList; }
  // Sorts by the sort method (equal elements keep their order).
  void SortList(bool ascending) {
    m_ascending = ascending;
    std::vector<uint16> sorted(m_entries);
    const IList<I>* list = m_list;
    auto less = [list, ascending](uint16 a, uint16 b) {
      const I* x = list->GetAt(int(a & kPosition));
      const I* y = list->GetAt(int(b & kPosition));
      if (!x || !y) return false;
      const int c = Sort::Compare(*x, *y);
      return ascending ? c < 0 : c > 0;
    };
    // insertion into place: stable, and the lists here are short
    m_entries.clear();
    for (uint16 e : sorted) {
      size_t at = m_entries.size();
      while (at > 0 && less(e, m_entries[at - 1])) --at;
      m_entries.insert(m_entries.begin() + long(at), e);
    }
    Rebuild();
  }

  // A read-only view: what would change it answers -4 (AddNew null) and
  // Clear does nothing; Release destroys it with its list.
  int Assign(const IList<I>&) override { return -4; }
  int Count() const override { return int(m_order.size()); }
  const I* GetAt(int index) const override { return Item(index); }
  I* GetAt(int index) override { return Item(index); }
  int CopyAt(I& out, int index) override {
    const I* item = Item(index);
    if (!item) return -12;
    out.CopyFrom(*item);
    return 0;
  }
  void Clear() override {}
  int Remove(int) override { return -4; }
  int Add(const I&) override { return -4; }
  I* AddNew() override { return nullptr; }
  int Insert(const I&, int) override { return -4; }
  void Release() override { delete this; }

 private:
  I* Item(int index) const {
    if (index < 0 || uint32(index) >= m_order.size() || !m_list) return nullptr;
    return m_list->GetAt(int(m_entries[m_order[uint32(index)]] & kPosition));
  }
  void Rebuild() {
    m_order.clear();
    m_marked.clear();
    for (uint32 i = 0; i < m_entries.size(); ++i) {
      if (m_entries[i] & kPasses) m_order.push_back(uint16(i));
      if (m_entries[i] & kMarked) m_marked.push_back(uint16(i));
    }
  }

  IList<I>* m_list = nullptr;
  std::vector<uint16> m_entries;
  std::vector<uint16> m_order;
  std::vector<uint16> m_marked;
  TMarkedList<I> m_markedList{m_marked, m_entries, m_list};
  bool m_ascending = true;
};

}  // namespace tq7Api

using TCategoryView = tq7Api::TEnhancedList<tq7Api::ILandmarkCategory, tq7Api::TLandmarkNoFilter, TLandmarkCategorySortMethod>;

class CCustomCategoryMapping : public tq7Alloc {
 public:
  class ICategoryMappingProvider {
   public:
    virtual ~ICategoryMappingProvider() {}
    // Appends the source categories in id order: 0, or -1.
    virtual int32 FillSourceCategories(tq7Api::ICategoryOutList& list) = 0;
    virtual int32 GetSourceRange(int32& first, int32& last) = 0;
    // 0, or -15 when the category cannot be had.
    virtual int32 GetTargetCategory(tq7Api::ILandmarkCategory& out, int32 poiCategoryId) = 0;
    virtual int32 GetTargetRange(int32& first, int32& last) = 0;
    // Records the member's table (AddPair): 0.
    virtual int32 FillMapping(CCustomCategoryMapping& mapping) = 0;
  };

  CCustomCategoryMapping(ICategoryMappingProvider* provider, bool sorted) : m_provider(provider), m_sorted(sorted) {}
  ~CCustomCategoryMapping() { ReleaseCaches(); }
  CCustomCategoryMapping(const CCustomCategoryMapping&) = delete;
  CCustomCategoryMapping& operator=(const CCustomCategoryMapping&) = delete;

  // Ranges, arrays and the table: 0, -15 for a bad range, -14, or the
  // table's result.
  int32 Create();
  // Ignored unless both ids lie in their ranges.
  void AddPair(int32 source, int32 target);

  tq7Api::IList<tq7Api::ILandmarkCategory>* GetTargetList(int32 source);
  tq7Api::ILandmarkCategory* GetSource(int32 source);
  int32 GetSourceOf(int32 target) const;
  tq7Api::IList<tq7Api::ILandmarkCategory>* GetSources();
  // Drops the cached lists (names are read again on next use).
  void ReleaseCaches();

 private:
  bool BuildSources();

  ICategoryMappingProvider* m_provider;
  bool m_sorted;
  int32 m_firstSource = -1, m_lastSource = -1, m_sourceCount = 0;
  int32 m_firstTarget = -1, m_lastTarget = -1, m_targetCount = 0;
  std::vector<TCategoryView*> m_targetLists;
  std::vector<int32> m_sourceOfTarget;
  std::vector<int32> m_targetCountOfSource;
  std::vector<int32> m_positionOfSource;
  TCategoryView m_sourceView;
};

// What tells the members apart: the last source id (the first is 0), the
// source names (interface string ids) and icons in id order, and the
// source of each point-of-interest category 256 + i (-1 unmapped).
struct TCategoryMappingMember {
  int32 lastSource;
  const uint32* names;
  const uint32* icons;
  const int8* table;
};

// A member: the public operations over the mapping made on first use, the
// member's sources and table, and the targets read from the map-POI store.
template <typename IFace>
class TPoiCategoryMapping : public IFace, public CCustomCategoryMapping::ICategoryMappingProvider, public tq7Alloc {
 public:
  // stores: where the map-POI store is opened for each lookup; strings:
  // where the source names are read (null: the static string table). Not
  // owned; both outlive the lookups.
  TPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores, ILandmarkStoreOwner* strings,
                      const TCategoryMappingMember& member)
      : m_stores(stores), m_strings(strings), m_member(member) {}
  ~TPoiCategoryMapping() override;
  TPoiCategoryMapping(const TPoiCategoryMapping&) = delete;
  TPoiCategoryMapping& operator=(const TPoiCategoryMapping&) = delete;

  tq7Api::IList<tq7Api::ILandmarkCategory>* GetPoiCategories(int sourceId) override;
  tq7Api::ILandmarkCategory* GetSourceCategory(int sourceId) override;
  int GetSourceCategoryId(int poiCategoryId) override;
  tq7Api::IList<tq7Api::ILandmarkCategory>* GetSourceCategories() override;

  // Appends the sources in id order: 0, or -1 with the list emptied.
  int32 FillSourceCategories(tq7Api::ICategoryOutList& list) override;
  int32 GetSourceRange(int32& first, int32& last) override {
    first = 0;
    last = m_member.lastSource;
    return 0;
  }
  int32 GetTargetCategory(tq7Api::ILandmarkCategory& out, int32 poiCategoryId) override;
  int32 GetTargetRange(int32& first, int32& last) override {
    first = 256;
    last = 343;
    return 0;
  }
  int32 FillMapping(CCustomCategoryMapping& mapping) override;
  void ReleaseCaches() {
    if (m_mapping) m_mapping->ReleaseCaches();
  }
  // Drops the loaded categories and the lookup itself; the next question
  // loads them again (in the language then current).
  void Reset() {
    delete m_mapping;
    m_mapping = nullptr;
  }
  bool IsLoaded() const { return m_mapping != nullptr; }
  tq7Api::ILandmarkStoreManager* GetStoreManager() const { return m_stores; }

 private:
  CCustomCategoryMapping* Mapping();

  CCustomCategoryMapping* m_mapping = nullptr;
  tq7Api::ILandmarkStoreManager* m_stores;
  ILandmarkStoreOwner* m_strings;
  TCategoryMappingMember m_member;
};

class TLandmarkToPoiCategoryMapping : public TPoiCategoryMapping<tq7Api::ILandmarkToPoiCategoryMapping> {
 public:
  TLandmarkToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores, ILandmarkStoreOwner* strings);
};

class TTarselToPoiCategoryMapping : public TPoiCategoryMapping<tq7Api::ITarselToPoiCategoryMapping> {
 public:
  TTarselToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores, ILandmarkStoreOwner* strings);
};

class TKorvexToPoiCategoryMapping : public TPoiCategoryMapping<tq7Api::IKorvexToPoiCategoryMapping> {
 public:
  TKorvexToPoiCategoryMapping(tq7Api::ILandmarkStoreManager* stores, ILandmarkStoreOwner* strings);
};
