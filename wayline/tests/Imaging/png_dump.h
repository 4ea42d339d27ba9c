// Test-only PNG writer: saves an image so that a person can look at it.
#pragma once
#include <string>

#include "Platform/Imaging/Offscreen.h"

namespace imaging_test {
// Writes a 16-, 24- or 32-bit image as an RGB PNG into the tests' dump
// folder; returns the path, or an empty string when it could not be written.
std::string DumpPng(const std::string& name, tq7POffscreen& image);
}  // namespace imaging_test
