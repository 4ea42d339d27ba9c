/*
 * Runs the address form as a loop between the view, the fields and the search service. Typing or a
 * tap leads to startFieldSearch, and the service answers through a finished callback or at once
 * with -35; both end in resultsStep, which usually chooses the first entry. SearchCollection then
 * empties and closes the fields that depended on an earlier choice. The service keeps its own
 * selection beside the fields' indices, so a changed index has to reach it through updateModel.
 * The form takes over the service's listener when constructed and gives it back in destroy().
 */
#include "Engine/TQ7CommonUi/mvc/search/AddressSearch.h"

#include <ServicesManager.h>

#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "Engine/TQ7CommonUi/mvc/search/CountrySelector.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

// The form constructed last, not owned. The destructor clears it only if it still points to the
// form being deleted, so a newer form stays registered.
AddressSearchController* g_open = nullptr;

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

tq7CommonUi::CTQ7CommonUiSearch* ControllerSearch() {
  CNavInstructionsRenderer* r = Renderer();
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = r ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(r) : nullptr;
  return owned ? owned->GetSearch() : nullptr;
}

tq7Api::IServicesManager* Manager() { return tq7Api::IServicesManager::ServicesManager(false); }

// Takes the pointer by reference and nulls it, so a second call does nothing. The landmark goes
// back to the services manager that produced it; plain delete is used only when there is no
// manager.
void ReleaseLandmark(tq7Api::ILandmark*& landmark) {
  if (!landmark) return;
  if (tq7Api::IServicesManager* m = Manager())
    m->Release(landmark);
  else
    delete landmark;
  landmark = nullptr;
}

tq7Api::ILandmark* ProduceLandmark() {
  tq7Api::ILandmark* landmark = nullptr;
  tq7Api::IServicesManager* m = Manager();
  if (!m || m->Produce(landmark) != 0) return nullptr;
  return landmark;
}

// Compares unit by unit and is case-sensitive, unlike the CompareNoCase test in didTapField:
// "berlin" and "Berlin" differ here.
bool SameText(const tq7Api::IString& a, const tq7Api::IString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int32 i = 0; i < a.GetLength(); ++i)
    if (a.GetBuffer()[i] != b.GetBuffer()[i]) return false;
  return true;
}

std::string Narrow(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(s.GetBuffer() ? s.GetBuffer() : u"", uint32(s.GetLength()))).GetString();
}

void AssignLocalized(tq7Api::IString& out, int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

// The pixels of an icon in the shared bitmap; a cleared bitmap when the
// icon cannot be drawn.
uint32* IconPixels(int32 icon, int32 width, int32 height) {
  // Ids of 0 and below are never drawn, so the -1 of selectedCountryIcon goes straight to the
  // shared bitmap.
  if (icon > 0)
    if (uint32* pixels = RenderIconToBitmap(icon, width, height)) return pixels;
  SharedBitmap* bitmap = GetSharedOffBitmap(width, height);
  return bitmap ? bitmap->pixels : nullptr;
}

}  // namespace

// ---- fields ----

SearchField::~SearchField() { ReleaseLandmark(m_landmark); }

// Clears the shown text, landmark and index only. The selected name and the query stay, and the
// service is not told; code that must drop the service's selection goes through
// setLandmarkIndex(-1, ...).
void SearchField::setEmpty() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setEmpty %d", m_id);
  m_text.Assign(u"", 0);
  unsetLandmark();
}

void SearchField::setSelected(bool on) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setSelected %d, %d", m_id, int(on));
  m_selected = on;
}

void SearchField::setVisible(bool on) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setVisible %d, %d", m_id, int(on));
  m_visible = on;
}

// Closing a field also loses its text and value, and opening it again brings neither back.
void SearchField::setEnabled(bool on) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setEnabled %d, %d", m_id, int(on));
  m_enabled = on;
  if (!on) setEmpty();
}

// With clearValue false the chosen index survives, so the text can differ from the chosen entry
// while the user types.
void SearchField::setText(const tq7Api::IString& text, bool clearValue) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setText %d, %s, %d", m_id, Narrow(text).c_str(), int(clearValue));
  m_text.Assign(text);
  if (clearValue) unsetLandmark();
}

void SearchField::setLandmark(const tq7Api::ILandmark& landmark, int32 index, bool showName) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setLandmark %d, %d, %d, %s", m_id, index, int(showName),
          Narrow(landmark.GetName()).c_str());
  // The field copies into a landmark of its own and reuses it on later calls. If none can be
  // produced, the index alone still gives the field a value.
  if (!m_landmark) m_landmark = ProduceLandmark();
  if (m_landmark) m_landmark->CopyFrom(landmark);
  m_index = index;
  if (showName) {
    CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
    tq7ApiImpl::TStringImpl subtitle;
    if (util) util->FormatLandmarkTitles(m_text, subtitle, landmark, 0);
  }
}

// Chooses an entry of the level's current results, or none with -1, and passes the choice to the
// service. The result tells whether the selected name changed, not the index: moving from entry 0
// to entry 3 with the same name returns false, and the caller then keeps the dependent fields.
bool SearchField::setLandmarkIndex(int32 index, bool showName) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] setLandmarkIndex %d, %d, %d", m_id, index, int(showName));
  unsetLandmark();
  m_index = index;
  // The old name is copied before fetchSelectedName overwrites it; without the copy there would be
  // nothing to compare with.
  tq7ApiImpl::TStringImpl old;
  old.Assign(m_selectedName);
  if (index == -1) {
    m_selectedName.Assign(u"", 0);
    m_hasSelection = false;
  } else {
    fetchSelectedName();
  }
  const bool changed = !SameText(old, m_selectedName);
  updateModel();
  if (showName) updateText();
  return changed;
}

// Replaces whatever was typed with the name of the chosen entry, or empties the text when nothing
// is chosen.
void SearchField::updateText() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] updateText %d", m_id);
  if (m_hasSelection)
    m_text.Assign(m_selectedName);
  else
    m_text.Assign(u"", 0);
}

void SearchField::unsetLandmark() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] unsetLandmark %d", m_id);
  ReleaseLandmark(m_landmark);
  m_index = -1;
}

// Null empties the query, which matches a search for all entries. resultsStep later reads this
// query to shorten it or to correct the shown text.
void SearchField::setQuery(const tq7Api::IString* text) {
  if (text)
    m_query.Assign(*text);
  else
    m_query.Assign(u"", 0);
}

void SearchField::fetchSelectedName() {
  if (m_index == -1) {
    m_hasSelection = false;
    return;
  }
  m_hasSelection = entryText(m_index, m_selectedName);
}

// Generates updateModel for each searchable level; they differ only in the service method called.
// An index of -1 is passed on as well, so clearing a choice reaches the service too.
#define ADDRESS_UPDATE_MODEL(Class, Select)                                             \
  void Class::updateModel() {                                                           \
    TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] updateModel %d, %d", m_id, m_index);       \
    if (m_search) m_search->Select(m_index);                                            \
  }
ADDRESS_UPDATE_MODEL(StateField, SelectState)
ADDRESS_UPDATE_MODEL(CityField, SelectCity)
ADDRESS_UPDATE_MODEL(StreetField, SelectStreet)
ADDRESS_UPDATE_MODEL(NumberField, SelectHouseNumber)
ADDRESS_UPDATE_MODEL(IntersectionField, SelectCrossing)
#undef ADDRESS_UPDATE_MODEL

// ---- the collection ----

SearchCollection::SearchCollection() {
  // The position in this array becomes the field's id, so the order has to match the enum from
  // kCountry to kIntersection.
  SearchField* real[6] = {&m_country, &m_state, &m_city, &m_street, &m_number, &m_intersection};
  for (int32 i = 0; i < 6; ++i) real[i]->setId(i);
  m_street.setEnabled(false);
  m_number.setEnabled(false);
  m_intersection.setEnabled(false);
  m_state.setVisible(false);
  // StateField::isVisible asks the search service, and no service is set yet, so State counts as
  // hidden here and City gets selected. AddressSearchController::show() chooses again once the
  // service is known.
  if (m_state.isVisible())
    m_state.setSelected(true);
  else
    m_city.setSelected(true);
  // A hidden State is closed from the start.
  updateEnabledStates();
}

SearchField& SearchCollection::field(int32 id) {
  switch (id) {
    case kCountry:
      return m_country;
    case kState:
      return m_state;
    case kCity:
      return m_city;
    case kStreet:
      return m_street;
    case kNumber:
      return m_number;
    case kIntersection:
      return m_intersection;
    default:
      return m_none;
  }
}

// Country is left out of the search, as it is chosen in its own selector and never holds the
// form's selection.
SearchField& SearchCollection::getSelectedField() {
  for (int32 id = kState; id <= kIntersection; ++id)
    if (field(id).isSelected()) return field(id);
  return m_none;
}

void SearchCollection::setSearch(tq7CommonUi::CTQ7CommonUiSearch* search) {
  for (int32 id = kCountry; id <= kIntersection; ++id) field(id).setSearch(search);
}

// Keeps at most one field selected by clearing the old one first. If the field is already
// selected, nothing happens, not even a focus request; open() therefore asks for the focus itself.
void SearchCollection::selectField(int32 id, bool focus) {
  SearchField& f = field(id);
  if (f.isSelected()) return;
  getSelectedField().setSelected(false);
  f.setSelected(true);
  if (m_view && focus) m_view->requestFocus(id);
  updateEnabledStates();
}

void SearchCollection::updateEnabledStates() {
  const bool stateVisible = m_state.isVisible();
  // Each level opens once the level above has a value. With no states and only a city chosen, the
  // row is true, false, true, true, false, false: City and Street are open, House number and
  // Intersection closed. The row is worked out before the loop, so a field emptied by closing
  // affects the fields below it only at the next call.
  const bool wanted[6] = {true,
                          stateVisible,
                          stateVisible ? m_state.hasValue() : true,
                          m_city.hasValue(),
                          m_street.hasValue(),
                          m_street.hasValue()};
  for (int32 id = kState; id <= kIntersection; ++id) {
    SearchField& f = field(id);
    if (f.isEnabled() == wanted[id]) continue;
    f.setEnabled(wanted[id]);
    if (!m_view) continue;
    if (id == kState)
      m_view->didChangeFieldValue(kState);
    else
      m_view->didChangeFieldState(id);
  }
}

// Stores the choice first, then shows it, then empties what depended on the old one. The enabled
// states come last because they are derived from the values left after the clearing.
void SearchCollection::setFieldIndex(int32 id, int32 index, bool notify) {
  SearchField& f = field(id);
  const bool changed = f.setLandmarkIndex(index, false);
  if (notify) {
    f.updateText();
    if (m_view) {
      m_view->didChangeFieldValue(id);
      if (id == kCity) m_view->didChangeSearchButtonState();
    }
  }
  if (changed) clearDependentFields(id);
  updateEnabledStates();
}

// Empties the levels below the given one: from City these are Street, House number and
// Intersection. House number and Intersection have nothing below them, so they return without a
// change.
void SearchCollection::clearDependentFields(int32 from) {
  bool pending[6] = {false, false, false, false, false, false};
  // Taken before the loop, because setEmpty wipes the text that hasPendingText looks at.
  for (int32 id = kCity; id <= kIntersection; ++id) pending[id] = field(id).hasPendingText();
  int32 first = 0;
  if (from == kState)
    first = kCity;
  else if (from == kCity)
    first = kStreet;
  else if (from == kStreet)
    first = kNumber;
  else
    return;
  for (int32 id = first; id <= kIntersection; ++id) {
    SearchField& f = field(id);
    // Text typed without a chosen entry is kept, since it does not belong to the old choice above.
    if (pending[id] && !f.hasValue()) continue;
    f.setEmpty();
    if (m_view && !pending[id]) m_view->didChangeFieldValue(id);
  }
}

// ---- the form ----

AddressSearchController* AddressSearchController::getInstance() { return g_open; }

AddressSearchController* AddressSearchController::open() {
  tq7CommonUi::CTQ7CommonUiSearch* search = ControllerSearch();
  // Neither an installed map nor an online connection: nothing to search in.
  if (!search || !search->IsSearchAvailable()) {
    const tq7PWString title = GetLocalizedString(kNoMapTitle), text = GetLocalizedString(kNoMapText);
    MessageDialog::show(title.GetString(), text.GetString(), false);
    return nullptr;
  }
  AddressSearchController* form = new AddressSearchController();
  ControllerLauncher::Instance().Launch(form);
  // The view is made in show(), so a null here means that the form could not be displayed.
  // destroy() is used instead of a plain delete so that the listener goes back to its previous
  // owner.
  if (!form->m_view) {
    form->destroy();
    return nullptr;
  }
  // The fields get the view only after the launch. Changes made to them during show() therefore
  // send it no notifications, and the focus has to be requested here.
  form->m_fields.setView(form->m_view);
  form->m_view->requestFocus(form->m_fields.getSelectedField().getId());
  return form;
}

AddressSearchController::AddressSearchController() : Displayable(nullptr) {
  m_result = ProduceLandmark();
  m_search = ControllerSearch();
  if (m_search) {
    // The previous listener is read before this form replaces it, as destroy() needs it to restore
    // the old state.
    m_previous = m_search->GetSearchListener();
    m_search->SetSearchListener(this);
  }
  AssignLocalized(m_title, kTitle);
  m_fields.setSearch(m_search);
  g_open = this;
}

// Does not restore the search listener; destroy() does that before it deletes the form.
AddressSearchController::~AddressSearchController() {
  if (g_open == this) g_open = nullptr;
  if (m_search) m_search->CancelSearch(false);
  // The busy indicator was built with the view, so it is deleted before the view is released.
  delete m_busy;
  m_busy = nullptr;
  if (m_view) m_view->release();
  m_view = nullptr;
  m_fields.setView(nullptr);
  ReleaseLandmark(m_result);
}

void AddressSearchController::show() {
  auto* factory = dynamic_cast<SearchViewFactory*>(GetViewFactory());
  m_view = factory ? factory->createAddressSearchView(this) : nullptr;
  m_busy = new BusyIndicatorControllerImpl(m_view);
  if (m_view) m_view->setDelegate(this);
  // Asked again here, because the constructor of the collection selected City before the service
  // was set. A country with states starts at State.
  const int32 f = m_fields.field(SearchCollection::kState).isVisible() ? SearchCollection::kState : SearchCollection::kCity;
  if (m_view) {
    m_fields.selectField(f, true);
    m_busy->show();
  }
  SearchField& field = m_fields.field(f);
  field.setQuery(nullptr);
  // Null asks for all entries. With -35 the results are read at once instead of in a finished
  // callback.
  if (field.search(nullptr) == -35) resultsStep(f);
}

void AddressSearchController::closeView(bool) {
  // Cut off before the view closes, so later field changes no longer reach it.
  m_fields.setView(nullptr);
  detachFromParent();
  if (m_view) m_view->close();
}

void AddressSearchController::notifyCloseView() {
  m_fields.setView(nullptr);
  if (m_busy) m_busy->hide();
  detachFromParent();
  asyncDestroy();
}

// Gives the listener back only if this form still holds it. While the country selector holds it,
// the selector's model has this form noted as the one to restore, and that entry is replaced with
// the form's own predecessor.
void AddressSearchController::destroy() {
  if (m_search && m_search->GetSearchListener() == this) m_search->SetSearchListener(m_previous);
  // A country selector still open gives the listener back later: not to
  // this form, which goes now.
  if (m_countrySelector && isValidDisplayable(m_countrySelector))
    if (auto* model = dynamic_cast<CountrySelectorModel*>(m_countrySelector->getModel()))
      model->replacePreviousListener(this, m_previous);
  // The object is gone after this line, so nothing may follow that touches a member.
  delete this;
}

tq7Api::IString* AddressSearchController::getHint(int32 field) {
  // Localized text ids by field id: City (2) gives 49. For Country or an id out of range m_text
  // keeps its last content. The same string also serves getText(), so a returned pointer shows the
  // new text after the next call of either.
  static const int32 hints[6] = {-1, 89, 49, 50, 51, 52};
  if (field >= SearchCollection::kState && field <= SearchCollection::kIntersection) AssignLocalized(m_text, hints[field]);
  return &m_text;
}

uint32* AddressSearchController::getCountryIcon(int32 width, int32 height) {
  return IconPixels(selectedCountryIcon(), width, height);
}

uint32* AddressSearchController::getSearchButtonIcon(int32 width, int32 height) {
  return RenderIconToBitmap(kSearchButtonIcon, width, height);
}

tq7Api::IString* AddressSearchController::getText(int32 item) {
  m_fields.getSelectedField().entryText(item, m_text);
  return &m_text;
}

uint32* AddressSearchController::getContentImage(int32 index, TImageSize size) {
  // The city's own icon (its kind's icon in the search results).
  tq7Api::CIconContainer icon;
  const bool found = m_search && m_search->GetCityIcon(icon, index);
  return IconPixels(found ? int32(icon.GetId()) : -1, size.width, size.height);
}

int32 AddressSearchController::selectedCountryIcon() {
  tq7ApiImpl::TStringImpl name;
  if (!m_search || !m_search->GetSelectedCountry(name)) return -1;
  // The selected country's code is the one the search keeps in setting 87.
  CNavInstructionsRenderer* r = Renderer();
  ::CTQ7CommonUiSettings* settings = r ? r->GetSettings() : nullptr;
  if (!settings) return -1;
  const std::string iso = settings->GetText(CTQ7CommonUiSettings::EUCSAddressSearchSelectedCountryISO);
  // Only a three-letter code is looked up. A missing setting, another length or an icon id of 0
  // all end as -1, which IconPixels does not draw.
  if (iso.size() != 3) return -1;
  const uint32 icon = tq7ApiImpl::CMapDetails::FlagIconId(iso.c_str());
  return icon ? int32(icon) : -1;
}

void AddressSearchController::setSearchButton(bool enabled) {
  m_searchButtonEnabled = enabled;
  if (m_view) m_view->didChangeSearchButtonState();
}

// Selects the field, shows the busy indicator and starts the level's search, with null meaning all
// entries. The indicator is hidden by resultsStep, by OnSearchError or by the refusal branch
// below.
void AddressSearchController::startFieldSearch(int32 id, const tq7Api::IString* text) {
  if (m_view) {
    m_fields.selectField(id, true);
    if (m_busy) m_busy->show();
  }
  SearchField& f = m_fields.field(id);
  // Stored before the search starts, since resultsStep compares the results with this query and
  // may run within this call.
  f.setQuery(text);
  if (id < SearchCollection::kState || id > SearchCollection::kIntersection) return;
  const int32 code = f.search(text);
  if (code == -35) {
    resultsStep(id);
  } else if (code < 0) {
    // A refused search reports nothing later: the form does not wait for it.
    TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] search refused: %d", code);
    if (m_busy) m_busy->hide();
  }
}

// Handles a finished search of one level. It looks for a query that has results, falls back from
// house numbers to crossings, and otherwise refreshes the list and chooses an entry.
void AddressSearchController::resultsStep(int32 id) {
  SearchField& f = m_fields.field(id);
  const int32 n = f.getResultCount();
  // Drops the last character until something is found. If "Berx" has no results, "Ber" is searched
  // next; after a single character, null asks for everything. Each round shortens the query by
  // one, so the steps end. The local copy is needed because startFieldSearch overwrites the query.
  if (n == 0 && f.getQuery().GetLength() > 0) {
    tq7ApiImpl::TStringImpl shorter;
    shorter.Assign(f.getQuery().GetBuffer(), f.getQuery().GetLength() - 1);
    startFieldSearch(id, shorter.GetLength() > 0 ? &shorter : nullptr);
    return;
  }
  if (n == 0 && id == SearchCollection::kNumber) {
    // The street has no house numbers: its crossings instead.
    startFieldSearch(SearchCollection::kIntersection, nullptr);
    return;
  }
  if (m_view) m_view->didUpdateAllItems();
  if (m_busy) m_busy->hide();
  // House numbers are listed but never chosen automatically, and an empty list offers nothing to
  // choose. The indicator is already hidden at this point.
  if (id == SearchCollection::kNumber || n == 0) return;
  const bool autoEnable = id == SearchCollection::kCity;
  tq7ApiImpl::TStringImpl keptCity;
  // Keeps a chosen city when the query is exactly its name and the service still has a selected
  // city. Suppose entry 2, "Berlin", was chosen and City is searched again with that text: entry 0
  // is not forced on the field, and the street index is handed to the service again. In all other
  // cases the first entry becomes the choice.
  if (SameText(f.getSelectedName(), f.getQuery()) && f.getLandmarkIndex() != -1 && id == SearchCollection::kCity &&
      f.getSelectedName().GetLength() > 0 && m_search && m_search->GetSelectedCityName(keptCity)) {
    m_search->SelectStreet(m_fields.field(SearchCollection::kStreet).getLandmarkIndex());
  } else {
    // Dependent fields are emptied only if the chosen name changed, so a repeated search with the
    // same first entry keeps the street and number.
    if (f.setLandmarkIndex(0, false)) m_fields.clearDependentFields(id);
    m_fields.updateEnabledStates();
  }
  // After shortening, the field still shows the longer text. It is brought back to the query that
  // was searched, "Ber" instead of "Berx", and the index just set is kept.
  if (!SameText(f.getText(), f.getQuery())) {
    tq7ApiImpl::TStringImpl query;
    query.Assign(f.getQuery());
    f.setText(query, false);
    if (m_view) m_view->didChangeFieldValue(id);
  }
  // Only city results turn the button on, because a city is the least that didTapSearchButton can
  // show.
  if (autoEnable && !m_searchButtonEnabled) setSearchButton(true);
}

// Ends the waiting only; the fields and the list stay as they are.
void AddressSearchController::OnSearchError(int code, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[ADDRESS SEARCH] OnSearchError: %d", code);
  if (m_busy) m_busy->hide();
}

void AddressSearchController::didChangeFieldValue(int32 id, const tq7Api::IString& text) {
  // The field's own string is open to the view through getValue and can change in resultsStep, so
  // the search works on a separate copy.
  tq7ApiImpl::TStringImpl copy;
  copy.Assign(text);
  m_fields.field(id).setText(copy, false);
  startFieldSearch(id, &copy);
}

void AddressSearchController::didTapField(int32 id) {
  SearchField& f = m_fields.field(id);
  // A tap on the selected field or on a closed one is ignored.
  if (&f == &m_fields.getSelectedField() || !f.isEnabled()) return;
  if (id == SearchCollection::kState || id == SearchCollection::kCity) m_fields.clearDependentFields(id);
  m_fields.selectField(id, true);
  // On leaving a level, its field changes from the typed text to the full name of the chosen
  // entry. If "Ber" was typed and "Berlin" chosen automatically, a tap on Street makes City show
  // "Berlin".
  if (id == SearchCollection::kStreet) {
    m_fields.field(SearchCollection::kCity).updateText();
    if (m_view) {
      m_view->didChangeFieldValue(SearchCollection::kCity);
      m_view->didChangeSearchButtonState();
    }
  } else if (id == SearchCollection::kCity && m_fields.field(SearchCollection::kState).isVisible()) {
    m_fields.field(SearchCollection::kState).updateText();
    if (m_view) m_view->didChangeFieldValue(SearchCollection::kState);
  } else if (id == SearchCollection::kNumber || id == SearchCollection::kIntersection) {
    m_fields.field(SearchCollection::kStreet).updateText();
    if (m_view) m_view->didChangeFieldValue(SearchCollection::kStreet);
  }
  // Results already loaded for this text are shown again without a new search; upper and lower
  // case do not matter here.
  if (f.getResultCount() != 0 && f.getText().CompareNoCase(f.getQuery()) == 0) {
    if (m_view) m_view->didUpdateAllItems();
    return;
  }
  tq7ApiImpl::TStringImpl text;
  text.Assign(f.getText());
  startFieldSearch(id, &text);
}

// Chooses the tapped entry, then searches the next level without a filter. House number and
// Intersection are the last levels, so their landmark goes straight to the map.
void AddressSearchController::didTapItem(int32 index) {
  const int32 s = m_fields.getSelectedField().getId();
  // Compared by address because the plain field's id is 0, the same as Country's, and the id could
  // not tell them apart.
  if (&m_fields.getSelectedField() == &m_fields.field(-1)) return;
  m_fields.setFieldIndex(s, index, true);
  switch (m_fields.getSelectedField().getId()) {
    case SearchCollection::kState:
      startFieldSearch(SearchCollection::kCity, nullptr);
      break;
    case SearchCollection::kCity:
      startFieldSearch(SearchCollection::kStreet, nullptr);
      break;
    case SearchCollection::kStreet:
      startFieldSearch(SearchCollection::kNumber, nullptr);
      break;
    case SearchCollection::kNumber:
      if (m_search && m_result) m_search->GetSelectedHouseNumberLandmark(*m_result);
      showResult();
      break;
    case SearchCollection::kIntersection:
      if (m_search && m_result) m_search->GetSelectedCrossingLandmark(*m_result);
      showResult();
      break;
    default:
      break;
  }
}

void AddressSearchController::didTapSearchButton() {
  if (!m_searchButtonEnabled || !m_search || !m_result) return;
  SearchField& crossing = m_fields.field(SearchCollection::kIntersection);
  SearchField& number = m_fields.field(SearchCollection::kNumber);
  SearchField& street = m_fields.field(SearchCollection::kStreet);
  SearchField& city = m_fields.field(SearchCollection::kCity);
  // Tries the most precise level first and stops at the first landmark the service delivers in
  // m_result. With a city and street but no crossing or number, the street is shown. Crossing,
  // number and street also need text, so a field the user has emptied is passed over even if its
  // index remains; the city needs only a value.
  if ((crossing.hasValue() && crossing.getText().GetLength() > 0 && m_search->GetSelectedCrossingLandmark(*m_result)) ||
      (number.hasValue() && number.getText().GetLength() > 0 && m_search->GetSelectedHouseNumberLandmark(*m_result)) ||
      (street.hasValue() && street.getText().GetLength() > 0 && m_search->GetSelectedStreet(*m_result)) ||
      (city.hasValue() && m_search->GetSelectedCity(*m_result)))
    showResult();
}

void AddressSearchController::showResult() {
  if (m_result) ShowResultOnMap(m_result, kOrigin);
}

void AddressSearchController::didTapCountryButton() {
  m_countryIcon = selectedCountryIcon();
  CountrySelectorModel* model = new CountrySelectorModel();
  model->initialize();
  CountrySelectorController* selector = new CountrySelectorController(this);
  m_countrySelector = selector;
  selector->setModel(model);
  ControllerLauncher::Instance().Launch(selector);
  // The pointer and the parent link are cleared before the selector is destroyed, so the form
  // keeps no reference to it.
  if (!selector->getView()) {
    // No list could be shown: the selector goes at once.
    m_countrySelector = nullptr;
    selector->setParent(nullptr);
    selector->destroyNow();
    return;
  }
  // The countries are loaded only once the selector has a view to show them.
  model->reload();
}

void AddressSearchController::childDetached(Displayable* child) {
  Displayable::childDetached(child);
  if (!child || child != m_countrySelector) return;
  m_countrySelector = nullptr;
  const int32 icon = selectedCountryIcon();
  if (icon == m_countryIcon) return;
  m_countryIcon = icon;
  if (m_view) m_view->didUpdateCountryIcon();
  const bool states = m_fields.field(SearchCollection::kState).isVisible();
  const int32 f = states ? SearchCollection::kState : SearchCollection::kCity;
  m_fields.field(f).setEmpty();
  m_fields.setFieldIndex(f, -1, true);
  setSearchButton(false);
  m_fields.selectField(f, true);
  startFieldSearch(f, nullptr);
}

// ---- the launcher's screen ----

namespace {
// The argument is not used. The result is 0 when open() gives no form, whether there was nothing
// to search in or no view.
int32 MakeAddressSearch(int32) { return AddressSearchController::open() ? 1 : 0; }
}  // namespace

void RegisterAddressSearchScreen() {
  ControllerLauncher::Instance().SetScreenMaker(AddressSearchController::kScreen, &MakeAddressSearch);
}

}  // namespace mvc
