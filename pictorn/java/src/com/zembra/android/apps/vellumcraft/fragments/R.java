package com.zembra.android.apps.vellumcraft.fragments;

/** Resource identifiers of the values the preview reads. */
public final class R {
  public static final class dimen {
    public static int zub_crop_rectangle_border_width = 0x7f060001;
    public static int zub_crop_rectangle_corner_size = 0x7f060002;
    public static int zub_crop_rectangle_border_width_old = 0x7f060003;
    public static int zub_crop_rectangle_corner_size_old = 0x7f060004;
    public static int zub_crop_frame_corner_width = 0x7f060005;
    public static int zub_crop_rectangle_rule_of_thirds_width = 0x7f060006;
    public static int zub_easter_egg_size = 0x7f060007;
  }

  public static final class color {
    public static int zub_main_background = 0x7f050001;
    public static int zub_crop_fixed_aspect_ratio = 0x7f050002;
  }
}
