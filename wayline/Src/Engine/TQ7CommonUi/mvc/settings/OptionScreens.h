// The screens a setting's handler opens when its row is tapped, each
// reporting back through the same handler: a list of fixed choices (one or
// several), a form editing one value, a form editing several values (each
// bound to its own setting), and a two-button confirmation for an action
// that cannot be undone. They know no particular setting.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"

namespace mvc {

// The choices of an options screen, in its last chapter.
class OptionsListModel : public GenericModelImpl {
 public:
  // One choice: its label, whether it is chosen, the value it stands for.
  class OptionItem : public SimpleModelItem {
   public:
    OptionItem(const tq7Api::IString& label, const IValue& value) : SimpleModelItem(&label) { m_value = value; }
    const CValue& getOptionValue() const { return m_value; }

   private:
    CValue m_value;
  };

  OptionsListModel() {}

  bool hasContentImage(int32) override { return false; }
  int32 getItemTapKind(int32, int32) override { return 0; }
  bool hasStatusImage(int32) override { return true; }
  bool isChecked(int32 chapter, int32 row) override;
  void setChecked(int32 chapter, int32 row) override { selectItem(chapter, row); }
  // The choice rules: one choice, or several with the all-choice.
  virtual void selectItem(int32 chapter, int32 row);

  void addOptionsChapter(const tq7Api::IString& title) { addChapterNamed(title, -1); }
  // Appends a choice to the last chapter; isAll: the choice standing for all.
  void addOption(const tq7Api::IString& label, bool checked, const IValue& value, bool isAll);
  void setMultipleChoice(bool on) { m_multipleChoice = on; }
  bool isMultipleChoice() const { return m_multipleChoice; }
  void setHandler(uint32 key, SettingHandler handler) {
    m_key = key;
    m_handler = handler;
  }

 protected:
  ~OptionsListModel() override {}

 private:
  OptionItem* option(int32 chapter, int32 row);
  void notify(int32 chapter, int32 row) {
    if (m_delegate) m_delegate->didUpdateItem(chapter, row);
  }
  void write(const IValue& value);

  bool m_multipleChoice = false;
  uint32 m_key = 0;
  OptionItem* m_allOption = nullptr;
  SettingHandler m_handler = nullptr;
};

class OptionsListController : public GenericControllerImpl {
 public:
  enum { kStyle = 3 };
  // A controller with a fresh model bound both ways, linked under parent;
  // not launched.
  static OptionsListController* create(Displayable* parent);

  // A choice taps through the model's rules; a single choice then closes.
  void onTap(int32 chapter, int32 row) override;
  void didTapItem(int32 chapter, int32 row) override { onTap(chapter, row); }
  tq7Api::IString* getTitle() override { return &m_title; }
  int32 getStyleType() override { return kStyle; }
  void setTitle(const tq7Api::IString& title) { m_title.Assign(title); }
  OptionsListModel* getOptionsModel() { return static_cast<OptionsListModel*>(m_model); }

 private:
  explicit OptionsListController(Displayable* parent) : GenericControllerImpl(parent) {}
  tq7ApiImpl::TStringImpl m_title;
};

// A form editing one value; every way out stores the edit once.
class EditOptionFormController : public GenericFormController, public GenericFormModelImpl {
 public:
  enum { kStyle = 3 };
  // One group headed groupTitle with one value row holding a copy of value
  // (bounds, step and format too); not linked, not launched.
  EditOptionFormController(uint32 key, SettingHandler handler, const tq7Api::IString& groupTitle, const IValue& value);

  using GenericFormController::operator new;
  using GenericFormController::operator delete;
  void destroy() override { delete this; }

  int32 getStyleType() override { return kStyle; }
  int32 getKeyboardType(int32 g, int32 r) override { return g == 0 && r == 0 ? keyboardType : 0; }
  void notifySubmitButtonPressed() override { commit(); }
  void notifyButtonPressed(int32 index) override;
  void notifyCloseView() override;
  bool isCommitted() const { return m_committed; }

  int32 keyboardType = 0;

 private:
  ~EditOptionFormController() override {}
  void commit();

  CValue m_value;
  uint32 m_key;
  SettingHandler m_handler;
  bool m_committed = false;
};

// A form of several groups, each one value bound to its own setting.
class GenericEditOptionFormController : public GenericFormController, public GenericFormModelImpl {
 public:
  enum { kStyle = 3 };
  explicit GenericEditOptionFormController(const tq7Api::IString& screenTitle);

  using GenericFormController::operator new;
  using GenericFormController::operator delete;
  void destroy() override { delete this; }

  // A group headed label with one row holding a copy of value; nothing at
  // all with a null handler.
  void addOptionGroup(uint32 key, SettingHandler handler, const tq7Api::IString& label, const IValue& value,
                      int32 keyboardType);
  int32 getStyleType() override { return kStyle; }
  int32 getKeyboardType(int32 g, int32 r) override;
  void notifySubmitButtonPressed() override { commit(); }
  void notifyButtonPressed(int32 index) override;
  void notifyCloseView() override;

 private:
  ~GenericEditOptionFormController() override {}
  void commit();

  std::vector<uint32> m_keys;
  std::vector<SettingHandler> m_handlers;
  std::vector<int32> m_keyboardTypes;
  bool m_committed = false;
};

// Two buttons; the one at the confirm index (labelled with UI string 2)
// has the handler write boolean true once the dialog is gone.
class ConfirmationDialogController : public GenericDialogImpl {
 public:
  enum { kConfirmText = 2, kOtherText = 3 };
  // confirmIndex 0 or 1 (any other value is taken as 1).
  static ConfirmationDialogController* create(int32 confirmIndex, uint32 key, SettingHandler handler,
                                              const IValue& value);
  void setTexts(const tq7Api::IString& title, const tq7Api::IString& message) {
    setTitle(title);
    setMessage(message);
  }
  void show();
  void didPushButton(int32 index) override;
  int32 confirmIndex() const { return m_confirmIndex; }
  int32 otherIndex() const { return m_otherIndex; }

 protected:
  ~ConfirmationDialogController() override;

 private:
  ConfirmationDialogController(int32 confirmIndex, uint32 key, SettingHandler handler, const IValue& value);

  CValue m_value;
  uint32 m_key;
  SettingHandler m_handler;
  bool m_confirmed = false;
  int32 m_confirmIndex;
  int32 m_otherIndex;
};

}  // namespace mvc
