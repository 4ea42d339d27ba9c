// The data behind every form screen: a title, buttons and groups of rows;
// every row has a label, a detail text, a typed value and hint, an enabled
// flag, two optional images and its item actions. Changes are reported to one
// delegate, the form's controller.
#pragma once
#include <ApiString.h>

#include <memory>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// The forward declaration is enough here because the model keeps only a pointer to it; code that
// uses the cache needs the full type.
class ListIconsCache;

namespace mvc {



// Width and height in pixels.
struct TSize {
  int32 width;
  int32 height;
};

// Receives the change notices of a form model. A group and row pair are zero-based indexes, so
// they name a row only as long as no rows or groups have been removed since.
class GenericFormModelDelegate {
 public:
  virtual void didUpdateValue(int32 group, int32 row) = 0;
  virtual void didUpdateAllValues() = 0;
  virtual ~GenericFormModelDelegate() {}
};

// The face of the model that screens work with. Groups are counted from zero in the form, and rows
// from zero within their group. It has no calls for adding or removing rows; those belong to
// GenericFormModelImpl.
class GenericFormModel {
 public:
  virtual void setDelegate(GenericFormModelDelegate* delegate) = 0;
  virtual tq7Api::IString* getTitle() = 0;
  virtual int32 getGroupsCount() = 0;
  virtual tq7Api::IString* getGroupHeader(int32 g) = 0;
  virtual tq7Api::IString* getGroupFooter(int32 g) = 0;
  virtual int32 getRowsCount(int32 g) = 0;
  virtual tq7Api::IString* getLabel(int32 g, int32 r) = 0;
  virtual void setDetailedText(int32 g, int32 r, const tq7Api::IString& text) = 0;
  virtual tq7Api::IString* getDetailedText(int32 g, int32 r) = 0;
  virtual bool getGroupFirstFlag(int32 g) = 0;
  virtual bool getGroupSecondFlag(int32 g) = 0;
  virtual bool hasContentImage(int32 g, int32 r) = 0;
  virtual uint32* getContentImage(int32 g, int32 r, TSize size) = 0;
  virtual bool hasStatusImage(int32 g, int32 r) = 0;
  virtual uint32* getStatusImage(int32 g, int32 r, TSize size) = 0;
  // The row's own value, which callers may change in place.
  virtual IValue* getValue(int32 g, int32 r) = 0;
  virtual bool hasHint(int32 g, int32 r) = 0;
  virtual IValue* getHint(int32 g, int32 r) = 0;
  virtual bool findNextTextRow(int32 g, int32 r, int32* outGroup, int32* outRow) = 0;
  virtual int32 getButtonsCount() = 0;
  virtual tq7Api::IString* getButtonLabel(int32 index) = 0;
  // Assigns kind, text, bounds, step and format; sends no notice.
  virtual void setValue(int32 g, int32 r, const IValue& value) = 0;
  virtual bool isRowEnabled(int32 g, int32 r) = 0;
  virtual void setRowEnabled(int32 g, int32 r, bool enabled) = 0;
  virtual void destroy() = 0;
  virtual bool isFormModel() { return true; }
  virtual int32 getItemActionsCount(int32 g, int32 r) = 0;
  // 5 for an index outside the actions.
  virtual int32 getItemAction(int32 g, int32 r, int32 index) = 0;
  virtual tq7Api::IString* getItemActionLabel(int32 g, int32 r, int32 index) = 0;
  virtual ~GenericFormModel() {}
};

class GenericFormModelImpl : public GenericFormModel, public tq7Alloc {
 public:
  // kNoImage is the starting value of both image ids of a row, and also the answer for a row that
  // does not exist. kNoAction shares its number range with the action ids, so an action added with
  // id 5 could not be told apart from a missing one.
  enum { kNoImage = -1, kNoAction = 5 };

  GenericFormModelImpl();
  ~GenericFormModelImpl() override;
  // Copying is ruled out: the groups, rows and buttons have a single owner, and a copy would also
  // point at the same delegate.
  GenericFormModelImpl(const GenericFormModelImpl&) = delete;
  GenericFormModelImpl& operator=(const GenericFormModelImpl&) = delete;

  // Keeps the bare pointer and sends no notice. The delegate must stay alive for as long as the
  // model may report to it, or be replaced here first.
  void setDelegate(GenericFormModelDelegate* delegate) override { m_delegate = delegate; }
  // Hands out the address of the member itself, so the pointer is good only until the model is
  // destroyed, and a later title change shows through it.
  tq7Api::IString* getTitle() override { return &m_title; }
  int32 getGroupsCount() override { return int32(m_groups.size()); }
  tq7Api::IString* getGroupHeader(int32 g) override;
  tq7Api::IString* getGroupFooter(int32 g) override;
  int32 getRowsCount(int32 g) override;
  tq7Api::IString* getLabel(int32 g, int32 r) override;
  void setDetailedText(int32 g, int32 r, const tq7Api::IString& text) override;
  tq7Api::IString* getDetailedText(int32 g, int32 r) override;
  bool getGroupFirstFlag(int32 g) override;
  bool getGroupSecondFlag(int32 g) override;
  bool hasContentImage(int32 g, int32 r) override;
  uint32* getContentImage(int32 g, int32 r, TSize size) override;
  bool hasStatusImage(int32 g, int32 r) override;
  uint32* getStatusImage(int32 g, int32 r, TSize size) override;
  IValue* getValue(int32 g, int32 r) override;
  bool hasHint(int32 g, int32 r) override;
  IValue* getHint(int32 g, int32 r) override;
  bool findNextTextRow(int32 g, int32 r, int32* outGroup, int32* outRow) override;
  int32 getButtonsCount() override { return int32(m_buttons.size()); }
  tq7Api::IString* getButtonLabel(int32 index) override;
  void setValue(int32 g, int32 r, const IValue& value) override;
  bool isRowEnabled(int32 g, int32 r) override;
  void setRowEnabled(int32 g, int32 r, bool enabled) override;
  // The model deletes itself, so it must have been created with new and must not be touched after
  // this call. The destructor is virtual, so a derived model is torn down completely.
  void destroy() override { delete this; }
  int32 getItemActionsCount(int32 g, int32 r) override;
  int32 getItemAction(int32 g, int32 r, int32 index) override;
  tq7Api::IString* getItemActionLabel(int32 g, int32 r, int32 index) override;

  // From here on come the calls that build a form. They are not part of GenericFormModel, so code
  // that fills a form needs this type, while a screen can manage with the interface.
  virtual void setTitle(const wchar* text);
  virtual void addItemAction(int32 g, int32 r, int32 action, const tq7Api::IString& label);
  virtual void addGroup(const wchar* header, const wchar* footer, bool firstFlag, bool secondFlag, bool notify);
  virtual void addRow(int32 g, bool enabled, const wchar* label, const IValue* value, int32 contentImageId,
                      int32 statusImageId, bool notify);
  // Takes a hint but no image ids, while addRow takes image ids but no hint. Neither takes a
  // detail text; that is set afterwards through setDetailedText.
  virtual void addRowWithHint(int32 g, bool enabled, const wchar* label, const IValue* value, const IValue* hint,
                              bool notify);
  virtual void removeAllRows(int32 g, bool notify);
  virtual void removeAllGroups();
  virtual void notifyDidUpdateValue(int32 g, int32 r);
  virtual void notifyDidUpdateAllValues();
  void addButton(const wchar* label);

  // The size is converted to a signed number so that both comparisons are signed. With three
  // groups, 0 to 2 pass while -1 and 3 fail; an empty form has no valid group.
  bool isValidGroup(int32 g) const { return g >= 0 && g < int32(m_groups.size()); }
  // The icon ids of a row's two images (kNoImage for none or outside).
  int32 getRowContentImageId(int32 g, int32 r) const {
    // The check must come first, since the indexing behind it tests nothing. Unlike Row, this path
    // goes through isValidRow, so asking about a missing row is an ordinary question with the
    // answer -1.
    return isValidRow(g, r) ? m_groups[size_t(g)]->rows[size_t(r)]->contentImageId : int32(kNoImage);
  }
  int32 getRowStatusImageId(int32 g, int32 r) const {
    return isValidRow(g, r) ? m_groups[size_t(g)]->rows[size_t(r)]->statusImageId : int32(kNoImage);
  }
  bool isValidRow(int32 g, int32 r) const;

 private:
  // A new row starts enabled, without images and without item actions; the other members start as
  // their own types construct them.
  struct FormRow {
    tq7ApiImpl::TStringImpl label;
    tq7ApiImpl::TStringImpl detailedText;
    CValue value;
    CValue hint;
    bool enabled = true;
    int32 contentImageId = kNoImage;
    int32 statusImageId = kNoImage;
    // The action ids and their labels are kept in two lists that are read with the same index, so
    // an entry must be added to or removed from both together.
    std::vector<int32> itemActions;
    std::vector<std::unique_ptr<tq7ApiImpl::TStringImpl>> itemActionLabels;
  };
  struct FormGroup {
    tq7ApiImpl::TStringImpl header;
    tq7ApiImpl::TStringImpl footer;
    // Rows are held by pointer so that growing the list moves only the pointers. A label or value
    // already handed out stays at its address until its own row is removed.
    std::vector<std::unique_ptr<FormRow>> rows;
    bool firstFlag = false;
    bool secondFlag = false;
  };

  // Reports an invalid index (the handler logs and returns) and gives null.
  FormGroup* Group(int32 g);
  FormRow* Row(int32 g, int32 r);
  uint32* Image(int32 id, TSize size);

  tq7ApiImpl::TStringImpl m_title;
  std::vector<std::unique_ptr<FormGroup>> m_groups;
  std::vector<std::unique_ptr<tq7ApiImpl::TStringImpl>> m_buttons;
  // Null until setDelegate is called, so a form can be filled before any controller listens; a
  // notice has to allow for that.
  GenericFormModelDelegate* m_delegate = nullptr;
  ListIconsCache* m_iconsCache = nullptr;
};

// A text that reads empty for the answers of invalid indexes; never changed.
tq7Api::IString* FormEmptyText();

}  // namespace mvc
