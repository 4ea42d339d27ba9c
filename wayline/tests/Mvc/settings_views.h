// The Java side of the settings screens as the bridge plays it: a settings
// list that reads each row's title, value and enabled flag, form and dialog
// views that keep their data and delegates; Close() plays the Java close.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "support/ui_views.h"

namespace mvc_test {

// The text a value shows: a switch as "on" or "off", a formatted number,
// or the plain text.
inline std::string Shown(const mvc::IValue* v) {
  if (!v) return "<null>";
  if (v->getType() == mvc::IValue::Boolean) return v->getValueAsBoolean() ? "on" : "off";
  if (v->getFormat()) return wayline_test::UiText(v->getFormattedValue());
  return wayline_test::UiText(v->getValueAsString());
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
  std::string Title(int32 ch, int32 it) { return data ? wayline_test::UiText(data->getSimpleText(ch, it)) : ""; }
  std::string Status(int32 ch, int32 it) { return data ? Shown(data->getViewStatusValue(ch, it)) : ""; }
  // Every chapter's title, then per row "title | status" with "(off)" for
  // a disabled row.
  std::string Dump() {
    std::string out;
    if (!data) return out;
    out += "[" + wayline_test::UiText(data->getTitle()) + "]\n";
    for (int32 c = 0; c < data->getChaptersCount(); ++c) {
      out += "# " + wayline_test::UiText(data->getChapterTitle(c)) + "\n";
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

class SettingsViewFactory : public wayline_test::RecordingViewFactory, public mvc::ScreenViewFactory {
 public:
  mvc::LocationDetailsView* createLocationDetailsView(mvc::LocationDetailsViewData*) override { return nullptr; }
  mvc::SettingsView* createSettingsView(mvc::SettingsViewData* data) override {
    settings.emplace_back(new RecordingSettingsView(data));
    return settings.back().get();
  }
  mvc::DirectionsView* createDirectionsView(mvc::DirectionsViewData*) override { return nullptr; }
  mvc::AlertView* createAlertView(mvc::GenericFormViewData*, mvc::GenericViewData*) override { return nullptr; }
  // Plays the Java close of every view still open.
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
};

// Sets the factory and the list services for a test's lifetime.
class SettingsScreensScope {
 public:
  SettingsScreensScope() {
    mvc::SetViewFactory(&factory);
    mvc::SetListScreenServices(&services);
  }
  ~SettingsScreensScope() {
    mvc::SetViewFactory(nullptr);
    mvc::SetListScreenServices(nullptr);
  }
  SettingsViewFactory factory;
  wayline_test::RecordingListServices services;
};

}  // namespace mvc_test
