#pragma once
// How the host's errno values become the program's run-time errors, for the list file.

#include <optional>
#include <string>

#include "base/run_error.hpp"

namespace doomtools {

// Failures of the device itself: raised as they are, whatever was being done.
// EIO 57, ENXIO and ENODEV 68, ENOMEDIUM 71, EMEDIUMTYPE 72; nullopt for any other errno.
std::optional<ErrorNumber> hardwareFailureError(int error);

// Opening the list itself: no such file 53, permission 75, a lock 70, memory 7, and 53 for the
// rest (no free descriptor, a symbolic link loop and the like).
ErrorNumber listOpenFailureError(int error);

// Entering a directory on the way to the list: a missing one 76, permission 75, memory 7.
ErrorNumber directoryFailureError(int error);

// Reading or closing an open list: 57 for a character device; for a disk file 70 on a lock,
// the hardware errors as above, else 75.
ErrorNumber transferFailureError(int error, bool characterDevice);

// The system's words for an errno, as a reason gives them after its subject: "permission
// denied", "input/output error".
std::string systemWords(int error);

}  // namespace doomtools
