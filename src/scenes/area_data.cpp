/*
 * Turns the JSON text of an area into an AreaData, or into a list of problems that each name the
 * file, the path of the field and the cause. One Context passes by reference through the readers,
 * and every JSON object gets a Fields that reads values by key into a model whose defaults stay
 * where a field is absent or unreadable. Reading goes on after a problem, so one load can report
 * many. ParseArea runs the checks across the model after ReadArea returns and gives out an area
 * only when no problem was found; LoadAreaFolder does this for each numbered file and gives all
 * the areas or none.
 */
#include "scenes/area_data.h"

#include "platform/data_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <functional>
#include <set>

namespace parklot::area {
namespace {

using json = nlohmann::json;

// Problems come in two kinds. A broken shape (a missing field, a wrong type) leaves a hole in
// the model, and checks across the model would only repeat it in other words; a wrong value
// (a negative price) leaves the model whole, so the checks across it still run and report
// their own problems too.
struct Context {
  std::string file;
  std::vector<Problem> problems;
  // Nothing resets this once it is set: a single hole anywhere in the file makes ParseArea skip
  // CheckArea.
  bool broken_shape = false;
  // For a problem that leaves part of the model unread. Reporting such a problem through AddValue
  // instead would let CheckArea run over the hole.
  void Add(std::string field, std::string cause) {
    problems.push_back({file, std::move(field), std::move(cause)});
    broken_shape = true;
  }
  void AddValue(std::string field, std::string cause) { problems.push_back({file, std::move(field), std::move(cause)}); }
};

// Builds the path shown in a problem: "bays[0]" and "price" give "bays[0].price", while the root's
// empty path gives plain "price" with no leading dot.
std::string Member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}
std::string Element(const std::string& path, std::size_t index) { return fmt::format("{}[{}]", path, index); }

// The offending value as JSON for a message, at most 40 bytes long. Invalid UTF-8 is replaced
// while dumping, since the library's default is to throw on it.
std::string Shown(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > 40) {
    // 37 bytes and the three dots make 40. text[cut] is the first byte dropped: if a two-byte
    // letter sits at 36 and 37, byte 37 is a continuation byte, so cut steps back to 36 and the
    // whole letter goes.
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 letter
    text = text.substr(0, cut) + "...";
  }
  return text;
}

// Writes `out` only on success, so a failed read leaves the caller's default in place. Callers
// also use the result to skip their own range checks on a value that was never read.
bool ReadNumber(Context& ctx, const json& value, const std::string& path, float& out) {
  if (!value.is_number()) {
    ctx.Add(path, fmt::format("expected a number, got {} {}", value.type_name(), Shown(value)));
    return false;
  }
  const double number = value.get<double>();
  // Tested as a double, before the narrowing to float; exactly 1e7 in either direction still
  // passes.
  if (!std::isfinite(number) || std::abs(number) > 1e7) {
    ctx.Add(path, fmt::format("number {} is out of range", Shown(value)));
    return false;
  }
  out = static_cast<float>(number);
  return true;
}

// Accepts only numbers written as integers: 5 passes, while 5.0 is parsed as a floating-point
// number and refused. As in ReadNumber, `out` changes only on success.
bool ReadInt(Context& ctx, const json& value, const std::string& path, int& out) {
  if (!value.is_number_integer()) {
    ctx.Add(path, fmt::format("expected a whole number, got {} {}", value.type_name(), Shown(value)));
    return false;
  }
  // Plus or minus a thousand million fits a 32-bit int, so the cast at the end cannot lose
  // anything.
  constexpr std::int64_t kLimit = 1'000'000'000;
  // Read as signed, a number above the int64 range would wrap round to a negative one.
  const bool in_range = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kLimit)
                            : value.get<std::int64_t>() >= -kLimit && value.get<std::int64_t>() <= kLimit;
  if (!in_range) {
    ctx.Add(path, fmt::format("number {} is out of range", Shown(value)));
    return false;
  }
  out = static_cast<int>(value.get<std::int64_t>());
  return true;
}

// All or nothing: the components go into a local vector first, so one bad component leaves `out`
// untouched rather than half written.
template <int N>
bool ReadVector(Context& ctx, const json& value, const std::string& path, glm::vec<N, float>& out) {
  if (!value.is_array() || value.size() != N) {
    ctx.Add(path, fmt::format("expected an array of {} numbers, got {}", N, Shown(value)));
    return false;
  }
  glm::vec<N, float> read{0};
  bool ok = true;
  // The read stands before `&& ok` so that it runs for every component; the other way round, the
  // first bad one would hide the problems of those after it.
  for (int i = 0; i < N; ++i) ok = ReadNumber(ctx, value[i], Element(path, i), read[i]) && ok;
  if (ok) out = read;
  return ok;
}

// Colours are three or four numbers from 0 to 1; alpha defaults to 1.
bool ReadColour(Context& ctx, const json& value, const std::string& path, glm::vec4& out) {
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
    ctx.Add(path, fmt::format("expected a colour of 3 or 4 numbers from 0 to 1, got {}", Shown(value)));
    return false;
  }
  // With three numbers the loop never reaches the fourth component, so the alpha of 1 set here
  // stays.
  glm::vec4 read{0, 0, 0, 1};
  bool ok = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    float c = 0;
    if (!ReadNumber(ctx, value[i], Element(path, i), c)) {
      ok = false;
    } else if (c < 0 || c > 1) {
      // The shape of the array is right, so this counts as a wrong value and the checks across the
      // model still run; `out` nevertheless keeps its earlier colour.
      ctx.AddValue(Element(path, i), fmt::format("colour component {} is outside 0 to 1", c));
      ok = false;
    } else {
      read[static_cast<int>(i)] = c;
    }
  }
  if (ok) out = read;
  return ok;
}

// The fields of one JSON object: reads them by name, remembers which were asked for, and
// reports the rest as unknown (a misspelt optional field would otherwise pass unnoticed).
class Fields {
 public:
  // A value that is no object is reported once, here. object_ then stays null and Find returns
  // null without a word, so the required fields inside are not each reported as missing. The JSON
  // value and the Context must outlive this object, which keeps only a pointer and a reference to
  // them.
  Fields(Context& ctx, const json& value, std::string path) : ctx_(ctx), path_(std::move(path)) {
    if (value.is_object()) {
      object_ = &value;
    } else {
      ctx_.Add(path_, fmt::format("expected an object, got {} {}", value.type_name(), Shown(value)));
    }
  }
  // A copy would report the unknown fields a second time, judged by its own list of known names.
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;
  // Runs when the reader's scope ends, so every field must have been asked for by then. A new
  // field in the format needs a Find, direct or through a typed reader, even if its value is
  // ignored; otherwise files that use it are refused.
  ~Fields() {
    if (!object_) return;
    for (const auto& [key, value] : object_->items()) {
      if (!known_.count(key)) ctx_.AddValue(Member(path_, key), "unknown field");
    }
  }

  bool valid() const { return object_ != nullptr; }
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view key) const { return Member(path_, key); }

  // The value under key; a missing required field is reported.
  const json* Find(std::string_view key, bool required) {
    // Remembered before the lookup and whether or not the field exists, so asking twice is
    // harmless. A field holding JSON null counts as present and then fails its reader's type
    // check.
    known_.insert(std::string(key));
    if (!object_) return nullptr;
    auto it = object_->find(key);
    if (it == object_->end()) {
      if (required) ctx_.Add(Member(path_, key), "missing field");
      return nullptr;
    }
    return &*it;
  }

  // The typed readers below share one pattern: an absent optional field is silent and leaves `out`
  // as the caller set it, which is how the defaults of the data types take effect.
  void Number(std::string_view key, float& out, bool required = true) {
    if (const json* v = Find(key, required)) ReadNumber(ctx_, *v, PathOf(key), out);
  }
  void Price(std::string_view key, float& out, bool required = true) {
    // The sign is checked only after a successful read, so a bad field gives one problem, not two.
    // A negative price is already stored in `out` at this point, which keeps the model whole for
    // the later checks; 0 is allowed.
    if (const json* v = Find(key, required); v && ReadNumber(ctx_, *v, PathOf(key), out) && out < 0) {
      ctx_.AddValue(PathOf(key), fmt::format("price {} is negative", out));
    }
  }
  void Int(std::string_view key, int& out, bool required = true) {
    if (const json* v = Find(key, required)) ReadInt(ctx_, *v, PathOf(key), out);
  }
  void NonNegativeInt(std::string_view key, int& out, bool required = true) {
    if (const json* v = Find(key, required); v && ReadInt(ctx_, *v, PathOf(key), out) && out < 0) {
      ctx_.AddValue(PathOf(key), fmt::format("{} is negative", out));
    }
  }
  void Bool(std::string_view key, bool& out, bool required = false) {
    const json* v = Find(key, required);
    if (!v) return;
    if (v->is_boolean()) {
      out = v->get<bool>();
    } else {
      ctx_.Add(PathOf(key), fmt::format("expected true or false, got {} {}", v->type_name(), Shown(*v)));
    }
  }
  void String(std::string_view key, std::string& out, bool required = true) {
    const json* v = Find(key, required);
    if (!v) return;
    // An empty text is refused even for an optional field and leaves `out` alone, so callers may
    // take an empty `out` to mean that a problem has been reported or the field is absent.
    if (v->is_string() && !v->get<std::string>().empty()) {
      out = v->get<std::string>();
    } else {
      ctx_.Add(PathOf(key), fmt::format("expected a non-empty text, got {}", Shown(*v)));
    }
  }
  template <int N>
  void Vector(std::string_view key, glm::vec<N, float>& out, bool required = true) {
    if (const json* v = Find(key, required)) ReadVector<N>(ctx_, *v, PathOf(key), out);
  }
  void Colour(std::string_view key, glm::vec4& out, bool required = false) {
    if (const json* v = Find(key, required)) ReadColour(ctx_, *v, PathOf(key), out);
  }
  // Unlike Price and NonNegativeInt, this refuses 0 as well.
  void Positive(std::string_view key, float& out, bool required = false) {
    if (const json* v = Find(key, required); v && ReadNumber(ctx_, *v, PathOf(key), out) && out <= 0) {
      ctx_.AddValue(PathOf(key), fmt::format("{} must be above 0", out));
    }
  }
  void Size(std::string_view key, glm::vec2& out, bool required = false) {
    if (const json* v = Find(key, required); v && ReadVector<2>(ctx_, *v, PathOf(key), out) && (out.x <= 0 || out.y <= 0)) {
      ctx_.AddValue(PathOf(key), "sizes must be above 0");
    }
  }
  void Size3(std::string_view key, glm::vec3& out, bool required = false) {
    if (const json* v = Find(key, required);
        v && ReadVector<3>(ctx_, *v, PathOf(key), out) && (out.x <= 0 || out.y <= 0 || out.z <= 0)) {
      ctx_.AddValue(PathOf(key), "sizes must be above 0");
    }
  }

  // Calls read(element, path) for each element of an array field.
  void Each(std::string_view key, bool required, const std::function<void(const json&, const std::string&)>& read) {
    const json* v = Find(key, required);
    if (!v) return;
    if (!v->is_array()) {
      ctx_.Add(PathOf(key), fmt::format("expected an array, got {} {}", v->type_name(), Shown(*v)));
      return;
    }
    // Elements are read in order and carry their index in the path, for instance "slots[2]". When
    // `read` reports a bad element, the loop still goes on to the next.
    for (std::size_t i = 0; i < v->size(); ++i) read((*v)[i], Element(PathOf(key), i));
  }

  Context& ctx() { return ctx_; }

 private:
  Context& ctx_;
  std::string path_;
  const json* object_ = nullptr;
  std::set<std::string, std::less<>> known_;
};

Shape ReadShape(Fields& f, std::string_view key) {
  // Serves as the default for a missing shape, and also after a wrong type, where String has
  // already reported and this text matches without a second problem.
  std::string text = "box";
  f.String(key, text, false);
  if (text == "box") return Shape::Box;
  if (text == "cylinder") return Shape::Cylinder;
  if (text == "wedge") return Shape::Wedge;
  // The box returned afterwards only lets the caller finish reading; the problem recorded here
  // already keeps the area from being given out.
  f.ctx().Add(f.PathOf(key), fmt::format("expected \"box\", \"cylinder\" or \"wedge\", got \"{}\"", text));
  return Shape::Box;
}

// Appends one ChainRef for each well-formed entry and skips the malformed ones after reporting
// them. Only the form is checked here, not whether the slot or bay named exists.
void ReadChain(Fields& f, std::vector<ChainRef>& chain) {
  f.Each("chain", false, [&](const json& v, const std::string& path) {
    if (!v.is_string()) {
      f.ctx().Add(path, fmt::format("expected \"slot:<id>\", \"bay:<lineId>\" or \"gate\", got {}", Shown(v)));
      return;
    }
    const std::string text = v.get<std::string>();
    ChainRef ref;
    ref.text = text;
    // Handled before the split, because "gate" has no colon and no number and would fail the test
    // below.
    if (text == "gate") {
      ref.kind = ChainRef::Kind::Gate;
      chain.push_back(ref);
      return;
    }
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    // There must be at least one character after the colon: "slot:" is refused here, before
    // from_chars is given an empty range.
    bool number_ok = colon != std::string::npos && colon + 1 < text.size();
    if (number_ok) {
      const char* first = text.data() + colon + 1;
      const char* last = text.data() + text.size();
      const auto [end, error] = std::from_chars(first, last, ref.id);
      // The whole rest must be the number. "slot:12" gives id 12 with `end` at the end of the
      // text, while "slot:12a" stops at the "a" and is refused; a number too big for the id comes
      // back as an error.
      number_ok = error == std::errc() && end == last;
    }
    if ((kind != "slot" && kind != "bay") || !number_ok) {
      f.ctx().Add(path, fmt::format("expected \"slot:<id>\", \"bay:<lineId>\" or \"gate\", got \"{}\"", text));
      return;
    }
    ref.kind = kind == "slot" ? ChainRef::Kind::Slot : ChainRef::Kind::Bay;
    chain.push_back(ref);
  });
}

// Serves both the area's own places and the place inside a slot. Without `named` the name is never
// asked for, so a "name" in a slot's place is reported as an unknown field.
PlaceData ReadPlace(Context& ctx, const json& value, const std::string& path, bool named) {
  PlaceData place;
  Fields f(ctx, value, path);
  if (named) f.String("name", place.name);
  std::string side;
  f.String("side", side);
  if (side == "LEFT") {
    place.side = PlaceSide::Left;
  } else if (side == "RIGHT") {
    place.side = PlaceSide::Right;
  } else if (!side.empty()) {
    // Reached only with a text that is neither side. A missing or wrongly typed side leaves the
    // text empty and has been reported by String.
    ctx.Add(f.PathOf("side"), fmt::format("expected \"LEFT\" or \"RIGHT\", got \"{}\"", side));
  }
  f.NonNegativeInt("placeId", place.placeId);
  f.Bool("ForDisabled", place.ForDisabled);
  f.Bool("ForElectric", place.ForElectric);
  f.Bool("ForGas", place.ForGas);
  f.Bool("pathfindToExit", place.pathfindToExit);
  f.Vector<2>("position", place.position);
  f.Number("heading", place.heading, false);
  f.Size("size", place.size);
  // Must come after the position is read and before parkTarget is: a car's target is the place's
  // own position unless the file gives another.
  place.parkTarget = place.position;
  f.Vector<2>("parkTarget", place.parkTarget, false);
  return place;
}

BayData ReadBay(Context& ctx, const json& value, const std::string& path) {
  BayData bay;
  Fields f(ctx, value, path);
  f.NonNegativeInt("lineId", bay.lineId);
  f.Price("price", bay.price);
  f.Bool("hideOnAwake", bay.hideOnAwake);
  f.Vector<2>("position", bay.position);
  f.Number("heading", bay.heading, false);
  ReadChain(f, bay.chain);
  return bay;
}

SlotData ReadSlot(Context& ctx, const json& value, const std::string& path) {
  SlotData slot;
  Fields f(ctx, value, path);
  f.Int("id", slot.id);
  f.Price("price", slot.price);
  f.NonNegativeInt("addLevelOnPurchase", slot.addLevelOnPurchase, false);
  f.Bool("hideOnAwake", slot.hideOnAwake);
  ReadChain(f, slot.chain);
  // Tells an absent field from an empty list: without "markers" the slot keeps its default
  // markers, while "markers": [] leaves it with none.
  if (f.Find("markers", false)) {
    slot.markers.clear();
    f.Each("markers", false, [&](const json& v, const std::string& marker_path) {
      // An entry that is not a string becomes an empty text, matches no marker and is reported by
      // the last branch along with misspelt ones.
      const std::string text = v.is_string() ? v.get<std::string>() : std::string();
      if (text == "disabled") {
        slot.markers.push_back(Marker::Disabled);
      } else if (text == "electric") {
        slot.markers.push_back(Marker::Electric);
      } else if (text == "gas") {
        slot.markers.push_back(Marker::Gas);
      } else {
        ctx.Add(marker_path, fmt::format("expected \"disabled\", \"electric\" or \"gas\", got {}", Shown(v)));
      }
    });
  }
  f.Vector<2>("position", slot.position);
  f.Number("heading", slot.heading, false);
  f.Size("size", slot.size);
  if (const json* place = f.Find("place", true)) slot.place = ReadPlace(ctx, *place, f.PathOf("place"), false);
  return slot;
}

// Reads one car model. The collider and the wheels are objects of their own, each with its own
// Fields, so unknown names inside them are reported with their full path, such as
// "carTemplates[0].wheels.radios".
CarTemplateData ReadCarTemplate(Context& ctx, const json& value, const std::string& path) {
  CarTemplateData car;
  Fields f(ctx, value, path);
  f.String("name", car.name);
  f.Price("parkPrice", car.parkPrice, false);
  f.Positive("defaultSpeed", car.defaultSpeed);
  if (const json* collider = f.Find("collider", true)) {
    Fields c(ctx, *collider, f.PathOf("collider"));
    c.Vector<3>("center", car.colliderCenter);
    c.Size3("size", car.colliderSize, true);
  }
  f.Each("parts", true, [&](const json& v, const std::string& part_path) {
    CarPartData part;
    Fields p(ctx, v, part_path);
    p.String("name", part.name);
    part.shape = ReadShape(p, "shape");
    p.Vector<3>("position", part.position);
    p.Size3("size", part.size, true);
    p.Colour("colour", part.colour, true);
    p.Bool("paint", part.paint);
    car.parts.push_back(part);
  });
  // Without the valid() test, a template that is no object would be reported twice, once by Fields
  // and once here.
  if (car.parts.empty() && f.valid()) ctx.AddValue(f.PathOf("parts"), "a car needs at least one body part");
  if (const json* wheels = f.Find("wheels", true)) {
    Fields w(ctx, *wheels, f.PathOf("wheels"));
    w.Positive("radius", car.wheels.radius, true);
    w.Positive("width", car.wheels.width, true);
    w.Vector<3>("frontLeft", car.wheels.frontLeft);
    w.Vector<3>("frontRight", car.wheels.frontRight);
    w.Vector<3>("rearLeft", car.wheels.rearLeft);
    w.Vector<3>("rearRight", car.wheels.rearRight);
  }
  f.Each("lights", false, [&](const json& v, const std::string& light_path) {
    glm::vec3 light{0};
    if (ReadVector<3>(ctx, v, light_path, light)) car.lights.push_back(light);
  });
  f.Each("vipPaints", true, [&](const json& v, const std::string& paint_path) {
    glm::vec4 paint{1};
    if (ReadColour(ctx, v, paint_path, paint)) car.vipPaints.push_back(paint);
  });
  constexpr std::size_t kVipPaints = 9;  // a VIP car draws its paint index from 0 to 8
  // Counts the paints that could be read, so a list of nine with one bad colour gives this problem
  // as well as the colour's own. A missing list is left to the required read above.
  if (f.valid() && f.Find("vipPaints", false) && car.vipPaints.size() < kVipPaints) {
    ctx.AddValue(f.PathOf("vipPaints"),
                 fmt::format("needs at least {} VIP paints, has {}", kVipPaints, car.vipPaints.size()));
  }
  return car;
}

// Gives the corners of one piece of ground, or no points when the piece is malformed; a rectangle
// becomes a polygon of four, so later code meets only polygons.
std::vector<glm::vec2> ReadGroundPiece(Context& ctx, const json& value, const std::string& path) {
  Fields f(ctx, value, path);
  const json* rect = f.Find("rect", false);
  const json* polygon = f.Find("polygon", false);
  std::vector<glm::vec2> points;
  // True when both fields are present and when neither is; the two comparisons agree in exactly
  // those cases.
  if (f.valid() && (rect != nullptr) == (polygon != nullptr)) {
    ctx.Add(path, "expected exactly one of \"rect\" [x0, z0, x1, z1] or \"polygon\" [[x, z], ...]");
    return points;
  }
  if (rect) {
    glm::vec4 r{0};
    if (ReadVector<4>(ctx, *rect, f.PathOf("rect"), r)) {
      if (r.x >= r.z || r.y >= r.w) {
        ctx.Add(f.PathOf("rect"), "expected x0 < x1 and z0 < z1");
      } else {
        // Here r.x and r.y are x0 and z0, r.z and r.w are x1 and z1. [0, 0, 4, 2] gives (0,0),
        // (4,0), (4,2), (0,2), walking round the edge.
        points = {{r.x, r.y}, {r.z, r.y}, {r.z, r.w}, {r.x, r.w}};
      }
    }
  }
  if (polygon) {
    f.Each("polygon", false, [&](const json& v, const std::string& point_path) {
      glm::vec2 p{0};
      if (ReadVector<2>(ctx, v, point_path, p)) points.push_back(p);
    });
  }
  return points;
}

// Fills the area section by section. Its outermost Fields reports unknown top-level names as this
// function returns, which is before ParseArea looks at the problems.
void ReadArea(Context& ctx, const json& root, AreaData& area) {
  Fields f(ctx, root, "");
  if (!f.valid()) return;
  f.String("name", area.name);

  if (const json* camera = f.Find("camera", true)) {
    Fields c(ctx, *camera, "camera");
    c.Vector<3>("position", area.camera.position);
    c.Vector<3>("rotation", area.camera.rotation);
    c.Number("fieldOfView", area.camera.fieldOfView, false);
    // Checks whatever the field holds now, the default included when the file gives none. Both
    // limits are excluded: 1 and 179 are refused.
    if (area.camera.fieldOfView <= 1 || area.camera.fieldOfView >= 179) {
      ctx.AddValue("camera.fieldOfView", fmt::format("{} is not between 1 and 179 degrees", area.camera.fieldOfView));
    }
    c.Colour("background", area.camera.background);
  }

  if (const json* ground = f.Find("ground", true)) {
    Fields g(ctx, *ground, "ground");
    g.Colour("colour", area.ground.colour);
    g.Each("drivable", true, [&](const json& v, const std::string& path) {
      area.ground.drivable.push_back(ReadGroundPiece(ctx, v, path));
    });
    // A malformed piece still adds an empty entry to the list, so this speaks only when the list
    // has no entries at all.
    if (g.valid() && area.ground.drivable.empty()) ctx.Add("ground.drivable", "the area needs drivable ground");
    // The crossing test and the ear clipping of the ground grow with the square of its corners
    // or worse: a few thousand corners would stall the start for minutes.
    std::size_t corners = 0;
    for (const auto& piece : area.ground.drivable) corners += piece.size();
    // Reported with Add, not AddValue, although the model has no hole: that marks the shape as
    // broken and so keeps CheckArea from running on ground this large.
    if (corners > kMaxGroundCorners) {
      ctx.Add("ground.drivable",
              fmt::format("the ground has {} corners in all, more than the {} an area may have", corners, kMaxGroundCorners));
    }
  }

  f.Each("lines", false, [&](const json& v, const std::string& path) {
    LineData line;
    Fields l(ctx, v, path);
    l.Vector<2>("from", line.from);
    l.Vector<2>("to", line.to);
    l.Positive("width", line.width);
    l.Colour("colour", line.colour);
    area.lines.push_back(line);
  });

  f.Each("props", false, [&](const json& v, const std::string& path) {
    PropData prop;
    Fields p(ctx, v, path);
    prop.shape = ReadShape(p, "shape");
    p.Vector<3>("position", prop.position);
    p.Size3("size", prop.size, true);
    p.Number("heading", prop.heading, false);
    p.Colour("colour", prop.colour, true);
    area.props.push_back(prop);
  });

  if (const json* dispatcher = f.Find("dispatcher", true)) {
    Fields d(ctx, *dispatcher, "dispatcher");
    d.Vector<2>("position", area.dispatcher.position);
    // The same test as Price makes, written out so that the message speaks of a cool-down; 0 is
    // allowed.
    if (const json* cd = d.Find("carSpawnCD", true);
        cd && ReadNumber(ctx, *cd, "dispatcher.carSpawnCD", area.dispatcher.carSpawnCD) && area.dispatcher.carSpawnCD < 0) {
      ctx.AddValue("dispatcher.carSpawnCD", fmt::format("cool-down {} is negative", area.dispatcher.carSpawnCD));
    }
  }

  f.Each("exits", true, [&](const json& v, const std::string& path) {
    ExitData exit;
    Fields e(ctx, v, path);
    e.String("name", exit.name);
    e.Vector<2>("position", exit.position);
    // The heading is assigned only when the file has one, so an exit without it keeps ExitData's
    // own default rather than a 0 that looks deliberate.
    if (e.Find("heading", false)) {
      float heading = 0;
      e.Number("heading", heading, false);
      exit.heading = heading;
    }
    area.exits.push_back(exit);
  });

  f.Each("bays", true, [&](const json& v, const std::string& path) { area.bays.push_back(ReadBay(ctx, v, path)); });
  f.Each("places", false, [&](const json& v, const std::string& path) {
    area.places.push_back(ReadPlace(ctx, v, path, true));
  });
  f.Each("slots", false, [&](const json& v, const std::string& path) { area.slots.push_back(ReadSlot(ctx, v, path)); });

  if (const json* gate = f.Find("gate", true)) {
    GateData data;
    Fields g(ctx, *gate, "gate");
    g.Price("price", data.price);
    g.Bool("hideOnAwake", data.hideOnAwake);
    g.Vector<2>("position", data.position);
    g.Number("heading", data.heading, false);
    g.Positive("width", data.width);
    area.gate = data;
  }

  f.Each("carTemplates", true, [&](const json& v, const std::string& path) {
    area.carTemplates.push_back(ReadCarTemplate(ctx, v, path));
  });
  // Speaks only when the list is present but came out empty; a missing one was reported by Each
  // just above.
  if (f.Find("carTemplates", false) && area.carTemplates.empty()) {
    ctx.AddValue("carTemplates", "the car pool needs at least one car template");
  }
  f.NonNegativeInt("amountOfEach", area.amountOfEach, false);

  // The tutorial may be left out, but once it is present both its place and its slot are required.
  if (const json* tutorial = f.Find("tutorial", false)) {
    TutorialData data;
    Fields t(ctx, *tutorial, "tutorial");
    t.String("place", data.place);
    t.Int("slot", data.slot);
    area.tutorial = data;
  }
}

}  // namespace

// Gives, for example, "area1.json: bays[0].price: price -5 is negative". Problems with the file as
// a whole have no field, and that part is then dropped.
std::string Describe(const Problem& problem) {
  if (problem.field.empty()) return fmt::format("{}: {}", problem.file, problem.cause);
  return fmt::format("{}: {}: {}", problem.file, problem.field, problem.cause);
}

Loaded ParseArea(std::string_view text, const std::filesystem::path& file) {
  Loaded result;
  Context ctx{file.string(), {}};
  json root;
  // Text that is not valid JSON gives this one problem and ends here, as there is no tree to read.
  if (JsonProblem problem; !ParseJsonDocument(text, root, problem)) {
    ctx.Add(std::move(problem.field), std::move(problem.cause));
    result.problems = std::move(ctx.problems);
    return result;
  }

  AreaData area;
  area.file = file;
  ReadArea(ctx, root, area);
  // Wrong values found so far do not stop these checks, so their problems are added to the same
  // list.
  if (!ctx.broken_shape) {
    for (auto& problem : CheckArea(area)) ctx.problems.push_back(std::move(problem));
  }
  result.problems = std::move(ctx.problems);
  // The area is set only when the list is empty, so a caller gets either an area or the reasons
  // why there is none.
  if (result.problems.empty()) result.area = std::move(area);
  return result;
}

Loaded LoadArea(const std::filesystem::path& file) {
  const DataFileText read = ReadDataFile(file);
  if (read.outcome != DataFileText::Outcome::Read) return {std::nullopt, {{file.string(), "", read.cause}}};
  return ParseArea(read.text, file);
}

// Loads area1.json up to the last number. Gaps are allowed: with files 1 and 3 present, the result
// holds the keys 1 and 3. Problems from all the files are gathered before anything is given up.
LoadedFolder LoadAreaFolder(const std::filesystem::path& folder) {
  LoadedFolder result;
  std::vector<AreaData> loaded;
  for (int number = 1; number <= kAreaFiles; ++number) {
    const auto file = folder / fmt::format("area{}.json", number);
    std::error_code ec;
    // With the error code, a failed query returns false instead of throwing, so a file that cannot
    // be queried is treated as missing.
    if (!std::filesystem::exists(file, ec)) {
      if (number == 1) result.problems.push_back({file.string(), "", "is missing: the game starts in area 1"});
      continue;
    }
    Loaded one = LoadArea(file);
    for (auto& problem : one.problems) result.problems.push_back(std::move(problem));
    if (one.area) {
      // The copy has to come before the move on the next line, which empties the area it is taken
      // from.
      loaded.push_back(*one.area);
      result.areas.emplace(number, std::move(*one.area));
    }
  }
  // Sees only the areas that loaded without problems, in the order of their numbers.
  for (auto& problem : CheckAreasTogether(loaded)) result.problems.push_back(std::move(problem));
  // One problem in any file withdraws every area, so the caller never starts with a partial set.
  if (!result.problems.empty()) result.areas.clear();
  return result;
}

}  // namespace parklot::area
