/*
 * Passes Run()'s value out as the process's exit code.
 */
#include "engine.h"

int main() { return Run(); }
