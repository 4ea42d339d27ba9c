/*
 * Builds the help menu as one untitled chapter of four rows and answers taps by row index alone.
 * initialize() fixes the order, three help pages and then the about entry, and didTapItem() relies
 * on it without looking at the row itself, so the two must change together.
 */
#include "Engine/TQ7CommonUi/mvc/menu/HelpController.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Platform/Logger.h"

namespace mvc {

const int32 HelpModel::kPages[3] = {459, 460, 461};

namespace {
void Localized(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  out.Assign(text.GetString(), int32(text.GetLength()));
}
}  // namespace

HelpModel::HelpModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

bool HelpModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize help model");
  // Without this a second initialize() would add its four rows to those already there.
  clear();
  addChapter(u"", -1);
  const int32 rows[4] = {kPages[0], kPages[1], kPages[2], kAbout};
  for (int32 id : rows) {
    tq7ApiImpl::TStringImpl text;
    Localized(text, id);
    addItem(0, new SimpleModelItem(&text), -1);
  }
  return true;
}

HelpController::HelpController() : GenericControllerImpl(nullptr) { TQ7_LOG(TQ7_LOG_DEBUG, "~~~create help controller"); }

HelpController* HelpController::create() {
  HelpController* controller = new HelpController();
  // A controller whose init fails is torn down here and never handed out; MakeHelp() in the menu
  // code turns the null into 0.
  if (!controller->init(6)) {
    controller->destroyNow();
    return nullptr;
  }
  return controller;
}

void HelpController::didTapItem(int32 chapter, int32 item) {
  if (chapter != 0) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~item = %d", item);
  // The row index is also the index into kPages: row 1 takes text 460 as its title. Indices
  // outside 0 to 3 do nothing.
  if (item >= 0 && item <= 2) {
    // The screen controller carries no help pages in this system: the page
    // text stays empty, and the web view opens no page without one.
    const tq7PWString content;
    const tq7PWString title = GetLocalizedString(HelpModel::kPages[item]);
    const WebViewImpl::TReferencePoint none = {1000.0, 1000.0};
    WebViewImpl::createWebView(title.GetString(), content.GetString(), 2, false, nullptr, true, false, none, false);
  } else if (item == 3) {
    AboutControllerImpl::show();
  }
}

}  // namespace mvc
