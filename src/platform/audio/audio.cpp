/*
 * Plays clips through SDL_mixer while keeping play state by the game clock, so a missing device
 * changes only what is heard. Clips of one file share an AudioClipData through a weak cache, and
 * its chunk is loaded at the first play with the device open. play() records an end time, then
 * seeks a mixer channel and enters the source in gOwners; later calls touch that channel only
 * while the entry still names the source. update() carries volume changes to the channels that
 * sources own.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/log/log.h"
#include "platform/scene/resources.h"
#include "platform/time/time.h"

namespace fw {

struct AudioClipData {
  std::string path;
  float length = 0;         // seconds; 0 when unknown (plays until stopped)
  Mix_Chunk* chunk = nullptr;  // loaded when the device is open
  bool triedChunk = false;
  ~AudioClipData() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

namespace {

bool gOpen = false;
float gMaster = 1;
float gMusic = 1, gSound = 1, gMusicFade = 1;
// Which source owns each mixer channel, so a source never stops a channel reused by another.
std::vector<const AudioSource*> gOwners;
// Keyed by full path. The pointers are weak, so the cache keeps no sound alive: once the last clip
// goes, the next load() reads the file again and replaces the entry.
std::map<std::string, std::weak_ptr<AudioClipData>> gClips;

// Length from a WAV header without opening a device (same answer with and without sound).
float wavLength(const std::string& full) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(full.c_str(), &spec, &buf, &len)) return 0;
  SDL_FreeWAV(buf);
  int bytesPerFrame = (SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  // Bytes to frames to seconds: 16-bit stereo has 4 bytes a frame, so 352800 bytes at 44100 Hz are
  // 88200 frames, or 2 seconds.
  return bytesPerFrame > 0 && spec.freq > 0 ? float(len) / float(bytesPerFrame) / float(spec.freq) : 0;
}

Mix_Chunk* chunkOf(AudioClipData& d) {
  if (!gOpen) return nullptr;
  if (!d.triedChunk) {
    // Set before the load, so a file that fails is tried and logged once per opened device rather
    // than at each play.
    d.triedChunk = true;
    d.chunk = Mix_LoadWAV(Resources::path(d.path).c_str());
    if (!d.chunk) Log::error(Resources::path(d.path) + ": cannot play the sound: " + Mix_GetError());
  }
  return d.chunk;
}

}  // namespace

AudioClip AudioClip::load(const std::string& path) {
  AudioClip c;
  std::string full = Resources::path(path);
  if (auto it = gClips.find(full); it != gClips.end())
    if (auto d = it->second.lock()) {
      c.data_ = d;
      return c;
    }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    Log::error(full + ": no such sound file");
    return c;
  }
  auto d = std::make_shared<AudioClipData>();
  d->path = path;
  d->length = wavLength(full);
  gClips[full] = d;
  c.data_ = d;
  return c;
}

const std::string& AudioClip::path() const {
  static const std::string none;
  return data_ ? data_->path : none;
}
float AudioClip::length() const { return data_ ? data_->length : 0; }

void FieldTraits<AudioClip>::read(Node j, AudioClip& v, LoadContext& c) {
  if (j.isNull()) {
    v = AudioClip();
    return;
  }
  if (!j.isText()) detail::expected(c, "a sound file path", j);
  std::string path = j.asText();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(c.assetPath(path), ec)) c.fail("no sound file \"" + path + "\"");
  v = AudioClip::load(path);
}

Value FieldTraits<AudioClip>::write(const AudioClip& v, SaveContext&) {
  return v.empty() ? Value() : Value(v.path());
}

FW_REGISTER(AudioSource, Component) {
  t.field("clip", &AudioSource::clip);
  t.field("loop", &AudioSource::loop);
  t.field("volume", &AudioSource::volume);
  t.field("mute", &AudioSource::mute);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("music", &AudioSource::music);
  t.message("play", &AudioSource::play);
  t.message("stop", &AudioSource::stop);
}

namespace {
int channelVolume(float v, bool mute, bool music) {
  float group = music ? gMusic * gMusicFade : gSound;
  // Scaled to 0..MIX_MAX_VOLUME (128) and rounded: volume 0.8 with master 1 and group 0.5 gives
  // 0.4 * 128 + 0.5 = 51.7, cut to 51. The clamp keeps a volume above 1 within the mixer's range.
  return mute ? 0 : int(std::clamp(v * gMaster * group, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
bool owns(const AudioSource* s, int ch) { return ch >= 0 && ch < int(gOwners.size()) && gOwners[ch] == s; }
}  // namespace

AudioSource::~AudioSource() {
  // gOwners holds raw pointers, so the entry must go before this object does; a later source at
  // the same address would otherwise seem to own the channel.
  if (owns(this, channel_)) {
    Mix_HaltChannel(channel_);
    gOwners[channel_] = nullptr;
  }
}

void AudioSource::play() {
  stop();
  if (clip.empty()) return;
  playing_ = true;
  paused_ = false;
  // Set before a channel is sought: without a device, or with no free channel, the play still runs
  // its length in silence.
  endsAt_ = Time::unscaledTime() + clip.length();
  if (Mix_Chunk* ch = chunkOf(*clip.data())) {
    int c = Mix_PlayChannel(-1, ch, loop ? -1 : 0);
    if (c >= 0) {
      if (c >= int(gOwners.size())) gOwners.resize(c + 1, nullptr);
      gOwners[c] = this;
      channel_ = c;
      Mix_Volume(c, channelVolume(volume, mute, music));
    }
  }
}

void AudioSource::stop() {
  if (owns(this, channel_)) {
    Mix_HaltChannel(channel_);
    gOwners[channel_] = nullptr;
  }
  channel_ = -1;
  playing_ = paused_ = false;
}

void AudioSource::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  // Played at 10 for 3 seconds, endsAt_ is 13; a pause at 11 leaves 2, and unPause() at 20 makes
  // it 22.
  endsAt_ -= Time::unscaledTime();  // remaining time while paused
  if (owns(this, channel_)) Mix_Pause(channel_);
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  endsAt_ += Time::unscaledTime();
  if (owns(this, channel_)) Mix_Resume(channel_);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  if (loop || clip.length() <= 0) return true;
  return Time::unscaledTime() < endsAt_;
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  if (c.empty()) return;
  if (Mix_Chunk* ch = chunkOf(*c.data())) {
    int n = Mix_PlayChannel(-1, ch, 0);
    if (n >= 0) {
      if (n >= int(gOwners.size())) gOwners.resize(n + 1, nullptr);
      // The channel may still carry the name of a source whose sound has ended; clearing it keeps
      // that source from halting or rescaling this sound.
      gOwners[n] = nullptr;  // nobody stops a one-shot
      Mix_Volume(n, channelVolume(volume * volumeScale, mute, music));
    }
  }
}

void Audio::playOnce(const AudioClip& c, float volume) {
  if (c.empty()) return;
  if (Mix_Chunk* ch = chunkOf(*c.data())) {
    int n = Mix_PlayChannel(-1, ch, 0);
    if (n >= 0) {
      if (n >= int(gOwners.size())) gOwners.resize(n + 1, nullptr);
      gOwners[n] = nullptr;
      Mix_Volume(n, channelVolume(volume, false, false));
    }
  }
}

void AudioSource::setVolume(float v) {
  volume = v;
  if (owns(this, channel_)) Mix_Volume(channel_, channelVolume(volume, mute, music));
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

void AudioSource::update() {
  // isPlaying() is also false during a pause, hence the separate test. The play ends by the clock
  // and the channel is given up without being halted.
  if (playing_ && !isPlaying() && !paused_) {
    playing_ = false;
    if (owns(this, channel_)) gOwners[channel_] = nullptr;
    channel_ = -1;
  }
  if (owns(this, channel_)) Mix_Volume(channel_, channelVolume(volume, mute, music));
}

void AudioSource::onDisable() { stop(); }
void AudioSource::onDestroy() { stop(); }

bool Audio::open() {
  if (gOpen) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::line(std::string("AUDIO off: ") + SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::line(std::string("AUDIO off: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // At most 32 sounds at once; when all are busy, Mix_PlayChannel gives -1 and the new sound stays
  // silent.
  Mix_AllocateChannels(32);
  gOpen = true;
  return true;
}

void Audio::close() {
  if (!gOpen) return;
  Mix_HaltChannel(-1);
  std::fill(gOwners.begin(), gOwners.end(), nullptr);
  for (auto& [k, w] : gClips)
    if (auto d = w.lock()) {
      if (d->chunk) Mix_FreeChunk(d->chunk);
      d->chunk = nullptr;
      // Lets a clip that outlives the device load its chunk again after the next open().
      d->triedChunk = false;
    }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
}

bool Audio::available() { return gOpen; }

void Audio::setMasterVolume(float v) { gMaster = std::clamp(v, 0.0f, 1.0f); }
void Audio::setMusicVolume(float v) { gMusic = std::clamp(v, 0.0f, 1.0f); }
void Audio::setSoundVolume(float v) { gSound = std::clamp(v, 0.0f, 1.0f); }
float Audio::musicVolume() { return gMusic; }
float Audio::soundVolume() { return gSound; }
void Audio::setMusicFade(float f) { gMusicFade = std::clamp(f, 0.0f, 1.0f); }
float Audio::musicFade() { return gMusicFade; }

// Sources are not told: playing_ stays as it was, so isPlaying() goes on by the clock, as it does
// without a device.
void Audio::stopAll() {
  if (gOpen) Mix_HaltChannel(-1);
  std::fill(gOwners.begin(), gOwners.end(), nullptr);
}

}  // namespace fw
