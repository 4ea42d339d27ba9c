// The Java side of the search screens as the bridge plays it: the address
// form (what the engine told it, in order; its rows read back), the search
// bar (its filter's changes), and a view factory that makes them besides
// the views of ui_views.h. Close() plays the Java close.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/SearchViews.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "support/ui_views.h"

namespace wayline_test {

class RecordingAddressView : public mvc::AddressSearchView {
 public:
  explicit RecordingAddressView(mvc::AddressSearchViewData* d) : data(d) {}
  void release() override { released = true; }
  void close() override { ++closeRequests; }
  void showBusyIndicator() override { busy = true; }
  void hideBusyIndicator() override { busy = false; }
  void setDelegate(mvc::AddressSearchViewDelegate* d) override { delegate = d; }
  void requestFocus(int32 field) override { notices.push_back("focus " + std::to_string(field)); }
  void didChangeFieldState(int32 field) override { notices.push_back("state " + std::to_string(field)); }
  void didChangeSearchButtonState() override { notices.push_back("button"); }
  void didChangeFieldValue(int32 field) override { notices.push_back("value " + std::to_string(field)); }
  void didUpdateCountryIcon() override { notices.push_back("country"); }
  void didUpdateAllItems() override { ++updates; }
  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int32 i = 0; data && i < data->getItemsCount(); ++i) rows.push_back(UiText(data->getText(i)));
    return rows;
  }
  int32 RowNamed(const std::string& name) {
    const std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == name) return int32(i);
    return -1;
  }
  mvc::AddressSearchViewData* data;
  mvc::AddressSearchViewDelegate* delegate = nullptr;
  bool released = false, busy = false;
  int closeRequests = 0, updates = 0;
  std::vector<std::string> notices;
};

class RecordingSearchBarView : public mvc::SearchBarView {
 public:
  explicit RecordingSearchBarView(mvc::SearchBarViewData* d) : data(d) {}
  void release() override { released = true; }
  void close() override { ++closeRequests; }
  void setDelegate(mvc::SearchBarViewDelegate* d) override { delegate = d; }
  void didChangeFilterValue() override { notices.push_back("value"); }
  void didChangeFilterHint() override { notices.push_back("hint"); }
  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }
  mvc::SearchBarViewData* data;
  mvc::SearchBarViewDelegate* delegate = nullptr;
  bool released = false;
  int closeRequests = 0;
  std::vector<std::string> notices;
};

class RecordingSearchViewFactory : public RecordingViewFactory, public mvc::SearchViewFactory {
 public:
  mvc::AddressSearchView* createAddressSearchView(mvc::AddressSearchViewData* d) override {
    addressForms.emplace_back(new RecordingAddressView(d));
    return addressForms.back().get();
  }
  mvc::SearchBarView* createSearchBarView(mvc::SearchBarViewData* d) override {
    searchBars.emplace_back(new RecordingSearchBarView(d));
    return searchBars.back().get();
  }
  std::vector<std::unique_ptr<RecordingAddressView>> addressForms;
  std::vector<std::unique_ptr<RecordingSearchBarView>> searchBars;
};

// The open search screen as the results screen reaches it: each filter it
// is given recorded (" refresh" when the list is to be searched again).
struct FilterRecordingSearchScreen : mvc::ResultsSearchScreen {
  void setFilterFromResult(const tq7Api::IString& text, bool refresh) override {
    filters.push_back(UiText(&text) + (refresh ? " refresh" : ""));
  }
  std::vector<std::string> filters;
};

}  // namespace wayline_test
