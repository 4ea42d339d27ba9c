// The view interfaces of the list screens that show more than a list: the
// location details with a header, the settings rows with typed values, the
// directions screen with its fields and switch buttons, and the alert screen
// with a form above its list.
#pragma once
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"

namespace mvc {

class LocationDetailsViewData : public virtual GenericViewData {
 public:
  virtual tq7Api::IString* getHeaderSimpleText() = 0;
  virtual tq7Api::IString* getHeaderDetailedTextLine(int32 index) = 0;
  virtual int32 getHeaderDetailedTextLinesCount() = 0;
  virtual uint32* getHeaderContentImage(int32 width, int32 height) = 0;
  virtual uint32* getHeaderStatusImage(int32 width, int32 height) = 0;
};

class LocationDetailsViewDelegate : public virtual GenericViewDelegate {
 public:
  virtual void didTapHeaderStatusImage() = 0;
};

class LocationDetailsView : public IView {
 public:
  virtual void setDelegate(LocationDetailsViewDelegate* delegate) = 0;
  virtual void didUpdateItem(int32 ch, int32 it) = 0;
  virtual void didUpdateAllItems() = 0;
  virtual void didUpdateStatusImage() = 0;
};

class SettingsViewData : public virtual GenericViewData {
 public:
  // The row's value (the model's), or null.
  virtual IValue* getViewStatusValue(int32 ch, int32 it) = 0;
};

class SettingsViewDelegate : public virtual GenericViewDelegate {
 public:
  // The value lives for the call only: the delegate copies what it keeps.
  virtual void onViewStatusValueChanged(int32 ch, int32 it, IValue* value) = 0;
};

class SettingsView : public virtual GenericView {
 public:
  void setDelegate(GenericViewDelegate*) override {}
  virtual void setDelegate(SettingsViewDelegate* delegate) = 0;
  virtual void didUpdateItemValue(int32 ch, int32 it) = 0;
};

class DirectionsViewData : public virtual GenericViewData {
 public:
  virtual uint32* getSwitchFieldsButtonIcon(int32 width, int32 height) = 0;
  virtual tq7Api::IString* getFieldHint(int32 field) = 0;
  virtual tq7Api::IString* getFieldText(int32 field) = 0;
  virtual int32 getFieldForCurrentLocation() = 0;
  virtual int32 getFocusedField() = 0;
  virtual tq7Api::IString* getCurrentLocationText() = 0;
  virtual bool hasSwitchButton() = 0;
  virtual int32 getSwitchButtonState() = 0;
  virtual uint32* getSwitchButtonIconForState(bool state, int32 width, int32 height) = 0;
};

class DirectionsViewDelegate : public virtual GenericViewDelegate {
 public:
  virtual void onPushSwitchFieldsButton() = 0;
  virtual void onChangeFieldValue(int32 field, const tq7Api::IString& text) = 0;
  virtual void onFocusField(int32 field) = 0;
  virtual void onPushSwitchButton() = 0;
};

class DirectionsView : public virtual GenericView {
 public:
  void setDelegate(GenericViewDelegate*) override {}
  virtual void setDirectionsDelegate(DirectionsViewDelegate* delegate) = 0;
  virtual void requestFocus(int32 field) = 0;
  virtual void didChangeFieldValue(int32 field) = 0;
  virtual void didUpdateSwitchButton() {}
};

class AlertView : public IView {
 public:
  virtual void setDelegate(GenericFormViewDelegate*, GenericViewDelegate*) {}
  virtual void didUpdateAllValues(int32) {}
  virtual void didUpdateValue(int32, int32, int32) {}
};

// The factory of these screens' views (the bridge's view factory); null when
// none can be made.
class ScreenViewFactory {
 public:
  virtual ~ScreenViewFactory() {}
  virtual LocationDetailsView* createLocationDetailsView(LocationDetailsViewData* data) = 0;
  virtual SettingsView* createSettingsView(SettingsViewData* data) = 0;
  virtual DirectionsView* createDirectionsView(DirectionsViewData* data) = 0;
  virtual AlertView* createAlertView(GenericFormViewData* form, GenericViewData* list) = 0;
};

}  // namespace mvc
