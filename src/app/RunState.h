// One conversion's process-wide state in one place.
//
// The recognition, table-reading, model and writer classes keep their state
// in their own units (the date-order tally, the parse-as-is flag and the
// separator candidates, the account and security registries, the writer
// options, the regional values, the display formats). A conversion builds that
// state up; ResetConversionState puts every such value back to where a fresh
// process starts, so that each fresh load (and each test) begins alike.
#pragma once

// Clears the account and security registries, the date-order state and the
// years, the table-reading flags, the forced decimal separator, the writer
// options and the display date formats, and restores the regional values taken
// at start-up. The writer's clock and its time-based reference counter are
// left alone: the counter keeps time-based ids unique for the whole process,
// and the clock is the system's unless a test fixed it.
//
// Transactions must not outlive this call: the registries own their accounts
// and securities.
void ResetConversionState();
