/*
 * Builds a text list with a single chapter, opens it from its own constructor and reports the
 * tapped row to one listener before closing. The model must hold its chapter before the launch,
 * and rows added later reach the view only through refresh(). Both the view and the listener may
 * be missing, so they are tested before use.
 */
#include "Engine/TQ7CommonUi/mvc/simpletextlist/SimpleTextListControllerImpl.h"

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Platform/Logger.h"

namespace mvc {

SimpleTextListModelImpl::SimpleTextListModelImpl() { setTitle(GetLocalizedString(kTitle).GetString()); }

bool SimpleTextListModelImpl::initialize() {
  clear();
  // addText() puts its rows into chapter 0, which is this untitled one.
  addChapter(u"", -1);
  return true;
}

SimpleTextListControllerImpl::SimpleTextListControllerImpl() : GenericControllerImpl(nullptr) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ create simpletextList controller");
  GenericModelImpl* model = new SimpleTextListModelImpl();
  setModel(model);
  model->initialize();
  mvc::ControllerLauncher::Instance().Launch(this);
}

SimpleTextListControllerImpl::~SimpleTextListControllerImpl() {
  // The generic controller releases only its own view field.
  if (m_ownView) m_ownView->release();
  m_ownView = nullptr;
}

void SimpleTextListControllerImpl::addText(const tq7Api::IString& text) {
  if (m_model) m_model->addItem(0, new SimpleModelItem(&text), -1);
}

void SimpleTextListControllerImpl::refresh() {
  if (m_ownView) m_ownView->didUpdateAllItems();
}

int32 SimpleTextListControllerImpl::display() {
  mvc::GenericViewFactory* factory = mvc::GetViewFactory();
  m_ownView = factory ? factory->createGenericView(this) : nullptr;
  if (!m_ownView) return 0;
  m_ownView->setDelegate(this);
  return 1;
}

void SimpleTextListControllerImpl::closeView(bool) {
  if (m_ownView) m_ownView->close();
}

void SimpleTextListControllerImpl::didTapItem(int32, int32 item) {
  // The listener gets the row without its chapter, and hears of the tap before the view starts to
  // close.
  if (m_listener) m_listener->didTapItem(item);
  closeView(true);
}

}  // namespace mvc
