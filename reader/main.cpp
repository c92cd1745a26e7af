// The program's entry point. Start-up and the reader arrive with the
// application shell; until then the program only says what it is.
#include <cstdio>

int main() {
  std::puts("KTR2 - The Kestro Msg Editor");
  return 0;
}
