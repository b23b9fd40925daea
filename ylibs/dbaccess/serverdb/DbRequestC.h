#pragma once

#include "dbaccess/serverdb/DbRequestBaseC.h"

// A list request: filter values that the object's query turns into
// conditions. The host pattern is kept as the host and the event-type
// pattern as the event type. Patterns use "*" and "?" as wildcards.
class DbRequestC : public DbRequestBaseC {
public:
    // maxAgeDays -1: no age limit. Every argument is copied.
    explicit DbRequestC(const char* hostPattern = nullptr, const char* eventTypePattern = nullptr,
                        const DateTimeC* createdAfter = nullptr, const DateTimeC* createdBefore = nullptr,
                        int32_t maxAgeDays = -1, const char* descriptionPattern = nullptr,
                        int32_t applicationMask = 0, int32_t categoryMask = 0);
    DbRequestC(const DbRequestC& other);
    ~DbRequestC() override;

    int32_t GetSubQuery() const { return subQuery_; }
    void SetSubQuery(int32_t subQuery) { subQuery_ = subQuery; }
    const DateTimeC* GetCreatedAfter() const { return createdAfter_.get(); }
    const DateTimeC* GetCreatedBefore() const { return createdBefore_.get(); }
    int32_t GetMaxAgeDays() const { return maxAgeDays_; }
    const char* GetDescriptionPattern() const { return TextOf(descriptionPattern_); }
    int32_t GetApplicationMask() const { return applicationMask_; }
    int32_t GetCategoryMask() const { return categoryMask_; }

private:
    int32_t subQuery_ = 0;
    std::unique_ptr<DateTimeC> createdAfter_;
    std::unique_ptr<DateTimeC> createdBefore_;
    int32_t maxAgeDays_;
    OptionalText descriptionPattern_;
    int32_t applicationMask_;
    int32_t categoryMask_;
};
