/*
 * Builds a sort menu over a caller's model, passes the tapped row to the list controller that
 * opened it, and tells that controller when the menu is destroyed. The model, its delegate and the
 * view are wired up in that order before the first reload. Both reports go through liveOwner, so a
 * controller that has gone receives neither.
 */
#include "Engine/TQ7CommonUi/mvc/list/SortMenu.h"

#include "Platform/System.h"

uint32* SortMenuModelImpl::getStatusImage(int32 chapter, int32 item, int32 width, int32 height) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  if (!hasStatusImage(chapter) || !isChecked(chapter, item)) return nullptr;
  ModelItem* row = getItem(chapter, item);
  return row ? row->getStatusImagePixels(width, height) : nullptr;
}

bool SortMenuModelImpl::isChecked(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row && row->isChecked();
}

SortMenuControllerImpl* SortMenuControllerImpl::create(GenericControllerImpl* owner, SortMenuModelImpl* model) {
  SortMenuControllerImpl* menu = new SortMenuControllerImpl(owner);
  if (!model) {
    delete menu;
    return nullptr;
  }
  menu->m_model = model;
  model->initialize();
  model->setDelegate(menu);
  menu->createView();
  if (!menu->m_view) {
    delete menu;
    return nullptr;
  }
  // Rows are loaded last, once the delegate and the view are both in place.
  model->reload();
  return menu;
}

GenericControllerImpl* SortMenuControllerImpl::liveOwner() const {
  // The owner is not the menu's: it may have gone while the menu was open.
  return m_owner && isValidDisplayable(m_owner) ? m_owner : nullptr;
}

void SortMenuControllerImpl::didTapItem(int32 chapter, int32 item) {
  GenericControllerImpl* owner = liveOwner();
  if (owner && m_model) owner->onSortMenuItemChosen(chapter, item, static_cast<SortMenuModelImpl*>(m_model));
  // The menu closes even when no live owner was there to be told.
  closeView(true);
}

SortMenuControllerImpl::~SortMenuControllerImpl() {
  if (GenericControllerImpl* owner = liveOwner()) owner->onSortMenuClosed();
}
