package com.zembra.android.apps.vellumcraft.host;

import android.content.Context;
import android.content.res.AssetManager;
import android.content.res.Resources;
import com.zembra.android.apps.vellumcraft.fragments.R;

/** An application context over an assets folder, with the resource values of the preview. */
public final class HostContext {
  private HostContext() {}

  public static Context create(String assetsRoot) {
    Resources resources =
        new Resources()
            .put(R.dimen.zub_crop_rectangle_border_width, 2)
            .put(R.dimen.zub_crop_rectangle_corner_size, 24)
            .put(R.dimen.zub_crop_rectangle_border_width_old, 3)
            .put(R.dimen.zub_crop_rectangle_corner_size_old, 30)
            .put(R.dimen.zub_crop_frame_corner_width, 4)
            .put(R.dimen.zub_crop_rectangle_rule_of_thirds_width, 1)
            .put(R.dimen.zub_easter_egg_size, 64)
            .put(R.color.zub_main_background, 0xFF212121)
            .put(R.color.zub_crop_fixed_aspect_ratio, 0xFF4285F4);
    return new Context(new AssetManager(assetsRoot), resources);
  }
}
