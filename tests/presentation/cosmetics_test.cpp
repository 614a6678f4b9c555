/*
 * Checks the cosmetic components by placing them in a small host scene, running frames with chosen
 * input and comparing colours, scales and positions with worked values. Paint tests call the
 * painter directly and read the result from the mesh renderer's material slots. The pointer tests
 * instead feed a FrameInput through the host, because following, shrinking and showing the ring
 * happen as frames pass. Each test builds its own HostFixture, so scene objects, tweens and the
 * viewport aren't carried from one test to the next.
 */
#include "platform/fixture.h"
#include "platform/input.h"
#include "platform/render.h"
#include "presentation/follow_mouse.h"
#include "presentation/look_at_camera.h"
#include "presentation/randomize_material.h"
#include "presentation/screen_pixels.h"
#include "presentation/touch_ring.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace parklot {
namespace {

using testing::HostFixture;

const glm::vec4 kOwnColour{0.2f, 0.3f, 0.4f, 1};

// A car body part with a paint slot (index 1) between two other materials.
RandomizeMaterial& MakePart(Scene& scene, const std::string& name, bool random_enabled) {
  GameObject& part = scene.CreateObject(name);
  // The renderer's materials and the painter's fields are filled in while the batch is open.
  // Outside a batch, as with the bumper further down, the painter reports a missing renderer
  // before any frame has run.
  Scene::BuildBatch batch(scene);
  auto& renderer = part.AddComponent<MeshRenderer>();
  renderer.materials = {Material{"glass", {0, 0, 0, 1}}, Material{"paint", kOwnColour},
                        Material{"chrome", {1, 1, 1, 1}}};
  auto& painter = part.AddComponent<RandomizeMaterial>();
  painter.randomEnabled = random_enabled;
  painter.materialIndex = 1;
  // Each VIP paint has its own red value, a tenth of its index, so paint 4 is (0.4, 1, 0). A tint
  // written into the shared list would show up as a changed colour.
  for (int i = 0; i < RandomizeMaterial::kVipPaintCount; ++i) {
    painter.VIPMaterials.push_back(Material{"vip" + std::to_string(i), {0.1f * static_cast<float>(i), 1, 0, 1}});
  }
  return painter;
}

// Reads through the renderer on each call, so it shows what would be drawn now and not what the
// painter remembers.
const Material& Paint(const RandomizeMaterial& painter) {
  return painter.gameObject().GetComponent<MeshRenderer>()->materials[1];
}

TEST(RandomizeMaterialTest, RandomizeAfterVipBringsBackTheOwnMaterial) {
  for (bool random_enabled : {true, false}) {
    SCOPED_TRACE(random_enabled);
    HostFixture f;
    RandomizeMaterial& part = MakePart(f.scene(), "body", random_enabled);
    part.Randomize();
    // Taken as a copy: a reference into the slot would follow the later changes and make the
    // comparison below meaningless.
    const glm::vec4 before_vip = Paint(part).colour;
    part.SetVIP(4);
    EXPECT_EQ(Paint(part).name, "vip4");
    part.Randomize();
    EXPECT_EQ(Paint(part).name, "paint");
    if (random_enabled) {
      EXPECT_NE(Paint(part).colour, before_vip) << "every call draws a new colour";
      EXPECT_EQ(Paint(part).colour.a, 1.0f);
    } else {
      EXPECT_EQ(Paint(part).colour, kOwnColour) << "an untinted part keeps its own colour";
    }
    // The slots around the paint are untouched and the VIP paints are never tinted.
    const auto& materials = part.gameObject().GetComponent<MeshRenderer>()->materials;
    EXPECT_EQ(materials[0].name, "glass");
    EXPECT_EQ(materials[2].name, "chrome");
    EXPECT_EQ(part.VIPMaterials[4].colour, glm::vec4(0.4f, 1, 0, 1));
  }
}

TEST(RandomizeMaterialTest, PartsTintIndependentlyFromTheLooksSource) {
  HostFixture f;
  RandomizeMaterial& a = MakePart(f.scene(), "a", true);
  RandomizeMaterial& b = MakePart(f.scene(), "b", true);
  // Copies the generator's state. Drawing once from the copy and once from the host gives equal
  // numbers only if tinting took nothing from the host's sequence in between.
  Random game_before = f.host->random();
  a.Randomize();
  const glm::vec4 a_colour = Paint(a).colour;
  b.Randomize();
  EXPECT_EQ(Paint(a).colour, a_colour) << "tinting one car never changes another";
  EXPECT_NE(Paint(b).colour, a_colour);
  EXPECT_EQ(f.host->random().NextU32(), game_before.NextU32()) << "cosmetics must not draw from the game's source";
}

TEST(RandomizeMaterialTest, BadPaintIndexOrSlotIsReportedAndHarmless) {
  HostFixture f;
  RandomizeMaterial& part = MakePart(f.scene(), "door", false);
  // Empties the log, so the counts below cover only the two bad calls. One index lies past the end
  // of the list and the other is negative, and both must leave the paint slot as it was.
  log::TakeLines();
  part.SetVIP(9);
  part.SetVIP(-1);
  EXPECT_EQ(Paint(part).name, "paint");
  auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].text.find("door"), std::string::npos);
  EXPECT_NE(lines[0].text.find("VIP paint 9"), std::string::npos);

  // Built without a batch and without a renderer: the first line is logged while the component is
  // being added, and Randomize then logs one more instead of reaching for slot 3.
  GameObject& bare = f.scene().CreateObject("bumper");
  auto& painter = bare.AddComponent<RandomizeMaterial>();
  painter.materialIndex = 3;
  lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("no mesh renderer"), std::string::npos);
  painter.Randomize();
  EXPECT_EQ(log::TakeLines().size(), 1u);
}

TEST(LookAtCameraTest, TurnsItsForwardAxisToTheCamera) {
  struct Case {
    glm::vec3 camera;
    glm::vec3 object;
  };
  const Case cases[] = {
      {{0, 10, -10}, {3, 0, 2}},
      {{5, 2, 5}, {0, 0, 0}},
      {{0, 20, 0}, {0, 0, 0}},  // straight above
  };
  for (const auto& c : cases) {
    HostFixture f;
    GameObject& cam = f.scene().CreateObject("camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.SetPosition(c.camera);
    GameObject& sign = f.scene().CreateObject("sign");
    sign.AddComponent<LookAtCamera>();
    sign.SetPosition(c.object);
    f.Frame();
    const glm::vec3 expected = glm::normalize(c.camera - c.object);
    // Both vectors have length one, so their dot product is 1 only when they point the same way.
    EXPECT_NEAR(glm::dot(sign.forward(), expected), 1.0f, 1e-4f);
    EXPECT_FALSE(glm::any(glm::isnan(sign.up())));
    // Looking straight up, forward is parallel to world up and no sideways axis follows from the
    // two, so roll is checked only for the first two cases, whose y parts are about 0.63 and 0.27.
    if (glm::abs(expected.y) < 0.99f) {
      EXPECT_NEAR(sign.right().y, 0.0f, 1e-4f) << "world up stays up: no roll";
    }
  }
}

class FollowMouseTest : public ::testing::Test {
 protected:
  FollowMouseTest() : pointer(f.scene().CreateObject("finger")) { pointer.AddComponent<FollowMouse>(); }
  FrameInput At(float x, float y) {
    FrameInput in;
    in.pointer = {x, y};
    return in;
  }
  // Must stay declared before pointer: members are built in declaration order, and pointer's
  // initialiser creates its object in this fixture's scene.
  HostFixture f;
  GameObject& pointer;
};

TEST_F(FollowMouseTest, SitsUnderThePointerWithWholeHalves) {
  // Odd sizes show the integer halving: 1081 / 2 is 540 and 1921 / 2 is 960, so the pointer at
  // (540, 960) gives x = 540 - 540 = 0 and y = 1921 - 960 - 960 = 1. Halving in floating point
  // would give -0.5 and 0.5.
  f.host->viewport() = {1081, 1921};
  f.Frame(1.0f / 60, At(540, 960));
  // Halves by integer division: 540 and 960; the pointer's y counts from the top.
  EXPECT_EQ(pointer.localPosition(), glm::vec3(0, 1, 0));
  f.Frame(1.0f / 60, At(1000, 100));
  EXPECT_EQ(pointer.localPosition(), glm::vec3(460, 1921 - 100 - 960, 0));
}

TEST_F(FollowMouseTest, ShrinksWhileHeldAndGrowsBackOnRelease) {
  FrameInput down = At(10, 10);
  down.pointerPressed = true;
  f.Frame(1.0f / 60, down);
  f.Run(0.2);
  EXPECT_NEAR(pointer.localScale().x, 0.9f, 1e-5f);
  FrameInput up = At(10, 10);
  up.pointerReleased = true;
  f.Frame(1.0f / 60, up);
  f.Run(0.2);
  EXPECT_NEAR(pointer.localScale().x, 1.0f, 1e-5f);

  // A tap shorter than a frame delivers press and release together. The release has to win, or the
  // object would stay shrunk with no later release to restore it.
  FrameInput both = At(10, 10);
  both.pointerPressed = true;
  both.pointerReleased = true;
  f.Frame(1.0f / 60, both);
  EXPECT_EQ(f.host->tweens().ActiveCount(), 1) << "the release kills the shrink";
  f.Run(0.2);
  EXPECT_EQ(pointer.localScale(), glm::vec3(1));
}

// In the HUD, the ring rides a parent that measures in screen pixels, so it sits under the
// pointer whatever the window's shape, letterboxed or not.
TEST(PointerRingTest, SitsUnderThePointerInAnyWindow) {
  HostFixture f;
  GameObject& layer = f.scene().CreateObject("HUD");
  layer.AddComponent<HudLayer>();
  GameObject& space = f.scene().CreateObject("Pointer space", &layer);
  space.AddComponent<ScreenPixels>();
  GameObject& ring = f.scene().CreateObject("Pointer", &space);
  ring.AddComponent<FollowMouse>();
  const HudLayer& hud = *layer.GetComponent<HudLayer>();
  struct Window {
    int width, height;
    glm::vec2 pointer;
  };
  for (const Window& w : {Window{540, 960, {100, 800}}, Window{1920, 1080, {1500, 200}}, Window{540, 1200, {30, 1190}},
                          Window{1000, 700, {999, 1}}}) {
    // The same scene goes through all four windows with one frame for each, so the pixel space and
    // the ring must both adapt within the frame that sees the new size.
    f.host->viewport() = {w.width, w.height};
    FrameInput in;
    in.pointer = w.pointer;
    f.Frame(1.0f / 60, in);
    // The box is in the layer's units. Its centre goes through the HUD placement to become a
    // window pixel, which can be compared with the raw pointer.
    const UiBox box = ElementBox(ring, layer);
    const glm::vec2 shown = PlaceHud(hud, f.host->viewport()).ToScreen((box.min + box.max) * 0.5f);
    EXPECT_NEAR(shown.x, w.pointer.x, 1.0f) << w.width << " x " << w.height;
    EXPECT_NEAR(shown.y, w.pointer.y, 1.0f) << w.width << " x " << w.height;
  }
}

TEST(PointerRingTest, ShowsOnlyWhileThePointerIsHeld) {
  HostFixture f;
  GameObject& ring = f.scene().CreateObject("Pointer");
  auto& touch = ring.AddComponent<TouchRing>();
  touch.ring = &ring.AddComponent<Image>();
  FrameInput in;
  f.Frame(1.0f / 60, in);
  EXPECT_EQ(touch.ring->colour.a, 0) << "a resting mouse draws nothing";
  // One frame is enough in either direction: the ring reaches its full shown alpha in the frame of
  // the press and zero in the frame of the release.
  in.pointerHeld = in.pointerPressed = true;
  f.Frame(1.0f / 60, in);
  EXPECT_FLOAT_EQ(touch.ring->colour.a, touch.shownAlpha);
  in.pointerHeld = in.pointerPressed = false;
  in.pointerReleased = true;
  f.Frame(1.0f / 60, in);
  EXPECT_EQ(touch.ring->colour.a, 0);
}

}  // namespace
}  // namespace parklot
