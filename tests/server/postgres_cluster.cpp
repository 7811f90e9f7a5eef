/*
 * Runs one private PostgreSQL server for the whole test program. shared() makes the single attempt
 * to start it: start() finds the tools, clears leftovers, creates a directory, then runs initdb
 * and pg_ctl. Everything lives in dir_, whose name carries this program's process id, so that a
 * later run can tell whether its owner is still alive. postgresForTest() empties the database
 * before handing out its URI, and the destructor stops the server before deleting the directory.
 */
#include "tests/server/postgres_cluster.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::server::testing {

namespace fs = std::filesystem;

namespace {

const char* prefix = "tessaro-pg-";

bool hasTools(const fs::path& dir) {
    return ::access((dir / "initdb").c_str(), X_OK) == 0 && ::access((dir / "pg_ctl").c_str(), X_OK) == 0;
}

// TESSARO_PG_BIN, else Debian's /usr/lib/postgresql/<newest>/bin, else the PATH.
std::string findTools() {
    // A directory named here that lacks either tool is passed over, and the search goes on below.
    if (const char* env = std::getenv("TESSARO_PG_BIN"); env && hasTools(env))
        return env;
    std::vector<fs::path> versions;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (hasTools(entry.path() / "bin"))
            versions.push_back(entry.path() / "bin");
    // Versions compare as numbers: as text "9.6" would sort above "16", but atoi gives 9 and 16,
    // so 16 comes first.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) > std::atoi(b.parent_path().filename().c_str());
    });
    if (!versions.empty())
        return versions.front().string();
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        // For "/usr/bin:/bin" the first pass takes "/usr/bin" and moves start to 9; the second
        // finds no further colon, takes "/bin" and ends. Empty entries are skipped.
        for (size_t start = 0; start <= p.size();) {
            size_t end = p.find(':', start);
            fs::path dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!dir.empty() && hasTools(dir))
                return dir.string();
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return {};
}

// Signal 0 only tests for existence. EPERM means that the process exists but belongs to another
// user, so it counts as alive; 0 and negative ids are ruled out because kill() would address
// process groups.
bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Clusters whose test program is gone: their postmaster is killed and their directory removed.
void removeStale(const fs::path& base) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // In "tessaro-pg-4321-Ab12Cd" atoi starts after the prefix and stops at the dash, giving
        // 4321. A name without a number gives 0 and is left alone.
        pid_t owner = std::atoi(name.c_str() + std::char_traits<char>::length(prefix));
        if (owner <= 0 || alive(owner))
            continue;
        const std::string pidFile = readFile((entry.path() / "data" / "postmaster.pid").string());
        pid_t postmaster = std::atoi(pidFile.c_str());
        // The system may have given the recorded id to another process since, so the process name
        // is checked before the kill.
        std::string comm = readFile("/proc/" + std::to_string(postmaster) + "/comm");
        if (postmaster > 0 && comm.rfind("postgres", 0) == 0)
            ::kill(postmaster, SIGKILL);
        fs::remove_all(entry.path(), ec);
    }
}

} // namespace

// The outcome of the first call is kept: after a failure, later callers get the same reason at
// once instead of waiting for another attempt. A cluster that failed to start is destroyed here,
// which removes its directory.
PostgresCluster* PostgresCluster::shared(std::string* why) {
    static std::unique_ptr<PostgresCluster> cluster;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PostgresCluster> c(new PostgresCluster());
        if (c->start(&failure))
            cluster = std::move(c);
    }
    if (!cluster && why)
        *why = failure;
    return cluster.get();
}

bool PostgresCluster::start(std::string* why) {
    bin_ = findTools();
    if (bin_.empty()) {
        *why = "initdb and pg_ctl were not found (Debian's postgresql package; scripts/deps.sh installs it)";
        return false;
    }
    fs::path base = fs::temp_directory_path();
    if (::geteuid() == 0) {
        passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            *why = "running as root, and there is no unprivileged user \"nobody\" to run PostgreSQL as";
            return false;
        }
        as_ = RunAs{nobody->pw_uid, nobody->pw_gid};
        struct stat st {};
        if (::stat(base.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            base = "/tmp"; // nobody must be able to reach the cluster's directory
    }
    removeStale(base);
    // mkdtemp overwrites the X's in place, hence the writable string; removeStale() relies on this
    // name's layout.
    std::string pattern = (base / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        *why = "cannot create a directory under " + base.string();
        return false;
    }
    dir_ = pattern;
    // mkdtemp gives the directory mode 0700, so until it changes owner, nobody could not write
    // into it.
    if (as_ && ::chown(dir_.c_str(), as_->uid, as_->gid) != 0) {
        *why = "cannot give " + dir_ + " to nobody";
        return false;
    }
    const std::string data = dir_ + "/data", log = dir_ + "/setup.log";
    int status = runToEnd({bin_ + "/initdb", "-D", data, "-U", "tessaro", "-A", "trust", "-E", "UTF8",
                           "--locale=C", "--no-sync", "--no-instructions"},
                          log, as_);
    if (status != 0) {
        *why = "initdb failed (" + std::to_string(status) + "): " + readFile(log);
        return false;
    }
    // The result lies in 40000 to 59999: process id 123456 gives 43456.
    port_ = 40000 + ::getpid() % 20000; // only names the socket in our own directory
    const std::string options = "-c listen_addresses='' -k " + dir_ + " -p " + std::to_string(port_) +
                                " -c shared_buffers=16MB -c max_connections=40";
    // pg_ctl waits up to 60 seconds for the server to be ready; the longer 90 seconds leave it
    // time to report its own failure.
    status = runToEnd({bin_ + "/pg_ctl", "-D", data, "-l", dir_ + "/postgres.log", "-o", options, "-w", "-t",
                       "60", "start"},
                      log, as_, std::chrono::seconds(90));
    if (status != 0) {
        *why = "pg_ctl start failed (" + std::to_string(status) + "): " + readFile(log) +
               readFile(dir_ + "/postgres.log");
        return false;
    }
    running_ = true;
    return true;
}

void PostgresCluster::stop() {
    if (running_)
        runToEnd({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"},
                 dir_ + "/setup.log", as_);
    running_ = false;
}

// The server stops first, since it still uses the files. dir_ is empty when start() failed before
// creating it.
PostgresCluster::~PostgresCluster() {
    stop();
    std::error_code ec;
    if (!dir_.empty())
        fs::remove_all(dir_, ec);
}

std::string PostgresCluster::uri() const {
    return "postgresql://tessaro@/postgres?host=" + dir_ + "&port=" + std::to_string(port_);
}

bool PostgresCluster::reset(std::string* error) {
    PGconn* c = PQconnectdb(uri().c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        // PQexec returns the result of the last statement only, here the DROP. IF EXISTS raises a
        // notice for a missing table, which the SET silences.
        PGresult* r = PQexec(c, "SET client_min_messages TO warning;"
                                "DROP TABLE IF EXISTS proofs, players, tessaro_schema");
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // The message belongs to the connection, so it is copied before PQfinish, which is needed even
    // after a failed connect.
    if (!ok && error)
        *error = PQerrorMessage(c);
    PQfinish(c);
    return ok;
}

bool postgresForTest(std::string& uri, std::string& why) {
    PostgresCluster* cluster = PostgresCluster::shared(&why);
    if (!cluster || !cluster->reset(&why))
        return false;
    uri = cluster->uri();
    return true;
}

bool postgresRequired() {
    const char* env = std::getenv("TESSARO_REQUIRE_POSTGRES");
    return env && std::string(env) == "1";
}

} // namespace tessaro::server::testing
