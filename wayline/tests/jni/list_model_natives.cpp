// The test list screen of the Java host: a controller written by hand over
// the list screens' data and delegate interfaces (every slot), so that the
// list natives are tested without the list framework. Three chapters: an
// empty one, 40 rows with texts, pictures, progress, check marks and
// actions, and one row above a button bar; filtering by first letter.
#include <jni.h>

#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Platform/Periphery/ApiString.h"
#include "JNIEngineWrapper.h"
#include "UIGenericViewData.h"
#include "ViewFactory.h"
#include "support/bridge_test_list.h"

namespace {

using wayline_test::bridge_list::g_events;

using wayline_test::bridge_list::PatternRow;

using wayline_test::bridge_list::TestList;

std::vector<TestList*> g_lists;

TestList* ListOf(jlong viewId) {
  for (TestList* l : g_lists)
    if (mvc::Displayable::isValidDisplayable(l) && l->viewId() == viewId && l->liveView()) return l;
  return nullptr;
}

}  // namespace

extern "C" {

// A new test list screen launched through the view factory: its view id,
// or -1 without a factory.
JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostList_open(JNIEnv*, jclass, jboolean background) {
  TestList* list = new TestList(background);
  list->display();
  if (!list->view()) {
    delete list;
    return -1;
  }
  g_lists.push_back(list);
  return jlong(list->viewId());
}

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostList_events(JNIEnv* env, jclass) {
  jstring s = env->NewStringUTF(g_events.c_str());
  g_events.clear();
  return s;
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostList_live(JNIEnv*, jclass) { return TestList::s_live; }

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostList_registered(JNIEnv*, jclass, jlong viewId) {
  return UIGenericViewData::find(viewId) != nullptr;
}

// The engine side closes the screen.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostList_closeFromEngine(JNIEnv*, jclass, jlong viewId) {
  if (TestList* l = ListOf(viewId)) l->closeView(false);
}

// Change notices of one tick: n rows, then a progress.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostList_notify(JNIEnv*, jclass, jlong viewId, jint n) {
  TestList* l = ListOf(viewId);
  if (!l) return;
  mvc::GenericView* v = l->liveView();
  for (int i = 0; i < n; ++i) v->didUpdateItem(1, i % 40);
  v->didUpdateItemProgress(1, 7);
  v->didUpdateButton(0, 2);
  v->didUpdateAllButtons(0);
  v->showBusyIndicator();
  v->hideBusyIndicator();
}

// Two proxies under one id: the later registration holds it; releasing
// that one erases the entry and the earlier one's release finds none.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostList_sharedId(JNIEnv* env, jclass) {
  TestList* model = new TestList(false);
  UIGenericViewData* first = new UIGenericViewData(model, 5000);
  UIGenericViewData* second = new UIGenericViewData(model, 5000);
  std::string out = UIGenericViewData::find(5000) == second ? "second;" : "other;";
  second->release();
  out += UIGenericViewData::find(5000) ? "kept;" : "gone;";
  first->release();  // logs that it is not registered, keeps the object
  delete first;
  delete model;
  return env->NewStringUTF(out.c_str());
}

// The factory's requests: unmanaged views, back to a view and to the map,
// the global busy indicator through a delay-0 controller; the activity id
// the view was opened with.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostList_factoryRequests(JNIEnv*, jclass, jlong viewId) {
  mvc::GenericViewFactory* f = mvc::GetViewFactory();
  if (!f) return;
  tq7ApiImpl::TStringImpl text("Terms");
  int dummy = 0;
  f->createUnmanagedView(4, nullptr);
  f->createUnmanagedView(4, &text);
  f->createUnmanagedView(0, &dummy);
  // A place: its location record, then its lines for a message.
  CJSRLandmark place;
  place.SetName(u"Casa");
  place.Address().Field(5).Assign("Av. Meritxell");
  place.Address().Field(6).Assign("12");
  place.Address().Field(9).Assign("Andorra la Vella");
  place.Address().Field(14).Assign("AND");
  place.GetQualifiedCoordinates().GetCoordinates().Set(42.5063, 1.5218, 0);
  place.GetContactInfo().AddField(tq7ApiImpl::TStringImpl("office"), tq7ApiImpl::TStringImpl("+376 800 002"), 0);
  f->createUnmanagedView(mvc::GenericViewFactory::kUnmanagedLocation, &place);
  f->createUnmanagedView(mvc::GenericViewFactory::kUnmanagedMessage, &place);
  if (TestList* l = ListOf(viewId)) f->popToView(l->liveView());
  f->popToMap();
  f->showBackgroundView();
  f->hideBackgroundView();
  BusyIndicatorController* busy = createBusyIndicatorController(nullptr);
  busy->setDelay(0);
  busy->show();
  busy->hide();
  BusyIndicatorController::release(busy);
}

// Every read of the screen dump made on the model directly, each text's
// units and each picture's bytes summed (the benchmark's yardstick for the
// bridge's cost per screen); 0 for an unknown view.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostList_readInEngine(JNIEnv*, jclass, jlong viewId) {
  TestList* l = ListOf(viewId);
  mvc::GenericViewData* d = l;
  if (!d) return 0;
  uint32 sum = 0;
  auto text = [&sum](const tq7Api::IString* s) {
    if (!s) return;
    for (int i = 0; i < s->GetLength(); ++i) sum += s->GetBuffer()[i];
  };
  auto picture = [&sum](const uint32* p, int n) {
    if (!p) return;
    const uint8* b = reinterpret_cast<const uint8*>(p);
    for (int i = 0; i < n * 4; ++i) sum += b[i];
  };
  text(d->getTitle());
  sum += uint32(d->getKeyboardType() + d->isExpandable() + d->isGrid() + d->supportFastScroll() +
                d->isFastScrollEnabled() + d->supportsFiltering() + d->dimListWhenFiltering());
  text(d->getFilterHint());
  text(d->getFilter());
  for (int32 i = 0; i < d->getFilterBarButtonsCount(); ++i) text(d->getFilterBarButtonLabel(i));
  text(d->getNoDataSimpleText());
  text(d->getNoDataDetailedText());
  picture(d->getNoDataSectionImage(8, 8), 64);
  for (int32 ch = 0; ch < d->getChaptersCount(); ++ch) {
    text(d->getChapterTitle(ch));
    sum += uint32(d->getChapterType(ch) + d->isChapterExpanded(ch) + d->getChapterItemSize(ch) + d->hasSimpleText(ch) +
                  d->hasDetailedText(ch) + d->hasSimpleStatusText(ch) + d->hasDetailedStatusText(ch) +
                  d->hasContentImage(ch) + d->hasStatusImage(ch) + d->hasProgress(ch));
    sum += uint32(d->getContentImageAspectRatio(ch) * 100);
    for (int32 it = 0; it < d->getItemsCount(ch); ++it) {
      text(d->getSimpleText(ch, it));
      text(d->getDetailedText(ch, it));
      text(d->getSimpleStatusText(ch, it));
      text(d->getDetailedStatusText(ch, it));
      sum += uint32(d->allowSimpleTextWrapping(ch) + d->allowDetailedTextWrapping(ch) + d->hasRichText(ch, it) +
                    d->getItemStyle(ch, it) + d->isChecked(ch, it) + d->isEnabled(ch, it) +
                    d->showSelectionWhenPressed(ch, it) + d->itemHasProgress(ch, it));
      sum += uint32(d->getProgressValue(ch, it) * 100);
      picture(d->getContentImage(ch, it, 4, 3), 12);
      picture(d->getStatusImage(ch, it, 2, 2), 4);
      for (int32 a = 0; a < d->getItemActionsCount(ch, it); ++a) {
        sum += uint32(d->getItemActionId(ch, it, a));
        text(d->getItemActionLabel(ch, it, a));
      }
    }
  }
  for (int32 b = 0; b < 2; ++b) {
    mvc::IGenericButtonsArray* buttons = d->hasButtons(b) ? d->getButtons(b) : nullptr;
    if (!buttons) continue;
    sum += uint32(buttons->getCount() + buttons->hasUniqueSelection() + buttons->getUniqueSelectionIndex());
    for (int32 i = 0; i < buttons->getCount(); ++i) {
      mvc::IGenericButton* button = buttons->getButtonAt(i);
      text(button->getLabel());
      sum += uint32(button->isEnabled() + button->isSelected());
      picture(button->getIcon(4, 4), 16);
    }
  }
  return jint(sum);
}

// Opens an engine screen as the map scene's launcher does (8 the main menu,
// 9 the shortcuts menu).
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostList_launchScreen(JNIEnv*, jclass, jint screen) {
  mvc::ControllerLauncher::Instance().CreateController(screen);
}

// The view id of the live shortcuts menu, -1 when none is live, -2 when the
// live one holds a view that is no longer registered (found by address
// alone, without following it).
JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostList_shortcutsViewId(JNIEnv*, jclass) {
  mvc::ShortcutsControllerImpl* live = mvc::ShortcutsControllerImpl::live();
  if (!live || live->isDestroyPending()) return -1;
  const mvc::IView* held = live->getView();
  for (const auto& entry : UIGenericViewData::registry())
    if (static_cast<const mvc::IView*>(static_cast<mvc::GenericView*>(entry.second)) == held) return jlong(entry.first);
  return -2;
}

// The menu refresh the engine makes when navigation starts or stops; false
// when no menu is live.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostList_refreshMenu(JNIEnv*, jclass) {
  mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live();
  if (!menu) return false;
  menu->refresh();
  return true;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostList_backgroundViewId(JNIEnv*, jclass) {
  return jlong(ViewFactory::backgroundViewId());
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostList_activityIdOf(JNIEnv*, jclass, jlong viewId) {
  TestList* l = ListOf(viewId);
  return l ? jlong(reinterpret_cast<uintptr_t>(l->liveView())) : 0;
}

}  // extern "C"

extern "C" {

// Calls into Java whose class or method is missing: nothing is called, no
// exception is left pending; "cm" when both were refused.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostList_missingJava(JNIEnv* env, jclass) {
  std::string out;
  if (!TQ7::CallJavaStatic("UIGenericViewData", "didUpdateItem", "com/tarsel/terra5/mvc/NoSuchCallbacks",
                           "JNICallback_didUpdateItem", "(JII)V", nullptr, jlong(0), jint(0), jint(0)))
    out += "c";
  jmethodID cache = nullptr;
  if (!TQ7::CallJavaStatic("UIGenericViewData", "openView", "com/tarsel/terra5/mvc/GenericActivity", "noSuchMethod",
                           "(JJ)V", &cache, jlong(0), jlong(0)) &&
      !cache)
    out += "m";
  if (env->ExceptionCheck()) out += " pending";
  return env->NewStringUTF(out.c_str());
}

}  // extern "C"
