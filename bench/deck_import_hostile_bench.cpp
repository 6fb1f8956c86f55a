// The import of each deck of a hostile table (collections that cost the most per byte:
// computed columns, one note of thousands of cards, a field of millions of separators, a
// text deck of nothing but tabs, a million notes in 5000 decks, ...) next to a flat deck of
// the same size: wall time and peak memory of `zandel-cli --import` in a process of its
// own, as ratios. Then each deck once more under an address-space limit of twice its size
// plus 64 MB, where it must be imported or refused with its reason, never run out of
// memory. ZANDEL_CLI names another zandel-cli to measure (an earlier build, say).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Measures an external importer on generated decks and prints a table comparing each with its flat
// twin. main first writes the pairs of files with MakeDecks, then registers two benchmarks per
// deck whose timings come from RunImport. RunImport starts this same executable again, and that
// copy, in SpawnImport, forks the importer and sends its wait status and peak memory back through
// a pipe. The last Run of each benchmark is kept in two maps keyed by deck name, so the names must
// differ and the benchmarks must run before the table is printed.
constexpr std::size_t kMegabyte = 1024 * 1024;
// A hanging import is ended by a signal after this time, so one deck cannot stall the whole run.
constexpr int kTimeoutSeconds = 180;

// Runs several statements in order and aborts at the first failure, since a half-built deck would
// make its measurement meaningless. The text is passed as a C string, so it must hold no NUL byte;
// a deck that needs one makes it with char(0) in SQL.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::abort();
    }
}

// Reads in binary mode and holds the whole file in memory, which suits WritePackage: it needs the
// bytes in one buffer.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The parts in which one hostile collection differs from a normal one. WritePackage pastes them
// unescaped into its SQL, so `decks` sits between single quotes and must contain none itself.
struct CollectionPlan {
    std::string notesTable =
        "create table notes (id integer primary key, guid text, mid integer, mod integer, usn "
        "integer, tags text, flds text, sfld text, csum integer, flags integer, data text);";
    // Deck 1 is there by default because FlatNotes puts its cards in it.
    std::string decks = R"({"1": {"id": 1, "name": "Default"}})";
    // Runs inside one transaction, after the tables and the single row of col exist, so it may
    // also update col.
    std::string fill;   // SQL that adds the notes and cards
    // Runs after the commit, for statements that cannot take effect within a transaction.
    std::string after;  // SQL run last
};

// A legacy package (collection.anki2, schema 11) of the plan, written to `path`.
void WritePackage(const CollectionPlan& plan, const std::string& path) {
    const std::string collection = path + ".anki2";
    // sqlite3_open would open an existing file, and the create table statements would then fail on
    // it.
    fs::remove(collection);
    sqlite3* db = nullptr;
    sqlite3_open(collection.c_str(), &db);
    Exec(db, plan.notesTable +
                 "create table cards (id integer primary key, nid integer, did integer, ord "
                 "integer, mod integer, usn integer, type integer, queue integer, due integer, ivl "
                 "integer, factor integer, reps integer, lapses integer, left integer, odue "
                 "integer, odid integer, flags integer, data text);"
                 "create table col (id integer primary key, crt integer, mod integer, scm integer, "
                 "ver integer, dty integer, usn integer, ls integer, conf text, models text, decks "
                 "text, dconf text, tags text);"
                 "create index ix_cards_nid on cards (nid);"
                 "insert into col values (1, 0, 0, 0, 11, 0, 0, 0, '{}', '{\"1\": {\"id\": 1, "
                 "\"name\": \"Basic\", \"type\": 0, \"flds\": [{\"name\": \"Front\"}, {\"name\": "
                 "\"Back\"}], \"tmpls\": [{\"qfmt\": \"{{Front}}\"}]}}', '" +
                 plan.decks + "', '{}', '{}');");
    // A single transaction spares a sync to disk per statement. `after` stays outside it because
    // SQLite cannot switch to WAL mode within a transaction.
    Exec(db, "begin;" + plan.fill + "commit;" + plan.after);
    // Closing comes before reading: the last connection to a WAL database moves the log into the
    // main file as it closes, so the one file read next holds all the notes.
    sqlite3_close(db);
    const std::string bytes = ReadAll(collection);
    fs::remove(collection);
    int error = 0;
    // Truncating lets WriteFlatPackage write the same path again in each round without keeping the
    // earlier entries.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument of zip_source_buffer, 0, leaves the buffer with the caller. libzip reads
    // it only in zip_close, so `bytes` must live until then.
    zip_file_add(archive, "collection.anki2",
                 zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    zip_file_add(archive, "media", zip_source_buffer(archive, "{}", 2, 0), 0);
    zip_close(archive);
}

// Notes 1..count of the Basic note type, each with one card in deck 1, by a recursive
// query so that a million of them take seconds to make.
std::string PlainNotes(std::size_t count, const std::string& fields, const std::string& deck) {
    // The series starts from row 1 before any test, so even a count of 0 gives one note. `fields`
    // and `deck` are SQL expressions evaluated for each row and may use i.
    const std::string series =
        "with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < " +
        std::to_string(count) + ") ";
    // The series is written twice because a with clause belongs to one statement only. Card i
    // points to note i, which keeps the two tables in step.
    return series + "insert into notes select i, 'g' || i, 1, 0, 0, '', " + fields +
           ", '', 0, 0, '' from n;" + series + "insert into cards select i, i, " + deck +
           ", 0, 0,0,0,0,0,0,0,0,0,0,0,0,0,'' from n;";
}

// The fields of a note are joined by character 31: note 7 holds "question 7", the separator and
// "answer 7".
std::string FlatNotes(std::size_t count) {
    return PlainNotes(count, "'question ' || i || char(31) || 'answer ' || i", "1");
}

struct Deck {
    std::string name;
    std::string path;
    std::string flatPath;  // a flat deck of about the same size
};

// A flat package of about `bytes` bytes: plain notes, as many as it takes.
void WriteFlatPackage(std::size_t bytes, const std::string& path) {
    // The size per note is not known beforehand, since the archive is compressed and has a fixed
    // overhead, so the count is found by trial from a small start.
    std::size_t notes = 8;
    for (int round = 0; round < 6; ++round) {
        CollectionPlan plan;
        plan.fill = FlatNotes(notes);
        WritePackage(plan, path);
        const auto size = static_cast<double>(fs::file_size(path));
        // Within a tenth of the target is close enough; otherwise the package of the sixth round
        // stands, whatever its size.
        if (size > 0.9 * static_cast<double>(bytes) && size < 1.1 * static_cast<double>(bytes))
            return;
        // Scales the count by target over size: 8 notes giving 20,000 bytes for a target of
        // 100,000 lead to 40 notes. The floor of 1 keeps a far too large first try from rounding
        // down to 0, from which no scaling could recover.
        notes =
            std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(notes) *
                                                              static_cast<double>(bytes) / size));
    }
}

// Gives exactly `bytes` bytes, which must be at least 1, as the subtraction below is unsigned.
void WriteFlatText(std::size_t bytes, const std::string& path) {
    std::string text;
    text.reserve(bytes);
    // The margin of 40 exceeds the longest line: 18 fixed characters and twice the digits of i, at
    // most 10 each, make 38. The text therefore never passes the target.
    for (int i = 0; text.size() + 40 < bytes; ++i)
        text += "question " + std::to_string(i) + "\tanswer " + std::to_string(i) + "\n";
    // Fills what the last whole line left over, less one byte for the final line feed.
    text.append(bytes - text.size() - 1, 'x');
    text += '\n';
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<Deck> MakeDecks(const std::string& folder) {
    std::vector<Deck> decks;
    // Files are numbered by the decks made so far, so names with spaces or quotes stay out of the
    // paths. The flat twin is written second because its target is the finished size of the
    // hostile package.
    const auto package = [&](const std::string& name, const CollectionPlan& plan) {
        Deck deck{name, folder + "/" + std::to_string(decks.size()) + ".apkg", ""};
        WritePackage(plan, deck.path);
        deck.flatPath = deck.path + ".flat.apkg";
        WriteFlatPackage(fs::file_size(deck.path), deck.flatPath);
        decks.push_back(deck);
    };
    CollectionPlan plan;
    plan.fill = FlatNotes(6001);
    package("a normal package of 6001 cards", plan);

    // Resetting the plan brings back the default table and deck list, so nothing carries over from
    // the deck before.
    plan = {};
    // A virtual column is computed when it is read and not stored: the file stays small while
    // reading all 100 notes yields 1.6 GB of text.
    plan.notesTable =
        "create table notes (id integer primary key, guid text, mid integer, mod integer, usn "
        "integer, tags text, flds text generated always as (printf('%.*c', 16000000, 'x')) "
        "virtual, sfld text, csum integer, flags integer, data text);";
    // The columns are named because SQLite refuses a value for a generated column; the unnamed
    // ones stay null.
    plan.fill =
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) insert "
        "into notes (id, mid, tags) select i, 1, '' from n;"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) insert "
        "into cards select i, i, 1, 0, 0,0,0,0,0,0,0,0,0,0,0,0,0,'' from n;";
    package("notes.flds a generated column of 16 MB, 100 notes", plan);

    plan = {};
    // Cards 1 to 4000 share note 1 and differ in ord, 0 to 3999. An importer that copied the note
    // for each card would handle about 4 GB.
    plan.fill =
        "insert into notes values (1, 'g', 1, 0, 0, '', printf('%.*c', 1048576, 'x') || "
        "char(31) || 'a', '', 0, 0, '');"
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 3999) insert "
        "into cards select i + 1, 1, 1, i, 0,0,0,0,0,0,0,0,0,0,0,0,0,'' from n;";
    package("one note of 1 MB with 4000 cards", plan);

    plan = {};
    plan.fill =
        "insert into notes values (1, 'g', 1, 0, 0, '', 'q' || char(31) || 'a' || "
        "replace(printf('%.*c', 30000000, 'x'), 'x', char(31)), '', 0, 0, '');"
        "insert into cards values (1, 1, 1, 0, 0,0,0,0,0,0,0,0,0,0,0,0,0,'');";
    package("one field of 30 M separators", plan);

    plan = {};
    plan.fill = FlatNotes(3);
    plan.after = "pragma journal_mode = wal;";
    package("a collection in WAL mode", plan);

    plan = {};
    // Only note 1 gets the NUL, between "o" and "ne"; a reader that takes the field as a C string
    // would stop after "o".
    plan.fill =
        PlainNotes(3, "iif(i = 1, 'o' || char(0) || 'ne', 'q' || i) || char(31) || 'a'", "1");
    package("a NUL byte in the first note's field", plan);

    plan = {};
    plan.decks = "[";
    // The text grows by two from one byte, so it leaves the loop at 4,194,301 bytes; the closing
    // "1]" makes 4,194,303, one byte below 4 MB, holding 2,097,151 numbers.
    while (plan.decks.size() < 4 * kMegabyte - 4)
        plan.decks += "1,";
    plan.decks += "1]";
    plan.fill = FlatNotes(3);
    package("col.decks of 4 MB that costs more memory than it is read in", plan);

    plan = {};
    std::string names = "{";
    for (int d = 1; d <= 5000; ++d)
        names += (d == 1 ? "" : ", ") + std::string("\"") + std::to_string(d) +
                 "\": {\"id\": " + std::to_string(d) + ", \"name\": \"Deck " + std::to_string(d) +
                 "\"}";
    plan.decks = names + "}";
    // The remainder spreads the cards over ids 1 to 5000, 200 in each deck: note 4999 goes to deck
    // 5000 and note 5000 to deck 1.
    plan.fill =
        PlainNotes(1'000'000, "'question ' || i || char(31) || 'answer ' || i", "1 + i % 5000");
    package("a million notes in 5000 decks", plan);

    plan = {};
    names = "{";
    for (int d = 1; d <= 32; ++d)
        names += (d == 1 ? "" : ", ") + std::string("\"") + std::to_string(d) +
                 "\": {\"id\": " + std::to_string(d) + ", \"name\": \"Deck " + std::to_string(d) +
                 "\"}";
    plan.decks = names + "}";
    std::string clozes;
    for (int number = 1; number <= 500; ++number)
        clozes += "{{c" + std::to_string(number) + "::xxxxxxxxxxxxxxxxxxxx}}";
    // The update turns note type 1 into a Cloze type before the notes arrive. The decks get 14
    // notes each, and the deletions add up to 224,000.
    plan.fill =
        "update col set models = '{\"1\": {\"id\": 1, \"name\": \"Cloze\", \"type\": 1}}';" +
        PlainNotes(448, "'" + clozes + "' || char(31) || printf('%.*c', 300, 'z')", "1 + i % 32");
    package("448 notes of 500 Cloze deletions each in 32 decks", plan);

    Deck tabs{"a text deck of \"a\" and 64 M tabs", folder + "/tabs.txt", folder + "/flat.txt"};
    // One letter, the tabs and the line feed make exactly 64 MB, all in one line.
    std::ofstream(tabs.path, std::ios::binary)
        << "a" + std::string(64 * kMegabyte - 2, '\t') + "\n";
    WriteFlatText(fs::file_size(tabs.path), tabs.flatPath);
    decks.push_back(tabs);
    return decks;
}

// What one import gave. `status` is the raw wait status, to be read with the W macros, and
// `output` holds the start of stdout and stderr together.
struct Run {
    double seconds = 0;
    double peakBytes = 0;
    int status = 0;
    std::string output;
};

// The peak memory that a child reports is the most its process held since its fork, so
// a child of this (large) program would report this program's size: the import runs as a
// child of a fresh, small copy of this program (started with kSpawn), which writes the
// import's status and peak memory on the pipe it is given.
constexpr std::string_view kSpawn = "--spawn-import";

// Runs in the fresh copy: starts the import as its only child, waits for it and reports. Its own
// exit status tells only whether the report was written.
int SpawnImport(char** argv) {
    // argv: kSpawn, pipe, address space, zandel, deck, output
    const int report = std::atoi(argv[1]);
    const auto addressSpace = static_cast<rlim_t>(std::strtoull(argv[2], nullptr, 10));
    const pid_t child = fork();
    if (child == 0) {
        close(report);
        // 0 means no limit. It is set in the child alone, so the spawner is not bound by it, and
        // it stays in force across execl.
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        // A pending alarm survives execl too; its signal then ends the import and shows up in the
        // reported status.
        alarm(kTimeoutSeconds);
        execl(argv[3], "zandel-cli", "--import", argv[4], argv[5], nullptr);
        // Reached only when execl fails. _exit skips the cleanup of state copied from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; Linux counts ru_maxrss in kilobytes, which
    // RunImport turns into bytes.
    wait4(child, &status, 0, &usage);
    const std::string line = std::to_string(status) + " " + std::to_string(usage.ru_maxrss);
    return write(report, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

// zandel-cli --import DECK in a process of its own, under an address-space limit when one
// is given.
Run RunImport(const std::string& self, const std::string& zandel, const std::string& deck,
              const std::string& output, std::size_t addressSpace = 0) {
    // Clears the output of an earlier run before the clock starts, so its removal is not timed.
    fs::remove_all(output);
    int outputPipe[2];
    int reportPipe[2];
    if (pipe(outputPipe) != 0 || pipe(reportPipe) != 0)
        std::abort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t spawner = fork();
    if (spawner == 0) {
        dup2(outputPipe[1], 1);
        dup2(outputPipe[1], 2);
        close(outputPipe[0]);
        close(reportPipe[0]);
        // The pipe's descriptor stays open across execl under the same number, so passing that
        // number as text is enough.
        const std::string report = std::to_string(reportPipe[1]);
        const std::string limit = std::to_string(addressSpace);
        execl(self.c_str(), self.c_str(), kSpawn.data(), report.c_str(), limit.c_str(),
              zandel.c_str(), deck.c_str(), output.c_str(), nullptr);
        _exit(127);
    }
    // The parent must drop its own write ends, or the reads below would never see the end of the
    // data.
    close(outputPipe[1]);
    close(reportPipe[1]);
    Run run;
    char chunk[4096];
    // Reading goes on after enough text is kept, since a full pipe would block the import. With
    // chunks of up to 4096 bytes, at most 8191 are kept.
    for (ssize_t got; (got = read(outputPipe[0], chunk, sizeof chunk)) > 0;) {
        if (run.output.size() < 4096)
            run.output.append(chunk, static_cast<std::size_t>(got));
    }
    // The report can wait until the output is drained: it is one short line that fits in the pipe,
    // so the spawner does not block on it.
    std::string report;
    for (ssize_t got; (got = read(reportPipe[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<std::size_t>(got));
    close(outputPipe[0]);
    close(reportPipe[0]);
    int spawnerStatus = 0;
    waitpid(spawner, &spawnerStatus, 0);
    // The time includes starting the spawner and the import, a cost that hostile and flat decks
    // bear alike.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long peakKilobytes = 0;
    // An empty report means the spawner never got as far as writing one, so there is nothing to
    // measure.
    if (std::sscanf(report.c_str(), "%d %ld", &run.status, &peakKilobytes) != 2)
        std::abort();
    run.peakBytes = static_cast<double>(peakKilobytes) * 1024;
    return run;
}

// Turns a run into a table cell. The signal is tested first because an exit status has meaning
// only for a process that exited by itself.
std::string Outcome(const Run& run) {
    if (WIFSIGNALED(run.status))
        return "killed by signal " + std::to_string(WTERMSIG(run.status));
    const std::string first = run.output.substr(0, run.output.find('\n'));
    // Cuts the line before " to ", which drops the destination; a line without it is kept whole.
    if (WEXITSTATUS(run.status) == 0)
        return first.substr(0, first.find(" to "));
    // zandel-cli: "DECK" cannot be read as ...: the reason.
    const std::size_t afterName = first.find("\" ");
    // Skips the quoted deck name, a path in the temporary folder, and keeps up to 200 characters.
    // Without a closing quote and space the line is taken from its start.
    return "refused: " + first.substr(afterName == std::string::npos ? 0 : afterName + 2, 200);
}

// Any signal counts, the timeout's included. A refusal with another reason does not, as refusing a
// deck is an accepted outcome.
bool RanOutOfMemory(const Run& run) {
    return WIFSIGNALED(run.status) || run.output.find("bad_alloc") != std::string::npos ||
           run.output.find("out of memory") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    // The spawner's call must be caught before the benchmark library parses the arguments. Seven
    // are the program, the mark and the five values; passing argv + 1 puts the mark at index 0.
    if (argc == 7 && argv[1] == kSpawn)
        return SpawnImport(argv + 1);
    // execl does not search PATH, so the copy is started by the full path of the running
    // executable, however this one was called.
    const std::string self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    const char* other = std::getenv("ZANDEL_CLI");
    const std::string zandel = other != nullptr ? other : ZANDEL_CLI_PATH;
    char pattern[] = "/tmp/sqa-hostile-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;
    const std::vector<Deck> decks = MakeDecks(folder);
    std::map<std::string, Run> hostile;
    std::map<std::string, Run> flat;
    for (const Deck& deck : decks) {
        // `deck` is captured by value, while the maps and paths are captured by reference and must
        // outlive the run of the benchmarks, as they do in main.
        const auto measure = [&, deck](benchmark::State& state, bool isFlat) {
            Run last;
            for (auto _ : state) {
                last = RunImport(self, zandel, isFlat ? deck.flatPath : deck.path, folder + "/out");
                // The time is the one RunImport took, so clearing the old output does not count;
                // UseManualTime below makes the library use it.
                state.SetIterationTime(last.seconds);
            }
            state.counters["deck_bytes"] =
                static_cast<double>(fs::file_size(isFlat ? deck.flatPath : deck.path));
            state.counters["peak_rss_bytes"] = last.peakBytes;
            (isFlat ? flat : hostile)[deck.name] = last;
        };
        benchmark::RegisterBenchmark(("BM_Import/" + deck.name).c_str(),
                                     [measure](benchmark::State& s) { measure(s, false); })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Baseline_FlatDeckOfTheSameSize/" + deck.name).c_str(),
                                     [measure](benchmark::State& s) { measure(s, true); })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();

    bool allBounded = true;
    std::printf(
        "\n| deck | bytes | time | flat | ratio | peak | flat | ratio | goal 2x+32 MB | "
        "under --as 2x+64 MB |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Deck& deck : decks) {
        const auto bytes = static_cast<double>(fs::file_size(deck.path));
        const Run& h = hostile[deck.name];
        const Run& f = flat[deck.name];
        // A deck of 64 MB gets 2 * 64 + 64 = 192 MB of address space here, while the goal below
        // for its unlimited peak is 160 MB.
        const std::size_t limit = 2 * static_cast<std::size_t>(bytes) + 64 * kMegabyte;
        // A single extra run outside the benchmarks; its time and peak do not enter the table,
        // only its outcome.
        const Run limited = RunImport(self, zandel, deck.path, folder + "/limited", limit);
        const bool withinGoal = h.peakBytes <= 2 * bytes + 32.0 * kMegabyte;
        // One miss makes the whole program exit with 1. The time ratios are printed but do not
        // affect this.
        allBounded = allBounded && withinGoal && !RanOutOfMemory(limited);
        std::printf(
            "| %s | %.0f | %.3f s | %.3f s | %.2fx | %.1f MB | %.1f MB | %.2fx | %s | %s |\n",
            deck.name.c_str(), bytes, h.seconds, f.seconds, h.seconds / f.seconds,
            h.peakBytes / kMegabyte, f.peakBytes / kMegabyte, h.peakBytes / f.peakBytes,
            withinGoal ? "within" : "MISSED", Outcome(limited).c_str());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    benchmark::Shutdown();
    return allBounded ? 0 : 1;
}
