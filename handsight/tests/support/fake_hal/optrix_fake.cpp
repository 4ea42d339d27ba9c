// A gesture module for tests: device "gesture" with deterministic results.
// Built several times: as it should be, with module version 0x0200
// (FAKE_MODULE_API_VERSION), with an open that fails (FAKE_OPEN_FAILS) and
// without a module record (FAKE_NO_MODULE).
#include "optrix_fake.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include <vistra/vcam/IImageBuffer.h>

#ifndef FAKE_MODULE_API_VERSION
#define FAKE_MODULE_API_VERSION OPTRIX_MODULE_API_VERSION_1_0
#endif

namespace {

// Matches the 8192 entries that FakeHal::frames() allocates, so one call there can fetch all
// stored records.
constexpr size_t kFrameRecords = 8192;

// Guards all the state below. That state belongs to the loaded library and not to a device, so the
// knobs a test sets through its own handle act on the devices the loader opens.
std::mutex gLock;
optrix_fake_stats gStats{};
std::vector<optrix_fake_frame> gFrames;
int32_t gFrameCalls = 0;
int32_t gCapacity = 4;
int32_t gCloseResult = 0;
int32_t gAnalyse = 1;
int32_t gDelayUs = 0;

int deviceInit(gesture_device*, int32_t mode, int32_t width, int32_t height, int32_t* maxResults) {
  std::lock_guard<std::mutex> l(gLock);
  ++gStats.inits;
  gStats.init_mode = mode;
  gStats.init_width = width;
  gStats.init_height = height;
  // The capacity knob only changes the number reported here; deviceProcess does not consult it and
  // writes at most one result.
  if (maxResults) *maxResults = gCapacity;
  return 0;
}

// Copies the knobs under the lock, analyses and sleeps without it, then takes it again to record
// the call. Tests can therefore change knobs or read statistics while a slow call is running.
int deviceProcess(gesture_device*, optrix_image_buffer* image, int32_t frames, int32_t* count,
                  hand_detection_result* results) {
  int32_t analyse, delay;
  {
    std::lock_guard<std::mutex> l(gLock);
    analyse = gAnalyse;
    delay = gDelayUs;
  }
  // Stays all zero when there is no image, which gives address 0 and skips the pixel reads below.
  optrix_fake_frame rec{};
  if (image) {
    rec.address = image->getBufVA(0);
    rec.width = image->getImgSize().w;
    rec.height = image->getImgSize().h;
    rec.stride = static_cast<int32_t>(image->getBufStridesInBytes(0));
  }
  int32_t found = 0;
  if (rec.address) {
    const auto* pixels = reinterpret_cast<const uint8_t*>(rec.address);
    rec.first_byte = pixels[0];
    rec.second_byte = pixels[1];
    // With analysis off, the first two bytes are still recorded, so a test can tell which frame
    // arrived although the count is 0.
    if (analyse) {
      hand_detection_result r{};
      found = optrix_fake_detect(pixels, rec.width, rec.height, rec.stride, &r);
      if (found && results) results[0] = r;
      rec.result = r;
    }
  }
  // The sleep comes before the bookkeeping, so a call still in its delay does not yet show in the
  // processes counter or the frame records.
  if (delay > 0) usleep(static_cast<useconds_t>(delay));
  if (count) *count = found;
  rec.count = found;
  std::lock_guard<std::mutex> l(gLock);
  ++gStats.processes;
  gStats.last_frames_arg = frames;
  // Records stop at kFrameRecords but the call counter goes on: after 9000 calls there are 8192
  // records and optrix_fake_get_frames answers 9000.
  if (gFrames.size() < kFrameRecords) gFrames.push_back(rec);
  ++gFrameCalls;
  return 0;
}

int deviceUninit(gesture_device*) {
  std::lock_guard<std::mutex> l(gLock);
  ++gStats.uninits;
  return 0;
}

// Unused in the build whose open fails, hence the attribute; the same goes for gOps.
[[maybe_unused]] int deviceClose(hw_device_t* dev) {
  int32_t result;
  {
    std::lock_guard<std::mutex> l(gLock);
    ++gStats.closes;
    result = gCloseResult;
  }
  // A non-zero close result keeps the device allocated, as a refused close would. The cast back
  // relies on common being the first member of gesture_device.
  if (result == 0) delete reinterpret_cast<gesture_device*>(dev);
  return result;
}

[[maybe_unused]] gesture_device_ops_t gOps = {deviceInit, deviceProcess, deviceUninit};

int moduleOpen(const hw_module_t* module, const char* id, hw_device_t** device) {
  {
    std::lock_guard<std::mutex> l(gLock);
    // Counted before the arguments are checked, so rejected and failing opens are included.
    ++gStats.opens;
  }
#ifdef FAKE_OPEN_FAILS
  (void)module;
  (void)id;
  (void)device;
  return -ENODEV;
#else
  if (!id || std::strcmp(id, OPTRIX_HARDWARE_GESTURE) != 0 || !device) return -EINVAL;
  auto* dev = new (std::nothrow) gesture_device();
  if (!dev) return -ENOMEM;
  dev->common.tag = HARDWARE_DEVICE_TAG;
  dev->common.version = 1;
  dev->common.module = const_cast<hw_module_t*>(module);
  dev->common.close = deviceClose;
  dev->ops = &gOps;
  *device = &dev->common;
  return 0;
#endif
}

[[maybe_unused]] hw_module_methods_t gMethods = {moduleOpen};

}  // namespace

extern "C" {

#ifndef FAKE_NO_MODULE
// The module loader finds this record by symbol name, so it must stay exported even if the build
// hides symbols by default.
__attribute__((visibility("default"))) optrix_module HAL_MODULE_INFO_SYM = {
    {HARDWARE_MODULE_TAG, FAKE_MODULE_API_VERSION, HARDWARE_HAL_API_VERSION,
     OPTRIX_HARDWARE_MODULE_ID, "fake optrix module", "handsight tests", &gMethods, nullptr, {}}};
#endif

// Restores the same defaults as the initialisers at the top, and the two must be kept in step.
// Devices that are still open are not freed.
void optrix_fake_reset(void) {
  std::lock_guard<std::mutex> l(gLock);
  gStats = optrix_fake_stats{};
  gFrames.clear();
  gFrameCalls = 0;
  gCapacity = 4;
  gCloseResult = 0;
  gAnalyse = 1;
  gDelayUs = 0;
}

void optrix_fake_set_capacity(int32_t capacity) {
  std::lock_guard<std::mutex> l(gLock);
  gCapacity = capacity;
}

void optrix_fake_set_close_result(int32_t result) {
  std::lock_guard<std::mutex> l(gLock);
  gCloseResult = result;
}

void optrix_fake_set_analyse(int32_t on) {
  std::lock_guard<std::mutex> l(gLock);
  gAnalyse = on;
}

void optrix_fake_set_process_delay_us(int32_t us) {
  std::lock_guard<std::mutex> l(gLock);
  gDelayUs = us;
}

void optrix_fake_get_stats(optrix_fake_stats* out) {
  std::lock_guard<std::mutex> l(gLock);
  if (out) *out = gStats;
}

int32_t optrix_fake_get_frames(optrix_fake_frame* out, int32_t max) {
  std::lock_guard<std::mutex> l(gLock);
  for (int32_t i = 0; out && i < max && static_cast<size_t>(i) < gFrames.size(); ++i)
    out[i] = gFrames[static_cast<size_t>(i)];
  // Answers the calls made, not the records copied, so the caller has to clamp the value before
  // using it as a length.
  return gFrameCalls;
}

int32_t optrix_fake_detect(const uint8_t* yuy2, int32_t width, int32_t height, int32_t stride,
                           hand_detection_result* out) {
  // YUY2 takes two bytes per pixel, so a shorter stride would make rows overlap. Such input counts
  // as no detection.
  if (!yuy2 || width <= 0 || height <= 0 || stride < width * 2) return 0;
  // Starts as an inverted box, so the first bright pixel sets all four edges.
  int32_t left = width, top = height, right = -1, bottom = -1;
  int64_t bright = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = yuy2 + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < width; ++x) {
      if (row[2 * x] < 0xC0) continue;
      ++bright;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (bright == 0) return 0;
  if (out) {
    out->left = left;
    out->top = top;
    // Both edges are inclusive, hence the 1: bright columns 126 to 163 give a width of 38.
    out->width = right - left + 1;
    out->height = bottom - top + 1;
    // Counts bright pixels, not the box area, in 64 bits. A solid 38 x 18 box in a 640 x 480 frame
    // gives 684 * 1000 / 307200 = 2.
    out->confidence = static_cast<int32_t>(bright * 1000 / (static_cast<int64_t>(width) * height));
    out->gesture = yuy2[1] % 5;
    out->state = 0;
  }
  return 1;
}

}  // extern "C"
