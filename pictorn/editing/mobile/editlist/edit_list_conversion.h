// Conversion between the edit list (the persistent form of an edit) and the
// flat PipelineParams record, with the automatically estimated values kept
// beside the record so that a written list holds both the automatic values
// and the user's deviations from them.
#ifndef PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_CONVERSION_H_
#define PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_CONVERSION_H_

#include "editing/mobile/pipeline_params.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace orvane_editing_mobile {

// The automatically estimated values, in the order of the record's first six
// fields.
enum AutoFilterValue {
  kAutoLight = 0,
  kAutoColor = 1,
  kAutoPop = 2,
  kAutoVignetteStrength = 3,
  kAutoVignetteCenterX = 4,
  kAutoVignetteCenterY = 5,
  kAutoFilterValueCount = 6,
};

// The automatic values of a record (its first six fields).
void AutoFilterValuesOf(const PipelineParams& params, float values[kAutoFilterValueCount]);
// Stores the automatic values into the record's first six fields.
void SetAutoFilterValues(const float values[kAutoFilterValueCount], PipelineParams* params);

bool HasFilterTag(const orvane_editing_filters::FilterParams& filter, orvane_editing_filters::FilterTag tag);
void AddFilterTag(orvane_editing_filters::FilterTag tag, orvane_editing_filters::FilterParams* filter);
void AddAutoEnhanceTag(orvane_editing_filters::FilterParams* filter);
// strength = values[3], center = (values[4], values[5]).
void FillVignetteParams(const float* values, orvane_editing_auto_enhance::VignetteFilterInternalParams* out);

// Reads the straighten, colour, light, pop, vignette and look filters and
// the rotation of `edit_list` into `params` and the automatic values into
// `auto_values`; fields no filter sets keep their values. The crop ends in
// display space. False for a rotation outside 0..3.
bool ConvertEditListToPipelineParams(const orvane_editing_filters::EditList& edit_list, float image_width,
                                     float image_height, float* auto_values, PipelineParams* params);

// Replaces the filters of `edit_list` with straighten (when not neutral),
// pop, colour, light, vignette and look (when set), and updates its
// rotation. Always true.
bool ConvertPipelineParamsToEditList(const float* auto_values, const PipelineParams& params, float image_width,
                                     float image_height, orvane_editing_filters::EditList* edit_list);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_EDITLIST_EDIT_LIST_CONVERSION_H_
