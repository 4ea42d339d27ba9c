// The image descriptor that every image pipeline of the photo engine takes.
//
// The element at coordinates (x0, x1, x2, x3) lies at byte address
//   host + elem_size * sum_d (xd - min[d]) * stride[d]
// Strides count elements, not bytes. A descriptor with a null host and dev 0
// asks the pipeline which region it needs instead of running it (a bounds
// query); the pipeline then writes min, extent, stride and elem_size.
#ifndef PICTORN_HALIDE_BUFFER_T_H
#define PICTORN_HALIDE_BUFFER_T_H

#include <stdbool.h>
#include <stdint.h>

#ifndef BUFFER_T_DEFINED
#define BUFFER_T_DEFINED
typedef struct buffer_t {
  uint64_t dev;       // device memory handle; 0 in this system
  uint8_t* host;      // address of the element at (min[0], min[1], min[2], min[3])
  int32_t extent[4];  // elements per dimension; 0 for dimensions the buffer lacks
  int32_t stride[4];  // distance between neighbours of each dimension, in elements
  int32_t min[4];     // coordinate of the first element of each dimension
  int32_t elem_size;  // bytes per element
  bool host_dirty;    // host memory changed since the last device copy
  bool dev_dirty;     // device memory changed since the last host copy
} buffer_t;
#endif

#endif  // PICTORN_HALIDE_BUFFER_T_H
