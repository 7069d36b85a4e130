// What /bin/true is to the POSIX tests: a program file the Windows tests
// change and run again (support/stand_in_program.h).
int main() {
  return 0;
}
