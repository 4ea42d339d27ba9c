// The cars screen: the 3D car models of the augmented-reality view, the
// installed ones and the shop's car-model catalogue; choosing an installed
// model stores it as the car setting (key 89).
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/ContentChoiceList.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"

class CarsModelItem : public ExtrasModelItem {
 public:
  explicit CarsModelItem(CContentStoreItem* item);
  // The stored car is this model's file (letter case ignored).
  bool isChecked() override;
  // Deletes the content; while the shop is usable the row stays (the model
  // can be downloaded again).
  bool remove() override;
};

class CarsModelImpl : public ContentChoiceModelImpl {
 public:
  enum : int32 { kCarModelsKind = 1, kCarSetting = 89, kTextTitle = 514 };
  CarsModelImpl() : ContentChoiceModelImpl(kCarModelsKind, kCarSetting, kTextTitle) {}
  ModelItem* createExtrasItem(CContentStoreItem* element) override { return new CarsModelItem(element); }

 protected:
  CExtrasList* installedList() override;
};

namespace mvc {

class CarsControllerImpl : public ContentChoiceControllerImpl {
 public:
  enum : int32 { kFeature = 2 };
  class SortMenuModel : public FilterMenuModel {
   public:
    explicit SortMenuModel(ContentChoiceControllerImpl* owner) : FilterMenuModel(owner) {}
  };
  // The cars screen, made and shown on first use (null without its model).
  static CarsControllerImpl* instance();
  static CarsControllerImpl* existing();

 protected:
  FilterMenuModel* makeFilterMenu() override { return new SortMenuModel(this); }

 private:
  CarsControllerImpl() {}
  ~CarsControllerImpl() override;
};

}  // namespace mvc
