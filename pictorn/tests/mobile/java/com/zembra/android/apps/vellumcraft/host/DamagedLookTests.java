package com.zembra.android.apps.vellumcraft.host;

import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.check;
import static com.zembra.android.apps.vellumcraft.host.MobileHostTests.test;

import android.graphics.Bitmap;
import com.zembra.android.apps.vellumcraft.nativebridge.NativeRenderer;
import com.zembra.android.apps.vellumcraft.renderer.EditProcessorInitializationResult;
import com.zembra.android.apps.vellumcraft.renderer.Look;
import com.zembra.android.apps.vellumcraft.renderer.PipelineParams;
import java.io.File;

/**
 * The engine started on an assets folder whose third look file ("luts/3.png",
 * Deimos) is cut short: that look is not offered, a render asking for it
 * fails, and an edit list naming it is reported as not applied; every other
 * look stays.
 */
final class DamagedLookTests {
  private DamagedLookTests() {}

  public static void main(String[] args) throws Exception {
    test("a damaged look file is not offered and a list naming it is not applied", () -> {
      Bitmap input = EditorBridgeTests.photo(new File(System.getProperty("pictorn.photos"), "coffee.png"));
      NativeRenderer r = new NativeRenderer();
      r.allocate();
      try {
        r.initializeEditList(null, true);
        check(r.initializeImage(EditorBridgeTests.context(), input).jniInitializationSuccess, "initializeImage");
        check(HostLog.drain().contains("Look 3 (Deimos) is left without its table."), "damaged look reported");
        check(r.computeEditingData(false), "estimation " + HostLog.drain());

        Look[] looks = r.getLooks(32);
        check(looks != null && looks.length == 14, "looks " + (looks == null ? "null" : looks.length));
        String[] names = {"", "Mars", "Phobos", "Ceres", "Juno", "Saturn", "Mimas", "Rhea", "Dione", "Ariel",
            "Triton", "Rodid", "Pluto", "Eris"};
        for (int i = 0; i < names.length; i++) {
          check(looks[i].name.equals(names[i]), "look " + i + " is " + looks[i].name);
        }
        check(looks[3].firstId == 10609 && looks[3].secondId == 10608 && looks[3].color == 0xEF6C00, "Ceres");

        PipelineParams p = new PipelineParams();
        p.look = 4;
        check(r.computeResultImage(p, false) != null, "render with Ceres " + HostLog.drain());
        byte[] ceres = r.getEditListBytes();
        p.look = 3;
        check(r.computeResultImage(p, false) == null, "render with the damaged look");
        check(HostLog.drain().contains("look 3 is not in the look table"), "render log");
        // the list of a session that had the look names it
        r.setPipelineParams(p);
        byte[] deimos = r.getEditListBytes();
        check(ceres != null && deimos != null, "edit list bytes " + HostLog.drain());
        check(EditorBridgeTests.decode(deimos).contains("index: 3"), "look in the list");

        r.initializeEditList(deimos, true);
        EditProcessorInitializationResult init = r.initializeImage(EditorBridgeTests.context(), input);
        check(init.jniInitializationSuccess && !init.setEditListSuccess, "list with the damaged look applied");
        String refused = HostLog.drain();
        check(refused.contains("SetEditList: the edit list cannot render on this photo.")
            && refused.contains("look 3 is not in the look table"), refused);
        r.initializeEditList(ceres, true);
        check(r.initializeImage(EditorBridgeTests.context(), input).setEditListSuccess, "list with Ceres");
        check(r.computeEditingData(false), "estimation " + HostLog.drain());
        check(r.getPipelineParams().look == 4 && r.computeResultImage(r.getPipelineParams(), true) != null,
            "render of the list with Ceres " + HostLog.drain());
      } finally {
        r.dispose();
      }
    });
    System.exit(MobileHostTests.summary());
  }
}
