/*
 * Puts the bot's options on a command line and turns the parsed text into bot settings. A tool
 * builds the object around its settings, calls AddTo, parses, and then calls Apply. Parsing writes
 * the mistake rate straight into the settings, while the reaction times and the advert habit wait
 * as text until Apply. The parser holds references to both objects, so they must outlive the
 * parse.
 */
#pragma once
// The bot's command-line options, shared by the tools that play the game with it.

#include "sim/bot_player.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>
#include <string>

namespace parklot {

class BotOptions {
 public:
  // The settings as they stand become the default text, 1.5 and 2.5 giving "1.5:2.5", so a tool
  // sets its own defaults before it builds this.
  explicit BotOptions(BotSettings& settings)
      : settings_(settings), reaction_(fmt::format("{}:{}", settings.reactionMin, settings.reactionMax)) {}

  void AddTo(CLI::App& cli) {
    cli.add_option("--mistakes", settings_.mistakeRate,
                   "Share of place taps the bot aims at a place the car does not accept; 1: only such taps")
        ->check(CLI::Range(0.0f, 1.0f))
        ->capture_default_str();
    cli.add_option("--reaction", reaction_, "The bot's real seconds between an action and its next look, MIN:MAX")
        ->capture_default_str();
    cli.add_option("--adverts", adverts_,
                   "What the bot does with adverts: never (asks for none), offered (claims VIP cars, takes the boost "
                   "pop-up's offer), always (also every free unlock and the boost button)")
        ->check(CLI::IsMember({"never", "offered", "always"}))
        ->capture_default_str();
  }

  // After parsing: false, with a message naming `program`, when the reaction times are wrong.
  bool Apply(const char* program) {
    if (!ReadReaction(reaction_, settings_)) {
      std::cerr << program << ": --reaction must be MIN:MAX seconds with 0 <= MIN <= MAX, not \"" << reaction_
                << "\"\n";
      return false;
    }
    // The option's check lets through only the three listed names, so the lookup is dereferenced
    // untested. A name added to that list has to be known to AdvertHabitNamed as well.
    settings_.adverts = *AdvertHabitNamed(adverts_);
    return true;
  }

  const std::string& adverts() const { return adverts_; }

 private:
  BotSettings& settings_;
  std::string reaction_;
  // Apply stores this habit when the option is not given, whatever the settings held before.
  std::string adverts_ = "never";
};

}  // namespace parklot
