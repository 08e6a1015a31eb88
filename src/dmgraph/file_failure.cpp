#include "dmgraph/file_failure.hpp"

namespace doomtools::dmgraph {

std::string problemOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileFailure& fileFailure) {
        return fileFailure.file + ": " + fileFailure.what();
    } catch (const std::bad_alloc&) {
        // Only outside every step about a file: those name their file (see aboutFile).
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "failed for an unknown reason";
    }
}

}  // namespace doomtools::dmgraph
