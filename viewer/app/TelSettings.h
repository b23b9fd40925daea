#pragma once

#include <cstdint>
#include <memory>

#include "foundation/StringC.h"

class UniParamsDbC;

// The viewer's settings, read from the parameter file sorviconfig.dat of the
// user data folder. Until a key is read its value is the default.
class TelSettings {
public:
    TelSettings();
    ~TelSettings();
    TelSettings(const TelSettings&) = delete;
    TelSettings& operator=(const TelSettings&) = delete;

    // Reads every key; false when the file cannot be loaded (lastError()
    // empty) or a key is missing (lastError() holds the text to show; the
    // keys read before it keep their new values).
    bool readConfiguration();
    // The text of the last configuration error, for the caller's "Error" box.
    const StringC& lastError() const { return lastError_; }

    bool showNoColumn() const { return showNoColumn_; }
    bool showPartnerColumn() const { return showPartnerColumn_; }
    bool showTimeColumn() const { return showTimeColumn_; }
    bool showSourceColumn() const { return showSourceColumn_; }
    bool showEventColumn() const { return showEventColumn_; }
    bool showLogSourceColumn() const { return showLogSourceColumn_; }
    bool showClassColumn() const { return showClassColumn_; }
    bool showLogFileColumn() const { return showLogFileColumn_; }
    bool useSQLiteStorage() const { return useSQLiteStorage_; }
    bool autoloadDefaultFilter() const { return autoloadDefaultFilter_; }
    bool autoloadDefaultSession() const { return autoloadDefaultSession_; }
    StringC tavoPath() const { return tavoPath_; }
    // Reads CHOOSE_LANGUAGE again, so that a change made in the settings
    // dialog reaches what is read afterwards: 1 English, 2 German.
    int32_t language();

    // Keeps the path for this run and writes it to the file; false when the
    // write failed.
    bool setTavoPath(const StringC& path);
    // The parameter database of sorviconfig.dat; null before readConfiguration.
    UniParamsDbC* database() const { return db_.get(); }
    bool releaseDatabase();

private:
    struct FlagKey;
    static const FlagKey kFlagKeys[11];

    bool loadDatabase(const StringC& path);
    bool readKeys(const StringC& path);
    bool fail(const StringC& path);

    bool showNoColumn_ = true;
    bool showPartnerColumn_ = true;
    bool showTimeColumn_ = true;
    bool showSourceColumn_ = true;
    bool showEventColumn_ = true;
    bool showLogSourceColumn_ = true;
    bool showClassColumn_ = true;
    bool showLogFileColumn_ = true;
    bool useSQLiteStorage_ = false;
    bool autoloadDefaultFilter_ = true;
    bool autoloadDefaultSession_ = true;
    int32_t language_ = 1;
    StringC tavoPath_;

    std::unique_ptr<UniParamsDbC> db_;
    bool loaded_ = false;
    StringC lastError_;
};
