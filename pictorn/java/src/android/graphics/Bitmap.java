package android.graphics;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;

/**
 * Host stand-in of the platform bitmap. The pixels live in a direct buffer so
 * that native code sees a stable address; RGBA_8888 pixels are stored as the
 * bytes R, G, B, A. The fields below are read by the native bitmap calls.
 */
public final class Bitmap {
  public enum Config {
    ALPHA_8(8, 1),
    RGB_565(4, 2),
    ARGB_4444(7, 2),
    ARGB_8888(1, 4);

    final int nativeFormat;
    final int bytesPerPixel;

    Config(int nativeFormat, int bytesPerPixel) {
      this.nativeFormat = nativeFormat;
      this.bytesPerPixel = bytesPerPixel;
    }
  }

  /** Native format numbers. */
  public static final int FORMAT_RGBA_8888 = 1;
  public static final int FORMAT_RGB_565 = 4;
  public static final int FORMAT_RGBA_4444 = 7;
  public static final int FORMAT_A_8 = 8;

  // Description and pixels, as the native calls read them.
  public final int width;
  public final int height;
  public final int stride;
  public final int format;
  public final ByteBuffer pixels;
  /** Locks currently held by native code. */
  public int lockCount;

  /** Unlocks of bitmaps that were not locked. */
  public static int unbalancedUnlocks;

  private Bitmap(int width, int height, int stride, int format) {
    long bytes = (long) stride * height;
    if (bytes > Integer.MAX_VALUE) {
      throw new IllegalArgumentException("bitmap too large: " + width + "x" + height);
    }
    this.width = width;
    this.height = height;
    this.stride = stride;
    this.format = format;
    this.pixels = ByteBuffer.allocateDirect((int) bytes);
  }

  public static Bitmap createBitmap(int width, int height, Config config) {
    if (width <= 0 || height <= 0) {
      throw new IllegalArgumentException("width and height must be > 0");
    }
    if (config == null) {
      throw new NullPointerException("config");
    }
    return new Bitmap(width, height, width * config.bytesPerPixel, config.nativeFormat);
  }

  /**
   * Host only: a bitmap with any row stride and format number, for refusals
   * of layouts the platform would never produce.
   */
  public static Bitmap withLayout(int width, int height, int stride, int format) {
    return new Bitmap(width, height, stride, format);
  }

  /** Host only: an ARGB_8888 copy of an image. */
  public static Bitmap fromImage(BufferedImage image) {
    Bitmap b = createBitmap(image.getWidth(), image.getHeight(), Config.ARGB_8888);
    for (int y = 0; y < b.height; y++) {
      for (int x = 0; x < b.width; x++) {
        b.setPixel(x, y, image.getRGB(x, y));
      }
    }
    return b;
  }

  /** Host only: the pixels as an ARGB image. */
  public BufferedImage toImage() {
    BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        image.setRGB(x, y, getPixel(x, y));
      }
    }
    return image;
  }

  /** Host only: writes the pixels as a PNG file. */
  public void writePng(File file) throws IOException {
    if (!ImageIO.write(toImage(), "png", file)) {
      throw new IOException("no PNG writer");
    }
  }

  public int getWidth() {
    return width;
  }

  public int getHeight() {
    return height;
  }

  public int getRowBytes() {
    return stride;
  }

  public int getByteCount() {
    return stride * height;
  }

  public Config getConfig() {
    for (Config c : Config.values()) {
      if (c.nativeFormat == format) {
        return c;
      }
    }
    return null;
  }

  /** The colour at (x, y) as 0xAARRGGBB (RGBA_8888 and A_8 bitmaps). */
  public int getPixel(int x, int y) {
    checkPixel(x, y);
    if (format == FORMAT_A_8) {
      return (pixels.get(y * stride + x) & 0xff) << 24;
    }
    int i = y * stride + 4 * x;
    int r = pixels.get(i) & 0xff;
    int g = pixels.get(i + 1) & 0xff;
    int b = pixels.get(i + 2) & 0xff;
    int a = pixels.get(i + 3) & 0xff;
    return (a << 24) | (r << 16) | (g << 8) | b;
  }

  public void setPixel(int x, int y, int color) {
    checkPixel(x, y);
    if (format == FORMAT_A_8) {
      pixels.put(y * stride + x, (byte) (color >>> 24));
      return;
    }
    int i = y * stride + 4 * x;
    pixels.put(i, (byte) (color >>> 16));
    pixels.put(i + 1, (byte) (color >>> 8));
    pixels.put(i + 2, (byte) color);
    pixels.put(i + 3, (byte) (color >>> 24));
  }

  private void checkPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      throw new IllegalArgumentException("pixel outside the bitmap: " + x + "," + y);
    }
    if (format != FORMAT_RGBA_8888 && format != FORMAT_A_8) {
      throw new UnsupportedOperationException("pixel access of format " + format);
    }
  }
}
