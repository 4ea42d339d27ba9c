// The alert editor's screen: one platform view with a form on top (the
// settings of one channel tab) and a tab bar below (e-mail, Twitter,
// Facebook). The view factory makes it over the two parts' data; the view
// reports the user's form changes and tab taps to the two delegates.
#pragma once
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"

namespace mvc {

class AlertView : public IView {
 public:
  virtual void setDelegates(GenericFormViewDelegate* form, GenericViewDelegate* tabs) = 0;
  // The form's rows changed (all, or one row).
  virtual void didUpdateTopPart() = 0;
  virtual void didUpdateTopValue(int32 group, int32 row) = 0;
  // The tab bar's selection changed.
  virtual void didUpdateBottomPart() = 0;
};

// The platform's maker of the alert view (the Java bridge's view factory
// answers it; none is made without one).
class AlertViewFactory {
 public:
  virtual ~AlertViewFactory() {}
  virtual AlertView* createAlertView(GenericFormViewData* top, GenericViewData* bottom) = 0;
};

void SetAlertViewFactory(AlertViewFactory* factory);
AlertViewFactory* GetAlertViewFactory();

}  // namespace mvc
