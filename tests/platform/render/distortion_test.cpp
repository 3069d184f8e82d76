#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/distortion.h"
#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "test_support.h"

using namespace fw;

namespace {

using fwtest::kSolidSvg;

// 200 x 100 pixels at half-height 5: 10 pixels per unit, the centre at pixel (100, 50).
class Lens : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
  void SetUp() override {
    EngineTest::SetUp();
    dir.write("scenes/.keep", "");
    dir.write("sprites/solid.svg", kSolidSvg);
    Resources::setRoot(dir.path());
  }
  // A black room with a thin white upright bar 1 unit right of the centre (pixel column 110).
  Scene& room() {
    Scene& s = newScene();
    GameObject* cam = s.createObject("Cam");
    cam->transform().setLocalPosition({0, 0, -10});
    auto* c = cam->addComponent<Camera>();
    c->orthographicSize = 5;
    c->backgroundColor = Color::black();
    GameObject* bar = s.createObject("Bar");
    bar->transform().setLocalPosition({1, 0, 1});
    auto* sr = bar->addComponent<SpriteRenderer>();
    sr->sprite = Sprite("sprites/solid.svg");
    sr->size = {0.4f, 10};
    return s;
  }
  Distortion* lens(Scene& s, float strength, float radius = 3) {
    GameObject* go = s.createObject("Lens");
    auto* d = go->addComponent<Distortion>();
    d->radius = radius;
    d->material = Material(Material::Shader::Distortion);
    d->material.setFloat("_DistortionStrength", strength);
    return d;
  }
  // Middle of the bright run in pixel row y (-1 when there is none).
  static float barAt(const Image& img, int y) {
    int sum = 0, n = 0;
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y).r > 128) {
        sum += x;
        ++n;
      }
    return n ? float(sum) / n : -1.f;
  }
};

}  // namespace

TEST(LensScale, IsOneAtTheRimAndNeverFolds) {
  for (float k : {-1.5f, -1.f, -0.2f, 0.2f, 1.f, 1.5f, 4.f, -4.f}) {
    EXPECT_FLOAT_EQ(lensScale(1, k), 1) << k;
    EXPECT_FLOAT_EQ(lensScale(2.5f, k), 1) << k;
    if (k > 0) EXPECT_LT(lensScale(0.3f, k), 1) << k;
    else EXPECT_GT(lensScale(0.3f, k), 1) << k;
    float last = 0;
    for (int i = 1; i <= 100; ++i) {  // the source distance r × scale grows with r, up to the rim
      float r = i / 100.f, src = r * lensScale(r, k);
      EXPECT_GT(src, last) << k << " at " << r;
      EXPECT_LE(src, 1.0001f);
      last = src;
    }
  }
  EXPECT_FLOAT_EQ(lensScale(0.5f, 0), 1);
}

TEST_F(Lens, SwellsOutwardAndPinchesInwardOnlyInsideItsRadius) {
  struct Case {
    float strength;
    float lo, hi;  // where the bar's middle lands in the centre row
  } cases[] = {{0, 109, 111}, {1, 112.5f, 118}, {-1, 104, 108.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    Scene& s = room();
    lens(s, c.strength);
    Image img = renderSceneToImage(s, 200, 100);
    float mid = barAt(img, 50);
    EXPECT_GT(mid, c.lo);
    EXPECT_LT(mid, c.hi);
    EXPECT_NEAR(barAt(img, 5), 110, 0.6f);  // 4.5 units up: outside the lens, untouched
    EXPECT_NEAR(barAt(img, 95), 110, 0.6f);
  }
}

TEST_F(Lens, BendsOnlyWhatIsDrawnBehindItAndFollowsScaleAndCamera) {
  Scene& s = room();
  Distortion* d = lens(s, 1, 1);
  d->transform().setLocalPosition({0, 0, 2});  // behind the bar: the bar is drawn after, unbent
  EXPECT_NEAR(barAt(renderSceneToImage(s, 200, 100), 50), 110, 0.6f);
  d->transform().setLocalPosition({0, 0, 0});
  EXPECT_NEAR(barAt(renderSceneToImage(s, 200, 100), 50), 110, 0.6f);  // radius 1: the bar is outside
  d->transform().setLocalScale({3, 3, 1});
  EXPECT_FLOAT_EQ(d->worldRadius(), 3);
  EXPECT_GT(barAt(renderSceneToImage(s, 200, 100), 50), 112.5f);
  d->setEnabled(false);
  EXPECT_NEAR(barAt(renderSceneToImage(s, 200, 100), 50), 110, 0.6f);
}

TEST_F(Lens, ALensAtTheEdgeOfTheFrameStaysInsideIt) {
  Scene& s = room();
  Distortion* d = lens(s, -1.5f, 4);
  d->transform().setLocalPosition({9.5f, 4.5f, 0});  // most of the disc is off the image
  Image img = renderSceneToImage(s, 200, 100);
  EXPECT_EQ(img.width(), 200);
  EXPECT_NEAR(barAt(img, 95), 110, 0.6f);
}

TEST_F(Lens, TheDistortionShaderOnASpriteBendsToo) {
  Scene& s = room();
  GameObject* go = Primitive::create(s, Primitive::Shape::Quad);
  go->transform().setLocalScale({6, 6, 1});
  go->transform().setLocalPosition({0, 0, 0});
  auto* p = go->getComponent<Primitive>();
  p->material = Material(Material::Shader::Distortion);
  p->material.setColor({0, 0, 0, 0});
  p->material.setFloat("_DistortionStrength", 1);
  EXPECT_GT(barAt(renderSceneToImage(s, 200, 100), 50), 112.5f);
}

TEST_F(Lens, SceneFilesSetRadiusAndStrength) {
  auto scene = SceneLoader::loadText(R"({"version": 1, "objects": [{"name": "L", "components": [
      {"type": "Distortion", "radius": 1.5, "material": {"shader": "Distortion", "_DistortionStrength": -0.2}}]}]})",
                                     "lens.json", "LensScene");
  auto* d = scene->find("L")->getComponent<Distortion>();
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->radius, 1.5f);
  EXPECT_FLOAT_EQ(d->strength(), -0.2f);
  EXPECT_NE(scene->find("L")->getComponent<Renderer>(), nullptr);  // reached as any renderer
}
