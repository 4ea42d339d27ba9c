/*
 * Keeps one pool entry per satellite square and counts its users in a table sorted by key. Acquire
 * finds or takes an entry, and Release hands it back to the pool when the count reaches 0.
 */
#include "Engine/MapRes/WorldMap/SatSquareData.h"

#include <algorithm>

TSquareDataProvider::TSquareDataProvider(tq7PElevationMeshMgr* meshMgr, ISatTextures* textures)
    : m_pMeshMgr(meshMgr), m_pTextures(textures) {
  m_refs.reserve(kTableCapacity);
}

TSquareDataProvider::~TSquareDataProvider() { Empty(); }

void TSquareDataProvider::Empty() {
  // Textures go first, while the entries holding their ids still exist.
  for (uint32 i = 0; i < size(); ++i) DeleteTexture(*at(i));
  Clear();
  m_refs.clear();
}

std::vector<TSquareDataProvider::TRef>::iterator TSquareDataProvider::Find(uint64 key) {
  return std::lower_bound(m_refs.begin(), m_refs.end(), key, [](const TRef& r, uint64 k) { return r.key < k; });
}

uint32 TSquareDataProvider::References(uint64 key) const {
  auto it = std::lower_bound(m_refs.begin(), m_refs.end(), key, [](const TRef& r, uint64 k) { return r.key < k; });
  return it != m_refs.end() && it->key == key ? it->count : 0;
}

TSquareData* TSquareDataProvider::Acquire(uint64 key, bool& found) {
  auto it = Find(key);
  if (it != m_refs.end() && it->key == key) {
    ++it->count;
    found = true;
    return it->data;
  }
  found = false;
  TSquareData* e = GetFree();
  // Nothing is in the table yet, so a failure here leaves it unchanged.
  if (!e) return nullptr;
  m_refs.insert(Find(key), TRef{key, e, 1});
  MoveToFront(e);
  e->bInUse = 1;
  e->Mesh.m_pMeshMgr = m_pMeshMgr;
  return e;
}

void TSquareDataProvider::Release(uint64 key, TSquareData* e, bool dropImage) {
  auto it = Find(key);
  // A release that does not match the table's key and entry is ignored.
  if (it == m_refs.end() || it->key != key || it->data != e) return;
  if (--it->count > 0) return;
  if (dropImage) {
    Drop(*e);
  } else {
    DeleteTexture(*e);
  }
  e->bInUse = 0;
  // At the back the entry is among the first candidates for reuse.
  MoveToBack(e);
  m_refs.erase(it);
}

void TSquareDataProvider::DeleteTexture(TSquareData& e) {
  if (e.nTexIndex != ISatTextures::kNoTexture && m_pTextures) m_pTextures->DeleteTexture(e.nTexIndex);
  e.nTexIndex = ISatTextures::kNoTexture;
}

void TSquareDataProvider::Drop(TSquareData& e) {
  e.Image.Destroy();
  DeleteTexture(e);
  e.Mesh.Reset();
}

void TSquareDataProvider::EmptyUnused() {
  for (uint32 i = 0; i < size(); ++i)
    if (IsFree(at(i))) Drop(*at(i));
}

void TSquareDataProvider::ForgetTextures() {
  // The ids are dropped without a DeleteTexture call. Free entries need no visit, as Release has
  // already reset theirs.
  for (TRef& r : m_refs) r.data->nTexIndex = ISatTextures::kNoTexture;
}
