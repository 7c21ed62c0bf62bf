// One conversion's process-wide state in one place.
//
// The recognition, table-reading and model classes keep their state
// in their own units (the date-order tally, the parse-as-is flag and the
// separator candidates, the account and security registries, the regional
// values, the display formats). A conversion builds that
// state up; ResetConversionState puts every such value back to where a fresh
// process starts, so that each fresh load (and each test) begins alike.
#pragma once

// Clears the account and security registries, the date-order state and the
// years, the table-reading flags, the forced decimal separator and the display
// date formats, and restores the regional values taken at start-up. The
// writer keeps no state of a conversion: its options are given to each write.
//
// Transactions must not outlive this call: the registries own their accounts
// and securities.
void ResetConversionState();
