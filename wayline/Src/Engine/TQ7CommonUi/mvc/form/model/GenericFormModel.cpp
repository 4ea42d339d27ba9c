/*
 * Stores a form as groups of rows plus a list of buttons and answers the controller's reads from
 * them. Getters go through Group() or Row(), which check the indices and let a bad one end in a
 * neutral answer. Building calls append to the lists and can notify the delegate, which passes the
 * news to the view. Plain setters such as setValue() change the data silently.
 */
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"

#include "Engine/TQ7CommonUi/mvc/ListIconsCache.h"
#include "Platform/System.h"

namespace mvc {

// One shared string, emptied again on each call, so text a caller wrote into it does not reach the
// next one. It is never freed and stays usable during shutdown.
tq7Api::IString* FormEmptyText() {
  static tq7ApiImpl::TStringImpl* const s = new tq7ApiImpl::TStringImpl();
  s->Assign(u"");
  return s;
}

namespace {
// What an invalid row's value and hint read as: a fresh empty value on each
// call, so that a caller changing it changes no row.
IValue* EmptyRowValue() {
  static CValue* const s = new CValue();
  *s = CValue();
  return s;
}
}  // namespace

// Each model has its own icon cache, given back in the destructor; Image() copes with a null one.
GenericFormModelImpl::GenericFormModelImpl() : m_iconsCache(ListIconsCache::create()) {}

GenericFormModelImpl::~GenericFormModelImpl() {
  if (m_iconsCache) ListIconsCache::destroy(m_iconsCache);
}

// A bad index is asserted and yields null, so callers must test the result.
GenericFormModelImpl::FormGroup* GenericFormModelImpl::Group(int32 g) {
  if (!isValidGroup(g)) {
    TQ7_ASSERT_TEXT(false, "group index out of range");
    return nullptr;
  }
  return m_groups[size_t(g)].get();
}

// The group is tested first, because the row count can be read only from an existing group.
bool GenericFormModelImpl::isValidRow(int32 g, int32 r) const {
  return isValidGroup(g) && r >= 0 && r < int32(m_groups[size_t(g)]->rows.size());
}

GenericFormModelImpl::FormRow* GenericFormModelImpl::Row(int32 g, int32 r) {
  if (!isValidRow(g, r)) {
    TQ7_ASSERT_TEXT(false, "row index out of range");
    return nullptr;
  }
  return m_groups[size_t(g)]->rows[size_t(r)].get();
}

tq7Api::IString* GenericFormModelImpl::getGroupHeader(int32 g) {
  FormGroup* group = Group(g);
  return group ? &group->header : FormEmptyText();
}

tq7Api::IString* GenericFormModelImpl::getGroupFooter(int32 g) {
  FormGroup* group = Group(g);
  return group ? &group->footer : FormEmptyText();
}

int32 GenericFormModelImpl::getRowsCount(int32 g) {
  FormGroup* group = Group(g);
  return group ? int32(group->rows.size()) : 0;
}

tq7Api::IString* GenericFormModelImpl::getLabel(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row ? &row->label : FormEmptyText();
}

// An invalid group is ignored without an assertion, while a bad row in a valid group still asserts
// in Row().
void GenericFormModelImpl::setDetailedText(int32 g, int32 r, const tq7Api::IString& text) {
  if (!isValidGroup(g)) return;
  if (FormRow* row = Row(g, r)) row->detailedText.Assign(text.GetBuffer(), text.GetLength());
}

tq7Api::IString* GenericFormModelImpl::getDetailedText(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row ? &row->detailedText : FormEmptyText();
}

bool GenericFormModelImpl::getGroupFirstFlag(int32 g) {
  FormGroup* group = Group(g);
  return group && group->firstFlag;
}

bool GenericFormModelImpl::getGroupSecondFlag(int32 g) {
  FormGroup* group = Group(g);
  return group && group->secondFlag;
}

bool GenericFormModelImpl::hasContentImage(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row && row->contentImageId != kNoImage;
}

bool GenericFormModelImpl::hasStatusImage(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row && row->statusImageId != kNoImage;
}

// Null without a cache or for kNoImage, which stands for a row without a picture and must not
// reach the cache as an id.
uint32* GenericFormModelImpl::Image(int32 id, TSize size) {
  if (!m_iconsCache || id == kNoImage) return nullptr;
  return m_iconsCache->getIconById(uint32(id), size.width, size.height, 1);
}

uint32* GenericFormModelImpl::getContentImage(int32 g, int32 r, TSize size) {
  FormRow* row = Row(g, r);
  return row ? Image(row->contentImageId, size) : nullptr;
}

uint32* GenericFormModelImpl::getStatusImage(int32 g, int32 r, TSize size) {
  FormRow* row = Row(g, r);
  return row ? Image(row->statusImageId, size) : nullptr;
}

// Points at the stored value itself, so a change through it changes the row. Rows are allocated
// one by one, so adding others does not move it, but removing the row ends its life.
IValue* GenericFormModelImpl::getValue(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row ? &row->value : EmptyRowValue();
}

bool GenericFormModelImpl::hasHint(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row && row->hint.isValid();
}

IValue* GenericFormModelImpl::getHint(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row ? &row->hint : EmptyRowValue();
}

// Searches forward from the row after the given one, across group borders, and does not wrap to
// the start. With one row in group 0 and six text rows in group 1, a search from (0, 0) starts at
// row 1, finds group 0 finished and returns (1, 0). The starting row must itself hold a string.
bool GenericFormModelImpl::findNextTextRow(int32 g, int32 r, int32* outGroup, int32* outRow) {
  FormRow* start = Row(g, r);
  if (!start || start->value.getType() != IValue::String) return false;
  int32 group = g;
  int32 row = r + 1;
  // Only the first group starts behind the given row; the step resets the row to 0 for each later
  // group.
  for (; group < int32(m_groups.size()); ++group, row = 0) {
    const auto& rows = m_groups[size_t(group)]->rows;
    for (; row < int32(rows.size()); ++row) {
      const CValue& v = rows[size_t(row)]->value;
      // An integer without bounds counts as a row to type in, a bounded one does not.
      if (v.getType() == IValue::String || (v.getType() == IValue::Integer && !v.isBounded())) {
        if (outGroup) *outGroup = group;
        if (outRow) *outRow = row;
        return true;
      }
    }
  }
  return false;
}

tq7Api::IString* GenericFormModelImpl::getButtonLabel(int32 index) {
  if (index < 0 || index >= int32(m_buttons.size())) {
    TQ7_ASSERT_TEXT(false, "button index out of range");
    return FormEmptyText();
  }
  return m_buttons[size_t(index)].get();
}

// Sends no notice. The controller uses it for changes that came from the view; other callers must
// call notifyDidUpdateValue() if the screen is to follow.
void GenericFormModelImpl::setValue(int32 g, int32 r, const IValue& value) {
  if (FormRow* row = Row(g, r)) row->value = value;
}

bool GenericFormModelImpl::isRowEnabled(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row && row->enabled;
}

// Checks the indices itself, so a bad row is ignored without the assertion Row() would raise.
void GenericFormModelImpl::setRowEnabled(int32 g, int32 r, bool enabled) {
  if (isValidRow(g, r)) m_groups[size_t(g)]->rows[size_t(r)]->enabled = enabled;
}

int32 GenericFormModelImpl::getItemActionsCount(int32 g, int32 r) {
  FormRow* row = Row(g, r);
  return row ? int32(row->itemActions.size()) : 0;
}

// A bad index gives kNoAction without an assertion.
int32 GenericFormModelImpl::getItemAction(int32 g, int32 r, int32 index) {
  FormRow* row = Row(g, r);
  if (!row || index < 0 || index >= int32(row->itemActions.size())) return kNoAction;
  return row->itemActions[size_t(index)];
}

tq7Api::IString* GenericFormModelImpl::getItemActionLabel(int32 g, int32 r, int32 index) {
  FormRow* row = Row(g, r);
  if (!row || index < 0 || index >= int32(row->itemActionLabels.size())) return FormEmptyText();
  return row->itemActionLabels[size_t(index)].get();
}

void GenericFormModelImpl::setTitle(const wchar* text) { m_title.Assign(text ? text : u""); }

// The code and a copy of its label are appended together; both lists must stay equally long, since
// one index is used for both.
void GenericFormModelImpl::addItemAction(int32 g, int32 r, int32 action, const tq7Api::IString& label) {
  FormRow* row = Row(g, r);
  if (!row) return;
  row->itemActions.push_back(action);
  auto copy = std::make_unique<tq7ApiImpl::TStringImpl>();
  copy->Assign(label.GetBuffer(), label.GetLength());
  row->itemActionLabels.push_back(std::move(copy));
}

// The new group gets the highest index, which is what addRow() needs next. Null texts leave the
// header or footer empty.
void GenericFormModelImpl::addGroup(const wchar* header, const wchar* footer, bool firstFlag, bool secondFlag,
                                    bool notify) {
  auto group = std::make_unique<FormGroup>();
  if (header) group->header.Assign(header);
  if (footer) group->footer.Assign(footer);
  group->firstFlag = firstFlag;
  group->secondFlag = secondFlag;
  m_groups.push_back(std::move(group));
  if (notify) notifyDidUpdateAllValues();
}

// Appends to the given group and keeps a copy of the value, so the caller's may be a local
// variable. With notify the delegate is told after each row; when adding many, pass false and
// notify once at the end.
void GenericFormModelImpl::addRow(int32 g, bool enabled, const wchar* label, const IValue* value,
                                  int32 contentImageId, int32 statusImageId, bool notify) {
  FormGroup* group = Group(g);
  if (!group) return;
  if (!value) {
    TQ7_ASSERT_TEXT(false, "value");
    return;
  }
  CValue copy;
  copy = *value;
  auto row = std::make_unique<FormRow>();
  if (label) row->label.Assign(label);
  row->value = copy;
  row->enabled = enabled;
  row->contentImageId = contentImageId;
  row->statusImageId = statusImageId;
  group->rows.push_back(std::move(row));
  if (notify) notifyDidUpdateAllValues();
}

// The row is added without a notice, so the delegate first hears of it when the hint is in place.
void GenericFormModelImpl::addRowWithHint(int32 g, bool enabled, const wchar* label, const IValue* value,
                                          const IValue* hint, bool notify) {
  FormGroup* group = Group(g);
  if (!group) return;
  // Must be checked before addRow(), which would add nothing for a null value; back() would then
  // be another row, or none at all.
  if (!value) {
    TQ7_ASSERT_TEXT(false, "value");
    return;
  }
  addRow(g, enabled, label, value, kNoImage, kNoImage, false);
  if (hint) group->rows.back()->hint = *hint;
  if (notify) notifyDidUpdateAllValues();
}

// The group stays, with its texts and index. Pointers obtained earlier from getValue() or
// getLabel() for its rows are dead afterwards.
void GenericFormModelImpl::removeAllRows(int32 g, bool notify) {
  FormGroup* group = Group(g);
  if (!group) return;
  group->rows.clear();
  if (notify) notifyDidUpdateAllValues();
}

// Gives no notice, so the caller has to send one after rebuilding. Title and buttons are kept.
void GenericFormModelImpl::removeAllGroups() { m_groups.clear(); }

void GenericFormModelImpl::notifyDidUpdateValue(int32 g, int32 r) {
  if (m_delegate) m_delegate->didUpdateValue(g, r);
}

void GenericFormModelImpl::notifyDidUpdateAllValues() {
  if (m_delegate) m_delegate->didUpdateAllValues();
}

// The order of the calls gives the index that notifyButtonPressed() receives; the first button
// added is 0.
void GenericFormModelImpl::addButton(const wchar* label) {
  m_buttons.push_back(std::make_unique<tq7ApiImpl::TStringImpl>(label ? label : u""));
}

}  // namespace mvc
