// The coordinates search (screen 17): a form of two rows, a latitude and a
// longitude, whose typed texts are checked by the common UI's coordinate
// parser while typing; the submit shows the point on the map with its
// details, or tells that the pair is not complete.
#pragma once
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"

namespace mvc {

class SearchCoordinatesController : public GenericFormController, public GenericFormModelImpl {
 public:
  enum { kTitle = 530, kLatitude = 94, kLongitude = 95, kIncomplete = 531, kKeyboard = 5, kScreen = 17 };
  // A new form without parent, launched: the launcher's answer (1 when the
  // form's view was made).
  static int32 Create();

  using GenericFormController::operator new;
  using GenericFormController::operator delete;
  void destroy() override { delete this; }

  int32 getKeyboardType(int32, int32) override { return kKeyboard; }
  // A text the parser refuses (0) is not taken; an incomplete one (1) is.
  bool checkIsValueAllowed(int32 g, int32 r, IValue* proposed) override;
  void notifyButtonPressed(int32) override {}
  void notifySubmitButtonPressed() override;

 private:
  SearchCoordinatesController();
};

}  // namespace mvc
