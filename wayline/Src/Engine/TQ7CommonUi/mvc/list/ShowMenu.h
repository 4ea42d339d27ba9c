// The show menu (feature 7): what the main map shows. Chapter 0 switches
// traffic, buildings, each online overlay and the favourites; chapter 1
// chooses one of two map styles; chapter 2 switches all POI categories or
// each one. Every tap is written at once into the common-UI settings (or,
// for an online overlay, handed to the overlays controller); the settings'
// change handlers bring it onto the map. The screen follows overlay list
// changes (the list built again) and shop notices (the list redrawn).
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Platform/DString.h"

namespace tq7Api {
class IMarkerOverlayInfo;
}

namespace mvc {

// The show menu reads and writes by key the screen controller's settings
// store (the one the controller registers once it started; without one
// every row reads as off and nothing is written).

// Bool settings bound to a row: the row is checked while the setting is on.
class ShowSettingItem : public SimpleModelItem {
 public:
  ShowSettingItem(int32 textId, int32 iconId, int32 setting);
  bool isChecked() override;
  // Writes the negation of the checked state; false when refused.
  virtual bool toggle();

 private:
  int32 m_setting;
};

class ShowTrafficItem : public ShowSettingItem {
 public:
  enum { kText = 143, kIcon = 22082, kSetting = 23 };
  ShowTrafficItem() : ShowSettingItem(kText, kIcon, kSetting) {}
};

class ShowBuildingsItem : public ShowSettingItem {
 public:
  enum { kText = 118, kIcon = 22076, kSetting = 25 };
  ShowBuildingsItem() : ShowSettingItem(kText, kIcon, kSetting) {}
};

class ShowFavoritesItem : public ShowSettingItem {
 public:
  enum { kText = 39, kIcon = 22063, kSetting = 24 };
  ShowFavoritesItem() : ShowSettingItem(kText, kIcon, kSetting) {}
};

// An online overlay of the services manager's list (not owned), switched
// through the overlays controller.
class OverlayModelItem : public ModelItem {
 public:
  explicit OverlayModelItem(tq7Api::IMarkerOverlayInfo* overlay);
  tq7Api::IString* getSimpleText() override { return &m_simpleText; }
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
  bool isChecked() override;
  void toggle();
  tq7Api::IMarkerOverlayInfo* getOverlay() const { return m_overlay; }

 private:
  tq7Api::IMarkerOverlayInfo* m_overlay;
  tq7PWString m_name;
};

class ShowModel : public GenericModelImpl {
 public:
  enum {
    kTitle = 30,
    kLayersChapter = 116,
    kStylesChapter = 120,
    kCategoriesChapter = 40,
    kStyle0Text = 663,
    kStyle0Icon = 22079,
    kStyle1Text = 122,
    kStyle1Icon = 22078,
    kAllCategoriesText = 124,
    kSafetyOverlay = 0x8100,
    kHiddenOverlay = 0xA000
  };
  enum { kSafetyInstalled = 14, kMapStyle = 58, kShowPois = 93 };

  // A POI category of the categories list.
  class ShowModelItem : public ModelItem {
   public:
    ShowModelItem(int32 categoryId, int32 index, const tq7Api::IString& name);
    tq7Api::IString* getSimpleText() override { return &m_simpleText; }
    tq7Api::IString* getSortText() override { return &m_simpleText; }
    uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
    int64 getContentId() override { return int64(m_categoryId); }
    // The category at this row's position in the settings' current set;
    // null (asserted "category") without one.
    const tq7Api::ILandmarkCategory* getCategoryItem();

   private:
    int32 m_categoryId;
    int32 m_index;
  };

  ShowModel();
  bool initialize() override;
  void reload() override;
  int32 getStyleType() override { return 2; }
  bool hasStatusImage(int32) override { return true; }
  uint32* getStatusImage(int32 chapter, int32 item, int32 width, int32 height) override;
  bool isChecked(int32 chapter, int32 item) override;
  void setChecked(int32 chapter, int32 item) override;
  bool allPOIChecked();
  bool isAllChecked() const { return m_allChecked; }

 private:
  // Category c shown; on a row shown unchecked while "all" is checked,
  // "all" is cleared and redrawn.
  bool categoryShown(int32 c);
  bool mapStyleIs(int32 style);
  void dropStatusImage(int32 chapter, int32 item);
  void tell(int32 chapter, int32 item);

  tq7Api::ITQ7PoiCategories* m_poiCategories = nullptr;
  bool m_allChecked = false;
};

class ShowController : public GenericControllerImpl,
                       public OverlaysController::UpdateObserver,
                       public ShopController::Observer {
 public:
  enum { kFeature = 7 };
  // The show menu, initialised and registered; null when its model cannot
  // be made.
  static ShowController* create();
  ~ShowController() override;
  int32 getStyleType() override { return 2; }
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  bool init(mvc::FeatureID featureId) override;
  // OverlaysController::UpdateObserver
  void onOverlaysUpdated() override;
  // ShopController::Observer
  bool onShopContentChanged() override;

 private:
  ShowController();
  void leaveObservers();
};

}  // namespace mvc
