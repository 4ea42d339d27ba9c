// The read-only list view over a landmark list that the user landmark
// stores show their landmarks through: sorted by up to three keys with a
// direction and a reference position, filtered by the engine's text filter,
// never copying a landmark. Each source item is one 16-bit entry (bit 15
// passes the filter, bit 14 marked, bits 0-13 its index in the source), so
// a source holds at most 16,384 items. Narrowing the filter re-tests only
// the visible items.
#pragma once
#include <ApiServices.h>
#include <LandmarkApi.h>

#include <vector>

#include "Engine/ApiImpl/TextFilter.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Landmarks/CategoryMappings.h"

namespace tq7Api {

// Presents one landmark to the text filter: text 0 its name (the one-line
// address when both name and description are empty, nothing when only the
// name is), text 1 its description.
class TCommonUiFilterableLandmark : public ITextFilterSource {
 public:
  const IString* GetText(int index) const override;
  int GetTextCount() const override { return landmark ? 2 : 0; }
  const ILandmark* landmark = nullptr;

 private:
  mutable tq7ApiImpl::TStringImpl m_text;
};

// The filter handed to the view.
struct TCommonUiLandmarkFilter {
  const ITextFilter* filter = nullptr;
};

// The sort predicates by key: 1 name, 2 description (both ignoring case),
// 3 distance from the reference position, 4 time stamp; any other key
// never orders.
struct TLandmarkSortMethod {
  typedef bool (*Predicate)(const ICoordinates& reference, const ILandmark& a, const ILandmark& b);
  static bool CompareByName(const ICoordinates&, const ILandmark& a, const ILandmark& b);
  static bool CompareByDescription(const ICoordinates&, const ILandmark& a, const ILandmark& b);
  static bool CompareByDistance(const ICoordinates& reference, const ILandmark& a, const ILandmark& b);
  static bool CompareByTime(const ICoordinates&, const ILandmark& a, const ILandmark& b);
  static bool NoOrder(const ICoordinates&, const ILandmark&, const ILandmark&) { return false; }
  static Predicate ForKey(int32 key);
  // A landmark's time stamp as one signed 64-bit value (0: invalid).
  static int64 TimeValue(const ILandmark& landmark);
};

// The three predicates and the reference position of one sort.
struct TLandmarkSortKeys {
  TLandmarkSortMethod::Predicate keys[3] = {&TLandmarkSortMethod::NoOrder, &TLandmarkSortMethod::NoOrder,
                                            &TLandmarkSortMethod::NoOrder};
  tq7ApiImpl::TCoordinates reference;
  TLandmarkSortKeys() { reference.Reset(); }
  TLandmarkSortKeys(int32 k1, int32 k2, int32 k3, const ICoordinates* ref) {
    keys[0] = TLandmarkSortMethod::ForKey(k1);
    keys[1] = TLandmarkSortMethod::ForKey(k2);
    keys[2] = TLandmarkSortMethod::ForKey(k3);
    if (ref)
      reference.Assign(*ref);
    else
      reference.Reset();
  }
};

template <>
class TEnhancedList<ILandmark, TCommonUiLandmarkFilter, TLandmarkSortMethod> : public IList<ILandmark>,
                                                                               public tq7Alloc {
 public:
  enum : uint16 { kVisible = 0x8000, kMarked = 0x4000, kIndex = 0x3FFF };
  enum : int32 { kMaxItems = kIndex + 1 };

  TEnhancedList() { m_sort.reference.Reset(); }
  TEnhancedList(const TEnhancedList&) = delete;
  TEnhancedList& operator=(const TEnhancedList&) = delete;
  ~TEnhancedList() override { Reset(); }

  // 0; -10 when a source is attached already, -15 for none or one of more
  // than 16,384 items.
  int32 SetSource(IList<ILandmark>* list);
  // Forgets the source without releasing it.
  void DetachSource() { m_source = nullptr; }
  IList<ILandmark>* GetSource() const { return m_source; }
  // 0 when nothing changed, 1 otherwise.
  int32 Sort(const TLandmarkSortKeys& keys, bool ascending);
  // 0 when the filter equals the applied one, else 1 after a refilter, or
  // after narrowing 1 when the visible count changed (else 0).
  int32 ApplyFilter(const TCommonUiLandmarkFilter& criteria);
  // Back to the constructed state; releases an attached source.
  void Reset();

  // IList: a read-only view.
  int Assign(const IList<ILandmark>&) override { return -4; }
  int Count() const override { return m_visibleCount; }
  const ILandmark* GetAt(int index) const override { return Item(index); }
  ILandmark* GetAt(int index) override { return Item(index); }
  // -11 outside 0..Count-1, else the source's answer.
  int CopyAt(ILandmark& out, int index) override {
    if (!m_source || index < 0 || index >= m_visibleCount) return -11;
    return m_source->CopyAt(out, SourceIndex(index));
  }
  void Clear() override {}
  int Remove(int) override { return -4; }
  int Add(const ILandmark&) override { return -4; }
  ILandmark* AddNew() override { return nullptr; }
  int Insert(const ILandmark&, int) override { return -4; }
  void Release() override { delete this; }

 private:
  int SourceIndex(int position) const { return int(m_entries[m_visible[uint32(position)]] & kIndex); }
  ILandmark* Item(int index) const {
    if (!m_source || index < 0 || index >= m_visibleCount) return nullptr;
    return m_source->GetAt(SourceIndex(index));
  }
  bool Before(uint16 x, uint16 y) const;
  void QuickSort(uint32 first, uint32 last);
  void RebuildVisible();
  bool Passes(uint16 entry);

  IList<ILandmark>* m_source = nullptr;
  tq7ApiImpl::TTextFilterImpl m_filter;
  TCommonUiFilterableLandmark m_item;
  TLandmarkSortKeys m_sort;
  bool m_ascending = true;
  std::vector<uint16> m_entries;
  std::vector<uint16> m_visible;
  int32 m_visibleCount = 0;
  std::vector<uint16> m_marked;
  int32 m_markedCount = 0;
};

}  // namespace tq7Api

namespace tq7CommonUi {
using TCommonUiLandmarkView =
    tq7Api::TEnhancedList<tq7Api::ILandmark, tq7Api::TCommonUiLandmarkFilter, tq7Api::TLandmarkSortMethod>;
}
