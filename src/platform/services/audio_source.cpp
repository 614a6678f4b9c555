/*
 * Plays a clip under its game object's name, so components on one object share a source.
 */
#include "platform/services/audio_source.h"

#include "platform/host.h"

namespace parklot {

void AudioSource::PlayOneShot(const SoundClip& clip) {
  if (auto* audio = host().Find<AudioService>()) audio->PlayOneShot(gameObject().name(), clip);
}

}  // namespace parklot
