#pragma once
// The look of an area's objects: the palette and small helpers that put sprites, texts and
// simple meshes on scene objects. Shared by the pieces of the area scene builder.

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/area_data.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace parklot::area::art {

inline constexpr glm::vec4 kWhite{1, 1, 1, 1};
inline constexpr glm::vec4 kPaint{0.95f, 0.95f, 0.92f, 1};
inline constexpr glm::vec4 kStall{0.36f, 0.37f, 0.40f, 1};
inline constexpr glm::vec4 kLockedPad{0.08f, 0.09f, 0.11f, 0.55f};
inline constexpr glm::vec4 kSign{0.09f, 0.10f, 0.13f, 0.92f};
inline constexpr glm::vec4 kBayStand{0.98f, 0.72f, 0.16f, 1};
inline constexpr glm::vec4 kBayInner{0.30f, 0.31f, 0.34f, 1};
inline constexpr glm::vec4 kDisabled{0.16f, 0.44f, 0.92f, 1};
inline constexpr glm::vec4 kElectric{0.12f, 0.74f, 0.46f, 1};
inline constexpr glm::vec4 kGas{0.95f, 0.50f, 0.10f, 1};
inline constexpr glm::vec4 kRewardButton{0.20f, 0.70f, 0.30f, 1};
inline constexpr glm::vec4 kCoin{1.0f, 0.80f, 0.15f, 1};
// A car's overlay: the plate under its price and order, and a VIP offer's gold.
inline constexpr glm::vec4 kOverlayPlate{0.08f, 0.09f, 0.11f, 0.9f};
inline constexpr glm::vec4 kOverlayVip{1.0f, 0.78f, 0.1f, 1};
inline constexpr glm::vec4 kHighlight{0.30f, 0.85f, 1.0f, 0.9f};

// Ground sprites sit a hair above the ground so that they never fight it over depth; among
// themselves they are drawn in hierarchy order.
inline constexpr float kPadHeight = 0.01f;
inline constexpr float kMarkHeight = 0.02f;

glm::vec3 OnGround(glm::vec2 point, float height = 0);

GameObject& Child(GameObject& parent, std::string name, glm::vec3 local = glm::vec3(0));

// A flat picture on the object's x-z plane.
SpriteRenderer& GroundSprite(GameObject& object, glm::vec2 size, glm::vec4 colour, std::string sprite = "");

// A text lying on the ground, upright for a camera that looks along +z whatever the
// rotation of the parent.
Label& GroundText(GameObject& parent, std::string name, glm::vec3 local, std::string text, float height,
                  glm::vec4 colour = kWhite);

MeshRenderer& Mesh(GameObject& object, MeshShape shape, glm::vec3 size, glm::vec4 colour,
                   glm::vec3 offset = glm::vec3(0));

MeshShape ToMeshShape(Shape shape);

// A world overlay that faces the camera, and a button on it: a rounded image with a caption.
struct OverlayButton {
  GameObject* root = nullptr;
  Button* button = nullptr;
  Image* image = nullptr;
  Label* label = nullptr;
};
OverlayButton RewardButton(GameObject& parent, glm::vec3 local, std::string caption);

// The price sign of something purchasable: a dark plate with the price on it.
Label& PriceSign(GameObject& parent, glm::vec2 local, float price);

// The marker art of a special place: a coloured tile with its symbol.
GameObject& MarkerArt(GameObject& parent, Marker marker, glm::vec3 local);

}  // namespace parklot::area::art
