/*
 * Builds one shader program for solid shapes and one for flat quads, and draws each frame with
 * them. Draw sets the OpenGL state, clears, gathers the scene into a list and passes it with a
 * shared DrawContext to the drawing functions, from the world outward to the cards. Once the world
 * is drawn, depth writes go off for what lies over it, so the order of calls matters. DrawDebug
 * projects its lines on the CPU and queues them in the same quad batch.
 */
#include "renderer.h"

#include "platform/debug_draw.h"
#include "platform/debug_view.h"
#include "platform/host.h"

#include "draw_context.h"

#include <glm/gtc/matrix_transform.hpp>

namespace parklot::app {
namespace {

// Solid vertices are the unit shapes' own; each instance brings its placement and colour.
const char* kSolidVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec3 aModel0;
layout(location = 4) in vec3 aModel1;
layout(location = 5) in vec3 aModel2;
layout(location = 6) in vec3 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
layout(location = 10) in float aLit;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColour;
flat out float vLit;
void main() {
  vLit = aLit;
  vec3 world = aModel0 * aPos.x + aModel1 * aPos.y + aModel2 * aPos.z + aModel3;
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vColour = aColour;
  gl_Position = uViewProj * vec4(world, 1.0);
})";

// Lit surfaces range from 0.58 facing away from the light to 1.08 facing it squarely, given a unit
// uToLight; one tilted 60 degrees gets 0.83. Unlit ones keep their plain colour. Interpolation can
// shorten the normal, hence the normalize.
const char* kSolidFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColour;
flat in float vLit;
uniform vec3 uToLight;
out vec4 frag;
void main() {
  vec3 n = normalize(vNormal);
  float light = vLit > 0.5 ? 0.58 + 0.5 * max(dot(n, uToLight), 0.0) : 1.0;
  frag = vec4(vColour.rgb * light, vColour.a);
})";

// Flat vertices arrive in clip space with everything their quad needs.
const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aShape;
layout(location = 4) in vec2 aSize;
layout(location = 5) in float aFill;
layout(location = 6) in float aFillAmount;
out vec2 vUv;
out vec4 vColour;
flat out int vShape;
out vec2 vSize;
flat out int vFill;
out float vFillAmount;
void main() {
  vUv = aUv;
  vColour = aColour;
  vShape = int(aShape + 0.5);
  vSize = aSize;
  vFill = int(aFill + 0.5);
  vFillAmount = aFillAmount;
  gl_Position = aPos;
})";

// Shapes are cut with signed distances (negative inside) and smoothed over one pixel.
const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
flat in int vShape;
in vec2 vSize;
flat in int vFill;
in float vFillAmount;
uniform sampler2D uTexture;
out vec4 frag;
float cover(float d) {
  float w = max(fwidth(d), 1e-5);
  return clamp(0.5 - d / w, 0.0, 1.0);
}
void main() {
  if (vFill == 1 && vUv.x > vFillAmount) discard;
  if (vFill == 2 && vUv.y > vFillAmount) discard;
  if (vFill == 3) {
    vec2 c = vUv - 0.5;
    float a = atan(c.x, c.y);
    if (a < 0.0) a += 6.2831853;
    if (a / 6.2831853 > vFillAmount) discard;
  }
  float alpha = 1.0;
  if (vShape == 1) {
    vec2 p = (vUv - 0.5) * vSize;
    float r = 0.25 * min(vSize.x, vSize.y);
    vec2 q = abs(p) - (0.5 * vSize - vec2(r));
    alpha = cover(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r);
  } else if (vShape == 2) {
    alpha = cover(length((vUv - 0.5) * 2.0) - 1.0);
  } else if (vShape == 3) {
    float l = length((vUv - 0.5) * 2.0);
    alpha = cover(max(l - 1.0, 0.78 - l));
  } else if (vShape == 4) {
    alpha = cover(max(-vUv.y, vUv.y - (1.0 - 2.0 * abs(vUv.x - 0.5))));
  } else if (vShape == 5) {
    alpha = texture(uTexture, vUv).r;
  } else if (vShape == 6 || vShape == 7) {
    // A switch: a pill with a knob, filled with the knob cut out at the right when on,
    // an outline with a solid knob at the left when off.
    vec2 p = (vUv - 0.5) * vSize;
    float r = 0.5 * vSize.y;
    vec2 q = vec2(max(abs(p.x) - (0.5 * vSize.x - r), 0.0), p.y);
    float pill = length(q) - r;
    float knob_x = (vShape == 6 ? 1.0 : -1.0) * (0.5 * vSize.x - r);
    float knob = length(p - vec2(knob_x, 0.0)) - 0.7 * r;
    float outline = max(pill, -(pill + 0.22 * r));
    alpha = vShape == 6 ? cover(max(pill, -knob)) : max(cover(outline), cover(knob));
  }
  if (alpha <= 0.0) discard;
  frag = vec4(vColour.rgb, vColour.a * alpha);
})";

}  // namespace

// quads_ takes flat_, which works because flat_ is declared before it in the class: members are
// built in declaration order, whatever this list says.
Renderer::Renderer(TextCache& text)
    : text_(text), solid_(kSolidVertex, kSolidFragment), flat_(kFlatVertex, kFlatFragment), quads_(flat_) {}

Renderer::~Renderer() = default;

void Renderer::Draw(Scene& scene, const Viewport& viewport, const AdCard* card, const PauseCard* pause) {
  DrawContext ctx{quads_, meshes_, ground_, solid_, text_};
  ctx.pixels = {viewport.width, viewport.height};
  // Pixel coordinates with y running down: bottom is the height and top is 0, so in an 800 by 600
  // window (0, 0) lands at clip (-1, 1) and (400, 300) at the centre.
  ctx.screen = glm::orthoLH_NO(0.0f, static_cast<float>(viewport.width), static_cast<float>(viewport.height), 0.0f,
                               -1.0f, 1.0f);
  glViewport(0, 0, viewport.width, viewport.height);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  const Camera* camera = Camera::Main(scene);
  const glm::vec4 background = camera ? camera->background : glm::vec4(0, 0, 0, 1);
  glClearColor(background.r, background.g, background.b, 1);
  // glClear obeys the depth mask, so writes must be on here or the old depths would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // One drawing state for every flat thing, and the text atlas always bound: a software
  // renderer compiles its shaders anew for every combination it meets.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, text_.atlas());
  glEnable(GL_DEPTH_TEST);
  // Equal depths pass, so flat things sharing the near plane cover one another in drawing order.
  glDepthFunc(GL_LEQUAL);

  GatherDrawList(scene, list_);
  DrawList& list = list_;
  if (camera) {
    const float aspect = viewport.height > 0 ? static_cast<float>(viewport.width) / static_cast<float>(viewport.height) : 1;
    const glm::mat4 projection = camera->Projection(aspect);
    const glm::mat4 view_proj = projection * camera->View();
    DrawMeshes(ctx, list, view_proj);
    // Pixels covered by one world unit where clip w is 1; DrawParticles divides by w itself. At
    // height 1080 and a projection[1][1] of 1.5 this is 810, so a particle of size 0.2 at w 10
    // gets a radius of 8.1 pixels.
    const float pixels_per_unit = 0.5f * static_cast<float>(viewport.height) * projection[1][1];
    DrawWorldFlats(ctx, list, view_proj, pixels_per_unit);
    if (show_debug_) DrawDebug(scene, view_proj, viewport);
    // Particles, overlays and the HUD lie on top of the world (on the near plane: no depth to clear).
    glDepthMask(GL_FALSE);
    DrawParticles(ctx, scene, view_proj, pixels_per_unit);
    DrawCanvases(ctx, list, *camera, viewport);
  }
  // Outside the camera test: a scene without a camera still gets its HUD and cards, over black.
  DrawHuds(ctx, list, viewport);
  if (card) card->Draw(ctx, viewport);
  if (pause) pause->Draw(ctx, viewport);
  glDepthMask(GL_TRUE);
  quads_.EndFrame();
  meshes_.EndFrame();
  text_.EndFrame();
}

void Renderer::DrawDebug(Scene& scene, const glm::mat4& viewProj, const Viewport& viewport) {
  constexpr float kLinePixels = 2;
  // One pixel in clip units, which span 2 across the window: 0.0025 for a width of 800. The floor
  // of 1 avoids dividing by zero.
  const glm::vec2 pixel{2.0f / static_cast<float>(std::max(viewport.width, 1)),
                        2.0f / static_cast<float>(std::max(viewport.height, 1))};
  const auto line = [&](const DebugLine& l) {
    const glm::vec4 a = viewProj * glm::vec4(l.from, 1);
    const glm::vec4 b = viewProj * glm::vec4(l.to, 1);
    // A line with either end level with or behind the camera is dropped whole, since dividing by
    // such a w would mirror the point or fail.
    if (a.w <= 0 || b.w <= 0) return;
    const glm::vec2 na = glm::vec2(a) / a.w, nb = glm::vec2(b) / b.w;
    // The direction is taken in pixels, turned a quarter and scaled back to clip units, so lines
    // are equally thick at every angle even when the window is not square.
    glm::vec2 across = (nb - na) / pixel;
    // Too short to have a direction; normalizing a zero vector would give NaN corners.
    if (glm::length(across) < 1e-3f) return;
    across = glm::normalize(glm::vec2(-across.y, across.x)) * (kLinePixels * 0.5f) * pixel;
    // In front of everything: the view is there to be seen through the world.
    const glm::vec4 corners[4] = {{na + across, -1, 1}, {nb + across, -1, 1}, {nb - across, -1, 1}, {na - across, -1, 1}};
    QuadStyle style;
    style.colour = l.colour;
    quads_.Add(corners, style);
  };
  const DebugPicture scene_picture = SceneDebugPicture(scene);
  for (const DebugLine& l : scene_picture.lines) line(l);
  if (const auto* debug = scene.host().Find<DebugDraw>()) {
    debug->ForEach([&](const DebugPicture& picture) {
      for (const DebugLine& l : picture.lines) line(l);
    });
  }
  quads_.Flush();
}

}  // namespace parklot::app
