/*
 * Runs the editing of one favourite on a private copy of a landmark. The controller is its own
 * form model, so the rows built in the constructor are the ones the view reads and changes, and
 * save() reads them back by group and row number. It then checks the name where needed and either
 * adds the landmark to the favourites store or updates the stored one. Because of this,
 * buildRows(), getKeyboardType() and save() must agree on the row layout.
 */
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"

#include <Coordinates.h>
#include <ServicesManager.h>

#include <cstdio>
#include <vector>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/MapScreenPosition.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"

namespace mvc {

namespace {

// Set from outside through setFavouritesStore(); while it is null, save() looks for the renderer's
// store instead.
tq7Api::ITQ7CommonUiLandmarkStore* g_store = nullptr;
// The constructor sets it and the destructor clears it, which lets create() refuse a second form.
EditFavouriteFormController* g_form = nullptr;

// The address rows: label and field.
const struct {
  // The label is a localized string id and the field is the index given to GetField and SetField.
  // The position in the table is the row number in group 1: row 2 is labelled with string 87 and
  // is stored in field 7.
  int32 label;
  uint32 field;
} kAddress[] = {{50, 5}, {51, 6}, {87, 7}, {49, 9}, {88, 11}, {90, 13}};

// Null when the static data does not exist, so both creation and destruction of a form must cope
// without a manager.
tq7Api::CServicesManager* Manager() { return CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr; }

// Turns a null buffer into an empty text, so that the comparisons and row values get a real
// pointer.
const wchar* Units(const tq7Api::IString& s) { return s.GetBuffer() ? s.GetBuffer() : u""; }

void ShowMessage(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  MessageDialog::show(nullptr, text.GetString(), false);
}

}  // namespace

void EditFavouriteFormController::setFavouritesStore(tq7Api::ITQ7CommonUiLandmarkStore* store) { g_store = store; }

EditFavouriteFormController* EditFavouriteFormController::getInstance() { return g_form; }

// The copy is made before the form exists, so a failure leaves nothing to undo. Edits go to the
// copy and reach the store only through save().
EditFavouriteFormController* EditFavouriteFormController::create(const tq7Api::ILandmark& landmark,
                                                                 bool fromLocationDetails, Displayable* parent) {
  if (g_form) return nullptr;
  tq7Api::CServicesManager* manager = Manager();
  tq7Api::ILandmark* copy = nullptr;
  if (!manager || manager->Produce(copy) != 0 || !copy) return nullptr;
  copy->CopyFrom(landmark);
  return new EditFavouriteFormController(copy, fromLocationDetails, parent);
}

// Takes over the copy, which the destructor gives back to the services manager. The id and name
// are kept as they were on opening, because save() overwrites the landmark's name but still needs
// both to update the right entry and to tell whether the name changed.
EditFavouriteFormController::EditFavouriteFormController(tq7Api::ILandmark* copy, bool fromLocationDetails,
                                                         Displayable* parent)
    : GenericFormController(parent), m_landmark(copy), m_landmarkId(copy->GetId()),
      m_fromLocationDetails(fromLocationDetails) {
  // The base controller reads through the model pointer and the model reports through its
  // delegate; both ends are this object, so each must be set.
  setModel(this);
  GenericFormModelImpl::setDelegate(this);
  g_form = this;
  setTitle(GetLocalizedString(kTitle).GetString());
  addButton(GetLocalizedString(kSave).GetString());
  m_originalName.Assign(m_landmark->GetName());
  buildRows();
}

EditFavouriteFormController::~EditFavouriteFormController() {
  if (tq7Api::CServicesManager* manager = Manager()) manager->Release(m_landmark);
  if (g_form == this) g_form = nullptr;
}

// Lays out group 0 with the name, group 1 with the address, group 2 with phone and link and, for
// valid coordinates, group 3. It expects an empty model: m_nextGroup restarts at 0, so on a second
// call new groups would be appended while the rows went into the old ones.
void EditFavouriteFormController::buildRows() {
  // Rows go into the group opened last.
  m_nextGroup = 0;
  auto group = [this] {
    addGroup(u"", u"", false, false, true);
    ++m_nextGroup;
  };
  auto row = [this](bool enabled, int32 label, const wchar* text) {
    CValue value(text);
    addRow(m_nextGroup - 1, enabled, GetLocalizedString(label).GetString(), &value, -1, -1, true);
  };
  group();
  row(true, kName, Units(m_landmark->GetName()));
  group();
  for (const auto& a : kAddress) row(true, a.label, Units(m_landmark->GetAddressInfo().GetField(a.field)));
  // The last non-empty entry of each kind is shown.
  tq7PWString phone, link(u"http://");
  const tq7Api::IContactInfo& contacts = m_landmark->GetContactInfo();
  for (int i = 0; i < contacts.Count(); ++i) {
    const tq7Api::IString* v = &contacts.GetValue(i);
    if (!v || v->GetLength() == 0) continue;
    if (contacts.GetType(i) == kPhoneKind) phone = Units(*v);
    if (contacts.GetType(i) == kLinkKind) link = Units(*v);
  }
  group();
  row(true, kPhone, phone.GetString());
  row(true, kLink, link.GetString());
  const tq7Api::ICoordinates& c = m_landmark->GetQualifiedCoordinates().GetCoordinates();
  // The optional group comes last, so its absence does not shift the group numbers used elsewhere.
  if (c.IsValid()) {
    group();
    char text[48];
    tq7PWString w;
    // Five decimals are shown, so 52.370216 reads 52.37022. The rows are disabled and save() does
    // not read them, so the rounding never reaches the landmark.
    std::snprintf(text, sizeof text, "%.5f", c.GetLatitude());
    w.AssignUTF8(text);
    row(false, kLatitude, w.GetString());
    std::snprintf(text, sizeof text, "%.5f", c.GetLongitude());
    w.AssignUTF8(text);
    row(false, kLongitude, w.GetString());
  }
}

int64 EditFavouriteFormController::getReservedValue() {
  const tq7Api::ICoordinates& c = m_landmark->GetQualifiedCoordinates().GetCoordinates();
  if (!m_fromLocationDetails || !c.IsValid()) return 0;
  return MainMapScreenPosition(c.GetLatitude(), c.GetLongitude());
}

int32 EditFavouriteFormController::getKeyboardType(int32 g, int32 r) {
  if (g == 2 && r == 0) return 6;
  if (g == 2 && r == 1) return 7;
  return 0;
}

void EditFavouriteFormController::notifyButtonPressed(int32 index) {
  if (index == 0) save();
}

// Copies the whole contact list out, changes it and writes it back. The first entry of the kind
// takes the new label and text, and with no such entry one is appended; other entries keep their
// order, label and value.
void EditFavouriteFormController::setContact(int32 kind, int32 labelId, const tq7Api::IString& text) {
  tq7Api::IContactInfo& contacts = m_landmark->GetContactInfo();
  struct Entry {
    tq7ApiImpl::TStringImpl label, value;
    int32 kind;
  };
  std::vector<Entry> entries;
  bool replaced = false;
  for (int i = 0; i < contacts.Count(); ++i) {
    Entry e;
    e.label.Assign(contacts.GetLabel(i));
    e.value.Assign(contacts.GetValue(i));
    e.kind = contacts.GetType(i);
    if (!replaced && e.kind == kind) {
      e.label.Assign(tq7ApiImpl::TStringImpl(GetLocalizedString(labelId).GetString()));
      e.value.Assign(text);
      replaced = true;
    }
    entries.push_back(e);
  }
  if (!replaced) {
    Entry e;
    e.label.Assign(tq7ApiImpl::TStringImpl(GetLocalizedString(labelId).GetString()));
    e.value.Assign(text);
    e.kind = kind;
    entries.push_back(e);
  }
  // The entries hold their own strings, so clearing the list here does not take away what is added
  // back.
  contacts.Clear();
  for (const Entry& e : entries) contacts.AddField(e.kind, e.value, e.label);
}

// Compares without regard to case against each stored name, skipping empty ones. A favourite's own
// stored name would count as used too, so save() calls this only for a new or changed name.
int32 EditFavouriteFormController::nameFault(tq7Api::ITQ7CommonUiLandmarkStore& store, const tq7Api::IString& name) {
  if (name.GetLength() == 0) return kEmptyName;
  for (int32 i = 0; i < store.GetLandmarkCount(); ++i) {
    const tq7Api::IString& stored = store.GetLandmarkNameAt(i);
    if (stored.GetLength() > 0 && TQ7StrICmp(Units(stored), Units(name)) == 0) return kNameUsed;
  }
  return 0;
}

// Returns silently without a store. The typed text goes into the landmark before the checks; after
// a refusal the form stays open with a message, and the next attempt reads the rows again.
void EditFavouriteFormController::save() {
  // (Without a store of its own the form saves into the screen controller's
  // favourites.)
  tq7Api::ITQ7CommonUiLandmarkStore* store = g_store;
  if (!store && CNavInstructionsRenderer::HasInstance()) {
    auto* favourites = CNavInstructionsRenderer::GetInstance()->GetFavouritesStore();
    if (favourites && favourites->IsInitialized()) store = favourites;
  }
  if (!store) return;
  // The nine editable rows into the landmark.
  if (IValue* v = GenericFormModelImpl::getValue(0, 0)) m_landmark->SetName(*v->getValueAsString());
  for (int32 r = 0; r < 6; ++r)
    if (IValue* v = GenericFormModelImpl::getValue(1, r)) m_landmark->GetAddressInfo().SetField(kAddress[r].field, *v->getValueAsString());
  if (IValue* v = GenericFormModelImpl::getValue(2, 0)) setContact(kPhoneKind, kPhoneLabel, *v->getValueAsString());
  if (IValue* v = GenericFormModelImpl::getValue(2, 1)) {
    // A link left at the placeholder (or emptied) is no link.
    const tq7Api::IString& link = *v->getValueAsString();
    const std::u16string text(Units(link));
    if (!text.empty() && text != u"http://") setContact(kLinkKind, kLinkLabel, link);
  }
  const tq7Api::IString& name = m_landmark->GetName();
  int32 message = 0;
  if (m_fromLocationDetails) {
    // A place the store already contains is not added twice: the name check is skipped too and the
    // screen returns to the map as after a successful save.
    if (!store->ContainsLandmark(*m_landmark, false)) {
      message = nameFault(*store, name);
      if (!message) {
        const int32 code = store->AddLandmark(*m_landmark, -1);
        if (code != 0) message = CTQ7CommonUiUtil::Get()->GetErrorStringId(code);
      }
    }
    if (!message) {
      if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
      return;
    }
  } else {
    // An unchanged name is in the store already, under this very favourite, and checking it would
    // report it as used.
    const bool sameName = TQ7StrICmpNoAccent(Units(name), Units(m_originalName)) == 0;
    if (!sameName) message = nameFault(*store, name);
    if (!message) {
      const int32 code = store->UpdateLandmark(*m_landmark, m_landmarkId);
      if (code == 0) {
        closeView(true);
        detachFromParent();
        return;
      }
      message = CTQ7CommonUiUtil::Get()->GetErrorStringId(code);
    }
  }
  ShowMessage(message);
}

}  // namespace mvc
