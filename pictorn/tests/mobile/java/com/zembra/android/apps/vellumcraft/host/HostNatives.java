package com.zembra.android.apps.vellumcraft.host;

import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;

/** Test-only entries into the engine's bitmap and parameter exchange. */
public final class HostNatives {
  static {
    System.loadLibrary("pictorn_testhost");
  }

  private HostNatives() {}

  /**
   * Wraps the bitmap as the engine does and describes the view: {pixels are
   * the bitmap's own ? 1 : 0, width, height, channels, x, y and channel
   * strides, bytes per sample}.
   */
  public static native int[] wrapBitmap(Bitmap bitmap);

  /** The planar image (channel after channel) as a new bitmap. */
  public static native Bitmap bitmapFromPlanes(int width, int height, int channels, byte[] planes);

  /** The record read into the engine and written back. */
  public static native PipelineParams echoPipelineParams(PipelineParams params);

  /** The engine's default record. */
  public static native PipelineParams defaultPipelineParams();
}
