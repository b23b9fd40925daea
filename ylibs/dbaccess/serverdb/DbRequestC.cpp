/*
 * Builds and copies list requests, keeping the filters that the base record has no field for.
 */
#include "dbaccess/serverdb/DbRequestC.h"

// A request names no single row, so id and serial number are -1 and the created time is absent.
// The description pattern is kept apart, and GetDescription therefore returns null.
DbRequestC::DbRequestC(const char* hostPattern, const char* eventTypePattern, const DateTimeC* createdAfter,
                       const DateTimeC* createdBefore, int32_t maxAgeDays, const char* descriptionPattern,
                       int32_t applicationMask, int32_t categoryMask)
    : DbRequestBaseC(-1, nullptr, eventTypePattern, -1, hostPattern, nullptr),
      createdAfter_(CopyTime(createdAfter)),
      createdBefore_(CopyTime(createdBefore)),
      maxAgeDays_(maxAgeDays),
      descriptionPattern_(CopyText(descriptionPattern)),
      applicationMask_(applicationMask),
      categoryMask_(categoryMask) {}

// The two time limits are cloned, as the base does with its time.
DbRequestC::DbRequestC(const DbRequestC& other)
    : DbRequestBaseC(other),
      subQuery_(other.subQuery_),
      createdAfter_(CopyTime(other.createdAfter_.get())),
      createdBefore_(CopyTime(other.createdBefore_.get())),
      maxAgeDays_(other.maxAgeDays_),
      descriptionPattern_(other.descriptionPattern_),
      applicationMask_(other.applicationMask_),
      categoryMask_(other.categoryMask_) {}

DbRequestC::~DbRequestC() = default;
