#!/bin/sh
# icon_seeds.sh TEST_PROGRAM SEED_FOLDER: runs the icon database test that
# writes a read-only file and a writable file of imported images (PNG, JPEG,
# BMP, vector), which become the seeds.
set -e
ICON_DB_SEED_DIR="$2" "$1" --gtest_filter='IconDatabaseTest.ImportsKeepSmallFilesAndShrinkLargeImages' >/dev/null
