/*
 * Checks that the sound files load with plausible lengths and that an AudioSource keeps correct
 * play state with no audio device. Playback is followed by stepping frames, so a clip's end can be
 * tested without waiting in real time. Scene loading is covered as well, both for a source that
 * starts by itself and for a missing file.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "test_support.h"

using namespace fw;

namespace {
class AudioTest : public fwtest::EngineTest {};
}  // namespace

TEST_F(AudioTest, CommittedClipsHaveTheirLengths) {
  for (const char* f : {"audio/menu_tune.wav", "audio/game_tune.wav", "audio/pause_tune.wav", "audio/hit.wav",
                        "audio/win.wav", "audio/fail.wav", "audio/click.wav", "audio/goo.wav", "audio/door.wav",
                        "audio/laser.wav"}) {
    AudioClip c = AudioClip::load(f);
    ASSERT_FALSE(c.empty()) << f;
    EXPECT_GT(c.length(), 0.01f) << f;
    EXPECT_LT(c.length(), 20.0f) << f;
  }
  // A missing file gives an empty clip here, whereas a scene that names one fails to load, as the
  // last test shows.
  EXPECT_TRUE(AudioClip::load("audio/none.wav").empty());
}

TEST_F(AudioTest, SourcePlaysSilentlyWithoutADeviceOnTheFrameClock) {
  ASSERT_FALSE(Audio::available());
  Scene& s = newScene();
  auto* src = s.createObject("Music")->addComponent<AudioSource>();
  src->clip = AudioClip::load("audio/fail.wav");  // 0.7 s
  src->play();
  EXPECT_TRUE(src->isPlaying());
  // 30 frames are 0.5 s, short of the clip's 0.7 s. The 15 frames below bring it to 0.75 s, past
  // the end.
  frames(30);
  EXPECT_TRUE(src->isPlaying());
  Time::setTimeScale(0);  // sound keeps going while the game is paused
  frames(15);
  EXPECT_FALSE(src->isPlaying());
  Time::setTimeScale(1);

  src->loop = true;
  src->play();
  // Two seconds is more than twice the clip's length, so only looping keeps it playing.
  frames(120);
  EXPECT_TRUE(src->isPlaying());
  src->stop();
  EXPECT_FALSE(src->isPlaying());
  src->clip = AudioClip();
  src->play();  // no clip: nothing
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SceneFilesNameMissingSounds) {
  auto scene = SceneLoader::loadText(R"({"version": 1, "objects": [{"name": "M", "components": [
      {"type": "AudioSource", "clip": "audio/menu_tune.wav", "loop": true, "volume": 0.5, "playOnAwake": true}]}]})",
                                     "a.json", "A");
  auto* src = scene->find("M")->getComponent<AudioSource>();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->clip.path(), "audio/menu_tune.wav");
  try {
    SceneLoader::loadText(R"({"version": 1, "objects": [{"name": "M", "components": [
        {"type": "AudioSource", "clip": "audio/nope.wav"}]}]})",
                          "b.json", "B");
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("audio/nope.wav"), std::string::npos);
  }
}
