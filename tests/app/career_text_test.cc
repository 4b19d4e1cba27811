// The career text: what it looks like, that every field and the random state
// come back bit for bit, that every state play leaves at the main menu reads
// back, and that each kind of broken or out-of-reach file is refused with the
// line and what is wrong.
#include "app/career_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <span>

#include <gtest/gtest.h>

#include "career/menus.h"
#include "race/race_entry.h"
#include "race/race_results.h"
#include "race/race_tables.h"
#include "support/harness.h"
#include "team/catalogue.h"
#include "team/shop.h"

namespace kart {
namespace {

// A career three seasons and two titles in, at race 4, with the hidden items
// and accents in both names; every field differs from a new record.
CareerState preparedCareer() {
  CareerState c;
  // A debt, because money is a signed 32-bit number that may go below zero, so the minus sign has
  // to survive the round trip too.
  c.money = -125000;
  // The season, the race number and the titles bound one another. From 2002 to 2005 three seasons
  // are complete, so up to 3 titles are accepted, and wins may reach 3 * 11 + 4 = 37.
  c.season = 2005;
  c.managerName = "João d'Ávila"_cp;
  c.teamName = "Equipe Ação, Ltda"_cp;  // a comma: typed between quotes
  c.polePositions = 9;
  c.wins = 7;
  c.seasonsWon = 2;
  // A slot's level and name must be a pair from that slot's catalogue: level 6 goes with
  // Bridgestone and is refused with Michelin. The fuel at 10.5 is a hidden item, accepted only
  // because seasonsWon is above zero.
  c.tyres = {6, "Bridgestone"_cp};
  c.fuel = {10.5f, "Castrol"_cp};
  c.chassis = {35, "MBC Nitrony"_cp};
  c.engine = {20, "Honda Supra Turbo"_cp};
  c.brakes = {2.2f, "Liteon"_cp};
  c.mechanics = {4, "Alemães"_cp};
  c.pitEquipment = {3.7f, "Tramontina"_cp};
  // Four races are done, and the race details below must belong to the fourth: Espanha is accepted
  // here and Brasil is not. The weather text must likewise match the weather.
  c.raceNumber = 4;
  c.race.grandPrixName = "Espanha"_cp;
  c.race.weather = kRain;
  c.race.weatherText = "Chuva"_cp;
  c.race.stopsChoice = 2.5f;
  c.race.tyreChoice = 2;
  // Sets strategyLevel from the car, the weather and the tyre choice, so it has to come after all
  // of them. Here the level comes out at 11.828571, and the grid and finishing positions below
  // must be ones that its outcome band can give; a finish of 3, for instance, is refused.
  applyTyreRule(c);
  c.race.gridPosition = 1;
  c.race.finishPosition = 1;
  c.race.tyreTypeText = "Com ranhuras - Pista Molhada"_cp;
  // Looked up from the finishing position, which must be set first; a prize that belongs to
  // another place is refused.
  c.race.prize = prizeForPlace(c.race.finishPosition);
  c.playerPoints = 34;
  // The manager's name stands first because the finishing position is 1. The other five are names
  // that their scoring places can show.
  c.race.resultSlots = {c.managerName, "Orlanza"_cp, "Mc Ardo"_cp, "Galvardi"_cp, "Tesca"_cp, "Tazu"_cp};
  // In the order of the rivalPoints keys in the text, from valtermoor to dunmor, so the ninth
  // value, 2, is tesca's. Each total has to stay within what four races can give that rival.
  c.rivalPoints = {12, 20, 3, 9, 5, 4, 2, 7, 2, 3};
  c.championName = c.managerName;
  return c;
}

// Has to fit the 24 bits of the random source, whose largest state is 0xFFFFFF; a larger number
// would be refused on reading.
constexpr std::uint32_t kPreparedRandom = 0xABCDEF;

std::string preparedText() { return writeCareerText(preparedCareer(), kPreparedRandom); }

// Writes, reads and writes again. The second text is compared as well because == on floats calls 0
// and -0 equal, while their texts differ. A failed ASSERT leaves only this helper, so a caller
// that must stop has to ask HasFatalFailure itself.
void expectReadsBack(const CareerState& career, std::uint32_t randomState) {
  const std::string text = writeCareerText(career, randomState);
  const CareerReadResult read = readCareerText(text);
  ASSERT_TRUE(read.ok()) << read.message() << "\n" << text;
  EXPECT_EQ(read.career, career);
  EXPECT_EQ(read.randomState, randomState);
  EXPECT_EQ(writeCareerText(read.career, read.randomState), text);
}

TEST(CareerText, NewCareerText) {
  // Pins the spelling and order of the keys in the format, 52 lines with the first one. A change
  // that makes this test fail also changes what careers already saved must look like, so it calls
  // for a new format version rather than a new expectation here.
  EXPECT_EQ(writeCareerText(CareerState{}, RandomSource::kInitialState),
            "Kartovenza career, format 1\n"
            "money = 225000\n"
            "season = 2002\n"
            "managerName = \"\"\n"
            "teamName = \"\"\n"
            "polePositions = 0\n"
            "wins = 0\n"
            "seasonsWon = 0\n"
            "tyres.level = 0\n"
            "tyres.name = \"\"\n"
            "fuel.level = 0\n"
            "fuel.name = \"\"\n"
            "chassis.level = 0\n"
            "chassis.name = \"\"\n"
            "engine.level = 0\n"
            "engine.name = \"\"\n"
            "brakes.level = 0\n"
            "brakes.name = \"\"\n"
            "mechanics.level = 0\n"
            "mechanics.name = \"\"\n"
            "pitEquipment.level = 0\n"
            "pitEquipment.name = \"\"\n"
            "raceNumber = 0\n"
            "grandPrixName = \"\"\n"
            "weather = 0\n"
            "weatherText = \"\"\n"
            "stopsChoice = 0\n"
            "tyreChoice = 0\n"
            "strategyLevel = 0\n"
            "gridPosition = 0\n"
            "finishPosition = 0\n"
            "tyreTypeText = \"\"\n"
            "prize = 0\n"
            "playerPoints = 0\n"
            "resultSlots.1 = \"\"\n"
            "resultSlots.2 = \"\"\n"
            "resultSlots.3 = \"\"\n"
            "resultSlots.4 = \"\"\n"
            "resultSlots.5 = \"\"\n"
            "resultSlots.6 = \"\"\n"
            "rivalPoints.valtermoor = 0\n"
            "rivalPoints.dorvanelli = 0\n"
            "rivalPoints.lutz = 0\n"
            "rivalPoints.orlanza = 0\n"
            "rivalPoints.brenwick = 0\n"
            "rivalPoints.kessberg = 0\n"
            "rivalPoints.mcArdo = 0\n"
            "rivalPoints.lehtovaar = 0\n"
            "rivalPoints.tesca = 0\n"
            "rivalPoints.dunmor = 0\n"
            "championName = \"\"\n"
            "randomState = 327680\n");
}

TEST(CareerText, PreparedCareerRoundTrip) {
  const CareerState prepared = preparedCareer();
  // Every field differs from a new record, so a field left out would show.
  const CareerState fresh;
  // This level is computed by applyTyreRule, not written by hand. Were it still 0, a writer or
  // reader that dropped strategyLevel would go unnoticed.
  EXPECT_NE(prepared.race.strategyLevel, fresh.race.strategyLevel);
  for (auto slot : kCarSlots) EXPECT_NE(prepared.*slot, fresh.*slot);
  expectReadsBack(prepared, kPreparedRandom);

  // The round trip alone would accept any encoding that reads back. These lines fix what a person
  // sees in the file: names in UTF-8 rather than code page bytes, and the shortest decimal that
  // gives the same float, 2.2 and not 2.20000005.
  const std::string text = preparedText();
  EXPECT_NE(text.find("\nmanagerName = \"João d'Ávila\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nmechanics.name = \"Alemães\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nbrakes.level = 2.2\n"), std::string::npos);
}

TEST(CareerText, NamesKeepBlanksQuotesAndControlGlyphs) {
  CareerState c;
  // Quotes inside a name are written without an escape, so the name runs to the last quote of its
  // line. The names built from byte values are code page characters, among them control codes that
  // the keyboard can give.
  for (const Text& name : {"  Ana, a rainha "_cp, "Zé \"Foguete\""_cp, Text{0x1A, 0x01, 0x7F}, "ÿ¤"_cp, Text{0xFF}}) {
    SCOPED_TRACE(toUtf8(name));
    c.managerName = name;
    c.teamName = name;
    expectReadsBack(c, 1);
  }
  // The longest names: 255 characters as typed, 254 after an opening quote.
  c.managerName = cp850(std::string(255, 'a'));
  // The leading blank is kept only if the line is typed with an opening quote, and that quote
  // takes one of the 255 places. Hence 1 + 253 = 254 characters, while a name of 255 that begins
  // with a blank is refused.
  c.teamName = cp850(" " + std::string(253, 'b'));
  expectReadsBack(c, 1);
  // Byte 0x1A is stored as the arrow glyph the code page shows for it, so the file stays readable
  // text. A glyph that no key types, such as U+263B, is refused instead.
  c.managerName = Text{0x1A};
  EXPECT_NE(writeCareerText(c, 1).find("managerName = \"→\""), std::string::npos);
}

TEST(CareerText, NumbersReadBackBitForBit) {
  CareerState c;
  // The hard cases for decimal text: fractions with no exact binary form, negative zero, the
  // smallest and largest floats, and the next float after 2.5, which a writer with too few digits
  // would turn back into 2.5.
  for (float v : {0.1f, 1.0f / 3, -0.0f, std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e10f, -7.5f,
                  std::nextafter(2.5f, 3.0f), 16777215.0f}) {
    SCOPED_TRACE(v);
    // The two choices hold whatever number was typed, so they take any finite float, where other
    // fields are bound to whole numbers or to the values of a table. The negated copy tests both
    // signs of each value in one pass.
    c.race.stopsChoice = v;
    c.race.tyreChoice = -v;
    const CareerReadResult read = readCareerText(writeCareerText(c, 0));
    ASSERT_TRUE(read.ok()) << read.message();
    // Compares bits, since -0.0 == 0.0 holds and a lost sign would pass a plain comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.career.race.stopsChoice), std::bit_cast<std::uint32_t>(v));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.career.race.tyreChoice), std::bit_cast<std::uint32_t>(-v));
  }
  for (std::int32_t money : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    c.money = money;
    // 0xFFFFFF is the largest random state the reader accepts; 16777216, one more, is refused.
    expectReadsBack(c, 0xFFFFFF);
  }
}

// Each slot can hold every item of its catalogue, and at level 0 nothing or
// its default supplier; the hidden items once a title has been won.
TEST(CareerText, EveryItemReadsBack) {
  // Starts from a career with two titles, because the hidden items of both catalogues are refused
  // without one.
  CareerState c = preparedCareer();
  for (std::span<const CatalogueItem> catalogue :
       {std::span<const CatalogueItem>(partsCatalogue), std::span<const CatalogueItem>(crewCatalogue)}) {
    for (const CatalogueItem& item : catalogue) {
      CareerState withItem = c;
      // Only the slot changes; the strategy level of the last race stays as it was. The reader
      // must accept that, since a player can buy parts after a race. It asks whether some car
      // could give the level, not whether the present one does.
      withItem.*item.slot = {item.level, cp850(item.name)};
      expectReadsBack(withItem, 0);
    }
  }
  for (const DefaultSupplier& supplier : defaultSupplierNames) {
    CareerState named = c;
    // Entering the team menu gives an unbought slot its supplier's name while the level stays 0. A
    // catalogue name at level 0, such as Liteon for the brakes, is refused.
    named.*supplier.slot = {0, cp850(supplier.name)};
    expectReadsBack(named, 0);
  }
}

// Every name a scoring place can show and every change of a rival's total
// that a race can give, for a manager bearing any driver's name or none,
// reads back from race 1. The places and totals are taken one value at a
// time, cycling through what each can be.
TEST(CareerText, EveryRaceOutcomeReadsBack) {
  // Ana stands for a manager who shares no driver's name. The others matter because a manager
  // named like a driver changes which names the places show and which rival points are given.
  std::vector<Text> managers = {"Ana"_cp};
  for (const auto& place : rivalSlotTable) {
    for (const SlotDriver& driver : place) managers.push_back(cp850(driver.text));
  }
  for (const DuplicateFixUp& fixUp : duplicateFixUps) managers.push_back(cp850(fixUp.rename));
  // A driver can stand in the table for more than one place. Sorting first is needed because
  // std::unique drops only neighbouring duplicates.
  std::sort(managers.begin(), managers.end());
  managers.erase(std::unique(managers.begin(), managers.end()), managers.end());

  // A valid career after one race, whose result slots and rival totals are overwritten below. The
  // rest must be consistent in itself, or the reader would refuse it for a reason that has nothing
  // to do with those fields.
  CareerState c;
  c.tyres = {6, "Bridgestone"_cp};
  c.engine = {11, "Ferrari"_cp};
  c.raceNumber = 1;
  c.race.grandPrixName = "Austrália"_cp;
  c.race.weather = kDry;
  c.race.weatherText = "Seco"_cp;
  c.race.tyreChoice = 1;
  c.race.tyreTypeText = "Liso - Pista Seca"_cp;
  applyTyreRule(c);
  c.race.gridPosition = 10;
  c.race.finishPosition = 10;
  c.race.prize = prizeForPlace(c.race.finishPosition);
  for (const Text& manager : managers) {
    SCOPED_TRACE(toUtf8(manager));
    std::array<std::set<Text>, 6> names;
    std::array<std::set<float>, kRivalCount> totals;
    CareerState race;
    race.managerName = manager;
    // Places 1 to 6 are the result slots; 7 stands for a finish outside them.
    for (std::int16_t finish = 1; finish <= 7; ++finish) {
      race.race.finishPosition = finish;
      // There are 3^6 = 729 ways to draw 1, 2 or 3 for six places, and the base-3 digits of the
      // code name one of them, lowest digit first. Code 5 has the digits 2, 1, 0, 0, 0, 0 and so
      // gives the draws 3, 2, 1, 1, 1, 1.
      for (int code = 0; code < 729; ++code) {
        SlotDraws draws{};
        for (int place = 0, rest = code; place < 6; ++place, rest /= 3) {
          draws[static_cast<std::size_t>(place)] = static_cast<std::int16_t>(rest % 3 + 1);
        }
        // Cleared before each race so that the totals collected below are the change of a single
        // race. The fix-ups run after the slots are filled because they work on the names found
        // there.
        race.rivalPoints.fill(0);
        fillResultSlots(race, draws);
        applyDuplicateFixUps(race);
        for (std::size_t i = 0; i < 6; ++i) names[i].insert(race.race.resultSlots[i]);
        for (std::size_t i = 0; i < kRivalCount; ++i) totals[i].insert(race.rivalPoints[i]);
      }
    }
    // As many rounds as the largest set has values. With k % size every smaller set is gone
    // through at least once too: 3 values over 7 rounds are taken as 0, 1, 2, 0, 1, 2, 0. No set
    // is empty, so the remainder is defined.
    std::size_t most = 0;
    for (const auto& n : names) most = std::max(most, n.size());
    for (const auto& t : totals) most = std::max(most, t.size());
    c.managerName = manager;
    for (std::size_t k = 0; k < most; ++k) {
      // The names of one round may come from different draws, so the reader has to judge each
      // place by itself and not look for one race that explains them all.
      for (std::size_t i = 0; i < 6; ++i) c.race.resultSlots[i] = *std::next(names[i].begin(), static_cast<long>(k % names[i].size()));
      for (std::size_t i = 0; i < kRivalCount; ++i) {
        c.rivalPoints[i] = *std::next(totals[i].begin(), static_cast<long>(k % totals[i].size()));
      }
      const CareerReadResult read = readCareerText(writeCareerText(c, 0));
      ASSERT_TRUE(read.ok()) << read.message();
    }
  }
}

// Plays four seasons with a good car and a greedy buyer and every kind of answer, and reads
// back the career at every main menu.
TEST(CareerText, EveryMainMenuOfAPlayedCareerReadsBack) {
  testing::Harness h;
  h.terminal.type("1\r");  // the title menu: start
  // The quotes inside are kept because the line does not begin with one. The team name below does
  // begin with a quote, which is dropped and lets the blanks and the comma through.
  h.terminal.type("Zé \"Foguete\"\r");
  h.terminal.type("\"  Equipe, Ação\r");
  // A fixed start makes each run play the same game, so a failure can be repeated. The arithmetic
  // wraps at 32 bits, and the result is taken from the upper half because the low bits of such a
  // generator repeat after a few steps.
  std::uint32_t turn = 12345;
  auto next = [&turn](std::uint32_t n) {
    turn = turn * 1103515245 + 12345;
    return (turn >> 16) % n;
  };
  int mainMenus = 0;
  ScreenProcedure from = runTitleMenu;
  while (h.career.season < 2006) {
    // Plays from one main menu to the next on the keys queued by the previous round, and stops
    // before the menu runs, the point at which a career is saved.
    ASSERT_TRUE(h.runUntil(from, runMainMenu));
    if (from == runTitleMenu) {
      // As if the best regular items had been bought already, so that titles
      // and the hidden items come within a few seasons.
      for (int number : {2, 4, 5, 7, 15}) {
        // The items go straight into their slots and the money is left alone. This happens once,
        // as from is the title menu only in the first round.
        const CatalogueItem& item = *itemForAnswer(partsCatalogue, h.career, static_cast<float>(number));
        h.career.*item.slot = {item.level, cp850(item.name)};
      }
    }
    from = runMainMenu;
    ++mainMenus;
    {
      SCOPED_TRACE(mainMenus);
      expectReadsBack(h.career, h.console.random().state());
      // The failed ASSERT inside expectReadsBack returned only from there; without this the game
      // would play on and repeat the failure at each menu.
      if (::testing::Test::HasFatalFailure()) return;
    }
    // A race may need fewer Enters than were queued. The spare ones are used up at the main menu
    // first, since answers typed behind them would be hard to match to their prompts.
    if (!h.terminal.scriptDone()) continue;  // the Enters of the key waits
    // Braces evaluate from left to right, so the four draws come in a fixed order, which function
    // arguments would not promise.
    h.timeOfDay.value = {static_cast<int>(next(24)), static_cast<int>(next(60)), static_cast<int>(next(60)),
                         static_cast<int>(next(100))};
    // Of the ten values, 0 to 5 race, 6 and 7 visit the parts shop, 8 the mechanics shop, and 9
    // turns the race down. With no money left, 6 to 8 turn it down as well.
    const std::uint32_t action = next(10);
    if (action < 6) {
      h.terminal.type("1\r");
      h.terminal.type("1\r");
      // After the eleventh race the same two answers lead to the end of the season, where no stops
      // or tyres are asked for.
      if (h.career.raceNumber == 11) {
        h.terminal.type("1\r");  // go on into the next season
        continue;
      }
      // 2.5 is there because a typed choice need not be whole, and the career must read back with
      // it.
      static constexpr std::array<const char*, 4> kAnswers = {"1", "2", "3", "2.5"};
      h.terminal.type(std::string(kAnswers[next(4)]) + "\r");
      h.terminal.type(std::string(kAnswers[next(4)]) + "\r");
      for (int wait = 0; wait < 4; ++wait) h.terminal.type("\r");
    } else if (action < 9 && h.career.money > 0) {
      // The team menu, one purchase the money covers, and back.
      const bool crew = action == 8;
      const std::span<const CatalogueItem> catalogue =
          crew ? std::span<const CatalogueItem>(crewCatalogue) : std::span<const CatalogueItem>(partsCatalogue);
      // The affordable item that raises its slot most, if any.
      const CatalogueItem* best = nullptr;
      for (const CatalogueItem& item : catalogue) {
        const float gain = item.level - (h.career.*item.slot).level;
        // The price must be below the money, not equal to it, and hidden items count only after a
        // title. This keeps the script away from the refusal screen, which would take keys meant
        // for the shop.
        if (item.price >= h.career.money || (item.hidden && h.career.seasonsWon == 0) || gain <= 0) continue;
        // Gains are measured against each item's own slot: level 6 over a slot at 2 gains 4 and
        // beats level 20 over a slot at 17, which gains 3. On a tie the earlier item stays.
        if (best == nullptr || gain > best->level - (h.career.*best->slot).level) best = &item;
      }
      h.terminal.type("2\r");
      h.terminal.type(crew ? "2\r" : "1\r");
      if (best != nullptr) h.terminal.type(std::to_string(best->itemNumber) + "\r");
      // The answers that leave the shops differ, 8 for the crew and 100 for the parts; 4 then
      // leaves the team menu.
      h.terminal.type(crew ? "8\r" : "100\r");
      h.terminal.type("4\r");
    } else {
      h.terminal.type("1\r");  // not this race after all
      h.terminal.type("2\r");
    }
  }
  // Four seasons of eleven races and a season's end make 48 menus, so more than 60 shows that
  // other visits took place as well. The title proves that the hidden items came within reach
  // during play.
  EXPECT_GT(mainMenus, 60);
  EXPECT_GT(h.career.seasonsWon, 0);
}

// ---------------------------------------------------------------- broken files

// The prepared text with the line of one key replaced (or removed, when the
// replacement is empty).
std::string replaced(std::string_view key, std::string_view line) {
  std::string text = preparedText();
  // The newline and the " = " around the key keep it from matching inside another: season must not
  // find seasonsWon, nor weather find weatherText.
  const std::string start = "\n" + std::string(key) + " = ";
  const std::size_t at = text.find(start);
  EXPECT_NE(at, std::string::npos) << key;
  const std::size_t end = text.find('\n', at + 1);
  // The position found is the newline before the line, so the replaced part starts one further on.
  // Its length, end - at, takes in the line's own newline, which is why an empty replacement
  // removes the line without leaving a blank one.
  text.replace(at + 1, end - at, line.empty() ? std::string() : std::string(line) + "\n");
  return text;
}

std::string withValue(std::string_view key, std::string_view value) {
  return replaced(key, std::string(key) + " = " + std::string(value));
}

// The line on which a key stands in the prepared text.
int lineOf(std::string_view key) {
  const std::string text = preparedText();
  const std::size_t at = text.find("\n" + std::string(key) + " = ");
  // Counts the newlines up to and including the one before the key, then adds one. For money that
  // is 1 + 1 = 2, the line after the heading.
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n')) + 1;
}

// std::to_string on a float would add six decimals, which the messages do not show.
std::string whole(float value) { return std::to_string(static_cast<std::int64_t>(value)); }

struct BrokenCase {
  const char* name;
  std::string text;
  std::string message;
};

// Without this GoogleTest would print the whole case on a failure, and one of the texts is larger
// than 64 KiB.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

std::string at(std::string_view key, std::string_view what) { return "line " + std::to_string(lineOf(key)) + ": " + std::string(what); }

// Each case spoils the prepared career in one place and gives the exact message. Where two fields
// contradict each other, the line named need not be the one changed: setting seasonsWon to 0 is
// reported at fuel.level, and brakes.level 0 at brakes.name.
std::vector<BrokenCase> brokenCases() {
  const std::string text = preparedText();
  // Begins with the newline that ends the first line, so a case can put its own heading in front
  // without adding one.
  const std::string body = text.substr(text.find('\n'));
  const std::string longName(256, 'a');
  // The same text in UTF-16, as an editor may save it: little-endian, with its mark.
  std::string utf16 = "\xFF\xFE";
  // The list appends both characters, the zero byte included; a string literal would end at it.
  for (const char c : text) utf16 += {c, '\0'};
  // Leading zeros do not spoil a number, so the size is the only thing wrong with this text.
  std::string tooLarge = withValue("season", std::string(kLargestCareerText, '0') + "2005");
  return {
      {"Empty", "", "line 1: the file is empty"},
      // Only bare UTF-8 is a career file, as the game writes it.
      {"ByteOrderMark", "\xEF\xBB\xBF" + text, "line 1: not a career file of this game"},
      {"Utf16", utf16, "line 1: not a career file of this game"},
      {"LargerThan64KiB", tooLarge, "larger than 64 KiB"},
      {"WrongFirstLine", "Kartovenza carrer, format 1" + body, "line 1: not a career file of this game"},
      {"NoVersion", "Kartovenza career, format x" + body, "line 1: not a career file of this game"},
      {"NewerVersion", "Kartovenza career, format 2" + body,
       "line 1: written by a newer version of the game (format 2; this one reads up to 1)"},
      {"NewerVersionOfManyDigits", "Kartovenza career, format 99999999999999999999" + body,
       "line 1: written by a newer version of the game (format 99999999999999999999; this one reads up to 1)"},
      {"VersionZero", "Kartovenza career, format 000" + body, "line 1: not a career file of this game"},
      {"VersionWithASign", "Kartovenza career, format +1" + body, "line 1: not a career file of this game"},
      {"NotKeyValue", replaced("wins", "wins=7"), at("wins", "not a line of the form \"key = value\"")},
      {"EmptyLine", replaced("wins", "\nwins = 7"), at("wins", "not a line of the form \"key = value\"")},
      {"CarriageReturn", replaced("wins", "wins = 7\r"), at("wins", "the line ends with a carriage return")},
      {"UnknownKey", replaced("wins", "victories = 7"), at("wins", "unknown key \"victories\"")},
      // What a file holds is quoted with every byte but printable ASCII escaped.
      {"KeyWithTerminalControls", replaced("wins", "\x1b]0;PWNED\a\x1b[2J\"\\\xC3\xA9 = 7"),
       at("wins", "unknown key \"\\x1b]0;PWNED\\x07\\x1b[2J\\\"\\\\\\xc3\\xa9\"")},
      {"KeyWithANul", replaced("wins", std::string("mon\0ey = 7", 11)), at("wins", "unknown key \"mon\\0ey\"")},
      {"ValueWithTerminalControls", withValue("money", "1\x1b[2J"), at("money", "money: \"1\\x1b[2J\" is not a whole number")},
      {"DuplicateKey", replaced("wins", "season = 2005"),
       at("wins", "\"season\" again (first on line " + std::to_string(lineOf("season")) + ")")},
      {"MissingKey", replaced("randomState", ""), "line 52: the file ends without \"randomState\""},
      {"NotANumber", withValue("season", "2005a"), at("season", "season: \"2005a\" is not a number")},
      {"Infinity", withValue("stopsChoice", "inf"), at("stopsChoice", "stopsChoice: \"inf\" is not a number")},
      {"NotANumberAtAll", withValue("stopsChoice", "nan"), at("stopsChoice", "stopsChoice: \"nan\" is not a number")},
      {"BeyondSingles", withValue("stopsChoice", "1e39"),
       at("stopsChoice", "stopsChoice: 1e39 is beyond the range of the game's numbers")},
      {"MoneyBeyond32Bits", withValue("money", "2147483648"), at("money", "money: 2147483648 is beyond the 32-bit range")},
      {"MoneyNotWhole", withValue("money", "1.5"), at("money", "money: \"1.5\" is not a whole number")},
      {"MoneyWithPlus", withValue("money", "+5"), at("money", "money: \"+5\" is not a whole number")},
      {"SeasonBeforeTheFirst", withValue("season", "2001"),
       at("season", "season: 2001 is not a whole number from 2002 to 16777216")},
      {"RaceNumberAbove11", withValue("raceNumber", "13"),
       at("raceNumber", "raceNumber: 13 is not a whole number from 0 to 11")},
      {"RaceNumberNotWhole", withValue("raceNumber", "2.5"),
       at("raceNumber", "raceNumber: 2.5 is not a whole number from 0 to 11")},
      {"MoreWinsThanRaces", withValue("wins", "38"), at("wins", "wins: 38 is not a whole number from 0 to 37")},
      {"MoreTitlesThanSeasons", withValue("seasonsWon", "4"),
       at("seasonsWon", "seasonsWon: 4 is not a whole number from 0 to 3")},
      {"NameNotQuoted", withValue("teamName", "Equipe"), at("teamName", "teamName: a name must stand between double quotes")},
      {"NameNotUtf8", withValue("teamName", "\"Equipe \xC3\""), at("teamName", "teamName: the name is not valid UTF-8")},
      {"NameOutsideTheCodePage", withValue("teamName", "\"Equipe €\""),
       at("teamName", "teamName: the name holds U+20AC, which the game cannot show")},
      {"NameWithAnUntypedControl", withValue("teamName", "\"Equipe ☻\""),
       at("teamName", "teamName: the name holds U+263B, which no key types")},
      {"NameTooLong", withValue("managerName", "\"" + longName + "\""),
       at("managerName", "managerName: the name has 256 characters; a typed one has at most 255")},
      {"NameNoLineGives", withValue("managerName", "\"Zé \"Foguete\", o rápido\""),
       at("managerName", "managerName: no typed line gives this name: with a quote inside, or 255 characters long, it cannot hold "
                         "a comma, begin with a blank or a quote, or end with a blank")},
      {"NameOf255WithABlankFirst", withValue("managerName", "\" " + std::string(254, 'a') + "\""),
       at("managerName",
          "managerName: no typed line gives this name: with a quote inside, or 255 characters long, it cannot hold "
          "a comma, begin with a blank or a quote, or end with a blank")},
      {"LevelNoCatalogueHas", withValue("tyres.level", "7"), at("tyres.level", "tyres.level: 7 is no level of the catalogue")},
      {"LevelOfAnotherSlot", withValue("tyres.level", "20"), at("tyres.level", "tyres.level: 20 is no level of the catalogue")},
      {"ItemWithAnotherName", withValue("tyres.name", "\"Michelin\""),
       at("tyres.name", "tyres.name: \"Michelin\" is not the item of level 6, \"Bridgestone\"")},
      {"NoItemWithAName", withValue("brakes.level", "0"),
       at("brakes.name", "brakes.name: \"Liteon\" is not a name the game gives here")},
      {"HiddenItemWithoutATitle", withValue("seasonsWon", "0"),
       at("fuel.level", "fuel.level: a hidden item is sold only after a title")},
      {"GrandPrixOfAnotherRace", withValue("grandPrixName", "\"Brasil\""),
       at("grandPrixName", "grandPrixName: \"Brasil\" is not a name the game gives here")},
      {"NoSuchWeather", withValue("weather", "3"), at("weather", "weather: 3 is no weather of the game")},
      {"WeatherBeyond16Bits", withValue("weather", "40000"), at("weather", "weather: 40000 is beyond the 16-bit range")},
      {"WeatherTextOfAnotherWeather", withValue("weatherText", "\"Seco\""),
       at("weatherText", "weatherText: \"Seco\" is not a name the game gives here")},
      {"TyreTextOfAnotherChoice", withValue("tyreTypeText", "\"Liso - Pista Seca\""),
       at("tyreTypeText", "tyreTypeText: \"Liso - Pista Seca\" is not a name the game gives here")},
      {"StrategyLevelNoCarGives", withValue("strategyLevel", "50"),
       at("strategyLevel", "strategyLevel: 50 is no level that a car and a tyre choice give")},
      {"FinishOutsideTheBand", withValue("finishPosition", "3"),
       at("finishPosition", "finishPosition: 3 is not a finishing position of strategy level 11.828571")},
      {"PrizeOfAnotherPlace", withValue("prize", whole(prizeForPlace(2))),
       at("prize", "prize: " + whole(prizeForPlace(2)) + " is not the prize of the last race, " + whole(prizeForPlace(1)))},
      {"PointsBeyondTheRaces", withValue("playerPoints", "41"),
       at("playerPoints", "playerPoints: 41 is not a whole number from 0 to 40")},
      {"NegativeRivalPoints", withValue("rivalPoints.tesca", "-1"),
       at("rivalPoints.tesca", "rivalPoints.tesca: -1 is not a whole number from 0 to 8")},
      {"ResultOfAnotherPlace", withValue("resultSlots.1", "\"Tumin\""),
       at("resultSlots.1", "resultSlots.1: \"Tumin\" is not a name the game gives here")},
      {"NoSuchChampion", withValue("championName", "\"Fulano\""),
       at("championName", "championName: \"Fulano\" is not a name the game gives here")},
      {"RandomStateBeyond24Bits", withValue("randomState", "16777216"),
       at("randomState", "randomState: beyond the 24 bits of the random source")},
  };
}

class BrokenCareerText : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCareerText, IsRefusedWithItsLine) {
  const CareerReadResult read = readCareerText(GetParam().text);
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.message(), GetParam().message);
  EXPECT_EQ(read.career, CareerState{});  // nothing half-read is handed on
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(CareerText, BrokenCareerText, ::testing::ValuesIn(brokenCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The page tells the reason in Portuguese: its kind, and the field if known.
TEST(CareerText, RefusalsAreToldInPortugueseByKind) {
  struct Case {
    std::string text;
    CareerFault fault;
    std::string portuguese;
  };
  const std::string body = preparedText().substr(preparedText().find('\n'));
  // The Portuguese message depends on the kind of fault, the line and, where known, the key. It
  // does not quote what the file holds: the money value 1.5 appears in the English message, while
  // here it is just badly written. A file that is too large has no line to name.
  for (const Case& c : {
           Case{"", CareerFault::Empty, "linha 1: o arquivo está vazio"},
           Case{"Kartovenza\n", CareerFault::NotACareer, "linha 1: não é um arquivo de carreira deste jogo"},
           Case{"Kartovenza career, format 3" + body, CareerFault::NewerFormat,
                "linha 1: gravado por uma versão mais nova do jogo"},
           Case{replaced("wins", "wins = 7\r"), CareerFault::CarriageReturn,
                "linha " + std::to_string(lineOf("wins")) + ": a linha termina com um retorno de carro"},
           Case{replaced("wins", "wins=7"), CareerFault::NotKeyValue,
                "linha " + std::to_string(lineOf("wins")) + ": não é uma linha da forma \"chave = valor\""},
           Case{replaced("wins", "\x1b[2J = 7"), CareerFault::UnknownKey,
                "linha " + std::to_string(lineOf("wins")) + ": chave desconhecida"},
           Case{replaced("wins", "season = 2005"), CareerFault::RepeatedKey,
                "linha " + std::to_string(lineOf("wins")) + ": season: chave repetida"},
           Case{replaced("randomState", ""), CareerFault::MissingKey,
                "linha 52: randomState: o arquivo termina sem esta chave"},
           Case{withValue("money", "1.5"), CareerFault::BadValue,
                "linha " + std::to_string(lineOf("money")) + ": money: valor mal escrito"},
           Case{withValue("raceNumber", "13"), CareerFault::Unreachable,
                "linha " + std::to_string(lineOf("raceNumber")) + ": raceNumber: valor a que nenhuma partida chega"},
           Case{std::string(kLargestCareerText + 1, '\0'), CareerFault::TooLarge, "o arquivo tem mais de 64 KiB"},
       }) {
    const CareerReadResult read = readCareerText(c.text);
    SCOPED_TRACE(read.message());
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(read.portugueseMessage(), c.portuguese);
  }
}

// The size is the first thing judged, so that a file is refused on its size
// alone before any of it is read: a career padded with leading zeros reads up
// to the limit, and not a byte beyond it.
TEST(CareerFile, ASizeBeyond64KiBIsRefusedBeforeTheText) {
  const std::string text = preparedText();
  // Fills the text up to the limit exactly. The zeros go in front of 2005, which keeps its value,
  // so the career read must still equal the prepared one.
  const std::size_t padding = kLargestCareerText - text.size();
  const std::string padded = withValue("season", std::string(padding, '0') + "2005");
  ASSERT_EQ(padded.size(), kLargestCareerText);
  const CareerReadResult read = readCareerText(padded);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.career, preparedCareer());
  // One byte over. The extra empty line would be a fault of its own, so getting TooLarge shows
  // that the size was judged first.
  EXPECT_EQ(readCareerText(padded + "\n").fault, CareerFault::TooLarge);

  // Zero bytes pass the size check; an empty file is refused later, by readCareerText, as Empty.
  for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{kLargestCareerText}}) {
    EXPECT_TRUE(checkCareerSize(bytes).ok()) << bytes;
  }
  // One byte too many, 6 MiB, and the largest 64-bit number, which would slip through if the size
  // were narrowed or added to before the comparison.
  for (const std::uint64_t bytes : {std::uint64_t{kLargestCareerText + 1}, std::uint64_t{6} << 20, ~std::uint64_t{0}}) {
    const CareerReadResult refused = checkCareerSize(bytes);
    EXPECT_EQ(refused.fault, CareerFault::TooLarge) << bytes;
    EXPECT_EQ(refused.message(), "larger than 64 KiB");
  }
}

}  // namespace
}  // namespace kart
