// The maps screen: the installed maps and, while the shop is usable, the
// shop's maps catalogue walked one catalogue operation at a time (the root,
// then each of its folders), in alphabetical chapters; a status filter
// narrows the rows to one group of download states; after an update the
// new maps can be marked and downloaded once.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

class CContentStoreBrowser;

class MapsModelImpl : public GenericModelImpl {
 public:
  enum Step : int32 {
    kNone = 0, kOpenContentStore = 1, kOpenMapsCatalog = 2, kOpenSubcatalog = 3, kOpenParentCatalog = 4,
    kOpenRootParentCatalog = 5, kDone = 6
  };
  enum : int32 { kTextTitle = 26, kTextFilterHint = 21, kTextDelete = 135, kActionDelete = 1, kMapsKind = 3 };

  class MapModelItem : public ExtrasModelItem {
   public:
    MapModelItem(CContentStoreItem* item, bool filtered);
    // Deletes the content; while the shop is usable a row of the full list
    // stays (it can be downloaded again).
    bool remove() override;
    bool isFiltered() const { return m_filtered; }

   private:
    bool m_filtered;
  };

  MapsModelImpl();
  ~MapsModelImpl() override;

  bool initialize() override;
  void reload() override { refresh(); }
  void refresh();
  bool performNextStep() override;
  void onAsyncOperationFailed(int32 code) override;
  void NotifyComplete(int result, const tq7Api::IString* message) override;
  bool acceptsExtrasType(tq7Api::TExtrasType type) override { return type == kMapsKind; }
  ModelItem* createExtrasItem(CContentStoreItem* element) override;
  ModelItem* createCatalogItem(CContentStoreItem* element) override { return createExtrasItem(element); }

  bool allowSimpleTextWrapping(int32) override { return true; }
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasStatusImage(int32) override { return true; }
  bool hasProgress(int32) override { return true; }
  bool supportFastScroll() override { return true; }
  bool supportsFiltering() override { return true; }
  bool dimListWhenFiltering() override { return true; }
  bool hasContentImage(int32 chapter) override;
  int32 getItemActionsCount(int32 chapter, int32 item) override;
  int32 getItemActionId(int32, int32, int32) override { return kActionDelete; }
  tq7Api::IString* getItemActionLabel(int32 chapter, int32 item, int32 action) override;
  tq7Api::IString* getFilterHint() override;

  // 0 all rows; 1 installed (1); 2 downloading (5, 7); 3 waiting (4, 6);
  // 4 partial (2, 3). A change refreshes the list.
  void setStatusFilter(int32 filter);
  int32 getStatusFilter() const { return m_statusFilter; }
  // Only these maps are listed, and their downloads start once.
  void setNewMapIds(const std::vector<int64>& ids);
  int32 getStep() const { return m_step; }
  // Whether a status is in a filter's group (filter 0: every status).
  static bool InFilter(int32 filter, int32 status);

 private:
  CContentStoreBrowser* browser();
  void startCall(AsyncCall* call);
  void openRoot();
  void openSubcatalog();
  // The index of the first folder at or after from; -1 when none.
  int32 nextFolder(int32 from);
  void addCatalogItems();
  void addListItems(CExtrasList* list);
  void addEntry(CContentStoreItem* item, std::vector<std::pair<int32, int32>>& added);
  void finishNewMapsPass(const std::vector<std::pair<int32, int32>>& added);
  void loaded();

  ListIconsCache* m_iconCaches[2] = {};
  tq7ApiImpl::TStringImpl m_savedFilterText;
  int32 m_step = kNone;
  int32 m_statusFilter = 0;
  int64 m_catalogCount = 0;
  int64 m_catalogIndex = 0;
  std::vector<int64> m_newMapIds;
  bool m_newMapsPass = false;
  tq7ApiImpl::TStringImpl m_text;
};

namespace mvc {

class MapsViewController : public GenericControllerImpl {
 public:
  enum : int32 { kTextFilterTitle = 20 };
  class SortMenuModel : public SortMenuModelImpl {
   public:
    bool initialize() override;
    bool isChecked(int32 chapter, int32 item) override;
  };

  // The maps screen, made and shown on first use.
  static MapsViewController* instance();
  static MapsViewController* existing();
  // The maps screen over only these maps (when none is open).
  static MapsViewController* openWithNewMaps(const std::vector<int64>& ids);

  void openFilterMenu();
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* model) override;
  void onSortMenuClosed() override { m_filterMenu = nullptr; }
  bool onHardwareButtonPressed(int32 button) override;
  // Button 0 of the filter bar opens (or closes) the filter menu.
  void onPushButton(int32 bar, int32 button) override {
    if (bar == m_filterButton && button == 0) openFilterMenu();
  }
  void didUpdateItem(int32 chapter, int32 item) override;
  MapsModelImpl* maps() const { return static_cast<MapsModelImpl*>(m_model); }
  int32 getSelectedFilterRow() const { return m_selectedFilterRow; }
  SortMenuControllerImpl* filterMenu() const { return m_filterMenu; }

 private:
  MapsViewController() : GenericControllerImpl(nullptr) {}
  ~MapsViewController() override;
  static MapsViewController* make(const std::vector<int64>* newMaps);
  int32 m_selectedFilterRow = 0;
  int32 m_filterButton = 1;
  SortMenuControllerImpl* m_filterMenu = nullptr;
};

}  // namespace mvc
