/*
 * Runs one set of typed tests against an in-memory store and a file store, so that both keep the
 * same contract for typed reads, deletion, batches, odd texts, exact numbers and concurrent
 * callers. The fixture empties the log, opens a fresh store, and at teardown requires that no
 * error was logged in between. A separate test at the end drives DefaultSaveFolder through two
 * environment variables, which are put back when it finishes.
 */
#include "platform/preferences.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/preferences_test_support.h"

namespace parklot {
namespace {

using namespace prefs_test;

// ---- Behaviour shared by both stores ----

struct MemoryStore {
  std::unique_ptr<Preferences> Open() { return MakeMemoryPreferences(); }
};

struct FileStore {
  TempFolder folder;
  std::unique_ptr<Preferences> Open() { return OpenPreferencesFile(folder.path() / "prefs.db"); }
};

template <typename Store>
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::SetEcho(false);
    // Empties the log of what earlier tests left, so that TearDown judges this test alone.
    log::TakeLines();
    prefs_ = store_.Open();
  }
  // Whatever a test does, neither store should have logged an error.
  void TearDown() override { EXPECT_TRUE(ErrorLines().empty()); }

  // Declared before prefs_ and so destroyed after it: the preferences are gone before the
  // TempFolder in FileStore removes the folder that holds their file.
  Store store_;
  std::unique_ptr<Preferences> prefs_;
};

using StoreTypes = ::testing::Types<MemoryStore, FileStore>;
class StoreNames {
 public:
  // GoogleTest calls this for each type in StoreTypes and puts the result in the test's name,
  // where a bare index would otherwise stand.
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryStore> ? "Memory" : "File";
  }
};
TYPED_TEST_SUITE(PreferencesTest, StoreTypes, StoreNames);

TYPED_TEST(PreferencesTest, MissingKeysGiveTheFallback) {
  Preferences& p = *this->prefs_;
  EXPECT_EQ(p.GetInt("missing"), 0);
  EXPECT_EQ(p.GetInt("missing", -17), -17);
  EXPECT_EQ(p.GetFloat("missing"), 0.0f);
  EXPECT_EQ(p.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(p.GetString("missing"), "");
  EXPECT_EQ(p.GetString("missing", "default"), "default");
  EXPECT_FALSE(p.HasKey("missing"));
}

// Each key is written with one type and read back with all three.
TYPED_TEST(PreferencesTest, ReadingAsAnotherTypeGivesTheFallback) {
  Preferences& p = *this->prefs_;
  p.SetInt("int", 41);
  p.SetFloat("float", 1.25f);
  p.SetString("text", "12");

  EXPECT_EQ(p.GetInt("int", -1), 41);
  EXPECT_EQ(p.GetFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(p.GetString("int", "fb"), "fb");

  EXPECT_EQ(p.GetInt("float", -1), -1);
  EXPECT_EQ(p.GetFloat("float", -1.0f), 1.25f);
  EXPECT_EQ(p.GetString("float", "fb"), "fb");

  // The text "12" would parse as a number, so getting -1 here shows that the type of the write
  // decides and that no conversion is tried.
  EXPECT_EQ(p.GetInt("text", -1), -1);
  EXPECT_EQ(p.GetFloat("text", -1.0f), -1.0f);
  EXPECT_EQ(p.GetString("text", "fb"), "12");
}

TYPED_TEST(PreferencesTest, WritingAnotherTypeReplacesTheKey) {
  Preferences& p = *this->prefs_;
  enum class Type { Int, Float, Text };
  // The order passes through all six changes from one type to a different one, then ends with Int
  // over Int, the plain overwrite.
  const Type sequence[] = {Type::Int,  Type::Float, Type::Text, Type::Int,
                           Type::Text, Type::Float, Type::Int,  Type::Int};
  int step = 0;
  for (Type type : sequence) {
    SCOPED_TRACE(step);
    ++step;
    switch (type) {
      case Type::Int: p.SetInt("key", step); break;
      // step was raised above, so the value is one more than the traced index: the second entry,
      // traced as 1, writes 2.5. No two rounds write the same value, so a stale one would show.
      case Type::Float: p.SetFloat("key", static_cast<float>(step) + 0.5f); break;
      case Type::Text: p.SetString("key", std::to_string(step)); break;
    }
    EXPECT_EQ(p.GetInt("key", -1), type == Type::Int ? step : -1);
    EXPECT_EQ(p.GetFloat("key", -1.0f),
              type == Type::Float ? static_cast<float>(step) + 0.5f : -1.0f);
    EXPECT_EQ(p.GetString("key", "fb"), type == Type::Text ? std::to_string(step) : "fb");
    EXPECT_TRUE(p.HasKey("key"));
  }
}

TYPED_TEST(PreferencesTest, HasKeyDeleteKeyAndDeleteAll) {
  Preferences& p = *this->prefs_;
  p.SetInt("a", 1);
  p.SetFloat("b", 2.0f);
  p.SetString("c", "three");
  EXPECT_TRUE(p.HasKey("a"));
  EXPECT_TRUE(p.HasKey("b"));
  EXPECT_TRUE(p.HasKey("c"));
  // Keys are case-sensitive: "A" is not the "a" written above.
  EXPECT_FALSE(p.HasKey("A"));

  p.DeleteKey("b");
  // Deleting a key that does not exist must do nothing, and must not log an error either, since
  // TearDown would fail on it.
  p.DeleteKey("never-written");
  EXPECT_FALSE(p.HasKey("b"));
  EXPECT_EQ(p.GetFloat("b", 9.0f), 9.0f);
  EXPECT_EQ(p.GetInt("a"), 1);
  EXPECT_EQ(p.GetString("c"), "three");

  p.DeleteAll();
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(p.HasKey(key)) << key;
  EXPECT_EQ(p.GetInt("a", 5), 5);

  p.SetInt("a", 6);
  EXPECT_EQ(p.GetInt("a"), 6);
}

TYPED_TEST(PreferencesTest, AtomicBatchesApplyEveryWriteAndNest) {
  Preferences& p = *this->prefs_;
  p.SetInt("kept", 1);
  p.WriteAtomically([&] {
    p.DeleteAll();
    p.SetInt("kept", 2);
    EXPECT_EQ(p.GetInt("kept"), 2) << "a batch reads its own writes";
    // The inner batch must not end the outer one: the write after it still belongs to the outer
    // batch.
    p.WriteAtomically([&] { p.SetString("inner", "yes"); });
    p.SetFloat("after", 1.5f);
  });
  EXPECT_EQ(p.GetInt("kept"), 2);
  EXPECT_EQ(p.GetString("inner"), "yes");
  EXPECT_EQ(p.GetFloat("after"), 1.5f);
  p.SetInt("plain", 3);  // autocommit again after the batch
  EXPECT_EQ(p.GetInt("plain"), 3);
}

// A default-constructed view is the empty key and the empty text, not a missing one.
TYPED_TEST(PreferencesTest, EmptyViewsAreEmptyTexts) {
  Preferences& p = *this->prefs_;
  // A default view has a null data() pointer. SQLite binds a null text pointer as NULL, not as an
  // empty text, so a store has to tell the two apart itself.
  p.SetString(std::string_view{}, std::string_view{});
  EXPECT_TRUE(p.HasKey(""));
  EXPECT_EQ(p.GetString("", "fb"), "");
  p.SetInt(std::string_view{}, 8);
  EXPECT_EQ(p.GetInt("", -1), 8);
  p.DeleteKey(std::string_view{});
  EXPECT_FALSE(p.HasKey(""));
}

TYPED_TEST(PreferencesTest, TextsRoundTripAsValuesAndKeys) {
  Preferences& p = *this->prefs_;
  const std::string texts[] = {
      "",
      "plain",
      "it's \"quoted\" `twice`",
      "Größe — 駐車場 🚗",
      "'); DROP TABLE prefs; --",
      "x' OR '1'='1",
      "?1 ?2 :name @v $x",
      "line one\nline two\r\n\ttabbed",
      std::string("nul\0inside", 10),
      "\xff\xfe not utf-8",
      std::string(100000, 'z'),
  };
  p.SetInt("sentinel", 7);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    p.SetString("value", text);
    EXPECT_EQ(p.GetString("value", "fb"), text);
    // The same text now serves as a key, so quotes, parameter marks, NUL and invalid UTF-8 are
    // tried on both sides of the store.
    p.SetString(text, "under " + text);
    EXPECT_TRUE(p.HasKey(text));
    EXPECT_EQ(p.GetString(text), "under " + text);
  }
  // Keys that differ only after a NUL byte are still different keys.
  EXPECT_NE(p.GetString(std::string("nul\0inside", 10)), p.GetString("nul"));
  EXPECT_EQ(p.GetInt("sentinel"), 7);
  // texts[4] is the DROP TABLE text. Reading it and the sentinel after all the other writes shows
  // that no text was run as SQL and that no later key overwrote them.
  EXPECT_EQ(p.GetString(texts[4]), "under " + texts[4]);
}

TYPED_TEST(PreferencesTest, FloatsRoundTripBitForBit) {
  Preferences& p = *this->prefs_;
  using L = std::numeric_limits<float>;
  const float values[] = {0.0f,        -0.0f,           1.0f / 3.0f,  0.1f,          -2.5e-7f,
                          16777217.0f, 3.14159265f,     L::max(),     L::lowest(),   L::min(),
                          L::denorm_min(), -L::denorm_min(), L::infinity(), -L::infinity(),
                          std::nextafter(1.0f, 2.0f)};
  for (float value : values) {
    SCOPED_TRACE(value);
    p.SetFloat("f", value);
    // Bits are compared because == takes 0.0 and -0.0 as equal. The fallback 99 is not among the
    // values, so a failed read cannot pass for a good one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(p.GetFloat("f", 99.0f)),
              std::bit_cast<std::uint32_t>(value));
  }
  // NaN is kept apart and checked only for being NaN, not for its exact bits.
  p.SetFloat("f", L::quiet_NaN());
  EXPECT_TRUE(std::isnan(p.GetFloat("f", 1.0f)));
}

TYPED_TEST(PreferencesTest, IntsRoundTripAcrossTheirRange) {
  Preferences& p = *this->prefs_;
  using L = std::numeric_limits<int>;
  for (int value : {0, 1, -1, 255, 65536, L::max(), L::min()}) {
    p.SetInt("i", value);
    EXPECT_EQ(p.GetInt("i", 12345), value);
  }
}

TYPED_TEST(PreferencesTest, ConcurrentCallersAllLand) {
  Preferences& p = *this->prefs_;
  constexpr int kThreads = 4;
  constexpr int kWrites = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&p, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = fmt::format("t{}.{}", t, i);
        // i stays below 1000, so no two threads write the same value: thread 2 at i = 7 writes
        // 2007.
        p.SetInt(key, t * 1000 + i);
        p.SetInt("shared", i);
        // A thread that cannot read back its own write leaves the key in the store, where the main
        // thread finds it after the joins.
        if (p.GetInt(key, -1) != t * 1000 + i) p.SetString("mismatch", key);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(p.HasKey("mismatch")) << p.GetString("mismatch");
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      ASSERT_EQ(p.GetInt(fmt::format("t{}.{}", t, i), -1), t * 1000 + i);
    }
  }
  // Every thread writes 0 to 149 to this key in rising order, so whichever write lands last is
  // some thread's final one, 149.
  EXPECT_EQ(p.GetInt("shared", -1), kWrites - 1);
}

// ---- Save folder ----

class EnvironmentGuard {
 public:
  // The value is copied because the pointer from getenv may not survive a later setenv. The name
  // is kept as a pointer and must outlive the guard, as a literal does.
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentGuard() { Set(saved_); }
  // nullopt removes the variable, while an empty string leaves it set but empty. The cases below
  // need both.
  void Set(const std::optional<std::string>& value) const {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DefaultSaveFolderTest, FollowsTheDataHomeConvention) {
  EnvironmentGuard data_home("XDG_DATA_HOME");
  EnvironmentGuard home("HOME");
  struct Case {
    std::optional<std::string> data_home, home;
    fs::path expected;
  };
  // An absolute data home wins even without HOME; a relative, empty or unset one falls through to
  // HOME, and an empty or unset HOME to the current folder.
  const Case cases[] = {
      {"/data/x", "/home/u", "/data/x/parklot"},
      {"/data/x", std::nullopt, "/data/x/parklot"},
      {"relative/x", "/home/u", "/home/u/.local/share/parklot"},
      {"", "/home/u", "/home/u/.local/share/parklot"},
      {std::nullopt, "/home/u", "/home/u/.local/share/parklot"},
      {std::nullopt, std::nullopt, fs::current_path() / ".parklot"},
      {"relative/x", "", fs::current_path() / ".parklot"},
  };
  for (const Case& c : cases) {
    data_home.Set(c.data_home);
    home.Set(c.home);
    EXPECT_EQ(DefaultSaveFolder(), c.expected)
        << "XDG_DATA_HOME=" << c.data_home.value_or("<unset>")
        << " HOME=" << c.home.value_or("<unset>");
  }
}

}  // namespace
}  // namespace parklot
