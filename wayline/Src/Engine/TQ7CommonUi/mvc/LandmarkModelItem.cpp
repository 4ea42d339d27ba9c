/*
 * Builds a list row around its own copy of a landmark and supplies the row's picture. The texts
 * are formatted once, at creation, so the distance shown does not follow later movement. The icon
 * is looked up only when a picture is asked for.
 */
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"

#include <LandmarkApi.h>
#include <ServicesManager.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"

namespace {

// The distance from the current position to the place as "<value> <unit>"
// (empty without a position or the screen controller).
void FormatStatusTexts(const tq7Api::ILandmark& landmark, tq7Api::IString& simple, tq7Api::IString& detailed) {
  // Both texts are cleared first, so each early return leaves them empty; the detailed one stays
  // empty even on success.
  simple.Assign(u"", 0);
  detailed.Assign(u"", 0);
  if (!CNavInstructionsRenderer::HasInstance()) return;
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  TNavCoordinates to;
  to.latitude = c.GetLatitude();
  to.longitude = c.GetLongitude();
  tq7PWString value, unit;
  if (!CNavInstructionsRenderer::GetInstance()->GetFormattedDistance(value, unit, to, 1, nullptr)) return;
  std::u16string text = value.GetString() ? std::u16string(value.GetString()) : std::u16string();
  if (unit.GetLength() > 0) text += u" " + std::u16string(unit.GetString());
  simple.Assign(text.c_str(), int(text.size()));
}

}  // namespace

LandmarkModelItem* LandmarkModelItem::create(const tq7Api::ILandmark& landmark) {
  LandmarkModelItem* item = new LandmarkModelItem();
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  if (!manager || manager->Produce(item->m_landmark) != 0 || !item->m_landmark) {
    // With the pointer null, the destructor returns at once and releases nothing.
    item->m_landmark = nullptr;
    delete item;
    return nullptr;
  }
  item->m_landmark->CopyFrom(landmark);
  CTQ7CommonUiUtil::Get()->FormatLandmarkTitles(item->m_simpleText, item->m_detailedText, *item->m_landmark, 0);
  FormatStatusTexts(landmark, item->m_simpleStatusText, item->m_detailedStatusText);
  return item;
}

LandmarkModelItem::~LandmarkModelItem() {
  if (!m_landmark) return;
  // The landmark came from the manager's Produce, so it goes back through the manager while there
  // is one.
  if (tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true))
    manager->Release(m_landmark);
  else
    m_landmark->Release();
}

uint32* LandmarkModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  if (!m_landmark) return nullptr;
  const uint32 id = m_landmark->GetIcon().GetId();
  // Id 0xFFFFFFFF means no icon; as int32 it is the -1 that drawIconById also refuses.
  return id == 0xFFFFFFFFu ? nullptr : drawIconById(bitmap, int32(id));
}
