#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace mvc {

namespace {

FavouritesController* g_current = nullptr;

std::u16string Wide(const tq7PWString& s) { return std::u16string(s.GetString() ? s.GetString() : u""); }

// Whether text starts with prefix, ignoring case.
bool StartsWithNoCase(const tq7PWString& text, const tq7PWString& prefix) {
  return !prefix.IsEmpty() && text.FindStringNoCase(prefix.GetString()) == 0;
}

// Folded for name search (accents dropped, lower case).
tq7PWString Folded(const tq7PWString& text) {
  std::u16string buffer = Wide(text);
  buffer.push_back(0);
  TQ7StrNormalizeForSearch(&buffer[0], false);
  return tq7PWString(buffer.c_str());
}

// Whether one of the words of title (split at blanks and hyphens, after
// folding) starts with the filter, folded the same way.
bool TitleMatches(const tq7PWString& title, const tq7PWString& filter) {
  const std::u16string words = Wide(Folded(title));
  const tq7PWString folded = Folded(filter);
  tq7PWString want(folded);
  want.TrimLeft();
  want.TrimRight();
  if (want.IsEmpty()) return false;
  size_t start = 0;
  while (start <= words.size()) {
    size_t end = words.find_first_of(u" -", start);
    if (end == std::u16string::npos) end = words.size();
    if (end > start) {
      const tq7PWString word(words.substr(start, end - start).c_str());
      if (StartsWithNoCase(word, want)) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

// ---- rows ----

FavouritesModel::FavouritesModelItem::FavouritesModelItem(const TStoredLandmark& place, bool actions) {
  m_simpleText.Assign(place.name.GetString());
  if (actions) {
    m_actions = {0, 1};
    m_labels.emplace_back(GetLocalizedString(kEditLabel).GetString());
    m_labels.emplace_back(GetLocalizedString(kDeleteLabel).GetString());
  }
}

FavouritesModel::FavouritesModelItem::FavouritesModelItem(const tq7PWString& text, const tq7PWString& detailed) {
  m_simpleText.Assign(text.GetString());
  m_detailedText.Assign(detailed.GetString());
}

int32 FavouritesModel::FavouritesModelItem::getAction(int32 index) {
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
  static tq7ApiImpl::TStringImpl hint;
  hint.Assign(GetLocalizedString(kFilterHint).GetString());
  return &hint;
}

int32 FavouritesModel::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getActionsCount() : 0;
}

int32 FavouritesModel::offset() const { return m_car && CNavInstructionsRenderer::GetPlaceCount(*m_car) > 0 ? 3 : 2; }

int32 FavouritesModel::virtualIndexAt(int32 row) const {
  if (row < 0) return -1;
  if (!m_fullMode) return row < int32(m_rowMap.size()) ? m_rowMap[size_t(row)] : -1;
  const int32 count = offset() + (m_favourites ? CNavInstructionsRenderer::GetPlaceCount(*m_favourites) : 0);
  return row < count ? row : -1;
}

CTQ7CommonUiLandmarkStore* FavouritesModel::storeOf(int32 v, int32& index) const {
  index = 0;
  if (v == kHome) return m_home;
  if (v == kWork) return m_work;
  if (v == kCar && offset() == 3) return m_car;
  index = v - offset();
  return v < 0 ? nullptr : m_favourites;
}

bool FavouritesModel::landmarkAt(int32 row, TStoredLandmark& out) const {
  int32 index = 0;
  CTQ7CommonUiLandmarkStore* store = storeOf(virtualIndexAt(row), index);
  return store && CNavInstructionsRenderer::GetPlaceAt(*store, index, out);
}

ModelItem* FavouritesModel::rowFor(int32 v) const {
  int32 index = 0;
  CTQ7CommonUiLandmarkStore* store = storeOf(v, index);
  TStoredLandmark place;
  if (store && CNavInstructionsRenderer::GetPlaceAt(*store, index, place))
    return new FavouritesModelItem(place, m_actions && v != kCar);
  if (v == kHome || v == kWork)
    return new FavouritesModelItem(GetLocalizedString(v == kHome ? kHomeText : kWorkText),
                                   GetLocalizedString(kNotSetText));
  return nullptr;
}

void FavouritesModel::rebuildAll() {
  m_fullMode = true;
  clear();
  addChapter(u"", -1);
  const int32 first = offset();
  for (int32 v = 0; v < first + (m_favourites ? CNavInstructionsRenderer::GetPlaceCount(*m_favourites) : 0); ++v)
    if (ModelItem* row = rowFor(v)) addItem(0, row);
}

void FavouritesModel::filterRows(const tq7PWString& filter) {
  m_filterText = filter;
  if (filter.IsEmpty()) {
    if (!m_fullMode) rebuildAll();
    return;
  }
  m_fullMode = false;
  m_rowMap.clear();
  if (StartsWithNoCase(GetLocalizedString(kHomeText), filter)) m_rowMap.push_back(kHome);
  if (StartsWithNoCase(GetLocalizedString(kWorkText), filter)) m_rowMap.push_back(kWork);
  if (offset() == 3 && StartsWithNoCase(GetLocalizedString(kCarText), filter)) m_rowMap.push_back(kCar);
  for (int32 i = 0; m_favourites && i < CNavInstructionsRenderer::GetPlaceCount(*m_favourites); ++i) {
    TStoredLandmark place;
    if (CNavInstructionsRenderer::GetPlaceAt(*m_favourites, i, place) && TitleMatches(place.name, filter))
      m_rowMap.push_back(offset() + i);
  }
  rebuildFromRowMap();
}

void FavouritesModel::rebuildFromRowMap() {
  clear();
  addChapter(u"", -1);
  for (int32 v : m_rowMap)
    if (ModelItem* row = rowFor(v)) addItem(0, row);
}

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
  if (CTQ7CommonUiLandmarkStore* store = storeOf(v, index)) CNavInstructionsRenderer::DeletePlaceAt(*store, index);
  refresh();
}

// ---- the controller ----

FavouritesController* FavouritesController::getInstance() { return g_current; }

FavouritesController::FavouritesController(mvc::Displayable* parent, bool selectionMode, tq7Api::ILandmark** result)
    : GenericControllerImpl(parent), m_selectionMode(selectionMode), m_result(result) {
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::FavouritesController::FavouritesController()");
  FavouritesModel* model = new FavouritesModel(!selectionMode);
  model->initialize();
  setModel(model);
  g_current = this;
  ControllerLauncher::Instance().Launch(this);
}

FavouritesController::~FavouritesController() {
  if (g_current == this) g_current = nullptr;
}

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
      CNavInstructionsRenderer::GetInstance()->ShowLandmarkBubble(place);
      return;
    }
    if (m_result) {
      CJSRLandmark* chosen = new CJSRLandmark();
      tq7ApiImpl::TStringImpl name(place.name.GetString());
      chosen->SetName(name);
      chosen->GetQualifiedCoordinates().GetCoordinates().Set(place.latitude, place.longitude, 0);
      *m_result = chosen;
    }
    closeView(true);
    return;
  }
  if (v == FavouritesModel::kHome)
    ControllerLauncher::Instance().CreateController(kHomeSearchScreen);
  else if (v == FavouritesModel::kWork)
    ControllerLauncher::Instance().CreateController(kWorkSearchScreen);
}

void FavouritesController::didChooseAction(int32 chapter, int32 item, int32 actionId) {
  (void)chapter;
  if (!m_model) return;
  if (actionId == 1) {
    model()->deleteRow(item);
    if (m_view) m_view->didUpdateAllItems();
  } else if (actionId == 0) {
    const int32 v = model()->virtualIndexAt(item);
    if (v == FavouritesModel::kHome)
      ControllerLauncher::Instance().CreateController(kHomeSearchScreen);
    else if (v == FavouritesModel::kWork)
      ControllerLauncher::Instance().CreateController(kWorkSearchScreen);
  }
}

void FavouritesController::didChangeFilterValue(const tq7Api::IString& text) {
  if (!m_model) return;
  model()->filterRows(tq7PWString(text.GetBuffer(), uint32(text.GetLength())));
  if (m_view) m_view->didUpdateAllItems();
}

void FavouritesController::refresh() {
  if (!m_model) return;
  model()->refresh();
  if (m_view) m_view->didUpdateAllItems();
}

void FavouritesController::didUpdateAllItems() { refresh(); }

void FavouritesController::childDetached(mvc::Displayable* child) {
  GenericControllerImpl::childDetached(child);
  refresh();
}

void FavouritesController::notifyCloseView() { GenericControllerImpl::notifyCloseView(); }

}  // namespace mvc
