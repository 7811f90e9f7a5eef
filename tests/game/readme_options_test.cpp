// The README against the programs: its option tables and each program's table of options (from which its
// parsing and --help come) hold the same options, both ways (an option added to one program without its
// line in the README, or a line left for an option gone, fails), and its table of controls names every
// control of keys.conf.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/tessaro/options.hpp"
#include "platform/key_bindings.hpp"
#include "server/settings.hpp"
#include "tests/game/cli_fixture.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Every option's name in a program's table.
template <class Table> std::set<std::string> namesOf(const Table& table) {
    std::set<std::string> out;
    for (const auto& option : table)
        out.insert(std::string(option.name));
    return out;
}

// Every "--name" that starts an entry of a README table: "| `--name" (and the "`, `--other`" beside it).
std::set<std::string> tableOptions(const std::string& section) {
    std::set<std::string> out;
    for (const std::string& l : lines(section)) {
        if (l.rfind("| `--", 0) != 0)
            continue;
        std::string first = l.substr(0, l.find('|', 1)); // the row's first cell
        for (size_t at = first.find("`--"); at != std::string::npos; at = first.find("`--", at + 1)) {
            size_t end = first.find_first_of(" `", at + 1);
            out.insert(first.substr(at + 1, end - at - 1));
        }
    }
    return out;
}

// The README's text from the heading to the next heading of the same level.
std::string section(const std::string& readme, const std::string& heading) {
    size_t start = readme.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    if (start == std::string::npos)
        return "";
    size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string missing(const std::set<std::string>& from, const std::set<std::string>& in) {
    std::string out;
    for (const std::string& o : from)
        if (!in.count(o))
            out += o + " ";
    return out;
}

} // namespace

TEST(Readme, DocumentsExactlyTheOptionsOfEachProgramsTable) {
    const std::string readme = slurp(TESSARO_README);
    ASSERT_FALSE(readme.empty()) << TESSARO_README;
    struct Program {
        const char* name;
        std::set<std::string> options;
        const char* heading;
    };
    for (const Program& p :
         {Program{"tessaro", namesOf(app::optionTable()), "## Running tessaro"},
          Program{"tessaro-server", namesOf(server::optionTable()), "## The score server"}}) {
        std::set<std::string> documented = tableOptions(section(readme, p.heading));
        EXPECT_GT(p.options.size(), 10u) << p.name;
        EXPECT_EQ(missing(p.options, documented), "")
            << p.name << ": in its table of options, not in the README";
        EXPECT_EQ(missing(documented, p.options), "")
            << p.name << ": in the README, not in its table of options";
    }
}

// Every control keys.conf takes is in the README's table of controls, by its keys.conf name.
TEST(Readme, NamesEveryRemappableControl) {
    const std::string controls = section(slurp(TESSARO_README), "## Controls");
    for (const KeyBindings::Control& c : KeyBindings::defaults().controls())
        EXPECT_NE(controls.find("`" + std::string(c.setting) + "`"), std::string::npos) << c.setting;
}
