#pragma once
// A throwaway PostgreSQL cluster for the server tests: initdb into a temporary directory and pg_ctl on
// a private port, reachable only through a Unix socket inside that directory. Under root it runs as
// "nobody", since PostgreSQL refuses to run as root. One cluster serves the whole test program and is
// stopped when it exits; clusters left behind by a killed test program are stopped by the next one.
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "tests/server/child_process.hpp"

namespace tessaro::server::testing {

class PostgresCluster {
  public:
    // Started on first use; null when none can be started here, with the reason in why.
    static PostgresCluster* shared(std::string* why);
    ~PostgresCluster();

    // The cluster's database "postgres" (tests empty it with reset()).
    std::string uri() const;
    // Drops the server's tables, so that a test starts from an empty database.
    bool reset(std::string* error);
    const std::string& directory() const { return dir_; }

  private:
    PostgresCluster() = default;
    bool start(std::string* why);
    void stop();

    std::string bin_, dir_;
    int port_ = 0;
    std::optional<RunAs> as_;
    bool running_ = false;
};

// The URI of the shared cluster after a reset; false with the reason when there is none.
bool postgresForTest(std::string& uri, std::string& why);
// Set by the CI run (TESSARO_REQUIRE_POSTGRES=1): a missing PostgreSQL fails the tests instead of
// skipping them.
bool postgresRequired();

} // namespace tessaro::server::testing

// In a fixture's SetUp or a test's body: declares uri, or skips (fails, when required) the test.
#define TESSARO_POSTGRES_URI(uri)                                                                            \
    std::string uri;                                                                                         \
    if (std::string why_; !::tessaro::server::testing::postgresForTest(uri, why_)) {                         \
        if (::tessaro::server::testing::postgresRequired())                                                  \
            FAIL() << "no PostgreSQL could be started, and TESSARO_REQUIRE_POSTGRES is set: " << why_;       \
        GTEST_SKIP() << "no PostgreSQL could be started here: " << why_;                                     \
    }
