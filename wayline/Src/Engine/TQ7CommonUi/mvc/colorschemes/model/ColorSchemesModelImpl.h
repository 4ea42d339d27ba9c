// The colour-schemes screen: the built-in "Default" scheme first, the
// installed schemes and the shop's colour-scheme catalogue; choosing a row
// stores it as the colour-scheme setting (key 81), which the settings store
// applies to the map.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/ContentChoiceList.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"

class ColorSchemeModelItem : public ContentStoreModelItem {
 public:
  explicit ColorSchemeModelItem(CContentStoreItem* item) : ContentStoreModelItem(item, false) {}
  // The stored scheme is this scheme's file (letter case ignored).
  bool isChecked() override;
  tq7Api::IString* getSortText() override { return &m_simpleText; }
};

// The row of the built-in scheme (UI string 423).
class DefaultColorSchemeModelItem : public ModelItem {
 public:
  enum : int32 { kTextDefault = 423 };
  DefaultColorSchemeModelItem();
  // The stored scheme is "Default" (letter case ignored).
  bool isChecked() override;
  tq7Api::IString* getSortText() override { return &m_simpleText; }
};

class ColorSchemesModelImpl : public ContentChoiceModelImpl {
 public:
  enum : int32 { kColorSchemesKind = 2, kColorSchemeSetting = 81, kTextTitle = 425 };
  ColorSchemesModelImpl() : ContentChoiceModelImpl(kColorSchemesKind, kColorSchemeSetting, kTextTitle) {}
  bool hasContentImage(int32) override { return false; }
  ModelItem* createExtrasItem(CContentStoreItem* element) override { return new ColorSchemeModelItem(element); }
  DefaultColorSchemeModelItem* defaultRow() const { return m_defaultRow; }

 protected:
  CExtrasList* installedList() override;
  // Sorts the schemes and puts a new default row first in chapter 0.
  void rowsAdded() override;
  bool valueOf(ModelItem* row, tq7PWString& value) override;
  bool offersNoAction(ModelItem* row) override { return row == m_defaultRow; }

 private:
  DefaultColorSchemeModelItem* m_defaultRow = nullptr;
};

namespace mvc {

class ColorSchemesControllerImpl : public ContentChoiceControllerImpl {
 public:
  enum : int32 { kFeature = 4 };
  class SortMenuModel : public FilterMenuModel {
   public:
    explicit SortMenuModel(ContentChoiceControllerImpl* owner) : FilterMenuModel(owner) {}
  };
  // The colour-schemes screen, made and shown on first use (null without
  // its model).
  static ColorSchemesControllerImpl* instance();
  static ColorSchemesControllerImpl* existing();

 protected:
  FilterMenuModel* makeFilterMenu() override { return new SortMenuModel(this); }

 private:
  ColorSchemesControllerImpl() {}
  ~ColorSchemesControllerImpl() override;
};

}  // namespace mvc
