/*
 * Passes on taps while the place is available, and flashes its ground green or red as the answer
 * to a choice.
 */
#include "parking/parking_place.h"

#include "platform/host.h"
#include "platform/run_statics.h"
#include "platform/ui.h"

namespace parklot {
namespace {

constexpr float kFlashAlpha = 0.8f;
constexpr float kFlashHalfSeconds = 0.1f;

RunStaticReset reset_([] { ParkingPlace::OnPlaceSelected.Clear(); });

}  // namespace

void ParkingPlace::OnTapped() {
  if (IsAvailable) OnPlaceSelected.Raise(this);
}

void ParkingPlace::AlertGround(bool correct) {
  SpriteRenderer* img = groundAlertImg;
  if (!img) return;
  TweenEngine& tweens = host().tweens();
  // A flash still running would go on writing the colour set below.
  tweens.Kill(img, false);
  // Starts at zero alpha, so the flash rises to 0.8 in 0.1 s and fades out in another 0.1 s.
  img->colour = correct ? glm::vec4(0, 1, 0, 0) : glm::vec4(1, 0, 0, 0);
  tweens.Fade(img->gameObject(), img, &img->colour, kFlashAlpha, kFlashHalfSeconds)
      .SetEase(Ease::OutSine)
      .OnComplete([img, &tweens] {
        tweens.Fade(img->gameObject(), img, &img->colour, 0.0f, kFlashHalfSeconds).SetEase(Ease::InSine);
      });
}

}  // namespace parklot
