// The real game binary: its picture of area 1 under a display server of the test's own, and
// how it refuses to start without a display or on broken area data, and what it records.

#include "app/game_process.h"

#include "platform/fixture.h"
#include "platform/preferences.h"
#include "platform/recording.h"
#include "platform/render.h"
#include "platform/transform.h"
#include "scenes/area_data.h"
#include "scenes/lot_report.h"
#include "scenes/recorded_run.h"
#include "scenes/scene_art.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace parklot::testing {
namespace {

// The path is fixed at build time by PARKLOT_SOURCE_DIR, so the tests find the area data whatever
// folder they are started from.
const std::filesystem::path kAreas = std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas";

// The sanitizers of a test build would report the graphics driver's own leaks at exit. With no
// session bus named, the bus library forks a child to start one through the X server while the
// game's sound thread runs, and under the sanitizers that child can hang, and the game with it:
// the bus named here does not exist, so the game goes on without one at once.
const std::map<std::string, std::string> kQuietGame{
    {"ASAN_OPTIONS", "detect_leaks=0"},
    {"SDL_AUDIODRIVER", "dummy"},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/parklot-test-bus"}};

// A quiet game on the test's own X server, with SDL free to pick it.
std::map<std::string, std::string> QuietGameOn(const std::string& display) {
  auto env = kQuietGame;
  env["DISPLAY"] = display;
  // RunGame unsets a variable whose value is empty, so a video driver chosen in the tester's own
  // shell does not reach the game.
  env["SDL_VIDEODRIVER"] = "";
  return env;
}

// A fresh folder for one test, removed with its contents when the object goes out of scope.
// Declare it before the game runs, and read the files in it while it is still alive.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/parklot-app-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() {
    // The error_code form of remove_all reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A decoded image with three bytes a pixel, rows from the top down. The pixels come from
// stb_image, so the pointer carries stb's own free function as its deleter.
struct Picture {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

  // There is no range check, so callers keep x and y inside the picture. In a picture 540 wide,
  // (2, 1) starts at byte (1 * 540 + 2) * 3 = 1626.
  glm::ivec3 At(int x, int y) const {
    const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

Picture Load(const std::filesystem::path& file) {
  Picture picture;
  int channels = 0;
  // The final 3 makes stb_image deliver RGB whatever the file holds, which At depends on. A file
  // that cannot be read leaves pixels null, so tests assert on it before they sample.
  picture.pixels.reset(stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3));
  return picture;
}

glm::ivec3 Bytes(glm::vec4 colour) { return glm::ivec3(glm::round(glm::vec3(colour) * 255.0f)); }

// Each channel has to be within the tolerance by itself; a large error in one is not evened out by
// the other two.
bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
  const glm::ivec3 d = glm::abs(a - b);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// Whether a pixel within `radius` of (x, y) has the colour.
bool FoundNear(const Picture& p, glm::ivec2 at, glm::ivec3 colour, int radius, int tolerance) {
  for (int y = at.y - radius; y <= at.y + radius; ++y) {
    for (int x = at.x - radius; x <= at.x + radius; ++x) {
      // The range test comes first because At has none, so a search square that hangs over the
      // picture's edge is simply clipped. A radius of 3 looks at up to 7 x 7 = 49 pixels.
      if (x >= 0 && y >= 0 && x < p.width && y < p.height && Near(p.At(x, y), colour, tolerance)) return true;
    }
  }
  return false;
}

std::string Describe(glm::ivec3 c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

// Where the area's camera shows a ground point in a window of the given size.
class Projector {
 public:
  // Places a Camera with the area's position, rotation and field of view in a scene of its own.
  // Expected pixels then follow the area data, and moving the camera there needs no new numbers in
  // the tests.
  Projector(const area::CameraData& data, glm::ivec2 size) : size_(size) {
    GameObject& eye = fixture_.scene().CreateObject("eye");
    eye.SetPosition(data.position);
    eye.SetRotation(QuatFromEuler(data.rotation));
    camera_ = &eye.AddComponent<Camera>();
    camera_->fieldOfView = data.fieldOfView;
  }
  glm::ivec2 operator()(glm::vec2 ground) const {
    // Ground points are two-dimensional: their second number is the world's z, and the height is
    // 0. The aspect ratio is passed in because the same point lands elsewhere in a window of
    // another shape.
    const glm::vec3 vp = camera_->WorldToViewportPoint({ground.x, 0, ground.y},
                                                       static_cast<float>(size_.x) / static_cast<float>(size_.y));
    // Viewport y runs up from the bottom and picture rows run down from the top, hence 1 - y: a y
    // of 0.25 in 960 rows is row 720.
    return {static_cast<int>(vp.x * static_cast<float>(size_.x)), static_cast<int>((1 - vp.y) * static_cast<float>(size_.y))};
  }

 private:
  HostFixture fixture_;
  // Points at the component on the eye object; the scene of fixture_ holds that object, so nothing
  // is deleted here.
  Camera* camera_ = nullptr;
  glm::ivec2 size_;
};

// HUD units (1080 x 1920, origin at the centre, y up) in a window that shows the HUD whole.
glm::ivec2 HudPoint(glm::vec2 units, glm::ivec2 size) {
  // The smaller ratio keeps the whole HUD in view. A 540 x 960 window gives 0.5 both ways; a 1280
  // x 1280 one gives min(1.185, 0.667) = 0.667.
  const float scale = std::min(static_cast<float>(size.x) / 1080.0f, static_cast<float>(size.y) / 1920.0f);
  return {static_cast<int>(static_cast<float>(size.x) * 0.5f + units.x * scale),
          static_cast<int>(static_cast<float>(size.y) * 0.5f - units.y * scale)};
}

// Samples chosen points of the picture against the colours in the area data and the art constants,
// with a tolerance, in place of comparing it with a stored image.
TEST(GameBinary, DrawsTheFirstAreaInItsWindow) {
  VirtualDisplay display;
  ASSERT_TRUE(display.up()) << display.error();
  TempFolder folder;
  const auto shot = folder.path() / "area1.png";
  const auto env = QuietGameOn(display.display());
  const GameRun run = RunGame({"--data-dir", (folder.path() / "save").string(), "--seed", "1", "--screenshot",
                               shot.string(), "--frames", "60"},
                              env);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "save")) << "the save goes to --data-dir";

  const Picture picture = Load(shot);
  ASSERT_NE(picture.pixels, nullptr);
  ASSERT_EQ(picture.width, 540);
  ASSERT_EQ(picture.height, 960);
  const glm::ivec2 size{picture.width, picture.height};

  const area::Loaded loaded = area::LoadArea(kAreas / "area1.json");
  ASSERT_TRUE(loaded.area);
  const area::AreaData& data = *loaded.area;
  // Takes the size of the picture itself, so the projected points and the sampled pixels share one
  // scale.
  const Projector project(data.camera, size);

  // The lane between the stalls shows the asphalt, the grass beside the entrance the
  // camera's background.
  const glm::ivec2 lane = project({1.5f, 10});
  EXPECT_TRUE(Near(picture.At(lane.x, lane.y), Bytes(data.ground.colour), 6))
      << "ground at " << lane.x << "," << lane.y << " is " << Describe(picture.At(lane.x, lane.y));
  const glm::ivec2 grass = project({-6, -2.5f});
  EXPECT_TRUE(Near(picture.At(grass.x, grass.y), Bytes(data.camera.background), 6))
      << "grass at " << grass.x << "," << grass.y << " is " << Describe(picture.At(grass.x, grass.y));

  // The open bay's stand: its arrow pointing the way cars come in.
  const area::BayData* open_bay = nullptr;
  for (const auto& bay : data.bays) {
    // The bay wanted is free and visible from the start. Should several match, the last one is
    // kept.
    if (bay.price == 0 && !bay.hideOnAwake) open_bay = &bay;
  }
  ASSERT_NE(open_bay, nullptr);
  // The arrow lies 1.45 ground units from the bay's position along the second ground axis, so it
  // is projected as a ground point of its own.
  const glm::ivec2 arrow = project(open_bay->position + glm::vec2(0, 1.45f));
  EXPECT_TRUE(FoundNear(picture, arrow, Bytes(area::art::kBayStand), 3, 10))
      << "bay stand at " << arrow.x << "," << arrow.y << " is " << Describe(picture.At(arrow.x, arrow.y));

  // The money counter: its coin, and the white digits of the money beside it.
  const glm::ivec2 coin = HudPoint({-445 - 32, 850}, size);
  EXPECT_TRUE(FoundNear(picture, coin, Bytes(area::art::kCoin), 2, 10))
      << "coin at " << coin.x << "," << coin.y << " is " << Describe(picture.At(coin.x, coin.y));
  // HUD y points up, so the larger y, 880, gives the upper row. At 540 x 960 the corners are (77,
  // 40) and (120, 70), a box of 44 x 31 pixels; swapping them would leave the loops nothing to
  // count.
  const glm::ivec2 digits_from = HudPoint({-385, 880}, size);
  const glm::ivec2 digits_to = HudPoint({-300, 820}, size);
  int white = 0;
  for (int y = digits_from.y; y <= digits_to.y; ++y) {
    for (int x = digits_from.x; x <= digits_to.x; ++x) white += Near(picture.At(x, y), {255, 255, 255}, 30) ? 1 : 0;
  }
  // Counting near-white pixels shows that digits are there without tying the test to a font or an
  // amount. More than 30 of the box's 1364 pixels must be white.
  EXPECT_GT(white, 30) << "the money counter's digits are missing";
  const glm::ivec2 panel = HudPoint({-150, 850}, size);
  const glm::ivec3 behind = picture.At(panel.x, panel.y);
  // The three channels together must stay under 180, an average below 60 each, which is dark
  // whatever the tint.
  EXPECT_LT(behind.x + behind.y + behind.z, 3 * 60) << "the counter's dark plate at " << panel.x << "," << panel.y;
}

// What --drawn-boxes wrote: where the renderer put each world overlay and world sprite.
struct DrawnBox {
  std::string kind;
  std::string name;
  glm::vec2 min{0};
  glm::vec2 max{0};
};

std::vector<DrawnBox> ReadDrawnBoxes(const std::filesystem::path& file) {
  std::vector<DrawnBox> boxes;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The name may hold spaces: the four numbers are the last four words.
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.size() < 6) continue;
    DrawnBox box;
    box.kind = parts.front();
    for (std::size_t i = 1; i + 4 < parts.size(); ++i) box.name += (i > 1 ? " " : "") + parts[i];
    const std::size_t n = parts.size();
    box.min = {std::stof(parts[n - 4]), std::stof(parts[n - 3])};
    box.max = {std::stof(parts[n - 2]), std::stof(parts[n - 1])};
    boxes.push_back(box);
  }
  return boxes;
}

bool Intersect(const DrawnBox& a, const DrawnBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

int CountNear(const Picture& p, const DrawnBox& box, glm::ivec3 colour, int tolerance) {
  int count = 0;
  for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
    for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
      if (x >= 0 && y >= 0 && x < p.width && y < p.height && Near(p.At(x, y), colour, tolerance)) ++count;
    }
  }
  return count;
}

// Two bays of area 1 with their cars waiting, the second a VIP offer, and the next slot's
// price sign showing: in the picture the game draws, the two cars' overlays keep off each
// other and off every price sign, and stay inside the window.
TEST(GameBinary, TwoWaitingCarsOverlaysOneOfThemAVipOfferKeepApartInThePicture) {
  VirtualDisplay display;
  ASSERT_TRUE(display.up()) << display.error();
  TempFolder folder;
  const auto save = folder.path() / "save";
  std::filesystem::create_directories(save);
  const area::Loaded loaded = area::LoadArea(kAreas / "area1.json");
  ASSERT_TRUE(loaded.area);
  {
    const auto store = OpenPreferencesFile(save / "progress.sqlite");
    BuyBaysAndFirstSlot(*store, *loaded.area);
  }
  // Every second car a VIP: the bays' two cars are the first and the second.
  std::ofstream(save / "tuning.json") << R"({"vip_car_freq": 2})";
  const auto shot = folder.path() / "bays.png";
  const auto boxes_file = folder.path() / "bays.txt";
  const GameRun run = RunGame({"--data-dir", save.string(), "--seed", "1", "--screenshot", shot.string(),
                               "--drawn-boxes", boxes_file.string(), "--frames", "300"},
                              QuietGameOn(display.display()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture picture = Load(shot);
  ASSERT_NE(picture.pixels, nullptr);

  std::vector<DrawnBox> overlays, signs;
  for (const DrawnBox& box : ReadDrawnBoxes(boxes_file)) {
    if (box.kind == "canvas" && box.name == "Overlay") overlays.push_back(box);
    if (box.kind == "sprite" && box.name == "Sign") signs.push_back(box);
  }
  ASSERT_EQ(overlays.size(), 2u) << "a car waiting at each bay";
  ASSERT_FALSE(signs.empty()) << "the next slot's price sign";
  const auto where = [](const DrawnBox& b) {
    return fmt::format("({:.0f}, {:.0f})-({:.0f}, {:.0f})", b.min.x, b.min.y, b.max.x, b.max.y);
  };
  int vip = 0;
  for (const DrawnBox& overlay : overlays) {
    EXPECT_GE(overlay.min.x, 0) << where(overlay);
    EXPECT_GE(overlay.min.y, 0) << where(overlay);
    EXPECT_LE(overlay.max.x, picture.width) << where(overlay);
    EXPECT_LE(overlay.max.y, picture.height) << where(overlay);
    for (const DrawnBox& sign : signs) EXPECT_FALSE(Intersect(overlay, sign)) << where(overlay) << " on " << where(sign);
    // What the boxes say is what the picture shows: each holds its price plate.
    EXPECT_GT(CountNear(picture, overlay, Bytes(area::art::kOverlayPlate), 12), 200) << where(overlay);
    // The VIP badge's gold, told from the price coin's (five and twelve steps off).
    vip += CountNear(picture, overlay, Bytes(area::art::kOverlayVip), 3) > 200 ? 1 : 0;
  }
  EXPECT_FALSE(Intersect(overlays[0], overlays[1])) << where(overlays[0]) << " and " << where(overlays[1]);
  EXPECT_EQ(vip, 1) << "one of the two is a VIP offer";
}

// The test's X server runs no window manager, so nothing answers a request for full screen:
// the window has to cover the screen by itself, and the picture has to fill what it covers
// (not a screen-sized picture cut down to the old window).
TEST(GameBinary, FullScreenWithoutAWindowManagerFillsTheScreen) {
  VirtualDisplay display;
  ASSERT_TRUE(display.up()) << display.error();
  TempFolder folder;
  const auto shot = folder.path() / "full.png";
  const auto env = QuietGameOn(display.display());
  const GameRun run = RunGame({"--data-dir", (folder.path() / "save").string(), "--seed", "1", "--fullscreen",
                               "--screenshot", shot.string(), "--frames", "30"},
                              env);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture picture = Load(shot);
  ASSERT_NE(picture.pixels, nullptr) << run.err;
  ASSERT_EQ(picture.width, kVirtualScreenWidth);
  ASSERT_EQ(picture.height, kVirtualScreenHeight);
  const glm::ivec2 size{picture.width, picture.height};

  const area::Loaded loaded = area::LoadArea(kAreas / "area1.json");
  ASSERT_TRUE(loaded.area);
  // The screen is square and not 9:16, so the lane has to be projected again with this size; the
  // pixel from the windowed test would not fit.
  const glm::ivec2 lane = Projector(loaded.area->camera, size)({1.5f, 10});
  EXPECT_TRUE(Near(picture.At(lane.x, lane.y), Bytes(loaded.area->ground.colour), 6))
      << "ground at " << lane.x << "," << lane.y << " is " << Describe(picture.At(lane.x, lane.y));
  // The coin of the money counter sits near the top, far outside a 540 x 960 window's rows.
  const glm::ivec2 coin = HudPoint({-445 - 32, 850}, size);
  // At this size the scale is 1280 / 1920 = 0.667, so the coin is looked for at about column 322,
  // row 73.
  EXPECT_TRUE(FoundNear(picture, coin, Bytes(area::art::kCoin), 2, 10))
      << "coin at " << coin.x << "," << coin.y << " is " << Describe(picture.At(coin.x, coin.y));
}

// The game's printed report is what gets checked, so the expected strings have to match its
// wording and number format exactly. Rewording that report means changing them here too.
TEST(GameBinary, ASteadyDrawnFrameOfAFullLotAllocatesNothing) {
  VirtualDisplay display;
  ASSERT_TRUE(display.up()) << display.error();
  const auto env = QuietGameOn(display.display());
  // The limit is 150 seconds in place of the usual 90, because RunGame kills a run that goes over
  // its limit and the report would then be incomplete.
  const GameRun run = RunGame({"--seed", "1", "--benchmark-frames", "30"}, env, std::chrono::seconds(150));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("bays with their car waiting when the timing began: 2 of 2"), std::string::npos)
      << "the lot must be full for the figure to count:\n" << run.out;
  // Polling, the bursts thrown, the host's step, the drawing and the swap all included.
  EXPECT_NE(run.out.find("allocations a frame: 0.00 (the host's step 0.00, drawing 0.00)"), std::string::npos)
      << run.out;
}

TEST(GameBinary, WithoutADisplayItSaysSoInOneLine) {
  TempFolder folder;
  auto env = kQuietGame;
  // Empty values unset these variables in the child, so a desktop session around the test offers
  // the game neither an X nor a Wayland display.
  env["DISPLAY"] = "";
  env["WAYLAND_DISPLAY"] = "";
  env["SDL_VIDEODRIVER"] = "";
  const GameRun run = RunGame({"--data-dir", (folder.path() / "save").string()}, env);
  EXPECT_NE(run.exitCode, 0);
  // RunGame leaves -1 when it had to kill the game, so this tells a refusal from a hang; the check
  // above would accept both.
  EXPECT_NE(run.exitCode, -1) << "it must end by itself";
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  // Exactly one newline means the message is a single finished line, with no other output on
  // stderr around it.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "save")) << "nothing is saved by a game that never ran";
}

// Plants two faults in a copy of the real area file and expects both messages from one run, so
// checking has to go on after the first problem.
TEST(GameBinary, BrokenAreaDataStopsItWithEveryProblem) {
  TempFolder folder;
  std::ifstream in(kAreas / "area1.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string broken = text.str();
  // Two unrelated faults: a negative price and an unknown chain target.
  const auto price = broken.find("\"price\": 110");
  ASSERT_NE(price, std::string::npos) << "area 1's first slot costs 110";
  // The 12 is the length of the text searched for. The replacement is one character longer and
  // shifts all that follows, so the chain target is looked up only after this step.
  broken.replace(price, 12, "\"price\": -110");
  const auto chain = broken.find("\"bay:101\"");
  ASSERT_NE(chain, std::string::npos);
  broken.replace(chain, 9, "\"bay:999\"");
  // Opening an ofstream does not create missing folders, so this has to come first.
  std::filesystem::create_directories(folder.path() / "areas");
  // The unnamed stream is closed at the end of the statement, so the file is fully written before
  // the game starts.
  std::ofstream(folder.path() / "areas" / "area1.json") << broken;

  auto env = kQuietGame;
  env["DISPLAY"] = "";
  const GameRun run = RunGame({"--areas", (folder.path() / "areas").string(), "--data-dir",
                               (folder.path() / "save").string()},
                              env);
  EXPECT_EQ(run.exitCode, 1);
  // The message has to name the file, the path of the field inside it and the bad value, so an
  // author can find the fault from the text alone.
  EXPECT_NE(run.err.find("area1.json: slots[0].price: price -110 is negative"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("unknown chain target \"bay:999\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the game does not start"), std::string::npos) << run.err;
}

TEST(GameBinary, RecordsEveryFrameItPlaysForAReplay) {
  TempFolder folder;
  const auto file = folder.path() / "game.rec";
  auto env = kQuietGame;
  // SDL's offscreen driver needs no X server, so this test runs without a VirtualDisplay.
  env["SDL_VIDEODRIVER"] = "offscreen";
  const GameRun run = RunGame({"--data-dir", (folder.path() / "save").string(), "--seed", "5", "--screenshot",
                               (folder.path() / "shot.png").string(), "--frames", "90", "--record", file.string()},
                              env);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const RecordingRead read = ReadRecordingFile(file);
  ASSERT_TRUE(read.recording) << read.error;
  const Recording& recording = *read.recording;
  EXPECT_EQ(recording.start.seed, 5u);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; what follows the name is left open.
  EXPECT_EQ(recording.start.program.rfind("parklot ", 0), 0u) << recording.start.program;
  // The game was given no --areas, so this holds only when its default area data is the same as
  // the source tree's.
  EXPECT_EQ(recording.start.fingerprints, DataFingerprints(kAreas));
  EXPECT_EQ(recording.start.tuning, std::optional<std::string>("{}")) << "a save folder without a tuning file";
  ASSERT_EQ(recording.frames.size(), 90u);
  // Each frame advances by a fixed 1/60 second and not by measured time, which makes the 90 frames
  // 1.5 seconds of play on a machine of any speed.
  for (const RecordedFrame& frame : recording.frames) EXPECT_EQ(frame.realDelta, 1.0f / 60);
  EXPECT_EQ(recording.frames.back().viewport.width, 540);
  // The state printed on stdout must equal the one stored in the file, written as 16 hex digits
  // with leading zeros.
  EXPECT_NE(run.out.find(fmt::format("recorded 90 frames to {}, state {:016x}", file.string(), recording.finalState)),
            std::string::npos)
      << run.out;

  // The recording's folder does not exist. The game must end with an error and not play on without
  // the recording that was asked for.
  const GameRun refused = RunGame({"--data-dir", (folder.path() / "save").string(), "--screenshot",
                                   (folder.path() / "shot.png").string(), "--record",
                                   (folder.path() / "no such folder" / "game.rec").string()},
                                  env);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("cannot write the recording"), std::string::npos) << refused.err;
}

TEST(GameBinary, HelpListsTheOptions) {
  // No display is set up for this run. The help has to arrive on stdout with exit code 0, as an
  // answer and not as an error.
  const GameRun run = RunGame({"--help"}, kQuietGame);
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option : {"--data-dir", "--seed", "--screenshot", "--frames", "--benchmark-frames", "--record"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace parklot::testing
