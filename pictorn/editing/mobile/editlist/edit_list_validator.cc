// The path this file's log records name.
#define PICTORN_LOG_SOURCE "orvane/editing/mobile/edit_list_validator"

#include "editing/mobile/editlist/edit_list_validator.h"

#include <memory>
#include <vector>

#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/log_message.h"
#include "orvane/editing/auto_enhance/auto_enhance.pb.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/look_3d_lut_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"

namespace orvane_editing_mobile {

using orvane_editing_filters::EditList;
using orvane_editing_filters::FilterParams;

namespace ae = orvane_editing_auto_enhance;
namespace ef = orvane_editing_filters;

namespace {

// Inclusive bounds; NaN fails.
bool Within(float value, float low, float high) { return value >= low && value <= high; }

// Validate answers for one kind of filter: not mine, valid or invalid. The position counts only
// the filters that earlier validators left over, so it equals the index in the edit list just for
// the first validator run.
class GenericAutoEnhanceFilterValidator {
 public:
  virtual ~GenericAutoEnhanceFilterValidator() = default;
  virtual FilterValidity Validate(const FilterParams& filter, int position) = 0;
  // A filter that carries auto_enhance_params itself does not count, even when tagged. The
  // qualified name picks the free function that searches the tags.
  virtual bool HasAutoEnhanceTag(const FilterParams& filter) {
    return orvane_editing_mobile::HasFilterTag(filter, ef::AUTO_ENHANCE) &&
           !filter.HasExtension(ae::auto_enhance_params);
  }
};

class StraightenFilterValidator : public GenericAutoEnhanceFilterValidator {
 public:
  FilterValidity Validate(const FilterParams& filter, int position) override {
    if (!filter.HasExtension(ef::straighten_filter_params)) return kFilterNotMine;
    // Holds the index in the whole list because this validator runs first. A list of pop,
    // straighten fails here, as straighten sits at 1.
    if (position != 0) {
      PICTORN_LOG_ERROR << "Straighten filter not in the beginning of the editlist";
      return kFilterInvalid;
    }
    // The bounds are the default field values of a freshly built ranges message; the other
    // validators get theirs the same way.
    const ef::StraightenFilterParamsRanges ranges;
    if (!Within(filter.GetExtension(ef::straighten_filter_params).angle(), ranges.min_angle(),
                ranges.max_angle())) {
      PICTORN_LOG_ERROR << "Straighten filter angle parameter invalid";
      return kFilterInvalid;
    }
    return kFilterValid;
  }
};

// Colour, light and pop: one strength in an automatic and a user set.
template <typename Extension, typename Ranges>
class StrengthFilterValidator : public GenericAutoEnhanceFilterValidator {
 public:
  // The extension is kept by reference and the messages as bare pointers, so all must outlive the
  // validator. Generated extension identifiers and string literals do.
  StrengthFilterValidator(const Extension& extension, const char* tag_message, const char* strength_message)
      : extension_(extension), tag_message_(tag_message), strength_message_(strength_message) {}

  FilterValidity Validate(const FilterParams& filter, int) override {
    if (!filter.HasExtension(extension_)) return kFilterNotMine;
    // A missing tag makes the filter invalid rather than not mine, which ends the whole validation
    // instead of passing the filter on.
    if (!HasAutoEnhanceTag(filter)) {
      PICTORN_LOG_ERROR << tag_message_;
      return kFilterInvalid;
    }
    const auto& p = filter.GetExtension(extension_);
    // A filter with neither set has nothing to check and counts as valid.
    if (!p.has_auto_params() && !p.has_user_params()) return kFilterValid;
    const Ranges ranges;
    // Both sets are checked, not just the one in force. An absent set reads as its defaults, so
    // these must lie inside the bounds as well.
    for (float strength : {p.auto_params().strength(), p.user_params().strength()}) {
      if (!Within(strength, ranges.min_strength(), ranges.max_strength())) {
        PICTORN_LOG_ERROR << strength_message_;
        return kFilterInvalid;
      }
    }
    return kFilterValid;
  }

 private:
  const Extension& extension_;
  const char* tag_message_;
  const char* strength_message_;
};

// Ranges comes first so that a caller can name it alone and let Extension be deduced from the
// argument.
template <typename Ranges, typename Extension>
std::unique_ptr<GenericAutoEnhanceFilterValidator> MakeStrengthValidator(const Extension& extension,
                                                                         const char* tag_message,
                                                                         const char* strength_message) {
  return std::make_unique<StrengthFilterValidator<Extension, Ranges>>(extension, tag_message, strength_message);
}

class VignetteFilterValidator : public GenericAutoEnhanceFilterValidator {
 public:
  FilterValidity Validate(const FilterParams& filter, int) override {
    if (!filter.HasExtension(ae::vignette_filter_params)) return kFilterNotMine;
    if (!HasAutoEnhanceTag(filter)) {
      PICTORN_LOG_ERROR << "Filter does not have AUTO_ENHANCE tag";
      return kFilterInvalid;
    }
    const auto& p = filter.GetExtension(ae::vignette_filter_params);
    if (!p.has_auto_params() && !p.has_user_params()) return kFilterValid;
    const ae::VignetteFilterInternalParamsRanges r;
    // As with the strengths, an absent set is checked through its defaults.
    for (const auto* set : {&p.auto_params(), &p.user_params()}) {
      // Doubles as the failure flag. The chain stops at the first value out of bounds, so one
      // message is logged per rejected filter.
      const char* failure = nullptr;
      if (!Within(set->center().x(), r.min_center_x(), r.max_center_x())) {
        failure = "Vignette filter center_x parameter invalid";
      } else if (!Within(set->center().y(), r.min_center_y(), r.max_center_y())) {
        failure = "Vignette filter center_y parameter invalid";
      } else if (!Within(set->center_brightness(), r.min_center_brightness(), r.max_center_brightness())) {
        failure = "Vignette filter center_brightness parameter invalid";
      } else if (!Within(set->diameter(), r.min_diameter(), r.max_diameter())) {
        failure = "Vignette filter diameter parameter invalid";
      } else if (!Within(set->strength(), r.min_strength(), r.max_strength())) {
        failure = "Vignette filter strength parameter invalid";
      }
      if (failure) {
        PICTORN_LOG_ERROR << failure;
        return kFilterInvalid;
      }
    }
    return kFilterValid;
  }
};

class Look3DLutFilterValidator : public GenericAutoEnhanceFilterValidator {
 public:
  // Does not test for the AUTO_ENHANCE tag, in line with the writer, which adds the look without
  // one.
  FilterValidity Validate(const FilterParams& filter, int) override {
    if (!filter.HasExtension(ef::look_3d_lut_filter_params)) return kFilterNotMine;
    const auto& p = filter.GetExtension(ef::look_3d_lut_filter_params);
    const ef::Look3DLutFilterParamsRanges r;
    if (p.index() < r.min_index() || p.index() > r.max_index()) {
      PICTORN_LOG_ERROR << "Look filter index parameter invalid";
      return kFilterInvalid;
    }
    if (!Within(p.strength(), r.min_strength(), r.max_strength())) {
      PICTORN_LOG_ERROR << "Look filter strength parameter invalid";
      return kFilterInvalid;
    }
    return kFilterValid;
  }
};

// True when the filter carries the extension with its user_params set.
template <typename Extension>
bool UserSet(const FilterParams& filter, const Extension& extension) {
  // Presence alone decides: a user set equal to the automatic one still counts as an edit.
  return filter.HasExtension(extension) && filter.GetExtension(extension).has_user_params();
}

// Automatic filters that are not converted; user_params marks a user edit.
bool HasUserEdits(const FilterParams& f) {
  return UserSet(f, ae::aebcs_filter_params) || UserSet(f, ae::denoise_filter_params) ||
         UserSet(f, ae::face_color_correction_filter_params) || UserSet(f, ae::lsc_tonal_structure_filter_params) ||
         UserSet(f, ae::lut_curve_filter_params) || UserSet(f, ae::redeye_filter_params) ||
         UserSet(f, ae::selective_color_pop_filter_params) || UserSet(f, ae::skin_softener_filter_params) ||
         UserSet(f, ae::teeth_whitening_filter_params);
}

}  // namespace

EditListValidity ValidateEditList(const EditList& edit_list) {
  // Holds pointers into edit_list, in list order, and shrinks as the validators claim their
  // filters.
  std::vector<const FilterParams*> remaining;
  for (const FilterParams& filter : edit_list.filters()) remaining.push_back(&filter);

  // Straighten has to stay first, since its position test relies on no filter having been taken
  // out yet. The order of the rest matters only for a filter with several extensions, which goes
  // to the first validator that knows one of them.
  std::unique_ptr<GenericAutoEnhanceFilterValidator> validators[] = {
      std::make_unique<StraightenFilterValidator>(),
      MakeStrengthValidator<ae::ColorFilterInternalParamsRanges>(
          ae::color_filter_params, "Filter does not have AUTO_ENHANCE tag", "Color filter strength parameter invalid"),
      MakeStrengthValidator<ae::LightFilterInternalParamsRanges>(
          ae::light_filter_params, "Light filter extension invalid", "Light filter strength parameter invalid"),
      MakeStrengthValidator<ae::PopFilterInternalParamsRanges>(
          ae::pop_filter_params, "Filter does not have AUTO_ENHANCE tag", "Pop filter strength parameter invalid"),
      std::make_unique<VignetteFilterValidator>(),
      std::make_unique<Look3DLutFilterValidator>()};
  for (auto& validator : validators) {
    std::vector<const FilterParams*> kept;
    bool accepted = false;
    for (size_t position = 0; position < remaining.size(); ++position) {
      switch (validator->Validate(*remaining[position], static_cast<int>(position))) {
        case kFilterNotMine:
          kept.push_back(remaining[position]);
          break;
        case kFilterValid:
          // A second valid filter of the same kind makes the list invalid: with two pop filters
          // the first sets accepted and the second returns here.
          if (accepted) return kEditListInvalid;
          accepted = true;
          break;
        default:
          return kEditListInvalid;
      }
    }
    // The next validator sees just the unclaimed filters, renumbered from 0. From straighten, pop,
    // redeye the first pass leaves pop at 0 and redeye at 1.
    remaining.swap(kept);
  }
  // An empty list also ends here and is valid.
  if (remaining.empty()) return kEditListValid;

  // Any of the validators would serve, as none overrides HasAutoEnhanceTag.
  GenericAutoEnhanceFilterValidator& tag_test = *validators[0];
  bool user_edits = false;
  for (const FilterParams* filter : remaining) {
    // An untagged leftover decides the result at once, whatever user edits were found before it.
    if (!tag_test.HasAutoEnhanceTag(*filter)) return kEditListInvalid;
    user_edits = user_edits || HasUserEdits(*filter);
  }
  // With a tagged redeye filter left over, the result is kEditListUserEdits if it has a user set
  // and kEditListAutoFiltersOnly if not.
  return user_edits ? kEditListUserEdits : kEditListAutoFiltersOnly;
}

}  // namespace orvane_editing_mobile
