package com.zembra.android.apps.vellumcraft.renderer;

/**
 * The current look of a photo, exchanged with the native engine field by
 * field. Angles are radians; the crop is in fractions of the rotated and
 * straightened image.
 */
public class PipelineParams {
  public float lightStrength = 0f;
  public float colorStrength = 0f;
  public float popStrength = 0f;
  public float vignetteStrength = 0f;
  public float vignetteCenterX = 0.5f;
  public float vignetteCenterY = 0.5f;
  public boolean applyCrop = true;
  public float rotateAngle = 0f;
  public float straightenAngle = 0f;
  public float cropLeft = 0f;
  public float cropTop = 0f;
  public float cropRight = 1f;
  public float cropBottom = 1f;
  public int look = 0;
  public float lookIntensity = 0.5f;
  public float zoomScale = 1f;
  public float zoomCenterX = 0.5f;
  public float zoomCenterY = 0.5f;
  public float ruleOfThirdsOpacity = 0f;
  public int ruleOfThirdsCount = 3;
  public float bannerOpacity = 0f;
  public float cropAngle = 0f;
  public boolean easterEggShow = false;
  public float easterEggX = 0f;
  public float easterEggY = 0f;
  public float easterEggAngle = 0f;
  public int easterEggFrame = 0;
  public float marginLeft = 0f;
  public float marginTop = 0f;
  public float marginRight = 0f;
  public float marginBottom = 0f;

  public PipelineParams() {}

  private Object[] values() {
    return new Object[] {
      lightStrength, colorStrength, popStrength, vignetteStrength, vignetteCenterX,
      vignetteCenterY, applyCrop, rotateAngle, straightenAngle, cropLeft, cropTop, cropRight,
      cropBottom, look, lookIntensity, zoomScale, zoomCenterX, zoomCenterY, ruleOfThirdsOpacity,
      ruleOfThirdsCount, bannerOpacity, cropAngle, easterEggShow, easterEggX, easterEggY,
      easterEggAngle, easterEggFrame, marginLeft, marginTop, marginRight, marginBottom
    };
  }

  @Override
  public boolean equals(Object o) {
    return o instanceof PipelineParams
        && java.util.Arrays.equals(values(), ((PipelineParams) o).values());
  }

  @Override
  public int hashCode() {
    return java.util.Arrays.hashCode(values());
  }

  @Override
  public String toString() {
    return "PipelineParams" + java.util.Arrays.toString(values());
  }
}
