/*
 * Keeps errors as ids with values and turns them into text only when asked, so one error can be
 * shown in several languages. An id is the index of its row in a constant table, which the
 * compiler checks. Text walks the parts in order, gets each row's wording from the caller's
 * function and has Filled put the values in; English is the same walk with the table's own
 * wording.
 */
#include "sources/SourceError.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace {

using Id = SourceError::Id;
constexpr bool kTranslated = true;
constexpr bool kAsWritten = false;

// Every text the sources report. The German window shows those read as
// written in English, as it always has; the catalogue has the others.
constexpr SourceError::Template kTemplates[] = {
    {Id::Outside, "%1", kAsWritten},
    {Id::FileInitFailed, "Error initialising Tavo file log. %1", kAsWritten},
    {Id::FileOpenFailed, "Error openig file: \"%1\".", kAsWritten},
    {Id::NotRegularFile, "Not a regular file", kTranslated},
    {Id::FileReadFailed, "Error reading file: \"%1\".", kTranslated},
    {Id::LineUnparsed, "Error parsing log file on line %1.", kAsWritten},
    {Id::LineWrongDate, "Error parsing log file on line %1. Wrong date format.", kAsWritten},
    {Id::LineWithNul, "Error parsing log file on line %1. The line holds NUL bytes.", kTranslated},
    {Id::OutOfMemory, "out of memory", kTranslated},
    {Id::TooBig, "The log \"%1\" does not fit in memory.", kTranslated},
    {Id::Stopped, "The read was stopped.", kTranslated},
    {Id::WrongPattern, "Internal error. Wrong pattern.", kAsWritten},
    {Id::JournalOpenFailed, "Error openig System Event Log.", kAsWritten},
    {Id::JournalReadFailed, "Error reading System Event Log.", kTranslated},
    {Id::JournalPathFailed, "\"%1\": %2", kAsWritten},
    {Id::JournalNotToItsEnd, "The journal was not read to its end.", kTranslated},
    {Id::JournalBroken, "The journal could not be read to its end: %1.", kTranslated},
    {Id::JournalShort, "The journal \"%1\" holds %2 entries; %3 of them could be read.", kTranslated},
    {Id::JournalDamaged, "The journal file \"%1\" is truncated or damaged.", kTranslated},
    {Id::ConnectFailed, "Connection to database failed.", kAsWritten},
    {Id::DriverMessage, "Error message: %1", kAsWritten},
    {Id::NotConnected, "Not connected to Tavo Log database.", kAsWritten},
    {Id::DatabaseReadFailed, "Error reading Tavo log from database. Error code: %1. Error Message %2 ", kAsWritten},
    {Id::NoAnswer, "The database did not answer within %1 seconds.", kTranslated},
    {Id::NoFreeConnection, "All %1 database connections are in use.", kTranslated},
};

// Text indexes the table by id without a search, so a row out of place would show another error's
// words.
constexpr bool InIdOrder() {
    for (size_t i = 0; i < std::size(kTemplates); ++i)
        if (static_cast<size_t>(kTemplates[i].id) != i) return false;
    // Catches a missing or surplus row at the end. An Id added after NoFreeConnection must be
    // named here in its stead.
    return std::size(kTemplates) == static_cast<size_t>(Id::NoFreeConnection) + 1;
}
static_assert(InIdOrder(), "one row per Id, in its order");

}  // namespace

SourceError::SourceError(Id id, std::vector<std::string> values) : parts{{id, std::move(values)}} {}

// The text becomes the value of a bare "%1" template, so percent signs in a driver's message stay
// as they are. Null or empty gives an error without parts, for which IsEmpty is true.
SourceError SourceError::Outside(const char* text) {
    return text == nullptr || text[0] == '\0' ? SourceError() : SourceError(Id::Outside, {text});
}

// Copies all parts of the cause, so a cause that has its own cause keeps the whole chain in order.
SourceError& SourceError::Because(const SourceError& cause) {
    parts.insert(parts.end(), cause.parts.begin(), cause.parts.end());
    return *this;
}

std::string SourceError::Text(const TemplateText& templateText) const {
    std::string text;
    for (const Part& part : parts) {
        // Compares addresses to find the first part, which gets no blank before it.
        if (&part != &parts.front()) text += ' ';
        text += Filled(templateText(kTemplates[static_cast<size_t>(part.id)]), part.values);
    }
    return text;
}

StringC SourceError::English() const {
    return StringC(Text([](const Template& row) { return std::string(row.english); }).c_str());
}

std::span<const SourceError::Template> SourceError::Templates() { return kTemplates; }

std::string SourceError::Filled(const std::string& text, const std::vector<std::string>& values) {
    std::string filled;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // The marker is one digit: with values {"a", "10", "7"}, "%2" takes index 1 and gives
        // "10". A marker without a value stays in the text as written.
        if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < values.size()) {
            filled += values[static_cast<size_t>(next - '1')];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
