#include "Platform/ZipWriter.h"

#include "Platform/InstallLayout.h"
#include "Platform/Process.h"

namespace Platform::ZipWriter {

CommandResult runArchiverProgram(const std::vector<std::string>& arguments) {
    const auto found = InstallLayout::find(InstallLayout::Folder::helpers, programName);
    const std::string program = found ? found->string() : (InstallLayout::executableFolder() / programName).string();
    if (!Process::isExecutable(program)) return {1, "The zip writer “" + program + "” is not installed.\n"};
    auto result = Process::run(program, arguments, Process::ChildLifetime::endsWithCaller);
    if (!result) return {1, "The zip writer “" + program + "” could not be started.\n"};
    if (result->exitStatus >= 0) return {result->exitStatus, std::move(result->standardError)};
    return {1, "The zip writer stopped unexpectedly.\n"};
}

}  // namespace Platform::ZipWriter
