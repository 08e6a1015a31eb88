#pragma once
// In a sanitized build, what the programs a test starts report goes to files of their own
// instead of their terminals, where a test reading the screen would not notice it. Each test
// then fails with every report that came while it ran.

namespace doomtools::picbatch::test {

// Adds a failure for each report written since the last look, with its text, and removes it.
// Called after each test and once more after the last; the reports' own test calls it too.
void failOnChildSanitizerReports();

}  // namespace doomtools::picbatch::test
