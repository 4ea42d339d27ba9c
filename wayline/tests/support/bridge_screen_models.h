// Small screen controllers of the Java host's tests, over the screens' own
// view interfaces: one chapter of two rows ("Sounds", "Volume") that every
// screen shows, the sound settings (a switch and a volume bounded 1 to 9),
// the directions' two fields (from the current location to "Encamp") with
// their switch button, the details header of "Casa de la Vall" and the
// alert's form (a distance of 250) with its list. What their delegates hear
// is kept as events ("tap 0 1;", "value 0 1 kind 2 5;", "field 1 Ordino;").
#pragma once
#include <string>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Platform/Periphery/ApiString.h"
#include "support/bridge_text.h"

namespace wayline_test {
namespace bridge_screens {

// What the screens' delegates heard, in order (a native hands it out).
inline std::string g_events;

// One chapter of rows; every screen below shows it.
class Rows : public virtual mvc::GenericViewData, public virtual mvc::GenericViewDelegate {
 public:
  explicit Rows(const char16_t* title) : m_title(title) {}
  tq7Api::IString* getTitle() override { return &m_title; }
  int32 getChaptersCount() override { return 1; }
  int32 getItemsCount(int32) override { return 2; }
  tq7Api::IString* getChapterTitle(int32) override { return &m_title; }
  tq7Api::IString* getSimpleText(int32, int32 it) override {
    m_text.Assign(it == 0 ? u"Sounds" : u"Volume");
    return &m_text;
  }
  void onTap(int32 ch, int32 it) override { g_events += "tap " + std::to_string(ch) + " " + std::to_string(it) + ";"; }
  void notifyCloseView() override { g_events += "close;"; }

 private:
  tq7ApiImpl::TStringImpl m_title, m_text;
};

class Settings : public Rows, public mvc::SettingsViewData, public mvc::SettingsViewDelegate {
 public:
  Settings() : Rows(u"Sound settings"), m_on(true), m_volume(4) {
    m_volume.setBounded(true);
    m_volume.getLowerBoundValue()->setValueAsInt(1);
    m_volume.getUpperBoundValue()->setValueAsInt(9);
  }
  mvc::IValue* getViewStatusValue(int32, int32 it) override { return it == 0 ? &m_on : &m_volume; }
  void onViewStatusValueChanged(int32 ch, int32 it, mvc::IValue* value) override {
    g_events += "value " + std::to_string(ch) + " " + std::to_string(it) + " kind " +
                std::to_string(int(value->getType())) + " " + BridgeText(value->getValueAsString()) + ";";
    if (it == 1) {
      // Keep the bounds: assign the number only.
      m_volume.setValueAsInt(value->getValueAsInt());
    } else {
      m_on = *value;
    }
    if (view) view->didUpdateItemValue(ch, it);
  }
  mvc::SettingsView* view = nullptr;

 private:
  mvc::CValue m_on, m_volume;
};

class Directions : public Rows, public mvc::DirectionsViewData, public mvc::DirectionsViewDelegate {
 public:
  Directions() : Rows(u"Directions") {
    m_fields[0].Assign(u"");
    m_fields[1].Assign(u"Encamp");
  }
  uint32* getSwitchFieldsButtonIcon(int32, int32) override { return nullptr; }
  tq7Api::IString* getFieldHint(int32 field) override {
    m_hint.Assign(field == 0 ? u"From" : u"To");
    return &m_hint;
  }
  tq7Api::IString* getFieldText(int32 field) override { return field == 0 || field == 1 ? &m_fields[field] : nullptr; }
  int32 getFieldForCurrentLocation() override { return 0; }
  int32 getFocusedField() override { return 1; }
  tq7Api::IString* getCurrentLocationText() override {
    m_hint.Assign(u"Current location");
    return &m_hint;
  }
  bool hasSwitchButton() override { return true; }
  int32 getSwitchButtonState() override { return m_state; }
  uint32* getSwitchButtonIconForState(bool, int32, int32) override { return nullptr; }
  void onPushSwitchFieldsButton() override { g_events += "switch fields;"; }
  void onChangeFieldValue(int32 field, const tq7Api::IString& text) override {
    if (field == 0 || field == 1) m_fields[field].Assign(text.GetBuffer(), text.GetLength());
    g_events += "field " + std::to_string(field) + " " + BridgeText(&text) + ";";
    if (view) view->didChangeFieldValue(field);
  }
  void onFocusField(int32 field) override {
    g_events += "focus " + std::to_string(field) + ";";
    if (view) view->requestFocus(field);
  }
  void onPushSwitchButton() override {
    m_state = 1 - m_state;
    g_events += "switch;";
    if (view) view->didUpdateSwitchButton();
  }
  mvc::DirectionsView* view = nullptr;

 private:
  tq7ApiImpl::TStringImpl m_fields[2], m_hint;
  int32 m_state = 0;
};

class Header : public Rows, public mvc::LocationDetailsViewData, public mvc::LocationDetailsViewDelegate {
 public:
  Header() : Rows(u"Details") {}
  tq7Api::IString* getHeaderSimpleText() override {
    m_text.Assign(u"Casa de la Vall");
    return &m_text;
  }
  tq7Api::IString* getHeaderDetailedTextLine(int32 index) override {
    m_text.Assign(index == 0 ? u"Carrer de la Vall" : u"Andorra la Vella");
    return &m_text;
  }
  int32 getHeaderDetailedTextLinesCount() override { return 2; }
  uint32* getHeaderContentImage(int32, int32) override { return nullptr; }
  uint32* getHeaderStatusImage(int32, int32) override { return nullptr; }
  void didTapHeaderStatusImage() override { g_events += "header tap;"; }

 private:
  tq7ApiImpl::TStringImpl m_text;
};

// The alert's form: a plain form over a model of its own.
class AlertForm : public mvc::GenericFormController {
 public:
  AlertForm() : GenericFormController(nullptr) {
    m_model.setTitle(u"Alert");
    mvc::CValue distance(250);
    m_model.addGroup(nullptr, nullptr, false, false, false);
    m_model.addRow(0, true, u"Distance", &distance, -1, -1, false);
    setModel(&m_model);
  }
  int32 getKeyboardType(int32, int32) override { return 0; }
  void notifyButtonPressed(int32) override {}
  void notifySubmitButtonPressed() override {}

 private:
  mvc::GenericFormModelImpl m_model;
};

struct Alert {
  AlertForm form;
  Rows list{u"Alert list"};
  mvc::AlertView* view = nullptr;
};

}  // namespace bridge_screens
}  // namespace wayline_test
