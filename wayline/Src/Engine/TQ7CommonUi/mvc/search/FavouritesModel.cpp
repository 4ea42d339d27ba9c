/*
 * Builds and runs the favourites list: home, work and a stored car place first, then the
 * favourites. Rows are addressed by a virtual index, which names a fixed place or, from offset()
 * on, a position in the favourites store. With no filter the visible row is the virtual index;
 * with one, m_rowMap translates it. Changes to stores, order or filter go through the model, which
 * makes its rows anew, and the controller then tells the view. Sort order is kept in the settings
 * and applied to the store itself.
 */
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace mvc {

namespace {

// The controller created last; the destructor clears it only if it still points to the one being
// destroyed.
FavouritesController* g_current = nullptr;

std::u16string Wide(const tq7PWString& s) { return std::u16string(s.GetString() ? s.GetString() : u""); }

// Whether text starts with prefix, ignoring case.
bool StartsWithNoCase(const tq7PWString& text, const tq7PWString& prefix) {
  // An empty prefix matches nothing, and a match counts only at position 0.
  return !prefix.IsEmpty() && text.FindStringNoCase(prefix.GetString()) == 0;
}

// Folded for name search (accents dropped, lower case).
tq7PWString Folded(const tq7PWString& text) {
  std::u16string buffer = Wide(text);
  // The folding works in place on a raw pointer, so the buffer carries its own terminator; this
  // also makes &buffer[0] a real element when the text is empty.
  buffer.push_back(0);
  TQ7StrNormalizeForSearch(&buffer[0], false);
  return tq7PWString(buffer.c_str());
}

// Whether one of the words of title (split at blanks and hyphens, after
// folding) starts with the filter, folded the same way.
bool TitleMatches(const tq7PWString& title, const tq7PWString& filter) {
  // The title "Café Saint-Martin" folds to "cafe saint-martin" and splits into "cafe" (0 to 4),
  // "saint" (5 to 10) and "martin" (11 to 17). The filter "Mar" folds to "mar" and matches the
  // third word, while "aint" matches none because only word starts count.
  const std::u16string words = Wide(Folded(title));
  const tq7PWString folded = Folded(filter);
  tq7PWString want(folded);
  want.TrimLeft();
  want.TrimRight();
  // A filter of blanks only is empty after trimming and matches no title.
  if (want.IsEmpty()) return false;
  size_t start = 0;
  while (start <= words.size()) {
    size_t end = words.find_first_of(u" -", start);
    if (end == std::u16string::npos) end = words.size();
    // Two separators in a row, or one at the end, give an empty word, which is skipped.
    if (end > start) {
      const tq7PWString word(words.substr(start, end - start).c_str());
      if (StartsWithNoCase(word, want)) return true;
    }
    start = end + 1;
  }
  return false;
}

// The title and subtitle of a stored place as the utility formats a
// landmark (its name alone without the landmark or the utility).
void LandmarkTitles(const tq7Api::ILandmark* landmark, const TStoredLandmark& place, tq7ApiImpl::TStringImpl& title,
                    tq7ApiImpl::TStringImpl& subtitle) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  if (landmark && util) {
    util->FormatLandmarkTitles(title, subtitle, *landmark, 0);
  } else {
    title.Assign(place.name.GetString());
    subtitle.Assign(u"");
  }
}

}  // namespace

// ---- rows ----

FavouritesModel::FavouritesModelItem::FavouritesModelItem(const tq7Api::ILandmark* landmark, const TStoredLandmark& place,
                                                          bool actions) {
  // The place's title and subtitle as the lists show landmarks.
  LandmarkTitles(landmark, place, m_simpleText, m_detailedText);
  // The distance from the current position: the number, then the unit.
  if (CNavInstructionsRenderer::HasInstance()) {
    tq7PWString value, unit;
    TNavCoordinates to;
    to.latitude = place.latitude;
    to.longitude = place.longitude;
    // When no distance can be formatted, both status texts are left as they were constructed.
    if (CNavInstructionsRenderer::GetInstance()->GetFormattedDistance(value, unit, to, 1, nullptr)) {
      m_simpleStatusText.Assign(value.GetString());
      m_detailedStatusText.Assign(unit.GetString());
    }
  }
  if (actions) {
    // Actions and labels are matched by position: 0 is edit and 1 is delete, the numbers
    // didChooseAction tests. A change to one list needs the same change in the other.
    m_actions = {0, 1};
    m_labels.emplace_back(GetLocalizedString(kEditLabel).GetString());
    m_labels.emplace_back(GetLocalizedString(kDeleteLabel).GetString());
  }
}

// A row of plain texts without distance or actions, used for home and work while no place is
// stored for them.
FavouritesModel::FavouritesModelItem::FavouritesModelItem(const tq7PWString& text, const tq7PWString& detailed) {
  m_simpleText.Assign(text.GetString());
  m_detailedText.Assign(detailed.GetString());
}

int32 FavouritesModel::FavouritesModelItem::getAction(int32 index) {
  // Outside the list the answer is 5, which didChooseAction ignores.
  return index >= 0 && index < int32(m_actions.size()) ? m_actions[size_t(index)] : 5;
}

tq7Api::IString* FavouritesModel::FavouritesModelItem::getActionLabel(int32 index) {
  if (index >= 0 && index < int32(m_labels.size())) return &m_labels[size_t(index)];
  return &GetSharedEmptyString();
}

// ---- the model ----

FavouritesModel::FavouritesModel(bool actions) : m_actions(actions) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ create favourites model");
  const bool renderer = CNavInstructionsRenderer::HasInstance();
  TQ7_ASSERT_TEXT(renderer, "navRenderer");
  if (renderer) {
    CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
    m_favourites = &c->GetStore(CNavInstructionsRenderer::kStoreFavourites);
    m_home = &c->GetStore(CNavInstructionsRenderer::kStoreHome);
    m_work = &c->GetStore(CNavInstructionsRenderer::kStoreWork);
    m_car = &c->GetStore(CNavInstructionsRenderer::kStoreCar);
  }
  setFilteringFlag(true);
}

bool FavouritesModel::initialize() {
  rebuildAll();
  setTitle(GetLocalizedString(kTitleText).GetString());
  setFastScrollFlag(true);
  return true;
}

tq7Api::IString* FavouritesModel::getFilterHint() {
  // Static so that the returned pointer outlives the call; the text is fetched again each time.
  static tq7ApiImpl::TStringImpl hint;
  hint.Assign(GetLocalizedString(kFilterHint).GetString());
  return &hint;
}

int32 FavouritesModel::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getActionsCount() : 0;
}

// The car row exists only while its store holds a place, so storing or deleting the car shifts the
// virtual index of every favourite by one. The values in m_rowMap include this offset, and the
// rows have to be made anew after such a change.
int32 FavouritesModel::offset() const { return m_car && CNavInstructionsRenderer::GetPlaceCount(*m_car) > 0 ? 3 : 2; }

// Turns a visible row into its virtual index, or -1 when there is no such row. If a filter left
// m_rowMap as {kHome, 7}, row 1 gives 7; without a filter row 1 simply gives 1.
int32 FavouritesModel::virtualIndexAt(int32 row) const {
  if (row < 0) return -1;
  if (!m_fullMode) return row < int32(m_rowMap.size()) ? m_rowMap[size_t(row)] : -1;
  const int32 count = offset() + (m_favourites ? CNavInstructionsRenderer::GetPlaceCount(*m_favourites) : 0);
  return row < count ? row : -1;
}

// Home, work and car are each read at index 0 of their own store. Other values fall into the
// favourites: with a car stored, virtual index 7 is favourite 7 - 3 = 4. kCar means the car only
// while offset() is 3, since otherwise that number belongs to the favourites.
CTQ7CommonUiLandmarkStore* FavouritesModel::storeOf(int32 v, int32& index) const {
  index = 0;
  if (v == kHome) return m_home;
  if (v == kWork) return m_work;
  if (v == kCar && offset() == 3) return m_car;
  index = v - offset();
  return v < 0 ? nullptr : m_favourites;
}

// Also false for home or work while their store yields no place; didTapItem relies on this to open
// the search screen instead.
bool FavouritesModel::landmarkAt(int32 row, TStoredLandmark& out) const {
  int32 index = 0;
  CTQ7CommonUiLandmarkStore* store = storeOf(virtualIndexAt(row), index);
  return store && CNavInstructionsRenderer::GetPlaceAt(*store, index, out);
}

const tq7Api::ILandmark* FavouritesModel::storedLandmarkAt(int32 row) const {
  int32 index = 0;
  CTQ7CommonUiLandmarkStore* store = storeOf(virtualIndexAt(row), index);
  return store ? store->GetLandmarkAt(index) : nullptr;
}

// Makes a new row object, which the callers hand to addItem. A stored place comes first; home and
// work fall back to a "not set" row so that they stay visible, and anything else without a place
// gives null.
ModelItem* FavouritesModel::rowFor(int32 v) const {
  int32 index = 0;
  CTQ7CommonUiLandmarkStore* store = storeOf(v, index);
  TStoredLandmark place;
  if (store && CNavInstructionsRenderer::GetPlaceAt(*store, index, place))
    return new FavouritesModelItem(store->GetLandmarkAt(index), place, m_actions && v != kCar);
  if (v == kHome || v == kWork)
    return new FavouritesModelItem(GetLocalizedString(v == kHome ? kHomeText : kWorkText),
                                   GetLocalizedString(kNotSetText));
  return nullptr;
}

void FavouritesModel::rebuildAll() {
  m_fullMode = true;
  clear();
  addChapter(u"", -1);
  // The distances changed since the last sort.
  int32 order = 0;
  // Sorting has to come before the rows are made: a row's number leads back to a store position,
  // so a later sort would make taps and deletions hit other places.
  if (m_favourites && GetFavouritesSortType(order) && order == 2) SortFavourites(*m_favourites, order);
  const int32 first = offset();
  for (int32 v = 0; v < first + (m_favourites ? CNavInstructionsRenderer::GetPlaceCount(*m_favourites) : 0); ++v)
    if (ModelItem* row = rowFor(v)) addItem(0, row);
}

void FavouritesModel::filterRows(const tq7PWString& filter) {
  // Kept so that refresh() can apply the same filter again after the stores change.
  m_filterText = filter;
  if (filter.IsEmpty()) {
    // In full mode the list is already complete, so an empty filter needs no work.
    if (!m_fullMode) rebuildAll();
    return;
  }
  m_fullMode = false;
  m_rowMap.clear();
  // The fixed rows are compared by their localized label from its beginning, without folding or
  // splitting into words, unlike the favourites below.
  if (StartsWithNoCase(GetLocalizedString(kHomeText), filter)) m_rowMap.push_back(kHome);
  if (StartsWithNoCase(GetLocalizedString(kWorkText), filter)) m_rowMap.push_back(kWork);
  if (offset() == 3 && StartsWithNoCase(GetLocalizedString(kCarText), filter)) m_rowMap.push_back(kCar);
  for (int32 i = 0; m_favourites && i < CNavInstructionsRenderer::GetPlaceCount(*m_favourites); ++i) {
    TStoredLandmark place;
    if (!CNavInstructionsRenderer::GetPlaceAt(*m_favourites, i, place)) continue;
    tq7ApiImpl::TStringImpl title, subtitle;
    LandmarkTitles(m_favourites->GetLandmarkAt(i), place, title, subtitle);
    // Only the title is searched, not the subtitle. The entry is a virtual index: with no car
    // stored, favourite 4 is entered as 2 + 4 = 6.
    if (TitleMatches(tq7PWString(title.GetBuffer(), title.GetLength()), filter)) m_rowMap.push_back(offset() + i);
  }
  rebuildFromRowMap();
}

// Rows are added in the order of m_rowMap, because virtualIndexAt() takes the visible row number
// as the index into it.
void FavouritesModel::rebuildFromRowMap() {
  clear();
  addChapter(u"", -1);
  for (int32 v : m_rowMap)
    if (ModelItem* row = rowFor(v)) addItem(0, row);
}

// Keeps the current view: a filtered list is filtered again, not widened to the full one.
void FavouritesModel::refresh() {
  if (m_fullMode)
    rebuildAll();
  else
    filterRows(m_filterText);
}

void FavouritesModel::deleteRow(int32 row) {
  const int32 v = virtualIndexAt(row);
  if (v < 0) return;
  int32 index = 0;
  if (CTQ7CommonUiLandmarkStore* store = storeOf(v, index)) {
    // The place is read before the store entry goes, because DeleteCustomPlace needs its data. The
    // flag passed with it is true for home, work and car and false for a favourite.
    TStoredLandmark place;
    if (CNavInstructionsRenderer::GetPlaceAt(*store, index, place) && CNavInstructionsRenderer::HasInstance())
      CNavInstructionsRenderer::GetInstance()->DeleteCustomPlace(&place, store != m_favourites);
    CNavInstructionsRenderer::DeletePlaceAt(*store, index);
  }
  // Needed after each deletion, as the later favourites move up by one and deleting the car
  // changes offset().
  refresh();
}

void FavouritesModel::ToLandmark(const TStoredLandmark& place, CJSRLandmark& out) {
  out.SetName(tq7ApiImpl::TStringImpl(place.name.GetString()));
  out.SetPosition(place.latitude, place.longitude);
  // A negative iconId leaves the landmark's icon as it is.
  if (place.iconId >= 0) out.SetIconId(uint32(place.iconId));
}

// ---- the sort orders ----

namespace {

const int32 kSortSetting = 63;  // "SortFavouritesType"

}  // namespace

// Returns false, with out untouched, only when the settings cannot be reached. Otherwise out is
// preset to 0 before the setting is read.
bool GetFavouritesSortType(int32& out) {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  ::CTQ7CommonUiSettings* settings = r ? r->GetSettings() : nullptr;
  if (!settings) return false;
  out = 0;
  settings->GetInt(kSortSetting, out);
  return true;
}

// Stores the order and sorts the favourites store at once, but leaves existing rows alone; the
// caller has to refresh the list, as onSortMenuItemChosen does.
void SetFavouritesSortType(int32 type) {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  ::CTQ7CommonUiSettings* settings = r ? r->GetSettings() : nullptr;
  if (!settings) return;
  settings->SetInt(kSortSetting, type);
  SortFavourites(r->GetStore(CNavInstructionsRenderer::kStoreFavourites), type);
}

void SortFavourites(CTQ7CommonUiLandmarkStore& store, int32 type) {
  int32 k1 = 0, k2 = 0, k3 = 0;
  bool ascending = true;
  // Translates the order number into three sort keys and a direction, which are all the store
  // knows of it.
  CTQ7CommonUiLandmarkStore::SortKeysOfType(type, k1, k2, k3, ascending);
  // (Set again even when unchanged: the distances change as the position moves.)
  store.SetSortOrder(k1, k2, k3, ascending);
}

FavouritesController::SortMenuModel::SortMenuModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

bool FavouritesController::SortMenuModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::SortMenuModel::initialize()");
  clear();
  addChapter(u"", -1);
  m_selectedIndex = 0;
  if (!GetFavouritesSortType(m_selectedIndex)) m_selectedIndex = 0;
  // The row number is the order number, so the tapped row can be stored as the setting directly.
  // The labels must therefore be consecutive strings from kFirstText in the same order.
  for (int32 i = 0; i < kOrders; ++i) {
    const tq7ApiImpl::TStringImpl text(GetLocalizedString(kFirstText + i).GetString());
    addItem(0, new SortMenuModelItem(text, i, i == m_selectedIndex));
  }
  return true;
}

// ---- the controller ----

FavouritesController* FavouritesController::getInstance() { return g_current; }

FavouritesController::FavouritesController(mvc::Displayable* parent, bool selectionMode, tq7Api::ILandmark** result)
    : GenericControllerImpl(parent), m_selectionMode(selectionMode), m_result(result) {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::FavouritesController::FavouritesController()");
  // Selection mode only picks a place, so its rows get no edit and delete actions.
  FavouritesModel* model = new FavouritesModel(!selectionMode);
  model->initialize();
  setModel(model);
  if (mvc::IGenericButtonsArray* row = model->ensureButtons(kSortButtonChapter)) row->addButton(new SortMenuButtonImpl());
  g_current = this;
  // Launched last, once the model, the sort button and g_current are set up.
  ControllerLauncher::Instance().Launch(this);
}

FavouritesController::~FavouritesController() {
  if (g_current == this) g_current = nullptr;
}

// A row with a stored place opens its details or, in selection mode, is handed back and the list
// closes. Home or work without a place leads to the matching search screen.
void FavouritesController::didTapItem(int32 chapter, int32 item) {
  (void)chapter;
  if (!m_model) return;
  TStoredLandmark place;
  const int32 v = model()->virtualIndexAt(item);
  if (model()->landmarkAt(item, place)) {
    const bool renderer = CNavInstructionsRenderer::HasInstance();
    TQ7_ASSERT_TEXT(renderer, "commonManager");
    if (!renderer) return;
    if (!m_selectionMode) {
      showPlace(place);
      return;
    }
    // The new landmark is not deleted here; it passes to whoever supplied m_result. Without
    // m_result the list just closes.
    if (m_result) {
      // The whole place, with its address and texts.
      CJSRLandmark* chosen = new CJSRLandmark();
      if (const tq7Api::ILandmark* stored = model()->storedLandmarkAt(item)) {
        chosen->CopyFrom(*stored);
      } else {
        tq7ApiImpl::TStringImpl name(place.name.GetString());
        chosen->SetName(name);
        chosen->GetQualifiedCoordinates().GetCoordinates().Set(place.latitude, place.longitude, 0);
      }
      *m_result = chosen;
    }
    closeView(true);
    return;
  }
  if (m_selectionMode && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->SetPendingLandmarkChoice(-1);
  if (v == FavouritesModel::kHome)
    ControllerLauncher::Instance().CreateController(kHomeSearchScreen);
  else if (v == FavouritesModel::kWork)
    ControllerLauncher::Instance().CreateController(kWorkSearchScreen);
}

void FavouritesController::showPlace(const TStoredLandmark& place) {
  CJSRLandmark l;
  FavouritesModel::ToLandmark(place, l);
  LocationDetailsController::showLocationDetails(&l, true, this, kOrigin);
}

void FavouritesController::onPushKeyboardSubmitButton() {
  TStoredLandmark place;
  // Acts on the first visible row, so with a filter typed it opens the first match. If that row
  // has no stored place, nothing happens.
  if (m_model && model()->landmarkAt(0, place)) showPlace(place);
}

void FavouritesController::onPushButton(int32 chapter, int32 button) {
  if (chapter == kSortButtonChapter && button == 0) openSortMenu();
}

bool FavouritesController::onHardwareButtonPressed(int32 button) {
  if (button == 1) {
    openSortMenu();
    return true;
  }
  if (button == 0) {
    // With no open sort menu the button is reported as not handled, which leaves it to the caller.
    if (!m_sortMenu || !isValidDisplayable(m_sortMenu)) return false;
    m_sortMenu->closeView(true);
    return true;
  }
  return false;
}

void FavouritesController::openSortMenu() {
  // The pointer stays set after the menu closes, so it is checked for validity before it counts as
  // open. This also keeps a second menu from opening on top of the first.
  if (m_sortMenu && isValidDisplayable(m_sortMenu)) return;
  m_sortMenu = SortMenuControllerImpl::create(this, new SortMenuModel());
}

void FavouritesController::onSortMenuItemChosen(int32, int32 item, SortMenuModelImpl*) {
  int32 stored = 0;
  // Choosing the order already in force, or having no settings to read, ends here without a new
  // sort.
  if (item < 0 || item >= SortMenuModel::kOrders || !GetFavouritesSortType(stored) || stored == item) return;
  SetFavouritesSortType(item);
  refresh();
}

void FavouritesController::didChooseAction(int32 chapter, int32 item, int32 actionId) {
  (void)chapter;
  if (!m_model) return;
  if (actionId == 1) {
    model()->deleteRow(item);
    if (m_view) m_view->didUpdateAllItems();
  } else if (actionId == 0) {
    const int32 v = model()->virtualIndexAt(item);
    TStoredLandmark place;
    // Editing home or work means searching for a new place, even when one is stored; only the
    // other rows open the edit form.
    if (v == FavouritesModel::kHome) {
      ControllerLauncher::Instance().CreateController(kHomeSearchScreen);
    } else if (v == FavouritesModel::kWork) {
      ControllerLauncher::Instance().CreateController(kWorkSearchScreen);
    } else if (model()->landmarkAt(item, place)) {
      CJSRLandmark l;
      FavouritesModel::ToLandmark(place, l);
      EditFavouriteFormController::create(l, false, this);
    }
  }
}

void FavouritesController::didChangeFilterValue(const tq7Api::IString& text) {
  if (!m_model) return;
  model()->filterRows(tq7PWString(text.GetBuffer(), uint32(text.GetLength())));
  if (m_view) m_view->didUpdateAllItems();
}

void FavouritesController::refresh() {
  if (!m_model) return;
  // The rows are made anew before the view is told, since the view reads them from the model.
  model()->refresh();
  if (m_view) m_view->didUpdateAllItems();
}

void FavouritesController::didUpdateAllItems() { refresh(); }

void FavouritesController::childDestroyed(mvc::Displayable* child) {
  GenericControllerImpl::childDestroyed(child);
  // A closed child, such as the edit form or the sort menu, may have changed places or their
  // order, so the list is rebuilt whichever child it was.
  refresh();
}

void FavouritesController::notifyCloseView() { GenericControllerImpl::notifyCloseView(); }

}  // namespace mvc
