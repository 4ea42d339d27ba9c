// Knobs and records of the fake "optrix" gesture module used by the tests,
// the demonstration and the benchmark.
//
// Detection rule (deterministic, from the pixels of a YUY2 frame): a pixel is
// bright when its luma is 0xC0 or more. A frame without bright pixels has no
// detection. Otherwise there is one detection: the bounding box of the bright
// pixels (left, top, width, height), confidence = bright pixels * 1000 /
// all pixels, gesture = first chroma byte of the frame modulo 5, state = 0.
#pragma once
#include <hardware/optrix.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct optrix_fake_stats {
  int32_t opens;
  int32_t closes;
  int32_t inits;
  int32_t uninits;
  int32_t processes;
  int32_t init_mode;
  int32_t init_width;
  int32_t init_height;
  int32_t last_frames_arg;
};

// One call of the device's frame operation.
struct optrix_fake_frame {
  uintptr_t address;  // first plane as the device read it (0: not locked)
  int32_t width;
  int32_t height;
  int32_t stride;
  uint8_t first_byte;
  uint8_t second_byte;
  int32_t count;  // detections written
  hand_detection_result result;
};

void optrix_fake_reset(void);
void optrix_fake_set_capacity(int32_t capacity);   // reported by init (default 4)
void optrix_fake_set_close_result(int32_t result);  // returned by close (default 0)
void optrix_fake_set_analyse(int32_t on);           // 0: return at once, no detection
void optrix_fake_set_process_delay_us(int32_t us);
void optrix_fake_get_stats(struct optrix_fake_stats* out);
// Copies the records of the first calls (at most max); answers the number of calls.
int32_t optrix_fake_get_frames(struct optrix_fake_frame* out, int32_t max);
// The rule above applied to a frame in memory.
int32_t optrix_fake_detect(const uint8_t* yuy2, int32_t width, int32_t height, int32_t stride,
                           hand_detection_result* out);

#ifdef __cplusplus
}
#endif
