// The directions screen's side of the contacts manager (on its own: the
// manager's headers and the screen's list models do not meet in one file).
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"

namespace mvc {

void DirectionsController::pickContact() {
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) return;
  if (IContactManager* contacts = IContactManager::getInstance()) contacts->setListener(this);
  factory->createUnmanagedView(kContactPicker, nullptr);
}

void DirectionsController::forgetContacts() {
  // (A manager made meanwhile may still hold this screen as its listener.)
  if (ContactsManagerImpl* contacts = ContactsManagerImpl::Existing())
    if (contacts->getListener() == this) contacts->setListener(nullptr);
}

}  // namespace mvc
