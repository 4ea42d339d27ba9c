// The calling frame shared by all pipelines: null arguments, element sizes,
// constraints, size limits, device-only descriptors and the untouched output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "pictorn_halide/pipeline_memory.h"
#include "pictorn_halide/pipelines.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;

// A valid call of one pipeline on small images; buffers in argument order.
struct Call {
  std::string name;
  std::vector<std::string> args;
  std::vector<Image<uint8_t>> u8;
  std::vector<Image<float>> f32;
  std::vector<Image<int32_t>> i32;
  // These pointers come from the images held in the vectors above, so they are usable only as long
  // as this Call keeps those images. The output is the last entry, which OutputBytes relies on.
  std::vector<buffer_t*> buffers;
  std::function<int(const std::vector<buffer_t*>&)> run;
};

// The name must be one of those in kPipelines. For another name no branch matches, run stays empty
// and buffers has no entries, so back() or run on the result would be invalid.
Call MakeCall(const std::string& name) {
  Call call;
  call.name = name;
  auto u8 = [&](std::vector<int> extents, Image<uint8_t>::Layout layout = Image<uint8_t>::kPlanar) {
    call.u8.emplace_back(extents, layout);
  };
  if (name == "rgb_to_ycbcr") {
    call.args = {"input", "f1"};
    u8({16, 4, 3});
    u8({16, 4, 3});
    call.run = [](auto& b) { return rgb_to_ycbcr(b[0], b[1]); };
  } else if (name == "saturation_from_ycbcr") {
    call.args = {"input", "saturation"};
    u8({16, 4, 3});
    u8({16, 4});
    call.run = [](auto& b) { return saturation_from_ycbcr(b[0], b[1]); };
  } else if (name == "single_channel_image_histogram") {
    call.args = {"input", "hist"};
    u8({16, 4});
    call.i32.emplace_back(std::vector<int>{256});
    call.run = [](auto& b) { return single_channel_image_histogram(b[0], 16, 4, b[1]); };
  } else if (name == "resize_image_bilinear") {
    call.args = {"input", "resize_image_bilinear_output"};
    u8({16, 8, 3}, Image<uint8_t>::kInterleaved);
    u8({9, 6, 3});
    call.run = [](auto& b) { return resize_image_bilinear(b[0], 16, 8, 3, 9, 6, 3, b[1]); };
  } else if (name == "apply_3d_lookup_planar") {
    call.args = {"input_image", "lut", "result"};
    u8({16, 4, 3});
    u8({17, 289, 3}, Image<uint8_t>::kInterleaved);
    u8({16, 4, 3});
    call.run = [](auto& b) { return apply_3d_lookup_planar(b[0], b[1], b[2]); };
  } else if (name == "copy_image_uint8_filter") {
    call.args = {"copy_input", "copy_output"};
    u8({16, 5, 3, 1});
    u8({16, 5, 4, 1}, Image<uint8_t>::kInterleaved);
    call.run = [](auto& b) { return copy_image_uint8_filter(b[0], b[1]); };
  }
  // Pointers are collected after the last emplace_back, since a growing vector relocates its
  // elements. The random fill covers the output image as well, which gives the untouched-output
  // checks real content to compare.
  for (auto& img : call.u8) {
    img.FillRandom(1);
    call.buffers.push_back(img.buf());
  }
  // Appending the int32 images after the uint8 ones still gives argument order, because the
  // histogram is the one int32 image and also the last argument.
  for (auto& img : call.i32) call.buffers.push_back(img.buf());
  return call;
}

const char* const kPipelines[] = {
    "rgb_to_ycbcr",          "saturation_from_ycbcr",  "single_channel_image_histogram",
    "resize_image_bilinear", "apply_3d_lookup_planar", "copy_image_uint8_filter"};

std::vector<uint8_t> OutputBytes(const Call& call) {
  const buffer_t* out = call.buffers.back();
  // The size comes from the image's own storage and not from the descriptor, so it stays right
  // after a test has altered extents or strides. The 256 int32 bins give 1024 bytes.
  size_t n = call.i32.empty() ? call.u8.back().data().size() : call.i32.back().data().size() * 4;
  return std::vector<uint8_t>(out->host, out->host + n);
}

TEST(PipelineFrame, NullArgumentsNameTheFirstInArgumentOrder) {
  LogCapture log;
  for (const char* name : kPipelines) {
    SCOPED_TRACE(name);
    Call call = MakeCall(name);
    for (size_t i = 0; i < call.args.size(); ++i) {
      // A fresh copy for each position keeps exactly one argument null per call, so the name in
      // the message can be tied to index i.
      std::vector<buffer_t*> b = call.buffers;
      b[i] = nullptr;
      EXPECT_EQ(call.run(b), -12);
      EXPECT_EQ(log.Take(), ErrorLine("Buffer argument " + call.args[i] + " is NULL"));
    }
    std::vector<buffer_t*> all_null(call.buffers.size(), nullptr);
    EXPECT_EQ(call.run(all_null), -12);
    EXPECT_EQ(log.Take(), ErrorLine("Buffer argument " + call.args[0] + " is NULL"));
  }
}

TEST(PipelineFrame, ElementSizeComesBeforeRegionsAndConstraints) {
  LogCapture log;
  for (const char* name : kPipelines) {
    SCOPED_TRACE(name);
    Call call = MakeCall(name);
    std::vector<uint8_t> before = OutputBytes(call);
    call.buffers[0]->elem_size = 2;
    // Also break the region and a stride of the last buffer.
    call.buffers.back()->extent[0] += 1000;
    // With three faults present at once, the element size error must be the one reported, and it
    // must come before any write to the output.
    call.buffers.back()->stride[0] = 7;
    EXPECT_EQ(call.run(call.buffers), -3);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer " + call.args[0] +
                                    " has type uint8 but elem_size of the buffer passed in is 2 "
                                    "instead of 1"));
    EXPECT_EQ(OutputBytes(call), before);
  }
}

TEST(PipelineFrame, SizeLimits) {
  LogCapture log;
  // The two cases sit on either side of the limit: 1 * 2147483647 is exactly the maximum and
  // passes, while 2 * 1073741824 = 2147483648 is one too many.
  struct Case {
    const char* pipeline;
    int dim;
    int extent, stride;
    int code;
    const char* message;
  } cases[] = {
      {"resize_image_bilinear", 2, 1, 2147483647, 0, ""},
      {"copy_image_uint8_filter", 3, 2, 1073741824, -5,
       "Total allocation for buffer copy_input is 2147483648, which exceeds the maximum size of "
       "2147483647"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    Call call = MakeCall(k.pipeline);
    std::vector<uint8_t> before = OutputBytes(call);
    call.buffers[0]->extent[k.dim] = k.extent;
    call.buffers[0]->stride[k.dim] = k.stride;
    // The pipeline is called directly here because call.run always asks for 3 channels, which an
    // input with channel extent 1 does not have. This call succeeds and writes, so the
    // unchanged-output check below is skipped.
    if (k.code == 0) {
      // Only channel 0 is read, so the huge stride is never followed.
      EXPECT_EQ(resize_image_bilinear(call.buffers[0], 16, 8, 1, 9, 6, 1, call.buffers[1]), 0);
      continue;
    }
    EXPECT_EQ(call.run(call.buffers), k.code);
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
    EXPECT_EQ(OutputBytes(call), before);
  }
  // 65536 x 32768: with a row stride of 0 the extents product fails, with
  // the dense stride the span of dimension 1 fails first.
  for (int stride1 : {0, 65536}) {
    // The descriptor claims far more pixels than the 16 x 4 image holds, so the call has to fail
    // before it reads any of them.
    Call call = MakeCall("single_channel_image_histogram");
    call.buffers[0]->extent[0] = 65536;
    call.buffers[0]->extent[1] = 32768;
    call.buffers[0]->stride[1] = stride1;
    int code = call.run(call.buffers);
    // With stride 0, dimension 1 spans 32768 * 0 = 0 and passes, leaving the product 65536 * 32768
    // = 2147483648 to fail. With stride 65536 the span itself reaches that value first.
    if (stride1 == 0) {
      EXPECT_EQ(code, -6);
      EXPECT_EQ(log.Take(), ErrorLine("Product of extents for buffer input is 2147483648, which "
                                      "exceeds the maximum size of 2147483647"));
    } else {
      EXPECT_EQ(code, -5);
      EXPECT_EQ(log.Take(), ErrorLine("Total allocation for buffer input is 2147483648, which "
                                      "exceeds the maximum size of 2147483647"));
    }
  }
}

TEST(PipelineFrame, FixedInnerStride) {
  LogCapture log;
  Call call = MakeCall("rgb_to_ycbcr");
  std::vector<uint8_t> before = OutputBytes(call);
  // Strides 3, 48 and 1 describe 16 interleaved pixels of 3 channels per row, 16 * 3 = 48. They
  // fit the same 192 bytes, so the inner stride is what gets refused.
  call.buffers[0]->stride[0] = 3;
  call.buffers[0]->stride[1] = 48;
  call.buffers[0]->stride[2] = 1;
  EXPECT_EQ(call.run(call.buffers), -8);
  EXPECT_EQ(log.Take(), ErrorLine("Constraint violated: input.stride.0 (3) == 1 (1)"));
  EXPECT_EQ(OutputBytes(call), before);
}

TEST(PipelineFrame, DeviceOnlyDescriptorIsRefused) {
  LogCapture log;
  for (const char* name : kPipelines) {
    SCOPED_TRACE(name);
    Call call = MakeCall(name);
    std::vector<uint8_t> before = OutputBytes(call);
    uint8_t* host = call.buffers[0]->host;
    call.buffers[0]->host = nullptr;
    // A null host with dev left at 0 would be a bounds query and return 0, as in the next test.
    // The nonzero dev turns it into an error.
    call.buffers[0]->dev = 1;
    EXPECT_EQ(call.run(call.buffers), -34);
    EXPECT_NE(log.Take().find(call.args[0]), std::string::npos);
    call.buffers[0]->host = host;
    call.buffers[0]->dev = 0;
    // Compare before the repeated call, since that one succeeds and may write the output. It also
    // shows that the refusal left the descriptors usable once host and dev are restored.
    EXPECT_EQ(OutputBytes(call), before);
    EXPECT_EQ(call.run(call.buffers), 0);
  }
}

TEST(PipelineFrame, QueryOnOneInputRewritesOnlyIt) {
  for (const char* name : kPipelines) {
    SCOPED_TRACE(name);
    Call call = MakeCall(name);
    std::vector<uint8_t> before = OutputBytes(call);
    std::vector<buffer_t> descriptors;
    // Descriptors are saved by value before the call, so the comparison below covers every field,
    // the host pointer included.
    for (buffer_t* b : call.buffers) descriptors.push_back(*b);
    call.buffers[0]->host = nullptr;
    ASSERT_EQ(call.run(call.buffers), 0);
    // Start at 1, because the queried descriptor at index 0 is the one the call may rewrite.
    for (size_t i = 1; i < call.buffers.size(); ++i) {
      EXPECT_EQ(std::memcmp(call.buffers[i], &descriptors[i], sizeof(buffer_t)), 0) << i;
    }
    EXPECT_EQ(OutputBytes(call), before);
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  }
}

}  // namespace
