// Decides whether an edit list handed in from Java is one the engine itself
// could have written: the six filters it converts at most once each, in an
// admissible place, with parameters inside their bounds, and any other
// filter only as an automatic filter.
#ifndef PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_VALIDATOR_H_
#define PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_VALIDATOR_H_

#include "orvane/editing/filters/edit_list.pb.h"

namespace orvane_editing_mobile {

enum FilterValidity {
  kFilterValid = 1,
  kFilterInvalid = 3,
  kFilterNotMine = 4,
};

enum EditListValidity {
  // every filter is a supported automatic filter with valid parameters
  kEditListValid = 1,
  // the other filters are automatic filters without user changes
  kEditListAutoFiltersOnly = 2,
  // the other filters are automatic filters, at least one with user changes
  kEditListUserEdits = 3,
  // a filter is invalid, duplicated, misplaced or unknown
  kEditListInvalid = 4,
};

EditListValidity ValidateEditList(const orvane_editing_filters::EditList& edit_list);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_VALIDATOR_H_
