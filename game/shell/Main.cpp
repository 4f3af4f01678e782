// Main.cpp -- the program's entry point: hands over to WinMain. The game reads no command line.
#include "shell/Init.h"

int main() { return WinMain(PlatformCurrentInstance()); }
