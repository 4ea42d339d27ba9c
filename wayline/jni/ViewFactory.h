// The bridge's view factory: makes the Java screens' native view proxies for
// the UI models' controllers, carries out their navigation requests on the
// Java side and switches the background view and the busy indicator.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/SearchViews.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/TQ7Types.h"

class ViewFactory : public mvc::GenericViewFactory, public mvc::ScreenViewFactory, public mvc::SearchViewFactory {
 public:
  static ViewFactory& Instance();

  mvc::GenericView* createGenericView(mvc::GenericViewData* data) override;
  void createUnmanagedView(int32 kind, const void* data) override;
  void popToView(mvc::IView* view) override;
  void popToMap() override;
  void showBackgroundView() override;
  void hideBackgroundView() override;
  void showBusyIndicator() override;
  void hideBusyIndicator() override;
  mvc::GenericFormView* createFormView(mvc::GenericFormViewData* data) override;
  mvc::GenericDialogView* createDialogView(mvc::GenericDialogViewData* data) override;
  mvc::WebView* createWebView(mvc::WebViewData* data) override;
  mvc::AboutView* createAboutView(mvc::AboutViewData* data) override;
  mvc::ToolBarView* createToolBarView(mvc::ToolBarViewData* data) override;
  mvc::AddressSearchView* createAddressSearchView(mvc::AddressSearchViewData* data) override;
  mvc::SearchBarView* createSearchBarView(mvc::SearchBarViewData* data) override;
  mvc::LocationDetailsView* createLocationDetailsView(mvc::LocationDetailsViewData* data) override;
  mvc::SettingsView* createSettingsView(mvc::SettingsViewData* data) override;
  mvc::DirectionsView* createDirectionsView(mvc::DirectionsViewData* data) override;
  mvc::AlertView* createAlertView(mvc::GenericFormViewData* form, mvc::GenericViewData* list) override;

  // The list proxy that shows the background screen (-1: none yet).
  static int64 backgroundViewId();

 private:
  ViewFactory() = default;
};
