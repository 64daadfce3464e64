// marrowfen-zip-writer: writes one zip archive from the archiver's argument
// list ("-c", "-k", options, source, archive) in a process of its own, for
// Platform::ZipWriter::runArchiverProgram.
#include "Platform/ZipWriter.h"

int main(int argc, char** argv) { return Platform::ZipWriter::programMain(argc, argv); }
