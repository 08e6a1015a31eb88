#include "picbatch/error_report.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "picbatch/trap.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::array<std::pair<ErrorNumber, std::string_view>, 26> messages = {{
    {illegalFunctionCall, "Illegal function call"},
    {outOfMemory, "Out of memory"},
    {outOfStringSpace, "Out of string space"},
    {deviceTimeout, "Device timeout"},
    {deviceFault, "Device fault"},
    {outOfPaper, "Out of paper"},
    {badFileNameOrNumber, "Bad file name or number"},
    {fileNotFound, "File not found"},
    {badFileMode, "Bad file mode"},
    {fileAlreadyOpen, "File already open"},
    {deviceIoError, "Device I/O error"},
    {inputPastEndOfFile, "Input past end of file"},
    {badFileName, "Bad file name"},
    {deviceUnavailable, "Device unavailable"},
    {permissionDenied, "Permission denied"},
    {diskNotReady, "Disk not ready"},
    {diskMediaError, "Disk-media error"},
    {pathFileAccessError, "Path/File access error"},
    {pathNotFound, "Path not found"},
    {stringSpaceCorrupt, "String space corrupt"},
    {outOfStackSpace, "Out of stack space"},
    {requiresDos210, "Requires DOS 2.10 or later"},
    {runtimeInitializationError, "Error during run-time initialization"},
    {startupOutOfMemory, "Out of memory"},
    {memoryArenaError, "DOS memory-arena error"},
    {farHeapCorrupt, "Far heap corrupt"},
}};

constexpr std::string_view lineEnd = "\r\n";

// FNV-1a: stable from build to build, so a reported code keeps naming the same file.
std::uint16_t fileHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

std::string_view errorMessage(ErrorNumber number) {
    for (const auto& [candidate, text] : messages) {
        if (candidate == number) return text;
    }
    return "Unprintable error";
}

Text locationCode(const std::source_location& where) {
    std::string_view file = where.file_name();
    if (auto slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    char code[16];
    std::snprintf(code, sizeof code, "%04X:%04X", fileHash(file), where.line() & 0xFFFFu);
    return code;
}

std::string_view messageOnlyReport(ErrorNumber number, std::span<char> buffer) {
    std::size_t used = 0;
    for (std::string_view part : {lineEnd, errorMessage(number), lineEnd}) {
        const std::size_t size = std::min(part.size(), buffer.size() - used);
        std::copy_n(part.data(), size, buffer.data() + used);
        used += size;
    }
    return {buffer.data(), used};
}

Text errorReport(ErrorNumber number, std::optional<int> section,
                 const std::source_location& where) {
    Text report(lineEnd);
    report += errorMessage(number);
    if (!isMessageOnlyCondition(number)) {
        report += " in ";
        if (section) report += "line " + std::to_string(*section) + " of ";
        report += "module ";
        report += moduleName;
        report += " at address ";
        report += locationCode(where);
    }
    report += lineEnd;
    return report;
}

}  // namespace doomtools::picbatch
