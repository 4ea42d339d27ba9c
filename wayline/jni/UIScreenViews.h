// The proxies of the list screens that show more than a list: each is a list
// proxy (same registry, same id counter, served by the list natives) that
// also implements its screen's own view and serves natives of its own; the
// alert screen's proxy is a list proxy and a form proxy under one id of its
// own counter (from 100).
#pragma once
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "UIGenericFormView.h"
#include "UIGenericViewData.h"

class UIGenericViewWithHeader : public mvc::LocationDetailsView, public UIGenericViewData {
 public:
  explicit UIGenericViewWithHeader(mvc::LocationDetailsViewData* data);
  void release() override { UIGenericViewData::release(); }
  void close() override { UIGenericViewData::close(); }
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  void setDelegate(mvc::LocationDetailsViewDelegate* delegate) override;
  void setDelegate(mvc::GenericViewDelegate* delegate) override { UIGenericViewData::setDelegate(delegate); }
  void didUpdateItem(int32 ch, int32 it) override;
  void didUpdateAllItems() override;
  void didUpdateStatusImage() override;
  void openView(int64 activityId) override;
  mvc::LocationDetailsViewData* header() const { return m_header; }
  mvc::LocationDetailsViewDelegate* headerDelegate() const;

 private:
  mvc::LocationDetailsViewData* m_header;
};

class UIGenericSettingsView : public mvc::SettingsView, public UIGenericViewData {
 public:
  explicit UIGenericSettingsView(mvc::SettingsViewData* data);
  // The list screen's own setDelegate does nothing here.
  void setDelegate(mvc::GenericViewDelegate*) override {}
  void setDelegate(mvc::SettingsViewDelegate* delegate) override;
  void didChangeViewLayout() override {}
  void didUpdateItemProgress(int32, int32) override {}
  void didUpdateButton(int32, int32) override {}
  void didUpdateAllButtons(int32) override {}
  void didUpdateItem(int32 ch, int32 it) override;
  void didUpdateAllItems() override;
  void didUpdateItemValue(int32 ch, int32 it) override;
  void openView(int64 activityId) override;
  mvc::SettingsViewData* settings() const { return m_settings; }
  mvc::SettingsViewDelegate* settingsDelegate() const;

 private:
  mvc::SettingsViewData* m_settings;
};

class UIGenericDirectionsView : public mvc::DirectionsView, public UIGenericViewData {
 public:
  explicit UIGenericDirectionsView(mvc::DirectionsViewData* data);
  void setDelegate(mvc::GenericViewDelegate*) override {}
  void setDirectionsDelegate(mvc::DirectionsViewDelegate* delegate) override;
  void didChangeViewLayout() override {}
  void didUpdateItemProgress(int32, int32) override {}
  void requestFocus(int32 field) override;
  void didChangeFieldValue(int32 field) override;
  void didUpdateSwitchButton() override;
  void openView(int64 activityId) override;
  mvc::DirectionsViewData* directions() const { return m_directions; }
  mvc::DirectionsViewDelegate* directionsDelegate() const;

 private:
  mvc::DirectionsViewData* m_directions;
};

class UIAlertsViewData : public mvc::AlertView, public UIGenericViewData, public UIGenericFormView {
 public:
  typedef std::map<int64, UIAlertsViewData*> Registry;

  UIAlertsViewData(mvc::GenericFormViewData* form, mvc::GenericViewData* list);
  ~UIAlertsViewData() override;

  void release() override;
  void close() override;
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  void setDelegate(mvc::GenericFormViewDelegate* form, mvc::GenericViewDelegate* list) override;
  // The list's and the form's own delegates stay reachable beside the alert's pair.
  using UIGenericViewData::setDelegate;
  using UIGenericFormView::setDelegate;
  void didUpdateAllValues(int32 n) override;
  void didUpdateValue(int32 a, int32 b, int32 c) override;
  void openView(int64 activityId) override;
  int64 getViewId() const { return m_alertsId; }

  static Registry& registry();
  // Whether an alerts proxy of the run holds the id (the list and form
  // counters pass over these ids).
  static bool holdsId(int64 id);

 private:
  // The form part's notices are the alert view's (with their own Java calls).
  void didUpdateAllValues() override {}
  void didUpdateValue(int32, int32) override {}
  int64 m_alertsId;
};
