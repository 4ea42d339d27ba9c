// The POI categories the map shows (the value of the settings store's POI
// sets): a copy of the POI categories of the common UI's category helper
// with one visibility flag each.
#pragma once
#include <TQ7CommonUiSettings.h>

#include <string>
#include <vector>

#include "Engine/Landmarks/LandmarkCategories.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"

class CTQ7PoiCategories : public tq7Api::ITQ7PoiCategories, public tq7Alloc {
 public:
  typedef tq7ApiImpl::CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord> TCategoryList;

  const tq7Api::IList<tq7Api::ILandmarkCategory>* GetCategories() const override { return &m_categories; }
  bool IsVisible(int index) const override { return m_flags.IsVisible(index); }
  int SetVisible(bool visible, int index) override { return m_flags.SetVisible(visible, index); }

  // Copies the categories (every one hidden), then shows those whose id is
  // listed. False without a services manager or categories.
  bool Init(const std::vector<int32>& defaultIds);
  // The stored form: "%d" of every flag followed by "<TQ7>"; a text whose
  // count differs from the categories' leaves the flags.
  bool Load(const std::string& text) { return m_flags.Load(text); }
  std::string Store() const { return m_flags.Store(); }
  int32 Count() const { return m_flags.Count(); }

 private:
  TCategoryList m_categories;
  tq7CommonUi::PoiCategories m_flags;
};
