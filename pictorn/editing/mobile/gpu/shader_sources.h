// The GLSL ES 1.00 texts of the preview's programs (gpu/shaders), compiled
// into the library.
#ifndef PICTORN_EDITING_MOBILE_GPU_SHADER_SOURCES_H_
#define PICTORN_EDITING_MOBILE_GPU_SHADER_SOURCES_H_

namespace orvane_editing_mobile {
namespace gpu {

extern const char kPhotoVert[];
extern const char kPhotoFrag[];
extern const char kCropFrameVert[];
extern const char kCropFrameFrag[];
extern const char kCropFrameAspectFrag[];
extern const char kEasterEggVert[];
extern const char kEasterEggFrag[];

}  // namespace gpu
}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_GPU_SHADER_SOURCES_H_
