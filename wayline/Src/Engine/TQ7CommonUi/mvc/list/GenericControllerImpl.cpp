/*
 * Passes calls between one view and one model without keeping row data itself. init and
 * initWithModel bind an initialized model, create the view and only then reload, so the first
 * change notices find a view to go to. Model and view can each be null, and the calls that use
 * them check for that and fall back to an empty answer. Closing runs in two steps: closeView asks
 * the view to close, then notifyCloseView lets go of the model and queues the controller's own
 * deletion. The factories at the end choose the controller and model for a feature id.
 */
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/cars/model/CarsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/colorschemes/model/ColorSchemesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/voices/model/VoicesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/menu/HelpController.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Copies the text into out, because the localized string here is a temporary that ends with the
// call.
void AssignLocalized(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

}  // namespace

GenericControllerImpl::GenericControllerImpl(mvc::Displayable* parent) : mvc::Displayable(parent) {}

GenericControllerImpl::~GenericControllerImpl() {
  // The indicator and the view go before the model, since the view draws its answers through this
  // controller from the model.
  BusyIndicatorController::release(m_busyIndicator);
  m_busyIndicator = nullptr;
  if (m_view) m_view->release();
  m_view = nullptr;
  if (m_model) {
    mvc::DownloadOverMobileNetworkDialog::forgetModel(m_model);
    // release can leave the model alive until its running async call ends, so it must not keep a
    // pointer to this controller.
    m_model->setDelegate(nullptr);
    m_model->release();
  }
  m_model = nullptr;
  mvc::OffBitmap::release(m_noDataImage);
}

// The controller owns the model from here on and releases it in notifyCloseView or in the
// destructor.
void GenericControllerImpl::setModel(GenericModelImpl* model) {
  TQ7_ASSERT_TEXT(model != nullptr, "aModel");
  m_model = model;
  if (model) model->setDelegate(this);
}

void GenericControllerImpl::createView() {
  mvc::GenericViewFactory* factory = mvc::GetViewFactory();
  // Without a factory m_view stays null. display reports that as 0, while init carries on and
  // still succeeds.
  mvc::GenericView* view = factory ? factory->createGenericView(this) : nullptr;
  if (view) view->setDelegate(this);
  m_view = view;
}

bool GenericControllerImpl::init(mvc::FeatureID featureId) {
  m_featureId = featureId;
  GenericModelImpl* model = createModelForFeature(featureId);
  if (!model) return false;
  m_model = model;
  model->setDelegate(this);
  createView();
  // Runs last, so that notices sent while the rows load reach both the delegate and the view.
  model->reload();
  return true;
}

// Takes over the model on both paths: bound on success, released on failure. The caller must not
// use it after a false result, and it must not be null.
bool GenericControllerImpl::initWithModel(mvc::FeatureID featureId, GenericModelImpl* model) {
  m_featureId = featureId;
  if (!model->initialize()) {
    model->release();
    return false;
  }
  setModel(model);
  createView();
  model->reload();
  return true;
}

// Only starts the closing. The model is released later, when the view reports back through
// notifyCloseView.
void GenericControllerImpl::closeView(bool) {
  detachFromParent();
  if (m_view) m_view->close();
}

// Deletes the controller at once, so the caller must not touch it afterwards and it must have been
// made with new.
void GenericControllerImpl::destroy() {
  if (m_model) m_model->setDelegate(nullptr);
  delete this;
}

void GenericControllerImpl::destroyNow() {
  if (m_model) m_model->setDelegate(nullptr);
  delete this;
}

void GenericControllerImpl::notifyCloseView() {
  if (mvc::Displayable* child = getChild()) {
    // The child may already be gone, so the pointer is checked before its parent link is cut.
    if (isValidDisplayable(child)) child->setParent(nullptr);
    setChild(nullptr);
  }
  // Must come before the model is released, as the open question may point at one of its rows.
  resetMobileDownloadQuestion();
  if (m_model) {
    mvc::DownloadOverMobileNetworkDialog::forgetModel(m_model);
    m_model->setDelegate(nullptr);
    m_model->release();
    m_model = nullptr;
  }
  detachFromParent();
  // Deletion is put off because the view that reported the closing is still inside this call.
  // Until then the getters find no model and give their defaults.
  asyncDestroy();
}

// Uses the most specific indicator there is: its own, then the view's, then the factory's. The
// choice is made anew on each call, so on and off meet at the same indicator only while
// m_busyIndicator and m_view stay unchanged.
void GenericControllerImpl::setBusy(bool on) {
  if (m_busyIndicator) {
    if (on)
      m_busyIndicator->show();
    else
      m_busyIndicator->hide();
  } else if (m_view) {
    if (on)
      m_view->showBusyIndicator();
    else
      m_view->hideBusyIndicator();
  } else if (mvc::GenericViewFactory* factory = mvc::GetViewFactory()) {
    if (on)
      factory->showBusyIndicator();
    else
      factory->hideBusyIndicator();
  }
}

// ---- view data ----

tq7Api::IString* GenericControllerImpl::getTitle() { return m_model ? m_model->getTitle() : &GetSharedEmptyString(); }

tq7Api::IString* GenericControllerImpl::getChapterTitle(int32 ch) {
  // A chapter that is not regular shows no title, even if the model holds one.
  if (!m_model || getChapterType(ch) == 1) return &GetSharedEmptyString();
  return m_model->getChapterTitle(ch);
}

// Without a model the text getters return the shared empty string and not null, so the view always
// has an object to read.
tq7Api::IString* GenericControllerImpl::getSimpleText(int32 ch, int32 it) {
  return m_model ? m_model->getSimpleText(ch, it) : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getDetailedText(int32 ch, int32 it) {
  return m_model ? m_model->getDetailedText(ch, it) : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getSimpleStatusText(int32 ch, int32 it) {
  return m_model ? m_model->getSimpleStatusText(ch, it) : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getDetailedStatusText(int32 ch, int32 it) {
  return m_model ? m_model->getDetailedStatusText(ch, it) : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getItemActionLabel(int32 ch, int32 it, int32 a) {
  return m_model ? m_model->getItemActionLabel(ch, it, a) : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getFilterHint() {
  return m_model ? m_model->getFilterHint() : &GetSharedEmptyString();
}
tq7Api::IString* GenericControllerImpl::getFilter() { return m_model ? m_model->getFilter() : &GetSharedEmptyString(); }
tq7Api::IString* GenericControllerImpl::getFilterBarButtonLabel(int32 index) {
  return m_model ? m_model->getFilterBarButtonLabel(index) : &GetSharedEmptyString();
}

uint32* GenericControllerImpl::getNoDataSectionImage(int32 width, int32 height) {
  // The upper limit bounds the bitmap to 4096 x 4096, about 16.8 million pixels.
  if (width <= 0 || height <= 0 || width > kMaxNoDataImageSide || height > kMaxNoDataImageSide) return nullptr;
  if (!m_noDataImage || m_noDataImage->GetWidth() != width || m_noDataImage->GetHeight() != height) {
    mvc::OffBitmap::release(m_noDataImage);
    m_noDataImage = mvc::OffBitmap::create(width, height);
  }
  if (!m_noDataImage) return nullptr;
  // The bitmap is reused while the size stays the same, so the previous drawing has to be wiped
  // first.
  mvc::OffBitmap::clearPixels(m_noDataImage);
  return ModelItem::drawIconById(*m_noDataImage, kNoDataImage);
}

// Shares m_textBuffer with getNoDataDetailedText: the text behind the returned pointer lasts only
// until either getter runs again.
tq7Api::IString* GenericControllerImpl::getNoDataSimpleText() {
  AssignLocalized(m_textBuffer, kNoDataText);
  return &m_textBuffer;
}

tq7Api::IString* GenericControllerImpl::getNoDataDetailedText() {
  AssignLocalized(m_textBuffer, kNoDataDetailedText);
  return &m_textBuffer;
}

// ---- delegate ----

bool GenericControllerImpl::onHardwareButtonPressed(int32 button) {
  if (button == 2 && supportsFiltering()) {
    onPushKeyboardSubmitButton();
    return true;
  }
  return false;
}

// Finds the first chapter whose title does not sort before the letter, so the chapters must be in
// title order. With "Austria", "France" and "Spain", "G" gives 2; "Z" matches none and leaves 0.
// Untitled chapters sort before a letter and are passed over.
void GenericControllerImpl::onChangeFastScrollValue(const tq7Api::IString& letter, int32* chapter) {
  if (!chapter) return;
  *chapter = 0;
  const int32 count = getChaptersCount();
  for (int32 c = 0; c < count; ++c) {
    tq7Api::IString* title = getChapterTitle(c);
    if (title && title->CompareNoCase(letter) >= 0) {
      *chapter = c;
      return;
    }
  }
}

void GenericControllerImpl::didChooseAction(int32 ch, int32 it, int32 actionId) {
  // 1 is the same delete action id that deleteItem looks for among the row's actions.
  if (actionId == 1 && m_model) m_model->deleteItem(ch, it);
}

void GenericControllerImpl::didTapItem(int32 chapter, int32 item) {
  if (!m_model) return;
  // The kind comes from the row's getItemType; -1 for a missing row and 3 both end in the default
  // case.
  switch (m_model->getItemTapKind(chapter, item)) {
    case 0:
      m_model->setChecked(chapter, item);
      break;
    case 1:
      // Despite the name this ends in the row's cancel, which pauses the download of an extras
      // row.
      m_model->openItem(chapter, item);
      break;
    case 2:
    case 5:
      m_model->performOnlineItemAction(chapter, item, 0);
      break;
    case 4:
      if (mvc::DownloadOverMobileNetworkDialog* dialog = mvc::DownloadOverMobileNetworkDialog::create()) {
        // The dialog remembers the model and the row by position. It therefore has to be reset
        // when rows may shift and told to forget the model before that is released.
        dialog->setTarget(m_model, chapter, item);
        mvc::ControllerLauncher::Instance().Launch(dialog);
      }
      break;
    default:
      break;
  }
}

// ---- model notices ----

void GenericControllerImpl::didUpdateItem(int32 ch, int32 it) {
  if (m_view) m_view->didUpdateItem(ch, it);
}

void GenericControllerImpl::didUpdateItemProgress(int32 ch, int32 it) {
  if (m_view) m_view->didUpdateItemProgress(ch, it);
}

void GenericControllerImpl::didUpdateAllItems() {
  if (m_view) m_view->didUpdateAllItems();
  // After a full refresh the remembered position may mean another row. Updates of a single row
  // keep the positions, so they leave the question open.
  resetMobileDownloadQuestion();
}

void GenericControllerImpl::didChangeViewLayout() {
  if (m_view) m_view->didChangeViewLayout();
  resetMobileDownloadQuestion();
}

void GenericControllerImpl::resetMobileDownloadQuestion() {
  // (A question over several rows stays: it is not this list's.)
  mvc::DownloadOverMobileNetworkDialog* dialog = mvc::DownloadOverMobileNetworkDialog::getInstance();
  if (!dialog || !dialog->hasNoTargets() || dialog->isDestroyPending()) return;
  // The target is cleared before closing, so the closing dialog no longer points at a row of this
  // model.
  dialog->setTarget(nullptr, -1, -1);
  dialog->closeView(false);
}

// ---- factories ----

GenericControllerImpl* GenericControllerImpl::create(mvc::FeatureID id) {
  GenericControllerImpl* controller = new GenericControllerImpl(nullptr);
  // A plain controller's init fails only before a view or model is bound, so it can be deleted
  // directly.
  if (!controller->init(id)) {
    delete controller;
    return nullptr;
  }
  return controller;
}

namespace {
enum { kMaxMadeFeature = 31 };
// Null entries mean that no maker is registered for the id.
GenericControllerImpl::FeatureMaker g_featureMakers[kMaxMadeFeature + 1] = {};
}  // namespace

void GenericControllerImpl::setFeatureMaker(mvc::FeatureID id, FeatureMaker maker) {
  if (id >= 0 && id <= kMaxMadeFeature) g_featureMakers[id] = maker;
}

GenericControllerImpl* GenericControllerImpl::createForFeature(mvc::FeatureID id) {
  // A registered maker comes first, so it can also replace the help controller of id 6.
  if (id >= 0 && id <= kMaxMadeFeature && g_featureMakers[id]) return g_featureMakers[id]();
  if (id == 6) return mvc::HelpController::create();
  return create(id);
}

GenericModelImpl* GenericControllerImpl::createModelForFeature(mvc::FeatureID id) {
  GenericModelImpl* model = ModelFactory::instance()->createModel(id);
  if (!model) return nullptr;
  if (!model->initialize()) {
    // Released and not deleted, because release also copes with an async call that is already
    // running.
    model->release();
    return nullptr;
  }
  return model;
}

ModelFactory* ModelFactory::instance() {
  static ModelFactory factory;
  return &factory;
}

// The caller owns the result and must call initialize before use, as createModelForFeature does. A
// null result makes create return null for that id.
GenericModelImpl* ModelFactory::createModel(mvc::FeatureID id) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~model factory create model %d", id);
  switch (id) {
    case 0:
      return new MapsModelImpl();
    case 1:
      return new VoicesModelImpl();
    case 2:
      return new CarsModelImpl();
    case 4:
      return new ColorSchemesModelImpl();
    case 6:
      return new mvc::HelpModel();
    default:
      // The show, main and shortcuts menus
      // (7 to 9), search (14) and location details (15) come with their
      // screens; the other ids have no list model.
      return nullptr;
  }
}
