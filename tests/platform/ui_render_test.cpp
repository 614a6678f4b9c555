/*
 * Builds small object trees in a HostFixture's scene and checks how clicks, opacity, HUD
 * positions, the main camera and box hits come out of them. The camera tests lean on a second
 * answer to compare with: a plain scan over the cameras for Camera::Main, and a newly made camera
 * for the projection. Points are projected to the viewport and turned back into rays, and those
 * rays are then handed to the colliders. Nothing is shared between tests, but within a test the
 * steps build on the state the earlier ones left.
 */
#include "fixture.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;

TEST(UiTest, ButtonsClickOnlyWhenActiveInteractableAndNotBlockedByAGroup) {
  HostFixture f;
  auto& hud = f.scene().CreateObject("hud");
  hud.AddComponent<HudLayer>();
  auto& panel = f.scene().CreateObject("panel", &hud);
  auto& group = panel.AddComponent<OpacityGroup>();
  auto& object = f.scene().CreateObject("button", &panel);
  auto& button = object.AddComponent<Button>();
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  EXPECT_TRUE(button.Click());
  // Each block is lifted before the next is set, so a refused click has one cause: the button
  // itself, then the group on its parent, then the inactive parent.
  button.interactable = false;
  EXPECT_FALSE(button.Click());
  button.interactable = true;
  group.interactable = false;
  EXPECT_FALSE(button.Click());
  group.interactable = true;
  panel.SetActive(false);
  EXPECT_FALSE(button.Click());
  panel.SetActive(true);
  // SetListener replaces the counting listener rather than joining it: 1 from the first click plus
  // 10 gives 11, where 12 would mean that both had run.
  button.SetListener([&] { clicks += 10; });
  button.Click();
  EXPECT_EQ(clicks, 11);
}

TEST(UiTest, OpacityMultipliesDownTheTreeAndHudPositionsAreRelativeToTheLayerPivot) {
  HostFixture f;
  auto& hud = f.scene().CreateObject("hud");
  hud.AddComponent<HudLayer>();
  hud.AddComponent<OpacityGroup>().alpha = 0.5f;
  auto& panel = f.scene().CreateObject("panel", &hud);
  panel.AddComponent<OpacityGroup>().alpha = 0.5f;
  panel.SetLocalPosition({100, -200, 0});
  panel.SetLocalScale({2, 2, 1});
  auto& icon = f.scene().CreateObject("icon", &panel);
  icon.SetLocalPosition({10, 10, 0});
  // The icon has no group of its own, so its alpha comes from the two above it: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(EffectiveAlpha(icon), 0.25f);
  EXPECT_EQ(FindHudLayer(icon), hud.GetComponent<HudLayer>());
  // The panel's scale stretches the icon's offset but not the panel's own: x is 100 + 2 * 10 =
  // 120, y is -200 + 2 * 10 = -180.
  const glm::vec2 p = HudPosition(icon);
  EXPECT_NEAR(p.x, 120, 1e-4);
  EXPECT_NEAR(p.y, -180, 1e-4);
}

TEST(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabledOne) {
  HostFixture f;
  EXPECT_EQ(Camera::Main(f.scene()), nullptr);
  auto& plain = f.scene().CreateObject("plain").AddComponent<Camera>();
  // Two tagged cameras that must not be chosen, out of use in different ways: this one through its
  // inactive object, the next through the component itself.
  auto& switched_off = f.scene().CreateObject("switched off").AddComponent<Camera>();
  switched_off.gameObject().SetTag("MainCamera");
  switched_off.gameObject().SetActive(false);
  auto& disabled = f.scene().CreateObject("disabled").AddComponent<Camera>();
  disabled.gameObject().SetTag("MainCamera");
  disabled.SetEnabled(false);
  EXPECT_EQ(Camera::Main(f.scene()), &plain) << "no usable tagged camera: the first enabled one";

  auto& tagged = f.scene().CreateObject("tagged").AddComponent<Camera>();
  tagged.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(f.scene()), &tagged) << "the tag wins over creation order";
  plain.SetEnabled(false);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(f.scene()), nullptr);
}

// The answer is kept between looks: after every change it must be what a fresh look finds.
TEST(CameraTest, MainFollowsEveryChangeOfTheCameras) {
  HostFixture f;
  std::vector<Camera*> cameras;  // in creation order
  // The reference answer, worked out from nothing each time: the first usable tagged camera in
  // creation order, else the first usable one. A destroyed object is skipped explicitly because
  // its pointer stays in the list until the frame has ended.
  auto expected = [&]() -> Camera* {
    Camera* first = nullptr;
    for (Camera* c : cameras) {
      if (!c || !c->isActiveAndEnabled() || c->gameObject().isDestroyed()) continue;
      if (c->gameObject().tag() == "MainCamera") return c;
      if (!first) first = c;
    }
    return first;
  };
  // The list's order decides ties in expected(), so cameras must be added through here. It ends up
  // as plain at 0, tagged at 1 and late at 2.
  auto add = [&](const char* name, GameObject* parent = nullptr) -> Camera& {
    cameras.push_back(&f.scene().CreateObject(name, parent).AddComponent<Camera>());
    return *cameras.back();
  };
  // The rig starts off so that switching it on later changes which camera is usable without
  // touching the camera itself.
  GameObject& rig = f.scene().CreateObject("rig");
  rig.SetActive(false);
  Camera& plain = add("plain");
  Camera* tagged = nullptr;
  Camera* late = nullptr;

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The steps run in this order on the same cameras and can't be shuffled: the first one fills in
  // `tagged`, a later one `late`, and those after them use the pointers.
  const std::vector<Change> changes = {
      {"a tagged camera added on a rig that is off",
       [&] {
         tagged = &add("tagged", &rig);
         tagged->gameObject().SetTag("MainCamera");
       }},
      {"the rig switched on", [&] { rig.SetActive(true); }},
      {"the tag taken off", [&] { tagged->gameObject().SetTag("Untagged"); }},
      {"tagged again", [&] { tagged->gameObject().SetTag("MainCamera"); }},
      {"the tagged camera disabled", [&] { tagged->SetEnabled(false); }},
      {"and enabled", [&] { tagged->SetEnabled(true); }},
      {"the tagged camera's object switched off", [&] { tagged->gameObject().SetActive(false); }},
      {"and on", [&] { tagged->gameObject().SetActive(true); }},
      {"the plain camera moved under a rig that is off",
       [&] {
         // The tagged camera hangs on this rig too, so with both under it no camera is left and
         // the answer is null.
         rig.SetActive(false);
         plain.gameObject().SetParent(&rig);
       }},
      {"the plain camera back at the top", [&] { plain.gameObject().SetParent(nullptr); }},
      {"the rig on again", [&] { rig.SetActive(true); }},
      {"a later camera tagged too", [&] {
         // Both cameras are tagged now, and the earlier one must still win.
         late = &add("late");
         late->gameObject().SetTag("MainCamera");
       }},
      {"the tagged camera destroyed, before the frame ends", [&] { f.scene().Destroy(tagged->gameObject()); }},
      {"the frame ended",
       [&] {
         f.Frame();
         // The slot is emptied, not erased, before expected() runs, since the scan would otherwise
         // read through a pointer to a destroyed camera.
         cameras[1] = nullptr;
       }},
      {"the later one's tag taken off", [&] { late->gameObject().SetTag(""); }},
      {"the plain camera disabled", [&] { plain.SetEnabled(false); }},
      {"the later one disabled: none left", [&] { late->SetEnabled(false); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    // Asking after each step also leaves an answer behind for the next step to overturn.
    EXPECT_EQ(Camera::Main(f.scene()), expected());
  }
}

TEST(CameraTest, MainOfANewSceneIsItsOwn) {
  // A scene made after another may stand where it stood, and its cameras where its cameras did.
  for (int cameras = 1; cameras <= 2; ++cameras) {
    // The fixture ends with each pass. The second pass wants its second camera, so an answer left
    // over from the first pass, or a plain pick of the first camera, would show.
    HostFixture f;
    Camera* last = nullptr;
    for (int i = 0; i < cameras; ++i) last = &f.scene().CreateObject("camera").AddComponent<Camera>();
    last->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(f.scene()), last) << cameras << " camera(s)";
  }
}

TEST(CameraTest, ProjectionAndRaysAgreeAndTapsHitTheNearestBox) {
  HostFixture f;
  auto& eye = f.scene().CreateObject("camera");
  eye.SetTag("MainCamera");
  auto& camera = eye.AddComponent<Camera>();
  eye.SetPosition({0, 20, -10});
  // The line of sight meets the ground near z = -10 + 20 / tan 60 = 1.5, so the target at (3, 0,
  // 5) lies off centre both ways and a flipped axis can't go unnoticed.
  eye.SetLocalEulerAngles({60, 0, 0});  // looking down and forward
  f.scene().CreateObject("other").AddComponent<Camera>();
  ASSERT_EQ(Camera::Main(f.scene()), &camera);

  const float aspect = 540.0f / 960.0f;
  const glm::vec3 target(3, 0, 5);
  const glm::vec3 vp = camera.WorldToViewportPoint(target, aspect);
  EXPECT_GT(vp.z, 0);
  const Ray ray = camera.ViewportPointToRay(glm::vec2(vp), aspect);
  // The ray through the projected point passes through the point.
  const float t = glm::dot(target - ray.origin, ray.direction);
  // With a direction of unit length the dot product gives the distance along the ray to the point
  // nearest the target; what remains is how far the ray misses it.
  EXPECT_LT(glm::length(ray.origin + ray.direction * t - target), 1e-3f);
  // Straight ahead is the middle of the view.
  const glm::vec3 centre = camera.WorldToViewportPoint(eye.position() + eye.forward() * 7.0f, aspect);
  EXPECT_NEAR(centre.x, 0.5f, 1e-5);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5);
  EXPECT_NEAR(centre.z, 7.0f, 1e-4);

  auto& near_box = f.scene().CreateObject("near");
  // Nine tenths of the way to the target, at about (2.7, 2, 3.5), so the same ray runs through the
  // centres of both boxes. The turn below makes the hit depend on the box's own axes.
  near_box.SetPosition(eye.position() + (target - eye.position()) * 0.9f);
  near_box.SetLocalEulerAngles({0, 30, 0});
  auto& near_collider = near_box.AddComponent<BoxCollider>();
  near_collider.size = {2, 1, 2};
  auto& far_box = f.scene().CreateObject("far");
  far_box.SetPosition(target);
  auto& far_collider = far_box.AddComponent<BoxCollider>();
  auto near_hit = near_collider.Raycast(ray);
  auto far_hit = far_collider.Raycast(ray);
  ASSERT_TRUE(near_hit && far_hit);
  EXPECT_LT(*near_hit, *far_hit);
  EXPECT_FALSE(far_collider.Raycast(Ray{{100, 0, 0}, {0, 0, 1}}));
}

// The camera keeps its projection between questions: a change of any of its values, or of the
// window's shape, must give the projection a camera built with the new values gives.
TEST(CameraTest, AChangedCameraProjectsWithItsNewValues) {
  HostFixture f;
  const auto place = [](GameObject& eye) {
    eye.SetPosition({0, 20, -10});
    eye.SetLocalEulerAngles({60, 0, 0});
  };
  auto& eye = f.scene().CreateObject("camera");
  place(eye);
  auto& camera = eye.AddComponent<Camera>();
  const struct {
    const char* name;
    std::function<void(Camera&)> change;
    float aspect;
  } cases[] = {
      {"field of view", [](Camera& c) { c.fieldOfView = 35; }, 0.5625f},
      {"window shape", [](Camera&) {}, 1.5f},
      {"orthographic", [](Camera& c) { c.orthographic = true; }, 0.5625f},
      {"orthographic size", [](Camera& c) {
         // The loop has put the camera back to perspective, so the orthographic view is turned on
         // again here along with the new size.
         c.orthographic = true;
         c.orthographicSize = 4;
       }, 0.5625f},
  };
  const glm::vec3 point(3, 0, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One camera serves all the cases, so it goes back to the same start. The fresh camera below
    // isn't given these numbers: the exact match relies on their being Camera's defaults.
    camera.fieldOfView = 60;
    camera.orthographic = false;
    camera.orthographicSize = 10;
    // Asked before the change so that the camera already holds a projection when its values move.
    const glm::vec3 before = camera.WorldToViewportPoint(point, 0.5625f);
    c.change(camera);
    auto& fresh_eye = f.scene().CreateObject("fresh");
    place(fresh_eye);
    auto& fresh = fresh_eye.AddComponent<Camera>();
    c.change(fresh);
    const glm::vec3 after = camera.WorldToViewportPoint(point, c.aspect);
    EXPECT_EQ(after, fresh.WorldToViewportPoint(point, c.aspect));
    EXPECT_NE(after, before);
  }
}

TEST(CameraTest, ABoxScaledToNothingIsNeverHit) {
  HostFixture f;
  // Straight down through the box's centre: a box of any size would be hit at once.
  const Ray down{{0, 10, 0}, {0, -1, 0}};
  struct Case {
    const char* name;
    glm::vec3 scale;
  };
  // The ray crosses the flat box through its missing height, but runs inside the plane of the thin
  // one, at x 0, so the two meet the zero scale differently.
  for (const Case& c : {Case{"all axes", glm::vec3(0)}, Case{"flat", {1, 0, 1}}, Case{"thin", {0, 1, 1}}}) {
    SCOPED_TRACE(c.name);
    const glm::vec3 scale = c.scale;
    auto& gate = f.scene().CreateObject("shrunk gate");
    gate.SetLocalScale(scale);
    auto& collider = gate.AddComponent<BoxCollider>();
    collider.size = {4, 2, 4};
    EXPECT_FALSE(collider.Raycast(down));
    gate.SetLocalScale(glm::vec3(1));
    EXPECT_TRUE(collider.Raycast(down)) << "grown back it takes taps again";
  }
}

}  // namespace
}  // namespace parklot
