// Host recordings: the file keeps what it was given, refuses damage naming the frame, and a
// recorded host replays alike while one that reads the clock differently is caught.

#include "platform/fixture.h"
#include "platform/preferences_test_support.h"

#include "platform/fnv_hash.h"
#include "platform/host_recorder.h"
#include "platform/host_replay.h"
#include "platform/recording.h"
#include "platform/services/local_ad_layer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace parklot::testing {
namespace {

// Six frames that between them fill every field, with the optional ones present in some frames and
// absent in others, so that both forms are written and read.
Recording Sample() {
  Recording r;
  r.start.program = "parklot 9.9";
  r.start.seed = 0xfeedfacecafebeefULL;
  r.start.fingerprints = {{"area data", 1}, {"build settings", 0xffffffffffffffffULL}};
  r.start.tuning = std::string("{\"a\": 1}");
  r.start.save.emplace("Money", 12.5f);
  r.start.save.emplace("Level", -3);
  // The length is given because a plain literal would end at the NUL; the text is 11 bytes with
  // it.
  r.start.save.emplace("Name", std::string("with \0 byte", 11));
  r.start.save.emplace("Odd", std::monostate{});
  // The second answer is a year before the first: a clock may run backwards, and the file has to
  // keep that.
  r.start.setupClockReads = {TicksFromDate(2026, 1, 1), TicksFromDate(2025, 1, 1)};
  for (int i = 0; i < 6; ++i) {
    RecordedFrame f;
    f.realDelta = i == 3 ? 0.1f : 1.0f / 60 + static_cast<float>(i) * 1e-4f;
    // The viewport changes once, at the third frame, so frames that repeat the one before are
    // covered as well as one that differs.
    f.viewport = i < 2 ? Viewport{} : Viewport{1280, 720};
    f.pointer = {static_cast<float>(i * 10), 5.5f};
    f.pointerHeld = i % 2 == 0;
    f.pointerPressed = i == 2;
    f.pointerReleased = i == 3;
    if (i == 1) f.taps = {{100.25f, 200.5f}, {0, 0}};
    if (i == 2) f.actions = {{RecordedActionKind::Pause, true}, {RecordedActionKind::CloseAdvert, false}};
    // Neighbouring answers as far apart as the type allows, which any encoding relative to the
    // previous answer has to survive.
    if (i == 4) f.clockReads = {std::numeric_limits<ClockTicks>::max(), std::numeric_limits<ClockTicks>::min(), 0};
    // The four bytes differ within a digest, as in 0x01020304 and then 0x02040608, so a swapped
    // byte order would show.
    f.digest = 0x01020304u * static_cast<std::uint32_t>(i + 1);
    r.frames.push_back(std::move(f));
  }
  r.finalState = 0x0123456789abcdefULL;
  return r;
}

// The file, and where each frame ends in it.
struct Encoded {
  std::string bytes;
  // Entry i is the offset just past frame i + 1, which is also where the next record begins.
  std::vector<std::size_t> frameEnds;
};

Encoded Encode(const Recording& r) {
  Encoded out;
  out.bytes = EncodeRecordingOpening(r.start);
  // The last clock answer so far, which the encoder takes with each frame. It starts from the
  // setup reads, or from 0 without any, and a frame that read no clock leaves it as it was.
  ClockTicks read = r.start.setupClockReads.empty() ? 0 : r.start.setupClockReads.back();
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    // Frames are numbered from 1 in the file, and the first has no frame before it to pass.
    out.bytes += EncodeRecordedFrame(r.frames[i], i + 1, i == 0 ? nullptr : &r.frames[i - 1], read);
    if (!r.frames[i].clockReads.empty()) read = r.frames[i].clockReads.back();
    out.frameEnds.push_back(out.bytes.size());
  }
  out.bytes += EncodeRecordingClosing(r.frames.size(), r.finalState);
  return out;
}

TEST(Recording, KeepsEveryFieldExactly) {
  const Recording r = Sample();
  const RecordingRead read = ParseRecording(Encode(r).bytes);
  ASSERT_TRUE(read.recording) << read.error;
  const Recording& back = *read.recording;
  EXPECT_EQ(back.start.program, r.start.program);
  EXPECT_EQ(back.start.seed, r.start.seed);
  EXPECT_EQ(back.start.fingerprints, r.start.fingerprints);
  EXPECT_EQ(back.start.tuning, r.start.tuning);
  EXPECT_EQ(back.start.save, r.start.save);
  EXPECT_EQ(back.start.setupClockReads, r.start.setupClockReads);
  // Fatal on a mismatch, because the loop below indexes both lists by the same i.
  ASSERT_EQ(back.frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const RecordedFrame& a = r.frames[i];
    const RecordedFrame& b = back.frames[i];
    SCOPED_TRACE(i);
    // Compared by bits, since a replay needs the very same step and not merely an equal-looking
    // one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.realDelta), std::bit_cast<std::uint32_t>(b.realDelta));
    EXPECT_EQ(a.viewport.width, b.viewport.width);
    EXPECT_EQ(a.viewport.height, b.viewport.height);
    EXPECT_EQ(a.pointer, b.pointer);
    EXPECT_EQ(a.pointerHeld, b.pointerHeld);
    EXPECT_EQ(a.pointerPressed, b.pointerPressed);
    EXPECT_EQ(a.pointerReleased, b.pointerReleased);
    EXPECT_EQ(a.taps, b.taps);
    EXPECT_EQ(a.actions, b.actions);
    EXPECT_EQ(a.clockReads, b.clockReads);
    EXPECT_EQ(a.digest, b.digest);
  }
  EXPECT_EQ(back.finalState, r.finalState);

  // With no frames the file is just an opening and a closing record. Tuning that was not set must
  // come back as absent, not as an empty text.
  Recording empty;
  const RecordingRead none = ParseRecording(Encode(empty).bytes);
  ASSERT_TRUE(none.recording) << none.error;
  EXPECT_TRUE(none.recording->frames.empty());
  EXPECT_FALSE(none.recording->start.tuning);
}

// Where a cut or a flipped byte lies: "opening", "frame N" or "closing".
std::string PartAt(const Encoded& e, std::size_t opening_size, std::size_t offset) {
  if (offset < opening_size) return "in its opening";
  for (std::size_t i = 0; i < e.frameEnds.size(); ++i) {
    // An end offset already belongs to the next record: an offset equal to frameEnds[0] gives "at
    // frame 2:". The colon keeps frame 1 from matching a message about frame 10.
    if (offset < e.frameEnds[i]) return "at frame " + std::to_string(i + 1) + ":";
  }
  return "closing record, after frame " + std::to_string(e.frameEnds.size());
}

TEST(Recording, EveryCutAndEveryFlippedByteIsRefusedNamingItsFrame) {
  const Recording r = Sample();
  const Encoded e = Encode(r);
  const std::size_t opening = EncodeRecordingOpening(r.start).size();
  // Tries every proper prefix, from the empty file to the one that lacks just its last byte.
  for (std::size_t cut = 0; cut < e.bytes.size(); ++cut) {
    const RecordingRead read = ParseRecording(std::string_view(e.bytes).substr(0, cut));
    ASSERT_FALSE(read.recording) << "cut at " << cut;
    // A cut between two frames names the frame that never came.
    const std::string part = cut == e.frameEnds.back() ? "at frame " + std::to_string(e.frameEnds.size() + 1) + ":"
                                                       : PartAt(e, opening, cut);
    EXPECT_NE(read.error.find(part), std::string::npos) << "cut at " << cut << ": " << read.error;
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message.
    EXPECT_EQ(read.error.rfind("the recording is damaged", 0), 0u) << read.error;
  }
  for (std::size_t at = 0; at < e.bytes.size(); ++at) {
    // The lowest and the highest bit of each byte are flipped in turn, each time on a new copy of
    // the good file.
    for (const unsigned char bit : {0x01, 0x80}) {
      std::string damaged = e.bytes;
      damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ bit);
      const RecordingRead read = ParseRecording(damaged);
      ASSERT_FALSE(read.recording) << "flipped byte " << at;
      // A record that begins with no known tag is not yet the closing one.
      const std::string part = at == e.frameEnds.back() ? "at frame " + std::to_string(e.frameEnds.size() + 1) + ":"
                                                        : PartAt(e, opening, at);
      EXPECT_NE(read.error.find(part), std::string::npos) << "byte " << at << ": " << read.error;
    }
  }
}

// A frame with the given fields and a good check, as damage the check cannot see would look.
std::string WithFrame(const Recording& r, const std::string& fields) {
  std::string bytes = EncodeRecordingOpening(r.start);
  bytes += 'F';
  // One byte is enough for the length here, as the cases below keep their fields well under 128
  // bytes.
  bytes += static_cast<char>(fields.size());
  bytes += fields;
  // The frame number, 1, as eight bytes with the lowest first. The check hashes it ahead of the
  // fields, so the same fields at another frame number would need another check.
  std::string number(8, '\0');
  number[0] = 1;
  const std::uint32_t check = Fnv1a32(fields, Fnv1a32(number));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((check >> (8 * i)) & 0xff);
  // The closing record counts one frame, matching the one built here, so a refusal can come only
  // from the fields.
  return bytes + EncodeRecordingClosing(1, 0);
}

// Lowest byte first: 960, which is 0x3c0, becomes the bytes c0 03 00 00.
std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}
std::string F32(float v) { return Le32(std::bit_cast<std::uint32_t>(v)); }

TEST(Recording, FieldsOutsideTheirBoundsAreDamage) {
  Recording r;
  const std::string digest = Le32(0);
  const std::string step = F32(1.0f / 60);
  struct Case {
    const char* name;
    std::string fields;
    const char* says;
  };
  // Fields run flags, step, the optional parts and then the digest. Flag 0x01 announces a screen
  // size, 0x04 taps, 0x08 actions and 0x10 clock answers. Counts take seven bits per byte, low
  // group first, so ff ff 01 claims 32767 taps. A flag byte of zero is built with std::string(1,
  // '\0') because the literal "\0" would add nothing.
  const std::vector<Case> cases{
      {"good", std::string(1, '\0') + step + digest, nullptr},
      {"unknown flags", std::string(1, '\x40') + step + digest, "bits no frame uses"},
      {"step not a number", std::string(1, '\0') + F32(std::nanf("")) + digest, "not a number of seconds"},
      {"negative step", std::string(1, '\0') + F32(-1) + digest, "not a number of seconds"},
      {"endless step", std::string(1, '\0') + F32(INFINITY) + digest, "not a number of seconds"},
      {"empty screen", std::string(1, '\x01') + step + Le32(0) + Le32(960) + digest, "no size a screen has"},
      {"huge screen", std::string(1, '\x01') + step + Le32(540) + Le32(1u << 20) + digest, "no size a screen has"},
      {"tap off every number", std::string(1, '\x04') + step + "\x01" + F32(std::nanf("")) + F32(1) + digest,
       "not a finite number"},
      {"too many taps", std::string(1, '\x04') + step + "\xff\xff\x01" + digest, "more than the 1024"},
      {"unknown action", std::string(1, '\x08') + step + "\x01\x09\x00" + digest, "no known kind"},
      {"endless number", std::string(1, '\x10') + step + std::string(11, '\xff') + digest, "longer than 64 bits"},
      {"too many clock answers", std::string(1, '\x10') + step + "\xff\xff\xff\x7f" + digest, "more than the 65536"},
      {"fields left over", std::string(1, '\0') + step + digest + "xx", "more than its fields"},
      {"fields missing", std::string(1, '\0') + step, "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingRead read = ParseRecording(WithFrame(r, c.fields));
    // The case without a message is the control: it shows that a frame from WithFrame is accepted
    // when its fields are sound, so the others fail for their own reason.
    if (!c.says) {
      EXPECT_TRUE(read.recording) << read.error;
      continue;
    }
    ASSERT_FALSE(read.recording);
    EXPECT_NE(read.error.find("at frame 1: "), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
  }
}

TEST(Recording, WhatIsNoRecordingSaysWhy) {
  const Encoded e = Encode(Sample());
  std::string wrong_version = e.bytes;
  // The byte at offset 8 holds the format version, as the message expected below shows.
  wrong_version[8] = 2;
  // A frame that claims 4294967295 bytes and brings none. It has to be refused for the claimed
  // length, not for being cut short.
  std::string huge_frame = EncodeRecordingOpening(Sample().start) + "F\xff\xff\xff\xff\x0f";
  // The last cases but one keep all six frames intact and alter just what follows them: a stray
  // byte, a closing record with the wrong count, or no closing record.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "no recording of this game"},
      {"PNG\r\n\x1a\n and more bytes", "no recording of this game"},
      {wrong_version, "format version 2"},
      {e.bytes + "x", "1 stray bytes follow"},
      {e.bytes.substr(0, e.frameEnds.back()) + EncodeRecordingClosing(5, 0), "counts 5 frames where the file holds 6"},
      {e.bytes.substr(0, e.frameEnds.back()), "without the closing record"},
      {huge_frame, "more than the 1048576"},
  };
  for (const auto& [bytes, says] : cases) {
    const RecordingRead read = ParseRecording(bytes);
    ASSERT_FALSE(read.recording) << says;
    EXPECT_NE(read.error.find(says), std::string::npos) << read.error;
  }
  // A file that cannot be found is reported in the error text, like damage, and not by an
  // exception.
  const RecordingRead missing = ReadRecordingFile("/nonexistent/game.rec");
  EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;
}

// A component that reads the wall clock on some frames and sums what it reads, so a replay
// with other clock answers or other reads ends elsewhere; it asks for an advert once.
class ClockReader : public Component {
 public:
  // The frame on which to read the clock once more, or -1 for none. It is static, so it can be set
  // before the host that holds the component is built, and it has to be put back afterwards.
  inline static int extraReadAt = -1;
  std::int64_t sum = 0;
  int taps = 0;

 protected:
  void OnFrame() override {
    const int frame = host().time().frameCount;
    // The remainder keeps the sum small while still letting a different answer change it, and
    // through it the digest.
    if (frame % 3 == 0) sum += host().clock().NowTicks() % 1000;
    // Frame 150 is also a multiple of 3, so with the extra read set there the clock is read twice
    // where the recording has one answer.
    if (frame == extraReadAt) sum += host().clock().NowTicks() % 7;
    if (frame == 90) host().Find<AdLayer>()->ShowInterstitial();
  }
};

// Reads the clock on every read a little later, as a real clock does.
class DriftingClock final : public WallClock {
 public:
  // now_ is mutable because reading is const in the interface. Each call moves on by 12345 ticks,
  // so two reads do not agree even within one frame.
  ClockTicks NowTicks() const override { return now_ += 12'345; }

 private:
  mutable ClockTicks now_ = TicksFromDate(2026, 3, 1);
};

// A host like a front end's: taps by screen position, a local ad layer, a digest of the state.
struct Game {
  explicit Game(std::shared_ptr<WallClock> clock) {
    // Clears what an earlier run left in statics before the new host is built, so that the
    // recorded run and both replays start alike.
    ResetRunStatics();
    log::SetEcho(false);
    Host::Config config;
    config.seed = 3;
    config.clock = std::move(clock);
    host = std::make_unique<Host>(config);
    ads = std::make_shared<LocalAdLayer>(*host, LocalAdUnits{"b", "i", "r"});
    host->Provide<AdLayer>(ads);
    reader = &host->scene().CreateObject("reader").AddComponent<ClockReader>();
    // Adds the tap's x to the state and returns no object, so a tap at x = 50 adds 50 and a lost
    // or moved tap changes the digest. The lambda holds this, so a Game has to stay where it was
    // built; its declared destructor and unique_ptr member rule out moves and copies.
    host->SetTapResolver([this](glm::vec2 screen) {
      reader->taps += static_cast<int>(screen.x);
      return nullptr;
    });
    ads->Start("key");
  }
  ~Game() {
    // Members are destroyed after this body, so without the explicit reset the host would be torn
    // down after the statics were cleared.
    host.reset();
    ResetRunStatics();
  }
  // A replay can differ unnoticed by the digest in anything left out here: it covers the clock
  // sum, the taps, game time, the pause and whether an advert is shown.
  std::uint64_t Digest() const {
    return Fnv1a64(fmt::format("{} {} {} {} {}", reader->sum, reader->taps, host->time().gameTime, host->time().paused,
                               ads->shown().has_value()));
  }

  std::unique_ptr<Host> host;
  std::shared_ptr<LocalAdLayer> ads;
  ClockReader* reader = nullptr;
};

TEST(HostRecording, ARecordedHostReplaysAlikeAndAnExtraClockReadIsCaughtAtItsFrame) {
  prefs_test::TempFolder folder;
  const auto file = folder.path() / "game.rec";
  std::uint64_t recorded_state = 0;
  {
    std::string error;
    auto recorder = HostRecorder::Open(file, error);
    ASSERT_TRUE(recorder) << error;
    // The host gets the clock that Watch returns, not the drifting one, so that its reads pass
    // through the recorder.
    Game game(recorder->Watch(std::make_shared<DriftingClock>()));
    game.host->preferences().SetInt("written before the start", 1);
    // The seed 3 repeats the one in Game's config. The lambda refers to game, which lives to the
    // end of this block, past the last Step and Finish.
    recorder->Start(*game.host, {"test 1", 3, {}, std::nullopt, {}, {}}, [&game](Host&) { return game.Digest(); });
    game.host->preferences().SetInt("written after the start", 1);
    for (int i = 1; i <= 400; ++i) {
      FrameInput input;
      if (i % 50 == 0) input.taps.push_back({{static_cast<float>(i), 10}, nullptr});
      game.host->viewport() = i < 200 ? Viewport{} : Viewport{800, 600};
      // The front end's pause card, and its closes of an advert: too early, then in time.
      if (i == 120) game.host->time().paused = true;
      if (i == 130) game.host->time().paused = false;
      // ClockReader asks for the advert on frame 90. The close at 100 comes too early and is
      // refused, the one at 250 is accepted, and the recording has to keep both outcomes.
      if (i == 100 || i == 250) game.ads->Close();
      // Every seventh step is longer, so a replay that assumed an even frame time would end at
      // another game time.
      recorder->Step(*game.host, i % 7 == 0 ? 0.05f : 1.0f / 60, input);
    }
    ASSERT_TRUE(recorder->Finish(*game.host, error)) << error;
    recorded_state = recorder->finalState();
  }
  const RecordingRead read = ReadRecordingFile(file);
  ASSERT_TRUE(read.recording) << read.error;
  const Recording& recording = *read.recording;
  ASSERT_EQ(recording.frames.size(), 400u);
  EXPECT_EQ(recording.finalState, recorded_state);
  EXPECT_EQ(recording.start.save, (PreferenceValues::Map{{"written before the start", 1}}))
      << "the save is taken as it stood at the start";
  // Changes made before Step number i are stored with that frame, at index i - 1: the pause set at
  // i = 120 is in frames[119].
  EXPECT_EQ(recording.frames[119].actions, (std::vector<RecordedAction>{{RecordedActionKind::Pause, true}}));
  EXPECT_EQ(recording.frames[99].actions, (std::vector<RecordedAction>{{RecordedActionKind::CloseAdvert, false}}));
  EXPECT_EQ(recording.frames[249].actions, (std::vector<RecordedAction>{{RecordedActionKind::CloseAdvert, true}}));

  for (const int extra : {-1, 150}) {
    SCOPED_TRACE(extra);
    // Set before the Game is built, so that it holds from the replay's first frame.
    ClockReader::extraReadAt = extra;
    HostReplay replay(recording);
    Game game(replay.Clock());
    // Keeps the first difference and its reason; once the state has parted, later frames may
    // differ as a mere consequence.
    std::optional<std::size_t> first;
    std::string why;
    for (std::size_t i = 0; i < replay.frames(); ++i) {
      const auto difference = replay.Step(*game.host, i, [&game](Host&) { return game.Digest(); });
      if (difference && !first) {
        first = i + 1;
        why = *difference;
      }
    }
    if (extra < 0) {
      // The streamed text is evaluated only if the check fails, which is when first holds a value
      // to read.
      EXPECT_FALSE(first) << "frame " << *first << ": " << why;
      EXPECT_EQ(game.Digest(), recorded_state);
      EXPECT_FALSE(game.ads->shown());
    } else {
      ASSERT_TRUE(first);
      EXPECT_EQ(*first, 150u);
      // The reason has to name the clock read itself, not just a digest that came out different.
      EXPECT_NE(why.find("read the wall clock"), std::string::npos) << why;
    }
  }
  // Leaves the static as it was found, so that a later test using ClockReader gets no extra read.
  ClockReader::extraReadAt = -1;
}

}  // namespace
}  // namespace parklot::testing
