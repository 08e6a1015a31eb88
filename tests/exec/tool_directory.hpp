/*
 * Lets a test run commands by name and then look at the files they leave behind. The constructor
 * records both variables before changing them, and the destructor puts those records back. Scripts
 * from writeTool land in the directory that path, exists, contents and lines look in, so a script
 * that writes {dir}/log is checked under the name log alone.
 */
#pragma once
// A temporary directory of fake tools, put first on PATH, with COMSPEC unset, for as long as
// the test runs; the environment is restored afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_tree.hpp"

namespace doomtools::picbatch::test {

class ToolDirectoryTest : public ::testing::Test {
  protected:
    ToolDirectoryTest() : dir(tools_.root().string()) {
        savedPath = saved("PATH");
        savedComspec = saved("COMSPEC");
        ::setenv("PATH", (dir + ":" + savedPath.value_or("/usr/bin:/bin")).c_str(), 1);
        ::unsetenv("COMSPEC");
    }
    ~ToolDirectoryTest() override {
        restore("PATH", savedPath);
        restore("COMSPEC", savedComspec);
    }

    // Writes an executable shell script; {dir} in the body stands for the directory.
    std::string writeTool(const std::string& name, const std::string& body,
                          bool executable = true) {
        std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete before chmod makes it runnable.
        std::ofstream(path) << "#!/bin/sh\n" << withDir(body) << "\n";
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    std::string withDir(std::string text) const {
        constexpr std::string_view mark = "{dir}";
        // Each pass searches from the beginning again, which relies on dir not containing the mark
        // itself.
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), dir);
        }
        return text;
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    // A missing file reads as an empty string, just like an empty file; exists tells them apart.
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> result;
        std::ifstream in(path(name));
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

  private:
    test::TempTree tools_;  // declared first: dir names it

  protected:
    std::string dir;

  private:
    // The value is copied because later setenv calls may invalidate getenv's pointer; nullopt
    // keeps unset apart from set but empty.
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::optional<std::string> savedPath;
    std::optional<std::string> savedComspec;
};

}  // namespace doomtools::picbatch::test
