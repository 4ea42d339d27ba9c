// The list screens that choose one installed content item of a kind as a
// setting (the car model, the colour scheme): the installed items and, while
// the shop is usable, the kind's catalogue of the content store, opened one
// operation at a time; a filter narrows the rows to installed items; a tap on
// an installed row stores its identifier (its file) and closes the screen, a
// tap on another row downloads, resumes or cancels it.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

class CContentStoreItem;
class CExtrasList;

class ContentChoiceModelImpl : public GenericModelImpl {
 public:
  // Browsing: 0 start, 1 content store opened, 2 the kind's catalogue
  // requested, 3 done.
  enum Step : int32 { kStart = 0, kStoreOpened = 1, kCatalogRequested = 2, kDone = 3 };
  enum : int32 { kActionDelete = 1, kTextDelete = 135 };

  bool initialize() override;
  // (The shop's notices reload the list: all rows again.)
  void reload() override { refresh(); }
  // All rows again: clearRows, the installed ones, then (without a filter)
  // the walk; the view is told that all rows changed.
  void refresh();
  // Removes every row and chapter.
  void clearRows() { clear(); }
  bool performNextStep() override;
  // A failed catalogue operation moves the walk one step back (see
  // onOperationFailed).
  void onAsyncOperationFailed(int32) override { onOperationFailed(); }
  // The catalogue requested goes back to the store opened, the store opened
  // back to the start: the next load opens them again.
  virtual void onOperationFailed();
  bool acceptsExtrasType(tq7Api::TExtrasType type) override { return int32(type) == m_kind; }
  void OnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32 result) override;
  void OnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) override;

  bool hasStatusImage(int32) override { return true; }
  bool hasProgress(int32) override { return true; }
  bool isChecked(int32 chapter, int32 item) override;
  // The tap on a row of tap kind 0: selectItem.
  void setChecked(int32 chapter, int32 item) override { selectItem(chapter, item); }
  int32 getItemActionsCount(int32 chapter, int32 item) override;
  int32 getItemActionId(int32, int32, int32) override { return kActionDelete; }
  tq7Api::IString* getItemActionLabel(int32 chapter, int32 item, int32 action) override;

  // Stores the row's value in the setting and redraws the rows whose check
  // changed; a row whose content is not installed changes nothing.
  void selectItem(int32 chapter, int32 item);
  // 0 all rows, 1 installed rows only; a change refreshes the list (the
  // text filter of the list is GenericModelImpl's setFilter).
  void setStatusFilter(int32 filter);
  int32 getStatusFilter() const { return m_statusFilter; }
  int32 getStep() const { return m_step; }
  int32 getSettingKey() const { return m_settingKey; }

  // The value a content row stores: its file.
  static tq7PWString Identifier(CContentStoreItem* item);
  // The setting's stored text (empty without a settings store).
  static tq7PWString Stored(int32 key);
  // Whether the setting holds a text and it is value, letter case ignored.
  static bool StoredIs(int32 key, const tq7PWString& value);

 protected:
  ContentChoiceModelImpl(int32 kind, int32 settingKey, int32 titleId);
  // The installed items of the kind.
  virtual CExtrasList* installedList() = 0;
  // The rows are in place (after the installed items and after the
  // catalogue): a model adds its own rows here.
  virtual void rowsAdded() {}
  // The value a row stores; false when the row cannot be chosen.
  virtual bool valueOf(ModelItem* row, tq7PWString& value);
  // Rows without the delete action besides the checked one.
  virtual bool offersNoAction(ModelItem*) { return false; }
  // Whether a walk may start: none started or the last one done.
  virtual bool browsingIdle() const { return m_step == kStart || m_step == kDone; }
  // The chapter of the installed items with their rows.
  virtual void addInstalledItems();
  void startBrowsing();
  void addCatalogItems();
  void addListItems(CExtrasList* list);
  void addEntry(CContentStoreItem* item);

  const int32 m_kind, m_settingKey, m_titleId;
  int32 m_step = kStart;
  int32 m_statusFilter = 0;
  tq7ApiImpl::TStringImpl m_chapterTitle;
  tq7ApiImpl::TStringImpl m_text;
};

namespace mvc {

// The screen over a content-choice model: the filter menu (all, installed)
// and closing once an installed row was chosen.
class ContentChoiceControllerImpl : public GenericControllerImpl {
 public:
  enum : int32 { kTextFilterTitle = 20, kTextAll = 789, kTextInstalled = 790 };
  // The filter menu's rows: all (0) and installed (1); checked is the
  // owner's chosen row.
  class FilterMenuModel : public SortMenuModelImpl {
   public:
    explicit FilterMenuModel(ContentChoiceControllerImpl* owner) : m_owner(owner) {}
    bool initialize() override;
    bool isChecked(int32 chapter, int32 item) override;

   private:
    ContentChoiceControllerImpl* m_owner;
  };

  void openFilterMenu();
  // The filter menu's row (chapter, row) was chosen: its value becomes the
  // model's status filter when it differs from the chosen row.
  void onFilterChosen(int32 chapter, int32 item, SortMenuModelImpl* model);
  // The filter menu closed: it is forgotten.
  void onFilterMenuClosed() { m_filterMenu = nullptr; }
  // The filter menu's notices (the menu calls its owner's sort-menu slots).
  void onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* model) override {
    onFilterChosen(chapter, item, model);
  }
  void onSortMenuClosed() override { onFilterMenuClosed(); }
  bool onHardwareButtonPressed(int32 button) override;
  // Button 0 of the filter bar opens (or closes) the filter menu.
  void onPushButton(int32 bar, int32 button) override {
    if (bar == m_filterButton && button == 0) openFilterMenu();
  }
  void onTap(int32 chapter, int32 item) override;
  void didUpdateItem(int32 chapter, int32 item) override;
  ContentChoiceModelImpl* choices() const { return static_cast<ContentChoiceModelImpl*>(m_model); }
  int32 getSelectedFilterRow() const { return m_selectedFilterRow; }
  SortMenuControllerImpl* filterMenu() const { return m_filterMenu; }

 protected:
  ContentChoiceControllerImpl() : GenericControllerImpl(nullptr) {}
  ~ContentChoiceControllerImpl() override;
  // Binds the feature's model, opens the view and loads the rows.
  bool open(FeatureID feature);
  virtual FilterMenuModel* makeFilterMenu() { return new FilterMenuModel(this); }

  int32 m_selectedFilterRow = 0;
  int32 m_filterButton = 1;
  SortMenuControllerImpl* m_filterMenu = nullptr;
};

}  // namespace mvc
