/*
 * Loads the parameter file once into a database object and copies its keys into plain members,
 * which the getters return. language() goes back to the loaded database, while setTavoPath()
 * updates both the member and the database. After releaseDatabase() the members keep their values,
 * and the next readConfiguration() loads the file again.
 */
#include "app/TelSettings.h"

#include <new>

#include "app/TELAppPaths.h"
#include "params/UniParamValueC.h"
#include "params/UniParamsDbSQLite.h"

// Pairs a key with the member it fills, so that one loop in readKeys() serves all flags. A new
// flag needs a table entry and a larger array size in the header.
struct TelSettings::FlagKey {
    const char* key;
    bool TelSettings::*value;
};

// The flags in reading order; CHOOSE_LANGUAGE and TAVO_PATH follow them.
const TelSettings::FlagKey TelSettings::kFlagKeys[11] = {
    {"SHOW_CLASS_COLUMN", &TelSettings::showClassColumn_},
    {"SHOW_TIME_COLUMN", &TelSettings::showTimeColumn_},
    {"SHOW_LOG_FILE_COLUMN", &TelSettings::showLogFileColumn_},
    {"SHOW_EVENT_COLUMN", &TelSettings::showEventColumn_},
    {"SHOW_NO_COLUMN", &TelSettings::showNoColumn_},
    {"SHOW_SOURCE_COLUMN", &TelSettings::showSourceColumn_},
    {"SHOW_LOG_SOURCE_COLUMN", &TelSettings::showLogSourceColumn_},
    {"SHOW_PARTNER_COLUMN", &TelSettings::showPartnerColumn_},
    {"USE_SQLITE_STORAGE", &TelSettings::useSQLiteStorage_},
    {"AUTOLOAD_DEFAULT_SESSION", &TelSettings::autoloadDefaultSession_},
    {"AUTOLOAD_DEFAULT_FILTER", &TelSettings::autoloadDefaultFilter_},
};

TelSettings::TelSettings() = default;

// Defined here because unique_ptr needs the complete database type to delete it, and the header
// only declares it.
TelSettings::~TelSettings() = default;

bool TelSettings::readConfiguration() {
    lastError_ = StringC();
    const StringC path(TELAppPaths::configFilePath().c_str());
    // readKeys() uses db_ unchecked, so it may run only after a successful load.
    return loadDatabase(path) && readKeys(path);
}

// A load that succeeded is not repeated: the settings dialog edits the
// loaded model, and later reads take its values from there.
bool TelSettings::loadDatabase(const StringC& path) {
    if (!db_) {
        db_.reset(new (std::nothrow) UniParamsDbSQLite);
        if (!db_) return false;
        db_->SetConnectionInfo(path, "", "");
    }
    // After a failed load db_ stays and loaded_ is false, so the next call tries again on the same
    // object.
    if (!loaded_) loaded_ = db_->Load(0);
    return loaded_;
}

bool TelSettings::readKeys(const StringC& path) {
    UniParamValueC value;
    for (const FlagKey& flag : kFlagKeys) {
        if (!db_->GetCurrentParameter(flag.key, value)) return fail(path);
        // Only positive numbers switch a flag on: 1 and 2 give true, 0 and -1 false.
        this->*flag.value = value.GetInt() > 0;
    }
    if (!db_->GetCurrentParameter("CHOOSE_LANGUAGE", value)) return fail(path);
    language_ = value.GetInt();
    if (!db_->GetCurrentParameter("TAVO_PATH", value)) return fail(path);
    tavoPath_ = value.GetText();
    return true;
}

// Put together rather than filled in, so that a path holding "%1" stays as it is.
bool TelSettings::fail(const StringC& path) {
    lastError_ = StringC("Error reading configuration. \r\nConfiguration file:\"") + path +
                 "\"\r\nLast database error: " + IntToString(db_->LastError(), 10) + ".\r\n Message : " +
                 db_->GetErrorText();
    return false;
}

int32_t TelSettings::language() {
    UniParamValueC value;
    // If the key cannot be read, the last known value is returned.
    if (loaded_ && db_->GetCurrentParameter("CHOOSE_LANGUAGE", value)) language_ = value.GetInt();
    return language_;
}

bool TelSettings::setTavoPath(const StringC& path) {
    tavoPath_ = path;
    return loaded_ && db_->SetCurrentStringParameter("TAVO_PATH", path);
}

bool TelSettings::releaseDatabase() {
    db_.reset();
    // Must fall together with db_: language() and setTavoPath() test loaded_ before they use the
    // pointer. Pointers handed out by database() are invalid from here on.
    loaded_ = false;
    return true;
}
