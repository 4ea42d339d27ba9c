/*
 * Shows setting 61 as three rows and keeps the navigation's traffic flag in step with it. The
 * model stores no choice of its own: isChecked reads the setting each time. A tap first adjusts
 * the flag and has the route planned again if that changed it, then writes the setting and closes
 * the view.
 */
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficInformationController.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/traffic/CheckedRows.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {
CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}
}  // namespace

const int32 TrafficInformationModel::kRowTexts[3] = {429, 432, 421};

TrafficInformationModel::TrafficInformationModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

int32 TrafficInformationModel::current() {
  CNavInstructionsRenderer* r = Renderer();
  CTQ7CommonUiSettings* s = r ? r->GetSettings() : nullptr;
  int32 value = 0;
  // Without a renderer, settings or a readable value the answer is 0, so the first row shows the
  // check mark.
  if (!s || !s->GetInt(kSettingName, value)) return 0;
  return value;
}

bool TrafficInformationModel::initialize() {
  tq7ApiImpl::TStringImpl empty;
  addChapterNamed(empty, -1);
  // The row index is the value stored in the setting, so the order of these texts fixes its
  // meaning: row 2 is the one that turns traffic off.
  for (int32 id : kRowTexts) AppendCheckedRow(*this, GetLocalizedString(id));
  return true;
}

bool TrafficInformationModel::isChecked(int32 chapter, int32 item) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  TQ7_ASSERT_TEXT(Renderer(), "commonManager");
  return item == current();
}

TrafficInformationController::TrafficInformationController() : GenericControllerImpl(nullptr) {}

TrafficInformationController* TrafficInformationController::create() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create traffic information controller");
  return LaunchWithModel(new TrafficInformationController(), new TrafficInformationModel());
}

void TrafficInformationController::didTapItem(int32 chapter, int32 item) {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  tq7Api::CTQ7CommonUiNavigation* navigation =
      r ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation()) : nullptr;
  TQ7_ASSERT_TEXT(navigation, "commonUINavigation");
  ::CTQ7NavLayoutMgr* layout = r ? r->GetNavLayout() : nullptr;
  TQ7_ASSERT_TEXT(layout, "navLayout");
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  const int32 current = TrafficInformationModel::current();
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~item = %d", item);
  const bool known = current >= 0 && current <= 2;
  if (item < 0 || item > 2 || !known) {
    TQ7_ASSERT_TEXT(false, "false");
  } else if (item != current && navigation) {
    const bool on = item != 2;
    // Rows 0 and 1 both mean on. With the flag already on, going from 0 to 1 stores the new value
    // but plans nothing; going from 0 to 2 clears the flag and plans again.
    if (navigation->GetUseTraffic() != on) {
      navigation->SetUseTraffic(on);
      if (layout) layout->PlanAgain();
    }
  }
  // A tap on the current row leaves the screen open.
  if (item == current || item < 0 || item > 2) return;
  // The setting is written even when there is no navigation to tell.
  if (CTQ7CommonUiSettings* s = r ? r->GetSettings() : nullptr) s->SetInt(TrafficInformationModel::kSettingName, item);
  if (GetViewFactory()) closeView(true);
}

}  // namespace mvc
