#pragma once

// What the readers built on the commands answer.
enum class PageRead {
    Done,
    BadArgument,     // no place for the answer
    NoRoom,          // the place for a copy of the page is too small
    PageUnreadable,  // a page (or the extra sector count) could not be read
    UnknownFormat,   // an RD page of a format the SDK does not know
    MarkMissing,     // an A5 RD page without its 'S' 'W' 2 mark
    TooManyEntries,  // an A5 entry table longer than its places
};

// Whether a password's text is acceptable.
enum class PasswordText {
    Valid,
    Missing,          // no text at all
    Empty,
    OutsideAlphabet,  // a byte outside 0x21..0x7E
};
