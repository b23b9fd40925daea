#pragma once

// What failed when a report's or a print's file could not be written, for
// the box that tells it.
enum class FileFailure {
    File,             // the file itself, or its folder
    TemporaryFolder,  // the temporary folder, which holds the new bytes of a file replaced in place
    KeptFolder,       // the user's folder that holds the old bytes of a file replaced in place
    NoRoom,           // no room for the new bytes in the file replaced in place, which is unchanged
    TooLarge,         // the new bytes pass a size limit of the file replaced in place, which is unchanged
    Unreadable,       // a file replaced in place, which must be readable too
    ForeignLink,      // a link on the way, of neither the user nor the folder's owner, in a shared sticky folder
    ForeignFile,      // the file, of neither the user nor the folder's owner, in a shared sticky folder
};
