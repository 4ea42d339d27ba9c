// Stand-in of the GPU preview renderer until it is built: keeps only the
// texture size and reports success.
#include <atomic>

#include "editing/mobile/gpu_renderer.h"

namespace orvane_editing_mobile {

namespace {
// Shared by all GPURenderer objects, not kept per instance; both read 0 until the first
// SetTexture.
std::atomic<int> texture_width{0};
std::atomic<int> texture_height{0};
}  // namespace

void GPURenderer::SetForcedAspectRatio(float) {}

bool GPURenderer::SetBanner(const uint8_t*, int, int) { return true; }

// The pixels are never read, so the caller's buffer need not outlive the call.
bool GPURenderer::SetTexture(EditProcessor*, const uint8_t*, int width, int height) {
  texture_width = width;
  texture_height = height;
  return true;
}

bool GPURenderer::SetEasterEggData(int, int, const std::vector<uint8_t>&) { return true; }

bool GPURenderer::SetLookTableData(int, int, int, const std::vector<uint8_t>&) { return true; }

bool GPURenderer::SetPipelineParams(const PipelineParams&, EditProcessor*) { return true; }

// Both pointers are written unconditionally and must not be null.
void GPURenderer::GetTextureSize(int* width, int* height) {
  *width = texture_width;
  *height = texture_height;
}

// The output parameters are left untouched, so after success the caller still sees whatever it had
// stored there.
bool GPURenderer::ComputeRotationAnimationPipelineParams(const PipelineParams&, const PipelineParams&, float, float,
                                                         float, PipelineParams*) {
  return true;
}

}  // namespace orvane_editing_mobile
