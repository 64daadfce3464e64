// The core library: every rule of the file manager's commands and the file
// operations, without user interface. Each concept lives in its own file.
