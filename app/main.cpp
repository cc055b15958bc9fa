/*
 * Program entry point. --help, -h and --version are honoured only as the first argument. Any other
 * arguments are parsed, and the result starts either the windowed application or the batch run.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/BatchRender.h"
#include "app/CBeniramaApp.h"
#include "app/CommandLine.h"
#include "support/Memory.h"

int main(int argc, char** argv) {
    benirama::TuneAllocator();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(benirama::UsageText().c_str(), stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("benirama %s\n", BENIRAMA_VERSION);
        return 0;
    }
    // Parsing works on the single string that RebuildCommandLine builds from the arguments, not on
    // the vector itself.
    const benirama::CommandLineRequest request = benirama::ParseCommandLine(benirama::RebuildCommandLine(args));
    if (!request.ok) {
        std::fprintf(stderr, "benirama: %s\nTry 'benirama --help'.\n", request.error.c_str());
        return 2;
    }
    if (!request.batch) return benirama::CBeniramaApp::Run(argc, argv);
    return benirama::RunBatchProcess(request, argc, argv);
}
