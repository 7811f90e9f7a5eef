#include <gtest/gtest.h>

#include "server/settings.hpp"

using namespace tessaro::server;

TEST(ServerSettings, CommandLineTakesEverySettingAndRefusesBadOnes) {
    ParsedArguments ok =
        parseArguments({"--port", "5555", "--db", "/tmp/x.db", "--table-size", "50", "--bind", "::1"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_EQ(ok.settings.port, 5555);
    EXPECT_EQ(ok.settings.db, "/tmp/x.db");
    EXPECT_EQ(ok.settings.tableSize, 50);
    EXPECT_EQ(ok.settings.bind, "::1");
    EXPECT_TRUE(parseArguments({"--help"}).help);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c :
         {Case{{"--bogus"}, "unknown option --bogus"}, Case{{"stray"}, "unknown argument stray"},
          Case{{"--port"}, "--port needs a value"}, Case{{"--port", "70000"}, "--port wants"},
          Case{{"--bind", "localhost"}, "--bind wants a numeric address"},
          Case{{"--table-size", "0"}, "--table-size wants"}}) {
        ParsedArguments p = parseArguments(c.args);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.args[0] << ": " << p.error;
    }
}
