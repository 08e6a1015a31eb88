#include "base/close_all_files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/run_error.hpp"

namespace picbatch {
namespace {

TEST(CloseAllFiles, RunsEveryRegisteredActionInOrder) {
    std::string ran;
    CloseAllRegistration first([&] { ran += "1"; });
    CloseAllRegistration second([&] { ran += "2"; });
    {
        CloseAllRegistration gone([&] { ran += "x"; });
    }
    CloseAllRegistration moved([&] { ran += "3"; });
    CloseAllRegistration kept = std::move(moved);
    closeAllFiles();
    EXPECT_EQ(ran, "123");

    second.release();
    closeAllFiles();
    EXPECT_EQ(ran, "12313");
}

TEST(CloseAllFiles, AFailureDoesNotStopTheOthers) {
    std::string ran;
    CloseAllRegistration failing([&] {
        ran += "f";
        raiseError(deviceIoError);
    });
    CloseAllRegistration alsoFailing([&] {
        ran += "g";
        raiseError(pathFileAccessError);
    });
    CloseAllRegistration after([&] { ran += "a"; });
    try {
        closeAllFiles();
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const RunError& error) {
        EXPECT_EQ(error.number(), deviceIoError);  // the first one
    }
    EXPECT_EQ(ran, "fga");
}

TEST(CloseAllFiles, AnActionMayUnregisterAnother) {
    std::string ran;
    CloseAllRegistration second;
    CloseAllRegistration first([&] {
        ran += "1";
        second.release();
    });
    second = CloseAllRegistration([&] { ran += "2"; });
    closeAllFiles();
    EXPECT_EQ(ran, "1");
}

}  // namespace
}  // namespace picbatch
