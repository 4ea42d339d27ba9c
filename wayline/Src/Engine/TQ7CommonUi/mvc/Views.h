// The view interfaces between the UI models' controllers and the platform's
// views: the root view, the list-screen view with its data and delegate
// interfaces, the button bars and the factory that makes the views.
#pragma once
#include <ApiString.h>

#include "Platform/TQ7Types.h"

namespace mvc {

class IGenericButtonsArray;
class GenericFormView;
class GenericFormViewData;
class GenericDialogView;
class GenericDialogViewData;
class WebView;
class WebViewData;
class AboutView;
class AboutViewData;
class ToolBarView;
class ToolBarViewData;

class IView {
 public:
  // Unregisters and destroys the view.
  virtual void release() = 0;
  // Asks the platform to close the screen; the view stays alive.
  virtual void close() = 0;
  virtual void showBusyIndicator() {}
  virtual void hideBusyIndicator() {}
  virtual ~IView() {}
};

class IViewData {
 public:
  virtual int32 getStyleType() { return 0; }
  virtual int32 getViewPosition() { return 0; }
  // A pair of integers, (0, 0) by default: a screen's point on the map
  // (PackScreenPosition).
  virtual int64 getReservedValue() { return 0; }
  virtual int32 getReservedInt() { return 1; }
  virtual ~IViewData() {}
};

// The pair of IViewData::getReservedValue: x in the high half, y in the low.
inline int64 PackScreenPosition(int32 x, int32 y) { return int64((uint64(uint32(x)) << 32) | uint64(uint32(y))); }
inline int32 ScreenPositionX(int64 pair) { return int32(uint32(uint64(pair) >> 32)); }
inline int32 ScreenPositionY(int64 pair) { return int32(uint32(uint64(pair))); }

class IViewDelegate {
 public:
  virtual void notifyCloseView() = 0;
  virtual bool onHardwareButtonPressed(int32) { return false; }
  virtual ~IViewDelegate() {}
};

// What a list screen shows. Texts stay the model's; images are a pointer to
// width x height x 4 bytes, owned by the model, or null.
class GenericViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual bool isExpandable() { return false; }
  // 1: the screen opens as the background screen.
  virtual int32 opensInBackground() { return 0; }
  virtual bool isGrid() { return false; }
  virtual int32 getChaptersCount() = 0;
  virtual int32 getItemsCount(int32 ch) = 0;
  virtual tq7Api::IString* getChapterTitle(int32 ch) = 0;
  virtual int32 getChapterType(int32) { return 0; }
  virtual bool isChapterExpanded(int32) { return true; }
  virtual int32 getChapterItemSize(int32) { return 0; }
  virtual bool hasSimpleText(int32) { return true; }
  virtual tq7Api::IString* getSimpleText(int32 ch, int32 it) = 0;
  virtual bool allowSimpleTextWrapping(int32) { return false; }
  virtual bool hasDetailedText(int32) { return false; }
  virtual tq7Api::IString* getDetailedText(int32, int32) { return nullptr; }
  virtual bool allowDetailedTextWrapping(int32) { return false; }
  virtual bool hasSimpleStatusText(int32) { return false; }
  virtual tq7Api::IString* getSimpleStatusText(int32, int32) { return nullptr; }
  virtual bool hasDetailedStatusText(int32) { return false; }
  virtual tq7Api::IString* getDetailedStatusText(int32, int32) { return nullptr; }
  virtual bool hasRichText(int32, int32) { return false; }
  virtual bool hasContentImage(int32) { return false; }
  virtual uint32* getContentImage(int32, int32, int32, int32) { return nullptr; }
  virtual float getContentImageAspectRatio(int32) { return 1.0f; }
  virtual bool hasStatusImage(int32) { return false; }
  virtual uint32* getStatusImage(int32, int32, int32, int32) { return nullptr; }
  virtual bool hasProgress(int32) { return false; }
  virtual bool itemHasProgress(int32, int32) { return false; }
  virtual float getProgressValue(int32, int32) { return 0; }
  virtual bool isChecked(int32, int32) { return false; }
  virtual bool isEnabled(int32, int32) { return true; }
  virtual int32 getItemActionsCount(int32, int32) { return 0; }
  virtual int32 getItemActionId(int32, int32, int32) { return 1; }
  virtual tq7Api::IString* getItemActionLabel(int32, int32, int32) { return nullptr; }
  virtual bool supportFastScroll() { return false; }
  virtual bool isFastScrollEnabled() { return false; }
  virtual bool supportsFiltering() { return false; }
  virtual bool reservedFilterFlag() { return false; }
  virtual bool dimListWhenFiltering() { return false; }
  virtual tq7Api::IString* getFilterHint() { return nullptr; }
  virtual tq7Api::IString* getFilter() { return nullptr; }
  virtual int32 getFilterBarButtonsCount() { return 0; }
  virtual tq7Api::IString* getFilterBarButtonLabel(int32) { return nullptr; }
  virtual void reservedBarOperation(int32) {}
  virtual bool hasButtons(int32) { return false; }
  virtual IGenericButtonsArray* getButtons(int32) { return nullptr; }
  virtual int32 getItemStyle(int32, int32) { return 0; }
  virtual uint32* getNoDataSectionImage(int32, int32) { return nullptr; }
  virtual tq7Api::IString* getNoDataSimpleText() { return nullptr; }
  virtual tq7Api::IString* getNoDataDetailedText() { return nullptr; }
  virtual void reservedItemOperation(int32, int32) {}
  virtual bool showSelectionWhenPressed(int32, int32) { return true; }
  virtual int32 getKeyboardType() { return 0; }
};

// The user's actions on a list screen.
class GenericViewDelegate : public IViewDelegate {
 public:
  virtual void onTap(int32 ch, int32 it) = 0;
  virtual void onPushButton(int32, int32) {}
  virtual void onPushFilterBarButton(int32) {}
  virtual void onPushKeyboardSubmitButton() {}
  virtual void didChangeFilterValue(const tq7Api::IString&) {}
  // *result stays 0 unless the delegate sets it.
  virtual void onChangeFastScrollValue(const tq7Api::IString&, int32*) {}
  virtual void didChooseAction(int32, int32, int32) {}
  virtual void reservedDelegateOperation() {}
};

// The list screen's view: the controller's change notices.
class GenericView : public IView {
 public:
  virtual void setDelegate(GenericViewDelegate* delegate) = 0;
  virtual void didChangeViewLayout() {}
  virtual void didUpdateItem(int32 chapter, int32 item) = 0;
  virtual void didUpdateItemProgress(int32, int32) {}
  virtual void didUpdateAllItems() = 0;
  virtual void didUpdateButton(int32, int32) {}
  virtual void didUpdateAllButtons(int32) {}
  virtual void reservedNotification() {}
};

// Makes the platform's views of the controllers and carries out their
// navigation requests.
class GenericViewFactory {
 public:
  // Kinds of createUnmanagedView: a place's location record (2), its lines
  // shared in a message (3), a text (4).
  enum { kUnmanagedLocation = 2, kUnmanagedMessage = 3, kUnmanagedText = 4 };

  virtual ~GenericViewFactory() {}
  // The list screen's view, opened (as the background screen when the data
  // says so); null when none can be made.
  virtual GenericView* createGenericView(GenericViewData* data) = 0;
  // A screen the platform shows without a native view: data is null, an
  // engine text (kind 4) or a landmark (kinds 2 and 3); other kinds send no
  // data.
  virtual void createUnmanagedView(int32 kind, const void* data) = 0;
  virtual void popToView(IView* view) = 0;
  virtual void popToMap() = 0;
  virtual void showBackgroundView() = 0;
  virtual void hideBackgroundView() = 0;
  virtual void showBusyIndicator() = 0;
  virtual void hideBusyIndicator() = 0;
  // A form's view, opened at once; null when none can be made.
  virtual GenericFormView* createFormView(GenericFormViewData*) { return nullptr; }
  // A dialog's view, opened at once; null when none can be made.
  virtual GenericDialogView* createDialogView(GenericDialogViewData*) { return nullptr; }
  // A web page's view, opened at once; null when none can be made.
  virtual WebView* createWebView(WebViewData*) { return nullptr; }
  // The About screen's view, opened at once; null when none can be made.
  virtual AboutView* createAboutView(AboutViewData*) { return nullptr; }
  // A tool bar's view, opened at once; null when none can be made.
  virtual ToolBarView* createToolBarView(ToolBarViewData*) { return nullptr; }
};

// The factory every controller takes its views from (not owned; null: none).
void SetViewFactory(GenericViewFactory* factory);
GenericViewFactory* GetViewFactory();

}  // namespace mvc
