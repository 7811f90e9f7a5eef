// The README against the programs: its option tables and each --help list the same options, both ways (an
// option added to one program without its line in the README, or a line left for an option gone, fails),
// and its table of controls names every control of keys.conf.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/key_bindings.hpp"
#include "tests/game/cli_fixture.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Every "--name" that starts an entry: "  --name ..." lines of a --help text, "| `--name" (and the
// "`, `--other`" beside it) in a README table row.
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> out;
    for (const std::string& l : lines(help))
        if (l.rfind("  --", 0) == 0)
            out.insert(l.substr(2, l.find_first_of(" \t", 2) - 2));
    return out;
}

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

std::string helpOf(const char* program) {
    std::string cmd = std::string(program) + " --help";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << cmd;
    return out;
}

std::string missing(const std::set<std::string>& from, const std::set<std::string>& in) {
    std::string out;
    for (const std::string& o : from)
        if (!in.count(o))
            out += o + " ";
    return out;
}

} // namespace

TEST(Readme, DocumentsExactlyTheOptionsEachProgramsHelpLists) {
    const std::string readme = slurp(TESSARO_README);
    ASSERT_FALSE(readme.empty()) << TESSARO_README;
    struct Program {
        const char* binary;
        const char* heading;
    };
    for (Program p :
         {Program{TESSARO_BIN, "## Running tessaro"}, Program{TESSARO_SERVER_BIN, "## The score server"}}) {
        std::set<std::string> help = helpOptions(helpOf(p.binary));
        std::set<std::string> documented = tableOptions(section(readme, p.heading));
        EXPECT_GT(help.size(), 10u) << p.binary;
        EXPECT_EQ(missing(help, documented), "") << p.binary << ": listed by --help, not in the README";
        EXPECT_EQ(missing(documented, help), "") << p.binary << ": in the README, not listed by --help";
    }
}

// Every control keys.conf takes is in the README's table of controls, by its keys.conf name.
TEST(Readme, NamesEveryRemappableControl) {
    const std::string controls = section(slurp(TESSARO_README), "## Controls");
    for (const KeyBindings::Control& c : KeyBindings::defaults().controls())
        EXPECT_NE(controls.find("`" + std::string(c.setting) + "`"), std::string::npos) << c.setting;
}
