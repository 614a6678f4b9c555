/*
 * Checks how a tap at a screen point finds its target: HUD buttons first, then buttons on canvases
 * standing in the world, then colliders along the camera's ray. The shared fixture builds a scene
 * with a camera and a HUD, and its helpers add buttons that log their names and boxes that count
 * taps. A tap is queued as a bare screen point and handled by stepping one frame, so results can
 * be read straight afterwards. Both logs keep growing through a test, so expectations are totals.
 * The last test leaves taps aside and compares a cached canvas extent with a freshly computed one
 * through a long chain of scene changes.
 */
#include "platform/input.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace parklot {
namespace {

// Counts the taps that reach its object.
class TapCounter : public Component {
 public:
  // A running total since the box was made, so a second hit on the same box reads 2.
  int taps = 0;

 protected:
  void OnTapped() override { ++taps; }
};

// A window of 540 x 960 (the HUD at half size, centred) and a camera 10 above the origin
// looking straight down, so the screen centre looks at the origin.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    // Set before any tap, since both the HUD's scale and the camera's aspect come from the window
    // size.
    f.host->viewport() = {540, 960};
    GameObject& eye = f.scene().CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetPosition({0, 10, 0});
    // A quarter turn about x tips the view from level to straight down.
    eye.SetLocalEulerAngles({90, 0, 0});
    camera = &eye.AddComponent<Camera>();
    hud = &f.scene().CreateObject("HUD");
    hud->AddComponent<HudLayer>();
    // Lets the host find the target of a tap that names a screen point but no object, which is how
    // TapAt sends them.
    InstallTapResolver(*f.host);
  }

  // A button on `parent` at `at` (units of its root) of `size`, counting its clicks.
  Button& AddButton(GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
    GameObject& object = f.scene().CreateObject(name, &parent);
    // The position is local, so a button made below another button or a scaled object moves and
    // scales with it.
    object.SetLocalPosition({at, 0});
    object.AddComponent<UiRect>().size = size;
    auto& button = object.AddComponent<Button>();
    // The name is captured by value: the parameter is a reference, often to a temporary string
    // that is gone long before the click.
    button.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }

  // Adds a box with its counter on the same object, because the tap is delivered to the object
  // whose collider was hit. The returned reference belongs to the scene.
  TapCounter& AddBox(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(2)) {
    GameObject& object = f.scene().CreateObject(name);
    object.SetPosition(at);
    object.AddComponent<BoxCollider>().size = size;
    return object.AddComponent<TapCounter>();
  }

  // Leaves the target null, unlike HostFixture::Tap, which names the object and so skips the
  // search tested here. The tap is dispatched within this one frame.
  void TapAt(glm::vec2 screen) {
    FrameInput input;
    input.taps.push_back({screen, nullptr});
    f.Frame(1.0f / 60, input);
  }

  testing::HostFixture f;
  // Both pointers refer to objects owned by the scene inside f and are valid as long as it lives.
  Camera* camera = nullptr;
  GameObject* hud = nullptr;
  // Declared after f, so it is destroyed before the host. Button listeners write here and must not
  // run while the scene is being torn down.
  std::vector<std::string> clicks;
};

struct HudPlacementCase {
  Viewport viewport;
  // The screen point, in pixels from the top left, where the layer's centre must land.
  glm::vec2 origin;
  float scale;
};

TEST(HudPlacement, KeepsTheAspectAndCentresTheLayer) {
  HudLayer layer;
  const HudPlacementCase cases[] = {
      {{540, 960}, {270, 480}, 0.5f},     // the default portrait window: half size
      {{1080, 1920}, {540, 960}, 1.0f},   // full size
      {{1280, 960}, {640, 480}, 0.5f},    // wide: bars left and right
      {{540, 1200}, {270, 600}, 0.5f},    // tall: bars above and below
  };
  // The scale is the smaller of width / 1080 and height / 1920, so the whole layer fits. For 1280
  // x 960 these are 1.19 and 0.5: at 0.5 the layer is 540 pixels wide and leaves 370 on either
  // side.
  for (const auto& c : cases) {
    const UiPlacement p = PlaceHud(layer, c.viewport);
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.viewport.width << "x" << c.viewport.height;
    EXPECT_FLOAT_EQ(p.origin.x, c.origin.x);
    EXPECT_FLOAT_EQ(p.origin.y, c.origin.y);
    // Units run up from the centre while pixels run down from the top, so in the 540 x 960 window
    // this corner is pixel (0, 0). Going there and back catches a flipped sign or a scale applied
    // the wrong way.
    const glm::vec2 corner = p.ToScreen({-540, 960});  // top left of the layer
    EXPECT_FLOAT_EQ(p.ToUnits(corner).x, -540);
    EXPECT_FLOAT_EQ(p.ToUnits(corner).y, 960);
  }
}

TEST_F(InputTest, AHudButtonTakesTheTapInsideItsRectangleOnly) {
  // At (200, 600) units with size 200 x 100: on screen x 220..320 + 270 offset... that is
  // from (270 + 50, 480 - 325) to (270 + 150, 480 - 275).
  AddButton(*hud, "Buy", {200, 600}, {200, 100});
  // Wide enough to lie under the whole window, so a tap no button takes is certain to be counted
  // here.
  TapCounter& world = AddBox("Ground", {0, 0, 0}, {100, 0.1f, 100});
  // In units this is ((370 - 270) / 0.5, (480 - 180) / 0.5) = (200, 600), the button's centre.
  TapAt({370, 180});
  EXPECT_EQ(clicks, std::vector<std::string>{"Buy"});
  EXPECT_EQ(world.taps, 0) << "a button's tap goes no further";
  // 315 pixels is 90 units, and the button's left edge is at 200 - 100 = 100.
  TapAt({315, 180});  // just left of the button
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(world.taps, 1);
}

TEST_F(InputTest, TheTopmostButtonIsTheLastDrawn) {
  AddButton(*hud, "Below", {0, 0}, {400, 400});
  Button& above = AddButton(*hud, "Above", {0, 0}, {200, 200});
  AddButton(above.gameObject(), "Child", {0, 0}, {50, 50});
  // All three buttons cover the centre. The child is drawn after its parent, and Above after its
  // earlier sibling Below.
  TapAt({270, 480});
  TapAt({270 + 40, 480});  // inside Above, outside its child
  TapAt({270 + 80, 480});  // inside Below only
  EXPECT_EQ(clicks, (std::vector<std::string>{"Child", "Above", "Below"}));
}

struct BlockingCase {
  const char* name;
  bool interactable;  // of the top button
  // Turns off clicking for the buttons under the group, which still catch their taps.
  bool groupInteractable;
  // When false, the buttons under the group are passed over and the tap goes on to what lies
  // behind.
  bool groupBlocks;
  std::vector<std::string> clicks;
  int worldTaps;
};

// InputTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class HudBlocking : public InputTest, public ::testing::WithParamInterface<BlockingCase> {};

TEST_P(HudBlocking, WhoGetsTheTap) {
  const BlockingCase& c = GetParam();
  // Covers the same area as Top, with the ground behind both. A tap that Top swallows leaves no
  // trace, while one that passes it shows up as a click on Below.
  AddButton(*hud, "Below", {0, 0}, {400, 400});
  GameObject& panel = f.scene().CreateObject("Panel", hud);
  auto& group = panel.AddComponent<OpacityGroup>();
  group.interactable = c.groupInteractable;
  group.blocksTaps = c.groupBlocks;
  AddButton(panel, "Top", {0, 0}, {400, 400}).interactable = c.interactable;
  TapCounter& world = AddBox("Ground", {0, 0, 0}, {100, 0.1f, 100});
  TapAt({270, 480});
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_EQ(world.taps, c.worldTaps);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, HudBlocking,
    ::testing::Values(BlockingCase{"Clickable", true, true, true, {"Top"}, 0},
                      BlockingCase{"NotInteractableStillCatches", false, true, true, {}, 0},
                      BlockingCase{"GroupNotInteractableStillCatches", true, false, true, {}, 0},
                      BlockingCase{"GroupLetsTapsThrough", true, true, false, {"Below"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, SwitchedOffAndScaledButtons) {
  Button& hidden = AddButton(*hud, "Hidden", {0, 0}, {100, 100});
  hidden.gameObject().SetActive(false);
  Button& big = AddButton(*hud, "Big", {0, -400}, {100, 100});
  // Half the width grows from 50 to 150 units, which takes in the tap at 140 below.
  big.gameObject().SetLocalScale({3, 3, 1});
  TapCounter& world = AddBox("Ground", {0, 0, 0}, {100, 0.1f, 100});
  TapAt({270, 480});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(world.taps, 1) << "a switched-off button takes nothing";
  TapAt({270 + 70, 480 + 200});  // 140 units right of Big's centre: inside only when scaled
  EXPECT_EQ(clicks, std::vector<std::string>{"Big"});
}

TEST_F(InputTest, TheNearestColliderOnTheRayIsTapped) {
  TapCounter& low = AddBox("Low", {0, 0, 0});
  TapCounter& high = AddBox("High", {0, 4, 0});
  TapCounter& aside = AddBox("Aside", {6, 0, 0});
  // Low and High both stand on the ray through the screen centre, with tops at heights 1 and 5.
  // The eye is at 10, so High is met first although it was added later.
  TapAt({270, 480});
  EXPECT_EQ(high.taps, 1);
  EXPECT_EQ(low.taps, 0);
  high.gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  TapAt({270, 480});
  EXPECT_EQ(low.taps, 1) << "a disabled collider is passed through";
  high.gameObject().GetComponent<BoxCollider>()->SetEnabled(true);
  high.gameObject().SetActive(false);
  TapAt({270, 480});
  EXPECT_EQ(low.taps, 2) << "so is a switched-off object";
  EXPECT_EQ(aside.taps, 0);

  // Aside sits 6 to the right, 10 below the eye: where the camera projects it.
  const glm::vec3 vp = camera->WorldToViewportPoint({6, 1, 0}, 540.0f / 960.0f);
  // Viewport y runs up and screen y runs down, hence 1 - vp.y. At depth 9 half the view is about
  // 2.9 wide, so x = 6 lands beyond the window's edge, and the ray must still be cast there.
  TapAt({vp.x * 540, (1 - vp.y) * 960});
  EXPECT_EQ(aside.taps, 1);
}

TEST_F(InputTest, OverlayButtonsSitWhereTheirCanvasProjects) {
  auto make_canvas = [&](const char* name, glm::vec3 at) -> GameObject& {
    GameObject& canvas = f.scene().CreateObject(name);
    canvas.SetPosition(at);
    // One canvas unit is a centimetre of world length, so the 300-unit button is 3 world units
    // wide.
    canvas.AddComponent<WorldCanvas>().worldUnitsPerUnit = 0.01f;
    return canvas;
  };
  GameObject& far = make_canvas("Far", {0, 0, 0});
  GameObject& near = make_canvas("Near", {0, 5, 0});
  AddButton(far, "Far button", {0, 0}, {300, 300});
  AddButton(near, "Near button", {0, 0}, {100, 100});
  TapCounter& under = AddBox("Under", {0, 0, 0});

  // 10 units away with a 60 degree view on 960 pixels: 960 / (2 * 10 * tan 30) pixels per
  // world unit, and 0.01 world units per canvas unit.
  const float far_scale = 0.01f * 960 / (2 * 10 * std::tan(glm::radians(30.0f)));
  const auto placed = PlaceCanvas(*far.GetComponent<WorldCanvas>(), *camera, f.host->viewport());
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->placement.scale, far_scale, 1e-4f);
  EXPECT_NEAR(placed->placement.origin.x, 270, 1e-3f);
  EXPECT_NEAR(placed->placement.origin.y, 480, 1e-3f);

  TapAt({270, 480});
  EXPECT_EQ(clicks, std::vector<std::string>{"Near button"}) << "the nearer overlay lies on top";
  // The near canvas is half as far, so its 50-unit half width covers 100 far units.
  TapAt({270 + 120 * far_scale, 480});
  // The tap is about 100 pixels from the centre. Near's button reaches 50 * 1.66 = 83 pixels and
  // Far's 150 * 0.83 = 125, so just Far's is hit.
  EXPECT_EQ(clicks.back(), "Far button");
  EXPECT_EQ(under.taps, 0) << "overlay buttons come before colliders";

  AddButton(*hud, "Hud", {0, 0}, {50, 50});
  TapAt({270, 480});
  EXPECT_EQ(clicks.back(), "Hud") << "the HUD comes before overlays";
}

TEST_F(InputTest, AnOverlayBehindTheCameraTakesNothing) {
  GameObject& canvas = f.scene().CreateObject("Behind");
  canvas.SetPosition({0, 20, 0});
  canvas.AddComponent<WorldCanvas>();
  // So large that a missed tap cannot be put down to the button's size or place, leaving the
  // canvas's position behind the eye as the reason.
  AddButton(canvas, "Behind button", {0, 0}, {100000, 100000});
  EXPECT_FALSE(PlaceCanvas(*canvas.GetComponent<WorldCanvas>(), *camera, f.host->viewport()));
  TapAt({270, 480});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, ResolveTapReportsWhatWasHit) {
  TapCounter& box = AddBox("Box", {0, 0, 0});
  TapHit hit = ResolveTap(f.scene(), f.host->viewport(), {270, 480});
  EXPECT_EQ(hit.kind, TapHit::Kind::Collider);
  EXPECT_EQ(hit.object, &box.gameObject());
  // Near the window's corner the ray passes well to the side of the box, which is 2 wide.
  hit = ResolveTap(f.scene(), f.host->viewport(), {5, 5});
  EXPECT_EQ(hit.kind, TapHit::Kind::Nothing);
  // The box is still under this point, so the changed answer shows the button's precedence.
  Button& button = AddButton(*hud, "B", {0, 0}, {10, 10});
  hit = ResolveTap(f.scene(), f.host->viewport(), {270, 480});
  EXPECT_EQ(hit.kind, TapHit::Kind::Button);
  EXPECT_EQ(hit.button, &button);
  EXPECT_TRUE(clicks.empty()) << "resolving alone clicks nothing";
}

// A kept extent is the fresh one, to the bit, after every kind of change below, at and above
// the canvas root, each asked after the one before (so the kept answer is there to go stale).
TEST_F(InputTest, AKeptOverlayExtentIsAlwaysTheFreshOne) {
  // The canvas root hangs two levels deep, so its world placement can change without its own local
  // values being touched.
  GameObject& lot = f.scene().CreateObject("Lot");
  GameObject& car = f.scene().CreateObject("Car", &lot);
  car.SetLocalPosition({1, 0, 2});
  GameObject& root = f.scene().CreateObject("Overlay", &car);
  root.SetLocalPosition({0, 2, 0});
  root.AddComponent<WorldCanvas>();
  auto element = [&](GameObject& parent, const char* name, glm::vec2 at, glm::vec2 size) -> GameObject& {
    GameObject& object = f.scene().CreateObject(name, &parent);
    object.SetLocalPosition({at, 0});
    object.AddComponent<UiRect>().size = size;
    return object;
  };
  GameObject& price = element(root, "Price", {0, 0}, {190, 70});
  // At rest the coin spans x -85 to -39, inside the price's -95 to 95. It adds nothing to the
  // extent until a later change takes it past that edge.
  GameObject& coin = element(price, "Coin", {-62, 0}, {46, 46});
  GameObject& badge = element(root, "Badge", {0, 85}, {80, 80});
  // Shown, it would span y 45 to 125, above the price's top at 35, so switching it on has to
  // enlarge the box.
  badge.SetActive(false);
  GameObject& plain = f.scene().CreateObject("Plain", &root);  // no rectangle: takes no room
  plain.SetLocalPosition({300, 0, 0});
  GameObject& aside = f.scene().CreateObject("Aside");

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The changes build on one another and their order matters: Tip exists only once its entry has
  // run, and later entries look it up by name.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"an element moves", [&] { coin.SetLocalPosition({-70, 5, 0}); }},
      {"an element's parent moves", [&] { price.SetLocalPosition({10, -3, 0}); }},
      {"an element turns", [&] { coin.SetLocalRotationTurned(glm::quat(1, 0, 0, 0), {0, 0, 1}, 30); }},
      {"an element grows", [&] { price.SetLocalScale(glm::vec3(1.4f)); }},
      {"an element is mirrored", [&] { coin.SetLocalScale({-1, 1, 1}); }},
      {"a badge is shown", [&] { badge.SetActive(true); }},
      {"a rectangle widens", [&] { badge.GetComponent<UiRect>()->size.x = 500; }},
      {"a pivot moves", [&] { coin.GetComponent<UiRect>()->pivot = {0, 1}; }},
      {"a plain object gets a rectangle", [&] { plain.AddComponent<UiRect>().size = {10, 10}; }},
      {"a new element", [&] { element(root, "Late", {0, -58}, {170, 26}); }},
      {"an element below a shown badge", [&] { element(badge, "Tip", {400, 0}, {20, 20}); }},
      {"the badge pulses, its tip with it", [&] { badge.SetLocalScale(glm::vec3(1.1f)); }},
      {"only the tip moves", [&] { badge.FindChild("Tip")->SetLocalPosition({-420, 10, 0}); }},
      {"two branches change at once", [&] {
         // Changes in two separate subtrees fall between the same two asks, so a cache that stops
         // looking after the first one would keep the other stale.
         coin.SetLocalPosition({-64, 2, 0});
         badge.SetLocalScale(glm::vec3(0.9f));
         badge.GetComponent<UiRect>()->size.y = 90;
       }},
      {"the tip widens below a badge that stays", [&] { badge.FindChild("Tip")->GetComponent<UiRect>()->size.x = 900; }},
      // The tip reaches past the NaN: taken one by one it counts, taken with its badge it would not.
      {"the badge's width is NaN", [&] { badge.GetComponent<UiRect>()->size.x = std::numeric_limits<float>::quiet_NaN(); }},
      {"the tip moves past a NaN badge", [&] { badge.FindChild("Tip")->SetLocalPosition({-900, 10, 0}); }},
      {"the badge has a width again", [&] { badge.GetComponent<UiRect>()->size.x = 80; }},
      {"the only element below the price is hidden", [&] { coin.SetActive(false); }},
      {"and shown again", [&] { coin.SetActive(true); }},
      {"an element goes elsewhere", [&] { badge.SetParent(&aside); }},
      {"it comes back", [&] { badge.SetParent(&root); }},
      {"an element is destroyed", [&] {
         // The reference is dead after this step, so no later entry may use plain.
         f.scene().Destroy(plain);
         f.Frame();
       }},
      {"the root is pushed", [&] { root.SetLocalPosition({0.25f, 2, 0}); }},
      {"the root is back at rest", [&] { root.SetLocalPosition({0, 2, 0}); }},
      {"the root turns", [&] { root.SetLocalEulerAngles({0, 30, 0}); }},
      {"the root is scaled", [&] { root.SetLocalScale(glm::vec3(0.5f)); }},
      {"the car drives", [&] { car.SetLocalPosition({4, 0, 7}); }},
      {"the car turns", [&] { car.SetLocalEulerAngles({0, 95, 0}); }},
      {"the lot is scaled", [&] { lot.SetLocalScale(glm::vec3(2)); }},
      {"the root is switched off", [&] { root.SetActive(false); }},
      {"the car drives while it is off", [&] { car.SetLocalPosition({5, 0, 7}); }},
      {"the root is switched on", [&] { root.SetActive(true); }},
      {"everything below is hidden", [&] {
         // The root itself stays on here, unlike the earlier case where it was switched off, so
         // the extent has to be empty for want of shown elements.
         for (GameObject* child : root.children()) child->SetActive(false);
       }},
      {"the car drives with nothing shown", [&] { car.SetLocalPosition({6, 0, 1}); }},
      {"the price is shown again", [&] { price.SetActive(true); }},
      {"the car moves to -0", [&] { car.SetLocalPosition({-0.0f, 0, 1}); }},
  };
  KeptCanvasExtent kept;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // The first ask meets the change just made. The second finds nothing new and must repeat the
    // answer from what was kept.
    for (int ask = 0; ask < 2; ++ask) {
      const std::optional<UiBox> fresh = CanvasExtent(root);
      const std::optional<UiBox> answer = kept.Of(root);
      ASSERT_EQ(answer.has_value(), fresh.has_value());
      // Both agree that there is no extent, so there is no box to compare and the root's scale is
      // not checked either.
      if (!fresh) continue;
      // Comparing bytes tells -0 from 0 and lets identical NaNs match, neither of which == would
      // do.
      EXPECT_EQ(std::memcmp(&*answer, &*fresh, sizeof(UiBox)), 0)
          << answer->min.x << " " << answer->min.y << " " << answer->max.x << " " << answer->max.y << " against "
          << fresh->min.x << " " << fresh->min.y << " " << fresh->max.x << " " << fresh->max.y;
      // The scale kept along with the extent must also keep up with changes at the root and above
      // it, such as the lot being doubled.
      const glm::vec3 scale = root.lossyScale();
      EXPECT_EQ(std::memcmp(&scale, &kept.rootScale()[0], sizeof(scale)), 0);
    }
  }
}

}  // namespace
}  // namespace parklot
