// The main of every benchmark program: Google Benchmark's own, except that a benchmark that stopped with
// an error (State::SkipWithError: a failed exchange, a set-up that did not hold, a reference that did
// other work) fails the whole program. Google Benchmark alone prints the error in place of the figures
// and still exits 0, so a script or a reader skimming the figures would take the run for a good one.
// Here every failed benchmark is named again at the end, on stderr, and the program exits 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The display reporter the command line asks for, with every run's error noted on the way through.
class ErrorTally final : public benchmark::BenchmarkReporter {
  public:
    explicit ErrorTally(std::unique_ptr<benchmark::BenchmarkReporter> inner) : inner_(std::move(inner)) {}

    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred)
                failed_.push_back(run.benchmark_name() + ": " + run.error_message);
        inner_->ReportRuns(runs);
    }
    void Finalize() override { inner_->Finalize(); }

    const std::vector<std::string>& failed() const { return failed_; }

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::vector<std::string> failed_;
};

// The value of --name=value among the arguments, or fallback (read before Initialize takes them out).
std::string_view flag(int argc, char** argv, std::string_view name, std::string_view fallback) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() > name.size() + 3 && a.substr(0, 2) == "--" && a.substr(2, name.size()) == name &&
            a[name.size() + 2] == '=')
            return a.substr(name.size() + 3);
    }
    return fallback;
}

std::unique_ptr<benchmark::BenchmarkReporter> displayReporter(int argc, char** argv) {
    const std::string_view format = flag(argc, argv, "benchmark_format", "console");
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // still what --benchmark_format=csv gives
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    const std::string_view color = flag(argc, argv, "benchmark_color", "auto");
    const bool colored =
        color == "auto" ? ::isatty(STDOUT_FILENO) != 0 : color == "true" || color == "yes" || color == "1";
    const std::string_view tabular = flag(argc, argv, "benchmark_counters_tabular", "false");
    int options = colored ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
    if (tabular == "true" || tabular == "yes" || tabular == "1")
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return std::make_unique<benchmark::ConsoleReporter>(
        static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
}

} // namespace

int main(int argc, char** argv) {
    ErrorTally reporter(displayReporter(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed().empty())
        return 0;
    const char* program = std::strrchr(argv[0], '/');
    std::fprintf(stderr, "%s: %zu benchmark(s) stopped with an error, their figures are not given:\n",
                 program ? program + 1 : argv[0], reporter.failed().size());
    for (const std::string& f : reporter.failed())
        std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
}
