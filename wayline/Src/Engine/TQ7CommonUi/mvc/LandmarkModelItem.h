// A list row for one place: its own copy of the landmark, its two text
// lines formatted by the common UI's utility, its distance from the current
// position as status text, and the landmark's icon as content image.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"

namespace tq7Api {
class ILandmark;
}

class LandmarkModelItem : public ModelItem {
 public:
  // A row for a copy of the landmark; null when the services manager cannot
  // produce a landmark.
  static LandmarkModelItem* create(const tq7Api::ILandmark& landmark);
  // Deletes the row (a null row is ignored).
  static void release(LandmarkModelItem* item) { delete item; }
  ~LandmarkModelItem() override;

  tq7Api::IString* getSimpleText() override { return &m_simpleText; }
  tq7Api::IString* getDetailedText() override { return &m_detailedText; }
  tq7Api::IString* getSimpleStatusText() override { return &m_simpleStatusText; }
  tq7Api::IString* getDetailedStatusText() override { return &m_detailedStatusText; }
  // The landmark's icon from the icon database; null when it has none.
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
  tq7Api::IString* getSortText() override { return getSimpleText(); }

  const tq7Api::ILandmark* getLandmark() const { return m_landmark; }

 private:
  LandmarkModelItem() = default;

  tq7Api::ILandmark* m_landmark = nullptr;
};
