#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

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
         {Case{{"--bogus"}, "unknown option --bogus"},
          Case{{"stray"}, "unknown argument stray"},
          Case{{"--port"}, "--port needs a value"},
          Case{{"--port", "70000"}, "--port wants"},
          Case{{"--bind", "localhost"}, "--bind wants a numeric address"},
          Case{{"--table-size", "0"}, "--table-size wants"},
          Case{{"--metrics", "9100"}, "--metrics wants ADDRESS:PORT"},
          Case{{"--metrics", "::1:9100"}, "--metrics wants"},
          Case{{"--metrics", "localhost:9100"}, "--metrics wants"},
          Case{{"--metrics", "127.0.0.1:99999"}, "--metrics wants"},
          Case{{"--max-batch", "0"}, "--max-batch wants"},
          Case{{"--max-connections-per-address", "0"}, "--max-connections-per-address wants"},
          Case{{"--table-refresh-ms", "1"}, "--table-refresh-ms wants"},
          Case{{"--resend-window-s", "-1"}, "--resend-window-s wants"},
          Case{{"--proofs", "maybe"}, "--proofs wants off, verify or require"},
          Case{{"--verifier", ""}, "--verifier wants PATH or VERSION=PATH"},
          Case{{"--verifier", "1.0="}, "--verifier wants"},
          Case{{"--verifier", "=/usr/bin/tessaro"}, "--verifier wants"},
          Case{{"--verifier", "/a/tessaro", "--verifier", "/b/tessaro"}, "given twice"},
          Case{{"--verifier", "1.0=/a/tessaro", "--verifier", "1.0=/b/tessaro"}, "given twice"},
          Case{{"--verify-workers", "0"}, "--verify-workers wants"},
          Case{{"--verify-timeout-ms", "10"}, "--verify-timeout-ms wants"},
          Case{{"--verify-memory-mib", "-1"}, "--verify-memory-mib wants"}}) {
        ParsedArguments p = parseArguments(c.args);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.args[0] << ": " << p.error;
    }
}

TEST(ServerSettings, ProofsAreVerifiedByDefaultByTheGameBesideTheServer) {
    const ServerSettings d;
    EXPECT_EQ(d.proofs, ProofMode::Verify);
    EXPECT_EQ(d.verifyWorkers, 2);
    EXPECT_TRUE(d.verifiers.empty()); // the default is found when the server starts
    // Beside the program; in a build tree, the game's build beside the server's (this test's) folder.
    const std::string path = defaultVerifierPath();
    EXPECT_TRUE(path.ends_with("/tessaro")) << path;
    EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path;
    ParsedArguments p = parseArguments({"--proofs", "require", "--verifier", "/opt/tessaro-1.0/bin/tessaro",
                                        "--verifier", "1.1=/opt/t=1.1/tessaro", "--verifier",
                                        "2.0=relative/tessaro", "--verify-workers", "8", "--verify-queue",
                                        "0", "--verify-timeout-ms", "500", "--verify-memory-mib", "0"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.settings.proofs, ProofMode::Require);
    ASSERT_EQ(p.settings.verifiers.size(), 3u);
    EXPECT_EQ(p.settings.verifiers[0].version, ""); // a "/" before any "=": a path for every other version
    EXPECT_EQ(p.settings.verifiers[0].path, "/opt/tessaro-1.0/bin/tessaro");
    EXPECT_EQ(p.settings.verifiers[1].version, "1.1");
    EXPECT_EQ(p.settings.verifiers[1].path, "/opt/t=1.1/tessaro");
    EXPECT_EQ(p.settings.verifiers[2].path, (std::filesystem::current_path() / "relative/tessaro").string());
    EXPECT_EQ(p.settings.verifyWorkers, 8);
    EXPECT_EQ(p.settings.verifyQueue, 0);
    EXPECT_EQ(p.settings.verifyTimeoutMs, 500);
    EXPECT_EQ(p.settings.verifyMemoryMiB, 0);
    EXPECT_EQ(parseArguments({"--proofs", "off"}).settings.proofs, ProofMode::Off);
}

TEST(ServerSettings, TheHelpListsEveryOption) {
    const std::string help = helpText();
    for (const char* option : {"--bind",
                               "--port",
                               "--db",
                               "--version-text",
                               "--table-size",
                               "--max-connections",
                               "--max-connections-per-address",
                               "--read-timeout-ms",
                               "--upload-rate",
                               "--max-score",
                               "--metrics",
                               "--table-refresh-ms",
                               "--max-batch",
                               "--io-threads",
                               "--resend-window-s",
                               "--proofs",
                               "--verifier",
                               "--verify-workers",
                               "--verify-queue",
                               "--verify-timeout-ms",
                               "--verify-memory-mib",
                               "--help"})
        EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
}
