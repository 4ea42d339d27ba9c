// Links one call of every outside library the deliverables use, so a missing
// or broken package shows up as a failed build or test here.
#include "testing/egl_headless.h"
#include <Halide.h>
#include <cairo.h>
#include <curl/curl.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <google/protobuf/stubs/common.h>
#include <hb.h>
#include <jni.h>
#include <lzma.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <openssl/crypto.h>
#include <pcre.h>
#include <pixman.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <csetjmp>
extern "C" {
#include <jpeglib.h>
}

int main() {
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%-10s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) ++failures;
  };
  check(zlibVersion() != nullptr, "zlib");
  check(png_access_version_number() >= 10600, "libpng");
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  check(true, "libjpeg");
  FT_Library ft = nullptr;
  check(FT_Init_FreeType(&ft) == 0, "freetype");
  if (ft) FT_Done_FreeType(ft);
  hb_buffer_t* hb = hb_buffer_create();
  check(hb_buffer_allocation_successful(hb), "harfbuzz");
  hb_buffer_destroy(hb);
  check(fribidi_version_info != nullptr, "fribidi");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  check(cairo_surface_status(s) == CAIRO_STATUS_SUCCESS, "cairo");
  cairo_surface_destroy(s);
  check(pixman_version() > 0, "pixman");
  const char* err = nullptr;
  int off = 0;
  pcre* re = pcre_compile("a+b", 0, &err, &off, nullptr);
  check(re && pcre_exec(re, nullptr, "xaab", 4, 0, 0, nullptr, 0) >= 0, "pcre");
  pcre_free(re);
  cv::Mat m(4, 4, CV_8UC1, cv::Scalar(7));
  cv::Mat blurred;
  cv::blur(m, blurred, cv::Size(3, 3));
  check(blurred.at<unsigned char>(1, 1) == 7, "opencv");
  check(lzma_version_number() > 0, "liblzma");
  check(GOOGLE_PROTOBUF_VERSION >= 3000000, "protobuf");
  Halide::Func f;
  Halide::Var x;
  f(x) = x * 2;
  Halide::Buffer<int> out = f.realize({3});
  check(out(2) == 4, "halide");
  check(curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSL, "curl+ssl");
  check(OpenSSL_version_num() > 0, "openssl");
  check(JNI_VERSION_1_6 > 0, "jni");
  {
    testing_support::HeadlessGL gl(8, 8);
    bool drawn = false;
    if (gl.ok()) {
      glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      std::vector<uint8_t> px = gl.readPixels();
      drawn = px[0] == 255 && px[1] == 0 && px[3] == 255;
    } else {
      std::printf("egl: %s\n", gl.error().c_str());
    }
    check(drawn, "egl+gles2");
  }
  return failures == 0 ? 0 : 1;
}
