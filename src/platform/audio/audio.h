#pragma once
// Sounds and music on SDL2_mixer. Without an audio device (headless runs, or when the device
// cannot be opened) everything works the same and stays silent: isPlaying() follows the clip's
// length on the game's frame clock either way, so a run behaves identically with and without
// sound.
//
// Scene files: {"type": "AudioSource", "clip": "audio/game_tune.wav", "loop": true,
//               "volume": 0.8, "playOnAwake": true}
#include <memory>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/type_info.h"

namespace fw {

struct AudioClipData;

// A sound file under assets/ (WAV or OGG), read once and shared.
class AudioClip {
 public:
  AudioClip() = default;
  // Loads (or finds in the cache) the file; an unreadable file gives an empty clip and one log line.
  static AudioClip load(const std::string& path);

  bool empty() const { return !data_; }
  explicit operator bool() const { return !empty(); }
  const std::string& path() const;
  float length() const;  // seconds (0 when unknown)
  bool operator==(const AudioClip& o) const { return data_ == o.data_; }
  const std::shared_ptr<AudioClipData>& data() const { return data_; }

 private:
  std::shared_ptr<AudioClipData> data_;
};

template <>
struct FieldTraits<AudioClip> {
  static void read(Node j, AudioClip& v, LoadContext& c);
  static Value write(const AudioClip& v, SaveContext&);
};

class AudioSource : public Component {
  FW_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;
  AudioClip clip;
  bool loop = false;
  float volume = 1;  // 0..1
  bool mute = false;
  bool playOnAwake = false;
  bool music = false;  // heard at the music volume (else at the sound volume)

  void play();
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  // Plays a clip once on its own channel, leaving the source's clip alone.
  void playOneShot(const AudioClip& c, float volumeScale = 1);
  void setVolume(float v);

  void awake() override;
  void update() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  int channel_ = -1;
  bool playing_ = false;
  bool paused_ = false;
  double endsAt_ = 0;  // unscaled time at which a non-looping play ends
};

// The device: opened by the window frontend, never in headless runs.
class Audio {
 public:
  static bool open();   // false (and silent) when no device can be opened
  static void close();
  static bool available();
  static void setMasterVolume(float v);
  // The player's two volumes (0..1), heard at once by every playing source.
  static void setMusicVolume(float v);
  static void setSoundVolume(float v);
  static float musicVolume();
  static float soundVolume();
  // A further factor on music only (the window fades music out while minimised).
  static void setMusicFade(float f);
  static float musicFade();
  static void stopAll();
  // A clip once at the sound volume, owned by nobody (interface clicks).
  static void playOnce(const AudioClip& clip, float volume = 1);
};

}  // namespace fw
