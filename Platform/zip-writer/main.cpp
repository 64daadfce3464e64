// marrowfen-zip-writer: writes one zip archive from the archiver's argument
// list ("-c", "-k", options, source, archive) in a process of its own, for
// Platform::ZipWriter::runArchiverProgram. It ends with the process that
// started it: an application that is killed leaves no writer behind.
#include "Platform/Process.h"
#include "Platform/ZipWriter.h"

int main(int argc, char** argv) {
    Platform::Process::endWithParent();
    return Platform::ZipWriter::programMain(argc, argv);
}
