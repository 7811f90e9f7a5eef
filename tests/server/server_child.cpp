/*
 * Starts the server binary as a child and learns its port by polling the log file that receives
 * its output. The destructor kills the child before it deletes that log. Memory figures come from
 * the child's status file under /proc, so they need a child that is still running. A separate
 * helper prepares an SQLite file of long rows that a server can then be started on.
 */
#include "tests/server/server_child.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

#include "server/request.hpp"
#include "tests/server/eventually.hpp"

namespace tessaro::server::testing {

namespace fs = std::filesystem;

ServerChild::~ServerChild() {
    child.kill();
    if (!log_.empty())
        fs::remove(log_);
}

bool ServerChild::start(const std::string& binary, std::vector<std::string> options, std::string* error) {
    static int serial = 0;
    log_ = (fs::temp_directory_path() /
            ("tessaro-process-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".log"))
               .string();
    fs::remove(log_);
    std::vector<std::string> argv = {binary, "--port", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    child = ChildProcess::spawn(argv, log_);
    const std::string marker = "listening on 127.0.0.1 port ";
    std::optional<int> ended;
    // Polling ends as soon as the port is known or the child has exited, so a server that fails at
    // startup is reported with its exit status and log without waiting out the time limit.
    eventually([&] {
        const std::string text = log();
        // The line's end, so that a port number still being written is not read in part.
        const size_t at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            port = static_cast<uint16_t>(std::atoi(text.c_str() + at + marker.size()));
        else
            ended = child.wait(std::chrono::milliseconds(0));
        return port != 0 || ended;
    });
    if (port != 0)
        return true;
    *error = (ended ? "the server ended with " + std::to_string(*ended) : std::string("no listening line")) +
             ": " + log();
    return false;
}

long ServerChild::memoryKiB(const std::string& field) const {
    std::ifstream in("/proc/" + std::to_string(child.pid()) + "/status");
    // For a line such as "VmRSS:     5120 kB", atol skips the blanks after the field name and
    // stops before the unit, giving 5120.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

size_t fillWithLongRows(const std::string& path, int rows, std::string* error) {
    // Written as the first servers wrote their table, so that every server version can open it (a newer
    // one upgrades it in place).
    sqlite3* db = nullptr;
    std::string sql =
        "PRAGMA journal_mode=WAL; BEGIN;"
        "CREATE TABLE players (id INTEGER PRIMARY KEY, pseudo TEXT NOT NULL UNIQUE,"
        " best INTEGER NOT NULL CHECK (best >= 0), average REAL NOT NULL, platform TEXT NOT NULL);"
        "CREATE INDEX players_by_best ON players(best DESC, pseudo);";
    std::vector<TableRow> table;
    for (int i = 0; i < rows; ++i) {
        // "tablereader" and a five-digit number make 16 characters while i stays below 90000. The
        // scores rise by 7 a row, so they are distinct.
        TableRow row{"tablereader" + std::to_string(10000 + i), 1'000'000 + i * 7, 123456.75, "Android"};
        sql += "INSERT INTO players VALUES (" + std::to_string(i + 1) + ", '" + row.pseudo + "', " +
               std::to_string(row.best) + ", 123456.75, 'Android');";
        table.push_back(std::move(row));
    }
    sql += "COMMIT;";
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message is read before the close, which is needed even when the open failed.
    if (!ok)
        *error = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!ok)
        return 0;
    // Rows were made in rising order of score, while the reply lists the highest first.
    std::sort(table.begin(), table.end(),
              [](const TableRow& a, const TableRow& b) { return a.best > b.best; });
    return tableReply(table, size_t{1} << 20).size();
}

} // namespace tessaro::server::testing
