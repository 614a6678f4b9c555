/*
 * Sends the agent once to the target's first-frame position; later moves of the target are not
 * followed.
 */
#include "prototype/ai_car.h"

#include "platform/log.h"
#include "platform/nav_agent.h"

namespace parklot {

void AICar::OnFirstFrame() {
  if (!target || !agent) {
    // With both unset, the message names only the target.
    log::Error("AICar on '{}': {} is not set, so the car goes nowhere", gameObject().name(),
               target ? "agent" : "target");
    return;
  }
  agent->SetDestination(target->position());
}

}  // namespace parklot
