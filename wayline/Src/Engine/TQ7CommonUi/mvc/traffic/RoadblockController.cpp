/*
 * Offers three lengths of road and has the chosen one blocked after the screen closes. A tap only
 * stores the row in the model and closes the view; notifyCloseView reads the row back, turns it
 * into metres and passes them to the navigation. The selected index starts at -1, so closing
 * without a choice blocks nothing.
 */
#include "Engine/TQ7CommonUi/mvc/traffic/RoadblockController.h"

#include <CommonSettings.h>
#include <ServicesManager.h>

#include <cstdio>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/traffic/CheckedRows.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The format filled with a number and a localized unit text.
tq7PWString RowText(const char* format, int32 value, int32 unitText) {
  const tq7PAString unit(GetLocalizedString(unitText));
  char text[128];
  // A negative value means that the format already holds its number and takes the unit alone: "1/4
  // %s" goes with -1, "%d %s" with 250. The two must match, since snprintf reads its arguments as
  // the format tells it.
  if (value >= 0)
    snprintf(text, sizeof text, format, int(value), unit.GetString());
  else
    snprintf(text, sizeof text, format, unit.GetString());
  return tq7PWString(tq7PAString(text));
}

}  // namespace

RoadblockModel::RoadblockModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

int32 RoadblockModel::unitSystem() {
  tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ICommonSettings* common = m ? m->GetCommonSettings() : nullptr;
  return common ? common->GetUnitSystem() : 0;
}

int32 RoadblockModel::lengthOf(int32 row, int32 units) {
  static const int32 metric[3] = {250, 1000, 5000};
  // A quarter mile, a mile and five miles cut to whole metres.
  static const int32 miles[3] = {402, 1609, 8046};
  // An index outside the three rows, such as the -1 of no choice, gives 0.
  if (row < 0 || row > 2) return 0;
  // Every system but 0 counts as miles, the same split as in initialize: row 1 is 1000 m in system
  // 0 and 1609 m in system 1 or 2.
  return units == 0 ? metric[row] : miles[row];
}

bool RoadblockModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize roadblock model");
  tq7ApiImpl::TStringImpl empty;
  addChapterNamed(empty, -1);
  // The row index is the only link to the lengths, so the order here must stay that of the arrays
  // in lengthOf.
  if (unitSystem() == 0) {
    AppendCheckedRow(*this, RowText("%d %s", 250, kMetres));
    AppendCheckedRow(*this, RowText("1 %s", -1, kKilometres));
    AppendCheckedRow(*this, RowText("5 %s", -1, kKilometres));
  } else {
    AppendCheckedRow(*this, RowText("1/4 %s", -1, kMiles));
    AppendCheckedRow(*this, RowText("1 %s", -1, kMiles));
    AppendCheckedRow(*this, RowText("5 %s", -1, kMiles));
  }
  return true;
}

bool RoadblockModel::isChecked(int32 chapter, int32 item) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  TQ7_ASSERT_TEXT(Renderer(), "commonManager");
  return item == m_selectedIndex;
}

RoadblockController::RoadblockController() : GenericControllerImpl(nullptr) {}

RoadblockController* RoadblockController::create() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create roadblock controller");
  return LaunchWithModel(new RoadblockController(), new RoadblockModel());
}

void RoadblockController::didTapItem(int32 chapter, int32 item) {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  TQ7_ASSERT_TEXT(r && r->GetNavigation(), "commonUINavigation");
  TQ7_ASSERT_TEXT(r && r->GetNavLayout(), "navLayout");
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~item = %d", item);
  RoadblockModel* m = model();
  // A second tap on the chosen row neither reloads nor closes.
  if (!m || item == m->getSelectedIndex()) return;
  m->setSelectedIndex(item);
  // The marks are redrawn from the new index before the view starts to close.
  m->reload();
  if (GetViewFactory()) closeView(true);
}

void RoadblockController::notifyCloseView() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation, "commonUINavigation");
  ::CTQ7NavLayoutMgr* layout = r ? r->GetNavLayout() : nullptr;
  TQ7_ASSERT_TEXT(layout, "navLayout");
  // The choice is taken from the model and acted on before the base class handles the close.
  const int32 selected = model() ? model()->getSelectedIndex() : -1;
  if (selected >= 0 && selected <= 2) {
    const int32 units = RoadblockModel::unitSystem();
    if (layout) layout->ResetForDetour(1);
    if (navigation) navigation->SetRoadblock(RoadblockModel::lengthOf(selected, units), -1);
  }
  GenericControllerImpl::notifyCloseView();
}

}  // namespace mvc
