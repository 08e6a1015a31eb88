#pragma once
// The first printer, for the printer echo. It is the file or device named by PICBATCH_PRINTER
// (default /dev/lp0), opened for appending when the first character goes to it. It is never
// created: a printer that is not there is a printer that is not ready.

#include <string>
#include <string_view>

namespace doomtools::picbatch {

class Printer {
  public:
    explicit Printer(std::string path);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Raises 24 when the printer cannot be reached, 25 on a write fault, 27 when it is full
    // or a file past the file-size limit.
    void send(std::string_view bytes);
    // Nothing happens when it is not open.
    void close();

    static std::string configuredPath();

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace doomtools::picbatch
