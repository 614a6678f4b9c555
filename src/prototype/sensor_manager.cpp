/*
 * Turns the trigger volume's enter and leave events into the `move` flag of the CarAI on the
 * parent object, which the car reads on its physics steps.
 */
#include "prototype/sensor_manager.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "prototype/car_ai.h"

namespace parklot {

// A missing car does not end the setup: the volume is still joined, and both handlers test `carAI`
// before using it.
void SensorManager::OnFirstFrame() {
  GameObject* parent = gameObject().parent();
  carAI = parent ? parent->GetComponent<CarAI>() : nullptr;
  if (!carAI) {
    log::Error("SensorManager on '{}': no CarAI on its parent object, so it stops nothing", gameObject().name());
  }
  // Joined here rather than at creation, so the volume may be added after the sensor.
  TriggerVolume* volume = gameObject().GetComponent<TriggerVolume>();
  if (!volume) {
    log::Error("SensorManager on '{}': no TriggerVolume on its object, so it senses nothing", gameObject().name());
    return;
  }
  Listen(volume->OnEnter, [this](GameObject& other) { Entered(other); });
  Listen(volume->OnLeave, [this](GameObject& other) { Left(other); });
}

void SensorManager::Entered(const GameObject& other) {
  if (carAI && other.tag() == tagName) carAI->move = false;
}

void SensorManager::Left(const GameObject& other) {
  if (carAI && other.tag() == tagName) carAI->move = true;
}

}  // namespace parklot
