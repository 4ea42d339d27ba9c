package com.zembra.android.apps.vellumcraft.host;

import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.EditProcessorInitializationResult;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.io.File;
import java.nio.file.Files;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.imageio.ImageIO;

/**
 * The application's sequence on one photo: allocate, edit list, image,
 * estimation on a worker thread, automatic values, final render and the
 * edit-list bytes, and the automatic values with a look drawn by the GL
 * preview beside the result render. Usage: EditorDemo PHOTO EDIT_LIST OUTPUT_FOLDER (the
 * assets folder in -Dpictorn.assets).
 */
public final class EditorDemo {
  private EditorDemo() {}

  public static void main(String[] args) throws Exception {
    File photo = new File(args[0]);
    byte[] editList = Files.readAllBytes(new File(args[1]).toPath());
    File out = new File(args[2]);
    out.mkdirs();
    Bitmap input = Bitmap.fromImage(ImageIO.read(photo));
    System.out.println("photo " + photo.getName() + " " + input.getWidth() + "x" + input.getHeight());

    NativeRenderer renderer = new NativeRenderer();
    renderer.allocate();
    renderer.initializeEditList(editList, true);
    System.out.println("  edit list of " + editList.length + " bytes, valid " + renderer.isEditListValid());
    EditProcessorInitializationResult init =
        renderer.initializeImage(HostContext.create(System.getProperty("pictorn.assets")), input);
    System.out.println("  image taken " + init.jniInitializationSuccess + ", edit list applied "
        + init.setEditListSuccess);
    AtomicBoolean estimated = new AtomicBoolean();
    Thread worker = new Thread(() -> estimated.set(renderer.computeEditingData(true)));
    worker.start();
    worker.join();
    System.out.println("  editing data computed " + estimated.get());
    PipelineParams auto = renderer.getCropAndRotateAutoParams(renderer.getAdjustmentsAutoParams(new PipelineParams()));
    if (auto != null) {
      System.out.printf("  automatic light %.3f colour %.3f pop %.3f vignette %.3f at (%.2f, %.2f)%n",
          auto.lightStrength, auto.colorStrength, auto.popStrength, auto.vignetteStrength,
          auto.vignetteCenterX, auto.vignetteCenterY);
      System.out.printf("  automatic turn %.3f rad, straighten %.3f rad, crop (%.3f, %.3f, %.3f, %.3f)%n",
          auto.rotateAngle, auto.straightenAngle, auto.cropLeft, auto.cropTop, auto.cropRight, auto.cropBottom);
    }
    // The automatic values with a look, on the GL preview and in the result render.
    if (auto != null) {
      PipelineParams look = HostNatives.echoPipelineParams(auto);
      look.look = 3;
      try {
        PreviewComparison c = PreviewComparison.run(
            renderer, HostContext.create(System.getProperty("pictorn.assets")), input, look);
        c.write(out, "flow-look3");
        System.out.println("  look 3 " + c.summary());
      } finally {
        HostGL.release();
      }
    }
    Bitmap result = renderer.computeResultImage(auto != null ? auto : new PipelineParams(), true);
    byte[] bytes = renderer.getEditListBytes();
    renderer.dispose();
    if (result == null || bytes == null) {
      System.out.println("  FAILED: " + (result == null ? "no result image" : "no edit list"));
      System.exit(1);
    }
    input.writePng(new File(out, "flow-input.png"));
    result.writePng(new File(out, "flow-result.png"));
    Files.write(new File(out, "flow-editlist.bin").toPath(), bytes);
    System.out.println("  result " + result.getWidth() + "x" + result.getHeight() + ", edit list of " + bytes.length
        + " bytes written to " + out);
  }
}
