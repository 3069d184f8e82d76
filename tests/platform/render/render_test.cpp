/*
 * Builds small scenes, renders them offscreen and reads pixels back, so sorting, placement,
 * tinting, culling and lighting are judged by what lands in the image. The fixture points the
 * asset root at a scratch folder before a test runs, and its helpers then add a camera and solid
 * sprites to the test's scene. Most checks use a 200 x 100 image with a camera half-height of 5,
 * which makes 10 pixels a unit. The tests about skipped clears and skipped frames keep one device
 * across several draws, because they depend on what the target already holds. A few tests check
 * PNG coding and scene loading without looking at a rendered image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/image.h"
#include "platform/render/render.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "test_support.h"

using namespace fw;

namespace {

// Solid rectangle SVGs in a scratch asset folder, so pixel checks do not depend on the art.
using fwtest::kSolidSvg;

// Both ends are inclusive, so a width is x1 - x0 + 1. The bounds start inside out, which lets the
// first matching pixel set all four; x1 stays -1 if none matches, and that is what empty() tests.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};

// Bounding box of pixels that differ from `bg` by more than a little (anti-aliased edges are
// half-covered pixels and may go either way).
Box boxOf(const Image& img, Rgba8 bg, int tolerance = 40) {
  Box b;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      Rgba8 p = img.pixel(x, y);
      // The differences of the three colour channels are summed and alpha is ignored. Against
      // black with the default tolerance, a red of 40 is still background and a red of 41 counts.
      if (std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > tolerance) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
    }
  return b;
}

class Render : public fwtest::EngineTest {
 protected:
  fwtest::TempDir dir;
  // The base set-up runs first, and the root is set last, once the files are written. Sprite paths
  // such as "sprites/solid.svg" are relative to that root.
  void SetUp() override {
    EngineTest::SetUp();
    dir.write("scenes/.keep", "");
    dir.write("sprites/solid.svg", kSolidSvg);
    Resources::setRoot(dir.path());
  }
  // `ortho` is half the visible height in units: 5 shows 10 units, so an image 100 pixels high
  // gets 10 pixels a unit. The camera stands at z -10 and looks toward larger z, so a smaller z is
  // nearer.
  Camera* camera(Scene& s, float ortho = 5, Vec3 pos = {0, 0, -10}) {
    GameObject* go = s.createObject("Cam");
    go->setTag("MainCamera");
    go->transform().setLocalPosition(pos);
    auto* c = go->addComponent<Camera>();
    c->orthographicSize = ortho;
    c->backgroundColor = Color::black();
    return c;
  }
  // Returns the renderer so that a test can go on to change its order, material or pivot. The
  // drawn size comes from `size`, not from the picture file.
  SpriteRenderer* sprite(Scene& s, Vec3 pos, Vec2 size, Color c, const char* name = "S") {
    GameObject* go = s.createObject(name);
    go->transform().setLocalPosition(pos);
    auto* sr = go->addComponent<SpriteRenderer>();
    sr->sprite = Sprite("sprites/solid.svg");
    sr->size = size;
    sr->color = c;
    return sr;
  }
};

// A drawable the engine does not know: a solid square of its own colour, one world unit a side.
class Patch : public Drawable {
  FW_COMPONENT(Patch)
 public:
  Color color = Color::white();
  int order = 0;
  // Counts calls to draw(), which tells a patch that was not drawn from one that was drawn but
  // covered.
  int draws = 0;
  int drawOrder() const override { return order; }
  void draw(DrawContext& ctx) override {
    ++draws;
    SDL_Texture* tex = ctx.device().procedural(RenderDevice::Procedural::White);
    // The colour is set on the texture rather than passed to the quad, so this has to come before
    // the quad call.
    DrawContext::setMods(tex, color);
    // Only x and y of the world position place the quad; the pivot of one half centres it there.
    // Depth matters to the sorting, not here.
    ctx.quad(tex, transform().position().xy(), {1, 1}, {0.5f, 0.5f}, 0, false, false);
  }
};

}  // namespace

FW_REGISTER(Patch, fw::Drawable) {}

TEST_F(Render, ANewDrawableSortsAmongTheBuiltInOnesAndLeavesTheListWhenDisabledOrDestroyed) {
  Scene& s = newScene();
  camera(s);
  // A red sprite and a green patch, both at z 0 and order 0: the later-made one is on top; a
  // lower order puts the patch below, and being nearer puts it on top whatever its order.
  sprite(s, {0, 0, 0}, {4, 4}, {1, 0, 0, 1});
  GameObject* go = s.createObject("P");
  auto* patch = go->addComponent<Patch>();
  patch->color = {0, 1, 0, 1};
  // Every call renders the scene afresh, so it picks up the latest changes and also raises the
  // patch's draw count.
  auto greenOnTop = [&] {
    Rgba8 p = renderSceneToImage(s, 200, 100).pixel(100, 50);
    // Exactly one of the two colours must be strong. Without this, a pixel showing neither would
    // return false and pass for red on top.
    EXPECT_TRUE((p.g > 200) != (p.r > 200)) << int(p.r) << " " << int(p.g);
    return p.g > 200;
  };
  EXPECT_TRUE(greenOnTop());
  patch->order = -1;
  EXPECT_FALSE(greenOnTop());
  // The order is still -1 here, so only the depth can bring the patch back on top: it is 9 units
  // from the camera and the sprite 10.
  go->transform().setLocalPosition({0, 0, -1});
  EXPECT_TRUE(greenOnTop());

  // Read after the last render with the patch enabled, so the render made while it is disabled
  // must leave the number unchanged.
  int draws = patch->draws;
  patch->setEnabled(false);
  EXPECT_EQ(s.findService<DrawList>()->items().size(), 1u);
  EXPECT_FALSE(greenOnTop());
  EXPECT_EQ(patch->draws, draws);
  patch->setEnabled(true);
  EXPECT_EQ(s.findService<DrawList>()->items().size(), 2u);
  EXPECT_TRUE(greenOnTop());
  // `patch` belongs to the destroyed object and must not be used after this; the remaining checks
  // look only at the list and the image.
  s.destroy(go);
  EXPECT_EQ(s.findService<DrawList>()->items().size(), 1u);
  EXPECT_FALSE(greenOnTop());
}

TEST_F(Render, SpriteLandsWhereTheCameraPutsIt) {
  // 200 x 100 pixels at half-height 5: 10 pixels per unit, centre (100, 50), y down in the image.
  struct Case {
    Vec3 camPos;
    Vec3 spritePos;
    Vec2 size;
    int x0, y0, x1, y1;
  };
  // First case: the sprite spans x 2 to 4 and y 0.5 to 1.5, so columns 100 + 20 = 120 up to but
  // not including 140, and rows 50 - 15 = 35 up to but not including 45. In the third, the sprite
  // is at (1, 2) as seen from the camera, giving columns 100 to 119 and rows 25 to 34.
  const Case cases[] = {
      {{0, 0, -10}, {3, 1, 0}, {2, 1}, 120, 35, 139, 44},
      {{0, 0, -10}, {0, 0, 0}, {4, 4}, 80, 30, 119, 69},
      {{2, -1, -10}, {3, 1, 0}, {2, 1}, 100, 25, 119, 34},  // the camera moved right and down
  };
  for (const Case& c : cases) {
    Scene& s = newScene();
    camera(s, 5, c.camPos);
    sprite(s, c.spritePos, c.size, {1, 0, 0, 1});
    Image img = renderSceneToImage(s, 200, 100);
    Box b = boxOf(img, {0, 0, 0, 255});
    EXPECT_NEAR(b.x0, c.x0, 1);
    EXPECT_NEAR(b.y0, c.y0, 1);
    EXPECT_NEAR(b.x1, c.x1, 1);
    EXPECT_NEAR(b.y1, c.y1, 1);
    Rgba8 mid = img.pixel((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
    EXPECT_GT(mid.r, 240);
    EXPECT_LT(mid.g, 15);
    EXPECT_LT(mid.b, 15);
  }
}

TEST_F(Render, ColourAlphaAndMaterialTintMultiply) {
  Scene& s = newScene();
  camera(s);
  auto* sr = sprite(s, {0, 0, 0}, {4, 4}, {1, 1, 0, 0.5f});
  Image img = renderSceneToImage(s, 200, 100);
  Rgba8 p = img.pixel(100, 50);
  // Half alpha over the black background leaves 255 * 0.5, about 128, in red and green.
  EXPECT_NEAR(p.r, 128, 6);
  EXPECT_NEAR(p.g, 128, 6);
  EXPECT_LT(p.b, 5);
  sr->color = Color::white();
  // White times green is green, so any red left would mean the material's tint was not multiplied
  // in. Setting the colour to white also brought alpha back to 1.
  sr->material.setColor({0, 1, 0, 1});
  p = renderSceneToImage(s, 200, 100).pixel(100, 50);
  EXPECT_LT(p.r, 5);
  EXPECT_GT(p.g, 250);
}

TEST_F(Render, LargerZIsFurtherAndSortingOrderBreaksTies) {
  struct Case {
    float zRed, zBlue;
    int orderRed, orderBlue;
    bool redOnTop;
  };
  // The last case gives blue the higher order but red the smaller z, and red still wins: order
  // counts only between equal depths. In the third, order 1 lifts red over blue although blue was
  // made later.
  const Case cases[] = {{0, 1, 0, 0, true}, {1, 0, 0, 0, false}, {0, 0, 1, 0, true}, {0, 0, 0, 1, false},
                        {-1, 0, 0, 5, true}};
  for (const Case& c : cases) {
    Scene& s = newScene();
    camera(s);
    sprite(s, {0, 0, c.zRed}, {4, 4}, {1, 0, 0, 1})->sortingOrder = c.orderRed;
    sprite(s, {1, 0, c.zBlue}, {4, 4}, {0, 0, 1, 1})->sortingOrder = c.orderBlue;
    // Red covers x -2 to 2 and blue -1 to 3, so they share columns 90 to 119.
    Rgba8 p = renderSceneToImage(s, 200, 100).pixel(105, 50);  // where both overlap
    EXPECT_EQ(p.r > 200, c.redOnTop) << c.zRed << " " << c.zBlue;
    EXPECT_EQ(p.b > 200, !c.redOnTop);
  }
}

TEST_F(Render, DoublingOrthographicSizeDoublesTheVisibleArea) {
  int widths[2];
  for (int i = 0; i < 2; ++i) {
    Scene& s = newScene();
    camera(s, i == 0 ? 5.0f : 10.0f);
    sprite(s, {0, 0, 0}, {4, 2}, Color::white());
    Box b = boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255});
    widths[i] = b.x1 - b.x0 + 1;
    // The sprite is 4 x 2 units, so twice its height must match its width at either zoom; this
    // catches a scale applied to one axis only.
    EXPECT_NEAR((b.y1 - b.y0 + 1) * 2, widths[i], 2);
  }
  // Half-height 5 gives 10 pixels a unit and 4 * 10 = 40 columns; half-height 10 gives 5 pixels a
  // unit and 20 columns.
  EXPECT_NEAR(widths[0], 40, 1);
  EXPECT_NEAR(widths[1], 20, 1);
}

TEST_F(Render, CullingMaskSkipsOtherLayersAndDisabledThingsDrawNothing) {
  Scene& s = newScene();
  Camera* cam = camera(s);
  auto* sr = sprite(s, {0, 0, 0}, {4, 4}, Color::white());
  sr->gameObject().setLayerName("Stars");
  // The mask holds one bit per layer index. Assigning it leaves just the Default layer, so the
  // sprite on Stars is skipped until its bit is added below.
  cam->cullingMask.bits = 1u << Layers::byName("Default");
  EXPECT_TRUE(boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255}).empty());
  cam->cullingMask.bits |= 1u << Layers::byName("Stars");
  EXPECT_FALSE(boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255}).empty());
  sr->setEnabled(false);
  EXPECT_TRUE(boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255}).empty());
  // Enabled again first, so that the empty image that follows can come only from the inactive
  // object.
  sr->setEnabled(true);
  sr->gameObject().setActive(false);
  EXPECT_TRUE(boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255}).empty());
}

TEST_F(Render, FlipsRotationAndNegativeScaleMirrorAboutThePivot) {
  Scene& s = newScene();
  camera(s);
  auto* sr = sprite(s, {0, 0, 0}, {4, 2}, Color::white());
  sr->sprite.pivot = {0, 0};  // bottom-left corner at the object's position
  Box b = boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255});
  // With its corner at the origin the 4 x 2 sprite covers columns 100 to 139 and rows 30 to 49, so
  // row 49 is its foot.
  EXPECT_NEAR(b.x0, 100, 1);
  EXPECT_NEAR(b.y1, 49, 1);
  sr->transform().setLocalScale({-1, 1, 1});  // now extends to the left of the pivot
  b = boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255});
  EXPECT_NEAR(b.x1, 99, 1);
  EXPECT_NEAR(b.x0, 60, 1);
  // The mirror is undone before turning, so the rotation is measured alone.
  sr->transform().setLocalScale({1, 1, 1});
  sr->transform().setLocalRotation(90);  // counter-clockwise: the long side points up
  b = boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255});
  EXPECT_NEAR(b.y1 - b.y0 + 1, 40, 2);
  EXPECT_NEAR(b.x1 - b.x0 + 1, 20, 2);
  // A quarter turn takes the far corner (4, 2) to (-2, 4): the sprite stands 20 pixels wide and 40
  // high, just left of the pivot's column 100.
  EXPECT_NEAR(b.x1, 99, 2);
}

TEST_F(Render, CameraRendersOnceIntoAnImageOfItsPixelSize) {
  Scene& s = newScene();
  Camera* cam = camera(s);
  cam->backgroundColor = {0, 0, 1, 1};
  sprite(s, {0, 0, 0}, {2, 2}, {1, 0, 0, 1});
  // The image takes its size from this shared setting, unlike renderSceneToImage, which is passed
  // one.
  Screen::setSize(320, 180);
  Image img = cam->renderToImage();
  EXPECT_EQ(img.width(), 320);
  EXPECT_EQ(img.height(), 180);
  EXPECT_GT(img.pixel(160, 90).r, 240);
  EXPECT_GT(img.pixel(5, 5).b, 240);
  // The size is static state that outlives the test, so it must not be left at 320 x 180.
  Screen::setSize(1280, 720);
}

TEST_F(Render, PrimitivesShadeInTheMaterialColourAndLightsAddGlow) {
  Scene& s = newScene();
  camera(s);
  GameObject* ball = Primitive::create(s, Primitive::Shape::Sphere);
  ball->transform().setLocalScale({4, 4, 1});
  ball->getComponent<Primitive>()->material.setColor({1, 0, 0, 1});
  GameObject* pole = Primitive::create(s, Primitive::Shape::Cylinder);
  pole->transform().setLocalPosition({6, 0, 0});  // 1 wide, 2 high
  pole->getComponent<Primitive>()->material.setColor({0, 1, 0, 1});
  Image img = renderSceneToImage(s, 200, 100);
  Rgba8 c = img.pixel(100, 50);
  // Just a lower bound, since shading changes how bright the material's colour comes out.
  EXPECT_GT(c.r, 100);
  EXPECT_LT(c.g, 10);
  EXPECT_EQ(img.pixel(100, 8).r, 0);  // outside the 40 px disc
  Box pb = boxOf(img, {0, 0, 0, 255}, 20);
  // The pole is centred at x 6 and 1 wide, so it ends at 6.5 units, and the last column before 165
  // is 164.
  EXPECT_EQ(pb.x1, 164);
  EXPECT_GT(img.pixel(160, 50).g, 60);
  EXPECT_EQ(img.pixel(160, 25).g, 0);  // above the 20 px tall cylinder

  GameObject* l = s.createObject("Light");
  l->transform().setLocalPosition({-6, 0, 0});
  auto* light = l->addComponent<PointLight>();
  light->color = {1, 1, 0, 1};
  // The light sits at column 40 and reaches 30 pixels. Column 60 is 2 units out and still lit;
  // column 75 is 3.5 units out, and short of the ball, which starts at column 80.
  light->range = 3;
  light->intensity = 5;
  img = renderSceneToImage(s, 200, 100);
  EXPECT_GT(img.pixel(40, 50).r, 100);
  EXPECT_GT(img.pixel(40, 50).r, img.pixel(60, 50).r);  // fades toward its range
  EXPECT_EQ(img.pixel(75, 50).r, 0);                    // nothing beyond it
}

TEST_F(Render, PngRoundTripKeepsEveryPixel) {
  // Unequal odd sides and a different formula for each channel make swapped axes or channels show
  // up. Alpha varies too, so it has to survive the trip.
  Image img(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) img.setPixel(x, y, {uint8_t(x * 30), uint8_t(y * 50), uint8_t(x * y), uint8_t(255 - x)});
  std::vector<uint8_t> png = img.encodePNG();
  // Stops the test here if encoding failed, because the next line reads the second byte.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  Image back = Image::decodePNG(png);
  ASSERT_EQ(back.width(), 7);
  ASSERT_EQ(back.height(), 5);
  EXPECT_EQ(back.bytes(), img.bytes());

  // Input that cannot be decoded gives an empty image instead of an exception.
  EXPECT_TRUE(Image::decodePNG({1, 2, 3, 4}).empty());
  EXPECT_TRUE(Image::decodePNG({}).empty());
  // Another format's magic (a GIMP picture claiming a size beyond any memory) is no PNG.
  const std::string xcf("gimp xcf \x89Pcf \ngimp xcf \x1a\nI");
  EXPECT_TRUE(Image::decodePNG(std::vector<uint8_t>(xcf.begin(), xcf.end())).empty());
  ASSERT_TRUE(img.savePNG(dir.file("x.png")));
  EXPECT_EQ(Image::loadFile(dir.file("x.png")).bytes(), img.bytes());
  EXPECT_FALSE(img.savePNG(dir.file("no/such/dir/x.png")));
}

TEST_F(Render, SpriteMadeFromAnImageShowsItsPixels) {
  auto pic = std::make_shared<Image>(20, 10, Rgba8{0, 255, 0, 255});
  Scene& s = newScene();
  camera(s);
  GameObject* go = s.createObject("Pic");
  auto* sr = go->addComponent<SpriteRenderer>();
  // Ten pixels to a unit turns the 20 x 10 picture into 2 x 1 units. The test's image has the same
  // scale, so the sprite covers as many pixels as the picture has.
  sr->sprite = Sprite::fromImage(pic, {0.5f, 0.5f}, 10);  // 2 x 1 units
  EXPECT_EQ(sr->drawSize(), (Vec2{2, 1}));
  Box b = boxOf(renderSceneToImage(s, 200, 100), {0, 0, 0, 255});
  EXPECT_NEAR(b.x1 - b.x0 + 1, 20, 1);
  EXPECT_NEAR(b.y1 - b.y0 + 1, 10, 1);
}

TEST_F(Render, SceneFilesSetRenderSettingsAndNameBadSprites) {
  const char* good = R"({"version": 1, "objects": [
    {"name": "Cam", "components": [{"type": "Camera", "orthographicSize": 3, "cullingMask": ["Default"],
                                    "backgroundColor": "#102030"}]},
    {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": {"path": "sprites/solid.svg", "pivot": [0, 1]},
        "color": [1, 0, 0, 0.5], "flipX": true, "size": [2, 3],
        "material": {"shader": "Distortion", "_DistortionStrength": 0.25, "_Color": "#ff000080", "_Offset": [1, 2, 3, 4]}}]},
    {"name": "P", "components": [{"type": "Primitive", "shape": "Cylinder"}, {"type": "PointLight", "range": 7}]}]})";
  auto scene = SceneLoader::loadText(good, "good.json", "Good");
  auto* cam = scene->find("Cam")->getComponent<Camera>();
  EXPECT_EQ(cam->orthographicSize, 3);
  EXPECT_EQ(cam->cullingMask.bits, 1u);
  auto* sr = scene->find("S")->getComponent<SpriteRenderer>();
  EXPECT_EQ(sr->sprite.path(), "sprites/solid.svg");
  EXPECT_EQ(sr->sprite.pivot, (Vec2{0, 1}));
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->material.shader, Material::Shader::Distortion);
  EXPECT_FLOAT_EQ(sr->material.getFloat("_DistortionStrength"), 0.25f);
  // The alpha byte 80 in hex is 128 / 255, about 0.502, hence the tolerance.
  EXPECT_NEAR(sr->material.color().a, 0.5f, 0.01f);
  EXPECT_EQ(sr->material.getVector("_Offset"), (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(scene->find("P")->getComponent<Primitive>()->shape, Primitive::Shape::Cylinder);
  EXPECT_EQ(scene->find("P")->getComponent<PointLight>()->range, 7);

  const char* bad = R"({"version": 1, "objects": [
    {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": "sprites/missing.svg"}]}]})";
  // The exception is caught by hand because its text matters: it must name both the scene file and
  // the missing sprite.
  try {
    SceneLoader::loadText(bad, "bad.json", "Bad");
    FAIL() << "loaded a scene with a missing sprite";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("sprites/missing.svg"), std::string::npos) << e.what();
  }
}

TEST_F(Render, TheClearIsLeftOutOnlyUnderAnOpaquePictureCoveringTheWholeTarget) {
  // Opaque, two colours (not a flat fill): left half red, right half green.
  dir.write("sprites/halves.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="none">)"
            R"(<rect width="50" height="100" fill="#ff0000"/><rect x="50" width="50" height="100" fill="#00ff00"/></svg>)");
  struct Case {
    Vec2 size;
    float alpha;
    bool bgAtEdge;  // the camera's colour shows at the left edge
  } cases[] = {
      {{20, 10}, 1, false},     // exactly the target (200 x 100 pixels)
      {{24, 12}, 1, false},     // past every edge
      {{19, 10}, 1, true},      // five pixels short each side
      {{20, 10}, 0.5f, true},   // translucent: blended over the clear
  };
  auto d = RenderDevice::offscreen(200, 100);
  ASSERT_TRUE(d);
  for (const Case& c : cases) {
    Scene& s = newScene();
    Camera* cam = camera(s);
    cam->backgroundColor = {0, 0, 1, 1};
    SpriteRenderer* sr = sprite(s, {0, 0, 0}, c.size, {1, 1, 1, c.alpha});
    sr->sprite = Sprite("sprites/halves.svg");
    // Last frame's pixels, which must not show through.
    SDL_SetRenderDrawColor(d->sdl(), 255, 255, 0, 255);
    SDL_RenderClear(d->sdl());
    drawScene(*d, s, {});
    Image img = d->readPixels();
    Rgba8 edge = img.pixel(1, 50), mid = img.pixel(150, 50);
    EXPECT_EQ(edge.g, 0) << c.size.x << ": nothing of the last frame";
    // At 19 units wide the picture starts at column 5, so column 1 is pure blue. At half alpha the
    // edge blends to a blue of about 128, still above 100.
    if (c.bgAtEdge) EXPECT_GT(edge.b, 100) << c.size.x;
    else EXPECT_EQ(edge.r, 255) << c.size.x;
    EXPECT_GT(mid.g, 100) << c.size.x;
    EXPECT_EQ(mid.r, 0) << c.size.x;
  }
}

TEST_F(Render, AFrameAlikeTheLastIsKeptAndAnyChangeIsDrawn) {
  dir.write("sprites/halves.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="none">)"
            R"(<rect width="50" height="100" fill="#ff0000"/><rect x="50" width="50" height="100" fill="#00ff00"/></svg>)");
  Scene& s = newScene();
  camera(s)->backgroundColor = {0, 0, 1, 1};
  SpriteRenderer* sr = sprite(s, {0, 0, 0}, {4, 4}, {1, 1, 1, 1});
  sr->sprite = Sprite("sprites/halves.svg");
  auto d = RenderDevice::offscreen(200, 100);
  ASSERT_TRUE(d);
  // Draws n frames on the same device and reads the target after the last, so a frame that is
  // skipped returns whatever was there before.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) drawScene(*d, s, {});
    return d->readPixels();
  };
  auto dirty = [&] {  // what a frame left out would leave showing
    SDL_SetRenderDrawColor(d->sdl(), 255, 255, 0, 255);
    SDL_RenderClear(d->sdl());
  };
  Image first = frames(1);
  EXPECT_GT(first.pixel(90, 50).r, 200);
  // Kept: after two alike the third is not drawn again (the target still holds it).
  frames(2);
  dirty();
  // The corner is background, which a drawn frame would make blue with no green. Green at 255 is
  // the yellow from dirty(), proving that nothing was drawn.
  EXPECT_EQ(frames(1).pixel(5, 5).g, 255) << "kept as it was";
  // Each change is drawn, even one of a pixel or one step of a colour.
  struct Change {
    const char* what;
    std::function<void()> make;
    int x, y;
    Rgba8 want;
  } changes[] = {
      {"colour", [&] { sr->color = {0.5f, 1, 1, 1}; }, 90, 50, {128, 0, 0, 255}},
      {"moved", [&] { sr->transform().setLocalPosition({0.1f, 0, 0}); }, 120, 50, {0, 255, 0, 255}},
      {"hidden", [&] { sr->gameObject().setActive(false); }, 90, 50, {0, 0, 255, 255}},
  };
  for (const Change& c : changes) {
    // Three alike frames reach the state in which another would be skipped, so a change that went
    // unnoticed would leave the yellow showing.
    frames(3);
    dirty();
    c.make();
    Rgba8 p = frames(1).pixel(c.x, c.y);
    EXPECT_EQ(p.r, c.want.r) << c.what;
    EXPECT_EQ(p.g, c.want.g) << c.what;
    EXPECT_EQ(p.b, c.want.b) << c.what;
  }
  // A frame asked for as a picture is drawn whole.
  frames(3);
  dirty();
  // Starts false so that the test also fails if the callback has not run by the time frames(1)
  // returns.
  bool got = false;
  captureNextFrame([&](Image&& img) { got = img.pixel(5, 5).b == 255; });
  frames(1);
  EXPECT_TRUE(got);
  // So is one after the target was drawn on otherwise.
  frames(3);
  dirty();
  // Drawing straight on the target is not a change in the scene, so the device has to be told;
  // otherwise the alike frame would be skipped and the yellow kept.
  d->forgetLastFrame();
  EXPECT_EQ(frames(1).pixel(5, 5).b, 255);
}
