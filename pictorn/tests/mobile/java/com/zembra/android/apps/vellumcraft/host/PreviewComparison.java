package com.zembra.android.apps.vellumcraft.host;

import android.content.Context;
import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.io.File;
import java.io.IOException;

/**
 * A photo's GL preview beside its result render at the result's size: the
 * result keeps whole pixels of the straightened frame, so the preview is
 * shown with the crop of exactly those pixels. Leaves a GL context of that
 * size current on the calling thread (the caller releases it).
 */
final class PreviewComparison {
  Bitmap input;
  Bitmap result;
  Bitmap preview;
  Bitmap difference;
  PipelineParams params;
  int largest;
  double mean;

  private PreviewComparison() {}

  private static void require(boolean ok, String what) {
    if (!ok) {
      throw new AssertionError(what + " " + HostLog.drain());
    }
  }

  static PreviewComparison run(NativeRenderer r, Context context, Bitmap input, PipelineParams p) {
    PreviewComparison c = new PreviewComparison();
    c.input = input;
    Bitmap result = r.computeResultImage(p, false);
    require(result != null, "no result");
    double angle = Math.abs(p.straightenAngle);
    double ratio = Math.max((double) input.getWidth() / input.getHeight(),
        (double) input.getHeight() / input.getWidth());
    double scale = Math.cos(angle) + ratio * Math.sin(angle);
    double frameW = input.getWidth() / scale;
    double frameH = input.getHeight() / scale;
    // (half a pixel more, to keep the last whole pixel; never beyond the
    // frame, which an unturned photo fills)
    p.cropRight = (float) Math.min(1.0, (result.getWidth() + 0.5) / frameW);
    p.cropBottom = (float) Math.min(1.0, (result.getHeight() + 0.5) / frameH);
    result = r.computeResultImage(p, false);
    require(result != null, "no cropped result");
    p.cropRight = (float) (result.getWidth() / frameW);
    p.cropBottom = (float) (result.getHeight() / frameH);
    int w = result.getWidth();
    int h = result.getHeight();
    require(HostGL.makeCurrent(w, h), "no GL context");
    require(r.surfaceCreated(context) >= 2048, "maximum texture size");
    require(r.surfaceChanged(w, h), "surfaceChanged");
    require(r.setGPUInputImage(input, Bitmap.createBitmap(32, 8, Bitmap.Config.ARGB_8888), 0f), "setGPUInputImage");
    require(r.loadPopImageTexture() && r.loadLookupTable(), "textures");
    require(r.setPipelineParams(p), "setPipelineParams");
    require(r.drawFrame(), "drawFrame");
    Bitmap preview = r.getScreenShot();
    require(preview != null && preview.getWidth() == w && preview.getHeight() == h, "screenshot");
    Bitmap diff = Bitmap.createBitmap(w, h, Bitmap.Config.ARGB_8888);
    long total = 0;
    for (int y = 2; y < h - 2; y++) {
      for (int x = 2; x < w - 2; x++) {
        int a = preview.getPixel(x, y);
        int b = result.getPixel(x, y);
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          d = Math.max(d, Math.abs(((a >> shift) & 0xff) - ((b >> shift) & 0xff)));
        }
        total += d;
        c.largest = Math.max(c.largest, d);
        int g = Math.min(255, d * 16);
        diff.setPixel(x, y, 0xFF000000 | (g << 16) | (g << 8) | g);
      }
    }
    c.mean = (double) total / ((w - 4) * (h - 4));
    c.result = result;
    c.preview = preview;
    c.difference = diff;
    c.params = p;
    return c;
  }

  /** Writes PREFIX-input, -result, -preview and -difference PNGs. */
  void write(File out, String prefix) throws IOException {
    out.mkdirs();
    input.writePng(new File(out, prefix + "-input.png"));
    result.writePng(new File(out, prefix + "-result.png"));
    preview.writePng(new File(out, prefix + "-preview.png"));
    difference.writePng(new File(out, prefix + "-difference.png"));
  }

  String summary() {
    return String.format("preview against result (%d x %d): largest difference %d, mean %.3f", result.getWidth(),
        result.getHeight(), largest, mean);
  }
}
