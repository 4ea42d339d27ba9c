/*
 * Builds a form with a latitude and a longitude and turns the two texts into a point. Both the
 * check while typing and the submit go through Parse, whose result is 0 for a refused text, 1 for
 * an incomplete one and 2 for a complete one.
 */
#include "Engine/TQ7CommonUi/mvc/search/SearchCoordinates.h"

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"

namespace mvc {

namespace {

int Parse(bool latitude, const IValue* value, double& out) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  const tq7Api::IString* text = value ? value->getValueAsString() : nullptr;
  // A missing parser or text counts as refused, so out is valid only after a result of 2.
  if (!util || !text) return 0;
  return latitude ? util->ParseLatitude(*text, out) : util->ParseLongitude(*text, out);
}

}  // namespace

int32 SearchCoordinatesController::Create() {
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  auto* form = new SearchCoordinatesController();
  const int32 result = launcher.Launch(form);
  // A form whose view could not be made would never be closed.
  if (result != 1) form->asyncDestroy();
  return result;
}

SearchCoordinatesController::SearchCoordinatesController() : GenericFormController(nullptr) {
  // The form is its own model and its own delegate, so no separate object has to be kept alive.
  setModel(this);
  GenericFormModelImpl::setDelegate(this);
  setTitle(GetLocalizedString(kTitle).GetString());
  const CValue empty(u"");
  // Each row has its own group: latitude is at (0, 0) and longitude at (1, 0), the positions used
  // by the check and the submit.
  addGroup(u"", u"E.g. 24.42505, 24d25.500', N24d25'30''", false, false, true);
  addRow(0, true, GetLocalizedString(kLatitude).GetString(), &empty, kNoImage, kNoImage, true);
  addGroup(u"", u"E.g. 122.64457, 122d38.666', E122d38'40''", false, false, true);
  addRow(1, true, GetLocalizedString(kLongitude).GetString(), &empty, kNoImage, kNoImage, true);
}

bool SearchCoordinatesController::checkIsValueAllowed(int32 g, int32 r, IValue* proposed) {
  double value = 0;
  const int result = Parse(g == 0 && r == 0, proposed, value);
  return result == 1 || result == 2;
}

void SearchCoordinatesController::notifySubmitButtonPressed() {
  double latitude = 0, longitude = 0;
  // Both must give 2; latitude 2 with longitude 1 leads to the message.
  if (Parse(true, GenericFormModelImpl::getValue(0, 0), latitude) == 2 &&
      Parse(false, GenericFormModelImpl::getValue(1, 0), longitude) == 2) {
    LocationDetailsController::showCoordinates(latitude, longitude, true);
    return;
  }
  const tq7PWString text = GetLocalizedString(kIncomplete);
  MessageDialog::show(nullptr, text.GetString(), false);
}

}  // namespace mvc
