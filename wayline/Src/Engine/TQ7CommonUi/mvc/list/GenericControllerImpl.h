// The controller of every list screen: owns one list model and one list
// view, answers the view's questions from the model, carries the user's
// actions to the model and the model's changes to the view. It is
// destroyed on the timer tick after its view reported that it closed.
#pragma once
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

namespace mvc {
typedef int32 FeatureID;
}

class SortMenuModelImpl;

class GenericControllerImpl : public mvc::GenericViewDelegate,
                              public mvc::GenericModelDelegate,
                              public mvc::GenericViewData,
                              public mvc::Displayable {
 public:
  // The largest side of the empty list's picture.
  enum { kMaxNoDataImageSide = 4096 };
  enum { kNoDataImage = 22055, kNoDataText = 643, kNoDataDetailedText = 712 };

  explicit GenericControllerImpl(mvc::Displayable* parent = nullptr);
  ~GenericControllerImpl() override;

  // mvc::Displayable
  int32 display() override {
    createView();
    return m_view ? 1 : 0;
  }
  void closeView(bool animated) override;
  void destroy() override;
  mvc::IView* getView() override { return m_view; }

  // mvc::GenericViewData
  int32 getStyleType() override { return m_model ? m_model->getStyleType() : 0; }
  int32 getViewPosition() override { return m_model ? m_model->getViewPosition() : 0; }
  tq7Api::IString* getTitle() override;
  int32 opensInBackground() override { return isBackgroundView() ? 1 : 0; }
  virtual bool isBackgroundView() { return m_model && m_model->isBackgroundView(); }
  bool isGrid() override { return m_model && m_model->isGrid(); }
  int32 getChaptersCount() override { return m_model ? m_model->getChaptersCount() : 0; }
  int32 getItemsCount(int32 ch) override { return m_model ? m_model->getItemsCount(ch) : 0; }
  tq7Api::IString* getChapterTitle(int32 ch) override;
  int32 getChapterType(int32 ch) override { return m_model && !m_model->isRegularChapter(ch) ? 1 : 0; }
  bool isChapterExpanded(int32 ch) override { return m_model ? m_model->isChapterExpanded(ch) : true; }
  int32 getChapterItemSize(int32) override { return 0; }
  bool hasSimpleText(int32 ch) override { return m_model && m_model->hasSimpleText(ch); }
  tq7Api::IString* getSimpleText(int32 ch, int32 it) override;
  bool allowSimpleTextWrapping(int32 ch) override { return m_model && m_model->allowSimpleTextWrapping(ch); }
  bool hasDetailedText(int32 ch) override { return m_model && m_model->hasDetailedText(ch); }
  tq7Api::IString* getDetailedText(int32 ch, int32 it) override;
  bool allowDetailedTextWrapping(int32 ch) override { return m_model && m_model->allowDetailedTextWrapping(ch); }
  bool hasSimpleStatusText(int32 ch) override { return m_model && m_model->hasSimpleStatusText(ch); }
  tq7Api::IString* getSimpleStatusText(int32 ch, int32 it) override;
  bool hasDetailedStatusText(int32 ch) override { return m_model && m_model->hasDetailedStatusText(ch); }
  tq7Api::IString* getDetailedStatusText(int32 ch, int32 it) override;
  bool hasRichText(int32 ch, int32 it) override { return m_model && m_model->hasRichText(ch, it); }
  bool hasContentImage(int32 ch) override { return m_model && m_model->hasContentImage(ch); }
  uint32* getContentImage(int32 ch, int32 it, int32 w, int32 h) override {
    return m_model ? m_model->getContentImage(ch, it, w, h) : nullptr;
  }
  float getContentImageAspectRatio(int32 ch) override { return m_model ? m_model->getContentImageAspectRatio(ch) : 0; }
  bool hasStatusImage(int32 ch) override { return m_model && m_model->hasStatusImage(ch); }
  uint32* getStatusImage(int32 ch, int32 it, int32 w, int32 h) override {
    return m_model ? m_model->getStatusImage(ch, it, w, h) : nullptr;
  }
  bool hasProgress(int32 ch) override { return m_model && m_model->hasProgress(ch); }
  bool itemHasProgress(int32 ch, int32 it) override { return m_model && m_model->itemHasProgress(ch, it); }
  float getProgressValue(int32 ch, int32 it) override { return m_model ? m_model->getProgressValue(ch, it) : 0; }
  bool isChecked(int32 ch, int32 it) override { return m_model && m_model->isChecked(ch, it); }
  bool isEnabled(int32 ch, int32 it) override { return m_model && m_model->isEnabled(ch, it); }
  int32 getItemActionsCount(int32 ch, int32 it) override { return m_model ? m_model->getItemActionsCount(ch, it) : 0; }
  int32 getItemActionId(int32 ch, int32 it, int32 a) override {
    return m_model ? m_model->getItemActionId(ch, it, a) : 0;
  }
  tq7Api::IString* getItemActionLabel(int32 ch, int32 it, int32 a) override;
  bool supportFastScroll() override { return m_model && m_model->supportFastScroll(); }
  bool isFastScrollEnabled() override { return m_model && m_model->isFastScrollEnabled(); }
  bool supportsFiltering() override { return m_model && m_model->supportsFiltering(); }
  bool reservedFilterFlag() override { return m_model && m_model->isFilteringEnabled(); }
  bool dimListWhenFiltering() override { return m_model && m_model->dimListWhenFiltering(); }
  tq7Api::IString* getFilterHint() override;
  tq7Api::IString* getFilter() override;
  int32 getFilterBarButtonsCount() override { return m_model ? m_model->getFilterBarButtonsCount() : 0; }
  tq7Api::IString* getFilterBarButtonLabel(int32 index) override;
  bool hasButtons(int32 ch) override { return m_model && m_model->hasButtons(ch); }
  mvc::IGenericButtonsArray* getButtons(int32 ch) override { return m_model ? m_model->getButtons(ch) : nullptr; }
  int32 getItemStyle(int32 ch, int32 it) override { return m_model ? m_model->getItemStyle(ch, it) : 0; }
  // Icon 22055 at width x height; null for a side of 0 or less or above
  // 4096, or when the icon is missing.
  uint32* getNoDataSectionImage(int32 width, int32 height) override;
  tq7Api::IString* getNoDataSimpleText() override;
  tq7Api::IString* getNoDataDetailedText() override;
  bool showSelectionWhenPressed(int32 ch, int32 it) override {
    return m_model && m_model->showSelectionWhenPressed(ch, it);
  }
  int32 getKeyboardType() override { return m_model ? m_model->getKeyboardType() : 0; }
  virtual bool getItemExtraFlag(int32 ch, int32 it) { return m_model && m_model->getItemExtraFlag(ch, it); }

  // mvc::GenericViewDelegate
  void notifyCloseView() override;
  bool onHardwareButtonPressed(int32 button) override;
  void onTap(int32 ch, int32 it) override { didTapItem(ch, it); }
  void didChangeFilterValue(const tq7Api::IString& text) override {
    if (m_model) m_model->setFilter(text);
  }
  void onChangeFastScrollValue(const tq7Api::IString& letter, int32* chapter) override;
  void didChooseAction(int32 ch, int32 it, int32 actionId) override;
  virtual void didMoveItem(int32 fromChapter, int32 fromItem, int32 toChapter, int32 toItem) {
    if (m_model) m_model->moveItem(fromChapter, fromItem, toChapter, toItem);
  }
  virtual void didTapItem(int32 chapter, int32 item);

  // mvc::GenericModelDelegate
  void didUpdateItem(int32 ch, int32 it) override;
  void didUpdateItemProgress(int32 ch, int32 it) override;
  void didUpdateAllItems() override;
  void didChangeViewLayout() override;

  // Hooks of the screens with a sort menu.
  virtual void openSortMenu() {}
  virtual void onSortMenuItemChosen(int32, int32, SortMenuModelImpl*) {}
  virtual void onSortMenuClosed() {}
  virtual void createView();
  // Makes and binds the feature's model and opens the view; false without a
  // model.
  virtual bool init(mvc::FeatureID featureId);

  void setModel(GenericModelImpl* model);
  GenericModelImpl* getModel() const { return m_model; }
  void setBusy(bool on);
  void destroyNow();
  mvc::FeatureID getFeatureId() const { return m_featureId; }

  // A plain controller running init(id); null when init fails.
  static GenericControllerImpl* create(mvc::FeatureID id);
  // The feature's own controller when it has one, else create(id).
  static GenericControllerImpl* createForFeature(mvc::FeatureID id);
  // The controllers of the screens built above this library, by feature id
  // (0 to 31; null forgets one); createForFeature answers theirs.
  typedef GenericControllerImpl* (*FeatureMaker)();
  static void setFeatureMaker(mvc::FeatureID id, FeatureMaker maker);
  // The feature's model, initialized; null when none or it fails.
  static GenericModelImpl* createModelForFeature(mvc::FeatureID id);

 protected:
  void resetMobileDownloadQuestion();
  // init with the controller's own model: initializes it (released when that
  // fails), binds it, opens the view and loads the rows.
  bool initWithModel(mvc::FeatureID featureId, GenericModelImpl* model);

  GenericModelImpl* m_model = nullptr;
  mvc::GenericView* m_view = nullptr;
  BusyIndicatorController* m_busyIndicator = nullptr;
  mvc::FeatureID m_featureId = -1;
  tq7ApiImpl::TStringImpl m_textBuffer;
  mvc::OffBitmap* m_noDataImage = nullptr;
};

// Makes the list model of a feature.
class ModelFactory {
 public:
  static ModelFactory* instance();
  // A new model, not yet initialized, or null.
  GenericModelImpl* createModel(mvc::FeatureID id);
};
