// The controller every form screen derives from: it hands the Java form's
// reads to its form model one for one, passes the user's changes into the
// model, and reports the model's change notices to the view.
#pragma once
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"

namespace mvc {

// What the view pulls from the form. Rows are addressed by group and by row within the group, both
// counted from 0. Texts and values come back as pointers to objects the view does not own.
class GenericFormViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual int32 getGroupsCount() = 0;
  virtual tq7Api::IString* getGroupHeader(int32 g) = 0;
  virtual tq7Api::IString* getGroupFooter(int32 g) = 0;
  virtual int32 getRowsCount(int32 g) = 0;
  virtual tq7Api::IString* getLabel(int32 g, int32 r) = 0;
  virtual tq7Api::IString* getDetailedText(int32 g, int32 r) = 0;
  virtual bool getGroupFirstFlag(int32 g) = 0;
  virtual bool getGroupSecondFlag(int32 g) = 0;
  virtual bool hasContentImage(int32 g, int32 r) = 0;
  // Null when there is no picture to show, as for getStatusImage().
  virtual uint32* getContentImage(int32 g, int32 r, TSize size) = 0;
  virtual bool hasStatusImage(int32 g, int32 r) = 0;
  virtual uint32* getStatusImage(int32 g, int32 r, TSize size) = 0;
  virtual IValue* getValue(int32 g, int32 r) = 0;
  virtual bool hasHint(int32 g, int32 r) = 0;
  virtual bool isRowEnabled(int32 g, int32 r) = 0;
  virtual IValue* getHint(int32 g, int32 r) = 0;
  virtual int32 getKeyboardType(int32 g, int32 r) = 0;
  // Returns true and fills the two outputs when a row to type in follows the given one; on false
  // they are left untouched.
  virtual bool findNextTextRow(int32 g, int32 r, int32* outGroup, int32* outRow) = 0;
  virtual int32 getButtonsCount() = 0;
  virtual tq7Api::IString* getButtonLabel(int32 index) = 0;
  virtual bool isFirstButton(int32 index) = 0;
  virtual int32 getItemActionsCount(int32 g, int32 r) = 0;
  // The index runs from 0 to getItemActionsCount() - 1, and the result is the action's code, not
  // its position.
  virtual int32 getItemAction(int32 g, int32 r, int32 index) = 0;
  virtual tq7Api::IString* getItemActionLabel(int32 g, int32 r, int32 index) = 0;
  virtual bool isGenericFormScrollListWithMoveAction() = 0;
};

// What the view reports back: values, buttons, row actions and, through the base, its closing.
class GenericFormViewDelegate : public IViewDelegate {
 public:
  virtual bool checkIsValueAllowed(int32 g, int32 r, IValue* proposed) = 0;
  virtual void didChangeValue(int32 g, int32 r, IValue* value) = 0;
  virtual void notifyButtonPressed(int32 index) = 0;
  virtual void notifySubmitButtonPressed() = 0;
  // The route form's override takes these as group, row, target group, target row and action code.
  virtual void didChooseAction(int32 a, int32 b, int32 c, int32 d, int32 e) = 0;
};

// The form's platform view (the bridge's form proxy).
class GenericFormView : public IView {
 public:
  virtual void setDelegate(GenericFormViewDelegate* delegate) = 0;
  virtual void didUpdateValue(int32 g, int32 r) = 0;
  virtual void didUpdateAllValues() = 0;
};

// Joins the screen, the view's data source, the view's listener and the model's listener in one
// object. Subclasses supply a model and react to buttons and actions; the button handlers have no
// default here, so each concrete form must write them.
class GenericFormController : public Displayable,
                              public GenericFormViewData,
                              public GenericFormViewDelegate,
                              public GenericFormModelDelegate {
 public:
  explicit GenericFormController(Displayable* parent);
  ~GenericFormController() override;

  // Displayable.
  int32 display() override;
  void closeView(bool animated) override;
  // Deletes the object itself, so a controller has to be created with new.
  void destroy() override { delete this; }
  IView* getView() override { return m_view; }

  // Only stores the pointer. The model reports its changes to this controller only after its own
  // delegate has been set as well, as the favourite form does in its constructor.
  virtual void setModel(GenericFormModel* model) { m_model = model; }
  GenericFormModel* getModel() const { return m_model; }
  // The last say before a value the view has already changed is written into the model; false
  // keeps the old one.
  virtual bool shouldChangeValue(int32, int32, IValue*) { return true; }

  // GenericFormViewDelegate.
  void notifyCloseView() override;
  bool checkIsValueAllowed(int32, int32, IValue*) override { return true; }
  void didChangeValue(int32 g, int32 r, IValue* value) override;
  void didChooseAction(int32, int32, int32, int32, int32) override {}

  // GenericFormModelDelegate.
  void didUpdateAllValues() override {
    // There is no view before display(), so a model filled in a constructor may send notices
    // without effect.
    if (m_view) m_view->didUpdateAllValues();
  }
  void didUpdateValue(int32 g, int32 r) override {
    if (m_view) m_view->didUpdateValue(g, r);
  }

  // GenericFormViewData: the model's answers (neutral ones without a model).
  tq7Api::IString* getButtonLabel(int32 index) override;
  bool isFirstButton(int32 index) override { return index == 0; }
  int32 getButtonsCount() override { return m_model ? m_model->getButtonsCount() : 0; }
  tq7Api::IString* getGroupFooter(int32 g) override;
  tq7Api::IString* getGroupHeader(int32 g) override;
  int32 getGroupsCount() override { return m_model ? m_model->getGroupsCount() : 0; }
  IValue* getHint(int32 g, int32 r) override;
  bool findNextTextRow(int32 g, int32 r, int32* og, int32* orow) override {
    return m_model && m_model->findNextTextRow(g, r, og, orow);
  }
  tq7Api::IString* getLabel(int32 g, int32 r) override;
  tq7Api::IString* getDetailedText(int32 g, int32 r) override;
  bool getGroupFirstFlag(int32 g) override { return m_model && m_model->getGroupFirstFlag(g); }
  bool getGroupSecondFlag(int32 g) override { return m_model && m_model->getGroupSecondFlag(g); }
  bool hasContentImage(int32 g, int32 r) override { return m_model && m_model->hasContentImage(g, r); }
  uint32* getContentImage(int32 g, int32 r, TSize s) override {
    return m_model ? m_model->getContentImage(g, r, s) : nullptr;
  }
  bool hasStatusImage(int32 g, int32 r) override { return m_model && m_model->hasStatusImage(g, r); }
  uint32* getStatusImage(int32 g, int32 r, TSize s) override {
    return m_model ? m_model->getStatusImage(g, r, s) : nullptr;
  }
  int32 getRowsCount(int32 g) override { return m_model ? m_model->getRowsCount(g) : 0; }
  tq7Api::IString* getTitle() override;
  IValue* getValue(int32 g, int32 r) override;
  bool hasHint(int32 g, int32 r) override { return m_model && m_model->hasHint(g, r); }
  bool isRowEnabled(int32 g, int32 r) override { return m_model && m_model->isRowEnabled(g, r); }
  // Changes the model only. The base model sends no notice for this, so a form already on screen
  // has to be told separately.
  virtual void setRowEnabled(int32 g, int32 r, bool enabled) {
    if (m_model) m_model->setRowEnabled(g, r, enabled);
  }
  int32 getItemActionsCount(int32 g, int32 r) override { return m_model ? m_model->getItemActionsCount(g, r) : 0; }
  // Without a model the answer is the same kNoAction that the base model gives for a bad index.
  int32 getItemAction(int32 g, int32 r, int32 i) override {
    return m_model ? m_model->getItemAction(g, r, i) : GenericFormModelImpl::kNoAction;
  }
  tq7Api::IString* getItemActionLabel(int32 g, int32 r, int32 i) override;
  // Answered by the controller and not by the model; a form whose rows can be moved overrides it,
  // as the route form does.
  bool isGenericFormScrollListWithMoveAction() override { return false; }

 protected:
  // Created by display() and released in the destructor.
  GenericFormView* m_view = nullptr;
  // Not deleted here. It may be this very object, as in the favourite form, where deleting it
  // would destroy the controller twice; a form with a separate model must look after that model
  // itself.
  GenericFormModel* m_model = nullptr;
};

}  // namespace mvc
