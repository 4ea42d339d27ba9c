// The pop image's detail layer: the photo's luminance, its local-Laplacian
// smoothing, the optional structure mask, and the blend of every colour
// channel's detail, run stage after stage on scratch planes of the image's
// size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "HalideRuntime.h"
#include "pictorn_halide/pipelines.h"
#include "pictorn_halide_gen_pop_details_blend.h"
#include "pictorn_halide_gen_pop_luminance.h"
#include "runtime/error_reporting.h"

// Checks the arguments, answers bounds queries, then chains the stages, each reading planes that
// earlier ones filled. The first nonzero code ends the call and is returned as it is. The caller's
// result is handed only to the final blend, so a failure in an earlier stage leaves its pixels
// untouched. Scratch planes belong to objects local to the call, which frees them on each return
// path. Old-style buffer_t descriptors serve the extern stages, and halide_buffer_t views of the
// same memory serve the generated ones.
extern "C" int halide_error_bad_elem_size(void* user_context, const char* func_name,
                                          const char* type_name, int elem_size_given,
                                          int correct_elem_size);

namespace {

// A buffer with neither host memory nor a device handle asks for its shape instead of carrying
// pixels.
bool IsQuery(const buffer_t* b) { return b->host == nullptr && b->dev == 0; }

// One 8-bit plane of w x h at the origin, from halide_malloc.
class Plane {
 public:
  // Rows are packed without padding, so w * h bytes cover the plane. The allocation may fail, so
  // ok() has to be tested before the plane is used.
  Plane(int w, int h) {
    desc_.elem_size = 1;
    desc_.extent[0] = w;
    desc_.extent[1] = h;
    desc_.stride[0] = 1;
    desc_.stride[1] = w;
    desc_.host = static_cast<uint8_t*>(halide_malloc(nullptr, static_cast<size_t>(w) * h + 1));
  }
  ~Plane() {
    if (desc_.host) halide_free(nullptr, desc_.host);
  }
  // The destructor frees the memory, so a copy would free it twice.
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;
  bool ok() const { return desc_.host != nullptr; }
  buffer_t* buf() { return &desc_; }

 private:
  buffer_t desc_{};
};

// A descriptor as the generated stages see it: coordinates from the origin.
halide_buffer_t View(const buffer_t* b, int dims, halide_dimension_t* d) {
  halide_buffer_t hb{};
  hb.host = b->host;
  hb.type = halide_type_t(halide_type_uint, 8);
  hb.dimensions = dims;
  hb.dim = d;
  // The buffer's min is dropped because host already points at its first sample. The view keeps a
  // pointer to d, so that array must live as long as the view.
  for (int i = 0; i < dims; ++i) d[i] = halide_dimension_t(0, b->extent[i], b->stride[i]);
  return hb;
}

int CheckImage(const char* name, const buffer_t* b, int channels) {
  if (b->elem_size != 1) return halide_error_bad_elem_size(nullptr, name, "uint8", b->elem_size, 1);
  // Samples of a row must be adjacent, which admits planar images and rejects interleaved ones.
  if (b->stride[0] != 1) {
    return pictorn_halide::ReportError(halide_error_code_constraint_violated,
                                       "Constraint violated: %s.stride.0 (%d) == 1 (1)", name,
                                       b->stride[0]);
  }
  if (b->extent[0] <= 0 || b->extent[1] <= 0 || b->extent[2] < channels) {
    return pictorn_halide::ReportError(
        halide_error_code_access_out_of_bounds,
        "%s holds %d x %d x %d samples, which is less than %d channels of an image", name,
        b->extent[0], b->extent[1], b->extent[2], channels);
  }
  return 0;
}

}  // namespace

extern "C" int pop_details(buffer_t* input, bool use_structure_mask,
                           int32_t remapping_offset_from_top, float strength, buffer_t* result) {
  if (!input) return halide_error_buffer_argument_is_null(nullptr, "input");
  if (!result) return halide_error_buffer_argument_is_null(nullptr, "result");
  // Checked here because the same range error inside extern_local_laplacians would abort the
  // process instead of returning a code. Scalars are also checked before queries are answered, so
  // a query with a bad scalar fails too.
  if (remapping_offset_from_top < 4) {
    return halide_error_param_too_small_i64(nullptr, "remapping_offset_from_top",
                                            remapping_offset_from_top, 4);
  }
  if (remapping_offset_from_top > 9) {
    return halide_error_param_too_large_i64(nullptr, "remapping_offset_from_top",
                                            remapping_offset_from_top, 9);
  }
  // The negated form also rejects NaN, for which every comparison is false.
  if (!(strength >= 0.0f)) {
    return halide_error_param_too_small_f64(nullptr, "strength", strength, 0.0);
  }
  // A query learns that the result has the input's size and three channels.
  const bool input_query = IsQuery(input), result_query = IsQuery(result);
  // The empty descriptor is filled in from the other one; with both empty there is no size to
  // derive and neither is changed. For a 640 x 480 partner the strides become 1, 640 and 307200.
  if (input_query || result_query) {
    buffer_t* asked = input_query ? input : result;
    const buffer_t* known = input_query ? result : input;
    if (input_query && result_query) return 0;
    *asked = buffer_t{};
    asked->elem_size = 1;
    asked->extent[0] = known->extent[0];
    asked->extent[1] = known->extent[1];
    asked->extent[2] = 3;
    asked->stride[0] = 1;
    asked->stride[1] = known->extent[0];
    asked->stride[2] = known->extent[0] * known->extent[1];
    return 0;
  }
  if (int e = CheckImage("Input buffer input", input, 3)) return e;
  if (int e = CheckImage("Output buffer result", result, 3)) return e;
  const int w = input->extent[0], h = input->extent[1];
  if (result->extent[0] < w || result->extent[1] < h) {
    return pictorn_halide::ReportError(
        halide_error_code_access_out_of_bounds,
        "Output buffer result holds %d x %d pixels, fewer than the input's %d x %d",
        result->extent[0], result->extent[1], w, h);
  }
  // The product is formed in 64 bits, since 50000 x 50000 = 2500000000 would already overflow an
  // int.
  if (static_cast<int64_t>(w) * h > 0x7fffffff) {
    return halide_error_buffer_extents_too_large(nullptr, "luminance",
                                                 static_cast<int64_t>(w) * h, 0x7fffffff);
  }

  halide_dimension_t in_dims[3], out_dims[3], lum_dims[2], smooth_dims[2], mask_dims[2];
  halide_buffer_t in = View(input, 3, in_dims);
  // Further channels, such as alpha, are hidden from the stages. The output view is likewise cut
  // to the input's size, while its strides remain those of the possibly larger result.
  in.dim[2].extent = 3;
  halide_buffer_t out = View(result, 3, out_dims);
  out.dim[0].extent = w;
  out.dim[1].extent = h;
  out.dim[2].extent = 3;

  Plane luminance(w, h);
  if (!luminance.ok()) return halide_error_out_of_memory(nullptr);
  halide_buffer_t lum = View(luminance.buf(), 2, lum_dims);
  if (int e = generated_pop_luminance(&in, &lum)) return e;

  Plane smoothed(w, h);
  if (!smoothed.ok()) return halide_error_out_of_memory(nullptr);
  // The smoothing reads the luminance plane, so it must follow the luminance stage. Ten reference
  // pyramids and the tone parameters are fixed here; only the offset comes from the caller.
  if (int e = extern_local_laplacians(luminance.buf(), w, h, 10, 0.4f, 2.0f, 1.5f,
                                      remapping_offset_from_top, smoothed.buf())) {
    return e;
  }
  halide_buffer_t smooth = View(smoothed.buf(), 2, smooth_dims);

  // Without faces: the structure mask is computed with nothing excluded.
  // The longer side of its working size is at most 400, the aspect kept.
  // Unused, the luminance stands in for it.
  std::unique_ptr<Plane> mask;
  buffer_t* weights_buf = luminance.buf();
  if (use_structure_mask) {
    // Held outside this block because weights_buf points into it until the blend has run. The face
    // mask is needed only by the structure mask and is freed at the end of the block.
    mask = std::make_unique<Plane>(w, h);
    if (!mask->ok()) return halide_error_out_of_memory(nullptr);
    Plane face_mask(w, h);
    if (!face_mask.ok()) return halide_error_out_of_memory(nullptr);
    std::memset(face_mask.buf()->host, 0, static_cast<size_t>(w) * h);
    int32_t mask_w, mask_h;
    // A 4000 x 3000 photo works at 400 x 300, and smaller photos are not enlarged. The division
    // truncates, so a very long photo can lose its short side: 4000 x 10 gives 400 x 1, a size
    // structure_mask refuses with -27, which then ends the call.
    if (w >= h) {
      mask_w = std::min(w, 400);
      mask_h = static_cast<int32_t>(static_cast<int64_t>(mask_w) * h / w);
    } else {
      mask_h = std::min(h, 400);
      mask_w = static_cast<int32_t>(static_cast<int64_t>(mask_h) * w / h);
    }
    // The copy shares the pixels but lets min be zeroed without touching the caller's descriptor,
    // so the photo and both masks use the same coordinates.
    buffer_t image = *input;
    image.min[0] = image.min[1] = image.min[2] = 0;
    if (int e = extern_structure_mask(face_mask.buf(), &image, mask_h, mask_w, mask->buf())) {
      return e;
    }
    weights_buf = mask->buf();
  }
  halide_buffer_t weights = View(weights_buf, 2, mask_dims);
  // The weights argument needs a valid plane even when the mask is off; the flag tells the blend
  // whether it holds a mask.
  return generated_pop_details_blend(&in, &lum, &smooth, &weights, use_structure_mask, strength,
                                     &out);
}
