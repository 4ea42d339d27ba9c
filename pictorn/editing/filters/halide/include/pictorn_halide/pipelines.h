// Entry points of the photo engine's generated image pipelines.
//
// Every entry returns 0 on success (also after answering a bounds query) and
// a negative error code of the pipeline runtime otherwise:
//   -2 explicit bounds too small      -3 bad element size
//   -4 access out of bounds           -5 allocation too large
//   -6 extents too large              -7 constraints shrink a bounds query
//   -8 constraint violated            -9 / -10 scalar below / above its range
//   -11 out of memory                 -12 buffer argument is null
//   -27 a size the pipeline cannot work with
//   -34 a descriptor with a device handle but no host memory
// The message of a failure goes to the Android log, tag "halide", as
// "Error: <message>". The last buffer argument is the output; all other
// buffer arguments are inputs. No entry keeps state between calls.
#ifndef PICTORN_HALIDE_PIPELINES_H
#define PICTORN_HALIDE_PIPELINES_H

#include "pictorn_halide/buffer_t.h"

#ifdef __cplusplus
extern "C" {
#endif

// Colour statistics.
int rgb_to_ycbcr(buffer_t* input, buffer_t* f1);
int saturation_from_ycbcr(buffer_t* input, buffer_t* saturation);
int shadows_saturation_from_ycbcr(buffer_t* input, buffer_t* saturation);
int image_histogram(buffer_t* input, int32_t width, int32_t height, buffer_t* hist);
int single_channel_image_histogram(buffer_t* input, int32_t width, int32_t height, buffer_t* hist);

// Colour look-up tables.
int color_correction_3dlut_generator(float initial_lift, float initial_gain, float saturation,
                                     buffer_t* lut_final_lift, buffer_t* lut_final_gain,
                                     buffer_t* lut_shadows_level, buffer_t* lut_highlights_level,
                                     buffer_t* correct);
int apply_3d_lookup_planar(buffer_t* input_image, buffer_t* lut, buffer_t* result);
int apply_two_3d_lookup_planar(buffer_t* input_image, buffer_t* lut, float strength,
                               bool grayscale_base, buffer_t* result);

// Basic image operations. The resize refuses (-27) a horizontal or vertical
// step of 2^31 or more in 16.16 fixed point.
int resize_image_bilinear(buffer_t* input, int32_t src_width, int32_t src_height,
                          int32_t src_channels, int32_t dst_width, int32_t dst_height,
                          int32_t dst_channels, buffer_t* resize_image_bilinear_output);
int copy_image_uint8_filter(buffer_t* copy_input, buffer_t* copy_output);

// Texture mask for the detail edit: f225 receives, on the pixel grid of
// input, how much fine oriented texture lies around each pixel (0 .. 255),
// lowered where face_mask is high; the work runs at mask_width x mask_height.
// Sides of one pixel or less are refused with -27.
int structure_mask(buffer_t* face_mask, buffer_t* input, int32_t mask_height, int32_t mask_width,
                   buffer_t* f225);

// Local Laplacian detail filter of an 8-bit plane: local_laplacians_<r>_<n>
// builds n pyramid levels and remaps the tones of num_precomputed_pyramids
// reference copies at level r. Input columns and rows are read clamped to
// width x height. result needs at least 16 rows, and 16 columns when input
// is 16 or more columns wide. A result whose first or last row or column
// lies within 2^11 of the int32 limits is refused with -27. Every (r, n)
// that extern_local_laplacians can pick is a member.
#define PICTORN_LOCAL_LAPLACIANS_DECLARE(r, n)                                                 \
  int local_laplacians_##r##_##n(buffer_t* input, int32_t width, int32_t height,              \
                                 int32_t num_precomputed_pyramids, float sigma, float alpha,   \
                                 float beta, buffer_t* result);
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 1)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 2)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 3)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 4)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 5)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 6)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 7)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 8)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 9)
PICTORN_LOCAL_LAPLACIANS_DECLARE(0, 10)
PICTORN_LOCAL_LAPLACIANS_DECLARE(1, 6)
PICTORN_LOCAL_LAPLACIANS_DECLARE(1, 7)
PICTORN_LOCAL_LAPLACIANS_DECLARE(1, 8)
PICTORN_LOCAL_LAPLACIANS_DECLARE(1, 9)
PICTORN_LOCAL_LAPLACIANS_DECLARE(1, 10)
PICTORN_LOCAL_LAPLACIANS_DECLARE(2, 7)
PICTORN_LOCAL_LAPLACIANS_DECLARE(2, 8)
PICTORN_LOCAL_LAPLACIANS_DECLARE(2, 9)
PICTORN_LOCAL_LAPLACIANS_DECLARE(2, 10)
PICTORN_LOCAL_LAPLACIANS_DECLARE(3, 8)
PICTORN_LOCAL_LAPLACIANS_DECLARE(3, 9)
PICTORN_LOCAL_LAPLACIANS_DECLARE(3, 10)
PICTORN_LOCAL_LAPLACIANS_DECLARE(4, 9)
PICTORN_LOCAL_LAPLACIANS_DECLARE(4, 10)
PICTORN_LOCAL_LAPLACIANS_DECLARE(5, 10)
#undef PICTORN_LOCAL_LAPLACIANS_DECLARE

// Skin pixels of the YCbCr input inside the box min_x, min_y, width x height
// (clipped to the image, at least one column and row): hist (256 x 2 int32)
// row 0 counts their luma, row 1 twice their chroma radius.
int skin_tone_histogram(buffer_t* input, int32_t min_x, int32_t min_y, int32_t width, int32_t height,
                        buffer_t* hist);

// The vignette score's stages. grayscale_filter: grey of channels 0 to 2;
// the output is at least 8 columns wide. box_filter_grayscale: box blur of
// channel 0 with the diameter limited to 2 .. min(253, min(w, h) / 2 - 1),
// edges repeated; vert is at least 16 columns wide, holds channel 0 only and
// may be input itself. normalize_filter: each channel stretched from its
// minimum and maximum to 0 .. 255 (in place allowed). gaussian_weighted_mean:
// result[0] = the mean of all channels weighted by a Gaussian around
// (mean_x, mean_y) with sigma w / 4 across and h / 4 down.
int grayscale_filter(buffer_t* input, buffer_t* grayscale);
int box_filter_grayscale(buffer_t* input, int32_t diameter, buffer_t* vert);
int normalize_filter(buffer_t* input, buffer_t* result);
int gaussian_weighted_mean(buffer_t* input, float mean_x, float mean_y, buffer_t* result);

// The straighten angle in degrees (about -27 .. 22.5, steps of 0.1) from the
// strong edges of input_image (any channel count, averaged), written to
// every element of f28; 0 when the edge directions are not coherent. Inputs
// of fewer than 8 rows are refused with -27.
int auto_rotate_no_resampling(buffer_t* input_image, buffer_t* f28);

// Two unscaled Haar levels of channels 0 to 2 in quadrant layout: over
// x < w / 2, y < h / 2 the 4 x 4 block sums where x < w / 4 and y < h / 4, and
// the horizontal, vertical and diagonal second-level details elsewhere. The
// output holds at most channels 0 to 2.
int partial_haar_filter_2_levels(buffer_t* input, buffer_t* iter2_next_result);

// The pop effect's face protection: mask(x, y) = 255 x min(10 x d, 1),
// truncated, d the distance of (x / width, y / height) from the nearest of
// the num_faces boxes (rows of x0, y0, x1, y1 in 0 .. 1); 255 without faces.
int pop_face_protection_mask(int32_t width, int32_t height, buffer_t* face_bounding_boxes, int32_t num_faces,
                             buffer_t* mask);

// The pop stage's extern stages. extern_local_laplacians picks the member
// from the image size and remapping_offset_from_top (4 to 9; any other value
// is a programming error that ends the process) and returns its result.
// extern_structure_mask is structure_mask.
int extern_local_laplacians(buffer_t* input, int32_t width, int32_t height,
                            int32_t num_precomputed_pyramids, float sigma, float alpha, float beta,
                            int32_t remapping_offset_from_top, buffer_t* result);
int extern_structure_mask(buffer_t* face_mask, buffer_t* input, int32_t mask_height,
                          int32_t mask_width, buffer_t* f225);

// The pop image's detail layer: result (3 planar channels, the input's size)
// is 128 plus each colour channel's detail against the local-Laplacian
// smoothing of the luminance, scaled by strength (>= 0) and, with
// use_structure_mask, by the structure mask. remapping_offset_from_top 4 to
// 9; another value is refused (-9 / -10) before any stage runs.
int pop_details(buffer_t* input, bool use_structure_mask, int32_t remapping_offset_from_top,
                float strength, buffer_t* result);

// The result render's pop blend: result = input + k (pop - 128), clamped and
// truncated, with k = min(max_face_strength + a (strength -
// max_face_strength) / 255, strength), a the face weight in channel 3 of
// pop_and_face_mask (channels 0 to 2: the pop image). Both strengths 0 .. 2.
// result has the input's width and height and exactly 3 channels; rows of
// fewer than 4 pixels are refused.
int pop_blender(buffer_t* input, buffer_t* pop_and_face_mask, float max_face_strength, float strength,
                buffer_t* result);

// Quarter turn (rotation_angle exactly 0, 90, 180 or 270) and crop at the
// offsets; every read is clamped to the input, any other angle copies.
int crop_and_rotate_uint8_planar(buffer_t* input_crop_and_rotate, int32_t input_width, int32_t input_height,
                                 int32_t post_rotate_crop_left, int32_t post_rotate_crop_top,
                                 float rotation_angle, buffer_t* crop_and_rotate_result);
// Bilinear resampling of channels 0 to 2 at inv_transform (2 x 3, output
// pixel to input pixel) with 5-bit fixed-point weights; the input is at
// least 2 x 2, f3 has exactly 3 channels.
int affine(buffer_t* input_image, buffer_t* inv_transform, buffer_t* f3);

// Vignette around (center_x, center_y) (fractions, 0 .. 1) with the bright
// area's relative size diameter (0.2 .. 2); f1 at least 16 pixels wide,
// exactly 3 channels.
int vignette_v2_filter(buffer_t* input, float center_x, float center_y, float diameter, buffer_t* f1);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // PICTORN_HALIDE_PIPELINES_H
