/*
 * Carries the behaviour that map resources share. A resource forwards visibility, culling, drawing
 * and label calls to the sub-entries it owns, while a separate list holds its loaded datasets. The
 * visibility update settles whether the resource shows at all, and culling, drawing and labelling
 * then pass over inactive entries. Calls to entries stop at the first failure, whereas saving and
 * loading settings carry on through the datasets and return the combined result.
 */
#include "Engine/MapResExt/MapResExt.h"

#include <cwctype>

#include "Platform/Files/FileUtils.h"
#include "Platform/System.h"

// The slot differs from the kind number: kind 3 uses byte 0, kind 0 byte 1 and kind 1 byte 2.
// Saving and loading skip the visibility byte when this gives null.
uint8* TMapResExtSettings::ByteOf(uint32 kind) {
  switch (kind) {
    case 3: return &visible[0];
    case 0: return &visible[1];
    case 1: return &visible[2];
    default: return nullptr;
  }
}

// ---- items ------------------------------------------------------------------

void CMapResExtItem::Set(int32 id, const vec2i& position, const wchar* name, IMapResExtDataset* owner) {
  m_id = id;
  m_position = position;
  m_name = name;
  m_pOwner = owner;
}

bool CMapResExtItem::IsInRect(const recti& r) const {
  return r.left <= m_position.x && m_position.x < r.right && r.top <= m_position.y && m_position.y < r.bottom;
}

bool CMapResExtItem::IsInRectScaled(const recti& r) const {
  // A map-unit x of 100 is tested as 3200, but stays 100 with kCameraUnits set. The 64-bit factor
  // keeps large coordinates from overflowing in the product.
  const int64 k = (m_flags & kCameraUnits) ? 1 : 32;
  const int64 x = m_position.x * k, y = m_position.y * k;
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

void CMapResExtItem::FillLandmark(TMapResExtLandmark& l) const {
  // Without an owner these three fields keep what the caller had in them.
  if (m_pOwner) {
    l.settings = m_pOwner->HasSettings() ? 1 : 0;
    l.description = m_pOwner->GetDisplayName();
    l.category = m_pOwner->GetCategory();
  }
  // Positions count 1/100000 degree, so y = 5212345 gives latitude 52.12345.
  l.latitude = m_position.y / 100000.0;
  l.longitude = m_position.x / 100000.0;
  l.name = m_name;
  l.id = GetId();
}

// ---- datasets ---------------------------------------------------------------

const TMapResExtKey* IMapResExtDataset::FindKey(uint32 key) const {
  // Narrows to the first key not below the wanted one, so the table must be sorted and duplicates
  // yield their first entry. With keys 10, 20, 20, 30 and key 20, hi goes 4, 2, 1, then lo becomes
  // 1 and entry 1 is returned. An empty table gives null.
  uint32 lo = 0, hi = m_keys.size();
  while (lo < hi) {
    uint32 mid = lo + (hi - lo) / 2;
    if (m_keys[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < m_keys.size() && m_keys[lo].key == key ? &m_keys[lo] : nullptr;
}

IDatabaseItem::~IDatabaseItem() {
  // Whatever is still listed is deleted here, so a dataset owned elsewhere must be taken out
  // beforehand.
  for (uint32 i = 0; i < m_Datasets.size(); ++i) delete m_Datasets[i];
  m_Datasets.clear();
}

IMapResExtDataset* IDatabaseItem::GetDataset(uint32 index) {
  TQ7_ASSERT_TEXT(index < m_Datasets.size(), "nIdx < m_Datasets.size()");
  return index < m_Datasets.size() ? m_Datasets[index] : nullptr;
}

IMapResExtDataset* IDatabaseItem::FindDataset(uint32 mapId) {
  for (uint32 i = 0; i < m_Datasets.size(); ++i)
    if (m_Datasets[i] && m_Datasets[i]->GetMapId() == mapId) return m_Datasets[i];
  return nullptr;
}

namespace {
bool SameNameNoCase(const tq7PWString& a, const tq7PWString& b) {
  const wchar *x = a.GetString(), *y = b.GetString();
  for (; *x && *y; ++x, ++y)
    if (std::towlower(wint_t(*x)) != std::towlower(wint_t(*y))) return false;
  // Equal only if both strings ended together; "map" against "maps" compares the terminator with
  // "s" and fails.
  return *x == *y;
}
}  // namespace

bool IDatabaseItem::ReplaceDataset(void* context, const wchar* path) {
  tq7PWString name(path);
  tq7PFiles::StripFolder(name);
  for (uint32 i = 0; i < m_Datasets.size(); ++i) {
    IMapResExtDataset* d = m_Datasets[i];
    if (!d) continue;
    tq7PWString own(d->GetFileName());
    tq7PFiles::StripFolder(own);
    if (!SameNameNoCase(own, name)) continue;
    d->CloseDatabase();
    d->Keys().clear();
    // The target name belongs to d, so the move has to come before the delete. If the size query
    // returns all ones, the move is skipped but the old dataset is still dropped.
    if (tq7PFiles::GetFileSize(path) != ~uint64(0)) tq7PFiles::MoveFile(path, d->GetFileName().GetString(), true);
    delete d;
    m_Datasets.erase(&m_Datasets[i]);
    break;
  }
  // Runs even when no listed dataset matched, so a new file is simply added.
  return AddDataset(context, 0);
}

// ---- resources --------------------------------------------------------------

IMapResExt::~IMapResExt() {
  for (uint32 i = 0; i < m_entries.size(); ++i) delete m_entries[i];
  m_entries.clear();
}

bool IMapResExt::Culling(IMapResExtScene* scene, const recti& view) {
  for (uint32 i = 0; i < m_entries.size(); ++i) {
    if (!m_entries[i]->IsActive()) {
      // An inactive entry is reset rather than just skipped. A failing Cull ends the loop, leaving
      // later entries neither culled nor reset.
      m_entries[i]->Reset();
      continue;
    }
    if (!m_entries[i]->Cull(scene, view)) return false;
  }
  return true;
}

bool IMapResExt::Render(IMapResExtScene* scene) {
  for (uint32 i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->IsActive() && !m_entries[i]->Render(scene)) return false;
  return true;
}

bool IMapResExt::CollectLabels(IMapResExtLabels* labels) {
  for (uint32 i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->IsActive() && !m_entries[i]->CollectLabels(labels)) return false;
  return true;
}

bool IMapResExt::CullItems(const recti& rect) {
  for (uint32 i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->IsActive() && !m_entries[i]->Cull(nullptr, rect)) return false;
  return true;
}

void IMapResExt::SetVisible(int32 visible) {
  if (visible == m_visible) return;
  m_visible = visible;
  if (visible) return;
  // Labels refer to the items as their extensions, so they go before the items are released.
  if (m_pScene) m_pScene->DropLabels(this);
  ReleaseItems(true);
}

bool IMapResExt::UpdateVisibility(float altitude) {
  bool any = false;
  for (uint32 i = 0; i < m_entries.size(); ++i) {
    if (!m_entries[i]->UpdateVisibility(altitude)) return false;
    // Read after the entry's own update, which may change its state. With no entries the resource
    // becomes invisible.
    any = any || m_entries[i]->IsActive();
  }
  SetVisible(any ? 1 : 0);
  return true;
}

bool IMapResExt::SearchItems(const recti& area, TMapResExtLandmarks& results) {
  for (uint32 i = 0; i < m_entries.size(); ++i) {
    IMapResExtEntry* e = m_entries[i];
    for (uint32 k = 0; k < e->GetItemCount(); ++k) {
      CMapResExtItem* item = e->GetItem(k);
      // The area is in camera units. Entries are searched whether active or not.
      if (!item || !item->IsInRectScaled(area)) continue;
      TMapResExtLandmark* l = new TMapResExtLandmark();
      if (!l) return false;
      if (!results.push_back(l)) {
        delete l;
        return false;
      }
      IMapResExtDataset* owner = item->GetOwner();
      if (owner) {
        l->icon = owner->GetIcon();
        l->storeName = owner->GetDisplayName();
        l->category = owner->GetCategory();
        l->store = owner->GetStoreId();
      }
      l->latitude = item->GetPosition()->y / 100000.0;
      l->longitude = item->GetPosition()->x / 100000.0;
      l->name = item->GetName();
      l->id = item->GetId();
    }
  }
  return true;
}

bool IMapResExt::SaveSettings(TMapResExtSettings& record, uint32 value) {
  if (uint8* b = record.ByteOf(m_kind)) *b = uint8(m_visible);
  IDatabaseItem* db = GetDatabaseItem();
  if (!db) return true;
  bool ok = true;
  for (uint32 i = 0; i < db->GetDatasetCount(); ++i) {
    IMapResExtDataset* d = db->GetDataset(i);
    // The call stands before "&& ok" so that one failure does not keep later datasets from saving.
    if (d && d->HasSettings()) ok = d->SaveSettings(record, value) && ok;
  }
  return ok;
}

bool IMapResExt::LoadSettings(const TMapResExtSettings& record) {
  // Sets the value directly, without the label drop and item release of SetVisible.
  if (const uint8* b = const_cast<TMapResExtSettings&>(record).ByteOf(m_kind)) m_visible = *b;
  IDatabaseItem* db = GetDatabaseItem();
  if (!db) return true;
  bool ok = true;
  for (uint32 i = 0; i < db->GetDatasetCount(); ++i) {
    IMapResExtDataset* d = db->GetDataset(i);
    if (d && d->HasSettings()) ok = d->LoadSettings(record) && ok;
  }
  return ok;
}

void IMapResExt::ResetDatasets(int32 value) {
  for (uint32 i = 0; i < m_entries.size(); ++i) m_entries[i]->Reset();
  IDatabaseItem* db = GetDatabaseItem();
  if (!db) return;
  for (uint32 i = 0; i < db->GetDatasetCount(); ++i) {
    IMapResExtDataset* d = db->GetDataset(i);
    if (d && d->HasSettings()) d->Reset(value);
  }
}
