package com.zembra.android.apps.vellumcraft.nativebridge;

import android.graphics.Bitmap;
import android.graphics.Point;
import android.graphics.RectF;
import com.zembra.android.apps.vellumcraft.renderer.EditProcessorInitializationResult;
import com.zembra.android.apps.vellumcraft.renderer.Look;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;

/** The photo engine's native renderer; one object per photo being edited. */
public class NativeRenderer {
  static {
    System.loadLibrary("pictorn");
  }

  /** Address of the native edit processor; 0 when none. */
  private long editProcessorHandle;
  /** Address of a parsed edit list waiting for initializeImage; 0 when none. */
  private long editListHandle;
  private boolean isEditListValid;
  private boolean isNDEEnabled;

  // Lifetime, edit list and estimation.
  public native void allocate();

  public native void dispose();

  public native EditProcessorInitializationResult initializeImage(Object context, Bitmap image);

  public native Point initializeEditList(byte[] editList, boolean isNDEEnabled);

  public native byte[] getEditListBytes();

  public native boolean computeEditingData(boolean needsEstimation);

  public native void cancelComputeEditingData();

  public native Bitmap computeResultImage(PipelineParams params, boolean finalize);

  public native boolean setPipelineParams(PipelineParams params);

  public native PipelineParams getPipelineParams();

  public native PipelineParams getAdjustmentsAutoParams(PipelineParams params);

  public native PipelineParams getCropAndRotateAutoParams(PipelineParams params);

  public native Look[] getLooks(int size);

  // GPU preview, on the GL thread with its context current.
  public native int surfaceCreated(Object context);

  public native boolean surfaceChanged(int width, int height);

  public native boolean drawFrame();

  public native boolean setGPUInputImage(Bitmap image, Bitmap banner, float forcedAspectRatio);

  public native boolean loadPopImageTexture();

  public native boolean loadLookupTable();

  public native Bitmap getScreenShot();

  public native void markProcessorInitialized(boolean initialized);

  public native void setForcedAspectRatio(float ratio);

  // Preview geometry and gestures.
  public native RectF getImageScreenRect(PipelineParams params);

  public native PipelineParams zoomCenterForMove(PipelineParams params);

  public native boolean isCropWidthConstrained(
      PipelineParams params, float left, float top, float right, float bottom);

  public native RectF getUserFriendlyCropCoordinates(PipelineParams params);

  public native PipelineParams magicMove(
      PipelineParams params,
      float imageScale,
      int movingCorners,
      float forcedRatio,
      boolean snapToSquare,
      float left,
      float top,
      float right,
      float bottom);

  public native PipelineParams magicPinch(
      PipelineParams params, float scale, float left, float top, float right, float bottom);

  public native PipelineParams magicStraighten(
      PipelineParams params, float angleChange, float forcedRatio);

  public native PipelineParams followCrop(PipelineParams params, float straightenAngle);

  public native PipelineParams fitAndRotateRect(
      PipelineParams from, PipelineParams to, float width, float height);

  public native void resizeCropRectWithForcedAspectRatio(
      float ratio,
      int corner,
      float left1,
      float top1,
      float right1,
      float bottom1,
      float left2,
      float top2,
      float right2,
      float bottom2,
      RectF out);

  public native void changeToDesiredCropRect(
      float rotateAngle,
      float invert,
      float aspectRatio,
      float left,
      float top,
      float right,
      float bottom,
      RectF out);

  public native PipelineParams computeRotationAnimationPipelineParams(
      PipelineParams start, PipelineParams end, float t, float[] factors, PipelineParams out);

  public native PipelineParams computeEndPipelineParamsForResetRotateAnimation(
      PipelineParams start, float rotateAngle, boolean clockwise, PipelineParams end);

  public native float[] computeSmoothFactorForResetRotateAnimation(
      PipelineParams start, PipelineParams end);

  public boolean isEditListValid() {
    return isEditListValid;
  }

  public boolean isNDEEnabled() {
    return isNDEEnabled;
  }
}
