// The Java side of the screens made by the screen view factory as the
// bridge plays it: the settings list that reads each row's title, value and
// enabled flag; the directions screen, whose focus requests are answered as
// the platform does; the place details form; the alert editor's form and
// tabs. RecordingScreenViewFactory makes each of them besides the views of
// ui_views.h.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "support/ui_views.h"

namespace wayline_test {

// The text a value shows: a switch as "on" or "off", a formatted number,
// or the plain text.
inline std::string ShownValue(const mvc::IValue* v) {
  if (!v) return "<null>";
  if (v->getType() == mvc::IValue::Boolean) return v->getValueAsBoolean() ? "on" : "off";
  if (v->getFormat()) return UiText(v->getFormattedValue());
  return UiText(v->getValueAsString());
}

class RecordingSettingsView : public mvc::SettingsView {
 public:
  explicit RecordingSettingsView(mvc::SettingsViewData* data) : data(data) {}
  void release() override {
    released = true;
    data = nullptr;
  }
  void close() override { ++closeRequests; }
  using mvc::SettingsView::setDelegate;
  void setDelegate(mvc::SettingsViewDelegate* d) override { delegate = d; }
  void didUpdateItem(int32 ch, int32 it) override { notices.push_back("item " + Pair(ch, it)); }
  void didUpdateAllItems() override { notices.push_back("all"); }
  void didUpdateItemValue(int32 ch, int32 it) override { notices.push_back("value " + Pair(ch, it)); }

  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }
  std::string Title(int32 ch, int32 it) { return data ? UiText(data->getSimpleText(ch, it)) : ""; }
  std::string Status(int32 ch, int32 it) { return data ? ShownValue(data->getViewStatusValue(ch, it)) : ""; }
  // Every chapter's title, then per row "title | status" with "(off)" for
  // a disabled row.
  std::string Dump() {
    std::string out;
    if (!data) return out;
    out += "[" + UiText(data->getTitle()) + "]\n";
    for (int32 c = 0; c < data->getChaptersCount(); ++c) {
      out += "# " + UiText(data->getChapterTitle(c)) + "\n";
      for (int32 r = 0; r < data->getItemsCount(c); ++r)
        out += Title(c, r) + " | " + Status(c, r) + (data->isEnabled(c, r) ? "" : " (off)") + "\n";
    }
    return out;
  }
  static std::string Pair(int32 ch, int32 it) { return std::to_string(ch) + "," + std::to_string(it); }

  mvc::SettingsViewData* data;
  mvc::SettingsViewDelegate* delegate = nullptr;
  bool released = false;
  int closeRequests = 0;
  std::vector<std::string> notices;
};

// The directions screen's view: what the controller asked of it; a focus
// request is answered as the platform does (the field reports its focus).
struct RecordingDirectionsView : mvc::DirectionsView {
  void release() override {}
  void close() override { closed = true; }
  void setDirectionsDelegate(mvc::DirectionsViewDelegate* d) override { delegate = d; }
  void didUpdateItem(int32, int32) override {}
  void didUpdateAllItems() override { ++listUpdates; }
  void didUpdateButton(int32 row, int32 index) override { buttons.emplace_back(row, index); }
  void requestFocus(int32 field) override {
    focusRequests.push_back(field);
    if (delegate) delegate->onFocusField(field);
  }
  void didChangeFieldValue(int32 field) override { changedFields.push_back(field); }
  mvc::DirectionsViewDelegate* delegate = nullptr;
  std::vector<int32> focusRequests, changedFields;
  std::vector<std::pair<int32, int32>> buttons;
  int listUpdates = 0;
  bool closed = false;
};

// The place details' list form's view: its delegate, the status image
// redraws, the engine's close request.
struct RecordingLocationDetailsView : mvc::LocationDetailsView {
  void release() override {}
  void close() override { closed = true; }
  void setDelegate(mvc::LocationDetailsViewDelegate* d) override { delegate = d; }
  void didUpdateItem(int32, int32) override {}
  void didUpdateAllItems() override {}
  void didUpdateStatusImage() override { ++statusUpdates; }
  mvc::LocationDetailsViewDelegate* delegate = nullptr;
  int statusUpdates = 0;
  bool closed = false;
};

// The alert editor's view: its form (top) and tabs (bottom) with their
// delegates and the updates they were told.
struct RecordingAlertView : mvc::AlertView {
  RecordingAlertView(mvc::GenericFormViewData* t, mvc::GenericViewData* b) : top(t), bottom(b) {}
  void setDelegate(mvc::GenericFormViewDelegate* f, mvc::GenericViewDelegate* t) override { form = f, tabs = t; }
  void didUpdateAllValues(int32 part) override { notices.push_back(part == 0 ? "top" : "bottom"); }
  void didUpdateValue(int32 part, int32 g, int32 r) override {
    notices.push_back("value " + std::to_string(part) + ":" + std::to_string(g) + "," + std::to_string(r));
  }
  void release() override { ++releases; }
  void close() override { ++closeRequests; }
  // "label=value" per row, with "(off)" for a read-only row and the detail
  // text after a "|".
  std::vector<std::vector<std::string>> Read() {
    std::vector<std::vector<std::string>> out;
    for (int32 g = 0; g < top->getGroupsCount(); ++g) {
      out.emplace_back();
      for (int32 r = 0; r < top->getRowsCount(g); ++r) {
        mvc::IValue* v = top->getValue(g, r);
        std::string value = v->getType() == mvc::IValue::Boolean  ? (v->getValueAsBoolean() ? "on" : "off")
                            : v->getType() == mvc::IValue::String ? UiText(v->getValueAsString())
                                                                  : UiText(v->getFormattedValue());
        std::string row = UiText(top->getLabel(g, r)) + "=" + value;
        if (!top->isRowEnabled(g, r)) row += " (off)";
        const std::string detail = UiText(top->getDetailedText(g, r));
        if (!detail.empty()) row += " |" + detail;
        out.back().push_back(row);
      }
    }
    return out;
  }
  mvc::GenericFormViewData* top;
  mvc::GenericViewData* bottom;
  mvc::GenericFormViewDelegate* form = nullptr;
  mvc::GenericViewDelegate* tabs = nullptr;
  std::vector<std::string> notices;
  int releases = 0, closeRequests = 0;
};

class RecordingScreenViewFactory : public RecordingViewFactory, public mvc::ScreenViewFactory {
 public:
  mvc::LocationDetailsView* createLocationDetailsView(mvc::LocationDetailsViewData* data) override {
    detailsData = data;
    detailsPage.reset(new RecordingLocationDetailsView());
    return detailsPage.get();
  }
  mvc::SettingsView* createSettingsView(mvc::SettingsViewData* data) override {
    settings.emplace_back(new RecordingSettingsView(data));
    return settings.back().get();
  }
  mvc::DirectionsView* createDirectionsView(mvc::DirectionsViewData* data) override {
    directionsData = data;
    directions.emplace_back(new RecordingDirectionsView());
    return directions.back().get();
  }
  mvc::AlertView* createAlertView(mvc::GenericFormViewData* top, mvc::GenericViewData* bottom) override {
    alerts.emplace_back(new RecordingAlertView(top, bottom));
    return alerts.back().get();
  }
  // Plays the Java close of every list, settings, form and dialog view
  // still open.
  void CloseAll() {
    for (auto& v : views)
      if (!v->released) v->Close();
    for (auto& v : settings)
      if (!v->released) v->Close();
    for (auto& v : forms)
      if (!v->released) v->Close();
    for (auto& v : dialogs)
      if (!v->released) v->Close();
  }
  RecordingSettingsView* LastSettings() { return settings.empty() ? nullptr : settings.back().get(); }

  std::vector<std::unique_ptr<RecordingSettingsView>> settings;
  mvc::LocationDetailsViewData* detailsData = nullptr;
  std::unique_ptr<RecordingLocationDetailsView> detailsPage;
  std::vector<std::unique_ptr<RecordingDirectionsView>> directions;
  mvc::DirectionsViewData* directionsData = nullptr;
  std::vector<std::unique_ptr<RecordingAlertView>> alerts;
};

}  // namespace wayline_test
