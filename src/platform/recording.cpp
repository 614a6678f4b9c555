/*
 * Encodes a recording piece by piece into bytes and parses such bytes back, refusing damaged input
 * with a message that says where the damage is. The three Encode functions each build their fields
 * in one Writer, then frame them with a length or tag and a check. Parse walks the same layout
 * through a bounds-checked Reader, verifies each check before decoding the fields under it, and
 * throws Damage, which ParseRecording turns into text. Frames form a chain: viewport, pointer and
 * clock answers are stored relative to what came before, so they must be encoded and decoded in
 * order. Any change to a field has to be made on both sides at once.
 */
#include "platform/recording.h"

#include "platform/data_file.h"
#include "platform/fnv_hash.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace parklot {
namespace {

constexpr std::string_view kMark{"PKLTREC\n"};
constexpr char kFrameTag = 'F';
constexpr char kClosingTag = 'E';
// The longest real step a frame may claim: an hour stalled in one frame is already absurd.
constexpr float kLongestStep = 3600;

// Each bit announces one optional group of fields. The groups follow in ascending order of their
// bits, in the encoder as in ReadFrameFields.
enum FrameFlags : std::uint8_t {
  kViewportChanged = 1,
  kPointerChanged = 2,
  kHasTaps = 4,
  kHasActions = 8,
  kHasClockReads = 16,
};
// The sum of the bits above, 1 + 2 + 4 + 8 + 16. A new flag must be added here too, or the reader
// refuses the frames that carry it.
constexpr std::uint8_t kAllFlags = 31;

enum PointerBits : std::uint8_t { kHeld = 1, kPressed = 2, kReleased = 4 };

// These numbers are stored in the file, so renumbering them changes the meaning of recordings
// already written.
enum class SavedKind : std::uint8_t { Unreadable = 0, Int = 1, Float = 2, Text = 3 };

// Differences of clock answers, signed, in as few bytes as their size needs.
std::uint64_t ZigZag(std::int64_t value) {
  // Moves the sign into the lowest bit so that small negative numbers stay small: 1 becomes 2, -1
  // becomes 1 and -2 becomes 3. Without it -1 would fill a varint of ten bytes.
  const auto bits = static_cast<std::uint64_t>(value);
  return (bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0);
}
// The lowest bit becomes a mask of all zeros or all ones: 3 gives 1 xor all ones, which is -2.
std::int64_t UnZigZag(std::uint64_t value) { return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1)); }
// Differences taken modulo 2^64, so no answer of the clock can overflow them.
std::int64_t Difference(ClockTicks now, ClockTicks before) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before));
}
ClockTicks AddDifference(ClockTicks before, std::int64_t difference) {
  return static_cast<ClockTicks>(static_cast<std::uint64_t>(before) + static_cast<std::uint64_t>(difference));
}

// Collects bytes in memory. Numbers are split by shifts, not copied from memory, so the file is
// little-endian on any machine.
class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { Fixed(v, 2); }
  void U32(std::uint32_t v) { Fixed(v, 4); }
  void U64(std::uint64_t v) { Fixed(v, 8); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
  // 0x02.
  void Varint(std::uint64_t v) {
    while (v >= 0x80) {
      U8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
  }
  void Text(std::string_view text) {
    Varint(text.size());
    out_.append(text);
  }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  // A mutable reference, so that an encoder can move the finished string out instead of copying
  // it; the Writer is done with after that.
  std::string& bytes() { return out_; }

 private:
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::string out_;
};

// What is wrong, in words; thrown inside the parse only and turned into its message there.
struct Damage {
  // Worded to follow "damaged at frame N:", hence the "it" and "its" in most messages.
  std::string cause;
};

constexpr std::string_view kCutShort = "the file ends inside it (cut short)";

// A cursor over bytes it does not own: the buffer must outlive the Reader and the views that Text
// and Take return. Each read ends in Take, so the bounds check lives in one place.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)[0]); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Fixed(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
  std::uint64_t U64() { return Fixed(8); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  // For coordinates. F32 itself lets NaN and infinity through, so a caller that cares has to ask
  // for this or test the value.
  float FiniteF32(std::string_view what) {
    const float v = F32();
    if (!std::isfinite(v)) throw Damage{fmt::format("its {} is not a finite number", what)};
    return v;
  }
  std::uint64_t Varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t byte = U8();
      // The tenth byte lands at shift 63, where one bit is left. A larger byte, or one that claims
      // a continuation, would overflow and ends in the throw below.
      if (shift == 63 && byte > 1) break;
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return value;
    }
    throw Damage{"it holds a number longer than 64 bits"};
  }
  // A count no larger than `limit`.
  std::size_t Count(std::size_t limit, std::string_view what) {
    const std::uint64_t n = Varint();
    // Compared as 64 bits before narrowing, so a huge claim cannot wrap into a small count where
    // size_t is narrower.
    if (n > limit) throw Damage{fmt::format("it claims {} {}, more than the {} a recording may hold", n, what, limit)};
    return static_cast<std::size_t>(n);
  }
  std::string_view Text(std::size_t limit, std::string_view what) { return Take(Count(limit, what)); }
  std::string_view Take(std::size_t n) {
    // at_ never passes the size, so the subtraction cannot wrap, while at_ + n could for a large
    // n.
    if (n > bytes_.size() - at_) throw Damage{std::string(kCutShort)};
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  std::size_t left() const { return bytes_.size() - at_; }
  // Leftover bytes mean that writer and reader disagree on the layout, even though the check
  // matched.
  void ExpectEnd(std::string_view what) {
    if (left() != 0) throw Damage{fmt::format("{} has {} bytes more than its fields", what, left())};
  }

 private:
  std::uint64_t Fixed(int bytes) {
    const std::string_view part = Take(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    // Each byte goes through unsigned char first; a negative char would otherwise sign-extend and
    // set all the higher bits.
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(part[static_cast<std::size_t>(i)])) << (8 * i);
    return v;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::string NumberBytes(std::uint64_t number) {
  Writer w;
  w.U64(number);
  return std::move(w.bytes());
}

// A frame's check covers its number too, so a frame dropped or repeated shows as damage.
std::uint32_t FrameCheck(std::uint64_t number, std::string_view fields) {
  // The number is not stored in the frame; the reader supplies its own count. If frame 5 is
  // missing, the record of frame 6 is checked as number 5 and reported as damage at frame 5.
  return Fnv1a32(fields, Fnv1a32(NumberBytes(number)));
}

// With 100 as the previous answer, the answers 103 and 101 give the differences 3 and -2, stored
// as 6 and 3. previous is a copy here, so the caller has to keep track of the last answer itself.
void WriteClockReads(Writer& w, const std::vector<ClockTicks>& reads, ClockTicks previous) {
  w.Varint(reads.size());
  for (const ClockTicks read : reads) {
    w.Varint(ZigZag(Difference(read, previous)));
    previous = read;
  }
}

// Leaves the last answer in previous, ready for the next frame's first difference; with a count of
// zero it stays as it was.
std::vector<ClockTicks> ReadClockReads(Reader& r, ClockTicks& previous) {
  const std::size_t n = r.Count(RecordingLimits::kClockReads, "clock answers");
  std::vector<ClockTicks> reads;
  // An answer takes at least one byte, so a count larger than the bytes left is bound to fail.
  // Capping the reservation keeps a false count from claiming memory first.
  reads.reserve(std::min(n, r.left()));
  for (std::size_t i = 0; i < n; ++i) {
    previous = AddDifference(previous, UnZigZag(r.Varint()));
    reads.push_back(previous);
  }
  return reads;
}

void WriteSaved(Writer& w, const PreferenceValues::Value& value) {
  if (const int* i = std::get_if<int>(&value)) {
    w.U8(static_cast<std::uint8_t>(SavedKind::Int));
    w.I32(*i);
  } else if (const float* f = std::get_if<float>(&value)) {
    w.U8(static_cast<std::uint8_t>(SavedKind::Float));
    w.F32(*f);
  } else if (const std::string* s = std::get_if<std::string>(&value)) {
    w.U8(static_cast<std::uint8_t>(SavedKind::Text));
    w.Text(*s);
  } else {
    // An unreadable value is kept as a kind byte with no body, so its key still appears in the
    // replayed save.
    w.U8(static_cast<std::uint8_t>(SavedKind::Unreadable));
  }
}

PreferenceValues::Value ReadSaved(Reader& r, std::string_view key) {
  // The enum has a fixed underlying type, so casting an unknown byte is well defined; it matches
  // no case and reaches the throw.
  switch (static_cast<SavedKind>(r.U8())) {
    case SavedKind::Unreadable: return std::monostate{};
    case SavedKind::Int: return r.I32();
    // Taken bit for bit, with no test for finiteness: a saved NaN comes back as the same NaN.
    case SavedKind::Float: return r.F32();
    case SavedKind::Text: return std::string(r.Text(RecordingLimits::kText, "bytes of a saved text"));
  }
  throw Damage{fmt::format("the saved value of \"{}\" is of no known kind", key)};
}

// Must read the fields in exactly the order EncodeRecordingOpening writes them, since nothing in
// the bytes names a field.
RecordingStart ReadOpeningFields(Reader& r) {
  RecordingStart start;
  start.program = std::string(r.Text(RecordingLimits::kName, "bytes of a name"));
  start.seed = r.U64();
  const std::size_t fingerprints = r.Count(RecordingLimits::kFingerprints, "fingerprints");
  for (std::size_t i = 0; i < fingerprints; ++i) {
    RecordedFingerprint fingerprint;
    fingerprint.name = std::string(r.Text(RecordingLimits::kName, "bytes of a name"));
    fingerprint.hash = r.U64();
    start.fingerprints.push_back(std::move(fingerprint));
  }
  // The mark keeps an empty tuning text apart from no tuning at all.
  switch (r.U8()) {
    case 0: break;
    case 1: start.tuning = std::string(r.Text(RecordingLimits::kText, "bytes of tuning")); break;
    default: throw Damage{"its tuning mark is neither there nor absent"};
  }
  const std::size_t keys = r.Count(RecordingLimits::kSaveKeys, "saved keys");
  for (std::size_t i = 0; i < keys; ++i) {
    std::string key(r.Text(RecordingLimits::kName, "bytes of a key"));
    PreferenceValues::Value value = ReadSaved(r, key);
    // emplace leaves the first entry in place and reports false for a repeated key. The key is
    // passed without a move, so the message can still name it.
    if (!start.save.emplace(key, std::move(value)).second) {
      throw Damage{fmt::format("the saved key \"{}\" comes twice", key)};
    }
  }
  // The first setup answer is stored as its difference from 0, matching the 0 the encoder passes.
  ClockTicks previous = 0;
  start.setupClockReads = ReadClockReads(r, previous);
  r.ExpectEnd("the opening");
  return start;
}

// Viewport, pointer position and the held state carry over from the previous frame. Presses,
// releases, taps and actions do not: they belong to one frame and start out empty.
RecordedFrame ReadFrameFields(Reader& r, const RecordedFrame* previous, ClockTicks& previous_read) {
  RecordedFrame frame;
  if (previous) {
    frame.viewport = previous->viewport;
    frame.pointer = previous->pointer;
    frame.pointerHeld = previous->pointerHeld;
  }
  const std::uint8_t flags = r.U8();
  if (flags & ~kAllFlags) throw Damage{fmt::format("its flags 0x{:02x} have bits no frame uses", flags)};
  frame.realDelta = r.F32();
  // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
  if (!(frame.realDelta >= 0 && frame.realDelta <= kLongestStep)) {
    throw Damage{
        fmt::format("its time step {} is not a number of seconds from 0 to {}", frame.realDelta, kLongestStep)};
  }
  if (flags & kViewportChanged) {
    frame.viewport.width = r.I32();
    frame.viewport.height = r.I32();
    const auto fits = [](int side) { return side > 0 && side <= RecordingLimits::kViewportSide; };
    if (!fits(frame.viewport.width) || !fits(frame.viewport.height)) {
      throw Damage{fmt::format("its screen of {} x {} pixels is no size a screen has", frame.viewport.width,
                               frame.viewport.height)};
    }
  }
  if (flags & kPointerChanged) {
    frame.pointer.x = r.FiniteF32("pointer");
    frame.pointer.y = r.FiniteF32("pointer");
    const std::uint8_t bits = r.U8();
    if (bits & ~(kHeld | kPressed | kReleased)) throw Damage{"its pointer buttons have bits no pointer uses"};
    frame.pointerHeld = bits & kHeld;
    frame.pointerPressed = bits & kPressed;
    frame.pointerReleased = bits & kReleased;
  }
  if (flags & kHasTaps) {
    const std::size_t n = r.Count(RecordingLimits::kTaps, "taps");
    for (std::size_t i = 0; i < n; ++i) {
      const float x = r.FiniteF32("tap");
      const float y = r.FiniteF32("tap");
      frame.taps.push_back({x, y});
    }
  }
  if (flags & kHasActions) {
    const std::size_t n = r.Count(RecordingLimits::kActions, "actions");
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t kind = r.U8();
      const std::uint8_t accepted = r.U8();
      // Kinds 1 to 3 are the values of RecordedActionKind; a new kind needs this bound raised.
      if (kind < 1 || kind > 3 || accepted > 1) throw Damage{"it holds an action of no known kind"};
      frame.actions.push_back({static_cast<RecordedActionKind>(kind), accepted == 1});
    }
  }
  // In a frame without answers previous_read stays put, so the next difference counts from the
  // last answer given, however many frames back.
  if (flags & kHasClockReads) frame.clockReads = ReadClockReads(r, previous_read);
  frame.digest = r.U32();
  r.ExpectEnd("the frame");
  return frame;
}

// number and closing are set as the parse advances, because after a throw they are all that tells
// ParseRecording where it stopped. number 0 stands for the opening; closing must come in as false.
Recording Parse(std::string_view bytes, std::uint64_t& number, bool& closing) {
  Reader file(bytes);
  number = 0;
  // The length is tested first, so a file under ten bytes is called no recording rather than one
  // cut short.
  if (file.left() < kMark.size() + 2 || file.Take(kMark.size()) != kMark) {
    throw Damage{"it does not begin with the mark of a recording: it is no recording of this game"};
  }
  const std::uint16_t version = file.U16();
  if (version != kRecordingVersion) {
    throw Damage{
        fmt::format("it is written in format version {}; this program reads version {}", version, kRecordingVersion)};
  }
  const std::uint32_t opening_size = file.U32();
  // The length lies outside the check, so it is held against its limit before it is used.
  if (opening_size > RecordingLimits::kOpeningBytes) {
    throw Damage{fmt::format("its opening claims {} bytes, more than the {} it may have", opening_size,
                             RecordingLimits::kOpeningBytes)};
  }
  const std::string_view opening = file.Take(opening_size);
  if (file.U32() != Fnv1a32(opening)) throw Damage{"its check does not match: its bytes have been changed"};
  Reader opening_fields(opening);
  Recording recording;
  recording.start = ReadOpeningFields(opening_fields);

  // Frame 1 continues the chain from the last setup answer, or from 0 when setup asked the clock
  // nothing.
  ClockTicks previous_read = recording.start.setupClockReads.empty() ? 0 : recording.start.setupClockReads.back();
  // From here on a throw is reported against this frame.
  number = 1;
  while (true) {
    if (file.left() == 0) {
      throw Damage{
          "the file stops before it, without the closing record (cut short, or the game stopped before it closed "
          "the recording)"};
    }
    const auto tag = static_cast<char>(file.U8());
    if (tag == kClosingTag) {
      closing = true;
      break;
    }
    if (tag != kFrameTag)
      throw Damage{
          fmt::format("it starts with the byte 0x{:02x}, which begins no record", static_cast<unsigned char>(tag))};
    const std::size_t size = file.Count(RecordingLimits::kFrameBytes, "bytes in one frame");
    const std::string_view fields = file.Take(size);
    // Checked before decoding, so a flipped byte is reported as changed bytes and not as some odd
    // field value.
    if (file.U32() != FrameCheck(number, fields)) throw Damage{"its check does not match: its bytes have been changed"};
    Reader frame_fields(fields);
    const RecordedFrame* previous = recording.frames.empty() ? nullptr : &recording.frames.back();
    // previous points into the vector that grows here. That holds because ReadFrameFields has
    // finished with it before push_back can move the frames.
    recording.frames.push_back(ReadFrameFields(frame_fields, previous, previous_read));
    ++number;
  }
  // Two 64-bit fields, the frame count and the final state.
  const std::string_view closing_bytes = file.Take(16);
  if (file.U32() != Fnv1a32(closing_bytes)) throw Damage{"its check does not match: its bytes have been changed"};
  Reader closing_fields(closing_bytes);
  const std::uint64_t frames = closing_fields.U64();
  recording.finalState = closing_fields.U64();
  if (frames != recording.frames.size()) {
    throw Damage{
        fmt::format("the closing record counts {} frames where the file holds {}", frames, recording.frames.size())};
  }
  if (file.left() != 0) throw Damage{fmt::format("{} stray bytes follow the closing record", file.left())};
  return recording;
}

}  // namespace

// Returns either a recording or an error, not both. Only Damage is caught; other exceptions, such
// as running out of memory, pass through to the caller.
RecordingRead ParseRecording(std::string_view bytes) {
  RecordingRead read;
  std::uint64_t number = 0;
  bool closing = false;
  try {
    read.recording = Parse(bytes, number, closing);
  } catch (const Damage& damage) {
    if (number == 0) {
      read.error = fmt::format("the recording is damaged in its opening, before frame 1: {}", damage.cause);
    } else if (closing) {
      // number already stands one past the last good frame: after three frames it is 4 and the
      // message says 3.
      read.error =
          fmt::format("the recording is damaged in its closing record, after frame {}: {}", number - 1, damage.cause);
    } else {
      read.error = fmt::format("the recording is damaged at frame {}: {}", number, damage.cause);
    }
  }
  return read;
}

RecordingRead ReadRecordingFile(const std::filesystem::path& file) {
  const DataFileText text = ReadDataFile(file, RecordingLimits::kFileBytes);
  // A file that could not be read is reported in the same form as a damaged one, so callers have
  // one error to look at.
  if (text.outcome != DataFileText::Outcome::Read) {
    RecordingRead read;
    read.error = fmt::format("the recording {} {}", file.string(),
                             text.outcome == DataFileText::Outcome::Missing ? "does not exist" : text.cause);
    return read;
  }
  return ParseRecording(text.text);
}

// Sizes are not held against RecordingLimits here. A start beyond them still encodes, but
// ParseRecording refuses the result.
std::string EncodeRecordingOpening(const RecordingStart& start) {
  Writer fields;
  fields.Text(start.program);
  fields.U64(start.seed);
  fields.Varint(start.fingerprints.size());
  for (const RecordedFingerprint& fingerprint : start.fingerprints) {
    fields.Text(fingerprint.name);
    fields.U64(fingerprint.hash);
  }
  fields.U8(start.tuning ? 1 : 0);
  if (start.tuning) fields.Text(*start.tuning);
  fields.Varint(start.save.size());
  for (const auto& [key, value] : start.save) {
    fields.Text(key);
    WriteSaved(fields, value);
  }
  WriteClockReads(fields, start.setupClockReads, 0);

  Writer out;
  out.Raw(kMark);
  out.U16(kRecordingVersion);
  // Length and check need the complete fields, which is why these are gathered in a Writer of
  // their own first.
  out.U32(static_cast<std::uint32_t>(fields.bytes().size()));
  out.Raw(fields.bytes());
  out.U32(Fnv1a32(fields.bytes()));
  return std::move(out.bytes());
}

std::string EncodeRecordedFrame(const RecordedFrame& frame, std::uint64_t number, const RecordedFrame* previous,
                                ClockTicks previous_read) {
  // With no previous frame the comparison runs against a default frame, the same values
  // ReadFrameFields starts from. A first frame that matches those defaults omits them and still
  // reads back right.
  const RecordedFrame before;
  const RecordedFrame& was = previous ? *previous : before;
  const bool viewport_changed =
      frame.viewport.width != was.viewport.width || frame.viewport.height != was.viewport.height;
  // A press or release forces the group out even if nothing else changed, since the reader does
  // not inherit them. A click that starts and ends within one frame leaves pointerHeld false in
  // both frames and would otherwise be lost.
  const bool pointer_changed = frame.pointer != was.pointer || frame.pointerHeld != was.pointerHeld ||
                               frame.pointerPressed || frame.pointerReleased;
  std::uint8_t flags = 0;
  if (viewport_changed) flags |= kViewportChanged;
  if (pointer_changed) flags |= kPointerChanged;
  if (!frame.taps.empty()) flags |= kHasTaps;
  if (!frame.actions.empty()) flags |= kHasActions;
  if (!frame.clockReads.empty()) flags |= kHasClockReads;

  Writer fields;
  fields.U8(flags);
  fields.F32(frame.realDelta);
  if (viewport_changed) {
    fields.I32(frame.viewport.width);
    fields.I32(frame.viewport.height);
  }
  if (pointer_changed) {
    fields.F32(frame.pointer.x);
    fields.F32(frame.pointer.y);
    fields.U8(static_cast<std::uint8_t>((frame.pointerHeld ? kHeld : 0) | (frame.pointerPressed ? kPressed : 0) |
                                        (frame.pointerReleased ? kReleased : 0)));
  }
  if (!frame.taps.empty()) {
    fields.Varint(frame.taps.size());
    for (const glm::vec2 tap : frame.taps) {
      fields.F32(tap.x);
      fields.F32(tap.y);
    }
  }
  if (!frame.actions.empty()) {
    fields.Varint(frame.actions.size());
    for (const RecordedAction& action : frame.actions) {
      fields.U8(static_cast<std::uint8_t>(action.kind));
      fields.U8(action.accepted ? 1 : 0);
    }
  }
  // previous_read has to be the last answer written so far, from setup or any earlier frame. A
  // wrong one shifts this frame's answers and those of the frames after it.
  if (!frame.clockReads.empty()) WriteClockReads(fields, frame.clockReads, previous_read);
  // Written in every frame, so it needs no flag.
  fields.U32(frame.digest);

  Writer out;
  out.U8(static_cast<std::uint8_t>(kFrameTag));
  out.Varint(fields.bytes().size());
  out.Raw(fields.bytes());
  // number must go up by one per frame from 1, as Parse counts, or the check fails on reading.
  out.U32(FrameCheck(number, fields.bytes()));
  return std::move(out.bytes());
}

// frames must equal the number of frame records written before it; Parse compares the two and
// refuses the file if they differ.
std::string EncodeRecordingClosing(std::uint64_t frames, std::uint64_t final_state) {
  Writer fields;
  fields.U64(frames);
  fields.U64(final_state);
  Writer out;
  // The tag stays outside the check, which covers just the sixteen bytes of fields.
  out.U8(static_cast<std::uint8_t>(kClosingTag));
  out.Raw(fields.bytes());
  out.U32(Fnv1a32(fields.bytes()));
  return std::move(out.bytes());
}

}  // namespace parklot
