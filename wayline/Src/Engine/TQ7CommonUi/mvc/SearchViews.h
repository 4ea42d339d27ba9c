// The view interfaces of the two search screens that are not lists: the
// address-search form (country, city, street, house number fields with a
// result list under them) and the search bar over the map (a filter field
// with a hint, a left and a right button and an optional pop-up list of
// actions). Their controllers implement the data and delegate interfaces;
// the platform's views implement the view interfaces.
#pragma once
#include <ApiString.h>

#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/TQ7Types.h"

namespace mvc {

struct TImageSize {
  int32 width;
  int32 height;
};

class AddressSearchViewDelegate;

class AddressSearchView : public IView {
 public:
  virtual void setDelegate(AddressSearchViewDelegate* delegate) = 0;
  virtual void requestFocus(int32 field) = 0;
  virtual void didChangeFieldState(int32 field) = 0;
  virtual void didChangeSearchButtonState() = 0;
  virtual void didChangeFieldValue(int32 field) = 0;
  virtual void didUpdateCountryIcon() = 0;
  virtual void didUpdateAllItems() = 0;
};

// Pictures are width x height x 4 bytes owned by the controller, or null.
class AddressSearchViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual tq7Api::IString* getValue(int32 field) = 0;
  virtual tq7Api::IString* getHint(int32 field) = 0;
  virtual bool isVisible(int32 field) = 0;
  virtual bool isEnabled(int32 field) = 0;
  virtual bool isSearchButtonEnabled() = 0;
  virtual uint32* getCountryIcon(int32 width, int32 height) = 0;
  virtual uint32* getSearchButtonIcon(int32 width, int32 height) = 0;
  virtual int32 getItemsCount() = 0;
  virtual tq7Api::IString* getText(int32 item) = 0;
  virtual bool hasContentImage(int32 item) = 0;
  virtual uint32* getContentImage(int32 item, TImageSize size) = 0;
  virtual int32 getReservedQuery() { return 0; }
  // The id of the field whose results the list shows.
  virtual int32 getSelectedField() { return 0; }
};

class AddressSearchViewDelegate : public IViewDelegate {
 public:
  virtual void didTapField(int32 field) = 0;
  virtual void didChangeFieldValue(int32 field, const tq7Api::IString& value) = 0;
  virtual void didTapItem(int32 item) = 0;
  virtual void didTapCountryButton() = 0;
  virtual void didTapSearchButton() = 0;
};

class SearchBarViewDelegate;

class SearchBarView : public IView {
 public:
  virtual void setDelegate(SearchBarViewDelegate* delegate) = 0;
  virtual void didChangeFilterValue() = 0;
  virtual void didChangeFilterHint() = 0;
};

class SearchBarViewData : public IViewData {
 public:
  virtual tq7Api::IString* getFilterValue() = 0;
  virtual tq7Api::IString* getFilterHint() = 0;
  virtual uint32* getFilterIcon(int32, int32) { return nullptr; }
  virtual tq7Api::IString* getLeftButtonLabel() = 0;
  virtual uint32* getLeftButtonIcon(int32 width, int32 height) = 0;
  virtual int32 getLeftButtonReserved() { return 0; }
  virtual tq7Api::IString* getRightButtonLabel() = 0;
  virtual uint32* getRightButtonIcon(int32 width, int32 height) = 0;
  virtual int32 getRightButtonReserved() { return 0; }
  virtual bool hasActionsPopup() = 0;
  // The pop-up list of actions (chapter 0), or null.
  virtual GenericViewData* getPopupActionsData() = 0;
  virtual GenericViewDelegate* getPopupActionsDelegate() = 0;
};

class SearchBarViewDelegate : public IViewDelegate {
 public:
  virtual void didPushLeftButton() = 0;
  virtual void didPushRightButton() = 0;
  virtual void didChangeFilterValue(const tq7Api::IString& value) = 0;
  virtual void didTapFilter() = 0;
};

// Makes the search screens' views (the platform's view factory implements
// it beside GenericViewFactory); null when none can be made.
class SearchViewFactory {
 public:
  virtual ~SearchViewFactory() {}
  virtual AddressSearchView* createAddressSearchView(AddressSearchViewData* data) = 0;
  virtual SearchBarView* createSearchBarView(SearchBarViewData* data) = 0;
};

}  // namespace mvc
