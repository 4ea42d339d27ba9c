// The platform's side of the UI models as the Java bridge plays it: a
// recording view factory (set with mvc::SetViewFactory) whose list views
// re-read the whole list on every didUpdateAllItems the way the Java list
// does, answering 0, false or null themselves for indexes outside the counts
// as the bridge's natives do; its dialog, form and tool-bar views keep their
// data and delegates; Close() plays the Java close.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

inline std::string UiText(const tq7Api::IString* s) {
  if (!s) return "<null>";
  return tq7PAString(tq7PWString(s->GetBuffer(), uint32(s->GetLength()))).GetString();
}

// One row as the Java list read it.
struct ReadRow {
  std::string text, detailed, status, detailedStatus;
  bool hasContentImage = false, hasStatusImage = false;
  bool hasProgress = false;
  float progress = 0;
  bool checked = false, enabled = false;
  std::vector<int32> actions;
  std::vector<std::string> actionLabels;
};

struct ReadChapter {
  std::string title;
  int32 type = 0;
  std::vector<ReadRow> rows;
};

// A bare view: its busy indicator's shows and hides counted.
class BusyCountingView : public mvc::IView {
 public:
  void release() override {}
  void close() override {}
  void showBusyIndicator() override { ++shows; }
  void hideBusyIndicator() override { ++hides; }
  int shows = 0, hides = 0;
};

class RecordingListView : public mvc::GenericView {
 public:
  // The side of the pictures the list asks for.
  enum { kImageSide = 32 };

  explicit RecordingListView(mvc::GenericViewData* data) : data(data) {}

  // mvc::IView
  void release() override {
    released = true;
    data = nullptr;
  }
  void close() override { ++closeRequests; }
  void showBusyIndicator() override { busy = true; }
  void hideBusyIndicator() override { busy = false; }
  // mvc::GenericView
  void setDelegate(mvc::GenericViewDelegate* d) override { delegate = d; }
  void didChangeViewLayout() override {
    notices.push_back("layout");
    if (data) Read();
  }
  void didUpdateItem(int32 chapter, int32 item) override {
    notices.push_back("item " + std::to_string(chapter) + "," + std::to_string(item));
  }
  void didUpdateItemProgress(int32 chapter, int32 item) override {
    notices.push_back("progress " + std::to_string(chapter) + "," + std::to_string(item));
    if (data && InRange(chapter, item)) progressValues.push_back(data->getProgressValue(chapter, item));
  }
  void didUpdateAllItems() override {
    notices.push_back("all");
    if (data) Read();
  }
  void didUpdateButton(int32, int32) override { notices.push_back("button"); }
  void didUpdateAllButtons(int32) override { notices.push_back("buttons"); }

  // The bridge's index checks.
  bool InRange(int32 chapter, int32 item) {
    if (!data || chapter < 0 || chapter >= data->getChaptersCount()) return false;
    return item >= 0 && item < data->getItemsCount(chapter);
  }
  // The whole list, read as the Java list reads it.
  void Read() {
    ++reads;
    title = UiText(data->getTitle());
    chapters.clear();
    const int32 count = data->getChaptersCount();
    for (int32 c = 0; c < count; ++c) {
      ReadChapter ch;
      ch.title = UiText(data->getChapterTitle(c));
      ch.type = data->getChapterType(c);
      const int32 items = data->getItemsCount(c);
      for (int32 i = 0; i < items; ++i) ch.rows.push_back(ReadItem(c, i));
      chapters.push_back(ch);
    }
  }
  ReadRow ReadItem(int32 c, int32 i) {
    ReadRow r;
    if (!InRange(c, i)) return r;
    r.text = UiText(data->getSimpleText(c, i));
    if (data->hasDetailedText(c)) r.detailed = UiText(data->getDetailedText(c, i));
    if (data->hasSimpleStatusText(c)) r.status = UiText(data->getSimpleStatusText(c, i));
    if (data->hasDetailedStatusText(c)) r.detailedStatus = UiText(data->getDetailedStatusText(c, i));
    if (data->hasContentImage(c)) r.hasContentImage = data->getContentImage(c, i, kImageSide, kImageSide) != nullptr;
    if (data->hasStatusImage(c)) r.hasStatusImage = data->getStatusImage(c, i, kImageSide, kImageSide) != nullptr;
    r.hasProgress = data->itemHasProgress(c, i);
    if (r.hasProgress) r.progress = data->getProgressValue(c, i);
    r.checked = data->isChecked(c, i);
    r.enabled = data->isEnabled(c, i);
    const int32 actions = data->getItemActionsCount(c, i);
    for (int32 a = 0; a < actions; ++a) {
      r.actions.push_back(data->getItemActionId(c, i, a));
      r.actionLabels.push_back(UiText(data->getItemActionLabel(c, i, a)));
    }
    return r;
  }
  // A tap as the bridge passes it (nothing outside the counts).
  void Tap(int32 chapter, int32 item) {
    if (delegate && InRange(chapter, item)) delegate->onTap(chapter, item);
  }
  // The Java activity closed: the delegate hears it.
  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }

  mvc::GenericViewData* data;
  mvc::GenericViewDelegate* delegate = nullptr;
  bool released = false;
  bool busy = false;
  int closeRequests = 0;
  int reads = 0;
  std::string title;
  std::vector<ReadChapter> chapters;
  std::vector<std::string> notices;
  std::vector<float> progressValues;
};

// A dialog's view as the Java dialog holds it: its data and delegate; the
// engine's close requests are counted and, when closeAtOnce is set, played
// at once as the platform's close; Close() plays the user's dismissal.
struct RecordingDialogView : mvc::GenericDialogView {
  explicit RecordingDialogView(mvc::GenericDialogViewData* d = nullptr) : data(d) {}
  void setDelegate(mvc::GenericDialogViewDelegate* d) override { delegate = d; }
  void release() override {
    released = true;
    ++releases;
    data = nullptr;
  }
  void close() override {
    ++closeRequests;
    if (closeAtOnce) Close();
  }
  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }
  std::vector<std::string> Buttons() {
    std::vector<std::string> out;
    for (int32 i = 0; data && i < data->getButtonsCount(); ++i) out.push_back(UiText(data->getButtonLabel(i)));
    return out;
  }
  mvc::GenericDialogViewData* data;
  mvc::GenericDialogViewDelegate* delegate = nullptr;
  bool closeAtOnce = false;
  bool released = false;
  int releases = 0, closeRequests = 0;
};

// A form's view as the Java form holds it: its data and delegate, the
// updates it was told, the engine's close requests; Close() plays the
// Java close.
struct RecordingFormView : mvc::GenericFormView {
  explicit RecordingFormView(mvc::GenericFormViewData* d = nullptr) : data(d) {}
  void setDelegate(mvc::GenericFormViewDelegate* d) override { delegate = d; }
  void release() override {
    released = true;
    ++releases;
    data = nullptr;
  }
  void close() override { ++closeRequests; }
  void didUpdateValue(int32, int32) override { ++updates; }
  void didUpdateAllValues() override { ++allUpdates; }
  void Close() {
    if (delegate && !released) delegate->notifyCloseView();
  }
  mvc::GenericFormViewData* data;
  mvc::GenericFormViewDelegate* delegate = nullptr;
  bool released = false;
  int releases = 0, closeRequests = 0, updates = 0, allUpdates = 0;
};

// A tool bar's view as the Java bar holds it: its delegate, the buttons it
// was told to redraw, the engine's close requests; with an event log, its
// release, close and button redraws are written there too.
struct RecordingToolBarView : mvc::ToolBarView {
  explicit RecordingToolBarView(std::string* log = nullptr) : events(log) {}
  void release() override {
    released = true;
    Log("bar released;");
  }
  void close() override {
    ++closeRequests;
    Log("bar closed;");
  }
  void setDelegate(mvc::ToolBarViewDelegate* d) override { delegate = d; }
  void didUpdateButton(int32 i) override {
    buttonUpdates.push_back(i);
    Log("button " + std::to_string(i) + ";");
  }
  void didUpdateAllButtons() override { ++redraws; }
  void Log(const std::string& e) {
    if (events) *events += e;
  }
  std::string* events;
  mvc::ToolBarViewDelegate* delegate = nullptr;
  bool released = false;
  int closeRequests = 0, redraws = 0;
  std::vector<int32> buttonUpdates;
};

// A web page's view as the Java page holds it: its delegate, releases and
// the engine's close requests (also written to the event log, if any).
struct RecordingWebView : mvc::WebView {
  explicit RecordingWebView(std::string* log = nullptr) : events(log) {}
  void setDelegate(mvc::WebViewDelegate* d) override { delegate = d; }
  void release() override {
    released = true;
    if (events) *events += "web released;";
  }
  void close(bool) override {
    ++closeRequests;
    if (events) *events += "web closed;";
  }
  std::string* events;
  mvc::WebViewDelegate* delegate = nullptr;
  bool released = false;
  int closeRequests = 0;
};

// The About screen's view as the Java screen holds it (its release also
// written to the event log, if any).
struct RecordingAboutView : mvc::AboutView {
  explicit RecordingAboutView(std::string* log = nullptr) : events(log) {}
  void setDelegate(mvc::IViewDelegate* d) override { delegate = d; }
  void release() override {
    released = true;
    if (events) *events += "about released;";
  }
  void close(bool) override { ++closeRequests; }
  std::string* events;
  mvc::IViewDelegate* delegate = nullptr;
  bool released = false;
  int closeRequests = 0;
};

// The platform's view factory: list screens as recording list views (none
// when refuse is set), dialogs, forms, tool bars, web pages and the About
// screen as recording views (none of a kind whose make flag is cleared);
// each view is kept with the data it was made for. With an event log set,
// each dialog writes "message;" there and the web, About and tool-bar views
// write what they are told.
class RecordingViewFactory : public mvc::GenericViewFactory {
 public:
  mvc::GenericView* createGenericView(mvc::GenericViewData* data) override {
    if (data) listTitles.push_back(UiText(data->getTitle()));
    if (refuse) return nullptr;
    if (data && data->opensInBackground()) ++backgroundViews;
    views.emplace_back(new RecordingListView(data));
    return views.back().get();
  }
  void createUnmanagedView(int32 kind, const void* data) override {
    unmanaged.push_back({kind, data});
    unmanagedKinds.push_back(kind);
  }
  void popToView(mvc::IView* view) override { broughtToFront.push_back(view); }
  void popToMap() override { ++popsToMap; }
  void showBackgroundView() override { ++backgroundShown; }
  void hideBackgroundView() override { ++backgroundHidden; }
  void showBusyIndicator() override {
    busy = true;
    ++busyShows;
  }
  void hideBusyIndicator() override {
    busy = false;
    ++busyHides;
  }

  RecordingListView* Last() { return views.empty() ? nullptr : views.back().get(); }
  RecordingFormView* LastForm() { return forms.empty() ? nullptr : forms.back().get(); }
  RecordingDialogView* LastDialog() { return dialogs.empty() ? nullptr : dialogs.back().get(); }
  // Plays the Java close of every view whose close the engine asked for.
  void PlayRequestedCloses() {
    for (auto& v : views)
      if (v->closeRequests > 0 && !v->released) {
        v->closeRequests = 0;
        v->Close();
      }
  }

  // Each dialog with its title and message, kept as the displayable it is.
  mvc::GenericDialogView* createDialogView(mvc::GenericDialogViewData* data) override {
    dialogData.push_back(data);
    if (events) *events += "message;";
    if (!makeDialogs) return nullptr;
    titles.push_back(UiText(data->getTitle()));
    messages.push_back(UiText(data->getMessage()));
    dialogModels.push_back(dynamic_cast<mvc::Displayable*>(data));
    dialogs.emplace_back(new RecordingDialogView(data));
    dialogs.back()->closeAtOnce = dialogClosesAtOnce;
    return dialogs.back().get();
  }
  // Destroys the dialogs nobody answered (the user's dismissal), while the
  // platform they were made on is still up.
  void DestroyOpenDialogs() {
    for (mvc::Displayable* m : dialogModels)
      if (mvc::Displayable::isValidDisplayable(m)) m->destroy();
    dialogModels.clear();
  }
  mvc::GenericFormView* createFormView(mvc::GenericFormViewData* data) override {
    formData.push_back(data);
    if (!makeForms) return nullptr;
    forms.emplace_back(new RecordingFormView(data));
    return forms.back().get();
  }
  mvc::ToolBarView* createToolBarView(mvc::ToolBarViewData* data) override {
    barData.push_back(data);
    if (!makeToolBars) return nullptr;
    bars.emplace_back(new RecordingToolBarView(events));
    return bars.back().get();
  }
  mvc::WebView* createWebView(mvc::WebViewData* data) override {
    pageData.push_back(data);
    if (!makeWebViews) return nullptr;
    pages.emplace_back(new RecordingWebView(events));
    // Kept as the displayable while the page is alive: a page that went is
    // then told apart without touching its memory.
    pageModels.push_back(static_cast<mvc::WebViewImpl*>(data));
    return pages.back().get();
  }
  // Plays the Java close of every page still open that is not closing.
  void ClosePages() {
    for (mvc::Displayable* model : pageModels) {
      if (!mvc::Displayable::isValidDisplayable(model)) continue;
      auto* page = static_cast<mvc::WebViewImpl*>(model);
      if (!page->isDestroyPending()) page->notifyCloseView();
    }
  }
  mvc::AboutView* createAboutView(mvc::AboutViewData* data) override {
    ++aboutViewRequests;
    aboutData.push_back(data);
    if (!makeAboutViews) return nullptr;
    abouts.emplace_back(new RecordingAboutView(events));
    return abouts.back().get();
  }

  bool refuse = false;
  bool makeDialogs = true, makeForms = true, makeToolBars = true, makeWebViews = true, makeAboutViews = true;
  std::string* events = nullptr;
  bool dialogClosesAtOnce = false;
  int aboutViewRequests = 0;
  std::vector<std::unique_ptr<RecordingDialogView>> dialogs;
  std::vector<mvc::GenericDialogViewData*> dialogData;
  std::vector<std::string> titles, messages;
  std::vector<mvc::Displayable*> dialogModels;
  std::vector<std::unique_ptr<RecordingFormView>> forms;
  std::vector<mvc::GenericFormViewData*> formData;
  std::vector<std::unique_ptr<RecordingToolBarView>> bars;
  std::vector<mvc::ToolBarViewData*> barData;
  std::vector<std::unique_ptr<RecordingWebView>> pages;
  std::vector<mvc::WebViewData*> pageData;
  std::vector<mvc::Displayable*> pageModels;
  std::vector<std::unique_ptr<RecordingAboutView>> abouts;
  std::vector<mvc::AboutViewData*> aboutData;
  std::vector<std::unique_ptr<RecordingListView>> views;
  std::vector<std::string> listTitles;
  std::vector<std::pair<int32, const void*>> unmanaged;
  std::vector<int32> unmanagedKinds;
  std::vector<mvc::IView*> broughtToFront;
  int popsToMap = 0, backgroundViews = 0, backgroundShown = 0, backgroundHidden = 0;
  int busyShows = 0, busyHides = 0;
  bool busy = false;
};

// Sets the factory for a test's lifetime.
class ListScreensScope {
 public:
  ListScreensScope() { mvc::SetViewFactory(&factory); }
  ~ListScreensScope() { mvc::SetViewFactory(nullptr); }
  // Closes every view the screens opened that is still open (as Java would
  // at the end); the controllers go on the next tick.
  void CloseOpenViews() {
    for (auto& v : factory.views)
      if (!v->released) v->Close();
  }
  RecordingViewFactory factory;
};

}  // namespace wayline_test
