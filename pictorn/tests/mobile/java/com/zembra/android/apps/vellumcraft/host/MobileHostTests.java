package com.zembra.android.apps.vellumcraft.host;

import android.content.Context;
import android.graphics.Bitmap;
import android.os.Build;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * The Java side of the photo engine on the host: the android.* stand-ins, the
 * application's records and the native library, driven through real JNI.
 * Prints "N passed, N failed" and exits non-zero on a failure.
 */
public final class MobileHostTests {
  interface Check {
    void run() throws Exception;
  }

  private static final List<String> failures = new ArrayList<>();
  private static int passed;

  static void check(boolean condition, String what) {
    if (!condition) {
      throw new AssertionError(what);
    }
  }

  static void test(String name, Check body) {
    try {
      HostLog.start();
      body.run();
      passed++;
    } catch (Throwable t) {
      failures.add(name + ": " + t);
      t.printStackTrace();
    } finally {
      HostLog.stop();
    }
  }

  /** A small photo-like image: a colour gradient with a bright disc. */
  static BufferedImage photo(int width, int height) {
    BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        int dx = x - width / 2;
        int dy = y - height / 3;
        boolean disc = dx * dx + dy * dy < (width * width) / 25;
        int r = disc ? 250 : (x * 255) / width;
        int g = disc ? 240 : (y * 255) / height;
        int b = disc ? 200 : 128;
        image.setRGB(x, y, (r << 16) | (g << 8) | b);
      }
    }
    return image;
  }

  public static void main(String[] args) throws Exception {
    test("the engine library loads", () ->
        Class.forName("com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer"));

    test("Java and native parameter defaults agree", () -> {
      PipelineParams defaults = new PipelineParams();
      check(HostNatives.defaultPipelineParams().equals(defaults), "native defaults " + HostNatives.defaultPipelineParams());
      check(defaults.applyCrop && defaults.cropRight == 1f && defaults.lookIntensity == 0.5f
          && defaults.ruleOfThirdsCount == 3 && defaults.zoomScale == 1f, "defaults " + defaults);
    });

    test("parameters cross to the engine and back unchanged", () -> {
      PipelineParams p = new PipelineParams();
      p.lightStrength = -0.75f;
      p.straightenAngle = 0.05f;
      p.cropLeft = 0.125f;
      p.look = 13;
      p.applyCrop = false;
      p.easterEggShow = true;
      p.easterEggFrame = 4;
      p.marginBottom = 96f;
      PipelineParams back = HostNatives.echoPipelineParams(p);
      check(back != p && back.equals(p), "echo " + back);
    });

    test("a photo bitmap is wrapped in place", () -> {
      Bitmap bitmap = Bitmap.fromImage(photo(120, 80));
      int[] view = HostNatives.wrapBitmap(bitmap);
      check(Arrays.equals(view, new int[] {1, 120, 80, 4, 4, 480, 1, 1}), Arrays.toString(view));
      check(bitmap.lockCount == 0, "lock count " + bitmap.lockCount);
      check(Bitmap.unbalancedUnlocks == 0, "unbalanced unlocks");
      check(HostLog.drain().isEmpty(), "log lines");
    });

    test("padded and 16-bit bitmaps are refused with the engine's message", () -> {
      int[] padded = HostNatives.wrapBitmap(Bitmap.withLayout(100, 2, 416, Bitmap.FORMAT_RGBA_8888));
      check(padded[0] == 0, "padded view " + Arrays.toString(padded));
      int[] rgb565 = HostNatives.wrapBitmap(Bitmap.createBitmap(10, 2, Bitmap.Config.RGB_565));
      check(rgb565[0] == 0, "565 view " + Arrays.toString(rgb565));
      String log = HostLog.drain();
      check(log.matches("E/native: pixel_bytes_android_bitmap:\\d+ Unsupported image layout.\n"
          + "E/native: pixel_bytes_android_bitmap:\\d+ Unsupported image format.\n"), log);
    });

    test("a planar image comes back as an opaque bitmap and a PNG", () -> {
      int w = 7;
      int h = 3;
      byte[] planes = new byte[w * h * 3];
      for (int i = 0; i < planes.length; i++) {
        planes[i] = (byte) (i * 5);
      }
      Bitmap bitmap = HostNatives.bitmapFromPlanes(w, h, 3, planes);
      check(bitmap != null && bitmap.getWidth() == w && bitmap.getHeight() == h, "bitmap");
      check(bitmap.getConfig() == Bitmap.Config.ARGB_8888, "config " + bitmap.getConfig());
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          int i = y * w + x;
          int want = 0xFF000000 | ((planes[i] & 0xff) << 16) | ((planes[w * h + i] & 0xff) << 8)
              | (planes[2 * w * h + i] & 0xff);
          check(bitmap.getPixel(x, y) == want, "pixel " + x + "," + y);
        }
      }
      File png = File.createTempFile("pictorn-host", ".png");
      try {
        bitmap.writePng(png);
        BufferedImage read = ImageIO.read(png);
        check(read.getRGB(6, 2) == bitmap.getPixel(6, 2), "PNG pixel");
      } finally {
        png.delete();
      }
    });

    test("the bitmap stand-in behaves like the platform's", () -> {
      check(Bitmap.Config.valueOf("ARGB_8888") == Bitmap.Config.ARGB_8888, "valueOf");
      Bitmap alpha = Bitmap.createBitmap(3, 2, Bitmap.Config.ALPHA_8);
      check(alpha.getRowBytes() == 3 && alpha.format == Bitmap.FORMAT_A_8, "A_8 layout");
      try {
        Bitmap.createBitmap(0, 5, Bitmap.Config.ARGB_8888);
        check(false, "a zero width was accepted");
      } catch (IllegalArgumentException expected) {
        // as on the device
      }
    });

    test("the context hands out the generated assets and the resources", () -> {
      String root = System.getProperty("pictorn.assets");
      check(root != null, "no -Dpictorn.assets");
      Context context = HostContext.create(root);
      for (int i = 0; i < 15; i++) {
        try (InputStream in = context.getAssets().open("luts/" + i + ".png")) {
          BufferedImage lut = ImageIO.read(in);
          check(lut.getWidth() == 34 && lut.getHeight() == 289, "size of luts/" + i + ".png");
        }
      }
      try (InputStream in = context.getAssets().open("easter_egg.png")) {
        check(ImageIO.read(in) != null, "easter_egg.png");
      }
      check(context.getResources().getColor(
          com.zembra.android.apps.vellumcraft.fragments.R.color.zub_main_background) == 0xFF212121, "colour");
      check(Build.VERSION.SDK_INT >= 16, "SDK level");
    });

    test("a GL context can be made current on this thread", () -> {
      check(HostGL.makeCurrent(4, 2), "no GL context");
      try {
        String renderer = HostGL.renderer();
        check(renderer != null && renderer.contains("llvmpipe"), "GL_RENDERER " + renderer);
        HostGL.clear(1f, 0f, 0f, 1f);
        byte[] pixels = HostGL.readPixels();
        check(pixels.length == 4 * 2 * 4, "framebuffer size " + pixels.length);
        check((pixels[0] & 0xff) == 255 && pixels[1] == 0 && (pixels[3] & 0xff) == 255, "cleared colour");
      } finally {
        HostGL.release();
      }
    });

    EditorBridgeTests.run();
    System.exit(summary());
  }

  /** Prints the counts and the failures; the process's exit code. */
  static int summary() {
    System.out.println(passed + " passed, " + failures.size() + " failed");
    for (String f : failures) {
      System.out.println("FAILED " + f);
    }
    return failures.isEmpty() ? 0 : 1;
  }
}
