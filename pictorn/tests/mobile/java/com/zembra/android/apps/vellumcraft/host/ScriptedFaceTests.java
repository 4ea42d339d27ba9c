package com.zembra.android.apps.vellumcraft.host;

import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.check;
import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.test;

import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.io.File;
import java.nio.file.Files;

/**
 * The estimation on a real photo with the face model of the scripted toolkit
 * (an assets folder whose model finds the astronaut's face), once detecting
 * the face and once with an edit list that carries no faces.
 */
final class ScriptedFaceTests {
  private ScriptedFaceTests() {}

  static final float kMaxStraighten = (float) Math.toRadians(27.5);

  /** Runs the estimation; checks the automatic values and returns the decoded edit list. */
  static String estimate(String name, byte[] editList, File out) throws Exception {
    Bitmap input = EditorBridgeTests.photo(new File(System.getProperty("pictorn.photos"), "astronaut.png"));
    NativeRenderer r = new NativeRenderer();
    r.allocate();
    try {
      r.initializeEditList(editList, true);
      check(r.initializeImage(EditorBridgeTests.context(), input).setEditListSuccess, name + ": initializeImage");
      check(r.computeEditingData(true), name + ": computeEditingData " + HostLog.drain());
      PipelineParams a = r.getAdjustmentsAutoParams(new PipelineParams());
      PipelineParams c = r.getCropAndRotateAutoParams(new PipelineParams());
      check(a.lightStrength >= -1f && a.lightStrength <= 1f, name + ": light " + a.lightStrength);
      check(a.colorStrength >= -1f && a.colorStrength <= 1f, name + ": colour " + a.colorStrength);
      check(a.popStrength == 0f || (a.popStrength >= 0.225f && a.popStrength <= 0.5f), name + ": pop " + a.popStrength);
      check(a.vignetteStrength >= -0.15f - 1e-6f && a.vignetteStrength <= 0f, name + ": vignette " + a.vignetteStrength);
      check(a.vignetteCenterX >= 0.33f && a.vignetteCenterX <= 0.66f && a.vignetteCenterY >= 0.33f
          && a.vignetteCenterY <= 0.66f, name + ": vignette centre " + a);
      check(Math.abs(c.straightenAngle) <= kMaxStraighten, name + ": straighten " + c.straightenAngle);
      check(c.rotateAngle == 0f, name + ": quarter turn " + c.rotateAngle);
      check(c.cropLeft >= 0f && c.cropLeft < c.cropRight && c.cropRight <= 1f && c.cropTop >= 0f
          && c.cropTop < c.cropBottom && c.cropBottom <= 1f, name + ": crop " + c);
      byte[] bytes = r.getEditListBytes();
      check(bytes != null && bytes.length > 0, name + ": edit list bytes");
      // The written list is accepted again.
      NativeRenderer again = new NativeRenderer();
      again.allocate();
      try {
        again.initializeEditList(bytes, true);
        check(again.isEditListValid(), name + ": the written list is not valid");
      } finally {
        again.dispose();
      }
      String text = EditorBridgeTests.decode(bytes);
      out.mkdirs();
      Files.writeString(new File(out, "scripted-" + name + "-editlist.txt").toPath(),
          "adjustments " + a + "\ncrop " + c + "\n" + text);
      return text;
    } finally {
      r.dispose();
    }
  }

  public static void main(String[] args) throws Exception {
    File out = new File(System.getProperty("pictorn.out"));
    test("astronaut: the scripted finder's face lands in the edit list", () -> {
      String text = estimate("detected", null, out);
      check(text.contains("compact_face_params") && text.contains("detection_confidence: 0.93")
          && text.contains("roll_angle: 2"), "face record\n" + text);
      check(text.contains("x: 180") && text.contains("y: 185"), "detector box\n" + text);
    });
    test("astronaut: an edit list without faces skips detection", () -> {
      String text = estimate("without-faces", EditorBridgeTests.fixture("faces_empty.bin"), out);
      check(!text.contains("compact_face_params"), "faces appeared\n" + text);
    });
    System.exit(MobileHostTests.summary());
  }
}
