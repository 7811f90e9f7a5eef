#pragma once
// Tests that run on both store back ends: a SQLite file of their own, or the shared PostgreSQL cluster
// emptied for them (skipped when there is none, see postgres_cluster.hpp).
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tests/server/postgres_cluster.hpp"

namespace tessaro::server::testing {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

inline void removeSqliteFiles(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
}

class OnEachBackend : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            TESSARO_POSTGRES_URI(uri);
            where = uri;
        } else {
            file_ = std::filesystem::temp_directory_path() /
                    ("tessaro-backend-" + std::to_string(::getpid()) + ".db");
            removeSqliteFiles(file_);
            where = file_.string();
        }
    }
    void TearDown() override {
        if (!file_.empty())
            removeSqliteFiles(file_);
    }

    std::string where; // what --db names: the SQLite file or the PostgreSQL URI

  private:
    std::filesystem::path file_;
};

} // namespace tessaro::server::testing
