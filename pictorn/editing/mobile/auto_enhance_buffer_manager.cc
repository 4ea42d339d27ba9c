/*
 * Alternates a render between two owned images, so that a stage does not read the image it writes.
 * Initialize puts the photo in output, PrepareStage swaps before a stage writes, and TakeResult
 * hands over the image written last and empties the manager. The public pointers only borrow from
 * first_ and second_.
 */
#include "editing/mobile/auto_enhance_pipeline.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

bool AutoEnhanceBufferManager::Initialize(std::unique_ptr<PixelBytes> image) {
  first_.reset();
  second_.reset();
  input = output = nullptr;
  if (!image) {
    PICTORN_LOG_ERROR << "AutoEnhanceBufferManager: input must be a valid image.";
    return false;
  }
  if (image->channels() != 3) {
    PICTORN_LOG_ERROR << "AutoEnhanceBufferManager: input must have 3.";
    return false;
  }
  if (image->layout() != PixelBytes::kPlanar) {
    PICTORN_LOG_ERROR << "AutoEnhanceBufferManager: input must be planar format.";
    return false;
  }
  first_ = std::move(image);
  second_ = std::make_unique<PixelBytes>();
  // The photo counts as an output already written, so the first swap makes it the input.
  output = first_.get();
  input = second_.get();
  return true;
}

bool AutoEnhanceBufferManager::PrepareStage(int width, int height) {
  if (width < 1 || height < 1 || !input || !output) {
    PICTORN_LOG_ERROR << "AutoEnhanceBufferManager invalid resize";
    return false;
  }
  // The swap precedes the size tests because they concern the image about to be overwritten. In
  // the first stage that is the still unsized second image.
  std::swap(input, output);
  if (output->width() == width && output->height() == height) return true;
  if (output->width() >= width && output->height() >= height) {
    // Only the extents shrink; strides and memory stay. A 4000 x 3000 storage can thus serve a
    // 3000 x 2000 stage.
    output->buffer.extent[0] = width;
    output->buffer.extent[1] = height;
    return true;
  }
  if (!output->InitFromDimensions(width, height, input->channels(), 1, 32)) {
    PICTORN_LOG_ERROR << "AutoEnhanceBufferManager error resizing output image";
    return false;
  }
  return true;
}

bool AutoEnhanceBufferManager::PrepareSameSizeStage() {
  // Zero sizes fail the first test of PrepareStage, which logs and returns false.
  if (!output) return PrepareStage(0, 0);
  return PrepareStage(output->width(), output->height());
}

void AutoEnhanceBufferManager::TakeResult(std::unique_ptr<PixelBytes>* result) {
  // On an empty manager both sides are null, so *result becomes null.
  if (output == first_.get()) {
    *result = std::move(first_);
  } else if (output == second_.get()) {
    *result = std::move(second_);
  }
  first_.reset();
  second_.reset();
  input = output = nullptr;
}

}  // namespace orvane_editing_mobile
