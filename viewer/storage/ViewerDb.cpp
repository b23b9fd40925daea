/*
 * Runs each statement between startStatement, which opens the file if needed and traces the text,
 * and finishStatement, which records the error and traces the outcome. The last error text is
 * shared state: success does not clear it, so it means something only after a failure.
 */
#include "storage/ViewerDb.h"

#include <cstring>

#include "foundation/Trace.h"
#include "storage/SqlTrace.h"

namespace {

ViewerDb::Translator g_translator = nullptr;

}  // namespace

void ViewerDb::setTranslator(Translator translator) { g_translator = translator; }

StringC ViewerDb::tr(const char* text) const { return g_translator ? g_translator(context, text) : StringC(text); }

StringC ViewerDb::tr(const char* text, const StringC& name) const {
    const StringC translated = tr(text);
    const char* all = translated.CStr();
    const char* at = strstr(all, "%1");
    if (at == nullptr) return translated;
    // Skips the two characters of "%1". The name is inserted as it is, so a "%1" inside it is not
    // filled again.
    return StringC(all, 0, static_cast<int>(at - all)) + name + (at + 2);
}

bool ViewerDb::open(const StringC& path) {
    if (db.IsOpen()) return false;
    fileName = path;
    return openDatabase();
}

bool ViewerDb::openDatabase() {
    if (db.IsOpen()) return false;
    if (!db.Open(fileName.CStr(), kBusyTimeoutMs)) return fail(db.ErrorText());
    // The connection already counts as open here, so statements run by prepareConnection do not
    // open it again. When preparation fails it is closed, and the next statement tries both steps
    // anew.
    if (prepareConnection()) return true;
    db.Close();
    return false;
}

bool ViewerDb::fail(const StringC& text) {
    lastErrorText = text;
    return false;
}

bool ViewerDb::startStatement(const char* format) {
    if (!db.IsOpen() && fileName.Length() > 0 && !openDatabase()) return false;
    // The format is traced, not the finished statement, so the values stay out of the trace.
    TraceSqlQuery(format);
    if (db.IsOpen()) return true;
    DebugPrintLevelMask(3, TRACE_MASK_DEFAULT, "FAILED. ERROR: Database not set");
    return fail(tr("Database not set"));
}

bool ViewerDb::finishStatement(bool ok) {
    if (!ok) lastErrorText = db.ErrorText();
    TraceSqlResult(ok, lastErrorText);
    return ok;
}

bool ViewerDb::runTransaction(const std::function<bool()>& body) {
    if (!exec("BEGIN TRANSACTION")) return false;
    if (body() && exec("COMMIT")) return true;
    rollback();
    return false;
}

// Quiet: the message of the statement that failed is the one to show.
void ViewerDb::rollback() {
    // SQLite ends the transaction by itself after some errors; a ROLLBACK would then fail. The
    // database is called directly because exec would overwrite the first error's text on failure.
    if (!db.InTransaction()) return;
    TraceSqlQuery("ROLLBACK");
    TraceSqlResult(db.Exec("ROLLBACK"), db.ErrorText());
}

bool ViewerDb::readDefaultName(const char* query, const char* missing, StringC& name) {
    bool found = false;
    const bool ok = forEachRow(
        [&](const SQLiteRowC& row) {
            // A row whose name is NULL counts as missing, just like no row.
            found = !row.IsNull(0);
            if (found) name = row.Text(0);
            return false;
        },
        query);
    return ok && (found || fail(tr(missing)));
}
