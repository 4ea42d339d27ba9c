// A form that is its own model, as the application's forms are: the
// "Coordinates" form with its "Go" button, a group of a text, a flag, a
// real and a bounded integer row and a second group of one text row; the
// buttons pressed kept (-100: submit), each destruction counted where a test
// asks.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"

namespace wayline_test {

// A form that is its own model, as the application's forms are.
class CoordinatesForm : public mvc::GenericFormController, public mvc::GenericFormModelImpl {
 public:
  explicit CoordinatesForm(int* destroyed = nullptr) : GenericFormController(nullptr), m_destroyed(destroyed) {
    setModel(this);
    GenericFormModelImpl::setDelegate(this);
    setTitle(u"Coordinates");
    addButton(u"Go");
    addGroup(u"Where", u"", true, false, false);
    mvc::CValue lat(u"");
    addRow(0, true, u"Latitude", &lat, -1, -1, false);
    mvc::CValue on(true);
    addRow(0, true, u"Flag", &on, -1, -1, false);
    mvc::CValue real(1.5);
    addRow(0, true, u"Real", &real, -1, -1, false);
    mvc::CValue bounded(3);
    bounded.setBounded(true);
    addRow(0, true, u"Bounded", &bounded, -1, -1, false);
    addGroup(nullptr, nullptr, false, true, false);
    mvc::CValue lon(u"");
    addRow(1, true, u"Longitude", &lon, -1, -1, false);
  }
  ~CoordinatesForm() override {
    if (m_destroyed) ++*m_destroyed;
  }
  // Both halves come from the engine memory manager.
  using mvc::GenericFormController::operator new;
  using mvc::GenericFormController::operator delete;
  void destroy() override { delete this; }
  mvc::GenericFormViewData& data() { return *this; }
  mvc::GenericFormModelImpl& model() { return *this; }
  int32 getKeyboardType(int32, int32) override { return 0; }
  void notifyButtonPressed(int32 index) override { pressed.push_back(index); }
  void notifySubmitButtonPressed() override { pressed.push_back(-100); }
  std::vector<int32> pressed;

 private:
  int* m_destroyed;
};

}  // namespace wayline_test
