/*
 * Builds the list of actions offered for the controller's current place and shows it as a screen
 * with a header above it. The list model reads the place, the travel state and the host's
 * capabilities once, while it fills its rows. The form asks the controller again at each header
 * call, so title, detail lines and favourite icon follow the current place, while the rows stay as
 * they were filled. The controller's pointer to the open form is cleared when that form is
 * destroyed.
 */
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetailsForm.h"

#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Platform/Logger.h"

namespace mvc {
namespace {

// A translated text filled with one value (its first "%s" only), else the
// value after it.
std::u16string FillOnce(const std::u16string& text, const std::u16string& value) {
  const size_t at = text.find(u"%s");
  // Without a placeholder the value is appended: "Call" with "123" gives "Call 123", as "Call %s"
  // does. An empty translation leaves just the value.
  if (at == std::u16string::npos) return text.empty() ? value : text + u" " + value;
  return text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace

bool LocationDetailsListModel::initialize() {
  TQ7_LOG(TQ7_LOG_INFO, "~~~initialize location details model");
  LocationDetailsServices* s = LocationDetailsController::getServices();
  if (!s) return false;
  setTitle(tq7ApiImpl::TStringImpl(s->GetUiString(kTitleText)));
  // Rows from an earlier run go first, so a repeated call does not double the list.
  clear();
  const int32 chapter = addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  const int32 travel = m_details.travelState();
  const tq7Api::ILandmark* place = m_details.getModel().getLandmark();
  std::u16string phone;
  bool web = false;
  if (place) {
    const tq7Api::IContactInfo& contacts = place->GetContactInfo();
    for (int i = 0; i < contacts.Count(); ++i) {
      const tq7Api::IString* v = &contacts.GetValue(i);
      // Empty contacts are skipped, so a blank phone entry neither hides a later number nor
      // produces a row.
      if (!v || v->GetLength() == 0) continue;
      if (contacts.GetType(i) == 0 && phone.empty()) phone.assign(v->GetBuffer(), size_t(v->GetLength()));
      if (contacts.GetType(i) == 2) web = true;
    }
  }
  // The table's order is the order on screen. The two rows tied to the travel state need a running
  // navigation of the same mode, 0 by car or 2 on foot; at -1 (idle) both are left out. With no
  // phone, web address or contact writing either, 8 of the 13 rows remain.
  const struct {
    int32 text, icon;
    bool present;
  } rows[] = {{57, 22052, true},
              {58, 22039, true},
              {60, 22040, travel == 0},
              {59, 22105, true},
              {61, 22106, travel == 2},
              {62, 22041, true},
              {kPhoneRowText, 22047, s->HostCapability(2) && !phone.empty()},
              {64, 22046, web},
              {65, 22049, s->HostCapability(1)},
              {66, 22053, true},
              {67, 22050, true},
              {68, 22084, true},
              {69, 22051, true}};
  for (const auto& r : rows) {
    if (!r.present) continue;
    std::u16string text = s->GetUiString(r.text);
    if (r.text == kPhoneRowText) text = FillOnce(text, phone);
    const tq7ApiImpl::TStringImpl label(text);
    addItem(chapter, new SimpleModelItem(&label, r.icon));
  }
  return true;
}

LocationDetailsForm* LocationDetailsForm::show(LocationDetailsController& details) {
  LocationDetailsListModel* model = new LocationDetailsListModel(details);
  // The model is filled before the form exists, so a failure leaves only the model to release.
  if (!model->initialize()) {
    model->release();
    return nullptr;
  }
  LocationDetailsForm* form = new LocationDetailsForm(details);
  form->setModel(model);
  form->display();
  return form;
}

LocationDetailsForm::~LocationDetailsForm() {
  if (m_detailsView) m_detailsView->release();
  m_detailsView = nullptr;
  // This clears the controller's pointer only if it still names this form; a newer form stays
  // registered.
  m_details.forgetForm(this);
}

void LocationDetailsForm::createView() {
  auto* factory = dynamic_cast<ScreenViewFactory*>(GetViewFactory());
  // With a factory of another type the view stays null, which is why later uses test it.
  m_detailsView = factory ? factory->createLocationDetailsView(&m_side) : nullptr;
  if (m_detailsView) m_detailsView->setDelegate(&m_side);
}

void LocationDetailsForm::closeView(bool animated) {
  GenericControllerImpl::closeView(animated);
  // The view is closed here but released only in the destructor.
  if (m_detailsView) m_detailsView->close();
}

tq7Api::IString* LocationDetailsForm::getHeaderSimpleText() {
  // The title and the detail lines share this one string, so the next call of either getter
  // overwrites the text returned before.
  m_header.Assign(tq7ApiImpl::TStringImpl(m_details.getHeaderSimpleText()));
  return &m_header;
}

tq7Api::IString* LocationDetailsForm::getHeaderDetailedTextLine(int32 index) {
  const std::u16string* line = m_details.getHeaderDetailedTextLine(index);
  // An index without a line gives an empty string, not null.
  m_header.Assign(tq7ApiImpl::TStringImpl(line ? *line : std::u16string()));
  return &m_header;
}

int32 LocationDetailsForm::getHeaderDetailedTextLinesCount() { return m_details.getHeaderDetailedTextLinesCount(); }

uint32* LocationDetailsForm::getHeaderContentImage(int32 width, int32 height) {
  const tq7Api::ILandmark* place = m_details.getModel().getLandmark();
  return place ? GetIconPixels(int32(place->GetIcon().GetId()), width, height) : nullptr;
}

uint32* LocationDetailsForm::getHeaderStatusImage(int32 width, int32 height) {
  const tq7Api::ILandmark* place = m_details.getModel().getLandmark();
  // Without a place the not-favourite icon is shown.
  const bool favourite = place && m_details.isFavourite(*place);
  return GetDatabaseIconPixels(favourite ? kFavouriteIcon : kNotFavouriteIcon, width, height);
}

void LocationDetailsForm::didTapHeaderStatusImage() { m_details.didTapHeaderStatusImage(); }

namespace {
// No header: the page the other screens open is the details' own form.
class LocationDetailsListScreen : public GenericControllerImpl {
 public:
  enum : int32 { kFeature = 15 };
  static GenericControllerImpl* make() {
    LocationDetailsListScreen* screen = new LocationDetailsListScreen();
    LocationDetailsListModel* model = new LocationDetailsListModel(*LocationDetailsController::getInstance());
    if (!screen->initWithModel(kFeature, model)) {
      delete screen;
      return nullptr;
    }
    return screen;
  }
};
}  // namespace

void RegisterLocationDetailsListScreen() {
  GenericControllerImpl::setFeatureMaker(LocationDetailsListScreen::kFeature, &LocationDetailsListScreen::make);
}

}  // namespace mvc
