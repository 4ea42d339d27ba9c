// The proxies of the two search screens that are not lists: the address
// search form (SearchAddressData) and the search bar over the map
// (SearchBarData). Each registers under an id of its class's own counter
// (natives look it up in all 64 bits) and answers its class's natives.
#pragma once
#include "Engine/TQ7CommonUi/mvc/SearchViews.h"
#include "ViewProxy.h"

class UISearchAddressData
    : public mvc::AddressSearchView,
      public TQ7::ViewProxyBase<UISearchAddressData, mvc::AddressSearchViewData, mvc::AddressSearchViewDelegate> {
 public:
  static constexpr const char* kName = "UISearchAddressData";
  explicit UISearchAddressData(mvc::AddressSearchViewData* data);
  ~UISearchAddressData() override;
  // SearchAddressData.createView(activity, id).
  void openView(int64 activityId);
  void release() override { releaseProxy(this); }
  void close() override;
  void showBusyIndicator() override;
  void hideBusyIndicator() override;
  void setDelegate(mvc::AddressSearchViewDelegate* delegate) override { m_delegate = delegate; }
  void requestFocus(int32 field) override;
  void didChangeFieldState(int32 field) override;
  void didChangeSearchButtonState() override;
  void didChangeFieldValue(int32 field) override;
  void didUpdateCountryIcon() override;
  void didUpdateAllItems() override;

 private:
  // The Java method of the form's class with the view id (and a field).
  void call(const char* operation, const char* method, jmethodID* cache);
  void callWithField(const char* operation, const char* method, jmethodID* cache, int32 field);
};

class UISearchBarData : public mvc::SearchBarView,
                        public TQ7::ViewProxyBase<UISearchBarData, mvc::SearchBarViewData, mvc::SearchBarViewDelegate> {
 public:
  static constexpr const char* kName = "UISearchBarData";
  // Registers and opens the Java search bar.
  explicit UISearchBarData(mvc::SearchBarViewData* data);
  ~UISearchBarData() override;
  void release() override { releaseProxy(this, ""); }
  void close() override;
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  void setDelegate(mvc::SearchBarViewDelegate* delegate) override { m_delegate = delegate; }
  void didChangeFilterValue() override;
  void didChangeFilterHint() override;
};
