/*
 * Keeps a modal dialog's texts and hands them to a platform view, the dialog being both that
 * view's data source and its delegate. display() makes the view, closeView() only asks it to
 * close, and the view's own report of closing leads to destruction on a later tick. The view is
 * released once, by destroy() or else by the destructor, whichever comes first.
 */
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"

#include "Platform/Logger.h"
#include "Platform/System.h"

GenericDialogImpl::GenericDialogImpl() : mvc::Displayable(nullptr) {}

GenericDialogImpl::~GenericDialogImpl() {
  // A dialog deleted without destroy() still lets its view go.
  if (m_view) {
    // The member is cleared before release(), so a call that comes back into the dialog meanwhile
    // finds no view.
    mvc::GenericDialogView* view = m_view;
    m_view = nullptr;
    view->release();
  }
}

int32 GenericDialogImpl::display() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~GenericDialogImpl::display()");
  mvc::GenericViewFactory* factory = mvc::GetViewFactory();
  if (!factory) return 0;
  m_view = factory->createDialogView(static_cast<mvc::GenericDialogViewData*>(this));
  if (!m_view) {
    TQ7_ASSERT_TEXT(false, "m_view");
    return 0;
  }
  m_view->setDelegate(static_cast<mvc::GenericDialogViewDelegate*>(this));
  return 1;
}

void GenericDialogImpl::closeView(bool) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CLosING THE DIALOG.....");
  if (!m_view) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "CLosING THE DIALOG.....");
  m_view->close();
}

void GenericDialogImpl::destroy() {
  if (m_view) {
    mvc::GenericDialogView* view = m_view;
    m_view = nullptr;
    view->release();
  }
  // The dialog must have been made with new, and the caller must not touch it afterwards.
  delete this;
}

tq7Api::IString* GenericDialogImpl::getButtonLabel(int32 index) {
  if (index < 0 || index >= int32(m_buttonLabels.size())) {
    TQ7_ASSERT_TEXT(false, "index < getButtonsCount()");
    return nullptr;
  }
  return m_buttonLabels[size_t(index)].get();
}

void GenericDialogImpl::setCheckBoxText(const tq7Api::IString& text) {
  m_checkBoxText.Assign(text.GetBuffer(), text.GetLength());
  // An empty text does not bring up the check box, nor does it take away one already asked for.
  if (m_checkBoxText.GetLength() > 0) m_hasCheckBox = true;
}

void GenericDialogImpl::setCheckBoxText(const wchar* text) {
  m_checkBoxText.Assign(text ? text : u"");
  if (m_checkBoxText.GetLength() > 0) m_hasCheckBox = true;
}

void GenericDialogImpl::addButton(const tq7Api::IString& label) {
  // Each label has its own heap object, so a pointer from getButtonLabel() outlives the vector's
  // growth.
  auto copy = std::make_unique<tq7ApiImpl::TStringImpl>();
  copy->Assign(label.GetBuffer(), label.GetLength());
  m_buttonLabels.push_back(std::move(copy));
}

void GenericDialogImpl::addButton(const wchar* label) {
  m_buttonLabels.push_back(std::make_unique<tq7ApiImpl::TStringImpl>(label ? label : u""));
}

void GenericDialogImpl::setButtonLabel(int32 index, const tq7Api::IString& label) {
  if (index < 0 || index >= int32(m_buttonLabels.size())) return;
  m_buttonLabels[size_t(index)]->Assign(label.GetBuffer(), label.GetLength());
}
