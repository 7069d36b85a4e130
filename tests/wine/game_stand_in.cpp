// A game for the Windows tests of the game start: it leaves
// game-started.txt, holding "started", in the folder it was started in.
#include <cstdio>

int main() {
  std::FILE* file = std::fopen("game-started.txt", "wb");
  if (file == nullptr) return 1;
  const bool written = std::fputs("started", file) >= 0;
  return std::fclose(file) == 0 && written ? 0 : 1;
}
