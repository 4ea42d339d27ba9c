package com.zembra.android.apps.vellumcraft.host;

import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.check;
import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.test;

import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.Look;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.io.File;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Fresh photos (no face data in their edit list) through the face model the
 * engine ships in its assets: the faces land in the edit list beside the faces
 * OpenCV's own detector finds on the same photo, and the automatic values, the
 * looks and the final render come back; a plain crop renders on any photo.
 */
final class FaceTests {
  private FaceTests() {}

  /** OpenCV's faces per photo file name, as x, y, w, h. */
  static Map<String, List<int[]>> openCvFaces() throws Exception {
    Map<String, List<int[]>> faces = new HashMap<>();
    for (String line : Files.readAllLines(
        new File(System.getProperty("pictorn.fixtures"), "opencv_faces.txt").toPath())) {
      String[] f = line.trim().split(" ");
      faces.computeIfAbsent(f[0], k -> new ArrayList<>()).add(new int[] {
          Integer.parseInt(f[1]), Integer.parseInt(f[2]), Integer.parseInt(f[3]), Integer.parseInt(f[4])});
    }
    return faces;
  }

  /**
   * OpenCV's face on a photo of one face: its largest box (the cascade may add smaller false
   * ones, as on the astronaut's suit).
   */
  static int[] openCvFace(Map<String, List<int[]>> faces, String file) {
    int[] best = null;
    for (int[] b : faces.getOrDefault(file, new ArrayList<>())) {
      if (best == null || b[2] > best[2]) {
        best = b;
      }
    }
    return best;
  }

  /** The detector boxes of the decoded edit list, as x0, y0, x1, y1. */
  static List<int[]> detectorBoxes(String text) {
    List<int[]> boxes = new ArrayList<>();
    Pattern p = Pattern.compile("detector_bounding_box \\{\\s*corner1 \\{\\s*x: (-?\\d+)\\s*y: (-?\\d+)\\s*\\}"
        + "\\s*corner2 \\{\\s*x: (-?\\d+)\\s*y: (-?\\d+)");
    Matcher m = p.matcher(text);
    while (m.find()) {
      boxes.add(new int[] {Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2)),
          Integer.parseInt(m.group(3)), Integer.parseInt(m.group(4))});
    }
    return boxes;
  }

  static double iou(int[] box, int[] cv) {
    double ix = Math.max(0, Math.min(box[2], cv[0] + cv[2]) - Math.max(box[0], cv[0]));
    double iy = Math.max(0, Math.min(box[3], cv[1] + cv[3]) - Math.max(box[1], cv[1]));
    double inter = ix * iy;
    double union = (double) (box[2] - box[0]) * (box[3] - box[1]) + (double) cv[2] * cv[3] - inter;
    return union > 0 ? inter / union : 0;
  }

  static Bitmap photo(String file) throws Exception {
    return EditorBridgeTests.photo(new File(System.getProperty("pictorn.photos"), file));
  }

  /** A renderer on the photo with no edit list, its editing data computed. */
  static NativeRenderer estimated(Bitmap input, String file, boolean needsEstimation) {
    NativeRenderer r = new NativeRenderer();
    r.allocate();
    r.initializeEditList(null, true);
    check(r.initializeImage(EditorBridgeTests.context(), input).setEditListSuccess, file + ": initializeImage");
    check(r.computeEditingData(needsEstimation), file + ": computeEditingData " + HostLog.drain());
    return r;
  }

  /** The application's flow on a fresh photo; returns the decoded edit list. */
  static String fresh(String file, File out) throws Exception {
    Bitmap input = photo(file);
    NativeRenderer r = estimated(input, file, true);
    try {
      PipelineParams a = r.getAdjustmentsAutoParams(new PipelineParams());
      PipelineParams c = r.getCropAndRotateAutoParams(a);
      check(a != null && c != null, file + ": automatic values");
      Look[] looks = r.getLooks(32);
      check(looks != null && looks.length == 15, file + ": looks " + HostLog.drain());
      Bitmap result = r.computeResultImage(c, true);
      check(result != null && result.getWidth() > input.getWidth() / 2, file + ": final render " + HostLog.drain());
      byte[] bytes = r.getEditListBytes();
      check(bytes != null && bytes.length > 0, file + ": edit list bytes");
      String text = EditorBridgeTests.decode(bytes);
      out.mkdirs();
      result.writePng(new File(out, "fresh-" + file.replace(".png", "") + "-result.png"));
      Files.writeString(new File(out, "fresh-" + file.replace(".png", "") + "-editlist.txt").toPath(),
          "adjustments " + a + "\ncrop " + c + "\n" + text);
      return text;
    } finally {
      r.dispose();
    }
  }

  public static void main(String[] args) throws Exception {
    File out = new File(System.getProperty("pictorn.out"));
    Map<String, List<int[]>> cv = openCvFaces();
    test("astronaut, fresh: the shipped model's strongest face is OpenCV's", () -> {
      int[] face = openCvFace(cv, "astronaut.png");
      check(face != null, "OpenCV's faces " + cv.keySet());
      List<int[]> boxes = detectorBoxes(fresh("astronaut.png", out));
      double best = 0;
      for (int[] b : boxes) {
        best = Math.max(best, iou(b, face));
      }
      System.out.printf("astronaut: %d faces in the edit list, best IoU with OpenCV's face %.2f%n", boxes.size(), best);
      // one face, OpenCV's (the merged box, its raw hits weighed by their confidence, runs about a
      // seventh wider than OpenCV's)
      check(boxes.size() == 1 && iou(boxes.get(0), face) >= 0.75, "faces " + boxes.size() + ", best IoU " + best);
    });
    for (String file : new String[] {"coffee.png", "chelsea.png"}) {
      test(file + ", fresh: no face, and the estimation and the final render come back", () -> {
        check(!cv.containsKey(file), "OpenCV finds a face on " + file);
        List<int[]> boxes = detectorBoxes(fresh(file, out));
        System.out.printf("%s: %d faces in the edit list (OpenCV: none)%n", file, boxes.size());
        check(boxes.isEmpty(), file + ": faces " + boxes.size());
      });
    }
    test("a plain crop renders on a fresh photo, with or without faces", () -> {
      for (String file : new String[] {"astronaut.png", "coffee.png"}) {
        Bitmap input = photo(file);
        NativeRenderer r = estimated(input, file, false);
        try {
          PipelineParams crop = new PipelineParams();
          crop.cropLeft = 0.25f;
          crop.cropTop = 0.1f;
          crop.cropRight = 0.75f;
          crop.cropBottom = 0.6f;
          Bitmap result = r.computeResultImage(crop, true);
          check(result != null, file + ": crop " + HostLog.drain());
          check(Math.abs(result.getWidth() - input.getWidth() / 2) <= 1
              && Math.abs(result.getHeight() - input.getHeight() / 2) <= 1,
              file + ": size " + result.getWidth() + "x" + result.getHeight());
          int x0 = input.getWidth() / 4;
          int y0 = input.getHeight() / 10;
          for (int y = 0; y < result.getHeight(); y += 37) {
            for (int x = 0; x < result.getWidth(); x += 41) {
              check((result.getPixel(x, y) | 0xFF000000) == (input.getPixel(x0 + x, y0 + y) | 0xFF000000),
                  file + ": pixel " + x + "," + y);
            }
          }
        } finally {
          r.dispose();
        }
      }
    });
    System.exit(MobileHostTests.summary());
  }
}
