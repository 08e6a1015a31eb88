#pragma once
// A small fixed tree of directories and lists in a temporary directory, made once for the
// whole fuzzing run and removed at its end. While a name is tried, the current directory is
// two levels down in it, so that ".." has somewhere to go and somewhere it must stop; between
// inputs it is where the fuzzer started, whose corpus and artifact paths may be relative.

#include <string>

namespace doomtools::picbatch::fuzz {

class NameTree {
  public:
    // Makes the tree; aborts when the host refuses.
    NameTree();
    ~NameTree();
    NameTree(const NameTree&) = delete;
    NameTree& operator=(const NameTree&) = delete;

    // The tree's root as given to the mapping, and with every link resolved.
    const std::string& root() const { return root_; }
    const std::string& resolvedRoot() const { return resolvedRoot_; }

    // Whether a host path, once resolved, is the root or lies below it.
    bool holds(const std::string& resolvedPath) const;

    // The current directory inside the tree for as long as it lives.
    class Visit {
      public:
        explicit Visit(const NameTree& tree);
        ~Visit();
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;

      private:
        int home_;
    };

  private:
    std::string root_;
    std::string resolvedRoot_;
    std::string workingDirectory_;
};

}  // namespace doomtools::picbatch::fuzz
