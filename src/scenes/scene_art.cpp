/*
 * Creates child objects and puts sprites, labels, meshes and buttons on them for the area
 * builders. Child, GroundSprite, GroundText and Mesh are the basic steps, and RewardButton,
 * PriceSign and MarkerArt combine them into finished pieces. The returned references and pointers
 * are to components living on scene objects, so callers can go on adjusting them.
 */
#include "scenes/scene_art.h"

#include "state/money_rounding.h"

namespace parklot::area::art {

// The point's y is the world's z; height becomes the world's y.
glm::vec3 OnGround(glm::vec2 point, float height) { return {point.x, height, point.y}; }

// The parent is given at creation, so the position set next is relative to it.
GameObject& Child(GameObject& parent, std::string name, glm::vec3 local) {
  GameObject& child = parent.scene().CreateObject(std::move(name), &parent);
  child.SetLocalPosition(local);
  return child;
}

SpriteRenderer& GroundSprite(GameObject& object, glm::vec2 size, glm::vec4 colour, std::string sprite) {
  auto& sprite_renderer = object.AddComponent<SpriteRenderer>();
  sprite_renderer.size = size;
  sprite_renderer.colour = colour;
  sprite_renderer.sprite = std::move(sprite);
  return sprite_renderer;
}

Label& GroundText(GameObject& parent, std::string name, glm::vec3 local, std::string text, float height,
                  glm::vec4 colour) {
  GameObject& object = Child(parent, std::move(name), local);
  // glm's quaternion constructor takes w first, so this is the identity rotation and not a half
  // turn about x.
  object.SetRotation(glm::quat(1, 0, 0, 0));
  auto& label = object.AddComponent<Label>();
  label.text = std::move(text);
  // A hundred font units make one unit of height: 0.65 becomes a font size of 65.
  label.fontSize = height * 100;
  label.colour = colour;
  return label;
}

MeshRenderer& Mesh(GameObject& object, MeshShape shape, glm::vec3 size, glm::vec4 colour, glm::vec3 offset) {
  auto& mesh = object.AddComponent<MeshRenderer>();
  mesh.shape = shape;
  mesh.size = size;
  mesh.offset = offset;
  mesh.materials = {Material{"paint", colour}};
  return mesh;
}

// The switch has no default, so a compiler can warn about a Shape left out; a value outside the
// enum ends up as a box.
MeshShape ToMeshShape(Shape shape) {
  switch (shape) {
    case Shape::Box: return MeshShape::Box;
    case Shape::Cylinder: return MeshShape::Cylinder;
    case Shape::Wedge: return MeshShape::Wedge;
  }
  return MeshShape::Box;
}

OverlayButton RewardButton(GameObject& parent, glm::vec3 local, std::string caption) {
  OverlayButton out;
  GameObject& root = Child(parent, "Free unlock", local);
  // At this scale the button's 190 by 80 canvas units come to 2.28 by 0.96 world units, for an
  // unscaled parent.
  root.AddComponent<WorldCanvas>().worldUnitsPerUnit = 0.012f;
  out.root = &root;

  GameObject& button = Child(root, "Button");
  auto& rect = button.AddComponent<UiRect>();
  rect.size = {190, 80};
  out.image = &button.AddComponent<Image>();
  out.image->sprite = "round";
  out.image->colour = kRewardButton;
  out.button = &button.AddComponent<Button>();

  GameObject& text = Child(button, "Caption");
  out.label = &text.AddComponent<Label>();
  out.label->text = std::move(caption);
  out.label->fontSize = 40;
  return out;
}

Label& PriceSign(GameObject& parent, glm::vec2 local, float price) {
  // Coin and price lie at the plate's own height, so they show on top only because children come
  // after it in hierarchy order.
  GameObject& sign = Child(parent, "Sign", glm::vec3(local.x, kMarkHeight, local.y));
  sign.SetRotation(glm::quat(1, 0, 0, 0));
  GroundSprite(sign, {2.3f, 1.0f}, kSign, "round");
  // The coin spans -1.07 to -0.37 across, inside the plate's left edge at -1.15.
  GameObject& coin = Child(sign, "Coin", glm::vec3(-0.72f, 0, 0));
  GroundSprite(coin, {0.7f, 0.7f}, kCoin, "circle");
  return GroundText(sign, "Price", glm::vec3(0.28f, 0, 0), FormatMoney(price), 0.65f);
}

GameObject& MarkerArt(GameObject& parent, Marker marker, glm::vec3 local) {
  struct Look {
    const char* name;
    glm::vec4 colour;
    const char* symbol;
  };
  // Any marker other than Disabled and Electric gets the gas look.
  const Look look = marker == Marker::Disabled   ? Look{"Disabled marker", kDisabled, "\u267F"}
                    : marker == Marker::Electric ? Look{"Electric marker", kElectric, "\u26A1"}
                                                 : Look{"Gas marker", kGas, "GAS"};
  GameObject& object = Child(parent, look.name, local);
  object.SetRotation(glm::quat(1, 0, 0, 0));
  GroundSprite(object, {1.3f, 1.3f}, look.colour, "round");
  // The gas symbol is three letters wide, so it is set smaller than the single signs to suit the
  // 1.3 tile.
  GroundText(object, "Symbol", glm::vec3(0), look.symbol,
             marker == Marker::Gas ? 0.5f : 0.9f);
  return object;
}

}  // namespace parklot::area::art
