// The executable zelvane: the program's main block (program_start.h).
#include "ui/main/program_start.h"

int main(int argc, char** argv) {
  return zelvane::RunProgram(argc, argv);
}
