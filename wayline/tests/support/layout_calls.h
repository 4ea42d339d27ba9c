// Calls into the engine's renderer and the common UI's guidance panel, seen
// on their way in: a test program that links wayline_test_layout_calls has
// them routed through this stand-in by the linker (--wrap), each noted and
// then made. They are the textures made from pixels (CRenderer::LoadTexture,
// with their sizes), the guidance panel's layout passes (its navigation
// panel, step-by-step card and route strip laid out), the panel frames the
// navigation screen drew (CNavGuidancePanel::Draw and DrawStepByStep), and
// the bubble backgrounds the layout manager drew.
#pragma once
#include <utility>
#include <vector>

namespace wayline_test {

// The sizes (width, height) of the textures made since the last Clear.
std::vector<std::pair<int, int>> TextureUploads();
// How many of them had that size.
int TextureUploadsOf(int width, int height);
void ClearTextureUploads();
// Counts since the program started.
int PanelLayoutPasses();
int PanelFramesDrawn();
int BubbleBackgroundsDrawn();

}  // namespace wayline_test
