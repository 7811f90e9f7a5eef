// The tables both programs read their options from: each name once, each with its reader and its help, the
// words after a name taken as its values whatever they look like, and --help laid out in its two columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/tessaro/options.hpp"
#include "server/settings.hpp"
#include "tests/game/cli_fixture.hpp"

using namespace tessaro;

namespace {

template <class Table> void expectSoundTable(const Table& table, const char* program) {
    std::set<std::string_view> names;
    for (const auto& option : table) {
        EXPECT_TRUE(option.name.starts_with("--")) << program << ": " << option.name;
        EXPECT_TRUE(names.insert(option.name).second) << program << ": " << option.name << " twice";
        EXPECT_FALSE(option.help.empty()) << program << ": " << option.name;
        EXPECT_NE(option.read, nullptr) << program << ": " << option.name;
    }
}

std::optional<app::Options> parse(std::vector<std::string> words, std::string& error) {
    words.insert(words.begin(), "tessaro");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return app::parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

} // namespace

TEST(OptionTables, EachNameOnceWithItsReaderAndHelp) {
    expectSoundTable(app::optionTable(), "tessaro");
    expectSoundTable(server::optionTable(), "tessaro-server");
    for (const app::OptionSpec& o : app::optionTable())
        EXPECT_TRUE(o.values >= 0 && o.values <= 2 && (o.values == 0) == o.argument.empty()) << o.name;
}

TEST(OptionTables, TheWordsAfterAnOptionAreItsValues) {
    std::string error;
    auto o = parse({"--screenshot-at", "7", "--start", "--pseudo", "--autopilot", "-h", "--vsync"}, error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->screenshots.size(), 1u);
    EXPECT_EQ(o->screenshots[0], (std::pair<int64_t, std::string>{7, "--start"}));
    EXPECT_EQ(o->pseudo, "--autopilot");
    EXPECT_FALSE(o->start);
    EXPECT_FALSE(o->autopilot);
    EXPECT_TRUE(o->help);
    EXPECT_TRUE(o->vsync);
    // The values missing at the end: the option's own words where it has them.
    EXPECT_FALSE(parse({"--start", "--screenshot-at", "7"}, error));
    EXPECT_EQ(error, "--screenshot-at takes a frame number (1 or more) and a file name");
    EXPECT_FALSE(parse({"--frames", "3", "--seed"}, error));
    EXPECT_EQ(error, "option --seed needs a value");
    server::ParsedArguments s = server::parseArguments({"--db", "--port", "-h"});
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.settings.db, "--port");
    EXPECT_TRUE(s.help);
}

// Every line of --help is an option's first line, its name and argument then its text from the column on
// (further out past a long name, two spaces after it), or a line of that text under it.
TEST(OptionTables, TheHelpStandsInTwoColumns) {
    const std::vector<std::string> help = test::lines(app::usageText());
    ASSERT_EQ(help.front(), "Usage: tessaro [options]");
    size_t firstLines = 0;
    for (size_t i = 1; i < help.size(); ++i) {
        const std::string& l = help[i];
        if (l.starts_with("  --")) {
            ++firstLines;
            size_t text = l.find_first_not_of(' ', l.find("  ", 2));
            EXPECT_TRUE(text >= 24 && (text == 24 || l.substr(text - 2, 2) == "  ")) << l;
        } else {
            EXPECT_EQ(l.find_first_not_of(' '), 24u) << l;
        }
    }
    EXPECT_EQ(firstLines, app::optionTable().size());
}
