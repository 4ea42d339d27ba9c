// The controller's side of its seven landmark stores: places handed around
// as taps and bubbles go into the stores as landmarks and come back out,
// and what the stores ask of the controller (the "Home" and "Work" flags,
// the position they sort by, the map, the cloud folder, uploads, alert
// zones).
#include <string>
#include <vector>

#include "Platform/Periphery/ApiList.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Icon/IconHandles.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7Platform.h"

// Fills a landmark from a stored place. The place carries no landmark id, so a caller that wants
// to replace an existing landmark has to pass the id itself, as StorePlace does. A negative iconId
// leaves the icon in out as it was.
void CNavInstructionsRenderer::ToLandmark(const TStoredLandmark& place, CJSRLandmark& out) {
  out.SetName(tq7ApiImpl::TStringImpl(place.name.GetString()));
  out.SetPosition(place.latitude, place.longitude);
  if (place.iconId >= 0) out.SetIcon(tq7Api::IconImpl(uint32(place.iconId)));
  // The texts are gathered in the API's own list type because SetExtraTexts takes the whole list
  // at once; their order is that of place.extraTexts.
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
  for (const std::u16string& t : place.extraTexts) texts.Add(tq7ApiImpl::TStringImpl(t));
  out.SetExtraTexts(texts);
}

// The reverse of ToLandmark: name, coordinates, icon id and extra texts are read out, while the
// landmark's own id is dropped. A name or text with a null buffer is read as an empty string.
TStoredLandmark CNavInstructionsRenderer::FromLandmark(const tq7Api::ILandmark& landmark) {
  TStoredLandmark place;
  const tq7Api::IString& name = landmark.GetName();
  // The name passes through c_str(), so it ends at its first null character; the extra texts below
  // keep their full length.
  place.name = tq7PWString(std::u16string(name.GetBuffer() ? name.GetBuffer() : u"", size_t(name.GetLength())).c_str());
  const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
  place.latitude = at.GetLatitude();
  place.longitude = at.GetLongitude();
  // An id that comes out negative here counts as "no icon" when the place goes back through
  // ToLandmark or StorePlace.
  place.iconId = int32(landmark.GetIcon().GetId());
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
  landmark.GetExtraTexts(texts);
  for (int i = 0; i < texts.Count(); ++i)
    if (const tq7Api::IString* t = texts.GetAt(i))
      place.extraTexts.emplace_back(t->GetBuffer() ? t->GetBuffer() : u"", size_t(t->GetLength()));
  return place;
}

// Walks the store from the front and compares names with TQ7StrCmp, so of several places with the
// same name the lowest position wins. The result is a position, as GetPlaceAt, StorePlace and
// DeletePlaceAt expect, and not a landmark id; -1 means no match.
int32 CNavInstructionsRenderer::FindPlace(CTQ7CommonUiLandmarkStore& s, const tq7PWString& name) {
  const int32 count = s.GetLandmarkCount();
  for (int32 i = 0; i < count; ++i) {
    const tq7Api::IString& n = s.GetLandmarkNameAt(i);
    const std::u16string text(n.GetBuffer() ? n.GetBuffer() : u"", size_t(n.GetLength()));
    if (TQ7StrCmp(text.c_str(), name.GetString()) == 0) return i;
  }
  return -1;
}

int32 CNavInstructionsRenderer::GetPlaceCount(CTQ7CommonUiLandmarkStore& store) { return store.GetLandmarkCount(); }

// When the store has no landmark at the position, out keeps its former content, so look at the
// result before using it.
bool CNavInstructionsRenderer::GetPlaceAt(CTQ7CommonUiLandmarkStore& store, int32 position, TStoredLandmark& out) {
  const tq7Api::ILandmark* l = store.GetLandmarkAt(position);
  if (!l) return false;
  out = FromLandmark(*l);
  return true;
}

// Builds a fresh landmark for the store; a place without an icon leaves the landmark with the icon
// it was constructed with. The store's result code 0 becomes true, any other code false.
bool CNavInstructionsRenderer::AddPlace(CTQ7CommonUiLandmarkStore& store, const TStoredLandmark& place) {
  CJSRLandmark l;
  ToLandmark(place, l);
  return store.AddLandmark(l, -1) == 0;
}

bool CNavInstructionsRenderer::AddLandmarkPlace(CTQ7CommonUiLandmarkStore& store, const tq7Api::ILandmark& place) {
  return store.AddLandmark(place, -1) == 0;
}

// Hands out the store's own pointer, which may be null. GetPlaceAt gives a separate
// TStoredLandmark instead.
const tq7Api::ILandmark* CNavInstructionsRenderer::GetStoredLandmark(CTQ7CommonUiLandmarkStore& store,
                                                                     int32 position) {
  return store.GetLandmarkAt(position);
}

// Replaces the landmark at a position: the position leads to the stored landmark, its id names the
// one to update, and the new content comes from ToLandmark. Returns false when the position holds
// nothing or the store refuses the update.
bool CNavInstructionsRenderer::StorePlace(CTQ7CommonUiLandmarkStore& store, int32 position,
                                          const TStoredLandmark& place) {
  const tq7Api::ILandmark* at = store.GetLandmarkAt(position);
  if (!at) return false;
  const int32 id = at->GetId();
  CJSRLandmark l;
  ToLandmark(place, l);
  // (A place without an icon keeps the stored one.)
  if (place.iconId < 0) l.SetIcon(at->GetIcon());
  return store.UpdateLandmark(l, id) == 0;
}

bool CNavInstructionsRenderer::DeletePlaceAt(CTQ7CommonUiLandmarkStore& store, int32 position) {
  return store.RemoveLandmarkAt(position) == 0;
}

// Joins the landmark folder and the store's file name. The index goes straight into m_stores, so
// it must name a store that exists.
tq7PWString CNavInstructionsRenderer::StorePath(int32 store) const {
  tq7PWString path = CLandmarkStoreMgr::LandmarkFolder();
  tq7PFiles::AppendPath(path, m_stores[store]->GetFileName().GetBuffer());
  return path;
}

// An empty string means that cloud backup is not in use: there is no cloud sync, there are no
// settings, or the backup setting is off. The settings are asked on each call, so switching the
// option takes effect at the next one.
tq7PWString CNavInstructionsRenderer::GetActiveCloudFolder() {
  auto* settings = m_cloudSync ? GetSettings() : nullptr;
  if (!settings || !settings->IsOn(CTQ7CommonUiSettings::EUCSCloudBackup)) return tq7PWString();
  return m_cloudFolder;
}

// The list is read afresh after each listener: one that leaves while it is
// told (or takes another with it) is not told again.
void CNavInstructionsRenderer::AddAlertZone(double latitude, double longitude, int32 radius, const tq7PWString& id) {
  OnAlertZoneAdded(latitude, longitude, radius, id);
}

void CNavInstructionsRenderer::RemoveAlertZone(const tq7PWString& id) { OnAlertZoneRemoved(id); }

tq7Api::ITQ7CommonUiSettings* CNavInstructionsRenderer::CStoreHost::GetSettings() { return m_c.GetSettings(); }

// Lets the stores write the Home and Work flags and no other setting; a different id is dropped
// without a word, as is a call while there are no settings.
void CNavInstructionsRenderer::CStoreHost::SetPlaceFlag(int32 id, bool value) {
  if (id != CTQ7CommonUiSettings::EUCSHome && id != CTQ7CommonUiSettings::EUCSWork) return;
  if (CTQ7CommonUiSettings* settings = m_c.GetSettings()) settings->SetBool(id, value);
}

// Answers in the result codes of the API: 0 with out filled, or -21 with out untouched when there
// is no position service or it has no position.
int32 CNavInstructionsRenderer::CStoreHost::GetCurrentPosition(tq7Api::ICoordinates& out) {
  CTQ7CommonUiPositionService* position = m_c.GetPositionService();
  TNavCoordinates at;
  if (!position || !position->GetCurrentPosition(0, at)) return -21;
  out.Set(at.latitude, at.longitude, 0);
  return 0;
}

uint32 CNavInstructionsRenderer::CStoreHost::GetAppVariant() { return tq7Platform::GetAppVariant(); }
