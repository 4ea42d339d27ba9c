/*
 * Stands between a form's view and its model. display() has the factory make the view over this
 * object and then registers it for the user's events; reads go on to the model, and changed values
 * are written into it.
 */
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"

#include "Platform/System.h"

namespace mvc {

GenericFormController::GenericFormController(Displayable* parent) : Displayable(parent) {}

// The pointer is cleared before the release, so a notice arriving meanwhile finds no view.
GenericFormController::~GenericFormController() {
  if (m_view) {
    GenericFormView* view = m_view;
    m_view = nullptr;
    view->release();
  }
}

// Returns 1 once the view exists and 0 when there is no factory or no view.
int32 GenericFormController::display() {
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) {
    TQ7_ASSERT_TEXT(false, "viewFactory");
    return 0;
  }
  m_view = factory->createFormView(static_cast<GenericFormViewData*>(this));
  if (!m_view) {
    TQ7_ASSERT_TEXT(false, "m_view");
    return 0;
  }
  m_view->setDelegate(static_cast<GenericFormViewDelegate*>(this));
  return 1;
}

void GenericFormController::closeView(bool) {
  detachFromParent();
  if (m_view) m_view->close();
}

// The view is still calling into this object, hence asyncDestroy() and not a direct delete.
void GenericFormController::notifyCloseView() {
  detachFromParent();
  asyncDestroy();
}

// A null value, a missing model or a refusal by shouldChangeValue() drops the change.
void GenericFormController::didChangeValue(int32 g, int32 r, IValue* value) {
  if (!value || !m_model) return;
  if (shouldChangeValue(g, r, value)) m_model->setValue(g, r, *value);
}

// Without a model the text getters return the shared empty text, not null.
tq7Api::IString* GenericFormController::getButtonLabel(int32 index) {
  return m_model ? m_model->getButtonLabel(index) : FormEmptyText();
}
tq7Api::IString* GenericFormController::getGroupFooter(int32 g) {
  return m_model ? m_model->getGroupFooter(g) : FormEmptyText();
}
tq7Api::IString* GenericFormController::getGroupHeader(int32 g) {
  return m_model ? m_model->getGroupHeader(g) : FormEmptyText();
}
IValue* GenericFormController::getHint(int32 g, int32 r) {
  return m_model ? m_model->getHint(g, r) : GetSharedEmptyValue();
}
tq7Api::IString* GenericFormController::getLabel(int32 g, int32 r) {
  return m_model ? m_model->getLabel(g, r) : FormEmptyText();
}
tq7Api::IString* GenericFormController::getDetailedText(int32 g, int32 r) {
  return m_model ? m_model->getDetailedText(g, r) : FormEmptyText();
}
tq7Api::IString* GenericFormController::getTitle() { return m_model ? m_model->getTitle() : FormEmptyText(); }
IValue* GenericFormController::getValue(int32 g, int32 r) {
  return m_model ? m_model->getValue(g, r) : GetSharedEmptyValue();
}
tq7Api::IString* GenericFormController::getItemActionLabel(int32 g, int32 r, int32 i) {
  return m_model ? m_model->getItemActionLabel(g, r, i) : FormEmptyText();
}

}  // namespace mvc
