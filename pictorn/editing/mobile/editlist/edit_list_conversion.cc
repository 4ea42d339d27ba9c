/*
 * Translates an edit list into the flat record and back. Reading takes each filter's set in force
 * into the record and its automatic values into a side array, then the rotation, and turns the
 * crop into display space last, because that step needs both angles. Writing runs the other way
 * and compares the record with the same side array to decide which user sets to store. Nothing is
 * kept between calls, so the caller has to carry the array and the record, with its stored crop,
 * from a read to the next write.
 */
#include "editing/mobile/editlist/edit_list_conversion.h"

#include <algorithm>

#include "editing/mobile/editlist/magic_rectangle.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"

namespace orvane_editing_mobile {

using orvane_editing_auto_enhance::VignetteFilterInternalParams;
using orvane_editing_filters::EditList;
using orvane_editing_filters::FilterParams;
using orvane_editing_filters::FilterTag;

namespace ae = orvane_editing_auto_enhance;
namespace ef = orvane_editing_filters;

namespace {

constexpr double kPi = 3.14159265358979323846;
// rotateAngle of each quarter-turn count of the edit list.
constexpr float kRotationAngles[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};

// The set in force of a filter with automatic and user parameters.
template <typename Params>
const auto& SetInForce(const Params& p) {
  // The choice is for the whole set, not field by field: once a user set exists, a field it leaves
  // unset reads as its default and not as the automatic value. The reference points into p.
  return p.has_user_params() ? p.user_params() : p.auto_params();
}

// Writes the automatic strength, and the user's when it differs from it.
template <typename Params>
void WriteStrength(float auto_value, float value, Params* p) {
  // With an automatic 0.5 and a value of 0.7 both sets are written; with 0.5 and 0.5 the user set
  // stays absent, and a later read falls back to the automatic one.
  p->mutable_auto_params()->set_strength(auto_value);
  if (!NearlyEqual(value, auto_value)) p->mutable_user_params()->set_strength(value);
}

bool SameVignette(const VignetteFilterInternalParams& a, const VignetteFilterInternalParams& b) {
  // FillVignetteParams sets just the strength and the centre, so for the sets compared in this
  // file the other four fields hold equal defaults and do not affect the result.
  return NearlyEqual(a.center_brightness(), b.center_brightness()) && NearlyEqual(a.diameter(), b.diameter()) &&
         NearlyEqual(a.strength(), b.strength()) && NearlyEqual(a.value_5(), b.value_5()) &&
         NearlyEqual(a.value_6(), b.value_6()) && NearlyEqual(a.center().x(), b.center().x()) &&
         NearlyEqual(a.center().y(), b.center().y());
}

// Snaps an edge onto its stored value, or else onto its border value.
float SnapEdge(float edge, bool has_stored, float stored, float border) {
  // The stored value is tried first, so a crop that was read and not moved goes back with the very
  // floats it came with, free of the rounding of two conversions.
  if (has_stored && NearlyEqual(edge, stored)) return stored;
  if (NearlyEqual(edge, border)) return border;
  return edge;
}

}  // namespace

// Together with SetAutoFilterValues this ties the enum's indexes to the record's fields; a new
// automatic value needs a line in both.
void AutoFilterValuesOf(const PipelineParams& params, float values[kAutoFilterValueCount]) {
  values[kAutoLight] = params.lightStrength;
  values[kAutoColor] = params.colorStrength;
  values[kAutoPop] = params.popStrength;
  values[kAutoVignetteStrength] = params.vignetteStrength;
  values[kAutoVignetteCenterX] = params.vignetteCenterX;
  values[kAutoVignetteCenterY] = params.vignetteCenterY;
}

void SetAutoFilterValues(const float values[kAutoFilterValueCount], PipelineParams* params) {
  params->lightStrength = values[kAutoLight];
  params->colorStrength = values[kAutoColor];
  params->popStrength = values[kAutoPop];
  params->vignetteStrength = values[kAutoVignetteStrength];
  params->vignetteCenterX = values[kAutoVignetteCenterX];
  params->vignetteCenterY = values[kAutoVignetteCenterY];
}

bool HasFilterTag(const FilterParams& filter, FilterTag tag) {
  const auto& tags = filter.attributes().tags();
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void AddFilterTag(FilterTag tag, FilterParams* filter) {
  // Adding a tag twice leaves one entry, so callers need not test first.
  if (!HasFilterTag(*filter, tag)) filter->mutable_attributes()->add_tags(tag);
}

void AddAutoEnhanceTag(FilterParams* filter) { AddFilterTag(ef::AUTO_ENHANCE, filter); }

void FillVignetteParams(const float* values, VignetteFilterInternalParams* out) {
  // Reads indexes 3 to 5 of a full array of kAutoFilterValueCount floats, not a pointer to the
  // vignette part. The remaining fields of the message are left as they were.
  out->set_strength(values[kAutoVignetteStrength]);
  out->mutable_center()->set_x(values[kAutoVignetteCenterX]);
  out->mutable_center()->set_y(values[kAutoVignetteCenterY]);
}

bool ConvertEditListToPipelineParams(const EditList& edit_list, float image_width, float image_height,
                                     float* auto_values, PipelineParams* params) {
  // A filter is read for the first extension that matches, and a later filter of the same kind
  // overwrites an earlier one. Filters of other kinds are passed over.
  for (const FilterParams& filter : edit_list.filters()) {
    if (filter.HasExtension(ae::color_filter_params)) {
      const auto& p = filter.GetExtension(ae::color_filter_params);
      params->colorStrength = SetInForce(p).strength();
      // Taken from the automatic set even when the user set is in force, so that the next write
      // can still tell the two apart.
      auto_values[kAutoColor] = p.auto_params().strength();
    } else if (filter.HasExtension(ae::light_filter_params)) {
      const auto& p = filter.GetExtension(ae::light_filter_params);
      params->lightStrength = SetInForce(p).strength();
      auto_values[kAutoLight] = p.auto_params().strength();
    } else if (filter.HasExtension(ae::pop_filter_params)) {
      const auto& p = filter.GetExtension(ae::pop_filter_params);
      params->popStrength = SetInForce(p).strength();
      auto_values[kAutoPop] = p.auto_params().strength();
    } else if (filter.HasExtension(ae::vignette_filter_params)) {
      const auto& p = filter.GetExtension(ae::vignette_filter_params);
      // Strength and centre come from the same set; a user set that changed only the centre
      // therefore has to carry the strength too, as the writer makes sure.
      const auto& in_force = SetInForce(p);
      params->vignetteStrength = in_force.strength();
      params->vignetteCenterX = in_force.center().x();
      params->vignetteCenterY = in_force.center().y();
      auto_values[kAutoVignetteStrength] = p.auto_params().strength();
      auto_values[kAutoVignetteCenterX] = p.auto_params().center().x();
      auto_values[kAutoVignetteCenterY] = p.auto_params().center().y();
    } else if (filter.HasExtension(ef::straighten_filter_params)) {
      const auto& p = filter.GetExtension(ef::straighten_filter_params);
      // Degrees become radians: 45 / 180 = 0.25, times pi gives about 0.7854.
      const float degrees_over_180 = p.angle() / 180.0f;
      params->straightenAngle = static_cast<float>(static_cast<double>(degrees_over_180) * kPi);
      const ef::Rect& rect = p.crop().rect();
      // The stored edges keep the list's own numbers, before the change to display space and the
      // clamping below, which alter only the crop fields. SnapEdge needs them in that form.
      params->hasStoredCrop = true;
      params->cropLeft = params->storedCropLeft = rect.left();
      params->cropTop = params->storedCropTop = rect.top();
      params->cropRight = params->storedCropRight = rect.right();
      params->cropBottom = params->storedCropBottom = rect.bottom();
    } else if (filter.HasExtension(ef::look_3d_lut_filter_params)) {
      const auto& p = filter.GetExtension(ef::look_3d_lut_filter_params);
      params->look = p.index();
      params->lookIntensity = p.strength();
    }
  }
  if (edit_list.has_rotation()) {
    const int rotation = static_cast<int>(edit_list.rotation());
    // By now the filters have already been written to params and auto_values, so on false the
    // caller holds a partly updated record.
    if (rotation < 0 || rotation > 3) return false;
    params->rotateAngle = kRotationAngles[rotation];
  }
  // Has to follow the loop and the rotation, since it uses the final values of both angles. It
  // also runs when the list has no straighten filter, so the crop in params must be in the list's
  // space on entry, not in display space.
  UserFriendlyToDisplay(params->cropLeft, params->cropTop, params->cropRight, params->cropBottom,
                        params->straightenAngle, params->rotateAngle, image_width, image_height, &params->cropLeft,
                        &params->cropTop, &params->cropRight, &params->cropBottom);
  // A list made on a photo of another shape may carry a crop that reaches
  // past this photo's straightened frame; only the part inside it exists.
  for (float* edge : {&params->cropLeft, &params->cropTop, &params->cropRight, &params->cropBottom}) {
    *edge = std::clamp(*edge, 0.0f, 1.0f);
  }
  return true;
}

bool ConvertPipelineParamsToEditList(const float* auto_values, const PipelineParams& params, float image_width,
                                     float image_height, EditList* edit_list) {
  // Only the filters go; the rotation stays and is dealt with at the end. Filters of kinds not
  // written below are lost.
  edit_list->clear_filters();

  FilterParams straighten;
  auto* s = straighten.MutableExtension(ef::straighten_filter_params);
  const bool has_angle = !NearlyEqual(params.straightenAngle, 0.0f);
  // The inverse of the reading step: 0.7854 / pi * 180 gives about 45 degrees.
  if (has_angle) s->set_angle(static_cast<float>(static_cast<double>(params.straightenAngle) / kPi * 180.0));
  float l, t, r, b;
  DisplayToUserFriendly(params.cropLeft, params.cropTop, params.cropRight, params.cropBottom,
                        params.straightenAngle, params.rotateAngle, image_width, image_height, &l, &t, &r, &b);
  // Snapping must come after the change of space, because the stored edges and the borders 0 and 1
  // are meant in the list's space.
  l = SnapEdge(l, params.hasStoredCrop, params.storedCropLeft, 0.0f);
  t = SnapEdge(t, params.hasStoredCrop, params.storedCropTop, 0.0f);
  r = SnapEdge(r, params.hasStoredCrop, params.storedCropRight, 1.0f);
  b = SnapEdge(b, params.hasStoredCrop, params.storedCropBottom, 1.0f);
  // Exact comparison works here because SnapEdge returns the border constants themselves for edges
  // that are merely close to them.
  const bool has_crop = !(l == 0.0f && t == 0.0f && r == 1.0f && b == 1.0f);
  if (has_crop) {
    ef::Rect* rect = s->mutable_crop()->mutable_rect();
    rect->set_left(l);
    rect->set_top(t);
    rect->set_right(r);
    rect->set_bottom(b);
  }
  // Added before the other filters because ValidateEditList accepts a straighten filter only at
  // position 0.
  if (has_angle || has_crop) *edit_list->add_filters() = std::move(straighten);

  // Pop, colour, light and vignette are written even when the user changed nothing, as they carry
  // the automatic values. Each needs the tag, without which the validator rejects it.
  FilterParams* pop = edit_list->add_filters();
  AddAutoEnhanceTag(pop);
  WriteStrength(auto_values[kAutoPop], params.popStrength, pop->MutableExtension(ae::pop_filter_params));
  FilterParams* color = edit_list->add_filters();
  AddAutoEnhanceTag(color);
  WriteStrength(auto_values[kAutoColor], params.colorStrength, color->MutableExtension(ae::color_filter_params));
  FilterParams* light = edit_list->add_filters();
  AddAutoEnhanceTag(light);
  WriteStrength(auto_values[kAutoLight], params.lightStrength, light->MutableExtension(ae::light_filter_params));

  FilterParams* vignette = edit_list->add_filters();
  AddAutoEnhanceTag(vignette);
  auto* v = vignette->MutableExtension(ae::vignette_filter_params);
  FillVignetteParams(auto_values, v->mutable_auto_params());
  VignetteFilterInternalParams user;
  float record_values[kAutoFilterValueCount];
  AutoFilterValuesOf(params, record_values);
  FillVignetteParams(record_values, &user);
  // A difference in one value stores the complete user set, which matches the way SetInForce reads
  // it back.
  if (!SameVignette(v->auto_params(), user)) *v->mutable_user_params() = std::move(user);

  // Index 0 means no look; its intensity is then not stored either. This filter gets no tag, and
  // its validator asks for none.
  if (params.look != 0) {
    auto* look = edit_list->add_filters()->MutableExtension(ef::look_3d_lut_filter_params);
    look->set_index(params.look);
    look->set_strength(params.lookIntensity);
  }

  // No turn is expressed by an absent rotation, which is why the loop starts at 1. An angle of
  // 3.1415927 stores 2; one close to none of the four leaves the existing rotation in place.
  if (edit_list->has_rotation() && NearlyEqual(params.rotateAngle, 0.0f)) edit_list->clear_rotation();
  for (int k = 1; k < 4; ++k) {
    if (NearlyEqual(params.rotateAngle, kRotationAngles[k])) {
      edit_list->set_rotation(static_cast<ef::Rotation>(k));
    }
  }
  return true;
}

}  // namespace orvane_editing_mobile
