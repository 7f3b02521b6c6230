// SPDX-License-Identifier: LicenseRef-Proprietary
// zorvctl, the board's own command-line tool, run inside the console: the
// same commands and output as on the board, over the simulated files.
#include <memory>
#include <vector>

#include "tools/console.h"
#include "tools/zorvctl_sim_files.h"
#include "zorvctl/tool.h"

namespace console {
namespace {

class ConsoleOutput final : public zorvctl::Output {
public:
    explicit ConsoleOutput(Console &c) : c_(c) {}
    void write(int stream, const char *text, zorvctl::usize len) override {
        std::string s(text, len);
        // zorvctl prints outside bytes in the printed form itself.
        if (stream == 1) {
            c_.out_as_is(s);
            return;
        }
        if (!s.empty() && s.back() == '\n') s.pop_back();  // err_as_is() ends the line
        c_.err_as_is(s);
    }

private:
    Console &c_;
};

int zorvctl_command(Console &c, const CommandLine &line) {
    std::vector<const char *> argv;
    for (const std::string &w : line.words) argv.push_back(w.c_str());
    auto buffers = std::make_unique<zorvctl::Buffers>();
    KernelFiles<Backend> files(c.backend());
    ConsoleOutput output(c);
    return zorvctl::run(static_cast<int>(argv.size()), argv.data(), files, output, *buffers);
}

}  // namespace

void register_zorvctl_command(Console &c) {
    c.add({"zorvctl", "[OPTIONS] COMMAND [ARGS]", "the board's command-line tool (zorvctl --help)",
           zorvctl_command});
}

}  // namespace console
