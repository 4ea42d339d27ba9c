// The Java host's dialog side: a dialog answer listener and a scripted form
// (title, two groups, rows of each value kind, bounds, a step and a display
// format) whose answers and presses are kept as events ("answer yes;",
// "button 0;", "submit 42.5 1.5;", "close;"); the forms alive are counted
// and the newest is kept.
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Platform/Periphery/ApiString.h"
#include "support/bridge_text.h"

namespace wayline_test {
namespace bridge_dialogs {

// What the dialogs and the form heard, in order (a native hands it out).
inline std::string g_events;

struct Listener : DialogAnswerListener {
  void onDialogAnswer(bool yes) override { g_events += yes ? "answer yes;" : "answer no;"; }
};

class TestForm : public mvc::GenericFormController, public mvc::GenericFormModelImpl {
 public:
  TestForm() : GenericFormController(nullptr) {
    setModel(this);
    GenericFormModelImpl::setDelegate(this);
    setTitle(u"Coordinates");
    addButton(u"Show");
    addButton(u"Cancel");
    addGroup(u"Position", u"Degrees, '.' as separator", false, false, false);
    mvc::CValue empty(u"");
    mvc::CValue hint(u"E.g. 42.50000");
    addRowWithHint(0, true, u"Latitude", &empty, &hint, false);
    addRowWithHint(0, true, u"Longitude", &empty, &hint, false);
    addGroup(u"Options", nullptr, true, false, false);
    mvc::CValue on(true);
    addRow(1, true, u"Show on map", &on, -1, -1, false);
    mvc::CValue zoom(1.34);
    zoom.setBounded(true);
    zoom.getLowerBoundValue()->setValueAsReal(1.0);
    zoom.getUpperBoundValue()->setValueAsReal(2.0);
    zoom.getIterationStep()->setValueAsReal(0.05);
    tq7ApiImpl::TStringImpl unit(u"% zoom"), format;
    mvc::CValue::MakeUnitFormat("%.2f ", unit, &format);
    zoom.setFormat(format);
    static_cast<mvc::CValue*>(zoom.getLowerBoundValue())->setFormat(format);
    static_cast<mvc::CValue*>(zoom.getUpperBoundValue())->setFormat(format);
    addRow(1, true, u"Zoom", &zoom, -1, -1, false);
    mvc::CValue count(3);
    count.setBounded(true);
    count.getLowerBoundValue()->setValueAsInt(1);
    count.getUpperBoundValue()->setValueAsInt(9);
    addRow(1, false, u"Pins", &count, 22131, -1, false);
    tq7ApiImpl::TStringImpl remove(u"Remove");
    addItemAction(1, 2, 3, remove);
    ++s_live;
    s_form = this;
  }
  ~TestForm() override {
    --s_live;
    if (s_form == this) s_form = nullptr;
  }
  using mvc::GenericFormController::operator new;
  using mvc::GenericFormController::operator delete;
  void destroy() override { delete this; }

  int32 getKeyboardType(int32 g, int32) override { return g == 0 ? 3 : 0; }
  void notifyButtonPressed(int32 index) override {
    g_events += "button " + std::to_string(index) + ";";
    if (index == 0) notifySubmitButtonPressed();
  }
  void notifySubmitButtonPressed() override {
    g_events += "submit " + BridgeText(GenericFormModelImpl::getValue(0, 0)->getValueAsString()) + " " +
                BridgeText(GenericFormModelImpl::getValue(0, 1)->getValueAsString()) + ";";
    closeView(true);
  }
  void notifyCloseView() override {
    g_events += "close;";
    GenericFormController::notifyCloseView();
  }

  inline static int s_live = 0;
  inline static TestForm* s_form = nullptr;
};

}  // namespace bridge_dialogs
}  // namespace wayline_test
