/*
 * Keeps the selected categories of each store as bits in a window of words, so a test or removal
 * touches one word. AddStore passes a store's categories through AddCategories to AddCategory,
 * which checks the range, sets the bit and tells the observer. The manager must outlive the
 * selection, because the destructor calls it to unregister.
 */
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"

#include "Engine/JSR293/Landmarks/LandmarkStore.h"

TLandmarkStoresSelection::TLandmarkStoresSelection(tq7Api::ILandmarkStoreManager* manager) : m_pManager(manager) {
  if (m_pManager) m_pManager->AddListener(this);
}

TLandmarkStoresSelection::~TLandmarkStoresSelection() {
  if (m_pManager) m_pManager->RemoveListener(this);
}

int32 TLandmarkStoresSelection::TCategorySet::Insert(int32 id) {
  if (words.empty()) {
    words.assign(1, 0);
    // The window is aligned to 32: id 300 gives 288 to 319 and lands in word 0, bit 12.
    first = id & ~31;
    last = id | 31;
  } else if (id < first) {
    // Growing downwards moves the old words up so that their bits keep their ids. With a window of
    // 288 to 319, id 260 gives a new first of 256, needs 2 words and shifts word 0 to word 1.
    const int32 newFirst = id & ~31;
    const size_t span = size_t(last + 1 - first) / 32;
    const size_t needed = size_t(last + 1 - newFirst) / 32;
    const size_t shift = size_t(first - newFirst) / 32;
    std::vector<uint32> moved(needed > words.size() ? needed : words.size(), 0);
    for (size_t i = 0; i < span; ++i) moved[i + shift] = words[i];
    words.swap(moved);
    first = newFirst;
  } else if (id > last) {
    // The end is rounded up past the id: with first 288, id 330 gives 352, so 2 words and a last
    // of 351.
    const int32 newEnd = (id + 32) & ~31;
    const size_t needed = size_t(newEnd - first) / 32;
    if (needed > words.size()) words.resize(needed, 0);
    last = newEnd - 1;
  }
  uint32& word = words[size_t(id - first) / 32];
  const uint32 bit = 1u << ((id - first) % 32);
  if (word & bit) return -5;
  word |= bit;
  ++count;
  return 0;
}

bool TLandmarkStoresSelection::TCategorySet::Contains(int32 id) const {
  if (words.empty() || id < first || id > last) return false;
  return (words[size_t(id - first) / 32] >> ((id - first) % 32)) & 1u;
}

int TLandmarkStoresSelection::GetStoreId(int index) {
  if (index < 0 || index >= GetStoreCount()) return -12;
  auto it = m_stores.begin();
  std::advance(it, index);
  return it->first;
}

int TLandmarkStoresSelection::GetCategoryCount(int storeId) {
  auto it = m_stores.find(storeId);
  return it == m_stores.end() ? -11 : it->second.count;
}

int TLandmarkStoresSelection::GetCategoryId(int storeId, int index) {
  auto it = m_stores.find(storeId);
  if (it == m_stores.end()) return -11;
  const TCategorySet& set = it->second;
  if (index < 0 || index >= set.count) return -12;
  // Counts set bits from the lowest id up. With 260 and 300 selected the window starts at 256, and
  // index 1 finds word 1, bit 12: 256 + 32 + 12 = 300.
  int32 seen = 0;
  for (size_t w = 0; w < set.words.size(); ++w)
    for (int32 b = 0; b < 32; ++b)
      if ((set.words[w] >> b) & 1u)
        if (++seen == index + 1) return set.first + int32(w) * 32 + b;
  return -12;
}

int TLandmarkStoresSelection::AddCategory(int storeId, int categoryId) {
  // One unsigned comparison covers both ends: 343 gives 87 and passes, while 255 gives -1, which
  // wraps to a huge value and is refused.
  if (storeId == kMapPoiStore && uint32(categoryId - kFirstPoi) > uint32(kLastPoi - kFirstPoi)) return -12;
  // stored categories are small: an id outside would grow the window
  // without bound (and overflow near the top of the range)
  if (categoryId < 0 || categoryId > kMaxCategory) return -12;
  // The subscript creates a missing entry, so the range checks must come first, or a refused id
  // would leave its store selected.
  const int32 r = m_stores[storeId].Insert(categoryId);
  if (r == 0) TellAdded();
  return r;
}

int TLandmarkStoresSelection::AddCategories(int storeId, const tq7Api::IList<tq7Api::ILandmarkCategory>& categories) {
  for (uint32 i = 0; i < categories.GetCount(); ++i) {
    const tq7Api::ILandmarkCategory* c = categories.GetAt(i);
    if (!c) continue;
    const int r = AddCategory(storeId, int(c->GetId()));
    // A category already selected (-5) is no failure here. Any other error stops the loop, and
    // those added before it stay.
    if (r != 0 && r != -5) return r;
  }
  return 0;
}

int TLandmarkStoresSelection::AddStore(int storeId) {
  tq7Api::ILandmarkStore* store = m_pManager ? m_pManager->OpenLandmarkStore(storeId) : nullptr;
  if (store) {
    tq7ApiImpl::CCategoryListImpl all;
    store->GetCategories(all);
    AddCategories(storeId, all);
    m_pManager->ReleaseLandmarkStore(store);
  } else {
    AddCategory(storeId, 0);
  }
  TellAdded();
  return 0;
}

// The window and the store's entry stay even when the count drops to 0; RemoveStore is what takes
// the entry out.
int TLandmarkStoresSelection::RemoveCategory(int storeId, int categoryId) {
  auto it = m_stores.find(storeId);
  if (it == m_stores.end() || !it->second.Contains(categoryId)) return -11;
  TCategorySet& set = it->second;
  set.words[size_t(categoryId - set.first) / 32] &= ~(1u << ((categoryId - set.first) % 32));
  --set.count;
  TellRemoved();
  return 0;
}

int TLandmarkStoresSelection::RemoveStore(int storeId) {
  if (!m_stores.erase(storeId)) return -11;
  TellRemoved();
  return 0;
}

int TLandmarkStoresSelection::IsCategorySelected(int storeId, int categoryId) {
  auto it = m_stores.find(storeId);
  return it != m_stores.end() && it->second.Contains(categoryId) ? 1 : 0;
}

// The outputs are left untouched on false. An id inside the window is not necessarily selected.
bool TLandmarkStoresSelection::GetWindow(int storeId, int32& first, int32& last) const {
  auto it = m_stores.find(storeId);
  if (it == m_stores.end()) return false;
  first = it->second.first;
  last = it->second.last;
  return true;
}
