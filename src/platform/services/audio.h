#pragma once
// The sound output, as the game calls it. A clip is a name the front end turns into sound;
// a source is the object a sound comes from (the front end may place or mix by it).

#include <string>
#include <string_view>

namespace parklot {

using SoundClip = std::string;

class AudioService {
 public:
  virtual ~AudioService() = default;

  // Plays the clip once on the source, over whatever that source is already playing.
  virtual void PlayOneShot(std::string_view source, std::string_view clip) = 0;

  // The global pause silences every sound at once, and sounds asked for while it is on do
  // not start at all (not even later, when it is switched off).
  virtual void SetPaused(bool paused) = 0;
  virtual bool paused() const = 0;

  // The background track loops from PlayMusic until StopMusic. Asking again for the track
  // that plays goes on with it, so a new scene does not restart it. The global pause
  // silences it too, without stopping it.
  virtual void PlayMusic(std::string_view track) = 0;
  virtual void StopMusic() = 0;
  // The track that plays (silent or not while paused), or empty.
  virtual const std::string& music() const = 0;
};

}  // namespace parklot
