#pragma once
// Drawing for the full-screen cards the front end lays over the game (the advert, the
// pause): boxes and texts in HUD units, placed like the HUD.

#include "draw_context.h"

#include "platform/input.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>

namespace parklot::app::card {

inline constexpr glm::vec4 kCover{0.02f, 0.02f, 0.04f, 0.94f};
inline constexpr glm::vec4 kBody{0.16f, 0.22f, 0.42f, 1};
inline constexpr glm::vec4 kWhite{1, 1, 1, 1};
inline constexpr glm::vec4 kSoft{0.8f, 0.85f, 1, 1};

inline UiBox Box(glm::vec2 centre, glm::vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

// Dims the whole screen.
void Cover(const DrawContext& ctx, const Viewport& viewport, glm::vec4 colour = kCover);
void Rect(const DrawContext& ctx, const UiPlacement& p, const UiBox& box, glm::vec4 colour, QuadShape shape);
void Text(const DrawContext& ctx, const UiPlacement& p, glm::vec2 at, std::string_view text, float size,
          glm::vec4 colour);
// A rounded button with its label.
void Button(const DrawContext& ctx, const UiPlacement& p, const UiBox& box, glm::vec4 colour, std::string_view label);

}  // namespace parklot::app::card
