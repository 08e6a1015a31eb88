#include "dosfs/file_errors.hpp"

#include <cerrno>
#include <cstring>

namespace doomtools {
namespace {

// A lock or share held by someone else. Linux no longer enforces mandatory locks, but a
// file system or device that does reports them with these.
bool isLockFailure(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EDEADLK || error == EBUSY ||
           error == ETXTBSY;
}

bool isPermissionFailure(int error) {
    return error == EACCES || error == EPERM;
}

}  // namespace

std::optional<ErrorNumber> hardwareFailureError(int error) {
    switch (error) {
        case EIO:
            return deviceIoError;
        case ENXIO:
        case ENODEV:
            return deviceUnavailable;
        case ENOMEDIUM:
            return diskNotReady;
        case EMEDIUMTYPE:
            return diskMediaError;
        default:
            return std::nullopt;
    }
}

ErrorNumber listOpenFailureError(int error) {
    if (auto hardware = hardwareFailureError(error)) return *hardware;
    // ENOTDIR faults the path rather than the file, so it has to be picked out before the
    // fallback; ENOENT has no test and reaches fileNotFound.
    if (error == ENOTDIR) return pathNotFound;
    if (isPermissionFailure(error)) return pathFileAccessError;
    if (isLockFailure(error)) return permissionDenied;
    if (error == ENOMEM) return outOfMemory;
    return fileNotFound;
}

ErrorNumber directoryFailureError(int error) {
    if (auto hardware = hardwareFailureError(error)) return *hardware;
    if (isPermissionFailure(error)) return pathFileAccessError;
    if (isLockFailure(error)) return permissionDenied;
    if (error == ENOMEM) return outOfMemory;
    return pathNotFound;
}

ErrorNumber transferFailureError(int error, bool characterDevice) {
    // Tested first so that a device gives one error whatever the errno: EAGAIN yields 57 here, but
    // 70 for a disk file.
    if (characterDevice) return deviceIoError;
    if (isLockFailure(error)) return permissionDenied;
    if (auto hardware = hardwareFailureError(error)) return *hardware;
    return pathFileAccessError;
}

std::string systemWords(int error) {
    std::string words = std::strerror(error);
    // The system's messages start a sentence; after a subject and a colon they do not.
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z' &&
        !(words.size() > 1 && words[1] >= 'A' && words[1] <= 'Z')) {
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    }
    return words;
}

}  // namespace doomtools
