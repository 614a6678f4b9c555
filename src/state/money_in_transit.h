#pragma once
// Payments on their way to the money counter when their scene ends.

namespace parklot {

// Adds money that was paid but never landed straight to the store. Scenes end by pulling
// their objects down in no fixed order, so the progress store's object may already be gone;
// no one is told, as nothing of the ending scene is left to listen.
void CreditUnlanded(float amount);

}  // namespace parklot
