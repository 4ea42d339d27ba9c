// The generic sort menu: a small list screen that a list controller opens to
// let the user choose an ordering or an option, and that reports the choice
// back to that controller.
#pragma once
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

class SortMenuModelImpl : public GenericModelImpl {
 public:
  class SortMenuModelItem : public SimpleModelItem {
   public:
    SortMenuModelItem(const tq7Api::IString& text, bool checked) : SimpleModelItem(&text) { setChecked(checked); }
    // A row that carries the value the menu's owner applies when it is chosen.
    SortMenuModelItem(const tq7Api::IString& text, int32 value, bool checked) : SimpleModelItem(&text) {
      setValue(value);
      setChecked(checked);
    }
  };

  bool initialize() override { return true; }
  bool hasStatusImage(int32) override { return true; }
  uint32* getStatusImage(int32 chapter, int32 item, int32 width, int32 height) override;
  bool isChecked(int32 chapter, int32 item) override;
  bool isEnabled(int32, int32) override { return true; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
  bool hasContentImage(int32) override { return false; }
  int32 getStyleType() override { return 5; }
};

class SortMenuControllerImpl : public GenericControllerImpl {
 public:
  // The shown menu, or null (the model is the menu's from here on).
  static SortMenuControllerImpl* create(GenericControllerImpl* owner, SortMenuModelImpl* model);

  int32 getStyleType() override { return 5; }
  bool hasContentImage(int32) override { return false; }
  void didTapItem(int32 chapter, int32 item) override;
  GenericControllerImpl* getOwner() const { return m_owner; }

 protected:
  explicit SortMenuControllerImpl(GenericControllerImpl* owner) : GenericControllerImpl(nullptr), m_owner(owner) {}
  ~SortMenuControllerImpl() override;

 private:
  // The owner when it is still alive.
  GenericControllerImpl* liveOwner() const;
  GenericControllerImpl* m_owner;
};

// The button that opens a list's sort menu: no label, icon 22187, enabled,
// never selected.
class SortMenuButtonImpl : public mvc::GenericButtonImpl {
 public:
  enum { kIcon = 22187 };
  SortMenuButtonImpl() : mvc::GenericButtonImpl(tq7ApiImpl::TStringImpl(), kIcon, kIcon) {}
  void setSelected(bool) override {}
};
