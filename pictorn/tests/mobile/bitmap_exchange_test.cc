/*
 * Exercises the JNI layer through a test JVM: native code gets Java objects, and the outcome is
 * read back from Java fields, direct buffers, return values and the captured log. The base fixture
 * holds the environment and a local reference frame, and a derived one adds a temporary asset
 * directory. Bitmaps go both ways, wrapped in place or built from a pixel buffer, and parameters
 * make a round trip. Injected failures and a static unlock counter can outlive a test, so the
 * fixture clears them before each one.
 */
#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>
#include <android/bitmap.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editing/mobile/jni/pipeline_params_jni.h"
#include "editing/mobile/jni_util/pixel_bytes_android_bitmap.h"
#include "editing/mobile/pixel_bytes.h"
#include "editing/mobile/png_decoder.h"
#include "bitmap_failures.h"
#include "log_capture.h"
#include "png_fixtures.h"
#include "test_jvm.h"

namespace {

using orvane_editing_mobile::PipelineParams;
using orvane_editing_mobile::PixelBytes;
using orvane_editing_mobile_jni::PipelineParamsFromJava;
using orvane_editing_mobile_jni::PipelineParamsToJava;
using orvane_editing_mobile_jni_util::AndroidBitmapFromBuffer;
using orvane_editing_mobile_jni_util::PixelBytesAndroidBitmap;
using pictorn_mobile_test::BitmapCall;
using pictorn_mobile_test::FailNextBitmapCalls;
using pictorn_test::LocalFrame;
using pictorn_test::LogCapture;
using pictorn_test::NoPendingException;
using pictorn_test::TestJvmEnv;

class JavaHost : public testing::Test {
 protected:
  void SetUp() override {
    env_ = TestJvmEnv();
    // Made before the first class lookup and reset last in TearDown, so the frame spans the
    // references that a test creates through the helpers below.
    frame_ = std::make_unique<LocalFrame>(env_);
    bitmap_class_ = env_->FindClass("android/graphics/Bitmap");
    ASSERT_NE(bitmap_class_, nullptr);
    // A failure armed by an earlier test but not used up would hit the wrong call here, so the
    // count for each kind of call goes back to zero.
    for (BitmapCall call : {BitmapCall::kGetInfo, BitmapCall::kLock, BitmapCall::kUnlock}) FailNextBitmapCalls(call, 0);
    SetHook("unbalancedUnlocks", 0);
  }
  void TearDown() override {
    // EXPECT does not leave the function, so the frame is still released when an exception is
    // pending.
    EXPECT_TRUE(NoPendingException(env_));
    frame_.reset();
  }

  // Bitmap.withLayout(width, height, stride, format).
  jobject BitmapWithLayout(int width, int height, int stride, int format) {
    // The stride is given apart from the width so that a test can ask for padded rows: 100 RGBA
    // pixels fill 400 bytes, and a stride of 416 leaves 16 bytes of padding.
    jmethodID m = env_->GetStaticMethodID(bitmap_class_, "withLayout", "(IIII)Landroid/graphics/Bitmap;");
    jobject bitmap = env_->CallStaticObjectMethod(bitmap_class_, m, width, height, stride, format);
    EXPECT_TRUE(NoPendingException(env_));
    return bitmap;
  }
  // The name must be that of a static int field of the Java Bitmap class, since a failed lookup
  // gives a null field id and a pending exception.
  void SetHook(const char* name, int value) {
    env_->SetStaticIntField(bitmap_class_, env_->GetStaticFieldID(bitmap_class_, name, "I"), value);
  }
  int Hook(const char* name) {
    return env_->GetStaticIntField(bitmap_class_, env_->GetStaticFieldID(bitmap_class_, name, "I"));
  }
  // Counts the locks on this one bitmap, whereas unbalancedUnlocks is static and covers the class.
  // A test needs both: the first shows a lock left behind, the second an unlock too many.
  int LockCount(jobject bitmap) {
    return env_->GetIntField(bitmap, env_->GetFieldID(bitmap_class_, "lockCount", "I"));
  }
  int IntField(jobject bitmap, const char* name) {
    return env_->GetIntField(bitmap, env_->GetFieldID(bitmap_class_, name, "I"));
  }
  // Gives the address of the bitmap's own memory and not a copy, which lets a test compare
  // pointers as well as contents.
  uint8_t* Pixels(jobject bitmap) {
    jobject buffer = env_->GetObjectField(bitmap, env_->GetFieldID(bitmap_class_, "pixels", "Ljava/nio/ByteBuffer;"));
    return static_cast<uint8_t*>(env_->GetDirectBufferAddress(buffer));
  }

  JNIEnv* env_ = nullptr;
  std::unique_ptr<LocalFrame> frame_;
  // A local reference from FindClass, usable only on the thread of env_ and until frame_ is reset.
  jclass bitmap_class_ = nullptr;
};

struct WrapCase {
  int width, stride, format;
  int channels;         // 0: refused
  const char* message;  // log text of a refusal
};

TEST_F(JavaHost, WrapsBitmapsWithoutCopying) {
  // The 565 and 4444 rows have tightly packed strides, 100 * 2 = 200, so the format is the reason
  // for their refusal. The padded 8888 and A_8 rows have accepted formats, so there the layout is
  // the reason.
  const WrapCase cases[] = {
      {100, 400, ANDROID_BITMAP_FORMAT_RGBA_8888, 4, nullptr},
      {100, 100, ANDROID_BITMAP_FORMAT_A_8, 1, nullptr},
      {100, 416, ANDROID_BITMAP_FORMAT_RGBA_8888, 0, "Unsupported image layout."},
      {100, 104, ANDROID_BITMAP_FORMAT_A_8, 0, "Unsupported image layout."},
      {100, 200, ANDROID_BITMAP_FORMAT_RGB_565, 0, "Unsupported image format."},
      {100, 200, ANDROID_BITMAP_FORMAT_RGBA_4444, 0, "Unsupported image format."},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "stride " << c.stride << " format " << c.format);
    jobject bitmap = BitmapWithLayout(c.width, 3, c.stride, c.format);
    ASSERT_NE(bitmap, nullptr);
    LogCapture capture;
    {
      // The inner scope ends the wrapper's life before the last two checks of the loop, which
      // thereby see what its destructor did.
      PixelBytesAndroidBitmap wrapped(env_, bitmap);
      const buffer_t& b = wrapped.buffer;
      if (c.channels) {
        // Equal pointers prove that the wrapper uses the bitmap's memory in place.
        EXPECT_EQ(b.host, Pixels(bitmap));
        EXPECT_EQ(std::vector<int>({b.extent[0], b.extent[1], b.extent[2], b.extent[3]}),
                  std::vector<int>({c.width, 3, c.channels, 0}));
        // Steps between pixels, rows and channels. For the RGBA row, sample x = 2, y = 1, c = 3
        // lies at 2 * 4 + 1 * 400 + 3 = 411.
        EXPECT_EQ(std::vector<int>({b.stride[0], b.stride[1], b.stride[2]}),
                  std::vector<int>({c.channels, c.stride, 1}));
        EXPECT_EQ(b.elem_size, 1);
        EXPECT_EQ(LockCount(bitmap), 1);
        EXPECT_EQ(capture.Drain(), "");
      } else {
        buffer_t zero;
        // memcmp also looks at padding bytes, so the reference is cleared with memset. The wrapper
        // has to clear its whole buffer_t too, not just the fields it knows.
        std::memset(&zero, 0, sizeof(zero));
        EXPECT_EQ(std::memcmp(&b, &zero, sizeof(zero)), 0);
        EXPECT_EQ(wrapped.env, nullptr);
        EXPECT_EQ(LockCount(bitmap), 0);
        EXPECT_THAT(capture.Drain(), testing::MatchesRegex(std::string("E/native: pixel_bytes_android_bitmap:[0-9]+ ") +
                                                           c.message + "\n"));
      }
    }
    EXPECT_EQ(LockCount(bitmap), 0);
    // A refused wrapper never locked the bitmap, so its destructor must not unlock it. The lock
    // count alone might not reveal such a stray call.
    EXPECT_EQ(Hook("unbalancedUnlocks"), 0);
  }
}

TEST_F(JavaHost, FailedLockLeavesNoPixelsAndNothingToUnlock) {
  jobject bitmap = BitmapWithLayout(8, 2, 32, ANDROID_BITMAP_FORMAT_RGBA_8888);
  // Arms one failure, which the constructor below uses up when it tries to lock.
  FailNextBitmapCalls(BitmapCall::kLock, 1);
  {
    PixelBytesAndroidBitmap wrapped(env_, bitmap);
    EXPECT_EQ(wrapped.buffer.host, nullptr);
    PixelBytes copy;
    // A failed wrapper is left with a null host, and InitFromBuffer turns that down, so a caller
    // that passes the buffer on gets false and no read through null.
    EXPECT_FALSE(copy.InitFromBuffer(wrapped.buffer));
  }
  EXPECT_EQ(LockCount(bitmap), 0);
  EXPECT_EQ(Hook("unbalancedUnlocks"), 0);

  FailNextBitmapCalls(BitmapCall::kGetInfo, 1);
  LogCapture capture;
  PixelBytesAndroidBitmap unread(env_, bitmap);
  EXPECT_EQ(unread.buffer.host, nullptr);
  // Failing to read the bitmap's info is logged with the same text as a format that is not
  // supported.
  EXPECT_THAT(capture.Drain(), testing::HasSubstr("Unsupported image format.\n"));
}

// Shows that the counter does move on a stray unlock; without this, the zeros expected by the
// other tests would prove little.
TEST_F(JavaHost, UnlockWithoutLockIsReported) {
  jobject bitmap = BitmapWithLayout(2, 2, 8, ANDROID_BITMAP_FORMAT_RGBA_8888);
  LogCapture capture;
  EXPECT_EQ(AndroidBitmap_unlockPixels(env_, bitmap), ANDROID_BITMAP_RESULT_BAD_PARAMETER);
  EXPECT_EQ(Hook("unbalancedUnlocks"), 1);
  EXPECT_EQ(capture.Drain(), "E/bitmap: AndroidBitmap_unlockPixels: bitmap is not locked.\n");
  AndroidBitmapInfo info;
  EXPECT_EQ(AndroidBitmap_getInfo(env_, nullptr, &info), ANDROID_BITMAP_RESULT_BAD_PARAMETER);
  EXPECT_EQ(AndroidBitmap_getInfo(env_, bitmap, &info), ANDROID_BITMAP_RESULT_SUCCESS);
  EXPECT_EQ(info.stride, 8u);
  EXPECT_EQ(info.format, ANDROID_BITMAP_FORMAT_RGBA_8888);
}

// Sample (x, y, c) of the test images.
uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>(10 * x + 3 * y + 60 * c + 1); }

// Builds a test image in the given layout. Within the sizes used here the sample values are all
// different and stay below 256, the largest being 10 * 4 + 3 * 2 + 60 * 3 + 1 = 227, so a swapped
// axis or channel shows up in a comparison.
std::unique_ptr<PixelBytes> Image(PixelBytes::Layout layout, int width, int height, int channels, int bytes = 1) {
  auto p = std::make_unique<PixelBytes>(layout);
  // The function returns a value, so ASSERT, which needs a void function, cannot be used here.
  EXPECT_TRUE(p->InitFromDimensions(width, height, channels, bytes));
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The steps come from the buffer itself, so the same loop fills planar, chunky and
        // row-planar images.
        const ptrdiff_t i = x * p->buffer.stride[0] + y * p->buffer.stride[1] + c * p->buffer.stride[2];
        // Strides count samples, hence the factor for bytes. memset repeats the value in each
        // byte, so a two-byte sample of value 1 is stored as 0x0101, or 257.
        std::memset(p->buffer.host + i * bytes, Sample(x, y, c), static_cast<size_t>(bytes));
      }
  return p;
}

TEST_F(JavaHost, BuffersBecomeArgb8888Bitmaps) {
  struct Case {
    PixelBytes::Layout layout;
    int channels;
  };
  for (Case c : {Case{PixelBytes::kPlanar, 3}, Case{PixelBytes::kChunky, 4}, Case{PixelBytes::kChunky, 3},
                 Case{PixelBytes::kPlanar, 1}, Case{PixelBytes::kPlanarRows, 2}}) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " channels " << c.channels);
    auto image = Image(c.layout, 5, 3, c.channels);
    jobject bitmap = AndroidBitmapFromBuffer(env_, &image->buffer);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(env_->GetObjectRefType(bitmap), JNILocalRefType);
    EXPECT_EQ(IntField(bitmap, "width"), 5);
    EXPECT_EQ(IntField(bitmap, "height"), 3);
    EXPECT_EQ(IntField(bitmap, "format"), ANDROID_BITMAP_FORMAT_RGBA_8888);
    // The function has to unlock the new bitmap before it returns it.
    EXPECT_EQ(LockCount(bitmap), 0);
    const uint8_t* px = Pixels(bitmap);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          // Pixel (1, 0) becomes 11, 0, 0, 0 from one channel, 11, 71, 0, 0 from two and 11, 71,
          // 131, 255 from three. Only the three-channel case gets a filled-in alpha.
          uint8_t want = ch < c.channels ? Sample(x, y, ch) : 0;  // createBitmap zeroes the rest
          if (c.channels == 3 && ch == 3) want = 255;             // opaque
          ASSERT_EQ(px[(y * 5 + x) * 4 + ch], want) << x << "," << y << "," << ch;
        }
  }
}

TEST_F(JavaHost, BitmapsThatCannotBeFilledAreNotReturned) {
  LogCapture capture;
  // Four chunky channels convert well at one byte per sample in the test above, so the two-byte
  // samples are what makes this copy fail.
  auto shorts = Image(PixelBytes::kChunky, 4, 4, 4, 2);
  EXPECT_EQ(AndroidBitmapFromBuffer(env_, &shorts->buffer), nullptr);
  EXPECT_THAT(capture.Drain(), testing::HasSubstr("AndroidBitmapFromBuffer: CopyBuffer failed.\n"));

  auto rgb = Image(PixelBytes::kPlanar, 4, 4, 3);
  FailNextBitmapCalls(BitmapCall::kLock, 1);
  EXPECT_EQ(AndroidBitmapFromBuffer(env_, &rgb->buffer), nullptr);
  EXPECT_THAT(capture.Drain(), testing::HasSubstr("AndroidBitmapFromBuffer: cannot lock the new bitmap.\n"));

  // createBitmap throws for a zero size: null, and the exception is cleared.
  buffer_t empty = rgb->buffer;
  // The struct copy still points at the pixels of rgb and differs only in its width.
  empty.extent[0] = 0;
  EXPECT_EQ(AndroidBitmapFromBuffer(env_, &empty), nullptr);
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_EQ(AndroidBitmapFromBuffer(env_, nullptr), nullptr);
}

// Gives the float fields steps of 1.5 from 0.25 up to 37.75 in marginBottom, all exact in binary,
// so that mixed-up fields cannot compare equal. Many are out of range as edits, such as 12.25 for
// cropLeft, so the bridge must carry values without clamping. A field added to PipelineParams
// belongs here as well: left at its default, it would compare equal even if the bridge dropped it.
PipelineParams Distinct() {
  PipelineParams p;
  float f = 0.25f;
  for (float* v : {&p.lightStrength, &p.colorStrength, &p.popStrength, &p.vignetteStrength, &p.vignetteCenterX,
                   &p.vignetteCenterY, &p.rotateAngle, &p.straightenAngle, &p.cropLeft, &p.cropTop, &p.cropRight,
                   &p.cropBottom, &p.lookIntensity, &p.zoomScale, &p.zoomCenterX, &p.zoomCenterY,
                   &p.ruleOfThirdsOpacity, &p.bannerOpacity, &p.cropAngle, &p.easterEggX, &p.easterEggY,
                   &p.easterEggAngle, &p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom}) {
    *v = f;
    f += 1.5f;
  }
  p.applyCrop = false;
  p.easterEggShow = true;
  p.look = 7;
  p.ruleOfThirdsCount = 9;
  p.easterEggFrame = 11;
  return p;
}

TEST_F(JavaHost, PipelineParamsCrossFieldByField) {
  jclass cls = env_->FindClass(orvane_editing_mobile_jni::kPipelineParamsClass);
  ASSERT_NE(cls, nullptr);
  // The Java defaults are the native defaults.
  jobject fresh = env_->NewObject(cls, env_->GetMethodID(cls, "<init>", "()V"));
  ASSERT_TRUE(NoPendingException(env_));
  EXPECT_EQ(PipelineParamsFromJava(env_, fresh), PipelineParams());

  // Every Java field arrives; the stored crop never crosses.
  PipelineParams native = Distinct();
  native.hasStoredCrop = true;
  native.storedCropLeft = native.storedCropTop = 0.3f;
  native.storedCropRight = native.storedCropBottom = 0.6f;
  jobject java = PipelineParamsToJava(env_, native);
  ASSERT_NE(java, nullptr);
  // Reads the Java object directly, because a round trip would hide two fields that are swapped in
  // the same way in both directions.
  EXPECT_EQ(env_->GetFloatField(java, env_->GetFieldID(cls, "marginBottom", "F")), native.marginBottom);
  EXPECT_EQ(env_->GetIntField(java, env_->GetFieldID(cls, "easterEggFrame", "I")), 11);
  PipelineParams back = PipelineParamsFromJava(env_, java);
  PipelineParams expected = Distinct();
  EXPECT_EQ(back, expected);
  EXPECT_FALSE(back.hasStoredCrop);
  // The default of 1, not the 0.6 set above.
  EXPECT_EQ(back.storedCropRight, 1.0f);

  // A Java object read and written back equals the original.
  jobject again = PipelineParamsToJava(env_, back);
  jmethodID equals = env_->GetMethodID(cls, "equals", "(Ljava/lang/Object;)Z");
  const bool same = env_->CallBooleanMethod(java, equals, again);
  // Comes before the next Java call, which must not be made while an exception is pending.
  ASSERT_TRUE(NoPendingException(env_));
  // Guards against an equals that says yes to everything.
  const bool differs = !env_->CallBooleanMethod(fresh, equals, again);
  ASSERT_TRUE(NoPendingException(env_));
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);
}

class Assets : public JavaHost {
 protected:
  void SetUp() override {
    JavaHost::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Ids are reused, so leftovers are removed first.
    root_ = std::filesystem::temp_directory_path() / ("pictorn-assets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(pictorn_test::WriteAssets(root_.string()));
    // Lets a test tell an asset of length zero from one that does not exist.
    std::ofstream(root_ / "empty.bin").close();
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    JavaHost::TearDown();
  }
  jobject NewAssetManager(const std::string& root) {
    jclass cls = env_->FindClass("android/content/res/AssetManager");
    jstring path = env_->NewStringUTF(root.c_str());
    jobject manager = env_->NewObject(cls, env_->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V"), path);
    EXPECT_TRUE(NoPendingException(env_));
    return manager;
  }
  std::filesystem::path root_;
};

TEST_F(Assets, FilesBelowTheRootOpenWhole) {
  AAssetManager* mgr = AAssetManager_fromJava(env_, NewAssetManager(root_.string()));
  ASSERT_NE(mgr, nullptr);
  // Two Java managers with the same root yield the same native manager.
  EXPECT_EQ(AAssetManager_fromJava(env_, NewAssetManager(root_.string())), mgr);

  AAsset* lut = AAssetManager_open(mgr, "luts/14.png", AASSET_MODE_BUFFER);
  ASSERT_NE(lut, nullptr);
  const auto length = static_cast<size_t>(AAsset_getLength(lut));
  EXPECT_EQ(length, std::filesystem::file_size(root_ / "luts" / "14.png"));
  // Copied before the close, since the buffer belongs to the asset and ends with it.
  std::string bytes(static_cast<const char*>(AAsset_getBuffer(lut)), length);
  AAsset_close(lut);
  unsigned w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(orvane_editing_mobile::DecodePng(bytes, &w, &h, &rgba));
  EXPECT_EQ(w, 34u);
  EXPECT_EQ(h, 289u);

  AAsset* empty = AAssetManager_open(mgr, "empty.bin", AASSET_MODE_BUFFER);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(AAsset_getLength(empty), 0);
  AAsset_close(empty);

  // A directory, an absolute path and an empty name are refused like a missing file. So are the
  // names with ".." or a double slash that would still lead below the root: the spelling of a name
  // counts, not just where it ends up.
  for (const char* name : {"missing.png", "luts", "../x", "luts/../luts/0.png", "/etc/hostname", "", "luts//0.png"}) {
    EXPECT_EQ(AAssetManager_open(mgr, name, AASSET_MODE_BUFFER), nullptr) << name;
  }
  EXPECT_EQ(AAssetManager_open(mgr, nullptr, AASSET_MODE_BUFFER), nullptr);
  EXPECT_EQ(AAssetManager_fromJava(env_, nullptr), nullptr);
}

}  // namespace
