package com.zembra.android.apps.vellumcraft.host;

import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.check;
import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.test;

import android.content.Context;
import android.graphics.Bitmap;
import android.graphics.Point;
import android.graphics.RectF;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.EditProcessorInitializationResult;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import javax.imageio.ImageIO;

/**
 * The engine driven through NativeRenderer as the application drives it:
 * allocate, edit list, image, estimation on a worker thread, automatic
 * values, result image and edit-list bytes, on real photos.
 */
final class EditorBridgeTests {
  private EditorBridgeTests() {}

  private static String property(String name) {
    String value = System.getProperty(name);
    check(value != null, "no -D" + name);
    return value;
  }

  static byte[] fixture(String name) throws IOException {
    return Files.readAllBytes(new File(property("pictorn.fixtures"), name).toPath());
  }

  static Bitmap photo(File file) throws IOException {
    BufferedImage image = ImageIO.read(file);
    check(image != null, "cannot read " + file);
    return Bitmap.fromImage(image);
  }

  static Context context() {
    return HostContext.create(property("pictorn.assets"));
  }

  /** The edit-list bytes as protoc decodes them against the project's definitions. */
  static String decode(byte[] bytes) throws Exception {
    List<String> command = new ArrayList<>();
    command.add("protoc");
    command.add("-I");
    command.add(property("pictorn.proto.dir"));
    command.add("--decode=orvane_editing_filters.EditList");
    for (String f : property("pictorn.proto.files").split(";")) {
      command.add(f);
    }
    Process p = new ProcessBuilder(command).directory(new File(property("pictorn.proto.dir")))
        .redirectErrorStream(true).start();
    p.getOutputStream().write(bytes);
    p.getOutputStream().close();
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (InputStream in = p.getInputStream()) {
      in.transferTo(out);
    }
    String text = out.toString(StandardCharsets.UTF_8);
    check(p.waitFor() == 0, "protoc --decode failed: " + text);
    return text;
  }

  /** The application's sequence on one photo; writes input, result and decoded list. */
  static void flow(String name, Bitmap input, byte[] editList, File out) throws Exception {
    NativeRenderer r = new NativeRenderer();
    r.allocate();
    try {
      Point size = r.initializeEditList(editList, true);
      check(r.isEditListValid(), name + ": list not valid");
      check(size == null || size.x > 0, name + ": image size " + size);
      EditProcessorInitializationResult init = r.initializeImage(context(), input);
      check(init.jniInitializationSuccess && init.setEditListSuccess, name + ": initializeImage");
      AtomicReference<Boolean> computed = new AtomicReference<>(false);
      Thread worker = new Thread(() -> computed.set(r.computeEditingData(true)));
      worker.start();
      worker.join();
      check(computed.get(), name + ": computeEditingData " + HostLog.drain());
      PipelineParams adjustments = r.getAdjustmentsAutoParams(new PipelineParams());
      PipelineParams crop = r.getCropAndRotateAutoParams(adjustments);
      check(adjustments != null && crop != null, name + ": automatic values");
      check(crop.cropLeft == 0f && crop.cropRight == 1f && crop.rotateAngle == 0f, name + ": crop " + crop);
      // Neutral parameters run no stage: the result is the photo itself.
      Bitmap plain = r.computeResultImage(new PipelineParams(), false);
      check(plain != null, name + ": no neutral result " + HostLog.drain());
      check(plain.getWidth() == input.getWidth() && plain.getHeight() == input.getHeight(), name + ": size");
      for (int y = 0; y < input.getHeight(); y += 97) {
        for (int x = 0; x < input.getWidth(); x += 89) {
          check((plain.getPixel(x, y) | 0xFF000000) == (input.getPixel(x, y) | 0xFF000000),
              name + ": pixel " + x + "," + y);
        }
      }
      Bitmap result = r.computeResultImage(crop, true);
      String renderLog = log();
      check(result != null, name + ": no result " + renderLog);
      // A straightened photo keeps the part that stays covered.
      boolean straight = Math.abs(crop.straightenAngle) < 0.001f;
      check(straight ? result.getWidth() == input.getWidth() && result.getHeight() == input.getHeight()
          : result.getWidth() < input.getWidth() && result.getHeight() < input.getHeight()
              && result.getWidth() > input.getWidth() / 2, name + ": size " + result.getWidth() + "x"
          + result.getHeight() + " under " + crop);
      boolean neutral = Math.abs(crop.lightStrength) < 0.001f && Math.abs(crop.colorStrength) < 0.001f
          && Math.abs(crop.popStrength) < 0.001f && Math.abs(crop.vignetteStrength) < 0.001f && crop.look == 0
          && Math.abs(crop.straightenAngle) < 0.001f;
      int changed = straight ? 0 : 1;
      for (int y = 0; straight && y < input.getHeight(); y += 7) {
        for (int x = 0; x < input.getWidth(); x += 5) {
          if ((result.getPixel(x, y) | 0xFF000000) != (input.getPixel(x, y) | 0xFF000000)) changed++;
        }
      }
      check(neutral == (changed == 0), name + ": " + changed + " changed pixels under " + crop);
      check(renderLog.contains("Total time for Auto Enhance is "), name + ": render report " + renderLog);
      byte[] bytes = r.getEditListBytes();
      check(bytes != null && bytes.length > 0, name + ": edit list bytes");
      String text = decode(bytes);
      check(text.contains("[orvane_editing_auto_enhance.light_filter_params]")
          && text.contains("face_data"), name + ": decoded list\n" + text);
      out.mkdirs();
      input.writePng(new File(out, name + "-input.png"));
      result.writePng(new File(out, name + "-result.png"));
      Files.writeString(new File(out, name + "-editlist.txt").toPath(),
          "automatic " + adjustments + "\n" + bytes.length + " bytes\n" + text);
    } finally {
      r.dispose();
    }
  }

  /** The edit-list bytes of a quarter turn with this straightening and crop on the photo. */
  static byte[] listMadeOn(Bitmap photo, float straighten, float[] crop) {
    NativeRenderer r = new NativeRenderer();
    r.allocate();
    try {
      r.initializeEditList(null, true);
      check(r.initializeImage(context(), photo).setEditListSuccess, "initializeImage");
      check(r.computeEditingData(false), "estimation " + log());
      PipelineParams p = new PipelineParams();
      p.rotateAngle = (float) (Math.PI / 2);
      p.straightenAngle = straighten;
      p.cropLeft = crop[0];
      p.cropTop = crop[1];
      p.cropRight = crop[2];
      p.cropBottom = crop[3];
      check(r.computeResultImage(p, false) != null, "render where the list is made " + log());
      byte[] bytes = r.getEditListBytes();
      check(bytes != null, "edit list bytes " + log());
      return bytes;
    } finally {
      r.dispose();
    }
  }

  /** The mean red, green and blue of the 5 x 5 pixels around (x, y). */
  static int[] meanAround(Bitmap b, int x, int y) {
    int[] sum = new int[3];
    for (int dy = -2; dy <= 2; dy++) {
      for (int dx = -2; dx <= 2; dx++) {
        int p = b.getPixel(x + dx, y + dy);
        sum[0] += (p >> 16) & 0xff;
        sum[1] += (p >> 8) & 0xff;
        sum[2] += p & 0xff;
      }
    }
    return new int[] {sum[0] / 25, sum[1] / 25, sum[2] / 25};
  }

  static String log() {
    return HostLog.drain();
  }

  static void run() {
    // First in the process: two renderers race the one-time asset loading.
    test("two first initializeImage calls race the asset loading", () -> {
      Bitmap small = Bitmap.fromImage(MobileHostTests.photo(64, 48));
      List<Thread> threads = new ArrayList<>();
      List<Boolean> results = java.util.Collections.synchronizedList(new ArrayList<>());
      for (int i = 0; i < 2; i++) {
        threads.add(new Thread(() -> {
          NativeRenderer r = new NativeRenderer();
          r.allocate();
          r.initializeEditList(null, true);
          results.add(r.initializeImage(context(), small).jniInitializationSuccess);
          r.dispose();
        }));
      }
      for (Thread t : threads) {
        t.start();
      }
      for (Thread t : threads) {
        t.join();
      }
      check(results.size() == 2 && results.get(0) && results.get(1), "results " + results);
      String lines = log();
      check(lines.split("Loading face detection module", -1).length == 2, "assets loaded once:\n" + lines);
    });

    test("the application's flow on real photos and their large and turned copies", () -> {
      File photos = new File(property("pictorn.photos"));
      File variants = new File(property("pictorn.fixtures"));
      File out = new File(property("pictorn.out"));
      byte[] faces = fixture("faces_empty.bin");
      flow("astronaut", photo(new File(photos, "astronaut.png")), faces, out);
      flow("coffee", photo(new File(photos, "coffee.png")), faces, out);
      flow("rocket", photo(new File(variants, "rocket.png")), faces, out);
      flow("astronaut-4000x3000", photo(new File(variants, "astronaut-4000x3000.png")), faces, out);
      flow("astronaut-portrait", photo(new File(variants, "astronaut-portrait.png")), faces, out);
    });

    test("the GL preview of a photo matches its result render", () -> {
      File out = new File(property("pictorn.out"));
      Bitmap input = photo(new File(property("pictorn.photos"), "astronaut.png"));
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      try {
        r.initializeEditList(fixture("faces_empty.bin"), true);
        check(r.initializeImage(context(), input).setEditListSuccess, "initializeImage");
        AtomicReference<Boolean> computed = new AtomicReference<>(false);
        Thread worker = new Thread(() -> computed.set(r.computeEditingData(true)));
        worker.start();
        worker.join();
        check(computed.get(), "computeEditingData " + log());
        PipelineParams p = r.getAdjustmentsAutoParams(new PipelineParams());
        p.colorStrength = Math.max(p.colorStrength, 0.3f);
        p.popStrength = Math.max(p.popStrength, 0.5f);
        p.straightenAngle = (float) Math.toRadians(5);
        p.look = 3;
        p.vignetteStrength = -0.3f;
        try {
          PreviewComparison c = PreviewComparison.run(r, context(), input, p);
          System.out.println("astronaut: " + c.summary());
          c.write(out, "gl-astronaut");
          check(c.largest <= 24 && c.mean < 3.0, "preview differs: " + c.summary());
          int h = c.result.getHeight();

          // The crop tool: frame, rule of thirds and the easter egg over the turned photo.
          PipelineParams crop = HostNatives.echoPipelineParams(c.params);
          crop.applyCrop = false;
          crop.cropLeft = 0.2f;
          crop.cropRight = 0.8f;
          crop.ruleOfThirdsOpacity = 0.8f;
          crop.easterEggShow = true;
          crop.easterEggX = 0.5f;
          crop.easterEggY = 0.5f;
          check(r.setPipelineParams(crop) && r.drawFrame(), "crop frame " + log());
          Bitmap frame = r.getScreenShot();
          frame.writePng(new File(out, "gl-astronaut-crop-frame.png"));
          check((frame.getPixel(2, h / 2) & 0xff) < (c.preview.getPixel(2, h / 2) & 0xff)
              || (frame.getPixel(2, h / 2) & 0xffffff) == 0, "outside the crop is dimmed");
          // The crop's border: white while no aspect ratio is forced, the
          // fixed-aspect colour of the resources once one is.
          RectF shown = r.getImageScreenRect(crop);
          int bx = Math.round(shown.left + shown.width() * crop.cropLeft) - 1;
          int by = Math.round(shown.top + shown.height() * (crop.cropTop + crop.cropBottom) / 2);
          check((frame.getPixel(bx, by) & 0xffffff) == 0xffffff,
              "free border " + Integer.toHexString(frame.getPixel(bx, by)) + " at " + bx + "," + by);
          r.setForcedAspectRatio(1.5f);
          check(r.setPipelineParams(crop) && r.drawFrame(), "forced crop frame " + log());
          int forced = r.getScreenShot().getPixel(bx, by) & 0xffffff;
          check(forced == 0x4285f4, "forced border " + Integer.toHexString(forced));
          r.setForcedAspectRatio(0f);
          for (float t : new float[] {0f, 0.5f, 1f}) {
            PipelineParams end = r.computeEndPipelineParamsForResetRotateAnimation(
                crop, (float) (Math.PI / 2), true, HostNatives.echoPipelineParams(crop));
            float[] factors = r.computeSmoothFactorForResetRotateAnimation(crop, end);
            check(factors != null && factors.length == 2 && factors[0] > 0, "factors");
            PipelineParams at =
                r.computeRotationAnimationPipelineParams(crop, end, t, factors, HostNatives.echoPipelineParams(crop));
            check(at != null && r.setPipelineParams(at) && r.drawFrame(), "animation " + t + " " + log());
            r.getScreenShot().writePng(new File(out, "gl-astronaut-turn-" + t + ".png"));
          }
        } finally {
          HostGL.release();
        }
      } finally {
        r.dispose();
      }
    });

    test("without face data the shipped face model runs on the photo", () -> {
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      r.initializeEditList(null, true);
      check(r.initializeImage(context(), Bitmap.fromImage(MobileHostTests.photo(64, 48))).setEditListSuccess,
          "setEditListSuccess");
      check(r.computeEditingData(true), "estimation " + log());
      check(decode(r.getEditListBytes()).contains("face_data"), "no face data");
      r.dispose();
    });

    test("a turned, straightened and cropped list made on a square photo on a 16:10 one", () -> {
      File photos = new File(property("pictorn.photos"));
      Bitmap square = photo(new File(photos, "astronaut.png"));
      BufferedImage coffee = ImageIO.read(new File(photos, "coffee.png"));
      Bitmap wide = Bitmap.fromImage(coffee.getSubimage(0, 12, 600, 375));
      float straighten = (float) Math.toRadians(6);
      // A quarter turn, 6 degrees and a crop near the frame's edges; and a
      // small crop in its top left corner, which lies outside the straightened
      // frame of the wider photo.
      byte[] nearEdges = listMadeOn(square, straighten, new float[] {0.01f, 0.01f, 0.99f, 0.99f});
      byte[] corner = listMadeOn(square, straighten, new float[] {0f, 0f, 0.02f, 0.02f});
      check(decode(nearEdges).contains("rotation: ROTATION_90"), "turned list\n" + decode(nearEdges));

      NativeRenderer r = new NativeRenderer();
      r.allocate();
      try {
        r.initializeEditList(nearEdges, true);
        EditProcessorInitializationResult init = r.initializeImage(context(), wide);
        check(init.jniInitializationSuccess && init.setEditListSuccess, "list on the wide photo " + log());
        check(r.computeEditingData(false), "estimation " + log());
        PipelineParams p = r.getPipelineParams();
        check(Math.abs(p.rotateAngle - Math.PI / 2) < 1e-4 && Math.abs(p.straightenAngle - straighten) < 1e-4,
            "angles " + p);
        check(p.cropLeft >= 0f && p.cropTop >= 0f && p.cropRight <= 1f && p.cropBottom <= 1f, "crop " + p);
        Bitmap result = r.computeResultImage(p, false);
        check(result != null, "no render of the list " + log());
        // the whole straightened frame of the turned photo: portrait, the
        // photo's sides over the straighten zoom
        double zoom = Math.cos(straighten) + 1.6 * Math.sin(straighten);
        check(Math.abs(result.getWidth() - 375 / zoom) <= 2 && Math.abs(result.getHeight() - 600 / zoom) <= 2,
            "size " + result.getWidth() + "x" + result.getHeight());
        // turned about its centre: the centres agree
        int[] in = meanAround(wide, 300, 187);
        int[] out = meanAround(result, result.getWidth() / 2, result.getHeight() / 2);
        for (int c = 0; c < 3; c++) {
          check(Math.abs(in[c] - out[c]) <= 12, "centre channel " + c + ": " + in[c] + " against " + out[c]);
        }
        check(r.computeResultImage(p, true) != null, "final render " + log());

        // the corner crop leaves nothing of the wide photo: the list is not applied
        r.initializeEditList(corner, true);
        init = r.initializeImage(context(), wide);
        check(init.jniInitializationSuccess && !init.setEditListSuccess, "corner list applied");
        check(log().contains("SetEditList: the edit list cannot render on this photo."), "refusal log");
        // on the square photo it renders
        r.initializeEditList(corner, true);
        check(r.initializeImage(context(), square).setEditListSuccess, "corner list on the square " + log());
        check(r.computeEditingData(false) && r.computeResultImage(r.getPipelineParams(), true) != null,
            "corner render on the square " + log());
      } finally {
        r.dispose();
      }
    });

    test("edit list parsing, validity and the NDE switch", () -> {
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      check(r.initializeEditList(null, true) == null && r.isEditListValid(), "null list");
      check(r.initializeEditList(new byte[] {(byte) 0xff, 1, 2, 3}, true) == null, "bad bytes returned");
      check(!r.isEditListValid(), "bad bytes valid");
      check(log().contains("initializeEditList: Cannot parse editlist from string."), "parse log");
      Bitmap image = Bitmap.fromImage(MobileHostTests.photo(64, 48));
      EditProcessorInitializationResult init = r.initializeImage(context(), image);
      check(init.jniInitializationSuccess && !init.setEditListSuccess, "after bad bytes");
      // a list of more than 64 MiB is refused before parsing
      check(r.initializeEditList(new byte[64 * 1024 * 1024 + 1], true) == null && !r.isEditListValid(), "huge");
      check(log().contains("larger than 67108864 bytes"), "size log");
      // NDE off: filters dropped, zero bytes produced, no estimation needed
      Point size = r.initializeEditList(fixture("faces_empty.bin"), false);
      check(size != null && size.x == 512 && size.y == 512, "image size " + size);
      check(r.initializeImage(context(), image).setEditListSuccess, "NDE off list");
      byte[] bytes = r.getEditListBytes();
      check(bytes != null && bytes.length == 0, "bytes with NDE off: " + (bytes == null ? -1 : bytes.length));
      r.dispose();
      r.dispose();  // twice is safe
      check(r.getEditListBytes() == null, "bytes after dispose");
      check(log().contains("getEditListBytes: invalid edit processor handle."), "handle log");
    });

    test("a large version, an unknown extension and a list with user edits", () -> {
      Bitmap image = Bitmap.fromImage(MobileHostTests.photo(80, 60));
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      r.initializeEditList(fixture("version_large.bin"), true);
      check(r.initializeImage(context(), image).setEditListSuccess, "version list");
      check(r.computeEditingData(true), "estimation");
      String text = decode(r.getEditListBytes());
      check(text.contains("version: 4294967298"), text);
      r.initializeEditList(fixture("unknown_extension.bin"), true);
      check(r.initializeImage(context(), image).setEditListSuccess, "unknown extension accepted");
      r.initializeEditList(fixture("user_edits.bin"), true);
      check(!r.initializeImage(context(), image).setEditListSuccess, "user edits accepted");
      check(log().contains("SetEditList: editlist is invalid, it contains user edits, unknown filters"), "log");
      r.dispose();
    });

    test("results, parameters and the stored crop across the bridge", () -> {
      Bitmap image = Bitmap.fromImage(MobileHostTests.photo(90, 70));
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      r.initializeEditList(fixture("faces_empty.bin"), true);
      r.initializeImage(context(), image);
      check(r.getEditListBytes() == null, "bytes before estimation");
      check(log().contains("Editlist cannot be produced if parameter estimation is not done."), "log");
      check(r.computeEditingData(true), "estimation");
      PipelineParams p = new PipelineParams();
      p.lightStrength = 0.25f;
      p.look = 2;
      p.cropRight = 0.75f;
      p.marginTop = 12f;
      check(r.setPipelineParams(p), "setPipelineParams");
      PipelineParams back = r.getPipelineParams();
      check(back.equals(p), "read back " + back);
      check(r.computeResultImage(new PipelineParams(), false) != null, "render from a copy");
      check(r.computeResultImage(new PipelineParams(), true) != null, "final render");
      check(r.computeResultImage(new PipelineParams(), true) == null, "second final render");
      check(log().contains("Cannot compute result image from the EditProcessor."), "log");
      r.dispose();
    });

    test("look thumbnails from the asset tables", () -> {
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      check(r.getLooks(32) == null, "looks without an image");
      check(log().contains("GetLookThumbnails : invalid input image"), "log");
      r.initializeImage(context(), Bitmap.fromImage(MobileHostTests.photo(120, 80)));
      com.zembra.android.apps.vellumcraft.renderer.Look[] looks = r.getLooks(32);
      check(looks != null && looks.length == 15, "looks " + (looks == null ? "null" : looks.length) + log());
      check(looks[0].name.isEmpty() && looks[1].name.equals("Mars") && looks[14].name.equals("Eris"), "names");
      check(looks[3].color == 0xFF5252 && looks[3].firstId == 10607 && looks[3].secondId == 10606, "look 3");
      for (com.zembra.android.apps.vellumcraft.renderer.Look look : looks) {
        check(look.thumbnail.getWidth() == 32 && look.thumbnail.getHeight() == 32, "thumbnail size");
        check((look.thumbnail.getPixel(16, 16) >>> 24) == 255, "opaque");
      }
      r.dispose();
    });

    test("bitmaps the bridge refuses and the crop gestures", () -> {
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      EditProcessorInitializationResult init =
          r.initializeImage(context(), Bitmap.createBitmap(8, 8, Bitmap.Config.RGB_565));
      check(!init.jniInitializationSuccess && init.setEditListSuccess, "565 image");
      check(log().contains("Unsupported image format."), "format log");
      Bitmap padded = Bitmap.withLayout(10, 4, 48, Bitmap.FORMAT_RGBA_8888);
      check(!r.initializeImage(context(), padded).jniInitializationSuccess, "padded image");
      check(log().contains("Unsupported image layout."), "layout log");
      Bitmap banner = Bitmap.createBitmap(4, 4, Bitmap.Config.RGB_565);
      Bitmap preview = Bitmap.createBitmap(400, 300, Bitmap.Config.ARGB_8888);
      check(!r.setGPUInputImage(preview, banner, 0f), "565 banner");
      String lines = log();
      check(lines.contains("ScopedBitmapLock: Wrong bitmap format.")
          && lines.contains("setGPUInputImage: nullptr banner data."), lines);
      check(preview.lockCount == 0 && banner.lockCount == 0, "locks left");
      // The preview textures need the GL surface of this thread.
      check(HostGL.makeCurrent(64, 48), "no GL context");
      // An SDK of 15 builds the programs in compatibility mode.
      int sdk = android.os.Build.VERSION.SDK_INT;
      android.os.Build.VERSION.SDK_INT = 15;
      check(r.surfaceCreated(context()) > 0, "surfaceCreated in compatibility mode");
      android.os.Build.VERSION.SDK_INT = sdk;
      String built = log();
      check(!built.contains("Failed to build") && !built.contains("surfaceCreated failed."), built);
      check(r.surfaceCreated(context()) > 0, "surfaceCreated");
      r.markProcessorInitialized(false);  // no estimation yet: no colour table to build
      check(r.setGPUInputImage(preview, Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888), 0f), "input " + log());
      check(!r.setGPUInputImage(Bitmap.withLayout(10, 4, 48, Bitmap.FORMAT_RGBA_8888),
          Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888), 0f), "padded preview");
      check(log().contains("Unsupported image layout."), "padded preview log");
      RectF out = new RectF();
      r.changeToDesiredCropRect(0f, 0f, 0.75f, 0.25f, 0.2f, 0.625f, 0.7f, out);
      float ratio = out.width() * (400f / 300f) / out.height();
      check(Math.abs(ratio - 4f / 3f) < 1e-3, "4:3 " + out);
      PipelineParams straight = new PipelineParams();
      PipelineParams followed = r.followCrop(straight, 0.2f);
      check(followed.cropLeft < 0f && followed.straightenAngle == 0f, "followCrop " + followed);
      followed.straightenAngle = 0.2f;
      RectF friendly = r.getUserFriendlyCropCoordinates(followed);
      check(Math.abs(friendly.left) < 1e-4 && Math.abs(friendly.right - 1) < 1e-4, "zoom-free " + friendly);
      PipelineParams start = new PipelineParams();
      check(r.computeRotationAnimationPipelineParams(start, start, 0.5f, new float[1], start) == null, "1");
      check(r.computeRotationAnimationPipelineParams(start, start, 0.5f, new float[3], start) == null, "3");
      check(r.computeRotationAnimationPipelineParams(start, start, 0.5f, new float[2], start) != null, "2");
      PipelineParams moved = r.magicMove(start, 1f, 15, 0f, false, -0.1f, 0.2f, 0.3f, 0.6f);
      check(Math.abs(moved.cropLeft) < 1e-5 && Math.abs(moved.cropRight - 0.4f) < 1e-5
          && moved.look == start.look, "magicMove " + moved);
      PipelineParams pinched = r.magicPinch(start, 1f, 0.45f, 0.45f, 0.46f, 0.46f);
      check((pinched.cropRight - pinched.cropLeft) * 400f >= 31.99f, "magicPinch " + pinched);
      PipelineParams turned = HostNatives.echoPipelineParams(start);
      turned.straightenAngle = 0.1f;
      turned = r.magicStraighten(turned, 0.1f, 0f);
      check(turned.cropLeft > -1e-4f && turned.cropRight < 1.0001f && turned.straightenAngle == 0.1f,
          "magicStraighten " + turned);
      r.markProcessorInitialized(true);
      HostGL.release();
      r.dispose();
    });

    test("the preview's rectangles, zoom centre and crop fitting on an 800 x 400 surface", () -> {
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      check(HostGL.makeCurrent(64, 48), "no GL context");
      try {
        check(r.surfaceCreated(context()) > 0, "surfaceCreated");
        r.markProcessorInitialized(false);
        check(r.setGPUInputImage(Bitmap.createBitmap(400, 300, Bitmap.Config.ARGB_8888),
            Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888), 0f), "input " + log());
        r.surfaceChanged(800, 400);
        log();
        // The 4:3 texture fitted into the surface less the margins, zoomed
        // about (or, at zoom 1, panned to) its zoom centre.
        Object[][] rects = {
          {new float[] {0, 0, 0, 0}, 1f, 0.5f, 0.5f, 1f, new float[] {133.333f, 0, 666.667f, 400}},
          {new float[] {100, 0, 0, 40}, 1f, 0.5f, 0.5f, 1f, new float[] {210, 0, 690, 360}},
          {new float[] {0, 0, 0, 0}, 1f, 0.5f, 0.5f, 0.25f, new float[] {0, 125, 800, 275}},
          {new float[] {0, 0, 0, 0}, 2f, 0.25f, 0.5f, 1f, new float[] {0, -200, 1066.667f, 600}},
        };
        for (Object[] c : rects) {
          float[] m = (float[]) c[0];
          PipelineParams p = new PipelineParams();
          p.marginLeft = m[0];
          p.marginTop = m[1];
          p.marginRight = m[2];
          p.marginBottom = m[3];
          p.zoomScale = (Float) c[1];
          p.zoomCenterX = (Float) c[2];
          p.zoomCenterY = (Float) c[3];
          p.cropBottom = (Float) c[4];
          float[] e = (float[]) c[5];
          RectF got = r.getImageScreenRect(p);
          check(Math.abs(got.left - e[0]) < 0.01f && Math.abs(got.top - e[1]) < 0.01f
              && Math.abs(got.right - e[2]) < 0.01f && Math.abs(got.bottom - e[3]) < 0.01f,
              "image rect " + got + " for margins " + java.util.Arrays.toString(m));
        }
        // The surface's aspect (2) against the crop's aspect in texels, the
        // texture turned a quarter for the second pair.
        PipelineParams flat = new PipelineParams();
        check(!r.isCropWidthConstrained(flat, 0f, 0f, 1f, 1f), "4:3 crop");
        check(r.isCropWidthConstrained(flat, 0f, 0f, 1f, 0.25f), "16:3 crop");
        PipelineParams turned = new PipelineParams();
        turned.rotateAngle = (float) (Math.PI / 2);
        check(!r.isCropWidthConstrained(turned, 0f, 0f, 1f, 0.5f), "turned 3:2 crop");
        check(r.isCropWidthConstrained(turned, 0f, 0f, 1f, 0.25f), "turned 3:1 crop");
        // A zoomed image keeps the surface covered: the centre is held in.
        PipelineParams zoomed = new PipelineParams();
        zoomed.zoomScale = 2f;
        zoomed.zoomCenterX = 0f;
        zoomed.zoomCenterY = 0f;
        zoomed.look = 4;
        PipelineParams moved = r.zoomCenterForMove(zoomed);
        check(Math.abs(moved.zoomCenterX - 0.25f) < 1e-4f && Math.abs(moved.zoomCenterY) < 1e-4f
            && moved.look == 4, "zoom centre " + moved.zoomCenterX + "," + moved.zoomCenterY);
        PipelineParams still = new PipelineParams();
        still.zoomCenterX = 0.3f;
        still.zoomCenterY = 0.7f;
        PipelineParams same = r.zoomCenterForMove(still);
        check(same.zoomCenterX == 0.3f && same.zoomCenterY == 0.7f, "zoom 1 keeps its centre");

        // A crop carried to a new straighten angle: unchanged for the same
        // angle, else shrunk about its centre into the turned image.
        PipelineParams from = new PipelineParams();
        PipelineParams to = new PipelineParams();
        to.cropLeft = 0.2f;
        to.cropTop = 0.2f;
        to.cropRight = 0.6f;
        to.cropBottom = 0.6f;
        to.look = 7;
        PipelineParams kept = r.fitAndRotateRect(from, to, 400f, 300f);
        check(Math.abs(kept.cropLeft - 0.2f) < 1e-5f && Math.abs(kept.cropTop - 0.2f) < 1e-5f
            && Math.abs(kept.cropRight - 0.6f) < 1e-5f && Math.abs(kept.cropBottom - 0.6f) < 1e-5f && kept.look == 7,
            "same angle " + kept.cropLeft + "," + kept.cropTop + "," + kept.cropRight + "," + kept.cropBottom);
        PipelineParams whole = new PipelineParams();
        whole.straightenAngle = 0.2f;
        PipelineParams fitted = r.fitAndRotateRect(from, whole, 400f, 300f);
        check(fitted.cropLeft > 0.01f && fitted.cropTop > 0.01f && fitted.cropRight < 0.99f
            && fitted.cropBottom < 0.99f, "fitted " + fitted.cropLeft + "," + fitted.cropTop);
        check(Math.abs(fitted.cropLeft + fitted.cropRight - 1f) < 1e-4f
            && Math.abs(fitted.cropTop + fitted.cropBottom - 1f) < 1e-4f, "about the centre");
        float a = 400f / 300f;
        for (float[] corner : new float[][] {{fitted.cropLeft, fitted.cropTop}, {fitted.cropRight, fitted.cropTop},
                 {fitted.cropRight, fitted.cropBottom}, {fitted.cropLeft, fitted.cropBottom}}) {
          double x = (corner[0] - 0.5) * a, y = corner[1] - 0.5;
          double c = Math.cos(-0.2), s = Math.sin(-0.2);
          double u = x * c - y * s, v = x * s + y * c;
          check(Math.abs(u) <= 0.5 * a + 1e-4 && Math.abs(v) <= 0.5 + 1e-4, "corner outside " + u + "," + v);
        }

        // One edge of a 4:3 crop dragged: the other dimension follows about
        // its middle, the ratio kept; a crop without the ratio stays.
        RectF out = new RectF();
        r.resizeCropRectWithForcedAspectRatio(a, 0, 0.25f, 0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.85f, 0.75f, out);
        check(Math.abs(out.left - 0.25f) < 1e-4f && Math.abs(out.right - 0.85f) < 1e-4f
            && Math.abs(out.top - 0.2f) < 1e-4f && Math.abs(out.bottom - 0.8f) < 1e-4f, "resized " + out);
        r.resizeCropRectWithForcedAspectRatio(2f, 0, 0.25f, 0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.85f, 0.75f, out);
        check(out.left == 0.25f && out.right == 0.75f && out.top == 0.25f && out.bottom == 0.75f, "kept " + out);
      } finally {
        HostGL.release();
        r.dispose();
      }
    });

    test("cancel from a third thread and parameter reads race the run", () -> {
      Bitmap image = Bitmap.fromImage(MobileHostTests.photo(1200, 900));
      byte[] faces = fixture("faces_empty.bin");
      for (int round = 0; round < 10; round++) {
        NativeRenderer r = new NativeRenderer();
        r.allocate();
        r.initializeEditList(faces, true);
        r.initializeImage(context(), image);
        AtomicReference<Boolean> ok = new AtomicReference<>();
        final int delay = round;
        Thread worker = new Thread(() -> ok.set(r.computeEditingData(true)));
        Thread cancel = new Thread(() -> {
          for (int i = 0; i < delay * 1000; i++) {
            Thread.onSpinWait();
          }
          r.cancelComputeEditingData();
        });
        Thread gl = new Thread(() -> {
          for (int i = 0; i < 200; i++) {
            r.setPipelineParams(r.getPipelineParams());
          }
        });
        worker.start();
        cancel.start();
        gl.start();
        worker.join();
        cancel.join();
        gl.join();
        byte[] bytes = r.getEditListBytes();
        check(ok.get() == (bytes != null), "round " + round + ": run " + ok.get());
        r.dispose();
      }
      log();
    });
  }
}
