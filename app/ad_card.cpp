/*
 * Draws the advert the host's local ad layer is showing and turns taps into closing it. Tap and
 * Draw each look the layer up anew and place their boxes through the same PlaceHud transform, so a
 * button reacts where it is drawn. The advert's own state stays with the layer; the card keeps
 * just asking_, the open question about losing a reward, which Tap sets and clears and Draw reads
 * through asking().
 */
#include "ad_card.h"

#include "card_draw.h"

#include <fmt/format.h>

#include <cmath>

namespace parklot::app {
namespace {

using card::Box;

constexpr glm::vec2 kCardSize{860, 1100};
constexpr glm::vec4 kClose{0.92f, 0.3f, 0.25f, 1};
constexpr glm::vec4 kKeep{0.24f, 0.72f, 0.36f, 1};

}  // namespace

AdCard::AdCard(Host& host) : host_(host) {}

// Null when the host has no ad layer or has one of another type; callers test for it before use.
LocalAdLayer* AdCard::layer() const { return dynamic_cast<LocalAdLayer*>(host_.Find<AdLayer>()); }

bool AdCard::showing() const {
  const LocalAdLayer* ads = layer();
  return ads && ads->shown().has_value();
}

bool AdCard::asking() const { return asking_ && showing(); }

bool AdCard::Tap(glm::vec2 screen, const Viewport& viewport) {
  LocalAdLayer* ads = layer();
  if (!ads || !ads->shown()) {
    // With no advert up, an unanswered question is dropped and the tap is left to the game.
    asking_ = false;
    return false;
  }
  const ShownAdvert& ad = *ads->shown();
  const glm::vec2 at = PlaceHud(HudLayer{}, viewport).ToUnits(screen);
  const bool on_close = Box(kCloseAt, kButtonSize).Contains(at);
  // The question can only have been raised once the advert was closable, so mayClose is not tested
  // again. A tap beside both buttons is taken and leaves the question open.
  if (asking_) {
    if (on_close) {
      asking_ = false;
      ads->Close();
    } else if (Box(kKeepWatchingAt, kButtonSize).Contains(at)) {
      asking_ = false;
    }
    return true;
  }
  if (!ad.mayClose || !on_close) return true;
  // Leaving a rewarded advert early forfeits what it was watched for: make sure first.
  if (ad.kind == AdKind::Rewarded && ad.secondsLeft > 0) {
    asking_ = true;
  } else {
    ads->Close();
  }
  return true;
}

void AdCard::Draw(const DrawContext& ctx, const Viewport& viewport) const {
  const LocalAdLayer* ads = layer();
  if (!ads || !ads->shown()) return;
  const ShownAdvert& ad = *ads->shown();
  const UiPlacement p = PlaceHud(HudLayer{}, viewport);
  const bool rewarded = ad.kind == AdKind::Rewarded;

  card::Cover(ctx, viewport);
  card::Rect(ctx, p, Box({0, 0}, kCardSize), card::kBody, QuadShape::Round);
  card::Text(ctx, p, {0, 420}, "ADVERT", 80, card::kWhite);
  // Rounded up, so 0.2 s left still reads 1 and the tick appears only when no time is left.
  const int seconds = static_cast<int>(std::ceil(ad.secondsLeft));
  if (asking()) {
    card::Text(ctx, p, {0, 200}, "Close and lose", 60, card::kWhite);
    card::Text(ctx, p, {0, 120}, "the reward?", 60, card::kWhite);
    card::Text(ctx, p, {0, 20}, fmt::format("{} s to go", seconds), 44, card::kSoft);
    card::Button(ctx, p, Box(kKeepWatchingAt, kButtonSize), kKeep, "KEEP WATCHING");
    card::Button(ctx, p, Box(kCloseAt, kButtonSize), kClose, "CLOSE \u2715");
    // This branch returns early, so it needs its own flush to get the gathered quads drawn.
    ctx.quads.Flush();
    return;
  }
  card::Text(ctx, p, {0, 300}, rewarded ? "Watch to the end for your reward" : "The game goes on after it", 40,
             card::kSoft);
  card::Rect(ctx, p, Box({0, 60}, {260, 260}), {1, 1, 1, 0.12f}, QuadShape::Circle);
  card::Text(ctx, p, {0, 60}, seconds > 0 ? std::to_string(seconds) : "\u2713", 120, card::kWhite);
  const std::string after = rewarded ? "reward earned" : "done";
  card::Text(ctx, p, {0, -160}, seconds > 0 ? fmt::format("ends in {} s", seconds) : after, 44, card::kSoft);
  if (ad.mayClose) card::Button(ctx, p, Box(kCloseAt, kButtonSize), kClose, "CLOSE \u2715");
  ctx.quads.Flush();
}

}  // namespace parklot::app
