// Figures of the entry storages: 1,000,000 entries into the SQLite storage and
// read back by time, against the sqlite3 shell importing the same rows in one
// transaction; and the memory merge of 10 sources of 100,000 entries each.
//
// Run: cmake --build build --target storage_bench && build/viewer/storage/storage_bench [rows [runs]]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ListSource.h"
#include "sources/EntryFilter.h"
#include "storage/MemoryStorage.h"
#include "storage/SQLiteStorage.h"

namespace {

// Generates rows by index and times two ways of handling them. WriteRows puts each row both into a
// ListSource and into a CSV file, so it has to run before the timed loop, in which StoreOnce feeds
// the source to a new SQLiteStorage and RunShell has the sqlite3 shell import the file.
// BenchMemory builds its own sources and times only the walk over their merged entries. Run times
// are gathered in vectors, which Spread and Median reduce to the printed figures.
constexpr char kTable[] =
    "CREATE TABLE EntriesStorage (entry INTEGER DEFAULT 0, local_addr VARCHAR(255), "
    "remote_addr VARCHAR(255), event VARCHAR(512), arg VARCHAR(255), app_type INTEGER, "
    "mode_type INTEGER, type INTEGER, source VARCHAR(255));\n"
    "CREATE INDEX EntriesStorage_entry ON EntriesStorage (entry);\n"
    "CREATE INDEX EntriesStorage_app_type ON EntriesStorage (app_type);\n"
    "CREATE INDEX EntriesStorage_mode_type ON EntriesStorage (mode_type);\n"
    "CREATE INDEX EntriesStorage_type ON EntriesStorage (type);\n"
    "PRAGMA synchronous=OFF;\nPRAGMA journal_mode=MEMORY;\n";

constexpr time_t kBase = 1700000000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Owns the characters that an EntryRow only points to through c_str(), so it must outlive the row
// made from it.
struct Texts {
    std::string local, remote, event, arg;
};

// The moduli make the first three texts repeat while arg is unique to the row: i = 100 gives
// host-3, guest-11, event 100 and arg 100.
Texts TextsOf(long i) {
    return {"host-" + std::to_string(i % 97), "guest-" + std::to_string(i % 89),
            "Event text number " + std::to_string(i % 300), "arg " + std::to_string(i)};
}

// The row i of the SQLite figures: three entries per second.
EntryRow RowOf(long i, const Texts& t) {
    // For i = 7 this is kBase + 2, app 2, mode 2 and type 1; app and mode both follow i % 3, so
    // they change together.
    return {kBase + i / 3, t.arg.c_str(), t.local.c_str(), t.remote.c_str(), t.event.c_str(),
            int32_t{1} << (i % 3), static_cast<int32_t>(1 + i % 3), static_cast<int32_t>(i % 6)};
}

double RunShell(const std::string& script) {
    const auto start = std::chrono::steady_clock::now();
    if (system(script.c_str()) != 0) return -1;
    return Seconds(start);
}

// Median and range of a figure's runs, as "median s (min-max)".
std::string Spread(std::vector<double> runs, int digits = 2) {
    std::sort(runs.begin(), runs.end());
    char text[64];
    snprintf(text, sizeof text, "%.*f s (%.*f-%.*f)", digits, runs[runs.size() / 2], digits, runs.front(), digits,
             runs.back());
    return text;
}

// Needs at least one run. With an even count it takes the upper of the two middle values, as
// Spread does: the third of four.
double Median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void WriteRows(ListSource& source, long rows, const std::string& folder) {
    std::ofstream csv(folder + "/rows.csv");
    for (long i = 0; i < rows; ++i) {
        const Texts t = TextsOf(i);
        const EntryRow row = RowOf(i, t);
        source.add(row);
        // The order must match the columns of kTable, because the import goes by position. Fields
        // are written without quotes, which works as long as the texts of TextsOf hold no comma,
        // quote or line break.
        csv << row.time << ',' << t.local << ',' << t.remote << ',' << t.event << ',' << t.arg << ',' << row.app
            << ',' << row.mode << ',' << row.type << ",bench.log\n";
    }
    std::ofstream(folder + "/import.sql") << kTable << ".mode csv\nBEGIN;\n.import " << folder
                                          << "/rows.csv EntriesStorage\nCOMMIT;\n";
}

// One store of every entry into a new SQLite storage; false on a failure or a wrong read back.
bool StoreOnce(ListSource& source, long rows, double& stored, double& readBack) {
    auto start = std::chrono::steady_clock::now();
    SQLiteStorage storage;
    StringC name;
    if (!storage.init() || !storage.RegisterSource(&source)) {
        printf("SQLite storage failed: %s\n", storage.lastError().CStr());
        return false;
    }
    const LogEntry* entry = storage.query(EntryFilter(), name);  // commits the registration
    // This time covers opening the storage, registering the source and fetching the first entry;
    // the read back below covers the rest of the walk.
    stored = Seconds(start);
    start = std::chrono::steady_clock::now();
    long read = 0;
    time_t last = 0;
    bool ordered = true;
    for (; entry != nullptr; entry = storage.next(name), ++read) {
        // Equal times must pass, since three neighbouring rows share a second.
        ordered = ordered && entry->time.GetTime() >= last;
        last = entry->time.GetTime();
    }
    readBack = Seconds(start);
    if (ordered && read == rows) return true;
    printf("SQLite storage: WRONG RESULT (%ld of %ld entries read back%s)\n", read, rows,
           ordered ? "" : ", out of time order");
    return false;
}

void BenchSQLite(long rows, int runs, const std::string& folder) {
    ListSource source("bench.log");
    WriteRows(source, rows, folder);
    // SQLite looks at TMPDIR when it places temporary files, and the shell process inherits it, so
    // this has to come before the first run.
    setenv("TMPDIR", folder.c_str(), 1);
    const std::string db = folder + "/shell.db";
    std::vector<double> stores, reads, shells;
    for (int run = 0; run < runs; ++run) {
        double stored = 0, readBack = 0;
        if (!StoreOnce(source, rows, stored, readBack)) return;
        stores.push_back(stored);
        reads.push_back(readBack);
        shells.push_back(RunShell("sqlite3 " + db + " < " + folder + "/import.sql > /dev/null"));
        // The script creates its table anew, which would fail in the next run if the database were
        // still there.
        unlink(db.c_str());
    }
    printf("SQLite storage, %ld entries, %d runs taking turns with the shell: stored %s, read back by time %s\n",
           rows, runs, Spread(stores).c_str(), Spread(reads).c_str());
    printf("sqlite3 shell, same rows, .import in one transaction: %s\n", Spread(shells).c_str());
    // Above 1 the storage is the slower one: medians of 3 s and 2 s print 1.50x.
    printf("SQLite storage / shell (medians): %.2fx\n", Median(stores) / Median(shells));
}

void BenchMemory(int runs) {
    constexpr int kSources = 10;
    constexpr long kPerSource = 100000;
    // Declared before the storage, which is handed plain pointers, so the sources are destroyed
    // after it.
    std::vector<std::unique_ptr<ListSource>> sources;
    for (int s = 0; s < kSources; ++s) {
        sources.push_back(std::make_unique<ListSource>("source-" + std::to_string(s)));
        for (long i = 0; i < kPerSource; ++i) {
            const Texts t = TextsOf(i);
            // Each source holds every tenth second, shifted by its number: i = 2 in source 3 gives
            // kBase + 23. No two entries share a time, and consecutive entries in time order come
            // from different sources.
            sources.back()->add({kBase + i * kSources + s, t.arg.c_str(), t.local.c_str(), t.remote.c_str(),
                                 t.event.c_str(), 1, 1, static_cast<int32_t>(i % 6)});
        }
    }
    MemoryStorage storage;
    storage.init();
    for (auto& source : sources) storage.RegisterSource(source.get());
    std::vector<double> merges;
    long merged = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        StringC name;
        // Counted afresh in each run, so the printed total is that of the last run and not a sum.
        merged = 0;
        for (const LogEntry* e = storage.query(EntryFilter(), name); e != nullptr; e = storage.next(name)) ++merged;
        merges.push_back(Seconds(start));
    }
    printf("Memory merge: %d sources x %ld entries: %ld entries in %s, %.1f million/s (median)\n", kSources,
           kPerSource, merged, Spread(merges, 3).c_str(), merged / Median(merges) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? atol(argv[1]) : 1000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    std::string pattern = "/tmp/storage-bench-XXXXXX";
    // mkdtemp fills in the pattern in place and returns a pointer into it, so pattern must live,
    // unchanged, as long as folder is used.
    const char* folder = mkdtemp(pattern.data());
    if (folder == nullptr) return 1;
    BenchSQLite(rows, runs, folder);
    BenchMemory(runs);
    // Also reached when BenchSQLite gives up early, because it returns instead of exiting.
    std::filesystem::remove_all(folder);
    return 0;
}
