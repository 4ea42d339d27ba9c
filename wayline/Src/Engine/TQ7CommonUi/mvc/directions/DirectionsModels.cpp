/*
 * Builds the lists the directions screen can show, the shortcut rows and the search results, and
 * keeps both in one model that hands out one or the other by its mode. The shortcut rows are made
 * from scratch out of the stores and the walking flag, so a change in either shows only after
 * another update. The results list is replaced as a whole.
 */
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsModels.h"

#include <CommonUiApi.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"

namespace mvc {
namespace {

tq7ApiImpl::TStringImpl Localized(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }

// The text stays empty when there is no util instance.
tq7ApiImpl::TStringImpl PlaceText(const tq7Api::ILandmark& place) {
  tq7ApiImpl::TStringImpl text;
  if (tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance()) util->FormatLandmarkTitle(text, place, 0, 0);
  return text;
}

}  // namespace

DirectionsSearchModel::DirectionsSearchModel(tq7Api::ITQ7CommonUiLandmarkStore* home,
                                             tq7Api::ITQ7CommonUiLandmarkStore* work,
                                             tq7Api::ITQ7CommonUiLandmarkStore* car, bool alerts)
    : SearchModel(false, alerts), m_home(home), m_work(work), m_car(car), m_alerts(alerts) {}

const tq7Api::ILandmark* DirectionsSearchModel::getHomeLocation() const { return FirstStoredLandmark(m_home); }
const tq7Api::ILandmark* DirectionsSearchModel::getWorkLocation() const { return FirstStoredLandmark(m_work); }
const tq7Api::ILandmark* DirectionsSearchModel::getCarLocation() const { return FirstStoredLandmark(m_car); }

// Only the car row depends on the mode, so changed is set only when a car place is stored. It is
// never cleared here: the caller sets it to false first and rebuilds the rows itself.
void DirectionsSearchModel::setWalkingMode(bool walking, bool& changed) {
  if (walking == m_walking) return;
  m_walking = walking;
  if (getCarLocation()) changed = true;
}

void DirectionsSearchModel::update() {
  clear();
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  auto add = [&](const tq7ApiImpl::TStringImpl& text, const tq7ApiImpl::TStringImpl* detail, int32 icon,
                 int32 action) {
    // The count tells whether addItem took the row: with 3 rows before, the new one is tagged at
    // index 3 only if there are now 4.
    const int32 before = getItemsCount(chapter);
    SimpleModelItem* row = new SimpleModelItem(&text, icon);
    if (detail) row->getDetailedText()->Assign(*detail);
    addItem(chapter, row);
    // The tag identifies a row whatever its position: favourites is at index 3, but at 4 when the
    // car row is shown.
    if (getItemsCount(chapter) == before + 1) getItem(chapter, before)->setTag(action);
  };
  const tq7ApiImpl::TStringImpl notSet = Localized(722);
  add(Localized(41), nullptr, 22066, kHistory);
  const tq7Api::ILandmark* home = getHomeLocation();
  // An unset Home keeps its row, with text 718 and the detail 722; Work does the same, while an
  // unset car has no row.
  add(home ? PlaceText(*home) : Localized(718), home ? nullptr : &notSet, 22177, kHome);
  const tq7Api::ILandmark* work = getWorkLocation();
  add(work ? PlaceText(*work) : Localized(719), work ? nullptr : &notSet, 22181, kWork);
  if (m_walking)
    if (const tq7Api::ILandmark* car = getCarLocation()) add(PlaceText(*car), nullptr, 22039, kCar);
  add(Localized(39), nullptr, 22063, kFavourites);
  add(Localized(38), nullptr, 22062, kContacts);
  if (m_alerts) add(Localized(750), nullptr, 22190, kAlerts);
  add(Localized(37), nullptr, 22061, kAddress);
  add(Localized(40), nullptr, 22065, kPointsOfInterest);
  add(Localized(530), nullptr, 22064, kCoordinates);
  add(Localized(640), nullptr, 22123, kCurrentLocation);
}

DirectionsModel* DirectionsModel::create(tq7CommonUi::CTQ7CommonUiSearch* search,
                                         tq7Api::ITQ7CommonUiLandmarkStore* home,
                                         tq7Api::ITQ7CommonUiLandmarkStore* work,
                                         tq7Api::ITQ7CommonUiLandmarkStore* car, bool alerts) {
  DirectionsModel* m = new DirectionsModel();
  m->setTitle(Localized(kTitleText));
  if (!m->GenericModelImpl::initialize()) {
    m->release();
    return nullptr;
  }
  // Both lists belong to the model before initialize can fail, so the release below frees them
  // too.
  m->m_shortcuts = new DirectionsSearchModel(home, work, car, alerts);
  m->m_results = new DirectionsResultsModel();
  m->m_search = search;
  if (!m->m_shortcuts->initialize()) {
    m->release();
    return nullptr;
  }
  m->m_results->update(search);
  return m;
}

bool DirectionsModel::recreateResults() {
  DirectionsResultsModel* fresh = new DirectionsResultsModel();
  // Filled before the old list goes; a pointer taken earlier from shown() is stale afterwards.
  fresh->update(m_search);
  if (m_results) m_results->release();
  m_results = fresh;
  return true;
}

GenericModelImpl* DirectionsModel::shown() const {
  // Any mode other than 1 gives the shortcuts.
  return m_mode == 1 ? static_cast<GenericModelImpl*>(m_results) : static_cast<GenericModelImpl*>(m_shortcuts);
}

void DirectionsModel::release() {
  if (m_shortcuts) m_shortcuts->release();
  if (m_results) m_results->release();
  // Nulled so that the destructor does not release the lists a second time.
  m_shortcuts = nullptr;
  m_results = nullptr;
  GenericModelImpl::release();
}

DirectionsModel::~DirectionsModel() {
  if (m_shortcuts) m_shortcuts->release();
  if (m_results) m_results->release();
}

}  // namespace mvc
