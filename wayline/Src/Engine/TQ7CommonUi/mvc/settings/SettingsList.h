// What the settings screens share: a list model of setting rows whose
// values the Java settings view reads (a boolean shows as a switch, any
// other value as a status text), and a controller that routes taps and
// changed values to the rows and redraws a row when its secondary screen
// closes or its value changed.
#pragma once
#include <deque>
#include <utility>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/ListViewSide.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"

namespace mvc {

class SettingsListModel : public GenericModelImpl {
 public:
  bool hasContentImage(int32) override { return false; }
  bool hasStatusImage(int32) override { return false; }
  // The row's handler read; null outside the list.
  IValue* getViewStatusValue(int32 chapter, int32 row);
  SettingItem* getSetting(int32 chapter, int32 row) { return dynamic_cast<SettingItem*>(getItem(chapter, row)); }
  // Receives a changed value before a row gets it.
  CValue& scratch() { return m_scratch; }
  // The generic reload: every row changed.
  void reload() override {
    if (m_delegate) m_delegate->didUpdateAllItems();
  }
  void refresh() { reload(); }
  void notifyRow(int32 chapter, int32 row) {
    if (m_delegate && chapter >= 0 && row >= 0) m_delegate->didUpdateItem(chapter, row);
  }

 protected:
  ~SettingsListModel() override {}
  // A row titled with UI string titleId appended to the chapter.
  void addSetting(int32 chapter, int32 titleId, uint32 key, SettingHandler handler);

 private:
  CValue m_scratch;
};

class SettingsListController : public GenericControllerImpl {
 public:
  enum { kStyle = 2 };
  ~SettingsListController() override;

  int32 getStyleType() override { return kStyle; }
  void createView() override;
  void childDestroyed(Displayable* child) override;
  // Remembers the row and activates it.
  void onTap(int32 chapter, int32 row) override;
  void didTapItem(int32 chapter, int32 row) override { onTap(chapter, row); }
  IValue* getViewStatusValue(int32 chapter, int32 row);
  // The row stores the value; the row is redrawn (on the next tick when
  // the screen defers its redraws).
  void onViewStatusValueChanged(int32 chapter, int32 row, IValue* value);
  SettingsListModel* getSettingsModel() { return static_cast<SettingsListModel*>(m_model); }
  SettingsView* getSettingsView() { return m_view ? m_settingsView : nullptr; }

 protected:
  SettingsListController(bool deferRedraws) : GenericControllerImpl(nullptr), m_side(*this), m_defer(deferRedraws) {}

 private:
  class ViewSide : public ListViewSide<SettingsViewData, SettingsViewDelegate> {
   public:
    explicit ViewSide(SettingsListController& owner) : ListViewSide(owner), m_settings(owner) {}
    IValue* getViewStatusValue(int32 ch, int32 it) override { return m_settings.getViewStatusValue(ch, it); }
    void onViewStatusValueChanged(int32 ch, int32 it, IValue* value) override {
      m_settings.onViewStatusValueChanged(ch, it, value);
    }

   private:
    SettingsListController& m_settings;
  };
  // Takes the first pending row off and redraws it while the view exists.
  void redrawFirstPending();

  ViewSide m_side;
  SettingsView* m_settingsView = nullptr;
  std::deque<std::pair<int32, int32>> m_pendingRows;
  int32 m_tappedChapter = -1, m_tappedRow = -1;
  bool m_defer;
};

}  // namespace mvc
