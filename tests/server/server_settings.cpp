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
    ParsedArguments scale =
        parseArguments({"--db", "postgresql://tessaro@db/scores", "--metrics", "[::1]:9100",
                        "--table-refresh-ms", "250", "--max-batch", "64", "--io-threads", "3",
                        "--max-connections-per-address", "8", "--resend-window-s", "0"});
    ASSERT_TRUE(scale.error.empty()) << scale.error;
    EXPECT_EQ(scale.settings.db, "postgresql://tessaro@db/scores");
    EXPECT_EQ(scale.settings.metricsBind, "::1");
    EXPECT_EQ(scale.settings.metricsPort, 9100);
    EXPECT_EQ(scale.settings.tableRefreshMs, 250);
    EXPECT_EQ(scale.settings.maxBatch, 64);
    EXPECT_EQ(scale.settings.ioThreads, 3);
    EXPECT_EQ(scale.settings.maxConnectionsPerAddress, 8);
    EXPECT_EQ(scale.settings.resendWindowS, 0);
    EXPECT_EQ(ServerSettings{}.resendWindowS, 300);
    EXPECT_LT(ServerSettings{}.maxConnectionsPerAddress, ServerSettings{}.maxConnections / 4);
    EXPECT_GE(ServerSettings{}.ioThreads, 1);
    EXPECT_LE(ServerSettings{}.ioThreads, 4);
    EXPECT_EQ(parseArguments({"--metrics", "127.0.0.1:0"}).settings.metricsBind, "127.0.0.1");
    EXPECT_TRUE(ok.settings.metricsBind.empty()); // no endpoint unless asked for
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c :
         {Case{{"--bogus"}, "unknown option --bogus"}, Case{{"stray"}, "unknown argument stray"},
          Case{{"--port"}, "--port needs a value"}, Case{{"--port", "70000"}, "--port wants"},
          Case{{"--bind", "localhost"}, "--bind wants a numeric address"},
          Case{{"--table-size", "0"}, "--table-size wants"},
          Case{{"--metrics", "9100"}, "--metrics wants ADDRESS:PORT"},
          Case{{"--metrics", "::1:9100"}, "--metrics wants"},
          Case{{"--metrics", "localhost:9100"}, "--metrics wants"},
          Case{{"--metrics", "127.0.0.1:99999"}, "--metrics wants"},
          Case{{"--max-batch", "0"}, "--max-batch wants"},
          Case{{"--max-connections-per-address", "0"}, "--max-connections-per-address wants"},
          Case{{"--table-refresh-ms", "1"}, "--table-refresh-ms wants"},
          Case{{"--resend-window-s", "-1"}, "--resend-window-s wants"}}) {
        ParsedArguments p = parseArguments(c.args);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.args[0] << ": " << p.error;
    }
}

TEST(ServerSettings, TheHelpListsEveryOption) {
    const std::string help = helpText();
    for (const char* option :
         {"--bind", "--port", "--db", "--version-text", "--table-size", "--max-connections",
          "--max-connections-per-address", "--read-timeout-ms", "--upload-rate", "--max-score", "--metrics",
          "--table-refresh-ms", "--max-batch", "--io-threads", "--resend-window-s", "--help"})
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
}
